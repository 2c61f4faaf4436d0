// Font substitution and millimetre measures for the report engine.
#include "platform/reporting/Fonts.h"

#include "platform/compat/QtCompat.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <array>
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

    struct CachedMetrics
    {
        CachedMetrics(const FontSpec &face, const QFont &font)
            : face(face)
            , metrics(font, &referenceDevice())
        {
            advances.fill(-1);
        }

        FontSpec face;
        QFontMetricsF metrics;
        // Advances of Latin-1 characters, reference pixels; -1 = not asked yet.
        // Text is not shaped (no kerning, no ligatures), so a Latin-1 text is as
        // wide as the sum of its characters.
        std::array<double, 256> advances;
    };

    using MetricsCache = std::vector<std::unique_ptr<CachedMetrics>>;

    // A bare pointer, not a static object: the cache must be emptied while the
    // application object lives (post routine, releaseCaches()), and a library
    // that is unloaded must not leave a static destructor racing that release.
    MetricsCache *g_metricsCache = nullptr;

    // Fonts must go before the application object: emptied by a post routine,
    // which the application's destructor runs first.
    void clearMetricsCache()
    {
        delete g_metricsCache;
        g_metricsCache = nullptr;
    }

    // A layout uses a handful of fonts; a short list beats hashing family names
    // for every measured text.
    CachedMetrics &metricsFor(const FontSpec &face)
    {
        if (!g_metricsCache) {
            g_metricsCache = new MetricsCache;
            qAddPostRoutine(clearMetricsCache);
        }
        MetricsCache &cache = *g_metricsCache;
        for (const auto &entry : cache) {
            if (entry->face == face)
                return *entry;
        }
        ensureSubstitutes();
        cache.push_back(std::make_unique<CachedMetrics>(face, toQFont(face)));
        return *cache.back();
    }

} // namespace

void releaseCaches()
{
    if (!g_metricsCache)
        return;
    qRemovePostRoutine(clearMetricsCache);
    clearMetricsCache();
}

void ensureSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList families = platform::compat::fontFamilies();
    if (!families.contains(QStringLiteral("Arial"), Qt::CaseInsensitive))
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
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

double textWidth(const FontSpec &face, const QString &text)
{
    CachedMetrics &cached = metricsFor(face);
    double width = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code > 0xff)
            return cached.metrics.horizontalAdvance(text) * MmPerReferencePixel;
        double &advance = cached.advances[code];
        if (advance < 0)
            advance = cached.metrics.horizontalAdvance(c);
        width += advance;
    }
    return width * MmPerReferencePixel;
}

double ascent(const FontSpec &face)
{
    return metricsFor(face).metrics.ascent() * MmPerReferencePixel;
}

double lineHeight(const FontSpec &face)
{
    return metricsFor(face).metrics.height() * MmPerReferencePixel;
}

} // namespace platform::reporting::fonts
