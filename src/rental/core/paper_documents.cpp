#include "rental/core/paper_documents.h"

#include "common/utilities.h"
#include "data/session.h"
#include "rental/core/amounts.h"
#include "rental/core/fitness.h"

#include <QRegularExpression>
#include <QStringList>

namespace rental {

namespace {

struct Row
{
    RecordSet rs;
    bool found() const { return rs.RecordCount() > 0; }
    QString text(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 ? QString() : rs.text(0, at).trimmed();
    }
    double number(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 || rs.isNull(0, at) ? 0.0 : rs.number(0, at);
    }
    QDateTime date(const char* column) const
    {
        const int at = rs.fieldIndex(QString::fromUtf8(column));
        return !found() || at < 0 || rs.isNull(0, at) ? QDateTime() : rs.dateTime(0, at);
    }
};

Row contractRow(clsCurrentDb& db, qint64 id)
{
    return {db.OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"ID\"=?"), {id})};
}

Row vehicleRow(clsCurrentDb& db, const QString& plate)
{
    return {db.OpenRecordset(QStringLiteral("select * from \"车辆信息\" where \"车牌号码\"=? order by \"ID\" limit 1"),
                             {plate})};
}

// A contract names its customer by "name card-number #key".
Row customerRow(clsCurrentDb& db, const QString& customerText)
{
    static const QRegularExpression key(QStringLiteral("#(\\d+)\\s*$"));
    const QRegularExpressionMatch m = key.match(customerText);
    if (!m.hasMatch())
        return {};
    return {
        db.OpenRecordset(QStringLiteral("select * from \"客户信息\" where \"ID\"=?"), {m.captured(1).toLongLong()})};
}

ContractParty partyOf(clsCurrentDb& db, const Row& contract, Row* vehicleOut)
{
    ContractParty p;
    p.number = contract.text("合同编号");
    p.plate = contract.text("车牌ID");
    p.mode = contract.text("租赁模式");
    p.papers = contract.text("证件是否齐全");
    p.start = contract.date("租车时间");
    p.plannedReturn = contract.date("还车时间");
    const QString customer = contract.text("客户ID");
    const Row customerFound = customerRow(db, customer);
    if (customerFound.found()) {
        p.customerName = customerFound.text("客户名称");
        p.idCard = customerFound.text("身份证号");
        p.phone = customerFound.text("电话");
        p.memberType = customerFound.text("会员类型");
    } else {
        p.customerName = customer; // a customer since removed: the name as the contract holds it
    }
    *vehicleOut = vehicleRow(db, p.plate);
    p.vehicleName = vehicleOut->text("车辆名称");
    p.vehicleType = vehicleOut->text("车辆类型");
    p.colour = vehicleOut->text("车辆颜色");
    if (customerFound.found()) {
        if (const auto standing = readStanding(db, customerFound.number("ID"))) {
            p.licenceNumber = standing->licenceNumber;
            p.licenceExpiry = standing->licenceExpiry;
        }
    }
    if (vehicleOut->found()) {
        if (const auto papers = readPapers(db, static_cast<qint64>(vehicleOut->number("ID")))) {
            p.insuranceExpiry = papers->insuranceExpiry;
            p.inspectionExpiry = papers->inspectionExpiry;
        }
    }
    p.condition = readContractCondition(db, static_cast<qint64>(contract.number("ID")));
    return p;
}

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

QString pairs(const QList<std::pair<QString, QString>>& items, const QString& numberClass = QString());

// The licence, the car's papers and its mileage and fuel, when any of them is recorded.
QString fitnessTable(const ContractParty& c, bool returned)
{
    const ContractCondition& k = c.condition;
    const bool recorded = !c.licenceNumber.isEmpty() || c.licenceExpiry.isValid() || c.insuranceExpiry.isValid() ||
                          c.inspectionExpiry.isValid() || k.any();
    if (!recorded)
        return QString();
    QList<std::pair<QString, QString>> items{{QStringLiteral("驾驶证号"), c.licenceNumber},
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
    return QStringLiteral("<h2>驾驶证与车况</h2>") + pairs(items);
}

QString when(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

QString money(double v)
{
    return plainNumber(v) + QStringLiteral(" 元");
}

// The shared frame: the office at the head, the title, the body, the signatures at the foot.
QString page(const OfficeDetails& office, const QString& title, const QString& number, const QDateTime& printedAt,
             const QString& body, const QString& terms)
{
    QString h = QStringLiteral("<html><head><style>"
                               "body { font-size: 10pt; }"
                               "h1 { font-size: 18pt; text-align: center; margin: 4px; }"
                               "h2 { font-size: 11pt; margin-top: 10px; margin-bottom: 2px; }"
                               "p.office { text-align: center; margin: 0px; }"
                               "p.meta { text-align: right; margin: 2px; }"
                               "td { padding: 3px; }"
                               "td.k { background-color: #eeeeee; }"
                               "td.n { text-align: right; }"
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
    h += QStringLiteral("<p class=\"meta\">合同编号: %1 &nbsp; 打印时间: %2</p>")
             .arg(esc(number), esc(printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    h += body;
    if (!terms.isEmpty()) {
        h += QStringLiteral("<h2>合同条款</h2><p>%1</p>")
                 .arg(esc(terms).replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    }
    h += QStringLiteral("<br/><table width=\"100%\" cellspacing=\"0\"><tr>"
                        "<td width=\"50%\">客户签字: ____________________</td>"
                        "<td width=\"50%\">经办人签字: ____________________</td></tr>"
                        "<tr><td>日期: ____________________</td><td>日期: ____________________</td></tr></table>");
    h += QStringLiteral("</body></html>");
    return h;
}

// A table of label and value pairs, two pairs to a row.
QString pairs(const QList<std::pair<QString, QString>>& items, const QString& numberClass)
{
    QString t = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                               "style=\"border-collapse: collapse; border-color: #888888;\">");
    for (int i = 0; i < items.size(); i += 2) {
        t += QStringLiteral("<tr>");
        for (int j = i; j < i + 2; ++j) {
            if (j < items.size())
                t += QStringLiteral("<td class=\"k\" width=\"18%\">%1</td><td width=\"32%\"%3>%2</td>")
                         .arg(esc(items[j].first), esc(items[j].second), numberClass);
            else
                t += QStringLiteral("<td class=\"k\"></td><td></td>");
        }
        t += QStringLiteral("</tr>");
    }
    return t + QStringLiteral("</table>");
}

QString partyTables(const ContractParty& c)
{
    QString b = QStringLiteral("<h2>承租人</h2>");
    b += pairs({{QStringLiteral("姓名"), c.customerName},
                {QStringLiteral("身份证号"), c.idCard},
                {QStringLiteral("电话"), c.phone},
                {QStringLiteral("会员类型"), c.memberType}});
    b += QStringLiteral("<h2>车辆</h2>");
    b += pairs({{QStringLiteral("车牌号码"), c.plate},
                {QStringLiteral("车辆名称"), c.vehicleName},
                {QStringLiteral("车辆类型"), c.vehicleType},
                {QStringLiteral("车辆颜色"), c.colour}});
    return b;
}

// What every paper opens with: the office, the time of printing (the program's clock), the
// contract and its customer; the vehicle's row goes to the caller for its rates.
template <class Paper> void fillHead(clsCurrentDb& db, const Row& contract, Paper& p, Row* vehicle)
{
    p.office = readOfficeDetails(db);
    p.printedAt = currentDateTime();
    p.contract = partyOf(db, contract, vehicle);
}

} // namespace

std::optional<AgreementPaper> loadAgreementPaper(clsCurrentDb& db, qint64 contractId)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found())
        return std::nullopt;
    AgreementPaper p;
    Row vehicle;
    fillHead(db, contract, p, &vehicle);
    p.deposit = vehicle.number("押金");
    p.dailyRate = vehicle.number("日租金");
    p.weekendRate = vehicle.number("周末租金");
    p.weeklyRate = vehicle.number("周租金");
    p.monthlyRate = vehicle.number("月租金");
    if (!p.contract.memberType.isEmpty()) {
        const Row member{db.OpenRecordset(
            QStringLiteral("select \"打折率\" from \"会员类型信息\" where \"会员类型名称\"=? order by \"ID\" limit 1"),
            {p.contract.memberType})};
        if (member.found())
            p.discountRate = member.number("打折率");
    }
    p.rent = contract.number("租车费用");
    p.received = contract.number("实收押金费用");
    return p;
}

std::optional<ReceiptPaper> loadReceiptPaper(clsCurrentDb& db, qint64 contractId, const SettlementResult* settlement)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found())
        return std::nullopt;
    ReceiptPaper p;
    Row vehicle;
    fillHead(db, contract, p, &vehicle);
    p.returnDate = contract.date("归还日期");
    p.fuel = contract.number("加油费");
    p.fine = contract.number("罚单");
    p.repair = contract.number("维修费用");
    p.other = contract.number("其它费用");
    p.overtimeHours = contract.number("超时时间");
    p.note = contract.text("备注");
    p.received = contract.number("实收押金费用");
    if (settlement) {
        p.rent = settlement->fee.rent;
        p.overtimeRate = settlement->overtimeRate;
        p.overtimeFee = settlement->overtimeFee;
        p.actualFee = settlement->actualFee;
        p.received = settlement->received;
    } else {
        // The stored fee is what was settled; the rent is what remains of it after the charges.
        p.overtimeRate = vehicle.number("超时费用");
        p.overtimeFee = p.overtimeRate * p.overtimeHours;
        p.actualFee = contract.number("实际租车费用");
        p.rent = p.actualFee - (p.other + p.repair + p.fine + p.fuel) - p.overtimeFee;
    }
    return p;
}

std::optional<qint64> contractKeyOfNumber(clsCurrentDb& db, const QString& number)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=? order by \"ID\""), {number});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return rs.text(0, 0).toLongLong();
}

QString settlementWord(double actualFee, double received)
{
    const int order = compareAmounts(actualFee, received);
    if (order < 0)
        return QStringLiteral("找零 ") + plainNumber(received - actualFee);
    if (order > 0)
        return QStringLiteral("补齐差价 ") + plainNumber(actualFee - received);
    return QStringLiteral("和实际租金相等");
}

QString agreementHtml(const AgreementPaper& a)
{
    const ContractParty& c = a.contract;
    QString b = partyTables(c);
    b += QStringLiteral("<h2>租期与费用</h2>");
    b += pairs({{QStringLiteral("租赁模式"), c.mode},
                {QStringLiteral("证件是否齐全"), c.papers},
                {QStringLiteral("租车时间"), when(c.start)},
                {QStringLiteral("还车时间"), when(c.plannedReturn)},
                {QStringLiteral("日租金"), money(a.dailyRate)},
                {QStringLiteral("周末租金"), money(a.weekendRate)},
                {QStringLiteral("周租金"), money(a.weeklyRate)},
                {QStringLiteral("月租金"), money(a.monthlyRate)},
                {QStringLiteral("打折率"), plainNumber(a.discountRate)},
                {QStringLiteral("车辆押金"), money(a.deposit)},
                {QStringLiteral("租车费用"), money(a.rent)},
                {QStringLiteral("实收押金费用"), money(a.received)}});
    b += fitnessTable(c, false);
    return page(a.office, QStringLiteral("租车合同"), c.number, a.printedAt, b, a.office.terms);
}

QString receiptHtml(const ReceiptPaper& r)
{
    const ContractParty& c = r.contract;
    QString b = partyTables(c);
    b += QStringLiteral("<h2>实际租期</h2>");
    b += pairs({{QStringLiteral("租赁模式"), c.mode},
                {QStringLiteral("租车时间"), when(c.start)},
                {QStringLiteral("还车时间"), when(c.plannedReturn)},
                {QStringLiteral("归还日期"), when(r.returnDate)}});
    b += fitnessTable(c, true);
    b += QStringLiteral("<h2>结算</h2>");
    b += pairs({{QStringLiteral("租车费用"), money(r.rent)},
                {QStringLiteral("加油费"), money(r.fuel)},
                {QStringLiteral("罚单"), money(r.fine)},
                {QStringLiteral("维修费用"), money(r.repair)},
                {QStringLiteral("其它费用"), money(r.other)},
                {QStringLiteral("超时时间"), plainNumber(r.overtimeHours) + QStringLiteral(" 小时")},
                {QStringLiteral("超时费率"), money(r.overtimeRate) + QStringLiteral("/小时")},
                {QStringLiteral("超时费用合计"), money(r.overtimeFee)},
                {QStringLiteral("实际租车费用"), money(r.actualFee)},
                {QStringLiteral("实收押金费用"), money(r.received)}});
    b += QStringLiteral("<p><b>结算: %1</b></p>").arg(esc(settlementWord(r.actualFee, r.received)));
    if (!r.note.isEmpty())
        b += QStringLiteral("<p>备注: %1</p>").arg(esc(r.note));
    return page(r.office, QStringLiteral("还车结算单"), c.number, r.printedAt, b, QString());
}

} // namespace rental
