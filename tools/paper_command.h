#pragma once
#include <QStringList>

// carrental-db paper agreement|receipt LOCATION CONTRACT-ID OUT.pdf; words: what follows
// "paper". The caller has made a QGuiApplication (the papers are laid out with fonts).
int runPaperCommand(const QStringList& words);
