#pragma once

#include "models/ExportModel.h"
#include "widgets/EditControls.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TfmCSVOptions;

/// "Export Table": the format (CSV or XML) and whom a CSV file is for, the sections and the
/// schedule's rows, then the file to write. With "CSV options..." checked, OK first runs the
/// accounting options wizard.
class TfmExport : public TEditDialog
{
    Q_OBJECT

public:
    /// `csvOptions` is the accounting options wizard the CSV export offers; it outlives the
    /// dialog and keeps its entries.
    TfmExport(TPrompter& prompter, TfmCSVOptions& csvOptions, QWidget* parent = nullptr);

    /// The table's file name (full path, or a new table's provisional name) for the caption and
    /// the proposed output name.
    void SetTableFileName(const QString& fileName);
    /// "All installments" is preset when fewer than two schedule rows are selected.
    void PresetSelection(int selectedCount);

    [[nodiscard]] const TExportModel& Model() const { return FModel; }
    /// The accounting layout to write, when "CSV options..." was used.
    [[nodiscard]] bool AccountingLayout() const { return FModel.CsvOptionsChecked(); }

    QGroupBox* gbFormat = nullptr;
    QRadioButton* rbCSV = nullptr;
    QRadioButton* rbXML = nullptr;
    QGroupBox* gbFormatFor = nullptr;
    QRadioButton* rbPortable = nullptr;
    QRadioButton* rbLocal = nullptr;
    QCheckBox* ckSummary = nullptr;
    QCheckBox* ckInstalments = nullptr;
    QWidget* paInstalments = nullptr;
    QRadioButton* rbSelectedInstal = nullptr;
    QRadioButton* rbAllInstalments = nullptr;
    QCheckBox* ckCSVOptions = nullptr;
    QLabel* laAccountingFile = nullptr;
    QComboBox* cbAccountingFile = nullptr;
    QCheckBox* ckLender = nullptr;
    QCheckBox* ckBorrower = nullptr;
    QCheckBox* ckPersonalNotes = nullptr;
    QCheckBox* ckPrintableNotes = nullptr;
    QCheckBox* ckDisclaimer = nullptr;
    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* bbHelp = nullptr;

private:
    void rbCSVClick();
    void ckInstalmentsClick();
    void ckCSVOptionsClick();
    void bbOKClick();
    /// Shows the model's state on the controls.
    void ShowState();

    TfmCSVOptions& FCSVOptions;
    TExportModel FModel;
    std::array<QCheckBox*, TExportModel::kNoteCount> FNoteBoxes{};
};
