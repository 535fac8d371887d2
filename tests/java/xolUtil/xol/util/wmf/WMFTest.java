package xol.util.wmf;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import xol.util.StdoutCapture;

class WMFTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
    }

    static Stream<Object> pictures() {
        return Arrays.stream(new Object[] {null, new Object(), new byte[16]});
    }

    @ParameterizedTest
    @MethodSource("pictures")
    void copyToClipboardDoesNothing(Object picture) {
        assertEquals("", StdoutCapture.of(() -> WMF.copyToClipboard(picture)));
    }
}
