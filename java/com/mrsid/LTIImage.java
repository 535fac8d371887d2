package com.mrsid;

/** Geometry and georeference of an open image, by the handle its reader was opened with. */
public class LTIImage {
    public native int getWidthJ(long handle);

    public native int getHeightJ(long handle);

    public native int getGeoCoordJ(long handle, Object geo);

    public native int getDimsAtMagWidth(long handle, double magnification);

    public native int getDimsAtMagHeight(long handle, double magnification);

    public native double getMinMagnificationJ(long handle);

    public native double getMaxMagnificationJ(long handle);
}
