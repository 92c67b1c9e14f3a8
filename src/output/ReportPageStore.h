#pragma once

#include "output/ReportPageSink.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTemporaryFile>

namespace quorbit {

// A report's pages kept in a temporary file as a layout finishes them, each read
// back when it is wanted: a preview of thousands of pages holds only the page it
// shows. The file goes when the store does.
class ReportPageStore : public ReportPageSink {
public:
    ReportPageStore();
    ReportPageStore(const ReportPageStore&) = delete;
    ReportPageStore& operator=(const ReportPageStore&) = delete;

    void begin(const ReportDocument& frame) override;
    void addPage(ReportPage page) override;

    // The document without its pages (name, page size, margins).
    const ReportDocument& frame() const { return m_frame; }
    int pageCount() const { return int(m_offsets.size()); }
    // The page as it was added; an empty page outside the range.
    ReportPage page(int index) const;
    // Every page to the sink, in order, one at a time.
    void sendTo(ReportPageSink& sink) const;

private:
    qint32 stringIndex(const QString& text);

    ReportDocument m_frame;
    mutable QTemporaryFile m_file;
    QList<qint64> m_offsets;  // where each page starts; the file's end after the last
    qint64 m_end = 0;
    // The embedded PDF documents of PdfPage items, kept once each (pages share them).
    QList<QByteArray> m_data;
    // The items' names and font families, kept once each; the pages hold their index.
    QList<QString> m_strings;
    QHash<QString, qint32> m_stringIndex;
};

}  // namespace quorbit
