#pragma once
// Helpers shared by the tests of the links between records: statements with the test data
// filled in, the refusal a statement meets, and the integrity check's lines.
#include "data/integrity_check.h"
#include "data/schema_names.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <thread>

namespace schema_links {

// In the demo office 京A12345 is out on an open contract of customer 2 (王芳); 京C33445 is
// available and parked on a place; member type 金卡会员 is used by customers.
const char* kFree = "京C33445";

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString customerText(const TestDatabase& db, int id)
{
    return db.text(u("select \"客户信息\" from \"viw客户信息\" where \"客户信息\" like ?"),
                   {QStringLiteral("%#") + QString::number(id)});
}

// Replaced in the statements of the cases: %free the free car, %c2 customer 2's text, %c9 the
// text of customer 9 (who has no open contract).
QString filled(QString sql, const TestDatabase& db)
{
    sql.replace(u("%free"), u(kFree));
    sql.replace(u("%c2"), customerText(db, 2));
    sql.replace(u("%c9"), customerText(db, 9));
    return sql;
}

QString refusalOf(clsCurrentDb& db, const QString& sql)
{
    try {
        db.ExeSql(sql);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// New connections to the test's database start at this isolation unless they say otherwise.
void setServerDefaultIsolation(clsCurrentDb& db, const QString& isolation)
{
    db.executeScript(QStringLiteral("DO $do$ BEGIN EXECUTE format('ALTER DATABASE %I SET default_transaction_isolation "
                                    "= %L', current_database(), '%1'); END $do$")
                         .arg(isolation));
}

// Nothing broken and no rule missing.
QStringList checkLines(clsCurrentDb& db)
{
    return findSchemaDifferences(db) + findBrokenRecords(db);
}

// A booking of the free car, 10 to 12 June 2030, for the customer text given.
const char* kBooking = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") values "
                       "('Y1', '%free', '%1', '2030-06-10 10:00:00', '2030-06-12 10:00:00')";
// The same for customer 9 under the text they had when the case began.
const char* kBookingOfC9 = "insert into \"预约信息\" (\"预约编号\",\"车牌ID\",\"客户ID\",\"取车时间\",\"还车时间\") "
                           "values ('Y1', '%free', '%c9', '2030-06-10 10:00:00', '2030-06-12 10:00:00')";

const char* kOpenContract =
    "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") "
    "values ('T%1', '%free', '%c', '日租', '出租')";

QString openContractFor(const char* customer)
{
    return u(kOpenContract).arg(QStringLiteral("1")).replace(u("'%c'"), u("'%1'").arg(u(customer)));
}

} // namespace schema_links
