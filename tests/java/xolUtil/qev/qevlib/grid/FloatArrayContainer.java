package qev.qevlib.grid;

import java.util.Arrays;

/**
 * The application's float-array holder: setSize makes "array" an array of that length; set(i, v)
 * stores one value, growing the array when it is shorter.
 */
public class FloatArrayContainer {
    public float[] array;
    public int sizeAsked = -1;

    public int setSize(int n) {
        sizeAsked = n;
        array = new float[n];
        return n;
    }

    public void set(int i, float v) {
        if (array == null) {
            array = new float[i + 1];
        } else if (array.length <= i) {
            array = Arrays.copyOf(array, i + 1);
        }
        array[i] = v;
    }
}
