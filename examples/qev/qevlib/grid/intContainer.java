package qev.qevlib.grid;

/** An int handed back by the grid readers through its field "value". */
public class intContainer {
    public int value;
}
