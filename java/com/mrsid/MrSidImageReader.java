package com.mrsid;

/** Opening and closing images; the handle is a Java long, 0 for no image. */
public class MrSidImageReader extends LTIImageStage {
    public native long openFileJ(String path);

    public native int closeFileJ(long handle);

    public native void displayBoundingBox(long handle);

    public native int getNumLevelsJ(long handle);
}
