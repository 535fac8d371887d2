package com.mrsid;

/**
 * Run in a JVM of its own by the tests, whose standard output they read: shows the bounding box of
 * the image named by the first argument, then of a handle that names nothing and of the closed
 * handle, which print nothing.
 */
public final class BoundingBoxPrinter {
    private BoundingBoxPrinter() {}

    public static void main(String[] args) {
        System.loadLibrary("OrthoView");
        MrSidImageReader reader = new MrSidImageReader();
        long h = reader.openFileJ(args[0]);
        if (h == 0) System.exit(3);
        reader.displayBoundingBox(h);
        reader.displayBoundingBox(h + 1000);
        reader.displayBoundingBox(0L);
        reader.closeFileJ(h);
        reader.displayBoundingBox(h);
    }
}
