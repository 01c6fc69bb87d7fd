#include "windows/list/list_window.h"

#include "data/server_wait.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/background_read.h"
#include "data/workstation_branch.h"
#include "windows/list/column_widths.h"
#include "windows/list/drawn_text_log.h"
#include "windows/list/list_row_actions.h"
#include "windows/list/list_window_busy_cursor.h"
#include "windows/list/record_set_model.h"
#include "windows/support/access_keys.h"
#include "windows/support/popup_escape.h"
#include "windows/support/window_utils.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

namespace {

QRect fromTwips(const QRect& r)
{
    return QRect(twips(r.left()), twips(r.top()), twips(r.width()), twips(r.height()));
}

} // namespace

ListWindow::ListWindow(const ListWindowEntry& entry, QWidget* parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(entry.name);
    showCaption(entry.caption);
    m_listParams = entry.params;
    // The design size; inside the main window the window is fitted to its client area.
    resize(twips(11900), twips(7300));
    buildControls();
    addRowActions();
    addPageButtons();
    addBranchChoice();
    buildReadingLine();
    giveAccessKeysPriority(this);

    DataRefresh();
}

// The read stops before the window goes.
ListWindow::~ListWindow()
{
    stopReading();
}

const RecordView& ListWindow::view() const
{
    return m_model->view();
}

void ListWindow::buildControls()
{
    const FilterLineLayout& at = m_entry.layout;
    m_label = new QLabel(QStringLiteral("查询筛选"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(fromTwips(at.label1));

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(!m_entry.columnListOnly);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setGeometry(fromTwips(at.combo1));

    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("Text1"));
    m_value->setGeometry(fromTwips(at.text1));

    const auto button = [this](const char* name, const QString& caption, const QRect& where) {
        QPushButton* b = makeCommandButton(this, name, caption);
        b->setGeometry(fromTwips(where));
        return b;
    };
    m_filter = button("cmdFilter", QStringLiteral("筛选(&A)"), at.cmdFilter);
    m_back = button("cmdBack", QStringLiteral("返回(&S)"), at.cmdBack);
    m_print = button("cmdPrint", QStringLiteral("打印(&P)"), at.cmdPrint);
    m_close = button("cmdClose", QStringLiteral("关闭(&C)"), at.cmdClose);
    setTag(m_print, QString());

    if (m_entry.gridCaption) {
        m_gridCaption = new QLabel(QStringLiteral("双击编辑数据"), this);
        m_gridCaption->setObjectName(QStringLiteral("DGCaption"));
        m_gridCaption->setAlignment(Qt::AlignCenter);
        m_gridCaption->setFrameShape(QFrame::Panel);
        m_gridCaption->setFrameShadow(QFrame::Raised);
        m_gridCaption->setAutoFillBackground(true);
    }

    m_model = new RecordSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DG"));
    m_grid->setModel(m_model);
    logDrawnTexts(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    // Rows of one height: the grid then never measures rows it does not paint.
    QHeaderView* rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 6);
    QHeaderView* columns = m_grid->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);

    connect(m_filter, &QPushButton::clicked, this, &ListWindow::cmdFilter_Click);
    connect(m_value, &QLineEdit::returnPressed, this, &ListWindow::cmdFilter_Click);
    connect(m_back, &QPushButton::clicked, this, &ListWindow::cmdBack_Click);
    connect(m_print, &QPushButton::clicked, this, &ListWindow::cmdPrint_Click);
    connect(m_close, &QPushButton::clicked, this, &ListWindow::cmdClose_Click);
    connect(columns, &QHeaderView::sectionClicked, this, &ListWindow::DG_HeadClick);
    connect(m_grid, &QTableView::clicked, this, &ListWindow::DG_Click);
    connect(m_grid, &QTableView::doubleClicked, this, &ListWindow::DG_DblClick);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &ListWindow::DG_RowColChange);
    // Rows scrolled into view widen a column whose texts there are wider than the sample's.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { widenColumnsToFitRowsInView(*m_grid); });
    // 关闭 is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Esc in an open drop-down closes only the drop-down: on a real display the popup keeps the
    // key (keepEscapeForPopups); where a popup is only a child widget, it is closed here.
    keepEscapeForPopups();
    connect(escape, &QShortcut::activated, this, [this] {
        for (auto* combo : findChildren<QComboBox*>()) {
            if (combo->view()->isVisible()) {
                combo->hidePopup();
                return;
            }
        }
        m_close->click();
    });

    placeGrid();
}

void ListWindow::addRowActions()
{
    for (const ListRowAction& action : listRowActions(m_entry.name)) {
        QPushButton* b = makeCommandButton(this, action.objectName.toUtf8().constData(), action.caption);
        m_rowButtons.push_back(b);
        const auto run = action.run;
        connect(b, &QPushButton::clicked, this, [this, run] {
            const QModelIndex current = m_grid->currentIndex();
            if (!current.isValid() || current.row() >= view().rowCount()) {
                ShowMsg(QStringLiteral("请先选中一条记录!"), vbInformation);
                return;
            }
            run(this, view().records(), view().recordAt(current.row()));
        });
    }
    placeGrid();
}

void ListWindow::addPageButtons()
{
    if (m_entry.olderSql.isEmpty())
        return;
    m_older = makeCommandButton(this, "cmdOlder", QStringLiteral("较早(&E)"));
    m_newest = makeCommandButton(this, "cmdNewest", QStringLiteral("最新(&N)"));
    m_newest->setEnabled(false);
    m_rowButtons.push_back(m_older);
    m_rowButtons.push_back(m_newest);
    connect(m_older, &QPushButton::clicked, this, &ListWindow::cmdOlder_Click);
    connect(m_newest, &QPushButton::clicked, this, &ListWindow::cmdNewest_Click);
    placeGrid();
}

void ListWindow::showCaption(const QString& caption)
{
    m_caption = caption;
    setWindowTitle(caption + QLatin1Char('-') + GetCaptionTag());
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeGrid();
}

void ListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readAgainAfterReconnection();
}

void ListWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        readAgainAfterReconnection();
}

void ListWindow::readAgainAfterReconnection()
{
    if (m_readAtReconnection >= 0 && m_readAtReconnection != reconnectionCount() && !isReading())
        DataRefresh();
}

void ListWindow::placeGrid()
{
    // Left 5, top 300 below Label1's top, the window's inner width, its height less 530 (twips);
    // a window made too small gets an empty grid, not an error.
    const QRect area(twips(5), twips(m_entry.layout.label1.top() + 300), width(), std::max(0, height() - twips(530)));
    int top = area.top();
    int height = area.height();
    if (m_gridCaption) {
        const int bar = std::min(height, fontMetrics().height() + 6);
        m_gridCaption->setGeometry(area.left(), top, area.width(), bar);
        top += bar;
        height -= bar;
    }
    // The row buttons take a strip below the grid, at its right end: the grid's rows stay
    // where they always were.
    int strip = m_allBranches ? m_allBranches->sizeHint().height() : 0;
    for (QPushButton* b : m_rowButtons)
        strip = std::max(strip, b->sizeHint().height());
    strip = std::min(height, strip);
    height -= strip;
    int right = area.left() + area.width();
    for (auto it = m_rowButtons.rbegin(); it != m_rowButtons.rend(); ++it) {
        const int w = (*it)->sizeHint().width();
        right -= w;
        (*it)->setGeometry(right, top + height, w, strip);
    }
    m_grid->setGeometry(area.left(), top, area.width(), height);
    if (m_allBranches)
        m_allBranches->setGeometry(area.left() + 4, top + height, m_allBranches->sizeHint().width(), strip);
    // The reading line over the grid's lower left corner, clear of its scroll bar.
    if (m_reading) {
        const QSize size = m_reading->sizeHint();
        m_reading->setGeometry(area.left() + 2, top + std::max(0, height - size.height() - 20), size.width(),
                               size.height());
    }
}

bool ListWindow::byBranch() const
{
    return workstationBranch().chain && workstationBranch().id > 0 &&
           (!m_entry.branchSql.isEmpty() || m_entry.branchLoad);
}

bool ListWindow::showsAllBranches() const
{
    return m_allBranches && m_allBranches->isChecked();
}

void ListWindow::addBranchChoice()
{
    if (!byBranch())
        return;
    // This branch first; every branch one click away.
    m_allBranches = new QCheckBox(kAllBranches, this);
    m_allBranches->setObjectName(QStringLiteral("chkAllBranches"));
    connect(m_allBranches, &QCheckBox::clicked, this, &ListWindow::chkAllBranches_Click);
    chooseBranchQuery();
    placeGrid();
}

void ListWindow::chooseBranchQuery()
{
    const bool all = showsAllBranches();
    showCaption(m_entry.caption + QStringLiteral("  [") + (all ? kAllBranches : workstationBranch().name) +
                QLatin1Char(']'));
    if (m_entry.branchSql.isEmpty())
        return;
    m_listQuery = all ? m_entry.allBranchesSql : m_entry.branchSql;
    m_listParams = m_entry.params;
    if (!all) {
        const qsizetype branchParams = m_entry.branchSql.count(QLatin1Char('?')) - m_entry.params.size();
        for (qsizetype i = 0; i < branchParams; ++i)
            m_listParams << workstationBranch().id;
    }
}

void ListWindow::chkAllBranches_Click()
{
    chooseBranchQuery();
    DataRefresh();
}
