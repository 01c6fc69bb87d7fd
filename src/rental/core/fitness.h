#pragma once
// Reading who may drive and what may be driven: the customer's licence and ban, the vehicle's
// insurance, inspection and mileage, and the operator's texts about them. The database refuses
// a rent-out itself (see data/fitness_tables.h); these readings give the clerk the reason with
// its dates, before the database is asked and in the contract editor.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class clsCurrentDb;

namespace rental {

struct CustomerStanding
{
    qint64 customerId = 0;
    QString licenceNumber;
    QDate licenceExpiry; // null: not recorded
    bool banned = false;
    QString banReason;
    QDateTime bannedAt;
    QString bannedBy;
};

struct VehiclePapers
{
    qint64 vehicleId = 0;
    QDate insuranceExpiry;  // null: not recorded
    QDate inspectionExpiry; // null: not recorded
    std::optional<double> mileage;
};

// Nothing when the customer or vehicle has no row (nothing recorded). Throw DbError.
std::optional<CustomerStanding> readStanding(clsCurrentDb& db, qint64 customerId);
std::optional<VehiclePapers> readPapers(clsCurrentDb& db, qint64 vehicleId);
// By the texts a contract stores: the customer text and the plate.
std::optional<CustomerStanding> standingOfContractCustomer(clsCurrentDb& db, const QString& customerText);
std::optional<VehiclePapers> papersOfPlate(clsCurrentDb& db, const QString& plate);

// A date that must still run on the day after the planned return.
bool endsByReturn(const QDate& expiry, const QDateTime& plannedReturn);

// Why the customer may not take the vehicle out until the planned return, with the dates;
// empty when nothing recorded stands against it.
QString rentOutRefusal(const std::optional<CustomerStanding>& standing, const std::optional<VehiclePapers>& papers,
                       const QDateTime& plannedReturn);
// The same, read for a contract's customer text and plate. Throws DbError.
QString rentOutRefusal(clsCurrentDb& db, const QString& customerText, const QString& plate,
                       const QDateTime& plannedReturn);

// What the contract editor shows beside its fields: the standing and the dates, or that they
// have not been recorded.
QString standingSummary(const std::optional<CustomerStanding>& standing);
QString papersSummary(const std::optional<VehiclePapers>& papers);

// Within this many days a licence, insurance or inspection counts as due.
inline constexpr int kDueWithinDays = 30;
// The papers due within kDueWithinDays of today (or already ended), as "保险 2024-04-01" texts.
QStringList papersDueSoon(const VehiclePapers& papers, const QDate& today);

// The marks of the customer and vehicle lists, by record key: the customers banned, with the
// reason, and the vehicles whose insurance or inspection ends within kDueWithinDays of today
// (or has ended), with the dates. Throw DbError.
QHash<qint64, QString> bannedCustomerMarks(clsCurrentDb& db);
QHash<qint64, QString> papersDueMarks(clsCurrentDb& db, const QDate& today);

// A licence, insurance or inspection ending within kDueWithinDays of today (or ended), for the
// due list: the customer's name and telephone for a licence, the car's plate and name for
// its papers.
struct FitnessDue
{
    QString what; // "驾驶证到期", "保险到期", "年检到期"
    QDate date;
    QString plate, vehicleName, customerName, phone;
};
// The soonest first. Throws DbError.
std::vector<FitnessDue> fitnessDue(clsCurrentDb& db, const QDate& today);

} // namespace rental
