package qev.qevlib.grid;

/** The application's text holder: the bridges write its field "string". */
public class stringContainer {
    public String string;
}
