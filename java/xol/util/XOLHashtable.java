package xol.util;

/** Identity hash of an object, as the virtual machine keeps it. */
public class XOLHashtable {
    public native int getObjectHashCode(Object o);
}
