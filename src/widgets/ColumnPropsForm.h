#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TnvrzListView;

/// "Column Properties": edits one column of a list at a time (title, position, width,
/// alignment) and steps through the columns. Changes apply to the list at once; closing keeps
/// them.
class TfmColumnProperties : public QDialog
{
    Q_OBJECT
    /// The page F1 shows, the one the Help button asks for.
    Q_PROPERTY(QString helpPage READ HelpPage CONSTANT)

public:
    explicit TfmColumnProperties(QWidget* parent = nullptr);

    /// The list whose columns are edited; the position ranges over its columns.
    void SetList(TnvrzListView* list);
    /// Loads the column at display position `position` into the controls.
    void ShowColumn(int position);
    /// True once any property was changed while the dialog was open.
    [[nodiscard]] bool Changed() const { return FChanged; }
    /// The tag of the column being edited.
    [[nodiscard]] int CurrentTag() const { return FTag; }
    [[nodiscard]] QString HelpPage() const { return QStringLiteral("columnprops.html"); }

    QLineEdit* edName = nullptr;
    QSpinBox* sePosition = nullptr;
    QSpinBox* seWidth = nullptr;
    QLabel* laAlignment = nullptr;
    QComboBox* cbAlignment = nullptr;
    QPushButton* bbPreviousColumn = nullptr;
    QPushButton* bbNextColumn = nullptr;
    QPushButton* bbClose = nullptr;
    QPushButton* bbHelp = nullptr;

signals:
    /// The Help button asks for this dialog's help page.
    void HelpRequested(const QString& page);

private:
    void Attach(bool on);
    void edNameChange();
    void seWidthChange();
    void sePositionChange();
    void cbAlignmentChange();

    TnvrzListView* FList = nullptr;
    int FTag = 0;
    bool FChanged = false;
    bool FAttached = false;
};
