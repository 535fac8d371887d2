package qev.qevlib.grid;

/** The netCDF precipitation grid reader and the radar-data entries. */
public final class RadarData {
    private RadarData() {}

    /** Grid, corner latitudes and longitudes, sizes and time of a netCDF file; 0 or -1. */
    public static native int read2Array(String fileName, Object grid, Object lat, Object lon, Object nx, Object ny,
            Object time);

    public static native int jni_Initialize();

    public static native int jni_delete();

    /** Always -1: products are decoded through LoadHDP. */
    public static native int jni_getAFOS_HDP();
}
