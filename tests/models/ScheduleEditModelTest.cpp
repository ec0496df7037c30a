/*
 * Tests the models behind the dialogs that edit a loan schedule. These cover money field text and
 * parsing, new installments with repetition, changes to selected installments, deletion of a
 * selection, new rate changes, setting a balance, and the balance figures on a date. Most tests
 * build the default loan table, apply a model to it, and then read the changed rows. Apply returns
 * the row from which to recalculate, and the tests call Recalculate themselves where the figures
 * matter.
 */
#include "TestSupport.h"
#include "engine/TableClass.h"
#include "models/BalanceModel.h"
#include "models/EditFieldModel.h"
#include "models/ModifyInstalmentModel.h"
#include "models/NewInstalmentModel.h"
#include "models/NewIntRateModel.h"
#include "models/SetBalanceModel.h"

#include <string>
#include <vector>

namespace {

TQelTable BuiltTable()
{
    TQelTable table;
    table.BuildFromSetup(DefaultLoanSetup());
    return table;
}

/// The dates of the rows of a given amount, in table order.
std::vector<TDate> DatesOfAmount(const TQelTable& table, TMoney amount)
{
    std::vector<TDate> dates;
    // Rows inserted by a test carry a distinctive amount, which picks them out from the built
    // schedule.
    for (const TInstalment& row : table.Rows())
        if (row.Amount == amount)
            dates.push_back(row.Date);
    return dates;
}

} // namespace

TEST(EditFieldModel, MoneyFieldTextAndParsing)
{
    FormatSettingsGuard guard;
    // Negative amounts are shown in parentheses, with thousands separators and two decimals.
    EXPECT_EQ(MoneyFieldText(1234.5L), "1,234.50");
    EXPECT_EQ(MoneyFieldText(-1234.5L), "(1,234.50)");
    EXPECT_EQ(MoneyFieldText(0), "0.00");
    struct Case
    {
        const char* text;
        bool ok;
        long double units;
    };
    // Parentheses or a minus sign mean negative, and empty text parses as 0. Two decimal points,
    // letters, an exponent and the fifteen-digit number are all refused.
    const Case cases[] = {{"1,234.50", true, 1234.5L}, {"(1,234.50)", true, -1234.5L},
                          {"-12", true, -12},          {"", true, 0},
                          {"12.3.4", false, 0},        {"abc", false, 0},
                          {"1e5", false, 0},           {"999999999999999", false, 0}};
    for (const Case& c : cases) {
        // Starting at -1 shows that parsing empty text really writes 0.
        long double units = -1;
        EXPECT_EQ(ParseMoneyField(c.text, units), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(MoneyFromUnits(units), MoneyFromUnits(c.units)) << c.text;
        }
    }
    // Rates are clamped to 0 through 100, and counts to 1 through 100.
    EXPECT_EQ(ClampEditRate(150), 100);
    EXPECT_EQ(ClampEditRate(-1), 0);
    EXPECT_EQ(ClampEditCount(0), 1);
    EXPECT_EQ(ClampEditCount(101), 100);
}

TEST(NewInstalmentModel, UntilDatesAndGeneratedRows)
{
    struct Case
    {
        const char* name;
        TDate date;
        TRepeatUnit every;
        int everyCount;
        bool tickMonthEnd; // tick the box after the preset (when enabled)
        int duration;
        TDurationUnit durationUnit;
        TDate until;
        std::vector<TDate> rows;
    };
    // The until date is the day before the duration runs out. January 31 plus three months is
    // April 30, giving April 29; for occurrences it is the day before the fourth date. The day is
    // kept across short months: February 28 and then March 31.
    const Case cases[] = {
        {"31 Jan monthly for 3 months",
         Ymd(2021, 1, 31),
         TRepeatUnit::Months,
         1,
         false,
         3,
         TDurationUnit::Months,
         Ymd(2021, 4, 29),
         {Ymd(2021, 1, 31), Ymd(2021, 2, 28), Ymd(2021, 3, 31)}},
        {"30 Apr month ends for 3 months",
         Ymd(2021, 4, 30),
         TRepeatUnit::Months,
         1,
         true,
         3,
         TDurationUnit::Months,
         Ymd(2021, 7, 30),
         {Ymd(2021, 4, 30), Ymd(2021, 5, 31), Ymd(2021, 6, 30)}},
        {"30 Apr on the 30th for 3 months",
         Ymd(2021, 4, 30),
         TRepeatUnit::Months,
         1,
         false,
         3,
         TDurationUnit::Months,
         Ymd(2021, 7, 29),
         {Ymd(2021, 4, 30), Ymd(2021, 5, 30), Ymd(2021, 6, 30)}},
        {"15 Jan every 2 weeks, 3 occurrences",
         Ymd(2021, 1, 15),
         TRepeatUnit::Weeks,
         2,
         false,
         3,
         TDurationUnit::Occurrences,
         Ymd(2021, 2, 25),
         {Ymd(2021, 1, 15), Ymd(2021, 1, 29), Ymd(2021, 2, 12)}},
        {"10 Mar every 10 days for 1 month",
         Ymd(2021, 3, 10),
         TRepeatUnit::Days,
         10,
         false,
         1,
         TDurationUnit::Months,
         Ymd(2021, 4, 9),
         {Ymd(2021, 3, 10), Ymd(2021, 3, 20), Ymd(2021, 3, 30), Ymd(2021, 4, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQelTable table = BuiltTable();
        const std::size_t before = table.Count();
        TNewInstalmentModel model;
        // The second value is the amount, which DatesOfAmount looks for; the third is the rate.
        model.Preset(c.date, 50, 10);
        model.SetEveryType(c.every);
        model.SetEveryCount(c.everyCount);
        if (c.tickMonthEnd)
            model.SetMonthEnd(true);
        model.SetDurationType(c.durationUnit);
        model.SetDurationCount(c.duration);
        // Setting a duration ticks Repeat.
        EXPECT_TRUE(model.Repeat());
        EXPECT_EQ(model.UntilDate(), c.until);
        // Apply returns the index of the first inserted row.
        const std::size_t first = model.Apply(table);
        EXPECT_EQ(table.Count(), before + c.rows.size());
        EXPECT_EQ(DatesOfAmount(table, MoneyFromUnits(50)), c.rows);
        EXPECT_EQ(table.GetDate(first), c.rows.front());
    }
}

TEST(NewInstalmentModel, MonthEndBoxFollowsDateAndUnit)
{
    TNewInstalmentModel model;
    // On a 31st the box is ticked but disabled, since every date is already a month end.
    model.Preset(Ymd(2021, 1, 31), 0, 5);
    EXPECT_TRUE(model.MonthEnd());
    EXPECT_FALSE(model.MonthEndEnabled());
    EXPECT_EQ(model.PreferredDay(), 31);

    model.SetDate(Ymd(2021, 3, 15));
    EXPECT_FALSE(model.MonthEnd());
    EXPECT_FALSE(model.MonthEndEnabled());
    EXPECT_EQ(model.PreferredDay(), 15);

    // April 30 is a month end short of the 31st, so the choice becomes available.
    model.SetDate(Ymd(2021, 4, 30));
    EXPECT_TRUE(model.MonthEndEnabled());
    model.SetMonthEnd(true);
    EXPECT_EQ(model.PreferredDay(), 31);
    // Weekly repetition disables and clears the box, and the preferred day falls back to the
    // date's own day, 30.
    model.SetEveryType(TRepeatUnit::Weeks);
    EXPECT_FALSE(model.MonthEndEnabled());
    EXPECT_FALSE(model.MonthEnd());
    EXPECT_EQ(model.PreferredDay(), 30);

    // A box still ticked when the date moves from the 31st to a shorter month's end keeps
    // meaning month ends.
    TNewInstalmentModel moved;
    moved.Preset(Ymd(2021, 1, 31), 0, 5);
    moved.SetDate(Ymd(2021, 4, 30));
    EXPECT_TRUE(moved.MonthEnd());
    EXPECT_TRUE(moved.MonthEndEnabled());
    EXPECT_EQ(moved.PreferredDay(), 31);
}

TEST(NewInstalmentModel, RepeatTickingLimitsAndRefusal)
{
    TNewInstalmentModel model;
    // The rate of 250 is clamped to 100.
    model.Preset(Ymd(2021, 6, 1), 100, 250);
    EXPECT_EQ(model.Rate(), 100);
    EXPECT_FALSE(model.Repeat());
    model.SetUseFor(false);
    EXPECT_FALSE(model.Repeat()); // choosing For or Until does not tick it
    // Choosing Until leaves Repeat alone, but entering an until date ticks it.
    model.SetUntilDate(Ymd(2021, 9, 1));
    EXPECT_TRUE(model.Repeat());
    // An every count of 0 is clamped to 1.
    model.SetEveryCount(0);
    EXPECT_EQ(model.EveryCount(), 1);

    // Repeat off: one row whatever the until date says.
    TQelTable table = BuiltTable();
    const std::size_t before = table.Count();
    model.SetRepeat(false);
    (void)model.Apply(table);
    EXPECT_EQ(table.Count(), before + 1);

    // An until date before the date inserts nothing.
    TQelTable other = BuiltTable();
    TNewInstalmentModel backwards;
    backwards.Preset(Ymd(2021, 6, 1), 100, 10);
    backwards.SetUseFor(false);
    // The until date is a month before the installment date, so no row qualifies.
    backwards.SetUntilDate(Ymd(2021, 5, 1));
    (void)backwards.Apply(other);
    EXPECT_EQ(other.Count(), before);

    TNewInstalmentModel early;
    early.Preset(Ymd(2020, 12, 31), 100, 10);
    // Refused only when the date is before the loan date; the same day passes.
    EXPECT_EQ(early.Validate(Ymd(2021, 1, 1)).value_or(""),
              "Instalment date cannot be prior to loan date");
    EXPECT_FALSE(early.Validate(Ymd(2020, 12, 31)).has_value());
}

TEST(ModifyInstalmentModel, CaptionAndOkEnabling)
{
    TModifyInstalmentModel model;
    // A single selection enables the date and hides the change boxes.
    model.Preset(1, Ymd(2021, 2, 1), 322.67L, 10, Ymd(2021, 1, 1));
    EXPECT_EQ(model.Caption(), "Modify (1 installment selected)");
    EXPECT_TRUE(model.DateEnabled());
    EXPECT_FALSE(model.BoxesVisible());
    EXPECT_FALSE(model.OkEnabled());
    // A change flagged as not the user's leaves OK disabled.
    model.RateChanged(11, false); // not the user's change
    EXPECT_FALSE(model.OkEnabled());
    model.DateChanged(Ymd(2021, 2, 2));
    EXPECT_TRUE(model.OkEnabled());

    // Several rows disable the date and show boxes. A user change ticks its box, and clearing the
    // box disables OK again.
    model.Preset(3, Ymd(2021, 2, 1), 322.67L, 10, Ymd(2021, 1, 1));
    EXPECT_EQ(model.Caption(), "Modify (3 installments selected)");
    EXPECT_FALSE(model.DateEnabled());
    EXPECT_TRUE(model.BoxesVisible());
    EXPECT_FALSE(model.OkEnabled());
    model.RateChanged(12, true);
    EXPECT_TRUE(model.ChangeRate());
    EXPECT_TRUE(model.OkEnabled());
    model.SetChangeRate(false);
    EXPECT_FALSE(model.OkEnabled());
    model.AmountChanged(400);
    EXPECT_TRUE(model.ChangeAmount());
    EXPECT_TRUE(model.OkEnabled());

    model.Preset(1, Ymd(2021, 2, 1), 322.67L, 10, Ymd(2021, 1, 1));
    model.DateChanged(Ymd(2020, 12, 31));
    EXPECT_EQ(model.Validate().value_or(""), "Instalment date cannot be prior to loan date");
}

TEST(ModifyInstalmentModel, WritesTickedValuesAndMovesOneRow)
{
    TQelTable table = BuiltTable();
    TModifyInstalmentModel model;
    // Intervals are inclusive, so rows 2, 3 and 5 are changed and row 4 keeps its figures.
    const TRowIntervals rows = {{2, 3}, {5, 5}};
    model.Preset(3, table.GetDate(2), 322.67L, 10, table.StartDate());
    EXPECT_FALSE(model.Apply(table, rows).has_value()); // nothing ticked: nothing happens
    model.AmountChanged(500);
    model.RateChanged(12, true);
    const auto result = model.Apply(table, rows);
    ASSERT_TRUE(result.has_value());
    // Recalculation starts at the first selected row.
    EXPECT_EQ(result->RecalcFrom, 2u);
    table.Recalculate(result->RecalcFrom);
    for (std::size_t i : {2u, 3u, 5u}) {
        EXPECT_EQ(table.GetAmount(i), MoneyFromUnits(500)) << i;
        EXPECT_EQ(table.GetNominalRate(i), 12) << i;
    }
    EXPECT_EQ(table.GetAmount(4), MoneyFromUnits(322.67L));
    EXPECT_EQ(table.GetNominalRate(4), 10);

    // Row 3 moved past rows 4 and 5 lands after them; recalculation starts at its old place.
    TQelTable moved = BuiltTable();
    const TMoney amount3 = moved.GetAmount(3);
    TModifyInstalmentModel one;
    one.Preset(1, moved.GetDate(3), 322.67L, 10, moved.StartDate());
    // Three days after row 5's date, so the row passes rows 4 and 5.
    one.DateChanged(moved.GetDate(5) + 3);
    const auto move = one.Apply(moved, {{3, 3}});
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->RecalcFrom, 3u);
    ASSERT_TRUE(move->MovedTo.has_value());
    // The row lands at index 5 with the new date and keeps its amount.
    EXPECT_EQ(*move->MovedTo, 5u);
    EXPECT_EQ(moved.GetDate(5), Ymd(2021, 6, 4));
    EXPECT_EQ(moved.GetAmount(5), amount3);
}

TEST(DeleteInstalments, QuestionSelectionShiftAndRemoval)
{
    EXPECT_EQ(DeleteQuestion(1), "Delete selected installment from the table?");
    EXPECT_EQ(DeleteQuestion(2), "Delete 2 selected installments from the table?");

    struct Case
    {
        TRowIntervals rows;
        int at;
        int count;
        TRowIntervals expected;
    };
    // ShiftRows moves the selection for count rows inserted at `at`. Intervals at or after it move
    // by count, and one that straddles it splits: {3,6} at 5 by 2 gives {3,4} and {7,8}. A count
    // of 0 leaves them unchanged.
    const Case cases[] = {{{{1, 2}, {5, 6}}, 4, 3, {{1, 2}, {8, 9}}},
                          {{{3, 6}}, 5, 2, {{3, 4}, {7, 8}}},
                          {{{3, 6}}, 3, 1, {{4, 7}}},
                          {{{3, 6}}, 9, 0, {{3, 6}}}};
    for (const Case& c : cases)
        EXPECT_EQ(ShiftRows(c.rows, c.at, c.count), c.expected) << c.at << " " << c.count;

    TQelTable table = BuiltTable();
    const TDate date6 = table.GetDate(6);
    EXPECT_EQ(DeleteSelectedRows(table, {{2, 3}, {5, 5}}), 2u);
    EXPECT_EQ(table.Count(), 34u);
    // Rows 0, 1, 4 and 6 remain first, so old row 6 is now at index 3.
    EXPECT_EQ(table.GetDate(3), date6);
}

TEST(NewIntRateModel, PresetRangeAndRefusal)
{
    TQelTable table = BuiltTable();
    TNewIntRateModel model;
    // With no record selected (-1), the date is the given day and the rate is the one in effect
    // then. Dates range from the loan start to the day before the last row.
    model.Preset(table, -1, Ymd(2022, 3, 10));
    EXPECT_EQ(model.Date(), Ymd(2022, 3, 10));
    EXPECT_EQ(model.Rate(), 10);
    EXPECT_EQ(model.MinDate(), Ymd(2021, 1, 1));
    EXPECT_EQ(model.MaxDate(), table.GetDate(table.Count() - 1) - 1);

    // A rate change between two rows: a zero-amount row goes in and the rest take the rate.
    model.SetRate(12);
    model.SetDate(Ymd(2022, 3, 10));
    ASSERT_FALSE(model.Validate().has_value());
    const std::size_t before = table.Count();
    // Apply inserts a zero-amount row on the date, and the rows after it take the new rate.
    const std::size_t first = model.Apply(table);
    table.Recalculate(first);
    EXPECT_EQ(table.Count(), before + 1);
    EXPECT_EQ(table.GetDate(first), Ymd(2022, 3, 10));
    EXPECT_EQ(table.GetAmount(first), TMoney());
    EXPECT_EQ(table.GetNominalRate(first + 1), 12);

    // Preset from a selected record, and from today's record.
    model.Preset(table, 1, Ymd(2021, 1, 1));
    EXPECT_EQ(model.Date(), table.IntRates()[1].Date);
    EXPECT_EQ(model.Rate(), 12);
    model.Preset(table, -1, Ymd(2023, 1, 1));
    EXPECT_EQ(model.Rate(), 12);
    model.Preset(table, -1, Ymd(2021, 6, 1));
    EXPECT_EQ(model.Rate(), 10);

    // One day outside either limit is refused.
    for (TDate date : {model.MinDate() - 1, model.MaxDate() + 1}) {
        model.SetDate(date);
        EXPECT_EQ(model.Validate().value_or(""), "Invalid start date entered!");
    }

    // A table of its start row only leaves no date at all.
    TQelTable start;
    start.BuildFromSetup(DefaultLoanSetup());
    (void)start.DeleteInstalments([&] {
        // Lists every row except row 0, so only the start row survives the deletion.
        std::vector<std::size_t> rows;
        for (std::size_t i = 1; i < start.Count(); ++i)
            rows.push_back(i);
        return rows;
    }());
    start.Recalculate(1);
    // With only the start row, the last possible date falls before the loan start, so even the
    // start date is refused.
    model.Preset(start, -1, Ymd(2021, 1, 1));
    for (TDate date : {Ymd(2020, 12, 31), Ymd(2021, 1, 1), Ymd(2021, 6, 1)}) {
        model.SetDate(date);
        EXPECT_EQ(model.Validate().value_or(""), "Invalid start date entered!");
    }
}

TEST(SetBalanceModel, StartRowAndLastRow)
{
    FormatSettingsGuard guard;
    TQelTable table = BuiltTable();
    TSetBalanceModel start(table, 0);
    EXPECT_EQ(start.NumberText(), "0");
    EXPECT_EQ(start.DateText(), "2021-01-01");
    EXPECT_EQ(start.Balance(), 0);
    // Raising the start balance to 12,000 leaves the existing installments short, so over 2,000
    // stays unpaid at the end.
    start.SetBalance(12000);
    start.Apply(table);
    EXPECT_EQ(table.PV(), MoneyFromUnits(12000));
    EXPECT_GT(table.FinalBalance(), MoneyFromUnits(2000));

    const std::size_t last = table.Count() - 1;
    TSetBalanceModel end(table, last);
    // Applied on the last row without entering a balance, the final balance becomes zero and the
    // whole 12,000 is repaid as principal.
    end.Apply(table);
    EXPECT_EQ(table.FinalBalance(), TMoney());
    EXPECT_EQ(table.TotalPrincipal(), MoneyFromUnits(12000));
}

TEST(BalanceModel, ZerosBeforeTheLoanAndRowFiguresOnItsDates)
{
    FormatSettingsGuard guard;
    const TQelTable table = BuiltTable();
    const TBalanceModel model(table);
    const std::array<std::string, 4> zeros = {"0.00", "0.00", "0.00", "0.00"};
    // The four texts are interest, principal and total to date, then the balance; every one is
    // zero before the loan starts.
    EXPECT_EQ(model.Texts(Ymd(2020, 6, 1)), zeros);
    const std::array<std::string, 4> start = {"0.00", "0.00", "0.00", "10,000.00"};
    // On the start date only the loan's opening balance shows.
    EXPECT_EQ(model.Texts(Ymd(2021, 1, 1)), start);
    const std::array<std::string, 4> row3 = {table.IntToDateText(3), table.PrincToDateText(3),
                                             table.TotalToDateText(3), table.BalanceText(3)};
    // On a row's date the texts are that row's figures.
    EXPECT_EQ(model.Texts(table.GetDate(3)), row3);
}
