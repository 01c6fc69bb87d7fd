// A workstation's branch at sign-in: a single office asks nothing; a chain's first sign-in asks
// for the branch from the list and keeps it in the settings file; a branch the database does not
// have is refused, and so is no choice.
#include "data/session.h"
#include "data/settings.h"
#include "data/workstation_branch.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBranchSignIn : public QObject
{
    Q_OBJECT
    QTemporaryDir m_folder;

    QString ini() const { return m_folder.filePath(QStringLiteral("UserDefault.ini")); }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QFile::remove(ini());
        setWorkstationBranch({});
    }

    void settle_data()
    {
        QTest::addColumn<int>("branches");    // made besides the first
        QTest::addColumn<QString>("setting"); // 网点 before the sign-in; "-": none
        QTest::addColumn<QString>("reply");   // to the question; "-": none expected, "cancel"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("branch"); // the run's branch after it
        QTest::addColumn<bool>("chain");
        QTest::addColumn<QString>("kept");    // 网点 after it; "-": none
        QTest::addColumn<QString>("message"); // the start of the one message; empty: none

        const QString first = QStringLiteral("总店");
        QTest::newRow("single office asks nothing") << 0 << "-"
                                                    << "-" << true << first << false << "-"
                                                    << "";
        QTest::newRow("first sign-in on a chain asks") << 2 << "-"
                                                       << "东城店" << true << "东城店" << true << "东城店"
                                                       << "";
        QTest::newRow("set branch asks nothing") << 2 << "西城店"
                                                 << "-" << true << "西城店" << true << "西城店"
                                                 << "";
        QTest::newRow("unknown branch refused") << 2 << "海淀店"
                                                << "-" << false << "" << false << "海淀店"
                                                << "本工作站设置的网点“海淀店”在数据库中没有";
        QTest::newRow("unknown branch refused on one office too") << 0 << "海淀店"
                                                                  << "-" << false << "" << false << "海淀店"
                                                                  << "本工作站设置的网点“海淀店”在数据库中没有";
        QTest::newRow("no choice refused") << 2 << "-"
                                           << "cancel" << false << "" << false << "-"
                                           << "没有选择网点";
        QTest::newRow("a name not offered refused") << 2 << "-"
                                                    << "海淀店" << false << "" << false << "-"
                                                    << "数据库中没有网点“海淀店”";
    }
    void settle()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, branches);
        QFETCH(QString, setting);
        QFETCH(QString, reply);
        QFETCH(bool, signedIn);
        QFETCH(QString, branch);
        QFETCH(bool, chain);
        QFETCH(QString, kept);
        QFETCH(QString, message);
        TestDatabase db(engine);
        gCurrentDb().ExeSql(QStringLiteral("update \"网点信息\" set \"网点名称\"=?"), {QStringLiteral("总店")});
        const QStringList more{QStringLiteral("东城店"), QStringLiteral("西城店")};
        for (int i = 0; i < branches; ++i)
            gCurrentDb().ExeSql(QStringLiteral("insert into \"网点信息\" (\"网点名称\") values (?)"), {more[i]});
        if (setting != QLatin1String("-"))
            QVERIFY(WriteIni(QStringLiteral("网点"), setting, ini()));

        PromptScript prompts;
        if (reply == QLatin1String("cancel"))
            prompts.reply(std::nullopt);
        else if (reply != QLatin1String("-"))
            prompts.reply(reply);
        QCOMPARE(settleWorkstationBranch(gCurrentDb(), ini()), signedIn);
        QCOMPARE(prompts.unusedAnswers(), 0);
        QCOMPARE(prompts.inputs().size(), reply == QLatin1String("-") ? 0 : 1);
        if (!prompts.inputs().isEmpty())
            QCOMPARE(prompts.inputs().front().choices, QStringList({QStringLiteral("总店")}) + more);
        if (message.isEmpty())
            QCOMPARE(prompts.count(), 0);
        else
            QVERIFY2(prompts.count() == 1 && prompts.last().startsWith(message), qPrintable(prompts.texts().join('|')));
        QCOMPARE(readIniEntry(QStringLiteral("网点"), ini()).value_or(QStringLiteral("-")), kept);
        if (signedIn) {
            QCOMPARE(workstationBranch().name, branch);
            QCOMPARE(workstationBranch().chain, chain);
            QVERIFY(workstationBranch().id > 0);
        }
    }
};

QTEST_MAIN(TestBranchSignIn)
#include "tst_branch_sign_in.moc"
