/*
 * Runs the game's host calls as static Java methods through JNI. find() checks the thread, parses
 * the signature and looks up class and method, then wraps them in a JniCall, which converts the
 * arguments, makes the call and converts the answer. Text crosses as UTF-16 in both directions.
 * All of it is tied to the thread that built the JniHost, and each Java exception is cleared
 * before the game goes on, so a failed call ends in a neutral value or no method.
 */
#include "bridge/jni_host.h"

#include <memory>
#include <vector>

#include "engine/platform/log.h"

namespace jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Splits code points above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
// upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
void put_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Six bits go into each trailing byte and the rest into the lead byte: 0xE9 becomes 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u16string utf8_to_utf16(const std::string& text) {
  std::u16string out;
  // Enough for any input, since no UTF-8 byte yields more than one UTF-16 unit: four bytes make
  // two units and a bad byte makes one.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = 0;
    // `min` is the smallest code point that needs this many bytes. It exposes overlong forms: 0xC0
    // 0x80 decodes to 0, below 0x80, and is rejected.
    char32_t c = 0, min = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);  // a continuation byte or 0xF8..0xFF where a character starts
      ++i;
      continue;
    }
    int k = 1;
    // Stops early at the end of the text or at a byte that is no continuation, leaving k <= extra.
    // For E2 82 41 it stops at 41 with k = 2, so E2 and then 82 each become a replacement and 41
    // survives as "A".
    for (; k <= extra && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    if (k <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // Cut short, overlong, beyond Unicode or an encoded surrogate: one replacement for the lead
      // byte, and the bytes after it are read again on their own.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    put_utf16(out, c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  // Just a starting size; text outside ASCII can take up to three bytes per unit and grows the
  // buffer.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    char32_t c = u;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half was consumed with the high one; without this step it would be read again as a
      // lone half.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      c = kReplacement;  // a lone half of a pair
    }
    put_utf8(out, c);
  }
  return out;
}

// Goes through UTF-16 because JNI's own UTF call expects a modified encoding, in which characters
// above 0xFFFF and zero bytes differ from standard UTF-8. The caller owns the returned local
// reference.
jstring new_string(JNIEnv* env, const std::string& text) {
  const std::u16string u = utf8_to_utf16(text);
  static_assert(sizeof(jchar) == sizeof(char16_t));
  jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();  // out of memory
    return nullptr;
  }
  return s;
}

std::string to_utf8(JNIEnv* env, jstring s) {
  if (!s) return "";
  const jsize n = env->GetStringLength(s);
  if (env->ExceptionCheck() || n <= 0) {
    // Also reached for an empty string with nothing pending, where clearing has no effect.
    env->ExceptionClear();
    return "";
  }
  std::u16string u(static_cast<std::size_t>(n), u'\0');
  // Copies into our own buffer, so there are no pinned characters to release afterwards.
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return "";
  }
  return utf16_to_utf8(u);
}

}  // namespace jni

namespace {

constexpr const char* kTag = "jni";

// The argument and result types the game's host methods use: int, boolean and String.
struct Signature {
  std::vector<char> params;  // 'I', 'Z' or 'S' (a String)
  char result = 'V';         // 'V', 'I', 'Z' or 'S'
};

// Reads one type at i and moves i past it; on failure i and out stay untouched. Void is accepted
// only where the caller allows it, that is for the result.
bool parse_type(const std::string& sig, std::size_t& i, char& out, bool allow_void) {
  if (i >= sig.size()) return false;
  const char c = sig[i];
  if (c == 'I' || c == 'Z' || (allow_void && c == 'V')) {
    out = c;
    ++i;
    return true;
  }
  static const std::string kString = "Ljava/lang/String;";
  if (sig.compare(i, kString.size(), kString) == 0) {
    out = 'S';
    i += kString.size();
    return true;
  }
  return false;
}

std::optional<Signature> parse_signature(const std::string& sig) {
  Signature out;
  std::size_t i = 0;
  if (sig.empty() || sig[i++] != '(') return std::nullopt;
  while (i < sig.size() && sig[i] != ')') {
    char t = 0;
    if (!parse_type(sig, i, t, false)) return std::nullopt;
    out.params.push_back(t);
  }
  if (i >= sig.size()) return std::nullopt;
  ++i;  // ')'
  // Anything left over after the result type makes the whole signature invalid.
  if (!parse_type(sig, i, out.result, true) || i != sig.size()) return std::nullopt;
  return out;
}

// The answer used when a found method could not run or threw, matching the type the signature
// promises.
host::Value neutral(char result) {
  switch (result) {
    case 'I':
      return 0;
    case 'Z':
      return false;
    default:
      return std::monostate{};  // void, and a String the game then reads as ""
  }
}

// A bool counts as 1 or 0, so the same helper serves both 'I' and 'Z' parameters.
int int_of(const host::Value& v) {
  if (const auto* i = std::get_if<int>(&v)) return *i;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

std::string text_of(const host::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// The short class name for log lines: "org/tobrella/ads/VendaroBridge" -> "VendaroBridge".
std::string short_name(const std::string& class_path) {
  const auto slash = class_path.rfind('/');
  return slash == std::string::npos ? class_path : class_path.substr(slash + 1);
}

}  // namespace

// One looked-up method. It holds the class's local reference until the last copy of the
// host::Method that wraps it goes, which host::call does right after the call.
struct JniCall {
  // A plain pointer, used by the call and by the destructor, so the JniHost must outlive every
  // method it hands out.
  JniHost* owner;
  jclass cls;
  jmethodID id;
  std::string class_path, method;
  Signature sig;

  JniCall(JniHost* o, jclass c, jmethodID m, std::string path, std::string name, Signature s)
      : owner(o), cls(c), id(m), class_path(std::move(path)), method(std::move(name)), sig(std::move(s)) {}
  // A copy would release the same class reference twice.
  JniCall(const JniCall&) = delete;
  JniCall& operator=(const JniCall&) = delete;

  ~JniCall() {
    // A local reference can only be released on the thread it belongs to.
    JNIEnv* env = nullptr;
    if (std::this_thread::get_id() == owner->game_thread_ &&
        owner->vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK)
      env->DeleteLocalRef(cls);
  }

  host::Value operator()(const std::vector<host::Value>& args) {
    // Checked again although find() did so, because the wrapped method could be kept and called
    // from another thread.
    JNIEnv* env = owner->env_for(method);
    if (!env) return neutral(sig.result);

    // Sized by the signature, not by args, because Java reads exactly that many values. Surplus
    // arguments are ignored and missing ones become 0, false or "".
    std::vector<jvalue> jargs(sig.params.size());
    std::vector<jstring> strings;
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
      const host::Value a = i < args.size() ? args[i] : host::Value{};
      switch (sig.params[i]) {
        case 'I':
          jargs[i].i = static_cast<jint>(int_of(a));
          break;
        case 'Z':
          jargs[i].z = int_of(a) != 0 ? JNI_TRUE : JNI_FALSE;
          break;
        default: {
          jstring s = jni::new_string(env, text_of(a));  // null (out of memory): the method gets null
          jargs[i].l = s;
          strings.push_back(s);
        }
      }
    }

    host::Value result = std::monostate{};
    switch (sig.result) {
      case 'V':
        env->CallStaticVoidMethodA(cls, id, jargs.data());
        break;
      case 'I':
        result = static_cast<int>(env->CallStaticIntMethodA(cls, id, jargs.data()));
        break;
      case 'Z':
        result = env->CallStaticBooleanMethodA(cls, id, jargs.data()) == JNI_TRUE;
        break;
      default: {
        auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, jargs.data()));
        // A pending exception forbids most JNI calls, so the text is read only when the method
        // returned normally.
        if (s && !env->ExceptionCheck()) result = jni::to_utf8(env, s);
        if (s) env->DeleteLocalRef(s);
      }
    }
    // Noted before clear_exception wipes it, since the last line still needs to know whether the
    // result can be used.
    const bool threw = env->ExceptionCheck();
    if (threw) owner->clear_exception(env, class_path, method);
    // Local references normally last until native code returns to Java, so a long-running game
    // loop would pile them up without this.
    for (jstring s : strings)
      if (s) env->DeleteLocalRef(s);
    return threw ? neutral(sig.result) : result;
  }
};

// Whichever thread constructs the host becomes the game's thread for good, so construct it there.
JniHost::JniHost(JavaVM* vm) : vm_(vm), game_thread_(std::this_thread::get_id()) {}

// A JNIEnv belongs to one thread, so it is fetched for each call rather than stored. GetEnv does
// not attach the thread; that must have happened already.
JNIEnv* JniHost::env_for(const std::string& method) {
  if (std::this_thread::get_id() != game_thread_) {
    eng::log(kTag, "host call \"%s\" refused: it did not come from the game's thread", method.c_str());
    return nullptr;
  }
  JNIEnv* env = nullptr;
  if (!vm_ || vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    eng::log(kTag, "host call \"%s\" refused: the game's thread is not attached to Java", method.c_str());
    return nullptr;
  }
  return env;
}

void JniHost::clear_exception(JNIEnv* env, const std::string& class_path, const std::string& method) {
  jthrowable thrown = env->ExceptionOccurred();
  // Cleared before anything else, because looking up and calling toString below is not allowed
  // while an exception is pending.
  env->ExceptionClear();
  if (!thrown) return;
  // Logs the first exception per method name, so a method that throws every frame does not flood
  // the log. The class is not part of the key: equal names in two classes share one report.
  if (reported_.insert(method).second) {
    std::string what = "an exception";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID to_string = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      // With no toString to call, the log line falls back to "an exception".
      to_string = nullptr;
    }
    if (to_string) {
      auto text = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
      if (!env->ExceptionCheck() && text) what = jni::to_utf8(env, text);
      if (text) env->DeleteLocalRef(text);
    }
    env->ExceptionClear();  // toString itself may throw
    if (cls) env->DeleteLocalRef(cls);
    eng::log(kTag, "host method %s.%s threw %s; the game goes on without its answer",
             short_name(class_path).c_str(), method.c_str(), what.c_str());
  }
  env->DeleteLocalRef(thrown);
}

std::optional<host::Method> JniHost::find(const std::string& class_path, const std::string& method,
                                          const std::string& signature) {
  JNIEnv* env = env_for(method);
  if (!env) return std::nullopt;
  // Parsed before any Java lookup, so a type JniCall could not pass is refused while there is no
  // reference to release.
  std::optional<Signature> sig = parse_signature(signature);
  if (!sig) {
    eng::log(kTag, "host method %s has a type signature the game cannot pass: %s", method.c_str(),
             signature.c_str());
    return std::nullopt;
  }

  jclass cls = env->FindClass(class_path.c_str());
  if (!cls || env->ExceptionCheck()) {
    // NoClassDefFoundError: the host has no such class. Not an error of the host's code, so no
    // log line; the caller goes on with its neutral value.
    env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    return std::nullopt;
  }
  // May run the class's static initialiser, so an exception from here does not always mean that
  // the method is missing.
  jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
  if (!id || env->ExceptionCheck()) {
    // NoSuchMethodError (not there, or another signature), or the class failed to initialise.
    jthrowable thrown = env->ExceptionOccurred();
    // The exception is kept in `thrown` and cleared, since FindClass must not run while it is
    // pending.
    env->ExceptionClear();
    if (thrown) {
      jclass missing = env->FindClass("java/lang/NoSuchMethodError");
      const bool just_missing = !env->ExceptionCheck() && missing && env->IsInstanceOf(thrown, missing);
      env->ExceptionClear();
      if (missing) env->DeleteLocalRef(missing);
      if (!just_missing) {
        // Something in the class's static set-up threw: report it like a throwing method.
        env->Throw(thrown);
        // Works on the pending exception, which is why it was thrown again just above. It releases
        // its own reference, and the one held here is released below.
        clear_exception(env, class_path, method);
      }
      env->DeleteLocalRef(thrown);
    }
    env->DeleteLocalRef(cls);
    return std::nullopt;
  }
  // Shared because std::function needs a copyable target and JniCall cannot be copied. From here
  // the JniCall owns cls; the failure paths above had to release it themselves.
  auto call = std::make_shared<JniCall>(this, cls, id, class_path, method, std::move(*sig));
  return host::Method([call](const std::vector<host::Value>& args) { return (*call)(args); });
}
