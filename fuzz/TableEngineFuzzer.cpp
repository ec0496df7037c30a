// Takes every table the reader accepts through the engine and the writers: recalculation, the
// balance as of dates in and around the schedule, accumulations of every kind, each editing
// operation and the CSV and XML exports. A hostile table may be refused by any of them with the
// program's error (an exception derived from std::runtime_error); anything else (a crash, a
// sanitizer report, another exception) is a finding.
//
// The last bytes of the input choose the operations and their arguments; the rest is the file.
#include "engine/CumulativeClass.h"
#include "engine/TableClass.h"
#include "models/TableWriter.h"
#include "persistence/TableFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::size_t kChoiceBytes = 16;

// Reads the choices from the end of the input, one byte or word at a time; zero once used up.
class TChoices
{
public:
    TChoices(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

template <typename F> void Refusable(F&& step)
{
    try {
        step();
    } catch (const std::runtime_error&) {
        // The program's own refusal of a table it cannot compute: a message, not a fault.
    }
}

void Export(const TQelTable& table, bool xml, bool accounting)
{
    TExportInput input;
    input.Table = &table;
    input.Sections = {true, true, true, true, true, true, true};
    if (accounting && !xml)
        input.Accounting = TAccountingOptions{};
    TOutputBuffer out([](std::string_view) {});
    if (xml)
        WriteXml(out, input);
    else
        WriteCsv(out, input);
    out.Flush();
}

void Exercise(TQelTable& table, TChoices& c)
{
    const std::size_t count = table.Count();
    if (count == 0)
        return;
    // An instalment row, 1 .. Count - 1 (row 0 is the loan's start, which no operation edits).
    const auto row = [&] { return 1 + c.Word() % std::max<std::size_t>(table.Count() - 1, 1); };
    const auto dateNear = [&] {
        const TDate base = table.Instalments(c.Word() % count).Date;
        return base + (static_cast<std::int64_t>(c.Word()) - 32768);
    };

    Refusable([&] { table.Recalculate(1); });
    for (int i = 0; i < 3; ++i)
        Refusable([&] { (void)table.BalanceAsOf(dateNear()); });
    Refusable([&] {
        TCumulSettings settings;
        settings.StartMonth = static_cast<std::uint8_t>(c.Byte() % 12);
        settings.Breaks = {true, true, true, true, true};
        const TCumulList list(table, 0, table.Count() - 1, settings);
        for (std::size_t i = 0; i < list.Count(); ++i)
            (void)list.Items(i).TotalText();
    });

    switch (c.Byte() % 6) {
    case 0:
        Refusable([&] {
            const std::size_t at = std::min(row(), table.Count());
            table.InsertInstalment(at, dateNear(),
                                   TMoney(static_cast<std::int64_t>(c.Word()) * 997),
                                   static_cast<long double>(c.Byte()) / 8);
            table.Recalculate(at);
        });
        break;
    case 1:
        Refusable([&] {
            if (table.Count() > 1)
                table.Recalculate(std::max<std::size_t>(table.DeleteInstalments({row()}), 1));
        });
        break;
    case 2:
        Refusable([&] {
            if (table.Count() < 2)
                return;
            const std::size_t at = row();
            table.SetAmount(at, TMoney(static_cast<std::int64_t>(c.Word()) * 10007));
            table.Recalculate(at);
        });
        break;
    case 3:
        Refusable([&] {
            const std::size_t from =
                table.ApplyRateChange(dateNear(), static_cast<long double>(c.Byte()));
            table.Recalculate(std::max<std::size_t>(from, 1));
        });
        break;
    case 4:
        Refusable([&] {
            if (table.Count() < 2)
                return;
            const std::size_t at = row();
            table.SetBalance(at, TMoney(static_cast<std::int64_t>(c.Word()) * 100));
            table.Recalculate(at);
        });
        break;
    default:
        Refusable([&] {
            if (table.Count() < 2)
                return;
            table.Recalculate(std::max<std::size_t>(table.SetDate(row(), dateNear()), 1));
        });
        break;
    }

    const std::uint8_t writers = c.Byte();
    Refusable([&] { Export(table, (writers & 1) != 0, (writers & 2) != 0); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= kChoiceBytes)
        return 0;
    const std::size_t fileSize = size - kChoiceBytes;
    std::optional<TQelDocument> doc;
    try {
        doc = ReadTableBytes(data, fileSize, "fuzz.qel",
                             [](const std::string&, const std::string&) { return true; });
    } catch (const ETableFileError&) {
        return 0;
    }
    if (!doc)
        return 0;
    TChoices choices(data + fileSize, kChoiceBytes);
    Exercise(doc->Table, choices);
    return 0;
}
