#pragma once
// Choco beans as integer hundredths, the unit the service keeps and the game adds in. The wire
// and the device's preferences carry beans as numbers (1266.05); everything in between counts
// hundredths, so that no sum drifts.
#include <cstdint>

namespace Protocol {

/// A number of hundredths of a choco bean.
using Hundredths = std::int64_t;

/// The beans a new account starts with: on the device only, until its first credit sends them.
inline constexpr int kWelcomeBeans = 1251;

/// `beans` rounded to the nearest hundredth (halves away from zero). Not finite: 0.
Hundredths FromBeans(double beans);
/// The beans of `h` as the nearest single-precision value, as the device stores them.
float ToBeansFloat(Hundredths h);
/// The beans of `h` as a number for JSON (1266.05).
double ToBeans(Hundredths h);

/// The taka paid for `h` beans: 20 taka for every 5000 beans.
double TakaFor(Hundredths h);

}  // namespace Protocol
