#pragma once
// Buttons a list window shows beside its grid that act on the record of the current row, such
// as printing a contract's agreement. Registered per list window, before it opens, by the
// windows that know the record.
#include "data/record_set.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

struct ListRowAction
{
    QString objectName;
    QString caption;
    // The record set on show and the record of the current row.
    std::function<void(QWidget* parent, const RecordSet& rs, int record)> run;
};

void registerListRowAction(const QString& windowName, ListRowAction action);
std::vector<ListRowAction> listRowActions(const QString& windowName);
