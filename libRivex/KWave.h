// Kinematic wave: overland-flow planes, collectors and main channel of a subbasin, the
// finite-difference router they share, and kinematic-wave routing of a reach.
//
// Every element obeys Q = alpha A^m (on a plane per unit width: q = alpha y^m). SI units:
// metres, seconds, m3/s (m2/s on a plane), areas in km2, excess in mm per interval, times of
// peak and smallest time steps in minutes.
#pragma once

#include <cassert>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Undefined.h"
#include "Views.h"

namespace rivex {

// Element table of a subbasin: element(k, p) is row p (1..16) of element k (1..5), element
// index fastest. Elements 1 and 2 are the overland-flow planes, 3 .. numberelements - 1 the
// collectors, numberelements the main channel; reach routing uses element 1 for the reach.
using KWaveElementTable = views::Mat<double>;
inline constexpr int kKWaveElements = 5;
inline constexpr int kKWaveRows = 16;

// Rows of the element table.
namespace kwrow {
inline constexpr int length = 1;               // m
inline constexpr int slope = 2;                // m/m
inline constexpr int manningsn = 3;
inline constexpr int area = 4;                 // planes: % of the subbasin; channels: drained km2
inline constexpr int minnumberincrements = 5;  // integer part counts
inline constexpr int bottomwidth = 6;          // m; the diameter of a "CIRC" conduit
inline constexpr int sideslope = 7;            // horizontal per vertical
inline constexpr int outletflow = 8;
inline constexpr int alpha = 9;
inline constexpr int m = 10;
inline constexpr int timestep = 11;     // min
inline constexpr int dx = 12;           // m
inline constexpr int peakoutflow = 13;  // m3/s
inline constexpr int timetopeak = 14;   // min
inline constexpr int outflowdepth = 15; // mm
inline constexpr int maxcelerity = 16;  // m/s
}  // namespace kwrow

// Errors of the kinematic-wave drivers beyond the method's own (the Muskingum-Cunge numbers up
// to 17 can reach the subbasin transform too): a channel grid that cannot be formed from the
// element's inflow, a count argument outside what the routing can take, a start flow at a node
// that no flow can be, an upstream inflow below zero, a grid too large to route, and plane
// shares that do not divide the subbasin (the transform only).
inline constexpr int kKWaveErrorGrid = 18;
inline constexpr int kKWaveErrorCount = 19;
inline constexpr int kKWaveErrorInitialFlow = 20;
inline constexpr int kKWaveErrorInflow = 21;
inline constexpr int kKWaveErrorGridSize = 22;
inline constexpr int kKWaveErrorShares = 23;

// Warnings that the routine's own volumes miss their balance by more than 1 % of the inflow
// volume: reach routing, the subbasin transform, and a Muskingum-Cunge channel's, which the
// collector routing passes on as the transform's.
inline constexpr int kKWaveWarningReachBalance = 6;
inline constexpr int kKWaveWarningChannelBalance = 7;
inline constexpr int kKWaveWarningTransformBalance = 8;

// Exponent of the overland-flow planes: 5/3 as a single-precision value.
inline constexpr double kPlaneM = double(5.0f / 3.0f);

// Section classes of kwavealpham, in their numbering.
enum class KWaveSectionClass { circle = 1, triangle = 2, deep = 3, rectangle = 4, trapezoid = 5 };

// True when the first four characters of `shape` are the code; a shorter text matches none.
inline bool iskwaveshape(std::string_view shape, const char (&code)[5]) {
    return shape.size() >= 4 && std::memcmp(shape.data(), code, 4) == 0;
}

// Shape codes of the five elements of a subbasin, four characters each.
struct KWaveShapes {
    const char (*codes)[4] = nullptr;
    std::string_view operator()(int k) const {
        assert(k >= 1 && k <= kKWaveElements);
        return {codes[k - 1], 4};
    }
};

// A series value the routing cannot take: undefined, not a number or infinite.
inline bool iskwavebad(double v) { return isundefineddbl(v) != 0 || !std::isfinite(v); }

// A start flow that no flow can be: negative (the undefined value included), not a number or
// infinite.
inline bool iskwavebadflow(double q) { return !(q >= 0.0 && std::isfinite(q)); }

// The integer part of a count formed in double; false when it does not fit a count (or is not
// a number), which the grids report as arrays too large to allocate.
inline bool kwavecount(double v, int& n) {
    if (!(v > -2147483648.0 && v < 2147483647.0)) return false;
    n = static_cast<int>(v);
    return true;
}

// The least number of increments of row 5 (its integer part; a value that is not a number or
// far below zero asks for nothing); false when it is too large to be a count.
inline bool kwaveminincrements(double v, int& n) {
    if (v >= 2147483647.0) return false;
    if (!kwavecount(v, n)) n = 0;
    return true;
}

// Plane 2 takes part in the grid, the routing and the merge only when it has a share of its
// own and plane 1 does not cover more than 99.5 % of the subbasin.
inline bool kwaveplane2exists(KWaveElementTable element) {
    return element(2, kwrow::area) > 0.0 && element(1, kwrow::area) <= 99.5;
}

// alpha and m of a channel element from its slope, Manning's n and section.
void kwavealpham(double cs, double cn, std::string_view shape, double cw, double cz, double& alpha, double& m,
                 int& errornumber, views::Text errormessage);

// --- variable-step series: values with a time increment per point, increment 1 = 0 ----------

// Value of a cumulative series at time t; (k, time) is the caller's series cursor.
void kwavegetcumulativevalueattime(double& r, double t, views::Vec<const double> tincr, views::Vec<const double> rcum,
                                   int n, int& k, double& time);
// Value of an instantaneous series at time t, and in xm the largest value passed on the way.
void kwavegetinstantvalueattime(double& x, double t, views::Vec<const double> xin, views::Vec<const double> tin,
                                int n, int& k, double& tn, double& xm);
// Resamples q (at absolute times t) onto the absolute times tn and rescales it to volume sumq.
void kwavematchtime(int kq, int ndt, int nq, views::Vec<double> q, views::Vec<double> qn, double sumq,
                    views::Vec<double> t, views::Vec<const double> tn);
// Brings two outflow series onto one time base, each keeping its own volume.
void kwavecombinetime(double dtmin, int kq, int& ndta, int& ndtb, int& in, views::Vec<double> qa,
                      views::Vec<double> qb, views::Vec<double> qnew, double sumqa, double sumqb,
                      views::Vec<double> ta, views::Vec<double> tb, views::Vec<double> tnew, int& errornumber,
                      views::Text errormessage);
// Regular series at interval dt (q(1) at time 0) from an instantaneous variable-step series.
void kwavevariabletoconstantinterval(double dt, int ndt, int np, views::Vec<const double> qu,
                                     views::Vec<const double> tu, views::Vec<double> q);

// The n values of a series with every value from index `from` on replaced by the last one
// before it (0 when there is none): an inflow that stops being known is routed as held.
void kwaveholdfrom(views::Vec<const double> series, int n, int from, views::Vec<double> held);

// --- router and grids ---------------------------------------------------------------------

void kwavefinitediffrouter(double dt, int ndx, views::Vec<double> q, views::Vec<double> t, int& nt, int nqdim,
                           views::Vec<const double> elat, views::Vec<const double> tlat, int nedt,
                           views::Vec<const double> qupst, views::Vec<const double> tups, int nudt, double& qm,
                           double& tm, double tdur, double& smk, double& suma, double tedur, bool routeupstream,
                           double alpha, double m, double channellength, int numbernodes,
                           views::Vec<const double> initialflowatnode, views::Vec<double> finalflowatnode,
                           double finaltime, double& dtmin, double& cmax, int& errornumber,
                           views::Text errormessage);

// Node-flow tables: flow(k, j) at node j of element k, element index fastest (5 rows).
void kwaverunoffgrid(double dt, KWaveElementTable element, int numberexcess, views::Vec<const double> excess1,
                     views::Vec<const double> excess2, views::Vec<const int> numbernodes, bool usenumbernodes,
                     views::Mat<const double> initialflowatnode, int& numberdx1, int& numberdx2, double& dtmin,
                     int& errornumber, views::Text errormessage);

// Grid of one channel element. When its inflow is too small for any wave speed to be found
// (no lateral inflow, and an upstream volume too small to show a rise), ndx is 0 and nothing
// else is written: the caller routes no flow.
void kwaveflowgrid(double dt, double& dtmin, double tedur, views::Vec<const double> qlat,
                   views::Vec<const double> tlat, int nldt, int nldim, views::Vec<const double> qupst,
                   views::Vec<const double> tups, int nudt, int& ndx, int il, int numbernodes, bool usenumbernodes,
                   views::Vec<const double> initialflowatnode, double sumq, KWaveElementTable element,
                   int& errornumber, views::Text errormessage);

// Size of the router's outflow series: trunc(dt nq / dtmin + 1.5) or 5 nq / 2, the larger;
// false when it does not fit a count (the caller's allocation error).
bool kwaveoutflowsize(double dt, int nq, double dtmin, int& jdim2);

// Most work one element's routing may take, in grid nodes times the time steps its outflow
// series is sized for (an upper estimate of the steps the router takes). The router spends 50
// to 190 ns on a node in a step (bench_kwave: fine grids and coarse ones), so this is a minute
// to three at most; a study's grids stay far below it (a year at 5-minute intervals with a
// smallest step of 10 s on 100 nodes is 3e8), while a million distance increments on a 10 km
// reach over a day ask for some 1e13, days of work.
inline constexpr double kKWaveMaxNodeSteps = 1.0e9;

// False, with error kKWaveErrorGridSize and its message, when a grid of ndx nodes over `steps`
// time steps would take more than that work.
bool kwavegridfits(int ndx, int steps, int& errornumber, views::Text errormessage);

// Continuity error err (percent of the inflow volume, positive when water is lost) of a
// routine's own volumes: beyond 1 % either way it becomes warning `number`, whose message is
// `text` with err to one decimal.
void kwavecontinuitywarning(double err, std::string_view text, int number, int& errornumber,
                            views::Text errormessage);

// Error kKWaveErrorInitialFlow for a start flow q that no flow can be (iskwavebadflow), and
// error kKWaveErrorInflow for an upstream inflow q below zero, each with its message.
void kwaveinitialflowerror(double q, int& errornumber, views::Text errormessage);
void kwaveinflowerror(double q, int& errornumber, views::Text errormessage);

// "text v1 v2": a value of each overland-flow plane, as the plane checks report them.
void kwaveplanemessage(std::string_view text, double v1, double v2, views::Text errormessage);

// Storage of a channel element from its node flows; the upstream end takes the area of the
// upstream inflow qupstream, the nodes run evenly over the length.
double kwavechannelstorage(double length, double alpha, double m, double qupstream, int numbernodes,
                           views::Vec<const double> nodeflow);

// --- collectors and main channel ----------------------------------------------------------

void kwavecollectorroutekwave(double dt, double subbasinarea, int numberelements, KWaveElementTable element,
                              KWaveShapes elementshape, bool routeupstream, views::Vec<const double> upstreaminflow,
                              views::Vec<const int> numbernodes, bool usenumbernodes,
                              views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                              int numberflows, views::Vec<double> outflow, double tdur, double finaltime,
                              double& initialstorage, double& suma, double& sumq, double& tedur,
                              views::Vec<const double> runoff, views::Vec<const double> t, int& nrdt, int jdim,
                              views::Vec<double> qups, views::Vec<const double> tups, int nq, int& errornumber,
                              views::Text errormessage);

void kwavecollectorroutemcunge(double dt, double subbasinarea, int numberelements, KWaveElementTable element,
                               KWaveShapes elementshape, views::Vec<const double> xsdistance,
                               views::Vec<const double> xselevation, views::Vec<const double> xsmanningsn,
                               bool routeupstream, views::Vec<const double> upstreaminflow,
                               views::Vec<const int> numbernodes, bool usenumbernodes,
                               views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                               int numberflows, views::Vec<double> outflow, double& initialstorage, double& suma,
                               double& sumq, views::Vec<const double> runoff, views::Vec<const double> t, int nrdt,
                               views::Vec<double> qups, int& errornumber, views::Text errormessage);

// --- drivers ------------------------------------------------------------------------------

void routekinematicwave(int timeinterval, double channellength, double channelslope, double manningsn,
                        std::string_view channelshape, double bottomwidth, double sideslope, int minnumberincrements,
                        int numbernodes, bool usenumbernodes, views::Vec<const double> initialflowatnode,
                        views::Vec<double> finalflowatnode, int numberflows, views::Vec<const double> inflow,
                        views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn, double& dx,
                        double& peakoutflow, double& timetopeak, double& maxcelerity, double& initialvolume,
                        double& finalvolume, double& inflowvolume, double& outflowvolume, int& errorcode,
                        views::Text errormessage);

void kwaverunofftransform(int timeinterval, double subbasinarea, int numberelements, KWaveElementTable element,
                          KWaveShapes elementshape, bool usemuskcunge, views::Vec<const double> xsdistance,
                          views::Vec<const double> xselevation, views::Vec<const double> xsmanningsn,
                          int numberexcess, views::Vec<const double> excess1, views::Vec<const double> excess2,
                          views::Vec<double> combinedexcess, bool routeupstream, double upstreamarea,
                          double& totalarea, views::Vec<const int> numbernodes, bool usenumbernodes,
                          views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                          int numberflows, views::Vec<const double> upstreaminflow, views::Vec<double> outflow,
                          views::Vec<double> outflowstatistics, views::Vec<double> flowvolumes, int& errorcode,
                          views::Text errormessage);

// Channel-loss setting of reach routing. No routine reads a channel loss: the values are taken
// and dropped.
void setkwavechannelloss(int methodnumber, double lossflowrate, double lossfraction);

}  // namespace rivex
