package qev.qevlib.grid;

/** The application's long holder: the bridges write its field "_value". */
public class LongContainer {
    public long _value;

    public LongContainer() {}

    public LongContainer(long value) {
        _value = value;
    }
}
