// The agreement and the receipt of one fixed contract, on every engine: what each paper says,
// read back from its template and from the PDF the counter prints. The contract: 京A12345
// (押金 5000, 日租金 260, 周末租金 320, 超时费用 40) to 张伟 (金卡会员, 0.9), out on Friday
// 2008-05-02 10:00, planned back on Monday 05-05 10:00: rent 810, 5810 received.
#include "rental/core/paper_documents.h"
#include "rental/rental_edit_window.h"
#include "rental/return_window.h"
#include "rental_fixture.h"
#include "rental_windows_fixture.h"
#include "support/prompt_script.h"
#include "support/test_database.h"
#include "windows/list/paper_printer.h"
#include "windows/list/print_recordset.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace fixture;

namespace {

const QString kNumber = QStringLiteral("2008050210000050");

void addOfficeDetails(const QString& name)
{
    gCurrentDb().ExeSql(
        QStringLiteral("insert into \"公司信息\" (\"公司名称\",\"地址\",\"电话\",\"合同条款\") values (?,?,?,?)"),
        {name, QStringLiteral("杭州市文三路 318 号"), QStringLiteral("0571-88216650"),
         QStringLiteral("超时按小时收费。\n车辆不得转租。")});
}

qint64 rentedOut(const Office& o)
{
    const rental::ContractValues c = sampleContract(kNumber, QStringLiteral("京A12345"), o.zhang);
    if (!rental::rentOut(gCurrentDb(), c).ok())
        qFatal("contract not stored");
    return contractId(gCurrentDb(), c.number);
}

QString plain(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// The PDF's text as a reader extracts it, blanks removed; empty without pdftotext.
QString pdfText(const QString& path, bool joinPages = true)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        qFatal("pdftotext could not read %s", qPrintable(path));
    return QString::fromUtf8(p.readAllStandardOutput())
        .remove(QRegularExpression(joinPages ? QStringLiteral("\\s") : QStringLiteral("[ \\t\\r\\n]")));
}

void verifyAll(const QString& text, const QStringList& wanted)
{
    for (const QString& w : wanted)
        QVERIFY2(text.contains(w), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(w, text)));
}

// The PDF's pages as a reader extracts them, blanks removed; empty without pdftotext.
QStringList pdfPages(const QString& path)
{
    QStringList pages = pdfText(path, false).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// The left edge of the leftmost word, in points from the paper's edge.
double leftmostWord(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        qFatal("pdftotext could not read %s", qPrintable(path));
    static const QRegularExpression xMin(QStringLiteral("xMin=\"([0-9.]+)\""));
    double least = 1e9;
    for (const auto& m : xMin.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        least = std::min(least, m.captured(1).toDouble());
    return least;
}

} // namespace

class TestPaperDocuments : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QStringList m_opened;

private Q_SLOTS:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        setPrintFolder(m_dir.path());
        setPrintOpener([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    void init() { m_opened.clear(); }

    // Every part of the agreement, and the office's own text shown as typed, never as markup.
    void agreement()
    {
        QFETCH_GLOBAL(QString, engine);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        addOfficeDetails(QStringLiteral("顺达<b>汽车</b>租赁 & 服务"));
        const qint64 id = rentedOut(o);

        const auto paper = rental::loadAgreementPaper(gCurrentDb(), id);
        QVERIFY(paper);
        const QString html = rental::agreementHtml(*paper);
        QVERIFY(!html.contains(QStringLiteral("<b>汽车</b>")));
        verifyAll(plain(html), {"顺达<b>汽车</b>租赁 & 服务",
                                "杭州市文三路 318 号",
                                "0571-88216650",
                                "租车合同",
                                kNumber,
                                "签订时间",
                                "40 元/小时",
                                "张伟",
                                "110101198903071234",
                                "金卡会员",
                                "京A12345",
                                "日租",
                                "2008-05-02 10:00",
                                "2008-05-05 10:00",
                                "260 元",
                                "320 元",
                                "1500 元",
                                "5200 元",
                                "0.9",
                                "5000 元",
                                "810 元",
                                "5810 元",
                                "证件是否齐全",
                                "超时按小时收费。",
                                "车辆不得转租。",
                                "客户签字",
                                "经办人签字"});
        QVERIFY(!rental::loadAgreementPaper(gCurrentDb(), id + 100));

        // Printed again from the editor in edit mode: a PDF of the stored contract, opened.
        PromptScript prompts;
        prompts.sendPapersTo(PaperDestination::Pdf);
        auto w = openWindow<RentalEditWindow>(condition(id));
        button(w.get(), "cmdPrint")->click();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(QFileInfo(m_opened[0]).fileName().startsWith(QStringLiteral("租车合同 ") + kNumber));
        QVERIFY(m_opened[0].endsWith(QStringLiteral(".pdf")));
        const QString text = pdfText(m_opened[0]);
        if (!text.isEmpty())
            verifyAll(text, {kNumber, "张伟", "京A12345", "810元", "5810元", "客户签字"});
        QCOMPARE(prompts.count(), 0);
        // A contract not stored yet has nothing to print.
        auto fresh = openWindow<RentalEditWindow>();
        QVERIFY(!button(fresh.get(), "cmdPrint")->isEnabled());
    }

    void longTermsKeepTheSignatures_data()
    {
        QTest::addColumn<int>("lines");
        for (int lines : {1, 20, 30, 34, 38, 42, 46, 50, 60, 90})
            QTest::addRow("%d lines of terms", lines) << lines;
    }
    // However long the terms, the signatures and their dates share a page with the last line of
    // the terms; every page has the title, the number and "第 n 页 / 共 m 页"; the margins set are
    // the margins printed.
    void longTermsKeepTheSignatures()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, lines);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("no pdftotext");
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        QStringList terms;
        for (int i = 1; i <= lines; ++i)
            terms << QStringLiteral("第%1条 承租人应按约定时间归还车辆并保持车辆整洁, 否则按本合同约定收费。").arg(i);
        gCurrentDb().ExeSql(QStringLiteral("insert into \"公司信息\" (\"公司名称\",\"合同条款\") values (?,?)"),
                            {QStringLiteral("顺达汽车租赁"), terms.join(QLatin1Char('\n'))});
        const qint64 id = rentedOut(o);
        const auto paper = rental::loadAgreementPaper(gCurrentDb(), id);
        const QString path = m_dir.filePath(QStringLiteral("long-%1-%2.pdf").arg(lines).arg(engine));
        QString error;
        QVERIFY2(
            writePaperPdf(PaperDocument{rental::agreementHtml(*paper), rental::agreementTitle, kNumber}, path, &error),
            qPrintable(error));
        const QStringList pages = pdfPages(path);
        QVERIFY(!pages.isEmpty());
        const QString last = QStringLiteral("第%1条").arg(lines);
        int signedOn = -1;
        for (int n = 0; n < pages.size(); ++n) {
            verifyAll(pages[n], {QStringLiteral("租车合同合同编号:") + kNumber,
                                 QStringLiteral("第%1页/共%2页").arg(n + 1).arg(pages.size())});
            if (pages[n].contains(QStringLiteral("客户签字"))) {
                QCOMPARE(signedOn, -1);
                signedOn = n;
            }
        }
        QVERIFY(signedOn >= 0);
        verifyAll(pages[signedOn], {last, "经办人签字", "日期:____________________日期:____________________"});
        // 15 mm: 42.5 points.
        const double left = leftmostWord(path);
        QVERIFY2(left >= 42 && left < 48, qPrintable(QString::number(left)));
    }

    void receipt_data()
    {
        QTest::addColumn<QStringList>("charges"); // 加油费, 罚单, 维修费用, 超时时间, 其它费用
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("word");
        QTest::newRow("change") << QStringList{"150", "200", "0", "2", "0"}
                                << QStringList{"150 元", "200 元", "2 小时", "40 元/小时", "80 元", "1240 元"}
                                << QStringLiteral("找零 4570");
        QTest::newRow("balance") << QStringList{"0.1", "0", "0", "0.5", "6000"}
                                 << QStringList{"0.1 元", "0.5 小时", "40 元/小时", "20 元", "6000 元", "6830.1 元"}
                                 << QStringLiteral("补齐差价 1020.1");
        QTest::newRow("even") << QStringList{"1000", "1000", "1000", "25", "1000"} << QStringList{"1000 元", "5810 元"}
                              << QStringLiteral("和实际租金相等");
    }
    // Settled at the counter: the receipt offered at once says what the settlement said, and
    // printed again later from the stored contract it says the same.
    void receipt()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QStringList, charges);
        QFETCH(QStringList, figures);
        QFETCH(QString, word);
        TestDatabase t(engine);
        const Office o = addOffice(gCurrentDb());
        addOfficeDetails(QStringLiteral("顺达汽车租赁"));
        const qint64 id = rentedOut(o);
        fixClock(QDateTime(QDate(2008, 5, 5), QTime(10, 0)));

        PromptScript prompts;
        prompts.sendPapersTo(PaperDestination::Pdf);
        auto w = openWindow<ReturnWindow>(condition(id));
        const char* fields[] = {"Text12", "Text13", "Text14", "Text15", "Text16"};
        for (int i = 0; i < 5; ++i)
            line(w.get(), fields[i])->setText(charges[i]);
        prompts.answer(vbYes);
        button(w.get(), "cmdSave")->click();
        QCOMPARE(prompts.texts(), QStringList{kReceiptOffer});
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(QFileInfo(m_opened[0]).fileName().startsWith(QStringLiteral("还车结算单 ") + kNumber));

        const auto stored = rental::loadReceiptPaper(gCurrentDb(), id);
        QVERIFY(stored);
        const QString text = plain(rental::receiptHtml(*stored));
        verifyAll(text, QStringList{"还车结算单", kNumber, "张伟", "京A12345", "2008-05-02 10:00", "2008-05-05 10:00",
                                    "810 元", "5810 元", word, "客户签字", "经办人签字"} +
                            figures);
        const QString printed = pdfText(m_opened[0]);
        if (!printed.isEmpty()) {
            QString compact = word;
            verifyAll(printed, {kNumber, "张伟", "京A12345", "810元", compact.remove(QLatin1Char(' '))});
        }
    }
};

QTEST_MAIN(TestPaperDocuments)
#include "tst_paper_documents.moc"
