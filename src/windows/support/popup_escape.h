#pragma once
// Esc while a drop-down list, a calendar or a menu is open closes that popup and nothing else.
// Without this, a window's own Esc shortcut (a list window's 关闭) fires too on a real display:
// there the popup closes while the key is still being offered as a shortcut, so the shortcut
// then finds no popup open and closes the whole window. Installed once for the whole program;
// calling it again does nothing.
void keepEscapeForPopups();
