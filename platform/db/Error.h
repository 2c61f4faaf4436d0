// Failures of the database-access layer: one exception type carrying the
// database's own message text (never a password, never the statement's binds).
#pragma once

#include <QString>
#include <stdexcept>

namespace platform::db {

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    // The text as shown to the user: the database's message, optionally prefixed by the layer's context.
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform::db
