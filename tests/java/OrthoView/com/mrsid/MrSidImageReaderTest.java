package com.mrsid;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import java.io.File;
import java.io.IOException;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.SocketTimeoutException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class MrSidImageReaderTest {
    static final MrSidImageReader READER = new MrSidImageReader();

    @BeforeAll
    static void load() {
        System.loadLibrary("OrthoView");
    }

    static Stream<Arguments> openable() {
        return Stream.of(
                Arguments.of("RGB GeoTIFF with overviews", (Supplier<Path>) Images::rgb),
                Arguments.of("one band", (Supplier<Path>) Images::gray),
                Arguments.of("four bands", (Supplier<Path>) Images::fourBands));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("openable")
    void opensAnImageAndClosesItOnce(String what, Supplier<Path> image) {
        long h = READER.openFileJ(image.get().toString());
        assertNotEquals(0L, h);
        assertNotEquals(-1L, h);
        assertEquals(Images.W, READER.getWidthJ(h));
        assertEquals(0, READER.closeFileJ(h));
        // Closed: the handle names nothing any more, and closing it again does nothing.
        assertEquals(0, READER.getWidthJ(h));
        assertEquals(0, READER.getNumLevelsJ(h));
        assertEquals(0, READER.closeFileJ(h));
    }

    static Stream<Arguments> notOpenable() {
        Path missing = Images.dir().resolve("no-such-image.tif");
        return Stream.of(
                Arguments.of("text file", Images.text().toString()),
                Arguments.of("missing file", missing.toString()),
                Arguments.of("folder", Images.dir().toString()),
                Arguments.of("empty path", ""),
                Arguments.of("16-bit samples", Images.sixteenBit().toString()),
                // VRT text, which GDAL reads as the image it names.
                Arguments.of("VRT naming another image", Images.vrtOf("names-rgb.tif", Images.rgb().toString()).toString()),
                // Decoding its one tile would take 3 GB.
                Arguments.of("one 32768 x 32768 RGB tile", Images.hugeTile().toString()),
                Arguments.of("a name in GDAL's memory file system", "/vsimem/rgb.tif"),
                // U+0000 inside the name: cut there it would name the RGB image.
                Arguments.of("embedded NUL", Images.rgb() + "\0.txt"),
                Arguments.of("null path", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("notOpenable")
    void givesHandleZeroForWhatItCannotOpen(String what, String path) {
        assertEquals(0L, READER.openFileJ(path));
    }

    @Test
    void noNameAndNoFileMakesTheLibraryReachAServer() throws IOException {
        try (ServerSocket server = new ServerSocket(0, 16, InetAddress.getLoopbackAddress())) {
            String url = "http://127.0.0.1:" + server.getLocalPort() + "/ortho";
            Path remote = Images.vrtOf("remote-source.tif", "/vsicurl/" + url + "1.tif");
            for (String name : List.of(remote.toString(), "/vsicurl/" + url + "2.tif", url + "3.tif"))
                assertEquals(0L, READER.openFileJ(name), name);
            server.setSoTimeout(200);
            org.junit.jupiter.api.Assertions.assertThrows(SocketTimeoutException.class, server::accept,
                    "a connection was made");
        }
    }

    @Test
    void opensAPathBeyondTheBasicPlane() throws IOException {
        // The file system spells the name in UTF-8, not in the VM's modified UTF-8, in which the
        // wave is two three-byte halves.
        // The suites run under a UTF-8 locale, so the JVM hands file names to the system as UTF-8.
        assertEquals("UTF-8", System.getProperty("sun.jnu.encoding").toUpperCase(Locale.ROOT),
                "file-name encoding of the test run");
        Path p = Images.dir().resolve("k\u00f6rt-\u6cb3-\ud83c\udf0a.tif");
        Files.copy(Images.rgb(), p);
        long h = READER.openFileJ(p.toString());
        assertNotEquals(0L, h);
        assertEquals(Images.H, READER.getHeightJ(h));
        READER.closeFileJ(h);
    }

    @Test
    void everyOpenHasAHandleOfItsOwn() {
        String path = Images.rgb().toString();
        long a = READER.openFileJ(path);
        long b = READER.openFileJ(path);
        assertNotEquals(a, b);
        READER.closeFileJ(a);
        // Closing one leaves the other open; a new open never gets the closed handle back.
        assertEquals(Images.W, READER.getWidthJ(b));
        long c = READER.openFileJ(path);
        assertNotEquals(a, c);
        assertEquals(0, READER.getWidthJ(a));
        READER.closeFileJ(b);
        READER.closeFileJ(c);
    }

    @Test
    void closeIgnoresHandlesOfNoImage() {
        long h = READER.openFileJ(Images.rgb().toString());
        for (long bad : new long[] {0L, -1L, h + 1000, Long.MIN_VALUE, Long.MAX_VALUE, 0xdeadbeefL})
            assertEquals(0, READER.closeFileJ(bad), "handle " + bad);
        assertEquals(Images.W, READER.getWidthJ(h), "an open image survives closes of other handles");
        READER.closeFileJ(h);
    }

    /**
     * Overview factors and the levels they give: the full resolution, then each overview that is half
     * the level before it (a factor of 2^k, to GDAL's rounding), in an unbroken line from full
     * resolution; the smallest magnification is that of the last level.
     */
    static Stream<Arguments> levels() {
        return Stream.of(
                Arguments.of(new int[] {2, 4, 8}, 4, 0.125),
                Arguments.of(new int[] {}, 1, 1.0),
                Arguments.of(new int[] {10}, 1, 1.0),
                // Neither a half nor a quarter: one level, not three down to 1/4.
                Arguments.of(new int[] {3, 9}, 1, 1.0),
                // The third is no level; the halvings around it are.
                Arguments.of(new int[] {2, 3, 4, 8}, 4, 0.125),
                // The line breaks where the quarter is missing.
                Arguments.of(new int[] {2, 8}, 2, 0.5));
    }

    @ParameterizedTest(name = "overviews {0}")
    @MethodSource("levels")
    void levelsAreTheFullResolutionAndEachOverviewOfHalfTheLevelBefore(int[] factors, int levels, double smallest) {
        long h = READER.openFileJ(Images.withOverviews(factors).toString());
        assertNotEquals(0L, h);
        assertEquals(levels, READER.getNumLevelsJ(h));
        assertEquals(smallest, READER.getMinMagnificationJ(h));
        assertEquals(1.0, READER.getMaxMagnificationJ(h));
        READER.closeFileJ(h);
    }

    @Test
    void handlesOfNoImageHaveNoLevels() {
        assertEquals(0, READER.getNumLevelsJ(0L));
        assertEquals(0, READER.getNumLevelsJ(-1L));
        assertEquals(0, READER.getNumLevelsJ(123456789L));
    }

    /** Where a class was loaded from: the suite's classes are on the launcher's path, not the VM's. */
    static String classFolder(Class<?> c) {
        try {
            return Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
        } catch (java.net.URISyntaxException e) {
            throw new IllegalStateException(e);
        }
    }

    @Test
    void boundingBoxPrintsHeightThenWidthOnStandardOutput() throws IOException, InterruptedException {
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        String classPath = classFolder(BoundingBoxPrinter.class) + File.pathSeparator
                + classFolder(MrSidImageReader.class);
        Process p = new ProcessBuilder(java, "-Xcheck:jni", "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", classPath, BoundingBoxPrinter.class.getName(), Images.rgb().toString())
                .redirectError(ProcessBuilder.Redirect.INHERIT).start();
        String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, p.waitFor());
        int[] size = Images.size(Images.info(Images.rgb()));
        assertEquals("Image height=" + size[1] + " width=" + size[0] + "\n\n", out);
    }

    @Test
    void closeWhileOtherThreadsReadFreesNothingInUse() throws InterruptedException {
        // Readers on other threads hold the image for each call; the close only takes the handle
        // away. Each call sees either the open image or none, never a freed reader.
        long h = READER.openFileJ(Images.rgb().toString());
        AtomicInteger failures = new AtomicInteger();
        AtomicInteger reads = new AtomicInteger();
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < 4; t++) {
            Thread th = new Thread(() -> {
                for (int i = 0; i < 200; i++) {
                    SceneResult r = new SceneResult();
                    int status = READER.readJ(h, new SceneRequest(i % 50, 7, 64, 48, i % 2 == 0 ? 1.0 : 0.5), r);
                    if (status == 0) {
                        reads.incrementAndGet();
                        if (r.band1 == null || r.band1.length != 64 * 48) failures.incrementAndGet();
                    } else if (status != -1 || !r.untouched()) {
                        failures.incrementAndGet();
                    }
                    int w = READER.getWidthJ(h);
                    if (w != Images.W && w != 0) failures.incrementAndGet();
                }
            });
            threads.add(th);
            th.start();
        }
        while (reads.get() < 20 && threads.stream().anyMatch(Thread::isAlive)) Thread.onSpinWait();
        assertEquals(0, READER.closeFileJ(h));
        for (Thread th : threads) th.join();
        assertEquals(0, failures.get());
        assertEquals(0, READER.getWidthJ(h));
    }
}
