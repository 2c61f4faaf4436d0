// The table of subcommands.
#include "cli/Command.h"

#include <QCoreApplication>
#include <iterator>

namespace phmap::cli {

namespace {

const Command kCommands[] = {
    { "demo-db", "create a demo stand-in database and its settings file", &runDemoDb },
#ifdef PHMAP_HAVE_STANDIN_DIALECT
    { "sql", "run one statement as the module does and print the rows as CSV", &runSql },
#endif
#ifdef PHMAP_HAVE_RENDER
    { "render", "render the pH map of a line and day to PDF, PNG, CSV or text", &runRender },
#endif
};

} // namespace

const Command *commands()
{
    return kCommands;
}

int commandCount()
{
    return int(std::size(kCommands));
}

std::unique_ptr<QCoreApplication> createApplication(const char *command, int &argc, char **argv)
{
#ifdef PHMAP_HAVE_RENDER
    if (command && qstrcmp(command, "render") == 0)
        return createRenderApplication(argc, argv);
#else
    Q_UNUSED(command)
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace phmap::cli
