#pragma once
// Reads back the first worksheet of a written workbook with openpyxl (the Debian python3 has
// it), as a spreadsheet program would: one list per row, a number as double, a text as
// QString, an empty cell as an invalid QVariant.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QVariantList>
#include <optional>

inline constexpr const char* kPythonWithOpenpyxl = "/usr/bin/python3";

inline bool canReadSheets()
{
    QProcess p;
    p.start(QString::fromLatin1(kPythonWithOpenpyxl), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline std::optional<QList<QVariantList>> readSheet(const QString& path, QString* error = nullptr)
{
    const char* script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[c.value if c.data_type != 'd' else str(c.value) for c in row] for row in sheet.iter_rows()]
json.dump({"sheets": len(book.worksheets), "rows": rows}, sys.stdout, ensure_ascii=False)
)";
    QProcess p;
    p.start(QString::fromLatin1(kPythonWithOpenpyxl), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    QList<QVariantList> rows;
    for (const QJsonValue& row : doc[QStringLiteral("rows")].toArray()) {
        QVariantList cells;
        for (const QJsonValue& cell : row.toArray()) {
            if (cell.isNull())
                cells << QVariant();
            else if (cell.isDouble())
                cells << cell.toDouble();
            else
                cells << cell.toString();
        }
        rows << cells;
    }
    return rows;
}
