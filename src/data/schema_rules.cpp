#include "data/schema_rules.h"

#include "data/schema_rule_kit.h"

// The rules guard the money: a contract names its vehicle by the plate text and its customer by
// the customer text, and the settlement looks both up by that text. They are checked by the
// database itself, so that a second workstation, an older copy of the program or a statement
// typed by hand cannot break them either.
//
// - A vehicle named by an open contract ("出租") is "使用中", and a vehicle "使用中" is named by
//   one: opening, moving, settling or deleting a contract sets the vehicle's state; a statement
//   that would set it by hand against the contracts is refused.
// - A text that names a record names one that exists when it is written; the record cannot be
//   deleted while it is named. On PostgreSQL the check locks the row it found, so that a delete
//   or a rename on another workstation waits for the writer and then sees what it wrote.
// - A new plate, customer text, member type, garage place, insurer or dealer name is carried
//   over to the rows that name the record by its old text; a rename onto a name in use is
//   refused. A deleted vehicle's garage places are free again.
// - A contract is "出租" or "归还"; it is closed only with its return date and never reopened.
//
// Each family of rules lives in its own file with both engines' texts side by side:
// schema_rules_contracts.cpp, schema_rules_vehicles.cpp (vehicles, garage places, insurers and
// dealers), schema_rules_customers.cpp (customers, member types, modes),
// schema_rules_action_log.cpp, schema_rules_fitness.cpp (who may drive and what may be driven),
// schema_rules_bookings.cpp, and the chain's: schema_rules_branches.cpp (the branches and where each
// car is) and schema_rules_transfers.cpp (rent-outs, transfers, bookings and returns across the
// branches); what they share is in schema_rule_kit.h. The order below is
// the order the rules are made in.

namespace {

// The checks (PostgreSQL's CHECK constraints) go first, whichever family adds them.
template <typename Rules> std::vector<SchemaObject> allRules()
{
    Rules r;
    addContractRules(r);
    addVehicleRules(r);
    addCustomerRules(r);
    addActionLogRules(r);
    addFitnessRules(r);
    addBookingRules(r);
    addBranchRules(r);
    addTransferRules(r);
    return r.list;
}

} // namespace

int postgresTriggerType(const QString& moment, bool forEachRow)
{
    int type = forEachRow ? 1 : 0;
    if (moment.contains(QLatin1String("BEFORE")))
        type |= 2;
    if (moment.contains(QLatin1String("INSERT")))
        type |= 4;
    if (moment.contains(QLatin1String("DELETE")))
        type |= 8;
    if (moment.contains(QLatin1String("UPDATE")))
        type |= 16;
    if (moment.contains(QLatin1String("TRUNCATE")))
        type |= 32;
    return type;
}

std::vector<SchemaObject> contractRules(EngineKind engine)
{
    return engine == EngineKind::Sqlite ? allRules<schemarules::SqliteRules>() : allRules<schemarules::PostgresRules>();
}

std::vector<SchemaObject> retiredContractRules(EngineKind)
{
    return {};
}
