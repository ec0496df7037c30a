#pragma once

#include "models/ChartModel.h"
#include "models/ReportPaginator.h"
#include "models/ReportPipeline.h"

#include <QPageSize>
#include <QPointF>
#include <QString>

#include <array>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;
class TPrompter;

/// Sets a printer up for a print run in place of the print dialog (tests print to a PDF file
/// this way); returns false to cancel. An empty function shows the print dialog.
using TPrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

/// One line of a wrapped text; the last line of a paragraph is not justified.
struct TTextLine
{
    QString Text;
    bool LastOfParagraph = true;
};

/// The printed report of one table: the title page, the summary with the rate history and the
/// accumulations, the charts, and the simple or extended schedule, each section starting on a new
/// page, pages numbered through all sections. The request's paper (Letter unless chosen), 12.7 mm
/// margins; the extended schedule in landscape. Pages are laid out by arithmetic when the report is
/// made and drawn one at a time, so a schedule of millions of rows is ready at once.
class TrbMainReport
{
public:
    /// Kinds of sections and of the runs of bands in them.
    enum TSectionKind
    {
        skTitle,
        skSummary,
        skSimpleSchedule,
        skExtendedSchedule,
        skCharts
    };

    /// Opens the pipelines the chosen sections need and lays the pages out. The table must
    /// outlive the report.
    explicit TrbMainReport(TReportRequest request);
    ~TrbMainReport();
    TrbMainReport(const TrbMainReport&) = delete;
    TrbMainReport& operator=(const TrbMainReport&) = delete;

    [[nodiscard]] const TReportRequest& Request() const { return FRequest; }
    [[nodiscard]] std::size_t PageCount() const { return FPages->PageCount(); }
    [[nodiscard]] const TReportPaginator& Pages() const { return *FPages; }
    /// Whether page `page` (0-based) is printed across (the extended schedule).
    [[nodiscard]] bool Landscape(std::size_t page) const;
    /// Width and height of page `page` in points (1/72 inch).
    [[nodiscard]] double PageWidth(std::size_t page) const;
    [[nodiscard]] double PageHeight(std::size_t page) const;

    /// Draws page `page` with its top left corner at `origin` (device pixels), `scale` device
    /// pixels to a point. The painter's device decides the font resolution.
    void RenderPage(QPainter& painter, std::size_t page, double scale, QPointF origin) const;
    /// The page as a picture at `dpi` dots per inch.
    [[nodiscard]] QImage PageImage(std::size_t page, double dpi) const;

    /// Prints every page on a printer set up by the caller (a printer or a PDF file). `cancel`
    /// is asked between pages; returns false when it stopped the job.
    bool PrintTo(QPrinter& printer, const std::function<bool()>& cancel = {}) const;
    /// Asks for a printer with `dialog` (empty: the print dialog) and prints to it; false when
    /// the dialog was cancelled or `cancel` stopped the job.
    bool Print(QWidget* parent, const TPrintDialog& dialog,
               const std::function<bool()>& cancel = {}) const;
    /// Writes the report's pages as a PDF file, on the request's paper, titled with the table's
    /// short description; the file is replaced whole or not at all.
    void ExportPdf(const std::string& fileName) const;
    /// Shows the report in the print preview window (modal); its Print button asks for the
    /// printer with `dialog` and reports errors through `prompter`.
    void Preview(QWidget* parent, TPrompter& prompter, const TPrintDialog& dialog) const;

private:
    struct TPainterContext;

    [[nodiscard]] QPageSize PageSize() const;
    [[nodiscard]] double Short() const { return FRequest.Paper.Width; }
    [[nodiscard]] double Long() const { return FRequest.Paper.Height; }

    void BuildSections();
    [[nodiscard]] double HeaderHeight(std::size_t section) const;
    /// Height of the page header of a section of kind `kind`, points.
    [[nodiscard]] double SectionHeaderHeight(int kind) const;
    void DrawHeader(TPainterContext& c, const TReportSection& section) const;
    void DrawFooter(TPainterContext& c, std::size_t page, double pageHeight) const;
    void DrawRun(TPainterContext& c, const TReportSection& section, std::size_t sectionIndex,
                 const TPlacement& placement) const;

    TReportRequest FRequest;
    std::unique_ptr<TAmortSchedPipeline> FAmort;
    std::unique_ptr<TCumulPipeline> FCumul;
    std::unique_ptr<TInterestRatePipeline> FRates;
    /// The charts' model; its reduced columns are kept between pages drawn.
    std::unique_ptr<TChartModel> FCharts;
    std::unique_ptr<TReportPaginator> FPages;
    /// Per section and run, the first data record the run shows.
    std::vector<std::vector<std::size_t>> FRunData;
    std::vector<TTextLine> FShortDescLines;
    std::vector<TTextLine> FTitleDescLines;
    std::array<std::vector<TTextLine>, 4> FTitleRegionLines;
    QString FPrintDate;
    QString FPrintTime;
    mutable std::vector<std::pair<QString, QString>> FSummaryValues;
};
