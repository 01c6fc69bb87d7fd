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
        InputOutput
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
