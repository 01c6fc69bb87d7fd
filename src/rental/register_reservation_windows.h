#pragma once
// The booking windows: the reservation editor, and the buttons of the booking list that pick a
// booking up ("取车(&Q)") or cancel it ("取消预约(&X)").
#include <QtGlobal>

class QWidget;

void registerReservationWindows();

// Opens the rental contract editor in add mode filled from the booking; "添加(&A)" there picks
// it up. A booking no longer "预约" is told and nothing opens.
void openPickUp(qint64 reservationId, QWidget* parent);
