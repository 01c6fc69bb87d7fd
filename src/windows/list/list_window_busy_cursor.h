#pragma once

#include "windows/list/list_window.h"

#include <QApplication>

// The busy arrow while rows are coming in: the window answers meanwhile.
struct ListWindow::BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
