#pragma once
// The natives of org.tobrella.Native, the game's face towards the phone's activity:
//
//   static native boolean create(int width, int height, String assetsDir, String settingsDir, int seed)
//   static native int frame(double seconds)   // steps run, -1 once the game has ended
//   static native void touch(int id, int phase, float x, float y)   // phase 0 down 1 move 2 up 3 cancel
//   static native void back()
//   static native void pause()
//   static native void resume()
//   static native void destroy()
//
// The thread that calls create() is the game's thread from then on (the activity's GL thread);
// a call from any other thread is refused with a log line. create() on a running game destroys
// it first and starts afresh.
#include <jni.h>

namespace tbjni {

inline constexpr const char* kNativeClass = "org/tobrella/Native";

// Registers the natives on org.tobrella.Native (JNI_OnLoad does this when Java loads the
// library). False, with the Java exception cleared and a log line, if the class or a method
// is not there.
bool register_natives(JavaVM* vm, JNIEnv* env);

class Session;
// The running game, for tests that look inside; null when none.
Session* running_session();

}  // namespace tbjni
