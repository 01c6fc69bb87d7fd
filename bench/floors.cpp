#include "floors.h"

#include <QFile>
#include <algorithm>
#include <libpq-fe.h>
#include <numeric>
#include <sqlite3.h>
#include <xlsxwriter.h>

int rawSqliteScan(sqlite3* db, const QString& sql, const QVariantList& textParams)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < textParams.size(); ++i) {
        const QByteArray value = textParams[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(st);
    int rows = 0;
    volatile size_t sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink = sink + static_cast<size_t>(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                sink = sink + static_cast<size_t>(sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                break;
            default:
                sink = sink + reinterpret_cast<size_t>(sqlite3_column_text(st, c)) +
                       static_cast<size_t>(sqlite3_column_bytes(st, c));
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

int rawPostgresScan(PGconn* conn, const QString& sql, const QVariantList& textParams)
{
    QByteArray text;
    int number = 0;
    bool quoted = false;
    for (const char c : sql.toUtf8()) {
        if (c == '\'' || c == '"')
            quoted = !quoted;
        if (c == '?' && !quoted)
            text += '$' + QByteArray::number(++number);
        else
            text += c;
    }
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QVariant& v : textParams)
        values.push_back(v.toString().toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    PGresult* r = PQexecParams(conn, text.constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return -1;
    }
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    volatile size_t sink = 0;
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (!PQgetisnull(r, row, c))
                sink = sink + reinterpret_cast<size_t>(PQgetvalue(r, row, c)) +
                       static_cast<size_t>(PQgetlength(r, row, c));
        }
    }
    PQclear(r);
    return rows;
}

std::vector<int> plainSort(const RecordSet& rs, int column)
{
    std::vector<int> rows(static_cast<size_t>(rs.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    switch (rs.field(column).kind) {
    case FieldKind::Number:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return rs.number(a, column) < rs.number(b, column); });
        break;
    case FieldKind::Date:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return rs.dateKey(a, column) < rs.dateKey(b, column); });
        break;
    default:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return rs.utf8(a, column) < rs.utf8(b, column); });
    }
    return rows;
}

std::vector<int> plainTextFilter(const RecordSet& rs, int column, const std::string& bytes)
{
    std::vector<int> rows;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        if (rs.utf8(row, column).find(bytes) != std::string_view::npos)
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> plainNumberFilter(const RecordSet& rs, int column, double number)
{
    std::vector<int> rows;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        if (rs.number(row, column) == number)
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> plainDateFilter(const RecordSet& rs, int column, qint64 date)
{
    std::vector<int> rows;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        if (rs.dateKey(row, column) == date)
            rows.push_back(row);
    }
    return rows;
}

PreparedCells::PreparedCells(const RecordSet& rs, std::span<const int> rows) : m_columns(rs.fieldCount())
{
    m_cells.reserve(static_cast<size_t>(m_columns) * (rows.size() + 1));
    const auto addText = [&](const QString& value) {
        const QByteArray bytes = value.toUtf8();
        m_cells.push_back({Cell::Text, 0, m_texts.size()});
        m_texts.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        m_texts.push_back('\0');
    };
    for (int c = 0; c < m_columns; ++c)
        addText(rs.field(c).name);
    for (const int row : rows) {
        for (int c = 0; c < m_columns; ++c) {
            if (rs.isNull(row, c))
                m_cells.push_back({Cell::Empty, 0, 0});
            else if (rs.field(c).kind == FieldKind::Number)
                m_cells.push_back({Cell::Number, rs.number(row, c), 0});
            else
                addText(rs.text(row, c));
        }
    }
}

bool PreparedCells::write(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const size_t columns = static_cast<size_t>(m_columns);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        const lxw_row_t r = static_cast<lxw_row_t>(i / columns);
        const lxw_col_t c = static_cast<lxw_col_t>(i % columns);
        if (cell.kind == Cell::Number)
            worksheet_write_number(sheet, r, c, cell.number, nullptr);
        else if (cell.kind == Cell::Text)
            worksheet_write_string(sheet, r, c, m_texts.data() + cell.text, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}
