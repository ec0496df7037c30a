// Journeys through the whole desktop program as a user walks it: the setup wizard, the table
// window and its dialogs, the files, export and print, the windows of the main form. Each step
// goes through the real main window's actions and the real dialogs, so a fault where two parts
// meet shows here even when each part passes its own tests.

#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "cli/Cli.h"
#include "engine/TableClass.h"
#include "engine/Utilities.h"
#include "export/ExportForm.h"
#include "persistence/TableFile.h"
#include "print/MainReport.h"
#include "print/ReportForm.h"
#include "setup/SetupEdits.h"
#include "setup/TableSetupForm.h"
#include "setup/TableSetupOptionsForm.h"
#include "table/BalanceForm.h"
#include "table/NewInstalmentForm.h"
#include "table/NewIntRateForm.h"
#include "table/NoteMemo.h"
#include "table/PasswordForm.h"
#include "table/SetBalanceForm.h"
#include "table/TableForm.h"
#include "widgets/nvrzListView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <sstream>

namespace {

// A short name for turning the engine's std::string results into QString for comparison.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Everything a list shows: each row's cells, tab-separated.
QStringList Shown(const QAbstractItemModel* model)
{
    // Reads the display role of every cell, so the rows are the text the user sees and not the
    // stored values. A model with no rows gives an empty list.
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

/// What a table window shows and holds, to compare before a save and after the reopen.
struct TWindowPicture
{
    QStringList Schedule;
    QStringList Cumulatives;
    QStringList Rates;
    QStringList Memos;
    QStringList RowNotes;
    QStringList Summary;
    // Stays -1 until Of reads the combo box, so an unread picture does not match a read one.
    int StartMonth = -1;

    // Each page is made current and the event loop run before its values are read, so a page that
    // fills or updates itself when shown holds its values when they are taken.
    static TWindowPicture Of(TfmTable* w)
    {
        TWindowPicture p;
        w->PageControl->setCurrentWidget(w->tsCumulatives);
        QCoreApplication::processEvents();
        p.Cumulatives = Shown(w->lvCumulatives->model());
        p.StartMonth = w->cbStartMonth->currentIndex();
        w->PageControl->setCurrentWidget(w->tsSummary);
        QCoreApplication::processEvents();
        // The summary values are read by caption, in a fixed order, so two pictures compare
        // element by element.
        for (const char* caption : {"Present Value", "Principal", "Interest", "Total",
                                    "Number of installments", "Last installment date"})
            p.Summary << w->SummaryValue(QString::fromLatin1(caption));
        p.Schedule = Shown(w->lvInstalments->model());
        p.Rates = Shown(w->lvIntRates->model());
        for (TNoteMemo* memo : w->Memos)
            p.Memos << memo->toPlainText();
        // One entry for each table row, empty notes included, so that note lists compare by row
        // index.
        for (std::size_t i = 0; i < w->Table()->Count(); ++i)
            p.RowNotes << Q(w->Table()->GetNote(i));
        return p;
    }
};

QByteArray FileBytes(const QString& path)
{
    // Gives an empty array when the file cannot be opened, so a check on its content fails rather
    // than throwing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Runs the command-line program's commands in-process; its output, or the error.
QString Cli(const std::vector<std::string>& args, int* code = nullptr)
{
    // Output and errors go to string streams, so nothing reaches the console. The exit code goes
    // to the caller only when asked for, and the text returned is stdout on success, stderr
    // otherwise.
    std::ostringstream out, err;
    const int rc = RunCli(args, out, err);
    if (code)
        *code = rc;
    return Q(rc == 0 ? out.str() : err.str());
}

/// The amount of a "1,234.56" money text as the command-line program writes it ("1234.5600").
std::string CliMoney(const QString& shown)
{
    // Drops the grouping commas and appends two zeros, so "1,234.56" becomes "1234.5600", the four
    // decimals the command line writes. This is only right for shown text with exactly two
    // decimals.
    QString plain = shown;
    plain.remove(QLatin1Char(','));
    return plain.toStdString() + "00";
}

/// Waits until a freshly shown dialog takes the keyboard, as it does for the user.
void Activate(QWidget* dialog)
{
    // activateWindow alone may not take effect at once, so the check retries until the window
    // system makes the dialog active.
    dialog->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
}

/// A main window as the program starts it, without the splash.
struct TMain
{
    explicit TMain(TPrompter& prompter) : Form(prompter)
    {
        Form.SetShowSplash(false);
        Form.show();
        Form.activateWindow();
        // Only a warning, so the journey goes on and the later checks show what went wrong.
        if (!QTest::qWaitForWindowActive(&Form))
            qWarning("the main window did not become active");
    }
    [[nodiscard]] int Count() const { return int(Form.TableWindows().size()); }
    [[nodiscard]] TfmTable* Active() const { return Form.ActiveTableWindow(); }
    void Activate(TfmTable* window)
    {
        // A table window sits inside an MDI subwindow that is its parent; that subwindow is what
        // the area makes active.
        Form.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    }
    TfmMain Form;
};

// The same password protects the saved table, answers each reopen and unlocks the file for the
// command line.
const QString kPassword = QStringLiteral("Journey1");

/// Answers the password question of an opening table.
void AnswerPassword(bool* ran = nullptr)
{
    // Has to be called before the command that opens the file, since the dialog is found by a
    // timer that polls while the modal dialog runs.
    OnDialog<TfmPwdRequired>(
        [](TfmPwdRequired* d) {
            Activate(d);
            QTest::keyClicks(d->edPassword, kPassword);
            QTest::keyClick(d->edPassword, Qt::Key_Return);
        },
        ran);
}

} // namespace

// The slots run in the order they are declared, and the second depends on the file the first
// saves.
class JourneyTest : public QObject
{
    Q_OBJECT

    // The journeys share one settings store and folder: the second opens what the first saved.
    std::unique_ptr<TGuiFixture> Fx;
    // Empty until the first journey saves and reopens its table, which the second journey checks
    // before it starts.
    QString SavedTable;
    TWindowPicture SavedPicture;

private slots:
    // One fixture for the whole run, so settings and the recent-file list made by one journey are
    // still there for the next.
    void initTestCase() { Fx = std::make_unique<TGuiFixture>(); }
    void cleanupTestCase() { Fx.reset(); }

    // A semi-monthly loan built in the wizard, edited through the table's dialogs, protected,
    // saved under a name, closed and reopened from the recent list: it comes back as it was.
    void wizardEditSaveAndReopen()
    {
        TGuiFixture& fx = *Fx;
        TMain main(fx.Prompts);

        // The wizard: amount and rate typed, the instalment amount computed, the dates page
        // with a loan from the end of January paid on the 15th and at each month's end.
        QString instalment, interestTotal, paidTotal;
        bool wizardRan = false;
        // Armed before acTableNew, which runs the wizard modally; the action below runs inside the
        // wizard's event loop.
        OnDialog<TfmTableSetup>(
            [&](TfmTableSetup* w) {
                QCOMPARE(w->CurrentPage(), TSetupPage::AmortDetails);
                Activate(w);
                Type(w->nePresentValue, QStringLiteral("25000"));
                Type(w->seNominalRate, QStringLiteral("7.5"));
                Choose(w->cbInstalFreq, QStringLiteral("Semi-Monthly"));
                Choose(w->cbUnknownValue, QStringLiteral("Installment Amount"));
                QVERIFY(w->bbCompute->isEnabled());
                // Pressing Space on the focused Compute button goes the same way as the user's
                // keyboard.
                w->bbCompute->setFocus();
                QTest::keyClick(w->bbCompute, Qt::Key_Space);
                // Fixed English formats from the fixture give grouping commas and two decimals for
                // money, and four decimals for the rate.
                QCOMPARE(Text(w->nePresentValue), QStringLiteral("25,000.00"));
                QCOMPARE(Text(w->seNominalRate), QStringLiteral("7.5000"));
                instalment = Text(w->neInstalAmt);
                interestTotal = Text(w->laIntValue);
                paidTotal = Text(w->laTotalValue);
                QVERIFY(!instalment.isEmpty() && !interestTotal.startsWith(QLatin1Char('_')));
                QCOMPARE(Text(w->laPrincValue), QStringLiteral("25,000.00"));
                // After a compute the focus moves to Next, so Return from there goes on to the
                // schedule page.
                QCOMPARE(QApplication::focusWidget(), w->bbNext);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(w->CurrentPage(), TSetupPage::ScheduleDetails);
                QCOMPARE(w->gbDates->title(), QStringLiteral("Semi-Monthly Installments"));
                w->dpStartDate->setDate(QDate(2024, 1, 31));
                w->dpFirstDueDate->setDate(QDate(2024, 2, 15));
                // 2024 is a leap year: the second due date, 29 February, is that month's last day,
                // which agrees with the month-end box.
                w->dpSecondDueDate->setDate(QDate(2024, 2, 29));
                // Space toggles the box, so it is pressed only when the box is not checked yet;
                // the check after it holds either way.
                if (!w->ckMonthEnd->isChecked())
                    QTest::keyClick(w->ckMonthEnd, Qt::Key_Space);
                QVERIFY(w->ckMonthEnd->isChecked());
                Screenshot(w, QStringLiteral("Journey-wizard-dates"));
                // Return in the start date field moves on to the confirmation page rather than
                // closing the wizard.
                QTest::keyClick(w->dpStartDate, Qt::Key_Return);
                QCOMPARE(w->CurrentPage(), TSetupPage::Confirmation);
                QCOMPARE(Text(w->laConfirmation[2]), QStringLiteral("Semi-Monthly"));
                QCOMPARE(Text(w->laConfirmation[6]), QStringLiteral("25,000.00"));
                QCOMPARE(Text(w->laConfirmation[8]), instalment);
                QCOMPARE(Text(w->laConfirmation[11]), QStringLiteral("1/31/2024"));
                QCOMPARE(Text(w->laConfirmation[14]), QStringLiteral("Yes"));
                QCOMPARE(Text(w->laConfirmation[20]), paidTotal);
                // Finish closes the wizard and builds the table the main form opens next.
                QTest::mouseClick(w->bbFinish, Qt::LeftButton);
            },
            &wizardRan);
        main.Form.acTableNew->trigger();
        QVERIFY(wizardRan);
        QCOMPARE(main.Count(), 1);
        TfmTable* w = main.Active();
        QVERIFY(w);
        const TQelTable& t = *w->Table();

        // The schedule the wizard promised: 72 instalments on the 15th and the month's end,
        // the computed amount, the totals of the wizard.
        QCOMPARE(int(t.Count()), 73);
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("New"));
        const TDate firstDates[] = {EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 15),
                                    EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 15),
                                    EncodeDate(2024, 3, 31), EncodeDate(2024, 4, 15),
                                    EncodeDate(2024, 4, 30)};
        for (std::size_t i = 0; i < std::size(firstDates); ++i)
            QCOMPARE(t.GetDate(i), firstDates[i]);
        QCOMPARE(t.GetDate(72), EncodeDate(2027, 1, 31));
        w->PageControl->setCurrentWidget(w->tsInstalments);
        const QAbstractItemModel* schedule = w->lvInstalments->model();
        QCOMPARE(schedule->rowCount(), 73);
        // The text of one schedule cell. The checks below use column 1 for the date, 3 for
        // interest, 4 for principal, 5 for the amount and 9 for the balance.
        const auto cell = [schedule](int row, int column) {
            return schedule->index(row, column).data().toString();
        };
        QCOMPARE(cell(1, 1), QStringLiteral("2/15/2024"));
        QCOMPARE(cell(2, 1), QStringLiteral("2/29/2024"));
        QCOMPARE(cell(1, 5), instalment);
        QCOMPARE(cell(2, 5), instalment);
        // Row 0 shows the whole loan as its balance.
        QCOMPARE(cell(0, 9), QStringLiteral("25,000.00"));
        // For the first three instalments the interest and principal add up to the amount, and the
        // balance falls by the principal from one row to the next.
        for (int row = 1; row <= 3; ++row) {
            const TInstalment& r = t.Rows()[std::size_t(row)];
            QCOMPARE(r.Interest + r.Principal(), r.Amount);
            QCOMPARE(t.Rows()[std::size_t(row - 1)].Balance - r.Principal(), r.Balance);
            QCOMPARE(cell(row, 3), Q(r.InterestText()));
            QCOMPARE(cell(row, 4), Q(r.PrincipalText()));
            QCOMPARE(cell(row, 9), Q(r.BalanceText()));
        }
        // The wizard's totals are 72 equal instalments; the table adjusts the last one so that
        // the loan ends at 0.
        QCOMPARE(t.FinalBalance(), TMoney(0));
        // Money counts ten-thousandths, so 250000000 is 25,000.00; likewise 10000000 below is
        // 1,000.00 and 100 * 10000 is 100.00.
        QCOMPARE(t.TotalPrincipal(), TMoney(250000000));
        const TMoney amount = t.GetAmount(1);
        // The wizard's totals assume 72 equal payments, so they are worked out from the second
        // row's amount and not read from the table.
        QCOMPARE(Q(MoneyText(TMoney(72 * amount.Count()))), paidTotal);
        QCOMPARE(Q(MoneyText(TMoney(72 * amount.Count() - 250000000))), interestTotal);
        for (std::size_t i = 1; i < 72; ++i)
            QCOMPARE(t.GetAmount(i), amount);
        // The last instalment may differ from the others, but by less than 100.00.
        QVERIFY(std::abs((t.GetAmount(72) - amount).Count()) < 100 * 10000);
        QCOMPARE(t.TotalPaid(), TMoney(71 * amount.Count()) + t.GetAmount(72));
        w->PageControl->setCurrentWidget(w->tsSummary);
        QCOMPARE(w->SummaryValue(QStringLiteral("Present Value")), QStringLiteral("25,000.00"));
        QCOMPARE(w->SummaryValue(QStringLiteral("Principal")), QStringLiteral("25,000.00"));
        QCOMPARE(w->SummaryValue(QStringLiteral("Interest")), Q(t.TotalInterestText()));
        QCOMPARE(w->SummaryValue(QStringLiteral("Total")), Q(t.TotalPaidText()));
        QCOMPARE(w->SummaryValue(QStringLiteral("Number of installments")), QStringLiteral("72"));
        Screenshot(&main.Form, QStringLiteral("Journey-new-table"));

        // Three extra payments of 1,000 on the 20th of June, July and August.
        w->PageControl->setCurrentWidget(w->tsInstalments);
        bool ran = false;
        OnDialog<TfmNewInstalment>(
            [&](TfmNewInstalment* d) {
                Activate(d);
                d->dpInstalDate->setDate(QDate(2024, 6, 20));
                Type(d->neInstalAmt, QStringLiteral("1000"));
                Choose(d->cbEveryType, QStringLiteral("Month(s)"));
                Choose(d->cbDurationType, QStringLiteral("Occurrence(s)"));
                Type(d->seDurationCount, QStringLiteral("3"));
                QVERIFY(d->ckRepeat->isChecked());
                QTest::keyClick(d->bbOK, Qt::Key_Space);
            },
            &ran);
        main.Form.miInstallNew->trigger();
        QVERIFY(ran);
        // 73 rows plus the three extra payments.
        QCOMPARE(int(t.Count()), 76);
        QCOMPARE(schedule->rowCount(), 76);
        std::vector<std::size_t> extras;
        // The extras are found by their amount of 1,000.00. This relies on no regular instalment
        // having that amount.
        for (std::size_t i = 1; i < t.Count(); ++i)
            if (t.GetAmount(i) == TMoney(10000000))
                extras.push_back(i);
        QCOMPARE(extras.size(), std::size_t(3));
        QCOMPARE(t.GetDate(extras[0]), EncodeDate(2024, 6, 20));
        QCOMPARE(t.GetDate(extras[1]), EncodeDate(2024, 7, 20));
        QCOMPARE(t.GetDate(extras[2]), EncodeDate(2024, 8, 20));
        QCOMPARE(cell(int(extras[1]), 5), QStringLiteral("1,000.00"));
        // With 3,000.00 paid ahead of time, the schedule ends below zero.
        QVERIFY(t.FinalBalance() < TMoney()); // paid ahead
        QVERIFY(t.Modified());

        // A new rate of 9% from the first of 2025.
        w->PageControl->setCurrentWidget(w->tsIntRates);
        ran = false;
        OnDialog<TfmNewIntRate>(
            [&](TfmNewIntRate* d) {
                Activate(d);
                d->dpStartDate->setDate(QDate(2025, 1, 1));
                Type(d->seNominalRate, QStringLiteral("9"));
                QTest::keyClick(d->bbOK, Qt::Key_Space);
            },
            &ran);
        w->acNewIntRate->trigger();
        QVERIFY(ran);
        // The rate change adds a row of its own, so 76 rows become 77.
        QCOMPARE(int(t.Count()), 77);
        QCOMPARE(int(t.IntRates().size()), 2);
        QCOMPARE(w->lvIntRates->model()->rowCount(), 2);
        QCOMPARE(double(t.GetNominalRate(t.Count() - 1)), 9.0);

        // The last instalment brings the balance to 0.
        w->PageControl->setCurrentWidget(w->tsInstalments);
        // With 77 rows, indices 0 to 76, row 76 is the last one.
        SelectRows(w->lvInstalments, {76});
        QVERIFY(main.Form.miInstallSetBal->isEnabled());
        ran = false;
        OnDialog<TfmSetBalance>(
            [&](TfmSetBalance* d) {
                Activate(d);
                QCOMPARE(d->laInstalNumber->text(), QStringLiteral("76"));
                Type(d->neBalance, QStringLiteral("0"));
                // Return on the dialog accepts it, the same as OK.
                QTest::keyClick(d, Qt::Key_Return);
            },
            &ran);
        main.Form.miInstallSetBal->trigger();
        QVERIFY(ran);
        QCOMPARE(t.FinalBalance(), TMoney(0));
        QCOMPARE(cell(76, 9), QStringLiteral("0.00"));
        QCOMPARE(t.TotalPrincipal(), TMoney(250000000));

        // The balance as of 1 July 2024, and the table stays as it is.
        const QDate asOf(2024, 7, 1);
        QStringList balanceShown;
        ran = false;
        OnDialog<TfmBalanceAsOf>(
            [&](TfmBalanceAsOf* d) {
                Activate(d);
                d->dpBalanceDate->setDate(asOf);
                balanceShown = {d->laPrincipal->text(), d->laInterest->text(), d->laTotal->text(),
                                d->laBalance->text()};
                Screenshot(d, QStringLiteral("Journey-balance-as-of"));
                // Escape closes the dialog; nothing in the table was changed.
                QTest::keyClick(d, Qt::Key_Escape);
            },
            &ran);
        main.Form.acTableBalance->trigger();
        QVERIFY(ran);
        // The values expected come from the engine directly, so the dialog's figures are checked
        // against an independent source.
        const TBalanceAsOf expected = t.BalanceAsOf(FromQDate(asOf));
        QCOMPARE(balanceShown,
                 (QStringList{Q(MoneyText(expected.Principal)), Q(MoneyText(expected.Interest)),
                              Q(MoneyText(expected.Total)), Q(MoneyText(expected.Balance))}));

        // Notes: the lender's, and one on the second extra payment.
        w->PageControl->setCurrentWidget(w->tsNotes);
        w->Memos[0]->setFocus();
        QTest::keyClicks(w->Memos[0], QStringLiteral("First Bank"));
        w->PageControl->setCurrentWidget(w->tsInstalments);
        SelectRows(w->lvInstalments, {int(extras[1])});
        w->moInstalmentNote->setFocus();
        QTest::keyClicks(w->moInstalmentNote, QStringLiteral("bonus"));
        // The selection is moved away from the noted row, as a user would, before the picture is
        // taken.
        SelectRows(w->lvInstalments, {1});

        // Accumulations by fiscal years from April.
        w->PageControl->setCurrentWidget(w->tsCumulatives);
        // Months count from 0, so index 3 is April.
        w->cbStartMonth->setCurrentIndex(3);
        QCoreApplication::processEvents();

        // A password, typed twice.
        ran = false;
        OnDialog<TfmPassword>(
            [&](TfmPassword* d) {
                Activate(d);
                QTest::keyClicks(d->edPassword, kPassword);
                QTest::keyClicks(d->edRepeatPwd, kPassword);
                // Return in the repeat field confirms the password.
                QTest::keyClick(d->edRepeatPwd, Qt::Key_Return);
            },
            &ran);
        main.Form.acTablePassword->trigger();
        QVERIFY(ran);
        QVERIFY(t.HasPassword());
        QVERIFY(!w->gsPassword->isHidden());

        // Save as: the name shows, the status clears, the file heads the recent list.
        const TWindowPicture before = TWindowPicture::Of(w);
        QCOMPARE(before.Cumulatives.isEmpty(), false);
        QCOMPARE(before.RowNotes.value(int(extras[1])), QStringLiteral("bonus"));
        QCOMPARE(before.Memos.value(0), QStringLiteral("First Bank"));
        const QString path = fx.Path(QStringLiteral("journey.qel"));
        // The save dialog will answer with this one name; a second save question would find the
        // queue empty and count as unexpected.
        fx.Prompts.SaveAnswers = {path};
        main.Form.acTableSaveAs->trigger();
        QVERIFY(QFile::exists(path));
        QCOMPARE(Q(t.FileName()), path);
        QVERIFY(!t.Modified());
        QCOMPARE(w->spFileStatus->text(), QString());
        QCOMPARE(main.Form.RecentFiles().Files().value(0), path);
        QVERIFY(w->parentWidget()->windowTitle().startsWith(QStringLiteral("journey.qel")));

        // The command-line program reads the same file and the same balance.
        int code = -1;
        // The command line reads the file with the password and gives the balance of the same date
        // as JSON. Elements 3 and 1 of balanceShown are the balance and the interest the dialog
        // showed.
        const QString json = Cli({"balance", path.toStdString(), "--date", "2024-07-01",
                                  "--password", kPassword.toStdString()},
                                 &code);
        QCOMPARE(code, 0);
        QVERIFY2(json.contains(Q("\"balance\":\"" + CliMoney(balanceShown[3]) + "\"")),
                 qPrintable(json));
        QVERIFY2(json.contains(Q("\"interest\":\"" + CliMoney(balanceShown[1]) + "\"")),
                 qPrintable(json));
        const QString shown = Cli({"show", path.toStdString(), "--password",
                                   kPassword.toStdString(), "--sections", "summary,lender"},
                                  &code);
        QCOMPARE(code, 0);
        QVERIFY2(shown.contains(QStringLiteral("\"has_password\":true")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("First Bank")), qPrintable(shown));
        Cli({"show", path.toStdString()}, &code);
        // Without the password the command line does not open the table and exits with 1.
        QCOMPARE(code, 1); // no password, no table

        // Closed without a question, reopened from the recent list with the password.
        // A guard, not the address: the reopened window may well be built where this one was.
        const QPointer<TfmTable> closed(w);
        main.Form.acTableClose->trigger();
        // Closing finishes in the event loop, so the count is retried.
        QTRY_COMPARE(main.Count(), 0);
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(fx.Prompts.Unexpected, 0);
        // Entry 0 of the reopen menu is the file saved last.
        QVERIFY(main.Form.miReopen[0]->isVisible());
        bool asked = false;
        // Armed before the reopen, which asks for the password in a modal dialog.
        AnswerPassword(&asked);
        main.Form.miReopen[0]->trigger();
        QVERIFY(asked);
        QCOMPARE(main.Count(), 1);
        TfmTable* again = main.Active();
        QVERIFY(again);
        QVERIFY(!again->Table()->Modified());
        QCOMPARE(again->spFileStatus->text(), QString());
        QVERIFY(!again->gsPassword->isHidden());
        const TWindowPicture after = TWindowPicture::Of(again);
        QCOMPARE(after.Schedule, before.Schedule);
        QCOMPARE(after.Rates, before.Rates);
        QCOMPARE(after.StartMonth, before.StartMonth);
        QCOMPARE(after.Cumulatives, before.Cumulatives);
        QCOMPARE(after.Memos, before.Memos);
        QCOMPARE(after.RowNotes, before.RowNotes);
        // Every part of the picture, from the schedule to the summary, survives the save and the
        // reopen.
        QCOMPARE(after.Summary, before.Summary);
        // Looking at a reopened table changes nothing.
        QVERIFY(!again->Table()->Modified());
        QCOMPARE(fx.Prompts.Unexpected, 0);
        Screenshot(&main.Form, QStringLiteral("Journey-reopened"));
        // Kept for the next journey, along with the picture of the reopened window.
        SavedTable = path;
        SavedPicture = after;
        main.Form.acTableClose->trigger();
        QTRY_COMPARE(main.Count(), 0);
    }

    // The saved table opened twice, duplicated, recalculated, exported, printed; then every
    // window closed, one of them refusing.
    void openTwiceDuplicateExportPrintCloseAll()
    {
        TGuiFixture& fx = *Fx;
        // Fails at once if the first journey did not run or did not save.
        QVERIFY2(!SavedTable.isEmpty() && QFile::exists(SavedTable),
                 "the first journey saves the table this one opens");
        TMain main(fx.Prompts);
        // Cleared so that the questions of this journey start at index 0.
        fx.Prompts.Asked.clear();

        // Open.
        fx.Prompts.OpenAnswers = {{SavedTable}};
        AnswerPassword();
        main.Form.acTableOpen->trigger();
        QCOMPARE(main.Count(), 1);
        TfmTable* original = main.Active();
        QCOMPARE(TWindowPicture::Of(original).Schedule, SavedPicture.Schedule);

        // A change, then the same file again: No keeps the window and the change.
        original->PageControl->setCurrentWidget(original->tsNotes);
        original->Memos[1]->setFocus();
        QTest::keyClicks(original->Memos[1], QStringLiteral("Jane"));
        QVERIFY(original->Table()->Modified());
        fx.Prompts.OpenAnswers = {{SavedTable}};
        // Answering No to the revert question keeps the open window and its unsaved change.
        fx.Prompts.Answers = {TMessageAnswer::No};
        main.Form.acTableOpen->trigger();
        QCOMPARE(fx.Prompts.Asked.value(0),
                 QStringLiteral("Do you want to revert to saved journey.qel?"));
        QCOMPARE(main.Count(), 1);
        QCOMPARE(main.Active(), original);
        QCOMPARE(original->Memos[1]->toPlainText(), QStringLiteral("Jane"));

        // Yes reads the file again: the change is gone, no save question.
        fx.Prompts.OpenAnswers = {{SavedTable}};
        fx.Prompts.Answers = {TMessageAnswer::Yes};
        bool asked = false;
        AnswerPassword(&asked);
        main.Form.acTableOpen->trigger();
        QVERIFY(asked);
        // Retried, because the window is replaced by one read from the file again.
        QTRY_COMPARE(main.Count(), 1);
        // Two questions in all: the revert question of the No step and that of this step. Reading
        // the file again brings no save question.
        QCOMPARE(fx.Prompts.Asked.size(), 2);
        TfmTable* reverted = main.Active();
        QVERIFY(reverted);
        QCOMPARE(reverted->Memos[1]->toPlainText(), QString());
        QVERIFY(!reverted->Table()->Modified());
        QCOMPARE(main.Form.RecentFiles().Files().value(0), SavedTable);

        // A note typed on an instalment, the selection left where it is, then Duplicate: a new
        // table with every row, the five notes and the accumulation settings; the notes of single
        // instalments and the password stay with the table they belong to.
        reverted->PageControl->setCurrentWidget(reverted->tsInstalments);
        SelectRows(reverted->lvInstalments, {2});
        reverted->moInstalmentNote->setFocus();
        QTest::keyClicks(reverted->moInstalmentNote, QStringLiteral("month end"));
        // The instalment note just typed is not saved in the file; the duplicate must not carry it
        // either.
        main.Form.acTableDuplicate->trigger();
        QCOMPARE(main.Count(), 2);
        TfmTable* copy = main.Active();
        QVERIFY(copy != reverted);
        QCOMPARE(Q(copy->Table()->FileName()), QStringLiteral("table1.qel"));
        QCOMPARE(copy->spFileStatus->text(), QStringLiteral("New"));
        QVERIFY(copy->Table()->Modified());
        QVERIFY(!copy->Table()->HasPassword());
        QVERIFY(copy->gsPassword->isHidden());
        const TWindowPicture copied = TWindowPicture::Of(copy);
        QCOMPARE(copied.Schedule, SavedPicture.Schedule);
        // As many row notes as the saved table has rows, every one of them empty.
        QCOMPARE(copied.RowNotes, QStringList(SavedPicture.RowNotes.size(), QString()));
        QCOMPARE(copied.Memos, SavedPicture.Memos);
        QCOMPARE(copied.Cumulatives, SavedPicture.Cumulatives);

        // Interest rounding switched in the properties recalculates the copy only.
        const TMoney interestBefore = copy->Table()->TotalInterest();
        const bool rounding = copy->Table()->IntRounding();
        bool ran = false;
        OnDialog<TfmTableSetupOptions>(
            [&](TfmTableSetupOptions* d) {
                Activate(d);
                d->ckIntRounding->setFocus();
                // Space toggles interest rounding; Return on the dialog accepts it.
                QTest::keyClick(d->ckIntRounding, Qt::Key_Space);
                QTest::keyClick(d, Qt::Key_Return);
            },
            &ran);
        main.Form.acTableSetupOptions->trigger();
        QVERIFY(ran);
        QCOMPARE(copy->Table()->IntRounding(), !rounding);
        // The change is applied with a full recalculation before the dialog returns.
        QVERIFY(!copy->Table()->NeedsRecalc());
        const TQelTable& ct = *copy->Table();
        const QStringList recalculated = Shown(copy->lvInstalments->model());
        QCOMPARE(recalculated.size(), int(ct.Count()));
        // Each row's interest and balance cells agree with the recalculated rows.
        for (std::size_t i = 0; i < ct.Count(); ++i) {
            const QStringList cells = recalculated.at(int(i)).split(QLatin1Char('\t'));
            QCOMPARE(cells.value(3), Q(ct.Rows()[i].InterestText()));
            QCOMPARE(cells.value(9), Q(ct.Rows()[i].BalanceText()));
        }
        copy->PageControl->setCurrentWidget(copy->tsSummary);
        QCOMPARE(copy->SummaryValue(QStringLiteral("Interest")), Q(ct.TotalInterestText()));
        // Either the total interest changed, or rounding is now switched on and happened to leave
        // the total as it was.
        QVERIFY(ct.TotalInterest() != interestBefore || ct.IntRounding());
        // The table the copy was made from keeps its schedule.
        QCOMPARE(TWindowPicture::Of(reverted).Schedule, SavedPicture.Schedule);

        // Export every row as CSV, then as XML.
        main.Activate(copy);
        QCOMPARE(main.Active(), copy);
        const QString csv = fx.Path(QStringLiteral("journey.csv"));
        const QString xml = fx.Path(QStringLiteral("journey.xml"));
        fx.Prompts.SaveAnswers = {csv};
        ran = false;
        OnDialog<TfmExport>(
            [&](TfmExport* d) {
                Activate(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Export Table [table1.qel]"));
                d->rbCSV->click();
                d->rbAllInstalments->click();
                // The summary is unchecked so that the file holds only the header line and one
                // line for each row.
                if (d->ckSummary->isChecked())
                    d->ckSummary->click();
                QTest::keyClick(d->bbOK, Qt::Key_Space);
            },
            &ran);
        main.Form.acTableExport->trigger();
        QVERIFY(ran);
        // A newline at the end gives an empty last element; the count below skips blank lines.
        const QList<QByteArray> csvLines = FileBytes(csv).split('\n');
        QVERIFY(csvLines.size() > 1);
        QVERIFY2(csvLines.at(0).startsWith("NBR,Date,Days,Interest,Principal,Total,"),
                 csvLines.at(0).constData());
        // The expected start of a row: its index, ISO date, days and interest, each followed by a
        // comma.
        const auto csvRow = [&ct](std::size_t i) {
            const TInstalment& r = ct.Rows()[i];
            return QByteArray::fromStdString(std::to_string(i) + ',' + IsoDateText(r.Date) + ',' +
                                             r.DaysText() + ',' + MoneyNumberText(r.Interest) +
                                             ',');
        };
        QVERIFY(csvLines.at(1).startsWith(csvRow(0)));
        QVERIFY(csvLines.at(int(ct.Count())).startsWith(csvRow(ct.Count() - 1)));
        QVERIFY(csvLines.at(int(ct.Count()))
                    .contains(
                        QByteArray::fromStdString(',' + MoneyNumberText(ct.FinalBalance()) + ',')));
        int csvRows = 0;
        for (const QByteArray& line : csvLines)
            if (!line.trimmed().isEmpty())
                ++csvRows;
        QCOMPARE(csvRows, 1 + int(ct.Count()));

        fx.Prompts.SaveAnswers = {xml};
        ran = false;
        OnDialog<TfmExport>(
            [&](TfmExport* d) {
                Activate(d);
                d->rbXML->click();
                d->rbAllInstalments->click();
                QTest::keyClick(d->bbOK, Qt::Key_Space);
            },
            &ran);
        main.Form.acTableExport->trigger();
        QVERIFY(ran);
        const QByteArray xmlText = FileBytes(xml);
        // The file starts with an XML declaration and a CRLF line break.
        QVERIFY2(xmlText.startsWith("<?xml version=\"1.0\"?>\r\n<QEL2_File>"),
                 xmlText.left(80).constData());
        QCOMPARE(int(xmlText.count("<Instalment>")), int(ct.Count()));
        QVERIFY(xmlText.trimmed().endsWith("</QEL2_File>"));
        QVERIFY(ct.Modified()); // exporting saves nothing

        // Print to a PDF file.
        const QString pdf = fx.Path(QStringLiteral("journey.pdf"));
        // The hook stands in for the print dialog, sending the output to a PDF file and reporting
        // it as accepted.
        main.Form.PrintDialog = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        ran = false;
        OnDialog<TfmReport>([&](TfmReport* d) { d->bbPrint->click(); }, &ran);
        main.Form.acTablePrint->trigger();
        QVERIFY(ran);
        // Cleared because the hook holds a reference to pdf, a local of this slot.
        main.Form.PrintDialog = {};
        // A PDF with more than one page object; PdfPages gives -1 for a file that is not a PDF.
        QVERIFY(PdfPages(pdf) > 1);

        // Close all: the copy goes with No; the reopened table, changed, stays with Cancel.
        main.Activate(reverted);
        reverted->PageControl->setCurrentWidget(reverted->tsNotes);
        reverted->Memos[2]->setFocus();
        QTest::keyClicks(reverted->Memos[2], QStringLiteral("keep"));
        QVERIFY(reverted->Table()->Modified());
        fx.Prompts.Asked.clear();
        // The questions come in this order: first the copy, which goes without saving, then the
        // reopened table, whose Cancel stops the close.
        fx.Prompts.Answers = {TMessageAnswer::No, TMessageAnswer::Cancel};
        main.Form.acWindowCloseAll->trigger();
        // The refused window stays, so one is left.
        QTRY_COMPARE(main.Count(), 1);
        QCOMPARE(fx.Prompts.Asked.size(), 2);
        QVERIFY(fx.Prompts.Asked.value(0).contains(QStringLiteral("table1.qel")));
        QVERIFY(fx.Prompts.Asked.value(1).contains(SavedTable));
        QCOMPARE(main.Active(), reverted);
        QVERIFY(reverted->Table()->Modified());
        QCOMPARE(reverted->Memos[2]->toPlainText(), QStringLiteral("keep"));
        // The remaining window still takes the table commands.
        QVERIFY(main.Form.miInstallments->menuAction()->isVisible());
        QVERIFY(main.Form.acTableSave->isVisible());
        QVERIFY(main.Form.acWindowCloseAll->isEnabled());
        // No closed the copy without saving, so no file was written under its default name.
        QVERIFY(!QFile::exists(fx.Path(QStringLiteral("table1.qel"))));
        QCOMPARE(fx.Prompts.Unexpected, 0);

        // And closing it without saving leaves the file as the first journey saved it.
        fx.Prompts.Answers = {TMessageAnswer::No};
        main.Form.acTableClose->trigger();
        QTRY_COMPARE(main.Count(), 0);
        // With no table window left, the table menu is hidden once events are processed.
        QTRY_VERIFY(!main.Form.miInstallments->menuAction()->isVisible());
        // The callback accepts the password only if it equals the one saved by the first journey.
        const auto doc = ReadTableFile(SavedTable.toStdString(),
                                       [](const std::string& stored, const std::string&) {
                                           return stored == kPassword.toStdString();
                                       });
        QVERIFY(doc);
        // The third note, where "keep" was typed, is empty in the file, because the close did not
        // save.
        QCOMPARE(doc->Texts[2], std::string());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    // A save that fails says so and changes nothing: the table stays modified under its name
    // and no file appears; a save elsewhere then succeeds.
    void failedSaveThenSaveAs()
    {
        TGuiFixture& fx = *Fx;
        TMain main(fx.Prompts);
        // The hook returns SmallSetup() without showing the wizard, so New makes a table at once.
        main.Form.SetupWizard = [](QWidget*, const QString&) { return SmallSetup(); };
        main.Form.acTableNew->trigger();
        TfmTable* w = main.Active();
        QVERIFY(w);
        const TQelTable& t = *w->Table();
        const QString title = w->parentWidget()->windowTitle();
        // The title and the recent list are kept so the failed save can be shown to change
        // neither.
        const QStringList recent = main.Form.RecentFiles().Files();
        fx.Prompts.Asked.clear();

        // Save as into a folder that does not exist.
        const QString missing = fx.Path(QStringLiteral("no-such-folder/loan.qel"));
        fx.Prompts.SaveAnswers = {missing};
        // Save on a new table asks for a name first. The OK answer is for the error message.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        main.Form.acTableSave->trigger();
        QCOMPARE(fx.Prompts.Asked.size(), 1);
        QVERIFY(!QFileInfo::exists(missing));
        // The failed save did not create the missing folder.
        QVERIFY(!QFileInfo::exists(fx.Path(QStringLiteral("no-such-folder"))));
        QCOMPARE(Q(t.FileName()), QStringLiteral("table1.qel"));
        QVERIFY(t.Modified() && t.IsNew());
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("New"));
        QCOMPARE(w->parentWidget()->windowTitle(), title);
        QCOMPARE(main.Form.RecentFiles().Files(), recent);

        // Saved into a folder, changed, and the folder taken away: Save fails on the name.
        QDir(fx.Dir.path()).mkdir(QStringLiteral("gone"));
        const QString inGone = fx.Path(QStringLiteral("gone/loan.qel"));
        fx.Prompts.SaveAnswers = {inGone};
        main.Form.acTableSave->trigger();
        QVERIFY(QFile::exists(inGone));
        QVERIFY(!t.Modified());
        // The folder is removed after the file was saved in it, so the next Save has a name but
        // nowhere to write.
        QVERIFY(QDir(fx.Path(QStringLiteral("gone"))).removeRecursively());
        w->PageControl->setCurrentWidget(w->tsSummary);
        w->edShortDesc->setFocus();
        w->edShortDesc->selectAll();
        QTest::keyClicks(w->edShortDesc, QStringLiteral("changed"));
        QVERIFY(t.Modified());
        fx.Prompts.Asked.clear();
        fx.Prompts.Answers = {TMessageAnswer::OK};
        main.Form.acTableSave->trigger();
        QCOMPARE(fx.Prompts.Asked.size(), 1);
        // The error is a sentence ending in a period.
        QVERIFY(fx.Prompts.Asked.value(0).endsWith(QLatin1Char('.')));
        QVERIFY(!QFileInfo::exists(fx.Path(QStringLiteral("gone"))));
        QCOMPARE(Q(t.FileName()), inGone);
        QVERIFY(t.Modified());
        QCOMPARE(w->spFileStatus->text(), QStringLiteral("Modified"));
        QVERIFY(w->isWindowModified());

        // Save as where a folder stands under the chosen name: the folder is left alone and
        // nothing is left beside it.
        const QString blocked = fx.Path(QStringLiteral("blocked.qel"));
        // A folder stands where the file would go, so the save cannot replace it.
        QVERIFY(QDir(fx.Dir.path()).mkdir(QStringLiteral("blocked.qel")));
        // A listing of the folder, taken to show that the failed save leaves no file behind.
        const QStringList entries =
            QDir(fx.Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        fx.Prompts.SaveAnswers = {blocked};
        fx.Prompts.Answers = {TMessageAnswer::OK};
        main.Form.acTableSaveAs->trigger();
        // One more error message, two in all since the last clear.
        QCOMPARE(fx.Prompts.Asked.size(), 2);
        QVERIFY(QFileInfo(blocked).isDir());
        QCOMPARE(QDir(fx.Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
        QCOMPARE(Q(t.FileName()), inGone);
        QVERIFY(t.Modified());

        // Save as to a good place.
        const QString good = fx.Path(QStringLiteral("good.qel"));
        fx.Prompts.SaveAnswers = {good};
        main.Form.acTableSaveAs->trigger();
        // Still two: a save that succeeds asks nothing.
        QCOMPARE(fx.Prompts.Asked.size(), 2);
        QVERIFY(QFile::exists(good));
        QCOMPARE(Q(t.FileName()), good);
        QVERIFY(!t.Modified());
        QCOMPARE(w->spFileStatus->text(), QString());
        QVERIFY(!w->isWindowModified());
        QCOMPARE(main.Form.RecentFiles().Files().value(0), good);
        // An empty password callback is enough, since this table has no password.
        const auto doc = ReadTableFile(good.toStdString(), {});
        QVERIFY(doc);
        // The short description comes back in capitals, whatever case it was typed in.
        QCOMPARE(Q(doc->Table.ShortDesc()), QStringLiteral("CHANGED"));
        QCOMPARE(doc->Table.Count(), t.Count());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

QTEST_MAIN(JourneyTest)
#include "JourneyTest.moc"
