#include "windows/list/list_window.h"

#include "data/server_wait.h"

#include "common/prompts.h"
#include "common/utilities.h"
#include "data/background_read.h"
#include "data/session.h"
#include "data/workstation_branch.h"
#include "windows/list/column_widths.h"
#include "windows/list/list_window_busy_cursor.h"
#include "windows/list/record_set_model.h"
#include "windows/support/window_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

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
    m_readAtReconnection = reconnectionCount();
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
    if (m_entry.branchLoad && byBranch()) {
        const std::optional<qint64> branch =
            showsAllBranches() ? std::nullopt : std::optional<qint64>(workstationBranch().id);
        job.load = [load = m_entry.branchLoad, now, branch](clsCurrentDb& db) { return load(db, now, branch); };
    } else if (m_entry.load) {
        job.load = [load = m_entry.load, now](clsCurrentDb& db) { return load(db, now); };
    }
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
    // An older page with no rows leaves the page on show as it is.
    if (m_firstRows && m_olderFrom && rows.RecordCount() == 0)
        return;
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
    if (m_olderFrom)
        olderReadFinished(error.isEmpty());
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

void ListWindow::cmdBack_Click()
{
    DataRefresh();
}

void ListWindow::cmdOlder_Click()
{
    // The page before is the one below the lowest ID on show: all of this page must be in.
    if (waitForAllRows(QStringLiteral("读较早的记录"), [this] { cmdOlder_Click(); }))
        return;
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0 || rs.RecordCount() == 0) {
        ShowMsg(QStringLiteral("没有更早的记录"), vbInformation);
        return;
    }
    double lowest = rs.number(0, idColumn);
    for (int r = 1; r < rs.RecordCount(); ++r)
        lowest = std::min(lowest, rs.number(r, idColumn));
    // Read as every list is, off the window's thread; the page on show goes when the first
    // older rows come, and stays when none do (readFinished).
    m_olderFrom = OlderFrom{m_listQuery, m_listParams};
    m_listQuery = m_entry.olderSql;
    m_listParams = QVariantList{static_cast<qint64>(lowest)};
    m_newest->setEnabled(true);
    DataRefresh();
}

void ListWindow::olderReadFinished(bool complete)
{
    const OlderFrom from = std::move(*m_olderFrom);
    m_olderFrom.reset();
    if (m_firstRows) {
        // Nothing older came: the page on show stays, and so does what reads it again.
        m_listQuery = from.query;
        m_listParams = from.params;
        m_newest->setEnabled(m_listQuery != m_entry.sql);
        if (complete)
            ShowMsg(QStringLiteral("没有更早的记录"), vbInformation);
        return;
    }
    const RecordSet& rs = view().records();
    const int idColumn = rs.fieldIndex(QStringLiteral("ID"));
    if (idColumn < 0 || rs.RecordCount() == 0)
        return;
    const qint64 highest = static_cast<qint64>(rs.number(0, idColumn));
    const qint64 oldest = static_cast<qint64>(rs.number(rs.RecordCount() - 1, idColumn));
    showCaption(m_entry.olderCaption.arg(oldest).arg(highest));
}

void ListWindow::cmdNewest_Click()
{
    m_olderFrom.reset();
    m_listQuery = m_entry.sql;
    m_listParams = m_entry.params;
    showCaption(m_entry.caption);
    m_newest->setEnabled(false);
    DataRefresh();
}
