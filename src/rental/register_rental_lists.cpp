#include "rental/register_rental_lists.h"

#include "common/utilities.h"
#include "data/session.h"
#include "rental/core/due_contracts.h"
#include "rental/core/due_reminders.h"
#include "rental/core/fitness.h"
#include "windows/list/list_catalogue.h"

void registerRentalLists()
{
    setListWindowMarks(QStringLiteral("frm汽车Manage"),
                       [] { return rental::papersDueMarks(gCurrentDb(), currentDateTime().date()); });
    setListWindowMarks(QStringLiteral("frm客户信息Manage"), [] { return rental::bannedCustomerMarks(gCurrentDb()); });
    // The due contracts offered at sign-in are shown as they were offered; otherwise read now.
    setListWindowLoad(QStringLiteral("frm到期提醒Manage"), [] {
        if (std::optional<RecordSet> read = rental::takeOfferedDueContracts())
            return std::move(*read);
        return rental::dueList(gCurrentDb(), currentDateTime());
    });
}
