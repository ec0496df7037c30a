/*
 * Tests loading and saving a setup file, an INI text with one "[Setup values]" section of fifteen
 * keys. Loading never fails: a missing file, a folder, a non-setup or oversized file gives the
 * defaults of TSetupValues, and a key that is missing, does not convert or falls outside its
 * allowed values keeps its own default. Saving writes the keys in Windows-1252 with the current
 * decimal separator and keeps the other lines of an existing file; a failed save leaves the old
 * file and no temporary file. DefaultSetupPath prefers a stored path and drops it from the
 * preference once its file is gone.
 */
#include "persistence/SetupFile.h"
#include "TestSupport.h"
#include "engine/Errors.h"
#include "persistence/Ini.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Field by field, so each mismatch names the field and, through `what`, the case that failed.
void ExpectSameValues(const TSetupValues& a, const TSetupValues& b, const std::string& what)
{
    EXPECT_EQ(a.ShortDesc, b.ShortDesc) << what;
    EXPECT_EQ(a.AmortType, b.AmortType) << what;
    EXPECT_EQ(a.InstalFreq, b.InstalFreq) << what;
    EXPECT_EQ(a.CompoundFreq, b.CompoundFreq) << what;
    EXPECT_EQ(a.PV, b.PV) << what;
    EXPECT_EQ(a.FV, b.FV) << what;
    EXPECT_EQ(a.InstalAmt, b.InstalAmt) << what;
    EXPECT_EQ(a.NominalRate, b.NominalRate) << what;
    EXPECT_EQ(a.Duration, b.Duration) << what;
    EXPECT_EQ(a.DurationType, b.DurationType) << what;
    EXPECT_EQ(a.UnknownValue, b.UnknownValue) << what;
    EXPECT_EQ(a.ConstantInt, b.ConstantInt) << what;
    EXPECT_EQ(a.IntRounding, b.IntRounding) << what;
    EXPECT_EQ(a.AdjustLast, b.AdjustLast) << what;
    EXPECT_EQ(a.DaysInYr, b.DaysInYr) << what;
}

TEST(SetupFile, WhatIsNotASetupReadsAsTheDefaults)
{
    FormatSettingsGuard guard;
    TTempFolder folder;
    const TSetupValues defaults;
    EXPECT_EQ(defaults.InstalAmt, 322.67L);
    ExpectSameValues(LoadSetupFile(folder / "missing.qts"), defaults, "missing file");
    // A folder at the path reads as defaults instead of throwing.
    ExpectSameValues(LoadSetupFile(folder.Path().string()), defaults, "a folder");

    WriteWholeFile(folder / "empty.qts", "");
    ExpectSameValues(LoadSetupFile(folder / "empty.qts"), defaults, "empty file");

    std::string binary;
    for (int i = 0; i < 5000; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    WriteWholeFile(folder / "binary.qts", binary);
    ExpectSameValues(LoadSetupFile(folder / "binary.qts"), defaults, "binary file");

    // A huge file is not read at all, even where it starts like a setup file.
    std::string huge = "[Setup values]\r\nNominalRate=7.5\r\n";
    huge += std::string(kMaxIniFileSize, 'x');
    WriteWholeFile(folder / "huge.qts", huge);
    ExpectSameValues(LoadSetupFile(folder / "huge.qts"), defaults, "huge file");
}

TEST(SetupFile, ReadsKeyByKeyWithDefaultsForWhatDoesNotConvert)
{
    FormatSettingsGuard guard;
    TTempFolder folder;
    const std::string path = folder / "odd.qts";
    // The section name matches without regard to case, the AmortType=1 under [other] does not
    // count, hex whole numbers such as 0x8 and 0x2 convert, and the Windows-1252 bytes of
    // ShortDesc arrive as UTF-8.
    WriteWholeFile(path, "[other]\r\nAmortType=1\r\n"
                         "[SETUP VALUES]\n"
                         "nominalrate = 7.5\n"
                         "AmortType=9\n"   // outside the list
                         "InstalFreq=-1\n" // outside the list
                         "CompoundFreq=0x8\n"
                         "PV=abc\n"
                         "FV=1e20\n" // no money count holds it
                         "InstalAmt=1,5\n"
                         "Duration=12.5\n"
                         "DurationType=0x2\n"
                         "UnknownValue=7\n"
                         "ConstantInt=yes\n"
                         "IntRounding=0\n"
                         "AdjustLast=-4\n"
                         "DaysInYr=1\n"
                         "ShortDesc=CAF\xc9 \"LOAN\"\n");
    const TSetupValues v = LoadSetupFile(path);
    const TSetupValues d;
    EXPECT_EQ(v.NominalRate, 7.5L);
    EXPECT_EQ(v.AmortType, d.AmortType);
    EXPECT_EQ(v.InstalFreq, d.InstalFreq);
    EXPECT_EQ(v.CompoundFreq, TCompoundFreq::InstalmentFreq);
    EXPECT_EQ(v.PV, d.PV);
    // 1e20 converts as a number yet is refused, so the range is checked after conversion.
    EXPECT_EQ(v.FV, d.FV);
    // "1,5" does not convert under the guard's format settings.
    EXPECT_EQ(v.InstalAmt, d.InstalAmt);
    EXPECT_EQ(v.Duration, 12.5L);
    EXPECT_EQ(v.DurationType, TDurationType::Instalments);
    // UnknownValue=7 lies outside its values and "yes" is no number, so both keep their defaults.
    EXPECT_EQ(v.UnknownValue, d.UnknownValue);
    EXPECT_EQ(v.ConstantInt, d.ConstantInt);
    EXPECT_FALSE(v.IntRounding);
    // IntRounding=0 gives false and AdjustLast=-4 gives true: any non-zero whole number counts as
    // true.
    EXPECT_TRUE(v.AdjustLast);
    EXPECT_EQ(v.DaysInYr, TDaysInYear::Days364);
    EXPECT_EQ(v.ShortDesc, "CAF\u00c9 \"LOAN\"");
}

TEST(SetupFile, TheOneKeyFileKeepsEveryOtherDefault)
{
    FormatSettingsGuard guard;
    TTempFolder folder;
    // A file holding NominalRate alone differs from the defaults in that one field only.
    WriteWholeFile(folder / "rate.qts", "[Setup values]\r\nNominalRate=7.5\r\n");
    TSetupValues expected;
    expected.NominalRate = 7.5L;
    ExpectSameValues(LoadSetupFile(folder / "rate.qts"), expected, "NominalRate only");
}

TEST(SetupFile, SavesTheFifteenKeysInWindows1252AndReadsThemBack)
{
    // A comma separator shows that saving follows the current format settings: 6.125 is written
    // "6,125".
    auto settings = FormatSettingsGuard::TestSettings();
    settings.DecimalSeparator = ",";
    settings.ThousandSeparator = ".";
    FormatSettingsGuard guard(settings);
    TTempFolder folder;
    TSetupValues v;
    // Both non-ASCII characters exist in Windows-1252, so each is saved as one byte without loss.
    v.ShortDesc = "CAF\u00c9 \u20ac";
    v.AmortType = TAmortType::CanadianMortgage;
    v.InstalFreq = TInstalFreq::SemiMonthly;
    v.CompoundFreq = TCompoundFreq::SemiAnnual;
    v.PV = 250000;
    v.FV = -12.5L;
    v.InstalAmt = 1234.56L;
    v.NominalRate = 6.125L;
    v.Duration = 25.75L;
    v.DurationType = TDurationType::Months;
    v.UnknownValue = TUnknownValue::NominalRate;
    v.ConstantInt = true;
    v.IntRounding = false;
    v.AdjustLast = false;
    v.DaysInYr = TDaysInYear::Days360;
    const std::string path = folder / "saved.qts";
    SaveSetupFile(path, v);
    // The keys come in a fixed order under one section, whole amounts without any thousands
    // separator (250000) and Booleans as 0 or 1.
    EXPECT_EQ(ReadWholeFile(path), "[Setup values]\r\n"
                                   "ShortDesc=CAF\xc9 \x80\r\n"
                                   "AmortType=1\r\n"
                                   "InstalFreq=3\r\n"
                                   "CompoundFreq=6\r\n"
                                   "PV=250000\r\n"
                                   "FV=-12,5\r\n"
                                   "InstalAmt=1234,56\r\n"
                                   "NominalRate=6,125\r\n"
                                   "Duration=25,75\r\n"
                                   "DurationType=1\r\n"
                                   "UnknownValue=3\r\n"
                                   "ConstantInt=1\r\n"
                                   "IntRounding=0\r\n"
                                   "AdjustLast=0\r\n"
                                   "DaysInYr=0\r\n");
    ExpectSameValues(LoadSetupFile(path), v, "saved and read back");
}

TEST(SetupFile, SavingOverAFileKeepsItsOtherLines)
{
    FormatSettingsGuard guard;
    TTempFolder folder;
    const std::string path = folder / "mixed.qts";
    // The existing section and key are in lower case; saving replaces "nominalrate=3" in place
    // under the name NominalRate, keeps Extra=x and the other sections, and appends the keys it
    // did not find.
    WriteWholeFile(path, "; notes\n[Mine]\nA=1\n[setup values]\nnominalrate=3\nExtra=x\n");
    SaveSetupFile(path, TSetupValues());
    const std::string text = ReadWholeFile(path);
    // rfind(prefix, 0) checks only how the text begins; the remaining keys follow the prefix.
    EXPECT_EQ(
        text.rfind("; notes\r\n[Mine]\r\nA=1\r\n[setup values]\r\nNominalRate=10\r\nExtra=x\r\n"
                   "ShortDesc=CUSTOM LOAN\r\n",
                   0),
        0u)
        << text;
    // 10 is the NominalRate of a default TSetupValues, written over the file's 3.
    EXPECT_EQ(LoadSetupFile(path).NominalRate, 10);
}

TEST(SetupFile, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    FormatSettingsGuard guard;
    TTempFolder folder;
    // A folder where the file should be: nothing can replace it.
    const std::string target = folder / "taken.qts";
    // A folder at the target path cannot be replaced, so the save must fail and leave the folder's
    // contents alone.
    fs::create_directory(target);
    WriteWholeFile(target + "/inside", "kept");
    ExpectError<EQelError>([&] { SaveSetupFile(target, TSetupValues()); },
                           target + " is not a regular file");
    EXPECT_EQ(ReadWholeFile(target + "/inside"), "kept");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1); // only the folder itself: the temporary file is gone

    // A missing parent folder gives a different message from a target that is not a regular file.
    const std::string nowhere = folder / "no-such-folder/setup.qts";
    ExpectError<EQelError>([&] { SaveSetupFile(nowhere, TSetupValues()); },
                           "Unable to write to " + nowhere);
}

// Holds the stored setup path in memory in place of real preference storage; an empty Path means
// none is stored.
class FakePreference : public TSetupPreference
{
public:
    [[nodiscard]] std::optional<std::string> TableSetup() const override { return Path; }
    void SetTableSetup(const std::string& path) override { Path = path; }
    void RemoveTableSetup() override { Path.reset(); }
    std::optional<std::string> Path;
};

TEST(SetupFile, TheDefaultSetupPathForgetsAFileThatIsGone)
{
    TTempFolder folder;
    const std::string fallback = folder / "default.qts";
    FakePreference preference;
    // With nothing stored, the fallback path is returned.
    EXPECT_EQ(DefaultSetupPath(preference, fallback), fallback);

    const std::string mine = folder / "mine.qts";
    WriteWholeFile(mine, "[Setup values]\r\n");
    preference.Path = mine;
    EXPECT_EQ(DefaultSetupPath(preference, fallback), mine);
    EXPECT_EQ(preference.Path, mine);

    // After the file is removed the stored path is still returned for this call, but the
    // preference is cleared, so the next call gives the fallback.
    fs::remove(mine);
    EXPECT_EQ(DefaultSetupPath(preference, fallback), mine); // still used for this load
    EXPECT_EQ(preference.Path, std::nullopt);
}

} // namespace

namespace {

// The default setup shipped beside the program holds the built-in defaults, so that a fresh
// installation opens the setup dialog exactly as a missing file would.
TEST(ShippedDefaultSetup, HoldsTheBuiltInDefaults)
{
    // TALLYRATE_RESOURCES must be a string literal, since it joins "/default.qts" by literal
    // concatenation.
    const TSetupValues shipped = LoadSetupFile(TALLYRATE_RESOURCES "/default.qts");
    const TSetupValues builtIn;
    EXPECT_EQ(shipped.ShortDesc, builtIn.ShortDesc);
    EXPECT_EQ(shipped.AmortType, builtIn.AmortType);
    EXPECT_EQ(shipped.InstalFreq, builtIn.InstalFreq);
    EXPECT_EQ(shipped.CompoundFreq, builtIn.CompoundFreq);
    EXPECT_EQ(shipped.PV, builtIn.PV);
    EXPECT_EQ(shipped.FV, builtIn.FV);
    EXPECT_EQ(shipped.InstalAmt, builtIn.InstalAmt);
    EXPECT_EQ(shipped.NominalRate, builtIn.NominalRate);
    EXPECT_EQ(shipped.Duration, builtIn.Duration);
    EXPECT_EQ(shipped.DurationType, builtIn.DurationType);
    EXPECT_EQ(shipped.UnknownValue, builtIn.UnknownValue);
    EXPECT_EQ(shipped.ConstantInt, builtIn.ConstantInt);
    EXPECT_EQ(shipped.IntRounding, builtIn.IntRounding);
    EXPECT_EQ(shipped.AdjustLast, builtIn.AdjustLast);
    EXPECT_EQ(shipped.DaysInYr, builtIn.DaysInYr);
}

} // namespace
