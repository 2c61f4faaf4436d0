// The process's environment as the host left it. On Windows the C run time
// reads a copy taken once, so a host that sets a variable later through the
// system (SetEnvironmentVariable, as non-C hosts do) would not be seen.
#pragma once

#include <QString>
#include <optional>

namespace platform::compat {

// The variable's value, or nothing when it is not set (an empty value is set).
std::optional<QString> environmentVariable(const char *name);

} // namespace platform::compat
