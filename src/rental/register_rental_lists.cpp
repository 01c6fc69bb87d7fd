#include "rental/register_rental_lists.h"

#include "data/session.h"
#include "rental/core/due_branches.h"
#include "rental/core/due_contracts.h"
#include "rental/core/due_reminders.h"
#include "rental/core/fitness.h"
#include "windows/list/list_catalogue.h"

void registerRentalLists()
{
    setListWindowMarks(QStringLiteral("frm汽车Manage"),
                       [](clsCurrentDb& db, const QDateTime& now) { return rental::papersDueMarks(db, now.date()); });
    setListWindowMarks(QStringLiteral("frm客户信息Manage"),
                       [](clsCurrentDb& db, const QDateTime&) { return rental::bannedCustomerMarks(db); });
    // The due contracts offered at sign-in are shown as they were offered; otherwise read now.
    setListWindowLoad(
        QStringLiteral("frm到期提醒Manage"),
        [](clsCurrentDb& db, const QDateTime& now) { return rental::dueList(db, now); },
        [] { return rental::takeOfferedDueContracts(); });
    // On a chain: this branch's, or every branch's with the branch on each row.
    setListWindowBranchLoad(QStringLiteral("frm到期提醒Manage"),
                            [](clsCurrentDb& db, const QDateTime& now, std::optional<qint64> branch) {
                                return rental::dueListAtBranch(db, now, branch);
                            });
}
