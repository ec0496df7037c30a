#include "Finance.h"

#include "Errors.h"

#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr const char* kPresentValue = "PresentValue";
constexpr const char* kFutureValue = "FutureValue";
constexpr const char* kPayment = "Payment";
constexpr const char* kNumberOfPeriods = "NumberOfPeriods";
constexpr const char* kInterestRate = "InterestRate";

[[noreturn]] void Fail(const char* name)
{
    throw EFinanceError(name);
}

/// Refuses what has no finite result whatever the other terms: a rate at or below -100 % per
/// period, and any input that is not a finite number.
void CheckInputs(const char* name, long double r, long double x, long double y, long double z)
{
    if (!std::isfinite(r) || !(r > -1) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(z)) {
        Fail(name);
    }
}

long double Checked(const char* name, long double result)
{
    if (!std::isfinite(result)) {
        Fail(name);
    }
    return result;
}

/// amount * factor, where a zero amount contributes nothing even when the factor overflowed:
/// a loan without a final balance has a present value however long it runs.
long double Scaled(long double amount, long double factor)
{
    return amount == 0 ? 0.0L : amount * factor;
}

// ---------------------------------------------------------------------------------------------
// The rate search.
//
// Divided by C, the relation is the value at the start of every cash flow discounted at the
// rate: g(r) = pv + pmt * (v + v^2 + ... + v^n) with fv added at v^n, where v = 1 / (1 + r). As a
// function of the discount factor this is a (generalised) polynomial whose derivative changes sign
// at most once, so g has at most one turning point and at most two roots. The search therefore
// splits each side of r = 0 at the turning point, if it lies there, into pieces on which g is
// monotone, and looks for a sign change on the piece nearest to 0 first.

/// Largest rate searched: ln(1 + r) = 11355, close to the top of the long double range.
constexpr long double kHighestLogGrowth = 11355.0L;
/// Lowest rate searched: ln(1 + r) = -44, i.e. r = -1 + 7.8e-20; closer to -1 no rate differs
/// from -1 in long double.
constexpr long double kLowestLogGrowth = -44.0L;
/// The bracketing grid runs over ln(1 + r) = ±2^k for k in this range.
constexpr int kLowestGridExponent = -100;
constexpr int kHighestGridExponent = 13;
/// TOMS 748 needs a handful of iterations on a bracket a factor of two wide; this many means
/// it cannot settle.
constexpr std::uintmax_t kMaxIterations = 200;

/// e^w - 1 - w without the cancellation that the subtraction suffers for small w.
long double ExpM1MinusX(long double w)
{
    if (std::fabs(w) >= 0.125L) {
        return std::expm1(w) - w;
    }
    long double sum = 0;
    long double term = w * w / 2;
    for (int k = 3; sum + term != sum; ++k) {
        sum += term;
        term *= w / k;
    }
    return sum;
}

/// ln(1 + r) - r without the cancellation that the subtraction suffers for small r.
long double Log1pMinusX(long double r)
{
    if (std::fabs(r) >= 0.125L) {
        return std::log1p(r) - r;
    }
    long double sum = 0;
    long double power = -r * r;
    for (int k = 2;; ++k) {
        const long double term = power / k;
        if (sum + term == sum) {
            break;
        }
        sum += term;
        power *= -r;
    }
    return sum;
}

/// The relation at one rate, in a form whose factors never overflow: above 0 the discounted
/// value g = pv + pmt * a + fv * v with v = (1 + r)^-n <= 1 and a = (1 - v) / r; below 0 the
/// value at the end f = pv * C + pmt * A + fv with C = (1 + r)^n <= 1. Both have the sign of the
/// relation (they differ by the positive factor C) and meet at r = 0.
class TRateRelation
{
public:
    TRateRelation(long double n, long double pmt, long double pv, long double fv)
        : FN(n), FPmt(pmt), FPv(pv), FFv(fv),
          FAtZero(Checked(kInterestRate, pv + Scaled(pmt, n) + fv))
    {
        // The turning point is where pmt * D(r) + n * fv = 0 (see LogD), which needs pmt and fv of
        // opposite signs.
        if (pmt != 0 && fv != 0 && (pmt < 0) != (fv < 0)) {
            FLogTarget = std::log(n) + std::log(-fv / pmt);
            FHasTurn = std::isfinite(FLogTarget);
        }
    }

    [[nodiscard]] long double AtZero() const { return FAtZero; }

    long double operator()(long double r) const
    {
        if (r == 0) {
            return FAtZero;
        }
        const long double u = FN * std::log1p(r);
        long double value;
        if (r > 0) {
            value = FPv + Scaled(FPmt, -std::expm1(-u) / r) + Scaled(FFv, std::exp(-u));
        } else {
            value = Scaled(FPv, std::exp(u)) + Scaled(FPmt, std::expm1(u) / r) + FFv;
        }
        return Checked(kInterestRate, value);
    }

    /// The turning point of the relation strictly between 0 and `end`, if there is one.
    [[nodiscard]] std::optional<long double> Turn(long double end) const
    {
        if (!FHasTurn) {
            return std::nullopt;
        }
        const auto h = [this](long double r) { return LogD(r) - FLogTarget; };
        const long double hZero = h(0);
        const long double hEnd = h(end);
        if (hZero == 0 || hEnd == 0 || (hZero < 0) == (hEnd < 0)) {
            return std::nullopt;
        }
        // The turning point only splits the side; a rough location is enough, since the relation
        // is flat there.
        std::uintmax_t iterations = kMaxIterations;
        const auto [a, b] =
            end > 0 ? boost::math::tools::toms748_solve(
                          h, 0.0L, end, hZero, hEnd,
                          boost::math::tools::eps_tolerance<long double>(40), iterations)
                    : boost::math::tools::toms748_solve(
                          h, end, 0.0L, hEnd, hZero,
                          boost::math::tools::eps_tolerance<long double>(40), iterations);
        if (iterations >= kMaxIterations) {
            Fail(kInterestRate);
        }
        return a + (b - a) / 2;
    }

private:
    /// ln D(r), D(r) = ((1 + r)^(n+1) - 1 - (n+1) r) / r^2, which for whole n is the positive,
    /// increasing sum of (n - j) (1 + r)^j over j = 0 .. n-1. The derivative of the discounted
    /// value with respect to the discount factor v has the sign of pmt * D(r) + n * fv.
    [[nodiscard]] long double LogD(long double r) const
    {
        if (r == 0) {
            return std::log(FN * (FN + 1) / 2);
        }
        const long double logR2 = 2 * std::log(std::fabs(r));
        const long double w = (FN + 1) * std::log1p(r);
        if (w > 11000) {
            // (1 + r)^(n+1) exceeds the other terms beyond any rounding.
            return w - logR2;
        }
        const long double numerator = ExpM1MinusX(w) + (FN + 1) * Log1pMinusX(r);
        if (!(numerator > 0)) {
            Fail(kInterestRate);
        }
        return std::log(numerator) - logR2;
    }

    long double FN, FPmt, FPv, FFv;
    long double FAtZero;
    long double FLogTarget = 0;
    bool FHasTurn = false;
};

/// The root of the relation on a piece from `near` to `far` (both on the same side of 0, `near`
/// the closer) where it is monotone and changes sign.
long double SolveMonotone(const TRateRelation& relation, long double near, long double fNear,
                          long double far, long double fFar)
{
    // Narrow the bracket on the grid ln(1 + r) = ±2^k: the relation changes sign once on the
    // piece, so a binary search over k finds two neighbouring grid points around the root, and
    // the solver starts from a bracket at most a factor of two wide in ln(1 + r) whatever the
    // size of the rate.
    const long double sign = far > 0 ? 1.0L : -1.0L;
    const long double tNear = std::fabs(std::log1p(near));
    const long double tFar = std::fabs(std::log1p(far));
    int lo =
        tNear == 0 ? kLowestGridExponent : std::max(kLowestGridExponent, std::ilogb(tNear) + 1);
    int hi = std::ilogb(tFar);
    if (std::ldexp(1.0L, hi) >= tFar) {
        --hi;
    }
    hi = std::min(hi, kHighestGridExponent);
    const bool nearNegative = fNear < 0;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const long double r = std::expm1(sign * std::ldexp(1.0L, mid));
        const long double value = relation(r);
        if (value == 0) {
            return r;
        }
        if ((value < 0) == nearNegative) {
            near = r;
            fNear = value;
            lo = mid + 1;
        } else {
            far = r;
            fFar = value;
            hi = mid - 1;
        }
    }

    std::uintmax_t iterations = kMaxIterations;
    const auto f = [&relation](long double r) { return relation(r); };
    const auto [a, b] =
        near < far
            ? boost::math::tools::toms748_solve(f, near, far, fNear, fFar,
                                                boost::math::tools::eps_tolerance<long double>(),
                                                iterations)
            : boost::math::tools::toms748_solve(f, far, near, fFar, fNear,
                                                boost::math::tools::eps_tolerance<long double>(),
                                                iterations);
    if (iterations >= kMaxIterations) {
        Fail(kInterestRate);
    }
    return a + (b - a) / 2;
}

/// The root nearest to 0 between 0 and `end`, if there is one.
std::optional<long double> NearestRootOnSide(const TRateRelation& relation, long double end)
{
    long double near = 0;
    long double fNear = relation.AtZero();
    if (const auto turn = relation.Turn(end)) {
        const long double fTurn = relation(*turn);
        if (fTurn == 0) {
            return *turn;
        }
        if ((fTurn < 0) != (fNear < 0)) {
            return SolveMonotone(relation, near, fNear, *turn, fTurn);
        }
        near = *turn;
        fNear = fTurn;
    }
    const long double fEnd = relation(end);
    if (fEnd == 0) {
        return end;
    }
    if ((fEnd < 0) == (fNear < 0)) {
        return std::nullopt;
    }
    return SolveMonotone(relation, near, fNear, end, fEnd);
}

} // namespace

long double PresentValue(long double r, long double n, long double pmt, long double fv)
{
    CheckInputs(kPresentValue, r, n, pmt, fv);
    if (r == 0) {
        return Checked(kPresentValue, -(Scaled(pmt, n) + fv));
    }
    // Discounting by v = (1 + r)^-n rather than dividing by C keeps the answer when C overflows
    // (a long loan at a high rate is worth pmt / r, its perpetuity).
    const long double u = n * std::log1p(r);
    const long double v = std::exp(-u);
    const long double a = -std::expm1(-u) / r;
    return Checked(kPresentValue, -(Scaled(pmt, a) + Scaled(fv, v)));
}

long double FutureValue(long double r, long double n, long double pmt, long double pv)
{
    CheckInputs(kFutureValue, r, n, pmt, pv);
    if (r == 0) {
        return Checked(kFutureValue, -(pv + Scaled(pmt, n)));
    }
    // expm1 and log1p keep the digits of tiny rates over long durations, where 1 + r would round
    // most of the rate away.
    const long double u = n * std::log1p(r);
    const long double c = std::exp(u);
    const long double a = std::expm1(u) / r;
    return Checked(kFutureValue, -(Scaled(pv, c) + Scaled(pmt, a)));
}

long double Payment(long double r, long double n, long double pv, long double fv)
{
    CheckInputs(kPayment, r, n, pv, fv);
    long double numerator;
    long double denominator;
    if (r == 0) {
        numerator = pv + fv;
        denominator = n;
    } else {
        // Divide the relation by the larger of C and 1 / C, so that neither can overflow: with
        // growth the final balance is discounted (v <= 1), with shrinkage the start is grown.
        const long double u = n * std::log1p(r);
        if (u >= 0) {
            numerator = pv + Scaled(fv, std::exp(-u));
            denominator = -std::expm1(-u) / r;
        } else {
            numerator = Scaled(pv, std::exp(u)) + fv;
            denominator = std::expm1(u) / r;
        }
    }
    if (denominator == 0) {
        // No period to pay in: the amount has to be spread over zero payments.
        throw EMathError(numerator == 0 ? kInvalidOperation : kDivisionByZero);
    }
    return Checked(kPayment, -numerator / denominator);
}

long double NumberOfPeriods(long double r, long double pmt, long double pv, long double fv)
{
    CheckInputs(kNumberOfPeriods, r, pmt, pv, fv);
    if (r == 0) {
        if (pmt == 0) {
            Fail(kNumberOfPeriods);
        }
        return Checked(kNumberOfPeriods, -(pv + fv) / pmt);
    }
    // With A = (C - 1) / r the relation is linear in C: (pv * r + pmt) * (C - 1) = -r * (pv + fv).
    // Solving for C - 1 and taking log1p keeps the digits of tiny rates. pv * r + pmt = 0 is a
    // payment that exactly pays the interest: the balance never moves.
    const long double denominator = pv * r + pmt;
    if (denominator == 0) {
        Fail(kNumberOfPeriods);
    }
    const long double growthMinusOne = -r * (pv + fv) / denominator;
    if (!(growthMinusOne > -1)) {
        // C would have to be zero or negative.
        Fail(kNumberOfPeriods);
    }
    return Checked(kNumberOfPeriods, std::log1p(growthMinusOne) / std::log1p(r));
}

long double InterestRate(long double n, long double pmt, long double pv, long double fv)
{
    if (!std::isfinite(n) || !(n > 0) || !std::isfinite(pmt) || !std::isfinite(pv) ||
        !std::isfinite(fv)) {
        Fail(kInterestRate);
    }
    try {
        const TRateRelation relation(n, pmt, pv, fv);
        if (relation.AtZero() == 0) {
            return 0;
        }
        const auto up = NearestRootOnSide(relation, std::expm1(kHighestLogGrowth));
        const auto down = NearestRootOnSide(relation, std::expm1(kLowestLogGrowth));
        if (up && down) {
            return *up <= -*down ? *up : *down;
        }
        if (up) {
            return *up;
        }
        if (down) {
            return *down;
        }
    } catch (const EQelError&) {
        throw;
    } catch (const std::exception&) {
        // The solver's own errors (no bracket, evaluation failure) mean no rate was found.
    }
    Fail(kInterestRate);
}
