// The table window's commands for extra payments: pay off early, recast, and the baseline
// against which the Summary page shows what a change saves.

#include "table/TableForm.h"

#include "models/BaselineComparison.h"
#include "models/PayOffModel.h"
#include "table/BaselinePane.h"
#include "table/RecastForm.h"
#include "table/TableListModels.h"
#include "widgets/ActionSupport.h"
#include "widgets/AppPrompter.h"
#include "widgets/QtText.h"
#include "widgets/nvrzListView.h"

#include <QLabel>
#include <QMenu>

// Creates the three actions and connects them to their commands. This has to run before
// AddPayOffCommands, which adds these pointers to menus, and before EnableWholeTableCommands,
// which switches them on and off while rows are read.
void TfmTable::BuildPayOffCommands()
{
    acPayOffEarly = MakeAction(this, "acPayOffEarly", QStringLiteral("Pay off &early"),
                               QStringLiteral("The first installment that brings the balance to "
                                              "0.00 becomes the last; the rows after it go"));
    acRecast = MakeAction(this, "acRecast", QStringLiteral("&Recast..."),
                          QStringLiteral("Gives every installment after a row one new level "
                                         "amount that pays the loan off by its last installment"));
    acSetAsBaseline = MakeAction(this, "acSetAsBaseline", QStringLiteral("Set as base&line"),
                                 QStringLiteral("Compares the changes from now on with the table "
                                                "as it stands"));
    connect(acPayOffEarly, &QAction::triggered, this, &TfmTable::PayOffEarly);
    connect(acRecast, &QAction::triggered, this, &TfmTable::Recast);
    connect(acSetAsBaseline, &QAction::triggered, this, &TfmTable::SetAsBaseline);
}

// The same three actions go into each menu passed in, so enabling or disabling one action changes
// it in every menu at once.
void TfmTable::AddPayOffCommands(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(acPayOffEarly);
    menu->addAction(acRecast);
    menu->addAction(acSetAsBaseline);
}

// Replaces any earlier comparison with one built from the document as it stands now. The window
// owns the comparison; the pane only gets a pointer to it. ReadFinished calls this again once
// every row is in.
void TfmTable::AttachBaseline()
{
    FBaseline = std::make_unique<TBaselineComparison>(*FDoc);
    BaselinePane->SetComparison(FBaseline.get());
}

// The label's text is emptied and the label hidden when no row pays the loan off before the last
// one.
void TfmTable::ShowPaidOff()
{
    const std::optional<std::size_t> row = FScheduleModel->PaidOffEarlyRow();
    ShowValue(laPaidOff, row ? Q(PaidOffText(FDoc->Table(), *row)) : QString());
    laPaidOff->setVisible(row.has_value());
}

// A refusal text from PayOffRefusal stops the command with a message. The note pane is stored
// before the change, so a note being typed is in the document before rows are dropped.
void TfmTable::PayOffEarly()
{
    if (!FDoc)
        return;
    const std::string refusal = PayOffRefusal(FDoc->Table());
    if (!refusal.empty()) {
        Ask(FPrompter, TMessageType::Information, Q(refusal), TMessageButtons::OK);
        return;
    }
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        const int row = int(FDoc->PayOffEarly(kPayOffValue));
        // The row that now ends the loan, in view.
        SelectScheduleRows({{row, row}});
    });
}

void TfmTable::Recast()
{
    if (!FDoc)
        return;
    const TQelTable& table = FDoc->Table();
    // Row 0 checks whether the table can be recast at all, before the dialog opens; the row the
    // user chooses is checked again once the dialog is accepted.
    if (const std::string refusal = RecastRefusal(table, 0); !refusal.empty()) {
        Ask(FPrompter, TMessageType::Information, Q(refusal), TMessageButtons::OK);
        return;
    }
    // The offered row is the first selected row, otherwise the current row, otherwise 0; for
    // example, no selection and no current index (row -1) gives 0.
    int current = lvInstalments->FirstSelectedRow();
    if (current < 0)
        current = std::max(0, lvInstalments->currentIndex().row());
    TfmRecast dialog(FPrompter, this);
    ConnectHelp(&dialog);
    dialog.Preset(table, std::size_t(current));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::size_t row = dialog.Row();
    if (const std::string refusal = RecastRefusal(table, row); !refusal.empty()) {
        Ask(FPrompter, TMessageType::Information, Q(refusal), TMessageButtons::OK);
        return;
    }
    // Asks for confirmation only when RecastQuestion returns text; answering anything other than
    // Yes stops the command.
    const std::string question = RecastQuestion(table, row, OwnAmountRows(table, row));
    if (!question.empty() && Ask(FPrompter, TMessageType::Confirmation, Q(question),
                                 TMessageButtons::YesNo) != TMessageAnswer::Yes)
        return;
    Guarded(FPrompter, [&] {
        TBusyCursor busy;
        StoreNotePane();
        (void)FDoc->Recast(row, kPayOffValue);
        // Selects the row after the chosen one, the first row that gets the new amount: a recast
        // after row 12 selects row 13.
        SelectScheduleRows({{int(row) + 1, int(row) + 1}});
    });
}

// Does nothing while there is no comparison.
void TfmTable::SetAsBaseline()
{
    if (FBaseline)
        FBaseline->SetAsBaseline();
}

// Empty until a comparison exists; otherwise the comparison's texts as the Summary page shows
// them.
std::optional<TComparisonTexts> TfmTable::BaselineTexts() const
{
    if (!FBaseline)
        return std::nullopt;
    return FBaseline->Texts();
}
