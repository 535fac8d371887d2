#include <cmath>

#include "ChannelSection.h"
#include "ErrorCode.h"
#include "Message.h"
#include "SectionSupport.h"
#include "Undefined.h"

namespace rivex {
namespace {
// Reported under the routine-name row that callers have always decoded for the circle.
constexpr int kRoutine = 22;
}  // namespace

void channeldepthcircle(double channelslope, double manningsn, double diameter, double flow, double& depth,
                        double& area, double& topwidth, double& celerity, int& errorcode,
                        views::Text errormessage) {
    int errornumber = 0;
    int severity = 0;
    const double dia = diameter;
    const double q = flow;
    auto fail = [&](int number) {
        errornumber = number;
        severity = kSeverityError;
        section::setresults(kUndefined, depth, area, topwidth, celerity);
    };

    if (q <= 0.0) {
        section::setresults(0.0, depth, area, topwidth, celerity);
    } else if (!(manningsn > 0.0)) {
        section::badmanningsn(manningsn, errormessage);
        fail(11);
    } else if (!(dia > 0.0)) {
        appenddoubletostring("Channel diameter is zero or negative:", dia, " ", errormessage);
        fail(12);
    } else if (!(channelslope > 0.0)) {
        section::badslope(channelslope, errormessage);
        fail(13);
    } else {
        // Power law of the part-full conduit, Q = alpha A^m.
        const double alpha =
            (double(0.503f) / manningsn) * std::sqrt(channelslope) * std::pow(dia, double(1.0f / 6.0f));
        const double m = 1.25;
        area = std::pow(q / alpha, double(0.8f));
        const double r = 0.5 * dia;
        if (area > double(0.65f) * dia * dia) {
            // Near full the power law no longer tracks the segment: hold the depth.
            depth = double(0.771f) * dia;
            errornumber = 2;
            severity = kSeverityWarning;
            errormessage.assign("Flow area is greater than 0.65 * diameter-squared.");
            appendlinetostring(sv(errormessage), "Depth and top width are assumed to be constant.", errormessage);
        } else {
            // Newton on the area of the circular segment, whose derivative is the top width.
            const double pi = double(3.14159f);
            auto step = [&](double h) {
                const double s = r - h;
                const double segment = (pi / 2.0) * r * r - (s * std::sqrt(r * r - s * s) + r * r * std::asin(s / r));
                return h - (segment - area) / (2.0 * std::sqrt(2.0 * r * h - h * h));
            };
            depth = section::newton(double(0.3f) * dia, step, errornumber, severity, errormessage);
        }
        const double d = depth;
        topwidth = 2.0 * std::sqrt(2.0 * r * d - d * d);
        celerity = alpha * m * std::pow(area, m - 1.0);
        // A flow or diameter that is not finite gives no depth, not a NaN or infinite one
        // under a warning.
        if (!section::allfinite(depth, area, topwidth, celerity)) {
            section::notfinite(q, errormessage);
            fail(section::kErrorNotFinite);
        }
    }
    encodeerrorcode(kRoutine, errornumber, severity, errorcode);
}

}  // namespace rivex
