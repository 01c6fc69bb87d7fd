#pragma once
// The field tables of the two contract windows: what each of their fields shows of the
// contract, and how the operator may change it.
#include "windows/editors/editor_definition.h"

namespace rental {

// frm租车Edit: a free vehicle, a customer and a mode, the planned period, the papers, the rent
// and the deposit received.
QList<EditorField> contractEditorFields();

// frm还车: the contract as rented out, shown only; the actual return date, the charges and a
// note, which the operator enters. The settlement's own results (Text18, Text1) are no field.
QList<EditorField> returnFields();

} // namespace rental
