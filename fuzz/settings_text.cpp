// Fuzz target: the host's NAME=VALUE connection-settings text, both as the
// C string the host hands over and as text.
#include "data/ModuleSettings.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size)); // QByteArray ends it with a NUL
    const data::SettingsText ansi = data::SettingsText::fromAnsi(bytes.constData());
    const data::SettingsText text(QString::fromUtf8(bytes));
    for (const char *name : { data::kServerName, data::kUserName, data::kPassword, data::kDefaultCompany }) {
        const QString n = QString::fromLatin1(name);
        // A value is the rest of one line: it can never hold a line break.
        for (const data::SettingsText *s : { &ansi, &text }) {
            const QString v = s->value(n);
            if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))
                std::abort();
            if (!v.isEmpty() && !s->contains(n))
                std::abort();
        }
    }
    // Any line's own name must be found again.
    for (const QString &line : text.lines()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && !text.contains(line.left(eq)))
            std::abort();
    }
    return 0;
}
