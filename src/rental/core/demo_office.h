#pragma once
// The demo office of `carrental-db create --demo` and of a new database made at the first start.
class clsCurrentDb;

namespace rental {

// Fills an empty database with the demo office, in one transaction: its contracts rented out and
// settled through the counter's own actions. Throws DbError.
void fillDemoOffice(clsCurrentDb& db);

} // namespace rental
