package com.mrsid;

/** A scene as the application asks for it, in pixels at its magnification: the fields the image bridge reads. */
public class SceneRequest {
    public double mUpperLeftX;
    public double mUpperLeftY;
    public double mWidth;
    public double mHeight;
    public double mMagnification;

    public SceneRequest(double x, double y, double width, double height, double magnification) {
        mUpperLeftX = x;
        mUpperLeftY = y;
        mWidth = width;
        mHeight = height;
        mMagnification = magnification;
    }
}
