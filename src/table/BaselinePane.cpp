/*
 * Builds the "Changes" pane and a layout helper. The pane has four captioned rows of before, now
 * and difference labels, a bold savings line, and a button that only emits SetAsBaselineRequested.
 * Refresh pulls every text from the attached comparison, which calls it back through its Changed
 * hook, so the grid, the savings line and the separate status-bar label follow the comparison.
 * PlaceBesideOrBelow centres a main and a side widget in a scroll area. An event filter on the
 * viewport then moves the side widget beside or below the main one as the viewport is resized.
 */
#include "table/BaselinePane.h"

#include "models/BaselineComparison.h"
#include "widgets/QtText.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Joined to a row's caption to form each value label's accessible name, for example the caption, a
// space and "difference" for column 2.
const std::array<const char*, 3> kColumnNames = {"before", "now", "difference"};

/// Keeps the side widget beside the main one while the viewport is wide enough for both.
class TBesideOrBelow final : public QObject
{
public:
    // Parented to the scroll area so it is deleted with it. The filter sits on the viewport
    // because the viewport's width decides the placement.
    TBesideOrBelow(QScrollArea* area, QGridLayout* grid, QWidget* main, QWidget* side)
        : QObject(area), FArea(area), FGrid(grid), FMain(main), FSide(side)
    {
        area->viewport()->installEventFilter(this);
    }

    // Only viewport resizes re-place the side widget. The event is always passed on, so the
    // viewport still handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FArea->viewport() && event->type() == QEvent::Resize)
            Place();
        return QObject::eventFilter(watched, event);
    }

    // The width needed is both size hints plus the grid's spacing and side margins. For example,
    // main 300, side 200, spacing 12 and margins 9 and 9 need 530, so a viewport 529 wide puts the
    // side widget below. The side widget is only moved when the choice changes or on the first
    // call.
    void Place()
    {
        const QMargins m = FGrid->contentsMargins();
        const int needed = FMain->sizeHint().width() + FGrid->horizontalSpacing() +
                           FSide->sizeHint().width() + m.left() + m.right();
        const bool beside = FArea->viewport()->width() >= needed;
        if (beside == FBeside && FPlaced)
            return;
        FPlaced = true;
        FBeside = beside;
        FGrid->removeWidget(FSide);
        if (beside)
            FGrid->addWidget(FSide, 1, 2, Qt::AlignTop);
        else
            FGrid->addWidget(FSide, 2, 1, Qt::AlignHCenter);
    }

private:
    QScrollArea* FArea;
    QGridLayout* FGrid;
    QWidget* FMain;
    QWidget* FSide;
    // FPlaced is false until the first Place, so that call can't be skipped by the equality test
    // even though FBeside starts false.
    bool FBeside = false;
    bool FPlaced = false;
};

} // namespace

TBaselinePane::TBaselinePane(QWidget* parent) : QGroupBox(QStringLiteral("Changes"), parent)
{
    setObjectName(QStringLiteral("gbBaseline"));
    setAccessibleName(QStringLiteral("Changes against the baseline"));
    laBaseline = new QLabel(this);
    laBaseline->setObjectName(QStringLiteral("laBaseline"));
    laBaseline->setAccessibleName(QStringLiteral("Baseline"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    // Headings go in columns 1 to 3 of row 0; column 0 holds the captions.
    const std::array<const char*, 3> headings = {"Before", "Now", "Difference"};
    for (std::size_t c = 0; c < headings.size(); ++c) {
        auto* heading = new QLabel(QString::fromLatin1(headings[c]), this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, int(c) + 1, Qt::AlignRight);
    }
    // Value labels fill rows 1 to 4 and are named by zero-based row and column, so laBaseline2_1
    // is the third figure's "now" value.
    for (std::size_t r = 0; r < FValues.size(); ++r) {
        FCaptions[r] = new QLabel(this);
        grid->addWidget(FCaptions[r], int(r) + 1, 0);
        for (std::size_t c = 0; c < 3; ++c) {
            auto* value = new QLabel(this);
            value->setObjectName(QStringLiteral("laBaseline%1_%2").arg(r).arg(c));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            FValues[r][c] = value;
            grid->addWidget(value, int(r) + 1, int(c) + 1);
        }
    }
    laSavings = new QLabel(this);
    laSavings->setObjectName(QStringLiteral("laSavings"));
    laSavings->setAccessibleName(QStringLiteral("Savings"));
    laSavings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = laSavings->font();
    bold.setBold(true);
    laSavings->setFont(bold);
    bbSetAsBaseline = new QPushButton(QStringLiteral("Set as &baseline"), this);
    bbSetAsBaseline->setObjectName(QStringLiteral("bbSetAsBaseline"));
    bbSetAsBaseline->setAccessibleName(QStringLiteral("Set as baseline"));
    bbSetAsBaseline->setWhatsThis(
        QStringLiteral("Compares the changes from now on with the table as it stands; the "
                       "baseline then stays until it is set again, also when the table is "
                       "saved. Until then, the baseline is the table as last opened or saved."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laBaseline);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(laSavings);
    layout->addWidget(bbSetAsBaseline, 0, Qt::AlignLeft);
    // Created without a parent and kept out of the pane's layout; it is shown wherever the caller
    // of StatusLabel puts it.
    spSavings = new QLabel;
    spSavings->setObjectName(QStringLiteral("spSavings"));
    spSavings->setAccessibleName(QStringLiteral("Savings"));
    // The pane does not change the baseline itself; whoever owns the comparison answers the
    // signal.
    connect(bbSetAsBaseline, &QPushButton::clicked, this, &TBaselinePane::SetAsBaselineRequested);
    // With no comparison yet, this shows empty texts and disables the button.
    Refresh();
}

// nullptr is allowed and shows empty texts. A comparison that is set gets its Changed hook
// replaced by one that refreshes this pane.
void TBaselinePane::SetComparison(TBaselineComparison* comparison)
{
    FComparison = comparison;
    if (FComparison)
        FComparison->Changed = [this] { Refresh(); };
    Refresh();
}

void TBaselinePane::Refresh()
{
    // A default-built set of texts stands in when there is no comparison, so every label is
    // cleared.
    TComparisonTexts texts;
    if (FComparison)
        texts = FComparison->Texts();
    bbSetAsBaseline->setEnabled(FComparison != nullptr);
    ShowValue(laBaseline, Q(texts.Baseline));
    for (std::size_t r = 0; r < FValues.size(); ++r) {
        const TComparisonLine& line = texts.Lines[r];
        // An empty caption gives an empty label; otherwise a colon is added, which Value relies on
        // when it matches captions.
        FCaptions[r]->setText(line.Caption.empty() ? QString()
                                                   : Q(line.Caption) + QLatin1Char(':'));
        const std::array<const std::string*, 3> values = {&line.Before, &line.Now,
                                                          &line.Difference};
        for (std::size_t c = 0; c < 3; ++c) {
            FValues[r][c]->setAccessibleName(Q(line.Caption) + QLatin1Char(' ') +
                                             QString::fromLatin1(kColumnNames[c]));
            ShowValue(FValues[r][c], Q(*values[c]));
        }
    }
    ShowValue(laSavings, Q(texts.Savings));
    // The status label repeats the saving only while the before and now figures differ; when they
    // are equal it is emptied.
    const bool differs =
        FComparison && !(FComparison->Comparison().Before == FComparison->Comparison().Now);
    ShowValue(spSavings, differs ? Q(texts.Savings) : QString());
}

// Finds the row whose caption label reads the caption plus a colon. Value("Total interest", 2)
// gives that row's difference text. A column outside 0 to 2, or no match, gives an empty string.
QString TBaselinePane::Value(const QString& caption, int column) const
{
    for (std::size_t r = 0; r < FCaptions.size(); ++r)
        if (FCaptions[r]->text() == caption + QLatin1Char(':') && column >= 0 && column < 3)
            return FValues[r][std::size_t(column)]->text();
    return {};
}

QScrollArea* PlaceBesideOrBelow(QWidget* page, QWidget* main, QWidget* side)
{
    auto* area = new QScrollArea(page);
    area->setObjectName(QStringLiteral("saSummary"));
    area->setFrameShape(QFrame::NoFrame);
    // A resizable content widget fills the viewport, so the stretch rows and columns centre the
    // pair. Scrolling starts only when the viewport is smaller than the content's size hint.
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(main, 1, 1, Qt::AlignTop);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    area->setWidget(content);
    auto* placer = new TBesideOrBelow(area, grid, main, side);
    // Placed at once, since no viewport resize has to happen before the page is first shown.
    placer->Place();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return area;
}
