#include "MainForm.h"

#include <QDir>
#include <QMdiArea>
#include <QtTest>

class MainFormTest : public QObject
{
    Q_OBJECT

private slots:
    void opensAndClosesCleanly()
    {
        TfmMain form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tallyrate"));
        QVERIFY(form.MdiArea() != nullptr);
        if (const QByteArray dir = qgetenv("TALLYRATE_SCREENSHOTS"); !dir.isEmpty())
            form.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("MainForm.png"));
        QVERIFY(form.close());
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
