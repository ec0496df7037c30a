#include "persistence/SetupFile.h"

#include "engine/Errors.h"
#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"
#include "persistence/Cp1252.h"
#include "persistence/Ini.h"

#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

/// An enumeration read as its position; a position outside the list takes the default.
template <typename E> E ReadEnum(const TIniFile& ini, std::string_view key, E fallback, int count)
{
    const std::int32_t value = ini.ReadInteger(kSetupSection, key, static_cast<int>(fallback));
    if (value < 0 || value >= count)
        return fallback;
    return static_cast<E>(value);
}

/// A money amount: it must fit a money count (ten-thousandths in 64 bits), or the key takes
/// its default, since no loan could be built or summed from it.
long double ReadMoney(const TIniFile& ini, std::string_view key, long double fallback)
{
    const long double value = ini.ReadFloat(kSetupSection, key, fallback);
    constexpr long double kLimit = 9.2e14L; // just below 2^63 ten-thousandths
    return std::fabs(value) < kLimit ? value : fallback;
}

} // namespace

namespace {

TSetupValues SetupValues(const TIniFile& ini)
{
    const TSetupValues d; // the built-in defaults
    TSetupValues v;
    if (const auto text = ini.ReadValue(kSetupSection, "ShortDesc"))
        v.ShortDesc = Cp1252ToUtf8(*text);
    v.AmortType = ReadEnum(ini, "AmortType", d.AmortType, kAmortTypeCount);
    v.InstalFreq = ReadEnum(ini, "InstalFreq", d.InstalFreq, kInstalFreqCount);
    v.CompoundFreq = ReadEnum(ini, "CompoundFreq", d.CompoundFreq, kCompoundFreqCount);
    v.PV = ReadMoney(ini, "PV", d.PV);
    v.FV = ReadMoney(ini, "FV", d.FV);
    v.InstalAmt = ReadMoney(ini, "InstalAmt", d.InstalAmt);
    v.NominalRate = ini.ReadFloat(kSetupSection, "NominalRate", d.NominalRate);
    v.Duration = ini.ReadFloat(kSetupSection, "Duration", d.Duration);
    v.DurationType = ReadEnum(ini, "DurationType", d.DurationType, kDurationTypeCount);
    v.UnknownValue = ReadEnum(ini, "UnknownValue", d.UnknownValue, kUnknownValueCount);
    v.ConstantInt = ini.ReadBool(kSetupSection, "ConstantInt", d.ConstantInt);
    v.IntRounding = ini.ReadBool(kSetupSection, "IntRounding", d.IntRounding);
    v.AdjustLast = ini.ReadBool(kSetupSection, "AdjustLast", d.AdjustLast);
    v.DaysInYr = ReadEnum(ini, "DaysInYr", d.DaysInYr, kDaysInYearCount);
    return v;
}

} // namespace

TSetupValues LoadSetupFile(const std::string& path)
{
    return SetupValues(TIniFile::Load(path));
}

TSetupValues ReadSetupFile(const std::string& path)
{
    try {
        return SetupValues(TIniFile::LoadExisting(path));
    } catch (const EFileError&) {
        throw EQelError("Unable to read " + path);
    }
}

void SaveSetupFile(const std::string& path, const TSetupValues& v)
{
    TIniFile ini = TIniFile::Load(path);
    const auto integer = [&ini](const char* key, auto value) {
        ini.WriteInteger(kSetupSection, key, static_cast<int>(value));
    };
    ini.WriteString(kSetupSection, "ShortDesc", Utf8ToCp1252(v.ShortDesc));
    integer("AmortType", v.AmortType);
    integer("InstalFreq", v.InstalFreq);
    integer("CompoundFreq", v.CompoundFreq);
    ini.WriteFloat(kSetupSection, "PV", v.PV);
    ini.WriteFloat(kSetupSection, "FV", v.FV);
    ini.WriteFloat(kSetupSection, "InstalAmt", v.InstalAmt);
    ini.WriteFloat(kSetupSection, "NominalRate", v.NominalRate);
    ini.WriteFloat(kSetupSection, "Duration", v.Duration);
    integer("DurationType", v.DurationType);
    integer("UnknownValue", v.UnknownValue);
    ini.WriteBool(kSetupSection, "ConstantInt", v.ConstantInt);
    ini.WriteBool(kSetupSection, "IntRounding", v.IntRounding);
    ini.WriteBool(kSetupSection, "AdjustLast", v.AdjustLast);
    integer("DaysInYr", v.DaysInYr);
    // The file is replaced whole or not at all; the message names the file as the user knows it.
    try {
        TAtomicFile file(path);
        const std::string bytes = ini.Text();
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    } catch (const ESaveRefused&) {
        throw;
    } catch (const EFileError&) {
        throw EQelError("Unable to write to " + path);
    }
}

std::string ProgramDataFolder()
{
    // Looked up once: every setup model asks for it (one per loan of a batch), and where the
    // program runs from does not change while it runs.
    static const std::string folder = [] {
        const std::string program = ApplicationFolder();
        const std::string installed = program + "../share/tallyrate/";
        std::error_code ec;
        return std::filesystem::is_directory(installed, ec) ? installed : program;
    }();
    return folder;
}

std::string DefaultSetupPath(TSetupPreference& preference, const std::string& fallbackPath)
{
    const auto remembered = preference.TableSetup();
    if (!remembered)
        return fallbackPath;
    std::error_code ec;
    if (!std::filesystem::exists(*remembered, ec))
        preference.RemoveTableSetup();
    return *remembered;
}
