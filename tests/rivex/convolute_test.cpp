// Convolution of excess with a unit graph: the worked block, one unit of excess giving back the
// graph, superposition across blocks, mass, undefined values and the refused counts.
#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "Unitgraph.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

struct Block {
    std::vector<double> q;
    std::vector<double> residual;
    int code = -12345;
    MessageBuffer msg;
};

Block convolve(const std::vector<double>& u, const std::vector<double>& r0, const std::vector<double>& x,
               int capacity = -1) {
    Block b;
    const int nx = static_cast<int>(x.size());
    if (capacity < 0) capacity = nx + 1;
    b.q.assign(static_cast<std::size_t>(capacity), 4242.0);
    b.residual.assign(u.size(), 4242.0);
    convoluteunitgraph2(static_cast<int>(u.size()), in(u), in(r0), out(b.residual), nx, in(x), capacity, out(b.q),
                        b.code, b.msg.text());
    return b;
}

const std::vector<double> kGraph{0.0, 1.2, 4.5, 6.0, 3.1, 1.4, 0.6, 0.2};

TEST(ConvoluteUnitgraph2, WorkedBlock) {
    const Block b = convolve({0.0, 0.6, 0.4}, {0.0, 0.0, 0.0}, {10.0, 5.0});
    EXPECT_EQ(b.code, 0);
    EXPECT_EQ(b.q, (std::vector<double>{0.0, 6.0, 7.0}));
    EXPECT_EQ(b.residual, (std::vector<double>{7.0, 2.0, 0.0}));
}

TEST(ConvoluteUnitgraph2, OneUnitOfExcessGivesTheGraph) {
    // One millimetre in the first interval: the block's runoff and then its residual trace the
    // graph after time 0, and nothing is left after it.
    const std::vector<double> zero(kGraph.size(), 0.0);
    const Block b = convolve(kGraph, zero, {1.0});
    ASSERT_EQ(b.code, 0);
    std::vector<double> traced{b.q[0]};
    traced.insert(traced.end(), b.residual.begin(), b.residual.end());
    EXPECT_EQ(traced, (std::vector<double>{0.0, 1.2, 4.5, 6.0, 3.1, 1.4, 0.6, 0.2, 0.0}));
    EXPECT_EQ(b.q[1], b.residual[0]);
}

TEST(ConvoluteUnitgraph2, BlocksAddUpToOneConvolution) {
    // A storm convolved at once equals the same storm in three blocks, each block starting from
    // the residual of the one before.
    const std::vector<double> storm{0.5, 2.0, 7.5, 12.0, 4.0, 0.0, 0.0, 3.0, 9.0, 1.0, 0.25, 0.0, 0.0};
    const std::vector<double> zero(kGraph.size(), 0.0);
    const Block whole = convolve(kGraph, zero, storm);
    ASSERT_EQ(whole.code, 0);

    std::vector<double> pieced{0.0};
    std::vector<double> carried = zero;
    std::size_t start = 0;
    for (const std::size_t length : {std::size_t{2}, std::size_t{7}, std::size_t{4}}) {
        const std::vector<double> part(storm.begin() + static_cast<long>(start),
                                       storm.begin() + static_cast<long>(start + length));
        const Block b = convolve(kGraph, carried, part);
        ASSERT_EQ(b.code, 0);
        EXPECT_EQ(b.q[0], pieced.back());
        pieced.insert(pieced.end(), b.q.begin() + 1, b.q.end());
        carried = b.residual;
        start += length;
    }
    ASSERT_EQ(pieced.size(), whole.q.size());
    for (std::size_t i = 0; i < pieced.size(); ++i) EXPECT_NEAR(pieced[i], whole.q[i], 1e-12) << i + 1;
    for (std::size_t r = 0; r < carried.size(); ++r) EXPECT_NEAR(carried[r], whole.residual[r], 1e-12) << r + 1;

    // Mass: the runoff of the block and all it leaves is the excess times the graph's volume.
    const double volume = std::accumulate(kGraph.begin() + 1, kGraph.end(), 0.0);
    const double total = std::accumulate(storm.begin(), storm.end(), 0.0);
    const double runoff = std::accumulate(whole.q.begin() + 1, whole.q.end(), 0.0) +
                          std::accumulate(whole.residual.begin() + 1, whole.residual.end(), 0.0);
    EXPECT_NEAR(runoff, total * volume, 1e-10);
}

TEST(ConvoluteUnitgraph2, NoExcessPassesTheInitialRunoff) {
    const std::vector<double> r0{3.0, 2.0, 1.0};
    const Block b = convolve({0.0, 0.6, 0.4}, r0, {}, 1);
    EXPECT_EQ(b.code, 0);
    EXPECT_EQ(b.q, (std::vector<double>{3.0}));
    EXPECT_EQ(b.residual, r0);
}

TEST(ConvoluteUnitgraph2, UndefinedValuesReachOnlyWhatTheyTouch) {
    // Graph of three ordinates: excess l reaches points l + 1 and l + 2.
    const std::vector<double> u{0.0, 0.6, 0.4};
    const Block b = convolve(u, {0.0, 0.0, 0.0}, {10.0, U, 5.0, 2.0});
    EXPECT_EQ(b.code, 0);
    EXPECT_EQ(b.q, (std::vector<double>{0.0, 6.0, U, U, 0.4 * 5.0 + 0.6 * 2.0}));
    EXPECT_EQ(b.residual, (std::vector<double>{0.6 * 2.0 + 0.4 * 5.0, 0.8, 0.0}));

    // An undefined ordinate acts like undefined excess wherever it is used; u(1) never is.
    const Block g = convolve({U, 0.6, U}, {0.0, 0.0, 0.0}, {10.0, 5.0});
    EXPECT_EQ(g.q, (std::vector<double>{0.0, 6.0, U}));
    EXPECT_EQ(g.residual, (std::vector<double>{U, U, 0.0}));

    // Undefined initial runoff: that point, and only that one.
    const Block r = convolve(u, {0.0, U, 0.0}, {10.0, 5.0});
    EXPECT_EQ(r.q, (std::vector<double>{0.0, U, 7.0}));
}

TEST(ConvoluteUnitgraph2, Errors) {
    struct Case {
        const char* what;
        int nu, nx, capacity;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"runoff array one short", 3, 2, 2, packed(39, 11, 4), "Programmer Error: Runoff array is too small"},
        {"negative excess count", 3, -1, 5, packed(39, 12, 4), "Number of excess values is negative: -1"},
        {"no unit graph", 0, 2, 5, packed(39, 13, 4), "Unit hydrograph has no ordinates: 0"},
        {"negative unit graph count", -4, 2, 5, packed(39, 13, 4), "Unit hydrograph has no ordinates: -4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> u{0.0, 0.6, 0.4}, x{10.0, 5.0};
        std::vector<double> q(static_cast<std::size_t>(c.capacity), 4242.0), res(3, 4242.0);
        int code = -1;
        MessageBuffer msg;
        convoluteunitgraph2(c.nu, in(u), in(u), out(res), c.nx, in(x), c.capacity, out(q), code, msg.text());
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(msg.holds(c.message)) << msg.trimmed();
        EXPECT_EQ(q[0], U);
        EXPECT_EQ(res[0], U);
        for (std::size_t i = 1; i < q.size(); ++i) EXPECT_EQ(q[i], 4242.0);
        EXPECT_EQ(res[1], 4242.0);
    }
    // Nowhere to put the undefined values: nothing is written.
    int code = -1;
    MessageBuffer msg;
    convoluteunitgraph2(0, {}, {}, {}, 0, {}, 0, {}, code, msg.text());
    EXPECT_EQ(code, packed(39, 13, 4));
}

TEST(ConvoluteUnitgraph, IsTheNewSchemeOneIndexLater) {
    // The older scheme leaves the first interval's excess out and uses u(1) as the response at
    // the end of an interval; with u(1) = 0 it is the new scheme on excess(2..).
    const std::vector<double> x{99.0, 0.5, 2.0, 7.5, 12.0, 4.0, 0.0, 3.0};
    const std::vector<double> r0{1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
    std::vector<double> q(x.size()), res(kGraph.size());
    convoluteunitgraph(static_cast<int>(kGraph.size()), in(kGraph), in(r0), out(res), static_cast<int>(x.size()),
                       in(x), out(q));
    const Block b = convolve(kGraph, r0, std::vector<double>(x.begin() + 1, x.end()));
    ASSERT_EQ(b.code, 0);
    for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(q[i], b.q[i], 1e-12) << i + 1;
    for (std::size_t r = 0; r < res.size(); ++r) EXPECT_NEAR(res[r], b.residual[r], 1e-12) << r + 1;

    // No excess: nothing before the block to start from.
    std::vector<double> empty;
    std::vector<double> res0(3, 4242.0);
    convoluteunitgraph(3, in(kGraph), in(r0), out(res0), 0, in(empty), out(empty));
    EXPECT_EQ(res0[0], 0.0);
    EXPECT_EQ(res0[1], r0[0]);
}

}  // namespace
