package qev.qevlib.grid;

/** The application's short-array holder: setSize makes "array" an array of that length. */
public class ShortArrayContainer {
    public short[] array;
    public int sizeAsked = -1;

    public int setSize(int n) {
        sizeAsked = n;
        array = new short[n];
        return n;
    }
}
