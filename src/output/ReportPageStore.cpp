/*
 * Writes each page as one block at the end of a temporary file and rebuilds it from there on
 * request. A block is the item count, then for each item a fixed StoredItem and its text. Repeated
 * strings and embedded data stay in memory and the block refers to them by index, so it can be
 * read only with the lists built while it was written. Call begin before the first addPage: it
 * opens the file and empties those lists.
 */
#include "output/ReportPageStore.h"

#include "platform/Errors.h"

#include <QDir>

#include <cstring>

namespace quorbit {

namespace {

// One byte each: the kind, the alignment, and the flags below.
enum ItemFlag : quint8 { Bold = 1, Italic = 2, Underline = 4, Filled = 8 };

// The fixed part of an item as it is kept, followed by its text's UTF-16 units. The
// file lives only as long as the store that wrote it, in this process, so values go
// as they are in memory; names and font families, which repeat on every row, go as
// their index in the store's list of them.
struct StoredItem {
    // x, y, width and height, in that order; page() rebuilds the rectangle from the same
    // positions.
    double rect[4];
    double pointSize;
    double penWidthMm;
    qint32 name;
    qint32 family;
    // Index into m_data, or -1 for an item without data.
    qint32 data;
    qint32 pdfPage;
    qint32 textLength;
    quint8 kind;
    quint8 align;
    quint8 flags;
};

}  // namespace

// Only sets the name pattern; the file itself is created when begin opens it.
ReportPageStore::ReportPageStore() : m_file(QDir(QDir::tempPath()).filePath(QStringLiteral("quorbit-report-XXXXXX"))) {}

void ReportPageStore::begin(const ReportDocument& frame)
{
    m_frame = ReportFrame(frame);
    m_offsets.clear();
    m_data.clear();
    m_strings.clear();
    m_stringIndex.clear();
    m_end = 0;
    if (!m_file.isOpen() && !m_file.open())
        throw UserError(QStringLiteral("No se puede crear el archivo temporal del reporte %1.").arg(frame.name));
    // The file stays open from one begin to the next, so the earlier report's pages are cut off
    // here.
    m_file.resize(0);
}

qint32 ReportPageStore::stringIndex(const QString& text)
{
    const auto known = m_stringIndex.constFind(text);
    if (known != m_stringIndex.cend())
        return *known;
    // The index is the string's position in m_strings, so the list and the hash must grow together
    // and entries must not move while pages refer to them.
    const qint32 index = qint32(m_strings.size());
    m_strings.append(text);
    m_stringIndex.insert(text, index);
    return index;
}

void ReportPageStore::addPage(ReportPage page)
{
    QByteArray bytes;
    // Adds up the exact block size so that the appends need no reallocation. With a StoredItem of
    // 72 bytes, a page with one item of 5 characters takes 4 + 72 + 10 = 86.
    qsizetype size = sizeof(qint32);
    for (const ReportItem& item : page.items)
        size += sizeof(StoredItem) + item.text.size() * sizeof(QChar);
    bytes.reserve(size);
    const qint32 count = qint32(page.items.size());
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const ReportItem& item : page.items) {
        StoredItem stored{};
        stored.rect[0] = item.rectMm.x();
        stored.rect[1] = item.rectMm.y();
        stored.rect[2] = item.rectMm.width();
        stored.rect[3] = item.rectMm.height();
        stored.pointSize = item.font.pointSize;
        stored.penWidthMm = item.penWidthMm;
        stored.name = stringIndex(item.name);
        stored.family = stringIndex(item.font.family);
        stored.data = -1;
        if (!item.data.isNull()) {
            // Matches by buffer address and length, not by content: items sharing one buffer get
            // one entry, while equal bytes in another buffer are kept again.
            for (qsizetype i = 0; i < m_data.size() && stored.data < 0; ++i)
                if (m_data[i].constData() == item.data.constData() && m_data[i].size() == item.data.size())
                    stored.data = qint32(i);
            if (stored.data < 0) {
                m_data.append(item.data);
                stored.data = qint32(m_data.size() - 1);
            }
        }
        stored.pdfPage = qint32(item.pdfPage);
        stored.textLength = item.text.isNull() ? -1 : qint32(item.text.size());  // a null text stays null
        stored.kind = quint8(item.kind);
        stored.align = quint8(item.align);
        stored.flags = (item.font.bold ? Bold : 0) | (item.font.italic ? Italic : 0)
                       | (item.font.underline ? Underline : 0) | (item.filled ? Filled : 0);
        bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
        bytes.append(reinterpret_cast<const char*>(item.text.constData()), item.text.size() * sizeof(QChar));
    }
    // The seek is needed because page() moves the file position. The offset and m_end change only
    // after a complete write, so a failed page is not counted.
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
    const auto unreadable = [&] {
        return UserError(QStringLiteral("No se puede leer la página %1 del reporte %2.").arg(index + 1).arg(m_frame.name));
    };
    const qint64 start = m_offsets[index];
    // A page ends where the next one starts. With offsets 0 and 86 and m_end at 200, page 0 reads
    // 86 bytes and page 1 reads 114.
    const qint64 end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_end;
    // Pushes out what addPage may have left in the write buffer before reading.
    m_file.flush();
    if (!m_file.seek(start))
        throw unreadable();
    const QByteArray bytes = m_file.read(end - start);
    const char* at = bytes.constData();
    const char* const last = at + bytes.size();
    auto take = [&](void* to, qsizetype size) {
        // A short read or a wrong length ends here instead of running past the block.
        if (last - at < size)
            throw unreadable();
        // Copied, not cast: text of varying length lies between the fixed parts, so a StoredItem
        // may start at an unaligned address.
        std::memcpy(to, at, size_t(size));
        at += size;
    };
    auto stringAt = [&](qint32 i) {
        if (i < 0 || i >= m_strings.size())
            throw unreadable();
        return m_strings[i];
    };
    qint32 count = 0;
    take(&count, sizeof count);
    if (count < 0)
        throw unreadable();
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        StoredItem stored;
        take(&stored, sizeof stored);
        ReportItem item;
        item.kind = ReportItemKind(stored.kind);
        item.align = ReportAlign(stored.align);
        item.name = stringAt(stored.name);
        item.rectMm = QRectF(stored.rect[0], stored.rect[1], stored.rect[2], stored.rect[3]);
        item.font.family = stringAt(stored.family);
        item.font.pointSize = stored.pointSize;
        item.font.bold = stored.flags & Bold;
        item.font.italic = stored.flags & Italic;
        item.font.underline = stored.flags & Underline;
        item.filled = stored.flags & Filled;
        item.penWidthMm = stored.penWidthMm;
        // A length of -1 takes neither branch and leaves the text null, as it was when stored.
        if (stored.textLength > 0) {
            item.text.resize(stored.textLength);
            take(item.text.data(), stored.textLength * qsizetype(sizeof(QChar)));
        } else if (stored.textLength == 0) {
            item.text = QLatin1String("");
        }
        if (stored.data >= 0 && stored.data < m_data.size())
            item.data = m_data[stored.data];
        item.pdfPage = stored.pdfPage;
        page.items.append(std::move(item));
    }
    // Bytes left over mean that the count and text lengths do not add up to the block.
    if (at != last)
        throw unreadable();
    return page;
}

void ReportPageStore::sendTo(ReportPageSink& sink) const
{
    sink.begin(m_frame);
    // Each page is read just before it is handed over; if a read throws, the sink gets no finish.
    for (int i = 0; i < pageCount(); ++i)
        sink.addPage(page(i));
    sink.finish();
}

}  // namespace quorbit
