// The date-and-time field takes a moment typed as it is shown, separators and all, or as its
// digits alone, and keeps the focus while it is typed; the return of a period follows its
// pick-up when moved past it.
#include "windows/controls/date_time_picker.h"
#include "windows/controls/period_pickers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestDateTimePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("as shown") << "2028-02-07 10:30:00"
                                  << "2028-02-07 10:30:00";
        QTest::newRow("digits only") << "20280207103000"
                                     << "2028-02-07 10:30:00";
        QTest::newRow("parts typed short") << "2028-2-7 9:5:0"
                                           << "2028-02-07 09:05:00";
        QTest::newRow("last of the year") << "2028-12-31 23:59:59"
                                          << "2028-12-31 23:59:59";
        QTest::newRow("seconds left as they were") << "2028-02-07 10:30"
                                                   << "2028-02-07 10:30:00";
        QTest::newRow("a separator out of place is passed over") << "2028-02:07 10:30:00"
                                                                 << "2028-02-07 10:30:00";
    }
    void typedAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* picker = new DateTimePicker;
        auto* after = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        picker->setValue(QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker);
        for (const QChar c : typed) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QCOMPARE(QApplication::focusWidget(), picker);
        }
        QCOMPARE(picker->Value().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), value);
        QVERIFY(after->text().isEmpty());
        // Tab still leaves the field in one press.
        QTest::keyClick(picker, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // The return follows a pick-up moved past it, keeping the period last set; a return still
    // after the pick-up stays; a return set before the pick-up leaves the period as it was.
    void returnFollowsPickup()
    {
        DateTimePicker start;
        DateTimePicker end;
        const QDateTime monday(QDate(2028, 2, 7), QTime(10, 30));
        start.setValue(monday);
        end.setValue(monday.addDays(1));
        PeriodPickers period(&start, &end, nullptr);
        start.setValue(monday.addDays(7));
        QCOMPARE(end.Value(), monday.addDays(8));
        end.setValue(monday.addDays(10));
        start.setValue(monday.addDays(9));
        QCOMPARE(end.Value(), monday.addDays(10));
        start.setValue(monday.addDays(14)); // the period last set: three days
        QCOMPARE(end.Value(), monday.addDays(17));
        end.setValue(monday);
        start.setValue(monday.addDays(21));
        QCOMPARE(end.Value(), monday.addDays(24));
    }
};

QTEST_MAIN(TestDateTimePicker)
#include "tst_date_time_picker.moc"
