/*
 * Lays out a loan table's report (title page, summary with rate history, accumulations and
 * comparison, charts, amortization schedule) for a given paper and paints its pages onto images,
 * printers or PDF files. The constructor opens the pipelines that supply field values, and
 * BuildSections turns each requested part into a section of band runs with heights in points,
 * which TReportPaginator spreads over pages. FRunData holds, per section and run, the record index
 * a run starts from. RenderPage draws one page's header, its placements through DrawRun and its
 * footer with a TPainterContext that maps points to device units. The pipelines are cursors:
 * DrawRun sets a record index, then reads its fields.
 */
#include "print/MainReport.h"

#include "engine/TableClass.h"
#include "engine/Utilities.h"
#include "print/RbPreviewForm.h"
#include "widgets/AppPrompter.h"
#include "widgets/ChartRenderer.h"
#include "widgets/DateEdit.h"
#include "widgets/QtText.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

// 12.7 mm (36 pt) margins. The columns are laid out for Letter paper (540 pt across upright, 720
// pt turned) and stretched or narrowed to the body of the paper printed on.
constexpr double kMargin = 36;
// Letter is 612 by 792 pt, so the body between 36 pt margins is 612 - 72 = 540 pt wide upright and
// 792 - 72 = 720 pt wide turned.
constexpr double kLetterBody = 540;
constexpr double kLetterBodyAcross = 720;

constexpr double kDateLine = 11; // print date and time line
constexpr double kDescLine = 15; // short description, 12 pt bold
constexpr double kTitleDescLine = 20;
constexpr double kHeadingLine = 10; // one line of column headings
constexpr double kFooter = 18;
constexpr double kRegionLine = 12;
constexpr double kRegionLabel = 90; // width of the title page's captions
constexpr double kRow = 11;
constexpr double kGroupGap = 3;
constexpr double kCumulGap = 4;
constexpr double kSummaryLine = 12;
// The boxed title and its gap take 26 pt, then ten summary lines for the ten values of the left
// column, then 4 pt: 26 + 120 + 4 = 150 pt.
constexpr double kSummaryBlock = 26 + 10 * kSummaryLine + 4;
// A 14 pt title, two heading lines and 2 pt: 36 pt, with the rule drawn 1 pt above its bottom.
constexpr double kRateHeading = 14 + 2 * kHeadingLine + 2;
// A 14 pt caption, two heading lines and 4 pt: 38 pt, with the rule 2 pt above its bottom.
constexpr double kCumulHeader = 14 + 2 * kHeadingLine + 4;
constexpr double kEndOfReport = 24;
constexpr double kSummaryColumn = 270;
constexpr double kComparisonBlock = 14 + 14 + kHeadingLine + 4 * kSummaryLine + 4 + 14;

// The kinds of band runs DrawRun switches on; rkTitleRegion takes four consecutive values, one per
// title region, so the kinds after it start four further on.
enum TRunKind
{
    rkTitleDateTime,
    rkTitleDesc,
    rkTitleRegion, // + region 0..3
    rkSummaryBlock = rkTitleRegion + 4,
    rkComparison,
    rkRateHeading,
    rkRateRows,
    rkCumulHeader,
    rkCumulRows,
    rkScheduleRows,
    rkEndOfReport,
    rkChart
};

// One column of a table band: Field is the name handed to a pipeline's FieldValue, and Width is in
// points of the Letter body, multiplied by the page's Columns factor when drawn.
struct TColumn
{
    const char* Field;
    const char* Heading1; ///< upper heading line, empty for a one-line heading
    const char* Heading2;
    double Width;
    Qt::Alignment Align;
};

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// The widths add up to 540 pt, the upright Letter body.
const std::vector<TColumn> kSimpleColumns = {
    {"NBR", "", "NBR", 34, kRight},
    {"Date", "", "DATE", 66, kCentre},
    {"Int", "", "INTEREST", 70, kRight},
    {"Princ", "", "PRINCIPAL", 70, kRight},
    {"Tot", "", "TOTAL", 70, kRight},
    {"IntTD", "INTEREST", "TO DATE", 76, kRight},
    {"PrincTD", "PRINCIPAL", "TO DATE", 76, kRight},
    {"Bal", "", "BALANCE", 78, kRight},
};

// The widths add up to 720 pt, the turned Letter body, which is why the extended schedule prints
// across landscape pages.
const std::vector<TColumn> kExtendedColumns = {
    {"NBR", "", "NBR", 36, kRight},
    {"Date", "", "DATE", 58, kCentre},
    {"Days", "", "DAYS", 30, kRight},
    {"Int", "", "INTEREST", 62, kRight},
    {"Princ", "", "PRINCIPAL", 64, kRight},
    {"Tot", "", "TOTAL", 62, kRight},
    {"IntTD", "INTEREST", "TO DATE", 68, kRight},
    {"PrincTD", "PRINCIPAL", "TO DATE", 72, kRight},
    {"TotTD", "TOTAL", "TO DATE", 72, kRight},
    {"Bal", "", "BALANCE", 72, kRight},
    {"NRate", "NOMINAL", "RATE", 50, kRight},
    {"IntFact", "", "INTEREST FACTOR", 74, kRight},
};

// The widths add up to 540 pt, the full upright body.
const std::vector<TColumn> kCumulColumns = {
    {"Period", "", "PERIOD", 80, kCentre},   {"SDate", "START", "DATE", 80, kCentre},
    {"EDate", "END", "DATE", 80, kCentre},   {"Int", "", "INTEREST", 100, kRight},
    {"Princ", "", "PRINCIPAL", 100, kRight}, {"Tot", "", "TOTAL", 100, kRight},
};

// The widths add up to 270 pt, kSummaryColumn, so two sets of rate columns sit side by side across
// the body.
const std::vector<TColumn> kRateColumns = {
    {"Date", "", "DATE", 90, kCentre},
    {"NRate", "NOMINAL", "RATE", 80, kCentre},
    {"ERate", "EFFECTIVE", "RATE", 100, kCentre},
};

const std::vector<TColumn>& ScheduleColumns(bool extended)
{
    return extended ? kExtendedColumns : kSimpleColumns;
}

double RowFont(bool extended)
{
    // The extended schedule's twelve columns are narrower, so its rows use a smaller font.
    return extended ? 7.5 : 8;
}

QFont BaseFont(double points, bool bold)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    // Without hinting, glyph advances are not snapped to a device's pixels, so widths measured on
    // the 72 dpi image stay close to what the printer sets.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

/// A device of 72 dots per inch: text measured on it comes out in points.
QPaintDevice& MeasureDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 72 dots per inch is 72 / 0.0254, about 2835 dots per metre.
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return image;
}

/// Wraps a text to a width in points: paragraphs at line breaks, words at blanks, a word wider
/// than the line at characters. An empty text gives one empty line.
std::vector<TTextLine> Wrap(const QString& text, double points, bool bold, double width)
{
    const QFontMetricsF metrics(BaseFont(points, bold), &MeasureDevice());
    std::vector<TTextLine> lines;
    QString plain = text;
    // Only line feeds split paragraphs, so a CR LF text would otherwise leave a carriage return at
    // the end of each line.
    plain.remove(QLatin1Char('\r'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        QString line;
        const auto flush = [&](bool last) {
            lines.push_back({line, last});
            line.clear();
        };
        // Skipping empty parts makes runs of blanks collapse into one, and a paragraph of blanks
        // only gives one empty line.
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            // The word does not fit after the current line, so that line is closed first and the
            // word starts a new one.
            if (!line.isEmpty())
                flush(false);
            // A word wider than the line is cut into pieces: the longest prefix that fits, but
            // never less than one character, becomes its own line, and the rest is measured again.
            // A single character wider than the line stays as it is.
            while (metrics.horizontalAdvance(word) > width && word.size() > 1) {
                int n = int(word.size()) - 1;
                while (n > 1 && metrics.horizontalAdvance(word.left(n)) > width)
                    --n;
                line = word.left(n);
                flush(false);
                word = word.mid(n);
            }
            // What is left of the word opens the next line, so further words may still join it.
            line = word;
        }
        // Every paragraph ends with a flush marked last, even an empty one, which is how an empty
        // text gives one empty line and how Justified knows not to stretch it.
        flush(true);
    }
    return lines;
}

} // namespace

/// A painter with the page's origin and scale: positions in points from the page's corner.
struct TrbMainReport::TPainterContext
{
    // Scale is device units per point and Origin the page's corner on the device; every position
    // handed to the methods below is in points from that corner.
    QPainter& Painter;
    double Scale;
    QPointF Origin;
    double Width;  ///< page width, points
    double Height; ///< page height, points
    bool Extended = false;
    double Columns = 1; ///< column widths' factor: the body's width to Letter's

    [[nodiscard]] QRectF Rect(double x, double y, double w, double h) const
    {
        return {Origin.x() + x * Scale, Origin.y() + y * Scale, w * Scale, h * Scale};
    }
    // Qt turns point sizes into pixels with the device's logical dpi, so the size is multiplied by
    // Scale and divided by dpi / 72. On a 600 dpi printer with Scale 600 / 72 the size is
    // unchanged; in a preview drawn at half that scale it halves. Sizes below 0.5 pt are raised to
    // 0.5 so a tiny scale still gives a valid font.
    [[nodiscard]] QFont Font(double points, bool bold) const
    {
        const double dpi = Painter.device() ? Painter.device()->logicalDpiY() : 72;
        return BaseFont(std::max(0.5, points * Scale * 72.0 / dpi), bold);
    }
    /// A text in a box; with `shrink`, a text wider than its box is set smaller to fit it.
    void Text(double x, double y, double w, double h, const QString& text, Qt::Alignment align,
              double points, bool bold = false, bool shrink = false)
    {
        QFont font = Font(points, bold);
        // The font is set smaller by the ratio of box to text: a 10 pt text needing 120 device
        // units in a 100 unit box is drawn at about 8.3 pt.
        if (shrink && !text.isEmpty()) {
            const double needed = QFontMetricsF(font, Painter.device()).horizontalAdvance(text);
            if (needed > w * Scale)
                font = Font(points * w * Scale / needed, bold);
        }
        Painter.setFont(font);
        Painter.drawText(Rect(x, y, w, h), int(align) | Qt::TextSingleLine, text);
    }
    /// A line of a wrapped text stretched to the width, unless it ends its paragraph.
    void Justified(double x, double y, double w, double h, const TTextLine& line, double points)
    {
        const QStringList words = line.Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The last line of a paragraph and a one-word line are left-aligned, as in a justified
        // paragraph.
        if (line.LastOfParagraph || words.size() < 2) {
            Text(x, y, w, h, line.Text, Qt::AlignLeft | Qt::AlignVCenter, points);
            return;
        }
        const QFont font = Font(points, false);
        Painter.setFont(font);
        const QFontMetricsF metrics(font, Painter.device());
        double used = 0;
        for (const QString& word : words)
            used += metrics.horizontalAdvance(word);
        // The room left by the words is shared among the gaps between them: a 300 unit box holding
        // three words 240 units wide gives two gaps of 30. Words wider than the box give a gap of
        // 0, never a negative one.
        const double gap = std::max(0.0, (w * Scale - used) / double(words.size() - 1));
        const QRectF box = Rect(x, y, w, h);
        double left = box.left();
        for (const QString& word : words) {
            const double advance = metrics.horizontalAdvance(word);
            // Each word's box is one point wider than the word so rounding in the device's metrics
            // does not clip its last glyph.
            Painter.drawText(QRectF(left, box.top(), advance + Scale, box.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, word);
            left += advance + gap;
        }
    }
    /// A text shortened in its middle with an ellipsis to fit a width in points.
    [[nodiscard]] QString Elided(const QString& text, double points, double w) const
    {
        return QFontMetricsF(Font(points, false), Painter.device())
            .elidedText(text, Qt::ElideMiddle, std::max(0.0, w * Scale));
    }
    /// The width of a text in points.
    [[nodiscard]] double Advance(const QString& text, double points) const
    {
        // Measured in device units with the device's font, then divided by Scale to come back to
        // points.
        return QFontMetricsF(Font(points, false), Painter.device()).horizontalAdvance(text) / Scale;
    }
    void Line(double x1, double y1, double x2, double y2, double width = 0.5)
    {
        // The pen is at least one device unit wide so thin rules stay visible at small scales.
        Painter.setPen(QPen(Qt::black, std::max(1.0, width * Scale)));
        Painter.drawLine(Rect(x1, y1, 0, 0).topLeft(), Rect(x2, y2, 0, 0).topLeft());
    }
};

// Width becomes the shorter side of the paper, so Short() and Long() do not depend on how the
// paper was given; orientation is chosen page by page.
TrbMainReport::TrbMainReport(TReportRequest request) : FRequest(std::move(request))
{
    TPaper& paper = FRequest.Paper;
    if (paper.Width > paper.Height)
        std::swap(paper.Width, paper.Height);
    // At least four margins across (144 pt) and eight down (288 pt), so the body and header keep
    // positive room.
    if (paper.Width < 4 * kMargin || paper.Height < 8 * kMargin)
        throw std::invalid_argument("The paper is too small for the report");
    if (!FRequest.Table || FRequest.Table->Count() == 0)
        throw std::invalid_argument("The report has no table to print");
    const TQelTable& table = *FRequest.Table;
    // Last is clamped to the table's last row; First is used as given.
    FRequest.Last = std::min(FRequest.Last, table.Count() - 1);
    // The date and time are taken once so every page of the report shows the same moment.
    FPrintDate = Q(DateText(FromQDate(QDate::currentDate())));
    FPrintTime = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    if (FRequest.Schedule) {
        FAmort = std::make_unique<TAmortSchedPipeline>(table, FRequest.First, FRequest.Last);
    }
    if (FRequest.Accumulations) {
        FCumul = std::make_unique<TCumulPipeline>(table, FRequest.First, FRequest.Last,
                                                  FRequest.CumulSettings);
        // The accumulation and rate pipelines are opened here and closed by the destructor.
        FCumul->Open();
    }
    if (FRequest.Charts)
        FCharts = std::make_unique<TChartModel>(table);
    if (FRequest.Summary) {
        FRates = std::make_unique<TInterestRatePipeline>(table);
        FRates->Open();
        for (auto& [caption, value] : SummaryValues(table))
            FSummaryValues.emplace_back(Q(caption), Q(value));
    }
    // Sections are built last, since their run counts come from the pipelines' record counts and
    // the summary values.
    BuildSections();
}

TrbMainReport::~TrbMainReport()
{
    // Only pipelines the request asked for were created, so each is closed only when present.
    if (FCumul)
        FCumul->Close();
    if (FRates)
        FRates->Close();
}

void TrbMainReport::BuildSections()
{
    const TQelTable& table = *FRequest.Table;
    const QString desc = Q(table.ShortDesc());
    // The header's lines fit the upright pages too.
    FShortDescLines = Wrap(desc, 12, true, Short() - 2 * kMargin);
    std::vector<TReportSection> sections;
    // FRunData runs parallel to the sections and their runs: entry [s][r] is the record index run
    // r of section s starts from in its pipeline.
    FRunData.clear();
    const auto add = [&](TReportSection section, std::vector<std::size_t> data) {
        sections.push_back(std::move(section));
        FRunData.push_back(std::move(data));
    };
    if (FRequest.Title) {
        TReportSection title;
        title.Kind = skTitle;
        // The title page has no footer, so its body is the whole page between the margins.
        title.BodyHeight = Long() - 2 * kMargin;
        const double width = Short() - 2 * kMargin;
        FTitleDescLines = Wrap(desc, 16, true, width);
        title.Runs.push_back({rkTitleDateTime, 1, kDateLine, 1, 0, 0});
        title.Runs.push_back({rkTitleDesc, FTitleDescLines.size(), kTitleDescLine, 1, 0, 24});
        const auto regions = TitleRegions(FRequest);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            // Region texts wrap to the width beside the 90 pt caption and its 10 pt gap, where
            // DrawRun sets them.
            FTitleRegionLines[i] = Wrap(Q(regions[i].second), 10, false, width - kRegionLabel - 10);
            title.Runs.push_back(
                {rkTitleRegion + int(i), FTitleRegionLines[i].size(), kRegionLine, 1, 0, 18});
        }
        add(std::move(title), std::vector<std::size_t>(title.Runs.size(), 0));
    }
    // The summary section holds the summary block, the comparison, the rate table and the
    // accumulations, each added only when requested.
    if (FRequest.SummarySection()) {
        TReportSection summary;
        summary.Kind = skSummary;
        std::vector<std::size_t> data;
        const auto run = [&](TBandRun band, std::size_t first = 0) {
            summary.Runs.push_back(band);
            data.push_back(first);
        };
        if (FRequest.Summary)
            run({rkSummaryBlock, 1, kSummaryBlock, 1, 0, 0});
        if (FRequest.Comparison)
            run({rkComparison, 1, kComparisonBlock, 1, 0, FRequest.Summary ? 12.0 : 0.0});
        if (FRequest.Summary) {
            run({rkRateHeading, 1, kRateHeading, 1, 0, 12});
            // Each band shows two rates side by side, records 2k and 2k + 1, so the band count is
            // half the record count.
            run({rkRateRows, FRates->RecordCount() / 2, kRow, 1, 0, 0});
        }
        if (FCumul) {
            run({rkCumulHeader, 1, kCumulHeader, 1, 0, 16});
            // A group breaks on the period kind and keeps its lines together.
            const std::size_t n = FCumul->RecordCount();
            std::size_t start = 0;
            for (std::size_t i = 1; i <= n; ++i)
                if (i == n || FCumul->KindAt(i) != FCumul->KindAt(start)) {
                    const std::size_t count = i - start;
                    run({rkCumulRows, count, kRow, count, kCumulGap, 0}, start);
                    start = i;
                }
        }
        // The closing line goes to the last section printed, here only when no charts or schedule
        // follow.
        if (!FRequest.Schedule && !FRequest.Charts)
            run({rkEndOfReport, 1, kEndOfReport, 1, 0, 12});
        summary.BodyHeight = Long() - 2 * kMargin - kFooter;
        add(std::move(summary), std::move(data));
    }
    if (FRequest.Charts) {
        // Between the summary and the schedule, so the loan is seen before its rows are read.
        // Each chart takes half a page; the room for the closing line is kept on both halves so
        // that the two charts of a page are the same size.
        TReportSection charts;
        charts.Kind = skCharts;
        charts.BodyHeight = Long() - 2 * kMargin - kFooter;
        const double body = charts.BodyHeight - SectionHeaderHeight(skCharts);
        // For a body of 600 pt after the header, each chart gets floor((600 - 24 - 6) / 2) = 285
        // pt.
        const double half = std::floor((body - kEndOfReport - 6) / 2);
        charts.Runs.push_back({rkChart, kChartKinds.size(), half, 1, 0, 0});
        if (!FRequest.Schedule)
            charts.Runs.push_back({rkEndOfReport, 1, kEndOfReport, 1, 0, 6});
        add(std::move(charts), {0, 0});
    }
    if (FRequest.Schedule) {
        TReportSection schedule;
        schedule.Kind = FRequest.Extended ? skExtendedSchedule : skSimpleSchedule;
        // Extended rows are 10 pt, so more of them fit on the shorter landscape page.
        const double rowHeight = FRequest.Extended ? kRow - 1 : kRow;
        schedule.Runs.push_back(
            {rkScheduleRows, FAmort->RecordCount(), rowHeight, 3, kGroupGap, 0});
        schedule.Runs.push_back({rkEndOfReport, 1, kEndOfReport, 1, 0, 6});
        // The extended schedule prints on landscape pages, whose height is the paper's short side.
        const double height = FRequest.Extended ? Short() : Long();
        schedule.BodyHeight = height - 2 * kMargin - kFooter;
        // The schedule run starts from record First, so band j of the run is pipeline record First
        // + j.
        add(std::move(schedule), {FRequest.First, 0});
    }
    // Page headers take their height off the body.
    for (TReportSection& section : sections)
        section.BodyHeight -= SectionHeaderHeight(section.Kind);
    FPages = std::make_unique<TReportPaginator>(std::move(sections));
}

double TrbMainReport::SectionHeaderHeight(int kind) const
{
    switch (kind) {
    case skSummary:
    case skCharts:
        // The print date line, the description lines and 8 pt; for one description line, 11 + 15 +
        // 8 = 34 pt.
        return kDateLine + kDescLine * double(FShortDescLines.size()) + 8;
    case skSimpleSchedule:
    case skExtendedSchedule:
        // Also the schedule title (14), period caption (12), a 6 pt gap, two heading lines and 4
        // pt, as DrawHeader draws them; for one description line, 11 + 15 + 14 + 12 + 6 + 20 + 4 =
        // 82 pt.
        return kDateLine + kDescLine * double(FShortDescLines.size()) + 14 + 12 + 6 +
               2 * kHeadingLine + 4;
    default:
        return 0.0;
    }
}

double TrbMainReport::HeaderHeight(std::size_t section) const
{
    const TReportSection& s = FPages->Section(section);
    const double height = s.Kind == skExtendedSchedule ? Short() : Long();
    const double footer = s.Kind == skTitle ? 0 : kFooter;
    // The header's height is recovered from what BuildSections left as the body: for the title
    // page, whose body is the page less its margins and which has no footer, this gives 0.
    return height - 2 * kMargin - footer - s.BodyHeight;
}

bool TrbMainReport::Landscape(std::size_t page) const
{
    // A page past the end is reported upright, so PageWidth and PageHeight still give the paper's
    // upright size.
    if (page >= PageCount())
        return false;
    return FPages->Section(FPages->Page(page).Section).Kind == skExtendedSchedule;
}

double TrbMainReport::PageWidth(std::size_t page) const
{
    return Landscape(page) ? Long() : Short();
}

double TrbMainReport::PageHeight(std::size_t page) const
{
    return Landscape(page) ? Short() : Long();
}

void TrbMainReport::DrawHeader(TPainterContext& c, const TReportSection& section) const
{
    if (section.Kind == skTitle)
        return;
    // Every page but the title page starts with the print date on the left and time on the right,
    // then the wrapped short description.
    const double width = c.Width - 2 * kMargin;
    double y = kMargin;
    c.Text(kMargin, y, width, kDateLine, FPrintDate, Qt::AlignLeft | Qt::AlignVCenter, 8);
    c.Text(kMargin, y, width, kDateLine, FPrintTime, Qt::AlignRight | Qt::AlignVCenter, 8);
    y += kDateLine;
    for (const TTextLine& line : FShortDescLines) {
        c.Text(kMargin, y, width, kDescLine, line.Text, kCentre, 12, true);
        y += kDescLine;
    }
    if (section.Kind == skSummary || section.Kind == skCharts)
        return;
    // Schedule pages add a title, the period printed and the column headings, matching the heights
    // SectionHeaderHeight counts.
    c.Text(kMargin, y, width, 14, QStringLiteral("AMORTIZATION SCHEDULE"), kCentre, 10, true);
    y += 14;
    c.Text(kMargin, y, width, 12,
           Q(SchedulePeriodCaption(*FRequest.Table, FRequest.First, FRequest.Last)), kCentre, 9);
    y += 12 + 6;
    double x = kMargin;
    for (const TColumn& column : ScheduleColumns(c.Extended)) {
        const Qt::Alignment align = (column.Align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        const double w = column.Width * c.Columns;
        c.Text(x + 2, y, w - 4, kHeadingLine, QLatin1String(column.Heading1), align, 7, true);
        c.Text(x + 2, y + kHeadingLine, w - 4, kHeadingLine, QLatin1String(column.Heading2), align,
               7, true);
        x += w;
    }
    // The rule lies 2 pt below the second heading line, inside the 4 pt SectionHeaderHeight keeps
    // for it.
    c.Line(kMargin, y + 2 * kHeadingLine + 2, c.Width - kMargin, y + 2 * kHeadingLine + 2, 0.75);
}

void TrbMainReport::DrawFooter(TPainterContext& c, std::size_t page, double pageHeight) const
{
    const double width = c.Width - 2 * kMargin;
    // The footer band lies just above the bottom margin, with its rule 3 pt into it and its text
    // below the rule.
    const double y = pageHeight - kMargin - kFooter;
    c.Line(kMargin, y + 3, c.Width - kMargin, y + 3, 0.5);
    const QString number = QStringLiteral("Page %1").arg(qulonglong(page + 1));
    // A long path gives up its middle, never the page number.
    const double room = width - c.Advance(number, 8) - 12;
    c.Text(kMargin, y + 5, room, kFooter - 5, c.Elided(Q(FRequest.FooterFileName), 8, room),
           Qt::AlignLeft | Qt::AlignVCenter, 8);
    c.Text(kMargin, y + 5, width, kFooter - 5, number, Qt::AlignRight | Qt::AlignVCenter, 8);
}

void TrbMainReport::DrawRun(TPainterContext& c, const TReportSection& section,
                            std::size_t sectionIndex, const TPlacement& placement) const
{
    const TBandRun& run = section.Runs[placement.Run];
    // The record index this run starts from, added to the placement's own first band.
    const std::size_t data = FRunData[sectionIndex][placement.Run];
    const double width = c.Width - 2 * kMargin;
    const double bodyTop = kMargin + HeaderHeight(sectionIndex);
    const double top = bodyTop + placement.Top;
    // Top of band j of the placement: groups placed before it add their gaps.
    const auto bandTop = [&](std::size_t j) {
        // With 11 pt rows in groups of three and 3 pt gaps, band 4 starts 4 * 11 + 1 * 3 = 47 pt
        // below the placement's top.
        return top + double(j) * run.Height + double(j / placement.GroupSize) * run.GroupGap;
    };
    // Column headings on two lines, the upper one only for two-line headings.
    const auto headings = [&](double x, double y, const std::vector<TColumn>& columns) {
        for (const TColumn& column : columns) {
            const Qt::Alignment align =
                (column.Align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            const double w = column.Width * c.Columns;
            c.Text(x + 2, y, w - 4, kHeadingLine, QLatin1String(column.Heading1), align, 7, true);
            c.Text(x + 2, y + kHeadingLine, w - 4, kHeadingLine, QLatin1String(column.Heading2),
                   align, 7, true);
            x += w;
        }
    };
    const auto fields = [&](double x, double y, double h, const std::vector<TColumn>& columns,
                            const auto& value, double points) {
        for (const TColumn& column : columns) {
            const double w = column.Width * c.Columns;
            c.Text(x + 2, y, w - 4, h, Q(value(column.Field)), column.Align, points, false, true);
            x += w;
        }
    };
    const auto groupLines = [&](bool above) {
        for (std::size_t j = 0; j < placement.Count; ++j) {
            const std::size_t index = placement.First + j;
            // A group also ends at the run's last record, so a short final group is still ruled
            // off.
            const bool groupEnd = (j + 1) % placement.GroupSize == 0 || index + 1 == run.Count;
            if (groupEnd) {
                const double y = bandTop(j) + run.Height + run.GroupGap / 2;
                c.Line(kMargin, y, c.Width - kMargin, y, 0.5);
            }
            // Lines above each group are drawn only where groupLines is asked for them, which is
            // the extended schedule.
            if (above && j % placement.GroupSize == 0) {
                const double y = bandTop(j) - run.GroupGap / 2;
                c.Line(kMargin, y, c.Width - kMargin, y, 0.5);
            }
        }
    };

    switch (run.Kind) {
    case rkTitleDateTime:
        c.Text(kMargin, top, width, kDateLine, FPrintDate, Qt::AlignLeft | Qt::AlignVCenter, 9);
        c.Text(kMargin, top, width, kDateLine, FPrintTime, Qt::AlignRight | Qt::AlignVCenter, 9);
        return;
    case rkTitleDesc:
        for (std::size_t j = 0; j < placement.Count; ++j)
            c.Text(kMargin, bandTop(j), width, run.Height,
                   FTitleDescLines[placement.First + j].Text, kCentre, 16, true);
        return;
    case rkTitleRegion:
    case rkTitleRegion + 1:
    case rkTitleRegion + 2:
    case rkTitleRegion + 3: {
        const std::size_t region = std::size_t(run.Kind - rkTitleRegion);
        // A region split across pages shows its caption only beside its first line.
        if (placement.First == 0)
            c.Text(kMargin, top, kRegionLabel, run.Height, Q(TitleRegions(FRequest)[region].first),
                   Qt::AlignRight | Qt::AlignVCenter, 10, true);
        const double x = kMargin + kRegionLabel + 10;
        for (std::size_t j = 0; j < placement.Count; ++j)
            c.Justified(x, bandTop(j), width - kRegionLabel - 10, run.Height,
                        FTitleRegionLines[region][placement.First + j], 10);
        return;
    }
    case rkSummaryBlock: {
        const double boxWidth = 160;
        const double boxLeft = kMargin + (width - boxWidth) / 2;
        c.Painter.setPen(QPen(Qt::black, std::max(1.0, 0.75 * c.Scale)));
        c.Painter.setBrush(Qt::NoBrush);
        c.Painter.drawRect(c.Rect(boxLeft, top, boxWidth, 18));
        c.Text(boxLeft, top, boxWidth, 18, QStringLiteral("TABLE SUMMARY"), kCentre, 11, true);
        // The settings on the left, the figures and dates on the right.
        const std::size_t leftCount = 10;
        for (std::size_t i = 0; i < FSummaryValues.size(); ++i) {
            const bool left = i < leftCount;
            const double y = top + 26 + double(left ? i : i - leftCount) * kSummaryLine;
            const double x = kMargin + (left ? 0 : kSummaryColumn * c.Columns + 10);
            const double columnWidth = kSummaryColumn * c.Columns - 10;
            const auto& [caption, value] = FSummaryValues[i];
            // These two captions are set 16 pt in, under the setting they belong to.
            const bool indented =
                caption == QLatin1String("Day 1") || caption == QLatin1String("Day 2");
            c.Text(x + (indented ? 16 : 0), y, columnWidth, kSummaryLine, caption,
                   Qt::AlignLeft | Qt::AlignVCenter, 9);
            c.Text(x, y, columnWidth, kSummaryLine, value, Qt::AlignRight | Qt::AlignVCenter, 9,
                   true);
        }
        return;
    }
    case rkComparison: {
        const TComparisonTexts& t = *FRequest.Comparison;
        c.Text(kMargin, top, width, 14, QStringLiteral("CHANGES AGAINST THE BASELINE"), kCentre, 10,
               true);
        double y = top + 14;
        c.Text(kMargin, y, width, 14, Q(t.Baseline), Qt::AlignLeft | Qt::AlignVCenter, 9);
        y += 14;
        // The caption, then before, now and the difference, right-aligned.
        const double captionWidth = 160;
        // Past the 160 pt caption, the rest of the body is shared equally among the three value
        // columns.
        const double valueWidth = (width - captionWidth) / 3;
        const std::array<const char*, 3> headings = {"BEFORE", "NOW", "DIFFERENCE"};
        for (std::size_t k = 0; k < headings.size(); ++k)
            c.Text(kMargin + captionWidth + double(k) * valueWidth, y, valueWidth - 4, kHeadingLine,
                   QLatin1String(headings[k]), kRight, 7, true);
        y += kHeadingLine;
        for (const TComparisonLine& line : t.Lines) {
            c.Text(kMargin, y, captionWidth, kSummaryLine, Q(line.Caption),
                   Qt::AlignLeft | Qt::AlignVCenter, 9);
            const std::array<const std::string*, 3> values = {&line.Before, &line.Now,
                                                              &line.Difference};
            for (std::size_t k = 0; k < values.size(); ++k)
                c.Text(kMargin + captionWidth + double(k) * valueWidth, y, valueWidth - 4,
                       kSummaryLine, Q(*values[k]), kRight, 9, false, true);
            y += kSummaryLine;
        }
        c.Line(kMargin, y + 2, c.Width - kMargin, y + 2);
        c.Text(kMargin, y + 4, width, 14, Q(t.Savings), Qt::AlignLeft | Qt::AlignVCenter, 9, true);
        return;
    }
    case rkRateHeading:
        c.Text(kMargin, top, width, 14, QStringLiteral("INTEREST RATES"), kCentre, 10, true);
        headings(kMargin, top + 14, kRateColumns);
        headings(kMargin + kSummaryColumn * c.Columns, top + 14, kRateColumns);
        c.Line(kMargin, top + kRateHeading - 1, c.Width - kMargin, top + kRateHeading - 1);
        return;
    case rkRateRows:
        for (std::size_t j = 0; j < placement.Count; ++j)
            for (std::size_t side = 0; side < 2; ++side) {
                // The left side shows even records and the right side odd ones, matching the
                // halved count BuildSections gave this run.
                FRates->SetRecordIndex(2 * (placement.First + j) + side);
                fields(
                    kMargin + double(side) * kSummaryColumn * c.Columns, bandTop(j), run.Height,
                    kRateColumns, [&](const char* f) { return FRates->FieldValue(f); }, 8);
            }
        return;
    case rkCumulHeader:
        c.Text(kMargin, top, width, 14, Q(FCumul->Caption()), kCentre, 10, true);
        headings(kMargin, top + 14, kCumulColumns);
        c.Line(kMargin, top + kCumulHeader - 2, c.Width - kMargin, top + kCumulHeader - 2);
        return;
    case rkCumulRows:
        for (std::size_t j = 0; j < placement.Count; ++j) {
            // The run's data is the first record of its period group, so band j is record start +
            // First + j.
            FCumul->SetRecordIndex(data + placement.First + j);
            fields(
                kMargin, bandTop(j), run.Height, kCumulColumns,
                [&](const char* f) { return FCumul->FieldValue(f); }, 8);
        }
        groupLines(false);
        return;
    case rkScheduleRows: {
        const auto& columns = ScheduleColumns(c.Extended);
        for (std::size_t j = 0; j < placement.Count; ++j) {
            FAmort->SetRecordIndex(data + placement.First + j);
            fields(
                kMargin, bandTop(j), run.Height, columns,
                [&](const char* f) { return FAmort->FieldValue(f); }, RowFont(c.Extended));
        }
        groupLines(c.Extended);
        return;
    }
    case rkEndOfReport:
        c.Text(kMargin, top, width, run.Height, QStringLiteral("E n d   o f   R e p o r t"),
               kCentre, 10, true);
        return;
    case rkChart:
        for (std::size_t j = 0; j < placement.Count; ++j) {
            TChartStyle style;
            style.Font = c.Font(8, false);
            style.Device = c.Painter.device();
            style.Pixel = 0.75 * c.Scale; // a screen pixel is 3/4 of a point
            style.MaxColumns = 2000;
            TChartMarks marks;
            marks.Title = true;
            // The chart's box leaves 6 pt under each chart, so the two charts of a page do not
            // touch.
            const QRectF box = c.Rect(kMargin, bandTop(j), width, run.Height - 6);
            TChartRenderer(*FCharts, kChartKinds[placement.First + j])
                .Draw(c.Painter, box, style, marks);
        }
        return;
    default:
        return;
    }
}

void TrbMainReport::RenderPage(QPainter& painter, std::size_t page, double scale,
                               QPointF origin) const
{
    if (page >= PageCount())
        return;
    const TPageContent content = FPages->Page(page);
    const TReportSection& section = FPages->Section(content.Section);
    // Positional: painter, scale, origin, page width, page height, and whether this is an extended
    // (landscape) page.
    TPainterContext c{painter,          scale,
                      origin,           PageWidth(page),
                      PageHeight(page), section.Kind == skExtendedSchedule};
    // The column widths stretch or narrow to the body: an A4 upright page, 595.3 pt wide, gives
    // (595.3 - 72) / 540, about 0.97.
    c.Columns = (c.Width - 2 * kMargin) / (c.Extended ? kLetterBodyAcross : kLetterBody);
    // The painter's state is saved and restored so pens, brushes and fonts set while drawing do
    // not leak to the caller.
    painter.save();
    painter.setPen(Qt::black);
    DrawHeader(c, section);
    for (const TPlacement& placement : content.Placements)
        DrawRun(c, section, content.Section, placement);
    if (section.Kind != skTitle)
        DrawFooter(c, page, c.Height);
    painter.restore();
}

QImage TrbMainReport::PageImage(std::size_t page, double dpi) const
{
    // The page is painted in points, so the scale is device pixels per point: 2 at 144 dpi.
    const double scale = dpi / 72.0;
    QImage image(int(PageWidth(page) * scale + 0.5), int(PageHeight(page) * scale + 0.5),
                 QImage::Format_RGB32);
    // The image's resolution is set to the same dpi so TPainterContext::Font, which divides by the
    // device's dpi, sets fonts at the size the scale asks for; 144 dpi gives 5669 dots per metre.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    RenderPage(painter, page, scale, QPointF(0, 0));
    return image;
}

QPageSize TrbMainReport::PageSize() const
{
    // The paper is given upright; FuzzyMatch lets Qt recognise a standard size close to it.
    return QPageSize(QSizeF(Short(), Long()), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

bool TrbMainReport::PrintTo(QPrinter& printer, const std::function<bool()>& cancel) const
{
    // The PDF's title and creator.
    printer.setDocName(Q(FRequest.Table->ShortDesc()));
    printer.setCreator(QStringLiteral("Tallyrate"));
    // With the full page, the painter's origin is the paper's corner and the report draws its own
    // margins.
    printer.setFullPage(true);
    printer.setPageSize(PageSize());
    const auto orientation = [&](std::size_t page) {
        return Landscape(page) ? QPageLayout::Landscape : QPageLayout::Portrait;
    };
    // The print dialog's page range, when one was chosen.
    const std::size_t first = printer.fromPage() > 0 ? std::size_t(printer.fromPage() - 1) : 0;
    const std::size_t last = printer.toPage() > 0
                                 ? std::min(std::size_t(printer.toPage()), PageCount()) - 1
                                 : PageCount() - 1;
    // The first page's orientation must be set before the painter begins; later pages set theirs
    // before newPage.
    printer.setPageOrientation(orientation(first));
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened");
    for (std::size_t page = first; page <= last && page < PageCount(); ++page) {
        // Cancelling is checked before each page and aborts the print job, giving false.
        if (cancel && cancel()) {
            printer.abort();
            return false;
        }
        if (page > first) {
            printer.setPageOrientation(orientation(page));
            printer.newPage();
        }
        // The scale follows the printer's resolution, so 600 dpi paints each point as 600 / 72
        // device units.
        RenderPage(painter, page, printer.logicalDpiX() / 72.0, QPointF(0, 0));
    }
    return painter.end();
}

bool TrbMainReport::Print(QWidget* parent, const TPrintDialog& dialog,
                          const std::function<bool()>& cancel) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(PageSize());
    // Margins of 12.7 mm match kMargin, so the dialog shows the margins the report draws.
    printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    if (dialog) {
        if (!dialog(printer, parent))
            return false;
    } else {
        QPrintDialog printDialog(&printer, parent);
        // The page count is capped so it fits the dialog's int range.
        printDialog.setMinMax(1, int(std::min<std::size_t>(PageCount(), 99999)));
        if (printDialog.exec() != QDialog::Accepted)
            return false;
    }
    TBusyCursor busy;
    // The paper chosen in the dialog: the report lays itself out for it.
    const QSizeF chosen = printer.pageLayout().pageSize().size(QPageSize::Point);
    const TPaper paper{chosen.width(), chosen.height()};
    // A report laid out for another paper is rebuilt for the chosen one, since page breaks and
    // column widths depend on it; an empty size keeps the current layout.
    if (paper.Same(FRequest.Paper) || chosen.isEmpty())
        return PrintTo(printer, cancel);
    TReportRequest request = FRequest;
    request.Paper = paper;
    return TrbMainReport(request).PrintTo(printer, cancel);
}

void TrbMainReport::ExportPdf(const std::string& fileName) const
{
    // Written beside the target and renamed over it when complete, as every export is.
    const std::filesystem::path target(fileName);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The temporary file is made in the target's folder, so the rename below stays within one file
    // system.
    QTemporaryFile temporary(QString::fromStdString((folder / ".tallyrate-XXXXXX.pdf").string()));
    if (!temporary.open())
        throw std::runtime_error("Cannot create a file in \"" + folder.string() + "\"");
    // Closed again at once: only its name is needed, as the printer writes the file by name.
    temporary.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporary.fileName());
    if (!PrintTo(printer))
        throw std::runtime_error("Cannot write \"" + fileName + "\"");
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdString(), target, error);
    if (error)
        throw std::runtime_error("Cannot write \"" + fileName + "\": " + error.message());
    // Auto-removal is turned off only after the rename, so a failed export leaves no temporary
    // file behind.
    temporary.setAutoRemove(false);
}

void TrbMainReport::Preview(QWidget* parent, TPrompter& prompter, const TPrintDialog& dialog) const
{
    TfmRbPreview preview(prompter, *this, dialog, parent);
    // The preview opens maximised and runs modally until closed.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
