// The papers' layout: the shared frame, the tables of label and value pairs, and the agreement's
// and the receipt's bodies, from what the loading read.
#include "rental/core/paper_documents.h"

#include "common/amounts.h"
#include "common/utilities.h"

#include <QStringList>

namespace rental {

namespace {

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

QString dayText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("未登记");
}

QString km(const std::optional<double>& v)
{
    return v ? plainNumber(*v) + QStringLiteral(" km") : QString();
}

QString eighths(const std::optional<int>& v)
{
    return v ? QStringLiteral("%1/8").arg(*v) : QString();
}

struct Item
{
    QString label;
    QString value;
    bool amount = false; // right-aligned
};
QString pairs(const QList<Item>& items, const QString& closing = QString());

QString when(const QDateTime& t);

// The licence, the car's papers and its mileage and fuel, when any of them is recorded.
QString fitnessTable(const ContractParty& c, bool returned)
{
    const ContractCondition& k = c.condition;
    const bool recorded = !c.licenceNumber.isEmpty() || c.licenceExpiry.isValid() || c.insuranceExpiry.isValid() ||
                          c.inspectionExpiry.isValid() || k.any();
    if (!recorded)
        return QString();
    QList<Item> items{{QStringLiteral("驾驶证号"), c.licenceNumber},
                      {QStringLiteral("驾驶证到期"), dayText(c.licenceExpiry)},
                      {QStringLiteral("保险到期"), dayText(c.insuranceExpiry)},
                      {QStringLiteral("年检到期"), dayText(c.inspectionExpiry)},
                      {QStringLiteral("出车里程"), km(k.mileageOut)},
                      {QStringLiteral("出车油量"), eighths(k.fuelOut)}};
    if (returned) {
        items.append({QStringLiteral("还车里程"), km(k.mileageIn)});
        items.append({QStringLiteral("还车油量"), eighths(k.fuelIn)});
        items.append({QStringLiteral("行驶里程"), km(k.distance())});
    }
    QString note;
    if (c.papersOf.isValid())
        note = QStringLiteral("<p class=\"meta\">注: %1时未保存驾驶证和车辆证件, 以下为 %2 的当前资料。</p>")
                   .arg(returned ? QStringLiteral("结算") : QStringLiteral("签订"), esc(when(c.papersOf)));
    return QStringLiteral("<h2>驾驶证与车况</h2>") + note + pairs(items);
}

QString when(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

QString money(double v)
{
    return plainNumber(v) + QStringLiteral(" 元");
}

// The shared frame: the office at the head, the title, the body, the terms one paragraph a
// line (so the printing keeps the signatures with the last of them), the signatures and their
// dates at the foot.
QString page(const PaperHead& head, const QString& title, const QString& madeLabel, const QString& body,
             const QString& terms)
{
    const OfficeDetails& office = head.office;
    QString h = QStringLiteral("<html><head><style>"
                               "body { font-size: 10pt; }"
                               "h1 { font-size: 18pt; text-align: center; margin: 4px; }"
                               "h2 { font-size: 11pt; margin-top: 10px; margin-bottom: 2px; }"
                               "p.office { text-align: center; margin: 0px; }"
                               "p.meta { text-align: right; margin: 2px; }"
                               "p.term { margin: 1px; }"
                               "td { padding: 3px; }"
                               "td.k { background-color: #eeeeee; }"
                               "</style></head><body>");
    // An office that has not entered its details yet prints none, rather than empty labels.
    if (!office.name.isEmpty())
        h += QStringLiteral("<p class=\"office\"><b>%1</b></p>").arg(esc(office.name));
    QStringList reach;
    if (!office.address.isEmpty())
        reach << QStringLiteral("地址: ") + esc(office.address);
    if (!office.phone.isEmpty())
        reach << QStringLiteral("电话: ") + esc(office.phone);
    if (!reach.isEmpty())
        h += QStringLiteral("<p class=\"office\">%1</p>").arg(reach.join(QStringLiteral(" &nbsp; ")));
    h += QStringLiteral("<h1>%1</h1>").arg(esc(title));
    QString meta = QStringLiteral("合同编号: %1").arg(esc(head.contract.number));
    if (head.madeAt.isValid())
        meta += QStringLiteral(" &nbsp; %1: %2")
                    .arg(madeLabel, esc(head.madeAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    meta += QStringLiteral(" &nbsp; 经办人: %1").arg(esc(head.clerk));
    h += QStringLiteral("<p class=\"meta\">%1</p>").arg(meta);
    if (head.reprintedAt.isValid())
        h += QStringLiteral("<p class=\"meta\"><b>补打</b> &nbsp; 补打时间: %1</p>")
                 .arg(esc(head.reprintedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    if (head.todaysDetails)
        h += QStringLiteral("<p class=\"meta\">注: 本合同签订时未保存车辆、客户和公司资料, "
                            "以下资料为 %1 的当前资料。</p>")
                 .arg(esc(when(head.detailsOf)));
    h += body;
    const QStringList lines = terms.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        h += QStringLiteral("<h2>合同条款</h2>");
        for (const QString& line : lines)
            h += QStringLiteral("<p class=\"term\">%1</p>").arg(esc(line));
    }
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" style=\"margin-top: 18px;\"><tr>"
                        "<td width=\"50%\">客户签字: ____________________</td>"
                        "<td width=\"50%\">经办人签字: ____________________</td></tr>"
                        "<tr><td>日期: ____________________</td><td>日期: ____________________</td></tr></table>");
    h += QStringLiteral("</body></html>");
    return h;
}

// A table of label and value pairs, two pairs to a row; a closing line across the whole width
// when one is given (it then never parts from its table).
QString pairs(const QList<Item>& items, const QString& closing)
{
    QString t = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                               "style=\"border-collapse: collapse; border-color: #888888;\">");
    for (int i = 0; i < items.size(); i += 2) {
        t += QStringLiteral("<tr>");
        for (int j = i; j < i + 2; ++j) {
            if (j < items.size())
                t += QStringLiteral("<td class=\"k\" width=\"24%\">%1</td><td width=\"26%\"%3>%2</td>")
                         .arg(esc(items[j].label), esc(items[j].value),
                              items[j].amount ? QStringLiteral(" align=\"right\"") : QString());
            else
                t += QStringLiteral("<td class=\"k\"></td><td></td>");
        }
        t += QStringLiteral("</tr>");
    }
    if (!closing.isEmpty())
        t += QStringLiteral("<tr><td colspan=\"4\">%1</td></tr>").arg(closing);
    return t + QStringLiteral("</table>");
}

QString partyTables(const ContractParty& c)
{
    QString b = QStringLiteral("<h2>承租人</h2>");
    b += pairs({{QStringLiteral("姓名"), c.customerName},
                {QStringLiteral("身份证号"), c.idCard},
                {QStringLiteral("电话"), c.phone},
                {QStringLiteral("会员类型"), c.memberType},
                {QStringLiteral("地址"), c.address}});
    b += QStringLiteral("<h2>车辆</h2>");
    b += pairs({{QStringLiteral("车牌号码"), c.plate},
                {QStringLiteral("车辆名称"), c.vehicleName},
                {QStringLiteral("车辆类型"), c.vehicleType},
                {QStringLiteral("车辆颜色"), c.colour}});
    return b;
}

QString workingLine(const RentWorking& w, const QString& kept = QString())
{
    const QString text = kept.isEmpty() ? rentWorkingText(w) : kept;
    return text.isEmpty() ? QString() : QStringLiteral("计算方法: ") + esc(text);
}

} // namespace

QString settlementWord(double actualFee, double received)
{
    const int order = compareAmounts(actualFee, received);
    if (order < 0)
        return QStringLiteral("找零 ") + money(received - actualFee);
    if (order > 0)
        return QStringLiteral("补齐差价 ") + money(actualFee - received);
    return QStringLiteral("和实际租金相等");
}

QString rentWorkingText(const RentWorking& w)
{
    QString units;
    switch (w.mode) {
    case RentalMode::Daily:
        units = QStringLiteral("%1 %2 天 (周末 %3 天 × %4, 其余 %5 天 × %6)")
                    .arg(w.modeText)
                    .arg(w.units)
                    .arg(w.weekendDays)
                    .arg(money(w.weekendRate))
                    .arg(w.units - w.weekendDays)
                    .arg(money(w.unitRate));
        break;
    case RentalMode::Weekly:
        units = QStringLiteral("%1 %2 周 × %3").arg(w.modeText).arg(w.units).arg(money(w.unitRate));
        break;
    case RentalMode::Monthly:
        units = QStringLiteral("%1 %2 月 × %3").arg(w.modeText).arg(w.units).arg(money(w.unitRate));
        break;
    case RentalMode::Unknown:
        return QString();
    }
    return units + QStringLiteral(", 原金额 %1 × 打折率 %2 = %3")
                       .arg(money(w.undiscounted), plainNumber(w.discountRate), money(w.rent));
}

QString agreementHtml(const AgreementPaper& a)
{
    const ContractParty& c = a.contract;
    QString b = partyTables(c);
    b += QStringLiteral("<h2>租期与费用</h2>");
    if (a.datesAsStored)
        b += QStringLiteral("<p class=\"meta\">注: 本合同签订时未保存租期和计算方法, 以下为合同现在记录的租期。</p>");
    b += pairs({{QStringLiteral("租赁模式"), c.mode},
                {QStringLiteral("证件是否齐全"), c.papers},
                {QStringLiteral("租车时间"), when(c.start)},
                {QStringLiteral("还车时间"), when(c.plannedReturn)},
                {QStringLiteral("日租金"), money(a.dailyRate), true},
                {QStringLiteral("周末租金"), money(a.weekendRate), true},
                {QStringLiteral("周租金"), money(a.weeklyRate), true},
                {QStringLiteral("月租金"), money(a.monthlyRate), true},
                {QStringLiteral("超时费用"), money(a.overtimeRate) + QStringLiteral("/小时"), true},
                {QStringLiteral("打折率"), plainNumber(a.discountRate), true},
                {QStringLiteral("车辆押金"), money(a.deposit), true},
                {QStringLiteral("租车费用"), money(a.rent), true},
                {QStringLiteral("实收押金费用"), money(a.received), true}},
               workingLine(a.working, a.keptWorking));
    if (a.chain())
        b += pairs({{QStringLiteral("取车网点"), a.pickupBranch},
                    {QStringLiteral("约定还车网点"), a.agreedReturnBranch},
                    {QStringLiteral("异地还车费"), money(a.oneWayFee), true}},
                   QStringLiteral("在约定以外的网点还车, 按还车时的异地还车费收取。"));
    b += fitnessTable(c, false);
    return page(a, agreementTitle, QStringLiteral("签订时间"), b, a.office.terms);
}

QString receiptHtml(const ReceiptPaper& r)
{
    const ContractParty& c = r.contract;
    QString b = partyTables(c);
    b += QStringLiteral("<h2>实际租期</h2>");
    b += pairs({{QStringLiteral("租赁模式"), c.mode},
                {QStringLiteral("租车时间"), when(c.start)},
                {QStringLiteral("还车时间"), when(c.plannedReturn)},
                {QStringLiteral("归还日期"), when(r.returnDate)}},
               workingLine(r.working));
    if (r.chain())
        b += pairs(
            {{QStringLiteral("取车网点"), r.pickupBranch},
             {QStringLiteral("约定还车网点"), r.agreedReturnBranch},
             {QStringLiteral("实际还车网点"), r.actualReturnBranch}},
            r.actualReturnBranch == r.agreedReturnBranch
                ? QString()
                : esc(QStringLiteral("在约定网点 %1 以外的 %2 还车").arg(r.agreedReturnBranch, r.actualReturnBranch)));
    b += fitnessTable(c, true);
    b += QStringLiteral("<h2>结算</h2>");
    QList<Item> charges = {{QStringLiteral("租车费用(按实际租期)"), money(r.rent), true},
                           {QStringLiteral("加油费"), money(r.fuel), true},
                           {QStringLiteral("罚单"), money(r.fine), true},
                           {QStringLiteral("维修费用"), money(r.repair), true},
                           {QStringLiteral("其它费用"), money(r.other), true},
                           {QStringLiteral("超时时间"), plainNumber(r.overtimeHours) + QStringLiteral(" 小时"), true},
                           {QStringLiteral("超时费率"), money(r.overtimeRate) + QStringLiteral("/小时"), true},
                           {QStringLiteral("超时费用合计"), money(r.overtimeFee), true}};
    if (r.chain())
        charges << Item{QStringLiteral("异地还车费"), money(r.oneWayFee), true};
    charges << Item{QStringLiteral("实际租车费用"), money(r.actualFee), true}
            << Item{QStringLiteral("实收押金费用"), money(r.received), true};
    b += pairs(charges, QStringLiteral("<b>结算: %1</b>").arg(esc(settlementWord(r.actualFee, r.received))));
    if (!r.note.isEmpty())
        b += QStringLiteral("<p>备注: %1</p>").arg(esc(r.note));
    return page(r, receiptTitle, QStringLiteral("结算时间"), b, QString());
}

} // namespace rental
