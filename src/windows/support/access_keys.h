#pragma once
// A child window inside the main window shares its Alt+letter keys with the main window's
// menu bar ("筛选(&A)" and "车辆信息(&A)"). With this installed, while the focus is inside
// the child window, its own buttons take their access keys before the menu bar does.
class QWidget;

void giveAccessKeysPriority(QWidget* window);

// An Alt+letter that no visible, enabled button or menu claims is dropped instead of typing its
// letter into the focused field (where a selected text would be replaced by it). Installed once
// for the whole program; calling it again does nothing.
void guardAltLetters();
