package com.mrsid;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * Test images made with GDAL's own tools in a temporary folder, and what GDAL's tools say of them:
 * gdalinfo for the geometry, gdal_translate for the pixels of a window at full resolution or of an
 * overview. The folder lasts for the test run.
 */
final class Images {
    private Images() {}

    /** Columns and rows of the base image: odd, so that every overview size rounds. */
    static final int W = 301;
    static final int H = 203;
    /** Upper-left corner and pixel size given to gdal_translate (-a_ullr). */
    static final double X0 = 500000.0;
    static final double Y0 = 4200000.0;
    static final double RES = 2.0;

    private static Path dir;

    static synchronized Path dir() {
        if (dir == null) {
            try {
                dir = Files.createTempDirectory("orthoview");
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            Path d = dir;
            Runtime.getRuntime().addShutdownHook(new Thread(() -> delete(d)));
        }
        return dir;
    }

    private static void delete(Path d) {
        try (Stream<Path> s = Files.walk(d)) {
            s.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            // a folder in the temporary area: left for the system to clear
        }
    }

    /** The base image's sample of band b (0, 1, 2) at column x, row y: no two neighbours alike. */
    static int sample(int x, int y, int b) {
        switch (b) {
            case 0: return (x * 5 + y * 3) & 255;
            case 1: return (x * y) & 255;
            default: return (255 - x - 2 * y) & 255;
        }
    }

    /** Runs a tool to its end and returns what it printed; fails the test when it fails. */
    static String run(String... command) {
        try {
            Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
            byte[] out;
            try (InputStream in = p.getInputStream()) {
                out = in.readAllBytes();
            }
            int rc = p.waitFor();
            String text = new String(out, StandardCharsets.UTF_8);
            assertEquals(0, rc, String.join(" ", command) + ":\n" + text);
            return text;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException(e);
        }
    }

    private static synchronized Path make(String name, Maker maker) {
        Path p = dir().resolve(name);
        if (!Files.exists(p)) maker.make(p);
        return p;
    }

    private interface Maker {
        void make(Path p);
    }

    private static Path base() {
        return make("base.ppm", p -> {
            ByteArrayOutputStream b = new ByteArrayOutputStream();
            byte[] header = ("P6\n" + W + " " + H + "\n255\n").getBytes(StandardCharsets.US_ASCII);
            b.write(header, 0, header.length);
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    for (int k = 0; k < 3; k++) b.write(sample(x, y, k));
            try {
                Files.write(p, b.toByteArray());
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        });
    }

    private static String[] translate(Path to, String... options) {
        List<String> c = new ArrayList<>(List.of("gdal_translate", "-q", "-of", "GTiff", "-a_srs", "EPSG:32615",
                "-a_ullr", "" + X0, "" + Y0, "" + (X0 + W * RES), "" + (Y0 - H * RES), "-co", "TILED=YES",
                "-co", "BLOCKXSIZE=64", "-co", "BLOCKYSIZE=64"));
        c.addAll(List.of(options));
        c.add(base().toString());
        c.add(to.toString());
        return c.toArray(new String[0]);
    }

    /** Tiled RGB GeoTIFF of W x H pixels with overviews at 2, 4 and 8. */
    static Path rgb() {
        return make("rgb.tif", p -> {
            run(translate(p));
            run("gdaladdo", "-q", "-r", "average", p.toString(), "2", "4", "8");
        });
    }

    /** Band 1 of the base image alone, without overviews. */
    static Path gray() {
        return make("gray.tif", p -> run(translate(p, "-b", "1")));
    }

    /** Four bands: the base image's three and band 1 again. */
    static Path fourBands() {
        return make("four.tif", p -> run(translate(p, "-b", "1", "-b", "2", "-b", "3", "-b", "1")));
    }

    /** The base image with 16-bit samples. */
    static Path sixteenBit() {
        return make("uint16.tif", p -> run(translate(p, "-ot", "UInt16")));
    }

    /** The RGB image with a single overview at 10 (GDAL's own rounding of a size, 31 x 21). */
    static Path tenth() {
        return make("tenth.tif", p -> {
            run(translate(p));
            run("gdaladdo", "-q", "-r", "nearest", p.toString(), "10");
        });
    }

    /** The RGB image with overviews at the factors given, averaged by gdaladdo. */
    static Path withOverviews(int... factors) {
        StringBuilder name = new StringBuilder("overviews");
        List<String> c = new ArrayList<>(List.of("gdaladdo", "-q", "-r", "average"));
        for (int f : factors) {
            name.append('-').append(f);
            c.add("" + f);
        }
        return make(name + ".tif", p -> {
            run(translate(p));
            c.add(4, p.toString());
            // gdaladdo without factors would choose its own.
            if (factors.length > 0) run(c.toArray(new String[0]));
        });
    }

    /** Geotransform given to the rotated image: x0, x resolution, x rotation, y0, y rotation, y resolution. */
    static final double[] ROTATED = {1000.0, 1.0, 0.25, 5000.0, 0.5, -1.0};

    /** The RGB image georeferenced by the rotated transform ROTATED, set by its three corners. */
    static Path rotated() {
        return make("rotated.tif", p -> {
            run(translate(p));
            double[] g = ROTATED;
            run("gdal_edit.py", "-a_ulurll", "" + g[0], "" + g[3], "" + (g[0] + W * g[1]), "" + (g[3] + W * g[4]),
                    "" + (g[0] + H * g[2]), "" + (g[3] + H * g[5]), p.toString());
        });
    }

    /** The base image's band 1 and band 2, marked grey and alpha. */
    static Path greyAlpha() {
        return make("grey-alpha.tif", p -> run(translate(p, "-b", "1", "-b", "2", "-colorinterp", "gray,alpha")));
    }

    /** Palette entry i of palette(): red i, green 255 - i, blue 7i mod 256. */
    static int[] paletteEntry(int i) {
        return new int[] {i, 255 - i, 7 * i & 255};
    }

    /**
     * The gray image as palette indices into a table of paletteEntry(i): gdal_translate of a VRT text
     * that gives the gray image the table.
     */
    static Path palette() {
        return make("palette.tif", p -> {
            StringBuilder table = new StringBuilder();
            for (int i = 0; i < 256; i++) {
                int[] e = paletteEntry(i);
                table.append("<Entry c1=\"").append(e[0]).append("\" c2=\"").append(e[1]).append("\" c3=\"")
                        .append(e[2]).append("\" c4=\"255\"/>");
            }
            Path vrt = dir().resolve("palette.vrt");
            write(vrt, "<VRTDataset rasterXSize=\"" + W + "\" rasterYSize=\"" + H + "\">"
                    + "<VRTRasterBand dataType=\"Byte\" band=\"1\"><ColorInterp>Palette</ColorInterp><ColorTable>"
                    + table + "</ColorTable>" + source(gray().toString()) + "</VRTRasterBand></VRTDataset>\n");
            run("gdal_translate", "-q", "-of", "GTiff", "-co", "TILED=YES", vrt.toString(), p.toString());
        });
    }

    /** A VRT band source: band 1 of the file named. */
    static String source(String file) {
        return "<SimpleSource><SourceFilename relativeToVRT=\"0\">" + file
                + "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>";
    }

    /** A VRT text of a W x H image whose three bands are band 1 of the file named, under a name of an image. */
    static Path vrtOf(String name, String file) {
        Path p = dir().resolve(name);
        StringBuilder bands = new StringBuilder();
        for (int b = 1; b <= 3; b++)
            bands.append("<VRTRasterBand dataType=\"Byte\" band=\"").append(b).append("\">").append(source(file))
                    .append("</VRTRasterBand>");
        write(p, "<VRTDataset rasterXSize=\"" + W + "\" rasterYSize=\"" + H + "\">" + bands + "</VRTDataset>\n");
        return p;
    }

    /** The base image as a plain JPEG cut after half its bytes: its header whole, its scans not. */
    static Path cutJpeg() {
        return make("cut.jpg", p -> {
            Path whole = dir().resolve("whole.jpg");
            run("gdal_translate", "-q", "-of", "JPEG", base().toString(), whole.toString());
            try {
                byte[] b = Files.readAllBytes(whole);
                Files.write(p, Arrays.copyOf(b, b.length / 2));
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        });
    }

    /**
     * A TIFF of 168 bytes that declares one deflate-compressed tile of 32768 x 32768 RGB pixels (3 GB
     * decoded), written here byte by byte: little-endian header, one directory of 11 entries (width,
     * height, bits per sample, compression 8, RGB, 3 samples, contiguous, tile width and length, tile
     * offset and byte count), the three bits-per-sample values, and 16 zero bytes as the tile's data.
     */
    static Path hugeTile() {
        return make("huge-tile.tif", p -> {
            ByteBuffer b = ByteBuffer.allocate(168).order(ByteOrder.LITTLE_ENDIAN);
            b.put((byte) 'I').put((byte) 'I').putShort((short) 42).putInt(8);
            int[][] entries = {{256, 4, 1, 32768}, {257, 4, 1, 32768}, {258, 3, 3, 146}, {259, 3, 1, 8},
                {262, 3, 1, 2}, {277, 3, 1, 3}, {284, 3, 1, 1}, {322, 4, 1, 32768}, {323, 4, 1, 32768},
                {324, 4, 1, 152}, {325, 4, 1, 16}};
            b.putShort((short) entries.length);
            for (int[] e : entries) {
                b.putShort((short) e[0]).putShort((short) e[1]).putInt(e[2]);
                if (e[1] == 3 && e[2] == 1) b.putShort((short) e[3]).putShort((short) 0);
                else b.putInt(e[3]);
            }
            b.putInt(0);  // no further directory
            b.putShort((short) 8).putShort((short) 8).putShort((short) 8);
            write(p, b.array());
        });
    }

    private static void write(Path p, String text) {
        write(p, text.getBytes(StandardCharsets.UTF_8));
    }

    private static void write(Path p, byte[] bytes) {
        try {
            Files.write(p, bytes);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** A text file that no driver takes for an image. */
    static Path text() {
        return make("notes.txt", p -> {
            try {
                Files.writeString(p, "Peak stage 12.4 ft at 14:00; no image here.\n");
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        });
    }

    // --- what GDAL says ----------------------------------------------------------------------

    static String info(Path p) {
        return run("gdalinfo", "-json", p.toString());
    }

    private static double[] numbers(String json, String key) {
        Matcher m = Pattern.compile("\"" + key + "\":\\[([^\\]]*)\\]").matcher(json);
        if (!m.find()) throw new AssertionError("gdalinfo gives no " + key);
        String[] parts = m.group(1).trim().split("\\s*,\\s*");
        double[] v = new double[parts.length];
        for (int i = 0; i < parts.length; i++) v[i] = Double.parseDouble(parts[i].trim());
        return v;
    }

    /** Columns and rows, as gdalinfo reports them. */
    static int[] size(String json) {
        double[] s = numbers(json, "size");
        return new int[] {(int) s[0], (int) s[1]};
    }

    /** The geotransform, as gdalinfo reports it. */
    static double[] geoTransform(String json) {
        return numbers(json, "geoTransform");
    }

    /** Sizes of band 1's overviews, as gdalinfo reports them (none: an empty list). */
    static List<int[]> overviews(String json) {
        int from = json.indexOf("\"band\":1,");
        int to = json.indexOf("\"band\":2,", from);
        String band = to < 0 ? json.substring(from) : json.substring(from, to);
        List<int[]> sizes = new ArrayList<>();
        int at = band.indexOf("\"overviews\":[");
        if (at < 0) return sizes;
        Matcher m = Pattern.compile("\"size\":\\[\\s*(\\d+),\\s*(\\d+)\\s*\\]").matcher(band.substring(at));
        while (m.find()) sizes.add(new int[] {Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2))});
        return sizes;
    }

    /**
     * Bands 1 to `bands` of a window as GDAL reads it (gdal_translate -srcwin into a PNM file), of the
     * full resolution (overview -1) or of an overview (0 the first).
     */
    static byte[][] gdalRead(Path image, int overview, int bands, int x, int y, int w, int h) {
        List<String> c = new ArrayList<>();
        // The overview opened as an image of its own, so that -srcwin is in its pixels.
        if (overview >= 0) c.addAll(List.of("-oo", "OVERVIEW_LEVEL=" + overview));
        c.addAll(List.of("-srcwin", "" + x, "" + y, "" + w, "" + h));
        return translateToPnm(image, bands, w, h, c);
    }

    /** Bands 1 to `bands` of the whole image resampled by GDAL (nearest neighbour) to w x h pixels. */
    static byte[][] gdalResampled(Path image, int bands, int w, int h) {
        return translateToPnm(image, bands, w, h, List.of("-r", "nearest", "-outsize", "" + w, "" + h));
    }

    /** Red, green and blue of a W x H palette image, as GDAL expands its palette (-expand rgb). */
    static byte[][] gdalExpanded(Path image) {
        return translateToPnm(image, 0, W, H, List.of("-expand", "rgb"));
    }

    /** Bands 1 to `bands` of the image, or (bands 0) the three that the options make. */
    private static byte[][] translateToPnm(Path image, int bands, int w, int h, List<String> options) {
        Path out = dir().resolve("window-" + System.nanoTime() + (bands == 1 ? ".pgm" : ".ppm"));
        List<String> c = new ArrayList<>(List.of("gdal_translate", "-q", "-of", "PNM"));
        for (int b = 1; b <= bands; b++) c.addAll(List.of("-b", "" + b));
        if (bands == 0) bands = 3;
        c.addAll(options);
        c.add(image.toString());
        c.add(out.toString());
        run(c.toArray(new String[0]));
        try {
            byte[] f = Files.readAllBytes(out);
            Files.delete(out);
            Files.deleteIfExists(Path.of(out + ".aux.xml"));
            // Header: magic, width, height, maximum, each followed by one white space.
            int pos = 0;
            for (int field = 0; field < 4; field++) {
                while (Character.isWhitespace(f[pos])) pos++;
                while (!Character.isWhitespace(f[pos])) pos++;
            }
            pos++;
            byte[][] planes = new byte[bands][w * h];
            for (int i = 0; i < w * h; i++)
                for (int b = 0; b < bands; b++) planes[b][i] = f[pos + i * bands + b];
            return planes;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
