package qev.qevlib.grid;

/** The application's int holder: the bridges write its field "value". */
public class intContainer {
    public int value;

    public intContainer() {}

    public intContainer(int value) {
        this.value = value;
    }
}
