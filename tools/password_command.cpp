// carrental-db password LOCATION NAME: sets an operator's password on a server set up by
// `carrental-db roles`. The password is read as one line from the standard input (never from
// the command line, where other users of the machine would see it); the server is given its
// SCRAM verifier only.
#include "password_command.h"

#include "common/command_line.h"
#include "data/db_error.h"
#include "data/engine.h"
#include "data/operator_roles.h"
#include "data/session.h"

#include <QTextStream>
#include <cstdio>

int runPasswordCommand(const QStringList& args)
{
    const QStringList words = parseCommandLine(args, {}).positional;
    if (words.size() != 2) {
        std::fprintf(stderr, "用法: carrental-db password URI NAME (新密码从标准输入读一行)\n");
        return 2;
    }
    if (!isServerLocation(words[0])) {
        std::fprintf(stderr, "carrental-db: 服务器密码只用于 PostgreSQL 数据库\n");
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        std::fprintf(stderr, "carrental-db: 标准输入没有给出密码\n");
        return 2;
    }
    try {
        clsCurrentDb db(words[0], clsCurrentDb::SchemaCheck::TablesOnly);
        if (!db.isOpen())
            throw DbError(db.openError());
        const RecordSet rs =
            db.OpenRecordset(QStringLiteral("select \"ID\" from \"管理员信息\" where \"名称\"=?"), {words[1]});
        if (rs.RecordCount() != 1)
            throw DbError(QStringLiteral("没有名为 %1 的操作员 (或不止一个)").arg(words[1]));
        setServerPassword(db, static_cast<qint64>(rs.number(0, 0)), password);
    } catch (const DbError& e) {
        std::fprintf(stderr, "carrental-db: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("已设好操作员 %s 的服务器密码\n", qUtf8Printable(words[1]));
    return 0;
}
