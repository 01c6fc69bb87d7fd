#include "windows/list/paper_printer.h"

#include "common/prompts.h"
#include "data/safe_file.h"
#include "data/session.h"
#include "windows/list/print_recordset.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace {

PaperDestination askDestination(QWidget* parent)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return PaperDestination::Pdf;
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(GetCaptionTag());
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("打印到打印机, 还是保存为PDF?"));
    QPushButton* printer = box.addButton(QStringLiteral("打印(&P)..."), QMessageBox::AcceptRole);
    QPushButton* pdf = box.addButton(QStringLiteral("保存为PDF"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(printer);
    box.exec();
    if (box.clickedButton() == static_cast<QAbstractButton*>(printer))
        return PaperDestination::Printer;
    if (box.clickedButton() == static_cast<QAbstractButton*>(pdf))
        return PaperDestination::Pdf;
    return PaperDestination::Cancel;
}

std::function<PaperDestination(QWidget*)>& chooser()
{
    static std::function<PaperDestination(QWidget*)> c = askDestination;
    return c;
}

QFont paperFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPointSizeF(points);
    return font;
}

bool crossesPage(qreal top, qreal bottom, qreal pageHeight)
{
    return std::floor(top / pageHeight) != std::floor((bottom - 0.5) / pageHeight);
}

// One pass over the top-level tables: the first one that crosses a page boundary (while it and
// the line before it fit on one page) gets a page break before that line. True when it moved one.
bool moveOneTable(QTextDocument& doc, qreal pageHeight)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QTextBlock before; // the last block with text since the previous table
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        auto* table = qobject_cast<QTextTable*>(it.currentFrame());
        if (!table) {
            const QTextBlock block = it.currentBlock();
            if (block.isValid() && !block.text().trimmed().isEmpty())
                before = block;
            continue;
        }
        const QRectF box = layout->frameBoundingRect(table);
        const qreal top = before.isValid() ? layout->blockBoundingRect(before).top() : box.top();
        const bool breaksAlready = before.isValid()
                                       ? before.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore
                                       : table->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        if (crossesPage(top, box.bottom(), pageHeight) && box.bottom() - top <= pageHeight && !breaksAlready) {
            if (before.isValid()) {
                QTextBlockFormat format = before.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(before).setBlockFormat(format);
            } else {
                QTextFrameFormat format = table->frameFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                table->setFrameFormat(format);
            }
            return true;
        }
        before = QTextBlock();
    }
    return false;
}

} // namespace

void preparePaperPrinter(QPrinter& printer, const PaperDocument& paper)
{
    // A page size set before the margins keeps Qt from adding margins of its own.
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                      QPageLayout::Millimeter));
    printer.setDocName(paper.documentName());
    printer.setCreator(QStringLiteral("汽车租赁管理"));
}

int renderPaper(const PaperDocument& paper, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // Device pixels of the printable area, which the painter's origin is the top left of.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());

    const QFont headFont = paperFont(8);
    const QFontMetricsF headMetrics(headFont, &printer);
    const qreal headHeight = headMetrics.height() * 2.2;

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setDefaultFont(paperFont(10));
    doc.setDocumentMargin(0);
    for (const auto& [name, image] : paper.images)
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    doc.setHtml(paper.html);
    const qreal bodyHeight = area.height() - headHeight;
    doc.setPageSize(QSizeF(area.width(), bodyHeight));
    for (int pass = 0; pass < 50 && moveOneTable(doc, bodyHeight); ++pass) {
    }

    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        painter.setFont(headFont);
        const QRectF headLine(0, 0, area.width(), headMetrics.height());
        painter.drawText(headLine, Qt::AlignLeft | Qt::AlignVCenter,
                         paper.number.isEmpty() ? paper.title
                                                : paper.title + QStringLiteral("  合同编号: ") + paper.number);
        painter.drawText(headLine, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
        const qreal ruleY = headMetrics.height() * 1.4;
        painter.drawLine(QPointF(0, ruleY), QPointF(area.width(), ruleY));
        painter.restore();

        painter.save();
        painter.translate(0, headHeight - page * bodyHeight);
        const QRectF clip(0, page * bodyHeight, area.width(), bodyHeight);
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return pages;
}

std::function<PaperDestination(QWidget* parent)>
setPaperDestinationChooser(std::function<PaperDestination(QWidget* parent)> c)
{
    auto previous = std::move(chooser());
    chooser() = c ? std::move(c) : askDestination;
    return previous;
}

bool writePaperPdf(const PaperDocument& paper, const QString& path, QString* error, const PaperTarget& target)
{
    const auto write = [&](const QString& part, QString* why) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part);
        preparePaperPrinter(printer, paper);
        const int pages = renderPaper(paper, printer);
        if (pages > 0 && printer.printerState() != QPrinter::Error && QFileInfo(part).size() > 0)
            return true;
        *why = QStringLiteral("无法写入 PDF 文件 ") + QDir::toNativeSeparators(path);
        return false;
    };
    return writeFileSafely(path, target.replace, write, error, target.database);
}

QString printPaper(const PaperDocument& paper, QWidget* parent)
{
    const QString title = paper.documentName();
    switch (chooser()(parent)) {
    case PaperDestination::Cancel:
        return QString();
    case PaperDestination::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        preparePaperPrinter(printer, paper);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        if (renderPaper(paper, printer) == 0 || printer.printerState() == QPrinter::Error)
            ShowMsg(QStringLiteral("打印失败: 打印机报告错误"), vbInformation);
        return QString();
    }
    case PaperDestination::Pdf:
        break;
    }
    QString error;
    const QString path = reservePrintFile(title, QStringLiteral(".pdf"), &error);
    // The file was reserved empty for this paper just now: it is the program's own to fill.
    if (path.isEmpty() ||
        !writePaperPdf(paper, path, &error, {true, hasCurrentDb() ? gCurrentDb().location() : QString()})) {
        if (!path.isEmpty())
            QFile::remove(path);
        ShowMsg(QStringLiteral("打印失败: ") + error, vbInformation);
        return QString();
    }
    if (!openPrintedFile(path))
        ShowMsg(QStringLiteral("没有找到可以打开 PDF 文件的程序。\n文件已保存在: ") + QDir::toNativeSeparators(path),
                vbInformation);
    return path;
}
