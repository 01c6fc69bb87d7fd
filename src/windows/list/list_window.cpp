#include "windows/list/list_window.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/background_read.h"
#include "data/session.h"
#include "windows/list/column_widths.h"
#include "windows/list/drawn_text_log.h"
#include "windows/list/list_row_actions.h"
#include "windows/list/list_row_refresh.h"
#include "windows/list/print_recordset.h"
#include "windows/list/record_set_model.h"
#include "windows/support/access_keys.h"
#include "windows/support/popup_escape.h"
#include "windows/support/window_utils.h"
#include "windows/window_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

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

// The busy arrow while rows are coming in: the window answers meanwhile.
struct ListWindow::BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

namespace {
int& wholeReadWaitMs()
{
    // Long enough for a short list to open whole, short enough that the window answers.
    static int ms = 50;
    return ms;
}
// How often the column widths follow the rows coming in.
constexpr int kWidthsEveryMs = 250;
} // namespace

void ListWindow::setWholeReadWait(int ms)
{
    wholeReadWaitMs() = ms;
}

int ListWindow::wholeReadWait()
{
    return wholeReadWaitMs();
}

bool ListWindow::isReading() const
{
    return m_read && !m_read->isFinished();
}

void ListWindow::buildReadingLine()
{
    m_reading = new QWidget(this);
    m_reading->setObjectName(QStringLiteral("pnlReading"));
    m_reading->setAutoFillBackground(true);
    auto* line = new QHBoxLayout(m_reading);
    line->setContentsMargins(4, 1, 4, 1);
    m_readCount = new QLabel(m_reading);
    m_readCount->setObjectName(QStringLiteral("lblReadCount"));
    m_readProgress = new QProgressBar(m_reading);
    m_readProgress->setObjectName(QStringLiteral("prgReading"));
    m_readProgress->setRange(0, 0); // how many rows are coming is not known: it moves
    m_readProgress->setTextVisible(false);
    m_readProgress->setFixedWidth(twips(1500));
    line->addWidget(m_readCount);
    line->addWidget(m_readProgress);
    m_reading->hide();
}

void ListWindow::showReading()
{
    if (!isReading()) {
        m_reading->hide();
        return;
    }
    QString text = QStringLiteral("正在读取: 已读 %1 行").arg(view().records().RecordCount());
    if (!m_waitingWhat.isEmpty())
        text += QStringLiteral(", 读完后") + m_waitingWhat.join(QStringLiteral("、"));
    m_readCount->setText(text);
    m_reading->adjustSize();
    placeGrid();
    m_reading->show();
    m_reading->raise();
}

void ListWindow::stopReading()
{
    m_read.reset();
    m_busy.reset();
    m_waiting.clear();
    m_waitingWhat.clear();
    if (m_reading)
        m_reading->hide();
}

void ListWindow::DataRefresh()
{
    if (m_listQuery.isEmpty())
        m_listQuery = m_entry.sql;
    stopReading();
    // The widths are the ones the operator saw.
    m_widthsBefore = columnWidths();
    if (m_entry.readAlready) {
        if (std::optional<RecordSet> rows = m_entry.readAlready()) {
            m_firstRows = true;
            takeRows(std::move(*rows), 0);
            fitColumnWidths(m_widthsBefore);
            return;
        }
    }
    if (!hasCurrentDb() || !gCurrentDb().isOpen()) {
        const QString why = hasCurrentDb() ? gCurrentDb().openError() : QString();
        ShowMsg(QStringLiteral("查询失败: ") + (why.isEmpty() ? QStringLiteral("数据库没有连接") : why), vbInformation);
        return;
    }
    BackgroundRead::Job job;
    job.location = gCurrentDb().location();
    const QDateTime now = currentDateTime();
    if (m_entry.load)
        job.load = [load = m_entry.load, now](clsCurrentDb& db) { return load(db, now); };
    job.sql = m_listQuery;
    job.params = m_listParams;
    if (m_entry.marks)
        job.marks = [marks = m_entry.marks, now](clsCurrentDb& db) { return marks(db, now); };
    BackgroundRead::Handlers handlers;
    handlers.rows = [this](RecordSet rows, int firstRow) { takeRows(std::move(rows), firstRow); };
    handlers.marks = [this](QHash<qint64, QString> marks) { m_model->setMarks(std::move(marks)); };
    handlers.finished = [this](const QString& error, const QString& marksError) { readFinished(error, marksError); };
    // The rows on show are let go of when the first new ones come, so a long list is never
    // held twice; a query the database refuses leaves them on show.
    m_firstRows = true;
    m_busy = std::make_unique<BusyCursor>();
    m_sinceWidths.start();
    m_read = std::make_unique<BackgroundRead>(this, std::move(job), std::move(handlers));
    // A list read whole here gets its widths from a sample spread over all its rows; one that
    // streams in widens them as its rows come.
    if (m_read->waitUntilFinished(wholeReadWaitMs()))
        fitColumnWidths(m_widthsBefore);
    else
        showReading();
}

void ListWindow::takeRows(RecordSet rows, int firstRow)
{
    if (m_firstRows) {
        m_firstRows = false;
        m_model->change([&](RecordView& v) {
            v.reset(RecordSet());
            v.appendRecords(std::move(rows), firstRow);
        });
        fitColumnWidths(m_widthsBefore);
        fillColumnList();
    } else {
        m_model->appendRecords(std::move(rows), firstRow);
        // The widths follow the rows as they come, widened, never narrowed: those that come
        // into view at once, and a sample spread over all of them now and then.
        widenColumnsToFitRowsInView(*m_grid);
        if (m_sinceWidths.elapsed() >= kWidthsEveryMs) {
            fitColumnWidths(columnWidths());
            m_sinceWidths.restart();
        }
    }
    if (isReading())
        showReading();
}

void ListWindow::readFinished(const QString& error, const QString& marksError)
{
    m_busy.reset();
    m_reading->hide();
    if (!error.isEmpty()) {
        // Refused: the rows stay on show. Cut off part way: the rows read stay. Either way the
        // operator may try 返回 again.
        m_waiting.clear();
        m_waitingWhat.clear();
        ShowMsg(QStringLiteral("查询失败: ") + error, vbInformation);
        return;
    }
    if (!marksError.isEmpty()) {
        m_model->setMarks({});
        ShowMsg(QStringLiteral("标记读取失败: ") + marksError, vbInformation);
    }
    // What waited for all the rows, in the order asked, once this handler is done.
    if (!m_waiting.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this, waiting = std::exchange(m_waiting, {})] {
                m_waitingWhat.clear();
                for (const auto& action : waiting)
                    action();
            },
            Qt::QueuedConnection);
    }
}

bool ListWindow::waitForAllRows(const QString& what, std::function<void()> action)
{
    if (!isReading())
        return false;
    m_waiting.push_back(std::move(action));
    if (!m_waitingWhat.contains(what))
        m_waitingWhat << what;
    showReading();
    return true;
}

void ListWindow::fillColumnList()
{
    // The column list is filled once, from the opening's result (or, when the opening failed,
    // from the first result there is); later refreshes leave it alone.
    if (m_combo->count() == 0 && view().records().fieldCount() > 0) {
        const QString typed = m_combo->currentText();
        const RecordSet& rs = view().records();
        for (int i = 0; i < rs.fieldCount(); ++i)
            m_combo->addItem(rs.field(i).name);
        m_combo->setCurrentIndex(-1);
        if (m_combo->isEditable())
            m_combo->setEditText(typed);
    }
}

std::vector<int> ListWindow::columnWidths() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    std::vector<int> widths;
    for (int c = 0; c < header->count(); ++c)
        widths.push_back(header->sectionSize(c));
    return widths;
}

void ListWindow::fitColumnWidths(const std::vector<int>& before)
{
    // The grid forgets its column widths when its rows are replaced. A first result gets widths
    // from a sample spread over all its rows; later a column keeps the operator's width and is
    // widened, never narrowed, when the rows now on show hold a longer text.
    QHeaderView* header = m_grid->horizontalHeader();
    if (header->count() == 0)
        return;
    const std::vector<int> fitting = fittingColumnWidths(*m_grid);
    const bool first = static_cast<int>(before.size()) != header->count();
    for (int c = 0; c < header->count(); ++c) {
        const int fit = fitting[static_cast<size_t>(c)];
        header->resizeSection(c, first ? fit : std::max(before[static_cast<size_t>(c)], fit));
    }
}

void ListWindow::changeView(const std::function<void(RecordView&)>& change)
{
    const std::vector<int> widths = columnWidths();
    m_model->change([&](RecordView& v) { change(v); });
    fitColumnWidths(widths);
}

void ListWindow::cmdFilter_Click()
{
    const QString column = m_combo->currentText();
    if (column.isEmpty())
        return;
    const QString value = m_value->text();
    if (waitForAllRows(QStringLiteral("筛选"), [this, column, value] {
            setColumnText(column);
            m_value->setText(value);
            cmdFilter_Click();
        }))
        return;
    switch (view().checkFilter(column, value)) {
    case RecordView::FilterResult::Applied:
        changeView([&](RecordView& v) { v.setFilter(column, value); });
        break;
    case RecordView::FilterResult::BadValue:
        ShowMsg(QStringLiteral("请输入查询条件"), vbInformation);
        m_value->setFocus(Qt::OtherFocusReason);
        break;
    case RecordView::FilterResult::NoSuchColumn:
        ShowMsg(QStringLiteral("找不到列: ") + column.trimmed(), vbInformation);
        break;
    case RecordView::FilterResult::NotFilterable:
        break;
    }
}

void ListWindow::cmdBack_Click()
{
    DataRefresh();
}

void ListWindow::cmdOlder_Click()
{
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0 || rs.RecordCount() == 0) {
        ShowMsg(QStringLiteral("没有更早的记录"), vbInformation);
        return;
    }
    double lowest = rs.number(0, idColumn);
    for (int r = 1; r < rs.RecordCount(); ++r)
        lowest = std::min(lowest, rs.number(r, idColumn));
    // Read before the page on show is let go of: when nothing is older, it stays.
    const QVariantList params{static_cast<qint64>(lowest)};
    RecordSet older;
    try {
        BusyCursor busy;
        older = gCurrentDb().OpenRecordset(m_entry.olderSql, params);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("查询失败: ") + e.message(), vbInformation);
        return;
    }
    if (older.RecordCount() == 0) {
        ShowMsg(QStringLiteral("没有更早的记录"), vbInformation);
        return;
    }
    m_listQuery = m_entry.olderSql;
    m_listParams = params;
    const int olderId = older.fieldIndex(QStringLiteral("ID"));
    const qint64 highest = static_cast<qint64>(older.number(0, olderId));
    const qint64 oldest = static_cast<qint64>(older.number(older.RecordCount() - 1, olderId));
    const std::vector<int> widths = columnWidths();
    m_model->change([&](RecordView& v) { v.reset(std::move(older)); });
    fitColumnWidths(widths);
    showCaption(m_entry.olderCaption.arg(oldest).arg(highest));
    m_newest->setEnabled(true);
}

void ListWindow::cmdNewest_Click()
{
    m_listQuery = m_entry.sql;
    m_listParams = m_entry.params;
    showCaption(m_entry.caption);
    m_newest->setEnabled(false);
    DataRefresh();
}

void ListWindow::cmdPrint_Click()
{
    if (ShowMsg(QStringLiteral("是否打印?"), vbYesNo + vbQuestion) == vbNo)
        return;
    if (waitForAllRows(QStringLiteral("打印"), [this] { PrintRecordset(view().records(), view().rows(), m_caption); }))
        return;
    PrintRecordset(view().records(), view().rows(), m_caption);
}

void ListWindow::cmdClose_Click()
{
    stopReading();
    m_model->change([](RecordView& v) { v.reset(RecordSet()); });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void ListWindow::DG_HeadClick(int column)
{
    if (column < 0 || column >= view().records().fieldCount())
        return;
    setColumnText(view().records().field(column).name);
    if (waitForAllRows(QStringLiteral("排序"), [this, column] { DG_HeadClick(column); }))
        return;
    // One direction for the whole window: the first click sorts ascending, each further click
    // flips it, whichever column is clicked.
    const bool ascending = tagOf(m_print) != kAscending;
    setTag(m_print, ascending ? kAscending : kDescending);
    changeView([&](RecordView& v) { v.sort(column, ascending); });
}

void ListWindow::DG_Click()
{
    DG_RowColChange();
}

void ListWindow::DG_RowColChange()
{
    if (currentCellPastFirstColumn())
        setColumnText(view().records().field(m_grid->currentIndex().column()).name);
}

void ListWindow::DG_DblClick()
{
    if (m_entry.editor.isEmpty() || !currentCellPastFirstColumn())
        return;
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0)
        return;
    const int record = view().recordAt(m_grid->currentIndex().row());
    const QString id = rs.text(record, idColumn);
    // A licence or papers row of the due list names no contract.
    if (id.isEmpty())
        return;
    if (openEditor(m_entry.editor, this, QStringLiteral(" ID=") + id, QStringLiteral("当前编辑记录  ID=") + id))
        refreshRecord(record);
}

void ListWindow::refreshRecord(int record)
{
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    // A list worked out beyond one query is small: it is read again whole; so is a list whose
    // rows are still coming in.
    if (m_entry.load || isReading() || idColumn < 0 || record < 0 || record >= rs.RecordCount() ||
        rs.field(idColumn).kind != FieldKind::Number) {
        DataRefresh();
        return;
    }
    double highest = 0;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        if (!rs.isNull(r, idColumn))
            highest = std::max(highest, rs.number(r, idColumn));
    }
    RecordSet fresh;
    RecordSet added;
    try {
        const QString query = m_listQuery.isEmpty() ? m_entry.sql : m_listQuery;
        // Whole numbers: compared with a double, the server would not use the key's index.
        QVariantList one = m_listParams;
        one << static_cast<qint64>(rs.number(record, idColumn));
        fresh = gCurrentDb().OpenRecordset(QStringLiteral("select * from (%1) q where q.\"ID\"=?").arg(query), one);
        QVariantList later = m_listParams;
        later << static_cast<qint64>(highest);
        added = gCurrentDb().OpenRecordset(
            QStringLiteral("select * from (%1) q where q.\"ID\">? order by q.\"ID\"").arg(query), later);
    } catch (const DbError&) {
        DataRefresh(); // which says what is wrong
        return;
    }
    const std::vector<int> widths = columnWidths();
    const bool refreshed = m_model->change([&](RecordView& v) {
        RecordSet records = v.takeRecords();
        const bool done = refreshRecordIn(records, record, fresh, added);
        v.reset(std::move(records));
        return done;
    });
    if (!refreshed) {
        DataRefresh();
        return;
    }
    fitColumnWidths(widths);
}

bool ListWindow::currentCellPastFirstColumn() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() && current.row() < view().rowCount() && current.column() > 0;
}

void ListWindow::setColumnText(const QString& name)
{
    if (m_combo->isEditable()) {
        m_combo->setEditText(name);
        return;
    }
    const int at = m_combo->findText(name, Qt::MatchExactly);
    if (at >= 0)
        m_combo->setCurrentIndex(at);
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeGrid();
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
    int strip = 0;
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
    // The reading line over the grid's lower left corner, clear of its scroll bar.
    if (m_reading) {
        const QSize size = m_reading->sizeHint();
        m_reading->setGeometry(area.left() + 2, top + std::max(0, height - size.height() - 20), size.width(),
                               size.height());
    }
}
