#pragma once
// The customer editor: the framework editor with the customer's licence and the do-not-rent
// list below the customer's own fields. Setting "禁止租车" to "是" asks for the reason and
// records who set it and when; setting it back to "否" clears the three (the operation log
// keeps what they were).
#include "windows/editors/editor_window.h"

class CustomerEditor : public EditorWindow
{
    Q_OBJECT

public:
    explicit CustomerEditor(QWidget* parent = nullptr);

protected:
    bool checkMore() override;
};
