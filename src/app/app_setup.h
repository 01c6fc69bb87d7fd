#pragma once
// What every run of the program sets up before its first window: its names, its icon (the
// window icon of every window), Qt's own texts in Chinese and the guard against Alt+letter
// typing into fields.
class QApplication;
class QIcon;

void setUpApplication(QApplication& app);

// The program's icon, in every size it ships.
QIcon programIcon();

// Loads Qt's translations for the system's language, or Chinese when Qt ships none for it;
// true when one was loaded.
bool loadQtTranslations(QApplication& app);
