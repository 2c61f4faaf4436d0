// Shared by the suites that offer files to write: while alive, the user's
// home is a folder of the test's own (HOME, and XDG_CONFIG_HOME under it, so
// no user-dirs file of the machine decides the documents folder), with or
// without a documents folder; both variables are put back afterwards.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

class ScopedHome
{
public:
    ScopedHome()
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
        , m_hadHome(qEnvironmentVariableIsSet("HOME"))
        , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home()).filePath(QStringLiteral(".config"))));
    }
    ~ScopedHome()
    {
        restore("HOME", m_hadHome, m_home);
        restore("XDG_CONFIG_HOME", m_hadConfig, m_config);
    }
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

    QString home() const { return QDir(m_dir.path()).filePath(QStringLiteral("home")); }
    // Where the documents folder is when there is one.
    QString documents() const { return QDir(home()).filePath(QStringLiteral("Documents")); }
    void makeDocuments() const { QDir().mkpath(documents()); }

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
    bool m_hadHome;
    bool m_hadConfig;
};

} // namespace testsupport
