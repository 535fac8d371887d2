package xol.util;

/**
 * Bus-error hook: after setupSignal, a SIGBUS runs the handler installed before it and then ends
 * the process with exit value 999 (status 231).
 */
public final class SignalTest {
    private SignalTest() {}

    public static native void setupSignal();
}
