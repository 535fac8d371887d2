package libRivex;

/** Packed error codes written out the long way, for the bridge tests. */
final class ErrorCodes {
    private ErrorCodes() {}

    static int code(int routine, int error, int severity) {
        return routine * 512 + error * 8 + severity;
    }
}
