package xol.util;

/**
 * Run in a child virtual machine by SignalTestTest: installs an earlier SIGBUS handler of the
 * test's own (args[0], as NativeProbe.installBusHandler takes it), calls setupSignal args[1]
 * times and raises SIGBUS, which must end this process with status 231.
 */
public final class SignalHookChild {
    private SignalHookChild() {}

    public static void main(String[] args) {
        System.loadLibrary("xolUtil");
        NativeProbe.installBusHandler(Integer.parseInt(args[0]));
        for (int i = 0; i < Integer.parseInt(args[1]); i++) SignalTest.setupSignal();
        System.out.flush();
        NativeProbe.raiseBus();
        System.out.println("still running after SIGBUS");
        System.exit(1);
    }
}
