/*
 * Rounds on the way into hundredths and divides on the way out, so counts in between stay whole.
 */
#include "protocol/money.hpp"

#include <cmath>

namespace Protocol {

Hundredths FromBeans(double beans) {
    if (!std::isfinite(beans)) return 0;
    return static_cast<Hundredths>(std::llround(beans * 100.0));
}

double ToBeans(Hundredths h) { return static_cast<double>(h) / 100.0; }

float ToBeansFloat(Hundredths h) { return static_cast<float>(ToBeans(h)); }

// 500000 hundredths are 5000 beans, so 20 taka.
double TakaFor(Hundredths h) { return static_cast<double>(h) / 100.0 * 20.0 / 5000.0; }

}  // namespace Protocol
