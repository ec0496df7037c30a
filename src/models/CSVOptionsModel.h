#pragma once

#include "models/TableWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

/// The pages of the accounting options wizard, in their order.
enum class TCsvOptionsPage : std::uint8_t
{
    PrincipalInterest,
    PMI,
    Tax,
    Insurance,
    Confirmation
};

/// The fields the wizard may put the focus on.
enum class TCsvOptionsField : std::uint8_t
{
    Loan,
    PayingAccount,
    PrincipalAccount,
    InterestCategory,
    PMIAmount,
    PMILastPmtNo,
    PMICategory,
    TaxAmount,
    TaxName,
    InsAmount,
    InsName,
    Details
};

/// A check that failed: the message shown in an information box and the field to fix.
struct TCsvOptionsRefusal
{
    std::string Message;
    TCsvOptionsField Field;
};

/// The accounting options wizard: a loan needs only its first page (accounts, interest category
/// and payee, payment category, description); a mortgage goes on through the PMI / MIP, property
/// tax and property insurance pages to a confirmation page. The entries live as long as the
/// wizard, so the next export offers them again; every showing starts on the first page.
class TCSVOptionsModel
{
public:
    static constexpr std::size_t kPageCount = 5;

    /// The title of a page ("Principal / Interest", ...).
    [[nodiscard]] static const char* PageTitle(TCsvOptionsPage page);

    /// The entries as typed; `Options()` gives them trimmed.
    TAccountingOptions Entries;

    /// A new showing: starts on the first page and returns the field to focus (the Loan /
    /// Mortgage choice the first time, the paying account afterwards).
    TCsvOptionsField Show();
    /// Loan or mortgage. The description follows the choice's template until the user edits it;
    /// true when the description changed.
    bool SetMortgage(bool mortgage);
    /// The user edited the description: it no longer follows the Loan / Mortgage choice.
    void DescriptionEdited(std::string text);
    [[nodiscard]] bool DescriptionEditedByUser() const { return FDescriptionEdited; }

    /// The check of a page, when it fails.
    [[nodiscard]] std::optional<TCsvOptionsRefusal> Check(TCsvOptionsPage page) const;
    /// Checks the current page and moves to the next one when it passes.
    std::optional<TCsvOptionsRefusal> Next();
    /// Moves to the previous page without a check.
    void Back();
    /// OK: a mortgage closes at once (OK shows only on its last page); a loan when its page
    /// passes its check.
    [[nodiscard]] std::optional<TCsvOptionsRefusal> Ok() const;

    [[nodiscard]] std::optional<TCsvOptionsPage> CurrentPage() const { return FPage; }
    /// The field to focus on the current page.
    [[nodiscard]] TCsvOptionsField PageFocus() const;
    [[nodiscard]] bool BackVisible() const { return FBackVisible; }
    [[nodiscard]] bool NextVisible() const { return FNextVisible; }
    [[nodiscard]] bool OkVisible() const { return FOkVisible; }
    /// A payee goes with a category only.
    [[nodiscard]] bool TaxPayeeEnabled() const { return !Entries.Tax.ToAccount; }
    [[nodiscard]] bool InsPayeeEnabled() const { return !Entries.Insurance.ToAccount; }

    /// The confirmation page: the first page's six entries, trimmed, by their labels.
    [[nodiscard]] std::array<std::pair<const char*, std::string>, 6> Confirmation() const;
    /// The entries for the writer, texts trimmed.
    [[nodiscard]] TAccountingOptions Options() const;

private:
    void Enter(TCsvOptionsPage page);

    std::optional<TCsvOptionsPage> FPage;
    bool FDescriptionEdited = false;
    bool FBackVisible = false;
    bool FNextVisible = false;
    bool FOkVisible = true;
};
