#pragma once

#include <QGroupBox>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class TBaselineComparison;

/// The pane beside the summary that shows what the changes to a table made against its
/// baseline: total interest, total paid, number of installments and last installment date,
/// each before, now and the difference, then the saving in one line. It follows the comparison,
/// which follows the table document, so it is up to date after every edit, undo and save.
class TBaselinePane : public QGroupBox
{
    Q_OBJECT

public:
    explicit TBaselinePane(QWidget* parent = nullptr);

    /// Shows `comparison` from now on (not owned; it must outlive the pane or be replaced).
    void SetComparison(TBaselineComparison* comparison);
    /// Shows the comparison's figures again.
    void Refresh();
    /// A label for the window's status bar that repeats the saving while the table differs from
    /// its baseline, empty otherwise; kept up to date by the pane.
    [[nodiscard]] QLabel* StatusLabel() const { return spSavings; }

    /// The text shown for a figure ("Total interest", ...) in a column: 0 before, 1 now, 2 the
    /// difference; empty for an unknown caption.
    [[nodiscard]] QString Value(const QString& caption, int column) const;

    QLabel* laBaseline = nullptr;
    QLabel* laSavings = nullptr;
    QPushButton* bbSetAsBaseline = nullptr;

signals:
    /// The user asked to make the table as it stands the baseline.
    void SetAsBaselineRequested();

private:
    TBaselineComparison* FComparison = nullptr;
    std::array<QLabel*, 4> FCaptions{};
    std::array<std::array<QLabel*, 3>, 4> FValues{};
    QLabel* spSavings = nullptr;
};

/// Puts `side` beside `main` on `page` when the page is wide enough for both, below it
/// otherwise, the two centred on the page and scrolled when the page is smaller than they are.
QScrollArea* PlaceBesideOrBelow(QWidget* page, QWidget* main, QWidget* side);
