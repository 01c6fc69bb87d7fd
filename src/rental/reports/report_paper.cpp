#include "rental/reports/report_paper.h"

#include "rental/reports/report_table_model.h"

QString reportTableHtml(const reports::ReportTable& t)
{
    const RecordSet& rs = t.records;
    // The header in <thead>: the layout repeats it at the top of every page the table reaches.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    for (int c = 0; c < rs.fieldCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(rs.field(c).name.toHtmlEscaped());
    html += QStringLiteral("</tr></thead><tbody>");
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const bool total = t.totalRow && r == rs.RecordCount() - 1;
        html += total ? QStringLiteral("<tr style=\"font-weight:bold; background-color:#e8e8e8\">")
                      : QStringLiteral("<tr>");
        for (int c = 0; c < rs.fieldCount(); ++c) {
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(isFigureColumn(t, c) ? QStringLiteral(" align=\"right\"") : QString(),
                             shownCell(t, r, c).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

QString reportPaperHtml(const ReportPaper& paper)
{
    QString html = QStringLiteral("<html><body>");
    if (!paper.office.isEmpty())
        html += QStringLiteral("<h2 align=\"center\">%1</h2>").arg(paper.office.toHtmlEscaped());
    html += QStringLiteral("<h3 align=\"center\">%1 (%2)</h3>")
                .arg(paper.caption.toHtmlEscaped(), paper.period.toHtmlEscaped());
    if (!paper.chartImage.isEmpty())
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"520\"></p>").arg(paper.chartImage);
    if (paper.tables) {
        for (const reports::ReportTable& t : *paper.tables) {
            html += QStringLiteral("<h4>%1</h4>").arg(t.title.toHtmlEscaped());
            html += reportTableHtml(t);
        }
    }
    // The day's cash: what the till must hold, and who counted it.
    if (paper.kind == reports::ReportKind::Daily && paper.tables && paper.tables->size() > 1) {
        const reports::ReportTable& totals = (*paper.tables)[1];
        const int net = totals.records.fieldIndex(QStringLiteral("应点现金"));
        const int last = totals.records.RecordCount() - 1;
        if (net >= 0 && last >= 0) {
            html += QStringLiteral("<p style=\"font-size:large\"><b>应点现金: %1</b></p>")
                        .arg(shownCell(totals, last, net).toHtmlEscaped());
            html += QStringLiteral("<p><br>清点人签字: ____________________&nbsp;&nbsp;&nbsp;&nbsp;"
                                   "复核人签字: ____________________&nbsp;&nbsp;&nbsp;&nbsp;"
                                   "日期: ______________</p>");
        }
    }
    return html + QStringLiteral("</body></html>");
}
