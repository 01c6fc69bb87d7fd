#pragma once
// After a save made from a list: the list's records with the saved record read again, not the
// whole list. The record takes its fresh row, or leaves the list when the list's query no
// longer returns it (deleted, a contract settled); records added meanwhile come at the end.
#include "data/record_set.h"

#include <optional>

// fresh: the list's query for the saved record alone (no row or one); added: its rows with a
// higher ID than any listed. Nothing when these do not read as the list's columns (the list
// is then read again whole).
std::optional<RecordSet> withRecordRefreshed(const RecordSet& list, int record, const RecordSet& fresh,
                                             const RecordSet& added);
