// The operation log is written once and never changed: every update and delete of it is
// refused, and on PostgreSQL its TRUNCATE too.
#include "data/schema_rule_kit.h"
#include "data/schema_rules.h"

namespace schemarules {

void addActionLogRules(SqliteRules& r)
{
    const QString readOnly = QStringLiteral("  SELECT RAISE(ABORT, '操作日志不能修改或删除');\n");
    r.add(QStringLiteral("cr_action_log_no_update"), QStringLiteral("BEFORE UPDATE"), QStringLiteral("操作日志"),
          QString(), readOnly);
    r.add(QStringLiteral("cr_action_log_no_delete"), QStringLiteral("BEFORE DELETE"), QStringLiteral("操作日志"),
          QString(), readOnly);
}

void addActionLogRules(PostgresRules& r)
{
    SchemaObject f;
    f.type = SchemaObjectType::Function;
    f.name = QStringLiteral("cr_action_log_read_only");
    f.table = QStringLiteral("操作日志");
    f.body =
        QStringLiteral("\nBEGIN\n  RAISE EXCEPTION '操作日志不能修改或删除' USING ERRCODE = 'check_violation';\nEND\n");
    f.create = QStringLiteral("CREATE FUNCTION \"cr_action_log_read_only\"() RETURNS trigger LANGUAGE plpgsql AS "
                              "$body$%1$body$")
                   .arg(f.body);
    r.list.push_back(f);
    SchemaObject t =
        trigger(f.name, f.table,
                QStringLiteral("CREATE TRIGGER \"cr_action_log_read_only\" BEFORE UPDATE OR DELETE ON "
                               "\"操作日志\" FOR EACH ROW EXECUTE FUNCTION \"cr_action_log_read_only\"()"));
    t.function = f.name;
    t.triggerType = postgresTriggerType(QStringLiteral("BEFORE UPDATE OR DELETE"), true);
    r.list.push_back(t);
    SchemaObject truncate = trigger(QStringLiteral("cr_action_log_no_truncate"), f.table,
                                    QStringLiteral("CREATE TRIGGER \"cr_action_log_no_truncate\" BEFORE TRUNCATE ON "
                                                   "\"操作日志\" FOR EACH STATEMENT EXECUTE FUNCTION "
                                                   "\"cr_action_log_read_only\"()"));
    truncate.function = f.name;
    truncate.triggerType = postgresTriggerType(QStringLiteral("BEFORE TRUNCATE"), false);
    r.list.push_back(truncate);
}

} // namespace schemarules
