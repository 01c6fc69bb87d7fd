// carrental-db roles LOCATION OWNER GATE: the roles of an office's PostgreSQL database: the
// owner, the gate the workstations store, the three groups and the operators' login roles (see
// docs/shared-database.md). Run as a superuser after create.
#include "roles_command.h"

#include "common/command_line.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/server_roles.h"
#include "data/session.h"

#include <QStringList>
#include <cstdio>

int runRolesCommand(const QStringList& args)
{
    const QStringList words = parseCommandLine(args, {}).positional;
    if (words.size() != 3) {
        std::fprintf(stderr, "用法: carrental-db roles URI OWNER GATE\n");
        return 2;
    }
    const QString& location = words[0];
    if (!isServerLocation(location)) {
        std::fprintf(stderr, "carrental-db: 角色只用于 PostgreSQL 数据库; %s 是一个文件\n", qUtf8Printable(location));
        return 2;
    }
    try {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::TablesOnly);
        if (!db.isOpen())
            throw DbError(db.openError());
        setUpServerRoles(db, words[1], words[2]);
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("已在 %s 上设好角色: 所有者 %s, 登录入口 %s\n", qUtf8Printable(location), qUtf8Printable(words[1]),
                qUtf8Printable(words[2]));
    // Whoever has no server password yet cannot sign in: the command that gives one.
    try {
        clsCurrentDb db(location, clsCurrentDb::SchemaCheck::None);
        const RecordSet rs =
            db.OpenRecordset(QStringLiteral("select a.\"名称\" from \"管理员信息\" a join pg_authid r on r.rolname = "
                                            "cr_login_role(a.\"名称\") where r.rolpassword is null order by a.\"ID\""));
        for (int r = 0; r < rs.RecordCount(); ++r)
            std::printf("操作员 %s 还没有服务器密码: carrental-db password %s '%s'\n", qUtf8Printable(rs.text(r, 0)),
                        qUtf8Printable(location), qUtf8Printable(rs.text(r, 0)));
    } catch (const DbError&) {
    }
    return 0;
}
