// Critical depth, depth of maximum flow, Manning capacity and normal depth of one barrel.
#include "CulvertDepth.h"

#include <cmath>

#include "CulvertGeometry.h"

namespace sluice {

namespace {

constexpr float g = 32.2f;
// Manning's factor of the capacity and normal-depth computations (bit pattern 0x3FBE3298).
constexpr float manning_qn = 1.485919f;
static_assert(std::bit_cast<std::uint32_t>(manning_qn) == 0x3FBE3298u);

}  // namespace

void c_critws(float qtotal, const clvrt_i_struc& clvrt_i, c_crit_struc& c_crit,
              [[maybe_unused]] c_flag_struc& c_flag) {
    if (c_crit.already_found) return;

    const float q = qtotal;
    const float b = q * q / g;
    const float rise = clvrt_i.rise;
    float y = 0.0f;
    c_prop_struc prop;

    if (clvrt_i.type == 2) {
        // Rectangular section: closed form.
        y = std::pow(q * q / (clvrt_i.span * clvrt_i.span * g), 0.33333334f);
        if (y >= rise) y = rise;
    } else {
        float y_max = 0.0f;
        bool full = false;
        c_cr_beg(q, clvrt_i, c_crit, y, y_max, full);
        if (full) {
            y = rise;
        } else {
            bool converged = false;

            // Newton on F(y) = A^3 - B T, derivatives by forward differences.
            if (y < rise) {
                int n_over = 0;
                for (int iter = 1; iter <= 10; ++iter) {
                    c_hydpar(y, q, clvrt_i, prop);
                    const float a = prop.area;
                    const float t = prop.topwidth;
                    c_hydpar(y + 0.001f, q, clvrt_i, prop);
                    const float da = (prop.area - a) / 0.001f;
                    const float dt = (prop.topwidth - t) / 0.001f;
                    const float f = a * a * a - b * t;
                    const float df = (a * a * 3.0f) * da - b * dt;
                    const float y_new = y - f / df;
                    bool close = y_new <= y_max && std::fabs(y_new - y) <= 0.01f;
                    if (close) {
                        // A small step is convergence only where F changes sign within the
                        // 0.01 ft it allows. At a kink of a table shape's area curve the
                        // difference quotient of the top width is huge and the step small far
                        // from any root; the halving search then takes over.
                        c_hydpar(y_new - 0.01f, q, clvrt_i, prop);
                        const float f_below = prop.area * prop.area * prop.area - b * prop.topwidth;
                        c_hydpar(y_new + 0.01f, q, clvrt_i, prop);
                        const float f_above = prop.area * prop.area * prop.area - b * prop.topwidth;
                        close = !(f_below > 0.0f) && !(f_above < 0.0f);
                        if (!close) {
                            y = y_new;
                            break;
                        }
                    }
                    if (y_new < 0.01f || close) {
                        converged = close;
                        y = y_new;
                        break;
                    }
                    if (y_new > y_max) {
                        y = y_max;
                        if (++n_over == 3) break;
                    } else {
                        y = y_new;
                    }
                }
            }

            // Halving search on D = B - A^3/T (D >= 0: the section is too small, go deeper).
            if (!converged) {
                y = rise / 2.0f;
                float s = rise / 2.0f;
                c_hydpar(y, q, clvrt_i, prop);
                float d = b - prop.area * prop.area * prop.area / prop.topwidth;
                int pass = 1;
                while (s > 0.01f && pass < 30) {
                    ++pass;
                    s = s / 2.0f;
                    y = d >= 0.0f ? y + s : y - s;
                    c_hydpar(y, q, clvrt_i, prop);
                    d = b - prop.area * prop.area * prop.area / prop.topwidth;
                }
                // The loop ends normally once the step is down to 0.01 ft (also exactly at
                // it, as for rises of 0.64 * 2^k ft): that is convergence. Only the pass
                // limit leaves it unconverged.
                converged = !(s > 0.01f);
            }

            if (!converged) y = rise;
        }
    }

    if (y > rise) y = rise;
    c_hydpar(y, q, clvrt_i, prop);
    const float hv = prop.vel_head;
    c_crit.depth = y;
    c_crit.wsel = c_crit.invert + y;
    c_crit.eg = c_crit.wsel + hv;
    c_crit.eg_depth = y + hv;
    c_crit.vel_head = hv;
    c_crit.already_found = true;
}

void c_cr_beg(float qtotal, const clvrt_i_struc& clvrt_i, c_crit_struc& c_crit, float& depth,
              float& depth_max, bool& done) {
    const float b = qtotal * qtotal / g;
    const float rise = clvrt_i.rise;
    done = false;

    c_dp_max(clvrt_i, depth_max);
    c_prop_struc prop;
    c_hydpar(depth_max, qtotal, clvrt_i, prop);
    if (1.01f * b > prop.area * prop.area * prop.area / prop.topwidth) {
        // Even at the depth of maximum flow the flow is above critical: full at critical.
        done = true;
        c_crit.depth = rise;
        depth = rise;
        return;
    }
    switch (clvrt_i.type) {
        case 4:
        case 5: depth = (0.84f * std::pow(clvrt_i.span, 0.22f)) * std::pow(b, 0.25f); break;
        case 9: depth = depth_max; break;
        default: depth = (1.01f / std::pow(rise, 0.26f)) * std::pow(b, 0.25f); break;
    }
}

void c_dp_max(const clvrt_i_struc& clvrt_i, float& depth) {
    float r = clvrt_i.rise;
    if (clvrt_i.type == 2) {
        depth = r - 0.01f;
        return;
    }
    if (clvrt_i.is_filled && clvrt_i.depth_fill >= 0.3f * r) {
        c_dp_max_fill(clvrt_i, depth);
        return;
    }
    if (clvrt_i.is_filled) r = r + clvrt_i.depth_fill;  // the shape's own rise
    const float span = clvrt_i.span;
    switch (clvrt_i.type) {
        case 1: depth = 0.938f * r; break;
        case 3: depth = 0.9f * r; break;
        case 6: depth = 0.927f * r; break;
        case 4:
        case 5:
            if (!(2.0f * span > r))
                depth = 0.96f * r;
            else if (span < r)
                depth = 0.95f * r;
            else if (span < 1.2f * r)
                depth = 0.94f * r;
            else if (span < 2.0f * r)
                depth = 0.93f * r;
            else
                depth = 0.92f * r;
            break;
        default: depth = 0.93f * r; break;
    }
    if (clvrt_i.is_filled) depth = depth - clvrt_i.depth_fill;
}

void c_dp_max_fill(const clvrt_i_struc& clvrt_i, float& depth) {
    const float r = clvrt_i.rise;
    const int count = static_cast<int>((0.01f + (0.99f - 0.7f)) / 0.01f);
    c_prop_struc prop;
    float k_best = 0.0f;
    depth = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i) * 0.01f + 0.7f;
        const float d = x * r;
        c_hydpar(d, 1.0f, clvrt_i, prop);
        if (i == 0 || prop.k >= k_best) {
            k_best = prop.k;
            depth = d;
        }
    }
}

void c_q_max(const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, float& depth, bool& done) {
    done = false;
    float d = 0.0f;
    c_dp_max(clvrt_i, d);
    c_prop_struc prop;
    c_hydpar(d, clvrt_c.qtotal, clvrt_i, prop);
    const float q_max = manning_qn * prop.area * std::pow(prop.hyd_rad, 0.6666667f) *
                        std::sqrt(clvrt_c.slope) / prop.mann;
    if (clvrt_c.qtotal > q_max) {
        done = true;
        d = clvrt_i.rise;
    }
    clvrt_c.depth_max_q = d;
    depth = d;
}

void c_norm_d(const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              [[maybe_unused]] c_flag_struc& c_flag) {
    if (computed(clvrt_c.depth_normal)) return;

    const float s_bar = clvrt_c.slope;
    if (!(s_bar >= 1.0E-6f)) {
        // Flat, adverse (or undefined) slope: no normal depth exists. The marker must not
        // be taken for a depth; callers test computed() and fall back on critical depth.
        clvrt_c.depth_normal = not_computed;
        return;
    }
    const float k_req = clvrt_c.qtotal / (manning_qn * std::sqrt(s_bar));

    float y = 0.0f;
    bool over = false;
    c_q_max(clvrt_i, clvrt_c, y, over);
    if (over) {
        clvrt_c.depth_normal = clvrt_i.rise;
        return;
    }

    // Bisection-like search: each step halves, its sign says deeper (L > 0: the section
    // carries too little) or shallower.
    float s = y;
    c_prop_struc prop;
    for (int step = 1; step <= 31; ++step) {
        c_hydpar(y, clvrt_c.qtotal, clvrt_i, prop);
        const float l = k_req * prop.mann - prop.area * std::pow(prop.hyd_rad, 0.6666667f);
        s = l != 0.0f ? std::copysign(std::fabs(s / 2.0f), l) : 0.0f;
        y = y + s;
        if (std::fabs(s) < 0.005f) break;
    }
    clvrt_c.depth_normal = y;
}

}  // namespace sluice
