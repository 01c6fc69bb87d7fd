#include "data/background_read.h"

#include "data/session.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

using Delivery = std::function<void(const BackgroundRead::Handlers&)>;

struct BackgroundRead::State
{
    QObject* receiver = nullptr;
    Handlers handlers;
    std::atomic<bool> stopped{false};
    bool finished = false; // the receiver's thread only

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Delivery> waiting;
    bool drainPosted = false;
    clsCurrentDb* reader = nullptr; // while it is open: what stop interrupts

    // From the reading thread: the delivery waits for the receiver's thread.
    void push(const std::shared_ptr<State>& self, Delivery delivery)
    {
        bool post = false;
        {
            const std::lock_guard<std::mutex> hold(lock);
            waiting.push_back(std::move(delivery));
            post = !drainPosted;
            drainPosted = true;
        }
        changed.notify_all();
        if (post)
            QMetaObject::invokeMethod(
                receiver, [self] { self->drain(); }, Qt::QueuedConnection);
    }

    // On the receiver's thread: every delivery waiting, in order.
    void drain()
    {
        std::deque<Delivery> taken;
        {
            const std::lock_guard<std::mutex> hold(lock);
            taken.swap(waiting);
            drainPosted = false;
        }
        changed.notify_all();
        for (Delivery& d : taken) {
            if (stopped.load())
                return;
            d(handlers);
        }
    }

    // From the reading thread: waits while the receiver has enough to take; false once stopped.
    bool waitForRoom()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return static_cast<int>(waiting.size()) < kWaitingAtMost || stopped.load(); });
        return !stopped.load();
    }

    void read(const std::shared_ptr<State>& self, const Job& job);
};

BackgroundRead::BackgroundRead(QObject* receiver, Job job, Handlers handlers) : m_state(std::make_shared<State>())
{
    m_state->receiver = receiver;
    m_state->handlers = std::move(handlers);
    auto finished = std::move(m_state->handlers.finished);
    m_state->handlers.finished = [state = m_state.get(), finished](const QString& error, const QString& marksError) {
        state->finished = true;
        finished(error, marksError);
    };
    m_thread = std::thread([state = m_state, job = std::move(job)] { state->read(state, job); });
}

BackgroundRead::~BackgroundRead()
{
    stop();
}

bool BackgroundRead::waitUntilFinished(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_state->finished && !m_state->stopped.load()) {
        {
            std::unique_lock<std::mutex> hold(m_state->lock);
            if (!m_state->changed.wait_until(hold, deadline, [this] { return !m_state->waiting.empty(); }))
                return false;
        }
        m_state->drain();
    }
    return m_state->finished;
}

bool BackgroundRead::isFinished() const
{
    return m_state->finished;
}

void BackgroundRead::stop()
{
    m_state->stopped.store(true);
    {
        const std::lock_guard<std::mutex> hold(m_state->lock);
        if (m_state->reader)
            m_state->reader->interrupt();
    }
    m_state->changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundRead::State::read(const std::shared_ptr<State>& self, const Job& job)
{
    const auto finish = [&](const QString& error, const QString& marksError) {
        push(self, [error, marksError](const Handlers& h) { h.finished(error, marksError); });
    };
    std::unique_ptr<clsCurrentDb> db = clsCurrentDb::openReader(job.location);
    if (!db->isOpen()) {
        finish(db->openError().isEmpty() ? QStringLiteral("数据库没有连接") : db->openError(), QString());
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(lock);
        reader = db.get();
    }
    const auto hand = [&](RecordSet rows, int firstRow) {
        auto shared = std::make_shared<RecordSet>(std::move(rows));
        push(self, [shared, firstRow](const Handlers& h) { h.rows(std::move(*shared), firstRow); });
    };
    QString error;
    try {
        if (job.load) {
            RecordSet all = job.load(*db);
            if (!stopped.load())
                hand(std::move(all), 0);
        } else {
            RecordSet rows;
            int handed = 0; // rows handed over whole
            QElapsedTimer since;
            since.start();
            db->readRows(job.sql, job.params, rows, [&] {
                if (stopped.load())
                    return false;
                const int n = rows.RecordCount();
                if (n >= RecordSet::kSegmentRows) {
                    if (!waitForRoom())
                        return false;
                    hand(std::exchange(rows, rows.emptyLike()), handed);
                    handed += n;
                    since.restart();
                } else if ((n & 63) == 1 && since.elapsed() >= kEarlyLookMs) {
                    hand(RecordSet(rows), handed);
                    since.restart();
                }
                return true;
            });
            // The last rows, or an empty result's fields.
            if (!stopped.load() && (rows.RecordCount() > 0 || handed == 0))
                hand(std::move(rows), handed);
        }
    } catch (const DbError& e) {
        error = e.message();
    }
    QString marksError;
    if (!stopped.load() && error.isEmpty() && job.marks) {
        try {
            auto marks = std::make_shared<QHash<qint64, QString>>(job.marks(*db));
            push(self, [marks](const Handlers& h) { h.marks(std::move(*marks)); });
        } catch (const DbError& e) {
            marksError = e.message();
        }
    }
    {
        const std::lock_guard<std::mutex> hold(lock);
        reader = nullptr;
    }
    db.reset();
    if (!stopped.load())
        finish(error, marksError);
}
