#include "data/record_delete.h"

#include "data/schema.h"
#include "data/session.h"

int deleteRecord(clsCurrentDb& db, const QString& table, qint64 id)
{
    if (db.engine() == EngineKind::Postgres)
        return static_cast<int>(
            db.OpenRecordset(QStringLiteral("select cr_delete_row(?, ?)"), {table, id}).number(0, 0));
    return db.ExeSql(QStringLiteral("delete from %1 where \"ID\"=?").arg(sqlName(table)), {id});
}

int deleteContractRow(clsCurrentDb& db, qint64 id, const QString& state, const QString& plate)
{
    if (db.engine() == EngineKind::Postgres)
        return static_cast<int>(
            db.OpenRecordset(QStringLiteral("select cr_delete_contract(?, ?, ?)"), {id, state, plate}).number(0, 0));
    return db.ExeSql(QStringLiteral("delete from \"汽车租赁信息\" where \"ID\"=? and COALESCE(\"合同状态\",'')=? and "
                                    "COALESCE(\"车牌ID\",'')=?"),
                     {id, state, plate});
}
