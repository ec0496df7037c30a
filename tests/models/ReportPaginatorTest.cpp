/*
 * Tests the paginator that lays report sections onto pages. Each section holds a body height and a
 * series of band runs. Bands within a run are kept together in groups, a line may follow each
 * group, and a space may come before the run. The paginator gives each page its placements (run,
 * first band, count, top), plus section numbering. RunPages gathers the placements of one run
 * across every page, for comparing layouts.
 */
#include "models/ReportPaginator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TReportSection Section(double body, std::vector<TBandRun> runs)
{
    // Builds a section from a body height and its runs, leaving every other member at its default.
    TReportSection section;
    section.BodyHeight = body;
    section.Runs = std::move(runs);
    return section;
}

/// Bands of the run on each page, as (first, count) pairs.
std::vector<std::pair<std::size_t, std::size_t>> RunPages(const TReportPaginator& pages,
                                                          std::size_t run)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t p = 0; p < pages.PageCount(); ++p)
        for (const TPlacement& placement : pages.Page(p).Placements)
            if (placement.Run == run)
                out.emplace_back(placement.First, placement.Count);
    return out;
}

} // namespace

TEST(ReportPaginator, GroupsOfThreeStayTogether)
{
    struct Case
    {
        const char* Name;
        double Body;
        std::size_t Rows;
        std::vector<std::pair<std::size_t, std::size_t>> Expected;
    };
    // A group of three 10-point rows with a 3-point line takes 33 points.
    const std::vector<Case> cases = {
        {"two groups a page", 70, 7, {{0, 6}, {6, 1}}},
        {"exactly full pages", 66, 12, {{0, 6}, {6, 6}}},
        {"short last group fits the leftover", 79, 7, {{0, 7}}},
        {"short last group on a later page", 79, 13, {{0, 6}, {6, 7}}},
        {"one group a page", 40, 7, {{0, 3}, {3, 3}, {6, 1}}},
        {"a group taller than the page is split", 25, 3, {{0, 2}, {2, 1}}},
    };
    // Traced: at 70 points two 33-point groups fit (66), so 6 rows go on page one. At 79 the
    // leftover 13 (10 + 3) for a one-row last group still fits after 66. At 25 a group is split 2
    // + 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReportPaginator pages({Section(c.Body, {{1, c.Rows, 10, 3, 3, 0}})});
        EXPECT_EQ(RunPages(pages, 0), c.Expected);
        EXPECT_EQ(pages.PageCount(), c.Expected.size());
    }
}

TEST(ReportPaginator, RunsFollowEachOtherAndMoveOnWhenTheyDoNotFit)
{
    // A 50-point block, then a group of 4 lines that does not fit below it, then a closing band.
    const TReportPaginator pages({Section(
        100,
        {{1, 1, 50, 1, 0, 0}, {2, 4, 10, 4, 4, 8}, {3, 0, 10, 1, 0, 0}, {4, 1, 20, 1, 0, 5}})});
    // After the 50-point block, the four-line group needs its 8-point space plus 44, more than the
    // 50 left, so it moves to a second page.
    ASSERT_EQ(pages.PageCount(), 2u);
    const TPageContent first = pages.Page(0);
    ASSERT_EQ(first.Placements.size(), 1u);
    EXPECT_EQ(first.Placements[0].Run, 0u);
    const TPageContent second = pages.Page(1);
    ASSERT_EQ(second.Placements.size(), 2u);
    // The space before a run is dropped at the top of a page.
    EXPECT_EQ(second.Placements[0].Run, 1u);
    EXPECT_DOUBLE_EQ(second.Placements[0].Top, 0);
    EXPECT_EQ(second.Placements[0].Count, 4u);
    // The third run has zero bands and gets no placement, so the closing band is run 3. It sits 5
    // points below the 44-point group.
    EXPECT_EQ(second.Placements[1].Run, 3u);
    EXPECT_DOUBLE_EQ(second.Placements[1].Top, 44 + 5);
}

TEST(ReportPaginator, SectionsStartOnNewPagesAndNumberOn)
{
    const TReportPaginator pages({Section(100, {{1, 1, 10, 1, 0, 0}}), Section(100, {}),
                                  Section(50, {{2, 11, 10, 1, 0, 0}})});
    // The empty middle section still takes a page. The last section fits 5 ten-point rows in 50
    // points, so 11 rows need 3 pages.
    ASSERT_EQ(pages.PageCount(), 1u + 1u + 3u);
    EXPECT_EQ(pages.SectionStart(1), 1u);
    EXPECT_EQ(pages.SectionStart(2), 2u);
    EXPECT_EQ(pages.SectionPages(2), 3u);
    const TPageContent last = pages.Page(4);
    EXPECT_EQ(last.Section, 2u);
    // PageInSection counts from 0, so the third page of the section is 2.
    EXPECT_EQ(last.PageInSection, 2u);
    ASSERT_EQ(last.Placements.size(), 1u);
    EXPECT_EQ(last.Placements[0].First, 10u);
    EXPECT_EQ(last.Placements[0].Count, 1u);
    // A page past the end comes back with no placements rather than failing.
    EXPECT_TRUE(pages.Page(5).Placements.empty());
}

TEST(ReportPaginator, MillionsOfRowsLayOutByArithmetic)
{
    const std::size_t rows = 3'650'001;
    const auto start = std::chrono::steady_clock::now();
    // The schedule, then the end-of-report band: 15 groups a page (15 * 33 = 495).
    const TReportPaginator pages({Section(500, {{1, rows, 10, 3, 3, 0}, {2, 1, 24, 1, 0, 6}})});
    // 3,650,001 rows make 1,216,667 groups of three. 16 groups would need 528 points, so 15 fit a
    // page, giving 81,112 pages.
    const std::size_t groups = (rows + 2) / 3;
    const std::size_t schedulePages = (groups + 14) / 15;
    // The last page holds two groups (66 points) plus 6 + 24 for the end band, well within 500, so
    // that band needs no extra page.
    EXPECT_EQ(pages.PageCount(), schedulePages);
    // Every page continues where the one before stopped, wherever it is looked at.
    for (std::size_t p : {std::size_t(0), std::size_t(1), std::size_t(40'000), schedulePages - 2}) {
        const TPlacement a = pages.Page(p).Placements.at(0);
        const TPlacement b = pages.Page(p + 1).Placements.at(0);
        EXPECT_EQ(a.First + a.Count, b.First) << p;
        // Each full page carries 15 groups, that is 45 rows.
        EXPECT_EQ(a.Count, 45u);
    }
    const TPageContent last = pages.Page(pages.PageCount() - 1);
    ASSERT_EQ(last.Placements.size(), 2u);
    EXPECT_EQ(last.Placements[0].First + last.Placements[0].Count, rows);
    EXPECT_EQ(last.Placements[1].Run, 1u);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 100);
}
