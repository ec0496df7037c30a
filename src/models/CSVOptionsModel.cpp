/*
 * Drives the accounting options wizard: which page shows, which buttons are visible, which field
 * takes the focus and whether a page's entries pass. Show restarts on the first page. Next checks
 * the current page before Enter moves on and sets the buttons for the new page, while Back moves
 * without a check. SetMortgage decides between the one-page loan path and the five-page mortgage
 * path, and Options hands the writer the entries with their texts trimmed.
 */
#include "models/CSVOptionsModel.h"

namespace {

std::string Trimmed(const std::string& text)
{
    // Only spaces and tabs are stripped; an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Blank(const std::string& text)
{
    return Trimmed(text).empty();
}

std::string KindName(const TAccountingCharge& charge)
{
    // Names the field in the refusal messages as an account or a category, following the charge's
    // kind.
    return charge.ToAccount ? "account" : "category";
}

} // namespace

const char* TCSVOptionsModel::PageTitle(TCsvOptionsPage page)
{
    static constexpr std::array<const char*, kPageCount> titles = {
        "Principal / Interest", "PMI / MIP", "Property Tax", "Property Insurance",
        "Details Confirmation"};
    // The titles follow the enum's order; at throws std::out_of_range for a value outside the five
    // pages.
    return titles.at(std::size_t(page));
}

TCsvOptionsField TCSVOptionsModel::Show()
{
    const bool first = !FPage;
    // A showing that ended on the first page leaves the buttons as SetMortgage last set them.
    if (FPage && *FPage != TCsvOptionsPage::PrincipalInterest) {
        // An earlier showing ended on a later page (only a mortgage gets there).
        FBackVisible = false;
        FNextVisible = true;
        FOkVisible = false;
    }
    FPage = TCsvOptionsPage::PrincipalInterest;
    // The first showing has no page yet, so the focus goes to the Loan / Mortgage choice.
    return first ? TCsvOptionsField::Loan : TCsvOptionsField::PayingAccount;
}

bool TCSVOptionsModel::SetMortgage(bool mortgage)
{
    Entries.Mortgage = mortgage;
    // A mortgage goes on with Next; a loan closes with OK from its only page.
    FNextVisible = mortgage;
    FOkVisible = !mortgage;
    if (FDescriptionEdited)
        return false;
    const std::string text =
        mortgage ? TAccountingOptions::kMortgageDescription : TAccountingOptions::kLoanDescription;
    // Returns true only when the description text actually changes.
    if (text == Entries.Description)
        return false;
    Entries.Description = text;
    return true;
}

void TCSVOptionsModel::DescriptionEdited(std::string text)
{
    Entries.Description = std::move(text);
    FDescriptionEdited = true;
}

std::optional<TCsvOptionsRefusal> TCSVOptionsModel::Check(TCsvOptionsPage page) const
{
    const TAccountingOptions& e = Entries;
    switch (page) {
    case TCsvOptionsPage::PrincipalInterest:
        if (Blank(e.PayingAccount))
            return TCsvOptionsRefusal{"Missing paying account name!",
                                      TCsvOptionsField::PayingAccount};
        if (Blank(e.PrincipalAccount))
            return TCsvOptionsRefusal{"Missing principal account name!",
                                      TCsvOptionsField::PrincipalAccount};
        if (Blank(e.InterestCategory))
            return TCsvOptionsRefusal{"Missing interest category name!",
                                      TCsvOptionsField::InterestCategory};
        break;
    case TCsvOptionsPage::PMI:
        // Without a positive amount the PMI page needs nothing. With one, a last payment number of
        // 0 is refused before the category is checked.
        if (e.PMIAmount <= TMoney())
            break;
        if (e.PMILastPmtNo == 0)
            return TCsvOptionsRefusal{"Last payment number is missing!",
                                      TCsvOptionsField::PMILastPmtNo};
        if (Blank(e.PMICategory))
            return TCsvOptionsRefusal{"Missing category name!", TCsvOptionsField::PMICategory};
        break;
    case TCsvOptionsPage::Tax:
        if (e.Tax.Amount > TMoney() && Blank(e.Tax.Name))
            return TCsvOptionsRefusal{"Missing " + KindName(e.Tax) + " name.",
                                      TCsvOptionsField::TaxName};
        break;
    case TCsvOptionsPage::Insurance:
        if (e.Insurance.Amount > TMoney() && Blank(e.Insurance.Name))
            return TCsvOptionsRefusal{"Missing " + KindName(e.Insurance) + " name!",
                                      TCsvOptionsField::InsName};
        break;
    case TCsvOptionsPage::Confirmation:
        break;
    }
    return std::nullopt;
}

std::optional<TCsvOptionsRefusal> TCSVOptionsModel::Next()
{
    // Does nothing before the first Show or on the last page.
    if (!FPage || *FPage == TCsvOptionsPage::Confirmation)
        return std::nullopt;
    // A failing check keeps the current page and returns the refusal.
    if (auto refusal = Check(*FPage))
        return refusal;
    Enter(TCsvOptionsPage(int(*FPage) + 1));
    return std::nullopt;
}

void TCSVOptionsModel::Back()
{
    if (FPage && *FPage != TCsvOptionsPage::PrincipalInterest)
        Enter(TCsvOptionsPage(int(*FPage) - 1));
}

std::optional<TCsvOptionsRefusal> TCSVOptionsModel::Ok() const
{
    // A mortgage sees OK only on the confirmation page, which it reaches through every page's
    // check, so nothing is checked again.
    if (Entries.Mortgage)
        return std::nullopt;
    return Check(TCsvOptionsPage::PrincipalInterest);
}

void TCSVOptionsModel::Enter(TCsvOptionsPage page)
{
    switch (page) {
    case TCsvOptionsPage::PrincipalInterest:
        FBackVisible = false;
        break;
    case TCsvOptionsPage::PMI:
        FBackVisible = true;
        break;
    case TCsvOptionsPage::Tax:
        // Tax is entered only from PMI or from Insurance, and both leave Back and Next shown and
        // OK hidden.
        break;
    case TCsvOptionsPage::Insurance:
        // This page is also reached by going back from Confirmation, so Next must be shown again
        // and OK hidden.
        FNextVisible = true;
        FOkVisible = false;
        break;
    case TCsvOptionsPage::Confirmation:
        FOkVisible = true;
        FNextVisible = false;
        break;
    }
    FPage = page;
}

TCsvOptionsField TCSVOptionsModel::PageFocus() const
{
    // Before any showing, the focus goes to the first page's field.
    switch (FPage.value_or(TCsvOptionsPage::PrincipalInterest)) {
    case TCsvOptionsPage::PrincipalInterest:
        return TCsvOptionsField::PayingAccount;
    case TCsvOptionsPage::PMI:
        return TCsvOptionsField::PMIAmount;
    case TCsvOptionsPage::Tax:
        return TCsvOptionsField::TaxAmount;
    case TCsvOptionsPage::Insurance:
        return TCsvOptionsField::InsAmount;
    case TCsvOptionsPage::Confirmation:
        break;
    }
    return TCsvOptionsField::Details;
}

std::array<std::pair<const char*, std::string>, 6> TCSVOptionsModel::Confirmation() const
{
    const TAccountingOptions& e = Entries;
    return {{{"Paying account", Trimmed(e.PayingAccount)},
             {"Principal account", Trimmed(e.PrincipalAccount)},
             {"Interest category", Trimmed(e.InterestCategory)},
             {"Interest payee", Trimmed(e.InterestPayee)},
             {"Payment category", Trimmed(e.PaymentCategory)},
             {"Description", Trimmed(e.Description)}}};
}

TAccountingOptions TCSVOptionsModel::Options() const
{
    // Amounts, flags and the last payment number are copied as typed; only the twelve texts are
    // trimmed.
    TAccountingOptions o = Entries;
    for (std::string* text :
         {&o.PayingAccount, &o.PrincipalAccount, &o.InterestCategory, &o.InterestPayee,
          &o.PaymentCategory, &o.Description, &o.PMICategory, &o.PMIPayee, &o.Tax.Name,
          &o.Tax.Payee, &o.Insurance.Name, &o.Insurance.Payee})
        *text = Trimmed(*text);
    return o;
}
