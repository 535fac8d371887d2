package xol.util.wmf;

/** Clipboard hook for metafile pictures; nothing to do on this platform. */
public final class WMF {
    private WMF() {}

    public static native void copyToClipboard(Object picture);
}
