#pragma once
// The lists that a chain's workstation shows for its own branch first: their queries for one
// branch and for every branch.
#include "windows/list/list_catalogue.h"

#include <vector>

void addBranchQueries(std::vector<ListWindowEntry>& catalogue);
