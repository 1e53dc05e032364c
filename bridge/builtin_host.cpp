/*
 * Answers the game's host calls inside the program itself. find() accepts a call when class, name
 * and signature all match an entry of host::known_methods(), and the method it returns leads to
 * handle(), which answers from the options or records an ad request in `ads`. Later frames() turns
 * that record into labelled rectangles, so the two halves meet only in `ads` and the options.
 */
#include "bridge/builtin_host.h"

#include "bridge/parental_gate.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace {

// Request times and the time given to frames() must come from the same engine clock; without an
// engine requests are stamped 0.
double now() { return eng::Engine::exists() ? eng::Engine::get().time() : 0.0; }

// A missing argument or one of another type reads as 0 rather than failing.
int int_arg(const std::vector<host::Value>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<int>(&args[i])) return *v;
  return 0;
}

std::string text_arg(const std::vector<host::Value>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<std::string>(&args[i])) return *v;
  return "";
}

}  // namespace

BuiltinHost::BuiltinHost(Options o) : options_(std::move(o)) {}

std::optional<host::Method> BuiltinHost::find(const std::string& class_path, const std::string& method,
                                              const std::string& signature) {
  for (const host::MethodSpec& m : host::known_methods()) {
    if (method != m.name || signature != m.signature || class_path != host::class_path(m.cls)) continue;
    // The method captures `this`, so it must not be called after the host is gone; the name is
    // captured by copy.
    return host::Method(
        [this, method](const std::vector<host::Value>& args) { return handle(method, args); });
  }
  return std::nullopt;
}

// Dispatches on the name alone, which works because the names in known_methods() are distinct
// across classes. A new entry that reuses a name would need the class here too.
host::Value BuiltinHost::handle(const std::string& method, const std::vector<host::Value>& args) {
  const bool frames_on = options_.ads == Ads::Frames;
  if (method == "Screen_View_Name") {
    eng::log("host", "screen: %s", text_arg(args, 0).c_str());
    return {};
  }
  if (method == "vibrate") {
    eng::log("host", "vibrate %d ms", int_arg(args, 0));
    return {};
  }
  if (method == "Show_Level_call") return options_.level_order;
  if (method == "isConnectedToInternet") return options_.online;
  if (method == "isIconLoaded") return std::string(frames_on ? "YES" : "NO");
  // Sent as text because the signature promises a String; Vendaro::getBannerHeight parses it back
  // to a number.
  if (method == "bannerHeight") return std::to_string(frames_on ? options_.banner_height : 0);
  if (method == "moreApps") {
    // Counted in both ad modes, and even when no engine exists to open the page.
    ads.more_apps++;
    // Through the engine's opener, so the page waits behind the parental gate.
    if (eng::Engine::exists()) Open_More_Games_Page(eng::Engine::get());
    return {};
  }
  // In off mode the requests below leave no trace in `ads`, while the queries above are still
  // answered.
  if (!frames_on) return {};
  if (method == "interstitialAd") {
    ads.interstitials++;
    ads.last_interstitial = now();
  } else if (method == "bannerAdTop") {
    ads.banner_top = true;
  } else if (method == "hideBanner") {
    ads.banner_top = false;
  } else if (method == "showRectangleBanner") {
    ads.rectangle = true;
    ads.rectangle_position = int_arg(args, 0);
  } else if (method == "rectangleBannerHide") {
    ads.rectangle = false;
  } else if (method == "showIconAd") {
    ads.icon_x = int_arg(args, 0);
    ads.icon_y = int_arg(args, 1);
    ads.icon_w = int_arg(args, 2);
    ads.icon_h = int_arg(args, 3);
    // The icon has no hide call of its own: Vendaro::hideIconAd sends a zero-size rectangle, which
    // switches it off here.
    ads.icon = ads.icon_w > 0 && ads.icon_h > 0;
  } else if (method == "ShowAlertAD") {
    ads.overlays++;
    ads.last_overlay = now();
  }
  return {};
}

std::vector<BuiltinHost::Frame> BuiltinHost::frames(double t, double full_screen_seconds) const {
  std::vector<Frame> out;
  if (options_.ads != Ads::Frames) return out;
  const eng::Size design = eng::Engine::exists() ? eng::Engine::get().design_size() : eng::kDesignSize;
  // y counts from the bottom, so this 100-unit strip touches the top edge. Its height is fixed and
  // does not follow options_.banner_height.
  if (ads.banner_top) out.push_back({"banner", eng::Rect(0, design.h - 100, design.w, 100)});
  if (ads.rectangle)
    out.push_back({"rectangle ad", eng::Rect(design.w / 2 - 150, design.h / 2 - 125, 300, 250)});
  if (ads.icon) {
    eng::Rect r(static_cast<float>(ads.icon_x), static_cast<float>(ads.icon_y),
                static_cast<float>(ads.icon_w), static_cast<float>(ads.icon_h));
    if (eng::Engine::exists()) {
      // Pixels (y from the bottom) back to design units.
      const eng::Size px = eng::Engine::get().window_pixels();
      if (px.w > 0 && px.h > 0) {
        // With a design 720 wide and a window 1080 wide, sx is 2/3 and an icon 108 pixels wide
        // becomes 72 units. The size test above keeps an empty window from dividing by zero.
        const float sx = design.w / px.w, sy = design.h / px.h;
        r = eng::Rect(r.origin.x * sx, r.origin.y * sy, r.size.w * sx, r.size.h * sy);
      }
    }
    out.push_back({"icon ad", r});
  }
  // The end is exclusive: a request at 10.0 with 1.5 seconds shows from 10.0 until just before
  // 11.5. The starting value -1 fails the first test, so an ad never requested does not appear.
  auto full = [&](double since) { return since >= 0 && t >= since && t < since + full_screen_seconds; };
  if (full(ads.last_interstitial)) out.push_back({"interstitial ad", eng::Rect(0, 0, design.w, design.h)});
  if (full(ads.last_overlay))
    out.push_back({"overlay ad", eng::Rect(40, 200, design.w - 80, design.h - 400)});
  return out;
}
