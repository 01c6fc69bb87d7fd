#include "rental/reports/report_workbook.h"

#include "rental/reports/report_table_model.h"

#include <QFile>
#include <cmath>
#include <xlsxwriter.h>

namespace {

class Sheet
{
public:
    Sheet(lxw_workbook* book, lxw_worksheet* sheet) : m_sheet(sheet)
    {
        m_title = workbook_add_format(book);
        format_set_bold(m_title);
        format_set_font_size(m_title, 14);
        m_header = workbook_add_format(book);
        format_set_bold(m_header);
        format_set_bottom(m_header, LXW_BORDER_THIN);
        m_money = workbook_add_format(book);
        format_set_num_format(m_money, "0.00\" 元\"");
        m_totalMoney = workbook_add_format(book);
        format_set_num_format(m_totalMoney, "0.00\" 元\"");
        format_set_bold(m_totalMoney);
        m_total = workbook_add_format(book);
        format_set_bold(m_total);
        m_right = workbook_add_format(book);
        format_set_align(m_right, LXW_ALIGN_RIGHT);
        m_totalRight = workbook_add_format(book);
        format_set_align(m_totalRight, LXW_ALIGN_RIGHT);
        format_set_bold(m_totalRight);
    }

    void text(lxw_row_t r, lxw_col_t c, const QString& value, lxw_format* f = nullptr)
    {
        if (m_failure != LXW_NO_ERROR || value.isEmpty())
            return;
        m_failure = worksheet_write_string(m_sheet, r, c, value.toUtf8().constData(), f);
    }
    void number(lxw_row_t r, lxw_col_t c, double value, lxw_format* f)
    {
        if (m_failure == LXW_NO_ERROR && std::isfinite(value))
            m_failure = worksheet_write_number(m_sheet, r, c, value, f);
    }

    // The table's title, header and rows from row r on; returns the row after it.
    lxw_row_t table(lxw_row_t r, const reports::ReportTable& t, bool headerRepeats)
    {
        const RecordSet& rs = t.records;
        text(r++, 0, t.title, m_header);
        if (headerRepeats && m_failure == LXW_NO_ERROR)
            m_failure = worksheet_repeat_rows(m_sheet, r, r);
        for (int c = 0; c < rs.fieldCount(); ++c)
            text(r, static_cast<lxw_col_t>(c), rs.field(c).name, m_header);
        ++r;
        for (int row = 0; row < rs.RecordCount(); ++row, ++r) {
            const bool total = t.totalRow && row == rs.RecordCount() - 1;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const lxw_col_t col = static_cast<lxw_col_t>(c);
                if (rs.isNull(row, c))
                    continue;
                if (t.isMoney(c))
                    number(r, col, std::round(rs.number(row, c) * 100.0) / 100.0, total ? m_totalMoney : m_money);
                else if (rs.field(c).kind == FieldKind::Number)
                    number(r, col, rs.number(row, c), total ? m_total : nullptr);
                else
                    text(r, col, t.cellText(row, c),
                         isFigureColumn(t, c) ? (total ? m_totalRight : m_right) : (total ? m_total : nullptr));
            }
        }
        return r + 1;
    }

    lxw_format* m_title;
    lxw_error m_failure = LXW_NO_ERROR;

private:
    lxw_worksheet* m_sheet;
    lxw_format *m_header, *m_money, *m_totalMoney, *m_total, *m_right, *m_totalRight;
};

} // namespace

bool writeReportWorkbook(const ReportBook& book, const QString& path, QString* error)
{
    const QString partial = path + QStringLiteral(".part");
    lxw_workbook* workbook = workbook_new(QFile::encodeName(partial).constData());
    lxw_worksheet* worksheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
    if (!worksheet) {
        if (workbook)
            workbook_close(workbook);
        QFile::remove(partial);
        *error = QStringLiteral("无法建立电子表格");
        return false;
    }
    Sheet sheet(workbook, worksheet);
    worksheet_set_column(worksheet, 0, 12, 16, nullptr);
    lxw_row_t r = 0;
    const QString title = book.office.isEmpty() ? book.caption : book.office + QStringLiteral("  ") + book.caption;
    sheet.text(r++, 0, title, sheet.m_title);
    sheet.text(r++, 0, book.period);
    ++r;
    if (book.tables) {
        for (size_t i = 0; i < book.tables->size(); ++i)
            r = sheet.table(r, (*book.tables)[i], i == 0);
    }
    lxw_error failure = sheet.m_failure;
    const lxw_error closed = workbook_close(workbook);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(partial);
        *error = QString::fromUtf8(lxw_strerror(failure));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}
