#pragma once
// The declarations of the master-data editors.
#include "windows/editors/editor_definition.h"

EditorDefinition vehicleEditor();
EditorDefinition customerEditor();
EditorDefinition administratorEditor();
EditorDefinition memberTypeEditor();
EditorDefinition dealerEditor();
EditorDefinition insurerEditor();
EditorDefinition garageEditor();
// The office's details printed on agreements and receipts.
EditorDefinition officeEditor();
// A branch of the chain: a counter with its own cars, sharing one database with the others.
EditorDefinition branchEditor();
