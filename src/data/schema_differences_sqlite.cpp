// SQLite's objects compared with the description by their stored statements, blanks and
// quoting aside.
#include "data/schema_difference_lines.h"
#include "data/session.h"

#include <QSet>

namespace schemadiff {

namespace {

// A statement with its blanks, its quoting of names and the case of its words outside texts
// made alike: as SQLite keeps it (from its name on), as a dump gives it back, as a hand retyped it.
QString normalised(const QString& sql)
{
    QString out;
    bool blank = false;
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127; };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // One blank between two words, none beside punctuation.
        if (blank && !out.isEmpty() && isWord(out.back()) &&
            (isWord(c) || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`') ||
             c == QLatin1Char('\'')))
            out += QLatin1Char(' ');
        blank = false;
        if (c == QLatin1Char('\'')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i); // a text as it stands ('' inside runs on)
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i + 1, stop - i - 1).toLower();
            i = stop;
            continue;
        }
        out += c.toLower();
    }
    out.replace(QLatin1String("if not exists "), QString());
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

} // namespace

QStringList sqliteDifferences(clsCurrentDb& db, std::vector<SchemaDifference>& foreign)
{
    Catalog catalog;
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select type, name, sql from sqlite_master"));
    QSet<QString> described;
    for (const SchemaObject& o : schemaObjects(EngineKind::Sqlite))
        described.insert(keyOf(o.type, o.name));
    // What the description does not have: a trigger, a view or an index of someone else's.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.text(r, 0);
        const QString name = rs.text(r, 1);
        const SchemaObjectType t = type == QLatin1String("view")    ? SchemaObjectType::View
                                   : type == QLatin1String("index") ? SchemaObjectType::Index
                                                                    : SchemaObjectType::Trigger;
        if ((type != QLatin1String("view") && type != QLatin1String("index") && type != QLatin1String("trigger")) ||
            name.startsWith(QLatin1String("sqlite_autoindex_")) || described.contains(keyOf(t, name)))
            continue;
        SchemaObject o;
        o.type = t;
        o.name = name;
        foreign.push_back({QStringLiteral("多余的%1 \"%2\" (描述中没有)").arg(typeName(t), name), dropStatement(o)});
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.text(r, 0);
        SchemaObjectType t = SchemaObjectType::Table;
        if (type == QLatin1String("view"))
            t = SchemaObjectType::View;
        else if (type == QLatin1String("index"))
            t = SchemaObjectType::Index;
        else if (type == QLatin1String("trigger"))
            t = SchemaObjectType::Trigger;
        catalog.insert(keyOf(t, rs.text(r, 1)), {normalised(rs.text(r, 2))});
    }
    QStringList lines;
    for (const SchemaObject& o : schemaObjects(EngineKind::Sqlite)) {
        const auto found = catalog.constFind(keyOf(o.type, o.name));
        if (found == catalog.constEnd()) {
            lines << missing(o);
        } else if (o.type == SchemaObjectType::Table) {
            compareColumns(db, o, QStringLiteral("select name from pragma_table_info(?)"), lines);
        } else if (found->value(0) != normalised(o.create)) {
            lines << altered(o);
        }
    }
    return lines;
}

} // namespace schemadiff
