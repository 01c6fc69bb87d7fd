#include "data/contract_terms_table.h"

#include "common/utilities.h"
#include "data/office_table.h"
#include "data/schema_names.h"
#include "data/session.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The table's columns (described with the other tables, schema_tables.cpp), in the order of
// ContractTerms; 合同ID first. The mileage and fuel columns are the handover's own
// (rental/core/contract_condition.*).
const char* const kColumns[] = {
    "合同ID",
    "条款时间",
    "条款来源",
    "经办人",
    "车牌号码",
    "车辆名称",
    "车辆类型",
    "车辆颜色",
    "押金",
    "日租金",
    "周末租金",
    "周租金",
    "月租金",
    "超时费用",
    "客户信息",
    "客户名称",
    "身份证号",
    "电话",
    "地址",
    "会员类型",
    "打折率",
    "公司名称",
    "公司地址",
    "公司电话",
    "条款",
    "结算时间",
    "结算租期数",
    "结算周末数",
    "结算原金额",
    "结算租金",
    "结算超时费率",
    "结算超时费用",
    "结算经办人",
    // The paper as signed.
    "签约租赁模式",
    "签约租车时间",
    "签约还车时间",
    "签约计算方法",
    "签约证件时间",
    "签约驾驶证号",
    "签约驾驶证到期",
    "签约保险到期",
    "签约年检到期",
    "结算证件时间",
    "结算驾驶证号",
    "结算驾驶证到期",
    "结算保险到期",
    "结算年检到期",
    // The chain.
    "取车网点ID",
    "还车网点ID",
    "实际还车网点ID",
    "异地还车费",
};

QString quoted(const char* name)
{
    return QLatin1Char('"') + QString::fromUtf8(name) + QLatin1Char('"');
}

QVariantList valuesOf(const ContractTerms& t)
{
    const auto date = [](const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    const auto text = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    // A day as the stamp of its first moment.
    const auto day = [](const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); };
    return {t.contractId, date(t.takenAt), text(t.source), text(t.clerk), text(t.plate), text(t.vehicleName),
            text(t.vehicleType), text(t.colour), t.deposit, t.dailyRate, t.weekendRate, t.weeklyRate, t.monthlyRate,
            t.overtimeRate, text(t.customerText), text(t.customerName), text(t.idCard), text(t.phone), text(t.address),
            text(t.memberType), t.discountRate, text(t.officeName), text(t.officeAddress), text(t.officePhone),
            text(t.officeTerms), date(t.settledAt), t.units, t.weekendDays, t.undiscounted, t.settledRent,
            t.settledOvertimeRate, t.settledOvertimeFee, text(t.settledBy),
            // The paper as signed.
            text(t.signedMode), date(t.signedStart), date(t.signedPlannedReturn), text(t.signedWorking),
            date(t.signedPapers.papersAt), text(t.signedPapers.licenceNumber), day(t.signedPapers.licenceExpiry),
            day(t.signedPapers.insuranceExpiry), day(t.signedPapers.inspectionExpiry), date(t.settledPapers.papersAt),
            text(t.settledPapers.licenceNumber), day(t.settledPapers.licenceExpiry),
            day(t.settledPapers.insuranceExpiry), day(t.settledPapers.inspectionExpiry),
            // The chain.
            t.pickupBranch, t.agreedReturnBranch, t.actualReturnBranch, t.oneWayFee};
}

ContractTerms::Papers papersOf(const RecordSet& rs, const char* stage)
{
    const auto v = [&](const char* column) {
        return rs.value(0, QString::fromUtf8(stage) + QString::fromUtf8(column));
    };
    ContractTerms::Papers p;
    p.papersAt = v("证件时间").toDateTime();
    p.licenceNumber = v("驾驶证号").toString();
    p.licenceExpiry = v("驾驶证到期").toDateTime().date();
    p.insuranceExpiry = v("保险到期").toDateTime().date();
    p.inspectionExpiry = v("年检到期").toDateTime().date();
    return p;
}

ContractTerms termsOf(const RecordSet& rs)
{
    const auto v = [&](const char* column) { return rs.value(0, QString::fromUtf8(column)); };
    const auto s = [&](const char* column) { return v(column).toString(); };
    ContractTerms t;
    t.contractId = static_cast<qint64>(v("合同ID").toDouble());
    t.takenAt = v("条款时间").toDateTime();
    t.source = s("条款来源");
    t.clerk = s("经办人");
    t.plate = s("车牌号码");
    t.vehicleName = s("车辆名称");
    t.vehicleType = s("车辆类型");
    t.colour = s("车辆颜色");
    t.deposit = v("押金");
    t.dailyRate = v("日租金");
    t.weekendRate = v("周末租金");
    t.weeklyRate = v("周租金");
    t.monthlyRate = v("月租金");
    t.overtimeRate = v("超时费用");
    t.customerText = s("客户信息");
    t.customerName = s("客户名称");
    t.idCard = s("身份证号");
    t.phone = s("电话");
    t.address = s("地址");
    t.memberType = s("会员类型");
    t.discountRate = v("打折率");
    t.officeName = s("公司名称");
    t.officeAddress = s("公司地址");
    t.officePhone = s("公司电话");
    t.officeTerms = s("条款");
    t.settledAt = v("结算时间").toDateTime();
    t.units = v("结算租期数");
    t.weekendDays = v("结算周末数");
    t.undiscounted = v("结算原金额");
    t.settledRent = v("结算租金");
    t.settledOvertimeRate = v("结算超时费率");
    t.settledOvertimeFee = v("结算超时费用");
    t.settledBy = s("结算经办人");
    t.signedMode = s("签约租赁模式");
    t.signedStart = v("签约租车时间").toDateTime();
    t.signedPlannedReturn = v("签约还车时间").toDateTime();
    t.signedWorking = s("签约计算方法");
    t.signedPapers = papersOf(rs, "签约");
    t.settledPapers = papersOf(rs, "结算");
    // A branch as its key, as the program writes it.
    const auto branch = [&](const char* column) {
        const QVariant id = v(column);
        return id.isValid() && !id.isNull() ? QVariant(static_cast<qlonglong>(id.toDouble())) : QVariant();
    };
    t.pickupBranch = branch("取车网点ID");
    t.agreedReturnBranch = branch("还车网点ID");
    t.actualReturnBranch = branch("实际还车网点ID");
    t.oneWayFee = v("异地还车费");
    return t;
}

} // namespace

std::optional<qint64> customerKeyOf(const QString& customerText)
{
    static const QRegularExpression key(QStringLiteral("#(\\d+)\\s*$"));
    const QRegularExpressionMatch m = key.match(customerText);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

void takeVehicleTerms(clsCurrentDb& db, const QString& plate, ContractTerms& t)
{
    const RecordSet rs = db.OpenRecordset(
        QStringLiteral("select * from \"车辆信息\" where \"车牌号码\"=? order by \"ID\" limit 1"), {plate});
    t.plate = plate;
    const bool found = rs.RecordCount() > 0;
    const auto v = [&](const char* column) { return found ? rs.value(0, QString::fromUtf8(column)) : QVariant(); };
    t.vehicleName = v("车辆名称").toString().trimmed();
    t.vehicleType = v("车辆类型").toString().trimmed();
    t.colour = v("车辆颜色").toString().trimmed();
    t.deposit = v("押金");
    t.dailyRate = v("日租金");
    t.weekendRate = v("周末租金");
    t.weeklyRate = v("周租金");
    t.monthlyRate = v("月租金");
    t.overtimeRate = v("超时费用");
}

void takeCustomerTerms(clsCurrentDb& db, const QString& customerText, ContractTerms& t)
{
    t.customerText = customerText;
    t.customerName = t.idCard = t.phone = t.address = t.memberType = QString();
    t.discountRate = QVariant();
    const std::optional<qint64> key = customerKeyOf(customerText);
    const RecordSet rs =
        key ? db.OpenRecordset(QStringLiteral("select * from \"客户信息\" where \"ID\"=?"), {*key}) : RecordSet();
    if (rs.RecordCount() == 0) {
        t.customerName = customerText.trimmed(); // no such customer: the name as the contract holds it
        return;
    }
    const auto s = [&](const char* column) { return rs.value(0, QString::fromUtf8(column)).toString().trimmed(); };
    t.customerName = s("客户名称");
    t.idCard = s("身份证号");
    t.phone = s("电话");
    t.address = s("地址");
    t.memberType = s("会员类型");
    const RecordSet member = db.OpenRecordset(
        QStringLiteral("select \"打折率\" from \"会员类型信息\" where \"会员类型名称\"=? order by \"ID\" limit 1"),
        {rs.value(0, QStringLiteral("会员类型"))});
    if (member.RecordCount() > 0)
        t.discountRate = member.value(0, 0);
}

void copyVehicleTerms(const ContractTerms& from, ContractTerms& into)
{
    into.plate = from.plate;
    into.vehicleName = from.vehicleName;
    into.vehicleType = from.vehicleType;
    into.colour = from.colour;
    into.deposit = from.deposit;
    into.dailyRate = from.dailyRate;
    into.weekendRate = from.weekendRate;
    into.weeklyRate = from.weeklyRate;
    into.monthlyRate = from.monthlyRate;
    into.overtimeRate = from.overtimeRate;
}

void copyCustomerTerms(const ContractTerms& from, ContractTerms& into)
{
    into.customerText = from.customerText;
    into.customerName = from.customerName;
    into.idCard = from.idCard;
    into.phone = from.phone;
    into.address = from.address;
    into.memberType = from.memberType;
    into.discountRate = from.discountRate;
}

void copyBranchTerms(const ContractTerms& from, ContractTerms& into)
{
    into.pickupBranch = from.pickupBranch;
    into.agreedReturnBranch = from.agreedReturnBranch;
    into.actualReturnBranch = from.actualReturnBranch;
    into.oneWayFee = from.oneWayFee;
}

ContractTerms::Papers currentPapers(clsCurrentDb& db, const QString& plate, const QString& customerText)
{
    ContractTerms::Papers p;
    p.papersAt = currentDateTime();
    const auto dayAt = [](const RecordSet& rs, int column) {
        return rs.isNull(0, column) ? QDate() : rs.dateTime(0, column).date();
    };
    if (const std::optional<qint64> customer = customerKeyOf(customerText)) {
        const RecordSet standing = db.OpenRecordset(
            QStringLiteral("select \"驾驶证号\", \"驾驶证到期\" from \"客户资质\" where \"客户ID\"=?"), {*customer});
        if (standing.RecordCount() > 0) {
            p.licenceNumber = standing.text(0, 0).trimmed();
            p.licenceExpiry = dayAt(standing, 1);
        }
    }
    const RecordSet papers = db.OpenRecordset(
        QStringLiteral("select vp.\"保险到期\", vp.\"年检到期\" from \"车辆证件\" vp join \"车辆信息\" v on v.\"ID\" = "
                       "vp.\"车辆ID\" where v.\"车牌号码\"=? order by v.\"ID\" limit 1"),
        {plate.trimmed()});
    if (papers.RecordCount() > 0) {
        p.insuranceExpiry = dayAt(papers, 0);
        p.inspectionExpiry = dayAt(papers, 1);
    }
    return p;
}

ContractTerms currentTerms(clsCurrentDb& db, const QString& plate, const QString& customerText)
{
    ContractTerms t;
    t.takenAt = currentDateTime();
    t.source = terms::signedSource;
    t.clerk = gUserName;
    takeVehicleTerms(db, plate, t);
    takeCustomerTerms(db, customerText, t);
    const OfficeDetails office = readOfficeDetails(db);
    t.officeName = office.name;
    t.officeAddress = office.address;
    t.officePhone = office.phone;
    t.officeTerms = office.terms;
    return t;
}

std::optional<ContractTerms> readContractTerms(clsCurrentDb& db, qint64 contractId)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select * from \"合同条款\" where \"合同ID\"=?"), {contractId});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return termsOf(rs);
}

void writeContractTerms(clsCurrentDb& db, const ContractTerms& t)
{
    // Updated in place, so that what else the row keeps (the mileage and fuel out and in) stays.
    QVariantList values = valuesOf(t);
    QStringList names, marks, sets;
    for (const char* column : kColumns) {
        names << quoted(column);
        marks << QStringLiteral("?");
        if (qstrcmp(column, "合同ID") != 0)
            sets << quoted(column) + QStringLiteral("=?");
    }
    QVariantList updateValues = values.mid(1);
    updateValues << t.contractId;
    if (db.ExeSql(QStringLiteral("update \"合同条款\" set %1 where \"合同ID\"=?").arg(sets.join(QLatin1Char(','))),
                  updateValues) > 0)
        return;
    db.ExeSql(QStringLiteral("insert into \"合同条款\" (%1) values (%2)")
                  .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              values);
}

int fillTermsOfOpenContracts(clsCurrentDb& db, const QString& source)
{
    const RecordSet open = db.OpenRecordset(
        QStringLiteral("select r.\"ID\", r.\"车牌ID\", r.\"客户ID\", r.\"租车时间\" from \"汽车租赁信息\" r where "
                       "r.\"合同状态\"=? "
                       "and not exists (select 1 from \"合同条款\" t where t.\"合同ID\" = r.\"ID\") order by r.\"ID\""),
        {status::contractOpen});
    for (int row = 0; row < open.RecordCount(); ++row) {
        ContractTerms t = currentTerms(db, open.text(row, 1).trimmed(), open.text(row, 2));
        t.contractId = static_cast<qint64>(open.number(row, 0));
        t.source = source;
        if (source == terms::upgradeSource)
            t.clerk = QString();
        else if (!open.isNull(row, 3))
            t.takenAt = open.dateTime(row, 3); // signed when the car went out
        writeContractTerms(db, t);
    }
    return open.RecordCount();
}
