package com.mrsid;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Run in a JVM of its own by the tests: reads one scene of the image named by the first argument,
 * of the width and height given by the next two, and prints what the read did ("read 0", "read -1"
 * or "OutOfMemoryError") and by how many kB the process's peak resident memory grew during it
 * (Linux resets the peak when "5" is written to /proc/self/clear_refs).
 */
public final class SceneMemoryProbe {
    private SceneMemoryProbe() {}

    static long statusKb(String field) throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status")))
            if (line.startsWith(field + ":")) return Long.parseLong(line.replaceAll("\\D", ""));
        throw new IllegalStateException("no " + field);
    }

    public static void main(String[] args) throws IOException {
        System.loadLibrary("OrthoView");
        MrSidImageReader reader = new MrSidImageReader();
        long h = reader.openFileJ(args[0]);
        if (h == 0) System.exit(3);
        // A first read, so that what any read loads once is loaded before the peak is reset.
        reader.readJ(h, new SceneRequest(0, 0, 64, 64, 1.0), new SceneResult());
        SceneResult result = new SceneResult();
        SceneRequest request = new SceneRequest(0, 0, Double.parseDouble(args[1]), Double.parseDouble(args[2]), 1.0);
        Files.writeString(Path.of("/proc/self/clear_refs"), "5");
        long before = statusKb("VmRSS");
        String what;
        try {
            what = "read " + reader.readJ(h, request, result);
        } catch (OutOfMemoryError e) {
            what = "OutOfMemoryError";
        }
        long growth = statusKb("VmHWM") - before;
        System.out.println(what + " " + growth);
        reader.closeFileJ(h);
    }
}
