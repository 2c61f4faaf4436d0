// Fuzz target: the numeric edit's value reading and typing rules, on a real
// widget under the offscreen platform. Input: byte 0 picks the decimals and
// the separators, byte 1 splits the rest into pasted text and typed keys.
// Typing alone may only ever leave digits, one leading minus sign and the
// decimal separator in the box.
#include "platform/widgets/TNumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

platform::widgets::TNumEdit *edit = nullptr;

void typeText(const QString &keys)
{
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application and the edit live in static storage and are never
    // destroyed: libFuzzer ends with exit(), which tears Qt's own globals down
    // in an order ~QApplication does not survive. The edit is never shown:
    // key events reach it directly.
    alignas(QApplication) static unsigned char appStorage[sizeof(QApplication)];
    alignas(platform::widgets::TNumEdit) static unsigned char editStorage[sizeof(platform::widgets::TNumEdit)];
    new (appStorage) QApplication(*argc, *argv);
    edit = new (editStorage) platform::widgets::TNumEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int decimals = data[0] % 5;
    const bool comma = data[0] & 0x80;
    edit->setDecimals(decimals);
    edit->setSeparators(comma ? QLatin1Char(',') : QLatin1Char('.'), comma ? QLatin1Char('.') : QLatin1Char(','));
    const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    const qsizetype split = std::min<qsizetype>(data[1], rest.size());

    // Pasted or programmatic text: any content, read without failing.
    edit->setText(rest.left(split));
    (void)edit->value();
    (void)edit->formattedText();

    // Typed keys on an empty box.
    edit->clear();
    typeText(rest.mid(split));
    const QString t = edit->text();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c == QLatin1Char('-') && i == 0)
            || (c == edit->decimalSeparator() && decimals > 0);
        if (!ok)
            std::abort();
    }
    const double v = edit->value();
    if (std::isnan(v))
        std::abort();
    edit->setValue(std::isfinite(v) ? v : 0);
    (void)edit->formattedText();
    return 0;
}
