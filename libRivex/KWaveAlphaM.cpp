/*
 * Turns a channel's slope, roughness and section into the alpha and m of Q = alpha A^m, using
 * Manning's equation. Unusable inputs are turned away first, then the section class is settled,
 * and that class selects either a closed formula or, for a trapezoid, a power law fitted through
 * two computed flows.
 */
#include <cmath>

#include "KWave.h"
#include "Message.h"

namespace rivex {

// A rejection returns before alpha and m are written, and success leaves errornumber untouched, so
// callers must initialise it.
void kwavealpham(double cs, double cn, std::string_view shape, double cw, double cz, double& alpha, double& m,
                 int& errornumber, views::Text errormessage) {
    // Written so that a NaN slope, n or diameter is rejected too.
    const bool circle = iskwaveshape(shape, "CIRC");
    if (!(cs > 0.0)) {
        errornumber = 15;
        appenddoubletostring("Channel slope is zero or negative:", cs, " ", errormessage);
        return;
    }
    if (!(cn > 0.0)) {
        errornumber = 15;
        appenddoubletostring("Manning's n is zero or negative:", cn, " ", errormessage);
        return;
    }
    if (circle && !(cw > 0.0)) {
        errornumber = 15;
        appenddoubletostring("Channel diameter is zero or negative:", cw, " ", errormessage);
        return;
    }

    KWaveSectionClass section = KWaveSectionClass::trapezoid;
    if (cw <= 0.0) section = KWaveSectionClass::triangle;
    // Runs after the triangle test so that zero width with zero side slope ends as a rectangle,
    // which the width check below rejects.
    if (cz <= 0.0) section = KWaveSectionClass::rectangle;
    if (iskwaveshape(shape, "DEEP") && section == KWaveSectionClass::rectangle) section = KWaveSectionClass::deep;
    if (circle) section = KWaveSectionClass::circle;

    // Vertical sides on no bottom width hold no flow: alpha would be infinite.
    if (section == KWaveSectionClass::rectangle && !(cw > 0.0)) {
        errornumber = 15;
        appenddoubletostring("Channel bottom width is zero or negative:", cw, " ", errormessage);
        return;
    }

    switch (section) {
        case KWaveSectionClass::circle:
            m = 1.25;
            alpha = ((std::pow(cw, 1.0 / 6.0) * std::sqrt(cs)) * 0.503) / cn;
            break;
        case KWaveSectionClass::triangle:
            m = 4.0 / 3.0;
            // With R = sqrt(zA / (1 + z^2)) / 2, R^(2/3) gives A^(1/3) and the factor 2^(-2/3),
            // about 0.63.
            alpha = ((std::pow(cz / (cz * cz + 1.0), 1.0 / 3.0) * std::sqrt(cs)) * 0.63) / cn;
            break;
        case KWaveSectionClass::deep:
            m = 4.0 / 3.0;
            alpha = (std::sqrt(cs) * 0.48) / cn;
            break;
        case KWaveSectionClass::rectangle:
            m = 5.0 / 3.0;
            // Takes the hydraulic radius as A / cw, leaving out the side walls: cw 8, cs 0.0004
            // and cn 0.025 give 0.25 * 0.02 / 0.025 = 0.2.
            alpha = ((std::pow(cw, -2.0 / 3.0) * std::sqrt(cs)) * 1.0) / cn;
            break;
        case KWaveSectionClass::trapezoid: {
            // Power law through the section's Manning flows at two trial depths.
            const double y1 = 0.15;
            const double y2 = 1.5;
            const double zz = 2.0 * std::sqrt(1.0 + cz * cz);
            const double a1 = y1 * (cw + cz * y1);
            const double a2 = y2 * (cw + cz * y2);
            const double q1 = std::pow(a1, 1.66667) * std::pow(1.0 / (cw + y1 * zz), 0.66667);
            const double q2 = std::pow(a2, 1.66667) * std::pow(1.0 / (cw + y2 * zz), 0.66667);
            // Slope and n are left out of q1 and q2 because they cancel here; alpha puts them
            // back. Width 2 and side slope 1 give areas 0.3225 and 5.25 and m of about 1.44.
            m = (std::log10(q2) - std::log10(q1)) / (std::log10(a2) - std::log10(a1));
            alpha = ((1.0 / cn) * std::sqrt(cs)) * (q2 / std::pow(a2, m));
            break;
        }
    }
}

}  // namespace rivex
