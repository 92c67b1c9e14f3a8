#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace quorbit {

// What a rendered report holds: pages of items placed in millimetres from the paper's
// top-left corner. Renderers draw it; tests read it ("this text at this place")
// without painting anything.

// A font as a layout names it; turned into a QFont (the program's own font for that
// family, ReportQFont) only where it is drawn or measured, so that a layout renders
// under a bare QCoreApplication.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont&) const = default;
};

enum class ReportAlign { Left, Center, Right };

enum class ReportItemKind { Text, Line, Rectangle, Image, QrCode, BarCode128, PdfPage };

struct ReportItem {
    ReportItemKind kind = ReportItemKind::Text;
    QString name;          // the component's name in its layout
    QRectF rectMm;         // on the page, from the paper's top-left corner
    // Text: the lines as wrapped by the layout, joined by '\n' (drawn as they are).
    // QrCode, BarCode128: the encoded text. Image: the picture file.
    QString text;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    double penWidthMm = 0.2;  // lines and rectangle borders
    bool filled = false;      // rectangles: filled black
    // PdfPage: a whole PDF document (shared between the items of its pages) and the
    // page of it drawn, scaled to fill the rectangle.
    QByteArray data;
    int pdfPage = 0;
};

struct ReportPage {
    QList<ReportItem> items;
};

struct ReportMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct ReportDocument {
    QString name;             // the layout's name; a document's print names it after itself (PrintedDocumentNames.h)
    QSizeF pageSizeMm;        // every page; a continuous page is as long as its content
    ReportMargins marginsMm;
    bool continuous = false;  // a roll: one page cut after its content
    QList<ReportPage> pages;

    // The first item of that name on the page; null when there is none (also when
    // the component was hidden).
    const ReportItem* find(const QString& name, int page = 0) const;
    // Every item of that name, on every page, in page order.
    QList<const ReportItem*> findAll(const QString& name) const;
    // The texts of a page's text items, top to bottom, then left to right.
    QStringList texts(int page = 0) const;
};

}  // namespace quorbit
