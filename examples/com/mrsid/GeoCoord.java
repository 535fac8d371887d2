package com.mrsid;

/** An image's georeference as the application receives it: the fields the image bridge writes. */
public class GeoCoord {
    public double xUL;
    public double yUL;
    public double xRot;
    public double yRot;
    public double xRes;
    public double yRes;
}
