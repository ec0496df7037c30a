#include "models/TableWriter.h"

#include "engine/Errors.h"
#include "engine/Utilities.h"
#include "persistence/AtomicFile.h"

#include <charconv>
#include <ostream>

TOutputBuffer::TOutputBuffer(std::ostream& stream)
    : TOutputBuffer([&stream](std::string_view block) {
          stream.write(block.data(), static_cast<std::streamsize>(block.size()));
          if (!stream)
              throw EQelError("Unable to write the output");
      })
{}

void TOutputBuffer::Flush()
{
    if (FBuffer.empty())
        return;
    FSink(FBuffer);
    FBuffer.clear();
}

void ExportToFile(const std::string& fileName, bool xml, const TExportInput& input)
{
    TAtomicFile file(fileName);
    TOutputBuffer out([&file](std::string_view block) { file.Write(block.data(), block.size()); });
    if (xml)
        WriteXml(out, input);
    else
        WriteCsv(out, input);
    file.Commit();
}

const std::string& TRateTextCache::Rate(long double rate)
{
    if (!FHasRate || rate != FRate) {
        FRate = rate;
        FRateText = RateText(rate);
        FHasRate = true;
    }
    return FRateText;
}

const std::string& TRateTextCache::Factor(long double factor)
{
    if (!FHasFactor || factor != FFactor) {
        FFactor = factor;
        FFactorText = FactorText(factor);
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
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string MoneyNumberText(TMoney amount)
{
    const bool negative = amount < TMoney();
    const std::uint64_t magnitude = MoneyMagnitude(amount);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude / 10000);
    std::string text;
    if (negative)
        text += '-';
    text.append(buf, res.ptr);
    auto fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        char digits[4];
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        int length = 4;
        while (digits[length - 1] == '0')
            --length;
        text += '.';
        text.append(digits, static_cast<std::size_t>(length));
    }
    return text;
}
