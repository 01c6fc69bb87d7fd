// A chain's counter sees its own branch first: the lists read the branch's rows (the branch
// bound in the query), "全部网点" one click away names each row's branch; a single office shows
// no branch choice. The due list at a branch holds the cars arriving there by transfer.
#include "common/utilities.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "rental/contract_fields.h"
#include "rental/core/cars_at_branch.h"
#include "rental/core/due_branches.h"
#include "rental/core/due_contracts.h"
#include "rental/register_rental_lists.h"
#include "rental_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/list_window.h"
#include "windows/list/record_view.h"
#include "windows/list/register_list_windows.h"
#include "windows/window_registry.h"

#include <QCheckBox>
#include <QTest>
#include <memory>

using namespace fixture;

namespace {

qint64 addBranch(clsCurrentDb& db, const QString& name)
{
    db.ExeSql(QStringLiteral("insert into \"网点信息\" (\"网点名称\") values (?)"), {name});
    return qint64(
        db.OpenRecordset(QStringLiteral("select \"ID\" from \"网点信息\" where \"网点名称\"=?"), {name}).number(0, 0));
}

void placeCar(clsCurrentDb& db, const QString& plate, qint64 branch)
{
    db.ExeSql(QStringLiteral("update \"车辆网点\" set \"所属网点ID\"=?, \"当前网点ID\"=? where \"车辆ID\"=(select "
                             "\"ID\" from \"车辆信息\" where \"车牌号码\"=?)"),
              {branch, branch, plate});
}

QStringList column(const RecordSet& rs, const QString& name)
{
    QStringList out;
    const int at = rs.fieldIndex(name);
    for (int r = 0; r < rs.RecordCount() && at >= 0; ++r)
        out << rs.text(r, at);
    out.sort();
    return out;
}

std::unique_ptr<ListWindow> openList(const QString& name)
{
    ListWindow::setWholeReadWait(60000);
    auto w = std::make_unique<ListWindow>(*findListWindowEntry(name));
    if (!QTest::qWaitFor([&] { return !w->isReading(); }, 60000))
        qWarning("the list was still reading after a minute");
    return w;
}

} // namespace

class TestBranchLists : public QObject
{
    Q_OBJECT

    struct Chain
    {
        qint64 first = 0, east = 0, west = 0;
    };
    static Chain makeChain(clsCurrentDb& db)
    {
        addOffice(db);
        Chain c;
        c.first = qint64(db.OpenRecordset(QStringLiteral("select min(\"ID\") from \"网点信息\"")).number(0, 0));
        c.east = addBranch(db, QStringLiteral("东城店"));
        c.west = addBranch(db, QStringLiteral("西城店"));
        placeCar(db, QStringLiteral("京B45678"), c.east);
        return c;
    }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        registerListWindows();
        registerRentalLists();
    }
    void cleanup() { setWorkstationBranch({}); }

    // This branch's cars; every branch's with the branch named; a single office as before.
    void vehicleListByBranch()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const Chain c = makeChain(gCurrentDb());
        setWorkstationBranch({c.east, QStringLiteral("东城店"), true});
        auto w = openList(QStringLiteral("frm汽车Manage"));
        QCOMPARE(column(w->view().records(), QStringLiteral("车牌号码")), QStringList{QStringLiteral("京B45678")});
        QVERIFY(w->windowTitle().contains(QStringLiteral("[东城店]")));
        auto* all = w->findChild<QCheckBox*>(QStringLiteral("chkAllBranches"));
        QVERIFY(all);
        QCOMPARE(all->text(), QStringLiteral("全部网点"));
        all->click();
        QTRY_VERIFY(!w->isReading());
        const RecordSet& rows = w->view().records();
        QCOMPARE(rows.RecordCount(), 3);
        QCOMPARE(column(rows, QStringLiteral("网点")).count(QStringLiteral("东城店")), 1);
        QCOMPARE(column(rows, QStringLiteral("网点")).size(), 3);
        QVERIFY(w->windowTitle().contains(QStringLiteral("[全部网点]")));

        // One office: every car, no choice shown.
        setWorkstationBranch({c.first, QStringLiteral("总店"), false});
        auto single = openList(QStringLiteral("frm汽车Manage"));
        QCOMPARE(single->view().records().RecordCount(), 3);
        QVERIFY(!single->findChild<QCheckBox*>(QStringLiteral("chkAllBranches")));
        QCOMPARE(single->view().records().fieldIndex(QStringLiteral("网点")), -1);
    }

    // The contract editor offers the cars standing at this branch, none on its way elsewhere.
    void contractEditorOffersThisBranchsCars()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const Chain c = makeChain(gCurrentDb());
        addVehicle(gCurrentDb(), QStringLiteral("京E00001"));
        placeCar(gCurrentDb(), QStringLiteral("京E00001"), c.east);
        gCurrentDb().ExeSql(
            QStringLiteral(
                "insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\",\"调车状态\") "
                "values ((select \"ID\" from \"车辆信息\" where \"车牌号码\"=?),?,?,?,?)"),
            {QStringLiteral("京E00001"), c.east, c.west, currentDateTime(), QStringLiteral("在途")});
        const auto offered = [] {
            for (const EditorField& f : rental::contractEditorFields()) {
                if (f.column == QStringLiteral("车牌ID"))
                    return column(gCurrentDb().OpenRecordset(f.dataSource, f.dataParams), QStringLiteral("车牌号码"));
            }
            return QStringList();
        };
        setWorkstationBranch({c.east, QStringLiteral("东城店"), true});
        QCOMPARE(offered(), QStringList{QStringLiteral("京B45678")});
        setWorkstationBranch({c.first, QStringLiteral("总店"), false});
        QCOMPARE(offered(),
                 QStringList({QStringLiteral("京A12345"), QStringLiteral("京B45678"), QStringLiteral("京E00001")}));
    }

    // A car on its way to a branch is in that branch's due list, not in another's.
    void arrivalsByTransfer()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const Chain c = makeChain(gCurrentDb());
        const QDateTime now = currentDateTime();
        gCurrentDb().ExeSql(
            QStringLiteral(
                "insert into \"调车记录\" (\"车辆ID\",\"调出网点ID\",\"调入网点ID\",\"出发时间\",\"到达时间\","
                "\"调车状态\") values ((select \"ID\" from \"车辆信息\" where \"车牌号码\"=?),?,?,?,?,?)"),
            {QStringLiteral("京A12345"), c.first, c.west, now.addSecs(-3600), now.addSecs(3600),
             QStringLiteral("在途")});
        const auto arriving = [&](std::optional<qint64> branch) {
            QStringList plates;
            const RecordSet rs = rental::dueListAtBranch(gCurrentDb(), now, branch);
            const int what = rs.fieldIndex(QString::fromUtf8(rental::kDueWhatColumn));
            const int plate = rs.fieldIndex(QStringLiteral("车牌号码"));
            for (int r = 0; r < rs.RecordCount(); ++r) {
                if (rs.text(r, what).startsWith(rental::kReminderArrival))
                    plates << rs.text(r, plate);
            }
            return plates;
        };
        QCOMPARE(arriving(c.west), QStringList{QStringLiteral("京A12345")});
        QCOMPARE(arriving(c.east), QStringList());
        QCOMPARE(arriving(std::nullopt), QStringList{QStringLiteral("京A12345")});

        // Where the cars will be: the moving one at its destination once it has arrived, nowhere before.
        const auto at = [&](qint64 branch, const QDateTime& when) {
            QStringList plates = rental::platesAtBranch(gCurrentDb(), branch, when).values();
            plates.sort();
            return plates;
        };
        QCOMPARE(at(c.east, now), QStringList{QStringLiteral("京B45678")});
        QCOMPARE(at(c.west, now.addSecs(7200)), QStringList{QStringLiteral("京A12345")});
        QCOMPARE(at(c.west, now), QStringList());
        QVERIFY(!at(c.first, now).contains(QStringLiteral("京A12345")));
    }
};

QTEST_MAIN(TestBranchLists)
#include "tst_branch_lists.moc"
