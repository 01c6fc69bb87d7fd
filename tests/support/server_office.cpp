#include "support/server_office.h"

#include "data/operator_roles.h"
#include "data/schema.h"
#include "data/server_roles.h"
#include "data/server_sign_in.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <atomic>

namespace {
std::atomic<int> offices{0};
}

ServerOffice::ServerOffice(bool roles)
{
    const QString suffix = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(offices.fetch_add(1));
    m_owner = QStringLiteral("cr_o") + suffix;
    m_gate = QStringLiteral("cr_g") + suffix;
    m_database = std::make_unique<TestDatabase>(QStringLiteral("postgres"), false, false);
    if (roles)
        setUpRoles();
}

void ServerOffice::setUpRoles()
{
    auto db = superuser();
    setUpServerRoles(*db, m_owner, m_gate);
    // The test server asks a password of every role but its superuser: these two give the one
    // the tests' connections offer (PGPASSWORD).
    const QString password = qEnvironmentVariable("PGPASSWORD");
    for (const QString& role : {m_owner, m_gate})
        db->executeScript(QStringLiteral("ALTER ROLE \"%1\" PASSWORD %2").arg(role, sqlText(password)));
}

ServerOffice::~ServerOffice()
{
    forgetOperatorLogin();
    setCurrentDb(nullptr);
    m_database.reset();
    clsCurrentDb admin(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
    if (!admin.isOpen())
        return;
    try {
        const RecordSet rs = admin.OpenRecordset(
            QStringLiteral("select rolname from pg_roles where starts_with(rolname, ?) or rolname = ? order by "
                           "rolcanlogin desc, length(rolname) desc"),
            {m_owner + QLatin1Char('_'), m_gate});
        for (int r = 0; r < rs.RecordCount(); ++r)
            admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(rs.text(r, 0)));
        admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_owner));
    } catch (const DbError& e) {
        qWarning("roles left on the test server: %s", qPrintable(e.message()));
    }
}

QString ServerOffice::as(const QString& role) const
{
    QUrl url(m_database->location());
    url.setUserName(role);
    return url.toString();
}

std::unique_ptr<clsCurrentDb> ServerOffice::superuser() const
{
    return std::make_unique<clsCurrentDb>(m_database->location(), clsCurrentDb::SchemaCheck::None);
}

qint64 ServerOffice::addOperator(const QString& name, const QString& role, const QString& password)
{
    auto db = superuser();
    const RecordSet added =
        db->OpenRecordset(QStringLiteral("insert into \"管理员信息\" (\"名称\") values (?) returning \"ID\""), {name});
    const qint64 id = static_cast<qint64>(added.number(0, 0));
    db->ExeSql(QStringLiteral("update \"操作员权限\" set \"角色\"=? where \"管理员ID\"=?"), {role, id});
    setServerPassword(*db, id, password);
    return id;
}

QString ServerOffice::loginRole(const QString& name) const
{
    return superuser()->OpenRecordset(QStringLiteral("select cr_login_role(?)"), {name}).text(0, 0);
}

SignInResult ServerOffice::signIn(const QString& name, const QString& password, std::unique_ptr<clsCurrentDb>* session,
                                  const QString& workstation) const
{
    // Each sign-in is a workstation of its own: the program's later connections are the last
    // operator's, not this one's gate.
    forgetOperatorLogin();
    clsCurrentDb gate(gateLocation());
    if (!gate.isOpen() || !gate.isGate())
        throw DbError(QStringLiteral("not the gate: ") + gate.openError());
    return attemptServerSignIn(gate, name, password, session, workstation);
}

void ServerOffice::openWindow(const QString& name, const QString& workstation) const
{
    forgetOperatorLogin();
    clsCurrentDb gate(gateLocation());
    gate.OpenRecordset(QStringLiteral("select * from cr_sign_in_begin(?, ?, ?)"),
                       {name, unknownSignInName(name), workstation});
}

ServerOffice::Psql ServerOffice::psql(const QString& role, const QString& password, const QString& script) const
{
    const QUrl url(m_database->location());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-w"),
                                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-At"),
                                     QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                         .arg(url.host())
                                         .arg(url.port())
                                         .arg(url.path().mid(1), role)});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
