/*
 * Builds a dialog that edits one column of a TnvrzListView at a time and writes each edit into the
 * list as soon as it is made. SetList must be called before ShowColumn or the Previous and Next
 * buttons, since they all use FList directly. ShowColumn stores the column's tag in FTag and fills
 * the controls from the list; the four change handlers write the edited value for FTag back to the
 * list and set FChanged. Attach connects or disconnects the editors' signals, so that filling the
 * controls from code does not run the handlers.
 */
#include "widgets/ColumnPropsForm.h"

#include "widgets/nvrzListView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmColumnProperties::TfmColumnProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmColumnProperties"));
    setWindowTitle(QStringLiteral("Column Properties"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setWhatsThis(QStringLiteral("The column's title, shown in its header."));
    sePosition = new QSpinBox(this);
    sePosition->setObjectName(QStringLiteral("sePosition"));
    sePosition->setWhatsThis(
        QStringLiteral("The column's place in the list, counted from the left starting at 1."));
    seWidth = new QSpinBox(this);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    seWidth->setRange(0, 300);
    seWidth->setWhatsThis(
        QStringLiteral("The column's width in pixels; 0 hides it but keeps it in copies."));
    cbAlignment = new QComboBox(this);
    cbAlignment->setObjectName(QStringLiteral("cbAlignment"));
    cbAlignment->addItems({QStringLiteral("Left Justify"), QStringLiteral("Right Justify"),
                           QStringLiteral("Center")});
    cbAlignment->setWhatsThis(QStringLiteral(
        "How the column's texts are aligned. The first column is always left-justified."));

    auto* form = new QFormLayout;
    auto* laName = new QLabel(QStringLiteral("&Title"), this);
    laName->setBuddy(edName);
    auto* laPosition = new QLabel(QStringLiteral("&Position"), this);
    laPosition->setBuddy(sePosition);
    auto* laWidth = new QLabel(QStringLiteral("&Width"), this);
    laWidth->setBuddy(seWidth);
    laAlignment = new QLabel(QStringLiteral("&Alignment"), this);
    laAlignment->setBuddy(cbAlignment);
    form->addRow(laName, edName);
    form->addRow(laPosition, sePosition);
    form->addRow(laWidth, seWidth);
    form->addRow(laAlignment, cbAlignment);
    edName->setAccessibleName(QStringLiteral("Title"));
    sePosition->setAccessibleName(QStringLiteral("Position"));
    seWidth->setAccessibleName(QStringLiteral("Width"));
    cbAlignment->setAccessibleName(QStringLiteral("Alignment"));

    bbPreviousColumn = new QPushButton(QStringLiteral("Previous"), this);
    bbPreviousColumn->setObjectName(QStringLiteral("bbPreviousColumn"));
    bbPreviousColumn->setWhatsThis(QStringLiteral("Shows the column to the left."));
    bbNextColumn = new QPushButton(QStringLiteral("Next"), this);
    bbNextColumn->setObjectName(QStringLiteral("bbNextColumn"));
    bbNextColumn->setWhatsThis(QStringLiteral("Shows the column to the right."));
    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setDefault(true);
    bbHelp = new QPushButton(QStringLiteral("&Help"), this);
    bbHelp->setObjectName(QStringLiteral("bbHelp"));
    // Only Close keeps auto-default, so Enter in a field closes the dialog rather than stepping to
    // another column or asking for help.
    for (QPushButton* button : {bbPreviousColumn, bbNextColumn, bbClose, bbHelp})
        button->setAutoDefault(false);
    bbClose->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbPreviousColumn);
    buttons->addWidget(bbNextColumn);
    buttons->addStretch();
    buttons->addWidget(bbClose);
    buttons->addWidget(bbHelp);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // Close only rejects: every edit has already reached the list, so a caller learns whether
    // anything changed from Changed(), not from the dialog's result.
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(HelpPage()); });
    // The step starts from the column's current position rather than a stored index, because
    // sePositionChange may have moved it; ShowColumn clamps, so from position 0 the request for -1
    // stays at 0.
    connect(bbPreviousColumn, &QPushButton::clicked, this,
            [this] { ShowColumn(FList->PositionOf(FTag) - 1); });
    connect(bbNextColumn, &QPushButton::clicked, this,
            [this] { ShowColumn(FList->PositionOf(FTag) + 1); });
    // FAttached starts false, so this call makes the connections.
    Attach(true);
}

void TfmColumnProperties::Attach(bool on)
{
    // Returning early keeps each handler connected once at most; a second connect would make one
    // edit move or resize the column twice.
    if (on == FAttached)
        return;
    FAttached = on;
    if (on) {
        connect(edName, &QLineEdit::textEdited, this, &TfmColumnProperties::edNameChange);
        connect(seWidth, &QSpinBox::valueChanged, this, &TfmColumnProperties::seWidthChange);
        connect(sePosition, &QSpinBox::valueChanged, this, &TfmColumnProperties::sePositionChange);
        connect(cbAlignment, &QComboBox::activated, this, &TfmColumnProperties::cbAlignmentChange);
    } else {
        // Only this editor's connections to this dialog are dropped; its connections to other
        // receivers stay.
        disconnect(edName, nullptr, this, nullptr);
        disconnect(seWidth, nullptr, this, nullptr);
        disconnect(sePosition, nullptr, this, nullptr);
        disconnect(cbAlignment, nullptr, this, nullptr);
    }
}

void TfmColumnProperties::SetList(TnvrzListView* list)
{
    FList = list;
    // Changing the range can clamp the spin box's value and emit valueChanged, which would move
    // the current column: with a value of 5 and a new range of 1 to 3 the value becomes 3.
    // std::max keeps the range valid for a list with no columns.
    Attach(false);
    sePosition->setRange(1, std::max(1, list->ColumnCount()));
    Attach(true);
}

void TfmColumnProperties::ShowColumn(int position)
{
    // With no list or no columns nothing is loaded and the controls keep what they showed.
    if (!FList || FList->ColumnCount() == 0)
        return;
    // With 4 columns, 7 becomes 3 and -1 becomes 0.
    position = std::clamp(position, 0, FList->ColumnCount() - 1);
    FTag = FList->TagAt(position);
    // setValue on the spin boxes emits valueChanged, which would resize or move the column being
    // loaded.
    Attach(false);
    edName->setText(FList->ListModel()->Caption(FTag));
    seWidth->setValue(FList->ColumnWidth(FTag));
    sePosition->setValue(position + 1);
    // The first column's alignment is fixed: it always reads from the left.
    const bool alignable = position > 0;
    laAlignment->setEnabled(alignable);
    cbAlignment->setEnabled(alignable);
    // The first column shows index 0, Left Justify, whatever alignment its model holds.
    cbAlignment->setCurrentIndex(alignable ? FList->ListModel()->Alignment(FTag) : 0);
    bbPreviousColumn->setEnabled(position > 0);
    // With N columns Next is enabled for positions 0 to N-2.
    bbNextColumn->setEnabled(position < FList->ColumnCount() - 1);
    Attach(true);
}

void TfmColumnProperties::edNameChange()
{
    FList->ListModel()->SetCaption(FTag, edName->text());
    FChanged = true;
}

void TfmColumnProperties::seWidthChange()
{
    if (seWidth->value() >= 0)
        FList->SetColumnWidth(FTag, seWidth->value());
    FChanged = true;
}

void TfmColumnProperties::sePositionChange()
{
    // The spin box counts from 1 and MoveColumn from 0.
    FList->MoveColumn(FTag, sePosition->value() - 1);
    FList->viewport()->update();
    FChanged = true;
    // Reloading from where the column actually landed resets the spin box, Previous and Next, and
    // the alignment controls; moving a column into the first place disables its alignment.
    ShowColumn(FList->PositionOf(FTag));
}

void TfmColumnProperties::cbAlignmentChange()
{
    // The combo box's index is stored as the alignment, in the order of its items: 0 left, 1
    // right, 2 centre.
    FList->ListModel()->SetAlignment(FTag, cbAlignment->currentIndex());
    FChanged = true;
}
