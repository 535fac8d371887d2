package libRivex;

/** Akima's smooth piecewise cubic through a table: slopes once per table, then values. */
public final class Interpolation {
    private Interpolation() {}

    public static native void jniAkimaCoefficients(int jNumberPoints, double[] jXtable, double[] jYtable,
            double[] jCoefficients, int[] jErrorCode, StringBuffer jErrorMessage);

    public static native void jniAkimaInterpolate(int jNumberPoints, double[] jXtable, double[] jYtable,
            double[] jCoefficients, double jXvalue, double[] jYvalue, int[] jErrorCode, StringBuffer jErrorMessage);
}
