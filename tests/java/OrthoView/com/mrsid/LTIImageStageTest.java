package com.mrsid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class LTIImageStageTest {
    static final MrSidImageReader READER = new MrSidImageReader();
    static long rgb;
    static long gray;
    static long four;

    @BeforeAll
    static void open() {
        System.loadLibrary("OrthoView");
        rgb = READER.openFileJ(Images.rgb().toString());
        gray = READER.openFileJ(Images.gray().toString());
        four = READER.openFileJ(Images.fourBands().toString());
        assertTrue(rgb != 0 && gray != 0 && four != 0);
    }

    @AfterAll
    static void close() {
        for (long h : new long[] {rgb, gray, four}) READER.closeFileJ(h);
    }

    static SceneResult read(long h, double x, double y, double w, double hgt, double mag, int expectStatus) {
        SceneResult r = new SceneResult();
        assertEquals(expectStatus, READER.readJ(h, new SceneRequest(x, y, w, hgt, mag), r));
        return r;
    }

    /** The buffer fields of a scene of w x h pixels whose window is rows x cols at (rowOffset, colOffset). */
    static void assertFields(SceneResult r, int w, int h, int rowOffset, int colOffset, int rows, int cols, int bands) {
        assertArrayEquals(new int[] {w, h, rowOffset, colOffset, rows, cols, w * h, bands},
                new int[] {r.mTotalNumColumns, r.mTotalNumRows, r.mWindowRowOffset, r.mWindowColumnOffset,
                    r.mWindowNumRows, r.mWindowNumColumns, r.mTotalNumPixels, r.mNumBands});
        for (int k = 0; k < 3; k++) assertEquals(w * h, r.band(k).length, "band " + (k + 1));
    }

    // --- pixels against GDAL's own reads -----------------------------------------------------

    /** Windows at each level; overview -1 is the full resolution, k the (k+1)-th overview. */
    static Stream<Arguments> windows() {
        return Stream.of(
                Arguments.of(1.0, -1, 50, 30, 100, 70),    // across tile edges
                Arguments.of(1.0, -1, 0, 0, Images.W, Images.H),
                Arguments.of(1.0, -1, 256, 128, 45, 75),   // up to the lower-right corner
                Arguments.of(0.5, 0, 20, 10, 60, 40),
                Arguments.of(0.5, 0, 0, 0, 151, 102),      // the whole half-resolution level
                Arguments.of(0.25, 1, 13, 5, 63, 46),
                Arguments.of(0.125, 2, 0, 0, 38, 26));
    }

    @ParameterizedTest(name = "magnification {0}: {2},{3} {4}x{5}")
    @MethodSource("windows")
    void scenePixelsAreThoseGdalReadsOfTheLevel(double mag, int overview, int x, int y, int w, int h) {
        SceneResult r = read(rgb, x, y, w, h, mag, 0);
        assertFields(r, w, h, 0, 0, h, w, 3);
        byte[][] gdal = Images.gdalRead(Images.rgb(), overview, 3, x, y, w, h);
        for (int k = 0; k < 3; k++) assertArrayEquals(gdal[k], r.band(k), "band " + (k + 1));
    }

    @Test
    void fullResolutionScenesHoldTheImagesSamples() {
        // Independent of GDAL: the samples written into the fixture.
        SceneResult r = read(rgb, 17, 9, 5, 4, 1.0, 0);
        for (int k = 0; k < 3; k++)
            for (int row = 0; row < 4; row++)
                for (int col = 0; col < 5; col++)
                    assertEquals(Images.sample(17 + col, 9 + row, k), r.band(k)[row * 5 + col] & 255);
    }

    @Test
    void aOneBandImageFillsBandOneAndLeavesTheOthersZero() {
        // Also the Part's 256 x 128 request: three arrays of 32768 elements each.
        SceneResult r = read(gray, 3, 2, 256, 128, 1.0, 0);
        assertFields(r, 256, 128, 0, 0, 128, 256, 1);
        assertArrayEquals(Images.gdalRead(Images.gray(), -1, 1, 3, 2, 256, 128)[0], r.band1);
        assertArrayEquals(new byte[256 * 128], r.band2);
        assertArrayEquals(new byte[256 * 128], r.band3);
    }

    @Test
    void aFourBandImageGivesItsFirstThreeBands() {
        SceneResult r = read(four, 40, 60, 90, 30, 1.0, 0);
        assertFields(r, 90, 30, 0, 0, 30, 90, 3);
        byte[][] gdal = Images.gdalRead(Images.rgb(), -1, 3, 40, 60, 90, 30);
        for (int k = 0; k < 3; k++) assertArrayEquals(gdal[k], r.band(k));
    }

    @Test
    void fractionalPositionsRoundToWholePixelsAndSizesAreCut() {
        SceneResult exact = read(rgb, 20, 11, 30, 12, 1.0, 0);
        SceneResult fractional = read(rgb, 19.6, 10.5, 30.9, 12.2, 1.0, 0);
        assertFields(fractional, 30, 12, 0, 0, 12, 30, 3);
        for (int k = 0; k < 3; k++) assertArrayEquals(exact.band(k), fractional.band(k));
    }

    @Test
    void aSceneBetweenLevelsIsGdalsResampling() {
        // 0.3 of 301 x 203 is 90.3 x 60.9: 91 x 61 pixels, spanning the image as an overview
        // would, resampled from the half-resolution level as GDAL resamples the whole image to
        // that size.
        assertEquals(91, READER.getDimsAtMagWidth(rgb, 0.3));
        assertEquals(61, READER.getDimsAtMagHeight(rgb, 0.3));
        SceneResult r = read(rgb, 0, 0, 91, 61, 0.3, 0);
        assertFields(r, 91, 61, 0, 0, 61, 91, 3);
        byte[][] gdal = Images.gdalResampled(Images.rgb(), 3, 91, 61);
        for (int k = 0; k < 3; k++) assertArrayEquals(gdal[k], r.band(k), "band " + (k + 1));
        // A window of it is the same pixels.
        SceneResult part = read(rgb, 30, 20, 40, 25, 0.3, 0);
        for (int row = 0; row < 25; row++)
            for (int col = 0; col < 40; col++)
                assertEquals(gdal[1][(20 + row) * 91 + 30 + col], part.band2[row * 40 + col]);
    }

    // --- palette and alpha ---------------------------------------------------------------------

    @Test
    void aPaletteImageGivesItsColoursAsThreeBands() {
        long h = READER.openFileJ(Images.palette().toString());
        assertTrue(h != 0);
        SceneResult r = read(h, 0, 0, Images.W, Images.H, 1.0, 0);
        assertFields(r, Images.W, Images.H, 0, 0, Images.H, Images.W, 3);
        byte[][] gdal = Images.gdalExpanded(Images.palette());
        for (int k = 0; k < 3; k++) assertArrayEquals(gdal[k], r.band(k), "band " + (k + 1));
        // Independent of GDAL: the colour of the gray image's sample in the table.
        for (int[] at : new int[][] {{0, 0}, {17, 9}, {300, 202}}) {
            int[] colour = Images.paletteEntry(Images.sample(at[0], at[1], 0));
            for (int k = 0; k < 3; k++) assertEquals(colour[k], r.band(k)[at[1] * Images.W + at[0]] & 255);
        }
        READER.closeFileJ(h);
    }

    @Test
    void aGreyImageWithAlphaGivesOneBandOfGrey() {
        long h = READER.openFileJ(Images.greyAlpha().toString());
        assertTrue(h != 0);
        SceneResult r = read(h, 10, 20, 64, 32, 1.0, 0);
        assertFields(r, 64, 32, 0, 0, 32, 64, 1);
        assertArrayEquals(Images.gdalRead(Images.greyAlpha(), -1, 1, 10, 20, 64, 32)[0], r.band1);
        assertArrayEquals(new byte[64 * 32], r.band2);
        assertArrayEquals(new byte[64 * 32], r.band3);
        READER.closeFileJ(h);
    }

    @Test
    void aCutJpegFailsEveryReadPastTheCut() {
        long h = READER.openFileJ(Images.cutJpeg().toString());
        assertTrue(h != 0, "the header is whole");
        for (int i = 0; i < 3; i++) {
            SceneResult r = read(h, 0, 0, Images.W, Images.H, 1.0, -1);
            assertFields(r, Images.W, Images.H, 0, 0, 0, 0, 3);
            for (int k = 0; k < 3; k++) assertArrayEquals(new byte[Images.W * Images.H], r.band(k));
        }
        READER.closeFileJ(h);
    }

    // --- memory --------------------------------------------------------------------------------

    /** What SceneMemoryProbe prints for a scene of w x h pixels of the RGB image, in a JVM of heap xmx. */
    static String[] probe(String xmx, int w, int h) throws IOException, InterruptedException {
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        String classPath = MrSidImageReaderTest.classFolder(SceneMemoryProbe.class) + File.pathSeparator
                + MrSidImageReaderTest.classFolder(MrSidImageReader.class);
        Process p = new ProcessBuilder(java, "-Xcheck:jni", "-Xmx" + xmx,
                "-Djava.library.path=" + System.getProperty("java.library.path"), "-cp", classPath,
                SceneMemoryProbe.class.getName(), Images.rgb().toString(), "" + w, "" + h)
                .redirectErrorStream(true).start();
        String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, p.waitFor(), out);
        assertFalse(out.contains("WARNING in native method"), out);
        String[] lines = out.trim().split("\n");
        return lines[lines.length - 1].split(" ");
    }

    @Test
    void aSceneTheJvmCannotHoldTakesNoNativeMemory() throws IOException, InterruptedException {
        // Three arrays of 400 MB each in a heap of 64 MB: refused by the JVM before any decoding,
        // which would have taken 1.2 GB of native memory for the scene.
        String[] r = probe("64m", 20000, 20000);
        assertEquals("OutOfMemoryError", r[0]);
        assertTrue(Long.parseLong(r[1]) < 128 * 1024, "peak grew by " + r[1] + " kB");
    }

    @Test
    void aLargeSceneOfASmallImageDecodesOnlyThePartOnTheImage() throws IOException, InterruptedException {
        // 3 x 144 MB of Java arrays for the scene; of native memory only the 301 x 203 pixels on the
        // image, not another 432 MB.
        String[] r = probe("1g", 12000, 12000);
        assertEquals("read", r[0]);
        assertEquals("0", r[1]);
        assertTrue(Long.parseLong(r[2]) < (432 + 150) * 1024, "peak grew by " + r[2] + " kB");
    }

    // --- scenes partly or wholly off the image -----------------------------------------------

    static Stream<Arguments> overhanging() {
        return Stream.of(
                // x, y, w, h, then the window: row and column offset, rows, columns
                Arguments.of(-10, -5, 40, 30, 5, 10, 25, 30),
                Arguments.of(Images.W - 20, Images.H - 8, 50, 40, 0, 0, 8, 20),
                Arguments.of(-3, 100, Images.W + 6, 10, 0, 3, 10, Images.W));
    }

    @ParameterizedTest(name = "{0},{1} {2}x{3}")
    @MethodSource("overhanging")
    void aSceneOverTheEdgeHoldsTheImageInItsWindowAndZerosAround(int x, int y, int w, int h, int rowOffset,
            int colOffset, int rows, int cols) {
        SceneResult r = read(rgb, x, y, w, h, 1.0, 0);
        assertFields(r, w, h, rowOffset, colOffset, rows, cols, 3);
        byte[][] gdal = Images.gdalRead(Images.rgb(), -1, 3, x + colOffset, y + rowOffset, cols, rows);
        for (int k = 0; k < 3; k++)
            for (int row = 0; row < h; row++)
                for (int col = 0; col < w; col++) {
                    boolean inside = row >= rowOffset && row < rowOffset + rows && col >= colOffset && col < colOffset + cols;
                    byte expect = inside ? gdal[k][(row - rowOffset) * cols + col - colOffset] : 0;
                    assertEquals(expect, r.band(k)[row * w + col], "band " + (k + 1) + " at " + col + "," + row);
                }
    }

    // --- failures ----------------------------------------------------------------------------

    /** Scenes the kit cannot read: zero-filled arrays of the request's size and the fields, and -1. */
    static Stream<Arguments> unreadable() {
        return Stream.of(
                Arguments.of("off the image to the right", Images.W, 0.0, 10.0, 10.0, 1.0),
                Arguments.of("off the image above", 0.0, -10.0, 10.0, 10.0, 1.0),
                Arguments.of("beyond the level at half resolution", 160.0, 0.0, 10.0, 10.0, 0.5),
                Arguments.of("zero magnification", 0.0, 0.0, 10.0, 10.0, 0.0),
                Arguments.of("negative magnification", 0.0, 0.0, 10.0, 10.0, -1.0),
                Arguments.of("magnification NaN", 0.0, 0.0, 10.0, 10.0, Double.NaN),
                Arguments.of("infinite magnification", 0.0, 0.0, 10.0, 10.0, Double.POSITIVE_INFINITY),
                Arguments.of("x NaN", Double.NaN, 0.0, 10.0, 10.0, 1.0),
                Arguments.of("y infinite", 0.0, Double.NEGATIVE_INFINITY, 10.0, 10.0, 1.0),
                Arguments.of("x beyond any image", 1e300, 0.0, 10.0, 10.0, 1.0),
                Arguments.of("width zero", 0.0, 0.0, 0.0, 10.0, 1.0),
                Arguments.of("height below one pixel", 0.0, 0.0, 10.0, 0.5, 1.0));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("unreadable")
    void unreadableScenesGiveZerosAndMinusOne(String what, double x, double y, double w, double h, double mag) {
        SceneResult r = read(rgb, x, y, w, h, mag, -1);
        int cols = (int) w, rows = (int) h;
        assertFields(r, cols, rows, 0, 0, 0, 0, 3);
        for (int k = 0; k < 3; k++) assertArrayEquals(new byte[cols * rows], r.band(k), "band " + (k + 1));
    }

    /** Requests whose size cannot be a scene buffer: -1 and nothing written. */
    static Stream<Arguments> impossible() {
        return Stream.of(
                Arguments.of("width NaN", Double.NaN, 10.0),
                Arguments.of("height NaN", 10.0, Double.NaN),
                Arguments.of("negative width", -1.0, 10.0),
                Arguments.of("negative height", 10.0, -5.0),
                Arguments.of("infinite width", Double.POSITIVE_INFINITY, 10.0),
                Arguments.of("infinite height with zero width", 0.0, Double.POSITIVE_INFINITY),
                Arguments.of("width beyond an int", 1e10, 1.0),
                Arguments.of("huge height with zero width", 0.0, 1e300),
                // 3 x 65536 x 65536 overflows 32 bits, the product alone fits no Java array.
                Arguments.of("product beyond a Java array", 65536.0, 65536.0),
                Arguments.of("product just beyond", 2147483647.0, 1.0));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("impossible")
    void impossibleSizesGiveMinusOneAndWriteNothing(String what, double w, double h) {
        SceneResult r = read(rgb, 0, 0, w, h, 1.0, -1);
        assertTrue(r.untouched());
    }

    @Test
    void handlesOfNoImageWriteNothing() {
        long closed = READER.openFileJ(Images.rgb().toString());
        READER.closeFileJ(closed);
        for (long h : new long[] {0L, -1L, closed, 424242L}) {
            SceneResult r = read(h, 0, 0, 10, 10, 1.0, -1);
            assertTrue(r.untouched(), "handle " + h);
        }
    }

    @Test
    void nullRequestReadsAsAllZeroAndNullResultIsNotWritten() {
        // A null request has every field 0.0: an empty scene, unreadable.
        SceneResult r = new SceneResult();
        assertEquals(-1, READER.readJ(rgb, null, r));
        assertFields(r, 0, 0, 0, 0, 0, 0, 3);
        assertEquals(0, READER.readJ(rgb, new SceneRequest(0, 0, 10, 10, 1.0), null));
        assertEquals(-1, READER.readJ(rgb, null, null));
    }

    /** Application classes with only some of the fields, or fields of other types. */
    static class PartialRequest {
        public double mWidth = 12;
        public int mHeight = 99;  // not a double: reads as 0.0
        public double mMagnification = 1;
    }

    static class PartialResult {
        public byte[] band1;
        public int[] band2;
        public long mNumBands = -7;
        public int mTotalNumPixels = -7;
    }

    @Test
    void missingAndMistypedFieldsAreSkipped() {
        PartialResult out = new PartialResult();
        assertEquals(-1, READER.readJ(rgb, new PartialRequest(), out));  // height 0.0
        assertNotNull(out.band1);
        assertEquals(0, out.band1.length);
        assertEquals(null, out.band2);
        assertEquals(-7, out.mNumBands);
        assertEquals(0, out.mTotalNumPixels);

        SceneRequest request = new SceneRequest(0, 0, 12, 3, 1.0);
        out = new PartialResult();
        assertEquals(0, READER.readJ(rgb, request, out));
        assertEquals(36, out.band1.length);
        assertEquals(36, out.mTotalNumPixels);
    }
}
