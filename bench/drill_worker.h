#pragma once
// One workstation of the drill: rent-outs and settlements of its own car through the program's
// actions, on its own session, and its own record of what the server acknowledged.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

struct DrillAcknowledged
{
    struct RentOut
    {
        QString number;
        QString plate;
        QDateTime start;
    };
    std::vector<RentOut> rentOuts;
    std::vector<qint64> settlements; // contract IDs reported settled
    double longestGapS = 0;          // the longest time between two acknowledgements
    QStringList errors;              // what would have reached the clerk, the first few
    int failures = 0;
};

// Works until stop is set. The worker's contracts go out at moments of its own (a car is on one
// contract at a time, so each goes out after the one before came back).
DrillAcknowledged drillWorker(const QString& location, int worker, const QString& plate, const QString& customer,
                              const std::atomic<bool>& stop);
