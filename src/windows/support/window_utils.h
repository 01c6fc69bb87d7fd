#pragma once
// Helpers that walk windows and their controls.
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

// Positions are designed in twips; at 96 dpi a pixel is 15 twips.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}

// The Tag text of a control or window (a dynamic property): "1" marks a required field, an
// editor's Tag holds its record condition.
QString tagOf(const QWidget* widget);
void setTag(QWidget* widget, const QString& tag);

// Appends "-" and the caption tag to every window of the program whose caption does not
// contain the tag yet.
void StampCaptions();

// The first text box or combo box (in the given order) whose Tag is "1" and whose text is
// exactly empty: "必填项,不允许为空!", the focus there, and false.
bool CheckRequired(const QList<QWidget*>& controlsInOrder);
// The same over a window's controls in the order they were created.
bool CheckRequired(QWidget* window);

// Text boxes and combo boxes become empty, check boxes unchecked, date pickers now.
void ClearControls(QWidget* window);

// The window fills the main window's client area, from its top-left corner.
void FitToMainWindow(QWidget* window);

// A dialog about to show is placed inside its main window's client area, title bar included
// (estimated as the main window's own), centred where there is room; one taller than that area
// is made as short as its layout lets it. Without a main window above it nothing changes.
void PlaceInClientArea(QWidget* dialog);

// A command button that Enter in a field never presses (no button of the program is a
// default button: Enter moves on or acts in its field).
QPushButton* makeCommandButton(QWidget* parent, const char* objectName, const QString& caption);

// Mode -1 keeps the window above all others, -2 releases it, anything else does nothing.
void SetTopMost(QWidget* window, int mode);
