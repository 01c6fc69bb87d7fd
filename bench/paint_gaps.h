#pragma once
// How long a window goes without repainting while some work runs: a timer asks the window for
// a repaint every few milliseconds, and the gaps between the paints it gets are measured.
#include <functional>

class QWidget;

// The longest gap in milliseconds between the work's start, the window's paints and its end.
double longestPaintGap(QWidget* window, QWidget* probe, const std::function<void()>& work);
