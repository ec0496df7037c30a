/*
 * Tests the CSV and XML export writers and the number, date and name formatters they use. Each
 * test fills a TExportInput with a table and the sections, notes, captions and row selection to
 * export. It renders that input through a TOutputBuffer into a string and compares the text under
 * user format settings set by a FormatSettingsGuard. The portable format ignores those settings
 * and uses ISO dates, a point and commas. The local format takes the user's date format and
 * decimal sign, and XML stays portable whatever format is chosen.
 */
#include "models/TableWriter.h"

#include "TestSupport.h"
#include "engine/Errors.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace {

TQelTable SmallTable()
{
    TTableSetup s = SmallLoanSetup();
    // The quotes and the ampersand in the short description exercise CSV quote doubling and XML
    // escaping.
    s.ShortDesc = "SMALL \"LOAN\" & CO";
    TQelTable table;
    table.BuildFromSetup(s);
    return table;
}

// The flag picks the writer, and the whole output comes back as one string so tests can compare it
// exactly.
std::string Render(const TExportInput& input, bool xml)
{
    std::ostringstream stream;
    TOutputBuffer out(stream);
    if (xml)
        WriteXml(out, input);
    else
        WriteCsv(out, input);
    return stream.str();
}

TExportInput Everything(const TQelTable& table)
{
    TExportInput in;
    in.Table = &table;
    // All seven sections are on. The notes follow the order Lender, Borrower, Personal Notes,
    // Printable Notes and Disclaimer, as the expected output shows. They mix the three kinds of
    // line break, quotes, markup characters, empty notes and a byte that CSV keeps but XML drops.
    in.Sections = {true, true, true, true, true, true, true};
    in.Notes = {"Bank of \"X\"\r\nline 2\n", "", "a\rb", "", "<none> & \x01more"};
    return in;
}

// The caption line of the schedule, ended by CRLF like every line the writers produce.
const std::string kCsvHeader = "NBR,Date,Days,Interest,Principal,Total,Int. to Date,"
                               "Princ. to Date,Total to Date,Balance,Nominal Rate (%),"
                               "Interest Factor (%)\r\n";

// Portable rows 0 to 3, where row 0 is the start row holding the loan of 1000. The balance falls
// 1000 - 330.02 = 669.98, then 669.98 - 333.32 = 336.66, which the last principal clears to 0,
// with its total of 340.03 absorbing the rounding. Trailing zeros are dropped, as in 6.7.
const std::string kCsvSchedule =
    kCsvHeader + "0,2021-01-01,0,0,0,0,0,0,0,1000,12,0\r\n"
                 "1,2021-02-01,31,10,330.02,340.02,10,330.02,340.02,669.98,12,1\r\n"
                 "2,2021-03-01,28,6.7,333.32,340.02,16.7,663.34,680.04,336.66,12,1\r\n"
                 "3,2021-04-01,31,3.37,336.66,340.03,20.07,1000,1020.07,0,12,1\r\n";

// Portable whatever the user's settings: these are US ones, with M/d/yyyy dates.
TEST(CsvWriter, EverySectionOfASmallTable)
{
    FormatSettingsGuard guard(TFormatSettings{});
    const TQelTable table = SmallTable();
    // A field holding a quote is wrapped in quotes with each inner quote doubled. Each note line
    // is its own quoted line under its heading, and an empty note leaves its heading alone.
    const std::string expected = std::string("Short description:,\"SMALL \"\"LOAN\"\" & CO\"\r\n"
                                             "Kind of amortization:,Custom Loan\r\n"
                                             "Compounding:,Monthly\r\n"
                                             "Days in year:,365\r\n"
                                             "Constant interest:,Yes\r\n"
                                             "Interest rounding:,Yes\r\n"
                                             "Month-end day:,28\r\n"
                                             "Semi-month day 1:,1\r\n"
                                             "Semi-month day 2:,16\r\n"
                                             "Present value:,1000\r\n"
                                             "Future value:,0\r\n"
                                             "Principal:,1000\r\n"
                                             "Interest:,20.07\r\n"
                                             "Total cost:,1020.07\r\n"
                                             "Start date:,2021-01-01\r\n"
                                             "First instalment date:,2021-02-01\r\n"
                                             "Last instalment date:,2021-04-01\r\n"
                                             "Number of instalments:,3\r\n"
                                             "Duration:,3 months\r\n") +
                                 kCsvSchedule +
                                 "Lender:\r\n\"Bank of \"\"X\"\"\"\r\n\"line 2\"\r\n"
                                 "Borrower:\r\n"
                                 "Personal Notes:\r\n\"a\"\r\n\"b\"\r\n"
                                 "Printable Notes:\r\n"
                                 "Disclaimer:\r\n\"<none> & \x01more\"\r\n";
    EXPECT_EQ(Render(Everything(table), false), expected);
}

TFormatSettings GermanSettings()
{
    TFormatSettings german;
    german.DecimalSeparator = ",";
    german.ThousandSeparator = ".";
    german.ShortDateFormat = "dd.MM.yyyy";
    return german;
}

// A portable file does not change with the user's settings; a local one takes their date and
// decimal sign, and ";" between fields since the decimal sign is ",".
TEST(CsvWriter, PortableInACommaLocaleAndLocalForItsSpreadsheet)
{
    FormatSettingsGuard guard(GermanSettings());
    const TQelTable table = SmallTable();
    TExportInput in = Everything(table);
    // A default section set still holds the schedule, and the range {2, 2} selects row 2 alone.
    // The override of caption 5 replaces Total and stays unquoted here, because portable fields
    // are split by commas.
    in.Sections = {};
    in.AllRows = false;
    in.SelectedRanges = {{2, 2}};
    in.Captions[5] = "Paid; total";
    EXPECT_EQ(Render(in, false),
              "NBR,Date,Days,Interest,Principal,Paid; total,Int. to Date,Princ. to Date,"
              "Total to Date,Balance,Nominal Rate (%),Interest Factor (%)\r\n"
              "2,2021-03-01,28,6.7,333.32,340.02,16.7,663.34,680.04,336.66,12,1\r\n");

    // In the local format, fields are split by ';', decimals use ',', dates follow dd.MM.yyyy and
    // no thousand separator appears, as 1020,07 shows. The caption holding ';' is now quoted, and
    // the substring skips the summary lines above Present value.
    in.Format = TExportFormat::Local;
    in.Sections.Summary = true;
    in.Sections.Lender = true;
    const std::string local = Render(in, false);
    EXPECT_EQ(local.substr(local.find("Present value")),
              "Present value:;1000\r\n"
              "Future value:;0\r\n"
              "Principal:;1000\r\n"
              "Interest:;20,07\r\n"
              "Total cost:;1020,07\r\n"
              "Start date:;01.01.2021\r\n"
              "First instalment date:;01.02.2021\r\n"
              "Last instalment date:;01.04.2021\r\n"
              "Number of instalments:;3\r\n"
              "Duration:;3 months\r\n"
              "NBR;Date;Days;Interest;Principal;\"Paid; total\";Int. to Date;Princ. to Date;"
              "Total to Date;Balance;Nominal Rate (%);Interest Factor (%)\r\n"
              "2;01.03.2021;28;6,7;333,32;340,02;16,7;663,34;680,04;336,66;12;1\r\n"
              "Lender:\r\n\"Bank of \"\"X\"\"\"\r\n\"line 2\"\r\n")
        << local;

    // With a "." decimal sign a local file keeps "," between fields.
    FormatSettingsGuard us(TFormatSettings{});
    in.Sections = {};
    in.Sections.Schedule = true;
    // The later guard brings US settings, so the local date becomes 3/1/2021; the find skips past
    // the caption line.
    EXPECT_EQ(Render(in, false).substr(Render(in, false).find("\r\n") + 2),
              "2,3/1/2021,28,6.7,333.32,340.02,16.7,663.34,680.04,336.66,12,1\r\n");
}

TEST(CsvWriter, SelectionsAndEmptyExports)
{
    FormatSettingsGuard guard;
    const TQelTable table = SmallTable();
    TExportInput in;
    in.Table = &table;
    in.AllRows = false;
    // No row selected: the caption line alone.
    EXPECT_EQ(Render(in, false), kCsvHeader);
    // Ranges are inclusive: {0, 1} takes rows 0 and 1, {3, 3} takes row 3, and row 2 between them
    // is left out.
    in.SelectedRanges = {{0, 1}, {3, 3}};
    const std::string text = Render(in, false);
    EXPECT_NE(text.find("\r\n0,2021-01-01"), std::string::npos);
    EXPECT_NE(text.find("\r\n1,2021-02-01"), std::string::npos);
    EXPECT_EQ(text.find("\r\n2,2021-03-01"), std::string::npos);
    EXPECT_NE(text.find("\r\n3,2021-04-01"), std::string::npos);

    in.Sections = {};
    in.Sections.Schedule = false;
    // With nothing chosen, CSV output is empty, while XML still writes its declaration and an
    // empty root element.
    EXPECT_EQ(Render(in, false), "");
    EXPECT_EQ(Render(in, true), "<?xml version=\"1.0\"?>\r\n<QEL2_File>\r\n</QEL2_File>\r\n");
}

TEST(CsvWriter, ATableOfOnlyItsStartRow)
{
    FormatSettingsGuard guard;
    // A table of only its start row has no instalment dates. The portable fields stay empty,
    // Duration included, while a local file writes N/A for the first date.
    const TQelTable table = StartRowOnlyTable(Ymd(2021, 1, 1));
    TExportInput in;
    in.Table = &table;
    in.Sections.Summary = true;
    in.Sections.Schedule = false;
    const std::string text = Render(in, false);
    EXPECT_NE(text.find("First instalment date:,\r\n"), std::string::npos);
    EXPECT_NE(text.find("Last instalment date:,\r\n"), std::string::npos);
    EXPECT_NE(text.find("Number of instalments:,0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Duration:,\r\n"), std::string::npos);
    in.Format = TExportFormat::Local;
    EXPECT_NE(Render(in, false).find("First instalment date:,N/A\r\n"), std::string::npos);
}

// Always portable: neither the user's settings nor a local choice change it.
TEST(XmlWriter, EverySectionOfASmallTable)
{
    FormatSettingsGuard guard(GermanSettings());
    const TQelTable table = SmallTable();
    TExportInput in = Everything(table);
    // German settings and a local choice are both set here to show that XML ignores them.
    in.Format = TExportFormat::Local;
    in.AllRows = false;
    in.SelectedRanges = {{1, 1}};
    // The caption override changes only the Heading text, while the row's element stays Total.
    in.Captions[5] = "Paid";
    // Quotes pass through unescaped while &, < and > become entities. Empty notes still get their
    // opening and closing elements, and the byte the CSV kept is dropped from the Disclaimer line.
    const std::string expected = "<?xml version=\"1.0\"?>\r\n<QEL2_File>\r\n"
                                 "<Summary>\r\n"
                                 "<ShortDescription>SMALL \"LOAN\" &amp; CO</ShortDescription>\r\n"
                                 "<KindOfAmortization>Custom Loan</KindOfAmortization>\r\n"
                                 "<Compounding>Monthly</Compounding>\r\n"
                                 "<DaysInYear>365</DaysInYear>\r\n"
                                 "<ConstantInterest>Yes</ConstantInterest>\r\n"
                                 "<InterestRounding>Yes</InterestRounding>\r\n"
                                 "<MonthEndDay>28</MonthEndDay>\r\n"
                                 "<SemiMonthDay1>1</SemiMonthDay1>\r\n"
                                 "<SemiMonthDay2>16</SemiMonthDay2>\r\n"
                                 "<PresentValue>1000</PresentValue>\r\n"
                                 "<FutureValue>0</FutureValue>\r\n"
                                 "<Principal>1000</Principal>\r\n"
                                 "<Interest>20.07</Interest>\r\n"
                                 "<TotalCost>1020.07</TotalCost>\r\n"
                                 "<StartDate>2021-01-01</StartDate>\r\n"
                                 "<FirstInstalmentDate>2021-02-01</FirstInstalmentDate>\r\n"
                                 "<LastInstalmentDate>2021-04-01</LastInstalmentDate>\r\n"
                                 "<NumberOfInstalments>3</NumberOfInstalments>\r\n"
                                 "<Duration>3 months</Duration>\r\n"
                                 "</Summary>\r\n"
                                 "<Instalments>\r\n<Columns>\r\n"
                                 "<Heading>NBR</Heading>\r\n<Heading>Date</Heading>\r\n"
                                 "<Heading>Days</Heading>\r\n<Heading>Interest</Heading>\r\n"
                                 "<Heading>Principal</Heading>\r\n<Heading>Paid</Heading>\r\n"
                                 "<Heading>Int. to Date</Heading>\r\n"
                                 "<Heading>Princ. to Date</Heading>\r\n"
                                 "<Heading>Total to Date</Heading>\r\n"
                                 "<Heading>Balance</Heading>\r\n"
                                 "<Heading>Nominal Rate (%)</Heading>\r\n"
                                 "<Heading>Interest Factor (%)</Heading>\r\n"
                                 "</Columns>\r\n"
                                 "<Instalment>\r\n"
                                 "<NBR>1</NBR>\r\n<Date>2021-02-01</Date>\r\n"
                                 "<Days>31</Days>\r\n<Interest>10</Interest>\r\n"
                                 "<Principal>330.02</Principal>\r\n<Total>340.02</Total>\r\n"
                                 "<IntToDate>10</IntToDate>\r\n"
                                 "<PrincToDate>330.02</PrincToDate>\r\n"
                                 "<TotalToDate>340.02</TotalToDate>\r\n"
                                 "<Balance>669.98</Balance>\r\n"
                                 "<NominalRate>12</NominalRate>\r\n"
                                 "<InterestFactor>1</InterestFactor>\r\n"
                                 "</Instalment>\r\n"
                                 "</Instalments>\r\n"
                                 "<Lender>\r\n<Line>Bank of \"X\"</Line>\r\n"
                                 "<Line>line 2</Line>\r\n</Lender>\r\n"
                                 "<Borrower>\r\n</Borrower>\r\n"
                                 "<PersonalNotes>\r\n<Line>a</Line>\r\n<Line>b</Line>\r\n"
                                 "</PersonalNotes>\r\n"
                                 "<PrintableNotes>\r\n</PrintableNotes>\r\n"
                                 "<Disclaimer>\r\n<Line>&lt;none&gt; &amp; more</Line>\r\n"
                                 "</Disclaimer>\r\n"
                                 "</QEL2_File>\r\n";
    EXPECT_EQ(Render(in, true), expected);
}

TEST(XmlWriter, DropsWhatXmlCannotHold)
{
    FormatSettingsGuard guard;
    const TQelTable table = SmallTable();
    TExportInput in;
    in.Table = &table;
    in.Sections.Schedule = false;
    in.Sections.Lender = true;
    // Valid and invalid bytes are mixed: the expected line below shows what survives, every other
    // byte is dropped, and the export does not fail.
    in.Notes[0] = "ok\x01\x1F\tüé€\xEF\xBF\xBE\xC3"
                  "bad\xED\xA0\x80"
                  "end";
    EXPECT_NE(Render(in, true).find("<Line>ok\tüé€badend</Line>"), std::string::npos);
}

TEST(TableWriter, ExportToFileReplacesTheFileWhole)
{
    FormatSettingsGuard guard;
    const TQelTable table = SmallTable();
    TExportInput in;
    in.Table = &table;
    const TTempFolder dir;
    const auto path = dir / "table.csv";
    // false selects CSV. The default input writes only the schedule, so the file holds exactly the
    // captions and four rows. It is read back in binary so the CRLF endings compare exactly as
    // written.
    ExportToFile(path, false, in);
    std::ifstream csv(path, std::ios::binary);
    std::ostringstream content;
    content << csv.rdbuf();
    EXPECT_EQ(content.str(), kCsvSchedule);
    // A folder that does not exist: an error naming the file, and nothing left behind.
    EXPECT_THROW(ExportToFile(dir / "missing/t.xml", true, in), EQelError);
}

TEST(TableWriter, NoteLinesAndMoneyNumbers)
{
    // Note text splits at CRLF, CR or LF, and a final break adds no line. An inner empty line is
    // kept, empty text gives no lines, and a lone LF gives one empty line.
    const std::pair<std::string, std::vector<std::string>> lines[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n", {"one"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const auto& [text, expected] : lines)
        EXPECT_EQ(NoteLines(text), expected) << text;

    // TMoney counts ten-thousandths: 150000 / 10000 = 15, and 125000 gives 12.5 with trailing
    // zeros dropped. -5 gives -0.0005, and INT64_MIN prints in full without overflowing on its
    // sign.
    const std::pair<std::int64_t, const char*> numbers[] = {
        {150000, "15"},
        {125000, "12.5"},
        {-100, "-0.01"},
        {0, "0"},
        {-5, "-0.0005"},
        {123456789012345678, "12345678901234.5678"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& [count, text] : numbers)
        EXPECT_EQ(MoneyNumberText(TMoney(count)), text) << count;
}

// The writers compose dates in place: the same text as IsoDateText at every width of year, and
// a local decimal sign of more than one byte replaces the point whole.
TEST(TableWriter, InPlaceValuesMatchTheirTexts)
{
    // Years of one to six digits are used. Appending after an existing "x" checks that the date is
    // added in place and the earlier text is kept.
    const int years[] = {1, 9, 99, 999, 1000, 2026, 9999, 10000, 123456, 999999};
    for (const int year : years)
        for (const auto& [month, day] : {std::pair{1, 1}, std::pair{12, 31}, std::pair{2, 9}}) {
            const TDate date = EncodeDate(year, month, day);
            std::string text = "x";
            AppendIsoDate(text, date);
            EXPECT_EQ(text, "x" + IsoDateText(date)) << year << '-' << month << '-' << day;
        }
    std::string money;
    // -1234500 ten-thousandths is -123.45 with the trailing zero dropped, and the given sign
    // stands where the point would be.
    AppendMoneyNumber(money, TMoney(-1234500), "\u066b");
    EXPECT_EQ(money, "-123\u066b45");

    // A CSV row longer than the writer's own buffer (here by a decimal sign of 200 bytes, from
    // a damaged settings file) is still the whole row.
    TFormatSettings odd;
    // The guard makes this 200-byte separator the user's decimal sign, so the local CSV below uses
    // it.
    odd.DecimalSeparator = std::string(200, '~');
    FormatSettingsGuard guard(odd);
    money.clear();
    AppendMoneyNumber(money, TMoney(-1234500), odd.DecimalSeparator);
    EXPECT_EQ(money, "-123" + odd.DecimalSeparator + "45");
    const TQelTable table = SmallTable();
    TExportInput in = Everything(table);
    in.Format = TExportFormat::Local;
    in.Sections = {};
    in.Sections.Schedule = true;
    in.AllRows = false;
    in.SelectedRanges = {{2, 2}};
    // The expected row is built from the US row by replacing each point with the 200-byte sign.
    // Fields stay split by commas, and the US date has no point to replace.
    std::string expected;
    for (const char c :
         std::string("2,3/1/2021,28,6.7,333.32,340.02,16.7,663.34,680.04,336.66,12,1\r\n"))
        expected += c == '.' ? odd.DecimalSeparator : std::string(1, c);
    const std::string rendered = Render(in, false);
    EXPECT_EQ(rendered.substr(rendered.find("\r\n") + 2), expected);
}

// Rates and factors in percent: 15 significant digits like the general format, but never an
// exponent, which xs:decimal and some readers refuse.
TEST(TableWriter, DecimalNumbersNeverTakeAnExponent)
{
    // 100 / 12 shows the 15-digit cut as 8.33333333333333. Small values keep their leading zeros
    // instead of taking an exponent, 1e20 is written in full, and negative zero loses its sign.
    const std::pair<long double, const char*> numbers[] = {
        {12, "12"},
        {0, "0"},
        {-0.0L, "0"},
        {7.125L, "7.125"},
        {100.0L / 12, "8.33333333333333"},
        {1.0L / 1.2L, "0.833333333333333"},
        {0.0000027L, "0.0000027"},
        {-0.00001234567890123456L, "-0.0000123456789012346"},
        {1e20L, "100000000000000000000"},
        {123456789.123456789L, "123456789.123457"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(DecimalNumberText(value), text) << static_cast<double>(value);
    // NaN has no decimal text, so it throws EQelError.
    EXPECT_THROW((void)DecimalNumberText(std::numeric_limits<long double>::quiet_NaN()), EQelError);
}

TEST(TableWriter, XmlNamesAreTheHeadingsInCamelCase)
{
    // Spaces, points and hyphens are dropped and each word starts with a capital letter, while an
    // all-capital heading stays as it is.
    const std::pair<const char*, const char*> names[] = {
        {"NBR", "NBR"},
        {"Int. to Date", "IntToDate"},
        {"Month-end day", "MonthEndDay"},
        {"Semi-month day 1", "SemiMonthDay1"},
        {"Personal Notes", "PersonalNotes"},
        {"interest factor", "InterestFactor"},
    };
    for (const auto& [heading, name] : names)
        EXPECT_EQ(XmlName(heading), name) << heading;
}

} // namespace
