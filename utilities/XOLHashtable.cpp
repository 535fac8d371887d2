// Identity hash of class xol.util.XOLHashtable, asked of the virtual machine itself.
#include "xol_util_XOLHashtable.h"

// Exported by the virtual machine library (libjvm), which this library links against.
extern "C" jint JVM_IHashCode(JNIEnv* env, jobject handle);

extern "C" JNIEXPORT jint JNICALL Java_xol_util_XOLHashtable_getObjectHashCode(JNIEnv* env, jobject,
                                                                               jobject o) {
    // A null object hashes to 0, as System.identityHashCode has it.
    return JVM_IHashCode(env, o);
}
