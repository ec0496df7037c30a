#pragma once

#include "print/MainReport.h"

#include <QAbstractScrollArea>
#include <QDialog>

class QLineEdit;
class QStatusBar;
class QToolButton;

/// The page viewer of the print preview: one page at a time at a zoom, drawn when it shows, so
/// a report of any length opens at once.
class TReportViewer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class TZoomMode
    {
        WholePage,
        PageWidth,
        Percentage ///< 100 % is a percentage too
    };

    explicit TReportViewer(QWidget* parent = nullptr);
    void SetReport(const TrbMainReport* report);

    [[nodiscard]] std::size_t PageCount() const;
    /// The current page, 1-based.
    [[nodiscard]] std::size_t AbsolutePageNo() const { return FPage + 1; }
    /// Goes to page `page` (1-based), brought into the report's pages.
    void GotoPage(std::size_t page);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(FPage == 0 ? 1 : FPage); }
    void NextPage() { GotoPage(FPage + 2); }
    void LastPage() { GotoPage(PageCount()); }

    void SetZoomMode(TZoomMode mode);
    void SetZoomPercentage(int percent);
    [[nodiscard]] TZoomMode ZoomMode() const { return FMode; }
    /// The zoom in effect, percent of the page's real size.
    [[nodiscard]] int ZoomPercentage() const;
    [[nodiscard]] QString StatusText() const;

    /// Scrolls by the visible height or width; negative values scroll up or left.
    void ScrollPages(int vertical, int horizontal);

signals:
    void PageChanged();
    void StatusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Device pixels per point at the zoom in effect.
    [[nodiscard]] double Scale() const;
    [[nodiscard]] double ExactZoom() const;
    void UpdateScrollBars();

    const TrbMainReport* FReport = nullptr;
    std::size_t FPage = 0;
    TZoomMode FMode = TZoomMode::Percentage;
    int FPercent = 100;
};

/// The print preview window: page navigation, zoom modes and a zoom percentage, printing, and a
/// status bar. It opens maximised at 100 %.
class TfmRbPreview : public QDialog
{
    Q_OBJECT

public:
    TfmRbPreview(TPrompter& prompter, const TrbMainReport& report, TPrintDialog printDialog = {},
                 QWidget* parent = nullptr);

    QToolButton* spbPreviewPrint = nullptr;
    QToolButton* spbPreviewWhole = nullptr;
    QToolButton* spbPreviewFirst = nullptr;
    QToolButton* spbPreviewPrior = nullptr;
    QToolButton* spbPreviewNext = nullptr;
    QToolButton* spbPreviewLast = nullptr;
    QToolButton* spbPreviewWidth = nullptr;
    QToolButton* spbPreview100Percent = nullptr;
    QToolButton* spbPreviewClose = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QLineEdit* mskPreviewPage = nullptr;
    QLineEdit* mskPreviewPercentage = nullptr;
    TReportViewer* ppViewer1 = nullptr;
    QStatusBar* StatusBar = nullptr;

    /// Whether a print job runs.
    [[nodiscard]] bool Printing() const { return FPrinting; }
    /// Prints the report through the print dialog.
    void spbPreviewPrintClick();
    /// Closes the window, or cancels a running print job.
    void spbPreviewCloseClick();
    /// Esc and closing the window act as the Close button.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void PrintStateChange();
    void mskPreviewPageEnter();
    void mskPreviewPercentageEnter();
    void ZoomModeClick(QToolButton* button, TReportViewer::TZoomMode mode);
    void SetPercentage(int percent);
    void ReleaseZoomToggles();
    void ShowZoom();
    /// The keys of the window; true when handled.
    bool HandleKey(QKeyEvent* event);

    TPrompter& FPrompter;
    const TrbMainReport& FReport;
    TPrintDialog FPrintDialog;
    bool FPrinting = false;
    bool FCancelRequested = false;
};
