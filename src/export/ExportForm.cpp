/*
 * Builds the "Export Table" dialog and keeps its controls in step with a TExportModel. Each
 * control's toggle passes its new value to a model setter. ShowState then copies the model's
 * enabled, checked and selected states back onto the controls, so the model decides which choices
 * are offered. On OK, the CSV options wizard (owned elsewhere and shared between exports) runs
 * first when the model says CSV options are checked. Only then is the output file asked for and
 * stored in the model, and the dialog accepted.
 */
#include "export/ExportForm.h"

#include "export/CSVOptionsForm.h"
#include "widgets/AppPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Creates a captioned control of type T under parent, with an object name and What's This help,
// all taken from Latin-1 text.
template <typename T>
T* Control(QWidget* parent, const char* name, const char* caption, const char* help)
{
    auto* control = new T(QString::fromLatin1(caption), parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setWhatsThis(QString::fromLatin1(help));
    return control;
}

} // namespace

TfmExport::TfmExport(TPrompter& prompter, TfmCSVOptions& csvOptions, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("export.html")), FCSVOptions(csvOptions)
{
    setObjectName(QStringLiteral("fmExport"));
    setWindowTitle(QString::fromStdString(FModel.Caption()));

    gbFormat = new QGroupBox(QStringLiteral("Export format:"), this);
    gbFormat->setObjectName(QStringLiteral("gbFormat"));
    const char* formatHelp = "CSV writes comma-separated text for spreadsheets and accounting "
                             "programs; XML writes one element per line.";
    rbCSV = Control<QRadioButton>(gbFormat, "rbCSV", "CSV", formatHelp);
    rbXML = Control<QRadioButton>(gbFormat, "rbXML", "XML", formatHelp);
    // The defaults (CSV, portable, schedule, selected rows) are only the start; ShowState at the
    // end of the constructor overwrites them with the model's state.
    rbCSV->setChecked(true);
    auto* formatRow = new QHBoxLayout(gbFormat);
    formatRow->addWidget(rbCSV);
    formatRow->addWidget(rbXML);
    formatRow->addStretch();

    gbFormatFor = new QGroupBox(QStringLiteral("Format for:"), this);
    gbFormatFor->setObjectName(QStringLiteral("gbFormatFor"));
    const char* formatForHelp =
        "Programs (portable) writes dates as 2027-02-01 and numbers with a point and no "
        "thousands separator, which every program reads the same in every language. A "
        "spreadsheet on this computer writes your short date and your decimal sign, with ';' "
        "between fields when that sign is a comma. XML files are always portable.";
    rbPortable =
        Control<QRadioButton>(gbFormatFor, "rbPortable", "Programs (portable)", formatForHelp);
    rbLocal = Control<QRadioButton>(gbFormatFor, "rbLocal", "A spreadsheet on this computer",
                                    formatForHelp);
    rbPortable->setChecked(true);
    auto* formatForList = new QVBoxLayout(gbFormatFor);
    formatForList->addWidget(rbPortable);
    formatForList->addWidget(rbLocal);

    ckSummary = Control<QCheckBox>(this, "ckSummary", "Summary",
                                   "Writes the summary: the table's settings, totals and dates.");
    ckInstalments = Control<QCheckBox>(this, "ckInstalments", "Amortization schedule",
                                       "Writes the schedule's column captions and its rows.");
    ckInstalments->setChecked(true);
    paInstalments = new QWidget(this);
    paInstalments->setObjectName(QStringLiteral("paInstalments"));
    const char* rowsHelp = "Writes only the installments selected in the schedule, or every "
                           "row from the loan start on.";
    rbSelectedInstal =
        Control<QRadioButton>(paInstalments, "rbSelectedInstal", "Selected installments", rowsHelp);
    rbAllInstalments =
        Control<QRadioButton>(paInstalments, "rbAllInstalments", "All installments", rowsHelp);
    rbSelectedInstal->setChecked(true);
    ckCSVOptions = Control<QCheckBox>(
        paInstalments, "ckCSVOptions", "CSV options...",
        "Writes the installments as payments for an accounting program: asks for the accounts, "
        "categories and payees before the file is chosen. Offered for a CSV file of the "
        "schedule alone.");
    cbAccountingFile = new QComboBox(paInstalments);
    cbAccountingFile->setObjectName(QStringLiteral("cbAccountingFile"));
    // The combo's item order follows the model's list, so a combo index is the index passed to
    // SetAccountingFile.
    for (const char* name : TExportModel::AccountingFileNames())
        cbAccountingFile->addItem(QString::fromLatin1(name));
    cbAccountingFile->setWhatsThis(QStringLiteral(
        "The file the accounting layout writes: the CSV with one line per part of a payment, "
        "QIF split transactions for desktop accounting programs, a ledger / hledger journal or "
        "a beancount file. Each payment is one transaction that balances to the cent."));
    laAccountingFile = new QLabel(QStringLiteral("Accounting &file:"), paInstalments);
    laAccountingFile->setObjectName(QStringLiteral("laAccountingFile"));
    laAccountingFile->setBuddy(cbAccountingFile);
    cbAccountingFile->setAccessibleName(QStringLiteral("Accounting file"));
    auto* accountingRow = new QHBoxLayout;
    // The 20-pixel left margin indents the accounting-file row under the CSV options check box.
    accountingRow->setContentsMargins(20, 0, 0, 0);
    accountingRow->addWidget(laAccountingFile);
    accountingRow->addWidget(cbAccountingFile, 1);
    auto* rows = new QVBoxLayout(paInstalments);
    rows->setContentsMargins(20, 0, 0, 0);
    rows->addWidget(rbSelectedInstal);
    rows->addWidget(rbAllInstalments);
    rows->addWidget(ckCSVOptions);
    rows->addLayout(accountingRow);

    // The array length is kNoteCount, so this table must hold exactly one entry per note. The
    // index of an entry is the index given to FModel.SetNote.
    const std::array<std::array<const char*, 3>, TExportModel::kNoteCount> notes = {{
        {"ckLender", "Lender", "Writes the lender note."},
        {"ckBorrower", "Borrower", "Writes the borrower note."},
        {"ckPersonalNotes", "Personal notes", "Writes the personal notes."},
        {"ckPrintableNotes", "Printable notes", "Writes the printable notes."},
        {"ckDisclaimer", "Disclaimer", "Writes the disclaimer."},
    }};
    for (std::size_t i = 0; i < notes.size(); ++i)
        FNoteBoxes[i] = Control<QCheckBox>(this, notes[i][0], notes[i][1], notes[i][2]);
    // The named pointers alias the array entries so that code outside can reach each note box by
    // name.
    ckLender = FNoteBoxes[0];
    ckBorrower = FNoteBoxes[1];
    ckPersonalNotes = FNoteBoxes[2];
    ckPrintableNotes = FNoteBoxes[3];
    ckDisclaimer = FNoteBoxes[4];

    auto* sections = new QGroupBox(QStringLiteral("Sections:"), this);
    sections->setObjectName(QStringLiteral("gbSections"));
    auto* sectionList = new QVBoxLayout(sections);
    sectionList->addWidget(ckSummary);
    sectionList->addWidget(ckInstalments);
    sectionList->addWidget(paInstalments);
    for (QCheckBox* box : FNoteBoxes)
        sectionList->addWidget(box);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gbFormat);
    outer->addWidget(gbFormatFor);
    outer->addWidget(sections);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();

    // A single handler serves the format buttons, the summary box and the notes, because
    // rbCSVClick reads the whole group from the controls each time. Switching between CSV and XML
    // toggles both radio buttons, so it runs twice, with the same result.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(rbCSV), static_cast<QAbstractButton*>(rbXML),
          static_cast<QAbstractButton*>(ckSummary)})
        connect(button, &QAbstractButton::toggled, this, &TfmExport::rbCSVClick);
    for (QCheckBox* box : FNoteBoxes)
        connect(box, &QAbstractButton::toggled, this, &TfmExport::rbCSVClick);
    connect(ckInstalments, &QAbstractButton::toggled, this, &TfmExport::ckInstalmentsClick);
    // Checking "All installments" unchecks the Selected button, and its toggled(false) clears
    // SelectedOnly. The Portable button works the same way through rbLocal below.
    connect(rbSelectedInstal, &QAbstractButton::toggled, this,
            [this](bool checked) { FModel.SetSelectedOnly(checked); });
    connect(rbLocal, &QAbstractButton::toggled, this, [this](bool checked) {
        FModel.SetFormat(checked ? TExportFormat::Local : TExportFormat::Portable);
    });
    connect(ckCSVOptions, &QAbstractButton::toggled, this, &TfmExport::ckCSVOptionsClick);
    // currentIndexChanged reports -1 when the combo has no current item; this is clamped to 0
    // before the conversion to size_t.
    connect(cbAccountingFile, &QComboBox::currentIndexChanged, this,
            [this](int index) { FModel.SetAccountingFile(std::size_t(std::max(index, 0))); });
    connect(bbOK, &QPushButton::clicked, this, &TfmExport::bbOKClick);
    // This brings the controls in line with the model's initial state before the dialog is first
    // shown.
    ShowState();
}

void TfmExport::SetTableFileName(const QString& fileName)
{
    FModel.SetTableFileName(fileName.toStdString());
    // The caption depends on the table's file name, so it is rebuilt whenever the name changes.
    setWindowTitle(QString::fromStdString(FModel.Caption()));
}

void TfmExport::PresetSelection(int selectedCount)
{
    FModel.PresetSelection(selectedCount);
    ShowState();
}

void TfmExport::rbCSVClick()
{
    // All of the group's check states are read again, whichever control fired, so the model never
    // misses a box.
    FModel.SetXml(rbXML->isChecked());
    FModel.SetSummary(ckSummary->isChecked());
    for (std::size_t i = 0; i < FNoteBoxes.size(); ++i)
        FModel.SetNote(i, FNoteBoxes[i]->isChecked());
    ShowState();
}

void TfmExport::ckInstalmentsClick()
{
    FModel.SetInstalments(ckInstalments->isChecked());
    ShowState();
}

void TfmExport::ckCSVOptionsClick()
{
    FModel.CsvOptionsClicked(ckCSVOptions->isChecked());
    ShowState();
}

void TfmExport::ShowState()
{
    // Choosing the rows is allowed only when the model enables it; both buttons follow the same
    // flag.
    rbSelectedInstal->setEnabled(FModel.RowChoiceEnabled());
    rbAllInstalments->setEnabled(FModel.RowChoiceEnabled());
    (FModel.SelectedOnly() ? rbSelectedInstal : rbAllInstalments)->setChecked(true);
    // The "Format for" group is disabled whenever the model offers no choice of format.
    gbFormatFor->setEnabled(FModel.FormatChoiceEnabled());
    ckCSVOptions->setEnabled(FModel.CsvOptionsEnabled());
    // Shown, not chosen: the user's choice stays remembered while the box is disabled.
    const QSignalBlocker blocker(ckCSVOptions);
    ckCSVOptions->setChecked(FModel.CsvOptionsChecked());
    // The accounting-file row follows the checked state, not the enabled one. A box that is
    // checked but disabled keeps the row enabled.
    laAccountingFile->setEnabled(FModel.CsvOptionsChecked());
    cbAccountingFile->setEnabled(FModel.CsvOptionsChecked());
}

void TfmExport::bbOKClick()
{
    // The wizard runs before the file dialog, so cancelling it leaves the export dialog open and
    // asks for no file.
    if (FModel.CsvOptionsChecked()) {
        TfmCSVOptions& options = FCSVOptions;
        // The wizard outlives this dialog: its Help goes through this dialog while it shows.
        const auto help =
            connect(&options, &TEditDialog::HelpRequested, this, &TEditDialog::HelpRequested);
        const int result = options.exec();
        // The connection is dropped as soon as exec returns, so the wizard's Help no longer
        // reaches this dialog once it is gone.
        disconnect(help);
        if (result != QDialog::Accepted)
            return;
    }
    const auto fileName = Prompter().AskSaveFileName(FModel.SaveDialog());
    // A cancelled save dialog leaves the export dialog open, and the wizard's entries stay in the
    // wizard.
    if (!fileName)
        return;
    // The model gets the output name only once the user has chosen one, just before the dialog is
    // accepted.
    FModel.SetOutputFileName(*fileName);
    accept();
}
