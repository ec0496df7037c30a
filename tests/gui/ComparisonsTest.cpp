/*
 * Tests the setup wizard's comparisons list: adding computed setups as rows, the buttons that
 * follow the selection, moving and deleting rows, copying them, saving and restoring the column
 * layout, and reading numbers back from their display texts. OpenWizard pins the wizard's "today",
 * so the dates it derives are the same on every run. AddRates computes before each add, because
 * only a computed setup can be added. The saved layout lives under "Preferences/ComparisonsView"
 * in AppSettings, so one wizard's save is seen by the next. The number test changes the global
 * format settings and puts them back afterwards.
 */
#include "GuiTestSupport.h"
#include "engine/Errors.h"
#include "models/ComparisonsModel.h"
#include "setup/SetupEdits.h"
#include "setup/TableSetupForm.h"
#include "widgets/AppSettings.h"
#include "widgets/ColumnPropsForm.h"
#include "widgets/nvrzListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Selecting all and pressing Delete empties the field, so the typed rate replaces the old text
// instead of adding to it. Clearing the focus afterwards ends the edit, as a user leaving the
// field would.
void TypeRate(TfmTableSetup& w, const QString& rate)
{
    w.seNominalRate->setFocus();
    w.seNominalRate->selectAll();
    QTest::keyClick(w.seNominalRate, Qt::Key_Delete);
    QTest::keyClicks(w.seNominalRate, rate);
    w.seNominalRate->clearFocus();
}

// The fixed today makes due dates derived from it reproducible. A window that never becomes active
// only produces a warning, and the wizard is still returned.
std::unique_ptr<TfmTableSetup> OpenWizard(TPrompter& prompter)
{
    auto wizard = std::make_unique<TfmTableSetup>(prompter);
    wizard->SetToday(QDate(2024, 6, 3));
    wizard->show();
    wizard->activateWindow();
    if (!QTest::qWaitForWindowActive(wizard.get()))
        qWarning("the wizard did not become active");
    return wizard;
}

/// Adds one computed setup per rate, in order.
void AddRates(TfmTableSetup& w, const QStringList& rates)
{
    // Typing a rate makes the setup wait for its computation, so Add is checked as disabled before
    // Compute and clicked only after it.
    for (const QString& rate : rates) {
        TypeRate(w, rate);
        QVERIFY(!w.bbAddToComparisons->isEnabled());
        QTest::mouseClick(w.bbCompute, Qt::LeftButton);
        QTest::mouseClick(w.bbAddToComparisons, Qt::LeftButton);
    }
}

// Reads by model column, not by displayed position, so moving columns in the view does not change
// what a given tag returns.
QString Cell(TfmTableSetup& w, int row, int tag)
{
    return w.lvComparisons->model()->index(row, tag).data().toString();
}

// Column 8 holds the nominal rate, formatted like "10%", as index 8 of the expected row in
// addedRowsHoldTheSetupAsShown shows.
QStringList RateColumn(TfmTableSetup& w)
{
    QStringList rates;
    for (int row = 0; row < w.Comparisons().Count(); ++row)
        rates << Cell(w, row, 8);
    return rates;
}

struct TButtonsShown
{
    bool SetAsCurrent, Delete, MoveUp, MoveDown;
};

// Each button is checked separately, with `what` naming the case in the failure message.
void ExpectButtons(TfmTableSetup& w, TButtonsShown expected, const char* what)
{
    QVERIFY2(w.bbSetAsCurrent->isEnabled() == expected.SetAsCurrent, what);
    QVERIFY2(w.bbDeleteComparison->isEnabled() == expected.Delete, what);
    QVERIFY2(w.bbMoveComparisonUp->isEnabled() == expected.MoveUp, what);
    QVERIFY2(w.bbMoveComparisonDown->isEnabled() == expected.MoveDown, what);
}

} // namespace

class ComparisonsTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows hold the wizard's values and results as shown; only computed setups are added.
    void addedRowsHoldTheSetupAsShown()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts);
        // Checks the model's signals and indexes for consistency during every change made below.
        QAbstractItemModelTester tester(w->lvComparisons->model());
        QVERIFY(w->acAddToCompareList->isEnabled());
        // The same computed setup is added twice, giving two identical rows.
        w->acAddToCompareList->trigger();
        w->acAddToCompareList->trigger();
        QCOMPARE(w->Comparisons().Count(), 2);
        // The values are ordered by column tag. The last two come from the wizard's own labels, so
        // their format is whatever the wizard shows.
        const QStringList expected = {QStringLiteral("CUSTOM LOAN"),
                                      QStringLiteral("Custom Loan"),
                                      QStringLiteral("Monthly"),
                                      QStringLiteral("Monthly"),
                                      QStringLiteral("365 (Standard year)"),
                                      QStringLiteral("10,000.00"),
                                      QStringLiteral("0.00"),
                                      QStringLiteral("322.67"),
                                      QStringLiteral("10%"),
                                      QStringLiteral("3 Years"),
                                      QStringLiteral("10,000.00"),
                                      QStringLiteral("1,616.12"),
                                      QStringLiteral("11,616.12"),
                                      w->laEffectiveRate->text(),
                                      w->laIntFactor->text()};
        for (int tag = 0; tag < kComparisonColumns; ++tag) {
            QCOMPARE(Cell(*w, 0, tag), expected.at(tag));
            QCOMPARE(Cell(*w, 1, tag), expected.at(tag));
        }
        // Added rows are not selected; every second row is shaded.
        QVERIFY(w->SelectedComparisons().empty());
        ExpectButtons(*w, {false, false, false, false}, "no selection");
        // Row 1 has a light grey background and row 0 none, so shading starts on the second row.
        QCOMPARE(w->lvComparisons->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(238, 238, 238));
        QVERIFY(!w->lvComparisons->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

        // A setup waiting for its computation cannot be added.
        TypeRate(*w, QStringLiteral("11"));
        QVERIFY(!w->acAddToCompareList->isEnabled());
        // Calls the handler directly, past the disabled action, to show that the handler itself
        // also refuses.
        w->acAddToCompareListExecute();
        QCOMPARE(w->Comparisons().Count(), 2);

        // With no saved layout the list shows its built-in columns.
        for (int tag = 0; tag < kComparisonColumns; ++tag) {
            // With no saved layout, each position shows the column of the same tag, at least as
            // wide as the built-in width.
            QCOMPARE(w->lvComparisons->TagAt(tag), tag);
            QCOMPARE(w->lvComparisons->model()->headerData(tag, Qt::Horizontal).toString(),
                     QString::fromLatin1(kComparisonLayout[std::size_t(tag)].Caption));
            QVERIFY(w->lvComparisons->ColumnWidth(tag) >=
                    kComparisonLayout[std::size_t(tag)].Width);
        }
    }

    // The buttons follow the selection, and moving keeps the selection on the moved rows.
    void moveAndDelete()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts);
        AddRates(*w, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5")});
        QCOMPARE(RateColumn(*w),
                 (QStringList{QStringLiteral("1%"), QStringLiteral("2%"), QStringLiteral("3%"),
                              QStringLiteral("4%"), QStringLiteral("5%")}));
        w->PageControl->setCurrentWidget(w->tsComparisons);

        struct TCase
        {
            std::vector<int> Selected;
            TButtonsShown Buttons;
            const char* What;
        };
        // As these cases show, Set as current needs exactly one selected row, Delete needs any
        // selection, Up is off when row 0 is selected, and Down is off when the last row is
        // selected.
        const TCase cases[] = {
            {{2}, {true, true, true, true}, "one row inside"},
            {{0}, {true, true, false, true}, "the first row"},
            {{4}, {true, true, true, false}, "the last row"},
            {{0, 2}, {false, true, false, true}, "first and third"},
            {{1, 4}, {false, true, true, false}, "the last with another"},
        };
        for (const TCase& c : cases) {
            w->SelectComparisons(c.Selected);
            ExpectButtons(*w, c.Buttons, c.What);
        }

        // The second and fourth move to the first and third places, still selected.
        w->SelectComparisons({1, 3});
        QTest::mouseClick(w->bbMoveComparisonUp, Qt::LeftButton);
        QCOMPARE(RateColumn(*w),
                 (QStringList{QStringLiteral("2%"), QStringLiteral("1%"), QStringLiteral("4%"),
                              QStringLiteral("3%"), QStringLiteral("5%")}));
        QCOMPARE(w->SelectedComparisons(), (std::vector<int>{0, 2}));
        ExpectButtons(*w, {false, true, false, true}, "after moving up");
        // Adjacent rows move together.
        w->SelectComparisons({2, 3});
        QTest::mouseClick(w->bbMoveComparisonDown, Qt::LeftButton);
        QCOMPARE(RateColumn(*w),
                 (QStringList{QStringLiteral("2%"), QStringLiteral("1%"), QStringLiteral("5%"),
                              QStringLiteral("4%"), QStringLiteral("3%")}));
        QCOMPARE(w->SelectedComparisons(), (std::vector<int>{3, 4}));
        ExpectButtons(*w, {false, true, true, false}, "after moving down");
        Screenshot(w.get(), QStringLiteral("setup-comparisons"));

        // Delete removes every selected row.
        w->SelectComparisons({0, 4});
        QTest::mouseClick(w->bbDeleteComparison, Qt::LeftButton);
        QCOMPARE(RateColumn(*w),
                 (QStringList{QStringLiteral("1%"), QStringLiteral("5%"), QStringLiteral("4%")}));
        ExpectButtons(*w, {false, false, false, false}, "after deleting");
    }

    // "Set as current" puts the row back and computes the unknown chosen now from it; the dates
    // stay as they are.
    void setAsCurrent()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts);
        Choose(w->cbInstalFreq, QStringLiteral("Quarterly"));
        Choose(w->cbAmortType, QStringLiteral("Canadian Mortgage"));
        TypeRate(*w, QStringLiteral("6.5"));
        w->edShortDesc->setText(QString());
        QTest::keyClicks(w->edShortDesc, QStringLiteral("quarterly"));
        QTest::mouseClick(w->bbCompute, Qt::LeftButton);
        const QString amount = w->neInstalAmt->text();
        // Added only after Compute, so the row holds the solved instalment recorded just above.
        w->acAddToCompareList->trigger();

        // Something else entirely, with the present value now the unknown.
        Choose(w->cbAmortType, QStringLiteral("Personal Loan"));
        Choose(w->cbInstalFreq, QStringLiteral("Weekly"));
        TypeRate(*w, QStringLiteral("12"));
        // The unknown is changed after the row was added. Set as current keeps the unknown chosen
        // now and solves for it from the row.
        Choose(w->cbUnknownValue, QStringLiteral("Present Value"));
        w->PageControl->setCurrentWidget(w->tsComparisons);

        w->SelectComparisons({0});
        QTest::mouseClick(w->bbSetAsCurrent, Qt::LeftButton);
        // The short description comes back as the row stores it, in upper case, not as it was
        // typed.
        QCOMPARE(w->edShortDesc->text(), QStringLiteral("QUARTERLY"));
        QCOMPARE(w->cbAmortType->currentText(), QStringLiteral("Canadian Mortgage"));
        QCOMPARE(w->cbInstalFreq->currentText(), QStringLiteral("Quarterly"));
        QCOMPARE(w->cbCompoundFreq2->currentText(), QStringLiteral("Semi-Annual"));
        QCOMPARE(w->seNominalRate->text(), QStringLiteral("6.5000"));
        QCOMPARE(w->neInstalAmt->text(), amount);
        // The present value solved again from the row's amounts: almost the one the row was
        // built with, as its installment was rounded to cents.
        QCOMPARE(w->nePresentValue->text(), QStringLiteral("10,000.01"));
        QCOMPARE(w->cbUnknownValue->currentText(), QStringLiteral("Present Value"));
        QVERIFY(w->laTotalValue->text() != QStringLiteral("__________"));
        QCOMPARE(QApplication::focusWidget(), w->bbNext);
        // The row's frequency differs from the weekly one last handled: its date rules ran.
        QCOMPARE(w->dpFirstDueDate->date(), QDate(2024, 9, 3));
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // Copies in the list's column order, with or without the header line.
    void copySelection()
    {
        TGuiFixture fx;
        auto w = OpenWizard(fx.Prompts);
        AddRates(*w, {QStringLiteral("8"), QStringLiteral("9")});
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // With no rows selected, false leaves the clipboard untouched, while true copies the
        // header line alone, ended by a single CR LF.
        w->CopyComparisons(false);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        w->CopyComparisons(true);
        QCOMPARE(QApplication::clipboard()->text().count(QStringLiteral("\r\n")), 1);

        // The rate column moves to the first position, and the copies follow the displayed order,
        // not the tag order.
        w->lvComparisons->MoveColumn(8, 0);
        w->SelectComparisons({0, 1});
        // Copy All copies the header plus the selected rows, and Copy Data copies only the rows.
        w->acCopyAll->trigger();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // Splitting on CR LF leaves an empty fourth piece after the last line's ending.
        QCOMPARE(lines.size(), 4); // three lines, each ended by CR LF
        QVERIFY(lines.at(0).startsWith(QStringLiteral("Nominal Rate\tShort Description\t")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("8%\tCUSTOM LOAN\t")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("9%\tCUSTOM LOAN\t")));
        w->acCopyData->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("8%\t")));
    }

    // A saved layout comes back in the next wizard; "Restore to default" brings the saved one
    // back, and the built-in one when none is saved.
    void layoutSavedAndRestored()
    {
        TGuiFixture fx;
        {
            auto w = OpenWizard(fx.Prompts);
            // The saved layout has column 12 first and a width of 200. The later move of column 5
            // is not saved, so Restore brings the saved layout back.
            w->lvComparisons->MoveColumn(12, 0);
            w->lvComparisons->SetColumnWidth(3, 200);
            w->acSaveLayoutAsDefault->trigger();
            w->lvComparisons->MoveColumn(5, 0);
            w->acRestoreLayoutToDefault->trigger();
            QCOMPARE(w->lvComparisons->TagAt(0), 12);
            QCOMPARE(w->lvComparisons->ColumnWidth(3), 200);
        }
        {
            auto w = OpenWizard(fx.Prompts);
            QCOMPARE(w->lvComparisons->TagAt(0), 12);
            QCOMPARE(w->lvComparisons->ColumnWidth(3), 200);
            // The column properties dialog opens on the list's first column.
            QTimer::singleShot(0, [] {
                auto* dialog =
                    qobject_cast<TfmColumnProperties*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->CurrentTag(), 12);
                Screenshot(dialog, QStringLiteral("setup-comparisons-column-properties"));
                dialog->reject();
            });
            w->acSetColumnProperties->trigger();
        }
        // With the saved layout removed, Restore falls back to the built-in order, in which each
        // tag sits at its own position.
        AppSettings().remove(QStringLiteral("Preferences/ComparisonsView"));
        {
            auto w = OpenWizard(fx.Prompts);
            w->lvComparisons->MoveColumn(12, 0);
            w->acRestoreLayoutToDefault->trigger();
            QCOMPARE(w->lvComparisons->TagAt(0), 0);
            QCOMPARE(w->lvComparisons->TagAt(12), 12);
        }
    }

    // Numbers as the wizard shows them read back under the locale's separators; anything else
    // is a conversion error.
    void numbersReadBackFromTheirTexts()
    {
        struct TCase
        {
            const char* Decimal;
            const char* Thousands;
            const char* Text;
            long double Expected;
            bool Fails;
        };
        // Parentheses mean a negative value and surrounding spaces are allowed. Separators that do
        // not match the current locale, empty text, trailing letters and a sign inside parentheses
        // all fail.
        const TCase cases[] = {
            {".", ",", "10,000.00", 10000, false},
            {".", ",", "(1,234.50)", -1234.5L, false},
            {".", ",", "-322.67", -322.67L, false},
            {".", ",", " 7.5 ", 7.5L, false},
            {".", ",", "1E-5", 1e-5L, false},
            {",", ".", "1.234,5", 1234.5L, false},
            {",", ".", "1.234.567,5", 1234567.5L, false},
            {",", ".", "1,2,3", 0, true},
            {".", ",", "", 0, true},
            {".", ",", "abc", 0, true},
            {".", ",", "12x", 0, true},
            {".", ",", "(-5)", 0, true},
        };
        // The format settings are global, so each case starts from a copy of the saved settings,
        // and the saved settings are put back after the loop.
        const TFormatSettings saved = FormatSettings();
        for (const TCase& c : cases) {
            TFormatSettings format = saved;
            format.DecimalSeparator = c.Decimal;
            format.ThousandSeparator = c.Thousands;
            SetFormatSettings(format);
            try {
                const long double value = NumberFromText(c.Text);
                QVERIFY2(!c.Fails, c.Text);
                QVERIFY2(value == c.Expected, c.Text);
            } catch (const EQelError& error) {
                QVERIFY2(c.Fails, c.Text);
                QCOMPARE(QString::fromUtf8(error.what()),
                         QStringLiteral("'%1' is not a valid floating point value")
                             .arg(QString::fromLatin1(c.Text)));
            }
        }
        SetFormatSettings(saved);
    }
};

QTEST_MAIN(ComparisonsTest)
#include "ComparisonsTest.moc"
