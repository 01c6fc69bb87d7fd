#include "data/schema_differences.h"

#include "data/contract_overlap.h"
#include "data/reservation_table.h"
#include "data/schema.h"
#include "data/session.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

QString typeName(SchemaObjectType type)
{
    switch (type) {
    case SchemaObjectType::Table:
        return QStringLiteral("表");
    case SchemaObjectType::View:
        return QStringLiteral("视图");
    case SchemaObjectType::Index:
        return QStringLiteral("索引");
    case SchemaObjectType::Check:
        return QStringLiteral("约束");
    case SchemaObjectType::Function:
        return QStringLiteral("函数");
    case SchemaObjectType::Trigger:
        return QStringLiteral("触发器");
    }
    return QString();
}

QString missing(const SchemaObject& o)
{
    return QStringLiteral("缺少%1 \"%2\"").arg(typeName(o.type), o.name);
}

QString altered(const SchemaObject& o)
{
    return QStringLiteral("%1 \"%2\" 已被修改").arg(typeName(o.type), o.name);
}

// What a catalog holds of one object: a few texts to compare, keyed by type and name.
using Catalog = QHash<QString, QStringList>;

QString keyOf(SchemaObjectType type, const QString& name)
{
    return QString::number(int(type)) + QLatin1Char(':') + name;
}

// A statement with its blanks, its quoting of names and the case of its words outside texts
// made alike: as SQLite keeps it (from its name on), as a dump gives it back, as a hand retyped it.
QString normalised(const QString& sql)
{
    QString out;
    bool blank = false;
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127; };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // One blank between two words, none beside punctuation.
        if (blank && !out.isEmpty() && isWord(out.back()) &&
            (isWord(c) || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`') ||
             c == QLatin1Char('\'')))
            out += QLatin1Char(' ');
        blank = false;
        if (c == QLatin1Char('\'')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i); // a text as it stands ('' inside runs on)
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i + 1, stop - i - 1).toLower();
            i = stop;
            continue;
        }
        out += c.toLower();
    }
    out.replace(QLatin1String("if not exists "), QString());
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

void compareColumns(clsCurrentDb& db, const SchemaObject& table, const QString& sql, QStringList& lines)
{
    const RecordSet rs = db.OpenRecordset(sql, {table.name});
    QStringList present;
    for (int r = 0; r < rs.RecordCount(); ++r)
        present << rs.text(r, 0);
    for (const QString& column : table.columns) {
        if (!present.contains(column))
            lines << QStringLiteral("表 \"%1\" 缺少列 \"%2\"").arg(table.name, column);
    }
}

QStringList sqliteDifferences(clsCurrentDb& db, std::vector<SchemaDifference>& foreign)
{
    Catalog catalog;
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select type, name, sql from sqlite_master"));
    QSet<QString> described;
    for (const SchemaObject& o : schemaObjects(EngineKind::Sqlite))
        described.insert(keyOf(o.type, o.name));
    // What the description does not have: a trigger, a view or an index of someone else's.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.text(r, 0);
        const QString name = rs.text(r, 1);
        const SchemaObjectType t = type == QLatin1String("view")    ? SchemaObjectType::View
                                   : type == QLatin1String("index") ? SchemaObjectType::Index
                                                                    : SchemaObjectType::Trigger;
        if ((type != QLatin1String("view") && type != QLatin1String("index") && type != QLatin1String("trigger")) ||
            name.startsWith(QLatin1String("sqlite_autoindex_")) || described.contains(keyOf(t, name)))
            continue;
        SchemaObject o;
        o.type = t;
        o.name = name;
        foreign.push_back({QStringLiteral("多余的%1 \"%2\" (描述中没有)").arg(typeName(t), name), dropStatement(o)});
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.text(r, 0);
        SchemaObjectType t = SchemaObjectType::Table;
        if (type == QLatin1String("view"))
            t = SchemaObjectType::View;
        else if (type == QLatin1String("index"))
            t = SchemaObjectType::Index;
        else if (type == QLatin1String("trigger"))
            t = SchemaObjectType::Trigger;
        catalog.insert(keyOf(t, rs.text(r, 1)), {normalised(rs.text(r, 2))});
    }
    QStringList lines;
    for (const SchemaObject& o : schemaObjects(EngineKind::Sqlite)) {
        const auto found = catalog.constFind(keyOf(o.type, o.name));
        if (found == catalog.constEnd()) {
            lines << missing(o);
        } else if (o.type == SchemaObjectType::Table) {
            compareColumns(db, o, QStringLiteral("select name from pragma_table_info(?)"), lines);
        } else if (found->value(0) != normalised(o.create)) {
            lines << altered(o);
        }
    }
    return lines;
}

// The exclusion constraints, where btree_gist is there to make them: the bookings' always, the
// contracts' once no stored contracts overlap (those are listed as broken records until then).
QStringList missingExclusions(clsCurrentDb& db)
{
    if (db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"))
            .number(0, 0) == 0)
        return {};
    QStringList lines;
    const auto absent = [&](const QString& name) {
        return db.OpenRecordset(
                     QStringLiteral("select count(*) from pg_constraint where conname = ? and contype = "
                                    "'x' and convalidated and connamespace = current_schema()::regnamespace"),
                     {name})
                   .number(0, 0) == 0;
    };
    if (absent(QStringLiteral("ex预约信息_不重叠")))
        lines << QStringLiteral("缺少约束 \"ex预约信息_不重叠\"");
    if (absent(overlap::constraintName) &&
        db.OpenRecordset(overlap::storedOverlapsQuery() + QStringLiteral(" limit 1")).RecordCount() == 0)
        lines << QStringLiteral("缺少约束 \"%1\"").arg(overlap::constraintName);
    return lines;
}

// Where the server's definitions cannot be read back from a temporary copy of the description
// (a standby, a role without TEMP): names and flags only.
QStringList postgresNameDifferences(clsCurrentDb& db)
{
    Catalog catalog;
    const auto read = [&](SchemaObjectType type, const QString& sql) {
        const RecordSet rs = db.OpenRecordset(sql);
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList values;
            for (int c = 1; c < rs.fieldCount(); ++c)
                values << rs.text(r, c);
            catalog.insert(keyOf(type, rs.text(r, 0)), values);
        }
    };
    const QString here = QStringLiteral("current_schema()::regnamespace");
    read(SchemaObjectType::Table,
         QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() and "
                        "table_type = 'BASE TABLE'"));
    read(SchemaObjectType::View,
         QStringLiteral("select table_name from information_schema.views where table_schema = current_schema()"));
    read(SchemaObjectType::Index,
         QStringLiteral("select c.relname, t.relname, case when i.indisunique then 'u' else '' end, case when "
                        "i.indpred is null then '' else 'p' end, case when i.indisvalid then 'v' else '' end from "
                        "pg_index i join pg_class c on c.oid = i.indexrelid join pg_class t on t.oid = i.indrelid "
                        "where c.relnamespace = %1")
             .arg(here));
    read(SchemaObjectType::Check,
         QStringLiteral("select k.conname, t.relname, case when k.convalidated then 'v' else '' end from pg_constraint "
                        "k join pg_class t on t.oid = k.conrelid where k.contype = 'c' and k.connamespace = %1")
             .arg(here));
    read(SchemaObjectType::Function,
         QStringLiteral("select proname, prosrc from pg_proc where pronamespace = %1").arg(here));
    read(SchemaObjectType::Trigger,
         QStringLiteral("select g.tgname, t.relname, p.proname, g.tgtype, g.tgenabled, case when g.tgqual is null "
                        "and cardinality(g.tgattr::int2[]) = 0 then '' else 'w' end from pg_trigger g join pg_class "
                        "t on t.oid = g.tgrelid join pg_proc p on p.oid = g.tgfoid where not g.tgisinternal and "
                        "t.relnamespace = %1")
             .arg(here));
    QStringList lines = missingExclusions(db);
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        const auto found = catalog.constFind(keyOf(o.type, o.name));
        if (found == catalog.constEnd()) {
            lines << missing(o);
            continue;
        }
        const QStringList& v = *found;
        switch (o.type) {
        case SchemaObjectType::Table:
            compareColumns(db, o,
                           QStringLiteral("select column_name from information_schema.columns where table_name = ? "
                                          "and table_schema = current_schema()"),
                           lines);
            break;
        case SchemaObjectType::View:
            break;
        case SchemaObjectType::Index:
            if (v.value(0) != o.table || v.value(1) != (o.unique ? QStringLiteral("u") : QString()) ||
                v.value(2) != (o.partial ? QStringLiteral("p") : QString()) || v.value(3) != QStringLiteral("v"))
                lines << altered(o);
            break;
        case SchemaObjectType::Check:
            if (v.value(0) != o.table || v.value(1) != QStringLiteral("v"))
                lines << altered(o);
            break;
        case SchemaObjectType::Function:
            if (v.value(0) != o.body)
                lines << altered(o);
            break;
        case SchemaObjectType::Trigger:
            // A WHEN condition or a column list spares the rows it cannot concern; one missing is a
            // trigger made by an older version.
            if (v.value(0) != o.table || v.value(1) != o.function || v.value(2) != QString::number(o.triggerType) ||
                v.value(4) !=
                    (o.create.contains(QLatin1String(" WHEN (")) || o.create.contains(QLatin1String(" UPDATE OF "))
                         ? QStringLiteral("w")
                         : QString()))
                lines << altered(o);
            else if (v.value(3) != QStringLiteral("O") && v.value(3) != QStringLiteral("A"))
                lines << QStringLiteral("触发器 \"%1\" 已被停用").arg(o.name);
            break;
        }
    }
    return lines;
}

// --- PostgreSQL: whole definitions ---------------------------------------------------------------

// What the server gives back of every object of one schema, keyed by kind, table and name.
struct ServerObjects
{
    QHash<QString, QString> definitions; // key -> definition without schema names
    QHash<QString, QString> drops;       // key -> the statement that takes it away
    QHash<QString, QString> remakes;     // key -> the statement that makes it (constraints)
    QHash<QString, QString> enabled;     // trigger key -> pg_trigger.tgenabled
};

// Reads the objects of the schema `schema` (an expression giving its oid), on the tables the
// description has; schema names (the live one, the temporary one) are taken out of the texts.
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
    read(QStringLiteral("select c.relname, pg_get_viewdef(c.oid) from pg_class c where c.relkind in ('v', 'm') and "
                        "c.relnamespace = %1")
             .arg(schema),
         [&](const RecordSet& rs, int r) {
             const QString key = QStringLiteral("视图||%1").arg(rs.text(r, 0));
             s.definitions.insert(key, plain(rs.text(r, 1)));
             s.drops.insert(key, QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(sqlName(rs.text(r, 0))));
         });
    return s;
}

// The description made in this session's temporary schema, read back and taken away again: what
// the server makes of each described statement. Once per run (and per whether btree_gist is
// there); nothing of it stays.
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

// A definition without its casts, brackets and blanks: what a dump and its reload leave alike.
// The server gives back a list of words (IN) as an array of casts, and that once more otherwise
// when the dump is read again; the two say the same.
QString loose(QString definition)
{
    static const QRegularExpression casts(
        QStringLiteral("::(character varying|timestamp\\(0\\) without time zone|timestamp without time zone|double "
                       "precision|text|integer|numeric|bigint|date|boolean|tsrange|regclass)(\\[\\])?"));
    definition.remove(casts);
    definition.remove(QRegularExpression(QStringLiteral("[()\\s]")));
    return definition;
}

QString kindOf(const QString& key)
{
    return key.section(QLatin1Char('|'), 0, 0);
}

QString nameOf(const QString& key)
{
    return key.section(QLatin1Char('|'), 2);
}

std::vector<SchemaDifference> postgresDefinitionDifferences(clsCurrentDb& db)
{
    const bool exclusions =
        db.OpenRecordset(QStringLiteral("select count(*) from pg_extension where extname = 'btree_gist'"))
            .number(0, 0) > 0;
    const ServerObjects described = describedServerObjects(db, exclusions);
    const ServerObjects live = readServerObjects(db, QStringLiteral("current_schema()::regnamespace"));
    // Stored contracts that overlap keep the constraint away; the check lists them.
    const QString contractExclusion = QStringLiteral("约束|汽车租赁信息|") + overlap::constraintName;
    const bool overlapsStored =
        exclusions && !live.definitions.contains(contractExclusion) &&
        db.OpenRecordset(overlap::storedOverlapsQuery() + QStringLiteral(" limit 1")).RecordCount() > 0;
    std::vector<SchemaDifference> list;
    for (auto it = described.definitions.constBegin(); it != described.definitions.constEnd(); ++it) {
        const QString& key = it.key();
        const bool constraint = kindOf(key) == QLatin1String("约束");
        const auto found = live.definitions.constFind(key);
        if (found == live.definitions.constEnd()) {
            if (key == contractExclusion && overlapsStored)
                continue;
            list.push_back({QStringLiteral("缺少%1 \"%2\"").arg(kindOf(key), nameOf(key)),
                            constraint ? described.remakes.value(key) : QString()});
        } else if (*found != *it && loose(*found) != loose(*it)) {
            list.push_back({QStringLiteral("%1 \"%2\" 已被修改").arg(kindOf(key), nameOf(key)),
                            constraint ? live.drops.value(key) + QStringLiteral(";\n") + described.remakes.value(key)
                                       : QString()});
        } else if (live.enabled.value(key) != described.enabled.value(key)) {
            list.push_back({QStringLiteral("%1 \"%2\" 已被停用").arg(kindOf(key), nameOf(key)), QString()});
        }
    }
    for (auto it = live.definitions.constBegin(); it != live.definitions.constEnd(); ++it) {
        if (!described.definitions.contains(it.key()) && live.drops.contains(it.key()))
            list.push_back({QStringLiteral("多余的%1 \"%2\" (描述中没有)").arg(kindOf(it.key()), nameOf(it.key())),
                            live.drops.value(it.key())});
    }
    QStringList tables;
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type == SchemaObjectType::Table)
            tables << sqlText(o.name);
    }
    const QString ours = QStringLiteral("t.relname in (%1) and t.relnamespace = current_schema()::regnamespace")
                             .arg(tables.join(QLatin1Char(',')));
    // A foreign key whose own triggers were switched off keeps nothing: made again.
    const RecordSet offKeys = db.OpenRecordset(
        QStringLiteral("select distinct t.relname, k.conname from pg_trigger g join pg_constraint k on k.oid = "
                       "g.tgconstraint join pg_class t on t.oid = k.conrelid where g.tgisinternal and g.tgenabled <> "
                       "'O' and %1")
            .arg(ours));
    for (int r = 0; r < offKeys.RecordCount(); ++r) {
        const QString key = QStringLiteral("约束|%1|%2").arg(offKeys.text(r, 0), offKeys.text(r, 1));
        list.push_back({QStringLiteral("外键 \"%1\" 的内部触发器已被停用").arg(offKeys.text(r, 1)),
                        live.drops.value(key) + QStringLiteral(";\n") + described.remakes.value(key)});
    }
    // Rules and policies: the description has none.
    const RecordSet rules = db.OpenRecordset(
        QStringLiteral("select r.rulename, t.relname from pg_rewrite r join pg_class t on t.oid = r.ev_class where "
                       "r.rulename <> '_RETURN' and t.relnamespace = current_schema()::regnamespace"));
    for (int r = 0; r < rules.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("多余的规则 \"%1\" (表 \"%2\", 描述中没有)").arg(rules.text(r, 0), rules.text(r, 1)),
             QStringLiteral("DROP RULE IF EXISTS %1 ON %2").arg(sqlName(rules.text(r, 0)), sqlName(rules.text(r, 1)))});
    const RecordSet policies = db.OpenRecordset(
        QStringLiteral("select p.polname, t.relname from pg_policy p join pg_class t on t.oid = p.polrelid where %1")
            .arg(ours));
    for (int r = 0; r < policies.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("多余的策略 \"%1\" (表 \"%2\", 描述中没有)").arg(policies.text(r, 0), policies.text(r, 1)),
             QStringLiteral("DROP POLICY IF EXISTS %1 ON %2")
                 .arg(sqlName(policies.text(r, 0)), sqlName(policies.text(r, 1)))});
    const RecordSet secured = db.OpenRecordset(
        QStringLiteral("select t.relname from pg_class t where (t.relrowsecurity or t.relforcerowsecurity) and %1")
            .arg(ours));
    for (int r = 0; r < secured.RecordCount(); ++r)
        list.push_back(
            {QStringLiteral("表 \"%1\" 开启了行级安全 (描述中没有)").arg(secured.text(r, 0)),
             QStringLiteral("ALTER TABLE %1 NO FORCE ROW LEVEL SECURITY;\nALTER TABLE %1 DISABLE ROW LEVEL SECURITY")
                 .arg(sqlName(secured.text(r, 0)))});
    return list;
}

} // namespace

std::vector<SchemaDifference> schemaDifferences(clsCurrentDb& db)
{
    std::vector<SchemaDifference> list;
    QStringList lines;
    if (db.engine() == EngineKind::Sqlite) {
        std::vector<SchemaDifference> foreign;
        lines = sqliteDifferences(db, foreign);
        for (const QString& line : lines)
            list.push_back({line, QString()});
        list.insert(list.end(), foreign.begin(), foreign.end());
        return list;
    }
    // The tables and their columns by name; everything else by its definition.
    for (const SchemaObject& o : schemaObjects(EngineKind::Postgres)) {
        if (o.type != SchemaObjectType::Table)
            continue;
        if (db.OpenRecordset(QStringLiteral("select count(*) from information_schema.tables where table_name = ? and "
                                            "table_schema = current_schema()"),
                             {o.name})
                .number(0, 0) == 0) {
            list.push_back({missing(o), QString()});
            continue;
        }
        QStringList columnLines;
        compareColumns(db, o,
                       QStringLiteral("select column_name from information_schema.columns where table_name = ? and "
                                      "table_schema = current_schema()"),
                       columnLines);
        for (const QString& line : columnLines)
            list.push_back({line, QString()});
    }
    if (!list.empty())
        return list; // an older version: its rules are compared once its tables are there
    try {
        return postgresDefinitionDifferences(db);
    } catch (const DbError&) {
        for (const QString& line : postgresNameDifferences(db))
            list.push_back({line, QString()});
        return list;
    }
}
