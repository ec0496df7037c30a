#include "engine/Finance.h"
#include "TestSupport.h"
#include "engine/Errors.h"
#include "engine/Utilities.h"

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace {

// References are computed with 50 significant digits and by another route than the engine's:
// (1 + r)^n by pow on the exact 1 + r, A as (C - 1) / r, and the closed forms solved directly.
using TExact = boost::multiprecision::cpp_bin_float_50;

constexpr long double kEps = std::numeric_limits<long double>::epsilon();

std::string Show(long double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", x);
    return text;
}

struct TFactors
{
    TExact C, A;
};

TFactors ExactFactors(long double r, long double n)
{
    const TExact c = pow(1 + TExact(r), TExact(n));
    return {c, r == 0 ? TExact(n) : (c - 1) / TExact(r)};
}

/// |pv * C + pmt * A + fv| relative to the largest of the three terms.
long double RelativeResidual(long double r, long double n, long double pv, long double pmt,
                             long double fv)
{
    const TFactors f = ExactFactors(r, n);
    const TExact a = TExact(pv) * f.C;
    const TExact b = TExact(pmt) * f.A;
    const TExact c = TExact(fv);
    const TExact largest = std::max({abs(a), abs(b), abs(c)});
    return largest == 0 ? 0.0L : static_cast<long double>(abs(a + b + c) / largest);
}

/// What the long double result may miss by, relative to the largest term: a few ulps, times the
/// amplification of (1 + r)^n for an error of one ulp in n ln(1 + r) or in the rate itself.
long double AllowedResidual(long double r, long double n)
{
    const long double amplification =
        std::fabs(n) * std::max(std::fabs(std::log1p(r)), std::fabs(r) / (1 + r));
    return 8 * kEps * (1 + amplification);
}

long double RelativeError(long double actual, const TExact& expected)
{
    if (expected == 0) {
        return std::fabs(actual);
    }
    return static_cast<long double>(abs((TExact(actual) - expected) / expected));
}

// ---------------------------------------------------------------------------------------------
// The figures of the default loan: 10,000 at 10 % a year compounded monthly, 36 monthly
// instalments.

const long double kMonthly = std::pow(1 + 0.1L / 12, 12.0L / 12) - 1;

TEST(FinanceWorkedFigures, DefaultLoanAndItsBackSolves)
{
    EXPECT_EQ(RoundDecimals(2, -Payment(kMonthly, 36, 10000, -0.0L)), 322.67L);
    // The instalment was rounded to cents, so solving for each other term gives back almost the
    // inputs.
    EXPECT_EQ(RoundDecimals(2, PresentValue(kMonthly, 36, -322.67L, -0.0L)), 9999.94L);
    EXPECT_EQ(RoundDecimals(2, -FutureValue(kMonthly, 36, -322.67L, 10000)), 0.08L);
    const long double h = InterestRate(36, -322.67L, 10000, -0.0L);
    EXPECT_EQ(RoundDecimals(4, 12 * (std::pow(1 + h, 12.0L / 12) - 1) * 100), 9.9996L);
    const long double u = NumberOfPeriods(kMonthly, -322.67L, 10000, -0.0L);
    EXPECT_EQ(RoundDecimals(4, u), 36.0002L);
    EXPECT_EQ(RoundDecimals(2, u / 12), 3.0L);
}

TEST(FinanceWorkedFigures, ZeroRateTakesTheClosedForms)
{
    EXPECT_EQ(PresentValue(0, 36, -100, -400), 4000);
    EXPECT_EQ(FutureValue(0, 12, -100, 1000), 200);
    EXPECT_EQ(Payment(0, 4, 1000, -200), -200);
    EXPECT_EQ(NumberOfPeriods(0, -100, 1000, 0), 10);
    EXPECT_EQ(InterestRate(10, -100, 1000, 0), 0);
}

TEST(FinanceWorkedFigures, NoPeriodsLeaveTheAmountAsItIs)
{
    EXPECT_EQ(PresentValue(0.01L, 0, -100, -250), 250);
    EXPECT_EQ(FutureValue(0.01L, 0, -100, 1000), -1000);
    ExpectError<EMathError>([] { (void)Payment(0.01L, 0, 1000, -250); }, kDivisionByZero);
    ExpectError<EMathError>([] { (void)Payment(0, 0, 1000, -250); }, kDivisionByZero);
    ExpectError<EMathError>([] { (void)Payment(0.01L, 0, 1000, -1000); }, kInvalidOperation);
    ExpectError<EMathError>([] { (void)Payment(0, 0, 0, 0); }, kInvalidOperation);
}

// ---------------------------------------------------------------------------------------------
// Hard cases: each is a rate, a duration, a present value and a payment; the final balance is
// derived from them with 50 digits and rounded to long double. Every function is then asked for
// its term from the other three and checked against the exact relation. The amounts are chosen
// so that no term is lost in the others (each answer is then fixed to 1e-12, except where marked)
// and so that the relation changes sign once (the rate is unique; several rates are tested
// further down).

struct THardCase
{
    const char* Label;
    long double R, N, Pv, Pmt;
    /// The final balance is the small remainder of much larger terms: it, and the rate that
    /// depends on it, are fixed to a few ulps of those terms but not to 1e-12 of themselves.
    bool Cancels = false;
};

const THardCase kHardCases[] = {
    {"10,000 years of days at 1e-9", 1e-9L, 3650000, 250000, -0.05L},
    {"10,000 years of days at 10 % a year", 0.1L / 365, 3650000, 250000, -68},
    {"40,000 periods at 1e-7", 1e-7L, 40000, 100000, -2.5L},
    {"40,000 days at 10 % a year", 0.1L / 365, 40000, 100000, -27},
    {"one period at 2e4", 2e4L, 1, 1000, -1000},
    {"three periods at 2e4", 2e4L, 3, 1000, -1.5e7L},
    {"365 periods at 2e4", 2e4L, 365, 1000, -1.99999e7L},
    {"36 periods at 500 %", 5, 36, 10000, -49999},
    {"30-year monthly mortgage", 0.1L / 12, 360, 300000, -2600},
    {"just above -100 %", -0.999L, 10, 1e31L, 10},
    {"-50 % for 60 periods", -0.5L, 60, 1e19L, 10},
    {"tiny negative rate, 40,000 periods", -1e-6L, 40000, 1000, -0.02L},
    {"1e-12 for 12 periods", 1e-12L, 12, 1e6L, -83333.33L, true},
    {"zero rate", 0, 36, 10000, -250},
};

long double FinalBalance(const THardCase& c)
{
    const TFactors f = ExactFactors(c.R, c.N);
    return static_cast<long double>(-(TExact(c.Pv) * f.C + TExact(c.Pmt) * f.A));
}

std::string Describe(const THardCase& c, long double fv)
{
    return std::string(c.Label) + ": r " + Show(c.R) + ", n " + Show(c.N) + ", pv " + Show(c.Pv) +
           ", pmt " + Show(c.Pmt) + ", fv " + Show(fv);
}

TEST(FinanceHardCases, FutureValue)
{
    for (const auto& c : kHardCases) {
        const long double fv = FutureValue(c.R, c.N, c.Pmt, c.Pv);
        const TFactors f = ExactFactors(c.R, c.N);
        const TExact expected = -(TExact(c.Pv) * f.C + TExact(c.Pmt) * f.A);
        EXPECT_LE(RelativeResidual(c.R, c.N, c.Pv, c.Pmt, fv), AllowedResidual(c.R, c.N))
            << Describe(c, fv) << ", expected " << expected;
        if (!c.Cancels) {
            EXPECT_LE(RelativeError(fv, expected), 1e-12L) << Describe(c, fv);
        }
    }
}

TEST(FinanceHardCases, PresentValue)
{
    for (const auto& c : kHardCases) {
        const long double fv = FinalBalance(c);
        const long double pv = PresentValue(c.R, c.N, c.Pmt, fv);
        const TFactors f = ExactFactors(c.R, c.N);
        const TExact expected = -(TExact(c.Pmt) * f.A + TExact(fv)) / f.C;
        EXPECT_LE(RelativeResidual(c.R, c.N, pv, c.Pmt, fv), AllowedResidual(c.R, c.N))
            << Describe(c, fv) << ": pv " << Show(pv) << ", expected " << expected;
        EXPECT_LE(RelativeError(pv, expected), 1e-12L) << Describe(c, fv);
    }
}

TEST(FinanceHardCases, Payment)
{
    for (const auto& c : kHardCases) {
        const long double fv = FinalBalance(c);
        const long double pmt = Payment(c.R, c.N, c.Pv, fv);
        const TFactors f = ExactFactors(c.R, c.N);
        const TExact expected = -(TExact(c.Pv) * f.C + TExact(fv)) / f.A;
        EXPECT_LE(RelativeResidual(c.R, c.N, c.Pv, pmt, fv), AllowedResidual(c.R, c.N))
            << Describe(c, fv) << ": pmt " << Show(pmt) << ", expected " << expected;
        EXPECT_LE(RelativeError(pmt, expected), 1e-12L) << Describe(c, fv);
    }
}

TEST(FinanceHardCases, NumberOfPeriods)
{
    for (const auto& c : kHardCases) {
        const long double fv = FinalBalance(c);
        const long double n = NumberOfPeriods(c.R, c.Pmt, c.Pv, fv);
        // Solved the other way round: C = (pmt - fv r) / (pv r + pmt), n = ln C / ln(1 + r).
        const TExact r = c.R;
        const TExact expected =
            c.R == 0 ? -(TExact(c.Pv) + TExact(fv)) / TExact(c.Pmt)
                     : log((TExact(c.Pmt) - TExact(fv) * r) / (TExact(c.Pv) * r + TExact(c.Pmt))) /
                           log(1 + r);
        EXPECT_LE(RelativeResidual(c.R, n, c.Pv, c.Pmt, fv), AllowedResidual(c.R, c.N))
            << Describe(c, fv) << ": n " << Show(n) << ", expected " << expected;
        EXPECT_LE(RelativeError(n, expected), 1e-12L) << Describe(c, fv);
    }
}

/// The root of the exact relation next to `start`, by Newton's method with 50 digits.
TExact ExactRateNear(long double start, long double n, long double pv, long double pmt,
                     long double fv)
{
    TExact r = start;
    for (int i = 0; i < 8 && r != 0; ++i) {
        const TExact x = 1 + r;
        const TExact c = pow(x, TExact(n));
        const TExact a = (c - 1) / r;
        const TExact value = TExact(pv) * c + TExact(pmt) * a + TExact(fv);
        const TExact dc = TExact(n) * c / x;
        const TExact slope = TExact(pv) * dc + TExact(pmt) * (dc - a) / r;
        r -= value / slope;
    }
    return r;
}

TEST(FinanceHardCases, InterestRate)
{
    for (const auto& c : kHardCases) {
        const long double fv = FinalBalance(c);
        const long double r = InterestRate(c.N, c.Pmt, c.Pv, fv);
        EXPECT_LE(RelativeResidual(r, c.N, c.Pv, c.Pmt, fv), AllowedResidual(c.R, c.N))
            << Describe(c, fv) << ": rate " << Show(r);
        if (!c.Cancels) {
            EXPECT_LE(RelativeError(r, ExactRateNear(c.R, c.N, c.Pv, c.Pmt, fv)), 1e-12L)
                << Describe(c, fv) << ": rate " << Show(r);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Where the relation has two rates, the one nearest to 0 is the answer, found also when both lie
// on the same side of 0 and the relation keeps its sign at 0 and at both ends.

struct TTwoRates
{
    long double N, Pmt, Pv, Fv;
    long double Nearest, Other;
};

/// Amounts with 100 * (x - x1)(x - x2) as their polynomial in x = 1 + r over two periods:
/// pv x^2 + pmt x + (pmt + fv) = 0.
TTwoRates Quadratic(long double r1, long double r2)
{
    const long double x1 = 1 + r1;
    const long double x2 = 1 + r2;
    const long double pmt = -100 * (x1 + x2);
    const long double fv = 100 * x1 * x2 - pmt;
    const bool firstNearer = std::fabs(r1) < std::fabs(r2);
    return {2, pmt, 100, fv, firstNearer ? r1 : r2, firstNearer ? r2 : r1};
}

/// Amounts for n periods and a final balance of 1e6 whose relation has the rates r1 and r2.
TTwoRates Spread(long double n, long double r1, long double r2)
{
    // pv + pmt * a_i + fv * v_i = 0 for i = 1, 2, solved for pv and pmt.
    const auto discount = [n](long double r) {
        const TExact v = pow(1 + TExact(r), TExact(-n));
        return TFactors{v, (1 - v) / TExact(r)};
    };
    const TFactors d1 = discount(r1);
    const TFactors d2 = discount(r2);
    const TExact fv = 1e6;
    const TExact pmt = -fv * (d1.C - d2.C) / (d1.A - d2.A);
    const TExact pv = -pmt * d1.A - fv * d1.C;
    const bool firstNearer = std::fabs(r1) < std::fabs(r2);
    return {n,
            static_cast<long double>(pmt),
            static_cast<long double>(pv),
            static_cast<long double>(fv),
            firstNearer ? r1 : r2,
            firstNearer ? r2 : r1};
}

TEST(FinanceInterestRate, ReturnsTheRateNearestToZero)
{
    const TTwoRates cases[] = {
        Quadratic(0.1L, 0.2L),         Quadratic(-0.2L, -0.1L),       Quadratic(-0.3L, 0.2L),
        Quadratic(-0.1L, 0.25L),       Quadratic(0.5L, 150),          Quadratic(-0.99L, -0.9L),
        Spread(360, 0.004L, 0.01L),    Spread(360, -0.002L, -0.001L), Spread(40000, 1e-5L, 3e-5L),
        Spread(3650000, 2e-4L, 3e-4L), Spread(365, 19000, 20000),
    };
    for (const auto& c : cases) {
        const long double r = InterestRate(c.N, c.Pmt, c.Pv, c.Fv);
        // Both rates solve the relation: the search must not stop at the other one.
        EXPECT_LE(RelativeResidual(c.Other, c.N, c.Pv, c.Pmt, c.Fv), 1e-15L);
        EXPECT_LE(RelativeError(r, c.Nearest), 1e-12L)
            << "n " << Show(c.N) << ", pmt " << Show(c.Pmt) << ", pv " << Show(c.Pv) << ", fv "
            << Show(c.Fv) << ": rate " << Show(r) << ", expected " << Show(c.Nearest)
            << " rather than " << Show(c.Other);
        // The signs of all amounts reversed describe the same cash flows.
        EXPECT_EQ(InterestRate(c.N, -c.Pmt, -c.Pv, -c.Fv), r);
    }
}

TEST(FinanceInterestRate, AmountsThatBalanceWithoutInterestGiveZero)
{
    // No amounts at all: every rate solves the relation, and 0 is the nearest.
    EXPECT_EQ(InterestRate(12, 0, 0, 0), 0);
    EXPECT_EQ(InterestRate(12, 0, 500, -500), 0);
    EXPECT_EQ(InterestRate(3650000, -1, 3650000, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Finite answers where (1 + r)^n overflows or underflows long double, and errors where the
// answer itself does not fit.

struct TExtremeCase
{
    const char* Label;
    std::function<long double()> Compute;
    TExact Expected;
};

TEST(FinanceExtremes, FiniteAnswersSurviveAnOverflowingGrowthFactor)
{
    const long double rHigh = 2e4L;
    const long double rLow = -0.5L;
    const TFactors high = ExactFactors(rHigh, 10000); // C about 1e43010
    const TFactors low = ExactFactors(rLow, 20000);   // C about 1e-6021
    const TExtremeCase cases[] = {
        {"PresentValue at 2e4 for 10,000 periods",
         [&] { return PresentValue(rHigh, 10000, -1000, -5); }, (1000 * high.A + 5) / high.C},
        {"Payment at 2e4 for 10,000 periods", [&] { return Payment(rHigh, 10000, 1000, -5); },
         -(1000 * high.C - 5) / high.A},
        {"InterestRate of a perpetuity-like loan at 2e4",
         [&] { return InterestRate(10000, -2e7L, 1000, 0); }, TExact(2e4L)},
        {"FutureValue at -50 % for 20,000 periods",
         [&] { return FutureValue(rLow, 20000, -1, 1000); }, -(1000 * low.C - low.A)},
        {"Payment at -50 % for 20,000 periods", [&] { return Payment(rLow, 20000, 1000, -2); },
         -(1000 * low.C - 2) / low.A},
    };
    for (const auto& c : cases) {
        const long double actual = c.Compute();
        EXPECT_LE(RelativeError(actual, c.Expected), 1e-15L)
            << c.Label << ": " << Show(actual) << ", expected " << c.Expected;
    }
}

TEST(FinanceExtremes, AnswersBeyondLongDoubleAreTheFunctionsError)
{
    ExpectError<EFinanceError>([] { (void)FutureValue(2e4L, 10000, -1000, 1000); }, "FutureValue");
    ExpectError<EFinanceError>([] { (void)PresentValue(-0.5L, 20000, -1, 0); }, "PresentValue");
    ExpectError<EFinanceError>([] { (void)Payment(2e4L, 1, 1e4930L, 0); }, "Payment");
    ExpectError<EFinanceError>([] { (void)NumberOfPeriods(1e-4940L, -2e-4940L, 1, 1); },
                               "NumberOfPeriods");
}

// ---------------------------------------------------------------------------------------------
// No finite result: the error named after the function.

struct TErrorCase
{
    const char* Label;
    std::function<void()> Compute;
    const char* Name;
};

TEST(FinanceErrors, NoFiniteResultRaisesTheFunctionsName)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const TErrorCase cases[] = {
        // A rate of -100 % or below, even where the closed form would give a number.
        {"-100 %, no periods", [] { (void)PresentValue(-1, 0, -100, -250); }, "PresentValue"},
        {"-100 %, one period", [] { (void)FutureValue(-1, 1, -100, 1000); }, "FutureValue"},
        {"-150 %", [] { (void)Payment(-1.5L, 2, 1000, 0); }, "Payment"},
        {"-100 %", [] { (void)NumberOfPeriods(-1, -100, 1000, 0); }, "NumberOfPeriods"},
        // Inputs that are not numbers.
        {"NaN rate", [nan] { (void)PresentValue(nan, 12, -100, 0); }, "PresentValue"},
        {"infinite periods", [inf] { (void)FutureValue(0.01L, inf, -100, 0); }, "FutureValue"},
        {"infinite final balance", [inf] { (void)Payment(0.01L, 12, 1000, -inf); }, "Payment"},
        {"NaN payment", [nan] { (void)NumberOfPeriods(0.01L, nan, 1000, 0); }, "NumberOfPeriods"},
        {"NaN periods", [nan] { (void)InterestRate(nan, -100, 1000, 0); }, "InterestRate"},
        // Durations that do not exist.
        {"payment equal to the interest", [] { (void)NumberOfPeriods(0.01L, -10, 1000, 0); },
         "NumberOfPeriods"},
        {"payment below the interest", [] { (void)NumberOfPeriods(0.01L, -5, 1000, 0); },
         "NumberOfPeriods"},
        {"zero rate, no payment", [] { (void)NumberOfPeriods(0, 0, 1000, -500); },
         "NumberOfPeriods"},
        {"zero rate, no payment, any duration", [] { (void)NumberOfPeriods(0, 0, 1000, -1000); },
         "NumberOfPeriods"},
        {"growth that never reaches the balance",
         [] { (void)NumberOfPeriods(0.05L, 0, 1000, 500); }, "NumberOfPeriods"},
        // Rates that do not exist.
        {"no periods", [] { (void)InterestRate(0, -100, 1000, 0); }, "InterestRate"},
        {"negative periods", [] { (void)InterestRate(-12, -100, 1000, 0); }, "InterestRate"},
        {"all amounts received", [] { (void)InterestRate(12, 100, 1000, 0); }, "InterestRate"},
        {"a final balance alone", [] { (void)InterestRate(12, 0, 0, 5); }, "InterestRate"},
        {"two sign changes, no rate", [] { (void)InterestRate(2, -220, 100, 342); },
         "InterestRate"},
        {"two sign changes over 360 periods, no rate",
         [] { (void)InterestRate(360, -1000, 100000, 500000); }, "InterestRate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        ExpectError<EFinanceError>(c.Compute, c.Name);
    }
}

} // namespace
