// Both papers printed through the system's print path: QPrinter to a CUPS queue (the virtual PDF
// printer of the test command's private cupsd), the PDF it produces read back with pdftotext.
// cups-pdf turns the PDF Qt sends into PostScript and back, and some figures come out as glyphs
// without their characters: the words are checked, the figures only in the direct PDF tests.
#include "rental/core/paper_documents.h"
#include "support/test_database.h"
#include "windows/list/paper_printer.h"

#include "../../rental/rental_fixture.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace fixture;

namespace {

// The text of the first PDF in the folder that was not there before, once it reads whole.
QString printedText(const QDir& out, const QStringList& before)
{
    for (int tries = 0; tries < 120; ++tries) {
        QTest::qWait(250);
        for (const QString& name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (before.contains(name))
                continue;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {out.filePath(name), QStringLiteral("-")});
            if (p.waitForFinished(20000) && p.exitCode() == 0)
                return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
        }
    }
    return QString();
}

} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bothPapersThroughTheQueue()
    {
        const QString queue = qEnvironmentVariable("CARRENTAL_TEST_CUPS_QUEUE");
        if (queue.isEmpty())
            QSKIP("no private CUPS queue (the test command starts one: scripts/test-cups.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("no pdftotext");
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queue),
                 qPrintable(QPrinterInfo::availablePrinterNames().join(QLatin1Char(','))));

        TestDatabase t;
        const Office o = addOffice(gCurrentDb());
        const rental::ContractValues c = sampleContract(QStringLiteral("CUPS-1"), QStringLiteral("京A12345"), o.zhang);
        QVERIFY(rental::rentOut(gCurrentDb(), c).ok());
        const qint64 id = contractId(gCurrentDb(), c.number);
        rental::SettlementValues s = sampleSettlement(c, 1000.5);
        s.rent = 810;
        s.overtimeRate = 40;
        s.overtimeFee = 40;
        QVERIFY(rental::settleContract(gCurrentDb(), id, s).ok());

        const auto agreement = rental::loadAgreementPaper(gCurrentDb(), id);
        const auto receipt = rental::loadReceiptPaper(gCurrentDb(), id);
        QVERIFY(agreement && receipt);
        const struct
        {
            PaperDocument paper;
            QStringList wanted;
        } papers[] = {
            {{rental::agreementHtml(*agreement), rental::agreementTitle, c.number},
             {"租车合同", "承租人", "张伟", "金卡会员", "日租金260元", "40元/小时", "客户签字", "经办人签字"}},
            {{rental::receiptHtml(*receipt), rental::receiptTitle, c.number},
             {"还车结算单", "承租人", "张伟", "客户签字", "经办人签字"}},
        };
        const QDir out(qEnvironmentVariable("CARRENTAL_TEST_CUPS_OUT"));
        for (const auto& p : papers) {
            const QStringList before = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
            {
                QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
                QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
                preparePaperPrinter(printer, p.paper);
                QCOMPARE(renderPaper(p.paper, printer), 1);
                QVERIFY(printer.printerState() != QPrinter::Error);
            }
            const QString text = printedText(out, before);
            QVERIFY2(!text.isEmpty(), "the queue produced no PDF");
            for (const QString& w : p.wanted)
                QVERIFY2(text.contains(w), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(w, text)));
        }
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cups_print.moc"
