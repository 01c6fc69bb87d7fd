#pragma once
// A fresh database for one test, installed as the shared session. SQLite always; PostgreSQL
// when CARRENTAL_TEST_PG is set (the test command starts a throw-away server and sets it).
#include "data/engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class clsCurrentDb;

// The engines this machine can test: "sqlite", and "postgres" when a server is there.
QStringList availableEngines();

class TestDatabase
{
public:
    // engine: "sqlite" or "postgres". demo: fill the demo office.
    explicit TestDatabase(const QString& engine = QStringLiteral("sqlite"), bool demo = false, bool install = true);
    ~TestDatabase();

    QString location() const { return m_location; }
    EngineKind engine() const { return m_engine; }
    // A second, independent connection to the same database (another workstation).
    std::unique_ptr<clsCurrentDb> connect() const;
    // Number of rows a query returns / the first value, through a fresh connection.
    double scalar(const QString& sql, const QVariantList& params = {}) const;
    QString text(const QString& sql, const QVariantList& params = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_location;
    QString m_serverDatabase; // PostgreSQL: the database made for this test
    EngineKind m_engine = EngineKind::Sqlite;
    bool m_installed = false;
};

// Runs write as an older program or a hand-typed statement could before the database kept its
// rules: every rule off, then put back by the upgrade; the records written stay as they are.
void writeWithoutRules(clsCurrentDb& db, const std::function<void()>& write);

// The global "engine" column, one row per available engine: call from initTestCase_data(), so
// every test function runs once per engine and takes it with QFETCH_GLOBAL(QString, engine).
void addEngineRows();
