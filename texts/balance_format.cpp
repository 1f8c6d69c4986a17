#include "texts/balance_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Match3 {

namespace {
// Drops trailing zeros of a fraction and then a trailing decimal point.
void TrimFraction(std::string& s) {
    if (s.find('.') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
}
}  // namespace

std::string GeneralText(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";
    // The exponent is taken after rounding to the digits shown, so 9999999.6 counts as 1E+07.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    std::string sci = buf;
    std::size_t e = sci.find('e');
    int exponent = std::atoi(sci.c_str() + e + 1);
    if (exponent >= -5 && exponent < digits) {
        std::snprintf(buf, sizeof buf, "%.*f", digits - 1 - exponent, value);
        std::string fixed = buf;
        TrimFraction(fixed);
        return fixed == "-0" ? "0" : fixed;
    }
    std::string mantissa = sci.substr(0, e);
    TrimFraction(mantissa);
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + buf;
}

std::string BalanceText(float value) { return GeneralText(static_cast<double>(value), 7); }

std::string TakaText(double value) { return GeneralText(value, 15); }

}  // namespace Match3
