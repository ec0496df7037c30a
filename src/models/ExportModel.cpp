/*
 * Holds the export dialog's choices and derives from them what the dialog offers and what the
 * writers receive. The setters only record. CsvOptionsEnabled and CsvOptionsChecked combine the
 * format, section and note flags. Journal turns the accounting file choice into a journal format,
 * and SaveDialog picks the extension, title and filter from XML and that journal. Sections copies
 * the flags into the form the writers take.
 */
#include "models/ExportModel.h"

#include <algorithm>
#include <filesystem>

TExportModel::TExportModel(std::string tableFileName) : FTableFileName(std::move(tableFileName))
{}

std::string TExportModel::Caption() const
{
    if (FTableFileName.empty())
        return "Export Table";
    return "Export Table [" + std::filesystem::path(FTableFileName).filename().string() + "]";
}

void TExportModel::PresetSelection(int selectedCount)
{
    // With 0 or 1 rows selected every row is exported; with 3, only the selected ones.
    FSelectedOnly = selectedCount >= 2;
}

void TExportModel::SetXml(bool xml)
{
    FXml = xml;
}

void TExportModel::SetSummary(bool checked)
{
    FSummary = checked;
}

void TExportModel::SetInstalments(bool checked)
{
    FInstalments = checked;
}

void TExportModel::SetNote(std::size_t note, bool checked)
{
    // at throws std::out_of_range for a note index of kNoteCount or more.
    FNotes.at(note) = checked;
}

void TExportModel::CsvOptionsClicked(bool checked)
{
    // The choice is kept even while the option is disabled, and CsvOptionsChecked shows it again
    // once the option is offered.
    FCsvOptionsChoice = checked;
}

bool TExportModel::CsvOptionsEnabled() const
{
    // The accounting layout stands for the whole file: a CSV of the schedule and nothing else.
    return !FXml && FInstalments && !FSummary &&
           std::none_of(FNotes.begin(), FNotes.end(), [](bool note) { return note; });
}

std::array<const char*, 4> TExportModel::AccountingFileNames()
{
    return {"CSV (one line per part)", "QIF (split transactions)", "Ledger / hledger journal",
            "Beancount"};
}

std::optional<TJournalFormat> TExportModel::Journal() const
{
    // Index 0 is the accounting CSV, which is not a journal. Indices 1 ... 3 drop by one, so index
    // 2 gives TJournalFormat value 1.
    if (!CsvOptionsChecked() || FAccountingFile == 0)
        return std::nullopt;
    return static_cast<TJournalFormat>(FAccountingFile - 1);
}

TFileDialogOptions TExportModel::SaveDialog() const
{
    TFileDialogOptions options;
    const std::optional<TJournalFormat> journal = Journal();
    std::string extension = FXml ? "xml" : "csv";
    options.Title = FXml ? "XML file" : "CSV file";
    options.Filter = FXml ? "XML files (*.xml)|*.xml|All files (*.*)|*.*"
                          : "CSV files (*.csv)|*.csv|All files (*.*)|*.*";
    // A journal exists only while the CSV options are checked, which needs FXml false, so these
    // branches only ever replace the CSV defaults.
    if (journal == TJournalFormat::Qif) {
        extension = "qif";
        options.Title = "QIF file";
        options.Filter = "QIF files (*.qif)|*.qif|All files (*.*)|*.*";
    } else if (journal == TJournalFormat::Ledger) {
        extension = "journal";
        options.Title = "Ledger journal";
        options.Filter = "Journals (*.journal *.ledger)|*.journal;*.ledger|All files (*.*)|*.*";
    } else if (journal == TJournalFormat::Beancount) {
        extension = "beancount";
        options.Title = "Beancount file";
        options.Filter = "Beancount files (*.beancount)|*.beancount|All files (*.*)|*.*";
    }
    options.DefaultExt = extension;
    if (!FTableFileName.empty())
        options.FileName =
            std::filesystem::path(FTableFileName).replace_extension(extension).string();
    return options;
}

TExportSections TExportModel::Sections() const
{
    TExportSections s;
    s.Summary = FSummary;
    s.Schedule = FInstalments;
    // FNotes keeps the dialog's order: lender, borrower, personal notes, printable notes,
    // disclaimer.
    s.Lender = FNotes[0];
    s.Borrower = FNotes[1];
    s.PersonalNotes = FNotes[2];
    s.PrintableNotes = FNotes[3];
    s.Disclaimer = FNotes[4];
    return s;
}
