package xol.util;

/** Native window hooks; on this platform there is no native window handle and nothing to do. */
public final class XOLUtil {
    private XOLUtil() {}

    /** Always -1. */
    public static native int getHwnd(Object window);

    public static native void setWindowAlwaysOnTop(Object window, boolean onTop);

    public static native void setWindowMinimized(Object window);

    public static native void setWindowMaximized(Object window);
}
