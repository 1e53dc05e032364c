// Java loads libtobrella_jni.so with System.loadLibrary("tobrella_jni"); this hooks the natives of
// org.tobrella.Native up to the game.
#include <jni.h>

#include "jni/native.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  return tbjni::register_natives(vm, env) ? JNI_VERSION_1_6 : JNI_ERR;
}
