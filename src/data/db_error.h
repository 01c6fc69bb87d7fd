#pragma once
#include <QString>
#include <stdexcept>

// A failure reported by the database engine (or by the session when it has no connection).
// The text is the engine's own reason, fit to be shown to the operator.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
