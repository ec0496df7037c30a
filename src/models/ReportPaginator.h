#pragma once

#include <cstddef>
#include <vector>

/// A run of equal bands printed one below the other: `Count` bands of `Height` points. Bands
/// come in groups of `GroupSize` that are kept on one page where a group fits on a page, each
/// group followed by `GroupGap` points (the line under it). A group taller than a page is split
/// band by band and takes its gap only at its end.
struct TBandRun
{
    int Kind = 0;          ///< what the run draws; the renderer's tag
    std::size_t Count = 0; ///< bands in the run
    double Height = 0;     ///< height of one band, points
    std::size_t GroupSize = 1;
    double GroupGap = 0;    ///< space after each group, points
    double SpaceBefore = 0; ///< space above the run, points (dropped at the top of a page)
};

/// A section of a report: it starts on a new page, and every one of its pages has room for
/// `BodyHeight` points of bands between its page header and footer.
struct TReportSection
{
    int Kind = 0;
    double BodyHeight = 0;
    std::vector<TBandRun> Runs;
};

/// Where bands of one run land on a page.
struct TPlacement
{
    std::size_t Run = 0;   ///< index into the section's runs
    std::size_t First = 0; ///< first band of the run on this page
    std::size_t Count = 0; ///< bands on this page
    double Top = 0;        ///< top of the first band below the body's top, points
    /// Bands per group as placed: the run's group size, or the whole run once it is split.
    std::size_t GroupSize = 1;
};

/// A page: its section, its number within the section and what it shows.
struct TPageContent
{
    std::size_t Section = 0;
    std::size_t PageInSection = 0;
    std::vector<TPlacement> Placements;
};

/// Page breaks of a report from the heights of its bands, computed by arithmetic over runs of
/// equal bands: building costs one step per run, and finding a page a binary search, however many
/// pages a run fills. A schedule of millions of rows is one run.
class TReportPaginator
{
public:
    explicit TReportPaginator(std::vector<TReportSection> sections);

    /// Pages of all sections; each section has at least one page.
    [[nodiscard]] std::size_t PageCount() const { return FTotalPages; }
    /// The first page (0-based) of a section.
    [[nodiscard]] std::size_t SectionStart(std::size_t section) const
    {
        return FSections[section].FirstPage;
    }
    [[nodiscard]] std::size_t SectionPages(std::size_t section) const
    {
        return FSections[section].Pages;
    }
    [[nodiscard]] const TReportSection& Section(std::size_t section) const
    {
        return FSections[section].Section;
    }
    [[nodiscard]] std::size_t SectionCount() const { return FSections.size(); }
    /// What page `page` (0-based) shows.
    [[nodiscard]] TPageContent Page(std::size_t page) const;

private:
    /// A run as laid out: it starts at (StartPage, StartTop) within its section and fills
    /// `FirstPageUnits` units there, then `UnitsPerPage` on each further page.
    struct TRunLayout
    {
        std::size_t StartPage = 0;
        double StartTop = 0;
        std::size_t EndPage = 0;
        std::size_t Units = 0;    ///< groups, or bands once split
        std::size_t UnitSize = 1; ///< bands per unit
        double UnitHeight = 0;    ///< full unit with its gap
        std::size_t FirstPageUnits = 0;
        std::size_t UnitsPerPage = 1;
        bool Split = false;
    };
    struct TSectionLayout
    {
        TReportSection Section;
        std::vector<TRunLayout> Runs;
        std::size_t FirstPage = 0;
        std::size_t Pages = 1;
    };

    void LayOut(TSectionLayout& layout);

    std::vector<TSectionLayout> FSections;
    std::size_t FTotalPages = 0;
};
