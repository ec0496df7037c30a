// Exported files read by real programs: the XML validated by xmllint against the shipped schema,
// the portable CSV read by gnumeric's ssconvert in two locales. scripts/test installs both
// (libxml2-utils, gnumeric) and generates the locales; a test skips, saying so, only when its
// program is missing.
#include "models/TableWriter.h"

#include "InteropSupport.h"
#include "TestSupport.h"
#include "engine/Utilities.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <map>
#include <regex>
#include <sstream>

namespace {

bool HasLocale(const char* name)
{
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr)
        return false;
    ::freelocale(locale);
    return true;
}

// Two years of monthly instalments: dates on both sides of the 12th, so that a reader taking
// the day for the month would show; a rate with decimals; notes with XML's special characters.
TQelTable TwoYearLoan()
{
    TTableSetup s = LoanSetup(25000, 6.375L, 1114.5L, 24, TInstalFreq::Monthly, Ymd(2026, 12, 15),
                              Ymd(2027, 1, 1), Ymd(2027, 2, 1), TCompoundFreq::Monthly, true);
    s.ShortDesc = "CAR, \"BLUE\" & <FAST>";
    s.DurationType = TDurationType::Instalments;
    TQelTable table;
    table.BuildFromSetup(s);
    return table;
}

TExportInput Everything(const TQelTable& table)
{
    TExportInput in;
    in.Table = &table;
    in.Sections = {true, true, true, true, true, true, true};
    in.Notes = {"Bank & Co\r\n<main street>", "", "12.5", "2027-01-01", "x\x01y"};
    return in;
}

std::string Write(const std::filesystem::path& path, const TExportInput& in, bool xml)
{
    ExportToFile(path.string(), xml, in);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string kXsd = std::string(TALLYRATE_RESOURCES) + "/tallyrate-export.xsd";

int Validate(const std::filesystem::path& xml)
{
    int status = 0;
    (void)RunCommand("xmllint --noout --schema '" + kXsd + "' '" + xml.string() + "' 2>&1", status);
    return status;
}

TEST(ExportInterop, EveryXmlExportValidatesAgainstTheShippedSchema)
{
    if (!HasProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    FormatSettingsGuard guard;
    const TTempFolder dir;
    const TQelTable table = TwoYearLoan();
    TExportInput in = Everything(table);
    const auto full = dir / "full.xml";
    const std::string text = Write(full, in, true);
    EXPECT_EQ(Validate(full), 0) << text;

    // A table of only its start row has no instalment dates: empty elements, still valid.
    const TQelTable start = StartRowOnlyTable(Ymd(2027, 2, 1));
    in.Table = &start;
    const auto lone = dir / "start.xml";
    (void)Write(lone, in, true);
    EXPECT_EQ(Validate(lone), 0);

    // The schema does constrain the values: a display text where a number belongs fails.
    const auto broken = dir / "broken.xml";
    std::string display = text;
    const auto balance = display.find("<Balance>25000</Balance>");
    ASSERT_NE(balance, std::string::npos) << text;
    display.replace(balance, 24, "<Balance>25,000.00</Balance>");
    std::ofstream(broken, std::ios::binary) << display;
    EXPECT_NE(Validate(broken), 0);
}

struct TField
{
    std::string Text;
    bool Quoted = false; ///< a text by intent, whatever it looks like
};

// The fields of a CSV file written with "," and CR LF, by row and column.
std::vector<std::vector<TField>> CsvFields(const std::string& text)
{
    std::vector<std::vector<TField>> rows(1);
    TField field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field.Text += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field.Text += c;
        } else if (c == '"') {
            quoted = field.Quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::exchange(field, {}));
        } else if (c == '\r') {
            rows.back().push_back(std::exchange(field, {}));
            rows.emplace_back();
            ++i; // the LF
        } else {
            field.Text += c;
        }
    }
    rows.pop_back(); // after the last CR LF
    return rows;
}

struct TCell
{
    int Type = 0;       // 40 number, 60 string in gnumeric's file format
    std::string Format; // a date shows as a number with a date format
    std::string Value;
};

// The cells gnumeric made of `csv` under the environment `env`, by (row, column), read from its
// own file format, which records each cell's type: the one view of what a spreadsheet made of
// a field that does not depend on the locale's way of showing it.
std::map<std::pair<std::size_t, std::size_t>, TCell> GnumericCells(const std::filesystem::path& csv,
                                                                   const std::string& env)
{
    const auto out = csv.parent_path() / "read.gnumeric";
    int status = 0;
    const std::string xml =
        RunCommand("env -u LC_ALL -u LANG -u LC_NUMERIC -u LC_TIME " + env +
                       " ssconvert -T Gnumeric_XmlIO:sax '" + csv.string() + "' '" + out.string() +
                       "' >/dev/null 2>&1 && gzip -dcf '" + out.string() + "'",
                   status);
    EXPECT_EQ(status, 0) << env;
    std::map<std::pair<std::size_t, std::size_t>, TCell> cells;
    static const std::regex cell(
        R"re(<gnm:Cell Row="(\d+)" Col="(\d+)" ValueType="(\d+)"(?: ValueFormat="([^"]*)")?>([^<]*)<)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        cells[{std::stoul(m[1]), std::stoul(m[2])}] = {std::stoi(m[3]), m[4], m[5]};
    }
    return cells;
}

// A spreadsheet's serial day number of an ISO date (day 1 = 1900-01-01, with the 1900 leap day
// that never was, as every spreadsheet counts).
long Serial(const std::string& iso)
{
    const int y = std::stoi(iso.substr(0, 4));
    const int m = std::stoi(iso.substr(5, 2));
    const int d = std::stoi(iso.substr(8, 2));
    return static_cast<long>((Ymd(y, m, d) - Ymd(1899, 12, 30)));
}

enum class TCheck
{
    Everything, ///< every date a date, every number a number, every text a text
    Dates       ///< every date a date and every whole number a number
};

void ExpectCellsRead(const std::vector<std::vector<TField>>& fields,
                     const std::map<std::pair<std::size_t, std::size_t>, TCell>& cells,
                     TCheck check, const std::string& env, int expectedDates = 28)
{
    static const std::regex isoDate(R"(\d{4}-\d{2}-\d{2})");
    static const std::regex number(R"(-?\d+(\.\d+)?)");
    static const std::regex whole(R"(-?\d+)");
    int dates = 0, numbers = 0;
    for (std::size_t r = 0; r < fields.size(); ++r) {
        for (std::size_t c = 0; c < fields[r].size(); ++c) {
            const std::string& field = fields[r][c].Text;
            if (field.empty())
                continue;
            const auto found = cells.find({r, c});
            ASSERT_NE(found, cells.end()) << env << ": no cell for \"" << field << "\"";
            const TCell& cell = found->second;
            const std::string where = env + ", row " + std::to_string(r) + ", column " +
                                      std::to_string(c) + ": \"" + field + "\" read as type " +
                                      std::to_string(cell.Type) + " \"" + cell.Value + "\"";
            if (fields[r][c].Quoted)
                continue;
            if (std::regex_match(field, isoDate)) {
                ++dates;
                EXPECT_EQ(cell.Type, 40) << where;
                EXPECT_NE(cell.Format.find('d'), std::string::npos) << where;
                EXPECT_EQ(cell.Value, std::to_string(Serial(field))) << where;
            } else if (std::regex_match(field, number)) {
                if (check == TCheck::Dates && !std::regex_match(field, whole))
                    continue;
                ++numbers;
                EXPECT_EQ(cell.Type, 40) << where;
                EXPECT_TRUE(cell.Format.empty()) << where;
                if (cell.Type == 40) {
                    EXPECT_NEAR(std::stold(cell.Value), std::stold(field),
                                1e-12L * std::max(1.0L, std::fabs(std::stold(field))))
                        << where;
                }
            } else if (check == TCheck::Everything) {
                EXPECT_EQ(cell.Type, 60) << where;
            }
        }
    }
    // 3 summary dates and 25 rows (or the rows alone); the figures of 25 rows.
    EXPECT_EQ(dates, expectedDates) << env;
    EXPECT_GT(numbers, 25 * 3) << env;
}

// gnumeric reads numbers in the syntax of the numeric locale (LC_NUMERIC) and has no option of
// its own for it on the command line. A program reading data sets that locale to one with "."
// (here C), which is what the portable file is for; under LC_ALL=de_DE its automatic import
// reads "20.07" as text, as every German spreadsheet does, and a German user picks "A
// spreadsheet on this computer" (decimal comma, ";") instead. ISO dates are read as dates in
// every locale, which is where locale-dependent dates went wrong. (Under LC_ALL=de_DE gnumeric
// even reads "6.375" as 6375, taking the point for a thousands separator: the check there is
// dates and whole numbers only.) gnumeric guesses each column's number format from its values
// below the first line: a column whose values all read as numbers with "." gets that format,
// whatever the locale; a column holding a text below the first line (here the schedule's caption
// line under the summary) is read with the locale's conventions, where "." groups thousands.
// So a file of the schedule alone, its caption line first, reads right even under LC_ALL=de_DE.
TEST(ExportInterop, GnumericReadsThePortableCsvInTwoLocales)
{
    if (!HasProgram("ssconvert"))
        GTEST_SKIP() << "ssconvert is not installed (Debian package gnumeric)";
    ASSERT_TRUE(HasLocale("en_US.UTF-8") && HasLocale("de_DE.UTF-8"))
        << "the locales en_US.UTF-8 and de_DE.UTF-8 are missing: scripts/test generates them";
    // The user's settings are German: a portable file does not follow them.
    TFormatSettings german;
    german.DecimalSeparator = ",";
    german.ThousandSeparator = ".";
    german.ShortDateFormat = "dd.MM.yyyy";
    FormatSettingsGuard guard(german);
    const TTempFolder dir;
    const TQelTable table = TwoYearLoan();
    TExportInput in = Everything(table);
    const auto csv = dir / "table.csv";
    const auto fields = CsvFields(Write(csv, in, false));

    ExpectCellsRead(fields, GnumericCells(csv, "LC_ALL=en_US.UTF-8"), TCheck::Everything,
                    "LC_ALL=en_US.UTF-8");
    ExpectCellsRead(fields, GnumericCells(csv, "LANG=de_DE.UTF-8 LC_NUMERIC=C"), TCheck::Everything,
                    "LANG=de_DE.UTF-8 LC_NUMERIC=C");
    ExpectCellsRead(fields, GnumericCells(csv, "LC_ALL=de_DE.UTF-8"), TCheck::Dates,
                    "LC_ALL=de_DE.UTF-8");

    TExportInput schedule;
    schedule.Table = &table;
    const auto alone = dir / "schedule.csv";
    const auto scheduleFields = CsvFields(Write(alone, schedule, false));
    ExpectCellsRead(scheduleFields, GnumericCells(alone, "LC_ALL=de_DE.UTF-8"), TCheck::Everything,
                    "LC_ALL=de_DE.UTF-8, the schedule alone", 25);
}

} // namespace
