package libRivex;

/** Test-only natives that drive the shared bridge helper with messages no routine here makes. */
final class BridgeProbe {
    private BridgeProbe() {}

    /** Appends a message of `length` characters built from `fill` (1..199) with error code `code`. */
    static native void appendMessage(int code, int length, byte fill, StringBuffer jErrorMessage);

    /** Appends a message holding the given bytes (cut at 199, blank-padded) with error code `code`. */
    static native void appendBytes(int code, byte[] text, StringBuffer jErrorMessage);
}
