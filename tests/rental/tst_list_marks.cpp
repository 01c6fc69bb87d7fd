// The customer and vehicle lists mark, with a colour and a tooltip, a customer on the
// do-not-rent list and a car whose insurance or inspection ends within 30 days; their columns
// stay as they are, and the other rows unmarked.
#include "common/utilities.h"
#include "data/session.h"
#include "rental/register_rental_lists.h"
#include "support/test_database.h"
#include "windows/list/list_catalogue.h"
#include "windows/list/list_window.h"

#include <QTableView>
#include <QTest>

class TestListMarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() { registerRentalLists(); }
    void init()
    {
        setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    }
    void cleanup() { setClock({}); }

    void marked_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("tooltip"); // of the row with ID 1; empty: none marked
        QTest::newRow("banned customer")
            << "frm客户信息Manage"
            << "insert into \"客户资质\" (\"客户ID\",\"禁止租车\",\"禁止原因\") values (1, '是', "
               "'拖欠租金')"
            << "禁止租车: 拖欠租金";
        QTest::newRow("customer not banned")
            << "frm客户信息Manage"
            << "insert into \"客户资质\" (\"客户ID\",\"驾驶证到期\") values (1, '2024-03-20 00:00:00')"
            << "";
        QTest::newRow("insurance on the 30th day")
            << "frm汽车Manage"
            << "insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"年检到期\") values (1, '2024-04-14 00:00:00', "
               "'2025-01-01 00:00:00')"
            << "证件即将到期: 保险 2024-04-14";
        QTest::newRow("inspection on the 31st day")
            << "frm汽车Manage"
            << "insert into \"车辆证件\" (\"车辆ID\",\"年检到期\") values (1, '2024-04-15 00:00:00')"
            << "";
    }
    void marked()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, list);
        QFETCH(QString, setUp);
        QFETCH(QString, tooltip);
        TestDatabase db(engine, true);
        // The demo's own licences and papers (its banned customer, its car due) make way for the row's.
        gCurrentDb().ExeSql(QStringLiteral("delete from \"客户资质\""));
        gCurrentDb().ExeSql(QStringLiteral("delete from \"车辆证件\""));
        gCurrentDb().ExeSql(setUp);
        const ListWindowEntry* entry = findListWindowEntry(list);
        QVERIFY(entry);
        ListWindow w(*entry);
        w.DataRefresh();
        const QAbstractItemModel* model = w.findChild<QTableView*>(QStringLiteral("DG"))->model();
        QVERIFY(model->rowCount() > 1);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
        int marked = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString tip = model->index(r, 3).data(Qt::ToolTipRole).toString();
            const bool coloured = model->index(r, 0).data(Qt::BackgroundRole).isValid();
            QCOMPARE(coloured, !tip.isEmpty());
            if (tip.isEmpty())
                continue;
            ++marked;
            QCOMPARE(model->index(r, 0).data().toString(), QStringLiteral("1"));
            QCOMPARE(tip, tooltip);
        }
        QCOMPARE(marked, tooltip.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TestListMarks)
#include "tst_list_marks.moc"
