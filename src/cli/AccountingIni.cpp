/*
 * Reads the [Accounting] section of an existing INI file into accounting options, going through
 * the same options model the wizard uses so that the file passes the wizard's own checks. A small
 * reader wraps the file and changes a field only when its key is present, leaving the model's
 * value otherwise. Errors from numbers and choices name the file's path and the key.
 * ReadAccountingIni first sets the kind through SetMortgage, then copies each key into the model's
 * entries, and last checks the pages in order.
 */
#include "cli/AccountingIni.h"

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "models/CSVOptionsModel.h"
#include "persistence/Ini.h"

#include <cctype>
#include <optional>

const char* const kAccountingIniKeys =
    "  [Accounting]\n"
    "  Kind=Loan|Mortgage           PayingAccount=    PrincipalAccount=  InterestCategory=\n"
    "  InterestPayee=               PaymentCategory=  Description=  (\"[pmtNo]\", \"[pmtCnt]\")\n"
    "  PMIAmount=  PMILastPmtNo=    PMICategory=      PMIPayee=\n"
    "  TaxAmount=  TaxKind=Account|Category           TaxName=           TaxPayee=\n"
    "  InsAmount=  InsKind=Account|Category           InsName=           InsPayee=\n"
    "  Currency=USD  (the commodity of the ledger and beancount journals)\n";

namespace {

constexpr const char* kSection = "Accounting";

class TAccountingIniReader
{
public:
    explicit TAccountingIniReader(const std::string& path)
        : FPath(path), FIni(TIniFile::LoadExisting(path))
    {}

    // A present but empty value still overwrites the field, unlike the numeric and choice readers.
    void Text(const char* key, std::string& value) const
    {
        if (auto text = FIni.ReadValue(kSection, key))
            value = *text;
    }
    // An absent or empty key keeps the current amount; for example "12.5" becomes
    // MoneyFromUnits(12.5).
    void Amount(const char* key, TMoney& value) const
    {
        const auto text = FIni.ReadValue(kSection, key);
        if (!text || text->empty())
            return;
        const long double units = ParseNumber(Name(key), *text);
        if (units < 0)
            throw EUsageError(Name(key) + " must not be negative");
        value = MoneyFromUnits(units);
    }
    void Whole(const char* key, int& value) const
    {
        // ParseInteger refuses values outside 0 to 99999999.
        if (const auto text = FIni.ReadValue(kSection, key); text && !text->empty())
            value = static_cast<int>(ParseInteger(Name(key), *text, 0, 99999999));
    }
    // A choice of two words: true for the second.
    void Choice(const char* key, const char* first, const char* second, bool& value) const
    {
        auto text = FIni.ReadValue(kSection, key);
        if (!text || text->empty())
            return;
        // Lowercasing lets "Mortgage" or "MORTGAGE" match the lowercase words passed in, e.g.
        // Kind=Mortgage gives index 1, so true.
        for (char& c : *text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        value = ParseChoice(Name(key), *text, {first, second}) == 1;
    }

private:
    // Prefix for error messages, e.g. "loan.ini: PMIAmount".
    [[nodiscard]] std::string Name(const char* key) const { return FPath + ": " + key; }

    std::string FPath;
    TIniFile FIni;
};

} // namespace

TAccountingOptions ReadAccountingIni(const std::string& path)
{
    const TAccountingIniReader ini(path);
    TCSVOptionsModel model;
    TAccountingOptions& e = model.Entries;
    bool mortgage = false;
    ini.Choice("Kind", "loan", "mortgage", mortgage);
    (void)model.SetMortgage(mortgage);
    ini.Text("PayingAccount", e.PayingAccount);
    ini.Text("PrincipalAccount", e.PrincipalAccount);
    ini.Text("InterestCategory", e.InterestCategory);
    ini.Text("InterestPayee", e.InterestPayee);
    ini.Text("PaymentCategory", e.PaymentCategory);
    // Only a non-empty description goes through DescriptionEdited, so an absent or empty key keeps
    // the model's own description.
    if (std::string description; (ini.Text("Description", description), !description.empty()))
        model.DescriptionEdited(description);
    ini.Amount("PMIAmount", e.PMIAmount);
    ini.Whole("PMILastPmtNo", e.PMILastPmtNo);
    ini.Text("PMICategory", e.PMICategory);
    ini.Text("PMIPayee", e.PMIPayee);
    bool category = false;
    ini.Amount("TaxAmount", e.Tax.Amount);
    ini.Choice("TaxKind", "account", "category", category);
    // An absent TaxKind leaves category false, so the tax goes to an account.
    e.Tax.ToAccount = !category;
    ini.Text("TaxName", e.Tax.Name);
    ini.Text("TaxPayee", e.Tax.Payee);
    // Reset so that an absent InsKind does not inherit TaxKind's answer.
    category = false;
    ini.Amount("InsAmount", e.Insurance.Amount);
    ini.Choice("InsKind", "account", "category", category);
    e.Insurance.ToAccount = !category;
    ini.Text("InsName", e.Insurance.Name);
    ini.Text("InsPayee", e.Insurance.Payee);
    ini.Text("Currency", e.Currency);
    // The wizard's checks: a loan has only its first page.
    const TCsvOptionsPage last =
        mortgage ? TCsvOptionsPage::Insurance : TCsvOptionsPage::PrincipalInterest;
    // The first page that refuses stops the loop, and its message is thrown with the path in
    // front.
    for (int page = 0; page <= static_cast<int>(last); ++page)
        if (const auto refusal = model.Check(static_cast<TCsvOptionsPage>(page)))
            throw TRefusal(path + ": " + refusal->Message);
    return model.Options();
}
