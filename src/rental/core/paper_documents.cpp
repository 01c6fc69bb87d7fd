#include "rental/core/paper_documents.h"

#include "common/amounts.h"
#include "common/utilities.h"
#include "data/contract_terms_table.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_condition.h"
#include "rental/core/fee_computation.h"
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

double amount(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Answers nothing: the kept terms answer for the contract's own vehicle and customer.
class NoFallback final : public FeeLookup
{
public:
    LookupValue deposit(const QString&) override { return std::nullopt; }
    LookupValue rate(const QString&, RentalMode) override { return std::nullopt; }
    LookupValue weekendRate(const QString&) override { return std::nullopt; }
    LookupValue memberType(const QString&) override { return std::nullopt; }
    LookupValue discountRate(const QString&) override { return std::nullopt; }
    LookupValue overtimeRate(const QString&) override { return std::nullopt; }
};

// The contract's kept terms; a contract made before they were kept takes today's master data,
// and its paper says so.
ContractTerms termsOf(clsCurrentDb& db, qint64 id, const Row& contract, PaperHead& head)
{
    if (std::optional<ContractTerms> kept = readContractTerms(db, id)) {
        if (kept->source == terms::upgradeSource) {
            head.todaysDetails = true;
            head.detailsOf = kept->takenAt;
        }
        return *kept;
    }
    ContractTerms today = currentTerms(db, contract.text("车牌ID"), contract.text("客户ID"));
    today.contractId = id;
    today.clerk = QString();
    today.takenAt = QDateTime();
    if (customerKeyOf(today.customerText) && today.idCard.isEmpty() && today.phone.isEmpty()) {
        // A customer since removed: the name as the contract holds it, without the key.
        static const QRegularExpression key(QStringLiteral("\\s*#\\d+\\s*$"));
        today.customerName = today.customerText.trimmed().remove(key);
    }
    head.todaysDetails = true;
    head.detailsOf = currentDateTime();
    return today;
}

// Who may drive and what may go, as kept with the contract (at signing for the agreement, at
// settlement for the receipt; for an older contract as recorded now, for the car that has the
// contract's plate now, and said so), and the car's mileage and fuel as it went out and came back.
void fillFitness(clsCurrentDb& db, const Row& contract, const ContractTerms& t, const ContractTerms::Papers& kept,
                 ContractParty& p)
{
    ContractTerms::Papers papers = kept;
    if (!papers.papersAt.isValid()) {
        papers = currentPapers(db, contract.text("车牌ID"), t.customerText);
        p.papersOf = papers.papersAt;
    }
    p.licenceNumber = papers.licenceNumber;
    p.licenceExpiry = papers.licenceExpiry;
    p.insuranceExpiry = papers.insuranceExpiry;
    p.inspectionExpiry = papers.inspectionExpiry;
    p.condition = readContractCondition(db, static_cast<qint64>(contract.number("ID")));
}

void fillHead(clsCurrentDb& db, const Row& contract, const ContractTerms& t, const ContractTerms::Papers& papers,
              PaperHead& head)
{
    head.office = OfficeDetails{t.officeName, t.officeAddress, t.officePhone, t.officeTerms};
    ContractParty& p = head.contract;
    p.number = contract.text("合同编号");
    p.mode = contract.text("租赁模式");
    p.papers = contract.text("证件是否齐全");
    p.start = contract.date("租车时间");
    p.plannedReturn = contract.date("还车时间");
    p.plate = t.plate; // as signed, though corrected since
    p.vehicleName = t.vehicleName;
    p.vehicleType = t.vehicleType;
    p.colour = t.colour;
    p.customerName = t.customerName;
    p.idCard = t.idCard;
    p.phone = t.phone;
    p.address = t.address;
    p.memberType = t.memberType;
    fillFitness(db, contract, t, papers, p);
}

RentWorking workingOf(const FeeResult& fee, const QString& modeText, const ContractTerms& t)
{
    RentWorking w;
    if (fee.status != FeeStatus::Ok)
        return w;
    w.mode = fee.mode;
    w.modeText = modeText;
    w.units = fee.unitCount;
    w.weekendDays = fee.weekendDays;
    w.weekendRate = amount(t.weekendRate);
    w.unitRate = amount(fee.mode == RentalMode::Weekly    ? t.weeklyRate
                        : fee.mode == RentalMode::Monthly ? t.monthlyRate
                                                          : t.dailyRate);
    w.undiscounted = fee.undiscounted;
    w.discountRate = fee.discountRate;
    w.rent = fee.rent;
    return w;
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

std::optional<AgreementPaper> loadAgreementPaper(clsCurrentDb& db, qint64 contractId, const QDateTime& reprintedAt)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found())
        return std::nullopt;
    AgreementPaper p;
    p.reprintedAt = reprintedAt;
    const ContractTerms t = termsOf(db, contractId, contract, p);
    fillHead(db, contract, t, t.signedPapers, p);
    // The mode and dates as signed; a settlement that corrected them reaches only the receipt.
    if (t.signedStart.isValid()) {
        p.contract.mode = t.signedMode;
        p.contract.start = t.signedStart;
        p.contract.plannedReturn = t.signedPlannedReturn;
        p.keptWorking = t.signedWorking;
    } else {
        p.datesAsStored = true;
    }
    p.madeAt = t.takenAt;
    p.clerk = t.clerk;
    p.deposit = amount(t.deposit);
    p.dailyRate = amount(t.dailyRate);
    p.weekendRate = amount(t.weekendRate);
    p.weeklyRate = amount(t.weeklyRate);
    p.monthlyRate = amount(t.monthlyRate);
    p.overtimeRate = amount(t.overtimeRate);
    p.discountRate = t.discountRate.isValid() ? amount(t.discountRate) : 1.0;
    p.rent = contract.number("租车费用");
    p.received = contract.number("实收押金费用");
    // The planned period at the agreed rates: the same computation that priced it.
    NoFallback none;
    KeptTermsLookup agreed(t, t.plate, t.customerText, none);
    const FeeInput input{t.plate, t.customerText, p.contract.mode, p.contract.start, p.contract.plannedReturn};
    p.working = workingOf(computeFee(input, agreed), p.contract.mode, t);
    return p;
}

std::optional<ReceiptPaper> loadReceiptPaper(clsCurrentDb& db, qint64 contractId, const QDateTime& reprintedAt)
{
    const Row contract = contractRow(db, contractId);
    if (!contract.found() || contract.text("合同状态") != status::contractReturned)
        return std::nullopt;
    ReceiptPaper p;
    p.reprintedAt = reprintedAt;
    const ContractTerms t = termsOf(db, contractId, contract, p);
    fillHead(db, contract, t, t.settledPapers, p);
    p.returnDate = contract.date("归还日期");
    p.fuel = contract.number("加油费");
    p.fine = contract.number("罚单");
    p.repair = contract.number("维修费用");
    p.other = contract.number("其它费用");
    p.overtimeHours = contract.number("超时时间");
    p.note = contract.text("备注");
    p.received = contract.number("实收押金费用");
    p.actualFee = contract.number("实际租车费用");
    if (t.settled()) {
        p.madeAt = t.settledAt;
        p.clerk = t.settledBy;
        p.rent = amount(t.settledRent);
        p.overtimeRate = amount(t.settledOvertimeRate);
        p.overtimeFee = amount(t.settledOvertimeFee);
        RentWorking& w = p.working;
        w.mode = modeOf(p.contract.mode);
        w.modeText = p.contract.mode;
        w.units = static_cast<qint64>(amount(t.units));
        w.weekendDays = static_cast<qint64>(amount(t.weekendDays));
        w.weekendRate = amount(t.weekendRate);
        w.unitRate = amount(w.mode == RentalMode::Weekly    ? t.weeklyRate
                            : w.mode == RentalMode::Monthly ? t.monthlyRate
                                                            : t.dailyRate);
        w.undiscounted = amount(t.undiscounted);
        w.discountRate = t.discountRate.isValid() ? amount(t.discountRate) : 1.0;
        w.rent = p.rent;
    } else {
        // Settled before the figures were kept: the rent is what remains of the stored fee after
        // the charges and the overtime at the vehicle's rate of the day (marked as today's).
        p.todaysDetails = true;
        if (!p.detailsOf.isValid())
            p.detailsOf = currentDateTime();
        p.overtimeRate = amount(t.overtimeRate);
        p.overtimeFee = p.overtimeRate * p.overtimeHours;
        p.rent = p.actualFee - (p.other + p.repair + p.fine + p.fuel) - p.overtimeFee;
    }
    return p;
}

QString agreedWorkingText(const ContractTerms& t, const QString& mode, const QDateTime& start,
                          const QDateTime& plannedReturn)
{
    NoFallback none;
    KeptTermsLookup agreed(t, t.plate, t.customerText, none);
    const FeeInput input{t.plate, t.customerText, mode, start, plannedReturn};
    return rentWorkingText(workingOf(computeFee(input, agreed), mode, t));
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
    b += fitnessTable(c, true);
    b += QStringLiteral("<h2>结算</h2>");
    b += pairs({{QStringLiteral("租车费用(按实际租期)"), money(r.rent), true},
                {QStringLiteral("加油费"), money(r.fuel), true},
                {QStringLiteral("罚单"), money(r.fine), true},
                {QStringLiteral("维修费用"), money(r.repair), true},
                {QStringLiteral("其它费用"), money(r.other), true},
                {QStringLiteral("超时时间"), plainNumber(r.overtimeHours) + QStringLiteral(" 小时"), true},
                {QStringLiteral("超时费率"), money(r.overtimeRate) + QStringLiteral("/小时"), true},
                {QStringLiteral("超时费用合计"), money(r.overtimeFee), true},
                {QStringLiteral("实际租车费用"), money(r.actualFee), true},
                {QStringLiteral("实收押金费用"), money(r.received), true}},
               QStringLiteral("<b>结算: %1</b>").arg(esc(settlementWord(r.actualFee, r.received))));
    if (!r.note.isEmpty())
        b += QStringLiteral("<p>备注: %1</p>").arg(esc(r.note));
    return page(r, receiptTitle, QStringLiteral("结算时间"), b, QString());
}

} // namespace rental
