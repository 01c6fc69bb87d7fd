#pragma once
// Starting worker processes (other workstations on the same database), reading what they
// report, the office they work in, and the rules a database must keep whatever was killed.
#include "data/schema_names.h"
#include "data/session.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

namespace workers {

inline QString program()
{
    return QStringLiteral(CARRENTAL_WORKER);
}
inline QString editorProgram()
{
    return QStringLiteral(CARRENTAL_EDITOR_WORKER);
}

// One worker: its process and everything it printed so far.
class Worker
{
public:
    explicit Worker(const QStringList& arguments, const QString& programFile = program())
    {
        m_process.setProgram(programFile);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Worker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    QProcess& process() { return m_process; }

    // Waits until the worker printed a line starting with prefix; false on timeout or exit.
    bool waitForLine(const QString& prefix, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            read();
            for (const QString& line : lines()) {
                if (line.startsWith(prefix))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        }
    }
    bool finish(int timeoutMs)
    {
        const bool done = m_process.waitForFinished(timeoutMs);
        read();
        return done && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
        read();
    }

    QStringList lines() const { return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList errors() const { return lines().filter(QRegularExpression(QStringLiteral("^error "))); }
    // The "result key=value ..." line as numbers.
    QMap<QString, qint64> result() const
    {
        QMap<QString, qint64> values;
        for (const QString& line : lines()) {
            if (!line.startsWith(QLatin1String("result ")))
                continue;
            for (const QString& pair : line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                values[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toLongLong();
        }
        return values;
    }

private:
    void read() { m_output += m_process.readAllStandardOutput(); }

    QProcess m_process;
    QByteArray m_output;
};

// Several workers started together: each connects and says "ready", then all get the same
// starting moment.
class Group
{
public:
    Worker& add(const QStringList& arguments)
    {
        m_workers.push_back(std::make_unique<Worker>(arguments));
        return *m_workers.back();
    }
    bool allReady()
    {
        for (auto& w : m_workers) {
            if (!w->waitForLine(QStringLiteral("ready"))) {
                qWarning("worker did not start: %s", qPrintable(w->lines().join(QLatin1Char('\n'))));
                return false;
            }
        }
        return true;
    }
    // The moment they all start: a little after now, so that every worker has read the line.
    qint64 go(int delayMs = 100)
    {
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + delayMs;
        for (auto& w : m_workers) {
            w->process().write(QByteArrayLiteral("go ") + QByteArray::number(at) + '\n');
            w->process().waitForBytesWritten(1000);
        }
        return at;
    }
    bool finish(int timeoutMs = 120000)
    {
        bool ok = true;
        for (auto& w : m_workers)
            ok = w->finish(timeoutMs) && ok;
        return ok;
    }
    qint64 sum(const QString& key) const
    {
        qint64 total = 0;
        for (const auto& w : m_workers)
            total += w->result().value(key);
        return total;
    }
    QStringList errors() const
    {
        QStringList all;
        for (const auto& w : m_workers)
            all += w->errors();
        return all;
    }
    int size() const { return static_cast<int>(m_workers.size()); }

private:
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// An office with the given number of vehicles (all "正常", plates 沪A00001 ...), one member type
// and one customer, each vehicle parked on its own garage place, and some free places.
inline void addOffice(clsCurrentDb& db, int vehicles, int freePlaces = 0)
{
    WriteTransaction tx(db);
    db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
              {QStringLiteral("普通会员"), 1.0});
    db.ExeSql(QStringLiteral("insert into \"保险公司信息\" (\"保险公司\") values (?)"), {QStringLiteral("人保")});
    db.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"销售商\") values (?)"), {QStringLiteral("运通")});
    db.ExeSql(
        QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"性别\",\"身份证号\",\"会员类型\") values (?,?,?,?)"),
        {QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("310101198001011234"),
         QStringLiteral("普通会员")});
    for (int i = 1; i <= vehicles; ++i) {
        const QString plate = QStringLiteral("沪A%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString place = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        // The place first, free: the vehicle that names it takes it.
        db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
                  {QStringLiteral("12"), place, QStringLiteral("")});
        db.ExeSql(QStringLiteral("insert into \"车辆信息\" (\"保险\",\"车位\",\"销售商\",\"车牌号码\",\"车辆类型\","
                                 "\"车辆名称\",\"车辆颜色\",\"汽车状态\",\"押金\",\"日租金\",\"周末租金\",\"周租金\","
                                 "\"月租金\",\"超时费用\",\"车辆描述\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {QStringLiteral("人保"), place, QStringLiteral("运通"), plate, QStringLiteral("轿车"),
                   QStringLiteral("桑塔纳"), QStringLiteral("白"), status::vehicleAvailable, 2000.0, 150.0, 180.0,
                   900.0, 3000.0, 20.0, QStringLiteral("")});
    }
    for (int i = 1; i <= freePlaces; ++i)
        db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
                  {QStringLiteral("15"), QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("")});
    tx.commit();
}

// What must hold whatever happened to the workers: one open contract per vehicle at most, the
// vehicle's state agreeing with its open contracts, settlements complete, the garage places
// agreeing with the vehicles. Each broken rule is one line.
inline QStringList brokenRules(clsCurrentDb& db)
{
    QStringList broken;
    const auto rule = [&](const char* what, const QString& sql, const QVariantList& params) {
        const RecordSet rs = db.OpenRecordset(sql, params);
        if (rs.RecordCount() > 0)
            broken
                << QStringLiteral("%1: %2 (%3 rows)").arg(QString::fromUtf8(what), rs.text(0, 0)).arg(rs.RecordCount());
    };
    rule("vehicle on two open contracts",
         QStringLiteral("select \"车牌ID\" from \"汽车租赁信息\" where \"合同状态\"=? group by \"车牌ID\" "
                        "having count(*) > 1"),
         {status::contractOpen});
    rule(
        "vehicle state and open contracts disagree",
        QStringLiteral("select v.\"车牌号码\" from \"车辆信息\" v where (case when v.\"汽车状态\"=? then 1 else 0 end) "
                       "<> (case when exists (select 1 from \"汽车租赁信息\" r where r.\"车牌ID\"=v.\"车牌号码\" "
                       "and r.\"合同状态\"=?) then 1 else 0 end)"),
        {status::vehicleRented, status::contractOpen});
    rule("settlement half-written",
         QStringLiteral("select \"ID\" from \"汽车租赁信息\" where (\"合同状态\"=? and (\"归还日期\" is null or "
                        "\"实际租车费用\" is null)) or (\"合同状态\"=? and \"归还日期\" is not null) "
                        "or \"合同状态\" is null"),
         {status::contractReturned, status::contractOpen});
    rule("garage place and vehicle disagree",
         QStringLiteral("select g.\"车库名称\" from \"车库信息\" g where g.\"车牌号\"<>'' and not exists (select 1 "
                        "from \"车辆信息\" v where v.\"车牌号码\"=g.\"车牌号\" and v.\"车位\"=g.\"车库名称\")"),
         {});
    rule("vehicle and its garage place disagree",
         QStringLiteral("select v.\"车牌号码\" from \"车辆信息\" v where v.\"车位\"<>'' and not exists (select 1 "
                        "from \"车库信息\" g where g.\"车库名称\"=v.\"车位\" and g.\"车牌号\"=v.\"车牌号码\")"),
         {});
    if (db.engine() == EngineKind::Sqlite) {
        const RecordSet check = db.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        if (check.RecordCount() != 1 || check.text(0, 0) != QLatin1String("ok"))
            broken << QStringLiteral("integrity check: ") + check.text(0, 0);
    }
    return broken;
}

// The figures a run produced, kept beside the build so that the test command can show them.
inline void recordFigure(const QString& line)
{
    qInfo("%s", qUtf8Printable(line));
    const QString tools = qEnvironmentVariable("CARRENTAL_TEST_TOOLS");
    if (tools.isEmpty())
        return;
    QDir(tools).mkpath(QStringLiteral("reliability-figures"));
    QFile file(tools + QStringLiteral("/reliability-figures/") + QCoreApplication::applicationName() +
               QStringLiteral(".txt"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

inline void clearFigures()
{
    const QString tools = qEnvironmentVariable("CARRENTAL_TEST_TOOLS");
    if (!tools.isEmpty())
        QFile::remove(tools + QStringLiteral("/reliability-figures/") + QCoreApplication::applicationName() +
                      QStringLiteral(".txt"));
}

} // namespace workers
