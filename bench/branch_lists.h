#pragma once
// A branch's own lists on a chain, as the benchmark opens and reads them: the query each list
// reads for one branch (the rows of its floor), and the window that reads it, the one list
// window class on that query.
#include "windows/list/list_catalogue.h"

#include <QString>
#include <QVariantList>
#include <optional>

struct BranchQuery
{
    QString sql;
    QVariantList params;
};

// The query of the list for the branch; nothing when the list is the same at every branch.
std::optional<BranchQuery> branchQuery(const ListWindowEntry& entry, qint64 branch);

// The due list's query as the program reads it, for the branch (0: the whole office).
BranchQuery dueQuery(qint64 branch);

// Has the main window open the branch's own list wherever the list differs by branch (a list
// window on the branch's query, registered under the list's name), as a chain's workstation
// at that branch shows it first.
void openBranchLists(qint64 branch);
