package xol.util;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The bus-error hook ends its process, so each case runs in a child virtual machine. */
class SignalTestTest {
    static final String ENTER = "in mySignalHandler: calling thier signal handler";
    static final String EXIT = "in mySignalHandler: calling exit";

    static String classFolder(Class<?> c) throws URISyntaxException {
        return Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    }

    /** Output and exit status of a child virtual machine running SignalHookChild. */
    static Object[] runChild(int earlier, int calls) throws IOException, InterruptedException, URISyntaxException {
        List<String> cmd = new ArrayList<>(List.of(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-Xcheck:jni", "-Djava.library.path=" + System.getProperty("java.library.path"), "-cp",
                classFolder(SignalTest.class) + File.pathSeparator + classFolder(SignalHookChild.class),
                SignalHookChild.class.getName(), Integer.toString(earlier), Integer.toString(calls)));
        Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
        String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        return new Object[] {out, p.waitFor()};
    }

    static Stream<Arguments> cases() {
        return Stream.of(
                Arguments.of("plain earlier handler", 1, 1, "earlier handler: SIGBUS"),
                Arguments.of("earlier handler taking the signal's information", 2, 1,
                        "earlier handler: SIGBUS with its information"),
                Arguments.of("two calls keep the earlier handler", 1, 2, "earlier handler: SIGBUS"),
                Arguments.of("two calls, earlier handler with information", 2, 2,
                        "earlier handler: SIGBUS with its information"),
                Arguments.of("earlier default action is not called", 0, 1, null),
                Arguments.of("earlier ignore is not called", 3, 2, null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void busErrorRunsTheEarlierHandlerAndExits999(String name, int earlier, int calls, String earlierLine)
            throws Exception {
        Object[] r = runChild(earlier, calls);
        String out = (String) r[0];
        // 999 modulo 256.
        assertEquals(231, r[1], out);
        // Each line is one write(2), but the virtual machine's own signal check (-Xcheck:jni) may
        // print between them, even within its own lines: look for the texts, each once, in order.
        List<String> expect = earlierLine == null ? List.of(ENTER, EXIT) : List.of(ENTER, earlierLine, EXIT);
        int at = -1;
        for (String text : expect) {
            int i = out.indexOf(text + "\n");
            assertTrue(i > at, text + " in order in\n" + out);
            assertEquals(i, out.lastIndexOf(text + "\n"), text + " once in\n" + out);
            at = i;
        }
        if (earlierLine == null) assertFalse(out.contains("earlier handler"), out);
        assertFalse(out.contains("WARNING in native method"), out);
    }
}
