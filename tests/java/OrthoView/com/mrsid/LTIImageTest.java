package com.mrsid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

class LTIImageTest {
    static final MrSidImageReader READER = new MrSidImageReader();
    static long rgb;
    static long gray;
    static long rotated;
    static long tenth;
    /** A handle that was open once and is closed now. */
    static long closed;

    @BeforeAll
    static void open() {
        System.loadLibrary("OrthoView");
        rgb = READER.openFileJ(Images.rgb().toString());
        gray = READER.openFileJ(Images.gray().toString());
        rotated = READER.openFileJ(Images.rotated().toString());
        tenth = READER.openFileJ(Images.tenth().toString());
        closed = READER.openFileJ(Images.rgb().toString());
        READER.closeFileJ(closed);
        assertTrue(rgb != 0 && gray != 0 && rotated != 0 && tenth != 0 && closed != 0);
    }

    @AfterAll
    static void close() {
        for (long h : new long[] {rgb, gray, rotated, tenth}) READER.closeFileJ(h);
    }

    /** Handles that name no open image. */
    static long[] badHandles() {
        return new long[] {0L, -1L, closed, 987654321L, Long.MIN_VALUE};
    }

    static Stream<Arguments> images() {
        return Stream.of(Arguments.of("rgb", Images.rgb()), Arguments.of("gray", Images.gray()),
                Arguments.of("rotated", Images.rotated()));
    }

    static long handle(String name) {
        switch (name) {
            case "rgb": return rgb;
            case "gray": return gray;
            default: return rotated;
        }
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("images")
    void sizeAndGeoreferenceAreGdalinfos(String name, Path image) {
        String info = Images.info(image);
        long h = handle(name);
        assertArrayEquals(Images.size(info), new int[] {READER.getWidthJ(h), READER.getHeightJ(h)});
        GeoCoord geo = new GeoCoord();
        assertEquals(0, READER.getGeoCoordJ(h, geo));
        assertArrayEquals(Images.geoTransform(info), geo.asGeoTransform());
    }

    @Test
    void georeferenceIsTheOuterUpperLeftCornerAndThePixelSize() {
        // As given to gdal_translate -a_ullr and gdal_edit.py -a_ulurll.
        GeoCoord geo = new GeoCoord();
        READER.getGeoCoordJ(rgb, geo);
        assertArrayEquals(new double[] {Images.X0, Images.RES, 0.0, Images.Y0, 0.0, -Images.RES}, geo.asGeoTransform());
        READER.getGeoCoordJ(rotated, geo);
        assertArrayEquals(Images.ROTATED, geo.asGeoTransform());
    }

    /** An application class with only some of the georeference fields, one of them of another type. */
    static class PartialGeo {
        public double xUL = 7;
        public int yUL = 7;
        public double yRes = 7;
    }

    @Test
    void georeferenceWritesTheFieldsThereAre() {
        PartialGeo geo = new PartialGeo();
        assertEquals(0, READER.getGeoCoordJ(rgb, geo));
        assertEquals(Images.X0, geo.xUL);
        assertEquals(7, geo.yUL);
        assertEquals(-Images.RES, geo.yRes);
        assertEquals(0, READER.getGeoCoordJ(rgb, null));
    }

    @Test
    void handlesOfNoImageGetTheFailureResults() {
        for (long h : badHandles()) {
            String what = "handle " + h;
            assertEquals(0, READER.getWidthJ(h), what);
            assertEquals(0, READER.getHeightJ(h), what);
            assertEquals(0.0, READER.getMinMagnificationJ(h), what);
            assertEquals(0.0, READER.getMaxMagnificationJ(h), what);
            assertEquals(-1, READER.getDimsAtMagWidth(h, 1.0), what);
            assertEquals(-1, READER.getDimsAtMagHeight(h, 1.0), what);
            GeoCoord geo = new GeoCoord();
            assertEquals(-1, READER.getGeoCoordJ(h, geo), what);
            assertTrue(Double.isNaN(geo.xUL) && Double.isNaN(geo.yRes), what + ": georeference written");
        }
    }

    @Test
    void sizesAtEachLevelAreGdalsOverviewSizes() {
        List<int[]> overviews = Images.overviews(Images.info(Images.rgb()));
        assertEquals(3, overviews.size());
        for (int k = 1; k <= overviews.size(); k++) {
            double mag = Math.pow(0.5, k);
            assertArrayEquals(overviews.get(k - 1), new int[] {READER.getDimsAtMagWidth(rgb, mag),
                    READER.getDimsAtMagHeight(rgb, mag)}, "magnification " + mag);
        }
        assertEquals(Images.W, READER.getDimsAtMagWidth(rgb, 1.0));
        assertEquals(Images.H, READER.getDimsAtMagHeight(rgb, 1.0));
        // GDAL's overview at a factor of 10 sets the rounding of a magnification of 0.1.
        int[] ten = Images.overviews(Images.info(Images.tenth())).get(0);
        assertArrayEquals(ten, new int[] {READER.getDimsAtMagWidth(tenth, 0.1), READER.getDimsAtMagHeight(tenth, 0.1)});
        // Beyond full resolution the sizes grow in proportion.
        assertEquals(2 * Images.W, READER.getDimsAtMagWidth(rgb, 2.0));
        assertEquals(1, READER.getDimsAtMagWidth(rgb, 1e-6));
    }

    @ParameterizedTest
    @ValueSource(doubles = {0.0, -0.5, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, 1e300, 1e7})
    void magnificationsWithoutASizeGiveMinusOne(double mag) {
        assertEquals(-1, READER.getDimsAtMagWidth(rgb, mag));
        assertEquals(-1, READER.getDimsAtMagHeight(rgb, mag));
    }

    @Test
    void magnificationRangeRunsFromTheCoarsestLevelToFullResolution() {
        assertEquals(0.125, READER.getMinMagnificationJ(rgb));
        assertEquals(1.0, READER.getMaxMagnificationJ(rgb));
        assertEquals(1.0, READER.getMinMagnificationJ(gray));
        assertEquals(1.0, READER.getMaxMagnificationJ(gray));
        int levels = READER.getNumLevelsJ(rgb);
        assertEquals(Math.pow(0.5, levels - 1), READER.getMinMagnificationJ(rgb));
    }
}
