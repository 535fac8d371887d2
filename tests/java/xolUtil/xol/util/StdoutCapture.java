package xol.util;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Supplier;

/**
 * What a native call prints on standard output. The text is printed again afterwards, so that a
 * JNI warning of -Xcheck:jni still reaches the test log.
 */
public final class StdoutCapture {
    private StdoutCapture() {}

    public record Captured<T>(T value, String out) {}

    public static <T> Captured<T> of(Supplier<T> body) {
        Path file;
        try {
            file = Files.createTempFile("xolutil-stdout", ".txt");
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        System.out.flush();
        int saved = NativeProbe.captureStdout(file.toString());
        if (saved < 0) throw new IllegalStateException("standard output cannot be captured");
        String out = null;
        try {
            T value = body.get();
            out = restore(saved, file);
            return new Captured<>(value, out);
        } finally {
            if (out == null) restore(saved, file);
        }
    }

    private static String restore(int saved, Path file) {
        System.out.flush();
        NativeProbe.restoreStdout(saved);
        try {
            String out = new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
            Files.delete(file);
            System.out.print(out);
            System.out.flush();
            return out;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    public static String of(Runnable body) {
        return of(() -> {
            body.run();
            return null;
        }).out();
    }
}
