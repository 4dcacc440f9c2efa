// The runtime's arithmetic: Round is half to even, Trunc toward zero, MulDiv rounds the exact
// quotient half away from zero as the system routine does, and gives -1 for a zero divisor.
#pragma once

#include <cstdint>

/// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); raises EInvalidOp for NaN,
/// infinities and values beyond 64 bits.
std::int64_t Round(double value);
/// Toward zero; raises EInvalidOp for NaN, infinities and values beyond 64 bits.
std::int64_t Trunc(double value);
double Frac(double value);
double Int(double value);
/// value rounded to 10^digit (digit -2 -> hundredths), ties to even (RoundTo of the math unit).
double RoundTo(double value, int digit);
/// value rounded to 10^digit with ties away from zero (SimpleRoundTo of the math unit).
double SimpleRoundTo(double value, int digit = -2);
/// number * numerator / denominator computed in 64 bits and rounded half away from zero;
/// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);
int Ceil(double value);
int Floor(double value);
double Power(double base, double exponent);
bool IsNan(double value);
bool IsInfinite(double value);
bool SameValue(double a, double b, double epsilon = 0.0);

template <class T>
constexpr T Min(T a, T b) { return b < a ? b : a; }
template <class T>
constexpr T Max(T a, T b) { return a < b ? b : a; }
template <class T>
constexpr T EnsureRange(T value, T low, T high) { return value < low ? low : (high < value ? high : value); }
template <class T>
constexpr bool InRange(T value, T low, T high) { return !(value < low) && !(high < value); }
constexpr int Sign(double value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
