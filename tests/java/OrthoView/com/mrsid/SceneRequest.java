package com.mrsid;

/** A scene as the application asks for it: the fields the bridge reads, by name. */
public class SceneRequest {
    public double mUpperLeftX;
    public double mUpperLeftY;
    public double mWidth;
    public double mHeight;
    public double mMagnification;

    SceneRequest(double x, double y, double width, double height, double magnification) {
        mUpperLeftX = x;
        mUpperLeftY = y;
        mWidth = width;
        mHeight = height;
        mMagnification = magnification;
    }

    @Override
    public String toString() {
        return "scene " + mUpperLeftX + "," + mUpperLeftY + " " + mWidth + "x" + mHeight + " at " + mMagnification;
    }
}
