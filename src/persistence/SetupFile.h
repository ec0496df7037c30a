#pragma once

#include "engine/QelTypes.h"

#include <optional>
#include <string>

// A setup file (".qts") keeps one loan setup as it was entered, without its dates: a settings
// file with one section "Setup values" and fifteen keys. Texts are Windows-1252 on disk. A key
// that is missing or does not read as a value of its kind takes the built-in default, so a
// missing, empty, damaged or foreign file reads as the defaults key by key: 10,000.00 at 10 %
// over 3 years with monthly instalments of 322.67.

/// The section of a setup file that holds the setup.
inline constexpr const char* kSetupSection = "Setup values";
/// The file name of the default setup, looked for in the program's data folder.
inline constexpr const char* kDefaultSetupFileName = "default.qts";
/// File dialog filter and default extension of setup files.
inline constexpr const char* kSetupFileFilter = "QEL Table Setup (*.qts)|*.qts|All files (*.*)|*.*";
inline constexpr const char* kSetupFileExt = "qts";

/// The values a setup file holds, in the units of the setup's fields: money in currency units,
/// the nominal rate in percent a year, the duration in units of DurationType. The member
/// defaults are the built-in default setup.
struct TSetupValues
{
    std::string ShortDesc = "CUSTOM LOAN"; ///< UTF-8
    TAmortType AmortType = TAmortType::CustomLoan;
    TInstalFreq InstalFreq = TInstalFreq::Monthly;
    TCompoundFreq CompoundFreq = TCompoundFreq::Monthly;
    long double PV = 10000;
    long double FV = 0;
    long double InstalAmt = 322.67L;
    long double NominalRate = 10;
    long double Duration = 3;
    TDurationType DurationType = TDurationType::Years;
    TUnknownValue UnknownValue = TUnknownValue::InstalmentAmount;
    bool ConstantInt = false;
    bool IntRounding = true;
    bool AdjustLast = true;
    TDaysInYear DaysInYr = TDaysInYear::Days365;
};

/// Reads a setup file key by key. Integers outside their list of values (AmortType 9), numbers
/// that do not convert with the format settings' decimal separator, and money amounts too large
/// for a money count take the key's default. Never raises and never reports: a missing or
/// unreadable file gives the defaults.
[[nodiscard]] TSetupValues LoadSetupFile(const std::string& path);

/// As LoadSetupFile, for a file the user named and expects to be used: a file that cannot be
/// read as a setup file (missing, unreadable, a folder, FIFO or device, larger than
/// kMaxIniFileSize) raises "Unable to read <path>" instead of giving the defaults.
[[nodiscard]] TSetupValues ReadSetupFile(const std::string& path);

/// Writes the fifteen keys into the section, keeping every other line of an existing file.
/// The file is replaced atomically: written to a temporary file in the same folder, flushed to
/// disk and renamed over the old one, so a failed save leaves the old file as it was. Raises
/// EQelError "Unable to write to <path>" when the file cannot be written.
void SaveSetupFile(const std::string& path, const TSetupValues& values);

/// The program's data folder, with a trailing separator: "../share/tallyrate" beside the
/// program when installed, else the program's own folder (a build tree).
[[nodiscard]] std::string ProgramDataFolder();

/// Where the path of the default setup file is remembered (the "TableSetup" preference).
class TSetupPreference
{
public:
    virtual ~TSetupPreference() = default;
    /// The remembered path, or nothing when none is remembered.
    [[nodiscard]] virtual std::optional<std::string> TableSetup() const = 0;
    /// Remembers the path.
    virtual void SetTableSetup(const std::string& path) = 0;
    /// Forgets the path.
    virtual void RemoveTableSetup() = 0;
};

/// The file the default setup is read from: the remembered path, else `fallbackPath` (the
/// default.qts of the data folder). A remembered path whose file no longer exists is forgotten,
/// yet still returned for this one load, so the built-in defaults appear and the next "save as
/// default" asks for a file again.
[[nodiscard]] std::string DefaultSetupPath(TSetupPreference& preference,
                                           const std::string& fallbackPath);
