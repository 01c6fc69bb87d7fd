#include "data/schema_server_objects.h"

#include "data/contract_overlap.h"
#include "data/reservation_table.h"
#include "data/schema.h"
#include "data/schema_tables.h"
#include "data/session.h"

#include <QRegularExpression>
#include <functional>
#include <optional>

namespace schemadiff {

ServerObjects readServerObjects(clsCurrentDb& db, const QString& schema)
{
    ServerObjects s;
    const QString nameOf =
        db.OpenRecordset(QStringLiteral("select nspname from pg_namespace where oid = %1").arg(schema)).text(0, 0);
    const QRegularExpression qualifier(
        QStringLiteral("(\"?%1\"?|pg_temp(_[0-9]+)?|public)\\.").arg(QRegularExpression::escape(nameOf)));
    const auto plain = [&](QString text) { return text.replace(qualifier, QString()).trimmed(); };
    QStringList tables;
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type == SchemaObjectType::Table)
            tables << sqlText(o.name);
    }
    const QString ours = QStringLiteral("t.relname in (%1)").arg(tables.join(QLatin1Char(',')));
    const auto read = [&](const QString& sql, const std::function<void(const RecordSet&, int)>& row) {
        const RecordSet rs = db.OpenRecordset(sql);
        for (int r = 0; r < rs.RecordCount(); ++r)
            row(rs, r);
    };
    read(QStringLiteral("select t.relname, k.conname, k.contype, pg_get_constraintdef(k.oid), k.convalidated from "
                        "pg_constraint k join pg_class t on t.oid = k.conrelid where t.relnamespace = %1 and %2")
             .arg(schema, ours),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("约束|%1|%2").arg(rs.text(r, 0), rs.text(r, 1));
             const QString def = plain(rs.text(r, 3));
             s.definitions.insert(key,
                                  rs.text(r, 2) + QLatin1Char(' ') + def +
                                      (rs.text(r, 4) == QLatin1String("t") ? QString() : QStringLiteral(" NOT VALID")));
             const QString table = sqlName(rs.text(r, 0));
             s.drops.insert(
                 key, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2").arg(table, sqlName(rs.text(r, 1))));
             s.remakes.insert(
                 key, QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(table, sqlName(rs.text(r, 1)), def));
         });
    read(QStringLiteral(
             "select c.relname, pg_get_indexdef(c.oid), i.indisvalid, exists (select 1 from pg_constraint k "
             "where k.conindid = c.oid) from pg_index i join pg_class c on c.oid = i.indexrelid join pg_class "
             "t on t.oid = i.indrelid where c.relnamespace = %1 and %2")
             .arg(schema, ours),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("索引||%1").arg(rs.text(r, 0));
             s.definitions.insert(key,
                                  plain(rs.text(r, 1)) +
                                      (rs.text(r, 2) == QLatin1String("t") ? QString() : QStringLiteral(" INVALID")));
             // An index that makes a constraint goes with the constraint.
             if (rs.text(r, 3) != QLatin1String("t"))
                 s.drops.insert(key, QStringLiteral("DROP INDEX IF EXISTS %1").arg(sqlName(rs.text(r, 0))));
         });
    // The type of each column whose type holds a rule: an INTEGER where a whole number is kept as
    // NUMERIC would round a fraction instead of refusing it.
    QStringList typed;
    for (const schemadesc::Table& t : schemadesc::tables()) {
        for (const schemadesc::Column& c : t.columns) {
            if (!schemadesc::serverWholeNumberType(c.kind).isEmpty())
                typed << sqlText(QString::fromUtf8(t.name) + QLatin1Char('.') + QString::fromUtf8(c.name));
        }
    }
    read(QStringLiteral("select t.relname, a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a join "
                        "pg_class t on t.oid = a.attrelid where t.relnamespace = %1 and t.relkind = 'r' and a.attnum > "
                        "0 and not a.attisdropped and t.relname || '.' || a.attname in (%2)")
             .arg(schema, typed.join(QLatin1Char(','))),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("列|%1|%2").arg(rs.text(r, 0), rs.text(r, 1));
             const QString column = sqlName(rs.text(r, 1));
             s.definitions.insert(key, rs.text(r, 2));
             s.remakes.insert(key, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3")
                                       .arg(sqlName(rs.text(r, 0)), column, rs.text(r, 2)));
         });
    read(QStringLiteral("select t.relname, g.tgname, pg_get_triggerdef(g.oid), g.tgenabled from pg_trigger g join "
                        "pg_class t on t.oid = g.tgrelid where not g.tgisinternal and t.relnamespace = %1 and %2")
             .arg(schema, ours),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("触发器|%1|%2").arg(rs.text(r, 0), rs.text(r, 1));
             s.definitions.insert(key, plain(rs.text(r, 2)));
             s.enabled.insert(key, rs.text(r, 3));
             s.drops.insert(
                 key,
                 QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(sqlName(rs.text(r, 1)), sqlName(rs.text(r, 0))));
         });
    read(QStringLiteral("select p.proname, pg_get_functiondef(p.oid), p.oid::regprocedure from pg_proc p where "
                        "p.pronamespace = %1 and p.prokind = 'f' and not exists (select 1 from pg_depend d where "
                        "d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')")
             .arg(schema),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("函数||%1").arg(rs.text(r, 0));
             s.definitions.insert(key, plain(rs.text(r, 1)));
             s.drops.insert(key, QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE").arg(rs.text(r, 2)));
         });
    // An extension's views (pg_stat_statements, which a failover manager installs) are the
    // extension's, not the office's.
    read(QStringLiteral("select c.relname, pg_get_viewdef(c.oid) from pg_class c where c.relkind in ('v', 'm') and "
                        "c.relnamespace = %1 and not exists (select 1 from pg_depend d where d.classid = "
                        "'pg_class'::regclass and d.objid = c.oid and d.deptype = 'e')")
             .arg(schema),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("视图||%1").arg(rs.text(r, 0));
             s.definitions.insert(key, plain(rs.text(r, 1)));
             s.drops.insert(key, QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(sqlName(rs.text(r, 0))));
         });
    return s;
}

ServerObjects describedServerObjects(clsCurrentDb& db, bool exclusions)
{
    static std::optional<ServerObjects> cache[2];
    std::optional<ServerObjects>& cached = cache[exclusions ? 1 : 0];
    if (cached)
        return *cached;
    const bool outer = db.inTransaction();
    if (!outer)
        db.executeScript(QStringLiteral("BEGIN"));
    try {
        db.executeScript(QStringLiteral("SAVEPOINT cr_described"));
        // The temporary schema exists from its first object on; then it takes every unqualified
        // object made, and functions are named through it.
        db.executeScript(QStringLiteral("CREATE TEMPORARY TABLE cr_described_probe (x int)"));
        db.executeScript(
            QStringLiteral("SELECT set_config('search_path', 'pg_temp, ' || quote_ident(current_schema()), "
                           "true)"));
        for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
            QString create = o.create;
            create.replace(QLatin1String("EXECUTE FUNCTION \""), QLatin1String("EXECUTE FUNCTION pg_temp.\""));
            db.executeScript(create);
        }
        if (exclusions) {
            db.executeScript(reservationExclusionStatement());
            db.executeScript(contractExclusionStatement());
        }
        ServerObjects s = readServerObjects(db, QStringLiteral("pg_my_temp_schema()"));
        db.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT cr_described; RELEASE SAVEPOINT cr_described"));
        if (!outer)
            db.executeScript(QStringLiteral("ROLLBACK"));
        s.definitions.remove(QStringLiteral("索引||cr_described_probe"));
        cached = s;
        return s;
    } catch (const DbError&) {
        if (!outer)
            db.executeScript(QStringLiteral("ROLLBACK"));
        else
            db.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT cr_described; RELEASE SAVEPOINT cr_described"));
        throw;
    }
}

} // namespace schemadiff
