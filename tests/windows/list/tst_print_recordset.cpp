// Printing a list: the workbook's cells, read back as a spreadsheet program reads them, and
// what the operator is told when the sheet cannot be written or opened.
#include "support/prompt_script.h"
#include "windows/list/print_recordset.h"
#include "xlsx_sheet.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

qint64 key(const char* text)
{
    qint64 k = 0;
    if (!RecordSet::parseDateKey(text, &k))
        qFatal("bad date in the test: %s", text);
    return k;
}

// ID, 名称, 租车时间, 租车费用, 备注; the second record has a null fee between written cells.
RecordSet contracts()
{
    RecordSet rs;
    rs.addField(QStringLiteral("ID"), FieldKind::Number);
    rs.addField(QStringLiteral("名称"), FieldKind::Text);
    rs.addField(QStringLiteral("租车时间"), FieldKind::Date);
    rs.addField(QStringLiteral("租车费用"), FieldKind::Number);
    rs.addField(QStringLiteral("备注"), FieldKind::Other);
    rs.appendNumber(0, 1);
    rs.appendText(1, QStringLiteral("张伟 110101198903071234 #1"));
    rs.appendDate(2, key("2008-05-01 14:05:09"));
    rs.appendNumber(3, 1234.5);
    rs.appendText(4, QStringLiteral("<备注> & \"引号\""));
    rs.endRow();
    rs.appendNumber(0, 2);
    rs.appendText(1, QStringLiteral("O'Brien"));
    rs.appendDate(2, key("2008-05-01"));
    rs.appendNull(3);
    rs.appendText(4, QStringLiteral("0012"));
    rs.endRow();
    return rs;
}

struct Opened
{
    QStringList paths;
    bool answer = true;
};

} // namespace

class TestPrintRecordset : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    Opened m_opened;

    QStringList printedFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!canReadSheets())
            QSKIP("no python3 with openpyxl to read workbooks back");
        setPrintFolder(m_dir.path());
        setPrintOpener([this](const QString& path) {
            m_opened.paths << path;
            return m_opened.answer;
        });
    }
    void init()
    {
        m_opened = Opened();
        for (const QString& f : printedFiles())
            QFile::remove(QDir(m_dir.path()).filePath(f));
    }

    // Row 1 the field names, then the records in the order given; numbers stay numbers, dates
    // become texts, a null leaves its cell empty and the cells after it are written.
    void cellsInOrder()
    {
        PromptScript prompts;
        const RecordSet rs = contracts();
        const std::vector<int> rows{1, 0};
        const QString path = PrintRecordset(rs, rows, QStringLiteral("租车信息管理"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(m_opened.paths, QStringList{path});
        QCOMPARE(prompts.count(), 0);
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("租车信息管理 ")));
        QString error;
        const auto sheet = readSheet(path, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->size(), 3);
        QCOMPARE(sheet->at(0), (QVariantList{"ID", "名称", "租车时间", "租车费用", "备注"}));
        QCOMPARE(sheet->at(1), (QVariantList{2.0, "O'Brien", "2008-05-01 00:00:00", QVariant(), "0012"}));
        QCOMPARE(sheet->at(2),
                 (QVariantList{1.0, "张伟 110101198903071234 #1", "2008-05-01 14:05:09", 1234.5, "<备注> & \"引号\""}));
    }

    // Dates far from today are written as the grid shows them.
    void datesAsShown()
    {
        RecordSet rs;
        rs.addField(QStringLiteral("日期"), FieldKind::Date);
        const char* dates[] = {"1900-03-01 00:00:00", "1969-12-31 23:59:59", "1970-01-01 00:00:00",
                               "2000-02-29 12:00:00", "2100-03-01 06:07:08", "9999-12-31 23:59:59"};
        for (const char* d : dates) {
            rs.appendDate(0, key(d));
            rs.endRow();
        }
        PromptScript prompts;
        const QString path = PrintRecordset(rs);
        const auto sheet = readSheet(path);
        QVERIFY(sheet);
        QCOMPARE(sheet->size(), 1 + static_cast<int>(std::size(dates)));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            QCOMPARE(sheet->at(i + 1).value(0).toString(), QString::fromLatin1(dates[i]));
            QCOMPARE(sheet->at(i + 1).value(0).toString(), rs.text(i, 0));
        }
    }

    // Nothing on show: no file, no program, no message.
    void nothingToPrint()
    {
        PromptScript prompts;
        QVERIFY(PrintRecordset(RecordSet()).isEmpty());
        const RecordSet rs = contracts();
        QVERIFY(PrintRecordset(rs, std::vector<int>{}).isEmpty());
        QVERIFY(printedFiles().isEmpty());
        QVERIFY(m_opened.paths.isEmpty());
        QCOMPARE(prompts.count(), 0);
    }

    // A long print shows its progress; 取消 stops it, leaves no file and says so.
    void longPrintCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("written to the end") << false;
    }
    void longPrintCancelled()
    {
        QFETCH(bool, cancel);
        RecordSet rs;
        rs.addField(QStringLiteral("合同编号"), FieldKind::Text);
        const int n = kProgressRecords * 4;
        for (int i = 0; i < n; ++i) {
            rs.appendText(0, QStringLiteral("2008050210%1").arg(i, 6, 10, QLatin1Char('0')));
            rs.endRow();
        }
        PromptScript prompts;
        QString shown;
        // Looks for the dialog while the print runs, as the operator would.
        QTimer look;
        look.setInterval(1);
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                shown = dialog->labelText();
                if (cancel)
                    dialog->cancel();
                look.stop();
            }
        });
        look.start();
        const QString path = PrintRecordset(rs, QStringLiteral("信息查询"));
        QVERIFY2(shown.contains(QString::number(n)), qPrintable(shown));
        if (cancel) {
            QVERIFY(path.isEmpty());
            QVERIFY(printedFiles().isEmpty());
            QVERIFY(m_opened.paths.isEmpty());
            QCOMPARE(prompts.texts(), QStringList{"打印已取消, 未写完的文件已删除。"});
        } else {
            QCOMPARE(m_opened.paths, QStringList{path});
            QCOMPARE(prompts.count(), 0);
            const auto sheet = readSheet(path);
            QVERIFY(sheet);
            QCOMPARE(sheet->size(), n + 1);
            QCOMPARE(sheet->last().value(0).toString(), rs.text(n - 1, 0));
        }
        // No dialog stays behind.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(w) || !w->isVisible());
    }

    // Two prints in the same second get two files; neither replaces the other.
    void uniqueNames()
    {
        PromptScript prompts;
        const RecordSet rs = contracts();
        const QString first = PrintRecordset(rs, QStringLiteral("车辆信息管理"));
        const QString second = PrintRecordset(rs, QStringLiteral("车辆信息管理"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        QCOMPARE(printedFiles().size(), 2);
        QVERIFY(readSheet(first) && readSheet(second));
    }

    // No program opens the file: the operator is told where it is, and it stays.
    void noProgramToOpen()
    {
        PromptScript prompts;
        m_opened.answer = false;
        const QString path = PrintRecordset(contracts());
        QVERIFY(QFile::exists(path));
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QDir::toNativeSeparators(path)));
        QCOMPARE(prompts.messages().first().buttons, vbInformation);
    }

    // More records than a sheet takes: a message and no file.
    void tooManyRecords()
    {
        PromptScript prompts;
        const RecordSet rs = contracts();
        const std::vector<int> rows(static_cast<size_t>(kMaxPrintRecords) + 1, 0);
        QVERIFY(PrintRecordset(rs, rows).isEmpty());
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("1048575")));
        QVERIFY(printedFiles().isEmpty());
        QVERIFY(m_opened.paths.isEmpty());
    }

    // A text longer than a cell takes is cut at the cell's limit and the operator is told.
    void textLongerThanACell()
    {
        RecordSet rs;
        rs.addField(QStringLiteral("备注"), FieldKind::Other);
        rs.addField(QStringLiteral("ID"), FieldKind::Number);
        rs.appendText(0, QString(40000, QChar(0x4E2D)));
        rs.appendNumber(1, 7);
        rs.endRow();
        PromptScript prompts;
        const QString path = PrintRecordset(rs);
        QVERIFY(!path.isEmpty());
        QCOMPARE(prompts.count(), 1);
        QVERIFY(prompts.last().contains(QStringLiteral("32767")));
        const auto sheet = readSheet(path);
        QVERIFY(sheet);
        QCOMPARE(sheet->at(1).value(0).toString(), QString(32767, QChar(0x4E2D)));
        QCOMPARE(sheet->at(1).value(1).toDouble(), 7.0);
    }

    // A folder that cannot be made: the temporary folder takes the file.
    void folderCannotBeMade()
    {
        PromptScript prompts;
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("file"));
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        setPrintFolder(blocked + QStringLiteral("/sub"));
        const QString path = PrintRecordset(contracts());
        setPrintFolder(m_dir.path());
        QVERIFY2(QFileInfo(path).absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath(), qPrintable(path));
        QVERIFY(readSheet(path));
        QFile::remove(path);
        QCOMPARE(prompts.count(), 0);
    }
};

QTEST_MAIN(TestPrintRecordset)
#include "tst_print_recordset.moc"
