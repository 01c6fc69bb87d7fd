#pragma once
#include <QString>
#include <stdexcept>

// A failure reported by the database engine (or by the session when it has no connection).
// The text is the engine's own reason, fit to be shown to the operator.
class DbError : public std::runtime_error
{
public:
    // What went wrong where it changes what the operator must fix; most failures are Other.
    enum class Cause
    {
        Other,
        DiskFull,
        ReadOnly,
        CannotOpen,
        InputOutput,
        Conflict,     // another workstation's transaction changed the same rows at the same moment
        ServerGone,   // the server went away or became read-only (a failover): nothing was stored
        CommitInDoubt // the connection broke while the server was committing: stored or not
    };
    explicit DbError(const QString& message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause)
    {}
    const QString& message() const { return m_message; }
    Cause cause() const { return m_cause; }

private:
    QString m_message;
    Cause m_cause;
};

// What the operator is told when a change met another workstation's change of the same records
// and was tried once more in vain.
inline QString conflictMessage()
{
    return QStringLiteral("另一个工作站同时修改了相同的记录, 本次修改已重试一次仍未完成, 没有保存。请稍后再试。");
}
