#include "SetupFile.h"

#include "Cp1252.h"
#include "Errors.h"
#include "Ini.h"
#include "Utilities.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

/// Saves bytes over a file without ever leaving it half written: a temporary file beside it
/// (same folder, so the rename cannot cross file systems) is written, flushed to disk and
/// renamed over the target. Any failure removes the temporary file and keeps the old one.
void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const auto fail = [&path]() { throw EQelError("Unable to write to " + path); };

    const fs::path target(path);
    if (target.filename().empty())
        fail();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = target.filename().string();
        name.insert(0, 1, '.');
        name.append(".").append(std::to_string(::getpid()));
        name.append(".").append(std::to_string(counter++)).append(".tmp");
        temp = folder / name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        fail();

    bool ok = true;
    // Keep the permissions of the file being replaced.
    struct stat old
    {};
    if (::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        fail();
    }
    // Make the rename itself durable; a failure here no longer endangers either file.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

TSetupValues LoadSetupFile(const std::string& path)
{
    const TIniFile ini = TIniFile::Load(path);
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
    WriteFileAtomically(path, ini.Text());
}

std::string ProgramDataFolder()
{
    const std::string program = ApplicationFolder();
    const std::string installed = program + "../share/tallyrate/";
    std::error_code ec;
    return std::filesystem::is_directory(installed, ec) ? installed : program;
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
