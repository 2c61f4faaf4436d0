// The table of subcommands.
#include "cli/Command.h"

#ifdef PHMAP_HAVE_RENDER
#include "platform/widgets/QtTranslations.h"
#endif

#include "platform/compat/QtCompat.h"

#include <QCoreApplication>
#include <iterator>

namespace phmap::cli {

namespace {

const Command kCommands[] = {
    { "demo-db", "cria um banco de demonstração e o seu arquivo de configuração", &runDemoDb },
#ifdef PHMAP_HAVE_STANDIN_DIALECT
    { "sql", "executa um comando como o módulo e imprime as linhas em CSV", &runSql },
#endif
#ifdef PHMAP_HAVE_RENDER
    { "render", "gera o mapa de pH de uma linha e dia em PDF, PNG, CSV ou texto", &runRender },
    { "resumo", "gera o resumo de pH de uma linha num período em PDF, PNG, planilha ou CSV", &runResumo },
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

const char *headlessPlatform()
{
    // Qt's offscreen plug-in renders into memory and needs no display server
    // (Windows: the minimal one with the system's fonts).
    return platform::compat::headlessPlatform();
}

std::unique_ptr<QCoreApplication> createApplication(const char *command, int &argc, char **argv)
{
#ifdef PHMAP_HAVE_RENDER
    if (command && (qstrcmp(command, "render") == 0 || qstrcmp(command, "resumo") == 0))
        return createRenderApplication(argc, argv);
#else
    Q_UNUSED(command)
#endif
    auto app = std::make_unique<QCoreApplication>(argc, argv);
#ifdef PHMAP_HAVE_RENDER
    // The option parser's own words (help, unknown options) in Portuguese.
    platform::widgets::installQtTranslations();
#endif
    return app;
}

} // namespace phmap::cli
