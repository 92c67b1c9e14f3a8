#include "output/ReportPageStore.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

ReportItem Item(ReportItemKind kind, const QString& name, const QString& text, QRectF rect)
{
    ReportItem item;
    item.kind = kind;
    item.name = name;
    item.text = text;
    item.rectMm = rect;
    return item;
}

// Pages with an item of every kind, font and flag, texts with accents, line breaks
// and none at all, and one PDF document shared by two items of two pages.
QList<ReportPage> SamplePages()
{
    const QByteArray pdf("%PDF-1.4 a document of its own");
    ReportPage first;
    first.items << Item(ReportItemKind::Text, "lblTitulo", QStringLiteral("Relación de Conduces"), {45, 11, 113.2, 4.95});
    first.items.last().font = ReportFont{QStringLiteral("Arial"), 11, true, false, true};
    first.items << Item(ReportItemKind::Text, "dbNombre", QStringLiteral("FERRETERÍA EL MARTILLO\nY ASOCIADOS"), {66, 40, 58, 8});
    first.items.last().align = ReportAlign::Right;
    first.items.last().font = ReportFont{QStringLiteral("Courier New"), 7.5, false, true, false};
    first.items << Item(ReportItemKind::Text, "dbNombre", QString(), {66, 48, 58, 4});
    first.items.last().align = ReportAlign::Center;
    first.items << Item(ReportItemKind::Text, "dbNombre", QLatin1String(""), {66, 52, 58, 4});
    first.items << Item(ReportItemKind::Line, "lnTitulos", {}, {0, 32.5, 203.2, 0.5});
    first.items.last().penWidthMm = 0.35;
    first.items << Item(ReportItemKind::Rectangle, "shCaja", {}, {0, 1, 203, 4});
    first.items.last().filled = true;
    first.items << Item(ReportItemKind::QrCode, "qrSello", "https://ecf.dgii.gov.do/?RncEmisor=1&e=2", {150, 200, 30, 30});
    first.items << Item(ReportItemKind::BarCode128, "bcFactura", "FT-000123", {10, 200, 60, 10});
    first.items << Item(ReportItemKind::Image, "imgLogo", "/tmp/logo.png", {0, 0, 40, 20});
    first.items << Item(ReportItemKind::PdfPage, "pdfAnexo", {}, {0, 0, 215.9, 279.4});
    first.items.last().data = pdf;
    first.items.last().pdfPage = 2;
    ReportPage second;
    second.items << Item(ReportItemKind::PdfPage, "pdfAnexo", {}, {0, 0, 215.9, 279.4});
    second.items.last().data = first.items.last().data;
    second.items.last().pdfPage = 3;
    second.items << Item(ReportItemKind::Text, "lblTitulo", QString(3000, QChar(u'ñ')), {0, 0, 1, 1});
    return {first, ReportPage(), second};
}

void ExpectSameItems(const ReportPage& actual, const ReportPage& expected)
{
    ASSERT_EQ(actual.items.size(), expected.items.size());
    for (qsizetype i = 0; i < expected.items.size(); ++i) {
        const ReportItem& a = actual.items[i];
        const ReportItem& e = expected.items[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.rectMm, e.rectMm);
        EXPECT_EQ(a.text, e.text);
        EXPECT_EQ(a.text.isNull(), e.text.isNull());
        EXPECT_EQ(a.font, e.font);
        EXPECT_EQ(a.align, e.align);
        EXPECT_EQ(a.penWidthMm, e.penWidthMm);
        EXPECT_EQ(a.filled, e.filled);
        EXPECT_EQ(a.data, e.data);
        EXPECT_EQ(a.pdfPage, e.pdfPage);
    }
}

// Each page reads back as it was added, in any order and again; outside the pages
// a page is empty; a store begun anew holds only its new pages.
TEST(ReportPageStoreTest, GivesBackEachPageAsItWasAdded)
{
    const QList<ReportPage> pages = SamplePages();
    ReportDocument frame;
    frame.name = QStringLiteral("repConduces");
    frame.pageSizeMm = QSizeF(215.9, 279.4);
    ReportPageStore store;
    store.begin(frame);
    for (const ReportPage& p : pages)
        store.addPage(p);
    ASSERT_EQ(store.pageCount(), pages.size());
    EXPECT_EQ(store.frame().name, frame.name);
    for (int p : {2, 0, 1, 0, 2}) {
        SCOPED_TRACE(p);
        ExpectSameItems(store.page(p), pages[p]);
    }
    EXPECT_EQ(store.page(0).items[9].data.constData(), store.page(2).items[0].data.constData());
    EXPECT_TRUE(store.page(-1).items.isEmpty());
    EXPECT_TRUE(store.page(3).items.isEmpty());

    // Begun again with the pages the other way round: the names and families are
    // those of the new pages, none of the old pages is left.
    store.begin(frame);
    store.addPage(pages[2]);
    store.addPage(pages[0]);
    ASSERT_EQ(store.pageCount(), 2);
    ExpectSameItems(store.page(0), pages[2]);
    ExpectSameItems(store.page(1), pages[0]);
}

}  // namespace
}  // namespace quorbit::test
