// Reservoir capacity by the conic formula, against the volume of a cone and of a prism, and
// storage by continuity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ReservoirCapacity.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

// Counts default to the series' length.
constexpr int kWhole = -2147483647 - 1;

struct Capacity {
    std::vector<double> capacity;
    int code = -12345;
    MessageBuffer msg;
};

Capacity capacity(const std::vector<double>& elevation, const std::vector<double>& area, int n = kWhole,
                  std::size_t size = 0) {
    Capacity c;
    c.capacity.assign(size > 0 ? size : elevation.size(), 4242.0);
    reservoircapacity(n == kWhole ? static_cast<int>(elevation.size()) : n, in(elevation), in(area), out(c.capacity),
                      c.code, c.msg.text());
    return c;
}

TEST(ReservoirCapacity, ConeHoldsAThirdOfItsCylinder) {
    // A conical basin: area pi (r h)^2 at height h above its point. The frustum formula is
    // exact for every slice, so the capacity at height h is pi r^2 h^3 / 3.
    const double pi = 3.14159265358979323846, r = 40.0;
    std::vector<double> e, a;
    for (int i = 0; i <= 6; ++i) {
        e.push_back(250.0 + 1.5 * i);
        a.push_back(pi * (r * 1.5 * i) * (r * 1.5 * i));
    }
    const Capacity c = capacity(e, a);
    ASSERT_EQ(c.code, 0);
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double h = e[i] - 250.0;
        EXPECT_NEAR(c.capacity[i], pi * r * r * h * h * h / 3.0, 1e-9 * (1.0 + c.capacity[i])) << i + 1;
    }
}

TEST(ReservoirCapacity, EqualAreasArePrisms) {
    const Capacity c = capacity({10, 12, 15}, {500, 500, 500});
    ASSERT_EQ(c.code, 0);
    EXPECT_EQ(c.capacity, (std::vector<double>{0.0, 1000.0, 2500.0}));
}

TEST(ReservoirCapacity, RepeatedElevationRepeatsTheCapacity) {
    // The next rising row integrates from the repeated row, with that row's area.
    const Capacity c = capacity({0, 1, 1, 2}, {0, 3, 12, 12});
    ASSERT_EQ(c.code, 0);
    EXPECT_NEAR(c.capacity[1], 1.0, 1e-12);
    EXPECT_EQ(c.capacity[2], c.capacity[1]);
    EXPECT_NEAR(c.capacity[3], 1.0 + 12.0, 1e-12);
}

TEST(ReservoirCapacity, NegativeAreas) {
    const Capacity first = capacity({0, 1, 2}, {-5, 10, 20});
    EXPECT_EQ(first.code, packed(32, 11, 4));
    EXPECT_TRUE(first.msg.holds("Reservoir area is negative: -5.")) << first.msg.trimmed();
    EXPECT_EQ(first.capacity, (std::vector<double>{0.0, U, U}));

    const Capacity later = capacity({0, 1, 2, 3}, {0, 30, -8, 40});
    EXPECT_EQ(later.code, packed(32, 11, 4));
    EXPECT_TRUE(later.msg.holds("Reservoir area is negative: -8.")) << later.msg.trimmed();
    EXPECT_NEAR(later.capacity[1], 10.0, 1e-12);
    EXPECT_EQ(later.capacity[2], U);
    EXPECT_EQ(later.capacity[3], U);

    // A negative area on a row that does not rise is found too; that row repeats the
    // capacity below it, and the rows above, which would integrate from it, are undefined
    // rather than the square root of a negative product.
    const Capacity flat = capacity({0, 1, 1, 2}, {0, 30, -8, 40});
    EXPECT_EQ(flat.code, packed(32, 11, 4));
    EXPECT_TRUE(flat.msg.holds("Reservoir area is negative: -8.")) << flat.msg.trimmed();
    EXPECT_EQ(flat.capacity[2], flat.capacity[1]);
    EXPECT_EQ(flat.capacity[3], U);

}

TEST(ReservoirCapacity, ValuesThatAreNotFinite) {
    // Refused with a message that names the value, the capacities from that row on undefined
    // (a row that does not rise repeats the one below it), the rows below it kept.
    struct Case {
        const char* what;
        std::vector<double> elevation, area;
        int error;
        const char* message;
        std::vector<double> capacity;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"NaN area", {0, 1, 2}, {0, 3, kNaN}, 13, "Reservoir area is not finite: NaN", {0.0, 1.0, U}},
        {"infinite area", {0, 1, 2, 3}, {0, 3, inf, 3}, 13, "Reservoir area is not finite: Infinity",
         {0.0, 1.0, U, U}},
        {"NaN first area", {0, 1}, {kNaN, 3}, 13, "Reservoir area is not finite: NaN", {0.0, U}},
        {"NaN elevation", {0, 1, kNaN, 3}, {0, 3, 3, 3}, 12, "Reservoir elevation is not finite: NaN",
         {0.0, 1.0, U, U}},
        {"infinite elevation", {0, 1, inf}, {0, 3, 3}, 12, "Reservoir elevation is not finite: Infinity",
         {0.0, 1.0, U}},
        {"NaN first elevation", {kNaN, 1, 2}, {0, 3, 3}, 12, "Reservoir elevation is not finite: NaN", {0.0, U, U}},
        // The last fault found is the one reported.
        {"negative area, then NaN elevation", {0, 1, kNaN}, {0, -3, 3}, 12, "Reservoir elevation is not finite: NaN",
         {0.0, U, U}},
        {"NaN elevation, then negative area", {0, kNaN, 2}, {0, 3, -1}, 11, "Reservoir area is negative: -1.",
         {0.0, U, U}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Capacity r = capacity(c.elevation, c.area);
        EXPECT_EQ(r.code, packed(32, c.error, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        ASSERT_EQ(r.capacity.size(), c.capacity.size());
        for (std::size_t i = 0; i < c.capacity.size(); ++i) EXPECT_NEAR(r.capacity[i], c.capacity[i], 1e-12) << i + 1;
    }
}

TEST(ReservoirCapacity, OneRowAndNone) {
    const Capacity one = capacity({5}, {100});
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.capacity, (std::vector<double>{0.0}));
    EXPECT_EQ(capacity({5}, {-1}).code, packed(32, 11, 4));
    for (const int n : {0, -2}) {
        const Capacity none = capacity({5}, {100}, n);
        EXPECT_EQ(none.code, 0);
        EXPECT_EQ(none.capacity, (std::vector<double>{4242.0}));
    }
}

std::vector<double> continuity(int interval, double initial, const std::vector<double>& inflow,
                               const std::vector<double>& outflow, int n = kWhole) {
    std::vector<double> s(inflow.size() > 0 ? inflow.size() : 1, 4242.0);
    const int count = n == kWhole ? static_cast<int>(inflow.size()) : n;
    inflowoutflowtostorage(interval, initial, count, in(inflow), in(outflow), out(s));
    return s;
}

TEST(InflowOutflowToStorage, StorageByContinuity) {
    // Half an hour's step: storage changes by 1800 s times the mean inflow less the mean outflow.
    EXPECT_EQ(continuity(30, 100.0, {10, 30, 20}, {0, 10, 20}),
              (std::vector<double>{100.0, 100.0 + 900.0 * 30.0, 100.0 + 900.0 * 30.0 + 900.0 * 20.0}));
    EXPECT_EQ(continuity(60, 5e4, {7, 7, 7, 7}, {7, 7, 7, 7}), (std::vector<double>(4, 5e4)));
}

TEST(InflowOutflowToStorage, UndefinedValuesEndTheSeries) {
    EXPECT_EQ(continuity(60, 0.0, {1, 1, 1, 1}, {0, 0, U, 0}), (std::vector<double>{0.0, 3600.0, U, U}));
    EXPECT_EQ(continuity(60, 0.0, {U, 1, 1}, {0, 0, 0}), (std::vector<double>{0.0, U, U}));
    EXPECT_EQ(continuity(60, U, {1, 1, 1}, {0, 0, 0}), (std::vector<double>{U, U, U}));
    EXPECT_EQ(continuity(60, 3.0, {1, 1}, {0, 0}, 0), (std::vector<double>{4242.0, 4242.0}));
}

}  // namespace
