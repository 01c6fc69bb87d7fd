#pragma once
// What the tests of finding the database share: a program folder, a folder elsewhere with a
// real database, the user's config and data folders, and the files read and written there.
#include "data/database_builder.h"
#include "data/engine.h"
#include "data/location.h"
#include "data/session.h"
#include "data/settings.h"
#include "rental/core/demo_office.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

namespace database_location {

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

struct LocationFixture
{
    QTemporaryDir m_program; // stands for the program folder
    QTemporaryDir m_elsewhere;
    QTemporaryDir m_home; // the user's config and data folders
    QString m_database;   // a real database outside the program folder

    QString configHome() const { return m_home.path() + QStringLiteral("/config"); }
    QString dataHome() const { return m_home.path() + QStringLiteral("/data"); }

    QString ini() const { return m_program.path() + QStringLiteral("/UserDefault.ini"); }

    void setUpCase()
    {
        // The new-database offer may fill a demo office; the program hands its maker over at start.
        setDemoOfficeMaker(rental::fillDemoOffice);
        m_database = m_elsewhere.path() + QStringLiteral("/office.db");
        createDatabase(m_database, CreateOptions{});
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    }
    void setUp()
    {
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
        QDir(configHome()).removeRecursively();
        QDir(dataHome()).removeRecursively();
        setAppPathForTests(m_program.path());
        QFile::remove(ini());
        QFile::remove(m_program.path() + QStringLiteral("/Data.db"));
        setCurrentDb(nullptr);
    }
    void tearDown() { setAppPathForTests(m_program.path()); }
    void tearDownCase() { setAppPathForTests(QString()); }
};

} // namespace database_location
