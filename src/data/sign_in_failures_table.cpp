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
