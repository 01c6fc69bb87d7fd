#include "data/schema_rule_kit.h"

#include "data/schema_rules.h"

namespace schemarules {

namespace {

const QString kReadCommittedOnly = QStringLiteral(
    "本数据库的记录只能在 READ COMMITTED 隔离级别下修改 (SET TRANSACTION ISOLATION LEVEL READ COMMITTED)!");

// A lookup by plate and state keeps to the plate's index: the unary + stops SQLite from
// choosing the state's index, which would read every rented car or open contract.
QString sqlitePlateLookups(QString sql)
{
    sql.replace(QStringLiteral("k.\"合同状态\" = '出租'"), QStringLiteral("+k.\"合同状态\" = '出租'"));
    sql.replace(QStringLiteral("AND \"汽车状态\" = '使用中'"), QStringLiteral("AND +\"汽车状态\" = '使用中'"));
    return sql;
}

} // namespace

const Link kMode{QStringLiteral("租赁模式"), QStringLiteral("租赁模式")};

QString openContractOn(const QString& plate, const QString& exceptId)
{
    QString sql = QStringLiteral("EXISTS (SELECT 1 FROM \"汽车租赁信息\" k WHERE k.\"合同状态\" = '出租' AND "
                                 "k.\"车牌ID\" = %1")
                      .arg(plate);
    if (!exceptId.isEmpty())
        sql += QStringLiteral(" AND k.\"ID\" <> %1").arg(exceptId);
    return sql + QLatin1Char(')');
}

QString vehicleWith(const QString& plate, const QString& extra)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM \"车辆信息\" w WHERE w.\"车牌号码\" = %1%2)")
        .arg(plate, extra.isEmpty() ? QString() : QStringLiteral(" AND ") + extra);
}

QString named(const Link& link, const QString& value, const QString& exceptId)
{
    QString sql = QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = %3")
                      .arg(sqlName(link.table), sqlName(link.column), value);
    if (!exceptId.isEmpty())
        sql += QStringLiteral(" AND p.\"ID\" <> %1").arg(exceptId);
    return sql + QLatin1Char(')');
}

QString filled(const QString& value)
{
    return QStringLiteral("COALESCE(%1, '') <> ''").arg(value);
}

QString changed(const QString& column)
{
    return QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(sqlName(column));
}

QString carryCustomerInto(const char* table)
{
    return QStringLiteral("UPDATE \"%1\" SET \"客户ID\" = %2 WHERE \"客户ID\" = %3;\n")
        .arg(QString::fromUtf8(table), customerTextOf(QStringLiteral("NEW")), customerTextOf(QStringLiteral("OLD")));
}

QString soleName(const Link& link)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 m WHERE m.%2 = OLD.%2 AND m.\"ID\" <> OLD.\"ID\")")
        .arg(sqlName(link.table), sqlName(link.column));
}

QString carryName(const Link& parent, const QString& childTable, const QString& childColumn, bool shared)
{
    return QStringLiteral("UPDATE %1 SET %2 = NEW.%3 WHERE %2 = OLD.%3 AND OLD.%3 <> ''%4;\n")
        .arg(sqlName(childTable), sqlName(childColumn), sqlName(parent.column),
             shared ? QStringLiteral(" AND ") + soleName(parent) : QString());
}

QString usedBy(const QString& childTable, const QString& childColumn, const QString& value)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 u WHERE u.%2 = %3)")
        .arg(sqlName(childTable), sqlName(childColumn), value);
}

SchemaObject trigger(const QString& name, const QString& table, const QString& create)
{
    SchemaObject o;
    o.type = SchemaObjectType::Trigger;
    o.name = name;
    o.table = table;
    o.create = create;
    return o;
}

QString sqliteIs(QString condition)
{
    return condition.replace(QLatin1String("IS DISTINCT FROM"), QLatin1String("IS NOT"));
}

QString SqliteRules::raise(const QString& message, const QString& when)
{
    return QStringLiteral("  SELECT RAISE(ABORT, %1) WHERE %2;\n").arg(sqlText(message), when);
}

void SqliteRules::add(const QString& name, const QString& moment, const QString& table, const QString& when,
                      const QString& body)
{
    QString sql = QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3").arg(name, moment, sqlName(table));
    if (!when.isEmpty())
        sql += QStringLiteral(" WHEN ") + when;
    sql += QStringLiteral(" BEGIN\n") + body + QStringLiteral("END");
    list.push_back(trigger(name, table, sqlitePlateLookups(sqliteIs(sql))));
}

QString PostgresRules::raise(const QString& message, const QString& when)
{
    return QStringLiteral("  IF %1 THEN RAISE EXCEPTION %2 USING ERRCODE = 'check_violation'; END IF;\n")
        .arg(when, sqlText(message));
}

QString PostgresRules::readCommittedOnly()
{
    return QStringLiteral("  IF current_setting('transaction_isolation') <> 'read committed' THEN RAISE EXCEPTION "
                          "%1 USING ERRCODE = 'check_violation'; END IF;\n")
        .arg(sqlText(kReadCommittedOnly));
}

QString PostgresRules::lockOrRaise(const QString& message, const QString& from, const QString& where, bool update)
{
    return QStringLiteral("    PERFORM 1 FROM %1 WHERE %2 FOR %3;\n    IF NOT FOUND THEN RAISE EXCEPTION %4 "
                          "USING ERRCODE = 'check_violation'; END IF;\n")
        .arg(from, where, update ? QStringLiteral("UPDATE") : QStringLiteral("SHARE"), sqlText(message));
}

void PostgresRules::add(const QString& name, const QString& moment, const QString& table, const QString& body,
                        const QString& result, const QString& declare, const QString& when)
{
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = name;
    f.table = table;
    f.body = QStringLiteral("\n%1BEGIN\n%2%3  RETURN %4;\nEND\n")
                 .arg(declare.isEmpty() ? QString() : QStringLiteral("DECLARE\n  ") + declare + QLatin1Char('\n'),
                      readCommittedOnly(), body, result);
    f.create = QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql %2 AS $body$%3$body$")
                   .arg(name, kDefiner, f.body);
    list.push_back(f);
    SchemaObject t = trigger(
        name, table,
        QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION \"%1\"()")
            .arg(name, moment, sqlName(table), when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when)));
    t.function = name;
    t.triggerType = postgresTriggerType(moment, true);
    list.push_back(t);
}

void PostgresRules::addFunction(const QString& name, const QString& arguments, const QString& signature,
                                const QString& result, const QString& attributes, const QString& body)
{
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = name;
    f.signature = signature;
    f.body = body;
    f.create = QStringLiteral("CREATE FUNCTION \"%1\"(%2) RETURNS %3 LANGUAGE plpgsql %4 AS $body$%5$body$")
                   .arg(name, arguments, result, attributes, body);
    list.push_back(f);
}

void PostgresRules::addDefinerTrigger(const QString& name, const QString& moment, const QString& table,
                                      const QString& declare, const QString& body)
{
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = name;
    f.table = table;
    f.body = QStringLiteral("\n%1BEGIN\n%2END\n")
                 .arg(declare.isEmpty() ? QString() : QStringLiteral("DECLARE\n") + declare, body);
    f.create = QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql %2 AS $body$%3$body$")
                   .arg(name, kDefiner, f.body);
    list.push_back(f);
    SchemaObject t = trigger(name, table,
                             QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 FOR EACH ROW EXECUTE FUNCTION \"%1\"()")
                                 .arg(name, moment, sqlName(table)));
    t.function = name;
    t.triggerType = postgresTriggerType(moment, true);
    list.push_back(t);
}

void PostgresRules::addPolicy(const QString& name, const QString& table, const QString& command,
                              const QString& usingCondition, const QString& checkCondition)
{
    SchemaObject p;
    p.type = SchemaObjectType::Policy;
    p.name = name;
    p.table = table;
    p.create = QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY;\nCREATE POLICY %2 ON %1 FOR %3")
                   .arg(sqlName(table), sqlName(name), command);
    if (!usingCondition.isEmpty())
        p.create += QStringLiteral(" USING (%1)").arg(usingCondition);
    if (!checkCondition.isEmpty())
        p.create += QStringLiteral(" WITH CHECK (%1)").arg(checkCondition);
    list.push_back(p);
}

void PostgresRules::addCheck(const QString& name, const QString& table, const QString& condition)
{
    SchemaObject c;
    c.type = SchemaObjectType::Check;
    c.name = name;
    c.table = table;
    c.create =
        QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 CHECK (%3)").arg(sqlName(table), sqlName(name), condition);
    list.insert(list.begin(), c);
}

} // namespace schemarules
