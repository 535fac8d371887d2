package com.mrsid;

/** An image's georeference as the application receives it: the fields the bridge writes. */
public class GeoCoord {
    public double xUL = Double.NaN;
    public double yUL = Double.NaN;
    public double xRot = Double.NaN;
    public double yRot = Double.NaN;
    public double xRes = Double.NaN;
    public double yRes = Double.NaN;

    /** In GDAL's geotransform order: x0, x resolution, x rotation, y0, y rotation, y resolution. */
    double[] asGeoTransform() {
        return new double[] {xUL, xRes, xRot, yUL, yRot, yRes};
    }
}
