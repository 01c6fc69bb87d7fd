#pragma once
// A small office for the rental tests: vehicles in a chosen state, member types and customers.
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"
#include "support/sample_contract.h"

#include <QDateTime>

namespace fixture {

// 押金 5000, 日租金 260, 周末租金 320, 周租金 1500, 月租金 5200, 超时费用 40 unless told.
inline void addVehicle(clsCurrentDb& db, const QString& plate, const QString& state = status::vehicleAvailable,
                       const QVariant& deposit = 5000.0, const QVariant& daily = 260.0)
{
    db.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"车牌号码\",\"汽车状态\",\"押金\",\"日租金\",\"周末租金\","
                             "\"周租金\",\"月租金\",\"超时费用\") values (?,?,?,?,?,?,?,?)"),
              {plate, state, deposit, daily, 320.0, 1500.0, 5200.0, 40.0});
}

inline void addMemberType(clsCurrentDb& db, const QString& name, const QVariant& discount)
{
    db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
              {name, discount});
}

// Returns the customer's text as viw客户信息 shows it ("name idcard #ID").
inline QString addCustomer(clsCurrentDb& db, const QString& name, const QString& idCard, const QString& memberType)
{
    db.ExeSql(QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"身份证号\",\"会员类型\") values (?,?,?)"),
              {name, idCard, memberType});
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"ID\" from \"客户信息\" where \"身份证号\"=? order by \"ID\" desc"), {idCard});
    return name + QLatin1Char(' ') + idCard + QStringLiteral(" #") + rs.text(0, 0);
}

// The standard office: 京A12345 and 京B45678 available, 京C11223 in repair; 金卡会员 0.9,
// 普通会员 1; 张伟 (金卡会员) and 王芳 (普通会员).
struct Office
{
    QString zhang, wang;
};

inline Office addOffice(clsCurrentDb& db)
{
    addVehicle(db, QStringLiteral("京A12345"));
    addVehicle(db, QStringLiteral("京B45678"));
    addVehicle(db, QStringLiteral("京C11223"), status::vehicleRepair);
    addMemberType(db, QStringLiteral("金卡会员"), 0.9);
    addMemberType(db, QStringLiteral("普通会员"), 1.0);
    Office o;
    o.zhang = addCustomer(db, QStringLiteral("张伟"), QStringLiteral("110101198903071234"), QStringLiteral("金卡会员"));
    o.wang = addCustomer(db, QStringLiteral("王芳"), QStringLiteral("110102199506152345"), QStringLiteral("普通会员"));
    return o;
}

inline qint64 contractId(clsCurrentDb& db, const QString& number)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {number});
    return rs.RecordCount() == 0 ? -1 : static_cast<qint64>(rs.number(0, 0));
}

inline QString vehicleState(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
    return rs.RecordCount() == 0 ? QString() : rs.text(0, 0);
}

inline int contractCount(clsCurrentDb& db)
{
    return db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\"")).RecordCount();
}

} // namespace fixture
