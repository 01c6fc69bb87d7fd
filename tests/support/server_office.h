#pragma once
// An office on the test server set up as `carrental-db roles` sets one up: an owner, a gate and
// the three groups, with operators who sign in as themselves (the server checks their
// passwords). The roles go with the fixture.
#include "data/engine.h"
#include "data/session.h"
#include "data/sign_in.h"
#include "support/test_database.h"

#include <QString>
#include <memory>

class ServerOffice
{
public:
    // roles: set the roles up at once (else call setUpRoles).
    explicit ServerOffice(bool roles = true);
    ~ServerOffice();

    void setUpRoles();
    QString owner() const { return m_owner; }
    QString gate() const { return m_gate; }
    // The office's location as its workstations store it (the gate), and as its owner.
    QString gateLocation() const { return as(m_gate); }
    QString ownerLocation() const { return as(m_owner); }
    QString superuserLocation() const { return m_database->location(); }
    // A connection as the tests' superuser.
    std::unique_ptr<clsCurrentDb> superuser() const;

    // A new operator of that role (店员, 店长, 老板) and password; his key.
    qint64 addOperator(const QString& name, const QString& role, const QString& password);
    // The operator's login role on the server.
    QString loginRole(const QString& name) const;

    // A sign-in through the gate from workstation; the operator's connection when accepted.
    SignInResult signIn(const QString& name, const QString& password, std::unique_ptr<clsCurrentDb>* session,
                        const QString& workstation = QStringLiteral("counter-1")) const;
    // The server's check asked as a workstation does before it connects as the operator.
    void openWindow(const QString& name, const QString& workstation = QStringLiteral("psql")) const;

    struct Psql
    {
        int exitCode = -1;
        QString output; // standard output and error
    };
    // A script run by psql as that role with that password (ON_ERROR_STOP); an empty password:
    // the one every other role of the tests gives (PGPASSWORD).
    Psql psql(const QString& role, const QString& password, const QString& script) const;

private:
    QString as(const QString& role) const;

    std::unique_ptr<TestDatabase> m_database;
    QString m_owner;
    QString m_gate;
};
