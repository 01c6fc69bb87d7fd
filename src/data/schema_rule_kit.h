#pragma once
// What the rule families (schema_rules_*.cpp) build their rules with: the two engines' ways of
// writing a trigger, and the conditions and statements more than one family uses. See
// schema_rules.cpp for what the rules keep and in which order they are made.
#include "data/engine.h"
#include "data/schema.h"

#include <QString>
#include <vector>

namespace schemarules {

// One parent table: what names it, and by which column.
struct Link
{
    QString table;  // the named table
    QString column; // its naming column
};
extern const Link kMode;

// Conditions shared by both engines. The plate lookups keep to the plate's index: on SQLite a
// unary + keeps the state test from choosing the state index instead.
QString openContractOn(const QString& plate, const QString& exceptId = QString());
QString vehicleWith(const QString& plate, const QString& extra = QString());
QString named(const Link& link, const QString& value, const QString& exceptId = QString());
QString filled(const QString& value);
QString changed(const QString& column);
// A renamed customer's text carried over to the rows of table that name it.
QString carryCustomerInto(const char* table);
// A name shared by two rows still names the other one: nothing to carry or to refuse then.
QString soleName(const Link& link);
// Carries a parent's new name to the child column that names it.
QString carryName(const Link& parent, const QString& childTable, const QString& childColumn, bool shared);
QString usedBy(const QString& childTable, const QString& childColumn, const QString& value);

SchemaObject trigger(const QString& name, const QString& table, const QString& create);
// IS DISTINCT FROM is PostgreSQL's; SQLite says IS NOT.
QString sqliteIs(QString condition);

struct SqliteRules
{
    std::vector<SchemaObject> list;

    static QString raise(const QString& message, const QString& when);
    void add(const QString& name, const QString& moment, const QString& table, const QString& when,
             const QString& body);
};

struct PostgresRules
{
    std::vector<SchemaObject> list;

    static QString raise(const QString& message, const QString& when);
    // A check locks the rows it relies on and then reads what is committed, which a transaction
    // reading from its first snapshot (REPEATABLE READ, SERIALIZABLE) would not see: such a
    // transaction may not write where a rule watches. The program's own sessions say READ
    // COMMITTED; a hand-typed session at the server's other default is told what to do.
    static QString readCommittedOnly();
    // Locks the rows the check relies on and refuses when there is none: another workstation's
    // delete or rename of them waits for this transaction, and this one sees theirs.
    static QString lockOrRaise(const QString& message, const QString& from, const QString& where, bool update = false);
    // One function and its trigger, both named name.
    // when: the trigger's WHEN condition over NEW, so that rows it cannot concern (a returned
    // contract carried over to a renamed customer) do not call the function at all.
    void add(const QString& name, const QString& moment, const QString& table, const QString& body,
             const QString& result, const QString& declare = QString(), const QString& when = QString());
    // A CHECK constraint kept by the server itself; the checks go before every other rule, the
    // one added last first.
    void addCheck(const QString& name, const QString& table, const QString& condition);
};

// The families, each with both engines' rules, in the order schema_rules.cpp makes them.
void addContractRules(SqliteRules& r);
void addContractRules(PostgresRules& r);
void addVehicleRules(SqliteRules& r);
void addVehicleRules(PostgresRules& r);
void addCustomerRules(SqliteRules& r);
void addCustomerRules(PostgresRules& r);
void addActionLogRules(SqliteRules& r);
void addActionLogRules(PostgresRules& r);
void addFitnessRules(SqliteRules& r);
void addFitnessRules(PostgresRules& r);
void addBookingRules(SqliteRules& r);
void addBookingRules(PostgresRules& r);
void addBranchRules(SqliteRules& r);
void addBranchRules(PostgresRules& r);
void addTransferRules(SqliteRules& r);
void addTransferRules(PostgresRules& r);

} // namespace schemarules
