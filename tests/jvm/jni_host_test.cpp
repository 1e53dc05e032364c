// The JNI host and the natives against a real Java VM, started in this process with the test host
// classes of tests/jvm on its class path and -Xcheck:jni on (ctest fails the run on any JNI
// warning, such as a local reference that was never released or an exception left pending).
#include "bridge/jni_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "bridge/BridgeClass.h"
#include "bridge/InternetStatus.h"
#include "bridge/Vendaro.h"
#include "bridge/recording_host.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/platform/log.h"
#include "jni/native.h"
#include "jni/session.h"

namespace {

// Set by the first java() call and kept until the process ends, because JNI does not support a
// second VM in one process.
JavaVM* g_vm = nullptr;

// Starts the VM on first use; later calls only fetch the environment of the calling thread. Gives
// null when the VM could not start or the thread is not attached to it.
JNIEnv* java() {
  if (!g_vm) {
    // The option holds a bare pointer into this string, so the string must live at least until the
    // VM has been created.
    static std::string class_path = std::string("-Djava.class.path=") + TB_JVM_CLASSPATH;
    JavaVMOption options[] = {{class_path.data(), nullptr}, {const_cast<char*>("-Xcheck:jni"), nullptr}};
    // Zeroed, which leaves ignoreUnrecognized off: an option the VM does not know makes the start
    // fail instead of being skipped.
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
  }
  JNIEnv* env = nullptr;
  g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// After each call into Java: -Xcheck:jni wants every possible exception looked at, and a Java
// exception here is a fault of the test classes.
void checked(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    // Few JNI functions may be called while an exception is pending, so it is cleared and the test
    // goes on with a recorded failure.
    env->ExceptionClear();
    ADD_FAILURE() << "the test's own call into Java threw";
  }
}

// Calls a static method of the test's HostLog class; string arguments are passed as UTF-16.
class Log {
 public:
  // A missing class makes FindClass throw; checked() records and clears that, cls_ stays null, and
  // ok() tells the fixture to stop.
  explicit Log(JNIEnv* env) : env_(env), cls_(env->FindClass("org/tobrella/testhost/HostLog")) {
    checked(env_);
  }
  // The tests are not called from Java, so no returning native frame frees their local references.
  // They would stay until the thread detaches, which is why this class deletes each one by hand.
  ~Log() { env_->DeleteLocalRef(cls_); }
  bool ok() const { return cls_ != nullptr; }

  void reset() { void_call("reset", "()V"); }
  void answer(const char* method, const std::u16string& text) {
    jstring m = env_->NewStringUTF(method);
    checked(env_);
    // NewString takes UTF-16 units and a length, so a NUL or a surrogate pair passes unchanged.
    // The method name can go through NewStringUTF because it is plain ASCII.
    jstring v = env_->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    checked(env_);
    env_->CallStaticVoidMethod(cls_, id("answer", "(Ljava/lang/String;Ljava/lang/Object;)V"), m, v);
    checked(env_);
    env_->DeleteLocalRef(m);
    env_->DeleteLocalRef(v);
  }
  void answer(const char* method, bool b) {
    jclass boolean = env_->FindClass("java/lang/Boolean");
    checked(env_);
    // The Java side takes an Object, so the primitive has to be boxed first.
    jmethodID value_of = env_->GetStaticMethodID(boolean, "valueOf", "(Z)Ljava/lang/Boolean;");
    checked(env_);
    jobject v = env_->CallStaticObjectMethod(boolean, value_of, b ? JNI_TRUE : JNI_FALSE);
    checked(env_);
    jstring m = env_->NewStringUTF(method);
    checked(env_);
    env_->CallStaticVoidMethod(cls_, id("answer", "(Ljava/lang/String;Ljava/lang/Object;)V"), m, v);
    checked(env_);
    env_->DeleteLocalRef(m);
    env_->DeleteLocalRef(v);
    env_->DeleteLocalRef(boolean);
  }
  void answer_null(const char* method) { string_call("answerNull", method); }
  void make_throw(const char* method) { string_call("makeThrow", method); }

  std::string describe() {
    auto s = static_cast<jstring>(env_->CallStaticObjectMethod(cls_, id("describe", "()Ljava/lang/String;")));
    checked(env_);
    // Uses the program's own conversion, so a check that must not depend on it has to use
    // last_text, which copies the raw units.
    std::string out = jni::to_utf8(env_, s);
    env_->DeleteLocalRef(s);
    return out;
  }
  // The last call's first argument as Java holds it: UTF-16 code units.
  std::u16string last_text() {
    jobject o = env_->CallStaticObjectMethod(cls_, id("lastArgument", "()Ljava/lang/Object;"));
    checked(env_);
    std::u16string out;
    // A null argument and an empty string both come back as an empty text.
    if (o) {
      // The cast is unchecked: ask for the text only after a call whose first argument was a
      // string, not a number.
      auto s = static_cast<jstring>(o);
      const jsize n = env_->GetStringLength(s);
      out.resize(static_cast<std::size_t>(n));
      env_->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(out.data()));
      checked(env_);
      env_->DeleteLocalRef(o);
    }
    return out;
  }

 private:
  // Method ids are not references, so the result needs no release.
  jmethodID id(const char* name, const char* sig) {
    jmethodID m = env_->GetStaticMethodID(cls_, name, sig);
    checked(env_);
    return m;
  }
  // Passes no arguments, so the signature must have an empty parameter list.
  void void_call(const char* name, const char* sig) {
    env_->CallStaticVoidMethod(cls_, id(name, sig));
    checked(env_);
  }
  void string_call(const char* name, const char* arg) {
    jstring a = env_->NewStringUTF(arg);
    checked(env_);
    env_->CallStaticVoidMethod(cls_, id(name, "(Ljava/lang/String;)V"), a);
    checked(env_);
    env_->DeleteLocalRef(a);
  }
  // Valid only on the thread it came from, which ties the whole object to that thread.
  JNIEnv* env_;
  jclass cls_;
};

// Gives each test an emptied HostLog, reset globals and a fresh JniHost on the shared VM, and
// gathers the log lines tagged "jni". A test sets answers through log, calls the game's bridge
// classes, then compares their results with what HostLog recorded.
class JniHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = java();
    ASSERT_NE(env, nullptr) << "the Java VM did not start";
    log = std::make_unique<Log>(env);
    ASSERT_TRUE(log->ok()) << "the test host classes are not on the class path: " << TB_JVM_CLASSPATH;
    log->reset();
    Reset_Globals();
    jni_host = std::make_unique<JniHost>(g_vm);
    host::install(jni_host.get());
    sink = eng::add_log_sink([this](const std::string& tag, const std::string& text) {
      if (tag == "jni") jni_logs.push_back(text);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is.
    eng::remove_log_sink(sink);
    // Uninstalled while jni_host still exists, since install was given a bare pointer that the
    // fixture owns.
    host::install(nullptr);
    ASSERT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
  }
  std::size_t logs_naming(const std::string& word) const {
    std::size_t n = 0;
    // Adds 1 per line that contains the word, however often it occurs in that line.
    for (const auto& l : jni_logs) n += l.find(word) != std::string::npos;
    return n;
  }

  JNIEnv* env = nullptr;
  std::unique_ptr<Log> log;
  std::unique_ptr<JniHost> jni_host;
  std::vector<std::string> jni_logs;
  int sink = -1;
};

// Only the exact text "YES" counts as a loaded icon. The banner height is the number at the start
// of the text: "  42px" gives 42, and "abc" or an empty text gives 0.
TEST_F(JniHostTest, HostAnswersGiveTheGamesValues) {
  struct Case {
    const char* method;
    std::u16string answer;
    bool icon_loaded;
    int banner_height;
  };
  const Case cases[] = {
      {"isIconLoaded", u"YES", true, 0},  {"isIconLoaded", u"yes ", false, 0},
      {"isIconLoaded", u"NO", false, 0},  {"isIconLoaded", u"YES ", false, 0},
      {"isIconLoaded", u"yes", false, 0}, {"bannerHeight", u"20", false, 20},
      {"bannerHeight", u"abc", false, 0}, {"bannerHeight", u"  42px", false, 42},
      {"bannerHeight", u"", false, 0},
  };
  for (const Case& c : cases) {
    // Forgets the previous row's answer, so the value whose method this row leaves unanswered must
    // come out neutral: false or 0.
    log->reset();
    log->answer(c.method, c.answer);
    SCOPED_TRACE(std::string(c.method) + " answering \"" + jni::utf16_to_utf8(c.answer) + "\"");
    EXPECT_EQ(Vendaro::isIconADLoaded(), c.icon_loaded);
    EXPECT_EQ(Vendaro::getBannerHeight(), c.banner_height);
  }

  log->reset();
  log->answer("Show_Level_call", std::u16string(u"9,1,2,4,3,5,6,8,7"));
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "9,1,2,4,3,5,6,8,7");
  // Nothing has been answered for this method yet, so the neutral value false is expected first.
  EXPECT_FALSE(InternetStatus::hasInternetConnection());
  log->answer("isConnectedToInternet", true);
  EXPECT_TRUE(InternetStatus::hasInternetConnection());
}

TEST_F(JniHostTest, ArgumentsArriveWithTheirTypes) {
  BridgeClass::Screen_Name("MainScreen");
  BridgeClass::Vibrate(35);
  Vendaro::showRectangleBanner(5);
  // The centre and size become a corner and size: 320 - 105 / 2 = 267.5, cut to 267, and 163 - 120
  // / 2 = 103.
  Vendaro::showIconAd(320, 163, 105, 120);  // no engine: the rectangle passes in design units
  // Hiding has no Java method of its own here; it arrives as showIconAd with four zeros.
  Vendaro::hideIconAd();
  BridgeClass::Show_Top_Banner_Ad();
  BridgeClass::Show_Level_No(0);
  // Each line holds the method, its arguments and its answer. Strings are quoted and numbers are
  // not, so a number sent as text would show.
  EXPECT_EQ(log->describe(),
            "Screen_View_Name [\"MainScreen\"] null\n"
            "vibrate [35] null\n"
            "showRectangleBanner [5] null\n"
            "showIconAd [267,103,105,120] null\n"
            "showIconAd [0,0,0,0] null\n"
            "rectangleBannerHide [] null\n"
            "bannerAdTop [] null\n"
            "Show_Level_call [0] \"\"\n");
}

TEST_F(JniHostTest, TextCrossesIntactBothWays) {
  // Two-byte, three-byte and four-byte (emoji, outside UTF-16's basic plane) characters, and a
  // NUL, which JNI's modified UTF-8 would have encoded as two bytes.
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // The row with the NUL gives explicit lengths, because a string built from a bare literal ends
  // at the first NUL.
  const Case cases[] = {
      {"Frühstück", u"Frühstück"},
      {"学校へ行こう", u"学校へ行こう"},
      {"Bus 🚌 und Schule 🏫", u"Bus 🚌 und Schule 🏫"},
      {"😀", u"😀"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    BridgeClass::Screen_Name(c.utf8);
    // Each direction is compared with its own expected text. A plain round trip could pass with
    // two conversion errors that cancel out.
    EXPECT_EQ(log->last_text(), c.utf16);
    log->answer("Show_Level_call", c.utf16);
    EXPECT_EQ(BridgeClass::Show_Level_No(0), c.utf8);
  }
}

// Each byte that belongs to no well-formed sequence becomes its own U+FFFD, not one per broken
// sequence: the emoji cut to three bytes gives three. In the first text the literal is split
// because "b" is a hex digit and would join the escape.
TEST(JniStrings, MalformedTextBecomesReplacementCharacters) {
  EXPECT_EQ(jni::utf8_to_utf16("a\xFF"
                               "b"),
            u"a\uFFFDb");
  EXPECT_EQ(jni::utf8_to_utf16("\xF0\x9F\x9A"), u"\uFFFD\uFFFD\uFFFD");  // a cut-off emoji
  EXPECT_EQ(jni::utf8_to_utf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong '/'
  EXPECT_EQ(jni::utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(jni::utf16_to_utf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(jni::utf16_to_utf8(std::u16string(1, char16_t(0xDE8C))), "\xEF\xBF\xBD");
}

TEST_F(JniHostTest, MissingClassOrMethodGivesTheNeutralValue) {
  EXPECT_EQ(host::call("org/tobrella/ads/NoSuchBridge", "bannerHeight", "()Ljava/lang/String;"),
            std::nullopt);
  // A failed lookup raises a Java error as well as returning null, so the host has to clear it
  // before it gives back nullopt.
  EXPECT_FALSE(env->ExceptionCheck());
  // There, but with another signature.
  EXPECT_EQ(host::call(host::kAdBridgeClass, "bannerHeight", "()I"), std::nullopt);
  // JNI looks a method up by name and signature together, so a wrong name and a wrong return type
  // fail alike.
  EXPECT_EQ(host::call(host::kAdBridgeClass, "noSuchMethod", "()V"), std::nullopt);
  EXPECT_FALSE(env->ExceptionCheck());

  // An activity class that is not there: every activity call is skipped or neutral.
  AppActivityClassName = "org/tobrella/app/NoSuchActivity";
  BridgeClass::Screen_Name("MainScreen");
  BridgeClass::Vibrate(35);
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "");
  EXPECT_EQ(log->describe(), "");
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(jni_logs.empty()) << "a missing method is not a fault of the host: " << jni_logs.front();
}

TEST_F(JniHostTest, ThrowingMethodIsNeutralAndLoggedOncePerMethod) {
  // Real answers are set as well, so 50 or true would come through if the throw had no effect.
  log->answer("bannerHeight", std::u16string(u"50"));
  log->answer("isIconLoaded", std::u16string(u"YES"));
  log->make_throw("bannerHeight");
  log->make_throw("isIconLoaded");
  log->make_throw("Screen_View_Name");
  // Three rounds of three methods throw nine times, yet only three log lines may appear, one per
  // method.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Vendaro::getBannerHeight(), 0);
    EXPECT_FALSE(Vendaro::isIconADLoaded());
    BridgeClass::Screen_Name("MainScreen");
    // Stops at once, because a pending exception would spoil the JNI calls of the next round.
    ASSERT_FALSE(env->ExceptionCheck());
  }
  EXPECT_EQ(logs_naming("bannerHeight"), 1u);
  EXPECT_EQ(logs_naming("isIconLoaded"), 1u);
  EXPECT_EQ(logs_naming("Screen_View_Name"), 1u);
  EXPECT_EQ(logs_naming("IllegalStateException"), 3u) << "the log line names what was thrown";
  // Other methods still work.
  BridgeClass::Vibrate(25);
  EXPECT_NE(log->describe().find("vibrate [25] null"), std::string::npos);
}

TEST_F(JniHostTest, NullAnswerIsTheNeutralValue) {
  log->answer_null("Show_Level_call");
  log->answer_null("isIconLoaded");
  log->answer_null("bannerHeight");
  EXPECT_EQ(BridgeClass::Show_Level_No(0), "");
  EXPECT_FALSE(Vendaro::isIconADLoaded());
  EXPECT_EQ(Vendaro::getBannerHeight(), 0);
}

// The first thread has no Java environment at all; the second is attached and has one, yet is
// refused too. What counts is being the host's thread, not being attached.
TEST_F(JniHostTest, CallsFromAnotherThreadAreRefused) {
  log->answer("bannerHeight", std::u16string(u"50"));
  // Starting at -1 sets a thread that never got its answer apart from one that got the neutral 0.
  int detached = -1, attached = -1;
  std::thread([&] { detached = Vendaro::getBannerHeight(); }).join();
  std::thread([&] {
    JNIEnv* other = nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&other), nullptr) != JNI_OK) return;
    attached = Vendaro::getBannerHeight();
    // A native thread must detach before it ends if it attached itself.
    g_vm->DetachCurrentThread();
  }).join();
  EXPECT_EQ(detached, 0);
  EXPECT_EQ(attached, 0);
  // Refusals are logged here for both calls, although they name the same method.
  EXPECT_EQ(logs_naming("refused"), 2u);
  EXPECT_EQ(log->describe(), "") << "nothing reached Java";
  EXPECT_EQ(Vendaro::getBannerHeight(), 50) << "the game's own thread still gets through";
}

// Counts the local references the game's code makes and releases on this thread, by putting
// counting entries in front of the JNI functions the host uses that hand out local references.
// The JDK's own natives run on this thread too (class loading, say) and use the same table; their
// references die with their native frames, so only calls from this program are counted.
bool from_this_program(const void* caller) {
  static const void* self = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&from_this_program), &info);
    return info.dli_fbase;
  }();
  Dl_info info{};
  return dladdr(caller, &info) != 0 && info.dli_fbase == self;
}

// A macro, so that the return address is taken in the table entry. Taken inside made(), it could
// point back to the entry, which belongs to this program whoever called.
#define TB_COUNTED(ref) made(ref, __builtin_return_address(0))

// Swaps the environment's function table for a copy with counting entries and puts the real one
// back at the end. The entries must be plain function pointers and cannot capture, so their state
// is static and only one object may exist at a time. Do not use Log while one is alive: its
// NewStringUTF calls are not counted but its deletes are, which would push the count below zero.
class CountedRefs {
 public:
  // Starts from a full copy, so functions that are not replaced keep working.
  explicit CountedRefs(JNIEnv* env) : env_(env), table_(*env->functions) {
    // Must be set before the table is swapped, since the new entries forward through it.
    real_ = env->functions;
    live = 0;
    table_.FindClass = [](JNIEnv* e, const char* n) { return TB_COUNTED(real_->FindClass(e, n)); };
    table_.NewString = [](JNIEnv* e, const jchar* c, jsize n) {
      return TB_COUNTED(real_->NewString(e, c, n));
    };
    table_.CallStaticObjectMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
      return TB_COUNTED(real_->CallStaticObjectMethodA(e, c, m, a));
    };
    table_.ExceptionOccurred = [](JNIEnv* e) { return TB_COUNTED(real_->ExceptionOccurred(e)); };
    table_.GetObjectClass = [](JNIEnv* e, jobject o) { return TB_COUNTED(real_->GetObjectClass(e, o)); };
    // (C++ callers reach CallObjectMethod through its va_list form.)
    table_.CallObjectMethodV = [](JNIEnv* e, jobject o, jmethodID m, va_list a) {
      return TB_COUNTED(real_->CallObjectMethodV(e, o, m, a));
    };
    table_.DeleteLocalRef = [](JNIEnv* e, jobject o) {
      // Null is left out here as it is in made(), so a failed lookup followed by a delete stays
      // balanced.
      if (o && from_this_program(__builtin_return_address(0))) --live;
      real_->DeleteLocalRef(e, o);
    };
    // Done last: from here on, JNI calls through this environment use the new entries.
    env_->functions = &table_;
  }
  // The environment must not keep pointing at table_, which dies with this object.
  ~CountedRefs() { env_->functions = real_; }
  static inline long live = 0;

 private:
  template <class T>
  static T made(T ref, const void* caller) {
    if (ref && from_this_program(caller)) ++live;
    return ref;
  }
  static inline const JNINativeInterface_* real_ = nullptr;
  JNIEnv* env_;
  JNINativeInterface_ table_;
};

// Runs the ways a call can end: an answer, a null, a throw, and a missing class, method or
// signature. A reference lost on one of these paths would add up over the three rounds.
TEST_F(JniHostTest, EveryReferenceIsReleased) {
  log->answer("Show_Level_call", std::u16string(u"9,1,2,4,3,5,6,8,7"));
  log->answer("isIconLoaded", std::u16string(u"YES"));
  log->make_throw("bannerHeight");
  log->answer_null("isIconLoaded");
  {
    CountedRefs counted(env);
    for (int i = 0; i < 3; ++i) {
      BridgeClass::Screen_Name("LevelScreen 🚌");
      BridgeClass::Show_Level_No(0);
      Vendaro::isIconADLoaded();
      Vendaro::getBannerHeight();  // throws
      Vendaro::showIconAd(1, 2, 3, 4);
      InternetStatus::hasInternetConnection();
      host::call("org/tobrella/ads/NoSuchBridge", "moreApps", "()V");
      host::call(host::kAdBridgeClass, "bannerHeight", "()I");
      host::call(host::kAdBridgeClass, "noSuchMethod", "()V");
    }
    EXPECT_EQ(CountedRefs::live, 0) << "local references left behind";
  }
  // Shows that calls did reach Java, so the zero above does not come from a host that did nothing.
  EXPECT_EQ(log->describe().size() > 0, true);
}

// ---- the natives ------------------------------------------------------------------------------

class NativeTest : public JniHostTest {
 protected:
  void SetUp() override {
    JniHostTest::SetUp();
    host::install(nullptr);  // Native.create brings its own host
    // Binds the C++ functions to the Java class, which must happen before the first call to one of
    // its natives.
    ASSERT_TRUE(tbjni::register_natives(g_vm, env));
    jclass local = env->FindClass(tbjni::kNativeClass);
    checked(env);
    ASSERT_NE(local, nullptr);
    // Global: the test calls it from a second thread too.
    native = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
  }
  void TearDown() override {
    // Runs first, while the class reference, the VM environment and the log sink are still there.
    // A test may have destroyed the game itself or never created it, so destroy must cope with
    // having no game.
    call_void("destroy");
    env->DeleteGlobalRef(native);
    JniHostTest::TearDown();
  }
  // Goes through the Java class, as the app would, so the registration and the conversion of the
  // arguments are tested too. Gives false if the game did not start.
  bool create() {
    jstring assets = env->NewStringUTF(TB_ASSET_DIR);
    checked(env);
    jstring settings = env->NewStringUTF("");
    checked(env);
    jmethodID m = env->GetStaticMethodID(native, "create", "(IILjava/lang/String;Ljava/lang/String;I)Z");
    checked(env);
    const bool ok = env->CallStaticBooleanMethod(native, m, 640, 1136, assets, settings, 1) == JNI_TRUE;
    checked(env);
    env->DeleteLocalRef(assets);
    env->DeleteLocalRef(settings);
    return ok;
  }
  // Takes the environment as a parameter because each thread has its own. The result is the number
  // of steps run: 1 for one step's time, 0 when paused or refused, and -1 when there is no game.
  int frame(JNIEnv* e, double seconds) {
    jmethodID m = e->GetStaticMethodID(native, "frame", "(D)I");
    checked(e);
    const int n = e->CallStaticIntMethod(native, m, seconds);
    checked(e);
    return n;
  }
  void call_void(const char* name) {
    jmethodID m = env->GetStaticMethodID(native, name, "()V");
    checked(env);
    env->CallStaticVoidMethod(native, m);
    checked(env);
  }
  jclass native = nullptr;
};

TEST_F(NativeTest, TheGameRunsOnTheThreadThatCreatedIt) {
  ASSERT_TRUE(create());
  ASSERT_NE(tbjni::running_session(), nullptr);
  EXPECT_EQ(frame(env, eng::kStepSeconds), 1);
  EXPECT_EQ(log->describe(), "showIconAd [0,0,0,0] null\n") << "the loading screen hides the icon ad";

  const std::uint64_t steps = tbjni::running_session()->engine().steps();
  // Neither 0 nor -1, so a thread that failed to attach cannot pass for a refused frame or a
  // missing game.
  int other_result = -2;
  std::thread([&] {
    JNIEnv* other = nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&other), nullptr) != JNI_OK) return;
    // A full second would be worth many steps, so the unchanged step count below shows that none
    // of it was taken.
    other_result = frame(other, 1.0);
    g_vm->DetachCurrentThread();
  }).join();
  EXPECT_EQ(other_result, 0);
  EXPECT_EQ(tbjni::running_session()->engine().steps(), steps);
  EXPECT_EQ(logs_naming("Native.frame refused"), 1u);

  // In the background the game stands still; back in front it goes on.
  call_void("pause");
  EXPECT_EQ(frame(env, 1.0), 0);
  EXPECT_TRUE(tbjni::running_session()->paused());
  call_void("resume");
  EXPECT_EQ(tbjni::running_session()->engine().steps(), steps);
  // One step again: the second that passed during the pause is dropped, not caught up.
  EXPECT_EQ(frame(env, eng::kStepSeconds), 1);

  // Six seconds later the title screen has named itself to the host.
  for (int i = 0; i < 360; ++i) ASSERT_EQ(frame(env, eng::kStepSeconds), 1);
  EXPECT_NE(log->describe().find("Screen_View_Name [\"MainScreen\"] null"), std::string::npos);

  call_void("destroy");
  EXPECT_EQ(tbjni::running_session(), nullptr);
  EXPECT_EQ(frame(env, eng::kStepSeconds), -1) << "no game after destroy";
  // Destroy must leave nothing behind that blocks a second start; TearDown ends this game.
  ASSERT_TRUE(create()) << "a new game starts in the same process";
  EXPECT_EQ(frame(env, eng::kStepSeconds), 1);
}

}  // namespace

// ---- pause and resume (no Java needed) -----------------------------------------------------------

namespace {

// If the session does not start, the two times stay equal at -1 and would match, but title_step
// stays 0 and fails the test.
struct PausedRun {
  std::uint64_t title_step = 0;  // the step at which the title screen became the top scene
  double time_paused_over = -1;  // engine time before and after the pause
  double time_after_pause = -1;
  bool sound_paused = false;
  bool sound_resumed = false;
  int steps_while_paused = -1;
};

// Runs two seconds of game, then, if asked, ten seconds of paused frames, then goes on until the
// title screen shows or 600 more frames have passed.
PausedRun run_to_title(bool with_pause) {
  // Declared before the session that uses it, so it is destroyed after it.
  RecordingHost rec;
  tbjni::SessionConfig c;
  c.assets_dir = TB_ASSET_DIR;
  auto backend = std::make_unique<eng::HeadlessBackend>();
  // Ownership moves into the session, so a plain pointer is kept for reading the sound state. It
  // is valid only while the session lives.
  eng::HeadlessBackend* headless = backend.get();
  auto session = tbjni::Session::start(c, std::move(backend), rec);
  PausedRun out;
  if (!session) return out;
  session->engine().stage().add_observer([&](eng::SceneOp, eng::Scene* top) {
    // The check for 0 keeps the first arrival; later scene changes do not overwrite it.
    if (top && top->class_name() == "MainScreen" && out.title_step == 0)
      out.title_step = session->engine().steps();
  });
  for (int i = 0; i < 120; ++i) session->frame(eng::kStepSeconds);
  if (with_pause) {
    out.time_paused_over = session->engine().time();
    session->pause();
    out.sound_paused = headless->recording_audio().paused();
    out.steps_while_paused = 0;
    // Adds up what each frame reports, so a single step run during the pause would show.
    for (int i = 0; i < 600; ++i) out.steps_while_paused += session->frame(eng::kStepSeconds);
    out.time_after_pause = session->engine().time();
    session->resume();
    out.sound_resumed = !headless->recording_audio().paused();
  }
  for (int i = 0; i < 600 && out.title_step == 0; ++i) session->frame(eng::kStepSeconds);
  return out;
}

}  // namespace

TEST(JniSession, PauseStopsClockAndSoundAndResumeGoesOnWhereItWas) {
  const PausedRun plain = run_to_title(false);
  const PausedRun paused = run_to_title(true);
  // The loading screen hands over to the title screen after 5 s: step 300.
  EXPECT_EQ(plain.title_step, 300u);
  // Made up of 120 steps before the pause and 180 after it; the 600 paused frames add none.
  EXPECT_EQ(paused.title_step, 300u) << "ten seconds in the background are no game time";
  EXPECT_EQ(paused.steps_while_paused, 0);
  EXPECT_EQ(paused.time_after_pause, paused.time_paused_over);
  EXPECT_TRUE(paused.sound_paused);
  EXPECT_TRUE(paused.sound_resumed);
}
