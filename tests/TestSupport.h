#pragma once

#include "Utilities.h"

#include <gtest/gtest.h>

/// Sets known format settings for a test and restores the previous ones afterwards.
class FormatSettingsGuard
{
public:
    explicit FormatSettingsGuard(const TFormatSettings& settings = TestSettings())
        : FSaved(FormatSettings())
    {
        SetFormatSettings(settings);
    }
    ~FormatSettingsGuard() { SetFormatSettings(FSaved); }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

    /// "." decimals, "," thousands, ISO-like dates.
    static TFormatSettings TestSettings()
    {
        TFormatSettings s;
        s.DecimalSeparator = ".";
        s.ThousandSeparator = ",";
        s.ShortDateFormat = "yyyy-MM-dd";
        return s;
    }

private:
    TFormatSettings FSaved;
};

/// A date from year, month, day.
inline TDate Ymd(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

/// Money from a decimal amount in units, e.g. Money(322.67L) for 322.67.
inline TMoney Money(long double units)
{
    return RoundMoney(units * 10000);
}

/// Expects that `f` raises an exception of type E whose text is `message`.
template <typename E, typename F> void ExpectError(F&& f, const std::string& message)
{
    try {
        f();
        ADD_FAILURE() << "expected the error \"" << message << "\"";
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message);
    }
}
