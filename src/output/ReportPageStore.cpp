#include "output/ReportPageStore.h"

#include "platform/Errors.h"

#include <QDataStream>
#include <QDir>

namespace quorbit {

namespace {

// One byte each: the kind, the alignment, and the flags below.
enum ItemFlag : quint8 { Bold = 1, Italic = 2, Underline = 4, Filled = 8 };

}  // namespace

ReportPageStore::ReportPageStore() : m_file(QDir(QDir::tempPath()).filePath(QStringLiteral("quorbit-report-XXXXXX"))) {}

void ReportPageStore::begin(const ReportDocument& frame)
{
    m_frame = ReportFrame(frame);
    m_offsets.clear();
    m_data.clear();
    m_end = 0;
    if (!m_file.isOpen() && !m_file.open())
        throw UserError(QStringLiteral("No se puede crear el archivo temporal del reporte %1.").arg(frame.name));
    m_file.resize(0);
}

void ReportPageStore::addPage(ReportPage page)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << qint32(page.items.size());
        for (const ReportItem& item : page.items) {
            const quint8 flags = (item.font.bold ? Bold : 0) | (item.font.italic ? Italic : 0)
                                 | (item.font.underline ? Underline : 0) | (item.filled ? Filled : 0);
            out << quint8(item.kind) << quint8(item.align) << flags << item.name << item.rectMm << item.text
                << item.font.family << item.font.pointSize << item.penWidthMm;
            qint32 data = -1;
            if (!item.data.isNull()) {
                for (qsizetype i = 0; i < m_data.size() && data < 0; ++i)
                    if (m_data[i].constData() == item.data.constData() && m_data[i].size() == item.data.size())
                        data = qint32(i);
                if (data < 0) {
                    m_data.append(item.data);
                    data = qint32(m_data.size() - 1);
                }
            }
            out << data << qint32(item.pdfPage);
        }
    }
    if (!m_file.seek(m_end) || m_file.write(bytes) != bytes.size())
        throw UserError(
            QStringLiteral("No se puede guardar la página %1 del reporte %2.").arg(m_offsets.size() + 1).arg(m_frame.name));
    m_offsets.append(m_end);
    m_end += bytes.size();
}

ReportPage ReportPageStore::page(int index) const
{
    ReportPage page;
    if (index < 0 || index >= m_offsets.size())
        return page;
    const qint64 start = m_offsets[index];
    const qint64 end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_end;
    m_file.flush();
    if (!m_file.seek(start))
        throw UserError(QStringLiteral("No se puede leer la página %1 del reporte %2.").arg(index + 1).arg(m_frame.name));
    const QByteArray bytes = m_file.read(end - start);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 count = 0;
    in >> count;
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        ReportItem item;
        quint8 kind = 0, align = 0, flags = 0;
        qint32 data = -1, pdfPage = 0;
        in >> kind >> align >> flags >> item.name >> item.rectMm >> item.text >> item.font.family
            >> item.font.pointSize >> item.penWidthMm >> data >> pdfPage;
        item.kind = ReportItemKind(kind);
        item.align = ReportAlign(align);
        item.font.bold = flags & Bold;
        item.font.italic = flags & Italic;
        item.font.underline = flags & Underline;
        item.filled = flags & Filled;
        if (data >= 0 && data < m_data.size())
            item.data = m_data[data];
        item.pdfPage = pdfPage;
        page.items.append(std::move(item));
    }
    if (in.status() != QDataStream::Ok)
        throw UserError(QStringLiteral("No se puede leer la página %1 del reporte %2.").arg(index + 1).arg(m_frame.name));
    return page;
}

void ReportPageStore::sendTo(ReportPageSink& sink) const
{
    sink.begin(m_frame);
    for (int i = 0; i < pageCount(); ++i)
        sink.addPage(page(i));
    sink.finish();
}

}  // namespace quorbit
