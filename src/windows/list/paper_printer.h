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

class QPrinter;

// Pictures the HTML draws by name (<img src="NAME">).
using PaperImages = QList<QPair<QString, QImage>>;

// One paper: its HTML, its title and the contract's number, which every page repeats at its
// head with "第 n 页 / 共 m 页". A report has no contract number.
struct PaperDocument
{
    QString html;
    QString title;  // "租车合同"
    QString number; // 合同编号
    PaperImages images = {};

    QString documentName() const { return number.isEmpty() ? title : title + QLatin1Char(' ') + number; }
};

// A4 portrait with the paper's margins, which are the printed ones.
void preparePaperPrinter(QPrinter& printer, const PaperDocument& paper);
// Lays the paper out on the printer's pages and prints it: no table is split over two pages
// while it fits on one, and none starts a page apart from the line before it (the signatures
// stay with their dates and the last line of the terms, a settlement line with its table).
// Returns the number of pages.
int renderPaper(const PaperDocument& paper, QPrinter& printer);

// Whether an existing file at the path may be replaced, and the database in use (never a target).
struct PaperTarget
{
    bool replace = false;
    QString database;
};
// Writes the paper as an A4 PDF, through a temporary file renamed into place (see safe_file.h).
// False with the reason on failure; whatever was at path is then as it was.
bool writePaperPdf(const PaperDocument& paper, const QString& path, QString* error, const PaperTarget& target = {});

// Prints the paper where the operator chooses; failures are told to the operator. Returns the
// PDF written, or an empty text (printed on paper, cancelled or failed).
QString printPaper(const PaperDocument& paper, QWidget* parent);
