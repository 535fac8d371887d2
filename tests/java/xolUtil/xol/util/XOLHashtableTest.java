package xol.util;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class XOLHashtableTest {
    static final XOLHashtable table = new XOLHashtable();

    @BeforeAll
    static void load() {
        System.loadLibrary("xolUtil");
    }

    /** An object whose own hashCode is not its identity hash. */
    static final class Constant {
        @Override
        public int hashCode() {
            return 42;
        }

        @Override
        public boolean equals(Object o) {
            return o instanceof Constant;
        }
    }

    static Stream<Arguments> objects() {
        return Stream.of(
                Arguments.of("an object", new Object()),
                Arguments.of("a string", "text"),
                Arguments.of("an equal string elsewhere", new String("text")),
                Arguments.of("an array", new double[] {1, 2}),
                Arguments.of("a class", XOLHashtable.class),
                Arguments.of("an own hashCode", new Constant()),
                Arguments.of("null", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("objects")
    void identityHashOfTheVirtualMachine(String name, Object o) {
        int hash = table.getObjectHashCode(o);
        assertEquals(System.identityHashCode(o), hash);
        // The identity hash stays with the object, also when the collector has moved it.
        System.gc();
        assertEquals(hash, table.getObjectHashCode(o));
    }
}
