#include "Message.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "StringHelpers.h"

namespace rivex {
namespace {

// Copies the n characters of s into out from position pos on (1-based), cut at position out.len.
void place(views::Text out, int pos, const char* s, int n) {
    if (pos < 1 || pos > out.len || n <= 0) return;
    const int m = n < out.len - pos + 1 ? n : out.len - pos + 1;
    std::memmove(&out(pos), s, static_cast<std::size_t>(m));
}

// Decimal exponent of a number written in scientific form ("d.ddde+XX").
int exponentof(const char* first, const char* last) {
    const char* c = first;
    while (c != last && *c != 'e') ++c;
    if (c == last) return 0;
    ++c;
    const bool negative = c != last && *c == '-';
    if (c != last && (*c == '-' || *c == '+')) ++c;
    int v = 0;
    for (; c != last; ++c) v = v * 10 + (*c - '0');
    return negative ? -v : v;
}

int copyout(const char* s, char* buf) {
    const int n = static_cast<int>(std::strlen(s));
    std::memcpy(buf, s, static_cast<std::size_t>(n));
    return n;
}

}  // namespace

int formatmessagedouble(double number, char* buf) {
    // Only a fault upstream brings a non-finite number here; say what it is rather than
    // letting a format conversion invent digits.
    if (std::isnan(number)) return copyout("NaN", buf);
    if (std::isinf(number)) return copyout(number > 0 ? "Infinity" : "-Infinity", buf);
    if (number == 0.0) return copyout("0.0", buf);

    // std::to_chars never reads the locale: the JVM sets the process locale from the user's
    // environment, and a comma-decimal one must not turn '0.5' into '0,5'. Its digits are
    // the exactly rounded ones (ties of the binary value to even), as a C-locale printf gives.
    char tmp[48];
    char* const end = tmp + sizeof tmp;
    // The magnitude is read from the number rounded to ten significant digits, so a value
    // just below a power of ten that rounds up takes the larger magnitude's format.
    const char* stop = std::to_chars(tmp, end, number, std::chars_format::scientific, 9).ptr;
    const int m = exponentof(tmp, stop);
    const int e = m + 1;

    if (m > 7 || m < -3 || e >= 100 || e <= -100) {
        // Exponent form in 11 characters; a three-digit exponent drops the letter E.
        stop = std::to_chars(tmp, end, number, std::chars_format::scientific, 4).ptr;
        int n = 0;
        for (const char* c = tmp; c != stop; ++c) {
            if (*c != 'e') {
                buf[n++] = *c;
            } else if (stop - (c + 2) < 3) {
                buf[n++] = 'E';
            }
        }
        return n;
    }

    const int width = m == 7 ? 10 : 9;
    const int d = m >= 3 ? 0 : 3 - m;
    int n = static_cast<int>(std::to_chars(tmp, end, number, std::chars_format::fixed, d).ptr - tmp);
    if (d == 0) tmp[n++] = '.';
    if (n > width) {
        std::memset(buf, '*', static_cast<std::size_t>(width));
        return width;
    }
    // Fixed forms lose their trailing zero digits; the point stays.
    while (n > 0 && tmp[n - 1] == '0') --n;
    std::memcpy(buf, tmp, static_cast<std::size_t>(n));
    return n;
}

void appenddoubletostring(std::string_view instring, double number, std::string_view instring2,
                          views::Text outstring) {
    outstring.assign(instring.data(), static_cast<int>(instring.size()));
    const int len = outstring.len;
    int nc = outstring.trimmed();
    // At least two free positions: position nc + 1 stays blank, the number starts at nc + 2.
    if (len > nc + 1) {
        char buf[32];
        const int n = formatmessagedouble(number, buf);
        place(outstring, nc + 2, buf, n);
    }
    nc = outstring.trimmed();
    if (nc < len) place(outstring, nc + 1, instring2.data(), static_cast<int>(instring2.size()));
}

void appendintegertostring(std::string_view instring, int number, std::string_view instring2,
                           views::Text outstring) {
    outstring.assign(instring.data(), static_cast<int>(instring.size()));
    const int len = outstring.len;
    int nc = outstring.trimmed();
    if (len > nc + 1) {
        char buf[16];
        const int n = static_cast<int>(std::to_chars(buf, buf + sizeof buf, number).ptr - buf);
        place(outstring, nc + 2, buf, n);
    }
    nc = outstring.trimmed();
    if (nc < len) place(outstring, nc + 1, instring2.data(), static_cast<int>(instring2.size()));
}

void appendlinetostring(std::string_view instring, std::string_view line2, views::Text outstring) {
    outstring.assign(instring.data(), static_cast<int>(instring.size()));
    const int len = outstring.len;
    const int nc = outstring.trimmed();
    if (nc < len) {
        outstring(nc + 1) = '\n';
        if (nc + 1 < len) place(outstring, nc + 2, line2.data(), static_cast<int>(line2.size()));
    }
}

void prependlinetomessage(std::string_view line1, std::string_view instring, views::Text outstring) {
    // A first line taken from the output buffer itself would be overwritten by the move below.
    std::string copy;
    const std::less<const char*> before;
    if (before(line1.data(), outstring.p + outstring.len) && before(outstring.p, line1.data() + line1.size())) {
        copy.assign(line1);
        line1 = copy;
    }
    int n1 = 0;
    chrlnb(line1, n1);
    int ni = 0;
    chrlnb(instring, ni);
    const int len = outstring.len;
    // The old text moves right first, to positions n1 + 2 to len (memmove copes with instring
    // being this very buffer), then the new first line goes in front of it.
    if (n1 + 2 <= len) {
        views::Text(&outstring(n1 + 2), len - n1 - 1).assign(instring.data(), ni);
    }
    place(outstring, 1, line1.data(), n1);
    if (n1 + 1 <= len) outstring(n1 + 1) = '\n';
}

void writemessagetostream(std::FILE* stream, std::string_view message) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lf = message.find('\n', pos);
        if (lf == std::string_view::npos) break;
        const std::string_view line = message.substr(pos, lf - pos);
        std::fprintf(stream, " %.*s\n", static_cast<int>(line.size()), line.data());
        pos = lf + 1;
    }
    const std::string_view rest = message.substr(pos);
    int n = 0;
    chrlnb(rest, n);
    if (n >= 1) std::fprintf(stream, " %.*s\n", n, rest.data());
    std::fflush(stream);
}

void writemessagetounit(int unit, std::string_view message) {
    // Units as Fortran programs know them: 6 is standard output, 0 the error stream. Other
    // positive units have no file opened for them and go to the error stream as well; a
    // negative unit goes to standard output.
    std::FILE* stream = stdout;
    if (unit == 0 || (unit >= 1 && unit != 6)) stream = stderr;
    writemessagetostream(stream, message);
}

}  // namespace rivex
