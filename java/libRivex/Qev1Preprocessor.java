package libRivex;

/** Converts a legacy 80-column input deck into numbered fixed-field records. */
public final class Qev1Preprocessor {
    private Qev1Preprocessor() {}

    public static native int jniCopyin(String jInputFileName, String jOutputFileName);
}
