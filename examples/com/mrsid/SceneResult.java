package com.mrsid;

/** A scene as the application receives it: the fields the image bridge writes. */
public class SceneResult {
    public byte[] band1;
    public byte[] band2;
    public byte[] band3;
    public int mTotalNumColumns;
    public int mTotalNumRows;
    public int mWindowRowOffset;
    public int mWindowColumnOffset;
    public int mWindowNumRows;
    public int mWindowNumColumns;
    public int mTotalNumPixels;
    public int mNumBands;
}
