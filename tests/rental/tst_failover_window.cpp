// The contract editor through a server that goes away: the clerk's typing stays in the window,
// the session connects again (the status bar says so meanwhile, the event loop keeps turning),
// and the contract is stored once. A commit cut off on the way is resolved by what the server
// holds before it is made again.
//
// Run by scripts/test-failover.sh with CARRENTAL_FAILOVER_LOCATION (both nodes' location) and
// CARRENTAL_FAILOVER_SIGNALS (a folder), throughFailover waits with its window filled in
// until the script has killed the primary's machine, then presses 添加.
#include "app/server_wait_widgets.h"
#include "data/server_wait.h"
#include "rental_edit_fixture.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QUrl>

using namespace rental_edit;

namespace {

// What the status bar said while the session waited, and how often the event loop turned.
struct WaitWatch
{
    QMainWindow main;
    QStringList notices;
    int ticks = 0;
    QTimer ticker;
    ServerWaitHandlers before;

    WaitWatch()
    {
        main.resize(400, 300);
        main.show();
        installServerWaitWidgets();
        const ServerWaitHandlers widgets = serverWaitHandlers();
        ServerWaitHandlers watching;
        watching.show = [this, widgets](bool waiting) {
            widgets.show(waiting);
            if (waiting)
                notices << main.statusBar()->currentMessage();
        };
        before = setServerWaitHandlers(watching);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(10);
    }
    ~WaitWatch() { setServerWaitHandlers(before); }
};

// The office's rental editor with a contract typed in: 京A12345 for 张伟, 9000 received.
std::unique_ptr<RentalEditWindow> typedContract(const Office& o)
{
    auto w = openWindow<RentalEditWindow>();
    choose(w.get(), QStringLiteral("京A12345"), o.zhang);
    line(w.get(), "Text1")->setText(QStringLiteral("9000"));
    return w;
}

void pressAdd(RentalEditWindow* w)
{
    PromptScript prompts;
    prompts.answer(vbNo); // no agreement
    prompts.answer(vbNo); // no second contract
    button(w, "cmdAddNew")->click();
    QCOMPARE(numbersHidden(prompts.texts()), (QStringList{kAgreementOffer, kContinue}));
}

double contractsOf(clsCurrentDb& db, const QString& plate)
{
    return db.OpenRecordset(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"车牌ID\"=?"), {plate})
        .number(0, 0);
}

void waitForFile(const QString& path, int seconds)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < seconds * 1000)
        QTest::qWait(50);
}

} // namespace

class TestFailoverWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init() { fixClock(friday()); }
    void cleanup() { setClock({}); }

    // The server ends the session's connection while the clerk types (a restart, a failover to
    // a standby): the window keeps what was typed and 添加 stores it once.
    // The commit itself is cut off (here by the server ending the connection while it runs the
    // contract's deferred checks): the program finds the contract not stored and makes it once
    // more, in a new transaction.
    void typedContractIsStoredOnce_data()
    {
        QTest::addColumn<bool>("duringCommit");
        QTest::newRow("connection cut while typing") << false;
        QTest::newRow("connection cut during the commit") << true;
    }
    void typedContractIsStoredOnce()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, duringCommit);
        if (engine != QLatin1String("postgres"))
            QSKIP("a server's case: a SQLite file does not go away");
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        WaitWatch watch;
        auto w = typedContract(o);
        const std::unique_ptr<clsCurrentDb> admin = t.connect();
        if (duringCommit) {
            // Once only: a sequence is not undone with the transaction it is used in.
            admin->executeScript(QStringLiteral(
                "create sequence cut_once; "
                "create function cut_commit() returns trigger language plpgsql as $$ begin "
                "if nextval('cut_once') = 1 then perform pg_terminate_backend(pg_backend_pid()); "
                "perform pg_sleep(5); end if; return null; end $$; "
                "create constraint trigger cut_commit after insert on \"汽车租赁信息\" deferrable initially "
                "deferred for each row execute function cut_commit()"));
        } else {
            const QString pid = gCurrentDb().OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0);
            admin->OpenRecordset(QStringLiteral("select pg_terminate_backend(?)"), {pid.toInt()});
        }
        QCOMPARE(line(w.get(), "Text1")->text(), QStringLiteral("9000"));
        pressAdd(w.get());
        QCOMPARE(contractsOf(*admin, QStringLiteral("京A12345")), 1.0);
        QCOMPARE(admin->OpenRecordset(QStringLiteral("select \"实收押金费用\" from \"汽车租赁信息\"")).text(0, 0),
                 QStringLiteral("9000"));
        if (duringCommit)
            QCOMPARE(admin->OpenRecordset(QStringLiteral("select last_value from cut_once")).number(0, 0), 2.0);
        QCOMPARE(watch.notices, QStringList{QString::fromUtf8(kReconnectingNotice)});
        // The bar goes once the session is back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch.main.findChild<QStatusBar*>(QStringLiteral("statusReconnecting")));
    }

    // A commit whose answer never came: stored after all, the action is done and not made
    // again; not stored, it is made once more. Never twice.
    void commitInDoubtIsResolved_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored before the cut") << true;
        QTest::newRow("not stored") << false;
    }
    void commitInDoubtIsResolved()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, stored);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        int runs = 0;
        const auto modes = [&] {
            return db.OpenRecordset(QStringLiteral("select count(*) from \"租赁模式\"")).number(0, 0);
        };
        const double before = modes();
        const rental::ActionResult result = rental::inTransaction(
            db,
            [&]() -> rental::ActionResult {
                ++runs;
                db.ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"),
                          {QStringLiteral("年租")});
                if (runs == 1)
                    throw DbError(QStringLiteral("cut"), DbError::Cause::CommitInDoubt);
                return {};
            },
            [&] {
                // What the server holds now, as another workstation sees it.
                if (stored)
                    t.connect()->ExeSql(QStringLiteral("insert into \"租赁模式\" (\"租赁模式\") values (?)"),
                                        {QStringLiteral("年租")});
                return t.connect()
                           ->OpenRecordset(QStringLiteral("select 1 from \"租赁模式\" where \"租赁模式\"=?"),
                                           {QStringLiteral("年租")})
                           .RecordCount() > 0;
            });
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(runs, stored ? 1 : 2);
        QCOMPARE(modes(), before + 1);
    }

    // The server stays away for the whole round of reconnecting (a minute; shortened here): the
    // box of 重试, 退出 and 另选数据库位置. 重试 tries another round, which finds the server back;
    // 退出 ends the program.
    void serverAwayAfterTheRound_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("retry") << vbRetry;
        QTest::newRow("quit") << vbQuit;
    }
    void serverAwayAfterTheRound()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, answer);
        if (engine != QLatin1String("postgres"))
            QSKIP("a server's case");
        TestDatabase t(engine);
        WaitWatch watch;
        const ReconnectTiming minute = reconnectTiming();
        setReconnectTiming({300, 50, 100});
        // From the server's own database: a database cannot shut out the connection that asks.
        const auto admin =
            std::make_unique<clsCurrentDb>(qEnvironmentVariable("CARRENTAL_TEST_PG"), clsCurrentDb::SchemaCheck::None);
        const QString name = QUrl(t.location()).path().mid(1);
        const auto allow = [&](bool allowed) {
            admin->ExeSql(QStringLiteral("alter database %1 allow_connections %2")
                              .arg(name, allowed ? QStringLiteral("true") : QStringLiteral("false")));
        };
        allow(false);
        const QString pid = gCurrentDb().OpenRecordset(QStringLiteral("select pg_backend_pid()")).text(0, 0);
        admin->OpenRecordset(QStringLiteral("select pg_terminate_backend(?)"), {pid.toInt()});
        PromptScript prompts;
        prompts.answer(answer);
        // The server is back by the time the clerk presses 重试.
        const PromptHandlers script = setPromptHandlers({});
        PromptHandlers backFirst;
        backFirst.message = [&](const QString& prompt, int buttons) {
            allow(true);
            return script.message(prompt, buttons);
        };
        setPromptHandlers(backFirst);
        std::optional<double> modes;
        try {
            modes = gCurrentDb().OpenRecordset(QStringLiteral("select count(*) from \"租赁模式\"")).number(0, 0);
        } catch (const ProgramEnded&) {
        }
        setPromptHandlers(script);
        setReconnectTiming(minute);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.messages().first().buttons, vbRetryQuitElsewhere + vbExclamation);
        QVERIFY(prompts.last().contains(QStringLiteral("一分钟内没能重新连上")));
        QVERIFY(prompts.last().contains(QStringLiteral("正在填写的内容都还在")));
        QCOMPARE(prompts.endings(), answer == vbQuit ? 1 : 0);
        QCOMPARE(modes.has_value(), answer == vbRetry);
        if (modes)
            QCOMPARE(*modes, 3.0);
        QCOMPARE(watch.notices, QStringList{QString::fromUtf8(kReconnectingNotice)});
        if (answer == vbQuit)
            setCurrentDb(nullptr);
    }

    // With a real monitor and two nodes (scripts/test-failover.sh): the window filled in, the
    // primary's machine killed, 添加 pressed while the standby takes over.
    void throughFailover()
    {
        QFETCH_GLOBAL(QString, engine);
        const QString location = qEnvironmentVariable("CARRENTAL_FAILOVER_LOCATION");
        const QString folder = qEnvironmentVariable("CARRENTAL_FAILOVER_SIGNALS");
        if (location.isEmpty() || engine != QLatin1String("postgres"))
            QSKIP("run by scripts/test-failover.sh, with a monitor and two nodes");
        setCurrentDb(std::make_unique<clsCurrentDb>(location));
        QVERIFY2(gCurrentDb().isOpen(), qPrintable(gCurrentDb().openError()));
        const Office o = addOffice(gCurrentDb());
        WaitWatch watch;
        auto w = typedContract(o);
        QFile(QDir(folder).filePath(QStringLiteral("ready"))).open(QIODevice::WriteOnly);
        waitForFile(QDir(folder).filePath(QStringLiteral("killed")), 120);
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("killed"))));
        QCOMPARE(line(w.get(), "Text1")->text(), QStringLiteral("9000"));
        const int ticksBefore = watch.ticks;
        QElapsedTimer pressed;
        pressed.start();
        pressAdd(w.get());
        qInfo("stored %.1f s after the press", pressed.elapsed() / 1000.0);
        QCOMPARE(watch.notices, QStringList{QString::fromUtf8(kReconnectingNotice)});
        // The event loop went on turning while the session waited for the new primary.
        QVERIFY(watch.ticks - ticksBefore > pressed.elapsed() / 100);
        QCOMPARE(contractsOf(gCurrentDb(), QStringLiteral("京A12345")), 1.0);
        setCurrentDb(nullptr);
    }
};

QTEST_MAIN(TestFailoverWindow)
#include "tst_failover_window.moc"
