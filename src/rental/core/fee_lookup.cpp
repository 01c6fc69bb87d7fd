#include "rental/core/fee_lookup.h"

#include "data/schema_names.h"
#include "data/session.h"

namespace rental {

RentalMode modeOf(const QString& modeText)
{
    if (modeText == modes::daily)
        return RentalMode::Daily;
    if (modeText == modes::weekly)
        return RentalMode::Weekly;
    if (modeText == modes::monthly)
        return RentalMode::Monthly;
    return RentalMode::Unknown;
}

QString rateColumn(RentalMode mode)
{
    switch (mode) {
    case RentalMode::Daily:
        return QStringLiteral("日租金");
    case RentalMode::Weekly:
        return QStringLiteral("周租金");
    case RentalMode::Monthly:
        return QStringLiteral("月租金");
    case RentalMode::Unknown:
        break;
    }
    return {};
}

LookupValue DbFeeLookup::first(const QString& sql, const QString& key)
{
    if (!m_db)
        return GetSqlValue(sql, {key});
    const RecordSet rs = m_db->OpenRecordset(sql, {key});
    if (rs.RecordCount() == 0 || rs.fieldCount() == 0)
        return std::nullopt;
    return rs.value(0, 0);
}

LookupValue DbFeeLookup::deposit(const QString& plate)
{
    return first(QStringLiteral("select \"押金\" from \"车辆信息\" where \"车牌号码\"=?"), plate);
}

LookupValue DbFeeLookup::rate(const QString& plate, RentalMode mode)
{
    // The column name comes from the fixed list of known modes, never from the operator's text.
    const QString column = rateColumn(mode);
    if (column.isEmpty())
        return std::nullopt;
    return first(QStringLiteral("select \"%1\" from \"车辆信息\" where \"车牌号码\"=?").arg(column), plate);
}

LookupValue DbFeeLookup::weekendRate(const QString& plate)
{
    return first(QStringLiteral("select \"周末租金\" from \"车辆信息\" where \"车牌号码\"=?"), plate);
}

LookupValue DbFeeLookup::memberType(const QString& customer)
{
    return first(QStringLiteral("select \"会员类型\" from \"viw客户信息\" where \"客户信息\"=?"), customer);
}

LookupValue DbFeeLookup::discountRate(const QString& customer)
{
    return first(QStringLiteral("select \"打折率\" from \"viw客户信息\" where \"客户信息\"=?"), customer);
}

LookupValue DbFeeLookup::overtimeRate(const QString& plate)
{
    return first(QStringLiteral("select \"超时费用\" from \"车辆信息\" where \"车牌号码\"=?"), plate);
}

LookupValue KeptTermsLookup::deposit(const QString& plate)
{
    return keptVehicle(plate) ? LookupValue(m_terms.deposit) : m_fallback.deposit(plate);
}

LookupValue KeptTermsLookup::rate(const QString& plate, RentalMode mode)
{
    if (!keptVehicle(plate))
        return m_fallback.rate(plate, mode);
    switch (mode) {
    case RentalMode::Daily:
        return m_terms.dailyRate;
    case RentalMode::Weekly:
        return m_terms.weeklyRate;
    case RentalMode::Monthly:
        return m_terms.monthlyRate;
    case RentalMode::Unknown:
        break;
    }
    return std::nullopt;
}

LookupValue KeptTermsLookup::weekendRate(const QString& plate)
{
    return keptVehicle(plate) ? LookupValue(m_terms.weekendRate) : m_fallback.weekendRate(plate);
}

LookupValue KeptTermsLookup::memberType(const QString& customer)
{
    return keptCustomer(customer) ? LookupValue(QVariant(m_terms.memberType)) : m_fallback.memberType(customer);
}

LookupValue KeptTermsLookup::discountRate(const QString& customer)
{
    return keptCustomer(customer) ? LookupValue(m_terms.discountRate) : m_fallback.discountRate(customer);
}

LookupValue KeptTermsLookup::overtimeRate(const QString& plate)
{
    return keptVehicle(plate) ? LookupValue(m_terms.overtimeRate) : m_fallback.overtimeRate(plate);
}

} // namespace rental
