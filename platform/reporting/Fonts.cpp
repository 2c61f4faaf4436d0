// Font substitution and millimetre measures for the report engine.
#include "platform/reporting/Fonts.h"

#include "platform/compat/QtCompat.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMutex>
#include <QThread>
#include <memory>
#include <vector>

namespace platform::reporting::fonts {

namespace {

    constexpr double MmPerReferencePixel = 25.4 / ReferenceDpi;

    const QImage &referenceDevice()
    {
        static const QImage device = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            const int dotsPerMeter = qRound(ReferenceDpi / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            return image;
        }();
        return device;
    }

    using MetricsCache = std::vector<std::unique_ptr<FaceMetrics>>;

    // A bare pointer, not a static object: the cache must be emptied while the
    // application object lives (post routine, releaseCaches()), and a library
    // that is unloaded must not leave a static destructor racing that release.
    // Entries never move (unique_ptr) and are read-only once made, so a
    // reference handed out stays good until the cache is emptied; the lock
    // only guards the list, for PNG pages painted on worker threads.
    MetricsCache *g_metricsCache = nullptr;
    QBasicMutex g_metricsLock;

    // Fonts must go before the application object: emptied by a post routine,
    // which the application's destructor runs first.
    void clearMetricsCache()
    {
        const QMutexLocker lock(&g_metricsLock);
        delete g_metricsCache;
        g_metricsCache = nullptr;
    }

} // namespace

void releaseCaches()
{
    {
        const QMutexLocker lock(&g_metricsLock);
        if (!g_metricsCache)
            return;
    }
    qRemovePostRoutine(clearMetricsCache);
    clearMetricsCache();
}

void ensureSubstitutes()
{
    // Once per process, whichever thread comes first.
    static const bool done = [] {
        const QStringList families = platform::compat::fontFamilies();
        if (!families.contains(QStringLiteral("Arial"), Qt::CaseInsensitive))
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QFont toQFont(const FontSpec &face, double pointSize)
{
    QFont font(face.family);
    font.setPointSizeF(pointSize);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

FaceMetrics::FaceMetrics(const FontSpec &face)
    : m_face(face)
    , m_font(toQFont(face))
    , m_owner(QThread::currentThread())
{
    // Measured with a font of its own: m_font loads its engines only when its
    // own thread first needs it (otherTextWidth), wherever this was made.
    const QFontMetricsF measures(toQFont(face), &referenceDevice());
    m_lineHeight = measures.height() * MmPerReferencePixel;
    m_ascent = measures.ascent() * MmPerReferencePixel;
    for (int code = 0; code < 256; ++code)
        m_advances[code] = measures.horizontalAdvance(QChar(char16_t(code)));
}

FaceMetrics::~FaceMetrics() = default;

double FaceMetrics::textWidth(const QString &text) const
{
    double width = 0; // reference pixels, summed before the one conversion
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code > 0xff)
            return otherTextWidth(text);
        width += m_advances[code];
    }
    return width * MmPerReferencePixel;
}

double FaceMetrics::otherTextWidth(const QString &text) const
{
    // A font's engines belong to the thread that loaded them: another thread
    // measures with a font of its own.
    if (QThread::currentThread() == m_owner)
        return QFontMetricsF(m_font, &referenceDevice()).horizontalAdvance(text) * MmPerReferencePixel;
    return QFontMetricsF(toQFont(m_face), &referenceDevice()).horizontalAdvance(text) * MmPerReferencePixel;
}

const FaceMetrics &metrics(const FontSpec &face)
{
    const QMutexLocker lock(&g_metricsLock);
    if (!g_metricsCache) {
        g_metricsCache = new MetricsCache;
        qAddPostRoutine(clearMetricsCache);
    }
    // A layout uses a handful of fonts; a short list beats hashing family
    // names for every measured text.
    MetricsCache &cache = *g_metricsCache;
    for (const auto &entry : cache) {
        if (entry->face() == face)
            return *entry;
    }
    ensureSubstitutes();
    cache.push_back(std::make_unique<FaceMetrics>(face));
    return *cache.back();
}

} // namespace platform::reporting::fonts
