// The server's sign-in (PostgreSQL). The workstation connects as the gate role, which may only
// call cr_sign_in_begin and cr_sign_in_refused; the password is checked by the server itself
// (SCRAM-SHA-256) when the workstation then connects as the operator's own login role. The
// throttle is the program's as before, kept here: failures counted per typed name and
// workstation and per name over every workstation, the wait checked and the attempt counted in
// one step (under the writers' lock) before any password is looked at. The login role's
// password is valid only for a few seconds after a counted attempt: outside them the server
// checks no password of it at all, so guesses sent straight to the server wait like any other.
// A name that names no operator gets a login role name all the same (one that does not exist),
// so neither the answer nor the time taken says which names exist.
#include "data/schema_rule_kit.h"

namespace schemarules {

namespace {
QString stable()
{
    return QStringLiteral("STABLE ") + kDefiner;
}

// The typed name and workstation as the count keeps them (as the program did before).
const QString kCountedNames = QStringLiteral(R"(  v_ws := left(COALESCE(p_workstation, ''), 64);
  IF v_ws = '' OR v_ws = '*' THEN
    v_ws := '(无名)';
  END IF;
  SELECT count(*) INTO v_count FROM "管理员信息" WHERE "名称" = p_name;
  v_counted := CASE WHEN v_count > 0 THEN left(p_name, 64) ELSE left(COALESCE(p_unknown, ''), 64) END;
)");
} // namespace

void addSignInFunctions(PostgresRules& r)
{
    // The office's roles are named after the database's owner: "<owner>_店员" and the like.
    r.addFunction(QStringLiteral("cr_office_role"), QStringLiteral("p_suffix text"), QStringLiteral("text"),
                  QStringLiteral("text"), stable(), QStringLiteral(R"(
BEGIN
  RETURN (SELECT pg_get_userbyid(d.datdba) FROM pg_database d WHERE d.datname = current_database()) || '_' || p_suffix;
END
)"));
    // An operator's login role: from a hash of his name, so that no typed text ever becomes (a
    // part of) a role's name, and a name that names nobody gets a name all the same.
    r.addFunction(QStringLiteral("cr_login_role"), QStringLiteral("p_name text"), QStringLiteral("text"),
                  QStringLiteral("text"), stable(), QStringLiteral(R"(
BEGIN
  RETURN "cr_office_role"(left(encode(sha256(convert_to(COALESCE(p_name, ''), 'UTF8')), 'hex'), 24));
END
)"));
    // The operator this connection signed in as; null for any other session (the owner, a
    // superuser, the gate).
    r.addFunction(QStringLiteral("cr_operator_id"), QString(), QString(), QStringLiteral("integer"), stable(),
                  QStringLiteral(R"(
DECLARE
  v_id integer;
BEGIN
  IF session_user::text NOT LIKE "cr_office_role"('%') THEN
    RETURN NULL;
  END IF;
  SELECT a."ID" INTO v_id FROM "管理员信息" a WHERE "cr_login_role"(a."名称") = session_user::text ORDER BY a."ID" LIMIT 1;
  RETURN v_id;
END
)"));
    r.addFunction(QStringLiteral("cr_operator_role"), QString(), QString(), QStringLiteral("text"), stable(),
                  QStringLiteral(R"(
BEGIN
  RETURN (SELECT p."角色" FROM "操作员权限" p WHERE p."管理员ID" = "cr_operator_id"());
END
)"));
    r.addFunction(QStringLiteral("cr_operator_branch"), QString(), QString(), QStringLiteral("integer"), stable(),
                  QStringLiteral(R"(
BEGIN
  RETURN (SELECT p."网点ID" FROM "操作员权限" p WHERE p."管理员ID" = "cr_operator_id"());
END
)"));
    // Whether the session may do what the role p_role may: an operator by his role (老板 above
    // 店长 above 店员), any other session only as the owner or a superuser.
    r.addFunction(QStringLiteral("cr_may"), QStringLiteral("p_role text"), QStringLiteral("text"),
                  QStringLiteral("boolean"), stable(), QStringLiteral(R"(
DECLARE
  v_rank integer;
BEGIN
  IF "cr_operator_id"() IS NULL THEN
    RETURN pg_has_role(session_user, (SELECT d.datdba FROM pg_database d WHERE d.datname = current_database()), 'MEMBER');
  END IF;
  v_rank := array_position(ARRAY['店员', '店长', '老板'], "cr_operator_role"());
  RETURN v_rank IS NOT NULL AND v_rank >= array_position(ARRAY['店员', '店长', '老板'], p_role);
END
)"));
    // The server's clock in the office's time zone: the one the database is set to (by
    // `carrental-db roles`), which no client's own setting changes.
    r.addFunction(QStringLiteral("cr_office_now"), QString(), QString(),
                  QStringLiteral("timestamp(0) without time zone"), kDefiner, QStringLiteral(R"(
DECLARE
  v_zone text;
BEGIN
  SELECT substr(c, 10) INTO v_zone FROM pg_db_role_setting s, unnest(s.setconfig) c
    WHERE s.setrole = 0 AND s.setdatabase = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
      AND lower(c) LIKE 'timezone=%' LIMIT 1;
  RETURN date_trunc('second', clock_timestamp() AT TIME ZONE COALESCE(v_zone, current_setting('TimeZone')));
END
)"));
    // The wait after this many failures in a row: none for two, then 1 s doubling to 30 s.
    r.addFunction(QStringLiteral("cr_sign_in_wait"), QStringLiteral("p_failures integer"), QStringLiteral("integer"),
                  QStringLiteral("integer"), QStringLiteral("IMMUTABLE SET search_path = public, pg_temp"),
                  QStringLiteral(R"(
BEGIN
  IF p_failures <= 2 THEN
    RETURN 0;
  END IF;
  IF p_failures - 3 >= 5 THEN
    RETURN 30;
  END IF;
  RETURN least(30, 1 << (p_failures - 3));
END
)"));
    // One attempt, before the password: the waits in force for the name here and everywhere;
    // when none holds, the attempt is counted as a failure at once (the sign-in takes it back)
    // and the operator's login role may be signed in with for ten seconds. p_unknown: how the
    // workstation counts the typed text should it name nobody (its keyed hash).
    r.addFunction(QStringLiteral("cr_sign_in_begin"), QStringLiteral("p_name text, p_unknown text, p_workstation text"),
                  QStringLiteral("text, text, text"),
                  QStringLiteral("TABLE(o_wait integer, o_waiting boolean, o_role text)"), kDefiner, QStringLiteral(R"(
DECLARE
  v_count integer;
  v_counted text;
  v_ws text;
  v_now double precision;
  v_until double precision := 0;
  v_here integer := 0;
  v_every integer := 0;
  v_found boolean := false;
  v_t double precision;
  v_here_wait integer;
  v_every_wait integer;
  v_role text;
  f record;
BEGIN
  PERFORM pg_advisory_xact_lock(7160338113);
)") + kCountedNames + QStringLiteral(R"(  v_now := extract(epoch FROM clock_timestamp());
  FOR f IN SELECT l."工作站" AS ws, l."失败次数" AS n, l."等待到" AS t FROM "登录失败" l
      WHERE l."名称" = v_counted AND l."工作站" IN (v_ws, '*') LOOP
    v_found := true;
    v_t := f.t;
    -- No wait is longer than the longest: one set later (a clock set back, a value written by
    -- hand) is cut to it, so that it ends.
    IF v_t > v_now + 30 THEN
      v_t := v_now + 30;
      UPDATE "登录失败" SET "等待到" = v_t WHERE "名称" = v_counted AND "工作站" = f.ws;
    END IF;
    IF f.ws = v_ws THEN
      v_here := least(greatest(COALESCE(f.n, 0), 0), 1000000);
    ELSE
      v_every := least(greatest(COALESCE(f.n, 0), 0), 1000000);
    END IF;
    v_until := greatest(v_until, v_t);
  END LOOP;
  IF v_found AND v_until > v_now THEN
    o_wait := least(30, greatest(1, ceil(v_until - v_now)::integer));
    o_waiting := true;
    o_role := NULL;
    RETURN NEXT;
    RETURN;
  END IF;
  v_here := v_here + 1;
  v_every := v_every + 1;
  v_here_wait := "cr_sign_in_wait"(v_here);
  v_every_wait := least(3, "cr_sign_in_wait"(v_every));
  INSERT INTO "登录失败" ("名称", "工作站", "失败次数", "等待到")
    VALUES (v_counted, v_ws, v_here, v_now + v_here_wait), (v_counted, '*', v_every, v_now + v_every_wait)
    ON CONFLICT ("名称", "工作站") DO UPDATE SET "失败次数" = excluded."失败次数", "等待到" = excluded."等待到";
  v_role := "cr_login_role"(p_name);
  IF v_count = 1 AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role) THEN
    EXECUTE format('ALTER ROLE %I VALID UNTIL %L', v_role,
                   to_char((clock_timestamp() + interval '10 seconds') AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.US') || '+00');
  END IF;
  DELETE FROM "登录会话" WHERE ("进程" IS NULL AND "有效到" < v_now - 60)
    OR ("进程" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = "进程"));
  INSERT INTO "登录会话" ("登录角色", "名称", "工作站", "有效到") VALUES (v_role, v_counted, v_ws, v_now + 10);
  o_wait := greatest(v_here_wait, v_every_wait);
  o_waiting := false;
  o_role := v_role;
  RETURN NEXT;
END
)"));
    // The password was refused: the attempt's row in the log, for an attempt that was counted.
    r.addFunction(
        QStringLiteral("cr_sign_in_refused"), QStringLiteral("p_name text, p_unknown text, p_workstation text"),
        QStringLiteral("text, text, text"), QStringLiteral("void"), kDefiner,
        QStringLiteral(R"(
DECLARE
  v_count integer;
  v_counted text;
  v_ws text;
  v_session integer;
  v_id integer;
BEGIN
)") + kCountedNames +
            QStringLiteral(
                R"(  SELECT s."ID" INTO v_session FROM "登录会话" s WHERE s."名称" = v_counted AND s."工作站" = v_ws
    AND s."进程" IS NULL AND s."有效到" >= extract(epoch FROM clock_timestamp()) - 60 ORDER BY s."ID" LIMIT 1 FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  DELETE FROM "登录会话" WHERE "ID" = v_session;
  IF v_count = 1 THEN
    SELECT a."ID" INTO v_id FROM "管理员信息" a WHERE a."名称" = p_name;
  END IF;
  INSERT INTO "操作日志" ("时间", "管理员", "工作站", "表名", "记录ID", "操作", "修改内容")
    VALUES ("cr_office_now"(), v_counted, v_ws, '管理员信息', v_id, '登录失败', '');
END
)"));
    // The operator's own connection completes the sign-in: the workstation is kept for this
    // connection (the log names it), the counts are cleared; p_log: the sign-in's row in the log
    // (not for the extra connections a signed-in workstation opens to read).
    r.addFunction(QStringLiteral("cr_signed_in"), QStringLiteral("p_log boolean"), QStringLiteral("boolean"),
                  QStringLiteral("text"), kDefiner, QStringLiteral(R"(
DECLARE
  v_id integer;
  s record;
BEGIN
  v_id := "cr_operator_id"();
  IF v_id IS NULL THEN
    RAISE EXCEPTION '本连接不是操作员的登录连接' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT * INTO s FROM "登录会话" l WHERE l."登录角色" = session_user::text AND l."进程" IS NULL
    AND l."有效到" >= extract(epoch FROM clock_timestamp()) ORDER BY l."ID" LIMIT 1 FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION '这次登录没有经过登录检查, 请重新登录' USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- A connection number the server gave before belongs to a connection that has ended.
  DELETE FROM "登录会话" WHERE "进程" = pg_backend_pid();
  UPDATE "登录会话" SET "进程" = pg_backend_pid() WHERE "ID" = s."ID";
  DELETE FROM "登录失败" WHERE "名称" = s."名称" AND "工作站" IN (s."工作站", '*');
  IF p_log THEN
    INSERT INTO "操作日志" ("表名", "记录ID", "操作", "修改内容") VALUES ('管理员信息', v_id, '登录成功', '');
  END IF;
  RETURN "cr_operator_role"();
END
)"));
}

} // namespace schemarules
