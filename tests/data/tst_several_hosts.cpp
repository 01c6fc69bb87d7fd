// A location naming several hosts (a primary and its standby): the program connects to the one
// that takes writes, through the list, in either of libpq's forms.
#include "data/postgres_connect.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QTest>
#include <QUrl>

namespace {

QString optionOf(PGconn* conn, const char* key)
{
    QString value;
    PQconninfoOption* options = PQconninfo(conn);
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, key) == 0 && o->val)
            value = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return value;
}

} // namespace

class TestSeveralHosts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }

    // With several hosts the program asks for the one that takes writes, unless the location
    // says otherwise; a single host is taken as it is.
    void theHostThatWritesIsAskedFor_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("sessionAttrs");
        const auto row = [](const char* name, const char* location, bool several, const char* attrs) {
            QTest::newRow(name) << QString::fromUtf8(location) << several << QString::fromUtf8(attrs);
        };
        row("one host", "postgresql://127.0.0.1:1/office", false, "any");
        row("URI, two hosts", "postgresql://127.0.0.1:1,127.0.0.1:2/office", true, "read-write");
        row("key=value, two hosts", "host=127.0.0.1,127.0.0.1 port=1,2 dbname=office", true, "read-write");
        row("the location's own choice", "postgresql://127.0.0.1:1,127.0.0.1:2/office?target_session_attrs=any", true,
            "any");
        row("host in a parameter", "postgresql:///office?host=127.0.0.1,127.0.0.2&port=1", true, "read-write");
    }
    void theHostThatWritesIsAskedFor()
    {
        QFETCH(QString, location);
        QFETCH(bool, several);
        QFETCH(QString, sessionAttrs);
        QVERIFY(isServerLocation(location));
        QVERIFY(serverLocationProblem(location).isEmpty());
        QCOMPARE(pg::namesSeveralHosts(location.toUtf8()), several);
        PGconn* conn = pg::connectOnce(location.toUtf8(), 1);
        QCOMPARE(optionOf(conn, "target_session_attrs"), sessionAttrs);
        QCOMPARE(optionOf(conn, "dbname"), QStringLiteral("office"));
        PQfinish(conn);
    }

    // The first host is down (its machine died): the session opens on the next one, and opens
    // again there after its connection was cut.
    void theNextHostIsTried()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a server's case");
        TestDatabase t(engine);
        const QUrl server(t.location());
        const QString location = QStringLiteral("postgresql://%1@127.0.0.1:1,%2:%3%4")
                                     .arg(server.userName(), server.host())
                                     .arg(server.port())
                                     .arg(server.path());
        clsCurrentDb db(location);
        QVERIFY2(db.isOpen(), qPrintable(db.openError()));
        const QString pid = db.OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0);
        t.connect()->OpenRecordset(QStringLiteral("select pg_terminate_backend(?)"), {pid.toInt()});
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from \"租赁模式\"")).number(0, 0), 3.0);
        QVERIFY(db.OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0) != pid);
    }
};

QTEST_GUILESS_MAIN(TestSeveralHosts)
#include "tst_several_hosts.moc"
