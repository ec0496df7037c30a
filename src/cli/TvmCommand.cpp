/*
 * Evaluates one time-value-of-money function, named by the first word, from the terms given as
 * options. A term the function does not take is refused, as is a term given twice; a term left out
 * counts as 0. The result is printed through ExtendedText on a line of its own.
 */
#include "cli/CliCommands.h"
#include "engine/Finance.h"

#include <array>
#include <optional>
#include <ostream>

void RunTvm(TArgs& args, std::ostream& out)
{
    if (args.AtEnd())
        throw EUsageError("tvm needs a function: pv, fv, pmt, nper or rate");
    const int function = ParseChoice("tvm", args.Next("tvm"), {"pv", "fv", "pmt", "nper", "rate"});
    // The terms each function takes, in the order of the options below.
    static constexpr std::array<const char*, 5> kOptions = {"--rate", "--nper", "--pmt", "--pv",
                                                            "--fv"};
    static constexpr std::array<std::array<bool, 5>, 5> kUses = {{
        {true, true, true, false, true}, // pv(rate, nper, pmt, fv)
        {true, true, true, true, false}, // fv(rate, nper, pmt, pv)
        {true, true, false, true, true}, // pmt(rate, nper, pv, fv)
        {true, false, true, true, true}, // nper(rate, pmt, pv, fv)
        {false, true, true, true, true}, // rate(nper, pmt, pv, fv)
    }};
    std::array<std::optional<long double>, 5> values;
    while (!args.AtEnd()) {
        std::string text;
        bool matched = false;
        // Each pass tries the five options in turn and stops at the first match; position i in
        // kOptions is also slot i in values and column i in kUses.
        for (std::size_t i = 0; i < kOptions.size() && !matched; ++i) {
            if (!args.Option(kOptions[i], text))
                continue;
            matched = true;
            if (!kUses[static_cast<std::size_t>(function)][i])
                throw EUsageError(std::string(kOptions[i]) + " is not a term of this function");
            if (values[i])
                throw EUsageError(std::string(kOptions[i]) + " given twice");
            values[i] = ParseNumber(kOptions[i], text);
        }
        if (!matched)
            throw EUsageError("unknown option \"" + args.Peek() + "\" for tvm");
    }
    // A term not given is 0: tvm pmt --rate 0.01 --nper 12 --pv 1000 calls Payment(0.01, 12, 1000,
    // 0).
    const auto value = [&](std::size_t i) { return values[i].value_or(0.0L); };
    long double result = 0;
    switch (function) {
    case 0:
        result = PresentValue(value(0), value(1), value(2), value(4));
        break;
    case 1:
        result = FutureValue(value(0), value(1), value(2), value(3));
        break;
    case 2:
        result = Payment(value(0), value(1), value(3), value(4));
        break;
    case 3:
        result = NumberOfPeriods(value(0), value(2), value(3), value(4));
        break;
    // Index 4, rate, is the only choice left once ParseChoice has accepted the name.
    default:
        result = InterestRate(value(1), value(2), value(3), value(4));
        break;
    }
    out << ExtendedText(result) << '\n';
}
