package qev.qevlib.grid;

/**
 * Reads an XMRG radar grid: its HRAP origin and size into four int holders, its scan time into
 * the time object and its values into the array of a float-array holder. Returns 0, 1 when no scan
 * time can be found, or -1 on any other failure.
 */
public final class LoadXMRG {
    private LoadXMRG() {}

    public static native int jniGetXMRG(String fileName, Object hrapi, Object hrapj, Object ncols, Object nrows,
            Object time, Object unused, Object data);
}
