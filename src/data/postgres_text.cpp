#include "data/postgres_text.h"

#include "data/field_kinds.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <charconv>

namespace pg {

namespace {

FieldKind kindOf(Oid type, Oid table)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldKind::Number;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldKind::Date;
    case kText:
        // A column declared TEXT is long text; a computed text (a || b) is an ordinary text.
        return table != InvalidOid ? FieldKind::Other : FieldKind::Text;
    case kBool:
        return FieldKind::Other;
    default:
        return FieldKind::Text;
    }
}

} // namespace

QByteArray numberedPlaceholders(const QByteArray& sql, int* count)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    *count = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // E'...' allows backslash escapes; elsewhere a doubled quote is two quoted runs.
            const bool escapes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e');
            out += c;
            for (++i; i < n; ++i) {
                out += sql[i];
                if (escapes && sql[i] == '\\' && i + 1 < n) {
                    out += sql[++i];
                    continue;
                }
                if (sql[i] == c)
                    break;
            }
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            for (; i < n && sql[i] != '\n'; ++i)
                out += sql[i];
            if (i < n)
                out += sql[i];
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(++*count);
        } else {
            out += c;
        }
    }
    return out;
}

bool isDateText(const QByteArray& t)
{
    if (t.size() != 10 && t.size() != 19)
        return false;
    qint64 key = 0;
    if (!RecordSet::parseDateKey(std::string_view(t.constData(), static_cast<size_t>(t.size())), &key))
        return false;
    return QDate::fromString(QString::fromLatin1(t.left(10)), QStringLiteral("yyyy-MM-dd")).isValid();
}

QByteArray parameterText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(storableNumber(v.toDouble()), 'g', QLocale::FloatingPointShortest);
    default:
        return storableText(v).toUtf8();
    }
}

void describeColumns(const PGresult* r, RecordSet* rs)
{
    for (int c = 0; c < PQnfields(r); ++c)
        rs->addField(QString::fromUtf8(PQfname(r, c)), kindOf(PQftype(r, c), PQftable(r, c)));
}

void appendRows(const PGresult* r, RecordSet* rs)
{
    const int columns = PQnfields(r);
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c)) {
                rs->appendNull(c);
                continue;
            }
            const char* text = PQgetvalue(r, row, c);
            const size_t size = static_cast<size_t>(PQgetlength(r, row, c));
            switch (rs->field(c).kind) {
            case FieldKind::Number: {
                double value = 0;
                std::from_chars(text, text + size, value);
                rs->appendNumber(c, value);
                break;
            }
            case FieldKind::Date: {
                // "yyyy-MM-dd hh:mm:ss", perhaps with fractions or a zone after it.
                qint64 key = 0;
                if (RecordSet::parseDateKey(std::string_view(text, std::min<size_t>(size, 19)), &key))
                    rs->appendDate(c, key);
                else
                    rs->appendNull(c);
                break;
            }
            default:
                rs->appendText(c, text, size);
            }
        }
        rs->endRow();
    }
}

} // namespace pg
