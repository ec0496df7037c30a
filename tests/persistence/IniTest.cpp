/*
 * Tests TIniFile, a settings text held in memory. Lookups ignore case and blanks around section
 * names, keys and values, read only the first matching section and the first matching key in it,
 * and skip lines that are not settings while keeping them in the text. Numbers are read strictly,
 * with the caller's fallback for anything that does not convert, and decimals follow the separator
 * that FormatSettingsGuard sets and restores. Writing replaces a key where it stands or appends it
 * to its section or to a new section, and ends every line with CRLF.
 */
#include "persistence/Ini.h"
#include "TestSupport.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace {

TEST(Ini, FindsSectionsAndKeysWithoutRegardToCaseOrBlanks)
{
    // ShortDesc is split at its first '=' only, so its value reads "A = B"; the blanks around "[
    // setup VALUES ]" and " pv = 12.5 " are trimmed, and "no setting here" has no '=' and is
    // skipped.
    const TIniFile ini(std::string("; a comment\n"
                                   "PV=1\n" // before any section: belongs to none
                                   "[Other]\r\n"
                                   "PV=2\r\n"
                                   "  [ setup VALUES ]  \r\n"
                                   "  pv = 12.5 \r\n"
                                   "PV=99\r\n"
                                   "ShortDesc=A = B\r\n"
                                   "no setting here\r\n"
                                   "[Setup values]\r\n"
                                   "FV=7\r\n"
                                   "Last=x"));
    EXPECT_EQ(ini.ReadValue("Setup values", "PV"), "12.5"); // the first key wins
    EXPECT_EQ(ini.ReadValue("setup values", "shortdesc"), "A = B");
    EXPECT_EQ(ini.ReadValue("Setup values", "FV"), std::nullopt); // only the first section counts
    EXPECT_EQ(ini.ReadValue("OTHER", "pv"), "2");
    EXPECT_EQ(ini.ReadValue("Missing", "PV"), std::nullopt);
    EXPECT_EQ(ini.ReadString("Other", "Nothing", "fallback"), "fallback");
}

TEST(Ini, ReadsWholeNumbersAndBooleans)
{
    // Hex text is read as 32 unsigned bits and reinterpreted, so 0xFFFFFFFF gives -1 and nine hex
    // digits fall back; decimal must fit int32, so 2147483648 is refused while -2147483648 is
    // accepted.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"12", 12},
        {"+3", 3},
        {"-2", -2},
        {" 7 ", 7},
        {"0x1F", 31},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"0x", std::nullopt},
        {"0x123456789", {}},
        {"0x-1", {}},
        {"1.5", {}},
        {"abc", {}},
        {"", {}},
        {"2147483648", {}},
        {"+-5", {}},
        {"12abc", {}},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        const TIniFile ini(std::string("[S]\nK=") + text + "\n");
        const std::int32_t fallback = -77;
        EXPECT_EQ(ini.ReadInteger("S", "K", fallback), expected.value_or(fallback))
            << "\"" << text << "\"";
        // A Boolean is any whole number other than 0; text that is none keeps the default.
        const bool boolean = expected ? *expected != 0 : true;
        EXPECT_EQ(ini.ReadBool("S", "K", true), boolean) << "\"" << text << "\"";
        EXPECT_EQ(ini.ReadBool("S", "K", false), expected ? *expected != 0 : false)
            << "\"" << text << "\"";
    }
}

TEST(Ini, ReadsDecimalNumbersWithTheFormatSettingsSeparator)
{
    struct Case
    {
        const char* separator;
        const char* text;
        std::optional<long double> expected;
    };
    // Only the configured decimal separator is accepted and a thousands separator never is;
    // infinities, NaN, out-of-range exponents such as 1e99999 and hex text are refused as well.
    const Case cases[] = {
        {".", "7.5", 7.5L}, {".", "10", 10},        {".", "-3.25", -3.25L}, {".", "1E-5", 1e-5L},
        {".", ".5", 0.5L},  {".", "5.", 5},         {".", "7,5", {}},       {".", "1,000.5", {}},
        {".", ".", {}},     {".", "inf", {}},       {".", "nan", {}},       {".", "1e99999", {}},
        {".", "1e", {}},    {".", "1.2.3", {}},     {".", "0x10", {}},      {",", "7,5", 7.5L},
        {",", "7.5", {}},   {",", "-0,01", -0.01L},
    };
    for (const auto& c : cases) {
        auto settings = FormatSettingsGuard::TestSettings();
        settings.DecimalSeparator = c.separator;
        // The thousands separator is set to the other of '.' and ',' so the two separators always
        // differ.
        settings.ThousandSeparator.assign(1, c.separator[0] == ',' ? '.' : ',');
        FormatSettingsGuard guard(settings);
        const TIniFile ini(std::string("[S]\nK=") + c.text + "\n");
        // No case expects -1 itself, so a result of -1 can only mean the text was refused.
        EXPECT_EQ(ini.ReadFloat("S", "K", -1), c.expected.value_or(-1))
            << "\"" << c.text << "\" with separator " << c.separator;
    }
}

TEST(Ini, WritingKeepsEveryOtherLineAndEndsLinesWithCrLf)
{
    FormatSettingsGuard guard;
    TIniFile ini(std::string("; kept\n"
                             "[Setup values]\n"
                             "pv=1\n"
                             "junk line\n"
                             "\n"
                             "[Other]\n"
                             "PV=2\n"));
    // Section and key match without regard to case, but the key is written in the case given here,
    // so "pv=1" becomes "PV=10.5".
    ini.WriteFloat("SETUP VALUES", "PV", 10.5L);       // replaced where it stands
    // The section ends before its blank line, so the new key goes between "junk line" and the
    // empty line.
    ini.WriteString("Setup values", "ShortDesc", "X"); // added at the end of its section
    ini.WriteInteger("New", "Count", -3);              // a new section at the end
    ini.WriteBool("New", "Flag", true);
    EXPECT_EQ(ini.Text(), "; kept\r\n"
                          "[Setup values]\r\n"
                          "PV=10.5\r\n"
                          "junk line\r\n"
                          "ShortDesc=X\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "PV=2\r\n"
                          "[New]\r\n"
                          "Count=-3\r\n"
                          "Flag=1\r\n");
}

TEST(Ini, WritesNumbersInTheGeneralFormat)
{
    auto settings = FormatSettingsGuard::TestSettings();
    settings.DecimalSeparator = ",";
    settings.ThousandSeparator = ".";
    FormatSettingsGuard guard(settings);
    TIniFile ini;
    // General format: 10000 stays plain, 1e20 turns into the exponent form 1E20, and the decimal
    // separator is the configured comma.
    ini.WriteFloat("S", "A", 322.67L);
    ini.WriteFloat("S", "B", 10000);
    ini.WriteFloat("S", "C", 1e20L);
    ini.WriteFloat("S", "D", 9.9996L);
    EXPECT_EQ(ini.Text(), "[S]\r\nA=322,67\r\nB=10000\r\nC=1E20\r\nD=9,9996\r\n");
    // Reading back with the same separator returns exactly the long double written.
    EXPECT_EQ(ini.ReadFloat("S", "A", 0), 322.67L);
}

TEST(Ini, AValueCannotPlantKeysOrSections)
{
    TIniFile ini;
    // The explicit length 26 keeps the embedded NUL and the 'Y' after it, which a plain C string
    // would cut off.
    ini.WriteString("Setup values", "ShortDesc", std::string("X\r\nNominalRate=50\n[Evil]\0Y", 26));
    ini.WriteString("Setup values", "NominalRate", "7.5");
    const TIniFile reread(ini.Text());
    EXPECT_EQ(reread.ReadValue("Setup values", "NominalRate"), "7.5");
    // Each CR, LF and NUL in the value became one space, so CRLF shows as two spaces and no new
    // line or section appears.
    EXPECT_EQ(reread.ReadValue("Setup values", "ShortDesc"), "X  NominalRate=50 [Evil] Y");
    EXPECT_EQ(reread.ReadValue("Evil", "Y"), std::nullopt);
}

TEST(Ini, DamagedInputReadsWhatItCanAndKeepsItsBytes)
{
    // NUL and high bytes, then a line longer than any setting may be.
    const std::string longLine = "C=" + std::string(kMaxIniLineLength, '9');
    // The explicit length 15 keeps the NUL byte in the string.
    std::string bytes("[S]\r\n\0\x01\xff\r\nA=1\r\n", 15);
    bytes += longLine + "\n[S]\nD=4";
    const TIniFile ini(bytes);
    EXPECT_EQ(ini.ReadValue("S", "A"), "1");
    EXPECT_EQ(ini.ReadValue("S", "C"), std::nullopt);
    EXPECT_EQ(ini.ReadValue("S", "D"), std::nullopt); // in the second [S], which is not read
    // The over-long line is not lost: Text still holds it, now ending in CRLF.
    EXPECT_NE(ini.Text().find(longLine + "\r\n"), std::string::npos);

    // Without the damaged bytes the long line is still skipped, but the key after it is read, so
    // one bad line does not end the section.
    const TIniFile plain(std::string("[S]\n") + longLine + "\nD=4\n");
    EXPECT_EQ(plain.ReadValue("S", "C"), std::nullopt);
    EXPECT_EQ(plain.ReadValue("S", "D"), "4");
}

TEST(Ini, LoadingWhatIsNoFileGivesNoSettings)
{
    const auto folder = std::filesystem::temp_directory_path();
    // A missing file, a folder and an endless device each give an empty settings text instead of
    // an error or an endless read.
    EXPECT_EQ(TIniFile::Load((folder / "tallyrate-no-such-file.qts").string()).Text(), "");
    EXPECT_EQ(TIniFile::Load(folder.string()).Text(), "");
    EXPECT_EQ(TIniFile::Load("/dev/zero").Text(), "");
}

} // namespace
