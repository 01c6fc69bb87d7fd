#include "rental/core/demo_chain.h"

#include "common/utilities.h"
#include "data/branch_table.h"
#include "data/db_error.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/demo_counter.h"
#include "rental/core/demo_office.h"
#include "rental/core/one_way_fee.h"
#include "rental/core/paper_documents.h"
#include "rental/core/transfer_actions.h"

namespace rental {

namespace {

using demo::mustSucceed;

qint64 addBranch(clsCurrentDb& db, const QString& name, const QString& address, const QString& phone,
                 const QString& manager)
{
    return static_cast<qint64>(
        db.OpenRecordset(QStringLiteral("insert into \"网点信息\" (\"网点名称\", \"地址\", "
                                        "\"电话\", \"负责人\") values (?, ?, ?, ?) returning \"ID\""),
                         {name, address, phone, manager})
            .number(0, 0));
}

qint64 vehicleIdOf(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\" = ?"), {plate});
    if (rs.RecordCount() == 0)
        throw DbError(QStringLiteral("演示数据未能建立: 没有车辆 %1").arg(plate));
    return static_cast<qint64>(rs.number(0, 0));
}

QString customerNumber(clsCurrentDb& db, int id)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select %1 from \"客户信息\" c where c.\"ID\" = ?")
                                              .arg(QStringLiteral(R"(c."客户名称" || ' ' || c."身份证号" || ' #' || )"
                                                                  R"(CAST(c."ID" AS VARCHAR))")),
                                          {id});
    return rs.text(0, 0);
}

} // namespace

void fillDemoChain(clsCurrentDb& db)
{
    WriteTransaction tx(db);
    fillDemoOffice(db);
    const qint64 lake = *firstBranchId(db);
    db.ExeSql(QStringLiteral("update \"网点信息\" set \"网点名称\" = ?, \"负责人\" = ? where \"ID\" = ?"),
              {QStringLiteral("西湖文三路店"), QStringLiteral("陈店长"), lake});
    const qint64 airport =
        addBranch(db, QStringLiteral("萧山机场店"), QStringLiteral("杭州市萧山区机场大道 1 号 P2 停车场"),
                  QStringLiteral("0571-8666 1200"), QStringLiteral("李店长"));
    const qint64 river = addBranch(db, QStringLiteral("滨江星光店"), QStringLiteral("杭州市滨江区江南大道 228 号"),
                                   QStringLiteral("0571-8777 3300"), QStringLiteral("王店长"));
    // The fee between each pair, both ways.
    const struct
    {
        qint64 a, b;
        double fee;
    } fees[] = {{lake, airport, 150}, {lake, river, 80}, {airport, river, 120}};
    for (const auto& f : fees) {
        mustSucceed(setOneWayFee(db, f.a, f.b, f.fee));
        mustSucceed(setOneWayFee(db, f.b, f.a, f.fee));
    }
    // Cars 9 to 12 of the office belong to the airport, 13 to 16 to the river branch; the rest
    // (the six out, the two in repair, four more) stay at the lake.
    const QStringList airportCars = {QStringLiteral("京C33445"), QStringLiteral("京C44556"), QStringLiteral("京D55667"),
                                     QStringLiteral("京D66778")};
    const QStringList riverCars = {QStringLiteral("京D77889"), QStringLiteral("京E88990"), QStringLiteral("京E99001"),
                                   QStringLiteral("京E10112")};
    for (const QString& plate : airportCars)
        placeNewVehicle(db, vehicleIdOf(db, plate), airport);
    for (const QString& plate : riverCars)
        placeNewVehicle(db, vehicleIdOf(db, plate), river);

    QString clerk = QStringLiteral("admin");
    const RecordSet admins =
        db.OpenRecordset(QStringLiteral("select \"名称\" from \"管理员信息\" order by \"ID\" limit 1"));
    if (admins.RecordCount() > 0)
        clerk = admins.text(0, 0);
    demo::CounterMoment counter(clerk);
    const QDateTime now = currentDateTime();
    const QDateTime morning(now.date(), QTime(10, 0));
    int serial = 0;
    const auto contract = [&](const QString& plate, int customer, const QDateTime& from, int days, qint64 at,
                              qint64 back) {
        ContractValues c;
        c.number = from.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("W%1").arg(++serial);
        c.plate = plate;
        c.customer = customerNumber(db, customer);
        c.mode = modes::daily;
        c.start = from;
        c.plannedReturn = from.addDays(days);
        c.papers = status::papersComplete;
        c.rent = demo::dailyRent(db, plate, c.customer, from, c.plannedReturn);
        c.pickupBranch = at;
        c.returnBranch = back;
        c.received = c.rent + 5000 + oneWayFeeOf(db, at, back).value_or(0);
        counter.at(from);
        mustSucceed(rentOut(db, c));
        return c;
    };
    // Returned one-way: out at the airport, back at the lake as agreed; out at the river branch
    // to come back there, brought to the airport instead.
    const ContractValues agreed = contract(airportCars[0], 3, morning.addDays(-8), 2, airport, lake);
    counter.at(agreed.plannedReturn.addSecs(1800));
    demo::settle(db, *contractKeyOfNumber(db, agreed.number), agreed, agreed.plannedReturn, 0, 0, 0, QString(), lake);
    const ContractValues elsewhere = contract(riverCars[0], 6, morning.addDays(-7), 2, river, river);
    counter.at(elsewhere.plannedReturn.addSecs(1200));
    demo::settle(db, *contractKeyOfNumber(db, elsewhere.number), elsewhere, elsewhere.plannedReturn, 100, 0, 0,
                 QStringLiteral("客户改在机场还车"), airport);
    // Open one-way: out at the airport for the river branch, out at the river branch for the lake.
    contract(airportCars[1], 10, morning.addDays(-2), 4, airport, river);
    contract(riverCars[1], 12, morning.addDays(-1), 4, river, lake);
    // A transfer arrived three days ago, and one on its way now.
    counter.at(morning.addDays(-3));
    qint64 moved = 0;
    mustSucceed(transferOut(
        db, {vehicleIdOf(db, riverCars[2]), river, lake, morning.addDays(-3), morning.addDays(-3).addSecs(5400)},
        &moved));
    counter.at(morning.addDays(-3).addSecs(5000));
    mustSucceed(transferArrive(db, moved));
    counter.at(now.addSecs(-3600));
    mustSucceed(
        transferOut(db, {vehicleIdOf(db, airportCars[2]), airport, lake, now.addSecs(-3600), now.addSecs(2 * 3600)}));
    tx.commit();
}

} // namespace rental
