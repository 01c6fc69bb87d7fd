// Another workstation, for the reliability tests: a copy of the program's core that rents out,
// settles and changes contracts through the same actions as the rental windows, on its own
// connection, in its own process.
//
//   carrental-worker rent LOCATION --worker N --seed S [--think-us U] [--unguarded]
//   carrental-worker settle LOCATION --ids 1,2,3 --step-ms M [--unguarded]
//   carrental-worker churn LOCATION --seed S [--unguarded]
//   carrental-worker pace LOCATION --seed S --actions N --pause-ms MIN-MAX
//
// Every mode prints "ready" once connected. rent, settle and pace then wait for a line
// "go EPOCH_MS" on standard input and start at that moment, so that all workers start together;
// churn starts at once and runs until it is killed. A finished run prints one line
// "result key=value ...". Every failure that would reach the operator is printed as
// "error <message>".
#include "common/utilities.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"
#include "support/sample_contract.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {

struct Options
{
    QString mode;
    QString location;
    int worker = 0;
    unsigned seed = 1;
    int thinkUs = 0;
    bool unguarded = false;
    QList<qint64> ids;
    int stepMs = 20;
    int actions = 20;
    int pauseMin = 50;
    int pauseMax = 150;
};

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void sayResult(const std::map<QString, qint64>& counts)
{
    QString line = QStringLiteral("result");
    for (const auto& [key, value] : counts)
        line += QStringLiteral(" %1=%2").arg(key).arg(value);
    say(line);
}

void waitUntil(qint64 epochMs)
{
    const qint64 wait = epochMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

// Waits for "go EPOCH_MS" and then for that moment.
void waitForStart()
{
    std::string line;
    if (!std::getline(std::cin, line) || line.rfind("go", 0) != 0)
        std::exit(3);
    waitUntil(QString::fromStdString(line.substr(2)).trimmed().toLongLong());
}

// Contract numbers unique over all workers; the windows take theirs from the clock.
QString contractNumber(const Options& o, qint64 sequence)
{
    return QStringLiteral("%1%2%3%4")
        .arg(GetTimeStampNo())
        .arg(o.worker, 2, 10, QLatin1Char('0'))
        .arg(o.seed % 10000, 4, 10, QLatin1Char('0'))
        .arg(sequence, 6, 10, QLatin1Char('0'));
}

QString firstCustomer(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral("select \"客户信息\" from \"viw客户信息\" order by 1"));
    return rs.RecordCount() > 0 ? rs.text(0, 0) : QString();
}

// Out from this moment, as the counter rents: a car is on one contract at a time, so each of
// its contracts goes out after the one before came back.
QDateTime thisSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

rental::ContractValues contractFor(const Options& o, qint64 sequence, const QString& plate, const QString& customer)
{
    rental::ContractValues c = sampleContract(contractNumber(o, sequence), plate, customer);
    c.start = thisSecond();
    c.plannedReturn = c.start.addDays(3);
    return c;
}

// The settlement of the stored contract, back at this moment.
rental::SettlementValues settlementFor(clsCurrentDb& db, qint64 id, const QString& customer)
{
    rental::SettlementValues s;
    s.actualFee = 600;
    s.customer = customer;
    s.mode = modes::daily;
    const RecordSet stored =
        db.OpenRecordset(QStringLiteral("select \"租车时间\",\"还车时间\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
    const rental::ContractValues rented = sampleContract(QString(), QString(), customer);
    // A contract written without its times (as an older program did) goes out and comes back now.
    s.start = stored.RecordCount() > 0 && !stored.isNull(0, 0) ? stored.dateTime(0, 0) : thisSecond();
    s.plannedReturn = stored.RecordCount() > 0 && !stored.isNull(0, 1) ? stored.dateTime(0, 1) : s.start.addDays(3);
    s.papers = rented.papers;
    s.returnDate = std::max(thisSecond(), s.start);
    s.fuel = 80;
    s.overtimeHours = 2;
    s.note = QStringLiteral("结算");
    return s;
}

QString vehicleState(clsCurrentDb& db, const QString& plate)
{
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"汽车状态\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
    return rs.RecordCount() > 0 ? rs.text(0, 0) : QString();
}

// The check and the write that the program's guard makes safe, done without it: read the
// state, then store the contract as if nobody else could have changed it meanwhile (an older
// copy of the program, or a statement typed by hand). The database itself must refuse it.
void rentUnguarded(clsCurrentDb& db, const rental::ContractValues& c)
{
    WriteTransaction tx(db);
    db.ExeSql(
        QStringLiteral("insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"租车时间\","
                       "\"还车时间\",\"证件是否齐全\",\"租车费用\",\"实收押金费用\",\"合同状态\") "
                       "values (?,?,?,?,?,?,?,?,?,?)"),
        {c.number, c.plate, c.customer, c.mode, c.start, c.plannedReturn, c.papers, c.rent, c.received,
         status::contractOpen});
    tx.commit();
}

int rent(clsCurrentDb& db, const Options& o)
{
    QStringList plates;
    const RecordSet rs =
        db.OpenRecordset(QStringLiteral("select \"车牌号码\" from \"车辆信息\" order by \"车牌号码\""));
    for (int i = 0; i < rs.RecordCount(); ++i)
        plates << rs.text(i, 0);
    std::mt19937 random(o.seed);
    std::shuffle(plates.begin(), plates.end(), random);
    std::uniform_int_distribution<int> think(0, o.thinkUs);
    const QString customer = firstCustomer(db);
    std::map<QString, qint64> counts{{QStringLiteral("rented"), 0},
                                     {QStringLiteral("lost"), 0},
                                     {QStringLiteral("skipped"), 0},
                                     {QStringLiteral("errors"), 0}};
    say(QStringLiteral("ready"));
    waitForStart();
    QElapsedTimer clock;
    clock.start();
    qint64 sequence = 0;
    for (const QString& plate : plates) {
        try {
            // The contract editor offers only the vehicles that are still "正常".
            if (vehicleState(db, plate) != status::vehicleAvailable) {
                ++counts[QStringLiteral("skipped")];
                continue;
            }
            if (o.thinkUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(think(random)));
            const rental::ContractValues c = contractFor(o, ++sequence, plate, customer);
            if (o.unguarded) {
                rentUnguarded(db, c);
                ++counts[QStringLiteral("rented")];
                continue;
            }
            const rental::ActionResult r = rental::rentOut(db, c);
            if (r.ok()) {
                ++counts[QStringLiteral("rented")];
            } else if (r.error == rental::ActionError::VehicleNotAvailable) {
                ++counts[QStringLiteral("lost")]; // another workstation was first: a refusal
            } else {
                ++counts[QStringLiteral("errors")];
                say(QStringLiteral("error ") + r.message);
            }
        } catch (const DbError& e) {
            ++counts[QStringLiteral("errors")];
            say(QStringLiteral("error ") + e.message());
        }
    }
    counts[QStringLiteral("ms")] = clock.elapsed();
    sayResult(counts);
    return 0;
}

int settle(clsCurrentDb& db, const Options& o)
{
    const QString customer = firstCustomer(db);
    std::map<QString, qint64> counts{
        {QStringLiteral("settled"), 0}, {QStringLiteral("refused"), 0}, {QStringLiteral("errors"), 0}};
    say(QStringLiteral("ready"));
    std::string line;
    if (!std::getline(std::cin, line) || line.rfind("go", 0) != 0)
        return 3;
    const qint64 start = QString::fromStdString(line.substr(2)).trimmed().toLongLong();
    for (int k = 0; k < o.ids.size(); ++k) {
        // Both workers press "确定还车" on the same contract at the same moment.
        waitUntil(start + static_cast<qint64>(k) * o.stepMs);
        const qint64 id = o.ids[k];
        try {
            if (o.unguarded) {
                const RecordSet rs = db.OpenRecordset(
                    QStringLiteral("select \"合同状态\",\"车牌ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
                if (rs.RecordCount() == 0 || rs.text(0, 0) != status::contractOpen) {
                    ++counts[QStringLiteral("refused")];
                    continue;
                }
                WriteTransaction tx(db);
                db.ExeSql(QStringLiteral("update \"汽车租赁信息\" set \"合同状态\"=?,\"实际租车费用\"=?,\"归还日期\"=? "
                                         "where \"ID\"=?"),
                          {status::contractReturned, 600.0, thisSecond(), id});
                db.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"=? where \"车牌号码\"=?"),
                          {status::vehicleAvailable, rs.text(0, 1)});
                tx.commit();
                ++counts[QStringLiteral("settled")];
                continue;
            }
            const rental::ActionResult r = rental::settleContract(db, id, settlementFor(db, id, customer));
            if (r.ok()) {
                ++counts[QStringLiteral("settled")];
            } else if (r.error == rental::ActionError::ContractNotOpen) {
                ++counts[QStringLiteral("refused")];
            } else {
                ++counts[QStringLiteral("errors")];
                say(QStringLiteral("error ") + r.message);
            }
        } catch (const DbError& e) {
            ++counts[QStringLiteral("errors")];
            say(QStringLiteral("error ") + e.message());
        }
    }
    sayResult(counts);
    return 0;
}

// One step of an office's day, picked at random: rent out, settle, change or delete a contract,
// or look at the lists. Returns the failure to show, if any; a refusal because another
// workstation was first is no failure.
std::optional<QString> officeStep(clsCurrentDb& db, const Options& o, std::mt19937& random, qint64* sequence,
                                  const QString& customer, std::map<QString, qint64>& counts)
{
    const auto pick = [&](const RecordSet& rs) -> int {
        return rs.RecordCount() == 0 ? -1 : std::uniform_int_distribution<int>(0, rs.RecordCount() - 1)(random);
    };
    const RecordSet available = db.OpenRecordset(
        QStringLiteral("select \"车牌号码\" from \"车辆信息\" where \"汽车状态\"=?"), {status::vehicleAvailable});
    const RecordSet open = db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\" where \"合同状态\"=?"),
                                            {status::contractOpen});
    const int action = std::uniform_int_distribution<int>(0, 9)(random);
    rental::ActionResult r;
    if (action <= 3) {
        const int v = pick(available);
        if (v < 0)
            return std::nullopt;
        const rental::ContractValues c = contractFor(o, ++*sequence, available.text(v, 0), customer);
        ++counts[QStringLiteral("rent")];
        if (o.unguarded) {
            // A rent-out written statement by statement without a transaction, as an older
            // program did: the contract, a pause, then the vehicle's state. The database sets
            // the state with the contract, so a kill in the pause leaves nothing half-written.
            db.ExeSql(QStringLiteral(
                          "insert into \"汽车租赁信息\" (\"合同编号\",\"车牌ID\",\"客户ID\",\"租赁模式\",\"合同状态\") "
                          "values (?,?,?,?,?)"),
                      {c.number, c.plate, c.customer, c.mode, status::contractOpen});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            db.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"=? where \"车牌号码\"=?"),
                      {status::vehicleRented, c.plate});
            return std::nullopt;
        }
        r = rental::rentOut(db, c);
    } else if (action <= 6) {
        const int c = pick(open);
        if (c < 0)
            return std::nullopt;
        const qint64 id = static_cast<qint64>(open.number(c, 0));
        r = rental::settleContract(db, id, settlementFor(db, id, customer));
        ++counts[QStringLiteral("settle")];
    } else if (action <= 8) {
        // Saved with another vehicle half of the time: two vehicles change state.
        const int c = pick(open);
        if (c < 0)
            return std::nullopt;
        const qint64 id = static_cast<qint64>(open.number(c, 0));
        const RecordSet stored = db.OpenRecordset(
            QStringLiteral("select \"合同编号\",\"车牌ID\" from \"汽车租赁信息\" where \"ID\"=?"), {id});
        if (stored.RecordCount() == 0)
            return std::nullopt;
        QString plate = stored.text(0, 1);
        const int v = pick(available);
        if (v >= 0 && action == 8)
            plate = available.text(v, 0);
        rental::ContractValues values = contractFor(o, 0, plate, customer);
        values.number = stored.text(0, 0);
        values.plannedReturn = values.plannedReturn.addDays(1);
        r = rental::saveContract(db, id, values);
        ++counts[QStringLiteral("save")];
    } else {
        const RecordSet all = db.OpenRecordset(QStringLiteral("select \"ID\" from \"汽车租赁信息\""));
        const int c = pick(all);
        if (c < 0)
            return std::nullopt;
        r = rental::deleteContract(db, static_cast<qint64>(all.number(c, 0)));
        ++counts[QStringLiteral("delete")];
    }
    if (r.ok() || r.error == rental::ActionError::VehicleNotAvailable ||
        r.error == rental::ActionError::ContractNotOpen || r.error == rental::ActionError::ContractNotFound ||
        r.error == rental::ActionError::ContractChanged)
        return std::nullopt;
    return r.message;
}

[[noreturn]] void churn(clsCurrentDb& db, const Options& o)
{
    std::mt19937 random(o.seed);
    const QString customer = firstCustomer(db);
    qint64 sequence = 0;
    std::map<QString, qint64> counts;
    say(QStringLiteral("ready"));
    for (;;) {
        try {
            if (const std::optional<QString> failure = officeStep(db, o, random, &sequence, customer, counts))
                say(QStringLiteral("error ") + *failure);
        } catch (const DbError& e) {
            say(QStringLiteral("error ") + e.message());
        }
    }
}

int pace(clsCurrentDb& db, const Options& o)
{
    std::mt19937 random(o.seed);
    std::uniform_int_distribution<int> pause(o.pauseMin, o.pauseMax);
    const QString customer = firstCustomer(db);
    qint64 sequence = 0;
    std::map<QString, qint64> counts{{QStringLiteral("errors"), 0}, {QStringLiteral("locked"), 0}};
    say(QStringLiteral("ready"));
    waitForStart();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < o.actions; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        std::optional<QString> failure;
        try {
            // The lists an operator looks at between two actions.
            db.OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"合同状态\"=?"),
                             {status::contractOpen});
            db.OpenRecordset(QStringLiteral("select * from \"vFind\""));
            failure = officeStep(db, o, random, &sequence, customer, counts);
        } catch (const DbError& e) {
            failure = e.message();
        }
        if (failure) {
            ++counts[QStringLiteral("errors")];
            if (failure->contains(QLatin1String("locked")) || failure->contains(QLatin1String("busy")))
                ++counts[QStringLiteral("locked")];
            say(QStringLiteral("error ") + *failure);
        }
    }
    counts[QStringLiteral("ms")] = clock.elapsed();
    sayResult(counts);
    return 0;
}

std::optional<Options> parse(const QStringList& args)
{
    if (args.size() < 3)
        return std::nullopt;
    Options o;
    o.mode = args[1];
    o.location = args[2];
    for (int i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--unguarded")) {
            o.unguarded = true;
            continue;
        }
        ++i;
        if (a == QLatin1String("--worker"))
            o.worker = next.toInt();
        else if (a == QLatin1String("--seed"))
            o.seed = next.toUInt();
        else if (a == QLatin1String("--think-us"))
            o.thinkUs = next.toInt();
        else if (a == QLatin1String("--step-ms"))
            o.stepMs = next.toInt();
        else if (a == QLatin1String("--actions"))
            o.actions = next.toInt();
        else if (a == QLatin1String("--pause-ms")) {
            o.pauseMin = next.section(QLatin1Char('-'), 0, 0).toInt();
            o.pauseMax = next.section(QLatin1Char('-'), 1, 1).toInt();
        } else if (a == QLatin1String("--ids")) {
            for (const QString& id : next.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.ids << id.toLongLong();
        } else
            return std::nullopt;
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        std::fputs("usage: carrental-worker rent|settle|churn|pace LOCATION [options]\n", stderr);
        return 2;
    }
    clsCurrentDb db(options->location);
    if (!db.isOpen()) {
        say(QStringLiteral("error ") + db.openError());
        return 2;
    }
    if (options->mode == QLatin1String("rent"))
        return rent(db, *options);
    if (options->mode == QLatin1String("settle"))
        return settle(db, *options);
    if (options->mode == QLatin1String("churn"))
        churn(db, *options);
    if (options->mode == QLatin1String("pace"))
        return pace(db, *options);
    std::fputs("unknown mode\n", stderr);
    return 2;
}
