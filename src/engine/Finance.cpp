#include "engine/Finance.h"

#include "engine/Errors.h"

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

// The rates tried while bracketing. Above 0: r = 2^k for k = -100 .. 16000, so that two
// neighbours are a factor of two apart at any size of rate. Below 0: r = -2^k for k = -100 .. -2,
// then r = -1 + 2^-j for j = 1 .. 64, halving what is left of an amount at each step down to the
// last rate that long double tells apart from -1. The last point of each side is its end.
constexpr int kGridLowestExponent = -100;
constexpr int kPositiveGridLast = 16100;
constexpr int kNegativeGridPowers = 99;
constexpr int kNegativeGridLast = kNegativeGridPowers + 63;
/// Where the grid search starts without a better guess: 2^-7, about 9 % a year paid monthly.
constexpr long double kTypicalRate = 0.0078125L;

long double GridPoint(bool positive, int i)
{
    if (positive) {
        return std::ldexp(1.0L, i + kGridLowestExponent);
    }
    if (i < kNegativeGridPowers) {
        return -std::ldexp(1.0L, i + kGridLowestExponent);
    }
    return -1 + std::ldexp(1.0L, kNegativeGridPowers - 1 - i);
}

/// The first grid index whose rate is farther from 0 than x (or at least as far, when `orEqual`).
int FirstGridIndexBeyond(bool positive, long double x, bool orEqual)
{
    int lo = 0;
    int hi = positive ? kPositiveGridLast + 1 : kNegativeGridLast + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const long double distance = std::fabs(GridPoint(positive, mid));
        if (distance > std::fabs(x) || (orEqual && distance == std::fabs(x))) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

/// TOMS 748 needs a handful of iterations on a bracket a factor of two wide; this many means
/// it cannot settle.
constexpr std::uintmax_t kMaxIterations = 200;
/// Terms of the short series below: for arguments under 1/8 in size, 24 terms are past the last
/// bit of a long double.
constexpr int kSeriesTerms = 24;

/// e^w - 1 - w without the cancellation that the subtraction suffers for small w.
long double ExpM1MinusX(long double w)
{
    if (std::fabs(w) >= 0.125L) {
        return std::expm1(w) - w;
    }
    // The series w^2/2! + w^3/3! + ...; for |w| < 1/8 a dozen terms reach the last bit. A fixed
    // count also ends the loop where a denormal term would stop shrinking.
    long double sum = 0;
    long double term = w * w / 2;
    for (int k = 3; k <= kSeriesTerms; ++k) {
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
    // The series -r^2/2 + r^3/3 - ...; for |r| < 1/8 its terms fall by 8 at each step.
    long double sum = 0;
    long double power = -r * r;
    for (int k = 2; k <= kSeriesTerms; ++k) {
        sum += power / k;
        power *= -r;
    }
    return sum;
}

/// Finds the sign change of `f`, which is monotone between `near` and `far` (on the same side of
/// 0, `near` the closer) and has opposite signs there, starting the search at `guess` when it is
/// a rate of that side. Returns the midpoint of a bracket `tolerance` wide.
template <typename F, typename Tolerance>
long double SolveMonotone(const F& f, long double near, long double fNear, long double far,
                          long double fFar, long double guess, Tolerance tolerance)
{
    // First narrow the bracket on the grid. The sign changes once on the piece, so the grid
    // points inside it hold the sign of `near` up to some index and that of `far` beyond it.
    // Steps doubling away from the guess, then halving back, find that index with about twice
    // the logarithm of its distance from the guess in evaluations, and the solver starts from a
    // bracket a factor of two wide, whatever the size of the rate.
    const bool positive = far > 0;
    const bool nearNegative = fNear < 0;
    int lo = FirstGridIndexBeyond(positive, near, false);
    int hi = FirstGridIndexBeyond(positive, far, true) - 1;
    if (!std::isfinite(guess) || guess == 0 || (guess > 0) != positive) {
        guess = positive ? kTypicalRate : -kTypicalRate;
    }
    int next = lo <= hi ? std::clamp(FirstGridIndexBeyond(positive, guess, true), lo, hi) : lo;
    int step = 1;
    bool sawNear = false;
    bool sawFar = false;
    while (lo <= hi) {
        const long double r = GridPoint(positive, next);
        const long double value = f(r);
        if (value == 0) {
            return r;
        }
        if ((value < 0) == nearNegative) {
            near = r;
            fNear = value;
            lo = next + 1;
            sawNear = true;
        } else {
            far = r;
            fFar = value;
            hi = next - 1;
            sawFar = true;
        }
        if (sawNear && sawFar) {
            next = lo + (hi - lo) / 2;
        } else {
            next = sawNear ? std::min(hi, next + step) : std::max(lo, next - step);
            step *= 2;
        }
    }

    std::uintmax_t iterations = kMaxIterations;
    const auto [a, b] =
        near < far
            ? boost::math::tools::toms748_solve(f, near, far, fNear, fFar, tolerance, iterations)
            : boost::math::tools::toms748_solve(f, far, near, fFar, fNear, tolerance, iterations);
    if (iterations >= kMaxIterations) {
        Fail(kInterestRate);
    }
    return a + (b - a) / 2;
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
        // The turning point is where pmt * D(r) + n * fv = 0 (see LogD); D > 0, so pmt and fv
        // must have opposite signs.
        if (pmt != 0 && fv != 0 && (pmt < 0) != (fv < 0)) {
            FLogTarget = std::log(n) + std::log(-fv / pmt);
            FHasTurn = std::isfinite(FLogTarget);
        }
    }

    [[nodiscard]] long double AtZero() const { return FAtZero; }

    /// Where the relation's tangent at r = 0 crosses 0: close to the root for small n * r, and
    /// a start for the search otherwise (possibly on the other side of 0, or not finite).
    [[nodiscard]] long double Guess() const
    {
        const long double slope = -FN * (Scaled(FPmt, (FN + 1) / 2) + FFv);
        return -FAtZero / slope;
    }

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
        // The turning point only splits the side in two; the relation is flat there, so 40 bits
        // of its position are plenty.
        return SolveMonotone(h, 0.0L, hZero, end, hEnd, kTypicalRate,
                             boost::math::tools::eps_tolerance<long double>(40));
    }

private:
    /// ln D(r), D(r) = ((1 + r)^(n+1) - 1 - (n+1) r) / r^2, which for whole n is the positive,
    /// increasing sum of (n - j) (1 + r)^j over j = 0 .. n-1 (D is monotone for any n > 0). The
    /// derivative of the discounted value with respect to v = 1 / (1 + r) has the sign of
    /// pmt * D(r) + n * fv, so it changes sign at most once.
    [[nodiscard]] long double LogD(long double r) const
    {
        if (r == 0) {
            return std::log(FN * (FN + 1) / 2);
        }
        const long double logR2 = 2 * std::log(std::fabs(r));
        const long double w = (FN + 1) * std::log1p(r);
        if (w > 11000) {
            // (1 + r)^(n+1) exceeds the other terms beyond any rounding, and would overflow.
            return w - logR2;
        }
        // e^w - 1 - (n+1) r split into two parts that are each accurate for small rates.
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

/// The root nearest to 0 between 0 and `end`, if there is one.
std::optional<long double> NearestRootOnSide(const TRateRelation& relation, long double end)
{
    // Up to the turning point and beyond it the relation is monotone: at most one root on each
    // piece, and the piece next to 0 holds the nearer one.
    const auto solve = [&relation](long double near, long double fNear, long double far,
                                   long double fFar) {
        return SolveMonotone(relation, near, fNear, far, fFar, relation.Guess(),
                             boost::math::tools::eps_tolerance<long double>());
    };
    long double near = 0;
    long double fNear = relation.AtZero();
    if (const auto turn = relation.Turn(end)) {
        const long double fTurn = relation(*turn);
        if (fTurn == 0) {
            return *turn;
        }
        if ((fTurn < 0) != (fNear < 0)) {
            return solve(near, fNear, *turn, fTurn);
        }
        near = *turn;
        fNear = fTurn;
    }
    // An exact 0 at the end of the search is taken for no sign change: out there the factors
    // have underflowed, and the relation tends to 0 without reaching it.
    const long double fEnd = relation(end);
    if (fEnd == 0 || (fEnd < 0) == (fNear < 0)) {
        return std::nullopt;
    }
    return solve(near, fNear, end, fEnd);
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
    // With A = (C - 1) / r the relation is linear in C: (pv * r + pmt) * C = pmt - fv * r.
    // pv * r + pmt = 0 is a payment that exactly pays the interest: the balance never moves.
    const long double denominator = pv * r + pmt;
    if (denominator == 0) {
        Fail(kNumberOfPeriods);
    }
    // Near C = 1 (tiny rates, short durations) C - 1 = -r * (pv + fv) / (pv * r + pmt) through
    // log1p keeps the digits that 1 + (C - 1) would round away; well below 1 the quotient itself
    // keeps them, where C - 1 is almost -1.
    const long double growthMinusOne = -r * (pv + fv) / denominator;
    long double logGrowth;
    if (growthMinusOne >= -0.5L) {
        logGrowth = std::log1p(growthMinusOne);
    } else {
        const long double growth = (pmt - fv * r) / denominator;
        if (!(growth > 0)) {
            // C would have to be zero or negative.
            Fail(kNumberOfPeriods);
        }
        logGrowth = std::log(growth);
    }
    return Checked(kNumberOfPeriods, logGrowth / std::log1p(r));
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
        // A single amount times a positive factor is never 0. Caught here, because far out that
        // factor underflows to an exact 0 that would pass for a root.
        if ((pv != 0) + (pmt != 0) + (fv != 0) < 2) {
            Fail(kInterestRate);
        }
        const auto up = NearestRootOnSide(relation, GridPoint(true, kPositiveGridLast));
        const auto down = NearestRootOnSide(relation, GridPoint(false, kNegativeGridLast));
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
