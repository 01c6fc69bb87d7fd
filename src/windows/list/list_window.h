#pragma once
// The list window: a filter line over a grid of one query's records. Every list window of the
// program and the query window are this class, made from their catalogue values. Filter and
// sort work on the records in memory; only opening, 返回 and the return from an editor query
// the database again.
#include "windows/list/list_catalogue.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundRead;
class QProgressBar;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordSetModel;
class RecordView;

class ListWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit ListWindow(const ListWindowEntry& entry, QWidget* parent = nullptr);
    ~ListWindow() override;

    // Queries the list again: all its rows in the query's order. The column box, the value box
    // and the sort direction keep their contents. The rows are read off the window's thread: a
    // short list is on show when this returns; a long one shows its first rows and the rest
    // come in while the window answers, with their count, a progress line and the busy cursor.
    void DataRefresh();
    // Rows are still coming in.
    bool isReading() const;
    // How long a refresh waits for all the rows before it shows what has come (ms); tests that
    // look at a list as soon as it is opened wait for all of it.
    static void setWholeReadWait(int ms);
    static int wholeReadWait();
    // After a save from the list: the record (a record number of the list's records) read again,
    // with the records added since; the whole list when that cannot be done.
    void refreshRecord(int record);

    const ListWindowEntry& entry() const { return m_entry; }
    // The records and the rows on show.
    const RecordView& view() const;

    // Sort direction texts, kept as the Tag of cmdPrint.
    static inline const QString kAscending = QStringLiteral("排序-升");
    static inline const QString kDescending = QStringLiteral("排序-降");

public Q_SLOTS:
    void cmdFilter_Click();
    void cmdBack_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void DG_HeadClick(int column);
    void DG_Click();
    void DG_DblClick();
    // On a chain: this workstation's branch, or every branch ("全部网点").
    void chkAllBranches_Click();
    bool showsAllBranches() const;
    // A list read a page at a time: the page before the one on show, and the newest page.
    void cmdOlder_Click();
    void cmdNewest_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A list read before the session lost its server and connected again (a failover) is read
    // again when it is next shown or its window next becomes active.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void readAgainAfterReconnection();
    void buildReadingLine();
    // The read's handlers: the first rows replace those on show; later ones are added.
    void takeRows(RecordSet rows, int firstRow);
    void readFinished(const QString& error, const QString& marksError);
    // The end of a read of the page before: its caption, or the page on show kept when nothing
    // older came (complete: the read was not refused or cut off).
    void olderReadFinished(bool complete);
    void stopReading();
    void showReading();
    // While rows are coming in, an action on all of them (filter, sort, print) waits for them,
    // and the reading line says so; false when nothing is being read (do it now).
    bool waitForAllRows(const QString& what, std::function<void()> action);
    void fillColumnList();
    void addRowActions();
    void addPageButtons();
    // The branch line, on a chain where the list differs by branch; and the query it chooses.
    void addBranchChoice();
    bool byBranch() const;
    void chooseBranchQuery();
    void showCaption(const QString& caption);
    void placeGrid();
    // Changes the rows on show, keeping the column widths (widened where a text needs it).
    void changeView(const std::function<void(RecordView&)>& change);
    std::vector<int> columnWidths() const;
    void fitColumnWidths(const std::vector<int>& before);
    void DG_RowColChange();
    // The grid has a current row and a current column, and that column is not the first.
    bool currentCellPastFirstColumn() const;
    void setColumnText(const QString& name);

    ListWindowEntry m_entry;
    int m_readAtReconnection = -1; // reconnectionCount() at the last refresh
    QString m_listQuery;           // set by the first refresh
    QVariantList m_listParams;
    QString m_caption; // the caption on show, without its tag; what 打印 heads its pages with
    RecordSetModel* m_model = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_value = nullptr;
    QPushButton* m_filter = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_older = nullptr;
    QPushButton* m_newest = nullptr;
    QLabel* m_gridCaption = nullptr;
    QCheckBox* m_allBranches = nullptr; // chkAllBranches, on a chain only
    QTableView* m_grid = nullptr;
    // The buttons acting on the current row's record, below the grid at its right.
    std::vector<QPushButton*> m_rowButtons;

    // The read under way, and what it needs: whether its first rows have come (they replace
    // those on show), the widths the operator saw, actions waiting for all the rows.
    std::unique_ptr<BackgroundRead> m_read;
    bool m_firstRows = false;
    std::vector<int> m_widthsBefore;
    QElapsedTimer m_sinceWidths;
    std::vector<std::function<void()>> m_waiting;
    QStringList m_waitingWhat;
    struct BusyCursor;
    std::unique_ptr<BusyCursor> m_busy;
    // While the page before is read: what read the page on show, kept for when nothing older comes.
    struct OlderFrom
    {
        QString query;
        QVariantList params;
    };
    std::optional<OlderFrom> m_olderFrom;
    QWidget* m_reading = nullptr; // the reading line: its count and progress
    QLabel* m_readCount = nullptr;
    QProgressBar* m_readProgress = nullptr;
};
