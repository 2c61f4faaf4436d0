// Test support of the PDF writer: documents of the printed map on a demo
// plant (as `phmap demo-db` makes it) and poppler's and qpdf's readings of a
// written file.
#pragma once

#include "platform/reporting/DisplayList.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace pdftest {

inline const QDate kDemoDay(2024, 3, 5); // the demo plant's only slaughter day

// The map of line 1 on `day` of a one-day demo plant of `animals` animals
// (a day other than kDemoDay is an empty day), produced with a pinned clock.
std::shared_ptr<platform::reporting::Document> demoMap(int animals, QDate day = kDemoDay);

// A program of poppler-utils or qpdf, run on files; empty when it is missing.
struct ToolRun
{
    bool found = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolRun runTool(const QString &program, const QStringList &args);
bool haveTools(const QStringList &programs);

// A folder of its own for the files one test writes.
class Files
{
public:
    QString write(const QString &name, const QByteArray &bytes) const; // the path
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// `pdftotext [-layout]` of a file, as text.
QString pdfText(const QString &path, bool layout);

// One page rasterised by pdftoppm (RGB, 8 bits a channel).
struct Raster
{
    int width = 0, height = 0;
    QByteArray rgb;
};
Raster rasterise(const QString &path, int page, int dpi);

} // namespace pdftest
