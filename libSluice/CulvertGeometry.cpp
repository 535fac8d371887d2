// Section properties of culvert barrels.
#include "CulvertGeometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace sluice {

namespace {

using views::Vec;

constexpr float pi = 3.141593f;

// Wetted perimeter recovered from area and hydraulic radius; a section with no radius
// (empty) has none.
float perimeter(float area, float hyd_rad) { return hyd_rad > 0.0f ? area / hyd_rad : 0.0f; }

void zero_props(c_prop_struc& p) {
    p.area = 0.0f;
    p.k = 0.0f;
    p.vel = 0.0f;
    p.vel_head = 0.0f;
    p.eg_depth = 0.0f;
    p.hyd_rad = 0.0f;
    p.topwidth = 0.0f;
    p.spec_force = 0.0f;
}

// Width of the flat bottom a shape sits on (default extent of the bottom-roughness zone).
float flat_bottom(const clvrt_i_struc& ci) {
    switch (ci.type) {
        case 2:
        case 5:
        case 9: return ci.span;
        case 6: return 2.0f * ci.rise;
        case 7: return 0.87f * ci.span;
        case 8: return 0.72f * ci.span;
        default: return 0.0f;
    }
}

// An empty section that still has a surface width (which the caller keeps).
void empty_section(float& a, float& r, float& c, float& y) {
    a = 0.0f;
    r = 0.0f;
    c = 0.0f;
    y = 0.0f;
}

}  // namespace

float c_conveyance(float xn, float a, float r) {
    return (1.486f / xn) * a * std::pow(r, 0.6666667f);
}

float c_fric_slope(const c_prop_struc& c_prop) {
    if (!(c_prop.hyd_rad > 0.0f)) return 0.0f;
    const float nvnv = c_prop.mann * c_prop.vel * c_prop.mann * c_prop.vel;
    return nvnv / (2.2079549f * std::pow(c_prop.hyd_rad, 1.3333334f));
}

void c_hydpar(float depth, float qtotal, const clvrt_i_struc& clvrt_i, c_prop_struc& c_prop) {
    // A dry barrel: nothing flows, nothing is divided by.
    if (!(depth > 0.0f)) {
        zero_props(c_prop);
        c_prop.depth = depth;
        c_prop.mann = clvrt_i.mann;
        return;
    }
    c_prop.mann = clvrt_i.mann;

    float ybar = 0.0f;
    if (!clvrt_i.is_filled && !clvrt_i.is_mann_bottom) {
        c_hydreal(clvrt_i.tab, depth, qtotal, clvrt_i, c_prop, ybar);
        return;
    }

    float fill_depth = 0.0f;  // top of the fill above the bare invert
    float p_fill = 0.0f;      // barrel wall under the fill
    float w_fill = 0.0f;      // fill surface width
    float a_fill = 0.0f;      // fill area
    float ybar_fill = 0.0f;   // centroid depth of the fill segment below its surface
    float depth_bare = depth; // water depth above the bare invert

    if (!clvrt_i.is_filled) {
        c_hydreal(clvrt_i.tab, depth, qtotal, clvrt_i, c_prop, ybar);
    } else {
        fill_depth = clvrt_i.depth_fill;
        depth_bare = depth + clvrt_i.depth_fill;
        // The fill segment is taken at least 0.01 ft deep (a thinner one has no usable
        // radius), but never above the water surface: the wetted section cannot be less
        // than empty.
        const float h_seg = std::min(std::max(clvrt_i.depth_fill, 0.01f), depth_bare);
        c_prop_struc seg;
        c_hydreal(clvrt_i.tab, h_seg, qtotal, clvrt_i, seg, ybar_fill);
        c_hydreal(clvrt_i.tab, depth_bare, qtotal, clvrt_i, c_prop, ybar);
        p_fill = (clvrt_i.depth_fill > 0.01f && seg.hyd_rad > 0.0f) ? seg.area / seg.hyd_rad
                                                                     : seg.topwidth;
        w_fill = seg.topwidth;
        a_fill = seg.area;
    }

    // Bottom part of the wetted perimeter that carries the bottom roughness.
    float p_bottom = 0.0f;
    if (clvrt_i.is_mann_bottom && !(clvrt_i.depth_bottom < fill_depth)) {
        // Only the wetted part of the zone counts: a zone reaching above the water surface
        // ends at the surface.
        const float h_zone = std::min(clvrt_i.depth_bottom, depth_bare);
        c_prop_struc zone;
        float ybar_zone = 0.0f;
        c_hydreal(clvrt_i.tab, h_zone, qtotal, clvrt_i, zone, ybar_zone);
        p_bottom = zone.hyd_rad > 0.0f ? zone.area / zone.hyd_rad - p_fill : zone.topwidth;
    } else {
        p_bottom = flat_bottom(clvrt_i);
    }

    const float p_wet = std::max(perimeter(c_prop.area, c_prop.hyd_rad) - p_fill + w_fill, 0.0f);
    // The bottom part is part of the wetted perimeter, never more than all of it.
    const float p_bot = std::clamp(p_bottom + w_fill, 0.0f, p_wet);
    const float p_top = p_wet - p_bot;

    float n = clvrt_i.mann;
    if (clvrt_i.is_mann_bottom && p_wet > 0.0f) {
        const float nb = clvrt_i.mann_bottom;
        n = std::pow((p_top * std::pow(n, 1.5f) + p_bot * std::pow(nb, 1.5f)) / p_wet, 0.6666667f);
    }

    const float moment = c_prop.area * ybar - a_fill * (ybar_fill + depth);
    const float area = c_prop.area - a_fill;
    c_prop.depth = depth;
    c_prop.mann = n;
    if (!(area > 0.0f)) {
        // Water no deeper than the fill segment: an empty section under a surface.
        const float tw = c_prop.topwidth;
        zero_props(c_prop);
        c_prop.topwidth = tw;
        c_prop.eg_depth = depth;
        return;
    }
    c_prop.area = area;
    c_prop.hyd_rad = p_wet > 0.0f ? area / p_wet : 0.0f;
    c_prop.k = c_conveyance(n, area, c_prop.hyd_rad);
    c_prop.vel = qtotal / area;
    c_prop.vel_head = c_prop.vel * c_prop.vel / 64.4f;
    c_prop.eg_depth = depth + c_prop.vel_head;
    const float ybar_flow = moment / area;
    c_prop.spec_force = qtotal * qtotal / (32.2f * area) + ybar_flow * area;
}

void c_hydreal(const clvrt_tab_struc* clvrt_tab_a, float depth, float qtotal,
               const clvrt_i_struc& clvrt_i, c_prop_struc& c_prop, float& y_c) {
    c_prop.depth = depth;
    float y = 0.0f;
    const float xn = clvrt_i.mann;
    switch (clvrt_i.type) {
        case 1:
            c_circ_p(false, depth, clvrt_i.rise_org, xn, c_prop.area, c_prop.topwidth,
                     c_prop.hyd_rad, c_prop.k, y);
            break;
        case 2:
            c_box_p(depth, clvrt_i.rise_org, clvrt_i.span, xn, c_prop.area, c_prop.topwidth,
                    c_prop.hyd_rad, c_prop.k, y);
            break;
        case 3:
            c_pipe_p(depth, clvrt_i.rise_org, xn, clvrt_i.chart, c_prop.area, c_prop.topwidth,
                     c_prop.hyd_rad, c_prop.k, y);
            break;
        case 4:
        case 5:
            c_elip_p(clvrt_i.type == 5, depth, clvrt_i.rise_org, clvrt_i.span, xn, c_prop.area,
                     c_prop.topwidth, c_prop.hyd_rad, c_prop.k, y);
            break;
        case 6:
            c_circ_p(true, depth, clvrt_i.rise_org, xn, c_prop.area, c_prop.topwidth,
                     c_prop.hyd_rad, c_prop.k, y);
            break;
        case 7:
            c_arcl_p(depth, clvrt_i.rise_org, clvrt_i.span, xn, c_prop.area, c_prop.topwidth,
                     c_prop.hyd_rad, c_prop.k, y);
            break;
        case 8:
            c_arch_p(depth, clvrt_i.rise_org, clvrt_i.span, xn, c_prop.area, c_prop.topwidth,
                     c_prop.hyd_rad, c_prop.k, y);
            break;
        case 9:
            if (clvrt_tab_a == nullptr)
                throw CulvertFailure("Barrel shape 9 has no section-property table\nC_HYDREAL");
            c_table(*clvrt_tab_a, depth, xn, c_prop.area, c_prop.topwidth, c_prop.hyd_rad,
                    c_prop.k, y);
            break;
        default:
            throw CulvertFailure("Barrel shape code " + std::to_string(clvrt_i.type) +
                                 " is not one of 1 to 9\nC_HYDREAL");
    }

    y_c = depth - y;
    if (c_prop.area > 0.0f) {
        c_prop.vel = qtotal / c_prop.area;
        c_prop.spec_force = qtotal * qtotal / (32.2f * c_prop.area) + y_c * c_prop.area;
    } else {
        c_prop.vel = 0.0f;
        c_prop.spec_force = 0.0f;
    }
    c_prop.vel_head = c_prop.vel * c_prop.vel / 64.4f;
    c_prop.eg_depth = depth + c_prop.vel_head;
}

void c_box_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
             float& y) {
    t = span;
    if (!(h > 0.0f)) {
        a = 0.0f;
        r = 0.0f;
        c = 0.0f;
        y = 0.0f;
        return;
    }
    float d = 0.0f;
    float p = 0.0f;
    if (h < rise) {
        d = h;
        p = 2.0f * d + span;
    } else {
        d = rise;  // closed box: the roof is wetted too
        p = 2.0f * d + 2.0f * span;
    }
    a = d * span;
    r = a / p;
    c = c_conveyance(xn, a, r);
    y = d / 2.0f;
}

void c_circ_p(bool is_semi, float h, float diam, float xn, float& a, float& t, float& r, float& c,
              float& y) {
    if (!(h > 0.0f)) {
        // Empty; a semicircle still shows its flat bottom as the surface width.
        a = 0.0f;
        t = is_semi ? 2.0f * diam : 0.0f;
        r = 0.0f;
        c = 0.0f;
        y = 0.0f;
        return;
    }
    // A semicircle of radius diam is the upper half of a circle of diameter 2*diam whose
    // centre lies on the flat bottom.
    float hh = h;
    float dd = diam;
    if (is_semi) {
        hh = h + diam;
        dd = 2.0f * diam;
    }
    const float d = std::min(hh, dd);
    const float rho = dd / 2.0f;
    const float theta = std::asin((d - rho) / rho);
    const float phi = pi + 2.0f * theta;
    float wp = phi * rho;
    t = 2.0f * rho * std::cos(theta);
    // rho^2 is formed first and enters each product (1/2 phi rho^2, pi rho^2) as one factor;
    // the grouping decides the last bits in single precision.
    const float rho2 = rho * rho;
    a = 0.5f * phi * rho2 + 0.5f * t * (d - rho);
    if (!is_semi) {
        if (hh <= rho)
            y = rho - t * t * t / (12.0f * a);
        else if (hh < dd)
            y = (pi * rho2 * rho - t * t * t / 12.0f - (pi * rho2 - a) * rho) / a;
        else
            y = rho;
    } else {
        a = a - 0.5f * pi * rho2;
        wp = wp - pi * rho + 2.0f * rho;
        y = (dd * dd * dd - t * t * t) / (12.0f * a);
    }
    if (!(a > 0.0f)) {
        // A film too thin to resolve in single precision (the segment area is a difference
        // of nearly equal terms): no flow area rather than a negative one.
        empty_section(a, r, c, y);
        return;
    }
    r = a / wp;
    c = c_conveyance(xn, a, r);
}

void c_elip_p(bool is_semi, float h, float rise, float span, float xn, float& area, float& t,
              float& r, float& c, float& yc) {
    if (!(h > 0.0f)) {
        area = 0.0f;
        t = is_semi ? span : 0.0f;
        r = 0.0f;
        c = 0.0f;
        yc = 0.0f;
        return;
    }
    const float half_pi = pi / 2.0f;
    const float asin1 = std::asin(1.0f);
    float wp = 0.0f;
    if (!is_semi) {
        const float a = rise / 2.0f;
        const float b = span / 2.0f;
        if (h < 2.0f * a) {
            const float x = a - h;
            const float root = std::sqrt(a * a - x * x);
            const float y1 = (b / a) * root;
            area = (b / a) * ((a * a * asin1 - x * root) - a * a * std::asin(x / a));
            const float phi = std::acos(x / a);
            wp = 2.0f * c_gquad5(0.0f, phi, a, b);
            t = 2.0f * y1;
            yc = c_gqd5_c(0.0f, h, a, b) / area;
        } else {
            area = pi * a * b;
            wp = 4.0f * c_gquad5(0.0f, half_pi, a, b);
            t = 0.0f;
            yc = a;
        }
    } else {
        const float a = rise;
        const float b = span / 2.0f;
        if (h < a) {
            const float x = h;
            const float root = std::sqrt(a * a - x * x);
            const float y1 = (b / a) * root;
            area = 0.5f * pi * a * b -
                   (b / a) * ((a * a * asin1 - x * root) - a * a * std::asin(x / a));
            const float phi = std::acos(x / a);
            wp = 2.0f * c_gquad5(phi, half_pi, a, b) + 2.0f * b;
            t = 2.0f * y1;
            yc = c_gqd5_c(a, h + a, a, b) / area - a;
        } else {
            area = 0.5f * pi * a * b;
            wp = 2.0f * c_gquad5(0.0f, half_pi, a, b) + 2.0f * b;
            t = 0.0f;
            yc = c_gqd5_c(a, 2.0f * a, a, b) / area - a;
        }
    }
    if (!(area > 0.0f)) {
        empty_section(area, r, c, yc);  // film too thin to resolve, as for the circle
        return;
    }
    r = area / wp;
    c = c_conveyance(xn, area, r);
}

namespace {

constexpr float gauss_z[5] = {-0.9061798f, -0.5384693f, 0.0f, 0.5384693f, 0.9061798f};
constexpr float gauss_w[5] = {0.2369269f, 0.4786287f, 0.5688889f, 0.4786287f, 0.2369269f};

template <class F>
float gauss5(float p, float q, F f) {
    if (p == q) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i) {
        const float x = 0.5f * (gauss_z[i] * (q - p) + p + q);
        sum += gauss_w[i] * f(x);
    }
    return 0.5f * (q - p) * sum;
}

}  // namespace

float c_gquad5(float phi1, float phi2, float a, float b) {
    return gauss5(phi1, phi2, [a, b](float x) {
        const float s = a * std::sin(x);
        const float co = b * std::cos(x);
        return std::sqrt(s * s + co * co);
    });
}

float c_gqd5_c(float h1, float h2, float a, float b) {
    return gauss5(h1, h2, [a, b](float x) {
        return (2.0f * b / a) * std::sqrt(2.0f * a * x - x * x) * x;
    });
}

void c_table(const clvrt_tab_struc& clvrt_tab, float depth, float mann, float& area, float& tw,
             float& hyd_rad, float& k, float& yc) {
    area = 0.0f;
    tw = 0.0f;
    hyd_rad = 0.0f;
    k = 0.0f;
    yc = 0.0f;
    const int nrow = std::min(clvrt_tab.num, clvrt_tab_max);
    if (!(depth > 0.0f) || nrow < 1) return;

    const Vec<const float> d(clvrt_tab.depth_a, nrow);
    const Vec<const float> ar(clvrt_tab.area_a, nrow);
    const Vec<const float> wp(clvrt_tab.wp_a, nrow);
    const Vec<const float> t(clvrt_tab.tw_a, nrow);
    const Vec<const float> y(clvrt_tab.y_a, nrow);

    float p = 0.0f;
    if (depth < d(nrow)) {
        int n = 1;
        bool onpt = false;
        findct(d, nrow, depth, n, onpt);
        if (onpt) {
            area = ar(n);
            p = wp(n);
            tw = t(n);
            yc = y(n);
        } else if (n == 1) {
            // Below a first row that lies above the invert: interpolate from an implied
            // empty row (depth, area, perimeter and centroid 0) holding the first row's width.
            intrpt(0.0f, d(1), depth, 0.0f, ar(1), area);
            intrpt(0.0f, d(1), depth, 0.0f, wp(1), p);
            tw = t(1);
            intrpt(0.0f, d(1), depth, 0.0f, y(1), yc);
        } else {
            intrpt(d(n - 1), d(n), depth, ar(n - 1), ar(n), area);
            intrpt(d(n - 1), d(n), depth, wp(n - 1), wp(n), p);
            intrpt(d(n - 1), d(n), depth, t(n - 1), t(n), tw);
            intrpt(d(n - 1), d(n), depth, y(n - 1), y(n), yc);
        }
    } else {
        // At or above the last row the last row stands.
        area = ar(nrow);
        p = wp(nrow);
        tw = t(nrow);
        yc = y(nrow);
    }
    hyd_rad = p > 0.0f ? area / p : 0.0f;
    k = c_conveyance(mann, area, hyd_rad);
}

void findct(Vec<const float> ar, int numel, float st, int& n, bool& onpt) {
    onpt = false;
    if (numel < 1) {
        n = 1;
        return;
    }
    assert(numel <= ar.size());
    // Invariant: ar(lo) < st (lo = 0: none), st <= ar(hi) (hi = numel + 1: none). The hint
    // narrows the window by galloping away from it; every probe lies in 1..numel.
    int lo = 0;
    int hi = numel + 1;
    const int hint = n;
    if (hint >= 1 && hint <= numel) {
        if (ar(hint) < st) {
            lo = hint;
            for (int step = 1; lo + step <= numel; step *= 2) {
                if (ar(lo + step) < st) {
                    lo += step;
                } else {
                    hi = lo + step;
                    break;
                }
            }
        } else {
            hi = hint;
            for (int step = 1; hi - step >= 1; step *= 2) {
                if (ar(hi - step) < st) {
                    lo = hi - step;
                    break;
                }
                hi -= step;
            }
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (ar(mid) < st)
            lo = mid;
        else
            hi = mid;
    }
    n = hi;
    onpt = hi <= numel && ar(hi) == st;
}

void findct_i(Vec<const int> ar, int numel, int st, int& n, bool& onpt) {
    onpt = false;
    if (numel < 1) {
        n = 1;
        return;
    }
    assert(numel <= ar.size());
    int i = (n >= 1 && n <= numel && ar(n) < st) ? n : 1;
    while (i <= numel && ar(i) < st) ++i;
    n = i;
    onpt = i <= numel && ar(i) == st;
}

void findct_r(Vec<const float> ar, int numel, float st, int& n, bool& onpt) {
    if (numel >= 7) {
        findct(ar, numel, st, n, onpt);
        return;
    }
    onpt = false;
    if (numel < 1) {
        n = 0;
        return;
    }
    assert(numel <= ar.size());
    int i = (n >= 1 && n <= numel && ar(n) > st) ? n : numel;
    while (i >= 1 && ar(i) > st) --i;
    n = i;
    onpt = i >= 1 && ar(i) == st;
}

bool near(float x, float y, float z) { return std::fabs(x - y) <= std::fabs(z); }

void intrpt(float x1, float x2, float stx, float y1, float y2, float& sty) {
    if (x1 == x2)
        sty = (y1 + y2) / 2.0f;
    else
        sty = y2 + (x2 - stx) * (y2 - y1) / (x1 - x2);
}

}  // namespace sluice
