// phmap: headless command line of the pH map plug-in. Dispatches to one
// subcommand per file (cli/*Command.cpp); see `phmap --help`.
#include "cli/Command.h"
#include "platform/compat/QtCompat.h"
#include "platform/compat/Staging.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void usage(QTextStream &stream)
{
    stream << QStringLiteral("Uso: phmap <comando> [opções]\n\nComandos:\n");
    for (int i = 0; i < phmap::cli::commandCount(); ++i) {
        const phmap::cli::Command &c = phmap::cli::commands()[i];
        stream << "  " << QString::fromLatin1(c.name).leftJustified(10) << ' ' << QString::fromUtf8(c.summary) << '\n';
    }
    stream << QStringLiteral("\nUse 'phmap <comando> --help' para as opções de um comando.\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // Whatever DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM say: the commands
    // never show a window, and a display they cannot reach would abort Qt.
    qputenv("QT_QPA_PLATFORM", phmap::cli::headlessPlatform());
    // A subcommand that runs windows (render) needs the graphical application object.
    const std::unique_ptr<QCoreApplication> app
        = phmap::cli::createApplication(argc > 1 ? argv[1] : nullptr, argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("phmap"));
    // Ctrl-C, kill or a closed terminal leave no half-written staging behind.
    platform::compat::removeStagingOnSignals();
    QTextStream out(stdout);
    QTextStream err(stderr);
    platform::compat::setUtf8(out);
    platform::compat::setUtf8(err);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? phmap::cli::ExitUsage : phmap::cli::ExitOk;
    }
    const QString name = args.takeFirst();
    for (int i = 0; i < phmap::cli::commandCount(); ++i) {
        const phmap::cli::Command &c = phmap::cli::commands()[i];
        if (name == QLatin1String(c.name)) {
            try {
                return c.run(args, out, err);
            } catch (const std::exception &e) {
                err << "phmap " << name << ": " << QString::fromUtf8(e.what()) << '\n';
                return phmap::cli::ExitFailure;
            }
        }
    }
    err << "phmap: comando desconhecido '" << name << "'\n\n";
    usage(err);
    return phmap::cli::ExitUsage;
}
