package libRivex;

/** Values the bridge tests share: the undefined value and error codes packed the long way. */
final class Codes {
    private Codes() {}

    static final double UNDEF = -1.0E38;

    static int code(int routine, int error, int severity) {
        return routine * 512 + error * 8 + severity;
    }
}
