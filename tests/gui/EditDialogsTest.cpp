/*
 * Drives the loan table's edit dialogs through the running GUI and checks what each dialog shows
 * and what it leaves in the table. Each slot builds a fixture with scripted prompt answers and a
 * main window holding a sample schedule. It registers a handler with OnDialog for the modal dialog
 * it expects, then fires the menu action, double click or window method that opens it. The handler
 * reads the dialog's widgets, types or clicks like a user, calls Screenshot and closes the dialog.
 * The slot then checks the table, the list view and the prompts that were asked, ending with no
 * unexpected prompt.
 */
#include "GuiTestSupport.h"
#include "app/MainForm.h"
#include "engine/TableClass.h"
#include "persistence/TableFile.h"
#include "setup/TableSetupOptionsForm.h"
#include "table/BalanceForm.h"
#include "table/ModifyInstalmentForm.h"
#include "table/NewInstalmentForm.h"
#include "table/NewIntRateForm.h"
#include "table/NoteMemo.h"
#include "table/PasswordForm.h"
#include "table/SetBalanceForm.h"
#include "widgets/nvrzListView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Converts the engine's std::string texts, such as dates and money, so QCOMPARE can match them
// against widget text.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

/// The schedule's "Balance" column (row 0 shows the present value there).
constexpr int kBalanceColumn = 9;

} // namespace

// Each private slot is a separate QtTest case with its own fixture and main window, so no table
// state carries from one case to the next.
class EditDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void newInstalmentsSeriesOnMonthEnds()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        QCOMPARE(int(main.Table().Count()), 37);
        // ran is handed to OnDialog so the slot can check afterwards that the handler really ran;
        // otherwise a dialog that never opened would skip every check inside the lambda and still
        // pass.
        bool ran = false;
        OnDialog<TfmNewInstalment>(
            [&](TfmNewInstalment* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("New Installments"));
                // Preset from the last row when nothing is selected.
                QCOMPARE(d->dpInstalDate->date(), QDate(2027, 1, 15));
                // With repetition off, the until date and the month-end box start disabled.
                QVERIFY(!d->dpUntilDate->isEnabled());
                QVERIFY(!d->ckMonthEnd->isEnabled());
                QCOMPARE(d->ckRepeat->focusPolicy(), Qt::ClickFocus);
                // 31 Jan is a month end, so the month-end box becomes checked by itself but stays
                // disabled while repetition is still off.
                d->dpInstalDate->setDate(QDate(2027, 1, 31));
                QVERIFY(d->ckMonthEnd->isChecked());
                QVERIFY(!d->ckMonthEnd->isEnabled());
                // Focus and select-all make the typed text replace the preset amount instead of
                // being appended to it.
                d->neInstalAmt->setFocus();
                d->neInstalAmt->selectAll();
                QTest::keyClicks(d->neInstalAmt, QStringLiteral("1234.5"));
                QVERIFY(!d->ckRepeat->isChecked());
                // A count of 3 turns repeat on by itself and moves the until date to 29 Apr 2027.
                d->seDurationCount->setValue(3);
                QVERIFY(d->ckRepeat->isChecked());
                QCOMPARE(d->dpUntilDate->date(), QDate(2027, 4, 29));
                // The For and Until buttons switch which of count and until date is editable;
                // going back to For keeps the count of 3 for OK.
                d->rbUntil->click();
                QVERIFY(d->dpUntilDate->isEnabled());
                QVERIFY(!d->seDurationCount->isEnabled());
                d->rbFor->click();
                Screenshot(d, QStringLiteral("NewInstalmentForm"));
                d->bbOK->click();
            },
            &ran);
        main.Form.miInstallNew->trigger();
        QVERIFY(ran);
        const TQelTable& t = main.Table();
        // The count of 3 adds three rows, 37 plus 3 giving 40, and the list view shows the same
        // number.
        QCOMPARE(int(t.Count()), 40);
        QCOMPARE(w->lvInstalments->model()->rowCount(), 40);
        // With month end on, 31 Jan is followed by 28 Feb and 31 Mar, the last day of each month.
        QCOMPARE(t.GetDate(37), FromQDate(QDate(2027, 1, 31)));
        QCOMPARE(t.GetDate(38), FromQDate(QDate(2027, 2, 28)));
        QCOMPARE(t.GetDate(39), FromQDate(QDate(2027, 3, 31)));
        // The typed 1234.5 is held as 12345000, so amounts are stored in ten-thousandths; 500 and
        // 12,000 below follow the same scale.
        QCOMPARE(t.GetAmount(38), TMoney(12345000));
        // No recalculation is pending after OK, and the new rows already have their day counts
        // filled.
        QVERIFY(!t.NeedsRecalc());
        QVERIFY(t.Rows()[38].Days > 0);
        QVERIFY(t.Modified());

        // A date before the loan is refused and the dialog stays open; Cancel changes nothing.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        OnDialog<TfmNewInstalment>([&](TfmNewInstalment* d) {
            d->dpInstalDate->setDate(QDate(2023, 12, 1));
            d->bbOK->click();
            // After the refused OK the dialog is still visible, so the date is checked before the
            // dialog closes.
            QVERIFY(d->isVisible());
            d->bbCancel->click();
        });
        w->NewInstalments();
        QCOMPARE(fx.Prompts.Asked.value(0),
                 QStringLiteral("Instalment date cannot be prior to loan date"));
        QCOMPARE(int(t.Count()), 40);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void modifyInstalments()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        // Row 4 lies between the two selected rows and must keep its amount.
        const TMoney amount4 = t.GetAmount(4);
        SelectRows(w->lvInstalments, {3, 5});
        QVERIFY(main.Form.miInstallEdit->isEnabled());
        OnDialog<TfmModifyInstalment>([&](TfmModifyInstalment* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modify (2 installments selected)"));
            // With several rows the date cannot change, and OK stays disabled until some field is
            // marked to change; two clicks on the rate box switch it on and off again.
            QVERIFY(!d->dpInstalDate->isEnabled());
            QVERIFY(!d->laInstalDate->isEnabled());
            QVERIFY(d->ckChangeAmount->isVisible());
            QVERIFY(!d->bbOK->isEnabled());
            d->ckChangeRate->click();
            QVERIFY(d->bbOK->isEnabled());
            d->ckChangeRate->click();
            QVERIFY(!d->bbOK->isEnabled());
            // Typing an amount ticks the change-amount box by itself, and that enables OK.
            d->neInstalAmt->setFocus();
            d->neInstalAmt->selectAll();
            QTest::keyClicks(d->neInstalAmt, QStringLiteral("500"));
            QVERIFY(d->ckChangeAmount->isChecked());
            QVERIFY(d->bbOK->isEnabled());
            Screenshot(d, QStringLiteral("ModifyInstalmentForm-several"));
            d->bbOK->click();
        });
        main.Form.miInstallEdit->trigger();
        // 500 becomes 5000000 in both selected rows only.
        QCOMPARE(t.GetAmount(3), TMoney(5000000));
        QCOMPARE(t.GetAmount(5), TMoney(5000000));
        QCOMPARE(t.GetAmount(4), amount4);
        QVERIFY(!t.NeedsRecalc());
        // The selection survives the edit as two single-row intervals.
        QCOMPARE(w->lvInstalments->SelectedIntervals(),
                 (std::vector<std::pair<int, int>>{{3, 3}, {5, 5}}));

        // One row moved past two later rows: it lands in date order and stays selected.
        SelectRows(w->lvInstalments, {3});
        // The target is three days after row 5's date, so row 3 must move past rows 4 and 5 and
        // land at index 5.
        const TDate target = t.GetDate(5) + 3;
        const TMoney moved = t.GetAmount(3);
        fx.Prompts.Answers = {TMessageAnswer::OK};
        OnDialog<TfmModifyInstalment>([&](TfmModifyInstalment* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modify (1 installment selected)"));
            // With one row selected, the change-amount box is hidden and the date is editable.
            QVERIFY(!d->ckChangeAmount->isVisible());
            // A 2023 date is refused with the prior-to-loan prompt, and the dialog stays open for
            // another try.
            d->dpInstalDate->setDate(QDate(2023, 1, 1));
            QVERIFY(d->bbOK->isEnabled());
            d->bbOK->click();
            QVERIFY(d->isVisible());
            d->dpInstalDate->setDate(ToQDate(target));
            Screenshot(d, QStringLiteral("ModifyInstalmentForm-one"));
            d->bbOK->click();
        });
        // The double click on the schedule opens it too.
        emit w->lvInstalments->doubleClicked(w->lvInstalments->model()->index(3, 0));
        QCOMPARE(fx.Prompts.Asked.value(0),
                 QStringLiteral("Instalment date cannot be prior to loan date"));
        // The moved row sits at index 5 with its old amount, and the selection has followed it.
        QCOMPARE(t.GetDate(5), target);
        QCOMPARE(t.GetAmount(5), moved);
        QCOMPARE(w->lvInstalments->FirstSelectedRow(), 5);
        QCOMPARE(w->lvInstalments->SelectedCount(), 1);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void deleteInstalments()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        const TDate date5 = t.GetDate(5);
        SelectRows(w->lvInstalments, {2, 3});
        // The first trigger is answered No, so nothing is removed; the second is answered Yes and
        // removes both rows, and each time the same plural question is asked.
        fx.Prompts.Answers = {TMessageAnswer::No, TMessageAnswer::Yes};
        main.Form.miInstallDel->trigger();
        QCOMPARE(int(t.Count()), 37);
        main.Form.miInstallDel->trigger();
        QCOMPARE(fx.Prompts.Asked,
                 QStringList(2, QStringLiteral("Delete 2 selected installments from the table?")));
        QCOMPARE(int(t.Count()), 35);
        QCOMPARE(w->lvInstalments->model()->rowCount(), 35);
        // Two rows before index 5 were removed, so the date that was at index 5 is now at index 3.
        QCOMPARE(t.GetDate(3), date5);
        // After the deletion nothing is selected, so edit, delete and set-balance are disabled and
        // the note is read-only.
        QCOMPARE(w->lvInstalments->SelectedCount(), 0);
        QVERIFY(!main.Form.miInstallEdit->isEnabled());
        QVERIFY(!main.Form.miInstallDel->isEnabled());
        QVERIFY(!main.Form.miInstallSetBal->isEnabled());
        QVERIFY(w->moInstalmentNote->isReadOnly());

        // The last row: one question in the singular, the balance follows.
        SelectRows(w->lvInstalments, {34});
        // Row 34 is the last of the 35 rows that remain.
        fx.Prompts.Answers = {TMessageAnswer::Yes};
        w->DeleteInstalments();
        QCOMPARE(fx.Prompts.Asked.last(),
                 QStringLiteral("Delete selected installment from the table?"));
        QCOMPARE(int(t.Count()), 34);
        // Without its last payment the loan is no longer paid off, so a positive balance remains.
        QVERIFY(t.FinalBalance() > TMoney());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void newInterestRate()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        w->PageControl->setCurrentWidget(w->tsIntRates);
        const QDate change(2025, 3, 1);
        fx.Prompts.Answers = {TMessageAnswer::OK};
        OnDialog<TfmNewIntRate>([&](TfmNewIntRate* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("New Interest Rate"));
            // The start date defaults to today.
            QCOMPARE(d->dpStartDate->date(), QDate::currentDate());
            // A 2030 start date is refused with "Invalid start date entered!" and the dialog stays
            // open.
            d->dpStartDate->setDate(QDate(2030, 1, 1));
            d->bbOK->click();
            QVERIFY(d->isVisible());
            d->dpStartDate->setDate(change);
            d->seNominalRate->setValue(17.25);
            Screenshot(d, QStringLiteral("NewIntRateForm"));
            d->bbOK->click();
        });
        w->acNewIntRate->trigger();
        QCOMPARE(fx.Prompts.Asked, QStringList{QStringLiteral("Invalid start date entered!")});
        // The rate change adds one zero-amount row on the change date, so the table grows from 37
        // to 38 rows; the new rate applies from the next row through the last.
        QCOMPARE(int(t.Count()), 38);
        const std::size_t zero = 14; // after 15 Feb 2025, the 13th instalment
        QCOMPARE(t.GetDate(zero), FromQDate(change));
        QCOMPARE(t.GetAmount(zero), TMoney(0));
        QCOMPARE(double(t.GetNominalRate(zero + 1)), 17.25);
        QCOMPARE(double(t.GetNominalRate(t.Count() - 1)), 17.25);
        QCOMPARE(w->lvIntRates->model()->rowCount(), int(t.IntRates().size()));
        // The new rate joins the existing one, giving two rate entries and the same number of rows
        // in the rates list.
        QCOMPARE(int(t.IntRates().size()), 2);
        QVERIFY(t.Modified());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void bringBalanceToAndBalanceAsOf()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        // Row 36 is the last of the 37 rows.
        SelectRows(w->lvInstalments, {36});
        OnDialog<TfmSetBalance>([&](TfmSetBalance* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Bring balance to..."));
            QCOMPARE(d->laInstalNumber->text(), QStringLiteral("36"));
            QCOMPARE(d->laInstalDate->text(), Text(t.DateText(36)));
            // The target balance defaults to 0.00, so OK pays the loan off exactly.
            QCOMPARE(d->neBalance->text(), QStringLiteral("0.00"));
            Screenshot(d, QStringLiteral("SetBalanceForm"));
            d->bbOK->click();
        });
        main.Form.miInstallSetBal->trigger();
        QCOMPARE(t.FinalBalance(), TMoney(0));
        QVERIFY(t.Modified());

        // Row 0: the present value. The list is told that every row changed and shows the new
        // figures.
        SelectRows(w->lvInstalments, {0});
        // Row 0 cannot be edited as an instalment, but its balance can still be set.
        QVERIFY(!main.Form.miInstallEdit->isEnabled());
        QVERIFY(main.Form.miInstallSetBal->isEnabled());
        QAbstractItemModel* list = w->lvInstalments->model();
        // The last row's balance is read before the change so the test can show that the view
        // shows new figures, not just that the table stored them.
        const QString lastBalance = list->index(36, kBalanceColumn).data().toString();
        // Each recorded dataChanged carries the top-left and bottom-right indexes as its first two
        // arguments.
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        OnDialog<TfmSetBalance>([&](TfmSetBalance* d) {
            d->neBalance->setFocus();
            d->neBalance->selectAll();
            // "12,000" is typed with a group separator, and Return accepts the dialog like OK.
            QTest::keyClicks(d->neBalance, QStringLiteral("12,000"));
            QTest::keyClick(d, Qt::Key_Return);
        });
        w->BringBalanceTo();
        // 12,000 is held as 120000000 in ten-thousandths.
        QCOMPARE(t.PV(), TMoney(120000000));
        QCOMPARE(list->rowCount(), int(t.Count()));
        QCOMPARE(list->index(0, kBalanceColumn).data().toString(), QStringLiteral("12,000.00"));
        QCOMPARE(list->index(0, kBalanceColumn).data().toString(), Text(t.PVText()));
        QCOMPARE(list->index(36, kBalanceColumn).data().toString(), Text(t.BalanceText(36)));
        QVERIFY(list->index(36, kBalanceColumn).data().toString() != lastBalance);
        // Only a signal whose range runs from row 0 to the last row counts; separate signals for
        // single rows leave repainted false.
        bool repainted = false;
        for (const QList<QVariant>& signal : changed)
            repainted |= signal.at(0).toModelIndex().row() == 0 &&
                         signal.at(1).toModelIndex().row() == list->rowCount() - 1;
        QVERIFY2(repainted, "the list was not told that rows 0 to the end changed");

        // Balance as of: a row's own figures on its date; the table stays as it is.
        // Saved first, so that a change would show as the modified mark.
        fx.Prompts.SaveAnswers = {fx.Path(QStringLiteral("balance.qel"))};
        main.Form.acTableSave->trigger();
        QVERIFY(!t.Modified());
        // The undo count is kept so the test can show the dialog added no undo step.
        const std::size_t steps = main.Window->Document().UndoCount();
        OnDialog<TfmBalanceAsOf>([&](TfmBalanceAsOf* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Balance as of..."));
            QCOMPARE(d->dpBalanceDate->date(), QDate::currentDate());
            // On row 5's own date, the labels show that row's interest, principal, total and
            // balance to date.
            d->dpBalanceDate->setDate(ToQDate(t.GetDate(5)));
            QCOMPARE(d->laInterest->text(), Text(t.IntToDateText(5)));
            QCOMPARE(d->laPrincipal->text(), Text(t.PrincToDateText(5)));
            QCOMPARE(d->laTotal->text(), Text(t.TotalToDateText(5)));
            QCOMPARE(d->laBalance->text(), Text(t.BalanceText(5)));
            // A date before the loan shows a zero balance.
            d->dpBalanceDate->setDate(QDate(2020, 1, 1));
            QCOMPARE(d->laBalance->text(), QStringLiteral("0.00"));
            Screenshot(d, QStringLiteral("BalanceForm"));
            // Escape closes the dialog, which only displays figures.
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        main.Form.acTableBalance->trigger();
        QVERIFY(!t.Modified());
        QCOMPARE(main.Window->Document().UndoCount(), steps);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void passwordSetAndAskedOnOpen()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        // Two OK answers, one for each refused attempt in the first dialog.
        fx.Prompts.Answers = {TMessageAnswer::OK, TMessageAnswer::OK};
        OnDialog<TfmPassword>([&](TfmPassword* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Password"));
            // OK is disabled while the password is empty and enabled once something is typed.
            QVERIFY(!d->bbOK->isEnabled());
            QCOMPARE(d->edPassword->echoMode(), QLineEdit::Password);
            QTest::keyClicks(d->edPassword, QStringLiteral("Secret99x"));
            QVERIFY(d->bbOK->isEnabled());
            // The repeat differs from the first entry only in the case of its first letter, and it
            // is refused, so the comparison is case-sensitive.
            QTest::keyClicks(d->edRepeatPwd, QStringLiteral("secret99x"));
            d->bbOK->click();
            QVERIFY(d->isVisible());
            // A character no table file can store is refused.
            d->edPassword->setText(QStringLiteral("S\u65E5"));
            d->edRepeatPwd->setText(QStringLiteral("S\u65E5"));
            d->bbOK->click();
            QVERIFY(d->isVisible());
            d->edPassword->setText(QStringLiteral("Secret99x"));
            d->edRepeatPwd->setText(QStringLiteral("Secret99x"));
            Screenshot(d, QStringLiteral("PasswordForm"));
            d->bbOK->click();
        });
        main.Form.acTablePassword->trigger();
        QCOMPARE(fx.Prompts.Asked,
                 (QStringList{QStringLiteral("Password not verified, please try again!"),
                              QString::fromLatin1(kPasswordCharsetMessage)}));
        // Of "Secret99x" only the first eight characters are kept.
        QCOMPARE(Text(t.GetPassword()), QStringLiteral("Secret99"));
        // Once a password is set, the status bar shows the lock with its tooltip.
        QVERIFY(!w->gsPassword->isHidden());
        QCOMPARE(w->gsPassword->toolTip(), QStringLiteral("Password protected"));
        // A drawn lock, not a character that needs an emoji font; its meaning is in words for
        // a screen reader.
        QVERIFY(w->gsPassword->text().isEmpty());
        QVERIFY(!w->gsPassword->pixmap().isNull());
        QCOMPARE(QAccessible::queryAccessibleInterface(w->gsPassword)->text(QAccessible::Name),
                 QStringLiteral("Password protected"));
        Screenshot(w->RzStatusBar1, QStringLiteral("TableStatusBarLocked"));

        // The locked table is saved to a file that is opened again below.
        const QString path = fx.Path(QStringLiteral("locked.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        QVERIFY(w->Save());

        // Retyping the same password changes nothing.
        OnDialog<TfmPassword>([&](TfmPassword* d) {
            d->edPassword->setText(QStringLiteral("Secret99"));
            d->edRepeatPwd->setText(QStringLiteral("Secret99"));
            d->bbOK->click();
        });
        w->EditPassword();
        QVERIFY(!t.Modified());

        // Three wrong answers: two warnings, the third with the error; nothing opens.
        const int windows = int(main.Form.TableWindows().size());
        fx.Prompts.Asked.clear();
        // Four OK answers: three for the wrong passwords and one for the limit message.
        fx.Prompts.Answers = {TMessageAnswer::OK, TMessageAnswer::OK, TMessageAnswer::OK,
                              TMessageAnswer::OK};
        OnDialog<TfmPwdRequired>([&](TfmPwdRequired* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Password required..."));
            QCOMPARE(d->laTableName->text(),
                     QStringLiteral("\"locked.qel\" is password protected. Please enter the "
                                    "password required to open this table."));
            Screenshot(d, QStringLiteral("PwdRequiredForm"));
            // The full nine characters are refused although their first eight match what is
            // stored, so the typed text is compared as a whole.
            for (const char* typed : {"secret99", "Secret99x", "x"}) {
                d->edPassword->setText(QString::fromLatin1(typed));
                d->bbOK->click();
            }
            // After the third failure the dialog has closed by itself.
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!main.Form.OpenTable(path));
        QCOMPARE(fx.Prompts.Asked,
                 (QStringList{QStringLiteral("Incorrect password!"),
                              QStringLiteral("Incorrect password!"),
                              QStringLiteral("Incorrect password!"),
                              QStringLiteral("Maximum number of attempts reached!")}));
        QCOMPARE(int(main.Form.TableWindows().size()), windows);

        // The stored first 8 characters open it, at the second attempt.
        fx.Prompts.Answers = {TMessageAnswer::OK};
        // One wrong try, then the stored password; one OK answer covers the single refusal.
        OnDialog<TfmPwdRequired>([&](TfmPwdRequired* d) {
            d->edPassword->setText(QStringLiteral("wrong"));
            d->bbOK->click();
            d->edPassword->setText(QStringLiteral("Secret99"));
            d->bbOK->click();
        });
        QVERIFY(main.Form.OpenTable(path));
        QCOMPARE(int(main.Form.TableWindows().size()), windows + 1);

        // Removing the password hides the glyph and marks the table modified.
        TfmTable* opened = main.Form.ActiveTableWindow();
        OnDialog<TfmPassword>([&](TfmPassword* d) {
            // An empty password confirmed with OK removes the protection.
            d->edPassword->clear();
            d->bbOK->click();
        });
        opened->EditPassword();
        QVERIFY(!opened->Table()->HasPassword());
        QVERIFY(opened->gsPassword->isHidden());
        QVERIFY(opened->Table()->Modified());
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }

    void tableProperties()
    {
        TGuiFixture fx;
        TMainWithTable main(fx.Prompts);
        TfmTable* w = main.Window;
        const TQelTable& t = main.Table();
        const QString path = fx.Path(QStringLiteral("props.qel"));
        fx.Prompts.SaveAnswers.push_back(path);
        // The table is saved first so that any modified mark afterwards comes from the dialog
        // alone.
        QVERIFY(w->Save());
        const TMoney interest = t.TotalInterest();

        fx.Prompts.Answers = {TMessageAnswer::OK};
        OnDialog<TfmTableSetupOptions>([&](TfmTableSetupOptions* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Table Properties"));
            // The kind combo's index equals the TAmortType value of the table.
            QCOMPARE(d->cbAmortType->currentIndex(), int(t.AmortType()));
            QVERIFY(!d->seMonthEndDay->isEnabled());
            QVERIFY(!d->seSMDay2->isEnabled());
            // The second semi-month day starts disabled and limited to 14 through 17.
            QCOMPARE(d->seSMDay2->minimum(), 14);
            QCOMPARE(d->seSMDay2->maximum(), 17);
            // The amount lent takes no minus sign, typed or pasted, as in the wizard.
            const QString amount = d->nePresentValue->text();
            d->nePresentValue->setFocus();
            // The minus and open-parenthesis keystrokes are dropped, so the text is unchanged.
            QTest::keyClick(d->nePresentValue, Qt::Key_Minus);
            QTest::keyClick(d->nePresentValue, Qt::Key_ParenLeft);
            QCOMPARE(d->nePresentValue->text(), amount);
            d->nePresentValue->selectAll();
            // Even pasted, "-500" leaves a value of zero or more.
            d->nePresentValue->insert(QStringLiteral("-500"));
            QVERIFY(d->nePresentValue->Value() >= 0);
            d->nePresentValue->SetValue(d->nePresentValue->Value());
            // Constant interest enables the month-end day; with the first semi-month day at 10,
            // the second moves to 25 and its minimum to 23.
            d->ckConstantInt->click();
            QVERIFY(d->seMonthEndDay->isEnabled());
            d->seSMDay1->setValue(10);
            QCOMPARE(d->seSMDay2->value(), 25);
            QCOMPARE(d->seSMDay2->minimum(), 23);
            d->ckConstantInt->click();
            // American Mortgage shows the second compounding combo instead of the first; the kind
            // finally chosen is Custom Loan.
            d->cbAmortType->setCurrentIndex(int(TAmortType::AmericanMortgage));
            QVERIFY(d->cbCompoundFreq2->isVisible());
            QVERIFY(!d->cbCompoundFreq->isVisible());
            d->cbAmortType->setCurrentIndex(int(TAmortType::CustomLoan));
            // A start date one day after row 1's date is refused with the start-date prompt,
            // keeping the dialog open.
            d->dpStartDate->setDate(ToQDate(t.GetDate(1) + 1));
            d->bbOK->click();
            QVERIFY(d->isVisible());
            d->dpStartDate->setDate(ToQDate(t.StartDate()));
            // Interest rounding is flipped away from the sample setup's value.
            d->ckIntRounding->click();
            Screenshot(d, QStringLiteral("TableSetupOptionsForm"));
            d->bbOK->click();
        });
        main.Form.acTableSetupOptions->trigger();
        QCOMPARE(fx.Prompts.Asked, QStringList{QStringLiteral(
                                       "Start date cannot be later than first installment date!")});
        QVERIFY(t.Modified());
        QCOMPARE(t.IntRounding(), !SmallSetup().IntRounding);
        QVERIFY(!t.NeedsRecalc());
        // When rounding ends up off, the total interest must differ from the value before the
        // dialog.
        QVERIFY(t.TotalInterest() != interest || t.IntRounding());
        QCOMPARE(t.SemiMonthDay1(), 10);

        // Only the kind among the loans: modified, nothing recalculated; the summary shows it.
        QVERIFY(w->Save());
        OnDialog<TfmTableSetupOptions>([&](TfmTableSetupOptions* d) {
            d->cbAmortType->setCurrentIndex(int(TAmortType::CarLoan));
            d->bbOK->click();
        });
        w->EditProperties();
        QVERIFY(t.Modified());
        QCOMPARE(t.AmortType(), TAmortType::CarLoan);
        w->PageControl->setCurrentWidget(w->tsSummary);
        // The summary tab shows the new kind by its display name.
        QCOMPARE(w->SummaryValue(QStringLiteral("Kind of amortization")),
                 QStringLiteral("Car Loan"));

        // Cancel changes nothing: the dialog opened, took a change and was closed by Escape.
        QVERIFY(w->Save());
        const bool rounding = t.IntRounding();
        const TMoney interestBefore = t.TotalInterest();
        // cancelled shows that the handler ran, so the checks below cannot pass on a dialog that
        // never opened.
        bool cancelled = false;
        OnDialog<TfmTableSetupOptions>([&](TfmTableSetupOptions* d) {
            QCOMPARE(d->ckIntRounding->isChecked(), rounding);
            d->ckIntRounding->click();
            QCOMPARE(d->ckIntRounding->isChecked(), !rounding);
            // Escape after a change must leave rounding, interest and kind as they were saved.
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            cancelled = true;
        });
        w->EditProperties();
        QVERIFY2(cancelled, "the table properties dialog did not open or did not close on Escape");
        QVERIFY(!t.Modified());
        QCOMPARE(t.IntRounding(), rounding);
        QCOMPARE(t.TotalInterest(), interestBefore);
        QCOMPARE(t.AmortType(), TAmortType::CarLoan);
        QCOMPARE(fx.Prompts.Unexpected, 0);
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(EditDialogsTest)
#include "EditDialogsTest.moc"
