#pragma once

#include "engine/TableClass.h"
#include "engine/Utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

/// Money in failure messages: the count of ten-thousandths.
inline std::ostream& operator<<(std::ostream& out, TMoney money)
{
    return out << money.Count();
}

/// A date in failure messages: its day number.
inline std::ostream& operator<<(std::ostream& out, TDate date)
{
    return out << date.DayNumber();
}

/// A date from year, month, day.
inline TDate Ymd(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

/// A loan setup with its interest factor and effective rate derived by the engine, as the setup
/// dialog derives them (days in a year 365 unless changed afterwards).
inline TTableSetup LoanSetup(long double pv, long double rate, long double instalment,
                             long double years, TInstalFreq freq, TDate start, TDate first,
                             TDate second, TCompoundFreq compound = TCompoundFreq::Monthly,
                             bool constant = false)
{
    TTableSetup s;
    s.PV = MoneyFromUnits(pv);
    s.NominalRate = rate;
    s.InstalAmt = MoneyFromUnits(instalment);
    s.Duration = years;
    s.InstalFreq = freq;
    s.CompoundFreq = compound;
    s.StartDate = start;
    s.FirstDueDate = first;
    s.SecondDueDate = second;
    s.ConstantInt = constant;
    DeriveSetupRates(s);
    return s;
}

/// 10,000.00 at 10 % for 3 years, monthly instalments of 322.67 from 1 February 2021, monthly
/// compounding: 37 rows.
inline TTableSetup DefaultLoanSetup(bool constant = false)
{
    return LoanSetup(10000, 10, 322.67L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1), Ymd(2021, 2, 1),
                     Ymd(2021, 3, 1), TCompoundFreq::Monthly, constant);
}

/// 1,000.00 at 12 % repaid by three monthly instalments of 340.02 from 1 January 2021 with a
/// constant factor (1 % a month); the last instalment brings the balance to 0.
inline TTableSetup SmallLoanSetup()
{
    TTableSetup s = LoanSetup(1000, 12, 340.02L, 3, TInstalFreq::Monthly, Ymd(2021, 1, 1),
                              Ymd(2021, 2, 1), Ymd(2021, 3, 1), TCompoundFreq::Monthly, true);
    s.ShortDesc = "SMALL LOAN";
    s.DurationType = TDurationType::Instalments;
    return s;
}

/// A table of only its start row (no instalments): 500 owed at 5 % from `date`.
inline TQelTable StartRowOnlyTable(TDate date)
{
    TQelTable table;
    TInstalmentRec start;
    start.Date = date;
    start.Balance = MoneyFromUnits(500);
    start.NominalRate = 5;
    table.AppendRecord(start);
    return table;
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

/// A new empty folder under the system's temporary folder, removed with everything in it.
class TTempFolder
{
public:
    TTempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tallyrate-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        FPath = pattern;
    }
    ~TTempFolder()
    {
        // A test may have left the folder read-only; give it back before removing it.
        std::error_code ec;
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }
    /// A path inside the folder.
    [[nodiscard]] std::string operator/(const std::string& name) const
    {
        return (FPath / name).string();
    }

private:
    std::filesystem::path FPath;
};

/// Sets (or, with no value, removes) an environment variable for the life of the object, then
/// puts back what was there.
class TScopedEnv
{
public:
    TScopedEnv(std::string name, const std::optional<std::string>& value) : FName(std::move(name))
    {
        if (const char* old = std::getenv(FName.c_str()))
            FOld = old;
        Set(value);
    }
    ~TScopedEnv() { Set(FOld); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(FName.c_str(), value->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }

private:
    std::string FName;
    std::optional<std::string> FOld;
};

/// The bytes of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// Replaces a file with `bytes`.
inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// The record figures of every row, for comparing whole tables.
inline std::vector<TInstalmentRec> Records(const TQelTable& table)
{
    std::vector<TInstalmentRec> out;
    out.reserve(table.Count());
    for (const TInstalment& r : table.Rows())
        out.push_back(r.ToRecord());
    return out;
}

/// The rate history as records.
inline std::vector<TIntRateRec> RateRecords(const TQelTable& table)
{
    std::vector<TIntRateRec> out;
    for (const TInterestRate& r : table.IntRates()) {
        TIntRateRec rec;
        r.ToRecord(rec);
        out.push_back(rec);
    }
    return out;
}

/// Compares two tables field by field: every row's figures and note, the rate history, the
/// settings with their derived values, the password and the stale flags. The first difference
/// fails the test, naming `what`, the row and both values.
inline void ExpectSameTable(const TQelTable& want, const TQelTable& got, const std::string& what)
{
    ASSERT_EQ(got.Count(), want.Count()) << what;
    for (std::size_t i = 0; i < got.Count(); ++i) {
        const TInstalmentRec a = want.Instalments(i).ToRecord();
        const TInstalmentRec b = got.Instalments(i).ToRecord();
        ASSERT_TRUE(a == b) << what << ": row " << i << " date " << a.Date << "/" << b.Date
                            << " days " << a.Days << "/" << b.Days << " amount " << a.Amount << "/"
                            << b.Amount << " interest " << a.Interest << "/" << b.Interest
                            << " balance " << a.Balance << "/" << b.Balance << " rate "
                            << a.NominalRate << "/" << b.NominalRate;
        ASSERT_EQ(got.GetNote(i), want.GetNote(i)) << what << ": note of row " << i;
    }
    ASSERT_EQ(got.NoteCount(), want.NoteCount()) << what;
    const auto wantRates = RateRecords(want);
    const auto gotRates = RateRecords(got);
    ASSERT_EQ(gotRates.size(), wantRates.size()) << what << ": rate entries";
    for (std::size_t i = 0; i < gotRates.size(); ++i)
        ASSERT_TRUE(gotRates[i] == wantRates[i]) << what << ": rate entry " << i;
    EXPECT_TRUE(got.Settings() == want.Settings()) << what << ": settings";
    EXPECT_EQ(got.DaysInYear(), want.DaysInYear()) << what;
    EXPECT_EQ(got.MonthEndDay(), want.MonthEndDay()) << what;
    EXPECT_EQ(got.CompoundPeriods(), want.CompoundPeriods()) << what;
    EXPECT_EQ(got.GetPassword(), want.GetPassword()) << what;
    EXPECT_EQ(got.HasPassword(), want.HasPassword()) << what;
    EXPECT_EQ(got.FactorsStale(), want.FactorsStale()) << what;
    EXPECT_EQ(got.BalancesStale(), want.BalancesStale()) << what;
}

/// A daily loan of 100,000.00 at 5 % compounded daily over `years`, paying 13.6986 a day (the
/// interest of a day to the ten-thousandth, a little less): the balance creeps up but stays far
/// inside the money range for 560 years. An extra 5,000 paid early turns the balance negative
/// after about sixty years, and from then on it grows by 5 % a year in magnitude until it
/// passes the money range (9.2e14) some 520 years later.
inline TTableSetup CreepingDailySetup(long double years)
{
    return LoanSetup(100000, 5, 13.6986L, years, TInstalFreq::Daily, Ymd(2000, 1, 1),
                     Ymd(2000, 1, 2), Ymd(2000, 1, 3), TCompoundFreq::Daily);
}
