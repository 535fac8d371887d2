package libRivex;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Locale;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class Qev1PreprocessorTest {
    @TempDir
    Path dir;

    @BeforeAll
    static void load() {
        System.loadLibrary("jniLibRivex");
    }

    /** One record: number, next identifier, identifier, data padded to 80 columns. */
    static String rec(int n, String next, String id, String data) {
        return String.format("%5d%s%s%-80s", n, next, id, data);
    }

    static String f8(String s) {
        return String.format("%8s", s);
    }

    Path deck(String name, String... cards) throws IOException {
        Path p = dir.resolve(name);
        Files.write(p, List.of(cards), StandardCharsets.ISO_8859_1);
        return p;
    }

    @Test
    void freeDeckWithContinuationControlAndKkCards() throws IOException {
        Path in = deck("deck.txt", "*FREE", "KK SUB1 Upper reach", "BA 1.5,,3", "* comment", "BA 4", "ZZ");
        Path out = dir.resolve("deck.out");
        assertEquals(0, Qev1Preprocessor.jniCopyin(in.toString(), out.toString()));
        // Worked by hand: KK's first field free and the rest as it stands; the two BA cards merge
        // across the comment card.
        assertEquals(List.of(rec(1, "BA", "KK", f8("SUB1") + "Upper reach"),
                rec(2, "ZZ", "BA", f8("1.5") + f8("") + f8("3") + f8("4")), rec(3, "  ", "ZZ", "")),
                Files.readAllLines(out, StandardCharsets.ISO_8859_1));
    }

    @Test
    void statusesOfFilesThatCannotServe() throws IOException {
        Path in = deck("deck.txt", "BA 1", "ZZ");
        byte[] text = Files.readAllBytes(in);
        Path link = dir.resolve("link.txt");
        Files.createSymbolicLink(link, in);
        Path empty = deck("empty.txt", "*FREE", "* nothing but control cards");
        Object[][] cases = {
            {-2, dir.resolve("missing.txt"), dir.resolve("a.out")},
            {-3, in, dir.resolve("no-such-folder").resolve("a.out")},
            // The output may not be the deck itself, under any of its names.
            {-3, in, in},
            {-3, in, link},
            {-3, link, dir.resolve(".").resolve("deck.txt")},
            {-1, empty, dir.resolve("empty.out")},
        };
        for (Object[] c : cases) {
            assertEquals((int) c[0], Qev1Preprocessor.jniCopyin(c[1].toString(), c[2].toString()),
                    c[1] + " -> " + c[2]);
        }
        assertEquals(List.of(new String(text, StandardCharsets.ISO_8859_1).split("\n")),
                Files.readAllLines(in, StandardCharsets.ISO_8859_1));
        assertEquals(0, Files.size(dir.resolve("empty.out")));
    }

    @Test
    void fullDiskIsAFailureOfItsOwn() throws IOException {
        assumeTrue(Files.isWritable(Path.of("/dev/full")));
        Path in = deck("deck.txt", "BA 1", "ZZ");
        assertEquals(-4, Qev1Preprocessor.jniCopyin(in.toString(), "/dev/full"));
    }

    @Test
    void namesBeyondAsciiReachTheFiles() throws IOException {
        // Characters beyond U+FFFF travel as surrogate pairs in the VM's modified UTF-8.
        // The suites run under a UTF-8 locale, so the JVM hands file names to the system as UTF-8.
        assertEquals("UTF-8", System.getProperty("sun.jnu.encoding").toUpperCase(Locale.ROOT),
                "file-name encoding of the test run");
        Path in = deck("pr\u00e9cipitation-\u6cb3-\ud83c\udf0a.txt", "BA 1");
        Path out = dir.resolve("r\u00e9sultat-\ud83c\udf0a.out");
        assertEquals(0, Qev1Preprocessor.jniCopyin(in.toString(), out.toString()));
        assertEquals(List.of(rec(1, "ZZ", "BA", "   1"), rec(2, "  ", "ZZ", "")),
                Files.readAllLines(out, StandardCharsets.ISO_8859_1));
    }

    @Test
    void nullNamesThrow() throws IOException {
        Path in = deck("deck.txt", "BA 1");
        assertThrows(NullPointerException.class, () -> Qev1Preprocessor.jniCopyin(null, "x"));
        assertThrows(NullPointerException.class, () -> Qev1Preprocessor.jniCopyin(in.toString(), null));
        // A name holding U+0000 names no file.
        assertEquals(-3, Qev1Preprocessor.jniCopyin(in.toString(), dir.resolve("a").toString() + "\u0000b"));
    }
}
