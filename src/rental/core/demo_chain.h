#pragma once
// The demo chain of `carrental-db create --demo-chain`: the demo office grown to three branches.
class clsCurrentDb;

namespace rental {

// Fills an empty database with the demo office (fillDemoOffice), then makes it a chain of three
// branches with cars at each, the one-way fees between them, one-way contracts returned (one at
// the agreed branch, one elsewhere) and open, a transfer arrived and one in transit, all through
// the counter's own actions at the moment each happened. Throws DbError.
void fillDemoChain(clsCurrentDb& db);

} // namespace rental
