#pragma once

#include "output/ReportDocument.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace quorbit {

// Our own report layouts: bands that hold named components placed in millimetres,
// rendered into a ReportDocument (pages of placed items) that the renderers draw.
//
// A layout object lives as long as its owner (a screen, a printing routine) and keeps
// every caption and visibility set on it between renders: the band events that the
// owner sets therefore set every component they own on every run.

enum class ComponentKind {
    Label,           // caption
    DataField,       // the band's record, column `field`, shown in `format`
    Line,            // a horizontal rule along the top of its rectangle (vertical when narrower than high)
    Rectangle,
    Image,           // the picture file named by `caption`
    QrCode,          // encodes `caption`
    BarCode128,      // a Code 128 bar code of the record's column `field` (of `caption` without one)
    SystemVariable,  // caption with "{page}" and "{pages}" replaced once the pages are known
    SubReport,       // `subReport` over `subReportRows`, printed in place; stretches to its content
};

class ReportLayout;
class ReportPageSink;

struct ReportComponent {
    QString name;
    ComponentKind kind = ComponentKind::Label;
    QRectF rectMm;        // from the left margin and from the band's top
    QString caption;
    QString field;        // DataField: column of the record, any case
    QString format;       // DataField: "#,0.00", "###,##0", "dd/MM/yyyy"; empty: as it reads
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    bool wordWrap = false;     // breaks the text into lines as wide as the rectangle
    bool stretch = false;      // the height grows with the lines (a memo) or to the picture's height
    bool naturalSize = false;  // Image: the picture's own size at its resolution
    bool visible = true;
    double penWidthMm = 0.2;
    bool filled = false;
    std::shared_ptr<ReportLayout> subReport;
    QList<QVariantMap> subReportRows;

    // The text this component shows for a record (Label, DataField, SystemVariable).
    QString textFor(const QVariantMap& record) const;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class ReportBand;

// What a band event knows when its band is about to print.
struct BandContext {
    int pageNumber = 1;           // from 1
    int row = -1;                 // the detail row (or the group's first row); -1 before the data
    const QVariantMap* record = nullptr;  // the band's record; never null during an event
};

class ReportBand {
public:
    ReportBand(BandKind kind, QString name, double heightMm);

    BandKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    double heightMm = 0;
    bool growHeight = false;  // grows with stretching components, never shrinks
    bool visible = true;
    // Group bands: a new group starts where this column's value changes; empty: one
    // group over every row.
    QString breakField;
    // Runs before the band is laid out, each time it prints (every page for page
    // bands, every row for the detail). It runs once per printing: a band that then
    // does not fit moves to the next page with what the event set for the page before.
    std::function<void(ReportBand&, const BandContext&)> beforePrint;

    ReportComponent& add(ReportComponent component);
    // The component of that name; std::out_of_range naming it when there is none.
    ReportComponent& component(const QString& name);
    ReportComponent* find(const QString& name);
    const std::vector<ReportComponent>& components() const { return m_components; }

private:
    BandKind m_kind;
    QString m_name;
    std::vector<ReportComponent> m_components;
};

struct ReportPageSetup {
    QSizeF sizeMm;
    ReportMargins marginsMm;
    bool continuous = false;  // one page as long as its content (a roll)

    static ReportPageSetup letter();   // 215.9 x 279.4 mm, margins 6.35 mm
    static ReportPageSetup roll80();   // 80.01 mm wide, continuous, margins 6.35 mm but none at the right
    double printableWidthMm() const { return sizeMm.width() - marginsMm.left - marginsMm.right; }
};

// How wide a text prints and how far apart its lines are, in millimetres.
class ReportTextMeasure {
public:
    virtual ~ReportTextMeasure() = default;
    virtual double widthMm(const QString& text, const ReportFont& font) const = 0;
    virtual double lineHeightMm(const ReportFont& font) const = 0;
};

// The metrics of the font the text is drawn with (ReportQFont) while a
// QGuiApplication runs; otherwise (a bare QCoreApplication, where no font can be
// loaded) a fixed estimate of a sans-serif font, so that layouts render the same on
// every machine.
std::shared_ptr<ReportTextMeasure> DefaultTextMeasure();
std::shared_ptr<ReportTextMeasure> EstimatedTextMeasure();

// The text broken into lines no wider than widthMm: at blanks where it can, inside a
// word longer than the width. Line breaks of the text are kept.
QStringList WrapText(const QString& text, double widthMm, const ReportFont& font, const ReportTextMeasure& measure);

// A value in a display format: numeric formats ("#,0.00", "###,###,##0.00",
// "###,##0") give its decimals with ',' between thousands when the format has one;
// date formats ("dd/MM/yyyy") the date; an empty format the value's text (a date as
// dd/MM/yyyy).
QString FormatReportValue(const QVariant& value, const QString& format);

class ReportLayout {
public:
    ReportLayout(QString name, ReportPageSetup page);

    const QString& name() const { return m_name; }
    ReportPageSetup page;

    ReportBand& addBand(BandKind kind, const QString& name, double heightMm);
    ReportBand& band(const QString& name);  // std::out_of_range when missing
    // A component of any band.
    ReportComponent& component(const QString& name);  // std::out_of_range when missing
    ReportComponent* find(const QString& name);

    void setTextMeasure(std::shared_ptr<ReportTextMeasure> measure) { m_measure = std::move(measure); }
    const ReportTextMeasure& textMeasure() const { return *m_measure; }

    // Runs the layout over the rows (one detail band per row) and returns its pages.
    // Order: title (first page), page header, group headers, detail, group footers,
    // summary, page footer at the bottom of every page. A band that does not fit on
    // the rest of a page starts a new one; a continuous page never breaks. Errors of
    // band events propagate.
    ReportDocument render(const QList<QVariantMap>& rows);
    // The same over rows read one at a time: `next` fills the row it is given and
    // returns false after the last one. Only the row printing and the one after it
    // are held, so a report over a month of rows needs no list of them.
    using RowSource = std::function<bool(QVariantMap& row)>;
    ReportDocument renderFrom(const RowSource& next);
    // The same, each page handed to the sink as soon as it is finished (after its
    // page footer), so that no more than one page is held. A layout that prints the
    // count of pages ("{pages}") or a continuous page holds its pages until the last
    // row and hands them over then. The pages are the same as renderFrom's.
    void renderTo(const RowSource& next, ReportPageSink& sink);

private:
    std::vector<ReportBand*> bandsOf(BandKind kind);

    QString m_name;
    std::vector<std::unique_ptr<ReportBand>> m_bands;
    std::shared_ptr<ReportTextMeasure> m_measure;
};

}  // namespace quorbit
