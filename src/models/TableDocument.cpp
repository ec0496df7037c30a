/*
 * Wraps a loaded table document and runs every edit as a transaction. Run clamps the requested row
 * scope, snapshots that part of the document and calls the edit; on success it pushes the snapshot
 * as an undo step and notifies listeners. Undo and Redo exchange a step's snapshot with the live
 * document, so each stack holds only the parts a step touched, and TrimHistory keeps the bytes of
 * both stacks under FBudget by dropping the oldest steps. Each change gets a fresh state id, and
 * saving records the current one as the saved id. Saving and closing ask their questions through
 * the prompter.
 */
#include "models/TableDocument.h"

#include "models/EditFieldModel.h"
#include "models/NewInstalmentModel.h"
#include "models/NewIntRateModel.h"
#include "models/PasswordModel.h"
#include "models/SetBalanceModel.h"
#include "models/TableDocumentStore.h"
#include "models/TableSetupOptionsModel.h"
#include "persistence/Cp1252.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace {

// The command names: each command's menu caption without "&" and "...".
constexpr const char* kNewInstalments = "New Installments";
constexpr const char* kModifyInstalments = "Modify Installments";
constexpr const char* kDeleteInstalments = "Delete Installments";
constexpr const char* kNewIntRate = "New Interest Rate";
constexpr const char* kBringBalanceTo = "Bring Balance To";
constexpr const char* kProperties = "Properties";
constexpr const char* kPayOffEarly = "Pay Off Early";
constexpr const char* kPassword = "Password";
constexpr const char* kInstalmentNote = "Installment Note";
constexpr const char* kShortDesc = "Short Description";
constexpr const char* kNotes = "Notes";
constexpr const char* kAccumulationPeriods = "Accumulation Periods";

// The state id of "never saved in this history": no state has it.
constexpr std::uint64_t kNeverSaved = 0;

// A rough size for the history budget: the array itself plus the characters of each string,
// without any allocation overhead.
std::size_t TextBytes(const std::array<std::string, kNoteTextCount>& texts)
{
    std::size_t bytes = sizeof(texts);
    for (const std::string& text : texts)
        bytes += text.size();
    return bytes;
}

// Counts each column's own size plus its caption's characters, the same rough measure as
// TextBytes.
std::size_t LayoutBytes(const std::array<TListLayout, kListKindCount>& layouts)
{
    std::size_t bytes = sizeof(layouts);
    for (const TListLayout& layout : layouts)
        for (const TLayoutColumn& column : layout.Columns)
            bytes += sizeof(column) + column.Caption.size();
    return bytes;
}

// A command's first row as the engine counts rows.
std::size_t FirstSelected(const TRowIntervals& selection)
{
    // Callers return early on an empty selection before calling this. A negative start, such as
    // -1, becomes row 0.
    return static_cast<std::size_t>(std::max(0, selection.front().first));
}

} // namespace

TTableDocument::TTableDocument(TQelDocument document, TTableFileStore& store, TPrompter* prompter)
    : FDoc(std::move(document)), FStore(store), FPrompter(prompter)
{
    // A new document, or one that arrives already modified, starts with a saved id that no state
    // matches. SyncTableFlags then writes the resulting flag back to the table.
    if (FDoc.Table.IsNew() || FDoc.Table.Modified())
        FSavedId = kNeverSaved;
    SyncTableFlags();
}

// -- State --------------------------------------------------------------------------------------

std::string TTableDocument::FullFileName() const
{
    // A relative name is joined to DefaultFolder when that callback is set and returns a non-empty
    // folder, so "loan.qel" under "tables" becomes "tables/loan.qel". Otherwise the name is
    // returned as it is.
    const std::filesystem::path name(FileName());
    if (name.is_relative() && DefaultFolder) {
        const std::string folder = DefaultFolder();
        if (!folder.empty())
            return (std::filesystem::path(folder) / name).string();
    }
    return name.string();
}

void TTableDocument::SetNew(bool value)
{
    // Listeners hear FileChanged only when the flag actually flips.
    if (FDoc.Table.IsNew() == value)
        return;
    FDoc.Table.SetIsNew(value);
    Notify([](const TDocumentListener& l) {
        if (l.FileChanged)
            l.FileChanged();
    });
}

void TTableDocument::MarkModified()
{
    // With the saved id already cleared no state can match it, so nothing changes and listeners
    // are not told a second time.
    if (FSavedId == kNeverSaved)
        return;
    FSavedId = kNeverSaved;
    SyncTableFlags();
    Notify([](const TDocumentListener& l) {
        if (l.ModifiedChanged)
            l.ModifiedChanged(true);
    });
}

void TTableDocument::SyncTableFlags()
{
    // The table keeps the flag too, for the code that reads it there.
    FDoc.Table.SetModified(Modified());
}

int TTableDocument::AddListener(TDocumentListener listener)
{
    // Keys only grow, so a key given out is not handed to a later listener, and it is what
    // RemoveListener takes.
    const int key = FNextListener++;
    FListeners.emplace(key, std::move(listener));
    return key;
}

void TTableDocument::RemoveListener(int key)
{
    FListeners.erase(key);
}

template <typename F> void TTableDocument::Notify(F&& call)
{
    // A listener may add or remove listeners while it is called.
    const std::map<int, TDocumentListener> listeners = FListeners;
    // The loop walks the copy, so a listener removed during it still gets this call, and one added
    // during it does not.
    for (const auto& [key, listener] : listeners)
        call(listener);
}

void TTableDocument::NotifyChanged(const TDocumentChange& change)
{
    // Every Changed call is made before any HistoryChanged call, so history views run after all
    // listeners have seen the new data.
    Notify([&change](const TDocumentListener& l) {
        if (l.Changed)
            l.Changed(change);
    });
    Notify([](const TDocumentListener& l) {
        if (l.HistoryChanged)
            l.HistoryChanged();
    });
}

void TTableDocument::SetState(std::uint64_t id)
{
    const bool wasModified = Modified();
    FStateId = id;
    SyncTableFlags();
    // ModifiedChanged fires only on a transition: moving from one unsaved state to another sends
    // nothing.
    if (wasModified != Modified()) {
        const bool modified = Modified();
        Notify([modified](const TDocumentListener& l) {
            if (l.ModifiedChanged)
                l.ModifiedChanged(modified);
        });
    }
}

// -- Transactions -------------------------------------------------------------------------------

std::size_t TTableDocument::TSnapshot::Bytes() const
{
    // Counts only the parts this snapshot holds: the table part plus each optional part that is
    // present.
    std::size_t bytes = Table.Bytes();
    if (Texts)
        bytes += TextBytes(*Texts);
    if (Layouts)
        bytes += LayoutBytes(*Layouts);
    if (CumulSettings)
        bytes += sizeof(TCumulSettings);
    return bytes;
}

TCommandScope TTableDocument::Clamped(const TCommandScope& scope) const
{
    TCommandScope s = scope;
    const std::size_t count = FDoc.Table.Count();
    // A FirstRow of kNoRows gives an empty scope at the end. Any other start past the end, for
    // example 150 in a 100-row table, becomes row 100 to the end. Inside the table, a count that
    // is too large is cut, so rows 90 with count 20 in 100 rows become count 10.
    if (s.FirstRow >= count) {
        // No row, or only rows appended after the last one.
        s.RowCount = s.FirstRow == TDocumentChange::kNoRows ? 0 : TQelTable::kToEnd;
        s.FirstRow = count;
    } else if (s.RowCount != TQelTable::kToEnd) {
        s.RowCount = std::min(s.RowCount, count - s.FirstRow);
    }
    return s;
}

TCommandScope TTableDocument::Kept(const TCommandScope& reach) const
{
    TCommandScope s = reach;
    // An edit near the start keeps every row: a few rows more, and its undo and redo exchange
    // the rows instead of copying them.
    if (s.RowCount == TQelTable::kToEnd && s.FirstRow <= FDoc.Table.Count() / 8)
        s.FirstRow = 0;
    return s;
}

std::size_t TTableDocument::SnapshotBytes(const TCommandScope& scope) const
{
    std::size_t bytes = FDoc.Table.SnapshotBytes(scope.FirstRow, scope.RowCount);
    if (scope.Texts)
        bytes += TextBytes(FDoc.Texts);
    if (scope.Layouts)
        bytes += LayoutBytes(FDoc.Layouts);
    if (scope.CumulSettings)
        bytes += sizeof(TCumulSettings);
    return bytes;
}

TTableDocument::TSnapshot TTableDocument::TakeSnapshot(const TCommandScope& scope) const
{
    TSnapshot s{FDoc.Table.TakeSnapshot(scope.FirstRow, scope.RowCount), {}, {}, {}};
    if (scope.Texts)
        s.Texts = FDoc.Texts;
    if (scope.Layouts)
        s.Layouts = FDoc.Layouts;
    if (scope.CumulSettings)
        s.CumulSettings = FDoc.CumulSettings;
    return s;
}

void TTableDocument::RestoreSnapshot(const TSnapshot& s)
{
    FDoc.Table.RestoreSnapshot(s.Table);
    if (s.Texts)
        FDoc.Texts = *s.Texts;
    if (s.Layouts)
        FDoc.Layouts = *s.Layouts;
    if (s.CumulSettings)
        FDoc.CumulSettings = *s.CumulSettings;
}

TDocumentChange TTableDocument::ChangeOf(const TCommandScope& scope)
{
    TDocumentChange change;
    if (scope.RowCount != 0)
        change.FirstRow = scope.FirstRow;
    change.Table = true;
    change.Texts = scope.Texts;
    change.Layouts = scope.Layouts;
    change.CumulSettings = scope.CumulSettings;
    return change;
}

bool TTableDocument::RunCommand(const std::string& name, const TCommandScope& scope,
                                const std::function<bool(TQelDocument&)>& action)
{
    return Run(name, {}, scope, action);
}

bool TTableDocument::Run(const std::string& name, const std::string& mergeKey,
                         const TCommandScope& requested,
                         const std::function<bool(TQelDocument&)>& action)
{
    // Two scopes are kept: reach is what listeners are told changed, and scope, possibly widened
    // by Kept, is what the snapshot covers.
    const TCommandScope reach = Clamped(requested);
    const TCommandScope scope = Kept(reach);
    // Typing into one field makes one step, until something else happens or the document is
    // saved in between.
    const bool merge = !mergeKey.empty() && !FUndo.empty() && FRedo.empty() &&
                       FUndo.back().MergeKey == mergeKey && FUndo.back().After == FStateId &&
                       FStateId != FSavedId;
    const std::size_t bytes = SnapshotBytes(scope);
    const bool recordable = bytes <= FBudget;
    // A step too large for the budget is run only when ConfirmUnrecordable agrees, or when no such
    // callback is set. A merge skips the question because it keeps no new snapshot.
    if (!merge && !recordable && ConfirmUnrecordable && !ConfirmUnrecordable(name))
        return false;

    // The snapshot is taken even when the step cannot be kept: it is what makes the command
    // all or nothing.
    TSnapshot before = TakeSnapshot(scope);
    bool changed = false;
    // On an exception the document returns to the snapshot and the exception goes on. History,
    // state id and listeners are left untouched.
    try {
        changed = action(FDoc);
    } catch (...) {
        RestoreSnapshot(before);
        SyncTableFlags();
        throw;
    }
    // An edit that reports no change uses no id, adds no step and notifies nobody. The snapshot is
    // dropped.
    if (!changed)
        return false;

    const std::uint64_t id = FNextId++;
    if (merge) {
        // The step keeps the snapshot taken before the first keystroke and only moves its end id,
        // so one undo takes back the whole run of typing.
        FUndo.back().After = id;
    } else {
        ClearRedo();
        // Because bytes fits the budget and redo is now empty, trimming stops before it reaches
        // the step just pushed.
        if (recordable) {
            FHistoryBytes += bytes;
            FUndo.push_back(
                TStep{name, mergeKey, scope, ChangeOf(reach), std::move(before), FStateId, id});
            TrimHistory();
        } else {
            // Older steps cannot be undone across a step that was not kept, so the whole undo
            // stack goes. The byte count is zero because redo was already cleared.
            FUndo.clear();
            FHistoryBytes = 0;
        }
    }
    SetState(id);
    const TDocumentChange change = ChangeOf(reach);
    NotifyChanged(change);
    return true;
}

// -- Undo and redo ------------------------------------------------------------------------------

std::string TTableDocument::UndoName() const
{
    return FUndo.empty() ? std::string() : FUndo.back().Name;
}

std::string TTableDocument::RedoName() const
{
    return FRedo.empty() ? std::string() : FRedo.back().Name;
}

std::optional<TDocumentChange> TTableDocument::Undo()
{
    // Undo and Redo are the same exchange in opposite directions. The flag only chooses which
    // state id the document takes afterwards.
    return Swap(FUndo, FRedo, true);
}

std::optional<TDocumentChange> TTableDocument::Redo()
{
    return Swap(FRedo, FUndo, false);
}

std::optional<TDocumentChange> TTableDocument::Swap(std::vector<TStep>& from,
                                                    std::vector<TStep>& to, bool undo)
{
    if (from.empty())
        return std::nullopt;
    TStep& step = from.back();
    // The state being left, over the same scope, becomes what the step keeps.
    FHistoryBytes -= step.Saved.Bytes();
    FDoc.Table.SwapSnapshot(step.Saved.Table);
    if (step.Saved.Texts)
        std::swap(*step.Saved.Texts, FDoc.Texts);
    if (step.Saved.Layouts)
        std::swap(*step.Saved.Layouts, FDoc.Layouts);
    if (step.Saved.CumulSettings)
        std::swap(*step.Saved.CumulSettings, FDoc.CumulSettings);
    FHistoryBytes += step.Saved.Bytes();
    // A step taken back and done again is a new step for typing: it does not merge.
    step.MergeKey.clear();
    // Undo takes the step's Before id, so undoing back to the state that was saved clears the
    // modified flag through SetState.
    const std::uint64_t id = undo ? step.Before : step.After;
    const TDocumentChange change = step.Change;
    to.push_back(std::move(step));
    from.pop_back();
    TrimHistory();
    SetState(id);
    NotifyChanged(change);
    // The change is returned as well as notified, so the caller can refresh exactly the rows it
    // names.
    return change;
}

void TTableDocument::ClearRedo()
{
    // Each dropped redo step gives its bytes back to the budget.
    for (const TStep& step : FRedo)
        FHistoryBytes -= step.Saved.Bytes();
    FRedo.clear();
}

void TTableDocument::TrimHistory()
{
    // The oldest undo steps go first, then the redo steps farthest away.
    std::size_t drop = 0;
    // With budget 1000 and history 1300 whose oldest undo steps hold 200, 200 and 500 bytes, two
    // steps go: 1300 to 1100 to 900.
    while (FHistoryBytes > FBudget && drop < FUndo.size())
        FHistoryBytes -= FUndo[drop++].Saved.Bytes();
    FUndo.erase(FUndo.begin(), FUndo.begin() + static_cast<std::ptrdiff_t>(drop));
    drop = 0;
    while (FHistoryBytes > FBudget && drop < FRedo.size())
        FHistoryBytes -= FRedo[drop++].Saved.Bytes();
    FRedo.erase(FRedo.begin(), FRedo.begin() + static_cast<std::ptrdiff_t>(drop));
}

void TTableDocument::SetUndoBudget(std::size_t bytes)
{
    FBudget = bytes;
    const std::size_t undo = FUndo.size();
    const std::size_t redo = FRedo.size();
    TrimHistory();
    // Listeners hear HistoryChanged only when the new budget actually dropped steps.
    if (undo != FUndo.size() || redo != FRedo.size())
        Notify([](const TDocumentListener& l) {
            if (l.HistoryChanged)
                l.HistoryChanged();
        });
}

// -- Commands -----------------------------------------------------------------------------------

TRowEditResult TTableDocument::NewInstalments(TNewInstalmentModel& model)
{
    TRowEditResult result;
    // The snapshot starts at the first row after the new date and runs to the end. Recalculation
    // starts at row 1 at the earliest, since row 0 holds the present value and the start date.
    Run(kNewInstalments, {}, {FDoc.Table.FirstRowAfter(model.Date())}, [&](TQelDocument& d) {
        const std::size_t before = d.Table.Count();
        result.FirstRow = model.Apply(d.Table);
        result.RowsAdded = static_cast<std::ptrdiff_t>(d.Table.Count() - before);
        d.Table.Recalculate(std::max<std::size_t>(result.FirstRow, 1));
        return true;
    });
    return result;
}

std::optional<TRowEditResult> TTableDocument::ModifyInstalments(const TModifyInstalmentModel& model,
                                                                const TRowIntervals& selection)
{
    if (selection.empty())
        return std::nullopt;
    // The snapshot starts at the first selected row, or earlier when the date change moves a row
    // back.
    std::size_t first = FirstSelected(selection);
    // A row moved to an earlier date changes the rows from its new place on.
    if (model.DateWasChanged())
        first = std::min(first, FDoc.Table.FirstRowAfter(model.Date()));
    std::optional<TRowEditResult> result;
    Run(kModifyInstalments, {}, {first}, [&](TQelDocument& d) {
        const auto applied = model.Apply(d.Table, selection);
        // When the model refuses, result stays empty, so the caller gets nullopt, the same answer
        // as for an empty selection.
        if (!applied)
            return false;
        d.Table.Recalculate(std::max<std::size_t>(applied->RecalcFrom, 1));
        result = TRowEditResult{applied->RecalcFrom, 0, applied->MovedTo};
        return true;
    });
    return result;
}

TRowEditResult TTableDocument::DeleteInstalments(const TRowIntervals& selection)
{
    TRowEditResult result;
    if (selection.empty())
        return result;
    Run(kDeleteInstalments, {}, {FirstSelected(selection)}, [&](TQelDocument& d) {
        const std::size_t before = d.Table.Count();
        result.FirstRow = DeleteSelectedRows(d.Table, selection);
        // The count is negative for a delete, so removing 5 rows gives -5.
        result.RowsAdded = -static_cast<std::ptrdiff_t>(before - d.Table.Count());
        d.Table.Recalculate(result.FirstRow);
        return true;
    });
    return result;
}

TRowEditResult TTableDocument::NewIntRate(const TNewIntRateModel& model)
{
    TRowEditResult result;
    // The scope runs from the first row after the rate's date to the end, and recalculation starts
    // at the row the model reports.
    Run(kNewIntRate, {}, {FDoc.Table.FirstRowAfter(model.Date())}, [&](TQelDocument& d) {
        const std::size_t before = d.Table.Count();
        result.FirstRow = model.Apply(d.Table);
        result.RowsAdded = static_cast<std::ptrdiff_t>(d.Table.Count() - before);
        d.Table.Recalculate(result.FirstRow);
        return true;
    });
    return result;
}

void TTableDocument::BringBalanceTo(const TSetBalanceModel& model)
{
    // The snapshot covers the rows from the model's row to the end.
    Run(kBringBalanceTo, {}, {model.Row()}, [&](TQelDocument& d) {
        model.Apply(d.Table);
        return true;
    });
}

std::size_t TTableDocument::PayOffEarly(TMoney fv)
{
    const std::optional<std::size_t> from = FDoc.Table.PaidOffRow(fv);
    std::size_t row = 0;
    // Without a paid-off row the engine's refusal is raised inside the transaction.
    const std::size_t first = FDoc.Table.NeedsRecalc() ? 1 : from.value_or(FDoc.Table.Count());
    // row stays 0 when the user declines an unrecordable step.
    Run(kPayOffEarly, {}, {first}, [&](TQelDocument& d) {
        row = d.Table.PayOffEarly(fv);
        return true;
    });
    return row;
}

TMoney TTableDocument::Recast(std::size_t row, TMoney fv)
{
    TMoney level;
    // The snapshot covers the rows after the recast row. The step's name carries the row number,
    // so the undo caption tells recasts apart.
    const std::size_t first = FDoc.Table.NeedsRecalc() ? 1 : row + 1;
    Run("Recast from row " + std::to_string(row), {}, {first}, [&](TQelDocument& d) {
        level = d.Table.RecastFrom(row, fv);
        return true;
    });
    return level;
}

bool TTableDocument::EditProperties(const TTableSetupOptionsModel& model)
{
    const TQelTable& t = FDoc.Table;
    const TTableOptions before = TTableSetupOptionsModel::FromTable(t);
    const TTableOptions& v = model.Values();
    // The present value and the start date live in row 0; every other setting but the kind
    // enters the figures from row 1 on, as does a recalculation the table already needed.
    const bool rowZero = (t.Count() > 0 && MoneyFromUnits(v.PresentValue) != t.PV()) ||
                         v.StartDate != before.StartDate;
    const bool figures =
        t.NeedsRecalc() || v.CompoundFreq != before.CompoundFreq || v.DaysInYr != before.DaysInYr ||
        v.ConstantInt != before.ConstantInt || v.MonthEndDay != before.MonthEndDay ||
        v.SemiMonthDay1 != before.SemiMonthDay1 || v.SemiMonthDay2 != before.SemiMonthDay2 ||
        v.IntRounding != before.IntRounding;
    TCommandScope scope;
    // Changing only settings outside both lists gives kNoRows, so the snapshot holds no rows.
    scope.FirstRow = rowZero ? 0 : figures ? 1 : TDocumentChange::kNoRows;
    bool recalculated = false;
    Run(kProperties, {}, scope, [&](TQelDocument& d) {
        const auto result = model.Apply(d.Table);
        if (result.NeedsRecalc) {
            d.Table.Recalculate(1);
            recalculated = true;
        }
        // A recalculation counts as a change even when Apply modified nothing, as when the table
        // already needed one.
        return result.Modified || result.NeedsRecalc;
    });
    return recalculated;
}

bool TTableDocument::EditPassword(const TPasswordModel& model)
{
    // The model's Apply alone decides whether a step is made.
    return Run(kPassword, {}, {}, [&](TQelDocument& d) { return model.Apply(d.Table); });
}

void TTableDocument::SetNote(std::size_t row, const std::string& text)
{
    TCommandScope scope;
    scope.FirstRow = row;
    scope.RowCount = 1;
    // Typing into one row's note makes one step.
    Run(kInstalmentNote, kInstalmentNote + std::to_string(row), scope, [&](TQelDocument& d) {
        // An unchanged note returns false, so no empty undo step is made.
        if (d.Table.GetNote(row) == text)
            return false;
        d.Table.SetNote(row, text);
        return true;
    });
}

std::string TTableDocument::ShortDescValue(const std::string& text)
{
    std::string value = text;
    // Text not already valid for Cp1252 is converted to it and back before being upper-cased and
    // cut to kMaxDescriptionLength.
    if (!IsCp1252Text(value))
        value = Cp1252ToUtf8(Utf8ToCp1252(value));
    return Utf8Prefix(UpperCaseCp1252(value), kMaxDescriptionLength);
}

std::string TTableDocument::SetShortDesc(const std::string& text)
{
    const std::string value = ShortDescValue(text);
    // One merge key is used for every change to the description, so a run of typing into it
    // becomes a single step.
    Run(kShortDesc, kShortDesc, {}, [&](TQelDocument& d) {
        if (d.Table.ShortDesc() == value)
            return false;
        d.Table.SetShortDesc(value);
        return true;
    });
    // The converted value is returned, so the caller can show what was actually stored.
    return value;
}

void TTableDocument::SetText(TNoteText which, const std::string& text)
{
    TCommandScope scope;
    scope.Texts = true;
    const auto index = static_cast<std::size_t>(which);
    // Each text has its own merge key, so typing in one text never merges with typing in another.
    Run(kNotes, std::string(kNotes) + std::to_string(index), scope, [&](TQelDocument& d) {
        if (d.Texts[index] == text)
            return false;
        d.Texts[index] = text;
        return true;
    });
}

void TTableDocument::SetTexts(const std::array<std::string, kNoteTextCount>& texts,
                              const std::string& name)
{
    TCommandScope scope;
    scope.Texts = true;
    // No merge key is given, so each call is its own step under the caller's name.
    Run(name, {}, scope, [&](TQelDocument& d) {
        if (d.Texts == texts)
            return false;
        d.Texts = texts;
        return true;
    });
}

void TTableDocument::SetLayout(TListKind kind, const TListLayout& layout, const std::string& name)
{
    TCommandScope scope;
    // The snapshot holds every layout, even though only one kind changes.
    scope.Layouts = true;
    const auto index = static_cast<std::size_t>(kind);
    Run(name, {}, scope, [&](TQelDocument& d) {
        if (d.Layouts[index] == layout)
            return false;
        d.Layouts[index] = layout;
        return true;
    });
}

void TTableDocument::SetCumulSettings(const TCumulSettings& settings)
{
    TCommandScope scope;
    scope.CumulSettings = true;
    Run(kAccumulationPeriods, {}, scope, [&](TQelDocument& d) {
        if (d.CumulSettings == settings)
            return false;
        d.CumulSettings = settings;
        return true;
    });
}

// -- Saving and closing -------------------------------------------------------------------------

TMessageAnswer TTableDocument::Ask(const std::string& text, TMessageType type,
                                   TMessageButtons buttons)
{
    // Without a prompter there is no one to ask, so this throws std::logic_error with the question
    // text.
    if (!FPrompter)
        throw std::logic_error("The document has no prompter to ask: " + text);
    return FPrompter->ShowMessage(text, type, buttons);
}

bool TTableDocument::Save()
{
    bool saveAs = IsNew();
    // An existing file from an older version asks first. Yes saves in place, No goes to SaveAs,
    // and Cancel saves nothing.
    if (!saveAs && FDoc.Table.Version() < kQelVersion) {
        const std::string& name = FileName();
        const TMessageAnswer answer =
            Ask("Table \"" + name +
                    "\" was created with an older version of Tallyrate. Once this table is saved "
                    "with the current version, the original version will not be able to open it "
                    "again. You can save it under a different name or in a different location to "
                    "preserve its original format.\r\n\nSave \"" +
                    name + "\" under its current name?",
                TMessageType::Confirmation, TMessageButtons::YesNoCancel);
        if (answer == TMessageAnswer::Cancel)
            return false;
        saveAs = answer == TMessageAnswer::No;
    }
    return saveAs ? SaveAs() : WriteTableFile();
}

bool TTableDocument::SaveAs()
{
    if (!FPrompter)
        throw std::logic_error("The document has no prompter to ask for a file name");
    TFileDialogOptions options;
    options.Title = "Save As";
    options.Filter = "Tallyrate files (*.qel)|*.qel|All files (*.*)|*.*";
    options.DefaultExt = "qel";
    // The dialog starts from the full path, so a relative name shows in its default folder.
    options.FileName = FullFileName();
    const std::optional<std::string> chosen = FPrompter->AskSaveFileName(options);
    // A cancelled or empty choice leaves the name and the file as they were.
    if (!chosen || chosen->empty())
        return false;
    const std::string full = std::filesystem::absolute(*chosen).string();
    // A failed save keeps the name the table had, so that the next Save does not silently aim
    // at the path that just failed.
    const std::string current = FileName();
    FDoc.Table.SetFileName(full);
    bool written = false;
    try {
        written = WriteTableFile();
    } catch (...) {
        FDoc.Table.SetFileName(current);
        throw;
    }
    if (!written) {
        FDoc.Table.SetFileName(current);
        return false;
    }
    // These are sent only after a successful write. WriteTableFile has already sent Saved, and
    // FileChanged again if the document was new.
    Notify([&full](const TDocumentListener& l) {
        if (l.FileChanged)
            l.FileChanged();
        if (l.SavedAs)
            l.SavedAs(full);
    });
    return true;
}

bool TTableDocument::WriteTableFile()
{
    // All warnings are joined with newlines and asked about once. Any answer but Yes writes
    // nothing.
    const std::vector<std::string> warnings = SaveWarnings(FDoc);
    if (!warnings.empty()) {
        std::string text;
        for (const std::string& warning : warnings) {
            if (!text.empty())
                text += '\n';
            text += warning;
        }
        if (Ask(text + "\n\nSave the table anyway?", TMessageType::Warning,
                TMessageButtons::YesNo) != TMessageAnswer::Yes)
            return false;
    }
    // If Write throws, none of the flags below have changed, so the document stays modified.
    FStore.Write(FDoc, FileName());
    // The file now holds the current format; the older-version question is answered.
    FDoc.Table.SetVersion(kQelVersion);
    // The current state becomes the saved one, so the document counts as unmodified until the next
    // change.
    FSavedId = FStateId;
    const bool wasNew = IsNew();
    FDoc.Table.SetIsNew(false);
    // The table's flag still holds the value from before the save, so listeners hear
    // ModifiedChanged only when it really was modified.
    const bool wasModified = FDoc.Table.Modified();
    SyncTableFlags();
    Notify([wasModified, wasNew](const TDocumentListener& l) {
        if (wasModified && l.ModifiedChanged)
            l.ModifiedChanged(false);
        if (wasNew && l.FileChanged)
            l.FileChanged();
        if (l.Saved)
            l.Saved();
    });
    return true;
}

bool TTableDocument::CloseQuery()
{
    if (!Modified())
        return true;
    const TMessageAnswer answer =
        Ask("Table \"" + FileName() + "\" has changed!\r\nSave it before closing?",
            TMessageType::Confirmation, TMessageButtons::YesNoCancel);
    if (answer == TMessageAnswer::Cancel)
        return false;
    // Yes returns Save's result, so cancelling the save or its warnings keeps the window open. No
    // closes without saving.
    if (answer == TMessageAnswer::Yes)
        return Save();
    return true;
}

void TTableDocument::SetWindowSize(int height, int width)
{
    // This writes the layout directly, outside Run: it makes no undo step, does not mark the
    // document modified and sends no notification.
    TListLayout& layout = FDoc.Layouts[static_cast<std::size_t>(TListKind::Schedule)];
    layout.FormHeight = height;
    layout.FormWidth = width;
}
