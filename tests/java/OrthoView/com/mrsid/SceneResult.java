package com.mrsid;

/** A read scene as the application receives it: the fields the bridge writes, by name. */
public class SceneResult {
    public static final int UNSET = -12345;

    public byte[] band1;
    public byte[] band2;
    public byte[] band3;
    public int mTotalNumColumns = UNSET;
    public int mTotalNumRows = UNSET;
    public int mWindowRowOffset = UNSET;
    public int mWindowColumnOffset = UNSET;
    public int mWindowNumRows = UNSET;
    public int mWindowNumColumns = UNSET;
    public int mTotalNumPixels = UNSET;
    public int mNumBands = UNSET;

    byte[] band(int k) {
        return k == 0 ? band1 : k == 1 ? band2 : band3;
    }

    /** True when no field has been written. */
    boolean untouched() {
        return band1 == null && band2 == null && band3 == null && mTotalNumColumns == UNSET
                && mTotalNumRows == UNSET && mWindowRowOffset == UNSET && mWindowColumnOffset == UNSET
                && mWindowNumRows == UNSET && mWindowNumColumns == UNSET && mTotalNumPixels == UNSET
                && mNumBands == UNSET;
    }
}
