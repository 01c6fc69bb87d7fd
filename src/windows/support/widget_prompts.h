#pragma once
// Real dialogs behind ShowMsg and InputBox, for the running program.
void installWidgetPrompts();
