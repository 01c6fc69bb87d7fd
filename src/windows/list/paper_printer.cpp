#include "windows/list/paper_printer.h"

#include "common/prompts.h"
#include "windows/list/print_recordset.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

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

void preparePrinter(QPrinter& printer, const QString& title)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("汽车租赁管理"));
}

void render(const QString& html, QPrinter& printer, const PaperImages& images)
{
    QTextDocument doc;
    for (const auto& [name, image] : images)
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    doc.print(&printer);
}

} // namespace

std::function<PaperDestination(QWidget* parent)>
setPaperDestinationChooser(std::function<PaperDestination(QWidget* parent)> c)
{
    auto previous = std::move(chooser());
    chooser() = c ? std::move(c) : askDestination;
    return previous;
}

bool writePaperPdf(const QString& html, const QString& title, const QString& path, QString* error,
                   const PaperImages& images)
{
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        preparePrinter(printer, title);
        render(html, printer, images);
        if (printer.printerState() != QPrinter::Error && QFileInfo(path).size() > 0)
            return true;
    }
    QFile::remove(path);
    *error = QStringLiteral("无法写入 PDF 文件 ") + QDir::toNativeSeparators(path);
    return false;
}

QString printPaper(const QString& html, const QString& title, QWidget* parent, const PaperImages& images)
{
    switch (chooser()(parent)) {
    case PaperDestination::Cancel:
        return QString();
    case PaperDestination::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, title);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        render(html, printer, images);
        if (printer.printerState() == QPrinter::Error)
            ShowMsg(QStringLiteral("打印失败: 打印机报告错误"), vbInformation);
        return QString();
    }
    case PaperDestination::Pdf:
        break;
    }
    QString error;
    const QString path = reservePrintFile(title, QStringLiteral(".pdf"), &error);
    if (path.isEmpty() || !writePaperPdf(html, title, path, &error, images)) {
        ShowMsg(QStringLiteral("打印失败: ") + error, vbInformation);
        return QString();
    }
    if (!openPrintedFile(path))
        ShowMsg(QStringLiteral("没有找到可以打开 PDF 文件的程序。\n文件已保存在: ") + QDir::toNativeSeparators(path),
                vbInformation);
    return path;
}
