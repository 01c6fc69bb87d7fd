// No statement of a store action (rent-out, settlement, a vehicle's and a customer's save) and
// no trigger those statements fire reads a whole table of the office's growing tables: each is
// planned on an index, on a database with the planner's statistics and on one without (a plan
// that changes with them gives one office a fast window and the next a slow one). The statements are the ones the
// actions really send, traced on SQLite; the trigger bodies are planned with their NEW and OLD values as parameters. On
// PostgreSQL the same statements are planned with sequential scans disfavoured, so a scan left over is one no index can
// serve.
#include "../windows/editors/editor_fixture.h"
#include "data/contract_overlap.h"
#include "data/integrity_check.h"
#include "data/schema.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/booking_sheet_data.h"
#include "rental/core/contract_actions.h"
#include "support/prompt_script.h"
#include "support/sample_contract.h"
#include "support/test_database.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <sqlite3.h>

namespace {

// The tables that grow with the office's years.
const QStringList kGrowing = {QStringLiteral("汽车租赁信息"), QStringLiteral("车辆信息"), QStringLiteral("客户信息"),
                              QStringLiteral("车库信息"), QStringLiteral("操作日志")};

// Every top-level statement the session sends while tracing.
class StatementTrace
{
public:
    explicit StatementTrace(sqlite3* db) : m_db(db)
    {
        sqlite3_trace_v2(
            m_db, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* statement, void* text) {
                const char* sql = static_cast<const char*>(text);
                if (sql && qstrncmp(sql, "--", 2) != 0) // "-- TRIGGER ...": planned from its body below
                    static_cast<StatementTrace*>(self)->statements
                        << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
                return 0;
            },
            this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    QStringList statements;

private:
    sqlite3* m_db;
};

// Whether one line of SQLite's plan of sql reads a whole growing table (or all its rows of one
// state); table aliases are resolved from the statement's text ("FROM "汽车租赁信息" k").
bool readsAGrowingTable(const QString& detail, const QString& sql)
{
    // A state has three values: searching by it alone reads every rented car or open contract.
    for (const char* weak : {"ix车辆信息_汽车状态", "ix汽车租赁信息_合同状态"}) {
        if (detail.contains(QStringLiteral("INDEX %1 ").arg(QString::fromUtf8(weak))))
            return true;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^SCAN (\\S+)")).match(detail);
    if (!m.hasMatch())
        return false;
    QString table = m.captured(1);
    const QRegularExpressionMatch alias =
        QRegularExpression(QStringLiteral("\"([^\"]+)\"\\s+(?:AS\\s+)?%1\\b").arg(QRegularExpression::escape(table)))
            .match(sql);
    if (alias.hasMatch())
        table = alias.captured(1);
    return kGrowing.contains(table);
}

// The scans of a growing table in SQLite's plan of a statement.
QStringList sqliteScans(clsCurrentDb& db, const QString& sql)
{
    const RecordSet plan =
        db.OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, QVariantList(sql.count(QLatin1Char('?'))));
    QStringList scans;
    for (int r = 0; r < plan.RecordCount(); ++r) {
        const QString detail = plan.text(r, plan.fieldIndex(QStringLiteral("detail")));
        if (readsAGrowingTable(detail, sql))
            scans << detail;
    }
    return scans;
}

// The lines of SQLite's plan that run once per row of an outer query: everything under a
// correlated subquery.
QStringList correlatedPlanLines(clsCurrentDb& db, const QString& sql)
{
    const RecordSet plan = db.OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QSet<qint64> inner;
    QStringList lines;
    for (int r = 0; r < plan.RecordCount(); ++r) {
        const qint64 id = plan.number(r, plan.fieldIndex(QStringLiteral("id")));
        const qint64 parent = plan.number(r, plan.fieldIndex(QStringLiteral("parent")));
        const QString detail = plan.text(r, plan.fieldIndex(QStringLiteral("detail")));
        if (inner.contains(parent)) {
            inner.insert(id);
            lines << detail;
        } else if (detail.startsWith(QStringLiteral("CORRELATED"))) {
            inner.insert(id);
        }
    }
    return lines;
}

QStringList postgresScans(clsCurrentDb& db, const QString& sql)
{
    const qsizetype marks = sql.count(QLatin1Char('?'));
    const RecordSet plan = db.OpenRecordset(QStringLiteral("EXPLAIN ") + sql, QVariantList(marks, QVariant()));
    QStringList scans;
    for (int r = 0; r < plan.RecordCount(); ++r) {
        const QString line = plan.text(r, 0);
        for (const QString& table : kGrowing) {
            if (line.contains(QStringLiteral("Seq Scan on \"%1\"").arg(table)) ||
                line.contains(QStringLiteral("Seq Scan on %1").arg(table)))
                scans << line.trimmed();
        }
    }
    return scans;
}

// The statements of each SQLite trigger on a growing table, as statements of their own: NEW
// and OLD values become parameters, RAISE a plain value.
QList<QPair<QString, QString>> triggerStatements(clsCurrentDb& db)
{
    QList<QPair<QString, QString>> all;
    const RecordSet triggers =
        db.OpenRecordset(QStringLiteral("select name, tbl_name, sql from sqlite_master where type='trigger'"));
    for (int t = 0; t < triggers.RecordCount(); ++t) {
        if (!kGrowing.contains(triggers.text(t, 1)))
            continue;
        QString body = triggers.text(t, 2);
        body = body.mid(body.indexOf(QStringLiteral(" BEGIN\n")) + 7);
        body = body.left(body.lastIndexOf(QStringLiteral("END")));
        body.replace(QRegularExpression(QStringLiteral("\\b(NEW|OLD)\\.\"[^\"]+\"")), QStringLiteral("?"));
        body.replace(QRegularExpression(QStringLiteral("RAISE\\(\\w+, '[^']*'\\)")), QStringLiteral("NULL"));
        for (const QString& statement : body.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty())
                all.append({triggers.text(t, 0), statement.trimmed()});
        }
    }
    return all;
}

// The planner's statistics as ANALYZE left them (the database is made with them), or none at
// all, as in a database never analysed. The session is opened again, so that it plans with
// what is there now; on SQLite the statistics go on a connection of the C API's own, since
// closing a session brings them up to date.
void useStatistics(const TestDatabase& test, bool statistics)
{
    if (statistics)
        return;
    if (test.engine() == EngineKind::Sqlite) {
        setCurrentDb(nullptr);
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(test.location().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(test.location()));
        for (const char* table : {"sqlite_stat1", "sqlite_stat4"}) {
            const QByteArray sql = QByteArrayLiteral("DELETE FROM ") + table;
            sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(raw);
    } else {
        // What a table never analysed has: no column statistics, no row count.
        gCurrentDb().executeScript(QStringLiteral(
            "DELETE FROM pg_statistic WHERE starelid IN (SELECT c.oid FROM pg_class c WHERE c.relnamespace = "
            "current_schema()::regnamespace); UPDATE pg_class SET reltuples = -1, relpages = 0 WHERE relnamespace = "
            "current_schema()::regnamespace AND relkind IN ('r', 'i')"));
        setCurrentDb(nullptr);
    }
    setCurrentDb(std::make_unique<clsCurrentDb>(test.location()));
    const QString left =
        test.engine() == EngineKind::Sqlite
            ? QStringLiteral("select count(*) from sqlite_stat1")
            : QStringLiteral("select count(*) from pg_statistic s join pg_class c on c.oid = s.starelid "
                             "where c.relnamespace = current_schema()::regnamespace");
    if (gCurrentDb().OpenRecordset(left).number(0, 0) != 0)
        qFatal("the planner's statistics are still there");
}

QString customerText(qint64 id)
{
    return cell(
        QStringLiteral("select %1 from \"客户信息\" c where c.\"ID\"=?").arg(customerTextOf(QStringLiteral("c"))),
        {id});
}

// Rent-out and settlement through the contract actions, a vehicle's plate and a customer's
// name changed through their editors: every statement they send.
QStringList storeActionStatements()
{
    // The same statements on both engines: traced on a SQLite copy of the same office.
    TestDatabase traced(QStringLiteral("sqlite"), true, false);
    auto session = std::make_unique<clsCurrentDb>(traced.location());
    clsCurrentDb& sqlite = *session;
    StatementTrace trace(sqlite.sqliteHandle());
    setCurrentDb(std::move(session));
    const QString free = QStringLiteral("京C33445");
    const rental::ContractValues contract =
        sampleContractAfter(QStringLiteral("HT-PLAN-1"), free, customerText(2), QDateTime::currentDateTime());
    if (!rental::rentOut(sqlite, contract).ok())
        qFatal("the rent-out failed");
    const qint64 id =
        cell(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同编号\"=?"), {QStringLiteral("HT-PLAN-1")})
            .toLongLong();
    if (!rental::settleContract(sqlite, id, sampleSettlement(contract, 810)).ok())
        qFatal("the settlement failed");
    PromptScript prompts;
    {
        const qint64 vehicle =
            cell(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=?"), {free}).toLongLong();
        auto editor = openEditorWindow(QStringLiteral("frm汽车Edit"), condition(vehicle));
        editor->setControlText(QStringLiteral("车牌号码"), QStringLiteral("京C33446"));
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
    }
    {
        auto editor = openEditorWindow(QStringLiteral("frm客户信息Edit"), condition(2));
        editor->setControlText(QStringLiteral("客户名称"), QStringLiteral("王芳芳"));
        QTest::mouseClick(button(editor.get(), "cmdSave"), Qt::LeftButton);
    }
    if (cell(QStringLiteral("select \"客户名称\" from \"客户信息\" where \"ID\"=2")) != QStringLiteral("王芳芳"))
        qFatal("the customer's save did not store");
    QStringList statements = trace.statements;
    statements.removeDuplicates();
    setCurrentDb(nullptr);
    return statements;
}

} // namespace

class TestStorePlans : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("statistics");
        for (const QString& engine : availableEngines()) {
            QTest::newRow(qPrintable(engine + QStringLiteral(" with statistics"))) << engine << true;
            QTest::newRow(qPrintable(engine + QStringLiteral(" without statistics"))) << engine << false;
        }
    }

    void noStatementScansAGrowingTable()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH_GLOBAL(bool, statistics);
        const QStringList statements = storeActionStatements();
        QVERIFY(statements.size() > 5);
        TestDatabase test(engine, true);
        useStatistics(test, statistics);
        clsCurrentDb& db = gCurrentDb();
        if (db.engine() == EngineKind::Postgres)
            db.executeScript(QStringLiteral("SET enable_seqscan TO off"));
        QStringList found;
        for (const QString& sql : statements) {
            if (!sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) &&
                !sql.startsWith(QStringLiteral("insert"), Qt::CaseInsensitive) &&
                !sql.startsWith(QStringLiteral("update"), Qt::CaseInsensitive) &&
                !sql.startsWith(QStringLiteral("delete"), Qt::CaseInsensitive))
                continue;
            const QStringList scans = db.engine() == EngineKind::Sqlite ? sqliteScans(db, sql) : postgresScans(db, sql);
            if (!scans.isEmpty())
                found << sql + QStringLiteral("\n    ") + scans.join(QStringLiteral("; "));
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void noTriggerScansAGrowingTable()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the trigger bodies are planned on SQLite");
        QFETCH_GLOBAL(bool, statistics);
        TestDatabase test(engine, true);
        useStatistics(test, statistics);
        clsCurrentDb& db = gCurrentDb();
        QStringList found;
        const auto statements = triggerStatements(db);
        QVERIFY(statements.size() > 10);
        for (const auto& [trigger, sql] : statements) {
            const QStringList scans = sqliteScans(db, sql);
            if (!scans.isEmpty())
                found << trigger + QStringLiteral(": ") + sql + QStringLiteral("\n    ") +
                             scans.join(QStringLiteral("; "));
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The booking sheet's reads of the contracts as it opens: the cars out by their state (as
    // many as the fleet at most), the returned ones by their return with the start; never by
    // the start alone, whose condition then matches every contract, with statistics or
    // without.
    void sheetKeepsToItsIndexes()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH_GLOBAL(bool, statistics);
        TestDatabase test(engine, true);
        useStatistics(test, statistics);
        clsCurrentDb& db = gCurrentDb();
        const bool sqlite = db.engine() == EngineKind::Sqlite;
        if (!sqlite)
            db.executeScript(QStringLiteral("SET enable_seqscan TO off"));
        const QDateTime now = QDateTime::currentDateTime();
        const std::vector<rental::SheetQuery> queries = rental::sheetBarQueries(db.engine(), now, now.addDays(14), now);
        const QStringList served{QStringLiteral("ix汽车租赁信息_合同状态"),
                                 QStringLiteral("ix汽车租赁信息_归还日期_租车时间")};
        for (int i = 0; i < served.size(); ++i) {
            const QString& sql = queries[i].sql;
            const RecordSet plan = db.OpenRecordset(
                (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql, queries[i].params);
            QStringList lines;
            for (int r = 0; r < plan.RecordCount(); ++r)
                lines << plan.text(r, sqlite ? plan.fieldIndex(QStringLiteral("detail")) : 0).trimmed();
            const QString text = lines.join(QStringLiteral("; "));
            const bool onIndex = std::any_of(served[i].begin(), served[i].end(),
                                             [&](const QString& index) { return text.contains(index); });
            QVERIFY2(onIndex && !text.contains(QStringLiteral("ix汽车租赁信息_租车时间")) &&
                         !text.contains(QStringLiteral("Seq Scan")) && !text.startsWith(QStringLiteral("SCAN")),
                     qPrintable(sql + QStringLiteral("\n    ") + text));
        }
    }

    // The server's overlap check looks up one car's last contract by the plate's index, also on
    // a table filled in one transaction and never analysed: joined with the state's index, which
    // holds every contract, each row's check read them all (a million contracts loaded in hours).
    void overlapLookupKeepsToThePlate()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("sqlite"))
            QSKIP("the SQLite trigger's statements are planned by noTriggerScansAGrowingTable");
        QFETCH_GLOBAL(bool, statistics);
        // The statistics of the empty table (as a new database has them), or none; then the rows.
        TestDatabase test(engine, false);
        gCurrentDb().executeScript(QStringLiteral("ANALYZE"));
        useStatistics(test, statistics);
        gCurrentDb().executeScript(QStringLiteral(
            "SET session_replication_role = replica; INSERT INTO \"汽车租赁信息\" (\"合同编号\", \"车牌ID\", "
            "\"客户ID\", "
            "\"租赁模式\", \"租车时间\", \"归还日期\", \"合同状态\") SELECT 'HT-BULK-' || i, '京Z' || (i % 1000), "
            "'c', '日租', TIMESTAMP '2015-01-01' + (i / 1000) * INTERVAL '1 day', TIMESTAMP '2015-01-01' + (i / 1000) "
            "* INTERVAL '1 day' + INTERVAL '20 hours', '归还' FROM generate_series(1, 60000) i; "
            "SET session_replication_role = DEFAULT"));
        const QString sql =
            overlap::lastBeforeEnd(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("CAST(? AS TIMESTAMP(0))"));
        const RecordSet plan = gCurrentDb().OpenRecordset(
            QStringLiteral("EXPLAIN ") + sql, {QStringLiteral("京Z5"), 1, QDateTime(QDate(2015, 6, 1), QTime(9, 0)),
                                               QDateTime(QDate(2015, 6, 1), QTime(9, 0))});
        QStringList lines;
        for (int r = 0; r < plan.RecordCount(); ++r)
            lines << plan.text(r, 0).trimmed();
        const QString text = lines.join(QStringLiteral("; "));
        QVERIFY2(text.contains(QStringLiteral("ix汽车租赁信息_车牌ID_租车时间")) &&
                     !text.contains(QStringLiteral("ix汽车租赁信息_合同状态")) &&
                     !text.contains(QStringLiteral("Seq Scan")),
                 qPrintable(text));
    }

    // carrental-db check reads each growing table a bounded number of times: no probe looks a
    // growing table through once per row of another (a customer text compared without the
    // index's own form made the check quadratic).
    void checkReadsNoTableOncePerRow()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("SQLite plans a correlated subquery as written; PostgreSQL as a join");
        QFETCH_GLOBAL(bool, statistics);
        TestDatabase test(engine, true);
        useStatistics(test, statistics);
        clsCurrentDb& db = gCurrentDb();
        const QStringList queries = brokenRecordQueries();
        QVERIFY(queries.size() > 10);
        QStringList found;
        int correlated = 0;
        for (const QString& sql : queries) {
            const QStringList inner = correlatedPlanLines(db, sql);
            correlated += inner.size();
            for (const QString& line : inner) {
                if (readsAGrowingTable(line, sql))
                    found << sql + QStringLiteral("\n    ") + line;
            }
        }
        QVERIFY(correlated > 5);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestStorePlans)
#include "tst_store_plans.moc"
