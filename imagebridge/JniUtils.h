// Field access on the application's objects by name: the class is the object's own, so any
// class with fields of these names and types serves. A missing field (or one of another type)
// is skipped silently and reads as 0.0, as is a null environment, object or name; nothing is
// read or written while a Java exception is pending.
#pragma once

#include <jni.h>

namespace orthoview {

void setJint(JNIEnv* env, jobject obj, const char* name, int value);
double getJdouble(JNIEnv* env, jobject obj, const char* name);
void setJdouble(JNIEnv* env, jobject obj, const char* name, double value);
// Stores the array that `value` points to.
void setJByteArray(JNIEnv* env, jobject obj, const char* name, jbyteArray* value);

}  // namespace orthoview
