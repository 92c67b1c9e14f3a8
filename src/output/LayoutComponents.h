#pragma once

#include "output/ReportLayout.h"

#include <QDateTime>

namespace quorbit::layout {

// Builders of the components the half-letter and letter layouts place: rows 4 mm
// high (taller for fonts above 9 points), Arial 8 by default.

inline ReportComponent label(const QString& name, const QString& caption, double x, double y, double w,
                             ReportAlign align = ReportAlign::Left, bool bold = false, double points = 8)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::Label;
    c.caption = caption;
    c.rectMm = QRectF(x, y, w, points > 9 ? points * 0.45 : 4);
    c.align = align;
    c.font.bold = bold;
    c.font.pointSize = points;
    return c;
}

// Shows `column` of the band's record in `format`.
inline ReportComponent field(const QString& name, const QString& column, double x, double y, double w,
                             const QString& format = {}, ReportAlign align = ReportAlign::Left, bool bold = false,
                             double points = 8)
{
    ReportComponent c = label(name, {}, x, y, w, align, bold, points);
    c.kind = ComponentKind::DataField;
    c.field = column;
    c.format = format;
    return c;
}

// A text that wraps within its width and pushes what stands below it down.
inline ReportComponent memo(ReportComponent c)
{
    c.wordWrap = true;
    c.stretch = true;
    return c;
}

// A column of a list layout, in millimetres from the left margin.
struct Column {
    double x;
    double w;
};

// A bold column heading over `column`.
inline ReportComponent heading(const QString& name, const QString& caption, Column column, double y,
                               ReportAlign align)
{
    return label(name, caption, column.x, y, column.w, align, true);
}

inline ReportComponent rule(const QString& name, double x, double y, double w, double penWidthMm)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::Line;
    c.rectMm = QRectF(x, y, w, 0.5);
    c.penWidthMm = penWidthMm;
    return c;
}

// "Fecha:", "Hora:" and "Pagina:" with their values at the top right of a page header
// `width` wide: labels lblFecha and lblHora (set by setPrintStamp) and the page number.
inline void addPrintStamp(ReportBand& band, double width)
{
    band.add(label(QStringLiteral("lblFechaCap"), QStringLiteral("Fecha:"), width - 42, 0, 12));
    band.add(label(QStringLiteral("lblFecha"), {}, width - 30, 0, 30, ReportAlign::Right));
    band.add(label(QStringLiteral("lblHoraCap"), QStringLiteral("Hora:"), width - 42, 4, 12));
    band.add(label(QStringLiteral("lblHora"), {}, width - 30, 4, 30, ReportAlign::Right));
    band.add(label(QStringLiteral("lblPaginaCap"), QStringLiteral("Pagina:"), width - 42, 8, 12));
    ReportComponent page =
        label(QStringLiteral("ppSystemVariable1"), QStringLiteral("{page}"), width - 30, 8, 30, ReportAlign::Right);
    page.kind = ComponentKind::SystemVariable;
    band.add(page);
}

// The print date (dd/mm/yyyy) and time (hh:mm:ss) of addPrintStamp's labels.
inline void setPrintStamp(ReportBand& band, const QDateTime& printedAt)
{
    band.component(QStringLiteral("lblFecha")).caption = printedAt.toString(QStringLiteral("dd/MM/yyyy"));
    band.component(QStringLiteral("lblHora")).caption = printedAt.toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace quorbit::layout
