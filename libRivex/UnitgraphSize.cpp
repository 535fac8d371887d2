#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {

constexpr int kRoutine = 11;
constexpr int kBadInterval = 13;
constexpr int kBadSize = 14;

// Places `prefix` and then `text` in the message, blank-padded; a cut at the message's end
// falls on a character boundary of the UTF-8 text, never inside a character.
void placejoined(std::string_view prefix, std::string_view text, views::Text msg) {
    msg.blank();
    const int lp = static_cast<int>(prefix.size()) < msg.len ? static_cast<int>(prefix.size()) : msg.len;
    for (int i = 1; i <= lp; ++i) msg(i) = prefix[static_cast<std::size_t>(i - 1)];
    const int room = msg.len - lp;
    int n = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
    if (n < static_cast<int>(text.size())) {
        // Back off over the continuation bytes of a character the cut would split.
        while (n > 0 && (static_cast<unsigned char>(text[static_cast<std::size_t>(n)]) & 0xC0) == 0x80) --n;
    }
    for (int i = 1; i <= n; ++i) msg(lp + i) = text[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void unitgraphsize(int timeinterval, std::string_view unitgraphtype, double timeparameter, double storageparameter,
                   int& numberord, int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    const std::string_view type = views::trimright(unitgraphtype);

    double count = 0.0;
    if (timeinterval <= 0) {
        errornumber = kBadInterval;
        appendintegertostring("Invalid time interval:", timeinterval, " minutes", errormessage);
    } else {
        const double dt = unitgraphhours(timeinterval);
        double tpp = dt / 2.0 + timeparameter;
        if (tpp < dt) tpp = dt;
        if (type == "CLARK") {
            const double r = storageparameter;
            // The Clark graph takes a time of concentration shorter than one interval (or
            // negative) as one interval: its time-area curve has at least two points.
            double nbase = timeparameter / dt + 1.0;
            if (nbase < 2.0) nbase = 2.0;
            // Written so that a NaN storage parameter is refused too.
            if (!(r > 0.0)) {
                errornumber = 12;
                appenddoubletostring("Invalid unitgraph storage parameter:", r, " ", errormessage);
            } else {
                double rdt = r / dt;
                if (rdt < 0.5) rdt = 0.5;
                const double ca = 1.0 / (rdt + 0.5);
                const double cb = 1.0 - ca;
                // Intervals for the reservoir's recession to fall to half a percent.
                if (cb > 0.0) {
                    count = nbase + static_cast<double>(std::log(0.005f)) / std::log(cb) + 2.0;
                } else {
                    count = nbase + 2.0;
                }
            }
        } else if (type == "SNYDER") {
            const double cp = storageparameter;
            if (std::isnan(cp)) {
                errornumber = 12;
                appenddoubletostring("Invalid unitgraph storage parameter:", cp, " ", errormessage);
            } else if (cp <= 0.0) {
                // The Snyder graph refuses such a Cp: no size for it either, and the same reason.
                errornumber = 12;
                appenddoubletostring("Snyder Cp is less than or equal to zero:", cp, " ", errormessage);
            } else {
                double basefactor = 18.0 - 19.0 * cp;
                if (basefactor < 3.25) basefactor = 3.25;
                double tbase = basefactor * tpp;
                if (tbase < 17.5 - 17.5 * cp) tbase = 17.5 - 17.5 * cp;
                count = tbase / dt + 2.0;
            }
        } else if (type == "SCS") {
            // The count the SCS unit graph itself computes, so an array of this size holds it.
            count = unitgraphscscount(timeparameter, dt);
        } else {
            errornumber = 11;
            placejoined("Invalid unitgraph type: ", unitgraphtype, errormessage);
        }
        if (errornumber == 0 && !fitsint(count)) {
            errornumber = kBadSize;
            appenddoubletostring("Unitgraph size is too large or undefined:", count, " ", errormessage);
        }
    }
    numberord = errornumber == 0 ? static_cast<int>(count) : kUndefinedInt;
    encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
}

}  // namespace rivex
