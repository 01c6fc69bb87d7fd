#pragma once
// The questions asked before a booking ends without a pickup (取消 or 未到): each names the
// booking, its car, its customer and its period, and for an advance paid lets the clerk say
// whether it is returned or kept, and how much of it.
#include "rental/core/reservation_actions.h"

#include <optional>

// How the booking is named in a question: number, car, customer, period.
QString describeBooking(const rental::ReservationSummary& booking);

struct BookingEnd
{
    std::optional<rental::AdvanceFate> fate; // none when no advance was paid
};

// Asks; nothing when the clerk says no or the booking could not be read (told).
std::optional<BookingEnd> askBookingEnd(qint64 reservationId, bool noShow);
