#pragma once

#include "output/ReportDocument.h"

namespace quorbit {

// Takes a report's pages one at a time, in order, as a layout finishes them: a
// report of thousands of pages is drawn, written or kept page by page instead of
// being held whole.
class ReportPageSink {
public:
    virtual ~ReportPageSink() = default;
    // Before the first page: the document's name, page size, margins and whether it
    // is continuous (a continuous page comes with its final length); no pages.
    virtual void begin(const ReportDocument& frame) = 0;
    virtual void addPage(ReportPage page) = 0;
    // After the last page.
    virtual void finish() {}
};

// Keeps the pages in a whole document (small documents, and what tests read).
class ReportDocumentCollector : public ReportPageSink {
public:
    void begin(const ReportDocument& frame) override;
    void addPage(ReportPage page) override;

    ReportDocument document;
};

// Passes the pages on to another sink under another document name.
class RenamedReportSink : public ReportPageSink {
public:
    RenamedReportSink(ReportPageSink& target, QString name) : m_target(target), m_name(std::move(name)) {}
    void begin(const ReportDocument& frame) override;
    void addPage(ReportPage page) override { m_target.addPage(std::move(page)); }
    void finish() override { m_target.finish(); }

private:
    ReportPageSink& m_target;
    QString m_name;
};

// The document without its pages: what a sink begins with.
ReportDocument ReportFrame(const ReportDocument& doc);

// Hands a whole document's pages to a sink (the pages are shared, not copied).
void SendReportPages(const ReportDocument& doc, ReportPageSink& sink);

}  // namespace quorbit
