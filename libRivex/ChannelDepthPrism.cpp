#include <cmath>

#include "ChannelSection.h"
#include "ErrorCode.h"
#include "Message.h"
#include "SectionSupport.h"
#include "Undefined.h"

namespace rivex {
namespace {
// Reported under the routine-name row that callers have always decoded for the prism.
constexpr int kRoutine = 21;
constexpr int kBadBottom = 15;
}  // namespace

void channeldepthprism(double channelslope, double manningsn, double bottomwidth, double sideslope, double flow,
                       double initialdepth, double& depth, double& area, double& topwidth, double& celerity,
                       int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    int severity = 0;
    const double b = bottomwidth;
    const double z = sideslope;
    const double q = flow;
    auto fail = [&](int number) {
        errornumber = number;
        severity = kSeverityError;
        section::setresults(kUndefined, depth, area, topwidth, celerity);
    };

    if (q <= 0.0) {
        section::setresults(0.0, depth, area, topwidth, celerity);
        topwidth = b;
    } else if (!(manningsn > 0.0)) {
        section::badmanningsn(manningsn, errormessage);
        fail(11);
    } else if (!(z >= 0.0)) {
        appenddoubletostring("Channel side slope is negative:", z, " ", errormessage);
        fail(12);
    } else if (b < 0.0) {
        // With sloping sides Newton would find a depth for a section that cannot exist.
        appenddoubletostring("Channel bottom width is negative:", b, " ", errormessage);
        fail(kBadBottom);
    } else if (!(channelslope > 0.0)) {
        section::badslope(channelslope, errormessage);
        fail(13);
    } else {
        const double k1 = (double(1.0f) / manningsn) * std::sqrt(channelslope);
        const double p = double(5.0f / 3.0f);
        const double e = double(2.0f / 3.0f);
        const double r1 = std::sqrt(z * z + 1.0);
        // Newton on Manning's equation Q = K1 A^(5/3) / P^(2/3).
        auto step = [&](double h) {
            const double a = (b + z * h) * h;
            const double da = b + 2.0 * z * h;
            const double pw = b + 2.0 * h * r1;
            const double dp = 2.0 * r1;
            const double f = k1 * std::pow(a, p) / std::pow(pw, e) - q;
            const double df =
                k1 * (p * std::pow(a, e) * da / std::pow(pw, e) - e * dp * std::pow(a, p) / std::pow(pw, p));
            return h - f / df;
        };
        depth = section::newton(initialdepth > 0.0 ? initialdepth : (q / 1.5) / 2.0, step, errornumber, severity,
                                errormessage);
        const double d = depth;
        area = (b + z * d) * d;
        const double pw = b + 2.0 * d * r1;
        topwidth = b + 2.0 * z * d;
        const double v = k1 * std::pow(area / pw, e);
        // dQ/dA of Manning's equation for the trapezoid.
        celerity = v * (10.0 * z * b * d + 16.0 * z * d * d * r1 + 5.0 * b * b + 6.0 * b * d * r1) /
                   (3.0 * topwidth * (b + 2.0 * d * r1));
        // A section without area (no bottom width and vertical sides), a flow or section size
        // that is not finite give Newton nothing to work on: no depth, rather than an infinite
        // one.
        if (!section::allfinite(depth, area, topwidth, celerity)) {
            section::notfinite(q, errormessage);
            fail(section::kErrorNotFinite);
        }
    }
    encodeerrorcode(kRoutine, errornumber, severity, errorcode);
}

}  // namespace rivex
