// A failure of the database tells the operator, in Chinese, what happened and what to do first,
// with the engine's own text after it for the administrator; the office's own rules, which
// speak Chinese already, are left as they are.
#include "data/db_error.h"
#include "data/session.h"
#include "data/storage_failure.h"
#include "support/test_database.h"

#include <QTest>

namespace {

QString failureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestStorageFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { setCurrentDb(nullptr); }

    void failuresSayWhatToDo_data()
    {
        QTest::addColumn<QString>("only"); // the engine the case is for; empty: both
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("opens");      // what the message starts with
        QTest::addColumn<QString>("enginesays"); // the engine's text, kept after it
        QTest::newRow("a table that is not there")
            << "sqlite"
            << "select * from \"没有的表\"" << kGeneralFailureAdvice << "no such table";
        QTest::newRow("a table that is not there, server") << "postgres"
                                                           << "select * from \"没有的表\""
                                                           << "数据库里缺少本程序需要的表或列。"
                                                           << "does not exist";
        QTest::newRow("a key of the server's own")
            << "postgres"
            << "insert into \"车库信息\" (\"车库名称\") values ('Z-1'), ('Z-1')" << kRuleFailureAdvice << "duplicate";
        QTest::newRow("a check of the engine's own")
            << "sqlite"
            << "insert into \"车辆信息\" (\"车牌号码\",\"日租金\") values ('Q-1','abc')" << kRuleFailureAdvice
            << "CHECK constraint failed";
        QTest::newRow("a number the server cannot read")
            << "postgres"
            << "insert into \"车辆信息\" (\"车牌号码\",\"日租金\") values ('Q-1','abc')" << kGeneralFailureAdvice
            << "abc";
        QTest::newRow("a rule of the office's own")
            << ""
            << "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"合同状态\") values "
               "('X-1','没有的车','没有的客户','出租')"
            << ""
            << "";
    }
    void failuresSayWhatToDo()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, sql);
        QFETCH(QString, opens);
        QFETCH(QString, enginesays);
        if (!only.isEmpty() && only != engine)
            QSKIP("a case of the other engine");
        TestDatabase t(engine);
        const QString message = failureOf([&] { gCurrentDb().ExeSql(sql); });
        QVERIFY2(!message.isEmpty(), "the statement was accepted");
        QVERIFY2(isOwnWords(message.left(8)), qPrintable(message));
        if (!opens.isEmpty())
            QVERIFY2(message.startsWith(opens), qPrintable(message));
        else // the office's rule: its own words, nothing put before them
            QVERIFY2(!message.startsWith(QString::fromUtf8(kGeneralFailureAdvice)) &&
                         !message.startsWith(QString::fromUtf8(kRuleFailureAdvice)),
                     qPrintable(message));
        if (!enginesays.isEmpty())
            QVERIFY2(message.contains(QLatin1Char('(')) && message.contains(enginesays), qPrintable(message));
    }

    // A server that is not there, and a connection cut in the middle of a change.
    void serverGoneSaysWhatToDo()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgres"))
            QSKIP("a server's failure");
        clsCurrentDb nowhere(QStringLiteral("postgresql://127.0.0.1:1/carrental?connect_timeout=3"));
        QVERIFY(!nowhere.isOpen());
        QVERIFY2(nowhere.openError().startsWith(QStringLiteral("无法连接数据库服务器。请检查服务器是否已启动")),
                 qPrintable(nowhere.openError()));
        QVERIFY2(nowhere.openError().contains(QStringLiteral("127.0.0.1")), qPrintable(nowhere.openError()));

        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const QString pid = db.OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0);
        const QString message = failureOf([&] {
            WriteTransaction tx(db);
            t.connect()->OpenRecordset(QStringLiteral("select pg_terminate_backend(?)"), {pid.toLongLong()});
            db.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values ('季租')"));
            tx.commit();
        });
        QVERIFY2(message.startsWith(QStringLiteral("与数据库服务器的连接断开了, 操作没有完成。请检查网络")),
                 qPrintable(message));
    }
};

QTEST_MAIN(TestStorageFailure)
#include "tst_storage_failure.moc"
