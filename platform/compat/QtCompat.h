// The few Qt calls that differ between Qt 5.15 and Qt 6, behind one name each,
// so the rest of the tree keeps one code path for both.
#pragma once

// Header-only; the Gui and PrintSupport helpers exist only in targets that
// link those modules (Qt's targets define QT_GUI_LIB / QT_PRINTSUPPORT_LIB).
#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>
#include <QString>
#include <QTextStream>
#include <QVariant>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#include <QStringEncoder>
#endif


#ifdef QT_GUI_LIB
#include <QFontDatabase>
#include <QKeySequence>
#include <QStringList>
#endif

#ifdef QT_PRINTSUPPORT_LIB
#include <QPrinter>
#endif

namespace platform::compat {

// The folder of Qt's own translations (qtbase_pt_BR.qm and the like).
inline QString translationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// The platform plug-in of the commands that never show a window. Qt for
// Windows built without FreeType has no offscreen plug-in; its minimal one
// draws text with the system's fonts when asked to.
inline const char *headlessPlatform()
{
#ifdef Q_OS_WIN
    return "minimal:enable_fonts";
#else
    return "offscreen";
#endif
}

// Text from a whole byte array. Qt 5's QByteArray overloads (and QString's
// QByteArray constructor) stop at the first NUL byte; Qt 6's read them all.
inline QString fromUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

inline QString fromLatin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// Text in the system's 8-bit encoding (the host's code page). Qt 6 takes it
// as UTF-8 on every Unix whatever the locale says; Qt 5 would follow the
// locale's codec, so on Unix it is read and written as UTF-8 here as well.
inline QString fromSystem8Bit(const QByteArray &bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decode(QStringDecoder::System);
    return decode(bytes);
#elif defined(Q_OS_UNIX)
    return fromUtf8(bytes);
#else
    return QString::fromLocal8Bit(bytes.constData(), bytes.size());
#endif
}

inline QByteArray toSystem8Bit(const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringEncoder encode(QStringEncoder::System);
    return encode(text);
#elif defined(Q_OS_UNIX)
    return text.toUtf8();
#else
    return text.toLocal8Bit();
#endif
}

// A stream writes UTF-8 by default in Qt 6 and the locale's codec in Qt 5;
// streams whose bytes others read are set to UTF-8 on both.
inline void setUtf8(QTextStream &stream)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    stream.setEncoding(QStringConverter::Utf8);
#else
    stream.setCodec("UTF-8");
#endif
}

// A variant of type T that holds no value (a typed database null). Qt 6
// builds it from a QMetaType, Qt 5 from a type id.
template <typename T> QVariant nullOf()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QVariant(QMetaType::fromType<T>());
#else
    // Qt 5's QVariant(int, const void *) holds a default value, not a null.
    return QVariant(QVariant::Type(qMetaTypeId<T>()));
#endif
}

// Whether the variant holds no value: invalid or a typed null. Qt 5's
// isNull() is also true for a held null QString, QDate, QByteArray...; Qt 6's
// is not, and a null string is still a value to count or show.
inline bool holdsNoValue(const QVariant &value)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return value.isNull();
#else
    return value.data_ptr().is_null;
#endif
}

#ifdef QT_GUI_LIB

// A key with modifiers as one shortcut. Qt 6 combines them in a
// QKeyCombination; Qt 5 (and C++20, which refuses `|` between two different
// enumerations) takes them as one int.
inline QKeySequence keyCombination(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QKeySequence(QKeyCombination(modifiers, key));
#else
    return QKeySequence(int(modifiers) | int(key));
#endif
}

// Whether `family` scales to any size (an outline font, not a bitmap one).
inline bool isScalableFont(const QString &family)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QFontDatabase::isScalable(family);
#else
    return QFontDatabase().isScalable(family);
#endif
}

// The installed font families: a static call in Qt 6, an instance one in Qt 5.
inline QStringList fontFamilies()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QFontDatabase::families();
#else
    return QFontDatabase().families();
#endif
}

#endif // QT_GUI_LIB

#ifdef QT_PRINTSUPPORT_LIB

// Whether page `number` (1-based) is among the pages chosen to print when the
// range is PageRange. Qt 6 keeps a set of ranges ("1,3-5"); Qt 5 one from-to
// range, 0 to 0 when none was chosen. No range chosen means every page.
inline bool pageChosen(const QPrinter &printer, int number)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QPageRanges ranges = printer.pageRanges();
    return ranges.isEmpty() || ranges.contains(number);
#else
    return printer.fromPage() == 0 || (number >= printer.fromPage() && number <= printer.toPage());
#endif
}

#endif // QT_PRINTSUPPORT_LIB

} // namespace platform::compat
