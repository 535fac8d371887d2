// Size tables and partial-depth curves of the pipe arch and the two arch families.
#include "CulvertShapeTables.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

#include "CulvertGeometry.h"
#include "CulvertText.h"

namespace sluice {

namespace {

using views::Vec;

// One row of a size table: key dimension (rise of a pipe arch, span of an arch), full-barrel
// area, hydraulic radius and centroid height above the invert. Row 1 is the zero row, so
// sizes below the smallest entry scale down linearly towards zero.
struct SizeRow {
    // The tables below fill these fields by position, so their order here decides which column
    // each number lands in.
    float key, area, rad, cen;
};

// Keys must rise strictly from row to row: the search needs them sorted, and the interpolation
// divides by the difference of neighbouring keys. c_pipe_f takes its upper limit from the last row
// by a literal index, so a change in the number of rows must be carried there and into SizeColumns
// as well.
constexpr SizeRow pipe_arch[47] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.916f, 1.1f, 0.28f, 0.409f},   {1.083f, 1.6f, 0.34f, 0.484f},   {1.333f, 2.2f, 0.4f, 0.596f},
    {1.5f, 2.8f, 0.446f, 0.671f},    {1.833f, 4.4f, 0.56f, 0.819f},   {2.25f, 6.4f, 0.679f, 1.006f},
    {2.583f, 8.7f, 0.791f, 1.155f},  {3.0f, 11.4f, 0.907f, 1.341f},   {3.333f, 14.3f, 1.012f, 1.49f},
    {3.666f, 17.6f, 1.12f, 1.639f},  {4.083f, 21.3f, 1.233f, 1.825f}, {4.5f, 22.0f, 1.29f, 2.012f},
    {4.583f, 24.0f, 1.342f, 2.049f}, {4.75f, 25.3f, 1.35f, 2.123f},   {4.916f, 26.0f, 1.39f, 2.198f},
    {5.083f, 28.0f, 1.45f, 2.272f},  {5.25f, 30.0f, 1.518f, 2.347f},  {5.416f, 33.0f, 1.55f, 2.421f},
    {5.583f, 35.0f, 1.592f, 2.496f}, {5.75f, 38.0f, 1.67f, 2.57f},    {5.916f, 40.0f, 1.698f, 2.645f},
    {6.083f, 43.0f, 1.77f, 2.719f},  {6.25f, 45.0f, 1.81f, 2.794f},   {6.416f, 48.0f, 1.87f, 2.868f},
    {6.583f, 51.0f, 1.93f, 2.943f},  {6.75f, 54.0f, 1.97f, 3.017f},   {6.916f, 57.0f, 2.01f, 3.092f},
    {7.083f, 60.0f, 2.07f, 3.166f},  {7.25f, 63.0f, 2.11f, 3.241f},   {7.416f, 66.0f, 2.17f, 3.315f},
    {7.583f, 70.0f, 2.23f, 3.39f},   {7.75f, 73.0f, 2.26f, 3.464f},   {7.916f, 77.0f, 2.32f, 3.539f},
    {8.083f, 81.0f, 2.38f, 3.613f},  {8.333f, 85.0f, 2.44f, 3.725f},  {8.416f, 88.0f, 2.48f, 3.762f},
    {8.583f, 91.0f, 2.52f, 3.837f},  {8.75f, 95.0f, 2.57f, 3.912f},   {8.916f, 100.0f, 2.63f, 3.986f},
    {9.083f, 103.0f, 2.67f, 4.06f},  {9.25f, 107.0f, 2.71f, 4.135f},  {9.416f, 111.0f, 2.77f, 4.209f},
    {9.583f, 116.0f, 2.83f, 4.284f}, {9.833f, 121.0f, 2.89f, 4.396f}, {9.916f, 125.0f, 2.92f, 4.433f},
    {10.083f, 130.0f, 2.98f, 4.507f},
};

// Larger pipe arches of inlet chart 36.
constexpr SizeRow pipe_arch_36[25] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {9.333f, 97.0f, 2.68f, 4.172f},   {9.5f, 102.0f, 2.74f, 4.247f},    {9.667f, 105.0f, 2.78f, 4.321f},
    {9.833f, 109.0f, 2.83f, 4.396f},  {10.0f, 114.0f, 2.9f, 4.47f},     {10.167f, 118.0f, 2.94f, 4.545f},
    {10.333f, 123.0f, 2.98f, 4.619f}, {10.5f, 127.0f, 3.04f, 4.694f},   {10.667f, 132.0f, 3.1f, 4.768f},
    {10.833f, 137.0f, 3.14f, 4.843f}, {11.0f, 142.0f, 3.2f, 4.917f},    {11.167f, 146.0f, 3.24f, 4.992f},
    {11.333f, 151.0f, 3.3f, 5.066f},  {11.5f, 157.0f, 3.36f, 5.141f},   {11.667f, 161.0f, 3.4f, 5.216f},
    {11.833f, 167.0f, 3.45f, 5.29f},  {12.0f, 172.0f, 3.5f, 5.364f},    {12.167f, 177.0f, 3.56f, 5.439f},
    {12.333f, 182.0f, 3.59f, 5.513f}, {12.5f, 188.0f, 3.65f, 5.588f},   {12.667f, 194.0f, 3.71f, 5.663f},
    {12.833f, 200.0f, 3.77f, 5.737f}, {13.0f, 205.0f, 3.81f, 5.811f},   {13.167f, 211.0f, 3.87f, 5.886f},
};

// Arches of shape 8, by span.
constexpr SizeRow arch_8[33] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {20.083f, 152.0f, 2.99f, 3.888f}, {20.667f, 214.0f, 3.78f, 5.172f}, {21.5f, 215.0f, 3.73f, 4.994f},
    {22.25f, 224.0f, 3.8f, 5.065f},   {22.833f, 284.0f, 4.45f, 6.207f}, {22.917f, 275.0f, 4.34f, 5.993f},
    {23.0f, 234.0f, 3.86f, 5.101f},   {23.75f, 244.0f, 3.93f, 5.172f},  {24.333f, 309.0f, 4.6f, 6.349f},
    {24.5f, 288.0f, 4.37f, 5.886f},   {25.167f, 283.0f, 4.25f, 5.6f},   {25.75f, 334.0f, 4.74f, 6.456f},
    {25.917f, 294.0f, 4.31f, 5.672f}, {26.5f, 347.0f, 4.81f, 6.528f},   {27.25f, 360.0f, 4.88f, 6.599f},
    {27.416f, 317.0f, 4.44f, 5.779f}, {28.167f, 348.0f, 4.7f, 6.171f},  {29.416f, 412.0f, 5.2f, 7.027f},
    {30.083f, 466.0f, 5.63f, 7.705f}, {30.25f, 399.0f, 5.02f, 6.599f},  {31.0f, 412.0f, 5.08f, 6.67f},
    {31.583f, 496.0f, 5.77f, 7.847f}, {31.667f, 483.0f, 5.65f, 7.598f}, {31.75f, 469.0f, 5.53f, 7.348f},
    {32.333f, 553.0f, 6.18f, 8.525f}, {32.5f, 484.0f, 5.6f, 7.419f},    {33.083f, 570.0f, 6.25f, 8.596f},
    {33.833f, 587.0f, 6.33f, 8.668f}, {34.0f, 513.0f, 5.73f, 7.562f},   {34.583f, 590.0f, 6.28f, 8.489f},
    {34.667f, 528.0f, 5.79f, 7.598f}, {35.333f, 607.0f, 6.35f, 8.561f},
};

// Arches of shape 7, by span.
constexpr SizeRow arch_7[27] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {19.416f, 105.0f, 2.3f, 2.788f},  {20.083f, 120.0f, 2.51f, 3.098f}, {21.5f, 133.0f, 2.62f, 3.201f},
    {22.25f, 140.0f, 2.67f, 3.27f},   {23.0f, 147.0f, 2.72f, 3.304f},   {23.75f, 154.0f, 2.77f, 3.373f},
    {24.5f, 161.0f, 2.82f, 3.408f},   {25.167f, 168.0f, 2.86f, 3.477f}, {25.917f, 176.0f, 2.91f, 3.545f},
    {27.25f, 217.0f, 3.34f, 4.13f},   {28.083f, 212.0f, 3.23f, 3.924f}, {28.75f, 234.0f, 3.44f, 4.234f},
    {28.833f, 220.0f, 3.28f, 3.993f}, {30.25f, 237.0f, 3.38f, 4.096f},  {30.917f, 261.0f, 3.59f, 4.406f},
    {31.0f, 246.0f, 3.43f, 4.165f},   {31.583f, 309.0f, 4.06f, 4.991f}, {31.75f, 255.0f, 3.47f, 4.199f},
    {32.333f, 319.0f, 4.11f, 5.06f},  {33.083f, 330.0f, 4.17f, 5.129f}, {33.167f, 289.0f, 3.74f, 4.578f},
    {34.416f, 367.0f, 4.42f, 5.473f}, {34.583f, 308.0f, 3.84f, 4.681f}, {35.333f, 318.0f, 3.89f, 4.716f},
    {37.917f, 477.0f, 5.13f, 6.436f}, {38.667f, 490.0f, 5.19f, 6.505f},
};

// A size table split into columns, so the interpolation reads it as 1-based vectors.
template <int N>
struct SizeColumns {
    // One index addresses the same table row in all four arrays.
    float key[N], area[N], rad[N], cen[N];
    constexpr explicit SizeColumns(const SizeRow (&rows)[N]) : key(), area(), rad(), cen() {
        for (int i = 0; i < N; ++i) {
            key[i] = rows[i].key;
            area[i] = rows[i].area;
            rad[i] = rows[i].rad;
            cen[i] = rows[i].cen;
        }
    }
};

// The row count must equal that of the source table, because the constructor accepts only an array
// of exactly N rows. Being constexpr, the columns are ready before any run-time code can call the
// lookups.
constexpr SizeColumns<47> pipe_arch_cols(pipe_arch);
constexpr SizeColumns<25> pipe_arch_36_cols(pipe_arch_36);
constexpr SizeColumns<33> arch_8_cols(arch_8);
constexpr SizeColumns<27> arch_7_cols(arch_7);

// Partial-depth curves: ratios to the full-barrel area, hydraulic radius and centroid height
// at relative depths h/rise = 0.0, 0.1, ..., 1.0.
constexpr int n_curve = 11;
// Shared abscissa of every curve below; each curve needs exactly one value per entry.
constexpr float rel_depth[n_curve] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                      0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// Each curve starts at 0 and ends at 1, so a section joins the full-barrel values without a jump
// as h reaches the rise. Radius ratios exceed 1 below the crown, so conveyance can exceed the full
// value: for the pipe arch at 0.9, 0.96 * 1.18^(2/3) is about 1.07.
struct Curves {
    float area[n_curve], rad[n_curve], cen[n_curve];
};

constexpr Curves pipe_arch_curves = {
    {0.0f, 0.08f, 0.20f, 0.33f, 0.45f, 0.58f, 0.69f, 0.79f, 0.88f, 0.96f, 1.0f},
    {0.0f, 0.22f, 0.49f, 0.71f, 0.89f, 1.03f, 1.13f, 1.20f, 1.23f, 1.18f, 1.0f},
    {0.0f, 0.122f, 0.247f, 0.370f, 0.480f, 0.598f, 0.698f, 0.792f, 0.882f, 0.961f, 1.0f},
};
constexpr Curves arch_8_curves = {
    {0.0f, 0.12f, 0.25f, 0.37f, 0.48f, 0.59f, 0.70f, 0.80f, 0.88f, 0.96f, 1.0f},
    {0.0f, 0.27f, 0.51f, 0.72f, 0.90f, 1.05f, 1.17f, 1.23f, 1.24f, 1.19f, 1.0f},
    {0.0f, 0.117f, 0.238f, 0.350f, 0.457f, 0.568f, 0.680f, 0.783f, 0.871f, 0.959f, 1.0f},
};
constexpr Curves arch_7_curves = {
    {0.0f, 0.12f, 0.24f, 0.37f, 0.50f, 0.63f, 0.74f, 0.83f, 0.91f, 0.96f, 1.0f},
    {0.0f, 0.22f, 0.50f, 0.73f, 0.91f, 1.05f, 1.14f, 1.20f, 1.23f, 1.20f, 1.0f},
    {0.0f, 0.121f, 0.242f, 0.370f, 0.494f, 0.616f, 0.721f, 0.812f, 0.898f, 0.953f, 1.0f},
};

Vec<const float> vec(const float* p, int n) { return Vec<const float>(p, n); }

// Ratio at relative depth p, linear between the tenths; the slope from yint is dropped. For the
// pipe-arch area at p = 0.55 it gives 0.58 + 0.5 * 0.11 = 0.635.
float curve(const float* values, float p) {
    float dydx = 0.0f;
    return yint(vec(rel_depth, n_curve), vec(values, n_curve), n_curve, p, dydx);
}

// A number right-justified in 10 columns with `decimals` decimals.
std::string field10(float v, int decimals) { return c_fixed_text(v, decimals, 10); }

std::string rtrim(std::string_view s) { return std::string(views::trimright(s)); }

// Size outside its table: line 1 is text, value, text, limit (each piece trimmed on the right
// and joined as is), line 2 the routine name. The lines go to the message store, which is
// handed on, and the computation is abandoned.
[[noreturn]] void size_failure(const char* text1, float value, const char* text2, float limit,
                               int decimals, const char* routine) {
    // Only trailing blanks are trimmed, so the leading blanks of a right-justified number remain
    // and separate it from the text before it.
    std::string line1 = rtrim(text1) + rtrim(field10(value, decimals)) + rtrim(text2) +
                        rtrim(field10(limit, decimals));
    // The copy into the store below uses the full length of line1, so anything beyond one row's
    // width would spill into the next row.
    if (line1.size() > static_cast<std::size_t>(mod_writ_width))
        line1.resize(static_cast<std::size_t>(mod_writ_width));
    // Copied below at its full length, so a routine name must fit within one row of the store.
    const std::string line2 = routine;

    mod_writ_struc store;
    // The rows are blank-padded and carry no terminating null; the copies below overwrite only as
    // many characters as the text has.
    std::memset(store.line_a, ' ', sizeof store.line_a);
    std::memcpy(store.line_a[0], line1.data(), line1.size());
    std::memcpy(store.line_a[1], line2.data(), line2.size());
    mwr_l_all(store, 2);

    // Trimmed again because the cut to the row width can leave a blank at the end. The exception
    // owns its string, so the message outlives the locals here.
    throw CulvertFailure(rtrim(line1) + "\n" + line2);
}

// Interpolates the three full-barrel values at one key. The first call leaves its segment in is,
// so the next two start on the right segment and do not search. istat is ignored: the callers
// reject keys above the table before coming here. For a pipe arch of rise 1.2, between 1.083 and
// 1.333, the area is 1.6 + 2.4 * 0.117 = 1.88.
template <int N>
void full_values(const SizeColumns<N>& t, float key, int& is, float& a, float& r, float& y) {
    float dydx = 0.0f;
    int istat = 0;
    a = yiint(key, vec(t.key, N), vec(t.area, N), N, is, dydx, istat);
    r = yiint(key, vec(t.key, N), vec(t.rad, N), N, is, dydx, istat);
    y = yiint(key, vec(t.key, N), vec(t.cen, N), N, is, dydx, istat);
}

// Partial-depth section of a table shape from its full values.
void partial(const Curves& cv, bool is_arch, float h, float rise, float xn, float af, float rf,
             float yf, float& a, float& t, float& r, float& c, float& y) {
    // Testing for a full barrel first means the next branch has 0 < h < rise, so it never divides
    // by a zero rise. A full barrel has no free surface, hence zero top width.
    if (h >= rise) {
        a = af;
        t = 0.0f;
        r = rf;
        y = yf;
        c = c_conveyance(xn, a, r);
    } else if (h > 0.0f) {
        const float p = h / rise;
        a = af * curve(cv.area, p);
        // Top width is the slope dA/dh, taken as a difference over 0.001 of relative depth on
        // either side. Near the bottom or crown one side is clamped, and dividing by the actual p2
        // - p1 keeps the slope right. Both differences are negative, so the signs cancel. Pipe
        // arch, rise 5.25, full area 30, p = 0.5: (0.5787 - 0.5811) / -0.002 = 1.2, so t = 1.2 *
        // 30 / 5.25 = 6.86.
        const float p1 = std::min(p + 0.001f, 1.0f);
        const float p2 = std::max(p - 0.001f, 0.0f);
        t = af * (curve(cv.area, p2) - curve(cv.area, p1)) / (rise * (p2 - p1));
        r = rf * curve(cv.rad, p);
        y = yf * curve(cv.cen, p);
        c = c_conveyance(xn, a, r);
    } else {
        // Dry section. The arch width below comes from the curve segment between 0.1 and 0.2, not
        // the lowest one: for shape 8 that is (0.25 - 0.12) / 0.1 = 1.3 times af / rise.
        a = 0.0f;
        r = 0.0f;
        c = 0.0f;
        y = 0.0f;
        // An empty arch still reports the slope of its area curve as the width a rising
        // water surface would meet.
        t = is_arch ? af * (curve(cv.area, 0.101f) - curve(cv.area, 0.1f)) / (rise * (0.101f - 0.1f))
                    : 0.0f;
    }
}

}  // namespace

// Linear interpolation that keeps its segment index in i2 for the caller to reuse. Outside the
// table it extends the end segment instead of failing, and istat tells the caller: -1 below, 1
// above, 0 within. Neighbouring x values must differ.
float yiint(float xi, Vec<const float> x, Vec<const float> y, int n, int& i2, float& dydx,
            int& istat) {
    // The segment is always the first i in [2, n] with x(i) > xi (n when none), so the hint
    // only decides where the search starts and never which segment is used. The search
    // stops at both ends of the table.
    assert(n >= 2 && n <= x.size() && n <= y.size());
    // Callers may pass any starting value, such as the 1 used below; from here on both i2 - 1 and
    // i2 are valid indices.
    i2 = std::clamp(i2, 2, n);
    // Walk down while the previous entry is also above xi, otherwise walk up. An xi equal to an
    // inner entry uses the segment that begins there.
    if (x(i2) > xi) {
        while (i2 > 2 && x(i2 - 1) > xi) --i2;
    } else {
        while (i2 < n && x(i2) <= xi) ++i2;
    }
    istat = xi < x(1) ? -1 : (xi > x(n) ? 1 : 0);
    dydx = (y(i2) - y(i2 - 1)) / (x(i2) - x(i2 - 1));
    return y(i2 - 1) + dydx * (xi - x(i2 - 1));
}

// Same interpolation without a hint or range status, scanning from the start. At an inner knot
// dydx is the slope of the segment to its right; beyond either end the end segment is extended.
float yint(Vec<const float> x, Vec<const float> y, int n, float xx, float& dydx) {
    assert(n >= 2 && n <= x.size() && n <= y.size());
    int i = 2;
    while (i < n && !(xx < x(i))) ++i;
    dydx = (y(i) - y(i - 1)) / (x(i) - x(i - 1));
    return y(i - 1) + dydx * (xx - x(i - 1));
}

// Full-barrel values of a pipe arch by rise. A rise above the chosen table throws before the
// outputs are touched; one below its first real row is interpolated from the zero row.
void c_pipe_f(float rise, int chart, int& is, float& a, float& r, float& y) {
    if (chart == 36) {
        constexpr float last = pipe_arch_36[24].key;
        if (rise > last)
            size_failure("Rise of", rise, "is greater than maximum rise of", last, 2, "C_PIPE_F");
        full_values(pipe_arch_36_cols, rise, is, a, r, y);
    } else {
        constexpr float last = pipe_arch[46].key;
        if (rise > last)
            size_failure("Rise of", rise, "is greater than maximum rise of", last, 2, "C_PIPE_F");
        full_values(pipe_arch_cols, rise, is, a, r, y);
    }
}

// Full-barrel values of shape 8 by span, limited at both ends, so the zero row never enters the
// interpolation. Area does not always grow with span: 22.833 gives 284 but 22.917 gives 275.
void c_arch_f(float span, int& is, float& a, float& r, float& y) {
    constexpr float first = arch_8[1].key;
    constexpr float last = arch_8[32].key;
    if (span > last)
        size_failure("Span of", span, " is greater than maximum span of", last, 3, "C_ARCH_F");
    if (span < first)
        size_failure("Span of", span, " is less than minimum span of", first, 3, "C_ARCH_F");
    full_values(arch_8_cols, span, is, a, r, y);
}

// Only the upper end is limited here, so a small span scales from the zero row: 9.708, half the
// first entry, gives an area of 52.5.
void c_arcl_f(float span, int& is, float& a, float& r, float& y) {
    constexpr float last = arch_7[26].key;
    if (span > last)
        size_failure("Span of", span, "is greater than maximum span of", last, 2, "C_ARCL_F");
    full_values(arch_7_cols, span, is, a, r, y);
}

// The hint starts afresh on each call, so no search state is shared between computations. A size
// failure passes through to the caller with the outputs unchanged.
void c_pipe_p(float h, float rise, float xn, int chart, float& a, float& t, float& r, float& c,
              float& y) {
    int is = 1;
    float af = 0.0f, rf = 0.0f, yf = 0.0f;
    c_pipe_f(rise, chart, is, af, rf, yf);
    partial(pipe_arch_curves, false, h, rise, xn, af, rf, yf, a, t, r, c, y);
}

// Span alone selects the full-barrel values; rise serves only to form the relative depth and the
// width, and is not checked against the table.
void c_arch_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
              float& y) {
    int is = 1;
    float af = 0.0f, rf = 0.0f, yf = 0.0f;
    c_arch_f(span, is, af, rf, yf);
    partial(arch_8_curves, true, h, rise, xn, af, rf, yf, a, t, r, c, y);
}

// As c_arch_p, with the shape 7 table and curves.
void c_arcl_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
              float& y) {
    int is = 1;
    float af = 0.0f, rf = 0.0f, yf = 0.0f;
    c_arcl_f(span, is, af, rf, yf);
    partial(arch_7_curves, true, h, rise, xn, af, rf, yf, a, t, r, c, y);
}

// Discards the lines; size_failure puts the same text into the exception it throws right after
// this call.
void mwr_l_all(const mod_writ_struc& store, int n) {
    (void)store;
    (void)n;
}

}  // namespace sluice
