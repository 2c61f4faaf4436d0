// The subcommands of the phmap command line: each one a function that takes
// its own arguments (without the program and subcommand names) and writes to
// the given streams, returning the process exit status.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <stdexcept>

class QCoreApplication;

namespace phmap::cli {

// Exit statuses shared by every subcommand.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1; // the work failed (database, file)
inline constexpr int ExitUsage = 2; // the command line was wrong

// A command line a subcommand cannot take; reported with ExitUsage.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
};

struct Command
{
    const char *name;
    const char *summary;
    int (*run)(const QStringList &args, QTextStream &out, QTextStream &err);
};

int runDemoDb(const QStringList &args, QTextStream &out, QTextStream &err);
int runSql(const QStringList &args, QTextStream &out, QTextStream &err);
int runRender(const QStringList &args, QTextStream &out, QTextStream &err);
int runResumo(const QStringList &args, QTextStream &out, QTextStream &err);

// The Qt platform plug-in of every subcommand: none shows a window, so none
// may depend on a display the environment names (an unreachable DISPLAY
// aborts Qt). main() sets it before any application object exists.
const char *headlessPlatform();

// The application object a subcommand needs (render and resumo lay out
// pages with the widgets' fonts offscreen, the others need only the core); made before dispatching.
std::unique_ptr<QCoreApplication> createApplication(const char *command, int &argc, char **argv);
std::unique_ptr<QCoreApplication> createRenderApplication(int &argc, char **argv);

// The table main() dispatches on; a new subcommand adds one line here.
const Command *commands();
int commandCount();

} // namespace phmap::cli
