#pragma once
// The master-data editors.
void registerMasterEditors();
