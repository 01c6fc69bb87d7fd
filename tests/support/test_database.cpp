#include "test_database.h"

#include "windows/list/list_window.h"

#include "data/database_builder.h"
#include "data/schema.h"
#include "data/schema_version.h"
#include "data/session.h"
#include "rental/core/demo_office.h"

#include <QAtomicInt>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUuid>

namespace {

// The programs hand the demo office's maker over at start; so does every test using this file.
const bool kDemoOfficeMakerSet = (setDemoOfficeMaker(rental::fillDemoOffice), true);

QString postgresAdminUri()
{
    return qEnvironmentVariable("CARRENTAL_TEST_PG");
}

// The demo and the empty database are made once per test program and copied, since
// hashing the administrator's password is slow on purpose.
QString sqliteTemplate(bool demo)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + (demo ? QStringLiteral("/demo.db") : QStringLiteral("/empty.db"));
    if (!QFile::exists(path)) {
        CreateOptions options;
        options.demo = demo;
        createDatabase(path, options);
    }
    return path;
}

QString withDatabase(const QString& uri, const QString& database)
{
    QUrl url(uri);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

} // namespace

QStringList availableEngines()
{
    QStringList engines{QStringLiteral("sqlite")};
    if (!postgresAdminUri().isEmpty())
        engines << QStringLiteral("postgres");
    return engines;
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString& engine : availableEngines())
        QTest::newRow(engine.toUtf8().constData()) << engine;
}

TestDatabase::TestDatabase(const QString& engine, bool demo, bool install)
{
    // A test looks at a list's rows as soon as it has opened it: the list waits for all of them
    // (the tests of rows coming in while the window answers set their own wait).
    ListWindow::setWholeReadWait(60000);
    if (engine == QLatin1String("postgres")) {
        m_engine = EngineKind::Postgres;
        if (postgresAdminUri().isEmpty())
            qFatal("no PostgreSQL server for the tests (CARRENTAL_TEST_PG is not set)");
        m_serverDatabase = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        {
            clsCurrentDb admin(postgresAdminUri(), clsCurrentDb::SchemaCheck::None);
            if (!admin.isOpen())
                qFatal("cannot reach the test server: %s", qUtf8Printable(admin.openError()));
            admin.ExeSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_serverDatabase));
        }
        m_location = withDatabase(postgresAdminUri(), m_serverDatabase);
        CreateOptions options;
        options.demo = demo;
        createDatabase(m_location, options);
    } else {
        m_location = m_dir.path() + QStringLiteral("/Data.db");
        QFile::copy(sqliteTemplate(demo), m_location);
        QFile(m_location).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    if (install) {
        auto session = std::make_unique<clsCurrentDb>(m_location);
        if (!session->isOpen())
            qFatal("test database does not open: %s", qUtf8Printable(session->openError()));
        setCurrentDb(std::move(session));
        m_installed = true;
    }
}

TestDatabase::~TestDatabase()
{
    if (m_installed)
        setCurrentDb(nullptr);
    if (!m_serverDatabase.isEmpty()) {
        clsCurrentDb admin(postgresAdminUri(), clsCurrentDb::SchemaCheck::None);
        if (admin.isOpen()) {
            try {
                admin.ExeSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_serverDatabase));
            } catch (const DbError&) {
            }
        }
    }
}

std::unique_ptr<clsCurrentDb> TestDatabase::connect() const
{
    return std::make_unique<clsCurrentDb>(m_location);
}

double TestDatabase::scalar(const QString& sql, const QVariantList& params) const
{
    const RecordSet rs = connect()->OpenRecordset(sql, params);
    return rs.RecordCount() == 0 ? 0 : rs.number(0, 0);
}

QString TestDatabase::text(const QString& sql, const QVariantList& params) const
{
    const RecordSet rs = connect()->OpenRecordset(sql, params);
    return rs.RecordCount() == 0 ? QString() : rs.text(0, 0);
}

void writeWithoutRules(clsCurrentDb& db, const std::function<void()>& write)
{
    for (const SchemaObject& o : schemaObjects(db.engine())) {
        if (o.type == SchemaObjectType::Trigger || o.type == SchemaObjectType::Check)
            db.executeScript(dropStatement(o));
    }
    write();
    upgradeSchema(db);
}
