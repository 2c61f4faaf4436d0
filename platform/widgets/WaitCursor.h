// Shows the wait cursor while a database operation runs for the user; the
// previous cursor comes back when the guard goes out of scope, also on errors.
#pragma once

namespace platform::widgets {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace platform::widgets
