// One production of a report: a single pass over its data that lays out the
// bands and fills a page cache (Document) with display lists. It can run in
// steps, so a viewer shows page 1 at once and produces the rest afterwards.
//
// States (the functions that move between them):
//
//     NotStarted --step()--> Detail --step() per row--> Summary --step()--> Done
//          any state --handler or layout error--> Failed (the error is rethrown)
//
// The first step runs the report's before-print handler and opens page 1;
// each detail step prints one row (opening pages as needed); the last step
// prints the summary and closes the last page. A page joins the cache when
// its footer is printed; cached pages never change.
#pragma once

#include "platform/reporting/DisplayList.h"

#include <QObject>
#include <memory>

namespace platform::reporting {

class Report;

class Production : public QObject
{
    Q_OBJECT
public:
    enum class State { NotStarted, Detail, Summary, Done, Failed };

    explicit Production(Report &report, QObject *parent = nullptr);
    ~Production() override;

    State state() const;
    bool atEnd() const { return state() == State::Done || state() == State::Failed; }

    // One step (see above). Does nothing at the end.
    void step();
    // Steps until at least `pages` pages are cached or the production ends.
    void produceUntil(int pages);
    void produceAll();

    int pageCount() const; // pages cached so far
    int rowsDone() const;
    int rowCount() const; // rows of the report's pipeline (known after the first step)
    std::shared_ptr<Document> document() const;

signals:
    void pageAdded(int pageCount);
    void finished(int pageCount);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::reporting
