#pragma once
// A branch's own lists on a chain, as the benchmark reads them: the query each list reads for
// one branch (the rows of its floor), and the workstation set at that branch, whose lists
// then show that branch's rows.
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

// Sets this run's workstation at the branch, as a chain's workstation there is set up: its
// setting 网点 in a settings file of its own in folder, which the sign-in reads.
void workAtBranch(qint64 branch, const QString& name, const QString& folder);
