package qev.qevlib.grid;

/** A float grid handed back by the grid readers: setSize makes "array" that long, the reader fills it. */
public class FloatArrayContainer {
    public float[] array;

    public int setSize(int n) {
        array = new float[n];
        return n;
    }
}
