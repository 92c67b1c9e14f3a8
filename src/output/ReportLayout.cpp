/*
 * Turns bands of components and a stream of rows into pages of items placed in millimetres. Every
 * way of rendering ends in renderTo, which reads one row ahead to see where groups end, breaks
 * pages and hands them to a sink. Each band goes through layOut, which formats and wraps its
 * texts, renders its sub-reports by calling render again and pushes components down below those
 * that grew. Widths and line heights come from the layout's measure, which the constructor picks
 * according to whether a QGuiApplication is running.
 */
#include "output/ReportLayout.h"

#include "output/ReportFonts.h"
#include "output/ReportPageSink.h"
#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace quorbit {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

// Widths of a sans-serif font (Helvetica's advance widths, in ems) by kind of
// character: close enough to lay out a receipt the same way on every machine.
double estimatedEm(QChar c)
{
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(':')
        || c == QLatin1Char(';') || c == QLatin1Char('i') || c == QLatin1Char('l') || c == QLatin1Char('|')
        || c == QLatin1Char('\'') || c == QLatin1Char('!'))
        return 0.278;
    if (c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('/'))
        return 0.333;
    if (c.isDigit())
        return 0.556;
    if (c.isUpper())
        return c == QLatin1Char('M') || c == QLatin1Char('W') ? 0.833 : 0.667;
    if (c == QLatin1Char('m') || c == QLatin1Char('w'))
        return 0.833;
    return 0.556;
}

class EstimatedMeasure : public ReportTextMeasure {
public:
    double widthMm(const QString& text, const ReportFont& font) const override
    {
        double ems = 0;
        for (QChar c : text)
            ems += estimatedEm(c);
        // For example "10" at 10 points is 1.112 em, so 1.112 x 10 x 0.3528 = 3.92 mm; bold is
        // taken as 6 percent wider.
        return ems * font.pointSize * kMmPerPoint * (font.bold ? 1.06 : 1.0);
    }
    double lineHeightMm(const ReportFont& font) const override { return font.pointSize * 1.15 * kMmPerPoint; }
};

// Measures on an image of 1200 dots per inch: the font's metrics in millimetres.
class FontMeasure : public ReportTextMeasure {
public:
    // Nothing is painted on the one-pixel image: it only lends its resolution to the metrics, so
    // both densities must be set before the first font is measured.
    FontMeasure() : m_device(1, 1, QImage::Format_ARGB32)
    {
        m_device.setDotsPerMeterX(qRound(kDpi / 0.0254));
        m_device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    }
    double widthMm(const QString& text, const ReportFont& font) const override
    {
        Metrics& m = metrics(font);
        if (const auto known = m.widths.constFind(text); known != m.widths.cend())
            return *known;
        if (m.widths.size() >= kKeptWidths)
            m.widths.clear();
        const double width = m.metrics.horizontalAdvance(text) * 25.4 / kDpi;
        m.widths.insert(text, width);
        return width;
    }
    double lineHeightMm(const ReportFont& font) const override
    {
        return metrics(font).metrics.lineSpacing() * 25.4 / kDpi;
    }

private:
    // A font's metrics, made once, and the widths of the texts measured with it
    // lately: a report of thousands of pages measures every text it wraps, its names
    // and descriptions over and over, and shaping a text costs far more than finding
    // its width again.
    struct Metrics {
        ReportFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };

    // Finds the font by comparing all its fields, or makes its entry. The reference stays good
    // when other fonts are added, because a deque does not move its elements when it grows at the
    // end.
    Metrics& metrics(const ReportFont& font) const
    {
        for (Metrics& known : m_metrics)
            if (known.font == font)
                return known;
        m_metrics.push_back(Metrics{font, QFontMetricsF(ReportQFont(font), &m_device), {}});
        return m_metrics.back();
    }

    static constexpr double kDpi = 1200;
    static constexpr qsizetype kKeptWidths = 20000;  // per font; forgotten all at once when full
    QImage m_device;
    // Mutable because measuring is const to the callers while the cache fills; one measure must
    // therefore not be used by two threads at once.
    mutable std::deque<Metrics> m_metrics;
};

// A number format has at least one "0" and nothing but "#", "0", "," and ".": "#,##0.00" is one,
// "###" and "dd/MM/yyyy" are not.
bool isNumericFormat(const QString& format)
{
    return !format.isEmpty() && format.contains(QLatin1Char('0'))
           && std::all_of(format.begin(), format.end(), [](QChar c) {
                  return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',')
                         || c == QLatin1Char('.');
              });
}

// The date of "yyyy-MM-dd…" (how SQLite keeps dates) read digit by digit; invalid
// when the text is not of that form. QDate::fromString gives the same, at many
// times the cost, and a report reads a date or two on every row.
QDate isoDateOf(const QString& text)
{
    // Only the first ten characters count, so "2024-03-15 10:20" reads as 15 March 2024. A month
    // 13 passes the digit test but makes an invalid QDate, which callers must check.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        digits[n++] = c - u'0';
    }
    return QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                 digits[6] * 10 + digits[7]);
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    if (const QDate iso = isoDateOf(text); iso.isValid())
        return iso;
    // Reached by texts that are not a valid ISO date; "15/03/2024 08:00" is cut to its first ten
    // characters and read as day, month, year.
    QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
}

// A text item, with its lines.
struct Placed {
    ReportItem item;
    // Top and bottom as designed, before any growth: which component stands below which is decided
    // on these, not on the stretched rectangle.
    double originalTop = 0;
    double originalBottom = 0;
    // Millimetres gained over the designed height, by which the components below are pushed down;
    // 0 when nothing grew.
    double grow = 0;
    bool extentOnly = false;  // takes room (a sub-report) but draws nothing itself
    // The index of the sub-report's entry in the same vector, or -1 for a component of the band
    // itself. An index survives the vector's reallocation, where a pointer would not.
    int movesWith = -1;       // an item of a sub-report: shifts as the sub-report does
};

}  // namespace

std::shared_ptr<ReportTextMeasure> EstimatedTextMeasure() { return std::make_shared<EstimatedMeasure>(); }

std::shared_ptr<ReportTextMeasure> DefaultTextMeasure()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::make_shared<FontMeasure>();
    return EstimatedTextMeasure();
}

// Splits at line feeds, then fills each line with as many words as fit. Splitting at single blanks
// keeps runs of blanks as empty words, so they survive inside a line. An empty text still gives
// one empty line, and layOut counts on there being at least one.
QStringList WrapText(const QString& text, double widthMm, const ReportFont& font, const ReportTextMeasure& measure)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Most texts fit their column: measured whole, they need no word measured
        // (a part of a text is never wider than the whole).
        if (measure.widthMm(paragraph, font) <= widthMm) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            QString word = words[i];
            const QString candidate = i == 0 ? word : line + QLatin1Char(' ') + word;
            if (measure.widthMm(candidate, font) <= widthMm || (i == 0 && word.isEmpty())) {
                line = candidate;
                continue;
            }
            if (i > 0)
                lines.append(line);
            // A word wider than the line is cut where it overflows.
            while (word.size() > 1 && measure.widthMm(word, font) > widthMm) {
                // Each piece takes at least one character, even in a column narrower than that, so
                // the loop ends. With room for three, "ABCDEFG" gives "ABC" and "DEF", and "G"
                // stays open for the next word to join.
                int fit = 1;
                while (fit < word.size() && measure.widthMm(word.left(fit + 1), font) <= widthMm)
                    ++fit;
                lines.append(word.left(fit));
                word = word.mid(fit);
            }
            line = word;
        }
        lines.append(line);
    }
    return lines;
}

namespace {

// "dd/MM/yyyy" for the years of four digits, written directly: QDate::toString
// goes through the locale's formatting for every date of a listing.
QString dayMonthYear(const QDate& d)
{
    // Years outside four digits go to Qt, since the buffer below has room for exactly ten
    // characters; an invalid date comes back as an empty text.
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    char16_t text[10];
    auto two = [&](int at, int value) {
        text[at] = char16_t(u'0' + value / 10);
        text[at + 1] = char16_t(u'0' + value % 10);
    };
    two(0, d.day());
    text[2] = u'/';
    two(3, d.month());
    text[5] = u'/';
    // The year is written as two pairs: 2024 gives 20 and 24.
    two(6, d.year() / 100);
    two(8, d.year() % 100);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString formatDate(const QDate& d, const QString& format)
{
    return format == QLatin1String("dd/MM/yyyy") ? dayMonthYear(d) : d.toString(format);
}

}  // namespace

QString FormatReportValue(const QVariant& value, const QString& format)
{
    // A missing value prints as zero under a number format and as nothing under any other. The
    // call to itself passes the integer 0, which is not null, so it goes only one level deep.
    if (!value.isValid() || value.isNull())
        return isNumericFormat(format) ? FormatReportValue(0, format) : QString();
    if (isNumericFormat(format)) {
        const int point = format.indexOf(QLatin1Char('.'));
        // The digits after the point set the decimals: "#,##0.00" has 8 characters and its point
        // at index 5, so 8 - 5 - 1 = 2.
        const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
        const Money amount = Money::fromVariant(value);
        return format.contains(QLatin1Char(',')) ? amount.toText(decimals) : amount.toPlainText(decimals);
    }
    const bool isDate = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
    // A text is read as a date when the format contains "yy", because SQLite hands dates over as
    // text. One that cannot be read prints as it stands, and a format that is neither numeric nor
    // a date's is ignored for other values.
    if (!format.isEmpty() && (isDate || format.contains(QLatin1String("yy")))) {
        const QDate d = dateOf(value);
        return d.isValid() ? formatDate(d, format) : value.toString();
    }
    if (isDate)
        return dayMonthYear(dateOf(value));
    return value.toString();
}

QString ReportComponent::textFor(const QVariantMap& record) const
{
    // The field name is lowered before the lookup, so the records must have lower-case keys. Other
    // kinds give their caption, with "{page}" still in it for renderTo to replace.
    if (kind == ComponentKind::DataField)
        return FormatReportValue(record.value(field.toLower()), format);
    return caption;
}

ReportBand::ReportBand(BandKind kind, QString name, double heightMm)
    : heightMm(heightMm), m_kind(kind), m_name(std::move(name))
{
}

ReportComponent& ReportBand::add(ReportComponent component)
{
    m_components.push_back(std::move(component));
    return m_components.back();
}

ReportComponent* ReportBand::find(const QString& name)
{
    for (ReportComponent& c : m_components)
        if (c.name == name)
            return &c;
    return nullptr;
}

// For callers that cannot go on without the component: it throws where find returns null.
ReportComponent& ReportBand::component(const QString& name)
{
    if (ReportComponent* c = find(name))
        return *c;
    throw std::out_of_range("no component " + name.toStdString() + " in band " + m_name.toStdString());
}

ReportPageSetup ReportPageSetup::letter()
{
    return {QSizeF(215.9, 279.4), {6.35, 6.35, 6.35, 6.35}, false};
}

// The 914.4 is only nominal: a continuous page is not broken at it, and renderTo replaces it with
// the length of the content. The margins are left, top, right and bottom.
ReportPageSetup ReportPageSetup::roll80()
{
    return {QSizeF(80.01, 914.4), {6.35, 6.35, 0, 6.35}, true};
}

ReportLayout::ReportLayout(QString name, ReportPageSetup page)
    : page(page), m_name(std::move(name)), m_measure(DefaultTextMeasure())
{
}

ReportBand& ReportLayout::addBand(BandKind kind, const QString& name, double heightMm)
{
    // Each band is allocated on its own, so the reference returned stays valid while more bands
    // are added.
    m_bands.push_back(std::make_unique<ReportBand>(kind, name, heightMm));
    return *m_bands.back();
}

ReportBand& ReportLayout::band(const QString& name)
{
    for (auto& b : m_bands)
        if (b->name() == name)
            return *b;
    throw std::out_of_range("no band " + name.toStdString() + " in layout " + m_name.toStdString());
}

ReportComponent* ReportLayout::find(const QString& name)
{
    for (auto& b : m_bands)
        if (ReportComponent* c = b->find(name))
            return c;
    return nullptr;
}

ReportComponent& ReportLayout::component(const QString& name)
{
    if (ReportComponent* c = find(name))
        return *c;
    throw std::out_of_range("no component " + name.toStdString() + " in layout " + m_name.toStdString());
}

// Keeps the order in which the bands were added. That is the order bands of one kind print in, and
// for group headers it is the nesting, outermost first.
std::vector<ReportBand*> ReportLayout::bandsOf(BandKind kind)
{
    std::vector<ReportBand*> found;
    for (auto& b : m_bands)
        if (b->kind() == kind)
            found.push_back(b.get());
    return found;
}

namespace {

// Lays one band out at (left, top): its items and its height. Components below a
// stretching one move down by as much as it grew.
struct BandLayout {
    QList<ReportItem> items;
    double height = 0;
};

// Works in two passes. The first makes an entry for each visible component, in the band's own
// coordinates, and notes how much it grew; the second works out the shifts and moves everything to
// its place on the page. Items keep the order of the components, so later ones are drawn over
// earlier ones. A hidden component takes no room and pushes nothing.
BandLayout layOut(const ReportBand& band, const QVariantMap& record, double left, double top,
                  const ReportTextMeasure& measure)
{
    std::vector<Placed> placed;
    placed.reserve(band.components().size());
    for (const ReportComponent& c : band.components()) {
        if (!c.visible)
            continue;
        Placed p;
        p.originalTop = c.rectMm.top();
        p.originalBottom = c.rectMm.bottom();
        ReportItem& item = p.item;
        item.name = c.name;
        item.rectMm = c.rectMm;
        item.font = c.font;
        item.align = c.align;
        item.penWidthMm = c.penWidthMm;
        item.filled = c.filled;
        switch (c.kind) {
        case ComponentKind::Label:
        case ComponentKind::DataField:
        case ComponentKind::SystemVariable: {
            item.kind = ReportItemKind::Text;
            item.text = c.textFor(record);
            qsizetype lineCount = 1;
            if (c.wordWrap) {
                const QStringList lines = WrapText(item.text, c.rectMm.width(), c.font, measure);
                lineCount = lines.size();
                item.text = lineCount == 1 ? lines.first() : lines.join(QLatin1Char('\n'));
            } else {
                // Without wrapping, the line feeds already in the text still make lines, and a
                // stretching component needs room for them.
                lineCount += item.text.count(QLatin1Char('\n'));
            }
            if (c.stretch) {
                // Stretching only enlarges: three lines of 3.25 mm need 9.75 mm, so a box of 4 mm
                // grows by 5.75, while one of 12 mm stays as it is.
                const double needed = lineCount * measure.lineHeightMm(c.font);
                if (needed > item.rectMm.height()) {
                    p.grow = needed - item.rectMm.height();
                    item.rectMm.setHeight(needed);
                }
            }
            break;
        }
        case ComponentKind::Line:
            item.kind = ReportItemKind::Line;
            break;
        case ComponentKind::Rectangle:
            item.kind = ReportItemKind::Rectangle;
            break;
        case ComponentKind::QrCode:
            item.kind = ReportItemKind::QrCode;
            item.text = c.caption;
            break;
        case ComponentKind::BarCode128:
            item.kind = ReportItemKind::BarCode128;
            item.text = c.field.isEmpty() ? c.caption : record.value(c.field.toLower()).toString().trimmed();
            break;
        case ComponentKind::SubReport: {
            // Its bands print as one continuous page as wide as the component; its
            // items move with it, and what stands below it moves by its growth.
            if (!c.subReport)
                continue;
            ReportLayout& sub = *c.subReport;
            // The sub-layout's own page setup is overwritten at each rendering. Zero margins place
            // its items from (0, 0), ready to be moved to the component's corner, and make the
            // resulting page height that of its content alone.
            sub.page.sizeMm = QSizeF(c.rectMm.width(), 0);
            sub.page.marginsMm = ReportMargins();
            sub.page.continuous = true;
            const ReportDocument inner = sub.render(c.subReportRows);
            const double height = inner.pageSizeMm.height();
            p.grow = std::max(0.0, height - c.rectMm.height());
            p.extentOnly = true;
            // The sub-report's own entry goes in before its items, so that they can refer to it by
            // index.
            const size_t extent = placed.size();
            placed.push_back(p);
            for (ReportItem innerItem : inner.pages.value(0).items) {
                innerItem.rectMm.translate(c.rectMm.topLeft());
                Placed part;
                part.item = innerItem;
                part.originalTop = c.rectMm.top();
                part.originalBottom = c.rectMm.top();
                part.movesWith = int(extent);
                placed.push_back(part);
            }
            continue;
        }
        case ComponentKind::Image: {
            item.kind = ReportItemKind::Image;
            item.text = c.caption;
            if (c.naturalSize) {
                QImageReader reader(c.caption);
                const QImage probe = reader.read();
                // The size comes from the pixels and the picture's stored density: 300 pixels at
                // 11811 per metre are 25.4 mm. A picture that cannot be read, or that has no
                // density, keeps the rectangle of the layout.
                if (!probe.isNull() && probe.dotsPerMeterX() > 0 && probe.dotsPerMeterY() > 0) {
                    const QSizeF size(probe.width() * 1000.0 / probe.dotsPerMeterX(),
                                      probe.height() * 1000.0 / probe.dotsPerMeterY());
                    const double oldHeight = item.rectMm.height();
                    item.rectMm.setSize(size);
                    if (c.stretch && size.height() > oldHeight)
                        p.grow = size.height() - oldHeight;
                }
            }
            break;
        }
        }
        placed.push_back(std::move(p));
    }
    // Shift each component by the growth of the stretching components above it.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // By top edge, because a component's shift builds on the finished shifts of those above it.
    // The vector itself keeps its order, which is the drawing order and what movesWith refers to.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return placed[a].originalTop < placed[b].originalTop; });
    std::vector<double> shift(placed.size(), 0);
    for (size_t oi = 0; oi < order.size(); ++oi) {
        const size_t i = order[oi];
        if (placed[i].movesWith >= 0)
            continue;
        for (size_t oj = 0; oj < oi; ++oj) {
            const size_t j = order[oj];
            // The largest push counts, not the sum, so two texts side by side growing 5 and 3 move
            // what is below by 5. Stacked ones add up through their own shift: if A grows 5 and B
            // under it 3, B moves 5 and C under both moves 8. The 0.001 forgives rounding where
            // edges touch.
            if (placed[j].movesWith < 0 && placed[j].grow > 0 && j != i
                && placed[j].originalBottom <= placed[i].originalTop + 0.001)
                shift[i] = std::max(shift[i], shift[j] + placed[j].grow);
        }
    }
    // Must follow the loop above, when the shift of each sub-report is final; its items then move
    // exactly as far.
    for (size_t i = 0; i < placed.size(); ++i)
        if (placed[i].movesWith >= 0)
            shift[i] = shift[size_t(placed[i].movesWith)];
    BandLayout result;
    result.height = band.heightMm;
    for (size_t i = 0; i < placed.size(); ++i) {
        ReportItem item = placed[i].item;
        item.rectMm.translate(left, top + shift[i]);
        // A sub-report's entry still has its designed height here, unlike a text, whose rectangle
        // was enlarged when it grew. The full height counts towards the band's, though the entry
        // itself is not handed out.
        if (placed[i].extentOnly)
            item.rectMm.setHeight(item.rectMm.height() + placed[i].grow);
        if (band.growHeight)
            result.height = std::max(result.height, item.rectMm.bottom() - top);
        if (!placed[i].extentOnly)
            result.items.append(item);
    }
    return result;
}

}  // namespace

ReportDocument ReportLayout::render(const QList<QVariantMap>& rows)
{
    qsizetype index = 0;
    return renderFrom([&](QVariantMap& row) {
        if (index >= rows.size())
            return false;
        row = rows.at(index++);
        return true;
    });
}

ReportDocument ReportLayout::renderFrom(const RowSource& next)
{
    ReportDocumentCollector collector;
    renderTo(next, collector);
    return std::move(collector.document);
}

// The sink gets begin once, then each page in order, then finish, whether pages are streamed or
// held. Title bands print on the first page only, above the page headers. A band's beforePrint
// runs before its visibility is tested and its components are laid out, so the handler can still
// change both.
void ReportLayout::renderTo(const RowSource& next, ReportPageSink& sink)
{
    ReportDocument doc;
    doc.name = m_name;
    doc.pageSizeMm = page.sizeMm;
    doc.marginsMm = page.marginsMm;
    doc.continuous = page.continuous;

    // The components whose "{page}" and "{pages}" are replaced on each page. A page
    // goes to the sink as soon as it is finished, unless the count of pages is
    // printed or the page is continuous (its length known at the end): then the
    // pages are held until the last one.
    QStringList pageVariables;
    bool countsPages = false;
    for (auto& b : m_bands)
        for (const ReportComponent& c : b->components())
            if (c.kind == ComponentKind::SystemVariable) {
                pageVariables.append(c.name);
                countsPages = countsPages || c.caption.contains(QLatin1String("{pages}"));
            }
    const bool holdPages = countsPages || page.continuous;
    if (!holdPages)
        sink.begin(doc);
    ReportPage openPage;
    auto numberPage = [&](ReportPage& p, int number, const QString& pages) {
        if (pageVariables.isEmpty())
            return;
        // Items are matched by name, since a placed item no longer tells which kind of component
        // it came from.
        for (ReportItem& item : p.items)
            if (pageVariables.contains(item.name)) {
                item.text.replace(QLatin1String("{page}"), QString::number(number));
                if (!pages.isEmpty())
                    item.text.replace(QLatin1String("{pages}"), pages);
            }
    };

    const std::vector<ReportBand*> titles = bandsOf(BandKind::Title);
    const std::vector<ReportBand*> pageHeaders = bandsOf(BandKind::PageHeader);
    const std::vector<ReportBand*> pageFooters = bandsOf(BandKind::PageFooter);
    const std::vector<ReportBand*> groupHeaders = bandsOf(BandKind::GroupHeader);
    const std::vector<ReportBand*> details = bandsOf(BandKind::Detail);
    const std::vector<ReportBand*> summaries = bandsOf(BandKind::Summary);
    // Group footers pair with the group headers that break on the same column, the
    // innermost group's footer printing first.
    std::vector<ReportBand*> groupFooters = bandsOf(BandKind::GroupFooter);

    // The row printing and the one read after it; before the data (and with no
    // rows) the record is empty.
    QVariantMap printing;
    QVariantMap following;
    bool haveFollowing = next(following);
    const bool noRows = !haveFollowing;
    const double left = page.marginsMm.left;
    double y = 0;
    int pageNumber = 0;
    // True once a band of the body has printed on this page; titles and page headers do not count.
    // It stops a band taller than the page from leaving an empty page before it.
    bool pageHasBody = false;
    // The first page's titles and headers print before the loop, so they see the first row while
    // it is still in following. Without rows they get the empty record and row -1.
    const QVariantMap* current = noRows ? &printing : &following;
    int currentRow = noRows ? -1 : 0;

    auto footerHeight = [&] {
        double h = 0;
        for (ReportBand* b : pageFooters)
            if (b->visible)
                h += b->heightMm;
        return h;
    };
    auto runEvent = [&](ReportBand& band) {
        if (band.beforePrint) {
            BandContext context{pageNumber, currentRow, current};
            band.beforePrint(band, context);
        }
    };
    auto placeAt = [&](ReportBand& band, double top) {
        BandLayout laid = layOut(band, *current, left, top, *m_measure);
        openPage.items.append(laid.items);
        return laid.height;
    };
    auto endPage = [&] {
        // On paper the footers stand on the bottom margin: with 279.4 mm, a margin of 6.35 and
        // footers of 10, they begin at 263.05. On a roll they follow the content, and y then moves
        // past them so that the page's length includes them.
        double bottom = page.continuous ? y : page.sizeMm.height() - page.marginsMm.bottom - footerHeight();
        for (ReportBand* b : pageFooters) {
            runEvent(*b);
            if (b->visible)
                bottom += placeAt(*b, bottom);
        }
        if (page.continuous)
            y = bottom;
        if (holdPages) {
            doc.pages.append(std::move(openPage));
        } else {
            numberPage(openPage, pageNumber, QString());
            sink.addPage(std::move(openPage));
        }
        // The page was moved away in either branch, so a new one is needed before anything more is
        // placed.
        openPage = ReportPage();
    };
    auto startPage = [&] {
        // Raised before any event runs, so the handlers of this page's titles and headers already
        // see its number.
        ++pageNumber;
        y = page.marginsMm.top;
        pageHasBody = false;
        if (pageNumber == 1)
            for (ReportBand* b : titles) {
                runEvent(*b);
                if (b->visible)
                    y += placeAt(*b, y);
            }
        for (ReportBand* b : pageHeaders) {
            runEvent(*b);
            if (b->visible)
                y += placeAt(*b, y);
        }
    };
    auto print = [&](ReportBand& band) {
        runEvent(band);
        if (!band.visible)
            return;
        // Laid out first to learn its height. If it does not fit, it is laid out again after the
        // break, because its items carry positions on the page; its event is not run a second
        // time.
        BandLayout laid = layOut(band, *current, left, y, *m_measure);
        const double limit = page.sizeMm.height() - page.marginsMm.bottom - footerHeight();
        if (!page.continuous && pageHasBody && y + laid.height > limit + 0.001) {
            endPage();
            startPage();
            laid = layOut(band, *current, left, y, *m_measure);
        }
        openPage.items.append(laid.items);
        y += laid.height;
        pageHasBody = true;
    };

    startPage();
    auto breakValue = [&](const ReportBand* b, const QVariantMap& row) {
        // A group without a break field compares equal on every row, so its header prints only at
        // the start and its footer only at the end.
        return b->breakField.isEmpty() ? QVariant() : row.value(b->breakField.toLower());
    };
    auto footerOf = [&](const ReportBand* header) -> ReportBand* {
        for (ReportBand* f : groupFooters)
            if (f->breakField.compare(header->breakField, Qt::CaseInsensitive) == 0)
                return f;
        return nullptr;
    };
    auto closeGroups = [&](size_t fromLevel) {
        // Counts down from the innermost group without taking an unsigned level below zero: with
        // three groups and fromLevel 1 it closes level 2, then level 1.
        for (size_t level = groupHeaders.size(); level-- > fromLevel;)
            if (ReportBand* f = footerOf(groupHeaders[level]))
                print(*f);
    };
    for (int row = 0; haveFollowing; ++row) {
        // The outermost level whose value changed; the number of groups means none did. Every
        // level inside it is closed and opened again too, even if its own value is the same: a new
        // customer starts a new date group although the date did not change.
        size_t changed = groupHeaders.size();
        if (row == 0)
            changed = 0;
        else
            for (size_t level = 0; level < groupHeaders.size(); ++level)
                if (breakValue(groupHeaders[level], following) != breakValue(groupHeaders[level], printing)) {
                    changed = level;
                    break;
                }
        if (row > 0 && changed < groupHeaders.size())
            closeGroups(changed);  // with the previous row as record
        // Takes the new row without copying it, after the footers have used the old one. The
        // source is then handed the previous row's map to fill, so it must replace the whole of
        // it.
        printing.swap(following);
        current = &printing;
        currentRow = row;
        for (size_t level = changed; level < groupHeaders.size(); ++level)
            print(*groupHeaders[level]);
        for (ReportBand* d : details)
            print(*d);
        haveFollowing = next(following);
    }
    // Without rows the group headers still print once, and their footers after them, all with an
    // empty record.
    if (noRows)
        for (ReportBand* h : groupHeaders)
            print(*h);
    // From here current is still the last row, so the last footers, the summaries and the final
    // page footers print with it.
    closeGroups(0);
    for (ReportBand* s : summaries)
        print(*s);
    endPage();

    if (!holdPages) {
        sink.finish();
        return;
    }
    // Content ending at 120 mm with a bottom margin of 6.35 gives a page of 126.35. This has to
    // come before begin, which passes the size to the sink.
    if (page.continuous)
        doc.pageSizeMm.setHeight(y + page.marginsMm.bottom);
    // The count of pages is known only now.
    const QString pages = QString::number(doc.pages.size());
    for (int p = 0; p < doc.pages.size(); ++p)
        numberPage(doc.pages[p], p + 1, pages);
    // The pages are taken out first, so begin gets the description of the document alone and each
    // page reaches the sink once, through addPage.
    QList<ReportPage> held = std::move(doc.pages);
    doc.pages = {};
    sink.begin(doc);
    for (ReportPage& p : held)
        sink.addPage(std::move(p));
    sink.finish();
}

}  // namespace quorbit
