#pragma once
// After a save made from a list: the list's records with the saved record read again, not the
// whole list. The record takes its fresh row, or leaves the list when the list's query no
// longer returns it (deleted, a contract settled); records added meanwhile come at the end.
#include "data/record_set.h"

// fresh: the list's query for the saved record alone (no row or one); added: its rows with a
// higher ID than any listed. False, the list untouched, when these do not read as the list's
// columns (the list is then read again whole). In place: a long list is not copied for it.
bool refreshRecordIn(RecordSet& list, int record, const RecordSet& fresh, const RecordSet& added);
