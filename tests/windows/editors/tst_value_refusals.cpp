// Values the database would keep other than as typed are refused, naming the field, and the
// same on both engines: a NUL character, a number too large to be finite. A stored text longer
// than a line edit holds comes back whole.
#include "editor_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"

#include <QLineEdit>
#include <limits>

class TestValueRefusals : public QObject
{
    Q_OBJECT

    static QString nul() { return QStringLiteral("王") + QChar(u'\0') + QStringLiteral("五"); }
    static QString huge() { return QStringLiteral("9").repeated(400); }

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void refusedInTheEditor_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        struct Row
        {
            const char* name;
            const char* editor;
            const char* table;
            QStringList fields;
            QString message;
            const char* focus;
        };
        const QList<Row> rows = {
            {"NUL in a dealer's name",
             "frm销售商信息Edit",
             "销售商信息",
             {"联系人=" + nul(), "联系人电话=010", "销售商=运通"},
             "联系人 里有空字符 (NUL), 无法照原样保存, 请删去它!",
             "Text3"},
            {"NUL in an optional field",
             "frm保险公司信息Edit",
             "保险公司信息",
             {"保险公司=人保", "电话=95518", "联系人=李", "所在地=" + nul()},
             "所在地 里有空字符 (NUL), 无法照原样保存, 请删去它!",
             "Text6"},
            {"a rate of 400 digits",
             "frm会员类型Edit",
             "会员类型信息",
             {"会员类型名称=金卡", "打折率=" + huge()},
             "打折率 的数字太大, 无法照原样保存!",
             "Text3"},
            {"a negative rate of 400 digits",
             "frm会员类型Edit",
             "会员类型信息",
             {"会员类型名称=金卡", "打折率=-" + huge() + ".5"},
             "打折率 的数字太大, 无法照原样保存!",
             "Text3"},
        };
        for (const Row& r : rows)
            QTest::addRow("%s", r.name) << QString::fromUtf8(r.editor) << QString::fromUtf8(r.table) << r.fields
                                        << r.message << QString::fromUtf8(r.focus);
    }
    void refusedInTheEditor()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, editor);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db(engine);
        PromptScript prompts;
        auto window = openEditorWindow(editor);
        for (const QString& pair : fields) {
            const qsizetype at = pair.indexOf(QLatin1Char('='));
            window->setControlText(pair.left(at), pair.mid(at + 1));
        }
        QTest::mouseClick(button(window.get(), "cmdAddNew"), Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), window->control(focus));
        QCOMPARE(countRows(table), 0.0);
    }

    void refusedByEitherEngine_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::newRow("NUL") << QVariant(nul()) << QStringLiteral("联系人");
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << QStringLiteral("打折率");
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QStringLiteral("打折率");
    }
    // Whatever writes, not only the editors: refused with a reason, nothing stored.
    void refusedByEitherEngine()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        TestDatabase db(engine);
        const QString table =
            column == QStringLiteral("打折率") ? QStringLiteral("会员类型信息") : QStringLiteral("销售商信息");
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            gCurrentDb().ExeSql(QStringLiteral("insert into \"%1\" (\"%2\") values (?)").arg(table, column), {value}));
        QCOMPARE(countRows(table), 0.0);
    }

    // A line edit holds 32,767 characters; a longer stored address must not be saved cut.
    void longStoredTextSavedWhole()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase db(engine);
        const QString address = QStringLiteral("长").repeated(40000);
        const qint64 id = insertRow(
            QStringLiteral(
                "insert into \"保险公司信息\" (\"保险公司\",\"电话\",\"联系人\",\"具体地址\") values (?,?,?,?)"),
            {QStringLiteral("人保"), QStringLiteral("95518"), QStringLiteral("李"), address},
            QStringLiteral("保险公司信息"));
        PromptScript prompts;
        auto window = openEditorWindow(QStringLiteral("frm保险公司信息Edit"), condition(id));
        QCOMPARE(window->controlText(QStringLiteral("具体地址")), address);
        window->setControlText(QStringLiteral("电话"), QStringLiteral("95519"));
        QTest::mouseClick(button(window.get(), "cmdSave"), Qt::LeftButton);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(cell(QStringLiteral("select \"具体地址\" from \"保险公司信息\" where \"ID\"=?"), {id}), address);
        QCOMPARE(cell(QStringLiteral("select \"电话\" from \"保险公司信息\" where \"ID\"=?"), {id}),
                 QStringLiteral("95519"));
    }
};

QTEST_MAIN(TestValueRefusals)
#include "tst_value_refusals.moc"
