// Section properties of one culvert barrel: the property entry point used by every hydraulic
// step, the dispatch to the nine barrel shapes, the closed-form shapes, the user property
// table, the ellipse quadratures and the small search/interpolation helpers.
#pragma once

#include "CulvertRecords.h"
#include "CulvertShapeTables.h"
#include "Views.h"

namespace sluice {

// Manning conveyance 1.486/n * A * R^(2/3), in the order every shape routine forms it.
float c_conveyance(float xn, float a, float r);

// Friction slope of the flow in a property record, (n V n V) / (1.486^2 R^(4/3)) with
// 2.2079549 for 1.486^2; a section without hydraulic radius (dry) has none.
float c_fric_slope(const c_prop_struc& c_prop);

// Properties of one barrel for water depth `depth` above the effective invert (above the fill)
// and flow `qtotal` through that barrel, with fill and composite roughness. The user table of
// shape 9 is clvrt_i.tab. Throws CulvertFailure for a size outside its table, a shape code
// outside 1..9, or shape 9 without a table.
void c_hydpar(float depth, float qtotal, const clvrt_i_struc& clvrt_i, c_prop_struc& c_prop);

// Properties of the unfilled barrel at `depth` above its bare invert; y_c is the depth of the
// centroid below the water surface. clvrt_tab_a is the user table of shape 9 (may be null for
// other shapes).
void c_hydreal(const clvrt_tab_struc* clvrt_tab_a, float depth, float qtotal,
               const clvrt_i_struc& clvrt_i, c_prop_struc& c_prop, float& y_c);

// Closed-form shapes: area, top width, hydraulic radius, conveyance and centroid height
// above the invert at depth h with Manning's n xn.
void c_circ_p(bool is_semi, float h, float diam, float xn, float& a, float& t, float& r, float& c,
              float& y);
void c_box_p(float h, float rise, float span, float xn, float& a, float& t, float& r, float& c,
             float& y);
void c_elip_p(bool is_semi, float h, float rise, float span, float xn, float& area, float& t,
              float& r, float& c, float& yc);
void c_table(const clvrt_tab_struc& clvrt_tab, float depth, float mann, float& area, float& tw,
             float& hyd_rad, float& k, float& yc);

// Ellipse of vertical half-axis a and horizontal half-axis b, 5-point Gauss-Legendre:
// arc length between parameter angles phi1 and phi2, and first moment about the lowest point
// of the strip between heights h1 and h2 above that point.
float c_gquad5(float phi1, float phi2, float a, float b);
float c_gqd5_c(float h1, float h2, float a, float b);

// Search of an ascending table ar(1..numel): n is the first index with st <= ar(n)
// (numel + 1 when st > ar(numel)); onpt is true when st equals ar(n). On entry n is a
// caller-held hint that only shortens the search.
void findct(views::Vec<const float> ar, int numel, float st, int& n, bool& onpt);

// Integer-table variant of findct (same result, linear scan).
void findct_i(views::Vec<const int> ar, int numel, int st, int& n, bool& onpt);

// Variant of findct: for 7 or more entries the same; for fewer, the last n with
// ar(n) <= st (0 when every entry is above st), onpt marking an exact match.
void findct_r(views::Vec<const float> ar, int numel, float st, int& n, bool& onpt);

// |x - y| <= |z|
bool near(float x, float y, float z);

// Straight line through (x1, y1) and (x2, y2) at stx; the mean of y1 and y2 when x1 == x2.
void intrpt(float x1, float x2, float stx, float y1, float y2, float& sty);

}  // namespace sluice
