#include "rental/reservation_questions.h"

#include "common/amounts.h"
#include "common/prompts.h"
#include "common/utilities.h"
#include "data/session.h"

using namespace rental;

QString describeBooking(const ReservationSummary& b)
{
    return QStringLiteral("预约编号 %1\n车辆 %2, 客户 %3\n取车 %4 至 %5")
        .arg(b.number, b.plate, b.customer, formatDateTime(b.pickup), formatDateTime(b.plannedReturn));
}

std::optional<BookingEnd> askBookingEnd(qint64 reservationId, bool noShow)
{
    std::optional<ReservationSummary> b;
    try {
        b = readReservationSummary(gCurrentDb(), reservationId);
    } catch (const DbError& e) {
        ShowMsg(QStringLiteral("读取预约失败: ") + e.message(), vbInformation);
        return std::nullopt;
    }
    if (!b) {
        ShowMsg(QStringLiteral("该预约已不存在!"), vbInformation);
        return std::nullopt;
    }
    const QString question = noShow ? QStringLiteral("是否将该预约标记为未到?") : QStringLiteral("是否取消该预约?");
    const QString named = question + QLatin1Char('\n') + describeBooking(*b);
    if (compareAmounts(b->advance, 0) <= 0) {
        if (ShowMsg(named + QStringLiteral("\n该预约未付定金。"), vbYesNo + vbQuestion) != vbYes)
            return std::nullopt;
        return BookingEnd{};
    }
    // A no-show's advance is usually kept, a cancelled booking's returned: that is 是.
    const QString usual = noShow ? kAdvanceKept : kAdvanceReturned;
    const QString other = noShow ? kAdvanceReturned : kAdvanceKept;
    const int answer = ShowMsg(named + QStringLiteral("\n已付定金 %1 元: 是 = %2定金, 否 = %3定金, 取消 = 不%4。")
                                           .arg(plainNumber(b->advance), usual, other,
                                                noShow ? QStringLiteral("标记") : QStringLiteral("取消预约")),
                               vbYesNoCancel + vbQuestion);
    if (answer != vbYes && answer != vbNo)
        return std::nullopt;
    AdvanceFate fate{answer == vbYes ? usual : other, b->advance};
    const std::optional<QString> typed =
        InputBox(QStringLiteral("%1定金金额 (元, 0 至 %2):").arg(fate.word, plainNumber(b->advance)), GetCaptionTag(),
                 plainNumber(b->advance));
    if (!typed)
        return std::nullopt;
    const std::optional<double> amount = readAmount(*typed);
    if (!amount || *amount < 0 || compareAmounts(*amount, b->advance) > 0) {
        ShowMsg(QStringLiteral("%1金额必须在 0 到 %2 元之间!").arg(fate.word, plainNumber(b->advance)), vbInformation);
        return std::nullopt;
    }
    fate.amount = *amount;
    return BookingEnd{fate};
}
