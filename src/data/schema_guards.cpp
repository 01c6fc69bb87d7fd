#include "data/schema_guards.h"

#include "data/schema_indexes.h"
#include "data/schema_rules.h"

namespace schemadesc {

std::vector<SchemaObject> replaceGuards(const Table& t)
{
    const QString table = QString::fromUtf8(t.name);
    // Every unique key of the table, from its columns and its unique indexes: each a list of
    // columns, with the rows it covers.
    QList<QStringList> keys;
    QStringList rows;
    QString idColumn;
    for (const Column& c : t.columns) {
        if (c.kind == Kind::Key || c.kind == Kind::TextKey || c.kind == Kind::ParentKey) {
            idColumn = QString::fromUtf8(c.name);
            keys << QStringList{idColumn};
            rows << QString();
        } else if (c.kind == Kind::Link) {
            keys << QStringList{QString::fromUtf8(c.name)};
            rows << QString();
        }
    }
    for (const Index& index : indexes()) {
        if (index.unique && index.guarded && QString::fromUtf8(index.table) == table && index.columns[0] != '(') {
            QStringList columns;
            for (const QString& column : QString::fromUtf8(index.columns).split(QLatin1Char(',')))
                columns << QString(column).remove(QLatin1Char('"')).trimmed();
            keys << columns;
            rows << (index.where ? QStringLiteral(" AND %1 AND %2")
                                       .arg(rowsOf(index, QStringLiteral("NEW.")), rowsOf(index, QStringLiteral("x.")))
                                 : QString());
        }
    }
    if (!t.guarded || keys.isEmpty() || idColumn.isEmpty())
        return {};
    const QString message = sqlText(QStringLiteral("%1 已有相同的记录, 不能覆盖!").arg(table));
    QStringList onInsert, onUpdate;
    for (int i = 0; i < keys.size(); ++i) {
        QStringList same, moved;
        for (const QString& column : keys[i]) {
            const QString k = sqlName(column);
            same << QStringLiteral("x.%1 = NEW.%1").arg(k);
            moved << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(k);
        }
        const QString key = same.join(QStringLiteral(" AND "));
        onInsert << QStringLiteral("(%1%2)").arg(key, rows[i]);
        onUpdate << QStringLiteral("(%1 AND (%2)%3)").arg(key, moved.join(QStringLiteral(" OR ")), rows[i]);
    }
    const QString id = sqlName(idColumn);
    const auto guard = [&](const QString& suffix, const QString& moment, const QString& condition) {
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_no_replace_%2").arg(QString::fromUtf8(t.alias), suffix);
        o.table = table;
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 BEGIN\n  SELECT RAISE(ABORT, %4) WHERE EXISTS "
                                  "(SELECT 1 FROM %3 x WHERE %5);\nEND")
                       .arg(o.name, moment, sqlName(table), message, condition);
        return o;
    };
    return {guard(QStringLiteral("insert"), QStringLiteral("BEFORE INSERT"), onInsert.join(QStringLiteral(" OR "))),
            guard(QStringLiteral("update"), QStringLiteral("BEFORE UPDATE"),
                  QStringLiteral("x.%1 IS NOT OLD.%1 AND (%2)").arg(id, onUpdate.join(QStringLiteral(" OR "))))};
}

std::vector<SchemaObject> wholeNumberGuards(const Table& t)
{
    const QString table = QString::fromUtf8(t.name);
    QStringList refusals, columns;
    for (const Column& c : t.columns) {
        if (c.kind != Kind::Integer && c.kind != Kind::Count)
            continue;
        const QString name = QString::fromUtf8(c.name);
        columns << sqlName(name);
        refusals << QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE typeof(NEW.%2) NOT IN ('integer', 'null');\n")
                        .arg(sqlText(QStringLiteral("%1 的 %2 必须是整数!").arg(table, name)), sqlName(name));
    }
    if (columns.isEmpty())
        return {};
    const auto guard = [&](const QString& suffix, const QString& moment) {
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_whole_numbers_%2").arg(QString::fromUtf8(t.alias), suffix);
        o.table = table;
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 BEGIN\n%4END")
                       .arg(o.name, moment, sqlName(table), refusals.join(QString()));
        return o;
    };
    return {
        guard(QStringLiteral("insert"), QStringLiteral("BEFORE INSERT")),
        guard(QStringLiteral("update"), QStringLiteral("BEFORE UPDATE OF %1").arg(columns.join(QStringLiteral(", "))))};
}

std::vector<SchemaObject> truncateGuards()
{
    std::vector<SchemaObject> list;
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = QStringLiteral("cr_no_truncate");
    f.body = QStringLiteral("\nBEGIN\n  RAISE EXCEPTION '%1 不能整表清空' , TG_TABLE_NAME USING ERRCODE = "
                            "'check_violation';\nEND\n");
    f.create = QStringLiteral("CREATE FUNCTION \"cr_no_truncate\"() RETURNS trigger LANGUAGE plpgsql AS $body$%1$body$")
                   .arg(f.body);
    list.push_back(f);
    for (const Table& t : tables()) {
        // The log has its own, which also refuses changes.
        if (QString::fromUtf8(t.alias) == QLatin1String("action_log"))
            continue;
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_no_truncate").arg(QString::fromUtf8(t.alias));
        o.table = QString::fromUtf8(t.name);
        o.function = f.name;
        o.triggerType = postgresTriggerType(QStringLiteral("BEFORE TRUNCATE"), false);
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION "
                                  "\"cr_no_truncate\"()")
                       .arg(o.name, sqlName(o.table));
        list.push_back(o);
    }
    return list;
}

std::vector<SchemaObject> parentLinks(const Table& t)
{
    std::vector<SchemaObject> list;
    for (const Column& c : t.columns) {
        if (c.kind != Kind::ParentKey && c.kind != Kind::Link)
            continue;
        const QString table = QString::fromUtf8(t.name);
        const QString parent = QString::fromUtf8(c.references);
        const QString key = sqlName(QString::fromUtf8(c.name));
        const QString message =
            sqlText(t.orphanMessage ? QString::fromUtf8(t.orphanMessage)
                                    : QStringLiteral("%1 的记录必须属于一条存在的%2记录!").arg(table, parent));
        for (const QString& moment : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}) {
            SchemaObject o;
            o.type = SchemaObjectType::Trigger;
            o.name = QStringLiteral("cr_%1_needs_parent_%2").arg(QString::fromUtf8(t.alias), moment.toLower());
            o.table = table;
            o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 BEGIN\n  SELECT RAISE(ABORT, %4) WHERE "
                                      "NOT EXISTS (SELECT 1 FROM %5 p WHERE p.\"ID\" = NEW.%6);\nEND")
                           .arg(o.name, moment, sqlName(table), message, sqlName(parent), key);
            list.push_back(o);
        }
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = QStringLiteral("cr_%1_follows_parent").arg(QString::fromUtf8(t.alias));
        o.table = parent;
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON %2 BEGIN\n  DELETE FROM %3 WHERE %4 = "
                                  "OLD.\"ID\";\nEND")
                       .arg(o.name, sqlName(parent), sqlName(table), key);
        list.push_back(o);
    }
    return list;
}

std::vector<SchemaObject> keptIds(const Table& t, EngineKind engine)
{
    std::vector<SchemaObject> list;
    for (const Column& c : t.columns) {
        if (!c.references)
            continue;
        const QString child = QString::fromUtf8(t.name);
        const QString parent = QString::fromUtf8(c.references);
        const QString named = QStringLiteral("EXISTS (SELECT 1 FROM %1 n WHERE n.%2 = OLD.\"ID\")")
                                  .arg(sqlName(child), sqlName(QString::fromUtf8(c.name)));
        const QString message = QStringLiteral("%1 的 ID 正被%2使用, 不能修改!").arg(parent, child);
        const QString name = QStringLiteral("cr_%1_id_named_by_%2").arg(aliasOf(parent), QString::fromUtf8(t.alias));
        SchemaObject o;
        o.type = SchemaObjectType::Trigger;
        o.name = name;
        o.table = parent;
        if (engine == EngineKind::Sqlite) {
            o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE UPDATE OF \"ID\" ON %2 WHEN OLD.\"ID\" IS NOT "
                                      "NEW.\"ID\" BEGIN\n  SELECT RAISE(ABORT, %3) WHERE %4;\nEND")
                           .arg(name, sqlName(parent), sqlText(message), named);
            list.push_back(o);
            continue;
        }
        SchemaObject f;
        f.type = SchemaObjectType::Function;
        f.name = name;
        f.table = parent;
        f.body = QStringLiteral("\nBEGIN\n  IF OLD.\"ID\" IS DISTINCT FROM NEW.\"ID\" AND %1 THEN RAISE EXCEPTION %2 "
                                "USING ERRCODE = 'check_violation'; END IF;\n  RETURN NEW;\nEND\n")
                     .arg(named, sqlText(message));
        f.create = QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $body$%2$body$")
                       .arg(name, f.body);
        list.push_back(f);
        o.function = name;
        o.triggerType = postgresTriggerType(QStringLiteral("BEFORE UPDATE"), true);
        o.create = QStringLiteral("CREATE TRIGGER \"%1\" BEFORE UPDATE OF \"ID\" ON %2 FOR EACH ROW EXECUTE FUNCTION "
                                  "\"%1\"()")
                       .arg(name, sqlName(parent));
        list.push_back(o);
    }
    return list;
}

} // namespace schemadesc
