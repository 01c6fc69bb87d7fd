#include "rental/register_rental_windows.h"

void registerRentalWindows() {}
