// Barrel shapes without closed-form geometry: the pipe arch (shape 3) and the two arch
// families (shapes 7 and 8). Full-barrel values come from stored size tables, partial-depth
// values from stored ratio curves.
#pragma once

#include "CulvertRecords.h"
#include "Views.h"

namespace sluice {

// Table interpolation along ascending abscissae x(1..n). `i2` is a search hint (in/out); it
// only shortens the search. The segment used is the first i in [2, n] with x(i) > xi (n when
// none): below the table segment 1-2 (istat = -1), above it segment (n-1)-n (istat = +1).
float yiint(float xi, views::Vec<const float> x, views::Vec<const float> y, int n, int& i2,
            float& dydx, int& istat);

// Same segment rule without a hint; values outside the table extrapolate the end segments.
float yint(views::Vec<const float> x, views::Vec<const float> y, int n, float xx, float& dydx);

// Full-barrel area, hydraulic radius and centroid height from the size tables. A size beyond
// the table throws CulvertFailure with the two message lines. `is` is a caller-held hint.
void c_pipe_f(float rise, int chart, int& is, float& a, float& r, float& y);
void c_arch_f(float span, int& is, float& a, float& r, float& y);
void c_arcl_f(float span, int& is, float& a, float& r, float& y);

// Section at depth h: area a, top width t, hydraulic radius r, conveyance c, centroid height
// above the invert y.
void c_pipe_p(float h, float rise, float xn, int chart, float& a, float& t, float& r, float& c,
              float& y);
void c_arch_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
              float& y);
void c_arcl_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
              float& y);

// Hands on the first n lines of the message store. No message leaves this library, so it
// does nothing; the lines travel in the CulvertFailure instead.
void mwr_l_all(const mod_writ_struc& store, int n);

// The message store's other entry points. With no message leaving the library they take
// whatever arguments they are given and do nothing; nothing calls them.
template <class... Args>
void mwr_set(const Args&...) {}
template <class... Args>
void mwr_ntrl(const Args&...) {}
template <class... Args>
void mwr_descr(const Args&...) {}
template <class... Args>
void mwr_line(const Args&...) {}
template <class... Args>
void mwr_stnd(const Args&...) {}
template <class... Args>
void mwr_top(const Args&...) {}
template <class... Args>
void mwr_set_sed_time_total(const Args&...) {}
template <class... Args>
void mwr_set_sed_time(const Args&...) {}

}  // namespace sluice
