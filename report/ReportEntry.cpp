// Lifetimes of the report windows: a modal window lives for its call, the
// modeless ones until the module unloads.
#include "report/ReportEntry.h"

#include "report/TF_RMapaRegistroPHV10.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace report {

namespace {

    // Owned by the module until releaseWindows(). Deliberately a bare pointer:
    // a list with a static destructor would be destroyed by the C++ run time
    // at process exit and then walked again by the module's unload hook. The
    // pointers are guarded because a host that owns the application object
    // may have had Qt delete the windows already.
    std::vector<QPointer<TF_RMapaRegistroPHV10>> *g_modeless = nullptr;
    int g_alive = 0;
    std::function<QDateTime()> g_localClock;

    struct Alive
    {
        Alive() { ++g_alive; }
        ~Alive() { --g_alive; }
    };

    class Window : public TF_RMapaRegistroPHV10
    {
    public:
        Window() { setLocalClock(g_localClock); }

    private:
        Alive m_alive;
    };

} // namespace

void Ex_F_RMapaRegistroPHV10(bool modal)
{
    auto window = std::make_unique<Window>();
    window->ensureCreated();
    F_RMapaRegistroPHV10 = window.get();
    // A window whose clock check fails to run is released here, shown or not.
    window->MostraJanela(modal);
    if (!modal) {
        if (!g_modeless)
            g_modeless = new std::vector<QPointer<TF_RMapaRegistroPHV10>>;
        g_modeless->emplace_back(window.release());
    }
}

void releaseWindows()
{
    // Detached first: a window's destructor may touch the list no more.
    std::unique_ptr<std::vector<QPointer<TF_RMapaRegistroPHV10>>> windows(g_modeless);
    g_modeless = nullptr;
    if (!windows)
        return;
    // Last in, first out.
    while (!windows->empty()) {
        delete windows->back().data();
        windows->pop_back();
    }
}

bool hasVisibleWindows()
{
    if (!g_modeless)
        return false;
    for (const auto &w : *g_modeless) {
        if (w && w->isVisible())
            return true;
    }
    return false;
}

int windowCount()
{
    return g_alive;
}

void setLocalClock(std::function<QDateTime()> clock)
{
    g_localClock = std::move(clock);
}

} // namespace report
