package qev.qevlib.grid;

/**
 * Reads an hourly digital precipitation product: its 131 x 131 grid into data, its scan time
 * into the time object (when not null) and the grid's HRAP origin and size into four int holders.
 * Returns 0, -1 on a failure, or 1 when the product's rows do not unpack.
 */
public final class LoadHDP {
    private LoadHDP() {}

    public static native int jni_LoadHDP(float[] data, String fileName, Object time, String site, Object hrapx,
            Object hrapy, Object ncols, Object nrows);
}
