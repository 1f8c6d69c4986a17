#pragma once
// How numbers are written on the balance and taka labels. Every label that shows a choco-bean
// balance or points uses BalanceText; the taka label uses TakaText.
#include <string>

namespace Match3 {

/// A single-precision balance: at most 7 significant digits, trailing zeros and a trailing "."
/// dropped, "." as decimal point, no grouping (1251.05, 1251, 0.05, 0). Fixed-point from 0.00001
/// up to below 10 000 000; otherwise exponent notation with "E", a sign and at least two
/// exponent digits (1E+07).
std::string BalanceText(float value);

/// A 64-bit taka value in the same form with at most 15 significant digits; fixed-point from
/// 0.00001 up to below 10^15.
std::string TakaText(double value);

/// The general format behind both: `digits` significant digits, fixed-point for decimal
/// exponents from -5 up to below `digits`, else exponent notation.
std::string GeneralText(double value, int digits);

}  // namespace Match3
