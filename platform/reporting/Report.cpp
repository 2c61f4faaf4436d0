// Bands, report bodies, page set-up and the report's output path.
#include "platform/reporting/Report.h"

#include "platform/reporting/Devices.h"
#include "platform/reporting/OutputNames.h"
#include "platform/reporting/Production.h"
#include "platform/reporting/ReportError.h"

namespace platform::reporting {

Band::Band(Kind kind, ReportBody &body)
    : ElementContainer(body)
    , m_kind(kind)
{ }

ReportBody::ReportBody()
    : m_detail(Band::Kind::Detail, *this)
{ }

ReportBody::~ReportBody() = default;

// The title and summary bands belong to the child body, while root() leads back to the report that
// owns it.
ChildReport::ChildReport(Report &root)
    : m_root(&root)
    , m_title(Band::Kind::Title, *this)
    , m_summary(Band::Kind::Summary, *this)
{ }

QSizeF PageSetup::paperSize() const
{
    // The page size is given in portrait dimensions; landscape swaps them, so A4 at 210 x 297 mm
    // becomes 297 x 210.
    const QSizeF portrait = paper.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        return portrait.transposed();
    return portrait;
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PageSetup::operator==(const PageSetup &other) const
{
    // Paper sizes are compared by equivalence, so two sizes with the same dimensions count as
    // equal; every other field must match exactly.
    return paper.isEquivalentTo(other.paper) && orientation == other.orientation && margins == other.margins
        && documentName == other.documentName && fixedPaper == other.fixedPaper;
}

Report::Report()
    : m_header(Band::Kind::PageHeader, *this)
    , m_footer(Band::Kind::PageFooter, *this)
    , m_summary(Band::Kind::Summary, *this)
    , m_noData(Band::Kind::NoData, *this)
{ }

Report::~Report()
{
    // The registered viewer drops its production and its pointer here, because both refer to this
    // report.
    if (m_screen)
        m_screen->reportDestroyed();
}

QDateTime Report::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool Report::print(QWidget *dialogParent)
{
    // On the screen device nothing is printed here; the viewer produces, and any production error
    // reaches the caller.
    if (m_device == DeviceType::Screen) {
        if (!m_screen)
            throw ReportError(QStringLiteral("Nenhum visualizador está ligado ao relatório"));
        m_screen->producePages();
        return true;
    }
    std::optional<PrintedPages> printed = PrinterDevice::print(*this, dialogParent);
    // A cancelled dialog leaves the previous lastPrint in place.
    if (!printed)
        return false;
    m_lastPrint = std::move(*printed);
    return true;
}

QString Report::fileNameStem() const
{
    // The provider's name is sanitised first; an empty or fully rejected name falls back to the
    // document name (or "Relatorio") followed by the print date in year-month-day form.
    QString stem = m_fileNameProvider ? output_names::safeFileName(m_fileNameProvider()) : QString();
    if (stem.isEmpty()) {
        const QString name = output_names::safeFileName(m_pageSetup.documentName);
        stem = QStringLiteral("%1 %2").arg(name.isEmpty() ? QStringLiteral("Relatorio") : name,
            now().date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return stem;
}

std::shared_ptr<Document> Report::produce()
{
    // The production is local, but the returned document is shared, so the pages outlive it.
    Production production(*this);
    production.produceAll();
    return production.document();
}

} // namespace platform::reporting
