// Lifetimes of the report windows: a modal window lives for its call, the
// modeless ones until the module unloads.
#include "report/ReportEntry.h"

#include "report/TF_RMapaRegistroPHV10.h"

#include <memory>
#include <vector>

namespace report {

namespace {

    // Owned by the module, as by the host's application object.
    std::vector<std::unique_ptr<TF_RMapaRegistroPHV10>> g_modeless;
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
    if (!modal)
        g_modeless.push_back(std::move(window));
}

void releaseWindows()
{
    // Last in, first out; a window's destructor may touch the list no more.
    std::vector<std::unique_ptr<TF_RMapaRegistroPHV10>> windows;
    windows.swap(g_modeless);
    while (!windows.empty())
        windows.pop_back();
}

bool hasVisibleWindows()
{
    for (const auto &w : g_modeless) {
        if (w->isVisible())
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
