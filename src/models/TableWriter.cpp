/*
 * Turns a table's summary, rates, money and dates into export text and writes an export to disk.
 * ExportToFile chooses WriteCsv or WriteXml and hands it a TOutputBuffer whose sink writes into a
 * TAtomicFile; the buffer is flushed before Commit so the last partial block reaches the file.
 * TExportTexts carries the format's decimal sign and CSV separator and renders dates, money and
 * percentages, relying on the formatters further down for exact money, ISO dates and plain
 * decimals. TRateTextCache sits in front of Percent so that consecutive rows with the same rate
 * reuse one text.
 */
#include "models/TableWriter.h"

#include "models/TableSummary.h"

#include "engine/Errors.h"
#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"

#include <charconv>
#include <cmath>
#include <ostream>

TOutputBuffer::TOutputBuffer(std::ostream& stream)
    : TOutputBuffer([&stream](std::string_view block) {
          stream.write(block.data(), static_cast<std::streamsize>(block.size()));
          // A failed stream write throws, which stops the export instead of silently dropping a
          // block.
          if (!stream)
              throw EQelError("Unable to write the output");
      })
{}

void TOutputBuffer::Flush()
{
    // An empty buffer returns early, so the sink is never called with an empty block.
    if (FBuffer.empty())
        return;
    FSink(FBuffer);
    FBuffer.clear();
}

void ExportToFile(const std::string& fileName, bool xml, const TExportInput& input)
{
    ExportToFile(fileName, [&](TOutputBuffer& out) {
        if (xml)
            WriteXml(out, input);
        else
            WriteCsv(out, input);
    });
}

void ExportToFile(const std::string& fileName, const std::function<void(TOutputBuffer&)>& write)
{
    TAtomicFile file(fileName);
    TOutputBuffer out([&file](std::string_view block) { file.Write(block.data(), block.size()); });
    // Flush must come before Commit: text below kBlock is still in the buffer after write returns.
    // Commit is reached only if write and Flush both returned without throwing.
    write(out);
    out.Flush();
    file.Commit();
}

TExportTexts::TExportTexts(TExportFormat format) : FFormat(format)
{
    // A portable file keeps "." and ",", whatever the user's settings are.
    if (format == TExportFormat::Local) {
        FDecimalSign = FormatSettings().DecimalSeparator;
        // A spreadsheet that reads "," as its decimal sign splits fields at ";".
        if (FDecimalSign == ",")
            FSeparator = ';';
    }
}

std::string TExportTexts::Date(TDate date) const
{
    return FFormat == TExportFormat::Portable ? IsoDateText(date) : DateText(date);
}

std::string TExportTexts::OptionalDate(const std::optional<TDate>& date) const
{
    if (date)
        return Date(*date);
    return FFormat == TExportFormat::Portable ? std::string() : std::string("N/A");
}

std::string TExportTexts::WithDecimalSign(std::string text) const
{
    // Only the first point is replaced, and DecimalNumberText yields at most one; with "," as the
    // sign, "12.5" becomes "12,5".
    if (FDecimalSign != ".") {
        const auto point = text.find('.');
        if (point != std::string::npos)
            text.replace(point, 1, FDecimalSign);
    }
    return text;
}

std::string TExportTexts::Money(TMoney amount) const
{
    std::string text;
    AppendMoney(text, amount);
    return text;
}

void TExportTexts::AppendMoney(std::string& out, TMoney amount) const
{
    AppendMoneyNumber(out, amount, FDecimalSign);
}

void TExportTexts::AppendDate(std::string& out, TDate date) const
{
    if (FFormat == TExportFormat::Portable)
        AppendIsoDate(out, date);
    else
        out += DateText(date);
}

std::string TExportTexts::Percent(long double percent) const
{
    return WithDecimalSign(DecimalNumberText(percent));
}

std::string TExportTexts::Field(const std::string& text) const
{
    // The array is passed as a C string, so the trailing '\0' ends the set of characters rather
    // than being searched for.
    const char specials[] = {FSeparator, '"', '\r', '\n', '\0'};
    return text.find_first_of(specials) == std::string::npos ? text : Quoted(text);
}

std::string TExportTexts::Quoted(const std::string& text)
{
    // Each quote is doubled as it is copied, so a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::vector<TExportField> SummaryFields(const TQelTable& table, const TExportTexts& texts)
{
    const TTableSummary s = SummarizeTable(table);
    const auto money = [&](TMoney value) { return texts.Money(value); };
    return {
        {"Short description", s.ShortDesc},
        {"Kind of amortization", s.AmortTypeText()},
        {"Compounding", s.CompoundFreqText()},
        {"Days in year", std::to_string(s.DaysInYear)},
        {"Constant interest", TTableSummary::YesNo(s.ConstantInt)},
        {"Interest rounding", TTableSummary::YesNo(s.IntRounding)},
        {"Month-end day", std::to_string(s.MonthEndDay)},
        {"Semi-month day 1", std::to_string(s.SemiMonthDay1)},
        {"Semi-month day 2", std::to_string(s.SemiMonthDay2)},
        {"Present value", money(s.PresentValue)},
        {"Future value", money(s.FutureValue)},
        {"Principal", money(s.Principal)},
        {"Interest", money(s.Interest)},
        {"Total cost", money(s.Total)},
        {"Start date", s.HasRows ? texts.Date(s.StartDate) : std::string()},
        {"First instalment date", texts.OptionalDate(s.FirstInstalDate)},
        {"Last instalment date", texts.OptionalDate(s.LastInstalDate)},
        {"Number of instalments", std::to_string(s.InstalmentCount)},
        {"Duration", s.Duration},
    };
}

std::array<std::string, 12> ExportCaptions(const TExportInput& input)
{
    std::array<std::string, 12> captions = input.Captions;
    // A caption that already holds a "%" is kept as it is; "Nominal Rate" becomes "Nominal Rate
    // (%)".
    for (const std::size_t column : {kNominalRateColumn, kInterestFactorColumn})
        if (captions[column].find('%') == std::string::npos)
            captions[column] += " (%)";
    return captions;
}

std::string XmlName(std::string_view heading)
{
    std::string name;
    bool wordStart = true;
    for (const char c : heading) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        // Any other character, such as ".", "-" or a space, ends the current word and is dropped.
        if (!upper && !lower && !(c >= '0' && c <= '9')) {
            wordStart = true;
            continue;
        }
        // Only a lowercase letter at a word start is raised; capitals and digits keep their form,
        // so "Int. to Date" gives IntToDate.
        name += wordStart && lower ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name;
}

const std::string& TRateTextCache::Rate(long double rate)
{
    // FHasRate forces the first call to format even when the rate equals the initial 0. The
    // comparison is exact, so any change in the value formats anew.
    if (!FHasRate || rate != FRate) {
        FRate = rate;
        FRateText = FTexts.Percent(rate);
        FHasRate = true;
    }
    return FRateText;
}

const std::string& TRateTextCache::Factor(long double factor)
{
    if (!FHasFactor || factor != FFactor) {
        FFactor = factor;
        // A factor is a fraction, so 0.005 is written as "0.5".
        FFactorText = FTexts.Percent(factor * 100);
        FHasFactor = true;
    }
    return FFactorText;
}

std::vector<std::string> NoteLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one break, while "a\n\nb" still gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // After a final break, start equals the size, so no empty last line is added.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string MoneyNumberText(TMoney amount)
{
    std::string text;
    AppendMoneyNumber(text, amount);
    return text;
}

char* PutMoneyNumber(char* p, TMoney amount, std::string_view decimalSign)
{
    // The magnitude is counted in ten-thousandths: 125000 gives "12" here, and its remainder of
    // 5000 gives the decimals.
    const std::uint64_t magnitude = MoneyMagnitude(amount);
    // The sign, the whole units (at most 15 digits) and at most the decimal sign and four
    // decimals.
    if (amount < TMoney())
        *p++ = '-';
    p = std::to_chars(p, p + 20, magnitude / 10000).ptr;
    auto fraction = static_cast<unsigned>(magnitude % 10000);
    // Whole values stop here, with no point.
    if (fraction == 0)
        return p;
    p = std::copy(decimalSign.begin(), decimalSign.end(), p);
    char digits[4];
    // Digits are filled from the right so leading zeros survive: a remainder of 100 gives "0100",
    // which trims to "01", as in 15.01.
    for (int i = 3; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    std::size_t length = 4;
    while (digits[length - 1] == '0')
        --length;
    return std::copy(digits, digits + length, p);
}

void AppendMoneyNumber(std::string& out, TMoney amount, std::string_view decimalSign)
{
    char buf[kMoneyNumberBytes + 16];
    // The stack buffer covers decimal signs of up to 16 bytes; a longer sign goes through a heap
    // string sized for it.
    if (decimalSign.size() <= 16) {
        out.append(buf, PutMoneyNumber(buf, amount, decimalSign));
        return;
    }
    std::string text(kMoneyNumberBytes + decimalSign.size(), '\0');
    text.resize(
        static_cast<std::size_t>(PutMoneyNumber(text.data(), amount, decimalSign) - text.data()));
    out += text;
}

char* PutInteger(char* p, std::int64_t value)
{
    return std::to_chars(p, p + 20, value).ptr;
}

void AppendInteger(std::string& out, std::int64_t value)
{
    char buf[20];
    out.append(buf, PutInteger(buf, value));
}

void AppendIsoDate(std::string& out, TDate date)
{
    const TYmd ymd = DecodeDate(date);
    char buf[24];
    char* p = buf;
    // Years below 1000 keep four digits; years above 9999 take as many as they need.
    if (ymd.Year < 1000) {
        for (int div = 1000; div > 0; div /= 10)
            *p++ = static_cast<char>('0' + ymd.Year / div % 10);
    } else {
        p = std::to_chars(p, buf + sizeof buf, ymd.Year).ptr;
    }
    const int md[] = {ymd.Month, ymd.Day};
    // Month and day always take two digits, so month 2 is written "02".
    for (const int v : md) {
        *p++ = '-';
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    }
    out.append(buf, p);
}

std::string DecimalNumberText(long double value)
{
    if (!std::isfinite(value))
        throw EQelError("A rate of the table is not a number");
    // The scientific form rounds to 15 significant digits; the point is then moved by hand,
    // since the general form would switch to an exponent that not every reader takes.
    char buf[64];
    // Precision 14 after the single leading digit gives 15 significant digits. For example,
    // 0.0000027 becomes "2.70000000000000e-06": the digits are "270000000000000" and the exponent
    // is -6.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    const std::string_view exponentText = text.substr(e + 1);
    // from_chars takes no leading '+', so that sign is skipped, while a '-' is parsed as part of
    // the exponent.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    std::string whole, fraction;
    if (exponent >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
        // A large exponent runs past the 15 digits, so zeros are padded on: 1e20 gets 21 whole
        // digits.
        if (digits.size() < wholeDigits)
            digits.append(wholeDigits - digits.size(), '0');
        whole = digits.substr(0, wholeDigits);
        fraction = digits.substr(wholeDigits);
    } else {
        whole = "0";
        // The -6 of the example needs 5 zeros before the digits, which gives "0.0000027" once the
        // trailing zeros are trimmed.
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string number = whole;
    if (!fraction.empty())
        number += '.' + fraction;
    // A negative value that comes out as "0", such as -0.0, gets no minus sign.
    if (negative && number != "0")
        number.insert(0, 1, '-');
    return number;
}
