// The booking sheet, on every engine: which bars a period shows (contracts out and their overdue
// part, bookings, returned contracts, repairs from now on; nothing that only touches the period),
// and the sheet driven by the mouse and the keyboard.
#include "data/reservation_table.h"
#include "rental/booking_sheet_view.h"
#include "rental/booking_sheet_window.h"
#include "rental/core/booking_sheet_data.h"
#include "rental/core/reservation_actions.h"
#include "rental/free_cars_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/test_database.h"
#include "windows/window_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

using namespace rental;
using namespace fixture;

namespace {

// The clock: Sunday 2030-06-09 12:00.
const QDateTime kNow(QDate(2030, 6, 9), QTime(12, 0));

QDateTime day(int month, int d)
{
    return QDateTime(QDate(2030, month, d), QTime(10, 0));
}

// 京A12345 out from 1 June, due back on the 5th (late since); 京B45678 rented 20 to 25 May,
// back on the 26th, and booked 10 to 12 June (a cancelled booking on the 20th); 京C11223 in repair.
void fillOffice()
{
    clsCurrentDb& db = gCurrentDb();
    const Office o = addOffice(db);
    ContractValues out = sampleContract(QStringLiteral("H-OUT"), QStringLiteral("京A12345"), o.zhang);
    out.start = day(6, 1);
    out.plannedReturn = day(6, 5);
    if (!rentOut(db, out).ok())
        qFatal("contract not stored");
    db.ExeSql(
        QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                       "\"还车时间\",\"归还日期\",\"合同状态\") values ('H-BACK','京B45678',?,'日租',?,?,?,'归还')"),
        {o.wang, day(5, 20), day(5, 25), day(5, 26)});
    ReservationValues b;
    b.number = QStringLiteral("Y-BOOKED");
    b.plate = QStringLiteral("京B45678");
    b.customer = o.zhang;
    b.mode = modes::daily;
    b.pickup = day(6, 10);
    b.plannedReturn = day(6, 12);
    qint64 id = 0;
    if (!bookReservation(db, b, &id).ok())
        qFatal("booking not stored");
    b.number = QStringLiteral("Y-CANCELLED");
    b.pickup = day(6, 20);
    b.plannedReturn = day(6, 21);
    if (!bookReservation(db, b, &id).ok() || !cancelReservation(db, id).ok())
        qFatal("cancelled booking not stored");
}

// "plate kind number" of every bar, in plate order.
QStringList shown(const QHash<QString, std::vector<SheetBar>>& bars)
{
    QStringList plates = bars.keys();
    plates.sort();
    QStringList out;
    for (const QString& plate : plates) {
        for (const SheetBar& bar : bars.value(plate)) {
            const char* kinds[] = {"open", "overdue", "booked", "returned", "repair"};
            out << QStringLiteral("%1 %2 %3")
                       .arg(plate, QString::fromLatin1(kinds[static_cast<int>(bar.kind)]), bar.number);
        }
    }
    return out.replaceInStrings(QRegularExpression(QStringLiteral(" $")), QString());
}

// The editors a bar opens, noted as "window tag" instead of shown.
QStringList opened;

void noteEditor(const char* name)
{
    const QString window = QString::fromUtf8(name);
    registerEditor(window, [window](QWidget* parent) {
        auto* d = new QDialog(parent);
        QTimer::singleShot(0, d, [d, window] {
            opened << window + tagOf(d);
            d->reject();
        });
        return d;
    });
}

} // namespace

class TestBookingSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        for (const char* editor : {"frm租车Edit", "frm还车", "frm预约信息Edit"})
            noteEditor(editor);
    }
    void init() { fixClock(kNow); }
    void cleanup() { setClock({}); }

    void barsOfAPeriod_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("bars");
        const auto at = [](int month, int d, int hour = 0) { return QDateTime(QDate(2030, month, d), QTime(hour, 0)); };
        QTest::newRow("before everything") << at(5, 1) << at(5, 15) << QStringList{};
        QTest::newRow("the returned contract") << at(5, 24) << at(5, 27) << QStringList{"京B45678 returned H-BACK"};
        QTest::newRow("ends as the return is made") << at(5, 26, 10) << at(5, 28) << QStringList{};
        QTest::newRow("out, not yet late") << at(6, 2) << at(6, 4) << QStringList{"京A12345 open H-OUT"};
        QTest::newRow("late, repair from now")
            << at(6, 6) << at(6, 10) << QStringList{"京A12345 overdue H-OUT", "京C11223 repair"};
        // The late car is not back: its bar goes on past now, in every period ahead.
        QTest::newRow("the booking, not the cancelled one")
            << at(6, 10) << at(6, 30)
            << QStringList{"京A12345 overdue H-OUT", "京B45678 booked Y-BOOKED", "京C11223 repair"};
        QTest::newRow("starts as the booking ends")
            << at(6, 12, 10) << at(6, 14) << QStringList{"京A12345 overdue H-OUT", "京C11223 repair"};
        QTest::newRow("a year ahead") << at(12, 1) << at(12, 8)
                                      << QStringList{"京A12345 overdue H-OUT", "京C11223 repair"};
        QTest::newRow("the whole month") << at(5, 1) << at(7, 1)
                                         << QStringList{"京A12345 open H-OUT", "京A12345 overdue H-OUT",
                                                        "京B45678 returned H-BACK", "京B45678 booked Y-BOOKED",
                                                        "京C11223 repair"};
    }
    void barsOfAPeriod()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, bars);
        TestDatabase t(engine);
        fillOffice();
        QCOMPARE(shown(sheetBars(gCurrentDb(), from, to, kNow)), bars);
    }

    void mouseAndKeyboard()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        fillOffice();
        gCurrentDb().ExeSql(
            QStringLiteral("update \"车辆信息\" set \"车辆类型\"='轿车' where \"车牌号码\"<>'京C11223'"));
        BookingSheetView view;
        view.resize(170 + 7 * 60 + 20, 300);
        view.setVehicles(sheetVehicles(gCurrentDb()));
        view.setPeriod(QDate(2030, 6, 9), 7);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.vehicles().size(), size_t(3));
        QCOMPARE(view.vehicles().front().plate, QStringLiteral("京C11223")); // no type sorts first

        QSignalSpy opened(&view, &BookingSheetView::barOpened);
        QSignalSpy asked(&view, &BookingSheetView::bookingAsked);
        // Lines: "(未分类)", 京C11223, "轿车", 京A12345, 京B45678. Day columns 60 pixels wide
        // (a little less: the viewport is narrower than the view).
        const double w = (view.viewport()->width() - BookingSheetView::kNameWidth) / 7.0;
        const auto cell = [&](int line, int dayIndex) {
            return QPoint(BookingSheetView::kNameWidth + static_cast<int>((dayIndex + 0.5) * w),
                          BookingSheetView::kHeaderHeight + line * BookingSheetView::kRowHeight + 10);
        };
        // Drag over the 13th to the 15th of 京B45678: a booking asked for those days.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cell(4, 4));
        QTest::mouseMove(view.viewport(), cell(4, 6));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell(4, 6));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("京B45678"));
        QCOMPARE(asked.at(0).at(1).toDate(), QDate(2030, 6, 13));
        QCOMPARE(asked.at(0).at(2).toDate(), QDate(2030, 6, 15));
        // A double-click on its booking opens it.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell(4, 2));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<SheetBar>().number, QStringLiteral("Y-BOOKED"));

        // The keyboard: up to 京A12345, Enter on its overdue contract; right past the last day
        // scrolls across by a day.
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.currentDay(), QDate(2030, 6, 13)); // where the drag began
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.currentDay(), QDate(2030, 6, 9));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.at(1).at(0).value<SheetBar>().kind, BarKind::Overdue);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.currentDay(), QDate(2030, 6, 16));
        QCOMPARE(view.firstDay(), QDate(2030, 6, 10));
    }

    // The heading counts the cars free each day (a day touched by a bar is not free; a returned
    // contract leaves it free); a booking over a repair is marked.
    void freeCountsAndRepairClash()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        fillOffice();
        ReservationValues b;
        b.number = QStringLiteral("Y-REPAIR");
        b.plate = QStringLiteral("京C11223");
        b.customer = gCurrentDb().OpenRecordset(QStringLiteral("select \"客户信息\" from \"viw客户信息\"")).text(0, 0);
        b.mode = modes::daily;
        b.pickup = day(6, 13);
        b.plannedReturn = day(6, 14);
        QCOMPARE(bookReservation(gCurrentDb(), b).error, ActionError::VehicleInRepair);
        b.repairAccepted = true;
        QVERIFY(bookReservation(gCurrentDb(), b).ok());
        BookingSheetView view;
        view.resize(600, 300);
        view.setVehicles(sheetVehicles(gCurrentDb()));
        view.setPeriod(QDate(2030, 6, 9), 7);
        // 9th: only 京B45678; 10th to 12th: its booking too; 13th on: it is free again.
        QCOMPARE(view.freeCounts(), (std::vector<int>{1, 0, 0, 0, 1, 1, 1}));
        int clashes = 0;
        for (int v = 0; v < static_cast<int>(view.vehicles().size()); ++v) {
            for (const SheetBar& bar : view.bars().value(view.vehicles()[v].plate))
                clashes += view.clashesWithRepair(v, bar) ? 1 : 0;
        }
        QCOMPARE(clashes, 1);
    }

    // 查找空闲车辆: the cars of the type free over the period, with their rates; a late car, a
    // booked one and one in repair are not offered.
    void freeCars_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("free");
        QTest::newRow("over the booking") << QString() << 10 << 12 << QStringList{};
        QTest::newRow("after it") << QString() << 13 << 15 << QStringList{"京B45678|260|5000"};
        QTest::newRow("after it, SUV") << QStringLiteral("SUV") << 13 << 15 << QStringList{"京B45678|260|5000"};
        QTest::newRow("after it, 轿车") << QStringLiteral("轿车") << 13 << 15 << QStringList{};
    }
    void freeCars()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, type);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, free);
        TestDatabase t(engine);
        fillOffice();
        gCurrentDb().ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆类型\"='SUV' where \"车牌号码\"='京B45678'"));
        gCurrentDb().ExeSql(
            QStringLiteral("update \"车辆信息\" set \"车辆类型\"='轿车' where \"车牌号码\"<>'京B45678'"));
        FreeCarsWindow w(type, day(6, from), day(6, to));
        auto* grid = child<QTableWidget>(&w, "DG");
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 0)->text() + QLatin1Char('|') + grid->item(r, 3)->text() + QLatin1Char('|') +
                        grid->item(r, 5)->text();
        QCOMPARE(rows, free);
    }

    // The window: the type filter narrows the cars, the choice of days widens the period, the
    // buttons move it by its length and back to today.
    void window()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        fillOffice();
        gCurrentDb().ExeSql(QStringLiteral("update \"车辆信息\" set \"车辆类型\"='SUV' where \"车牌号码\"='京B45678'"));
        BookingSheetWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        BookingSheetView* view = w.view();
        QCOMPARE(view->vehicles().size(), size_t(3));
        QCOMPARE(view->firstDay(), kNow.date());
        QCOMPARE(view->days(), 14);

        auto* types = child<QComboBox>(&w, "cboType");
        QCOMPARE(types->itemText(1), QStringLiteral("SUV"));
        types->setCurrentIndex(1);
        Q_EMIT types->activated(1);
        QCOMPARE(view->vehicles().size(), size_t(1));
        QCOMPARE(view->vehicles().front().plate, QStringLiteral("京B45678"));
        QVERIFY(view->bars().contains(QStringLiteral("京B45678"))); // its booking

        auto* days = child<QComboBox>(&w, "cboDays");
        days->setCurrentIndex(2);
        Q_EMIT days->activated(2);
        QCOMPARE(view->days(), 30);
        button(&w, "cmdNext")->click();
        QCOMPARE(view->firstDay(), kNow.date().addDays(30));
        QVERIFY(!view->bars().contains(QStringLiteral("京B45678")));
        button(&w, "cmdToday")->click();
        QCOMPARE(view->firstDay(), kNow.date());

        // A bar opens its contract, the settlement of a late or returned one, or its booking.
        opened.clear();
        for (const BarKind kind :
             {BarKind::Open, BarKind::Overdue, BarKind::Returned, BarKind::Reservation, BarKind::Repair}) {
            SheetBar bar;
            bar.kind = kind;
            bar.id = 7;
            Q_EMIT view->barOpened(bar);
        }
        QCOMPARE(opened, (QStringList{"frm租车Edit ID=7", "frm还车 ID=7", "frm还车 ID=7", "frm预约信息Edit ID=7"}));
    }
};

QTEST_MAIN(TestBookingSheet)
#include "tst_booking_sheet.moc"
