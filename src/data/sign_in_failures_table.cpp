#include "data/sign_in_failures_table.h"

// "等待到": until when the next attempt of that name is refused, in seconds since 1970 by the
// database's clock, so that every workstation waits alike whatever its own clock says.
QString signInFailuresTableDdl(EngineKind engine)
{
    const QString moment = engine == EngineKind::Postgres ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\n  \"名称\" VARCHAR NOT NULL PRIMARY KEY,\n"
                          "  \"失败次数\" INTEGER NOT NULL DEFAULT 0,\n  \"等待到\" %2 NOT NULL DEFAULT 0\n);\n")
        .arg(QString::fromUtf8(kSignInFailuresTable), moment);
}

QString signInFailuresPerWorkstationScript(EngineKind engine)
{
    const QString table = QString::fromUtf8(kSignInFailuresTable);
    const QString every = QString::fromUtf8(kEveryWorkstation);
    if (engine == EngineKind::Postgres)
        return QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"工作站\" VARCHAR NOT NULL DEFAULT '%2';\n"
                              "ALTER TABLE \"%1\" DROP CONSTRAINT \"%1_pkey\";\n"
                              "ALTER TABLE \"%1\" ADD PRIMARY KEY (\"名称\", \"工作站\");\n")
            .arg(table, every);
    // SQLite changes no key of a table in place: the rows move to a new one.
    return QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1_旧\";\n"
                          "CREATE TABLE \"%1\" (\n  \"名称\" VARCHAR NOT NULL,\n"
                          "  \"工作站\" VARCHAR NOT NULL DEFAULT '%2',\n"
                          "  \"失败次数\" INTEGER NOT NULL DEFAULT 0,\n  \"等待到\" REAL NOT NULL DEFAULT 0,\n"
                          "  PRIMARY KEY (\"名称\", \"工作站\")\n);\n"
                          "INSERT INTO \"%1\" (\"名称\", \"工作站\", \"失败次数\", \"等待到\") "
                          "SELECT \"名称\", '%2', \"失败次数\", \"等待到\" FROM \"%1_旧\";\n"
                          "DROP TABLE \"%1_旧\";\n")
        .arg(table, every);
}
