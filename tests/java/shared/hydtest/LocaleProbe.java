package hydtest;

import static org.junit.jupiter.api.Assertions.assertEquals;

/**
 * The C library's numeric locale in this JVM process. The suites whose native texts must not
 * change with the user's locale run a second time under a comma-decimal locale (named by the
 * property hyd.locale); this proves that such a run really reaches the C library, so that texts
 * that read as in any other run show the libraries ignore it.
 */
public final class LocaleProbe {
    private LocaleProbe() {}

    static {
        System.loadLibrary("hydLocaleProbe");
    }

    /** The decimal point of the C library's numeric locale, as the JVM left it at start-up. */
    public static native String decimalPoint();

    /** On the comma-decimal run, fails unless the C library writes a decimal comma; else nothing. */
    public static void assertCommaDecimalOnLocaleRun() {
        String locale = System.getProperty("hyd.locale");
        if (locale != null) assertEquals(",", decimalPoint(), "C library locale under " + locale);
    }
}
