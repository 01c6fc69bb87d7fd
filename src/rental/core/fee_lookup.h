#pragma once
// What the rent computation asks of the database: a vehicle's deposit and rates, a customer's
// member type and discount. Each answer is nothing when there is no such row, an invalid
// QVariant when the row is there but the value is null, else the value.
#include "data/contract_terms_table.h"

#include <QString>
#include <QVariant>
#include <optional>

class clsCurrentDb;

namespace rental {

enum class RentalMode
{
    Daily,   // "日租"
    Weekly,  // "周租"
    Monthly, // "月租"
    Unknown
};

// Exact comparison with the three stored mode words.
RentalMode modeOf(const QString& modeText);
// The rate column of a known mode ("日租金", "周租金", "月租金"); empty for Unknown.
QString rateColumn(RentalMode mode);

using LookupValue = std::optional<QVariant>;

class FeeLookup
{
public:
    virtual ~FeeLookup() = default;
    virtual LookupValue deposit(const QString& plate) = 0;               // 押金
    virtual LookupValue rate(const QString& plate, RentalMode mode) = 0; // the mode's rate, mode known
    virtual LookupValue weekendRate(const QString& plate) = 0;           // 周末租金
    virtual LookupValue memberType(const QString& customer) = 0;         // 会员类型 of viw客户信息
    virtual LookupValue discountRate(const QString& customer) = 0;       // 打折率 of viw客户信息
    virtual LookupValue overtimeRate(const QString& plate) = 0;          // 超时费用 per hour
};

// Answers from a database session: the shared one (through GetSqlValue) unless another is given.
class DbFeeLookup final : public FeeLookup
{
public:
    DbFeeLookup() = default;
    explicit DbFeeLookup(clsCurrentDb& db) : m_db(&db) {}

    LookupValue deposit(const QString& plate) override;
    LookupValue rate(const QString& plate, RentalMode mode) override;
    LookupValue weekendRate(const QString& plate) override;
    LookupValue memberType(const QString& customer) override;
    LookupValue discountRate(const QString& customer) override;
    LookupValue overtimeRate(const QString& plate) override;

private:
    LookupValue first(const QString& sql, const QString& key);

    clsCurrentDb* m_db = nullptr;
};

// Answers from a contract's kept terms for the contract's own vehicle and customer (as the
// contract names them now: a corrected plate or identity card number is carried over to it), so
// that a price changed after signing never reaches the customer; any other vehicle or customer
// is asked of the fallback (today's master data).
class KeptTermsLookup final : public FeeLookup
{
public:
    KeptTermsLookup(const ContractTerms& terms, const QString& plate, const QString& customer, FeeLookup& fallback)
        : m_terms(terms), m_plate(plate.trimmed()), m_customer(customer.trimmed()), m_fallback(fallback)
    {}

    LookupValue deposit(const QString& plate) override;
    LookupValue rate(const QString& plate, RentalMode mode) override;
    LookupValue weekendRate(const QString& plate) override;
    LookupValue memberType(const QString& customer) override;
    LookupValue discountRate(const QString& customer) override;
    LookupValue overtimeRate(const QString& plate) override;

private:
    bool keptVehicle(const QString& plate) const { return plate.trimmed() == m_plate; }
    bool keptCustomer(const QString& customer) const { return customer.trimmed() == m_customer; }

    ContractTerms m_terms;
    QString m_plate, m_customer;
    FeeLookup& m_fallback;
};

} // namespace rental
