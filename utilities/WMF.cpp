// Clipboard hook of class xol.util.wmf.WMF: metafile pictures have no clipboard form here.
#include "xol_util_wmf_WMF.h"

extern "C" JNIEXPORT void JNICALL Java_xol_util_wmf_WMF_copyToClipboard(JNIEnv*, jclass, jobject) {}
