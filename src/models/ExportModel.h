#pragma once

#include "models/AccountingPostings.h"
#include "models/Prompter.h"
#include "models/TableWriter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

/// The export dialog: the format and whom it is for, the sections and the rows of the schedule. The
/// accounting layout ("CSV options...") is offered only for a CSV file of the schedule alone; the
/// user's last choice of it comes back whenever it is offered again within the same dialog.
class TExportModel
{
public:
    /// The five note sections, in their order on the dialog and in the file.
    static constexpr std::size_t kNoteCount = 5;

    /// `tableFileName` is the table's file name (full path, or a new table's provisional name).
    explicit TExportModel(std::string tableFileName = {});

    void SetTableFileName(std::string fileName) { FTableFileName = std::move(fileName); }
    /// "Export Table [<file name without folder>]", or "Export Table" without a table.
    [[nodiscard]] std::string Caption() const;

    /// All rows are preset when fewer than two schedule rows are selected.
    void PresetSelection(int selectedCount);

    void SetXml(bool xml);
    /// "Format for:": programs (portable) or a spreadsheet on this computer.
    void SetFormat(TExportFormat format) { FFormat = format; }
    void SetSummary(bool checked);
    void SetInstalments(bool checked);
    void SetSelectedOnly(bool selectedOnly) { FSelectedOnly = selectedOnly; }
    void SetNote(std::size_t note, bool checked);
    /// The user's own click on "CSV options...": the choice is remembered.
    void CsvOptionsClicked(bool checked);
    /// "Accounting file:": which file the accounting layout writes, by its place in
    /// AccountingFileNames (the accounting CSV, QIF, a ledger journal, beancount).
    void SetAccountingFile(std::size_t index) { FAccountingFile = std::min<std::size_t>(index, 3); }
    [[nodiscard]] std::size_t AccountingFile() const { return FAccountingFile; }
    /// The choices of "Accounting file:", in their order.
    [[nodiscard]] static std::array<const char*, 4> AccountingFileNames();
    /// The journal to write instead of the CSV, when the accounting layout writes one.
    [[nodiscard]] std::optional<TJournalFormat> Journal() const;

    [[nodiscard]] bool Xml() const { return FXml; }
    /// The choice of "Format for:" is offered for a CSV file; the XML is always portable.
    [[nodiscard]] bool FormatChoiceEnabled() const { return !FXml; }
    /// The format the user chose, shown on the dialog even while it is not offered.
    [[nodiscard]] TExportFormat ChosenFormat() const { return FFormat; }
    /// The format of the file to write: portable for XML, the user's choice for CSV.
    [[nodiscard]] TExportFormat Format() const
    {
        return FormatChoiceEnabled() ? FFormat : TExportFormat::Portable;
    }
    [[nodiscard]] bool Summary() const { return FSummary; }
    [[nodiscard]] bool Instalments() const { return FInstalments; }
    [[nodiscard]] bool SelectedOnly() const { return FSelectedOnly; }
    [[nodiscard]] bool Note(std::size_t note) const { return FNotes.at(note); }
    /// "Selected installments" and "All installments" follow "Amortization schedule".
    [[nodiscard]] bool RowChoiceEnabled() const { return FInstalments; }
    [[nodiscard]] bool CsvOptionsEnabled() const;
    /// Checked exactly while offered and last chosen by the user.
    [[nodiscard]] bool CsvOptionsChecked() const
    {
        return CsvOptionsEnabled() && FCsvOptionsChoice;
    }

    /// The save dialog for the chosen format, proposing the table's name with the format's
    /// extension.
    [[nodiscard]] TFileDialogOptions SaveDialog() const;
    /// The file the user chose.
    void SetOutputFileName(std::string fileName) { FOutputFileName = std::move(fileName); }
    [[nodiscard]] const std::string& OutputFileName() const { return FOutputFileName; }

    /// The sections and rows to write, as the writers take them.
    [[nodiscard]] TExportSections Sections() const;
    [[nodiscard]] bool AllRows() const { return !FSelectedOnly; }

private:
    std::string FTableFileName;
    std::string FOutputFileName;
    bool FXml = false;
    TExportFormat FFormat = TExportFormat::Portable;
    bool FSummary = false;
    bool FInstalments = true;
    bool FSelectedOnly = true;
    std::array<bool, kNoteCount> FNotes{};
    bool FCsvOptionsChoice = false;
    std::size_t FAccountingFile = 0;
};
