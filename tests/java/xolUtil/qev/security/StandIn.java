package qev.security;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Comparator;
import java.util.Optional;
import java.util.stream.Stream;
import xol.util.NativeProbe;

/**
 * A fresh installation of the stand-in login helper, as an administrator installs the real one:
 * DWIX_EXE=<fresh directory>/dwix, the helper bin/dwixAuth under it owned by root with mode 4755.
 * The helper follows STANDIN_SCRIPT and leaves what it read, its view of its own process and its
 * pid in files beside the installation.
 */
final class StandIn implements AutoCloseable {
    static final int NOBODY = 65534;

    final Path root;
    final Path dwix;
    final Path bin;
    final Path helper;
    final Path record;
    final Path report;
    final Path pidFile;

    StandIn() {
        String built = System.getenv("XOLUTIL_STANDIN_HELPER");
        if (built == null) throw new IllegalStateException("XOLUTIL_STANDIN_HELPER is not set");
        try {
            root = Files.createTempDirectory("xolutil-login");
            dwix = root.resolve("dwix");
            bin = dwix.resolve("bin");
            Files.createDirectories(bin);
            helper = bin.resolve("dwixAuth");
            Files.copy(Path.of(built), helper, StandardCopyOption.REPLACE_EXISTING);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        chmod(dwix, 0755);
        chmod(bin, 0755);
        chmod(helper, 04755);
        record = root.resolve("record");
        report = root.resolve("report");
        pidFile = root.resolve("pid");
        NativeProbe.setenv("DWIX_EXE", dwix.toString());
        NativeProbe.setenv("STANDIN_RECORD", record.toString());
        NativeProbe.setenv("STANDIN_REPORT", report.toString());
        NativeProbe.setenv("STANDIN_PIDFILE", pidFile.toString());
    }

    static void chmod(Path p, int mode) {
        int e = NativeProbe.chmod(p.toString(), mode);
        if (e != 0) throw new IllegalStateException("chmod " + p + ": error " + e);
    }

    static void chown(Path p, int uid) {
        int e = NativeProbe.chown(p.toString(), uid, uid);
        if (e != 0) throw new IllegalStateException("chown " + p + ": error " + e);
    }

    StandIn script(String steps) {
        NativeProbe.setenv("STANDIN_SCRIPT", steps);
        return this;
    }

    /** The path the validator names the helper by. */
    String helperPath() {
        return dwix + "/bin/dwixAuth";
    }

    boolean started() {
        return Files.exists(pidFile);
    }

    long pid() throws IOException {
        return Long.parseLong(Files.readString(pidFile).trim());
    }

    /** The bytes the helper read, as they arrived; empty when it read nothing. */
    byte[] received() throws IOException {
        return Files.exists(record) ? Files.readAllBytes(record) : new byte[0];
    }

    String reportText() throws IOException {
        return Files.readString(report, StandardCharsets.UTF_8);
    }

    Optional<ProcessHandle> process() throws IOException {
        return ProcessHandle.of(pid());
    }

    @Override
    public void close() throws IOException {
        for (String v : new String[] {"DWIX_EXE", "STANDIN_SCRIPT", "STANDIN_RECORD", "STANDIN_REPORT",
                "STANDIN_PIDFILE"})
            NativeProbe.setenv(v, null);
        try (Stream<Path> all = Files.walk(root)) {
            for (Path p : all.sorted(Comparator.reverseOrder()).toList()) Files.deleteIfExists(p);
        }
    }
}
