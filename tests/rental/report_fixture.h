#pragma once
// The reports' office in December 2026: four vehicles (two 轿车, two SUV, 京C00003 idle), three
// customers and six contracts that cross midnight, the month's end, the year's end and the
// period's edges, one still out, rented out and settled by two clerks (小王, 小李).
//
//   contract  vehicle  customer  out               back              received  fee      rent-out / settle
//   K5        京B      王芳      11-28 08:00       12-01 00:00       100       100      小王 / 小王
//   K1        京A      张伟      11-30 22:00       12-01 10:00       1000      300.25   小王 / 小李
//   K2        京A      王芳      12-15 09:30       12-16 09:30       500       800.1    小李 / 小王
//   K4        京D      李娜      12-20 12:00       (still out)       3000      -        小王
//   K3        京B      张伟      12-31 20:00       2027-01-01 08:00  2000      450      小王 / 小王
//   K6        京A      李娜      12-31 22:00       2027-01-01 00:00  60        60       小李 / 小李
//
// The workstation's clock for an open contract: 2026-12-25 12:00.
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

inline void addVehicle(clsCurrentDb& db, const QString& plate, const QString& name, const QString& type)
{
    db.ExeSql(
        QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"车辆名称\",\"车辆类型\",\"汽车状态\",\"押金\","
                       "\"日租金\",\"周末租金\",\"周租金\",\"月租金\",\"超时费用\") values (?,?,?,?,?,?,?,?,?,?)"),
        {plate, name, type, status::vehicleAvailable, 1000.0, 260.0, 320.0, 1500.0, 5200.0, 40.0});
}

struct Customers
{
    QString zhang, wang, li;
};

inline void rent(clsCurrentDb& db, const QString& clerk, const QString& plate, const QString& customer,
                 const QDateTime& start, double received)
{
    gUserName = clerk;
    rental::ContractValues c;
    c.number = start.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("00");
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

inline void settle(clsCurrentDb& db, const QString& clerk, const QDateTime& start, const QDateTime& back, double fee)
{
    gUserName = clerk;
    const qint64 id = fixture::contractId(db, start.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("00"));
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
    const rental::ActionResult r = rental::settleContract(db, id, s);
    QVERIFY2(r.ok(), qPrintable(r.message));
}

inline void addOffice(clsCurrentDb& db)
{
    addVehicle(db, QStringLiteral("京A00001"), QStringLiteral("帕萨特"), QStringLiteral("轿车"));
    addVehicle(db, QStringLiteral("京B00002"), QStringLiteral("卡罗拉"), QStringLiteral("轿车"));
    addVehicle(db, QStringLiteral("京C00003"), QStringLiteral("途观"), QStringLiteral("SUV"));
    addVehicle(db, QStringLiteral("京D00004"), QStringLiteral("汉兰达"), QStringLiteral("SUV"));
    fixture::addMemberType(db, QStringLiteral("普通会员"), 1.0);
    Customers c;
    c.zhang = fixture::addCustomer(db, QStringLiteral("张伟"), QStringLiteral("110101198903071234"),
                                   QStringLiteral("普通会员"));
    c.wang = fixture::addCustomer(db, QStringLiteral("王芳"), QStringLiteral("110102199506152345"),
                                  QStringLiteral("普通会员"));
    c.li = fixture::addCustomer(db, QStringLiteral("李娜"), QStringLiteral("110103199001013456"),
                                QStringLiteral("普通会员"));
    const QString a = QStringLiteral("京A00001"), b = QStringLiteral("京B00002"), d = QStringLiteral("京D00004");
    const QString wang = QStringLiteral("小王"), li = QStringLiteral("小李");
    rent(db, wang, b, c.wang, at(2026, 11, 28, 8), 100);
    settle(db, wang, at(2026, 11, 28, 8), at(2026, 12, 1, 0), 100);
    rent(db, wang, a, c.zhang, at(2026, 11, 30, 22), 1000);
    settle(db, li, at(2026, 11, 30, 22), at(2026, 12, 1, 10), 300.25);
    rent(db, li, a, c.wang, at(2026, 12, 15, 9, 30), 500);
    settle(db, wang, at(2026, 12, 15, 9, 30), at(2026, 12, 16, 9, 30), 800.1);
    rent(db, wang, d, c.li, at(2026, 12, 20, 12), 3000);
    rent(db, wang, b, c.zhang, at(2026, 12, 31, 20), 2000);
    settle(db, wang, at(2026, 12, 31, 20), at(2027, 1, 1, 8), 450);
    rent(db, li, a, c.li, at(2026, 12, 31, 22), 60);
    settle(db, li, at(2026, 12, 31, 22), at(2027, 1, 1, 0), 60);
    gUserName.clear();
}

} // namespace reportfixture
