#pragma once

#include "engine/QelTypes.h"
#include "engine/Utilities.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

/// Resident memory of this process in bytes (from /proc/self/statm).
inline long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

/// A loan setup with its factor derived by the engine, as the setup dialog derives it.
inline TTableSetup BenchSetup(TInstalFreq freq, TCompoundFreq compound, long double years,
                              long double instalment, long double rate = 5)
{
    TTableSetup s;
    s.PV = MoneyFromUnits(100'000);
    s.NominalRate = rate;
    s.InstalFreq = freq;
    s.CompoundFreq = compound;
    s.Duration = years;
    s.InstalAmt = MoneyFromUnits(instalment);
    s.StartDate = EncodeDate(2026, 1, 1);
    s.FirstDueDate = NextDueDate(freq, 1, s.StartDate);
    s.SecondDueDate = NextDueDate(freq, 1, s.FirstDueDate);
    DeriveSetupRates(s);
    return s;
}

/// The 10,000-year daily loan: 3,650,001 rows. The instalment keeps the balance finite and
/// positive for the whole term.
inline TTableSetup DailyTenThousandYears()
{
    return BenchSetup(TInstalFreq::Daily, TCompoundFreq::Daily, 10000, 0.02L, 0.0005L);
}

#include "engine/TableClass.h"

/// The daily 10,000-year table, built once and shared by the benchmarks that only read it.
inline const TQelTable& DailyTable()
{
    static const TQelTable table = [] {
        TQelTable t;
        t.BuildFromSetup(DailyTenThousandYears());
        return t;
    }();
    return table;
}

// The folder of this run's files (the daily table file alone is 328 MB): made on first use and
// removed with everything in it when the program ends. The records of the table files checked
// (XDG_CACHE_HOME) go there too, never into the user's cache.
class TBenchFolder
{
public:
    TBenchFolder()
        : FPath(std::filesystem::temp_directory_path() /
                ("tallyrate-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(FPath);
        ::setenv("XDG_CACHE_HOME", (FPath / "cache").c_str(), 1);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    ~TBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    [[nodiscard]] std::string Path() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

inline std::string BenchFolder()
{
    static const TBenchFolder folder;
    return folder.Path();
}
