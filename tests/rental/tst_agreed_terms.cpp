// What the customer signed is what the office charges and reprints, on every engine: the terms
// kept with a contract at rent-out price its settlement and fill both reprints, whatever the
// master data says by then; a database of an older program takes today's details for its open
// contracts, and its papers say so; a contract's terms go with it.
#include "data/contract_terms_table.h"
#include "data/integrity_check.h"
#include "data/schema_version.h"
#include "rental/core/paper_documents.h"
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace fixture;

namespace {

const QString kPlate = QStringLiteral("京A12345");

QString plain(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// The paper's text without its "补打" line.
QString withoutReprintLine(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("补打")); });
    return lines.join(QLatin1Char('\n'));
}

QString agreementText(qint64 id, const QDateTime& reprintedAt = QDateTime())
{
    const auto paper = rental::loadAgreementPaper(gCurrentDb(), id, reprintedAt);
    return paper ? plain(rental::agreementHtml(*paper)) : QString();
}

QString receiptText(qint64 id, const QDateTime& reprintedAt = QDateTime())
{
    const auto paper = rental::loadReceiptPaper(gCurrentDb(), id, reprintedAt);
    return paper ? plain(rental::receiptHtml(*paper)) : QString();
}

// Everything the office may change after the customer has signed.
void changeMasterData(const QString& terms)
{
    clsCurrentDb& db = gCurrentDb();
    db.ExeSql(QStringLiteral("update \"车辆信息\" set \"日租金\"=999, \"周末租金\"=999, \"押金\"=8888, "
                             "\"超时费用\"=500, \"车辆名称\"='改名' where \"车牌号码\"=?"),
              {kPlate});
    db.ExeSql(QStringLiteral("update \"会员类型信息\" set \"打折率\"=1"));
    db.ExeSql(QStringLiteral("update \"客户信息\" set \"身份证号\"='110101198903079999', \"电话\"='13900000000', "
                             "\"会员类型\"='普通会员', \"地址\"='上海' where \"客户名称\"='张伟'"));
    db.ExeSql(QStringLiteral("update \"公司信息\" set \"公司名称\"='新公司', \"合同条款\"=?"), {terms});
}

void verifyAll(const QString& text, const QStringList& wanted)
{
    for (const QString& w : wanted)
        QVERIFY2(text.contains(w), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(w, text)));
}

struct Run
{
    int exitCode = -1;
    QString output; // stdout and stderr
};

Run runPaper(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("CARRENTAL_TEST_TOOLS") + QStringLiteral("/carrental-db"),
            QStringList{QStringLiteral("paper")} + args);
    if (!p.waitForFinished(60000))
        qFatal("carrental-db paper did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

class TestAgreedTerms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void cleanup()
    {
        setClock({});
        gUserName.clear();
    }

    // Rent out, change every price and particular, settle, change them again: the settlement
    // charges the agreed rates and discount, and each reprint is the first print but for its
    // "补打" line.
    void pricesAndPapersKeepTheAgreedTerms()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        gCurrentDb().ExeSql(
            QStringLiteral("update \"客户信息\" set \"地址\"='杭州市西湖区' where \"客户名称\"='张伟'"));
        gCurrentDb().ExeSql(
            QStringLiteral("insert into \"公司信息\" (\"公司名称\",\"地址\",\"电话\",\"合同条款\") values (?,?,?,?)"),
            {QStringLiteral("顺达汽车租赁"), QStringLiteral("文三路 318 号"), QStringLiteral("0571-88216650"),
             QStringLiteral("超时按小时收费。")});
        gUserName = QStringLiteral("李经理");
        fixClock(friday());
        const rental::ContractValues c = sampleContract(QStringLiteral("T-1"), kPlate, o.zhang);
        QVERIFY(rental::rentOut(gCurrentDb(), c).ok());
        const qint64 id = contractId(gCurrentDb(), c.number);

        const QString agreement = agreementText(id);
        verifyAll(agreement,
                  {"顺达汽车租赁", "超时按小时收费。", "110101198903071234", "金卡会员", "杭州市西湖区",
                   "经办人: 李经理", "260 元", "40 元/小时", "5000 元", "0.9",
                   "日租 3 天 (周末 2 天 × 320 元, 其余 1 天 × 260 元), 原金额 900 元 × 打折率 0.9 = 810 元"});
        QVERIFY(!agreement.contains(QStringLiteral("补打")));

        changeMasterData(QStringLiteral("新条款"));
        const QDateTime later(QDate(2008, 5, 5), QTime(13, 30));
        fixClock(later);
        const QString reprint = agreementText(id, later);
        verifyAll(reprint, {"补打", "2008-05-05 13:30:00"});
        QCOMPARE(withoutReprintLine(reprint), agreement);

        // Back 3 h 30 min late: the three agreed days, 3 hours at the agreed 40.
        gUserName = QStringLiteral("王出纳");
        PromptScript prompts;
        auto w = openWindow<ReturnWindow>(condition(id));
        QCOMPARE(line(w.get(), "Text15")->text(), QStringLiteral("3"));
        prompts.answer(vbNo); // no receipt now
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(t.text(QStringLiteral("select \"实际租车费用\" from \"汽车租赁信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("930"));
        const QString receipt = receiptText(id);
        verifyAll(receipt, {"租车费用(按实际租期)", "810 元", "40 元/小时", "120 元", "930 元", "找零 4880 元",
                            "经办人: 王出纳", "110101198903071234", "原金额 900 元 × 打折率 0.9 = 810 元"});

        // Changed again, the vehicle and the customer even removed: both reprints stand.
        changeMasterData(QStringLiteral("又一版条款"));
        gCurrentDb().ExeSql(QStringLiteral("delete from \"车辆信息\" where \"车牌号码\"=?"), {kPlate});
        gCurrentDb().ExeSql(QStringLiteral("delete from \"客户信息\" where \"客户名称\"='张伟'"));
        QCOMPARE(withoutReprintLine(receiptText(id, later.addDays(1))), receipt);
        QCOMPARE(withoutReprintLine(agreementText(id, later.addDays(1))), agreement);
    }

    // A reprint is the paper as signed: the licence and the car's papers of the day of signing on
    // the agreement, those of the day of settlement on the receipt, whatever was changed since
    // (the licence, the papers, the car's plate, another car given the old plate), and the
    // agreement's dates and 计算方法 as signed when the settlement corrected the contract's.
    void reprintIsThePaperAsSigned_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("licence") << "licence";
        QTest::newRow("papers") << "papers";
        QTest::newRow("plate") << "plate";
        QTest::newRow("dates") << "dates";
    }
    void reprintIsThePaperAsSigned()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, change);
        TestDatabase t(engine);
        clsCurrentDb& db = gCurrentDb();
        const Office o = addOffice(db);
        const qint64 zhang = *customerKeyOf(o.zhang);
        const auto vehicleOf = [&](const QString& plate) {
            return t.text(QStringLiteral("select \"ID\" from \"车辆信息\" where \"车牌号码\"=?"), {plate});
        };
        db.ExeSql(QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证号\",\"驾驶证到期\") values "
                                 "(?,'L-0','2009-01-01 00:00:00')"),
                  {zhang});
        db.ExeSql(QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"年检到期\") values "
                                 "(?,'2009-02-02 00:00:00','2009-03-03 00:00:00')"),
                  {vehicleOf(kPlate)});
        // The change of one stage: 1 after signing, 2 after settlement.
        QString plate = kPlate;
        const auto changeAll = [&](int stage) {
            if (change == QLatin1String("licence")) {
                db.ExeSql(QStringLiteral("update \"客户资质\" set \"驾驶证号\"=?, \"驾驶证到期\"=?"),
                          {QStringLiteral("L-%1").arg(stage), QStringLiteral("201%1-01-01 00:00:00").arg(stage)});
            } else if (change == QLatin1String("papers")) {
                db.ExeSql(QStringLiteral("update \"车辆证件\" set \"保险到期\"=?, \"年检到期\"=?"),
                          {QStringLiteral("202%1-02-02 00:00:00").arg(stage),
                           QStringLiteral("202%1-03-03 00:00:00").arg(stage)});
            } else if (change == QLatin1String("plate")) {
                // The plate swapped, and the old plate given to another car with other papers.
                const QString swapped = QStringLiteral("京C3344%1").arg(stage);
                db.ExeSql(QStringLiteral("update \"车辆信息\" set \"车牌号码\"=?, \"车辆名称\"='大众朗逸' where "
                                         "\"车牌号码\"=?"),
                          {swapped, plate});
                addVehicle(db, plate);
                db.ExeSql(QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"年检到期\") values "
                                         "(?,'2020-01-01 00:00:00','2020-02-02 00:00:00')"),
                          {vehicleOf(plate)});
                plate = swapped;
            }
        };
        gUserName = QStringLiteral("李经理");
        fixClock(friday());
        const rental::ContractValues c = sampleContract(QStringLiteral("S-1"), kPlate, o.zhang);
        QVERIFY(rental::rentOut(db, c).ok());
        const qint64 id = contractId(db, c.number);
        const QString agreement = agreementText(id);
        verifyAll(agreement,
                  {"L-0", "2009-01-01", "2009-02-02", "2009-03-03", "2008-05-05 10:00", "计算方法: 日租 3 天"});
        QVERIFY(!agreement.contains(QStringLiteral("当前资料")));

        changeAll(1);
        QCOMPARE(withoutReprintLine(agreementText(id, currentDateTime())), agreement);

        rental::SettlementValues settled = sampleSettlement(c, 1000.5);
        if (change == QLatin1String("dates")) {
            settled.start = c.start.addSecs(-3600);
            settled.plannedReturn = c.plannedReturn.addDays(1);
        }
        QVERIFY(rental::settleContract(db, id, settled).ok());
        const QString receipt = receiptText(id);
        // The receipt: the papers of the day of settlement, and the dates settled.
        if (change == QLatin1String("licence"))
            verifyAll(receipt, {"L-1", "2011-01-01"});
        if (change == QLatin1String("papers"))
            verifyAll(receipt, {"2021-02-02", "2021-03-03"});
        if (change == QLatin1String("plate"))
            verifyAll(receipt, {"2009-02-02", "2009-03-03"});
        if (change == QLatin1String("dates"))
            verifyAll(receipt, {"2008-05-02 09:00", "2008-05-06 10:00"});

        changeAll(2);
        QCOMPARE(withoutReprintLine(agreementText(id, currentDateTime())), agreement);
        QCOMPARE(withoutReprintLine(receiptText(id, currentDateTime())), receipt);
        QVERIFY(!agreementText(id).contains(QStringLiteral("2020-01-01")));
        QVERIFY(!receiptText(id).contains(QStringLiteral("2020-01-01")));
    }

    // A vehicle or customer changed by "保存" takes its part of the terms afresh; an unchanged
    // one keeps what was signed. Deleting the contract deletes its terms.
    void savedChangeAndDelete()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        rental::ContractValues c = sampleContract(QStringLiteral("T-2"), kPlate, o.zhang);
        QVERIFY(rental::rentOut(gCurrentDb(), c).ok());
        const qint64 id = contractId(gCurrentDb(), c.number);
        gCurrentDb().ExeSql(QStringLiteral("update \"车辆信息\" set \"日租金\"=999"));

        c.customer = o.wang;
        QVERIFY(rental::saveContract(gCurrentDb(), id, c).ok());
        std::optional<ContractTerms> kept = readContractTerms(gCurrentDb(), id);
        QVERIFY(kept);
        QCOMPARE(kept->customerName, QStringLiteral("王芳"));
        QCOMPARE(kept->discountRate.toDouble(), 1.0);
        QCOMPARE(kept->dailyRate.toDouble(), 260.0); // the same vehicle: as signed

        c.plate = QStringLiteral("京B45678");
        QVERIFY(rental::saveContract(gCurrentDb(), id, c).ok());
        kept = readContractTerms(gCurrentDb(), id);
        QCOMPARE(kept->plate, QStringLiteral("京B45678"));
        QCOMPARE(kept->dailyRate.toDouble(), 999.0);

        QVERIFY(rental::deleteContract(gCurrentDb(), id).ok());
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\"")), 0.0);
        // Typed by hand, straight into the database, the same.
        QVERIFY(rental::rentOut(gCurrentDb(), sampleContract(QStringLiteral("T-3"), kPlate, o.zhang)).ok());
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\"")), 1.0);
        gCurrentDb().ExeSql(QStringLiteral("delete from \"汽车租赁信息\""));
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\"")), 0.0);
        QVERIFY_THROWS_EXCEPTION(DbError, gCurrentDb().ExeSql(QStringLiteral("insert into \"合同条款\" (\"合同ID\") "
                                                                             "values (4711)")));
    }

    // carrental-db paper: the same papers, marked as reprints; a contract without such a paper
    // is refused with a message and exit status 1.
    void paperCommand()
    {
        QFETCH_GLOBAL(QString, engine);
        if (qEnvironmentVariableIsEmpty("CARRENTAL_TEST_TOOLS"))
            QSKIP("carrental-db is not built beside the tests (CARRENTAL_TEST_TOOLS)");
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        QVERIFY(rental::rentOut(gCurrentDb(), sampleContract(QStringLiteral("P-1"), kPlate, o.zhang)).ok());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("a.pdf"));
        Run run = runPaper({QStringLiteral("agreement"), t.location(), QStringLiteral("P-1"), out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
            QVERIFY(text.waitForFinished(20000));
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            verifyAll(printed, {"租车合同", "P-1", "补打", "张伟", "810 元"});
        }
        run = runPaper({QStringLiteral("receipt"), t.location(), QStringLiteral("P-1"), out + QStringLiteral("2")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("合同 P-1 尚未还车, 没有还车结算单")), qPrintable(run.output));
        QVERIFY(!QFile::exists(out + QStringLiteral("2")));
        run = runPaper({QStringLiteral("agreement"), t.location(), QStringLiteral("P-404"), out + QStringLiteral("3")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("没有合同编号 (或 ID) 为 P-404 的合同")), qPrintable(run.output));
    }

    // A slip of the arguments loses nothing: the PDF that is there stays without --force, and
    // the database (named as the location, or as another copy of it) is never written over.
    void paperCommandReplacesNothingUnasked_data()
    {
        QTest::addColumn<QString>("target"); // "out": an existing PDF; "location": the database
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("existing file") << "out" << false << 1 << "已经存在, 没有替换; 要替换它, 请加 --force";
        QTest::newRow("existing file, --force") << "out" << true << 0 << "已写入";
        QTest::newRow("the database") << "location" << false << 1 << "是本系统的数据库";
        QTest::newRow("the database, --force") << "location" << true << 1 << "是本系统的数据库";
        QTest::newRow("its -wal, --force") << "location-wal" << true << 1 << "是本系统的数据库";
    }
    void paperCommandReplacesNothingUnasked()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, target);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        if (qEnvironmentVariableIsEmpty("CARRENTAL_TEST_TOOLS"))
            QSKIP("carrental-db is not built beside the tests (CARRENTAL_TEST_TOOLS)");
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        QVERIFY(rental::rentOut(gCurrentDb(), sampleContract(QStringLiteral("P-1"), kPlate, o.zhang)).ok());
        QTemporaryDir dir;
        if (t.engine() != EngineKind::Sqlite && target != QLatin1String("out"))
            QSKIP("a server's database is no file here");
        const QString database = t.location();
        QString path = dir.filePath(QStringLiteral("old.pdf"));
        if (target == QLatin1String("out")) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old paper");
        } else {
            path = database + target.mid(int(qstrlen("location")));
        }
        QFile before(target == QLatin1String("out") ? path : database);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray kept = before.readAll();
        before.close();

        QStringList args{QStringLiteral("agreement"), t.location(), QStringLiteral("P-1"), path};
        if (force)
            args << QStringLiteral("--force");
        const Run run = runPaper(args);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
        QVERIFY2(run.output.contains(said), qPrintable(run.output));
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray now = before.readAll();
        if (exitCode == 0)
            QVERIFY(now.startsWith("%PDF"));
        else
            QCOMPARE(now, kept);
    }

    // A database of the version before the papers were kept: the upgrade adds their columns,
    // empty, and a reprint of a contract made before says whose licence and papers it prints.
    void upgradeAddsThePapersAsSigned()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        QVERIFY(rental::rentOut(gCurrentDb(), sampleContract(QStringLiteral("U-1"), kPlate, o.zhang)).ok());
        const qint64 id = contractId(gCurrentDb(), QStringLiteral("U-1"));
        gCurrentDb().ExeSql(QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证号\") values (?,'L-9')"),
                            {*customerKeyOf(o.zhang)});
        const QStringList added{"签约租赁模式", "签约租车时间",   "签约还车时间", "签约计算方法", "签约证件时间",
                                "签约驾驶证号", "签约驾驶证到期", "签约保险到期", "签约年检到期", "结算证件时间",
                                "结算驾驶证号", "结算驾驶证到期", "结算保险到期", "结算年检到期"};
        setCurrentDb(nullptr);
        {
            clsCurrentDb old(t.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            for (const QString& column : added)
                old.executeScript(QStringLiteral("ALTER TABLE \"合同条款\" DROP COLUMN \"%1\"").arg(column));
            if (old.engine() == EngineKind::Sqlite)
                old.executeScript(QStringLiteral("PRAGMA user_version = 6"));
            else
                old.ExeSql(QStringLiteral("update \"数据库版本\" set \"版本\"=6"));
            QCOMPARE(schemaVersion(old), 6);
            QCOMPARE(upgradeSchema(old), newestSchemaVersion());
            QVERIFY(newestSchemaVersion() >= 7);
            QVERIFY(findSchemaDifferences(old).isEmpty());
        }
        setCurrentDb(t.connect());
        QVERIFY(gCurrentDb().isOpen());
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\" where \"签约证件时间\" is null")), 1.0);
        verifyAll(agreementText(id, currentDateTime()), {"L-9", "签订时未保存驾驶证和车辆证件, 以下为", "的当前资料",
                                                         "签订时未保存租期和计算方法, 以下为合同现在记录的租期"});
        setCurrentDb(nullptr);
    }

    // A database of the program before the terms: the upgrade keeps today's details for its open
    // contracts; their papers and a returned contract's say the details are today's.
    void upgradeFillsOpenContracts()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine, true, false);
        {
            clsCurrentDb old(t.location(), clsCurrentDb::SchemaCheck::TablesOnly);
            QVERIFY(t.scalar(QStringLiteral("select count(*) from \"合同条款\"")) > 0); // the demo's own
            old.executeScript(QStringLiteral("DROP TABLE \"合同条款\""));
            if (old.engine() == EngineKind::Sqlite) {
                old.executeScript(QStringLiteral("DROP TRIGGER \"cr_contract_terms_follows_parent\"; "
                                                 "PRAGMA user_version = 5"));
            } else {
                old.ExeSql(QStringLiteral("update \"数据库版本\" set \"版本\"=5"));
            }
            QCOMPARE(upgradeSchema(old), newestSchemaVersion());
        }
        const double open = t.scalar(QStringLiteral("select count(*) from \"汽车租赁信息\" where \"合同状态\"='出租'"));
        QVERIFY(open > 0);
        QCOMPARE(t.scalar(QStringLiteral("select count(*) from \"合同条款\" where \"条款来源\"='升级补录'")), open);

        setCurrentDb(t.connect());
        const qint64 openId = static_cast<qint64>(
            t.scalar(QStringLiteral("select min(\"ID\") from \"汽车租赁信息\" where \"合同状态\"='出租'")));
        const qint64 returnedId = static_cast<qint64>(
            t.scalar(QStringLiteral("select min(\"ID\") from \"汽车租赁信息\" where \"合同状态\"='归还'")));
        const QDateTime now = currentDateTime();
        verifyAll(agreementText(openId, now), {"补打", "注: 本合同签订时未保存车辆、客户和公司资料", "顺达汽车租赁"});
        verifyAll(receiptText(returnedId, now), {"补打", "注: 本合同签订时未保存车辆、客户和公司资料"});
        QVERIFY(receiptText(openId).isEmpty()); // an open contract has no receipt
        setCurrentDb(nullptr);
    }
};

QTEST_MAIN(TestAgreedTerms)
#include "tst_agreed_terms.moc"
