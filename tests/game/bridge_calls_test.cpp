// The host bridge: which host methods each operation calls, in order and with what, and what
// the game gets back when the host lacks a method.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "bridge/InternetStatus.h"
#include "bridge/Vendaro.h"
#include "bridge/builtin_host.h"
#include "bridge/host.h"
#include "support/driver.h"

namespace {

using Args = std::vector<host::Value>;
// One call the host must receive. Its place in an OpCase's list is its expected place in the
// recorded calls.
struct Expected {
  std::string method;
  Args args;
};
// `run` makes the game-side call, and `calls` is the complete list it may cause, so an extra host
// call fails the case just as a missing one does.
struct OpCase {
  const char* name;
  std::function<void()> run;
  std::vector<Expected> calls;
};

const Args kNoArgs{};
// Four zeros are how the icon ad is taken away: the box ad operations send them after hiding the
// banner.
const Args kZeroRect{0, 0, 0, 0};

TEST(Bridge, EachOperationCallsTheHostInOrder) {
  // Order matters where calls undo each other. Hide_Banner_Box_Ad brings the top banner back and
  // then hides it, so swapping its last two calls would leave the banner showing. LO_Hide_Box_Ad
  // differs from Hide_Box_Ad in not bringing the top banner back.
  const std::vector<OpCase> cases = {
      {"Show_Admob_FullAd", [] { BridgeClass::Show_Admob_FullAd(); }, {{"interstitialAd", kNoArgs}}},
      {"Hide_Banner_Ad", [] { BridgeClass::Hide_Banner_Ad(); }, {{"hideBanner", kNoArgs}}},
      {"Show_Top_Banner_Ad",
       [] { BridgeClass::Show_Top_Banner_Ad(); },
       {{"rectangleBannerHide", kNoArgs}, {"bannerAdTop", kNoArgs}}},
      {"Show_Box_Ad",
       [] { BridgeClass::Show_Box_Ad(); },
       {{"showRectangleBanner", {5}}, {"hideBanner", kNoArgs}, {"showIconAd", kZeroRect}}},
      {"LO_Show_Box_Ad",
       [] { BridgeClass::LO_Show_Box_Ad(); },
       {{"showRectangleBanner", {5}}, {"hideBanner", kNoArgs}, {"showIconAd", kZeroRect}}},
      {"Hide_Box_Ad",
       [] { BridgeClass::Hide_Box_Ad(); },
       {{"rectangleBannerHide", kNoArgs}, {"bannerAdTop", kNoArgs}}},
      {"LO_Hide_Box_Ad", [] { BridgeClass::LO_Hide_Box_Ad(); }, {{"rectangleBannerHide", kNoArgs}}},
      {"Hide_Banner_Box_Ad",
       [] { BridgeClass::Hide_Banner_Box_Ad(); },
       {{"rectangleBannerHide", kNoArgs}, {"bannerAdTop", kNoArgs}, {"hideBanner", kNoArgs}}},
      {"Hide_Icon_Ad", [] { BridgeClass::Hide_Icon_Ad(); }, {{"showIconAd", kZeroRect}}},
      {"Show_Overlay_Ad", [] { BridgeClass::Show_Overlay_Ad(); }, {{"ShowAlertAD", kNoArgs}}},
      {"MoreGame", [] { BridgeClass::MoreGame(); }, {{"moreApps", kNoArgs}}},
      {"Show_Level_No", [] { BridgeClass::Show_Level_No(0); }, {{"Show_Level_call", {0}}}},
      {"Screen_Name",
       [] { BridgeClass::Screen_Name("WakeUp_View"); },
       {{"Screen_View_Name", {std::string("WakeUp_View")}}}},
      {"Vibrate", [] { BridgeClass::Vibrate(35); }, {{"vibrate", {35}}}},
      {"showRectangleBanner", [] { Vendaro::showRectangleBanner(3); }, {{"showRectangleBanner", {3}}}},
      {"isIconADLoaded", [] { Vendaro::isIconADLoaded(); }, {{"isIconLoaded", kNoArgs}}},
      {"getBannerHeight", [] { Vendaro::getBannerHeight(); }, {{"bannerHeight", kNoArgs}}},
      {"hasInternetConnection",
       [] { InternetStatus::hasInternetConnection(); },
       {{"isConnectedToInternet", kNoArgs}}},
  };
  Driver d;
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One driver serves the whole table, so the calls and lookups of the previous case have to go
    // before this one is counted.
    d.host().clear();
    c.run();
    // This must stop the test rather than just report, because the loop below indexes the recorded
    // calls by the expected count.
    ASSERT_EQ(d.host().calls.size(), c.calls.size()) << d.host().describe();
    // One lookup for every call made.
    EXPECT_EQ(d.host().lookups.size(), c.calls.size());
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(d.host().calls[i].method, c.calls[i].method);
      EXPECT_EQ(d.host().calls[i].args, c.calls[i].args) << d.host().describe();
    }
  }
}

TEST(Bridge, MethodsGoToTheirClassWithTheirSignature) {
  Driver d;
  for (const host::MethodSpec& m : host::known_methods()) {
    SCOPED_TRACE(m.name);
    // The recording host only answers the exact (class, method, signature); every operation of
    // the game reaching it proves the three strings match.
    d.host().clear();
    // The argument list is empty whatever the signature says, since only the lookup is under test.
    // A value comes back for void methods too, so an empty optional means "not found", not
    // "returns nothing".
    std::optional<host::Value> got = host::call(host::class_path(m.cls), m.name, m.signature, {});
    EXPECT_TRUE(got.has_value());
    // The wrong signature is a valid one for a method with no arguments that returns an int. This
    // works only as long as no known method has it; adding such a method means choosing another
    // string here.
    EXPECT_FALSE(host::call(host::class_path(m.cls), m.name, "()I", {}).has_value());
  }
  d.host().clear();
  BridgeClass::Screen_Name("MainScreen");
  Vendaro::showMoreApps();
  InternetStatus::hasInternetConnection();
  ASSERT_EQ(d.host().calls.size(), 3u);
  EXPECT_EQ(d.host().calls[0].class_path, AppActivityClassName);
  // JNI notation: one String argument, nothing returned. The "()Z" below is no arguments and a
  // boolean result.
  EXPECT_EQ(d.host().calls[0].signature, "(Ljava/lang/String;)V");
  EXPECT_EQ(d.host().calls[1].class_path, host::kAdBridgeClass);
  EXPECT_EQ(d.host().calls[2].class_path, host::kConnectivityClass);
  EXPECT_EQ(d.host().calls[2].signature, "()Z");
}

TEST(Bridge, EveryMethodMissingGivesNeutralValuesAndNoCalls) {
  Driver d;
  // Lookups are still recorded once the methods are gone, but each is marked as not found and no
  // call follows.
  d.host().remove_all();
  // Void operations are skipped silently.
  BridgeClass::Show_Admob_FullAd();
  BridgeClass::Show_Box_Ad();
  BridgeClass::Hide_Banner_Box_Ad();
  BridgeClass::Show_Icon_Ad(320, 163, 105, 120);
  BridgeClass::Show_Overlay_Ad();
  BridgeClass::MoreGame();
  BridgeClass::Screen_Name("MainScreen");
  BridgeClass::Vibrate(35);
  EXPECT_FALSE(Vendaro::isIconADLoaded());
  EXPECT_EQ(Vendaro::getBannerHeight(), 0);
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "");
  EXPECT_FALSE(InternetStatus::hasInternetConnection());
  EXPECT_TRUE(d.host().calls.empty());
  // Without this check the loop below would pass on an empty list, even if the operations never
  // reached the host.
  EXPECT_FALSE(d.host().lookups.empty());
  for (const auto& l : d.host().lookups) EXPECT_FALSE(l.found) << l.method;

  // With no host at all the answers are the same.
  host::install(nullptr);
  EXPECT_FALSE(Vendaro::isIconADLoaded());
  EXPECT_EQ(Vendaro::getBannerHeight(), 0);
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "");
  EXPECT_FALSE(InternetStatus::hasInternetConnection());
}

TEST(Bridge, HostAnswersAreReadStrictly) {
  // The answer is a host::Value, not a string, so that a reply of the wrong type can be tried: a
  // boolean true does not count as loaded, only the exact text "YES" does.
  struct IconCase {
    host::Value answer;
    bool loaded;
  };
  const IconCase icon[] = {
      {std::string("YES"), true}, {std::string("yes"), false}, {std::string("YES "), false},
      {std::string("NO"), false}, {std::string(""), false},    {true, false},
  };
  // The height is read from the front of the text: leading spaces are skipped, a sign is kept and
  // reading stops at the first other character, so "50px" gives 50. Text with no leading number
  // gives 0, and a number too large for an int is held at INT_MAX.
  struct HeightCase {
    std::string answer;
    int height;
  };
  const HeightCase height[] = {
      {"20", 20}, {"21", 21}, {"  50", 50}, {"50px", 50},
      {"abc", 0}, {"", 0},    {"-3", -3},   {"99999999999", INT_MAX},
  };
  Driver d;
  for (const IconCase& c : icon) {
    SCOPED_TRACE(host::to_string(c.answer));
    d.host().answer("isIconLoaded", c.answer);
    EXPECT_EQ(Vendaro::isIconADLoaded(), c.loaded);
  }
  for (const HeightCase& c : height) {
    SCOPED_TRACE(c.answer);
    d.host().answer("bannerHeight", c.answer);
    EXPECT_EQ(Vendaro::getBannerHeight(), c.height);
  }
  d.host().answer("Show_Level_call", std::string("9,1,2,4,3,5,6,8,7"));
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "9,1,2,4,3,5,6,8,7");
}

TEST(Bridge, ConnectivityIsLogged) {
  Driver d;
  d.host().answer("isConnectedToInternet", true);
  EXPECT_TRUE(InternetStatus::hasInternetConnection());
  EXPECT_TRUE(d.logged("is connected: 1"));
  d.host().answer("isConnectedToInternet", false);
  EXPECT_FALSE(InternetStatus::hasInternetConnection());
  // The logged text differs from the one above, so the line left by the first call cannot satisfy
  // this check.
  EXPECT_TRUE(d.logged("is connected: 0"));
}

TEST(Bridge, IconAdRectangleIsSentInScreenPixels) {
  // x and y are the centre of the rectangle in design units; `sent` holds its corner and size in
  // pixels.
  struct RectCase {
    eng::Size device;
    float x, y, w, h;
    Args sent;
  };
  // Truncation comes after scaling. The left edge is 320 - 105 / 2 = 267.5, which is sent as 267
  // at scale 1. At 1.6875 it gives 451.4 and so 451, whereas cutting to 267 first would give 450.
  const RectCase cases[] = {
      // Design = pixels: the centred rectangle as it stands.
      {{640, 1136}, 320, 163, 105, 120, {267, 103, 105, 120}},
      // 1080 x 1920: 1.6875 px per unit across, 1.690 up; every value truncated.
      {{1080, 1920}, 320, 163, 105, 120, {451, 174, 177, 202}},
      // Hiding is the same call with nothing to show.
      {{1080, 1920}, 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  // The device size is fixed when a driver is built, so each case needs its own.
  for (const RectCase& c : cases) {
    Driver::Options o;
    o.device = c.device;
    Driver d(o);
    d.launch();
    // Drops whatever the launch itself sent, leaving the icon call as the only one counted.
    d.host().clear();
    BridgeClass::Show_Icon_Ad(c.x, c.y, c.w, c.h);
    ASSERT_EQ(d.host().calls.size(), 1u);
    EXPECT_EQ(d.host().calls[0].method, "showIconAd");
    EXPECT_EQ(d.host().calls[0].args, c.sent) << d.host().describe();
  }
}

TEST(BuiltinHost, AnswersFromOptionsAndRecordsAdsInFramesMode) {
  // The driver still supplies the clock and the log here, while its recording host is replaced by
  // the built-in one.
  Driver d;
  BuiltinHost::Options o;
  o.level_order = "2,1,3,4,5,6,7,8,9";
  o.online = true;
  BuiltinHost off(o);
  host::install(&off);
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "2,1,3,4,5,6,7,8,9");
  EXPECT_TRUE(InternetStatus::hasInternetConnection());
  EXPECT_FALSE(Vendaro::isIconADLoaded());
  EXPECT_EQ(Vendaro::getBannerHeight(), 0);
  BridgeClass::LO_Show_Box_Ad();
  BridgeClass::Screen_Name("Loading_Screen");
  // With the default options the ad calls are accepted but leave nothing to draw.
  EXPECT_TRUE(off.frames(d.time()).empty());
  EXPECT_TRUE(d.logged("screen: Loading_Screen"));

  o.ads = BuiltinHost::Ads::Frames;
  o.online = false;
  BuiltinHost frames(o);
  host::install(&frames);
  EXPECT_FALSE(InternetStatus::hasInternetConnection());
  EXPECT_TRUE(Vendaro::isIconADLoaded());
  EXPECT_GE(Vendaro::getBannerHeight(), 21);
  BridgeClass::LO_Show_Box_Ad();
  // Has to follow LO_Show_Box_Ad, which ends by sending the zero rectangle and would clear the
  // icon again.
  BridgeClass::Show_Icon_Ad(320, 163, 105, 120);
  BridgeClass::Show_Admob_FullAd();
  EXPECT_TRUE(frames.ads.rectangle);
  EXPECT_EQ(frames.ads.rectangle_position, 5);
  EXPECT_FALSE(frames.ads.banner_top);
  EXPECT_TRUE(frames.ads.icon);
  EXPECT_EQ(frames.ads.interstitials, 1);
  std::vector<std::string> labels;
  for (const auto& f : frames.frames(d.time())) labels.push_back(f.label);
  // Labels come in a fixed order: rectangle, icon, interstitial.
  EXPECT_EQ(labels, (std::vector<std::string>{"rectangle ad", "icon ad", "interstitial ad"}));
  BridgeClass::Hide_Icon_Ad();
  BridgeClass::Hide_Banner_Box_Ad();
  EXPECT_FALSE(frames.ads.icon);
  EXPECT_FALSE(frames.ads.rectangle);
  EXPECT_FALSE(frames.ads.banner_top);
  // Nothing above closes the interstitial; it goes by itself with time, hence the clock moved 10 s
  // on.
  EXPECT_TRUE(frames.frames(d.time() + 10.0).empty());
  // The built-in hosts are locals destroyed before the driver, so the driver's own host is put
  // back while they still exist. Otherwise the installed pointer would dangle during the driver's
  // teardown.
  host::install(&d.host());
}

}  // namespace
