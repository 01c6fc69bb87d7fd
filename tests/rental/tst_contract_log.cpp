// Every stored contract action leaves one row in the action log, written with the action
// itself: who, where, which contract and what changed. An action that is refused or undone
// leaves none.
#include "data/action_log.h"
#include "rental/core/contract_actions.h"
#include "rental_fixture.h"
#include "support/test_database.h"

#include <QSysInfo>
#include <QTest>

using namespace rental;
using namespace fixture;

namespace {

struct LogRow
{
    QString administrator, workstation, table, action, changes;
    qint64 recordId = 0;
};

std::vector<LogRow> logRows(clsCurrentDb& db)
{
    const RecordSet rs = db.OpenRecordset(QStringLiteral(
        "select \"管理员\",\"工作站\",\"表名\",\"记录ID\",\"操作\",\"修改内容\" from \"操作日志\" order by \"ID\""));
    std::vector<LogRow> rows;
    for (int r = 0; r < rs.RecordCount(); ++r)
        rows.push_back({rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 4), rs.text(r, 5),
                        static_cast<qint64>(rs.number(r, 3))});
    return rows;
}

} // namespace

class TestContractLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { gUserName.clear(); }

    void eachActionOneRow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        gUserName = QStringLiteral("小王");

        ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);
        c.received = 6000;
        c.mode = QStringLiteral("周租");
        QVERIFY(saveContract(db, id, c).ok());
        QVERIFY(settleContract(db, id, sampleSettlement(c, 1000.5)).ok());
        QVERIFY(deleteContract(db, id).ok());

        const std::vector<LogRow> rows = logRows(db);
        QCOMPARE(rows.size(), size_t(4));
        const QStringList actions{QStringLiteral("租车"), QStringLiteral("保存"), QStringLiteral("还车"),
                                  QStringLiteral("删除")};
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].action, actions[int(i)]);
            QCOMPARE(rows[i].administrator, QStringLiteral("小王"));
            QCOMPARE(rows[i].workstation, QSysInfo::machineHostName());
            QCOMPARE(rows[i].table, QStringLiteral("汽车租赁信息"));
            QCOMPARE(rows[i].recordId, id);
        }
        // Renting out: the new contract's values, from nothing.
        QVERIFY2(rows[0].changes.contains(QStringLiteral("合同编号: \"\" -> \"n1\"")), qPrintable(rows[0].changes));
        QVERIFY2(rows[0].changes.contains(QStringLiteral("合同状态: \"\" -> \"出租\"")), qPrintable(rows[0].changes));
        // Saving: exactly the two columns changed.
        QCOMPARE(rows[1].changes, QStringLiteral("租赁模式: \"日租\" -> \"周租\"; 实收押金费用: \"5810\" -> \"6000\""));
        // Settling: the state, the return and the charges.
        for (const QString& part :
             {QStringLiteral("合同状态: \"出租\" -> \"归还\""), QStringLiteral("实际租车费用: \"\" -> \"1000.5\""),
              QStringLiteral("归还日期: \"\" -> \"2008-05-05 11:00:00\""), QStringLiteral("加油费: \"0\" -> \"150.5\""),
              QStringLiteral("备注: \"\" -> \"油箱未满\"")})
            QVERIFY2(rows[2].changes.contains(part), qPrintable(rows[2].changes));
        for (const QString& part : rows[2].changes.split(QStringLiteral("; ")))
            QVERIFY2(!part.startsWith(QStringLiteral("租车费用:")), qPrintable(part)); // kept as it was
        // Deleting: what the contract held, to nothing.
        QVERIFY2(rows[3].changes.contains(QStringLiteral("合同编号: \"n1\" -> \"\"")), qPrintable(rows[3].changes));
        QVERIFY2(rows[3].changes.contains(QStringLiteral("合同状态: \"归还\" -> \"\"")), qPrintable(rows[3].changes));
    }

    // Refused by the program's checks, by the database, or beaten by another workstation: no row.
    void refusedOrUndoneLeavesNoRow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const ContractValues c = sampleContract(QStringLiteral("n1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);
        QVERIFY(settleContract(db, id, sampleSettlement(c, 1000.5)).ok());
        const size_t before = logRows(db).size();
        QCOMPARE(before, size_t(2));

        std::unique_ptr<clsCurrentDb> other = t.connect();
        // The vehicle is in repair; the number is taken; the database refuses a contract without
        // a start.
        QVERIFY(!rentOut(*other, sampleContract(QStringLiteral("n2"), QStringLiteral("京C11223"), o.wang)).ok());
        QVERIFY(!rentOut(*other, sampleContract(QStringLiteral("n1"), QStringLiteral("京B45678"), o.wang)).ok());
        ContractValues noStart = sampleContract(QStringLiteral("n3"), QStringLiteral("京B45678"), o.wang);
        noStart.start = QDateTime();
        QCOMPARE(int(rentOut(*other, noStart).error), int(ActionError::Database));
        // Settled already: no second settlement, no save; a contract that is gone.
        QVERIFY(!settleContract(*other, id, sampleSettlement(c, 1000.5)).ok());
        QVERIFY(!saveContract(*other, id, c).ok());
        QVERIFY(!deleteContract(*other, id + 1000).ok());

        // Changed elsewhere since the window loaded it: refused after the checks began.
        ContractValues second = sampleContract(QStringLiteral("n4"), QStringLiteral("京B45678"), o.wang);
        QVERIFY(rentOut(db, second).ok());
        const qint64 open = contractId(db, second.number);
        LoadedContract loaded;
        const RecordSet rs = db.OpenRecordset(QStringLiteral("select * from \"汽车租赁信息\" where \"ID\"=?"), {open});
        for (const QString& column : {QStringLiteral("合同编号"), QStringLiteral("客户ID"), QStringLiteral("备注")})
            loaded.insert(column, rs.text(0, column).trimmed());
        loaded[QStringLiteral("客户ID")] = QStringLiteral("someone else");
        QCOMPARE(int(saveContract(*other, open, second, loaded).error), int(ActionError::ContractChanged));
        QCOMPARE(int(settleContract(*other, open, sampleSettlement(second, 1000.5), loaded).error),
                 int(ActionError::ContractChanged));

        QCOMPARE(logRows(db).size(), before + 1); // the rent-out of n4 only
    }
};

QTEST_GUILESS_MAIN(TestContractLog)
#include "tst_contract_log.moc"
