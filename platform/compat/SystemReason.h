// The system's reasons for a failed file operation in Portuguese, whatever
// the system's locale: the program speaks one language. The common reasons
// come from a small table; any other keeps the system's own text, which the
// caller always puts after a Portuguese sentence naming what failed.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstring>

namespace platform::compat {

inline QString portugueseReasonFor(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("o arquivo ou a pasta não existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
#endif
    case EROFS:
        return QStringLiteral("o sistema de arquivos só permite leitura");
    case EISDIR:
        return QStringLiteral("é uma pasta, não um arquivo");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    case EEXIST:
        return QStringLiteral("o arquivo já existe");
    case EIO:
        return QStringLiteral("erro de entrada/saída no disco");
    case EFBIG:
        return QStringLiteral("o arquivo passou do tamanho permitido");
    case EBUSY:
        return QStringLiteral("o arquivo ou o dispositivo está ocupado");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais");
    default:
        return {};
    }
}

// The reason for an errno value: Portuguese when the table knows it, the
// system's text otherwise.
inline QString systemReason(int error)
{
    const QString known = portugueseReasonFor(error);
    return known.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : known;
}

// A reason already worded by the system or by Qt (QFile::errorString()):
// Portuguese when it is the system's text of a common error, as it was
// otherwise.
inline QString portugueseReason(const QString &systemText)
{
    static const int common[] = { ENOENT, EACCES, EPERM, ENOSPC,
#ifdef EDQUOT
        EDQUOT,
#endif
        EROFS, EISDIR, ENOTDIR, ENAMETOOLONG, EEXIST, EIO, EFBIG, EBUSY, EMFILE, ENFILE };
    for (const int error : common) {
        if (systemText == QString::fromLocal8Bit(std::strerror(error)))
            return portugueseReasonFor(error);
    }
#ifdef Q_OS_WIN
    // Windows words them itself (FormatMessage), from its own error codes.
    static const struct
    {
        int windows;
        int posix;
    } windowsCommon[] = { { 2, ENOENT } /* ERROR_FILE_NOT_FOUND */, { 3, ENOENT } /* ERROR_PATH_NOT_FOUND */,
        { 5, EACCES } /* ERROR_ACCESS_DENIED */, { 19, EROFS } /* ERROR_WRITE_PROTECT */,
        { 32, EBUSY } /* ERROR_SHARING_VIOLATION */, { 39, ENOSPC } /* ERROR_HANDLE_DISK_FULL */,
        { 80, EEXIST } /* ERROR_FILE_EXISTS */, { 112, ENOSPC } /* ERROR_DISK_FULL */,
        { 183, EEXIST } /* ERROR_ALREADY_EXISTS */, { 206, ENAMETOOLONG } /* ERROR_FILENAME_EXCED_RANGE */ };
    for (const auto &error : windowsCommon) {
        if (systemText == qt_error_string(error.windows))
            return portugueseReasonFor(error.posix);
    }
#endif
    // Qt's own words for what it checks before asking the system.
    if (systemText == QLatin1String("file to open is a directory"))
        return portugueseReasonFor(EISDIR);
    return systemText;
}

} // namespace platform::compat
