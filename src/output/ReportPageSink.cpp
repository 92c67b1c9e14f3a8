/*
 * Carries finished pages between sinks: a whole document is replayed as begin, then one addPage
 * per page in order, then finish, and the frame handed to begin holds everything but the pages.
 */
#include "output/ReportPageSink.h"

namespace quorbit {

void ReportDocumentCollector::begin(const ReportDocument& frame)
{
    // Replaces what an earlier run left here; pages that came with the frame are dropped.
    document = frame;
    document.pages.clear();
}

void ReportDocumentCollector::addPage(ReportPage page) { document.pages.append(std::move(page)); }

void RenamedReportSink::begin(const ReportDocument& frame)
{
    ReportDocument renamed = ReportFrame(frame);
    renamed.name = m_name;
    m_target.begin(renamed);
}

ReportDocument ReportFrame(const ReportDocument& doc)
{
    ReportDocument frame;
    frame.name = doc.name;
    frame.pageSizeMm = doc.pageSizeMm;
    frame.marginsMm = doc.marginsMm;
    frame.continuous = doc.continuous;
    return frame;
}

void SendReportPages(const ReportDocument& doc, ReportPageSink& sink)
{
    sink.begin(ReportFrame(doc));
    for (const ReportPage& page : doc.pages)
        sink.addPage(page);
    sink.finish();
}

}  // namespace quorbit
