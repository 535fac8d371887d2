// Variable-step series: readers with a caller-held cursor, resampling onto other times, the
// merge of two plane outflows and the return to the simulation interval.
#include <cmath>

#include "KWave.h"
#include "Message.h"

namespace rivex {

void kwavegetcumulativevalueattime(double& r, double t, views::Vec<const double> tincr, views::Vec<const double> rcum,
                                   int n, int& k, double& time) {
    if (n < 1) {
        r = 0.0;
        return;
    }
    k = k + 1;
    for (int j = k; j <= n; ++j) {
        time = time + tincr(j);
        if (t <= time) {
            if (tincr(j) >= double(1.0e-20f) && j >= 2) {
                k = j - 1;
                time = time - tincr(j);
                r = rcum(j - 1) + ((t - time) / tincr(j)) * (rcum(j) - rcum(j - 1));
            } else {
                // A zero-length interval: its end value, the cursor stays at its end.
                r = rcum(j);
            }
            return;
        }
    }
    // Past the last point: the last value, cursor at the start of the last interval.
    r = rcum(n);
    k = n - 1;
    time = time - tincr(n);
}

void kwavegetinstantvalueattime(double& x, double t, views::Vec<const double> xin, views::Vec<const double> tin,
                                int n, int& k, double& tn, double& xm) {
    xm = 0.0;
    x = 0.0;
    if (n < 1) return;
    if (t < tn) {
        // The callers only move forward; a request behind the cursor is read from the start.
        k = 1;
        tn = 0.0;
    }
    k = k + 1;
    for (int j = k; j <= n; ++j) {
        const double xmp = xm;
        xm = std::fmax(xm, xin(j));
        tn = tn + tin(j);
        if (t <= tn) {
            xm = xmp;
            if (j >= 2 && tin(j) > 0.0) {
                const double f = (tn - t) / tin(j);
                x = xin(j) - f * (xin(j) - xin(j - 1));
            } else {
                x = xin(j);
            }
            k = j - 1;
            tn = tn - tin(j);
            xm = std::fmax(x, xm);
            return;
        }
    }
    // Read past its end a series carries no more flow.
    x = 0.0;
    k = n - 1;
    tn = tn - tin(n);
}

void kwavematchtime(int kq, int ndt, int nq, views::Vec<double> q, views::Vec<double> qn, double sumq,
                    views::Vec<double> t, views::Vec<const double> tn) {
    (void)kq;
    if (ndt < 1 || nq < 1) return;
    double sumqn = 0.0;
    int in = 1;
    int io = 1;
    double time = 0.0;
    double timeo = 0.0;
    double dqdt = 0.0;
    qn(1) = q(1);
    for (int i = 2; i <= ndt; ++i) {
        const double timen = tn(i);
        if (timen > time) {
            io = in;
            timeo = time;
            bool ranout = false;
            do {
                in = in + 1;
                if (in > nq) {
                    ranout = true;
                    break;
                }
                time = t(in);
            } while (time < timen);
            if (ranout) {
                for (int j = i; j <= ndt; ++j) qn(j) = 0.0;
                break;
            }
            dqdt = (q(in) - q(io)) / (time - timeo);
        }
        qn(i) = q(io) + dqdt * (timen - timeo);
        sumqn = sumqn + (qn(i) + qn(i - 1)) * 0.5 * (tn(i) - tn(i - 1));
    }
    const double r = sumqn > 0.0 ? sumq / sumqn : 1.0;
    for (int i = 1; i <= ndt; ++i) {
        t(i) = tn(i);
        q(i) = qn(i) * r;
    }
}

void kwavecombinetime(double dtmin, int kq, int& ndta, int& ndtb, int& in, views::Vec<double> qa,
                      views::Vec<double> qb, views::Vec<double> qnew, double sumqa, double sumqb,
                      views::Vec<double> ta, views::Vec<double> tb, views::Vec<double> tnew, int& errornumber,
                      views::Text errormessage) {
    // An earlier warning of the caller stays unless the merge has one of its own.
    for (int j = 2; j <= ndta; ++j) ta(j) = ta(j) + ta(j - 1);
    for (int j = 2; j <= ndtb; ++j) tb(j) = tb(j) + tb(j - 1);
    const double total = std::fmax(ta(ndta), tb(ndtb));
    tnew(1) = 0.0;
    int ia = 2;
    int ib = 2;
    in = 2;
    bool full = false;

    // Appends the points of one series left over once the other is used up; points closer than
    // dtmin to their predecessor are dropped, the series' end closes the merge.
    auto rest = [&](views::Vec<double> tx, int ix, int ndtx) {
        in = in - 1;
        for (int j = ix; j <= ndtx; ++j) {
            if (tx(j) - tx(j - 1) >= dtmin) {
                if (in + 1 > kq) {
                    full = true;
                    return;
                }
                in = in + 1;
                tnew(in) = tx(j);
            }
        }
        tnew(in) = tx(ndtx);
    };

    for (;;) {
        const bool aleft = ia <= ndta;
        const bool bleft = ib <= ndtb;
        if (aleft && bleft) {
            if (std::fabs(ta(ia) - tb(ib)) < double(1.0e-10f)) {
                tnew(in) = ta(ia);
                ++ia;
                ++ib;
            } else if (ta(ia) < tb(ib)) {
                tnew(in) = ta(ia);
                ++ia;
            } else {
                tnew(in) = tb(ib);
                ++ib;
            }
            const double trem = total - tnew(in);
            in = in + 1;
            if (in > kq) {
                full = true;
                break;
            }
            if (trem <= 0.5 * dtmin) {
                tnew(in) = total;
                break;
            }
        } else if (aleft) {
            rest(ta, ia, ndta);
            break;
        } else if (bleft) {
            rest(tb, ib, ndtb);
            break;
        } else {
            in = in - 1;
            break;
        }
    }

    if (full) {
        errornumber = 6;
        appendlinetostring("Programmer Error: Array is too small for combined overland flow hydrographs.",
                           "Resulting overland flow hydrograph is truncated.", errormessage);
        in = kq;
    }

    kwavematchtime(kq, in, ndta, qa, qnew, sumqa, ta, tnew);
    kwavematchtime(kq, in, ndtb, qb, qnew, sumqb, tb, tnew);

    // Back to increments; the series ends before the first point that does not move on.
    for (int j = in; j >= 2; --j) {
        ta(j) = ta(j) - ta(j - 1);
        tb(j) = tb(j) - tb(j - 1);
        tnew(j) = tnew(j) - tnew(j - 1);
        if (tnew(j) <= 0.0) in = j - 1;
    }
    ndta = in;
    ndtb = in;
}

void kwavevariabletoconstantinterval(double dt, int ndt, int np, views::Vec<const double> qu,
                                     views::Vec<const double> tu, views::Vec<double> q) {
    if (ndt < 1) return;
    double sum = 0.0;
    int nqev = 1;
    double frac = 0.0;
    q(1) = np >= 1 ? qu(1) : 0.0;
    bool done = false;
    for (int i = 2; i <= np && !done; ++i) {
        sum = sum + tu(i);
        if (i == np) sum = std::trunc(sum + 0.5);
        if (sum < dt) {
            frac = sum;
            continue;
        }
        const int n = static_cast<int>(sum / dt);
        const double dqdt = (qu(i) - qu(i - 1)) / tu(i);
        if (nqev + 1 > ndt) break;
        q(nqev + 1) = qu(i - 1) + dqdt * (dt - frac);
        nqev = nqev + 1;
        for (int j = 2; j <= n; ++j) {
            if (nqev + 1 > ndt) {
                done = true;
                break;
            }
            q(nqev + 1) = q(nqev) + dqdt * dt;
            nqev = nqev + 1;
        }
        if (nqev >= ndt) done = true;
        frac = sum - double(float(n)) * dt;
        sum = frac;
    }
    for (int j = nqev + 1; j <= ndt; ++j) q(j) = 0.0;
}

void kwaveholdfrom(views::Vec<const double> series, int n, int from, views::Vec<double> held) {
    double last = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (i < from) last = series(i);
        held(i) = last;
    }
}

}  // namespace rivex
