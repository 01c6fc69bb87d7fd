#include "windows/list/drawn_text_log.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextStream>
#include <cmath>
#include <memory>

namespace {

QFile* logFile()
{
    static const std::unique_ptr<QFile> file = []() -> std::unique_ptr<QFile> {
        const QString path = qEnvironmentVariable("CARRENTAL_DRAWN_TEXTS");
        if (path.isEmpty())
            return nullptr;
        auto f = std::make_unique<QFile>(path);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
            return nullptr;
        return f;
    }();
    return file.get();
}

class DrawnTextDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty())
            return;
        // The room the style leaves the text: the text rectangle less its margins, as the
        // style draws an item view's text.
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = textRect.width() - 2 * margin;
        const int needed = static_cast<int>(std::ceil(QFontMetricsF(opt.font).horizontalAdvance(opt.text)));
        const bool cut = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, room) != opt.text;
        const auto* grid = qobject_cast<const QTableView*>(widget);
        const QWidget* window = widget ? widget->parentWidget() : nullptr;
        QTextStream out(logFile());
        out << (window ? window->objectName() : QString()) << '\t' << index.column() << '\t'
            << (grid ? grid->horizontalHeader()->sectionSize(index.column()) : -1) << '\t' << opt.text << '\t' << needed
            << '\t' << room << '\t' << (cut ? 1 : 0) << '\t' << opt.font.family() << '\n';
    }
};

} // namespace

void logDrawnTexts(QTableView* grid)
{
    if (logFile())
        grid->setItemDelegate(new DrawnTextDelegate(grid));
}
