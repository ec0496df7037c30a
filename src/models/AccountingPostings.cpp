/*
 * Turns a loan table's rows into balanced split transactions for an accounting export.
 * ScheduledInstalments walks the regular due-date chains to tell scheduled rows from inserted
 * payments. ForEachAccountingTransaction then builds one transaction per exported payment from the
 * accounting options and hands it to the visitor, reusing the same object each time.
 */
#include "models/AccountingPostings.h"

#include "engine/CentRounding.h"
#include "engine/Utilities.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::string Replaced(std::string text, std::string_view placeholder, const std::string& value)
{
    // Searching resumes after the inserted value, so a value that contains the placeholder is not
    // expanded again.
    for (auto pos = text.find(placeholder); pos != std::string::npos;
         pos = text.find(placeholder, pos + value.size()))
        text.replace(pos, placeholder.size(), value);
    return text;
}

// The regular due date after `date` on its chain, stepped as the schedule was built: a date at
// the month's end keeps to the month-end day; each semi-monthly chain steps by whole months.
TDate NextRegularDate(const TQelTable& table, TDate date)
{
    // A day of 28 or later counts as a month end and steps with the table's month-end day (or its
    // second semi-monthly day); an earlier day passes 1.
    const bool monthEnd = DayOfDate(date) >= 28;
    if (table.InstalFreq() == TInstalFreq::SemiMonthly)
        return NextDueDate(TInstalFreq::Monthly, monthEnd ? table.SemiMonthDay2() : 1, date);
    return NextDueDate(table.InstalFreq(), monthEnd ? table.MonthEndDay() : 1, date);
}

} // namespace

std::vector<bool> ScheduledInstalments(const TQelTable& table)
{
    const auto& rows = table.Rows();
    std::vector<bool> scheduled(rows.size(), false);
    if (rows.size() < 2)
        return scheduled;
    // The next regular date of each chain not yet taken by a row.
    std::vector<TDate> heads = {rows[1].Date};
    if (table.InstalFreq() == TInstalFreq::SemiMonthly && rows.size() > 2)
        heads.push_back(rows[2].Date);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const TDate date = rows[i].Date;
        for (TDate& head : heads) {
            while (head < date)
                head = NextRegularDate(table, head);
            // A head that took a row moves past that row's date, so a second row on the same date
            // stays an extra payment. If a monthly chain steps Jan 15, Feb 15, Mar 15, rows on Jan
            // 15, Feb 15, Feb 15 and Mar 15 give true, true, false, true.
            if (head == date && !scheduled[i]) {
                scheduled[i] = true;
                head = NextRegularDate(table, head);
            }
        }
    }
    return scheduled;
}

void ForEachAccountingTransaction(const TExportInput& in,
                                  const std::function<void(const TAccountingTransaction&)>& visit)
{
    if (!in.Accounting)
        throw std::logic_error("an accounting export needs its options");
    // It is static because postings keep its address as the empty payee, so it must outlive every
    // transaction.
    static const std::string kNone;
    const TAccountingOptions& a = *in.Accounting;
    const auto& rows = in.Table->Rows();
    const std::vector<bool> scheduled = ScheduledInstalments(*in.Table);
    TAccountingTransaction t;
    // Row 0 is the loan start, so 361 rows give a count of 360.
    t.Count = rows.empty() ? 0 : rows.size() - 1;
    const std::string description = Replaced(a.Description, "[pmtCnt]", std::to_string(t.Count));
    t.Postings.reserve(5);
    const auto post = [&t](TPostingKind kind, bool toAccount, const std::string& name,
                           const std::string& payee, TMoney amount) {
        // Postings point at the option strings instead of copying them, so the options must
        // outlive the visit.
        t.Postings.push_back(TPosting{kind, toAccount, &name, toAccount ? &kNone : &payee, amount});
        t.Total += amount;
    };
    // The premium goes with the first PMILastPmtNo scheduled instalments: extra payments
    // inserted before its end do not shorten it. Rows come in ascending order.
    std::size_t counted = 0;
    std::size_t scheduledBefore = 0;
    ForEachExportRow(in, [&](std::size_t index) {
        // Row 0 is the loan start, not a payment.
        if (index == 0)
            return;
        // Counts the scheduled rows before this index over the whole table, including rows the
        // export skips. This only works if the indexes ascend.
        for (; counted < index; ++counted)
            scheduledBefore += scheduled[counted] ? 1 : 0;
        const TInstalment& r = rows[index];
        t.Row = index;
        t.Date = r.Date;
        t.Description = Replaced(description, "[pmtNo]", std::to_string(index));
        t.Scheduled = scheduled[index];
        t.Postings.clear();
        t.Total = TMoney();
        // The principal is the rounded payment less the rounded interest, so the two postings
        // always sum to the rounded payment exactly.
        const TMoney interest = RoundMoneyToEvenCent(r.Interest);
        post(TPostingKind::Principal, true, a.PrincipalAccount, kNone,
             RoundMoneyToEvenCent(r.Amount) - interest);
        post(TPostingKind::Interest, false, a.InterestCategory, a.InterestPayee, interest);
        if (a.Mortgage && t.Scheduled) {
            // A negative last payment number acts as zero. With PMILastPmtNo 2, scheduled rows 1,
            // 2 and 3 see 0, 1 and 2 earlier scheduled rows, so only rows 1 and 2 carry PMI.
            if (a.PMIAmount > TMoney() &&
                scheduledBefore < std::size_t(std::max(a.PMILastPmtNo, 0)))
                post(TPostingKind::PMI, false, a.PMICategory, a.PMIPayee,
                     RoundMoneyToEvenCent(a.PMIAmount));
            if (a.Tax.Amount > TMoney())
                post(TPostingKind::Tax, a.Tax.ToAccount, a.Tax.Name, a.Tax.Payee,
                     RoundMoneyToEvenCent(a.Tax.Amount));
            if (a.Insurance.Amount > TMoney())
                post(TPostingKind::Insurance, a.Insurance.ToAccount, a.Insurance.Name,
                     a.Insurance.Payee, RoundMoneyToEvenCent(a.Insurance.Amount));
        }
        visit(t);
    });
}
