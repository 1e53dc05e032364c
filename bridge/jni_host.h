#pragma once
// The phone's host: the app's Java classes, reached over JNI. Every lookup finds the class by its
// path and the static method by its name and type signature, and the class reference is released
// once the call is done, so the game holds nothing of Java between calls.
//
// Java must never take the game down: a class or method that is not there is simply not found
// (the caller uses its neutral value), and a host method that throws gives the neutral value of
// its return type, with the exception cleared and logged once per method name. Only the game's
// own thread may call; a call from any other thread is refused with a log line, since a JNIEnv
// belongs to one thread.
#include <jni.h>

#include <set>
#include <string>
#include <thread>

#include "bridge/host.h"

class JniHost : public host::Host {
 public:
  // The game thread is the one that makes the host.
  explicit JniHost(JavaVM* vm);

  std::optional<host::Method> find(const std::string& class_path, const std::string& method,
                                   const std::string& signature) override;

  std::thread::id game_thread() const { return game_thread_; }

 private:
  friend struct JniCall;
  // The current thread's JNIEnv, or null (with a log line) when this is not the game thread.
  JNIEnv* env_for(const std::string& method);
  // Clears a pending exception thrown by `method`; logs it the first time that method throws.
  void clear_exception(JNIEnv* env, const std::string& class_path, const std::string& method);

  JavaVM* vm_;
  std::thread::id game_thread_;
  std::set<std::string> reported_;  // methods whose exception has been logged
};

namespace jni {

// Java strings are UTF-16; the game's text is UTF-8. JNI's own UTF-8 calls use a modified form
// (no 4-byte sequences, an encoded NUL), so text always crosses as UTF-16. Malformed input
// (bad bytes, lone surrogates) becomes U+FFFD instead of being dropped or crashing.
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);

// A new Java string from UTF-8 text (a local reference; null if Java is out of memory).
jstring new_string(JNIEnv* env, const std::string& text);
// The UTF-8 text of a Java string; "" for null.
std::string to_utf8(JNIEnv* env, jstring s);

}  // namespace jni
