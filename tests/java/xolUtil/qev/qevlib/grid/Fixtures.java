package qev.qevlib.grid;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/** Radar grid files written by the tests: XMRG records, HDP products and netCDF files from CDL. */
final class Fixtures {
    private Fixtures() {}

    /** XMRG records: a big-endian byte count, the payload, the count again. */
    static final class Xmrg {
        private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        private final DataOutputStream out = new DataOutputStream(bytes);

        Xmrg record(byte[] payload) {
            return framed(payload, payload.length);
        }

        Xmrg framed(byte[] payload, int end) {
            try {
                out.writeInt(payload.length);
                out.write(payload);
                out.writeInt(end);
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            return this;
        }

        Xmrg grid(int i, int j, int columns, int rows) {
            return record(ints(i, j, columns, rows));
        }

        Xmrg row(int... values) {
            ByteArrayOutputStream b = new ByteArrayOutputStream();
            for (int v : values) {
                b.write(v >> 8);
                b.write(v);
            }
            return record(b.toByteArray());
        }

        byte[] bytes() {
            return bytes.toByteArray();
        }

        Path write(Path file) {
            return Fixtures.write(file, bytes());
        }
    }

    static byte[] ints(int... values) {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        DataOutputStream d = new DataOutputStream(b);
        try {
            for (int v : values) {
                d.writeInt(v);
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return b.toByteArray();
    }

    /** A product description of 38 or 66 bytes (user, save time, process; valid time, maximum, build). */
    static byte[] productInfo(int length, String save, String valid) {
        byte[] p = new byte[length];
        Arrays.fill(p, (byte) ' ');
        put(p, 0, "ohd");
        put(p, 10, save);
        put(p, 30, "gage_pp");
        if (length >= 66) {
            put(p, 38, valid);
            System.arraycopy(ints(4321, Float.floatToIntBits(5.2f)), 0, p, 58, 8);
        }
        return p;
    }

    private static void put(byte[] b, int offset, String text) {
        byte[] t = text.getBytes(StandardCharsets.US_ASCII);
        System.arraycopy(t, 0, b, offset, t.length);
    }

    /**
     * An HDP product: header texts at their offsets (radar at lat north, lon east, 256 levels of
     * minimum 0 and increment 1 dBA, so that level v is 10^(v / 10)), scan time 07-14-03;12:45, then
     * 131 run-length rows, row j holding level levelOf[j % length] in its first 65 cells and 0 after.
     */
    static byte[] hdp(String lat, String lon, String nlevels, int... levelOf) {
        byte[] head = new byte[276];
        Arrays.fill(head, (byte) ' ');
        put(head, 0, "HDPKMP");
        put(head, 17, "KMPX");
        put(head, 60, "81");
        put(head, 62, lat);
        put(head, 72, lon);
        put(head, 86, "03");
        put(head, 88, "07");
        put(head, 90, "14");
        put(head, 92, "12");
        put(head, 94, "45");
        put(head, 116, "0");
        put(head, 122, "1000");
        put(head, 128, nlevels);
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        b.writeBytes(head);
        for (int j = 0; j < 131; ++j) {
            b.writeBytes(new byte[] {0, 6, 65, (byte) levelOf[j % levelOf.length], 66, 0});
        }
        return b.toByteArray();
    }

    static Path write(Path file, byte[] bytes) {
        try {
            return Files.write(file, bytes);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** A netCDF file built by ncgen from the CDL text. */
    static Path ncgen(Path dir, String name, String cdl) {
        Path text = write(dir.resolve(name + ".cdl"), cdl.getBytes(StandardCharsets.US_ASCII));
        Path nc = dir.resolve(name + ".nc");
        try {
            ProcessBuilder pb = new ProcessBuilder("ncgen", "-o", nc.toString(), text.toString()).inheritIO();
            pb.environment().put("LC_ALL", "C");
            Process p = pb.start();
            if (p.waitFor() != 0) {
                throw new IllegalStateException("ncgen failed on " + text);
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException(e);
        }
        return nc;
    }
}
