// Test support of the pH summary's page tests: hand-made figures (a month
// with every part filled, one day, an empty range) and lookups in produced
// display lists (mm from the paper's corner).
#pragma once

#include "platform/reporting/DisplayList.h"
#include "report/summary/SummaryData.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

// PrintTo(QString) for readable failure messages comes with the window
// tests' fixture, which the window tests here use too.
#include "WindowFixture.h"

namespace summarytest {

using platform::reporting::DisplayItem;
using platform::reporting::Document;
using platform::reporting::Page;
using report::summary::Proportion;
using report::summary::SummaryData;

constexpr double kMargin = 6.35;
constexpr double kPaperWidth = 297.0;
constexpr double kPaperHeight = 210.0;
constexpr double kBodyTop = kMargin + 37.0; // where the charts of a page start

// `count` of `total` with its share and 95 % Wilson interval.
Proportion proportion(int64_t count, int64_t total);

// 30 days from 01/12/2026 on line 1 ("Abate Bovinos"): every part filled,
// 14 lots (four more than printed), a day without halves, one day out of
// control, eight reasons.
SummaryData monthFigures();
// The month cut to its last day (one day: no p-chart).
SummaryData oneDayFigures();
// A range without readings.
SummaryData emptyFigures();

// A demo database (platform::hostdb::createDemoDatabase, 40 animals a day on
// the ten days from 01/11/2026) and its settings file, made once per run in a
// temporary folder.
struct DemoPlant
{
    QString folder;
    QString database;
    QString settings;
    QDate firstDay;
    QDate lastDay;
};
const DemoPlant &demoPlant();

QStringList texts(const Page &page);
bool hasText(const Page &page, const QString &text);
// Filled rectangles of `fill` whose box lies inside `box`.
std::vector<const DisplayItem *> filledRects(const Page &page, QRgb fill, const QRectF &box);

} // namespace summarytest
