package qev.security;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.Vector;
import java.util.function.Consumer;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import xol.util.NativeProbe;
import xol.util.StdoutCapture;
import xol.util.StdoutCapture.Captured;

class PasswordFileTest {
    static final Path MARKER = Path.of("/tmp/dwixAuth.debug");
    static final Path LOG = Path.of("/tmp/dwixAuthLS.log");
    static final String OK_SCRIPT = "say:ready|read|say:user verification:successful";
    static final PasswordFile pf = new PasswordFile();

    // The marker and log are fixed paths in /tmp; test runs of other builds on this machine take
    // turns through this lock, and whatever the machine had there is put back at the end.
    static FileChannel lockChannel;
    static FileLock lock;
    static MachineFile savedMarker;
    static MachineFile savedLog;

    /** A file of the machine as it was: absent, a symbolic link, or a file's bytes, mode and owner. */
    record MachineFile(Path path, boolean exists, Path link, byte[] bytes, Set<PosixFilePermission> mode, UserPrincipal owner) {
        static MachineFile save(Path p) throws IOException {
            if (!Files.exists(p, LinkOption.NOFOLLOW_LINKS)) return new MachineFile(p, false, null, null, null, null);
            if (Files.isSymbolicLink(p)) return new MachineFile(p, true, Files.readSymbolicLink(p), null, null, null);
            return new MachineFile(p, true, null, Files.readAllBytes(p),
                    Files.getPosixFilePermissions(p, LinkOption.NOFOLLOW_LINKS),
                    Files.getOwner(p, LinkOption.NOFOLLOW_LINKS));
        }

        void restore() throws IOException {
            Files.deleteIfExists(path);
            if (!exists) return;
            if (link != null) {
                Files.createSymbolicLink(path, link);
                return;
            }
            Files.write(path, bytes);
            Files.setPosixFilePermissions(path, mode);
            Files.setOwner(path, owner);
        }
    }

    StandIn standIn;

    @BeforeAll
    static void load() throws IOException {
        System.loadLibrary("xolUtil");
        assumeTrue(NativeProbe.geteuid() == 0, "installing a root-owned set-uid helper needs root");
        lockChannel = FileChannel.open(Path.of("/tmp/xolutil-login-tests.lock"), StandardOpenOption.CREATE,
                StandardOpenOption.WRITE);
        lock = lockChannel.lock();
        savedMarker = MachineFile.save(MARKER);
        savedLog = MachineFile.save(LOG);
        Files.deleteIfExists(MARKER);
    }

    @AfterAll
    static void unlock() throws IOException {
        try {
            if (savedMarker != null) savedMarker.restore();
            if (savedLog != null) savedLog.restore();
        } finally {
            if (lock != null) lock.release();
            if (lockChannel != null) lockChannel.close();
        }
    }

    @BeforeEach
    void install() {
        standIn = new StandIn();
    }

    @AfterEach
    void noHelperLeftBehind() throws IOException {
        standIn.close();
        Files.deleteIfExists(MARKER);
        // A zombie is still a child: none may be left.
        assertEquals(List.of(), ProcessHandle.current().children().map(ProcessHandle::pid).toList(),
                "processes left behind");
    }

    static Captured<Boolean> validate(String login, String password) {
        return StdoutCapture.of(() -> pf.osValidateUser(login, password));
    }

    static byte[] lines(String... lines) {
        StringBuilder b = new StringBuilder();
        for (String l : lines) b.append(l).append('\n');
        return b.toString().getBytes(StandardCharsets.UTF_8);
    }

    // --- the line protocol ---------------------------------------------------------------------

    static final String LOGIN_LINE = "Login=alice:Password=s3cret";

    static Stream<Arguments> exchanges() {
        String x150 = "x".repeat(150);
        return Stream.of(
                Arguments.of("ready at once", OK_SCRIPT, "alice", "s3cret", true, lines(LOGIN_LINE)),
                Arguments.of("four lines without ready", "say:hello|read|say:hello|read|say:hello|read|say:hello|read"
                        + "|say:user verification:successful", "alice", "s3cret", true, lines("", "", "", LOGIN_LINE)),
                Arguments.of("ready on the third line", "say:a|read|say:b|read|say:ready|read"
                        + "|say:user verification:successful", "alice", "s3cret", true, lines("", "", LOGIN_LINE)),
                Arguments.of("failed", "say:ready|read|say:user verification:failed", "alice", "s3cret", false,
                        lines(LOGIN_LINE)),
                Arguments.of("successful followed by a blank", "say:ready|read|say:user verification:successful ",
                        "alice", "s3cret", false, lines(LOGIN_LINE)),
                Arguments.of("response ready, then successful", "say:ready|read|say:ready"
                        + "|say:user verification:successful", "alice", "s3cret", true, lines(LOGIN_LINE)),
                Arguments.of("response ready, then failed", "say:ready|read|say:ready|say:user verification:failed",
                        "alice", "s3cret", false, lines(LOGIN_LINE)),
                Arguments.of("lines arriving in pieces", "raw:re|pause|raw:ad|pause|raw:y\\n|read|raw:user verif|pause"
                        + "|raw:ication:successful\\n", "alice", "s3cret", true, lines(LOGIN_LINE)),
                Arguments.of("two response lines in one write",
                        "say:ready|read|raw:ready\\nuser verification:successful\\n", "alice", "s3cret", true,
                        lines(LOGIN_LINE)),
                // Read by pieces of 99 bytes, the tail would count as a second prompt line.
                Arguments.of("an overlong line is one line", "say:" + x150 + "|read|say:ready|read"
                        + "|say:user verification:successful", "alice", "s3cret", true, lines("", LOGIN_LINE)),
                Arguments.of("helper exits at once", "", "alice", "s3cret", false, new byte[0]),
                Arguments.of("helper closes its pipes at once", "close|pause", "alice", "s3cret", false, new byte[0]),
                Arguments.of("helper says ready and closes", "say:ready|close|pause", "alice", "s3cret", false,
                        new byte[0]),
                Arguments.of("helper reads and closes", "say:ready|read|close", "alice", "s3cret", false,
                        lines(LOGIN_LINE)),
                Arguments.of("':' in the password is sent", OK_SCRIPT, "alice", "a:b:c", true,
                        lines("Login=alice:Password=a:b:c")),
                Arguments.of("carriage return in the password is sent", OK_SCRIPT, "alice", "a\rb", true,
                        lines("Login=alice:Password=a\rb")),
                Arguments.of("empty password", OK_SCRIPT, "alice", "", true, lines("Login=alice:Password=")),
                // U+1D11E beyond the BMP: four bytes of UTF-8, not a six-byte surrogate pair.
                Arguments.of("standard UTF-8", OK_SCRIPT, "j\u00fcrgen", "p\u20ac\uD834\uDD1E", true,
                        new byte[] {'L', 'o', 'g', 'i', 'n', '=', 'j', (byte) 0xC3, (byte) 0xBC, 'r', 'g', 'e', 'n',
                            ':', 'P', 'a', 's', 's', 'w', 'o', 'r', 'd', '=', 'p', (byte) 0xE2, (byte) 0x82,
                            (byte) 0xAC, (byte) 0xF0, (byte) 0x9D, (byte) 0x84, (byte) 0x9E, '\n'}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("exchanges")
    void helperExchange(String name, String script, String login, String password, boolean valid, byte[] sent)
            throws IOException {
        standIn.script(script);
        Captured<Boolean> r = validate(login, password);
        assertEquals(valid, r.value(), r.out());
        assertTrue(standIn.started());
        assertArrayEquals(sent, standIn.received(), new String(standIn.received(), StandardCharsets.UTF_8));
    }

    static Stream<Arguments> refused() {
        return Stream.of(
                Arguments.of("':' in the login", "ali:ce", "pw"),
                Arguments.of("line feed in the login", "alice\nLogin=root", "pw"),
                Arguments.of("carriage return in the login", "alice\r", "pw"),
                Arguments.of("NUL in the login", "alice\0", "pw"),
                Arguments.of("line feed in the password", "alice", "pw\nLogin=root:Password=x"),
                Arguments.of("NUL in the password", "alice", "p\0w"),
                Arguments.of("unpaired surrogate in the login", "alice\uD800", "pw"),
                Arguments.of("unpaired surrogate in the password", "alice", "\uDC00pw"),
                Arguments.of("null login", null, "pw"),
                Arguments.of("null password", "alice", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refused")
    void textsThatWouldBreakTheProtocolAreNeverSent(String name, String login, String password) throws IOException {
        standIn.script(OK_SCRIPT);
        assertFalse(validate(login, password).value());
        assertFalse(standIn.started(), "helper started");
        assertArrayEquals(new byte[0], standIn.received());
    }

    // --- the helper's installation -------------------------------------------------------------

    static Arguments fault(String name, Consumer<StandIn> change, String message) {
        return Arguments.of(name, change, message);
    }

    static void move(Path from, Path to) {
        try {
            Files.createDirectories(to.getParent());
            Files.move(from, to);
        } catch (IOException e) {
            throw new RuntimeException(e);
        }
    }

    static Stream<Arguments> installationFaults() {
        return Stream.of(
                fault("not set-uid", s -> StandIn.chmod(s.helper, 0755),
                        "ERROR: {helper} doesn't have the SUID bit set"),
                fault("group-writable", s -> StandIn.chmod(s.helper, 04775),
                        "ERROR: {helper} is writable by group or others"),
                fault("writable by others", s -> StandIn.chmod(s.helper, 04757),
                        "ERROR: {helper} is writable by group or others"),
                fault("not owned by root", s -> {
                    StandIn.chown(s.helper, StandIn.NOBODY);
                    StandIn.chmod(s.helper, 04755);
                }, "ERROR: {helper} isn't owned by root"),
                fault("reached through a symbolic link", s -> {
                    Path real = s.root.resolve("elsewhere/dwixAuth");
                    move(s.helper, real);
                    try {
                        Files.createSymbolicLink(s.helper, real);
                    } catch (IOException e) {
                        throw new RuntimeException(e);
                    }
                }, "ERROR: {helper} is a symbolic link"),
                fault("a directory", s -> {
                    move(s.helper, s.root.resolve("elsewhere/dwixAuth"));
                    try {
                        Files.createDirectory(s.helper);
                    } catch (IOException e) {
                        throw new RuntimeException(e);
                    }
                }, "ERROR: {helper} isn't a regular file"),
                fault("missing", s -> move(s.helper, s.root.resolve("elsewhere/dwixAuth")),
                        "Failed to stat {helper} Error No such file or directory(2)"),
                fault("its directory group-writable", s -> StandIn.chmod(s.bin, 0775),
                        "ERROR: directory {bin} is writable by group or others"),
                fault("a directory above it not root's or the user's", s -> StandIn.chown(s.dwix, StandIn.NOBODY),
                        "ERROR: directory {dwix} isn't owned by root or by the user"),
                fault("relative DWIX_EXE", s -> NativeProbe.setenv("DWIX_EXE", "relative/dwix"),
                        "ERROR: relative/dwix/bin/dwixAuth isn't an absolute path"),
                fault("no DWIX_EXE", s -> NativeProbe.setenv("DWIX_EXE", null),
                        "failed to find DWIX_EXE in environment\nCan't validate user\n"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("installationFaults")
    void helperOfAnUntrustedInstallationIsNeverStarted(String name, Consumer<StandIn> change, String message)
            throws IOException {
        standIn.script(OK_SCRIPT);
        change.accept(standIn);
        Captured<Boolean> r = validate("alice", "s3cret");
        assertFalse(r.value());
        assertFalse(standIn.started(), "helper started");
        String expect = message.replace("{helper}", standIn.helperPath()).replace("{bin}", standIn.bin.toString())
                .replace("{dwix}", standIn.dwix.toString());
        assertTrue(r.out().contains(expect), r.out());
        assertTrue(r.out().contains("Can't validate user\n"), r.out());
    }

    static Stream<Arguments> trustedInstallations() {
        return Stream.of(
                Arguments.of("as installed", (Consumer<StandIn>) s -> {}),
                Arguments.of("root-owned sticky directory open to all",
                        (Consumer<StandIn>) s -> StandIn.chmod(s.bin, 01777)),
                Arguments.of("DWIX_EXE through a symbolic link", (Consumer<StandIn>) s -> {
                    Path link = s.root.resolve("link");
                    try {
                        Files.createSymbolicLink(link, s.dwix);
                    } catch (IOException e) {
                        throw new RuntimeException(e);
                    }
                    NativeProbe.setenv("DWIX_EXE", link.toString());
                }));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("trustedInstallations")
    void helperOfATrustedInstallationIsStarted(String name, Consumer<StandIn> change) throws IOException {
        standIn.script(OK_SCRIPT);
        change.accept(standIn);
        assertTrue(validate("alice", "s3cret").value());
        assertArrayEquals(lines(LOGIN_LINE), standIn.received());
    }

    static Stream<Arguments> exit99() {
        return Stream.of(
                Arguments.of("helper lost its set-uid bit", "unsuid|exit:99",
                        "ERROR: {helper} doesn't have the SUID bit set\n"),
                Arguments.of("helper installed right", "exit:99", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("exit99")
    void exitStatus99ChecksTheInstallationAgain(String name, String script, String message) throws IOException {
        standIn.script(script);
        Captured<Boolean> r = validate("alice", "s3cret");
        assertFalse(r.value());
        if (message != null)
            assertTrue(r.out().contains(message.replace("{helper}", standIn.helperPath())), r.out());
        else
            assertFalse(r.out().contains("ERROR"), r.out());
    }

    // --- the helper process --------------------------------------------------------------------

    @Test
    void helperGetsOnlyItsPipesAndStandardErrorAndDefaultSignals() throws IOException {
        // A descriptor the virtual machine would hand on, and a signal it ignores.
        int fd = NativeProbe.openInheritable("/etc/passwd");
        NativeProbe.ignoreSignal(28, true);  // SIGWINCH
        try {
            standIn.script(OK_SCRIPT);
            assertTrue(validate("alice", "s3cret").value());
        } finally {
            NativeProbe.ignoreSignal(28, false);
            NativeProbe.closeFd(fd);
        }
        assertTrue(fd > 2);
        assertEquals("fds:\nblocked: 0000000000000000\nignored: 0000000000000000\n", standIn.reportText());
    }

    @Test
    void lifecycle() {
        Captured<Boolean> init = StdoutCapture.of(() -> pf.initJNI(null));
        assertTrue(init.value());
        assertTrue(Pattern.compile("@\\(#\\)xolUtil Version: 1\\.03\\.00 XOL Compiled: [A-Z][a-z]{2} [ \\d]\\d \\d{4} "
                + "at \\d\\d:\\d\\d:\\d\\d\n").matcher(init.out()).find(), init.out());
        assertFalse(init.out().contains("authorization debug is on"), init.out());
        // Nothing running: closing does nothing, and checks go on as before.
        pf.closeJNI();
        standIn.script(OK_SCRIPT);
        assertTrue(validate("alice", "s3cret").value());
        pf.closeJNI();
        assertTrue(pf.initJNI("again"));
    }

    // --- the debug log -------------------------------------------------------------------------

    static String logText() throws IOException {
        return Files.exists(LOG) ? Files.readString(LOG, StandardCharsets.ISO_8859_1) : "";
    }

    @Test
    void debugLogFollowsTheMarkerAndNeverHoldsThePassword() throws IOException {
        Files.deleteIfExists(LOG);
        Files.writeString(MARKER, "");
        Captured<Boolean> init = StdoutCapture.of(() -> pf.initJNI(null));
        assertTrue(init.out().startsWith("authorization debug is on\n@(#)xolUtil Version: "), init.out());

        // A helper that repeats the protocol line in its answer.
        String password = "Tr0ub4dor&3";
        standIn.script("say:ready|read|echo");
        Captured<Boolean> echoed = validate("alice", password);
        assertFalse(echoed.value());
        standIn.script(OK_SCRIPT);
        Captured<Boolean> ok = validate("alice", password);
        assertTrue(ok.value());
        String log = logText();
        for (String line : new String[] {"Validating user alice\n", "found prompt 'ready'\n",
                "got ready prompt sending login/password\n", "got response 'user verification:successful'\n",
                "result: user verification:successful\n", "closing streams\n"})
            assertTrue(log.contains(line), line + " in\n" + log);
        assertTrue(log.contains("not logged: it repeats the password"), log);
        assertFalse(log.contains(password), log);
        assertFalse(log.contains("Password="), log);
        assertFalse(echoed.out().contains(password) || ok.out().contains(password));
        assertEquals("rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(LOG)));

        // Marker gone: the next check closes the log and writes nothing to it.
        Files.delete(MARKER);
        long before = Files.size(LOG);
        standIn.script(OK_SCRIPT);
        assertTrue(validate("alice", password).value());
        assertEquals(before, Files.size(LOG));
    }

    @Test
    void helperThatCannotBeStartedIsReportedAndReaped() throws IOException {
        Files.deleteIfExists(LOG);
        Files.writeString(MARKER, "");
        // Installed right, but no program: exec fails in the child, which the parent logs.
        Files.writeString(standIn.helper, "not a program\n");
        StandIn.chmod(standIn.helper, 04755);
        assertFalse(validate("alice", "s3cret").value());
        assertFalse(standIn.started());
        String log = logText();
        assertTrue(log.contains("launching [" + standIn.helperPath() + "]\n"), log);
        assertTrue(log.contains("failed to exec [" + standIn.helperPath() + "] Exec format error(8)"), log);
        assertFalse(log.contains("Validating user"), log);
    }

    static Stream<Arguments> plantedFiles() {
        return Stream.of(
                Arguments.of("marker of another user", (Consumer<Path>) target -> {
                    write(MARKER, "");
                    StandIn.chown(MARKER, StandIn.NOBODY);
                }),
                Arguments.of("marker through a symbolic link", (Consumer<Path>) target -> {
                    write(target.resolveSibling("marker"), "");
                    link(MARKER, target.resolveSibling("marker"));
                }),
                Arguments.of("log through a symbolic link", (Consumer<Path>) target -> {
                    write(MARKER, "");
                    write(target, "");
                    link(LOG, target);
                }),
                Arguments.of("log of another user", (Consumer<Path>) target -> {
                    write(MARKER, "");
                    write(LOG, "");
                    StandIn.chown(LOG, StandIn.NOBODY);
                }));
    }

    static void write(Path p, String text) {
        try {
            Files.writeString(p, text);
        } catch (IOException e) {
            throw new RuntimeException(e);
        }
    }

    static void link(Path link, Path target) {
        try {
            Files.createSymbolicLink(link, target);
        } catch (IOException e) {
            throw new RuntimeException(e);
        }
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("plantedFiles")
    void plantedMarkerOrLogIsNotFollowed(String name, Consumer<Path> plant) throws IOException {
        // Without the marker the validator closes any log it has open.
        standIn.script(OK_SCRIPT);
        assertTrue(validate("alice", "s3cret").value());
        Files.deleteIfExists(LOG);
        Path target = standIn.root.resolve("target");
        plant.accept(target);
        try {
            standIn.script(OK_SCRIPT);
            assertTrue(validate("alice", "s3cret").value());
            if (Files.exists(target)) assertEquals(0, Files.size(target), "log written through a link");
            assertEquals(0, Files.exists(LOG, java.nio.file.LinkOption.NOFOLLOW_LINKS) ? Files.size(LOG) : 0,
                    "log written");
        } finally {
            Files.deleteIfExists(MARKER);
            Files.deleteIfExists(LOG);
        }
    }

    // --- the password database -----------------------------------------------------------------

    /** Login names with user ids above 10, in the order getent(1) walks the password database. */
    static List<String> passwdLogins() throws IOException {
        Process getent = new ProcessBuilder("getent", "passwd").redirectErrorStream(true).start();
        String all = new String(getent.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        try {
            assertEquals(0, getent.waitFor(), all);
        } catch (InterruptedException e) {
            throw new IOException(e);
        }
        List<String> names = new ArrayList<>();
        for (String line : all.split("\n")) {
            String[] f = line.split(":", -1);
            if (f.length >= 3 && Long.parseLong(f[2]) > 10) names.add(f[0]);
        }
        return names;
    }

    @Test
    void availableLoginsAreThoseAboveTheSystemIds() throws IOException {
        Vector<String> logins = new Vector<>();
        String out = StdoutCapture.of(() -> pf.getAvailOSLogins(logins));
        List<String> expect = passwdLogins();
        assertEquals(expect, logins);
        StringBuilder printed = new StringBuilder();
        for (String n : expect) printed.append("login = ").append(n).append('\n');
        assertEquals(printed.toString(), out);
        assertFalse(logins.contains("root"));
    }

    /** A vector that refuses its second element. */
    static final class RefusingVector extends Vector<String> {
        private static final long serialVersionUID = 1L;

        @Override
        public synchronized void addElement(String s) {
            if (size() == 1) throw new IllegalStateException("full");
            super.addElement(s);
        }
    }

    @Test
    void exceptionFromTheVectorStopsTheWalk() throws IOException {
        assumeTrue(passwdLogins().size() >= 2);
        RefusingVector refusing = new RefusingVector();
        assertThrows(IllegalStateException.class, () -> StdoutCapture.of(() -> pf.getAvailOSLogins(refusing)));
        assertEquals(List.of(passwdLogins().get(0)), refusing);
        // The walk was closed: the next one starts from the beginning again.
        Vector<String> logins = new Vector<>();
        StdoutCapture.of(() -> pf.getAvailOSLogins(logins));
        assertEquals(passwdLogins(), logins);
        // No vector: nothing to add to.
        pf.getAvailOSLogins(null);
    }

    static Stream<Arguments> users() {
        return Stream.of(
                Arguments.of("root", true),
                Arguments.of("nobody", true),
                Arguments.of("no-such-login-here", false),
                Arguments.of("", false),
                Arguments.of("root\0", false),
                Arguments.of("r\u00f6ot", false),
                Arguments.of("root\uD800", false),
                Arguments.of(null, false));
    }

    @ParameterizedTest(name = "[{index}] {0}")
    @MethodSource("users")
    void haveOsUser(String name, boolean known) {
        assertEquals(known, pf.haveOsUser(name));
    }
}
