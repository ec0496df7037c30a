/*
 * Tests the model behind the table-setup options dialog. A table built from the default loan setup
 * is read in through FromTable and Fill, and the setters are driven the way the dialog's controls
 * would drive them. The tests then check the derived ranges and lists, the Changed flag, the
 * Validate message and the result of Apply. The date passed to Fill is the first instalment date,
 * which Validate uses as the limit for the start date.
 */
#include "models/TableSetupOptionsModel.h"
#include "TestSupport.h"

namespace {

// Uses the default loan setup with only the kind of amortization and the compounding replaced, so
// tests differ in just these two stored settings.
TQelTable BuiltTable(TAmortType kind = TAmortType::CustomLoan,
                     TCompoundFreq compound = TCompoundFreq::Monthly)
{
    TTableSetup setup = DefaultLoanSetup();
    setup.AmortType = kind;
    setup.CompoundFreq = compound;
    TQelTable table;
    table.BuildFromSetup(setup);
    return table;
}

// Row 1 is the first instalment, and its date is the limit Validate holds the start date to.
TTableSetupOptionsModel Filled(const TQelTable& table)
{
    TTableSetupOptionsModel model;
    model.Fill(TTableSetupOptionsModel::FromTable(table), table.GetDate(1));
    return model;
}

} // namespace

TEST(TableSetupOptionsModel, SemiMonthlyDays)
{
    // Each case gives a Day 1, the Day 2 bounds that follow from it and the Day 2 proposed: Day 1
    // of 1 gives 14 to 17 and proposes 16, while Day 1 of 16 leaves only 31.
    struct Case
    {
        int day1;
        int min;
        int max;
        int proposed;
    };
    const Case cases[] = {{1, 14, 17, 16}, {10, 23, 26, 25}, {15, 28, 31, 30}, {16, 31, 31, 31}};
    TTableSetupOptionsModel model = Filled(BuiltTable());
    for (const Case& c : cases) {
        model.ClearChanged();
        model.SetSemiMonthDay1(c.day1);
        EXPECT_EQ(model.Day2Min(), c.min) << c.day1;
        EXPECT_EQ(model.Day2Max(), c.max) << c.day1;
        EXPECT_EQ(model.Values().SemiMonthDay2, c.proposed) << c.day1;
        EXPECT_TRUE(model.Changed());
        // A Day 2 outside the range is clamped to the nearer bound rather than refused, checked
        // above the maximum and then below the minimum.
        model.SetSemiMonthDay2(c.max + 5);
        EXPECT_EQ(model.Values().SemiMonthDay2, c.max);
        model.SetSemiMonthDay2(1);
        EXPECT_EQ(model.Values().SemiMonthDay2, c.min);
    }
    // A table with the days 1 and 16 opens with Day 2 ranging over 14 ... 17.
    const TTableSetupOptionsModel fresh = Filled(BuiltTable());
    EXPECT_EQ(fresh.Values().SemiMonthDay1, 1);
    EXPECT_EQ(fresh.Values().SemiMonthDay2, 16);
    EXPECT_EQ(fresh.Day2Min(), 14);
    EXPECT_EQ(fresh.Day2Max(), 17);
    // Filling alone is no edit, so Changed stays false.
    EXPECT_FALSE(fresh.Changed());
    EXPECT_FALSE(fresh.DaysEnabled());
}

TEST(TableSetupOptionsModel, KindsRestrictTheCompounding)
{
    TTableSetupOptionsModel model =
        Filled(BuiltTable(TAmortType::CustomLoan, TCompoundFreq::Quarterly));
    EXPECT_FALSE(model.Compound2Shown());
    // An American mortgage shows the second list and turns the quarterly compounding into the
    // instalment frequency at index 1, while index 0 selects monthly.
    model.SetAmortType(TAmortType::AmericanMortgage);
    EXPECT_TRUE(model.Compound2Shown());
    EXPECT_EQ(model.Values().CompoundFreq, TCompoundFreq::InstalmentFreq);
    EXPECT_EQ(model.Compound2Index(), 1);
    model.SetCompound2Index(0);
    EXPECT_EQ(model.Values().CompoundFreq, TCompoundFreq::Monthly);
    // A Canadian mortgage offers a single semi-annual item and forces the compounding to it.
    model.SetAmortType(TAmortType::CanadianMortgage);
    EXPECT_EQ(model.Compound2Items(), std::vector<std::string>{"Semi-Annual"});
    EXPECT_EQ(model.Values().CompoundFreq, TCompoundFreq::SemiAnnual);
    // A loan kind hides the list again but keeps the compounding the mortgage left behind.
    model.SetAmortType(TAmortType::PersonalLoan);
    EXPECT_FALSE(model.Compound2Shown());
    EXPECT_EQ(model.Values().CompoundFreq, TCompoundFreq::SemiAnnual);

    // An American mortgage keeps monthly compounding.
    TTableSetupOptionsModel monthly = Filled(BuiltTable());
    monthly.SetAmortType(TAmortType::AmericanMortgage);
    EXPECT_EQ(monthly.Values().CompoundFreq, TCompoundFreq::Monthly);

    // Only a real change of a list counts.
    TTableSetupOptionsModel lists = Filled(BuiltTable());
    // Setting a list to the value it already holds leaves Changed false; only Daily, which differs
    // from the stored monthly, sets it.
    lists.SetCompoundFreq(TCompoundFreq::Monthly);
    lists.SetDaysInYr(lists.Values().DaysInYr);
    EXPECT_FALSE(lists.Changed());
    lists.SetCompoundFreq(TCompoundFreq::Daily);
    EXPECT_TRUE(lists.Changed());
}

TEST(TableSetupOptionsModel, StartDateCheck)
{
    TQelTable table = BuiltTable();
    TTableSetupOptionsModel model = Filled(table);
    model.SetStartDate(table.GetDate(1));
    EXPECT_FALSE(model.Validate().has_value());
    model.SetStartDate(table.GetDate(1) + 1);
    EXPECT_EQ(model.Validate().value_or(""),
              "Start date cannot be later than first installment date!");

    // Without instalments there is no first date to keep before.
    TTableSetupOptionsModel empty;
    // With no first instalment date, Validate has no limit, so a start date 400 days past the
    // table's first date passes.
    empty.Fill(TTableSetupOptionsModel::FromTable(table), std::nullopt);
    empty.SetStartDate(table.GetDate(1) + 400);
    EXPECT_FALSE(empty.Validate().has_value());
}

// A negative loan would run the schedule to a negative final balance; the wizard refuses one
// too. Zero is a loan still to be set, and stays allowed.
TEST(TableSetupOptionsModel, NegativePresentValueIsRefused)
{
    TQelTable table = BuiltTable();
    TTableSetupOptionsModel model = Filled(table);
    struct Case
    {
        long double units;
        bool refused;
    };
    // Zero is the boundary: a hundredth below it is refused, while zero and a hundredth above are
    // accepted.
    const Case cases[] = {{-0.01L, true}, {-20000, true}, {0, false}, {0.01L, false}};
    for (const Case& c : cases) {
        model.SetPresentValue(c.units);
        EXPECT_EQ(model.Validate().value_or(""),
                  c.refused ? "Present value cannot be negative!" : "")
            << static_cast<double>(c.units);
    }
    // The amount is checked before the dates, where the field with the fault gets the focus.
    model.SetPresentValue(-1);
    // With both faults present, only the present-value message returns, because the amount is
    // checked first.
    model.SetStartDate(table.GetDate(1) + 1);
    EXPECT_EQ(model.Validate().value_or(""), "Present value cannot be negative!");
}

TEST(TableSetupOptionsModel, WritingBackMarksAndRecalculates)
{
    struct Case
    {
        const char* name;
        void (*change)(TTableSetupOptionsModel&);
        bool modified;
        bool needsRecalc;
    };
    // Each case starts from a fresh personal-loan table. Changing the kind among the loans, or the
    // month-end day alone, only marks the table modified. Interest rounding, the constant factor,
    // a compounding change and the present value also ask for a recalculation.
    const Case cases[] = {
        {"nothing", [](TTableSetupOptionsModel&) {}, false, false},
        {"interest rounding", [](TTableSetupOptionsModel& m) { m.SetIntRounding(false); }, true,
         true},
        {"kind among the loans",
         [](TTableSetupOptionsModel& m) { m.SetAmortType(TAmortType::CarLoan); }, true, false},
        {"month-end day without the constant factor",
         [](TTableSetupOptionsModel& m) { m.SetMonthEndDay(30); }, true, false},
        {"constant factor", [](TTableSetupOptionsModel& m) { m.SetConstantInt(true); }, true, true},
        {"American mortgage from quarterly",
         [](TTableSetupOptionsModel& m) {
             // Starting from quarterly, the American mortgage moves the compounding to the
             // instalment frequency, which differs from the table's stored monthly, hence the
             // recalculation.
             m.SetCompoundFreq(TCompoundFreq::Quarterly);
             m.SetAmortType(TAmortType::AmericanMortgage);
         },
         true, true},
        {"present value", [](TTableSetupOptionsModel& m) { m.SetPresentValue(12000); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQelTable table = BuiltTable(TAmortType::PersonalLoan);
        TTableSetupOptionsModel model = Filled(table);
        c.change(model);
        const auto result = model.Apply(table);
        EXPECT_EQ(result.Modified, c.modified);
        EXPECT_EQ(result.NeedsRecalc, c.needsRecalc);
    }

    TQelTable table = BuiltTable(TAmortType::PersonalLoan);
    TTableSetupOptionsModel model = Filled(table);
    // Apply writes all three settings together: month-end day 30 is stored as an offset of 2, and
    // Day 1 of 10 carries its proposed Day 2 of 25 into the table.
    model.SetConstantInt(true);
    model.SetMonthEndDay(30);
    model.SetSemiMonthDay1(10);
    (void)model.Apply(table);
    EXPECT_EQ(table.MonthEndOffset(), 2);
    EXPECT_EQ(table.SemiMonthDay1(), 10);
    EXPECT_EQ(table.SemiMonthDay2(), 25);

    // A table whose stored compounding breaks its kind's rule is put right by the dialog; the
    // change is a change of the table and marks it modified.
    TQelTable odd = BuiltTable(TAmortType::AmericanMortgage, TCompoundFreq::Quarterly);
    TTableSetupOptionsModel fill = Filled(odd);
    // Filling leaves Changed false even though quarterly breaks the American-mortgage rule, yet
    // Apply still writes the corrected instalment frequency and reports the change.
    EXPECT_FALSE(fill.Changed());
    const auto result = fill.Apply(odd);
    EXPECT_EQ(odd.CompoundFreq(), TCompoundFreq::InstalmentFreq);
    EXPECT_TRUE(result.Modified);
    EXPECT_TRUE(result.NeedsRecalc);
}
