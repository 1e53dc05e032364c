/*
 * Keeps at most one running game in a global and passes the activity's JNI calls on to its
 * session. register_natives stores the VM and binds the functions to the Java class; create then
 * builds a host and a session on it. Later calls pass through game_call, which drops them when no
 * game runs or the thread is not the game's. Destroy, or another create, takes the pair down.
 */
#include "jni/native.h"

#include <memory>
#include <string>
#include <thread>

#include "bridge/jni_host.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/platform/log.h"
#include "jni/session.h"

namespace tbjni {

namespace {

constexpr const char* kTag = "jni";

JavaVM* g_vm = nullptr;

// The session holds a reference to the host, so the host is declared first and, as members go in
// reverse order, destroyed last.
struct Running {
  std::unique_ptr<JniHost> host;
  std::unique_ptr<Session> session;
};
std::unique_ptr<Running> g_run;

// The game is running and this is its thread.
bool game_call(const char* what) {
  // No game is a quiet refusal, without a log line.
  if (!g_run) return false;
  if (std::this_thread::get_id() != g_run->host->game_thread()) {
    eng::log(kTag, "Native.%s refused: it did not come from the game's thread", what);
    return false;
  }
  return true;
}

void end_game() {
  if (!g_run) return;
  g_run->session.reset();  // before the host it calls
  g_run.reset();
}

jboolean native_create(JNIEnv* env, jclass, jint width, jint height, jstring assets_dir, jstring settings_dir,
                       jint seed) {
  // A running game can only be replaced from its own thread; with none running there is no thread
  // to compare with.
  if (g_run && !game_call("create")) return JNI_FALSE;
  end_game();
  if (width <= 0 || height <= 0) eng::log(kTag, "surface %dx%d has no size", width, height);
  SessionConfig c;
  c.pixels = {static_cast<float>(width), static_cast<float>(height)};
  c.assets_dir = jni::to_utf8(env, assets_dir);
  c.settings_dir = jni::to_utf8(env, settings_dir);
  // A negative Java seed wraps: -1 becomes 4294967295.
  c.seed = static_cast<std::uint32_t>(seed);

  auto run = std::make_unique<Running>();
  run->host = std::make_unique<JniHost>(g_vm);
  // Pictures and text are measured from the files; drawing goes to the surface's backend once
  // the phone has one (docs/android.md).
  run->session = Session::start(c, std::make_unique<eng::HeadlessBackend>(), *run->host);
  // The new pair is still local here, so a failed start destroys it and leaves g_run null; the
  // previous game is already gone.
  if (!run->session) return JNI_FALSE;
  g_run = std::move(run);
  return JNI_TRUE;
}

jint native_frame(JNIEnv*, jclass, jdouble seconds) {
  // -1 means no game; a call refused for its thread while one runs gets 0, so it does not read as
  // the end.
  if (!game_call("frame")) return g_run ? 0 : -1;
  return g_run->session->frame(seconds);
}

void native_touch(JNIEnv*, jclass, jint id, jint phase, jfloat x, jfloat y) {
  if (game_call("touch")) g_run->session->touch(id, phase, x, y);
}

void native_back(JNIEnv*, jclass) {
  if (game_call("back")) g_run->session->back();
}

void native_pause(JNIEnv*, jclass) {
  if (game_call("pause")) g_run->session->pause();
}

void native_resume(JNIEnv*, jclass) {
  if (game_call("resume")) g_run->session->resume();
}

void native_destroy(JNIEnv*, jclass) {
  if (game_call("destroy")) end_game();
}

}  // namespace

Session* running_session() { return g_run ? g_run->session.get() : nullptr; }

bool register_natives(JavaVM* vm, JNIEnv* env) {
  g_vm = vm;
  jclass cls = env->FindClass(kNativeClass);
  if (!cls) {
    // A failed FindClass leaves a Java exception pending, and few JNI calls are allowed until it
    // is cleared.
    env->ExceptionClear();
    eng::log(kTag, "class %s not found; the natives are not registered", kNativeClass);
    return false;
  }
  // Each signature must match the Java declaration exactly: (IIFF)V takes two ints and two floats
  // and returns nothing.
  const JNINativeMethod methods[] = {
      {const_cast<char*>("create"), const_cast<char*>("(IILjava/lang/String;Ljava/lang/String;I)Z"),
       reinterpret_cast<void*>(native_create)},
      {const_cast<char*>("frame"), const_cast<char*>("(D)I"), reinterpret_cast<void*>(native_frame)},
      {const_cast<char*>("touch"), const_cast<char*>("(IIFF)V"), reinterpret_cast<void*>(native_touch)},
      {const_cast<char*>("back"), const_cast<char*>("()V"), reinterpret_cast<void*>(native_back)},
      {const_cast<char*>("pause"), const_cast<char*>("()V"), reinterpret_cast<void*>(native_pause)},
      {const_cast<char*>("resume"), const_cast<char*>("()V"), reinterpret_cast<void*>(native_resume)},
      {const_cast<char*>("destroy"), const_cast<char*>("()V"), reinterpret_cast<void*>(native_destroy)},
  };
  const bool ok =
      env->RegisterNatives(cls, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) == JNI_OK;
  if (!ok) {
    env->ExceptionClear();
    eng::log(kTag, "the natives of %s could not be registered", kNativeClass);
  }
  env->DeleteLocalRef(cls);
  return ok;
}

}  // namespace tbjni
