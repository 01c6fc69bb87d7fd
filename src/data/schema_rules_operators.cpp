// What each operator may do. A new operator starts as 店员 on both engines. On a server set up
// by `carrental-db roles` every operator is a login role of his own, made, renamed, moved
// between the office's group roles and dropped with his rows here, by functions that act with
// the owner's rights; deletes go through functions that ask the operator's role first (a table
// right to delete would also let an operator lock the whole table); and the log's who, when
// and where are the server's, whatever the client sends.
#include "data/schema_rule_kit.h"

namespace schemarules {

void addOperatorRules(SqliteRules& r)
{
    r.add(QStringLiteral("cr_operator_starts_as_clerk"), QStringLiteral("AFTER INSERT"), QStringLiteral("管理员信息"),
          QString(),
          QStringLiteral("  INSERT INTO \"操作员权限\" (\"管理员ID\", \"角色\") SELECT NEW.\"ID\", '店员' WHERE NOT "
                         "EXISTS (SELECT 1 FROM \"操作员权限\" p WHERE p.\"管理员ID\" = NEW.\"ID\");\n"));
}

void addOperatorRules(PostgresRules& r)
{
    r.add(
        QStringLiteral("cr_operator_starts_as_clerk"), QStringLiteral("AFTER INSERT"), QStringLiteral("管理员信息"),
        QStringLiteral("  INSERT INTO \"操作员权限\" (\"管理员ID\", \"角色\") VALUES (NEW.\"ID\", '店员') ON CONFLICT "
                       "(\"管理员ID\") DO NOTHING;\n"),
        QStringLiteral("NULL"));

    // The operator's login role follows his row: made with it (no password yet: a 老板 gives
    // one), renamed with his name and dropped with the last row of that name. Nothing is done
    // before the office's group roles exist (a database not yet set up by `carrental-db roles`).
    // Only a role that is one of the office's operators is ever renamed or dropped.
    r.addDefinerTrigger(
        QStringLiteral("cr_operator_login_role"), QStringLiteral("AFTER INSERT OR UPDATE OR DELETE"),
        QStringLiteral("管理员信息"),
        QStringLiteral("  v_old text;\n  v_new text;\n  v_group text;\n  v_renamed boolean := false;\n"),
        QStringLiteral(R"(  v_group := "cr_office_role"('店员');
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_group) THEN
    RETURN NULL;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    v_old := "cr_login_role"(OLD."名称");
  END IF;
  IF TG_OP <> 'DELETE' THEN
    v_new := "cr_login_role"(NEW."名称");
  END IF;
  IF v_old IS NOT DISTINCT FROM v_new THEN
    RETURN NULL;
  END IF;
  -- Another row keeps the old name: its role stays, and is its alone now.
  IF v_old IS NOT NULL THEN
    PERFORM "cr_operator_sync_groups"(a."ID") FROM "管理员信息" a WHERE a."名称" = OLD."名称";
  END IF;
  IF v_old IS NOT NULL AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_old) AND pg_has_role(v_old, v_group, 'MEMBER')
      AND NOT EXISTS (SELECT 1 FROM "管理员信息" a WHERE a."名称" = OLD."名称") THEN
    IF v_new IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_new) THEN
      EXECUTE format('ALTER ROLE %I RENAME TO %I', v_old, v_new);
      v_renamed := true;
    ELSE
      EXECUTE format('DROP ROLE %I', v_old);
    END IF;
  END IF;
  IF v_new IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_new) THEN
    EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION VALID UNTIL %L', v_new,
                   '1970-01-01 00:00:00+00');
    PERFORM "cr_operator_sync_groups"(NEW."ID");
  ELSIF v_new IS NOT NULL AND NOT v_renamed AND pg_has_role(v_new, v_group, 'MEMBER')
      AND (SELECT count(*) FROM "管理员信息" a WHERE a."名称" = NEW."名称") = 1 THEN
    -- A role left from an earlier operator of that name: none of his password is kept.
    EXECUTE format('ALTER ROLE %I PASSWORD NULL VALID UNTIL %L', v_new, '1970-01-01 00:00:00+00');
    PERFORM "cr_operator_sync_groups"(NEW."ID");
  END IF;
  RETURN NULL;
)"));

    // The operator's role decides which of the office's groups his login role is in: one.
    r.addFunction(QStringLiteral("cr_operator_sync_groups"), QStringLiteral("p_id integer"), QStringLiteral("integer"),
                  QStringLiteral("void"), kDefiner, QStringLiteral(R"(
DECLARE
  v_role text;
  v_kind text;
  v_group text;
BEGIN
  SELECT "cr_login_role"(a."名称"), p."角色" INTO v_role, v_kind FROM "管理员信息" a JOIN "操作员权限" p ON p."管理员ID" = a."ID"
    WHERE a."ID" = p_id;
  -- Two rows with one name share a login role, with which nobody signs in: left as it is.
  IF v_role IS NULL OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role)
      OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "cr_office_role"('店员'))
      OR (SELECT count(*) FROM "管理员信息" a WHERE "cr_login_role"(a."名称") = v_role) <> 1 THEN
    RETURN;
  END IF;
  FOREACH v_group IN ARRAY ARRAY['店员', '店长', '老板'] LOOP
    IF v_group = v_kind THEN
      EXECUTE format('GRANT %I TO %I', "cr_office_role"(v_group), v_role);
    ELSIF EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles o ON o.oid = m.member
        WHERE g.rolname = "cr_office_role"(v_group) AND o.rolname = v_role) THEN
      EXECUTE format('REVOKE %I FROM %I', "cr_office_role"(v_group), v_role);
    END IF;
  END LOOP;
END
)"));
    r.addDefinerTrigger(QStringLiteral("cr_operator_role_groups"), QStringLiteral("AFTER INSERT OR UPDATE"),
                        QStringLiteral("操作员权限"), QString(),
                        QStringLiteral("  PERFORM \"cr_operator_sync_groups\"(NEW.\"管理员ID\");\n  RETURN NULL;\n"));

    // A 老板 sets an operator's password: the server is given its SCRAM verifier only, made on
    // the workstation, so that the password itself never travels or is kept.
    r.addFunction(QStringLiteral("cr_set_operator_password"), QStringLiteral("p_id integer, p_verifier text"),
                  QStringLiteral("integer, text"), QStringLiteral("void"), kDefiner, QStringLiteral(R"(
DECLARE
  v_role text;
BEGIN
  IF NOT "cr_may"('老板') THEN
    RAISE EXCEPTION '只有老板可以设置操作员的密码' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF p_verifier IS NULL OR p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
    RAISE EXCEPTION '密码只能以 SCRAM-SHA-256 校验值设置' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  SELECT "cr_login_role"(a."名称") INTO v_role FROM "管理员信息" a WHERE a."ID" = p_id;
  IF v_role IS NULL OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role)
      OR NOT pg_has_role(v_role, "cr_office_role"('店员'), 'MEMBER') THEN
    RAISE EXCEPTION '该操作员在服务器上还没有登录角色 (请运行 carrental-db roles)' USING ERRCODE = 'undefined_object';
  END IF;
  EXECUTE format('ALTER ROLE %I PASSWORD %L VALID UNTIL %L', v_role, p_verifier, '1970-01-01 00:00:00+00');
END
)"));

    // Deletes: a 店长 or a 老板, each table's records by the role its keeping needs. Other
    // sessions (the owner, a workstation role of an office not set up with operators) delete as
    // their table rights allow.
    r.addFunction(QStringLiteral("cr_delete_row"), QStringLiteral("p_table text, p_id integer"),
                  QStringLiteral("text, integer"), QStringLiteral("integer"), kDefiner, QStringLiteral(R"(
DECLARE
  v_need text;
  v_count integer;
BEGIN
  v_need := CASE p_table
    WHEN '管理员信息' THEN '老板' WHEN '公司信息' THEN '老板'
    WHEN '车辆信息' THEN '店长' WHEN '车辆证件' THEN '店长' WHEN '会员类型信息' THEN '店长' WHEN '租赁模式' THEN '店长'
    WHEN '车库信息' THEN '店长' WHEN '保险公司信息' THEN '店长' WHEN '销售商信息' THEN '店长' WHEN '客户信息' THEN '店长'
    WHEN '客户资质' THEN '店长' WHEN '预约信息' THEN '店长' WHEN '汽车租赁信息' THEN '店长'
    WHEN '异地还车费' THEN '店长' WHEN '网点信息' THEN '老板' END;
  IF v_need IS NULL THEN
    RAISE EXCEPTION '表 % 的记录不能这样删除', p_table USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF "cr_operator_id"() IS NULL THEN
    IF NOT has_table_privilege(session_user, format('%I', p_table), 'DELETE') THEN
      RAISE EXCEPTION 'permission denied for table %', p_table USING ERRCODE = 'insufficient_privilege';
    END IF;
  ELSIF NOT "cr_may"(v_need) THEN
    RAISE EXCEPTION '只有%可以删除%的记录', v_need, p_table USING ERRCODE = 'insufficient_privilege';
  END IF;
  EXECUTE format('DELETE FROM %I WHERE "ID" = $1', p_table) USING p_id;
  GET DIAGNOSTICS v_count = ROW_COUNT;
  RETURN v_count;
END
)"));
    // A contract goes only as it was read: its state and car unchanged since.
    r.addFunction(QStringLiteral("cr_delete_contract"), QStringLiteral("p_id integer, p_state text, p_plate text"),
                  QStringLiteral("integer, text, text"), QStringLiteral("integer"), kDefiner, QStringLiteral(R"(
DECLARE
  v_count integer;
BEGIN
  IF "cr_operator_id"() IS NULL THEN
    IF NOT has_table_privilege(session_user, '"汽车租赁信息"', 'DELETE') THEN
      RAISE EXCEPTION 'permission denied for table 汽车租赁信息' USING ERRCODE = 'insufficient_privilege';
    END IF;
  ELSIF NOT "cr_may"('店长') THEN
    RAISE EXCEPTION '只有店长可以删除合同' USING ERRCODE = 'insufficient_privilege';
  END IF;
  DELETE FROM "汽车租赁信息" WHERE "ID" = p_id AND COALESCE("合同状态", '') = p_state AND COALESCE("车牌ID", '') = p_plate;
  GET DIAGNOSTICS v_count = ROW_COUNT;
  RETURN v_count;
END
)"));

    // An operator limited to one branch (操作员权限.网点ID) writes only his branch's rows: rent-outs
    // from it and returns to it, its bookings, transfers from or to it, its cars. Every operator
    // reads the whole chain (a car rented out at one branch comes back at another).
    r.addFunction(QStringLiteral("cr_may_branch"), QStringLiteral("p_branch integer"), QStringLiteral("integer"),
                  QStringLiteral("boolean"), QStringLiteral("STABLE ") + kDefiner, QStringLiteral(R"(
DECLARE
  v_mine integer;
BEGIN
  v_mine := "cr_operator_branch"();
  RETURN v_mine IS NULL OR p_branch IS NULL OR p_branch = v_mine;
END
)"));
    struct BranchRows
    {
        const char* table;
        const char* alias;
        const char* condition;
    };
    const BranchRows branchRows[] = {
        {"合同条款", "contract_terms", R"("cr_may_branch"("取车网点ID") OR "cr_may_branch"("实际还车网点ID"))"},
        {"预约信息", "reservation", R"("cr_may_branch"("取车网点ID"))"},
        {"调车记录", "transfer", R"("cr_may_branch"("调出网点ID") OR "cr_may_branch"("调入网点ID"))"},
        {"车辆网点", "vehicle_branch", R"("cr_may_branch"("所属网点ID") OR "cr_may_branch"("当前网点ID"))"},
    };
    for (const BranchRows& b : branchRows) {
        const QString table = QString::fromUtf8(b.table);
        const QString alias = QString::fromUtf8(b.alias);
        const QString condition = QString::fromUtf8(b.condition);
        r.addPolicy(QStringLiteral("cr_%1_read_all").arg(alias), table, QStringLiteral("SELECT"),
                    QStringLiteral("true"), QString());
        r.addPolicy(QStringLiteral("cr_%1_own_branch_insert").arg(alias), table, QStringLiteral("INSERT"), QString(),
                    condition);
        r.addPolicy(QStringLiteral("cr_%1_own_branch_update").arg(alias), table, QStringLiteral("UPDATE"),
                    QStringLiteral("true"), condition);
        r.addPolicy(QStringLiteral("cr_%1_delete_all").arg(alias), table, QStringLiteral("DELETE"),
                    QStringLiteral("true"), QString());
    }

    // The log's who, when and where, for an operator's session: his name, the server's clock in
    // the office's time zone and the workstation his sign-in named.
    r.addDefinerTrigger(QStringLiteral("cr_action_log_stamp"), QStringLiteral("BEFORE INSERT"),
                        QStringLiteral("操作日志"), QStringLiteral("  v_id integer;\n  v_ws text;\n"),
                        QStringLiteral(R"(  v_id := "cr_operator_id"();
  IF v_id IS NULL THEN
    RETURN NEW;
  END IF;
  NEW."管理员" := (SELECT a."名称" FROM "管理员信息" a WHERE a."ID" = v_id);
  NEW."时间" := "cr_office_now"();
  SELECT s."工作站" INTO v_ws FROM "登录会话" s WHERE s."进程" = pg_backend_pid() AND s."登录角色" = session_user::text
    ORDER BY s."ID" DESC LIMIT 1;
  NEW."工作站" := COALESCE(v_ws, '(未经登录窗口)');
  RETURN NEW;
)"));
}

} // namespace schemarules
