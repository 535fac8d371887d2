// Modified Puls routing: a linear reservoir (storage = K x outflow) against Muskingum with
// x = 0, which is the same recursion, continuity of the reservoir, and the table failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RouteMuskingum.h"
#include "RoutePuls.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

// Output arrays are filled with this value before a call, so an element that still holds it
// afterwards was not given a result. It differs from U, which the routines write for undefined
// results.
constexpr double kSentinel = 4242.0;
// The count of flows defaults to the series' length.
constexpr int kWhole = -2147483647 - 1;

// The columns are parallel: row i of each describes the same state. The row count passed to the
// routines is storage.size(), so outflow must be as long. Elevation goes to the loss routine alone
// and may stay empty for the other two.
struct Table {
    std::vector<double> storage, outflow, elevation;
};

// Storage = k x outflow (k in seconds) up to an outflow of `top`.
Table linear(double k, double top = 1000.0, int rows = 11) {
    // With k = 3600 and the defaults, the outflows run 0, 100, ... 1000 and the storages 0 to
    // 3.6e6. Needs at least two rows, because rows - 1 is the divisor.
    Table t;
    for (int i = 0; i < rows; ++i) {
        const double o = top * i / (rows - 1);
        t.outflow.push_back(o);
        t.storage.push_back(k * o);
        // Gives a depth of sqrt(outflow) above 100, the invert the loss tests pass: an outflow of
        // 100 stands 10 deep, and zero outflow has zero depth.
        t.elevation.push_back(100.0 + std::sqrt(o));
    }
    return t;
}

std::vector<double> storm(std::size_t length, double base = 10.0, double peak = 310.0) {
    // A triangular flood on a constant base: up to the peak at index 6, back to base at index 18.
    // The defaults give 10, 60, 110, ... 310, then fall by 25 a step. A short series is cut off
    // before that, so storm(5) ends at 210.
    std::vector<double> q(length, base);
    for (std::size_t i = 0; i <= 18 && i < length; ++i)
        q[i] = base + (peak - base) * (i <= 6 ? i / 6.0 : (18.0 - static_cast<double>(i)) / 12.0);
    return q;
}

// Collects what one call returns. The channel wrappers fill final, one value per subreach, and the
// reservoir wrapper fills storage, one value per flow. The odd starting code makes a call that
// never sets it fail the comparisons with 0 or a packed code.
struct Routed {
    std::vector<double> outflow, final, storage;
    int code = -12345;
    MessageBuffer msg;
};

Routed channel(int interval, const Table& t, int reaches, const std::vector<double>& initial,
               const std::vector<double>& inflow, int flows = kWhole) {
    Routed r;
    r.outflow.assign(inflow.size(), kSentinel);
    // The size is clamped because a negative count would turn into a huge unsigned one. The
    // routine itself still receives reaches as given, so the tests can pass -2.
    r.final.assign(static_cast<std::size_t>(std::max(reaches, 0)), kSentinel);
    // kWhole is the smallest int, which leaves 0 and -1 free to be passed on as real flow counts.
    routepulschannel(interval, static_cast<int>(t.storage.size()), in(t.storage), in(t.outflow), reaches,
                     in(initial), out(r.final), flows == kWhole ? static_cast<int>(inflow.size()) : flows, in(inflow),
                     out(r.outflow), r.code, r.msg.text());
    return r;
}

Routed channelwithloss(int interval, const Table& t, double invert, double rate, int reaches,
                       const std::vector<double>& initial, const std::vector<double>& inflow) {
    // Same arrangement as channel(), plus the elevation column, the invert and the percolation
    // rate. The elevation column needs a row for each storage. The flow count is always the whole
    // series.
    Routed r;
    r.outflow.assign(inflow.size(), kSentinel);
    r.final.assign(static_cast<std::size_t>(std::max(reaches, 0)), kSentinel);
    routepulschannelwithloss(interval, static_cast<int>(t.storage.size()), in(t.storage), in(t.outflow),
                             in(t.elevation), invert, rate, reaches, in(initial), out(r.final),
                             static_cast<int>(inflow.size()), in(inflow), out(r.outflow), r.code, r.msg.text());
    return r;
}

Routed reservoir(int interval, const Table& t, double initialstorage, const std::vector<double>& inflow,
                 int flows = kWhole) {
    // The starting state here is a storage, not an outflow: for a linear table, pass k times the
    // outflow wanted at the start.
    Routed r;
    r.outflow.assign(inflow.size(), kSentinel);
    r.storage.assign(inflow.size(), kSentinel);
    routepulsreservoir(interval, static_cast<int>(t.storage.size()), in(t.storage), in(t.outflow), initialstorage,
                       flows == kWhole ? static_cast<int>(inflow.size()) : flows, in(inflow), out(r.outflow),
                       out(r.storage), r.code, r.msg.text());
    return r;
}

std::vector<double> muskingum(int interval, double khours, int reaches, const std::vector<double>& initial,
                              const std::vector<double>& inflow) {
    // The reference solution. K is in hours here but in seconds in linear(), so 3.0 here pairs
    // with 3.0 * 3600.0 there. The 0.0 after khours is the x of the recursion.
    std::vector<double> o(inflow.size()), fin(static_cast<std::size_t>(reaches));
    int code = 0;
    MessageBuffer msg;
    routemuskingum(interval, khours, 0.0, reaches, in(initial), out(fin), static_cast<int>(inflow.size()), in(inflow),
                   out(o), code, msg.text());
    EXPECT_EQ(code, 0);
    return o;
}

TEST(RoutePulsChannel, LinearStorageIsMuskingumWithoutWedge) {
    // S = K O makes S/dt + O/2 linear in O, and the storage-indication step becomes
    // O2 (2K + dt) = O1 (2K - dt) + dt (I1 + I2): Muskingum's recursion with x = 0.
    const std::vector<double> inflow = storm(60);
    for (const int reaches : {1, 3}) {
        SCOPED_TRACE(reaches);
        const std::vector<double> initial(static_cast<std::size_t>(reaches), 10.0);
        // With K = 3 h and dt = 1 h the recursion is 7 O2 = 5 O1 + (I1 + I2). For the first step
        // of one subreach, O1 = 10 and inflows of 10 and 60 give O2 = 120 / 7 = 17.14. The table
        // reaches 1000, well over the peak of 310, so the routing stays inside it.
        const Routed r = channel(60, linear(3.0 * 3600.0), reaches, initial, inflow);
        ASSERT_EQ(r.code, 0) << r.msg.trimmed();
        const std::vector<double> want = muskingum(60, 3.0, reaches, initial, inflow);
        for (std::size_t i = 0; i < inflow.size(); ++i) EXPECT_NEAR(r.outflow[i], want[i], 1e-9 * want[i]) << i + 1;
        EXPECT_EQ(r.final.back(), r.outflow.back());
    }
}

TEST(RoutePulsReservoir, LinearReservoirIsMuskingumWithoutWedge) {
    const std::vector<double> inflow = storm(60);
    const double k = 2.0 * 3600.0;
    // A start of k * 10 is the storage at an outflow of 10, which matches the reference's initial
    // {10.0}. Both must begin from the same state, or the early values would differ.
    const Routed r = reservoir(30, linear(k), k * 10.0, inflow);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    const std::vector<double> want = muskingum(30, 2.0, 1, {10.0}, inflow);
    for (std::size_t i = 0; i < inflow.size(); ++i) {
        EXPECT_NEAR(r.outflow[i], want[i], 1e-9 * want[i]) << i + 1;
        EXPECT_NEAR(r.storage[i], k * r.outflow[i], 1e-9 * r.storage[i]) << i + 1;
    }
    EXPECT_EQ(r.storage[0], k * 10.0);
}

TEST(RoutePulsReservoir, StorageChangesByInflowLessOutflow) {
    // A curved table: storage rises with outflow to the power 0.6. Every step keeps
    // S2 - S1 = dt ((I1 + I2) / 2 - (O1 + O2) / 2).
    Table t;
    for (int i = 0; i <= 40; ++i) {
        const double o = 25.0 * i;
        t.outflow.push_back(o);
        t.storage.push_back(3.0e5 * std::pow(o, 0.6));
    }
    const std::vector<double> inflow = storm(80, 5.0, 600.0);
    // The balance is checked from the returned storages and outflows, so it does not depend on
    // which outflow the table gives for this initial storage.
    const Routed r = reservoir(60, t, 3.0e5 * std::pow(5.0, 0.6), inflow);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    // Starts at 1 because the first value is the initial state, with no step before it. The 3600
    // is the 60-minute interval in seconds. The tolerance scales with storage, since the
    // difference of two large storages loses digits.
    for (std::size_t i = 1; i < inflow.size(); ++i) {
        const double change = 3600.0 * (0.5 * (inflow[i] + inflow[i - 1]) - 0.5 * (r.outflow[i] + r.outflow[i - 1]));
        EXPECT_NEAR(r.storage[i] - r.storage[i - 1], change, 1e-6 * r.storage[i]) << i + 1;
    }
    // A reservoir releasing by its storage flattens the flood, so its outflow must peak below the
    // inflow's 600.
    EXPECT_LT(*std::max_element(r.outflow.begin(), r.outflow.end()), 600.0);
}

TEST(RoutePulsChannel, NoSubreachPassesTheInflow) {
    const std::vector<double> inflow = storm(20);
    for (const int reaches : {0, -2}) {
        // With no subreach there is no initial outflow to give, hence the empty list, and the
        // inflow must come back exactly.
        const Routed r = channel(60, linear(3600.0), reaches, {}, inflow);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.outflow, inflow);
    }
}

TEST(RoutePulsChannel, SingleValueIsTheLastSubreachsInitialOutflow) {
    // One flow makes no step, so the inflow of 100 has no effect: the result is the initial state,
    // and final repeats the initial outflows.
    const Routed r = channel(60, linear(3600.0), 3, {4.0, 5.0, 6.0}, {100.0});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow, (std::vector<double>{6.0}));
    EXPECT_EQ(r.final, (std::vector<double>{4.0, 5.0, 6.0}));
    const Routed s = reservoir(60, linear(3600.0), 3600.0 * 7.0, {100.0});
    EXPECT_EQ(s.code, 0);
    EXPECT_NEAR(s.outflow[0], 7.0, 1e-12);
    EXPECT_EQ(s.storage[0], 3600.0 * 7.0);
}

TEST(RoutePulsChannel, StorageIndicationAboveTheTable) {
    // A table that ends at an outflow of 100 (a storage indication of 150): the storm's
    // storage indication runs off its top.
    const std::vector<double> inflow = storm(30);
    // With K = dt the indication S/dt + O/2 is 1.5 O, and each step adds the mean inflow less O.
    // From O = 10 it goes 15, 40, 98.3, then 167.8, past the table's 150. The first three outflows
    // are therefore defined and the fourth fails.
    const Routed r = channel(60, linear(3600.0, 100.0), 1, {10.0}, inflow);
    EXPECT_EQ(r.code, packed(17, 12, 4));
    const std::string m = r.msg.trimmed();
    EXPECT_EQ(m.rfind("Error in Storage-Outflow interpolation.\nIndependent variable,", 0), 0u) << m;
    EXPECT_NE(m.find(", is above maximum table value, 150."), std::string::npos) << m;
    // From the failing step to the end of the series the outflow is undefined; values routed
    // before it are kept.
    const auto first = std::find(r.outflow.begin(), r.outflow.end(), U);
    ASSERT_NE(first, r.outflow.end());
    EXPECT_TRUE(std::all_of(first, r.outflow.end(), [](double q) { return q == U; }));
    EXPECT_GT(first - r.outflow.begin(), 1);

    // The reservoir starts at 36000 = 3600 x 10, the same state as the channel. The first number
    // of the packed code tells the routines apart: 17 channel, 18 channel with loss, 19 reservoir.
    const Routed s = reservoir(60, linear(3600.0, 100.0), 36000.0, inflow);
    EXPECT_EQ(s.code, packed(19, 12, 4));
    const auto sfirst = std::find(s.outflow.begin(), s.outflow.end(), U);
    ASSERT_NE(sfirst, s.outflow.end());
    EXPECT_EQ(s.storage[static_cast<std::size_t>(sfirst - s.outflow.begin())], U);
}

TEST(RoutePulsChannel, UndefinedInflowStopsTheSubreaches) {
    std::vector<double> inflow = storm(30);
    // A step uses the inflow at both its ends, so the gap at index 5 spoils the step that arrives
    // there, and later steps have no outflow to start from. It is not an error: the code stays 0,
    // but final is undefined for both subreaches.
    inflow[5] = U;
    const Routed r = channel(60, linear(3600.0), 2, {10.0, 10.0}, inflow);
    EXPECT_EQ(r.code, 0);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(r.outflow[i], U) << i + 1;
    for (std::size_t i = 5; i < inflow.size(); ++i) EXPECT_EQ(r.outflow[i], U) << i + 1;
    EXPECT_EQ(r.final, (std::vector<double>{U, U}));

    const Routed s = reservoir(60, linear(3600.0), 36000.0, inflow);
    for (std::size_t i = 5; i < inflow.size(); ++i) {
        EXPECT_EQ(s.outflow[i], U) << i + 1;
        EXPECT_EQ(s.storage[i], U) << i + 1;
    }
}

TEST(RoutePulsChannel, StorageIndicationAndOutflowHeldAtZero) {
    // Very little storage for the outflow: S/dt + O/2 falls below O, so the step would take
    // the storage indication below zero.
    Table t{{0.0, 10.0, 20.0}, {0.0, 100.0, 200.0}, {}};
    // An outflow of 150 stores 15, so the indication is 15 / 3600 + 75 = 75.004. Taking off 150
    // with no inflow would leave about -75; it is held at zero, which the table maps to zero
    // outflow.
    const Routed r = channel(60, t, 1, {150.0}, std::vector<double>(6, 0.0));
    EXPECT_EQ(r.code, 0);
    for (std::size_t i = 1; i < r.outflow.size(); ++i) EXPECT_EQ(r.outflow[i], 0.0) << i + 1;
}

TEST(RoutePuls, IntervalMustBePositive) {
    const std::vector<double> inflow = storm(5);
    for (const int interval : {0, -60}) {
        SCOPED_TRACE(interval);
        const std::string message = "Invalid time interval for modified Puls routing: " + std::to_string(interval);
        const Routed c = channel(interval, linear(3600.0), 2, {10.0, 10.0}, inflow);
        EXPECT_EQ(c.code, packed(17, 13, 4));
        EXPECT_TRUE(c.msg.holds(message)) << c.msg.trimmed();
        // A refused call still writes its outputs: they hold U, not the fill value, so a caller
        // cannot mistake old contents for results.
        EXPECT_EQ(c.outflow, std::vector<double>(5, U));
        EXPECT_EQ(c.final, (std::vector<double>{U, U}));

        const Routed l = channelwithloss(interval, linear(3600.0), 100.0, 1e-6, 1, {10.0}, inflow);
        EXPECT_EQ(l.code, packed(18, 14, 4));
        EXPECT_TRUE(l.msg.holds(message)) << l.msg.trimmed();
        EXPECT_EQ(l.outflow, std::vector<double>(5, U));

        const Routed s = reservoir(interval, linear(3600.0), 100.0, inflow);
        EXPECT_EQ(s.code, packed(19, 13, 4));
        EXPECT_TRUE(s.msg.holds(message)) << s.msg.trimmed();
        EXPECT_EQ(s.outflow, std::vector<double>(5, U));
        EXPECT_EQ(s.storage, std::vector<double>(5, U));
    }
}

TEST(RoutePuls, EmptySeriesWritesNothing) {
    const std::vector<double> one{kSentinel};
    for (const int flows : {0, -1}) {
        // The series has one slot so that a stray write would have somewhere to land, while the
        // count passed is 0 or -1. Final still receives the initial outflows, as the state after
        // no steps.
        const Routed c = channel(60, linear(3600.0), 2, {4.0, 5.0}, one, flows);
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.outflow, one);
        EXPECT_EQ(c.final, (std::vector<double>{4.0, 5.0}));
        const Routed s = reservoir(60, linear(3600.0), 100.0, one, flows);
        EXPECT_EQ(s.code, 0);
        EXPECT_EQ(s.outflow, one);
        EXPECT_EQ(s.storage, one);
    }
}

TEST(RoutePulsChannelWithLoss, NoPercolationIsThePlainRouting) {
    const std::vector<double> inflow = storm(40);
    const Table t = linear(2.0 * 3600.0);
    const Routed plain = channel(60, t, 2, {10.0, 10.0}, inflow);
    const Routed loss = channelwithloss(60, t, 100.0, 0.0, 2, {10.0, 10.0}, inflow);
    EXPECT_EQ(loss.code, 0);
    // Exact equality, not a tolerance: a zero rate must leave the arithmetic of the plain routing
    // unchanged.
    EXPECT_EQ(loss.outflow, plain.outflow);
    EXPECT_EQ(loss.final, plain.final);
}

TEST(RoutePulsChannelWithLoss, PercolationTakesWaterThroughTheWettedSurface) {
    // The loss of a step is rate x storage / depth: the routed volume falls short of the
    // lossless one by about the sum of those losses.
    const std::vector<double> inflow = storm(60);
    const Table t = linear(2.0 * 3600.0);
    const Routed plain = channel(60, t, 1, {10.0}, inflow);
    // At an outflow of 100 the storage is 720000 and the depth 10, so a rate of 1e-5 takes 0.72,
    // under one percent of the flow.
    const Routed loss = channelwithloss(60, t, 100.0, 1e-5, 1, {10.0}, inflow);
    ASSERT_EQ(loss.code, 0) << loss.msg.trimmed();
    double plainvolume = 0.0, lossvolume = 0.0;
    // Sums of flows stand in for volumes, as the common interval cancels in the comparison. The
    // first value is skipped because it is the given initial outflow in both runs.
    for (std::size_t i = 1; i < inflow.size(); ++i) {
        plainvolume += plain.outflow[i];
        lossvolume += loss.outflow[i];
    }
    // The bounds are loose on purpose: the loss must exceed 0.1 percent of the volume, so it is
    // more than rounding, yet leave over half of it.
    EXPECT_LT(lossvolume, 0.999 * plainvolume);
    EXPECT_GT(lossvolume, 0.5 * plainvolume);
}

}  // namespace
