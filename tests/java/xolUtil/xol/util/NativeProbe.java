package xol.util;

/** Test-only natives: what Java cannot do to its own process (library xolUtilProbe). */
public final class NativeProbe {
    private NativeProbe() {}

    static {
        System.loadLibrary("xolUtilProbe");
    }

    /** Sets an environment variable of this process; a null value removes it. */
    public static native void setenv(String name, String value);

    /** chmod(2); 0 or the error number. */
    public static native int chmod(String path, int mode);

    /** lchown(2); 0 or the error number. */
    public static native int chown(String path, int uid, int gid);

    public static native int geteuid();

    /** Sends standard output (the descriptor) to a file; returns the saved descriptor. */
    public static native int captureStdout(String file);

    public static native void restoreStdout(int saved);

    /** Opens a file without close-on-exec; the descriptor, or -1. */
    public static native int openInheritable(String path);

    public static native void closeFd(int fd);

    public static native void ignoreSignal(int sig, boolean ignore);

    /** SIGBUS handler of the test's own: 0 default, 1 plain, 2 with the signal's information, 3 ignore. */
    public static native void installBusHandler(int kind);

    public static native void raiseBus();
}
