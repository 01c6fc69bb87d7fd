// 客户排行: the customers by what their contracts settled in the period brought, with a total.
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/report_layer.h"

#include <algorithm>

namespace reports::layer {

std::vector<ReportTable> customersReport(clsCurrentDb& db, const Dialect& d, const ReportOptions& o)
{
    const Period p = periodOf(o);
    const RecordSet found = db.OpenRecordset(
        QStringLiteral("SELECT r.\"客户ID\", COUNT(*), SUM(%1) FROM \"汽车租赁信息\" r WHERE r.\"合同状态\" = ? "
                       "AND r.\"归还日期\" >= %2 AND r.\"归还日期\" < %2%3 GROUP BY r.\"客户ID\"")
            .arg(d.cents(QStringLiteral("r.\"实际租车费用\"")), d.time(), d.contractHere(QStringLiteral("r"))),
        {status::contractReturned, p.start, p.end});
    struct CustomerSum
    {
        QString customer;
        qint64 contracts = 0, cents = 0;
    };
    std::vector<CustomerSum> sums;
    sums.reserve(static_cast<size_t>(found.RecordCount()));
    for (int r = 0; r < found.RecordCount(); ++r)
        sums.push_back({found.text(r, 0), centsAt(found, r, 1), centsAt(found, r, 2)});
    // Highest first; the order of ties does not depend on the engine's collation.
    std::sort(sums.begin(), sums.end(), [](const CustomerSum& a, const CustomerSum& b) {
        if (a.cents != b.cents)
            return a.cents > b.cents;
        if (a.contracts != b.contracts)
            return a.contracts > b.contracts;
        return a.customer < b.customer;
    });
    TableBuilder table(QStringLiteral("客户排行"));
    const int rank = table.text("名次");
    const int customer = table.text("客户");
    const int count = table.number("合同数");
    const int revenue = table.money("营业额");
    table.records().reserve(static_cast<int>(sums.size()) + 1);
    CustomerSum total;
    for (size_t i = 0; i < sums.size(); ++i) {
        table.putText(rank, QString::number(i + 1));
        table.putText(customer, sums[i].customer);
        table.putNumber(count, static_cast<double>(sums[i].contracts));
        table.putCents(revenue, sums[i].cents);
        table.endRow();
        total.contracts += sums[i].contracts;
        total.cents += sums[i].cents;
    }
    table.putText(rank, QString());
    table.putText(customer, column::total);
    table.putNumber(count, static_cast<double>(total.contracts));
    table.putCents(revenue, total.cents);
    table.endRow();
    table.markTotal();
    std::vector<ReportTable> tables;
    tables.push_back(table.take());
    return tables;
}

} // namespace reports::layer
