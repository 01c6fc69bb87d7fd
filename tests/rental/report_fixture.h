#pragma once
// The reports' office in December 2026: six vehicles, three customers, ten contracts and four
// bookings, worked by two clerks (小王, 小李). The contracts cross midnight, the month's end, the
// year's end and the period's edges; one is still out (and late); one was back-dated; one car
// was deleted after its contract, one added in mid-month, one spent two days in repair.
//
//   contract  vehicle  customer  out               back              received  fee      rent-out / settle
//   K0        京A      张伟      2025-12-10 10:00  2025-12-12 10:00  1000      1000     小王 / 小王
//   K10       京B      王芳      11-10 10:00       11-11 10:00       400       400      小王 / 小王
//   K5        京B      王芳      11-28 08:00       12-01 00:00       100       100      小王 / 小王
//   K1        京A      张伟      11-30 22:00       12-01 10:00       1000      300.25   小王 / 小李
//   K9        京F      李娜      12-03 08:00       12-04 08:00       800       260      小王 / 小王
//   K7        京C      王芳      12-12 10:00       12-13 10:00       1300      260      小李 / 小李  (booking Y1)
//   K2        京A      王芳      12-15 09:30       12-16 09:30       500       800.1    小李 / 小王
//   K8        京E      王芳      12-18 09:00       12-19 09:00 *     1500      520      小王 / 小李
//   K4        京D      李娜      12-20 12:00       (still out)       3000      -        小王
//   K3        京B      张伟      12-31 20:00       2027-01-01 08:00  2000      450      小王 / 小王
//   K6        京A      李娜      12-31 22:00       2027-01-01 00:00  60        60       小李 / 小李
//   * typed as 12-19 09:00, settled on 12-21 11:00; its fee holds 50 fuel and a fine of 100.
//   A contract is settled at its return unless said otherwise, every one planned back a day after
//   it went out, each with 100 rent taken at rent-out.
//
//   booking  vehicle  customer  made               by    advance  what became of it
//   Y1       京C      王芳      12-10 11:00        小王  300      picked up as K7 on 12-12 10:00
//   Y2       京A      张伟      12-02 09:00        小李  200      cancelled 12-03 15:00 by 小王, 200 returned
//   Y3       京B      李娜      12-05 10:00        小王  500      not come for, 12-08 18:00 by 小李, 500 kept
//   Y4       京C      张伟      12-24 09:00        (none) 400     still booked for 12-28
//
//   京C in repair from 12-05 08:00 to 12-07 08:00; 京E added 12-15 12:00; 京F deleted 12-06 10:00.
//
// The workstation's clock for an open contract: 2026-12-25 12:00.
#include "common/utilities.h"
#include "data/action_log.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"
#include "rental_fixture.h"

#include <QTest>

namespace reportfixture {

inline const QDateTime kNow(QDate(2026, 12, 25), QTime(12, 0));

inline QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

inline void atClock(const QDateTime& moment)
{
    setClock([moment] { return moment; });
}

inline qint64 addVehicle(clsCurrentDb& db, const QString& plate, const QString& name, const QString& type)
{
    db.ExeSql(
        QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车辆名称\",\"车辆类型\",\"汽车状态\",\"押金\","
                       "\"日租金\",\"周末租金\",\"周租金\",\"月租金\",\"超时费用\") values (?,?,?,?,?,?,?,?,?,?)"),
        {plate, name, type, status::vehicleAvailable, 1000.0, 260.0, 320.0, 1500.0, 5200.0, 40.0});
    return static_cast<qint64>(
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=?"), {plate}).number(0, 0));
}

// A row of the vehicle editor's log, as it writes one.
inline void logVehicle(clsCurrentDb& db, qint64 id, const QString& action, const RowTexts& before,
                       const RowTexts& after, const QDateTime& when, const QString& clerk)
{
    atClock(when);
    writeActionLog(db, {QStringLiteral("车辆信息"), id, action, describeChanges(before, after), clerk});
}

struct Customers
{
    QString zhang, wang, li;
};

inline QString numberAt(const QDateTime& start)
{
    return start.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("00");
}

inline void rent(clsCurrentDb& db, const QString& clerk, const QString& plate, const QString& customer,
                 const QDateTime& start, double received)
{
    gUserName = clerk;
    atClock(start);
    rental::ContractValues c;
    c.number = numberAt(start);
    c.plate = plate;
    c.customer = customer;
    c.mode = modes::daily;
    c.start = start;
    c.plannedReturn = start.addDays(1);
    c.papers = status::papersComplete;
    c.rent = 100;
    c.received = received;
    const rental::ActionResult r = rental::rentOut(db, c);
    QVERIFY2(r.ok(), qPrintable(r.message));
}

// Settled at settledAt (the return when not given).
inline void settle(clsCurrentDb& db, const QString& clerk, const QDateTime& start, const QDateTime& back, double fee,
                   const QDateTime& settledAt = QDateTime(), double fuel = 0, double fine = 0)
{
    gUserName = clerk;
    atClock(settledAt.isValid() ? settledAt : back);
    const qint64 id = fixture::contractId(db, numberAt(start));
    QVERIFY(id > 0);
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"客户ID\",\"租车时间\",\"还车时间\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
    rental::SettlementValues s;
    s.actualFee = fee;
    s.customer = rs.text(0, 0);
    s.mode = modes::daily;
    s.start = rs.dateTime(0, 1);
    s.plannedReturn = rs.dateTime(0, 2);
    s.papers = status::papersComplete;
    s.returnDate = back;
    s.fuel = fuel;
    s.fine = fine;
    const rental::ActionResult r = rental::settleContract(db, id, s);
    QVERIFY2(r.ok(), qPrintable(r.message));
}

// A booking as the booking windows leave it, its advance's fate included.
struct Booking
{
    const char* number;
    QString plate, customer;
    QDateTime pickup;
    double advance = 0;
    QDateTime madeAt;
    QString madeBy; // empty: nobody recorded
    QString state = QStringLiteral("预约");
    QString fate; // 定金处理
    double fateAmount = 0;
    QDateTime fateAt;
    QString fateBy;
    QString contractNumber; // picked up as this contract
};

inline void addBooking(clsCurrentDb& db, const Booking& b)
{
    const QVariant none;
    const QVariant contract = b.contractNumber.isEmpty() ? none : QVariant(fixture::contractId(db, b.contractNumber));
    db.ExeSql(QStringLiteral("insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"取车时间\","
                             "\"还车时间\",\"预付定金\",\"预约状态\",\"合同ID\",\"预约时间\",\"管理员\",\"定金处理\","
                             "\"定金处理金额\",\"定金处理时间\",\"定金处理人\") "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {QString::fromUtf8(b.number), b.plate, b.customer, modes::daily, b.pickup, b.pickup.addDays(1), b.advance,
               b.state, contract, b.madeAt, b.madeBy.isEmpty() ? none : QVariant(b.madeBy),
               b.fate.isEmpty() ? none : QVariant(b.fate), b.fate.isEmpty() ? none : QVariant(b.fateAmount),
               b.fateAt.isValid() ? QVariant(b.fateAt) : none, b.fateBy.isEmpty() ? none : QVariant(b.fateBy)});
}

inline void addOffice(clsCurrentDb& db)
{
    const QString a = QStringLiteral("京A00001"), b = QStringLiteral("京B00002"), c3 = QStringLiteral("京C00003"),
                  d = QStringLiteral("京D00004"), e = QStringLiteral("京E00005"), f = QStringLiteral("京F00006");
    addVehicle(db, a, QStringLiteral("帕萨特"), QStringLiteral("轿车"));
    addVehicle(db, b, QStringLiteral("卡罗拉"), QStringLiteral("轿车"));
    const qint64 cId = addVehicle(db, c3, QStringLiteral("途观"), QStringLiteral("SUV"));
    addVehicle(db, d, QStringLiteral("汉兰达"), QStringLiteral("SUV"));
    const qint64 fId = addVehicle(db, f, QStringLiteral("捷达"), QStringLiteral("轿车"));
    fixture::addMemberType(db, QStringLiteral("普通会员"), 1.0);
    Customers c;
    c.zhang = fixture::addCustomer(db, QStringLiteral("张伟"), QStringLiteral("110101198903071234"),
                                   QStringLiteral("普通会员"));
    c.wang = fixture::addCustomer(db, QStringLiteral("王芳"), QStringLiteral("110102199506152345"),
                                  QStringLiteral("普通会员"));
    c.li = fixture::addCustomer(db, QStringLiteral("李娜"), QStringLiteral("110103199001013456"),
                                QStringLiteral("普通会员"));
    const QString wang = QStringLiteral("小王"), li = QStringLiteral("小李");
    rent(db, wang, a, c.zhang, at(2025, 12, 10, 10), 1000);
    settle(db, wang, at(2025, 12, 10, 10), at(2025, 12, 12, 10), 1000);
    rent(db, wang, b, c.wang, at(2026, 11, 10, 10), 400);
    settle(db, wang, at(2026, 11, 10, 10), at(2026, 11, 11, 10), 400);
    rent(db, wang, b, c.wang, at(2026, 11, 28, 8), 100);
    settle(db, wang, at(2026, 11, 28, 8), at(2026, 12, 1, 0), 100);
    rent(db, wang, a, c.zhang, at(2026, 11, 30, 22), 1000);
    settle(db, li, at(2026, 11, 30, 22), at(2026, 12, 1, 10), 300.25);

    // 京F goes out once, then leaves the fleet.
    rent(db, wang, f, c.li, at(2026, 12, 3, 8), 800);
    settle(db, wang, at(2026, 12, 3, 8), at(2026, 12, 4, 8), 260);
    const RowTexts fRow{{QStringLiteral("车牌号码"), f}, {QStringLiteral("汽车状态"), status::vehicleAvailable}};
    db.ExeSql(QStringLiteral("delete from \"车辆信息\" where \"ID\"=?"), {fId});
    logVehicle(db, fId, actionlog::deleted, fRow, {}, at(2026, 12, 6, 10), wang);

    // 京C in repair for two days.
    const auto state = [](const QString& s) { return RowTexts{{QStringLiteral("汽车状态"), s}}; };
    logVehicle(db, cId, actionlog::saved, state(status::vehicleAvailable), state(status::vehicleRepair),
               at(2026, 12, 5, 8), li);
    logVehicle(db, cId, actionlog::saved, state(status::vehicleRepair), state(status::vehicleAvailable),
               at(2026, 12, 7, 8), li);

    addBooking(db, {"Y2", a, c.zhang, at(2026, 12, 20, 10), 200, at(2026, 12, 2, 9), li, QStringLiteral("已取消"),
                    QStringLiteral("退还"), 200, at(2026, 12, 3, 15), wang, QString()});
    addBooking(db, {"Y3", b, c.li, at(2026, 12, 8, 10), 500, at(2026, 12, 5, 10), wang, QStringLiteral("未到"),
                    QStringLiteral("没收"), 500, at(2026, 12, 8, 18), li, QString()});
    // Y1: the advance is in what K7 received.
    rent(db, li, c3, c.wang, at(2026, 12, 12, 10), 1300);
    addBooking(db, {"Y1", c3, c.wang, at(2026, 12, 12, 10), 300, at(2026, 12, 10, 11), wang, QStringLiteral("已取车"),
                    QString(), 0, QDateTime(), QString(), numberAt(at(2026, 12, 12, 10))});
    settle(db, li, at(2026, 12, 12, 10), at(2026, 12, 13, 10), 260);

    rent(db, li, a, c.wang, at(2026, 12, 15, 9, 30), 500);
    settle(db, wang, at(2026, 12, 15, 9, 30), at(2026, 12, 16, 9, 30), 800.1);

    // 京E joins in mid-month; its first return is typed two days back.
    const qint64 eId = addVehicle(db, e, QStringLiteral("朗逸"), QStringLiteral("轿车"));
    logVehicle(db, eId, actionlog::added, {}, {{QStringLiteral("车牌号码"), e}}, at(2026, 12, 15, 12), wang);
    rent(db, wang, e, c.wang, at(2026, 12, 18, 9), 1500);
    settle(db, li, at(2026, 12, 18, 9), at(2026, 12, 19, 9), 520, at(2026, 12, 21, 11), 50, 100);

    rent(db, wang, d, c.li, at(2026, 12, 20, 12), 3000);
    addBooking(db, {"Y4", c3, c.zhang, at(2026, 12, 28, 10), 400, at(2026, 12, 24, 9), QString(),
                    QStringLiteral("预约"), QString(), 0, QDateTime(), QString(), QString()});
    rent(db, wang, b, c.zhang, at(2026, 12, 31, 20), 2000);
    settle(db, wang, at(2026, 12, 31, 20), at(2027, 1, 1, 8), 450);
    rent(db, li, a, c.li, at(2026, 12, 31, 22), 60);
    settle(db, li, at(2026, 12, 31, 22), at(2027, 1, 1, 0), 60);
    gUserName.clear();
    setClock({});
}

} // namespace reportfixture
