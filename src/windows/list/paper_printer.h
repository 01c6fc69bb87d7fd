#pragma once
// Printing one paper (an agreement, a receipt) laid out as HTML: on A4, through the system's
// print dialog where a printer exists, or as a PDF in the documents folder that the desktop's
// viewer then opens. Chinese text is drawn with the CJK font the setup installs, and the PDF
// embeds it.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QWidget;

enum class PaperDestination
{
    Printer, // the system's print dialog
    Pdf,     // "保存为PDF"
    Cancel
};

// Where the paper goes; by default the operator is asked when a printer exists, and it is a PDF
// when none does. Tests replace it; an empty one restores the default. Returns the previous one.
std::function<PaperDestination(QWidget* parent)>
setPaperDestinationChooser(std::function<PaperDestination(QWidget* parent)> chooser);

// Pictures the HTML draws by name (<img src="NAME">).
using PaperImages = QList<QPair<QString, QImage>>;

// Writes the paper as an A4 PDF. False with the reason, and no file, on failure.
bool writePaperPdf(const QString& html, const QString& title, const QString& path, QString* error,
                   const PaperImages& images = {});

// Prints the paper where the operator chooses; failures are told to the operator. Returns the
// PDF written, or an empty text (printed on paper, cancelled or failed).
QString printPaper(const QString& html, const QString& title, QWidget* parent, const PaperImages& images = {});
