#include "data/report_indexes.h"

QString reportIndexesScript()
{
    QString script;
    for (const IndexDefinition& index : kReportIndexes)
        script +=
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (\"%3\");\n")
                .arg(QString::fromUtf8(index.name), QString::fromUtf8(index.table), QString::fromUtf8(index.column));
    return script;
}
