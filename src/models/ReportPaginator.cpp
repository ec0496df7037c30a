/*
 * Computes page breaks by walking each section's runs of equal bands with a page-and-top cursor,
 * recording for each run where it starts, how many units fill its first page and each later page,
 * and where it ends. The constructor lays sections out back to back, each starting on a fresh
 * page. Page then finds a section by binary search on FirstPage and rebuilds that page's
 * placements from the stored counts, without walking earlier pages.
 */
#include "models/ReportPaginator.h"

#include <algorithm>
#include <cmath>

namespace {

/// Rounding slack: heights are sums of fractions of points.
constexpr double kSlack = 1e-6;

std::size_t Floor(double value)
{
    // The slack lets 2.9999999 count as 3 whole units; zero or negative room fits none.
    return value <= 0 ? 0 : std::size_t(std::floor(value + kSlack));
}

} // namespace

TReportPaginator::TReportPaginator(std::vector<TReportSection> sections)
{
    FSections.reserve(sections.size());
    for (auto& section : sections) {
        TSectionLayout layout;
        layout.Section = std::move(section);
        // FTotalPages holds the pages of the sections already laid out, so each section begins on
        // a fresh page.
        layout.FirstPage = FTotalPages;
        LayOut(layout);
        FTotalPages += layout.Pages;
        FSections.push_back(std::move(layout));
    }
}

void TReportPaginator::LayOut(TSectionLayout& layout)
{
    const double body = layout.Section.BodyHeight;
    std::size_t page = 0;
    double top = 0;
    for (const TBandRun& run : layout.Section.Runs) {
        TRunLayout out;
        // An empty run takes no space: it is recorded at the cursor with no units, and Page skips
        // it.
        if (run.Count == 0) {
            out.StartPage = out.EndPage = page;
            out.StartTop = top;
            layout.Runs.push_back(out);
            continue;
        }
        // Space above a run is added only mid-page, never at a page's top.
        if (top > 0)
            top += run.SpaceBefore;
        // A GroupSize of 0 makes the whole run one group.
        const std::size_t group =
            std::min(run.GroupSize == 0 ? run.Count : run.GroupSize, run.Count);
        double lastHeight = 0;
        if (double(group) * run.Height + run.GroupGap > body + kSlack) {
            // A group that no page can hold is split band by band; its line follows its end.
            out.Split = true;
            out.UnitSize = 1;
            out.Units = run.Count;
            out.UnitHeight = run.Height;
            lastHeight = run.Height + run.GroupGap;
        } else {
            out.UnitSize = group;
            out.Units = (run.Count + group - 1) / group;
            out.UnitHeight = double(group) * run.Height + run.GroupGap;
            // The last group may be short: 10 bands in groups of 3 give 4 units, the last of 1
            // band.
            const std::size_t lastBands = run.Count - (out.Units - 1) * group;
            lastHeight = double(lastBands) * run.Height + run.GroupGap;
        }
        // How many of the remaining units fit in `room`; the last unit may be a short group.
        const auto fit = [&](double room, std::size_t remaining) {
            const std::size_t whole = Floor(room / out.UnitHeight);
            if (whole >= remaining)
                return remaining;
            if (whole + 1 == remaining &&
                double(whole) * out.UnitHeight + lastHeight <= room + kSlack)
                return remaining;
            return whole;
        };
        std::size_t first = fit(body - top, out.Units);
        // Nothing fits under the earlier runs, so the run moves to the next page and tries again
        // from its top.
        if (first == 0 && top > 0) {
            ++page;
            top = 0;
            first = fit(body, out.Units);
        }
        if (first == 0)
            first = 1; // a band taller than a page goes alone and is cut at the page's foot
        out.StartPage = page;
        out.StartTop = top;
        out.FirstPageUnits = first;
        // At least one unit per page, so the division for later pages never divides by zero.
        out.UnitsPerPage = std::max<std::size_t>(1, Floor(body / out.UnitHeight));
        const std::size_t rest = out.Units - first;
        if (rest == 0) {
            out.EndPage = page;
            top += double(first - 1) * out.UnitHeight + lastHeight;
        } else {
            const std::size_t per = out.UnitsPerPage;
            std::size_t pagesAfter = (rest + per - 1) / per;
            // A short last group may still fit on a page that holds `per` full ones.
            if (rest > 1 && rest % per == 1 &&
                double(per) * out.UnitHeight + lastHeight <= body + kSlack)
                pagesAfter = (rest - 1) / per;
            const std::size_t onLast = rest - (pagesAfter - 1) * per;
            out.EndPage = page + pagesAfter;
            page = out.EndPage;
            top = double(onLast - 1) * out.UnitHeight + lastHeight;
        }
        layout.Runs.push_back(out);
    }
    // page is 0-based, so a section always gets at least one page.
    layout.Pages = page + 1;
}

TPageContent TReportPaginator::Page(std::size_t page) const
{
    TPageContent content;
    if (page >= FTotalPages)
        return content;
    // FirstPage rises strictly because every section has a page, so the section just before
    // upper_bound is the last one starting at or before page.
    const auto section = std::upper_bound(FSections.begin(), FSections.end(), page,
                                          [](std::size_t p, const TSectionLayout& layout) {
                                              return p < layout.FirstPage;
                                          }) -
                         1;
    content.Section = std::size_t(section - FSections.begin());
    const std::size_t rel = page - section->FirstPage;
    content.PageInSection = rel;
    const auto& runs = section->Runs;
    // Runs end on pages in order, so the first run still running on `rel` is found by search.
    auto it =
        std::lower_bound(runs.begin(), runs.end(), rel,
                         [](const TRunLayout& run, std::size_t p) { return run.EndPage < p; });
    for (; it != runs.end() && it->StartPage <= rel; ++it) {
        if (it->Units == 0)
            continue;
        const std::size_t index = std::size_t(it - runs.begin());
        const TBandRun& run = section->Section.Runs[index];
        std::size_t firstUnit = 0;
        std::size_t units = 0;
        double top = 0;
        if (rel == it->StartPage) {
            units = it->FirstPageUnits;
            top = it->StartTop;
        } else {
            // On later pages the units continue past the first page's share; with 2 on start page
            // 1 and 5 per page, page 3 starts at unit 7.
            firstUnit = it->FirstPageUnits + (rel - it->StartPage - 1) * it->UnitsPerPage;
            units = it->UnitsPerPage;
        }
        if (rel == it->EndPage || firstUnit + units > it->Units)
            units = it->Units - firstUnit;
        TPlacement placement;
        placement.Run = index;
        placement.First = firstUnit * it->UnitSize;
        // The min trims the short last group to the bands that exist.
        placement.Count = std::min(units * it->UnitSize, run.Count - placement.First);
        placement.Top = top;
        // A split run is reported as one group, so its gap comes only after its last band.
        placement.GroupSize = it->Split ? run.Count : it->UnitSize;
        content.Placements.push_back(placement);
    }
    return content;
}
