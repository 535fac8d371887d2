package qev.map.transform;

/**
 * Transforms coordinate pairs between map projections through GCTP, point by point, stopping at
 * the first point GCTP reports an error for. Returns 0, -1 when the call is refused, or the GCTP
 * error code of the point at which it stopped.
 */
public final class CoordinateTransform {
    private CoordinateTransform() {}

    public static native long gctp(double[] inX, double[] inY, long inSys, long inZone, double[] inParm,
            long inUnit, long inDatum, long errorPrint, String errorFile, long parmPrint, String parmFile,
            double[] outX, double[] outY, long outSys, long outZone, double[] outParm, long outUnit, long outDatum,
            String fn27, String fn83);
}
