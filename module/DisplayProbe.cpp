// The display probe: connects to the X server (through libxcb, as Qt's own
// platform plug-in does, so a server that refuses our credentials counts as
// absent) or to the Wayland socket, and disconnects at once.
#include "module/DisplayProbe.h"

#include <QStringList>
#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace module {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

namespace {

    // libxcb is loaded only for the probe: the module must not depend on X at
    // link time (the offscreen platform needs none of it).
    QString probeX11()
    {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return QStringLiteral("a variável DISPLAY não está definida");
        void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!xcb)
            return QStringLiteral("a biblioteca do X (libxcb.so.1) não está instalada");
        using Connect = void *(*)(const char *, int *);
        using HasError = int (*)(void *);
        using Disconnect = void (*)(void *);
        auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
        auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
        auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
        QString reason;
        if (!connect || !hasError || !disconnect) {
            reason = QStringLiteral("a biblioteca do X (libxcb.so.1) está incompleta");
        } else {
            // xcb_connect never returns null: a failed connection is an object
            // in error state, released like a good one.
            void *c = connect(nullptr, nullptr);
            if (hasError(c))
                reason = QStringLiteral("não foi possível conectar ao servidor X em \"%1\"")
                             .arg(QString::fromLocal8Bit(display));
            disconnect(c);
        }
        dlclose(xcb);
        return reason;
    }

    QString probeWayland()
    {
        QByteArray name = qgetenv("WAYLAND_DISPLAY");
        if (name.isEmpty())
            name = "wayland-0";
        QByteArray path = name;
        if (!name.startsWith('/')) {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (runtime.isEmpty())
                return QStringLiteral("a variável XDG_RUNTIME_DIR não está definida");
            path = runtime + '/' + name;
        }
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return QStringLiteral("o caminho do servidor Wayland é longo demais");
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return QStringLiteral("não foi possível criar um socket");
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        if (!ok)
            return QStringLiteral("não foi possível conectar ao servidor Wayland em \"%1\"")
                .arg(QString::fromLocal8Bit(path));
        return {};
    }

} // namespace

QString displayUnavailableReason()
{
    // Qt tries the platforms of a ';'-separated list in order; without the
    // variable it takes its default, xcb, or Wayland first in a Wayland session.
    QString list = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    if (list.trimmed().isEmpty())
        list = qgetenv("XDG_SESSION_TYPE") == "wayland" ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    QStringList reasons;
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        QString reason;
        if (platform == QLatin1String("xcb"))
            reason = probeX11();
        else if (platform.startsWith(QLatin1String("wayland")))
            reason = probeWayland();
        if (reason.isEmpty())
            return {};
        reasons << reason;
    }
    if (reasons.isEmpty())
        return QStringLiteral("nenhuma plataforma gráfica foi indicada em QT_QPA_PLATFORM");
    return reasons.join(QStringLiteral("; "));
}

#else

QString displayUnavailableReason()
{
    return {};
}

#endif

} // namespace module
