/*
 * Tests the tvm command, which solves for one of pv, fv, pmt, nper or rate from the other terms.
 * Each function's printed result is compared with a known value, each refusal with its exit code
 * and exact message, and both help texts with their usage lines.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Reads the leading number of the output, stopping at the newline. It gives 0 when the output does
// not start with a number.
long double Printed(const TCliRun& run)
{
    return std::strtold(run.Out.c_str(), nullptr);
}

TEST(TvmCommand, EachFunctionOnItsMainPath)
{
    struct Case
    {
        std::vector<std::string> args;
        long double expected;
    };
    // 10,000 repaid by 36 monthly payments at 1 % a month.
    const long double payment = -10000 * 0.01L / (1 - std::pow(1.01L, -36.0L));
    const Case cases[] = {
        {{"tvm", "pmt", "--rate", "0.01", "--nper", "36", "--pv", "10000"}, payment},
        {{"tvm", "pv", "--rate=0.01", "--nper=36", "--pmt", "-332.1430981907"}, 10000},
        {{"tvm", "fv", "--rate", "0", "--nper", "12", "--pmt", "-100", "--pv", "1000"}, 200},
        {{"tvm", "nper", "--rate", "0.01", "--pmt", "-332.1430981907", "--pv", "10000"}, 36},
        {{"tvm", "rate", "--nper", "36", "--pmt", "-332.1430981907", "--pv", "10000"}, 0.01L},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        EXPECT_EQ(run.Code, 0) << c.args[1] << ": " << run.Err;
        // The tolerance is relative, plus 1e-9 so that an expected value near zero does not need
        // an exact match.
        EXPECT_NEAR(static_cast<double>(Printed(run)), static_cast<double>(c.expected),
                    1e-6 * std::fabs(static_cast<double>(c.expected)) + 1e-9)
            << c.args[1] << " printed " << run.Out;
        EXPECT_TRUE(run.Err.empty());
    }
    // The result is printed with all the digits of the extended value.
    const TCliRun exact =
        RunCliForTest({"tvm", "pmt", "--rate", "0.01", "--nper", "36", "--pv", "10000"});
    EXPECT_EQ(exact.Out.back(), '\n');
    // "-332.143…" with a newline reaches 20 characters only when many digits are printed.
    EXPECT_GE(exact.Out.size(), 20u);
}

TEST(TvmCommand, ErrorsAndUsage)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Payment and present value of the same sign leave no rate to find, and a rate of -1 makes 1 +
    // rate zero. Both fail with 1, and the message names the term that failed.
    const Case cases[] = {
        {{"tvm", "rate", "--nper", "10", "--pmt", "100", "--pv", "100"},
         1,
         "tallyrate-cli: InterestRate.\n"},
        {{"tvm", "pv", "--rate", "-1", "--nper", "10", "--pmt", "100"},
         1,
         "tallyrate-cli: PresentValue.\n"},
        {{"tvm", "pmt", "--rate", "0.01", "--nper", "0", "--pv", "100"},
         1,
         "tallyrate-cli: Floating point division by zero.\n"},
        {{"tvm", "npv"},
         2,
         "tallyrate-cli: invalid value for tvm: \"npv\" (pv|fv|pmt|nper|rate)\n"},
        {{"tvm", "pv", "--rate", "abc"}, 2, "tallyrate-cli: invalid number for --rate: \"abc\"\n"},
        {{"tvm", "pv", "--pv", "1"}, 2, "tallyrate-cli: --pv is not a term of this function\n"},
        {{"tvm", "pv", "--rate"}, 2, "tallyrate-cli: --rate needs a value\n"},
        {{"tvm", "pv", "--bogus", "1"}, 2, "tallyrate-cli: unknown option \"--bogus\" for tvm\n"},
        {{"tvm"}, 2, "tallyrate-cli: tvm needs a function: pv, fv, pmt, nper or rate\n"},
        {{"frobnicate"},
         2,
         "tallyrate-cli: unknown command \"frobnicate\" (run tallyrate-cli --help)\n"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCliForTest(c.args);
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(run.Code, c.code) << joined;
        EXPECT_EQ(run.Err, c.err) << joined;
        EXPECT_TRUE(run.Out.empty()) << joined;
    }
}

TEST(TvmCommand, Help)
{
    const TCliRun general = RunCliForTest({"--help"});
    EXPECT_EQ(general.Code, 0);
    EXPECT_NE(general.Out.find("Usage: tallyrate-cli COMMAND"), std::string::npos);
    const TCliRun tvm = RunCliForTest({"tvm", "--help"});
    EXPECT_EQ(tvm.Code, 0);
    EXPECT_NE(tvm.Out.find("pmt(rate, nper, pv, fv)"), std::string::npos);
    // Running with no arguments at all is a usage error.
    EXPECT_EQ(RunCliForTest({}).Code, 2);
}

} // namespace
