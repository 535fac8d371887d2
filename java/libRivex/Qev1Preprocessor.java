package libRivex;

/** Converts a legacy 80-column input deck into numbered fixed-field records. */
public final class Qev1Preprocessor {
    private Qev1Preprocessor() {}

    /**
     * Converts the deck in the input file into numbered records in the output file, which it
     * replaces. Returns 0 when the deck is converted and the output ends with the end-of-deck
     * record; -1 when the input ended, or a read failed, before its first data card (the output
     * is left empty); -2 when the input file cannot be opened; -3 when the output file cannot be
     * opened, or is the input file itself under any path or link (the input is left untouched);
     * -4 when reading, writing or closing failed after the first data card (a full disk, an I/O
     * error), or the deck needs more than the 99999 record numbers of five columns: the output is
     * then not a complete conversion and must not be used.
     */
    public static native int jniCopyin(String jInputFileName, String jOutputFileName);
}
