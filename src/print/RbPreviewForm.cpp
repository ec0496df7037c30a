/*
 * Shows a report one page at a time in a modal preview dialog with a tool row for printing, zoom
 * and page navigation. TReportViewer owns the current page index and zoom mode; it derives the
 * scale from the page size in points and the screen's logical DPI, sizes its scroll bars to the
 * scaled page, and asks the report to draw the page into its viewport. TfmRbPreview's buttons,
 * fields and keys call the viewer, and the viewer answers with PageChanged and StatusChanged,
 * which the form turns into the page field, the zoom field and the status bar. The zoom toggles
 * are always set with their signals blocked, so only user changes reach ZoomModeClick. Printing
 * runs inside the Print click while the cancel callback pumps events, so the Close button, now
 * reading Cancel, can stop the job between pages.
 */
#include "print/RbPreviewForm.h"

#include "models/RbPreviewModel.h"
#include "print/MainReport.h"
#include "widgets/AppPrompter.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Room around the page, pixels.
constexpr int kPad = 12;

} // namespace

TReportViewer::TReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TReportViewer::SetReport(const TrbMainReport* report)
{
    // A new report always starts at the first page; both signals are emitted so the form fills its
    // page field, zoom field and status bar right away.
    FReport = report;
    FPage = 0;
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
    emit StatusChanged();
}

std::size_t TReportViewer::PageCount() const
{
    return FReport ? FReport->PageCount() : 0;
}

void TReportViewer::GotoPage(std::size_t page)
{
    // ClampPage returns a 1-based page within 1..count, so `page` is 1-based too, and the result
    // is turned into the 0-based FPage. For example, asking for page 40 of 12 lands on index 11.
    const auto count = static_cast<long long>(PageCount());
    const auto target =
        std::size_t(TRbPreviewModel::ClampPage(static_cast<long long>(page), count) - 1);
    // Only a real page change resets the vertical scroll to the top and recomputes the ranges,
    // since landscape and portrait pages have different sizes.
    if (target != FPage) {
        FPage = target;
        verticalScrollBar()->setValue(0);
        UpdateScrollBars();
        viewport()->update();
        emit StatusChanged();
    }
    // Emitted even when the page did not change, so an out-of-range number typed in the page field
    // is replaced by the page actually shown.
    emit PageChanged();
}

void TReportViewer::SetZoomMode(TZoomMode mode)
{
    FMode = mode;
    UpdateScrollBars();
    viewport()->update();
    // PageChanged also makes the form rewrite the zoom field, which in the fit modes shows the
    // computed percentage.
    emit PageChanged();
}

void TReportViewer::SetZoomPercentage(int percent)
{
    FMode = TZoomMode::Percentage;
    // Out-of-range percentages are pulled into the model's zoom limits instead of being refused.
    FPercent = std::clamp(percent, TRbPreviewModel::kMinZoom, TRbPreviewModel::kMaxZoom);
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

double TReportViewer::ExactZoom() const
{
    // Without a page to measure, the fit modes fall back to the stored percentage.
    if (!FReport || FMode == TZoomMode::Percentage || PageCount() == 0)
        return FPercent;
    // A point is 1/72 inch, so at 96 DPI one point is 1.333 pixels at 100 %.
    const double perPoint = logicalDpiX() / 72.0;
    const double width = FReport->PageWidth(FPage) * perPoint;
    const double height = FReport->PageHeight(FPage) * perPoint;
    // The fit leaves kPad on each side. For example, a 612-point Letter page at 96 DPI is 816
    // pixels wide; an 840-pixel viewport gives (840 - 24) / 816 = 1.0, which is 100 %.
    const double byWidth = (viewport()->width() - 2.0 * kPad) / width;
    const double byHeight = (viewport()->height() - 2.0 * kPad) / height;
    // Whole Page takes the smaller of the two ratios so the full height also fits; Page Width
    // ignores the height and scrolls vertically.
    const double zoom = FMode == TZoomMode::PageWidth ? byWidth : std::min(byWidth, byHeight);
    // A tiny viewport could make the fit zero or negative, so the zoom never goes below 1 %.
    return std::max(1.0, zoom * 100);
}

int TReportViewer::ZoomPercentage() const
{
    return int(std::lround(ExactZoom()));
}

double TReportViewer::Scale() const
{
    // Device pixels per point that RenderPage expects; at 100 % and 96 DPI this is 1.333.
    return ExactZoom() / 100.0 * logicalDpiX() / 72.0;
}

QString TReportViewer::StatusText() const
{
    if (PageCount() == 0)
        return {};
    // For example, index 0 of a 12-page report reads "Page 1 of 12".
    return QStringLiteral("Page %1 of %2").arg(qulonglong(FPage + 1)).arg(qulonglong(PageCount()));
}

void TReportViewer::ScrollPages(int vertical, int horizontal)
{
    // Scrolls by whole viewport heights or widths; QScrollBar clamps the value to its range, so
    // stepping past either end stops there.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + vertical * viewport()->height());
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    horizontal * viewport()->width());
}

void TReportViewer::UpdateScrollBars()
{
    if (!FReport || PageCount() == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    // The scroll ranges cover the scaled page plus kPad on each side, less the visible part, and
    // drop to zero when the page fits.
    const double scale = Scale();
    const int width = int(FReport->PageWidth(FPage) * scale) + 2 * kPad;
    const int height = int(FReport->PageHeight(FPage) * scale) + 2 * kPad;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void TReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // In the fit modes a resize changes the zoom itself, so the form is told to refresh the zoom
    // field; a fixed percentage does not change.
    if (FMode != TZoomMode::Percentage)
        emit PageChanged();
}

void TReportViewer::paintEvent(QPaintEvent*)
{
    if (!FReport || PageCount() == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = Scale();
    const double width = FReport->PageWidth(FPage) * scale;
    const double height = FReport->PageHeight(FPage) * scale;
    // A page narrower than the viewport is centred; a wider one starts kPad in and moves with the
    // horizontal scroll bar.
    const double left =
        std::max<double>(kPad, (viewport()->width() - width) / 2) - horizontalScrollBar()->value();
    const double top = kPad - verticalScrollBar()->value();
    const QRectF page(left, top, width, height);
    // The shadow is drawn first, offset 3 pixels, so the white page covers all but its lower right
    // edge.
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(page);
    // Clipping keeps anything RenderPage draws past the page edge off the grey surround.
    painter.setClipRect(page);
    FReport->RenderPage(painter, FPage, scale, page.topLeft());
}

TfmRbPreview::TfmRbPreview(TPrompter& prompter, const TrbMainReport& report,
                           TPrintDialog printDialog, QWidget* parent)
    : QDialog(parent), FPrompter(prompter), FReport(report), FPrintDialog(std::move(printDialog))
{
    setObjectName(QStringLiteral("TfmRbPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // The dialog is not destroyed on close; its owner keeps it and the report it points to.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    // Builds one tool button; `toggle` makes it checkable, which only the three zoom-mode buttons
    // use.
    const auto button = [this](const char* name, const QString& text, const QString& hint,
                               bool toggle = false) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        b->setCheckable(toggle);
        // Tab reaches the buttons; a click leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    spbPreviewPrint =
        button("spbPreviewPrint", QStringLiteral("Print"), QStringLiteral("Print Report (Ctrl+P)"));
    spbPreviewWhole =
        button("spbPreviewWhole", QStringLiteral("Whole"), QStringLiteral("Whole Page"), true);
    spbPreviewWidth =
        button("spbPreviewWidth", QStringLiteral("Width"), QStringLiteral("Page Width"), true);
    spbPreview100Percent =
        button("spbPreview100Percent", QStringLiteral("100"), QStringLiteral("100 %"), true);
    sbZoomIn = button("sbZoomIn", QStringLiteral("+"), QStringLiteral("Zoom In"));
    sbZoomOut = button("sbZoomOut", QStringLiteral("-"), QStringLiteral("Zoom Out"));
    spbPreviewFirst = button("spbPreviewFirst", QStringLiteral("|<"), QStringLiteral("First Page"));
    spbPreviewPrior = button("spbPreviewPrior", QStringLiteral("<"), QStringLiteral("Prior Page"));
    spbPreviewNext = button("spbPreviewNext", QStringLiteral(">"), QStringLiteral("Next Page"));
    spbPreviewLast = button("spbPreviewLast", QStringLiteral(">|"), QStringLiteral("Last Page"));
    spbPreviewClose = button("spbPreviewClose", QStringLiteral("Close"), QStringLiteral("Close"));
    spbPreviewClose->setMinimumWidth(
        spbPreviewClose->fontMetrics().horizontalAdvance(spbPreviewClose->text()) + 30);

    mskPreviewPercentage = new QLineEdit(this);
    mskPreviewPercentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Each 0 in the mask is an optional digit, so up to three digits can be typed in front of the
    // fixed " %".
    mskPreviewPercentage->setInputMask(QStringLiteral("000 %"));
    mskPreviewPercentage->setAccessibleName(QStringLiteral("Zoom percentage"));
    mskPreviewPercentage->setFixedWidth(
        mskPreviewPercentage->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")) + 12);
    mskPreviewPage = new QLineEdit(this);
    mskPreviewPage->setObjectName(QStringLiteral("mskPreviewPage"));
    mskPreviewPage->setMaxLength(5);
    // Only digits are accepted, at most five, which matches the max length.
    mskPreviewPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
    mskPreviewPage->setAccessibleName(QStringLiteral("Page number"));
    mskPreviewPage->setFixedWidth(
        mskPreviewPage->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->addWidget(spbPreviewPrint);
    const auto separator = [&] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        tools->addWidget(line);
    };
    separator();
    tools->addWidget(spbPreviewWhole);
    tools->addWidget(spbPreviewWidth);
    tools->addWidget(spbPreview100Percent);
    tools->addWidget(sbZoomIn);
    tools->addWidget(sbZoomOut);
    tools->addWidget(mskPreviewPercentage);
    separator();
    tools->addWidget(spbPreviewFirst);
    tools->addWidget(spbPreviewPrior);
    tools->addWidget(mskPreviewPage);
    tools->addWidget(spbPreviewNext);
    tools->addWidget(spbPreviewLast);
    separator();
    tools->addWidget(spbPreviewClose);
    tools->addStretch();

    ppViewer1 = new TReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setAccessibleName(QStringLiteral("Report pages"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    layout->addLayout(tools);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(StatusBar);

    connect(spbPreviewPrint, &QToolButton::clicked, this, &TfmRbPreview::spbPreviewPrintClick);
    connect(spbPreviewClose, &QToolButton::clicked, this, &TfmRbPreview::spbPreviewCloseClick);
    connect(spbPreviewFirst, &QToolButton::clicked, ppViewer1, &TReportViewer::FirstPage);
    connect(spbPreviewPrior, &QToolButton::clicked, ppViewer1, &TReportViewer::PriorPage);
    connect(spbPreviewNext, &QToolButton::clicked, ppViewer1, &TReportViewer::NextPage);
    connect(spbPreviewLast, &QToolButton::clicked, ppViewer1, &TReportViewer::LastPage);
    // The zoom toggles act on every change of state (mouse, keys, accessibility tools); the form
    // sets them with their signals blocked, so each change seen here is the user's. Releasing the
    // active mode chooses it again, as a click on it always did.
    connect(spbPreviewWhole, &QToolButton::toggled, this,
            [this] { ZoomModeClick(spbPreviewWhole, TReportViewer::TZoomMode::WholePage); });
    connect(spbPreviewWidth, &QToolButton::toggled, this,
            [this] { ZoomModeClick(spbPreviewWidth, TReportViewer::TZoomMode::PageWidth); });
    connect(spbPreview100Percent, &QToolButton::toggled, this,
            [this] { ZoomModeClick(spbPreview100Percent, TReportViewer::TZoomMode::Percentage); });
    connect(sbZoomIn, &QToolButton::clicked, this,
            [this] { SetPercentage(TRbPreviewModel::ZoomIn(ppViewer1->ZoomPercentage())); });
    connect(sbZoomOut, &QToolButton::clicked, this,
            [this] { SetPercentage(TRbPreviewModel::ZoomOut(ppViewer1->ZoomPercentage())); });
    // Return in either field confirms it; the event filter below lets Return and Enter through to
    // the line edits for this.
    connect(mskPreviewPage, &QLineEdit::returnPressed, this, &TfmRbPreview::mskPreviewPageEnter);
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this,
            &TfmRbPreview::mskPreviewPercentageEnter);
    connect(ppViewer1, &TReportViewer::PageChanged, this, &TfmRbPreview::ppViewer1PageChange);
    connect(ppViewer1, &TReportViewer::StatusChanged, this, &TfmRbPreview::ppViewer1StatusChange);
    mskPreviewPage->installEventFilter(this);
    mskPreviewPercentage->installEventFilter(this);
    // Tab follows the tool row from left to right; the window's keys work on every button of
    // it, and the window opens with the focus on the zoom percentage.
    const std::vector<QWidget*> order = {spbPreviewPrint,      spbPreviewWhole, spbPreviewWidth,
                                         spbPreview100Percent, sbZoomIn,        sbZoomOut,
                                         mskPreviewPercentage, spbPreviewFirst, spbPreviewPrior,
                                         mskPreviewPage,       spbPreviewNext,  spbPreviewLast,
                                         spbPreviewClose};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Only the tool buttons get the filter here; the two line edits were given it above and are
    // handled separately in eventFilter.
    for (QWidget* control : order)
        if (qobject_cast<QToolButton*>(control))
            control->installEventFilter(this);
    mskPreviewPercentage->setFocus();

    resize(900, 700);
    {
        // Blocked so that checking the 100 % toggle does not run ZoomModeClick before the viewer
        // has a report.
        const QSignalBlocker blocker(spbPreview100Percent);
        spbPreview100Percent->setChecked(true);
    }
    // The zoom is set before the report so the first scroll ranges and the first paint already use
    // 100 %; SetReport then fills the fields through the signals connected above.
    ppViewer1->SetZoomPercentage(100);
    ppViewer1->SetReport(&FReport);
}

void TfmRbPreview::ppViewer1PageChange()
{
    mskPreviewPage->setText(QString::number(qulonglong(ppViewer1->AbsolutePageNo())));
    ShowZoom();
}

void TfmRbPreview::ppViewer1StatusChange()
{
    StatusBar->showMessage(ppViewer1->StatusText());
}

void TfmRbPreview::ShowZoom()
{
    mskPreviewPercentage->setText(
        QStringLiteral("%1 %").arg(ppViewer1->ZoomPercentage(), 3, 10, QLatin1Char(' ')));
}

void TfmRbPreview::PrintStateChange()
{
    spbPreviewClose->setText(FPrinting ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    // Moving the pointer onto itself shows the new cursor shape at once.
    QCursor::setPos(QCursor::pos());
}

void TfmRbPreview::spbPreviewPrintClick()
{
    // QApplication::processEvents in the cancel callback can deliver another Print click or Ctrl+P
    // during the job; this flag keeps a second print from starting inside the first.
    if (FPrinting)
        return;
    FPrinting = true;
    // Cleared before each job so a Cancel left over from an earlier run does not stop this one.
    FCancelRequested = false;
    PrintStateChange();
    Guarded(FPrompter, [this] {
        // The cancel callback is asked between pages; pumping events there lets the Cancel button,
        // Escape and the window's other controls act while pages are sent.
        FReport.Print(this, FPrintDialog, [this] {
            QApplication::processEvents();
            return FCancelRequested;
        });
    });
    FPrinting = false;
    PrintStateChange();
}

void TfmRbPreview::spbPreviewCloseClick()
{
    // While printing, Close only raises the flag the print loop polls; the dialog stays open until
    // Print returns.
    if (FPrinting)
        FCancelRequested = true;
    else
        QDialog::reject();
}

void TfmRbPreview::reject()
{
    // Routed through the Close logic so that a reject from QDialog, such as Escape, cannot close
    // the window during a print run.
    spbPreviewCloseClick();
}

void TfmRbPreview::ReleaseZoomToggles()
{
    // Each toggle is released with its signals blocked, so ZoomModeClick is not re-entered for the
    // buttons it clears.
    for (QToolButton* toggle : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent}) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(false);
    }
}

void TfmRbPreview::ZoomModeClick(QToolButton* button, TReportViewer::TZoomMode mode)
{
    // Everything is released and then `button` is checked again, so exactly one toggle stays down
    // even when the user released the active one.
    ReleaseZoomToggles();
    {
        const QSignalBlocker blocker(button);
        button->setChecked(true);
    }
    // The 100 % toggle always goes back to 100 %, whatever percentage was typed or stepped to
    // before.
    if (mode == TReportViewer::TZoomMode::Percentage)
        ppViewer1->SetZoomPercentage(100);
    else
        ppViewer1->SetZoomMode(mode);
    ShowZoom();
}

void TfmRbPreview::SetPercentage(int percent)
{
    ppViewer1->SetZoomPercentage(percent);
    // A typed or stepped percentage leaves no toggle down, even when it comes to 100.
    ReleaseZoomToggles();
    ShowZoom();
}

void TfmRbPreview::mskPreviewPageEnter()
{
    const QString text = mskPreviewPage->text();
    // ParsePage gives no value for text it cannot read; readable numbers below 1 go to the first
    // page and numbers past the end are clamped by GotoPage.
    const auto page = TRbPreviewModel::ParsePage(text.toStdString());
    if (!page) {
        ShowError(FPrompter, QStringLiteral("'%1' is not a valid page number").arg(text));
        return;
    }
    ppViewer1->GotoPage(std::size_t(std::max(1LL, *page)));
}

void TfmRbPreview::mskPreviewPercentageEnter()
{
    const int zoom = TRbPreviewModel::ParseZoom(mskPreviewPercentage->text().toStdString());
    // An out-of-range zoom is not clamped here: the allowed range is shown and the field goes back
    // to the current zoom.
    if (!TRbPreviewModel::ZoomInRange(zoom)) {
        Ask(FPrompter, TMessageType::Information, QString::fromLatin1(TRbPreviewModel::kZoomRange),
            TMessageButtons::OK);
        ShowZoom();
        return;
    }
    SetPercentage(zoom);
}

bool TfmRbPreview::HandleKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    // With Ctrl held, only these keys are taken; any other Ctrl combination returns false and gets
    // the normal handling.
    if (ctrl) {
        switch (key) {
        case Qt::Key_PageUp:
            ppViewer1->PriorPage();
            return true;
        case Qt::Key_PageDown:
            ppViewer1->NextPage();
            return true;
        case Qt::Key_Home:
            ppViewer1->FirstPage();
            return true;
        case Qt::Key_End:
            ppViewer1->LastPage();
            return true;
        case Qt::Key_P:
        // Ctrl+F1 prints as well as Ctrl+P.
        case Qt::Key_F1:
            spbPreviewPrintClick();
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        spbPreviewCloseClick();
        return true;
    case Qt::Key_PageUp:
    // Up and Down scroll a whole viewport, the same as Page Up and Page Down, not a line.
    case Qt::Key_Up:
        ppViewer1->ScrollPages(-1, 0);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        ppViewer1->ScrollPages(1, 0);
        return true;
    case Qt::Key_Left:
        ppViewer1->ScrollPages(0, -1);
        return true;
    case Qt::Key_Right:
        ppViewer1->ScrollPages(0, 1);
        return true;
    default:
        return false;
    }
}

void TfmRbPreview::keyPressEvent(QKeyEvent* event)
{
    // Keys HandleKey does not take go to QDialog's default handling.
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TfmRbPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the button or field sees the key, so the window's keys keep working
    // whichever control has the focus.
    if (qobject_cast<QToolButton*>(watched) && event->type() == QEvent::KeyPress) {
        // Space presses the button; the window's keys keep their meaning.
        if (HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == mskPreviewPage || watched == mskPreviewPercentage) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // In the two fields Return and Enter are passed on so returnPressed fires; the arrow
            // and page keys still scroll the viewer instead of moving the text cursor.
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && HandleKey(key))
                return true;
        } else if (event->type() == QEvent::FocusOut && watched == mskPreviewPercentage) {
            // What was typed but not confirmed is dropped.
            ShowZoom();
        }
    }
    // Every event not taken above goes on to its widget.
    return QDialog::eventFilter(watched, event);
}
