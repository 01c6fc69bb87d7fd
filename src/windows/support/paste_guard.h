#pragma once
// A one-line text box keeps at most its maximum length (32,767 characters unless told
// otherwise) and drops the rest of a longer paste without a word. Installed on the application,
// this says so whenever a paste, a middle-click paste or a drop into any line edit was cut.
#include <QString>

class QApplication;

void installPasteGuard(QApplication& app);

// The message shown after a cut paste.
QString pasteCutMessage(int kept, int dropped);
