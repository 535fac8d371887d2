// The subbasin transform's bridge under the stand-in JNI: the routine gets the node counts the
// node tables were checked against, even when the caller's array changes between the bridge's
// reads (another Java thread writing it), and the shape strings are held and released as the
// other bridges hold theirs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge_library.h"
#include "fake_jni.h"
#include "libRivex_KinematicWaveTransform.h"

namespace {

using fakejni::Array;
using fakejni::Buffer;
using fakejni::Jvm;
using fakejni::bridge;

// One call of the bridge on a 10 km2 subbasin at 5-minute intervals over 12 hours, three state
// nodes per element.
struct Transform {
    std::vector<Array> rows;
    std::vector<fakejni::String> shapes{{""}, {""}, {"TRAP"}, {"TRAP"}, {"TRAP"}};
    Array table, shapetable;
    Array xsd = Array::doubles({0, 20, 40, 45, 55, 60, 80, 100}), xse = Array::doubles({10, 8, 7, 4, 4, 7, 8, 10}),
          xsn = Array::doubles({0.08, 0.035, 0.08});
    Array excess1, excess2, combined, totalarea = Array::doubles({0});
    Array nodes = Array::ints({3, 3, 3, 3, 3});
    Array initial = Array::doubles(std::vector<jdouble>(15, 0.0));
    Array finalflow = Array::doubles(std::vector<jdouble>(15, 0.0));
    Array upstream, outflow, statistics = Array::doubles({0, 0, 0, 0}), volumes = Array::doubles({0, 0, 0, 0, 0});
    Array err = Array::ints({-1});
    Buffer msg;

    Transform() {
        const double columns[5][7] = {{150, 0.02, 0.25, 60, 1, 0, 0},
                                      {120, 0.03, 0.30, 40, 1, 0, 0},
                                      {2000, 0.005, 0.04, 3, 1, 2, 1},
                                      {3000, 0.003, 0.035, 6, 1, 5, 1.5},
                                      {4000, 0.002, 0.035, 10, 1, 8, 2}};
        rows.resize(16);
        for (int p = 0; p < 16; ++p) {
            rows[p] = Array::doubles(std::vector<jdouble>(5, 0.0));
            for (int k = 0; k < 5 && p < 7; ++k) rows[p].d[k] = columns[k][p];
        }
        std::vector<jobject> r, s;
        for (Array& a : rows) r.push_back(a.obj());
        for (fakejni::String& x : shapes) s.push_back(reinterpret_cast<jobject>(x.j()));
        table = Array::objects(r);
        shapetable = Array::objects(s);
        std::vector<jdouble> e1, e2;
        for (int j = 0; j < 145; ++j) {
            const double h = j * 5 / 60.0;
            e1.push_back(h > 1 && h <= 4 ? 2 + 1.5 * std::sin((h - 1) * 3.14159265 / 3) : 0);
            e2.push_back(0.8 * e1.back());
        }
        excess1 = Array::doubles(e1);
        excess2 = Array::doubles(e2);
        combined = Array::doubles(std::vector<jdouble>(145, 0.0));
        upstream = Array::doubles(std::vector<jdouble>(145, 0.0));
        outflow = Array::doubles(std::vector<jdouble>(145, 0.0));
    }

    void run(Jvm& jvm) {
        auto* f = bridge<decltype(Java_libRivex_KinematicWaveTransform_jniKWaveRunoffTransform)>(
            "Java_libRivex_KinematicWaveTransform_jniKWaveRunoffTransform");
        if (f == nullptr) return;
        f(jvm.env(), nullptr, 5, 10.0, 5, table.jo(), shapetable.jo(), JNI_FALSE, xsd.jd(), xse.jd(), xsn.jd(), 145,
          excess1.jd(), excess2.jd(), combined.jd(), JNI_FALSE, 0.0, totalarea.jd(), nodes.ji(), JNI_FALSE,
          initial.jd(), finalflow.jd(), 145, upstream.jd(), outflow.jd(), statistics.jd(), volumes.jd(), err.ji(),
          msg.j());
    }
};

TEST(KWaveTransformBridge, RoutineGetsTheNodeCountsTheTablesWereCheckedAgainst) {
    Jvm plainjvm;
    Transform plain;
    plain.run(plainjvm);
    ASSERT_TRUE(plainjvm.pending.empty()) << plainjvm.pending;
    ASSERT_LT(plain.err.i[0] & 7, 4) << plain.msg.text;
    EXPECT_EQ(plainjvm.stringsHeld, 0);
    EXPECT_EQ(plainjvm.outstanding, 0);

    // The caller's node counts change once the bridge has checked its node tables against them:
    // 1000 nodes for the main channel would take the routine far beyond the 15 values passed.
    Jvm jvm;
    Transform raced;
    bool written = false;
    jvm.afterIntRegion = [&] {
        if (written) return;
        written = true;
        raced.nodes.i[4] = 1000;
    };
    raced.run(jvm);
    EXPECT_TRUE(written);
    EXPECT_TRUE(jvm.pending.empty()) << jvm.pending;
    EXPECT_EQ(jvm.stringsHeld, 0);
    EXPECT_EQ(jvm.outstanding, 0);
    EXPECT_EQ(raced.err.i, plain.err.i);
    EXPECT_EQ(raced.outflow.d, plain.outflow.d);
    EXPECT_EQ(raced.finalflow.d, plain.finalflow.d);
    EXPECT_EQ(raced.volumes.d, plain.volumes.d);
}

}  // namespace
