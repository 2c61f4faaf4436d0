// The standard text-to-integer conversion of the filter lists: leading blanks,
// an optional sign and decimal digits, nothing else; a value beyond 32 bits
// or any other text fails with the standard invalid-integer message.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace report {

class InvalidInteger : public std::runtime_error
{
public:
    explicit InvalidInteger(const QString &text);
};

int32_t textToInteger(const QString &text); // throws InvalidInteger

// Blanks and control characters (codes up to 32) cut from both ends.
QString trimControls(const QString &text);

} // namespace report
