#pragma once
// The values that make one list window differ from another: its name, caption, list query, the
// editor a double-click opens and, for the windows laid out differently, the filter line.
#include "data/record_set.h"

#include <QDateTime>

#include <QHash>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class clsCurrentDb;

// Design positions of the filter line, in twips (left, top, width, height).
struct FilterLineLayout
{
    QRect label1, combo1, text1, cmdFilter, cmdBack, cmdPrint, cmdClose;
};

struct ListWindowEntry
{
    QString name;    // objectName and the key the main window opens it by
    QString caption; // design caption; the caption tag is added when shown
    QString sql;
    QVariantList params;
    // Reads the list instead of sql when the rows need more than one query gives (a column
    // worked out from the clock): on the connection the list reads on, as of now.
    std::function<RecordSet(clsCurrentDb& db, const QDateTime& now)> load;
    // Rows read already (the due list read at sign-in), taken on the window's thread instead of
    // reading; nothing when there are none.
    std::function<std::optional<RecordSet>()> readAlready;
    // The records to mark (a colour and this tooltip), by their key: a customer who may not
    // rent, a car whose papers are due. Read after the rows, the same way; none when empty.
    std::function<QHash<qint64, QString>(clsCurrentDb& db, const QDateTime& now)> marks;
    // On a chain of branches, the list of this workstation's branch and that of every branch
    // ("全部网点"), where each row names its branch. Every parameter of branchSql after params
    // takes the branch's key; allBranchesSql takes params. Empty: the list is the same at
    // every branch, and so is every list of a single office.
    QString branchSql;
    QString allBranchesSql;
    // The same for a list read by load: the branch's key, or nothing for every branch.
    std::function<RecordSet(clsCurrentDb& db, const QDateTime& now, std::optional<qint64> branch)> branchLoad;
    QString editor;              // opened by a double-click; empty: the window opens none
    bool columnListOnly = false; // Combo1 takes only a choice from its list
    bool gridCaption = true;     // the grid's caption bar "双击编辑数据"
    // A list too long to hold whole reads one page at a time, newest first: olderSql reads the
    // page before the one on show, given the smallest ID on show; olderCaption (%1, %2: the
    // page's lowest and highest ID) then stands for the caption. Empty: the list is read whole.
    QString olderSql;
    QString olderCaption;
    FilterLineLayout layout;
};

// The action log window reads this many of the newest rows, not the whole log.
inline constexpr int kActionLogWindowRows = 20000;

// The list windows and the query window, in menu order.
const std::vector<ListWindowEntry>& listWindowCatalogue();
// nullptr when no window has that name.
const ListWindowEntry* findListWindowEntry(const QString& name);

// What only the floors above know of a list: its rows (the due list) or the records it marks (a
// customer who may not rent, a car whose papers are due). Given once at start, before the list
// windows open; the name must be one of the catalogue's.
void setListWindowLoad(const QString& name, std::function<RecordSet(clsCurrentDb&, const QDateTime&)> load,
                       std::function<std::optional<RecordSet>()> readAlready = {});
void setListWindowBranchLoad(const QString& name,
                             std::function<RecordSet(clsCurrentDb&, const QDateTime&, std::optional<qint64>)> load);
void setListWindowMarks(const QString& name,
                        std::function<QHash<qint64, QString>(clsCurrentDb&, const QDateTime&)> marks);
