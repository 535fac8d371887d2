package xol.util;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

class XOLUtilTest {
    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
    }

    static Stream<Object> windows() {
        return Arrays.stream(new Object[] {null, new Object(), "frame"});
    }

    @ParameterizedTest
    @MethodSource("windows")
    void noNativeWindowHandleAndNothingToDo(Object window) {
        assertEquals(-1, XOLUtil.getHwnd(window));
        XOLUtil.setWindowAlwaysOnTop(window, true);
        XOLUtil.setWindowAlwaysOnTop(window, false);
        XOLUtil.setWindowMinimized(window);
        XOLUtil.setWindowMaximized(window);
        assertEquals(-1, XOLUtil.getHwnd(window));
    }
}
