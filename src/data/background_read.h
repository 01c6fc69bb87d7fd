#pragma once
// A list's rows read on a thread of its own, on a connection of its own to the session's
// database (clsCurrentDb::openReader), and handed to the receiver's thread as they come: an
// early look at the first rows as soon as the database answers, then a segment of rows at a
// time, taken over without a copy. The window's thread only adds what arrives, so it answers
// throughout. Stopping the read (or letting it go) ends it at once, the statement interrupted.
#include "data/record_set.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <thread>

class QObject;
class clsCurrentDb;

class BackgroundRead
{
public:
    struct Job
    {
        QString location;
        QString sql;
        QVariantList params;
        // Read whole instead of sql, when the rows need more than one query gives.
        std::function<RecordSet(clsCurrentDb&)> load;
        // Read after the rows: the records the list marks.
        std::function<QHash<qint64, QString>(clsCurrentDb&)> marks;
    };
    struct Handlers
    {
        // Rows from firstRow on: the receiver lets go of what it holds from firstRow on and adds
        // these (an early look at a segment still being read is followed by all of it).
        std::function<void(RecordSet rows, int firstRow)> rows;
        std::function<void(QHash<qint64, QString> marks)> marks;
        // The read is over; error is empty when every row came (marksError: the marks' own).
        std::function<void(const QString& error, const QString& marksError)> finished;
    };

    // The handlers run on the receiver's thread (the one that makes the read), in order, and
    // never once the read is stopped. The receiver must outlive the read.
    BackgroundRead(QObject* receiver, Job job, Handlers handlers);
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Takes what arrives, here and now, until the read is over or ms have passed; true when it
    // is over. Nothing else runs meanwhile: a short list opens whole, without a flash of rows
    // still coming.
    bool waitUntilFinished(int ms);
    // The finished handler has run.
    bool isFinished() const;
    // No more rows: the statement is interrupted and the thread ends (waited for here). Not
    // from inside a handler.
    void stop();

    // Deliveries waiting for the receiver, at most: a reader faster than the window waits.
    static constexpr int kWaitingAtMost = 4;
    // An early look at the rows read so far when nothing has been handed over for this long.
    static constexpr int kEarlyLookMs = 50;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
