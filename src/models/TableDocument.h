#pragma once

#include "models/ModifyInstalmentModel.h"
#include "models/Prompter.h"
#include "persistence/TableFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TNewInstalmentModel;
class TNewIntRateModel;
class TPasswordModel;
class TSetBalanceModel;
class TTableFileStore;
class TTableSetupOptionsModel;

/// What a command, an undo or a redo changed, for the windows that show the document.
struct TDocumentChange
{
    /// No row changed (only the settings, the rate history, the password, texts or layouts).
    static constexpr std::size_t kNoRows = static_cast<std::size_t>(-1);
    /// The rows from this one to the end may have changed (some may have come or gone).
    std::size_t FirstRow = kNoRows;
    bool Table = false;         ///< settings, rate history, password or stale flags
    bool Texts = false;         ///< the five texts
    bool Layouts = false;       ///< the list layouts
    bool CumulSettings = false; ///< the accumulation settings
};

/// What a command may change: the transaction keeps exactly this, so that a failure or an undo
/// puts it back. The table's settings, rate history, password and stale flags are always kept.
struct TCommandScope
{
    /// The first row the command may change; the table's row count or more: none.
    std::size_t FirstRow = TDocumentChange::kNoRows;
    /// The rows from FirstRow it may change; TQelTable::kToEnd for every row to the end, which
    /// a command that adds or removes rows needs.
    std::size_t RowCount = TQelTable::kToEnd;
    bool Texts = false;
    bool Layouts = false;
    bool CumulSettings = false;
};

/// What an edit of the rows did, so that a window can keep its selection on the same
/// instalments.
struct TRowEditResult
{
    std::size_t FirstRow = 0;           ///< the first row that changed
    std::ptrdiff_t RowsAdded = 0;       ///< rows added (negative: removed)
    std::optional<std::size_t> MovedTo; ///< where a single moved row went
};

/// Callbacks a window registers to follow a document. Any may be empty.
struct TDocumentListener
{
    /// After a command, an undo or a redo changed the document.
    std::function<void(const TDocumentChange&)> Changed;
    /// The modified state changed.
    std::function<void(bool modified)> ModifiedChanged;
    /// Whether undo and redo are possible, or their command names, changed.
    std::function<void()> HistoryChanged;
    /// The file name or the new state changed (a save).
    std::function<void()> FileChanged;
    /// A Save As wrote the file under this full name (for the recent-files list).
    std::function<void(const std::string& fileName)> SavedAs;
    /// The file was written (Save or Save As): the document now is what the file holds.
    std::function<void()> Saved;
};

/// An open table and everything saved with it: the one owner of the table, its five texts, list
/// layouts and accumulation settings, its file name and its new and modified states, the undo
/// history, and the rules of saving and closing.
///
/// Every change runs as a transaction: when the command raises, the document is exactly as it
/// was before (rows, notes, rate history, stale flags, settings, texts, modified state) and the
/// exception goes on to the caller; when it succeeds, an undo step keeps what it replaced.
/// Undo and redo swap that back in. The history keeps at most a byte budget: the oldest steps
/// are dropped to stay within it, and a single command larger than the budget empties the
/// history (the window is asked first, through ConfirmUnrecordable).
///
/// Questions (the older-version question, save warnings, the close query, the file name) go
/// through the prompter; the file is written through the table file store.
class TTableDocument
{
public:
    /// 512 MB: room for the undo of one edit of every row of a 10,000-year daily table.
    static constexpr std::size_t kDefaultUndoBudget = std::size_t{512} << 20;

    /// Takes the document read or built. A new table (IsNew) starts modified; a read one clean.
    /// Neither the store nor the prompter is owned; the prompter may be null for a document
    /// that is never saved through the save rules (the command line).
    TTableDocument(TQelDocument document, TTableFileStore& store, TPrompter* prompter);

    // -- State ----------------------------------------------------------------------------------

    [[nodiscard]] const TQelDocument& Document() const { return FDoc; }
    [[nodiscard]] const TQelTable& Table() const { return FDoc.Table; }
    /// The table for the reader of a large file that appends the rows it decodes after the
    /// window opened: no undo step, no change of the modified state, no listener told (the
    /// reader tells the window). Only while no command can run (the window refuses them).
    [[nodiscard]] TQelTable& TableBeingRead() { return FDoc.Table; }
    /// The table's file name: a full path, or for a new table its provisional name.
    [[nodiscard]] const std::string& FileName() const { return FDoc.Table.FileName(); }
    /// The file name with its folder: a provisional name lies in the default table folder.
    [[nodiscard]] std::string FullFileName() const;
    /// Never saved.
    [[nodiscard]] bool IsNew() const { return FDoc.Table.IsNew(); }
    void SetNew(bool value);
    /// Changed since it was read or last saved.
    [[nodiscard]] bool Modified() const { return FStateId != FSavedId; }
    /// Marks the document modified until the next save, whatever undo does (a duplicate).
    void MarkModified();

    /// Where Save As starts and a provisional name lies: the default table folder.
    std::function<std::string()> DefaultFolder;
    /// Asked before a command whose undo step alone exceeds the budget runs: false cancels
    /// the command. Unset: the command runs and the history is emptied.
    std::function<bool(const std::string& command)> ConfirmUnrecordable;

    /// Registers a listener; returns its key for RemoveListener.
    int AddListener(TDocumentListener listener);
    void RemoveListener(int key);

    // -- Commands -------------------------------------------------------------------------------

    /// Runs `action` on the document as one undoable command named `name` (the command's menu
    /// caption without "&" and "..."). `action` returns whether it changed anything; it may
    /// change only what `scope` names. Returns false when nothing changed or the command was
    /// cancelled (ConfirmUnrecordable); raises what `action` raises, with the document as before.
    bool RunCommand(const std::string& name, const TCommandScope& scope,
                    const std::function<bool(TQelDocument&)>& action);

    /// "New Installments": inserts the dialog's instalments and recalculates from the first.
    TRowEditResult NewInstalments(TNewInstalmentModel& model);
    /// "Modify Installments": the dialog's changes to the selected rows; nothing when it
    /// changes nothing.
    std::optional<TRowEditResult> ModifyInstalments(const TModifyInstalmentModel& model,
                                                    const TRowIntervals& selection);
    /// "Delete Installments": removes the selected rows (the question is the window's).
    TRowEditResult DeleteInstalments(const TRowIntervals& selection);
    /// "New Interest Rate": the rate from the dialog's date on.
    TRowEditResult NewIntRate(const TNewIntRateModel& model);
    /// "Bring Balance To": the selected row's balance.
    void BringBalanceTo(const TSetBalanceModel& model);
    /// "Pay Off Early": the first row whose balance reaches the final value `fv` (or passes it)
    /// becomes the last, its amount bringing the balance exactly to `fv`; the rows after it are
    /// deleted. Returns that row. Raises EQelError, nothing changed, when the balance never gets
    /// there.
    std::size_t PayOffEarly(TMoney fv = TMoney());
    /// "Recast from row N": every row after `row` gets the one level amount, in whole cents,
    /// that brings the final balance to `fv` over the rows as they fall; the last row absorbs
    /// the rounding. Returns the level amount. Raises EQelError, nothing changed, when no row
    /// follows `row`.
    TMoney Recast(std::size_t row, TMoney fv = TMoney());
    /// "Properties": the table properties; recalculates from row 1 when the table needs it.
    /// Returns whether the table was recalculated.
    bool EditProperties(const TTableSetupOptionsModel& model);
    /// "Password": false when the password stays the same.
    bool EditPassword(const TPasswordModel& model);
    /// "Installment Note": the note of one row.
    void SetNote(std::size_t row, const std::string& text);
    /// "Short Description": the title as the title field keeps it (what a table file can
    /// hold, in capitals, at most 80 characters); returns it. Typing merges into one step.
    std::string SetShortDesc(const std::string& text);
    /// The title field's rule: Windows-1252 characters only, capitals, at most 80 characters.
    [[nodiscard]] static std::string ShortDescValue(const std::string& text);
    /// "Notes": one of the five texts. Typing into the same text merges into one step.
    void SetText(TNoteText which, const std::string& text);
    /// All five texts at once, as one command named `name` ("Reset All Notes to Default").
    void SetTexts(const std::array<std::string, kNoteTextCount>& texts, const std::string& name);
    /// A list's layout, as the command `name` ("Move Column", "Column Properties", "Restore to
    /// Default").
    void SetLayout(TListKind kind, const TListLayout& layout, const std::string& name);
    /// "Accumulation Periods": the start month and the periods listed.
    void SetCumulSettings(const TCumulSettings& settings);
    /// The table window's normal size, kept with the schedule's layout; not a change of the
    /// document (no undo step, not modified).
    void SetWindowSize(int height, int width);

    // -- Undo and redo --------------------------------------------------------------------------

    [[nodiscard]] bool CanUndo() const { return !FUndo.empty(); }
    [[nodiscard]] bool CanRedo() const { return !FRedo.empty(); }
    /// The name of the command Undo takes back, empty when none.
    [[nodiscard]] std::string UndoName() const;
    /// The name of the command Redo does again, empty when none.
    [[nodiscard]] std::string RedoName() const;
    /// Takes the last command back; what changed (nothing when there is nothing to undo).
    std::optional<TDocumentChange> Undo();
    /// Does the last command taken back again.
    std::optional<TDocumentChange> Redo();
    /// Bytes the history holds.
    [[nodiscard]] std::size_t HistoryBytes() const { return FHistoryBytes; }
    [[nodiscard]] std::size_t UndoBudget() const { return FBudget; }
    /// Sets the budget, dropping the oldest steps that no longer fit.
    void SetUndoBudget(std::size_t bytes);
    /// Number of steps Undo can take back, and Redo do again.
    [[nodiscard]] std::size_t UndoCount() const { return FUndo.size(); }
    [[nodiscard]] std::size_t RedoCount() const { return FRedo.size(); }

    // -- Saving and closing ---------------------------------------------------------------------

    /// Saves under the current name: a new table goes to Save As; a table read from an older
    /// file version asks first (Yes: overwrite, No: Save As, Cancel: nothing). True when the
    /// file was written. Raises when writing fails, with the document unchanged.
    bool Save();
    /// Asks for a file name and writes the table there; the name stays the old one unless the
    /// write succeeded. True when written.
    bool SaveAs();
    /// Whether the document may close: a modified one asks "Save it before closing?" (Yes:
    /// closes only when saved, No: closes, Cancel: stays).
    bool CloseQuery();

private:
    struct TSnapshot
    {
        TTableSnapshot Table;
        std::optional<std::array<std::string, kNoteTextCount>> Texts;
        std::optional<std::array<TListLayout, kListKindCount>> Layouts;
        std::optional<TCumulSettings> CumulSettings;
        [[nodiscard]] std::size_t Bytes() const;
    };
    struct TStep
    {
        std::string Name;
        std::string MergeKey;
        TCommandScope Scope;      ///< what the step keeps
        TDocumentChange Change;   ///< what the command changed
        TSnapshot Saved;          ///< the other state: before (undo) or after (redo) the command
        std::uint64_t Before = 0; ///< the state id before the command
        std::uint64_t After = 0;  ///< the state id after it
    };

    bool Run(const std::string& name, const std::string& mergeKey, const TCommandScope& scope,
             const std::function<bool(TQelDocument&)>& action);
    [[nodiscard]] TCommandScope Clamped(const TCommandScope& scope) const;
    /// The scope a step keeps for a command of this reach.
    [[nodiscard]] TCommandScope Kept(const TCommandScope& reach) const;
    [[nodiscard]] std::size_t SnapshotBytes(const TCommandScope& scope) const;
    [[nodiscard]] TSnapshot TakeSnapshot(const TCommandScope& scope) const;
    void RestoreSnapshot(const TSnapshot& snapshot);
    [[nodiscard]] static TDocumentChange ChangeOf(const TCommandScope& scope);
    /// Moves a step between the stacks, swapping its state in.
    std::optional<TDocumentChange> Swap(std::vector<TStep>& from, std::vector<TStep>& to,
                                        bool undo);
    void ClearRedo();
    void TrimHistory();
    void SetState(std::uint64_t id);
    void SyncTableFlags();
    bool WriteTableFile();
    /// The one place that asks the user.
    TMessageAnswer Ask(const std::string& text, TMessageType type, TMessageButtons buttons);
    template <typename F> void Notify(F&& call);
    /// Tells the listeners what a command, an undo or a redo changed, and that the history moved.
    void NotifyChanged(const TDocumentChange& change);

    TQelDocument FDoc;
    TTableFileStore& FStore;
    TPrompter* FPrompter;
    std::vector<TStep> FUndo; ///< oldest first
    std::vector<TStep> FRedo; ///< the next to redo last
    std::size_t FHistoryBytes = 0;
    std::size_t FBudget = kDefaultUndoBudget;
    std::uint64_t FStateId = 1;
    std::uint64_t FSavedId = 1;
    std::uint64_t FNextId = 2;
    std::map<int, TDocumentListener> FListeners;
    int FNextListener = 1;
};
