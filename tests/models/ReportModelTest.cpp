/*
 * Tests the print dialog model and the preview model's helpers. TReportModel holds the section
 * checkboxes, period flags and row range, and derives from them whether anything would print and
 * which controls are enabled. It builds the TReportRequest handed to the report and saves and
 * restores the default checkbox states. TRbPreviewModel's static functions step, parse and
 * range-check zoom values and page numbers.
 */
#include "models/ReportModel.h"
#include "models/RbPreviewModel.h"

#include "TestSupport.h"
#include "engine/TableClass.h"

TEST(ReportModel, NothingToPrint)
{
    struct Case
    {
        const char* Name;
        bool Title, Summary, Accumulations, AnyPeriod, Schedule;
        int From, To;
        bool Nothing;
        bool Charts = false;
    };
    // Title or summary alone always prints. Accumulations need at least one period but print even
    // with a reversed range. The schedule needs From <= To, with one row (3 to 3) enough. Charts
    // ignore the range.
    const std::vector<Case> cases = {
        {"all four unchecked", false, false, false, true, false, 0, 5, true},
        {"accumulations without a period", false, false, true, false, false, 0, 5, true},
        {"schedule with To before From", false, false, false, true, true, 5, 4, true},
        {"title with a reversed schedule", true, false, false, true, true, 5, 4, false},
        {"summary alone", false, true, false, false, false, 0, 5, false},
        {"accumulations with a period", false, false, true, true, false, 5, 4, false},
        {"schedule of one row", false, false, false, false, true, 3, 3, false},
        // The charts show the whole table, whatever the range.
        {"charts alone", false, false, false, false, false, 5, 4, false, true},
    };
    for (const Case& c : cases) {
        TReportModel model;
        model.TitlePage = c.Title;
        model.Summary = c.Summary;
        model.Accumulations = c.Accumulations;
        // Only the last of the five period flags varies; the others stay off.
        model.Periods = {false, false, false, false, c.AnyPeriod};
        model.AmortSched = c.Schedule;
        model.From = c.From;
        model.To = c.To;
        model.Charts = c.Charts;
        EXPECT_EQ(model.NothingToPrint(), c.Nothing) << c.Name;
    }
}

// Each enabled state follows the checkboxes directly: schedule kind with the schedule, periods
// with accumulations, and the range with either one.
TEST(ReportModel, EnablingFollowsTheSections)
{
    TReportModel model;
    for (bool schedule : {false, true})
        for (bool accumulations : {false, true}) {
            model.AmortSched = schedule;
            model.Accumulations = accumulations;
            EXPECT_EQ(model.ScheduleKindEnabled(), schedule);
            EXPECT_EQ(model.PeriodsEnabled(), accumulations);
            EXPECT_EQ(model.RangeEnabled(), schedule || accumulations);
        }
}

TEST(ReportModel, RequestCarriesWhatPrints)
{
    FormatSettingsGuard guard;
    TQelTable table;
    table.BuildFromSetup(SmallLoanSetup());
    TReportModel model;
    // SetRowCount resets the range to the whole table, 0 to Count - 1.
    model.SetRowCount(table.Count());
    EXPECT_EQ(model.From, 0);
    EXPECT_EQ(model.To, int(table.Count()) - 1);
    TCumulSettings settings;
    settings.StartMonth = 6;
    settings.Breaks = {true, false, true, false, false};
    model.SetCumulSettings(settings);
    model.Extended = true;
    const std::array<std::string, 4> notes = {"lender", "borrower", "printable", "disclaimer"};

    // The request points at the table rather than holding its own copy, so the table must outlive
    // the request.
    TReportRequest all = model.Request(table, notes, "/tmp/loan.qel");
    EXPECT_EQ(all.Table, &table);
    // The title, summary, accumulations and schedule are checked by default; Extended was set
    // above.
    EXPECT_TRUE(all.Title && all.Summary && all.Accumulations && all.Schedule && all.Extended);
    EXPECT_EQ(all.CumulSettings, settings);
    EXPECT_EQ(all.Notes, notes);
    EXPECT_EQ(all.FooterFileName, "/tmp/loan.qel");
    // Last carries the range end To.
    EXPECT_EQ(all.Last, table.Count() - 1);
    EXPECT_FALSE(all.Charts); // off unless chosen
    model.Charts = true;
    EXPECT_TRUE(model.Request(table, notes, "").Charts);

    // A reversed range drops the schedule; no period drops the accumulations; the footer
    // name only when asked for.
    model.From = 3;
    model.To = 2;
    model.Periods = {};
    // With the file name and title page both off, the request carries an empty footer name and
    // four empty notes.
    model.PrintFileName = false;
    model.TitlePage = false;
    const TReportRequest some = model.Request(table, notes, "/tmp/loan.qel");
    EXPECT_FALSE(some.Schedule);
    EXPECT_FALSE(some.Accumulations);
    EXPECT_TRUE(some.Summary);
    EXPECT_TRUE(some.FooterFileName.empty());
    EXPECT_EQ(some.Notes, (std::array<std::string, 4>{}));
}

TEST(ReportModel, SavedDefaultAndCaption)
{
    TReportModel changed;
    changed.TitlePage = false;
    changed.Extended = true;
    changed.PrintInColor = false;
    changed.Charts = true;
    changed.FyMonth = 4;
    // SavedValues maps each name in kDefaultKeys to its checkbox state.
    const auto values = changed.SavedValues();
    ASSERT_EQ(values.size(), TReportModel::kDefaultKeys.size());
    EXPECT_FALSE(values.at("TitlePage"));
    EXPECT_TRUE(values.at("Extended"));
    EXPECT_FALSE(values.at("PrintInColor"));

    TReportModel restored;
    restored.RestoreValues(values);
    EXPECT_FALSE(restored.TitlePage);
    EXPECT_TRUE(restored.Extended);
    EXPECT_FALSE(restored.PrintInColor);
    EXPECT_TRUE(restored.Charts);
    // FyMonth is not among the saved names, so the restored model keeps 0.
    EXPECT_EQ(restored.FyMonth, 0); // not part of the default
    // Names it does not know and names it lacks leave the states alone.
    TReportModel partial;
    // "Other" is ignored, and names missing from the map keep their defaults, such as TitlePage
    // on.
    partial.RestoreValues({{"Summary", false}, {"Other", false}});
    EXPECT_FALSE(partial.Summary);
    EXPECT_TRUE(partial.TitlePage);

    EXPECT_EQ(TReportModel::Caption(""), "Print Table");
    EXPECT_EQ(TReportModel::Caption("/home/a/loans/house.qel"), "Print Table [house.qel]");
    EXPECT_EQ(TReportModel::Caption("C:\\loans\\car.qel"), "Print Table [car.qel]");
}

TEST(RbPreviewModel, ZoomSteps)
{
    // Zoom steps by 10 either way from any value without snapping to tens (189 gives 199 and 179).
    // It stops at the limits: 190 in gives 200, 200 stays, 20 out gives 10 and 10 stays.
    const std::vector<std::array<int, 3>> cases = {
        // zoom, zoomed in, zoomed out
        {185, 195, 175}, {189, 199, 179}, {190, 200, 180}, {200, 200, 190},
        {25, 35, 15},    {21, 31, 11},    {20, 30, 10},    {10, 20, 10},
    };
    for (const auto& [zoom, in, out] : cases) {
        EXPECT_EQ(TRbPreviewModel::ZoomIn(zoom), in) << zoom;
        EXPECT_EQ(TRbPreviewModel::ZoomOut(zoom), out) << zoom;
    }
}

TEST(RbPreviewModel, TypedZoomAndPage)
{
    // Spaces and the % sign are ignored, and text with no number falls back to 100. ParseZoom does
    // not clamp: 250 comes back as is and is caught by ZoomInRange, whose limits are 10 and 200
    // inclusive.
    EXPECT_EQ(TRbPreviewModel::ParseZoom(" 50 %"), 50);
    EXPECT_EQ(TRbPreviewModel::ParseZoom("250 %"), 250);
    EXPECT_EQ(TRbPreviewModel::ParseZoom("   %"), 100);
    EXPECT_EQ(TRbPreviewModel::ParseZoom("abc"), 100);
    EXPECT_FALSE(TRbPreviewModel::ZoomInRange(250));
    EXPECT_FALSE(TRbPreviewModel::ZoomInRange(9));
    EXPECT_TRUE(TRbPreviewModel::ZoomInRange(10));
    EXPECT_TRUE(TRbPreviewModel::ZoomInRange(200));

    EXPECT_EQ(TRbPreviewModel::ParsePage("12"), 12);
    // ParsePage returns nothing for empty text or for digits followed by other characters.
    EXPECT_FALSE(TRbPreviewModel::ParsePage(""));
    EXPECT_FALSE(TRbPreviewModel::ParsePage("1x"));
    // ClampPage keeps the page within 1 and the page count.
    EXPECT_EQ(TRbPreviewModel::ClampPage(0, 7), 1);
    EXPECT_EQ(TRbPreviewModel::ClampPage(99999, 7), 7);
    EXPECT_EQ(TRbPreviewModel::ClampPage(3, 7), 3);
}
