#pragma once
// A vehicle and a customer held in memory, for the rent computation without a database.
// A value left unset is a missing row; QVariant() is a null value.
#include "rental/core/fee_lookup.h"

#include <QStringList>

class FakeFeeLookup final : public rental::FeeLookup
{
public:
    // A vehicle that has a row: deposit 5000, 日租金 260, 周末租金 320, 周租金 1500, 月租金 5200,
    // 超时费用 40; a 金卡会员 customer with 打折率 0.9.
    static FakeFeeLookup office()
    {
        FakeFeeLookup f;
        f.vehicle = true;
        f.depositValue = 5000.0;
        f.daily = 260.0;
        f.weekend = 320.0;
        f.weekly = 1500.0;
        f.monthly = 5200.0;
        f.overtime = 40.0;
        f.customer = true;
        f.member = QStringLiteral("金卡会员");
        f.discount = 0.9;
        return f;
    }

    bool vehicle = false;
    QVariant depositValue, daily, weekend, weekly, monthly, overtime;
    bool customer = false;
    QVariant member, discount;
    QStringList asked; // the queries in the order they were asked

    rental::LookupValue deposit(const QString&) override { return vehicleValue("押金", depositValue); }
    rental::LookupValue rate(const QString&, rental::RentalMode mode) override
    {
        switch (mode) {
        case rental::RentalMode::Daily:
            return vehicleValue("日租金", daily);
        case rental::RentalMode::Weekly:
            return vehicleValue("周租金", weekly);
        case rental::RentalMode::Monthly:
            return vehicleValue("月租金", monthly);
        case rental::RentalMode::Unknown:
            break;
        }
        asked << QStringLiteral("?");
        return std::nullopt;
    }
    rental::LookupValue weekendRate(const QString&) override { return vehicleValue("周末租金", weekend); }
    rental::LookupValue memberType(const QString&) override { return customerValue("会员类型", member); }
    rental::LookupValue discountRate(const QString&) override { return customerValue("打折率", discount); }
    rental::LookupValue overtimeRate(const QString&) override { return vehicleValue("超时费用", overtime); }

private:
    rental::LookupValue vehicleValue(const char* column, const QVariant& v)
    {
        asked << QString::fromUtf8(column);
        if (!vehicle)
            return std::nullopt;
        return v;
    }
    rental::LookupValue customerValue(const char* column, const QVariant& v)
    {
        asked << QString::fromUtf8(column);
        if (!customer)
            return std::nullopt;
        return v;
    }
};
