// Failures of the report engine (bad layout, unknown field, device errors).
// Errors raised by event handlers are not wrapped: they reach the caller as
// they were thrown.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform::reporting {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform::reporting
