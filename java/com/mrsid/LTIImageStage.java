package com.mrsid;

/** Scene reads of an open image: a window at a magnification into three byte arrays. */
public class LTIImageStage extends LTIImage {
    public native int readJ(long handle, Object request, Object result);
}
