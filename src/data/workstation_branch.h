#pragma once
// The branch a workstation works at, on a chain of branches sharing one database: the setting
// 网点 of its settings file, chosen at its first sign-in and checked at every one. A single
// office (one branch) needs no setting and shows no branch: its windows work as they always did.
#include <QString>
#include <optional>

class clsCurrentDb;

// What a list shows instead of one branch's rows.
inline const QString kAllBranches = QStringLiteral("全部网点");

struct WorkstationBranch
{
    qint64 id = 0; // 0: the database has no branches (an older schema): nothing is filtered
    QString name;
    bool chain = false; // more than one branch: the windows show this one first
};

// The branch of this run, set at sign-in.
const WorkstationBranch& workstationBranch();
void setWorkstationBranch(const WorkstationBranch& branch);

// The branch of this workstation for a sign-in: on a chain, the setting's branch; without a
// setting, the one the operator chooses from the list (through the input box), then kept in
// the setting. A setting naming no branch of the database is refused, as is a cancelled choice:
// nothing is set and false is returned, the operator told why. Throws DbError.
bool settleWorkstationBranch(clsCurrentDb& db, const QString& settingsFile = QString());
