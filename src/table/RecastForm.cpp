/*
 * Builds the Recast dialog: a row spin box with the date of the chosen row shown beside it as the
 * value changes. Preset keeps a pointer to the table, limits the spin box to the rows that an
 * instalment still follows, and shows the chosen row's date. The caller reads the result through
 * Row after OK, which accepts without further checks.
 */
#include "table/RecastForm.h"

#include "engine/TableClass.h"
#include "widgets/QtText.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TfmRecast::TfmRecast(TPrompter& prompter, QWidget* parent)
    : TEditDialog(prompter, parent, QStringLiteral("tablewindow.html#extra"))
{
    setObjectName(QStringLiteral("fmRecast"));
    setWindowTitle(QStringLiteral("Recast"));
    auto* intro = new QLabel(
        QStringLiteral("Every installment after the row gets one new level amount that brings "
                       "the balance to 0.00 by the last installment;\nthe number of "
                       "installments stays. The last installment takes up the rounding."),
        this);
    seRow = new QSpinBox(this);
    seRow->setObjectName(QStringLiteral("seRow"));
    seRow->setAccessibleName(QStringLiteral("Recast after row"));
    seRow->setWhatsThis(QStringLiteral(
        "The row whose balance the new level amount starts from; row 0 recasts the whole loan."));
    laRowDate = new QLabel(this);
    laRowDate->setObjectName(QStringLiteral("laRowDate"));
    laRowDate->setAccessibleName(QStringLiteral("Row date"));
    auto* form = new QFormLayout;
    auto* laRow = new QLabel(QStringLiteral("Recast after &row:"), this);
    laRow->setBuddy(seRow);
    form->addRow(laRow, seRow);
    form->addRow(QStringLiteral("Row date:"), laRowDate);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(intro);
    outer->addLayout(form);
    outer->addLayout(DialogButtons(this, bbOK, bbCancel, bbHelp));
    FixSize();
    connect(seRow, &QSpinBox::valueChanged, this, &TfmRecast::ShowRowDate);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmRecast::Preset(const TQelTable& table, std::size_t row)
{
    FTable = &table;
    // The last row offered is Count - 2, so at least one row follows it. With 5 rows, rows 0 to 3
    // are offered; an empty or one-row table gives 0.
    const int last = std::max(0, int(table.Count()) - 2);
    seRow->setRange(0, last);
    // setValue emits valueChanged only when the value actually changes, so the date is shown
    // explicitly afterwards.
    seRow->setValue(std::min(int(row), last));
    ShowRowDate();
}

std::size_t TfmRecast::Row() const
{
    return std::size_t(std::max(0, seRow->value()));
}

void TfmRecast::ShowRowDate()
{
    // No date is shown before Preset supplies a table.
    if (FTable && Row() < FTable->Count())
        ShowValue(laRowDate, Q(FTable->DateText(Row())));
}
