// The hydrology bridges when a pin fails part-way (the JVM out of memory for a copy): no routine
// runs, every array pinned so far is released, and nothing is handed back; in particular the
// caller's error code and decoded numbers keep what they held, since no computation produced
// them. The bridges are reached through their library, as the JVM reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge_library.h"
#include "fake_jni.h"
#include "libRivex_BaseflowRecession.h"
#include "libRivex_Channel8Point.h"
#include "libRivex_ChannelCircle.h"
#include "libRivex_ChannelPrism.h"
#include "libRivex_ClarkUnitgraph.h"
#include "libRivex_FreqBasedHypStorm.h"
#include "libRivex_Interpolation.h"
#include "libRivex_LossGreenAmpt.h"
#include "libRivex_LossInitialConstant.h"
#include "libRivex_LossScs.h"
#include "libRivex_PulsChannel.h"
#include "libRivex_PulsReservoir.h"
#include "libRivex_RouteKinematicWave.h"
#include "libRivex_RouteMuskingum.h"
#include "libRivex_ScsUnitgraph.h"
#include "libRivex_SnyderUnitgraph.h"
#include "libRivex_StandardProjectStorm.h"
#include "libRivex_Unitgraph.h"
#include "libRivex_Util.h"

namespace {

using fakejni::Array;
using fakejni::Buffer;
using fakejni::Jvm;
using fakejni::bridge;

// What a call left in the caller's arrays and string buffer.
struct Outcome {
    // Each call lists its int arrays in a fixed order, outputs such as a count ahead of the error
    // code, and the case's expected values must follow the same order because the vectors are
    // compared element by element.
    std::vector<jint> ints;
    // The double arrays laid end to end without separators. The starting values mostly differ from
    // one another, so a write into one array, or two arrays swapped, shows in the comparison.
    std::vector<jdouble> doubles;
    // The whole text of the string buffer after the call, including what it held at the start. An
    // untouched buffer that began as "m" gives "m" again, not an empty string.
    std::string appended;
};

// One row of the table both table-driven tests walk. The call builds its own arrays and buffers
// each time, so a row can be run once per failing pin and once with none failing without one run
// affecting the next.
struct BridgeCase {
    const char* name;
    // Counts arrays only; strings and the string buffer are not included. It sets how many failure
    // positions are tried, and the test with every pin granted compares it with the pins the
    // bridge really made, so a count that is too low cannot leave the last pins untested
    // unnoticed.
    int pins;                              // arrays the bridge pins
    // The Jvm comes from the test, which sets the failing pin before the call and reads the
    // counters, pending exception and recorded calls after it.
    std::function<Outcome(Jvm&)> call;     // one call with invalid parameters and marked arrays
    // Written out by hand, so a change to a case's starting values or to the order in which it
    // collects them has to be made here as well.
    Outcome before;                        // the arrays as the call finds them
};

// The doubles of several arrays, one after the other.
std::vector<jdouble> joined(std::initializer_list<const Array*> arrays) {
    // Appends in the order of the list, so {1, 2} and {3} give {1, 2, 3}. The list holds pointers,
    // which spares copying each Array into it; the arrays only have to live until the call
    // returns.
    std::vector<jdouble> d;
    for (const Array* a : arrays) d.insert(d.end(), a->d.begin(), a->d.end());
    return d;
}

// Each call is made with parameters the routine rejects, so a call that reached the routine
// would leave an error code, undefined outputs and a message.
const BridgeCase kBridges[] = {
    {"jniRouteMuskingum", 5,
     [](Jvm& jvm) {
         // Five arrays, matching the five pins. The doubles run from 1 to 10 across init, fin, in
         // and out, and 77 marks an error code that nobody has written yet.
         Array init = Array::doubles({1, 2}), fin = Array::doubles({3, 4}), in = Array::doubles({5, 6, 7}),
               out = Array::doubles({8, 9, 10}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_RouteMuskingum_jniRouteMuskingum)>(
             "Java_libRivex_RouteMuskingum_jniRouteMuskingum");
         // If the library lacks the symbol the call is skipped and the arrays keep their values.
         // The array comparisons alone would accept that, but the checks on the pending exception
         // and on the number of pins would not.
         if (f != nullptr) f(jvm.env(), nullptr, 60, -1.0, 0.2, 2, init.jd(), fin.jd(), 3, in.jd(), out.jd(), err.ji(), msg.j());
         // Starts the doubles with init; the loop below adds fin, in and out, which gives the 1 to
         // 10 order of the expected values.
         Outcome o{err.i, init.d, msg.text};
         for (const Array* a : {&fin, &in, &out}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "m"}},
    {"jniLossInitialConstant", 4,
     [](Jvm& jvm) {
         // Four pins: end, err, precip and excess. The doubles are collected as end, precip,
         // excess, hence 1 to 5 in the expected values.
         Array end = Array::doubles({1}), err = Array::ints({77}), precip = Array::doubles({2, 3}),
               excess = Array::doubles({4, 5});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_LossInitialConstant_jniLossInitialConstant)>(
             "Java_libRivex_LossInitialConstant_jniLossInitialConstant");
         if (f != nullptr) f(jvm.env(), nullptr, 60, 5.0, end.jd(), 2.0, 1.5, 2, precip.jd(), excess.jd(), err.ji(), msg.j());
         Outcome o{err.i, end.d, msg.text};
         for (const Array* a : {&precip, &excess}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4, 5}, "m"}},
    {"jniLossScsCurveNumber", 4,
     [](Jvm& jvm) {
         Array fin = Array::doubles({1}), err = Array::ints({77}), precip = Array::doubles({2, 3}),
               excess = Array::doubles({4, 5});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_LossScs_jniLossScsCurveNumber)>(
             "Java_libRivex_LossScs_jniLossScsCurveNumber");
         if (f != nullptr) f(jvm.env(), nullptr, 0.0, 5.0, 0.0, fin.jd(), 0.0, 2, precip.jd(), excess.jd(), err.ji(), msg.j());
         // The error code is copied as a whole vector, so it would also show if the array had
         // changed length.
         Outcome o{err.i, fin.d, msg.text};
         for (const Array* a : {&precip, &excess}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4, 5}, "m"}},
    {"jniDecodeErrorCode", 2,
     [](Jvm& jvm) {
         // The two int outputs start with different marks, so a bridge that wrote one in place of
         // the other would be noticed. This bridge has no error code array; the decoded numbers
         // are what must survive a failed pin.
         Array number = Array::ints({77}), severity = Array::ints({78});
         Buffer name{"n"};
         auto* f = bridge<decltype(Java_libRivex_Util_jniDecodeErrorCode)>("Java_libRivex_Util_jniDecodeErrorCode");
         if (f != nullptr) f(jvm.env(), nullptr, 7268, name.j(), number.ji(), severity.ji());
         // No double arrays take part, so the middle member stays empty and so does the expected
         // one.
         return Outcome{{number.i[0], severity.i[0]}, {}, name.text};
     },
     {{77, 78}, {}, "n"}},
    // A table with two equal x values, and a table of one point.
    {"jniAkimaCoefficients", 4,
     [](Jvm& jvm) {
         // The table is an input, but it is collected too: an input array that came back altered
         // after a failed pin would fail the comparison just as an output would.
         Array x = Array::doubles({0, 1, 1}), y = Array::doubles({2, 3, 4}), t = Array::doubles({5, 6, 7}),
               err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Interpolation_jniAkimaCoefficients)>(
             "Java_libRivex_Interpolation_jniAkimaCoefficients");
         if (f != nullptr) f(jvm.env(), nullptr, 3, x.jd(), y.jd(), t.jd(), err.ji(), msg.j());
         Outcome o{err.i, x.d, msg.text};
         for (const Array* a : {&y, &t}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {0, 1, 1, 2, 3, 4, 5, 6, 7}, "m"}},
    {"jniAkimaInterpolate", 5,
     [](Jvm& jvm) {
         // Every array has a single element, in keeping with the point count of 1 passed in the
         // call.
         Array x = Array::doubles({1}), y = Array::doubles({2}), t = Array::doubles({3}), yout = Array::doubles({4}),
               err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Interpolation_jniAkimaInterpolate)>(
             "Java_libRivex_Interpolation_jniAkimaInterpolate");
         if (f != nullptr) f(jvm.env(), nullptr, 1, x.jd(), y.jd(), t.jd(), 1.0, yout.jd(), err.ji(), msg.j());
         Outcome o{err.i, x.d, msg.text};
         for (const Array* a : {&y, &t, &yout}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4}, "m"}},
    // Runoff: each with a parameter its routine refuses (no suction, no area, Cp 0, no unit
    // graph, a negative storm area, an interval the Standard Project Storm has no table for).
    {"jniLossGreenAmpt", 5,
     [](Jvm& jvm) {
         Array end = Array::doubles({1}), fin = Array::doubles({2}), err = Array::ints({77}),
               precip = Array::doubles({3, 4}), excess = Array::doubles({5, 6});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_LossGreenAmpt_jniLossGreenAmpt)>(
             "Java_libRivex_LossGreenAmpt_jniLossGreenAmpt");
         if (f != nullptr)
             f(jvm.env(), nullptr, 60, 0.0, end.jd(), 0.3, 0.0, 10.0, 0.0, fin.jd(), 0.0, 2, precip.jd(), excess.jd(),
               err.ji(), msg.j());
         // Collected as end, fin, precip, excess. The loop's order has to match the expected 1 to
         // 6, not the order of the call's arguments.
         Outcome o{err.i, end.d, msg.text};
         for (const Array* a : {&fin, &precip, &excess}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4, 5, 6}, "m"}},
    {"jniUnitgraphClark", 4,
     [](Jvm& jvm) {
         Array table = Array::doubles({1}), u = Array::doubles({2, 3, 4}), n = Array::ints({77}),
               err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_ClarkUnitgraph_jniUnitgraphClark)>(
             "Java_libRivex_ClarkUnitgraph_jniUnitgraphClark");
         if (f != nullptr) f(jvm.env(), nullptr, 60, 2.0, 1.0, 0.0, 1, 0, table.jd(), 3, n.ji(), u.jd(), err.ji(), msg.j());
         // The count n goes before the error code, so the expected ints are 77 and then 78. Every
         // later case with a count keeps to this order.
         Outcome o{{n.i[0], err.i[0]}, table.d, msg.text};
         o.doubles.insert(o.doubles.end(), u.d.begin(), u.d.end());
         return o;
     },
     {{77, 78}, {1, 2, 3, 4}, "m"}},
    {"jniUnitgraphScs", 3,
     [](Jvm& jvm) {
         Array u = Array::doubles({1, 2}), n = Array::ints({77}), err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_ScsUnitgraph_jniUnitgraphScs)>(
             "Java_libRivex_ScsUnitgraph_jniUnitgraphScs");
         if (f != nullptr) f(jvm.env(), nullptr, 60, 1.0, 0.0, 2, n.ji(), u.jd(), err.ji(), msg.j());
         // With only one double array there is nothing to join, so u is copied straight into the
         // outcome.
         return Outcome{{n.i[0], err.i[0]}, u.d, msg.text};
     },
     {{77, 78}, {1, 2}, "m"}},
    {"jniUnitgraphSnyder", 6,
     [](Jvm& jvm) {
         // Six pins: table, u, tc, r, n and err. The doubles are gathered in the order table, u,
         // tc, r, which gives 1 to 5.
         Array table = Array::doubles({1}), u = Array::doubles({2, 3}), tc = Array::doubles({4}),
               r = Array::doubles({5}), n = Array::ints({77}), err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_SnyderUnitgraph_jniUnitgraphSnyder)>(
             "Java_libRivex_SnyderUnitgraph_jniUnitgraphSnyder");
         if (f != nullptr)
             f(jvm.env(), nullptr, 60, 3.0, 0.0, 100.0, 1, 0, table.jd(), 2, n.ji(), u.jd(), tc.jd(), r.jd(), err.ji(),
               msg.j());
         Outcome o{{n.i[0], err.i[0]}, table.d, msg.text};
         for (const Array* a : {&u, &tc, &r}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77, 78}, {1, 2, 3, 4, 5}, "m"}},
    {"jniUnitgraphSize", 2,
     [](Jvm& jvm) {
         // A Java string argument is not one of the pins, so the count for this case is 2 (size
         // and err). Whether its characters were given back is checked separately through
         // stringsHeld.
         fakejni::String type{"clark"};
         Array size = Array::ints({76}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Unitgraph_jniUnitgraphSize)>("Java_libRivex_Unitgraph_jniUnitgraphSize");
         if (f != nullptr) f(jvm.env(), nullptr, 60, type.j(), 2.0, 1.0, size.ji(), err.ji(), msg.j());
         return Outcome{{size.i[0], err.i[0]}, {}, msg.text};
     },
     {{76, 77}, {}, "m"}},
    {"jniConvoluteUnitgraph2", 6,
     [](Jvm& jvm) {
         // The arrays keep one element each although the call passes 0 as the unit graph's length,
         // so all six can be pinned and a stray write into any of them would show.
         Array u = Array::doubles({1}), r0 = Array::doubles({2}), res = Array::doubles({3}), x = Array::doubles({4}),
               q = Array::doubles({5}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Unitgraph_jniConvoluteUnitgraph2)>(
             "Java_libRivex_Unitgraph_jniConvoluteUnitgraph2");
         if (f != nullptr) f(jvm.env(), nullptr, 0, u.jd(), r0.jd(), res.jd(), 0, x.jd(), 1, q.jd(), err.ji(), msg.j());
         Outcome o{err.i, u.d, msg.text};
         for (const Array* a : {&r0, &res, &x, &q}) o.doubles.insert(o.doubles.end(), a->d.begin(), a->d.end());
         return o;
     },
     {{77}, {1, 2, 3, 4, 5}, "m"}},
    {"jniFreqBasedHypStormLinear", 4,
     [](Jvm& jvm) {
         Array depth = Array::doubles({1, 2, 3}), precip = Array::doubles({4, 5}), n = Array::ints({77}),
               err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormLinear)>(
             "Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormLinear");
         // The storm area of -1.0 is what the routine refuses. The depths and the output length
         // are the same as in the smooth variant below, so the two cases differ only in the bridge
         // they reach.
         if (f != nullptr) f(jvm.env(), nullptr, 15, 100, -1.0, 3, depth.jd(), 50, 2, n.ji(), precip.jd(), err.ji(), msg.j());
         Outcome o{{n.i[0], err.i[0]}, depth.d, msg.text};
         o.doubles.insert(o.doubles.end(), precip.d.begin(), precip.d.end());
         return o;
     },
     {{77, 78}, {1, 2, 3, 4, 5}, "m"}},
    {"jniFreqBasedHypStormSmooth", 4,
     [](Jvm& jvm) {
         Array depth = Array::doubles({1, 2, 3}), precip = Array::doubles({4, 5}), n = Array::ints({77}),
               err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormSmooth)>(
             "Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormSmooth");
         if (f != nullptr) f(jvm.env(), nullptr, 15, 100, -1.0, 3, depth.jd(), 50, 2, n.ji(), precip.jd(), err.ji(), msg.j());
         Outcome o{{n.i[0], err.i[0]}, depth.d, msg.text};
         o.doubles.insert(o.doubles.end(), precip.d.begin(), precip.d.end());
         return o;
     },
     {{77, 78}, {1, 2, 3, 4, 5}, "m"}},
    {"jniStandardProjectStorm", 3,
     [](Jvm& jvm) {
         Array precip = Array::doubles({1, 2, 3}), n = Array::ints({77}), err = Array::ints({78});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_StandardProjectStorm_jniStandardProjectStorm)>(
             "Java_libRivex_StandardProjectStorm_jniStandardProjectStorm");
         // The interval of 72 minutes is the refused value. The length 3 agrees with the three
         // elements of precip.
         if (f != nullptr) f(jvm.env(), nullptr, 72, 254.0, 1.0, 0.0, JNI_FALSE, 3, n.ji(), precip.jd(), err.ji(), msg.j());
         return Outcome{{n.i[0], err.i[0]}, precip.d, msg.text};
     },
     {{77, 78}, {1, 2, 3}, "m"}},
    // A level channel.
    {"jniChannelDepth8Point", 8,
     [](Jvm& jvm) {
         // The eight points describe a section with vertical sides, 10 wide and 9 deep: down from
         // (0, 9) to (0, 0), across to (10, 0) and up to (10, 9). The geometry is ordinary, so the
         // rejection comes from the slope of 0.0 passed first.
         Array x = Array::doubles({0, 0, 0, 0, 10, 10, 10, 10}), y = Array::doubles({9, 9, 9, 0, 0, 9, 9, 9}),
               n = Array::doubles({1, 2, 3}), depth = Array::doubles({4}), area = Array::doubles({5}),
               width = Array::doubles({6}), cel = Array::doubles({7}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Channel8Point_jniChannelDepth8Point)>(
             "Java_libRivex_Channel8Point_jniChannelDepth8Point");
         if (f != nullptr)
             f(jvm.env(), nullptr, 0.0, x.jd(), y.jd(), n.jd(), 10.0, 0.0, depth.jd(), area.jd(), width.jd(), cel.jd(),
               err.ji(), msg.j());
         // x and y are inputs and are compared as well, which is why the expected values begin
         // with the sixteen coordinates before the marks 1 to 7.
         return Outcome{err.i, joined({&x, &y, &n, &depth, &area, &width, &cel}), msg.text};
     },
     {{77}, {0, 0, 0, 0, 10, 10, 10, 10, 9, 9, 9, 0, 0, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7}, "m"}},
    // Manning's n of zero.
    {"jniChannelDepthPrism", 5,
     [](Jvm& jvm) {
         Array depth = Array::doubles({4}), area = Array::doubles({5}), width = Array::doubles({6}),
               cel = Array::doubles({7}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_ChannelPrism_jniChannelDepthPrism)>(
             "Java_libRivex_ChannelPrism_jniChannelDepthPrism");
         // The slope is 0.001 and the second number, Manning's n, is the 0.0 that gets the call
         // refused.
         if (f != nullptr)
             f(jvm.env(), nullptr, 0.001, 0.0, 10.0, 1.0, 10.0, 0.0, depth.jd(), area.jd(), width.jd(), cel.jd(),
               err.ji(), msg.j());
         return Outcome{err.i, joined({&depth, &area, &width, &cel}), msg.text};
     },
     {{77}, {4, 5, 6, 7}, "m"}},
    {"jniChannelDepthCircle", 5,
     [](Jvm& jvm) {
         Array depth = Array::doubles({4}), area = Array::doubles({5}), width = Array::doubles({6}),
               cel = Array::doubles({7}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_ChannelCircle_jniChannelDepthCircle)>(
             "Java_libRivex_ChannelCircle_jniChannelDepthCircle");
         if (f != nullptr)
             f(jvm.env(), nullptr, 0.001, 0.0, 1.0, 1.0, depth.jd(), area.jd(), width.jd(), cel.jd(), err.ji(),
               msg.j());
         return Outcome{err.i, joined({&depth, &area, &width, &cel}), msg.text};
     },
     {{77}, {4, 5, 6, 7}, "m"}},
    // An interval of zero minutes.
    {"jniRoutePulsChannel", 7,
     [](Jvm& jvm) {
         // The storage and outflow tables rise from 0 to 100 and from 0 to 10; the fault lies in
         // the interval of 0 passed in the call, not in the arrays.
         Array s = Array::doubles({0, 100}), o = Array::doubles({0, 10}), init = Array::doubles({1}),
               fin = Array::doubles({2}), in = Array::doubles({3, 4}), out = Array::doubles({5, 6}),
               err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_PulsChannel_jniRoutePulsChannel)>(
             "Java_libRivex_PulsChannel_jniRoutePulsChannel");
         if (f != nullptr)
             f(jvm.env(), nullptr, 0, 2, s.jd(), o.jd(), 1, init.jd(), fin.jd(), 2, in.jd(), out.jd(), err.ji(),
               msg.j());
         return Outcome{err.i, joined({&s, &o, &init, &fin, &in, &out}), msg.text};
     },
     {{77}, {0, 100, 0, 10, 1, 2, 3, 4, 5, 6}, "m"}},
    {"jniRoutePulsReservoir", 6,
     [](Jvm& jvm) {
         // The same two-point table as the channel case, with a third series, st, among the
         // outputs. Six arrays are pinned; the starting storage of 50.0 is passed by value and is
         // not a pin.
         Array s = Array::doubles({0, 100}), o = Array::doubles({0, 10}), in = Array::doubles({3, 4}),
               out = Array::doubles({5, 6}), st = Array::doubles({7, 8}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_PulsReservoir_jniRoutePulsReservoir)>(
             "Java_libRivex_PulsReservoir_jniRoutePulsReservoir");
         if (f != nullptr)
             f(jvm.env(), nullptr, 0, 2, s.jd(), o.jd(), 50.0, 2, in.jd(), out.jd(), st.jd(), err.ji(), msg.j());
         return Outcome{err.i, joined({&s, &o, &in, &out, &st}), msg.text};
     },
     {{77}, {0, 100, 0, 10, 3, 4, 5, 6, 7, 8}, "m"}},
    // A negative area.
    {"jniReservoirCapacity", 4,
     [](Jvm& jvm) {
         // The refused value -2 sits inside an array, not among the plain arguments. It is also
         // part of the expected values, so it has to come back as it was.
         Array e = Array::doubles({0, 1}), a = Array::doubles({-2, 3}), c = Array::doubles({4, 5}),
               err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Util_jniReservoirCapacity)>("Java_libRivex_Util_jniReservoirCapacity");
         if (f != nullptr) f(jvm.env(), nullptr, 2, e.jd(), a.jd(), c.jd(), err.ji(), msg.j());
         return Outcome{err.i, joined({&e, &a, &c}), msg.text};
     },
     {{77}, {0, 1, -2, 3, 4, 5}, "m"}},
    // A data type it does not know; the type's bytes are taken before the arrays.
    {"jniIrregularToRegular", 5,
     [](Jvm& jvm) {
         // Since the string is taken first, even a failure of the first pin leaves it to be given
         // back; the check that stringsHeld is 0 covers that path.
         fakejni::String type{"bogus"};
         Array times = Array::ints({0, 60}), in = Array::doubles({1, 2}), out = Array::doubles({3, 4}),
               count = Array::ints({76}), err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_Util_jniIrregularToRegular)>(
             "Java_libRivex_Util_jniIrregularToRegular");
         if (f != nullptr)
             f(jvm.env(), nullptr, type.j(), 0, 2, times.ji(), in.jd(), 30, 0, 0, 2, count.ji(), out.jd(), err.ji(),
               msg.j());
         // times is an int input, so it joins the ints ahead of the two outputs: {0, 60} followed
         // by 76 and 77. It is copied first so that the insertion does not alter the array itself.
         std::vector<jint> ints = times.i;
         ints.insert(ints.end(), {count.i[0], err.i[0]});
         return Outcome{ints, joined({&in, &out}), msg.text};
     },
     {{0, 60, 76, 77}, {1, 2, 3, 4}, "m"}},
    // An interval of zero minutes; the shape's bytes are taken before the arrays.
    {"jniRouteKinematicWave", 16,
     [](Jvm& jvm) {
         fakejni::String shape{"TRAP"};
         // Fifteen double arrays and the error code make the 16 pins. The first five hold two
         // values each and the other ten hold one, which gives the expected run from 1 to 20.
         Array init = Array::doubles({1, 2}), fin = Array::doubles({3, 4}), in = Array::doubles({5, 6}),
               lat = Array::doubles({7, 8}), out = Array::doubles({9, 10}), loss = Array::doubles({11}),
               dtn = Array::doubles({12}), dx = Array::doubles({13}), peak = Array::doubles({14}),
               ttp = Array::doubles({15}), cel = Array::doubles({16}), iv = Array::doubles({17}),
               fv = Array::doubles({18}), inv = Array::doubles({19}), ov = Array::doubles({20}),
               err = Array::ints({77});
         Buffer msg{"m"};
         auto* f = bridge<decltype(Java_libRivex_RouteKinematicWave_jniRouteKinematicWave)>(
             "Java_libRivex_RouteKinematicWave_jniRouteKinematicWave");
         if (f != nullptr)
             f(jvm.env(), nullptr, 0, 1000.0, 0.001, 0.035, shape.j(), 5.0, 1.0, 1, 2, JNI_FALSE, init.jd(),
               fin.jd(), 2, in.jd(), lat.jd(), out.jd(), loss.jd(), dtn.jd(), dx.jd(), peak.jd(), ttp.jd(),
               cel.jd(), iv.jd(), fv.jd(), inv.jd(), ov.jd(), err.ji(), msg.j());
         return Outcome{err.i,
                        joined({&init, &fin, &in, &lat, &out, &loss, &dtn, &dx, &peak, &ttp, &cel, &iv, &fv, &inv,
                                &ov}),
                        msg.text};
     },
     {{77}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, "m"}},
};

// Walks every failure position of every case, since the arrays to be released differ with each
// position: none when the first pin fails, fifteen when the last of sixteen does.
TEST(BridgePinFailure, NothingIsHandedBackAndEveryPinIsReleased) {
    for (const BridgeCase& b : kBridges) {
        // Positions count from 1. A value of 0 means that no pin fails, as the baseflow test uses
        // it.
        for (int fail = 1; fail <= b.pins; ++fail) {
            SCOPED_TRACE(testing::Message() << b.name << ", pin " << fail << " of " << b.pins << " fails");
            // A new Jvm for each position, so the pin count, releases and recorded calls start
            // afresh and the exact comparisons below hold.
            Jvm jvm;
            jvm.failPin = fail;
            const Outcome o = b.call(jvm);
            EXPECT_EQ(o.ints, b.before.ints);
            EXPECT_EQ(o.doubles, b.before.doubles);
            EXPECT_EQ(o.appended, b.before.appended);
            EXPECT_EQ(jvm.pending, "java/lang/OutOfMemoryError");
            // The refused attempt is counted too. With fail at 3, two pins are granted and the
            // third is refused; a count of 4 would mean that the bridge went on pinning with an
            // exception pending.
            EXPECT_EQ(jvm.pins, fail);
            EXPECT_EQ(jvm.outstanding, 0);
            EXPECT_EQ(jvm.stringsHeld, 0);
            // Only the granted pins are released: fail at 3 gives two releases, fail at 1 gives
            // none. Together with outstanding being 0 this rules out both a forgotten release and
            // one made for the refused pin.
            ASSERT_EQ(jvm.releases.size(), static_cast<std::size_t>(fail - 1));
            for (const auto& r : jvm.releases) EXPECT_EQ(r.second, 0);
            // Handing a message back goes through a Java append call, which is recorded here, so
            // an empty list shows that no such call was made while the exception was pending.
            EXPECT_TRUE(jvm.calls.empty());
        }
    }
}

// The counterpart that gives the test above its meaning: if a call left no trace even when it
// succeeded, unchanged arrays after a failed pin would prove nothing.
TEST(BridgePinFailure, WithEveryPinGrantedTheRoutineReportsThroughTheSameArrays) {
    // The same calls with no failing pin: the rejection reaches the caller, so the cases above
    // would have shown it had the routine run.
    for (const BridgeCase& b : kBridges) {
        SCOPED_TRACE(b.name);
        Jvm jvm;
        const Outcome o = b.call(jvm);
        EXPECT_TRUE(jvm.pending.empty()) << jvm.pending;
        // Ties the table to the bridges: a bridge that gains or loses an array fails here until
        // its row is brought up to date.
        EXPECT_EQ(jvm.pins, b.pins);
        EXPECT_EQ(jvm.outstanding, 0);
        EXPECT_EQ(jvm.stringsHeld, 0);
        // One changed int is enough, as the vectors are compared whole. The doubles are not
        // compared here, so a rejection need not alter them.
        EXPECT_NE(o.ints, b.before.ints);
        EXPECT_NE(o.appended, b.before.appended);
        // Stops this test if the number of calls is wrong, because the next line reads the first
        // element.
        ASSERT_EQ(jvm.calls.size(), 1u);
        // The JNI signature says that append takes a String and returns the StringBuffer. The
        // message therefore arrives in a single append, not piece by piece.
        EXPECT_EQ(jvm.calls[0], "append(Ljava/lang/String;)Ljava/lang/StringBuffer;");
    }
}

// This bridge could not be a row of the table, as the test with every pin granted expects a
// changed int and appended text, and it has neither. Both the failing and the successful runs are
// therefore checked here.
TEST(BridgePinFailure, BaseflowWritesNothingWhenAPinFails) {
    // The baseflow bridge has no error code or message: a pin failure leaves every array as it
    // was, where the routine would have written the final baseflow and both series.
    auto* f = bridge<decltype(Java_libRivex_BaseflowRecession_jniBaseflowQev1)>(
        "Java_libRivex_BaseflowRecession_jniBaseflowQev1");
    // Ends the test at once if the symbol is missing, since f is called below without a further
    // check.
    ASSERT_NE(f, nullptr);
    // The round with 0 is the successful run that shows the routine does write; rounds 1 to 5 fail
    // each of the five arrays in turn.
    for (int fail = 0; fail <= 5; ++fail) {
        SCOPED_TRACE(testing::Message() << "pin " << fail << " of 5 fails");
        Jvm jvm;
        jvm.failPin = fail;
        Array fin = Array::doubles({1}), peak = Array::doubles({2}), direct = Array::doubles({3, 4}),
              base = Array::doubles({5, 6}), total = Array::doubles({7, 8});
        f(jvm.env(), nullptr, 60, 1.05, 10.0, fin.jd(), 0.0, peak.jd(), 0.0, 2, direct.jd(), base.jd(), total.jd());
        // Checked before the rounds part ways, because the pins must be released after success as
        // well as after failure.
        EXPECT_EQ(jvm.outstanding, 0);
        if (fail == 0) {
            EXPECT_TRUE(jvm.pending.empty());
            // The first baseflow value is the 10.0 passed as the starting baseflow, in place of
            // the mark 5.
            EXPECT_EQ(base.d[0], 10.0);
            // Direct runoff of 3 plus baseflow of 10 gives 13. Both are whole numbers that a
            // double holds exactly, so an exact comparison is sound.
            EXPECT_EQ(total.d[0], 13.0);
            continue;
        }
        EXPECT_EQ(jvm.pending, "java/lang/OutOfMemoryError");
        EXPECT_EQ(jvm.pins, fail);
        EXPECT_EQ(fin.d, (std::vector<jdouble>{1}));
        EXPECT_EQ(peak.d, (std::vector<jdouble>{2}));
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma between 3 and 4 would otherwise split the macro's argument.
        EXPECT_EQ(direct.d, (std::vector<jdouble>{3, 4}));
        EXPECT_EQ(base.d, (std::vector<jdouble>{5, 6}));
        // The total still holds its marks 7 and 8, not the 13 that the successful round finds in
        // its first element.
        EXPECT_EQ(total.d, (std::vector<jdouble>{7, 8}));
    }
}

}  // namespace
