/*
 * Checks the roll receipt from the database row to the printed position: an invoice is loaded,
 * rendered into a ReportDocument, and its items are looked up by component name and compared by
 * text and by millimetres. Tops grow downwards, so a greater top means further down the roll.
 * Several tests render more than once on the same receipt, because its layout keeps captions,
 * visibility, logo and text measure between renders. The older re-issue layout is a second
 * RollReceipt built with true. The last statement runs the tests on the database engines.
 */
#include "output/RollReceipt.h"

#include "output/QrCode.h"
#include "output/RollReceiptFixture.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace quorbit::test {
namespace {

using RollReceiptTest = RollReceiptFixture;

// Covers what is joined to the invoice from other tables as well as its own columns: names of
// location, seller and cashier, payment descriptions, the customer and the e-CF state.
TEST_P(RollReceiptTest, LoadsTheSavedInvoice)
{
    const RollReceiptInvoice inv = load();

    EXPECT_EQ(inv.locationName, "LOCALIDAD DE EJEMPLO");
    EXPECT_EQ(inv.documentTypeDescription, "FACTURA AL CONTADO (EJEMPLO)");
    EXPECT_EQ(inv.sellerName, "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(inv.cashierName, "MARIA CAJERA");
    EXPECT_EQ(inv.date, QDate(2024, 1, 15));
    EXPECT_EQ(inv.net, Money::parse("1180.00"));
    // The size is asserted and not just expected, as the indexing below would run past a shorter
    // list.
    ASSERT_EQ(inv.lines.size(), 2);
    EXPECT_EQ(inv.lines[1].quantity, Money::parse("1.5"));
    EXPECT_DOUBLE_EQ(inv.lines[1].price, 400);
    EXPECT_TRUE(inv.lines[0].articleText.startsWith("0001  ")) << inv.lines[0].articleText.toStdString();
    ASSERT_EQ(inv.payments.size(), 2) << "the reversed payment is left out";
    EXPECT_EQ(inv.payments[0].description, "EFECTIVO");
    EXPECT_EQ(inv.payments[1].amount, Money::parse("500.00"));
    EXPECT_EQ(inv.customer.name, "CLIENTE DE EJEMPLO");
    EXPECT_EQ(inv.customer.taxId, "00000000001");
    // No walk-in row is seeded, so this part of the invoice stays empty.
    EXPECT_TRUE(inv.walkIn.name.isEmpty());
    EXPECT_TRUE(inv.ncfExpiry.isValid());
    ASSERT_TRUE(inv.ecfState.has_value());
    EXPECT_EQ(inv.ecfState->securityCode, "Xy7+q1");

    // The state row is in the table here too; only the last argument keeps it from being loaded.
    EXPECT_FALSE(LoadRollReceiptInvoice(ctx(), "FC", 7, false).ecfState.has_value())
        << "the state row is read only where the location issues e-CF";
    try {
        // Caught by hand because the message is checked as well as the type. Without the failure
        // on the next line, a load that throws nothing would pass unnoticed.
        LoadRollReceiptInvoice(ctx(), "FC", 8, true);
        ADD_FAILURE() << "loaded a missing invoice";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Transacción no encontrada.!");
    }
}

TEST_P(RollReceiptTest, PrintsHeadingLinesTotalsAndTheStampOnAnEightyMillimetreRoll)
{
    const RollReceiptInvoice inv = load();
    receipt.layout().component("lblNCF2").caption = "NCF: E320000000007";  // set by the print flow
    const ReportDocument doc = receipt.render(ctx(), inv);

    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.continuous);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 80.01);
    // As long as its content: the footer memo is the last thing on the roll.
    const ReportItem* footer = doc.find("tdo_msg_pie_pagina");
    ASSERT_NE(footer, nullptr);
    // 6.35 mm of margin follows the footer, so any content added above it lengthens the page by
    // the same amount.
    EXPECT_NEAR(doc.pageSizeMm.height(), footer->rectMm.bottom() + 6.35, 0.001);
    for (const ReportItem& item : doc.pages[0].items) {
        // The printable column runs from 6.35 to 57.35 mm; the 0.001 absorbs floating point error.
        EXPECT_GE(item.rectMm.left(), 6.35 - 0.001) << item.name.toStdString();
        EXPECT_LE(item.rectMm.right(), 6.35 + 51 + 0.001) << item.name.toStdString();
    }

    // The address is a memo: it wraps within the column.
    const QStringList heading = doc.texts().mid(0, 5).replaceInStrings("\n", " ");
    // The fourth text is empty but still listed: a field without a value is printed as an empty
    // item, not dropped.
    EXPECT_EQ(heading, QStringList({"LOCALIDAD DE EJEMPLO", "CALLE DE EJEMPLO NO. 1, SANTO DOMINGO", "809-000-0000",
                                    "", "FACTURA AL CONTADO (EJEMPLO)"}));
    EXPECT_EQ(doc.find("loc_descripcion")->align, ReportAlign::Center);
    EXPECT_TRUE(doc.find("loc_descripcion")->font.bold);
    // The document number is three items, type, dash and number, which read as one only when
    // joined.
    EXPECT_EQ(textOf(doc, "TDO_CODIGO") + textOf(doc, "lblGuion") + textOf(doc, "Fac_codigo"), "FC-7");
    EXPECT_EQ(textOf(doc, "Fac_fecha"), "15/01/2024");
    EXPECT_EQ(textOf(doc, "HoraImpresion"), "14:05:09");
    EXPECT_EQ(textOf(doc, "lblNCF2"), "NCF: E320000000007");
    // The expected date is taken from the loaded invoice, since the fixture itself does not set
    // the expiry.
    EXPECT_EQ(textOf(doc, "lblvencencf"), "Vence NCF: " + inv.ncfExpiry.toString("dd/MM/yyyy"));
    EXPECT_EQ(textOf(doc, "lblclt_nombre_cliente"), "CLIENTE DE EJEMPLO");
    EXPECT_EQ(textOf(doc, "lblrncpv"), "00000000001");
    EXPECT_EQ(textOf(doc, "lblcajeroPvta"), "MARIA CAJERA");
    EXPECT_EQ(textOf(doc, "ven_nombre"), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(textOf(doc, "CAJ_CODIGO"), "01");
    EXPECT_EQ(textOf(doc, "lblLinea1"), QString(47, '-'));

    // One entry per line: quantity, price and amount on a row, the article under them.
    const QList<const ReportItem*> quantities = doc.findAll("Dfa_cantidad");
    const QList<const ReportItem*> prices = doc.findAll("DFA_PRECIO");
    const QList<const ReportItem*> amounts = doc.findAll("Dfa_neto");
    const QList<const ReportItem*> articles = doc.findAll("codigo_descripcion");
    ASSERT_EQ(quantities.size(), 2);
    EXPECT_EQ(quantities[1]->text, "1.50");
    EXPECT_EQ(prices[1]->text, "400.00");
    EXPECT_EQ(amounts[1]->text, "600.00");
    // Equal tops put the three figures on one row; the article's greater top puts it below them,
    // and the second line starts below the first one's article.
    EXPECT_EQ(prices[1]->rectMm.top(), quantities[1]->rectMm.top());
    EXPECT_EQ(amounts[1]->align, ReportAlign::Right);
    EXPECT_GT(articles[0]->rectMm.top(), quantities[0]->rectMm.top());
    EXPECT_GT(quantities[1]->rectMm.top(), articles[0]->rectMm.top());
    EXPECT_GT(quantities[0]->rectMm.top(), doc.find("lblLinea2")->rectMm.top());

    EXPECT_EQ(textOf(doc, "FAC_BRUTO"), "1,100.00");
    EXPECT_EQ(textOf(doc, "FAC_DESCUENTO"), "100.00");
    EXPECT_EQ(textOf(doc, "FAC_IMPUESTO"), "180.00");
    EXPECT_EQ(textOf(doc, "Fac_neto"), "1,180.00");
    EXPECT_EQ(textOf(doc, "FAC_MONTO_RECIBIDO"), "1,500.00");
    EXPECT_EQ(textOf(doc, "FAC_MONTO_DEVUELTO"), "320.00");
    EXPECT_EQ(textOf(doc, "lblFac_neto"), "Total:");
    EXPECT_GT(doc.find("Fac_neto")->rectMm.top(), articles[1]->rectMm.top());

    const ReportItem* qr = doc.find("pp2DBarCode2");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->kind, ReportItemKind::QrCode);
    // The stored address ends in two blanks; the code must carry it without them.
    EXPECT_EQ(qr->text, kStampUrl);
    EXPECT_NEAR(qr->rectMm.width(), 37, 0.001);
    // An address too long for a QR code would show up here and not first at the printer.
    EXPECT_FALSE(EncodeQrCode(qr->text).isEmpty());
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridadpvta"), "Xy7+q1");
    // This caption has a blank before the colon; the one for a location without e-CF has none.
    EXPECT_EQ(textOf(doc, "lblfechafirmapvta"), "Fecha de firma digital : 15-01-2024 10:20:30");

    const QList<const ReportItem*> paymentNames = doc.findAll("fpa_descripcion");
    ASSERT_EQ(paymentNames.size(), 2);
    EXPECT_EQ(paymentNames[1]->text, "TARJETA DE CREDITO");
    EXPECT_EQ(doc.findAll("fpa_monto")[0]->text, "1,000.00");
    // With the check below, this fixes the order at the end of the roll: signing date, payment
    // forms, footer.
    EXPECT_GT(paymentNames[0]->rectMm.top(), doc.find("lblfechafirmapvta")->rectMm.top());
    EXPECT_GT(footer->rectMm.top(), paymentNames[1]->rectMm.top());
}

TEST_P(RollReceiptTest, WalkInCustomerPrintsInPlaceOfTheCustomerMaster)
{
    insert("facturas_clientes_contado", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                         {"fac_codigo", 7}, {"clt_nombres", "JUAN DE PASO"},
                                         {"clt_cedula", "40200000001"}, {"clt_direccion", "AVENIDA PRINCIPAL 5"}});
    // The customer master still has its own name and tax id, so these values can only come from
    // the walk-in row.
    const ReportDocument withWalkIn = receipt.render(ctx(), load());
    EXPECT_EQ(textOf(withWalkIn, "lblclt_nombre_cliente"), "JUAN DE PASO");
    EXPECT_EQ(textOf(withWalkIn, "lblrncpv"), "40200000001");
    EXPECT_EQ(textOf(withWalkIn, "lblDireccionPV"), "AVENIDA PRINCIPAL 5");

    // A walk-in row with a blank name: the customer master again, on the same layout.
    db().execute("UPDATE facturas_clientes_contado SET clt_nombres = ? WHERE fac_codigo = ?", {"   ", 7});
    // The row still holds its own tax id and address. The blank name alone sends name, tax id and
    // address back to the customer master, so the two sources are not mixed.
    const ReportDocument blank = receipt.render(ctx(), load());
    EXPECT_EQ(textOf(blank, "lblclt_nombre_cliente"), "CLIENTE DE EJEMPLO");
    EXPECT_EQ(textOf(blank, "lblrncpv"), "00000000001");
    EXPECT_EQ(textOf(blank, "lblDireccionPV"), "CALLE DE EJEMPLO NO. 2");
}

TEST_P(RollReceiptTest, LocationWithoutEcfPrintsThePlaceholderStamp)
{
    // Rendered first on the same receipt and checked last: a later render must leave a document
    // already returned unchanged.
    const ReportDocument ecf = receipt.render(ctx(), load(true));
    const ReportDocument doc = receipt.render(ctx(), load(false));

    EXPECT_EQ(doc.find("pp2DBarCode2")->text, QString::fromLatin1(kPlaceholderStampAddress));
    // Without an e-CF state the security code is the last six characters of the invoice's token,
    // 0123456789abcdefTOKEN7, and the date below is the invoice's own.
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridadpvta"), "TOKEN7");
    EXPECT_EQ(textOf(doc, "lblfechafirmapvta"), "Fecha de firma digital: 15/01/2024");
    EXPECT_EQ(ecf.find("pp2DBarCode2")->text, kStampUrl);
}

TEST_P(RollReceiptTest, PrintFlowSettingsPersistBetweenRuns)
{
    receipt.layout().component("lblrncpv").visible = false;
    receipt.layout().component("ppSubReport2").visible = false;
    // The first result is dropped on purpose. What matters is that the second render still finds
    // both parts hidden, so rendering must not reset the visibility that the print flow has set.
    receipt.render(ctx(), load());
    const ReportDocument second = receipt.render(ctx(), load());
    EXPECT_EQ(second.find("lblrncpv"), nullptr);
    EXPECT_TRUE(second.findAll("fpa_descripcion").isEmpty());
    // Hiding the payment forms takes out that section only; the footer after it still prints.
    EXPECT_NE(second.find("tdo_msg_pie_pagina"), nullptr);
}

TEST_P(RollReceiptTest, LogoPrintsAtItsOwnSizeAboveTheHeading)
{
    QTemporaryDir dir;
    // 25 x 10 mm at 8 dots per millimetre.
    const QString path = WriteTestPicture(dir.filePath("logo.png"), 200, 80, 8);
    ASSERT_FALSE(path.isEmpty());

    // Serves as the base for the comparison below: the logo's space is measured as a shift against
    // this layout.
    const ReportDocument without = receipt.render(ctx(), load());
    EXPECT_EQ(without.find("imagepvta"), nullptr);
    // A missing picture is reported when the logo is set, before anything is rendered.
    EXPECT_THROW(receipt.setLogo(dir.filePath("missing.png")), UserError);

    receipt.setLogo(path);
    const ReportDocument with = receipt.render(ctx(), load());
    const ReportItem* logo = with.find("imagepvta");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->text, path);
    // The size comes from the picture's own resolution: 200 dots at 8 per millimetre are 25 mm,
    // and 80 dots are 10 mm.
    EXPECT_NEAR(logo->rectMm.width(), 25, 0.01);
    EXPECT_NEAR(logo->rectMm.height(), 10, 0.01);
    EXPECT_NEAR(logo->rectMm.left(), 6.35, 0.001);
    // The heading moves down by exactly the logo's height, and the page below grows by the same 10
    // mm.
    EXPECT_NEAR(with.find("loc_descripcion")->rectMm.top(), without.find("loc_descripcion")->rectMm.top() + 10, 0.01);
    EXPECT_NEAR(with.pageSizeMm.height(), without.pageSizeMm.height() + 10, 0.01);

    // An empty path takes the logo off again; otherwise the layout would keep it for the next
    // render.
    receipt.setLogo(QString());
    EXPECT_EQ(receipt.render(ctx(), load()).find("imagepvta"), nullptr);
}

// Rendering writes nothing, also for several copies: the print flow marks the
// invoice printed once the receipt reached the printer, not when it was laid out.
TEST_P(RollReceiptTest, RenderingDoesNotMarkTheInvoicePrinted)
{
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 7});
    for (int copy = 0; copy < 3; ++copy)
        receipt.render(ctx(), load());
    // Neither loading nor rendering may leave a transaction open, as the caller decides when to
    // write.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(printedFlag(), "N");
}

// The re-issue screen's older receipt: a letter-long page of the roll without the logo
// band, "Cliente:" and "Vendedor", the article's description under each line,
// "Valor Pagado:" and "Valor Devuelto:", and no payment forms.
TEST_P(RollReceiptTest, ReissueCopyIsTheOlderLayout)
{
    QTemporaryDir dir;
    const QString path = WriteTestPicture(dir.filePath("logo.png"), 40, 20);
    ASSERT_FALSE(path.isEmpty());

    RollReceipt reissue(true);
    reissue.setLogo(path);  // the older receipt has no logo to show
    const ReportDocument doc = reissue.render(ctx(), load());
    ASSERT_EQ(doc.pages.size(), 1);
    // The height is fixed at 279.4 mm here and does not follow the content as on the continuous
    // roll.
    EXPECT_FALSE(doc.continuous);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 80.01);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.height(), 279.4);
    EXPECT_EQ(doc.find("imagepvta"), nullptr);
    EXPECT_EQ(textOf(doc, "lblCliente"), "Cliente:");
    EXPECT_EQ(textOf(doc, "lblVendedor"), "Vendedor");
    EXPECT_EQ(textOf(doc, "lblFAC_MONTO_RECIBIDO"), "Valor Pagado:");
    EXPECT_EQ(textOf(doc, "lblFAC_MONTO_DEVUELTO"), "Valor Devuelto:");
    EXPECT_EQ(textOf(doc, "FAC_MONTO_RECIBIDO"), "1,500.00");
    EXPECT_TRUE(doc.findAll("fpa_descripcion").isEmpty());
    EXPECT_TRUE(doc.findAll("codigo_descripcion").isEmpty());
    const QList<const ReportItem*> articles = doc.findAll("art_descripcion");
    ASSERT_EQ(articles.size(), 2);
    const RollReceiptInvoice inv = load();
    // Line breaks from wrapping are turned back into blanks before comparing. The next check makes
    // sure that the two texts do not agree merely by both being empty.
    EXPECT_EQ(articles[1]->text.split('\n').join(' '), inv.lines[1].description);
    EXPECT_FALSE(inv.lines[1].description.isEmpty());
    EXPECT_EQ(doc.findAll("Dfa_neto")[1]->text, "600.00");
    // Compared without textOf(), which would turn a line break into a blank and hide that the
    // address had wrapped.
    EXPECT_EQ(doc.find("loc_direccion")->text, "CALLE DE EJEMPLO NO. 1, SANTO DOMINGO") << "one line, not a memo";

    // The standard receipt keeps its own captions beside it.
    const ReportDocument standard = receipt.render(ctx(), load());
    // Rendered after the re-issue copy, so captions shared between the two layouts would show up
    // here.
    EXPECT_EQ(textOf(standard, "lblCliente"), "CLIENTE:");
    EXPECT_EQ(textOf(standard, "lblFAC_MONTO_RECIBIDO"), "Pagado:");
}

// A printer's own font: every character 1.5 mm wide, 48 to the roll's 72 mm.
class FixedPitchMeasure : public ReportTextMeasure {
public:
    // The font is ignored, so the row counts expected below do not depend on font sizes or on the
    // fonts installed.
    double widthMm(const QString& text, const ReportFont&) const override { return text.size() * 1.5; }
    double lineHeightMm(const ReportFont&) const override { return 3.5; }
};

// Where a text item's text is drawn: its widest line, placed in its rectangle by its alignment.
std::pair<double, double> drawnExtent(const ReportItem& item, const ReportTextMeasure& measure)
{
    // The text may be wider than its rectangle, so the rectangle alone cannot show an overlap.
    // Right-aligned text spills to the left, left-aligned text to the right, and centred text to
    // both sides.
    double width = 0;
    for (const QString& line : item.text.split('\n'))
        width = std::max(width, measure.widthMm(line, item.font));
    const QRectF& r = item.rectMm;
    switch (item.align) {
    case ReportAlign::Right:
        return {r.right() - width, r.right()};
    case ReportAlign::Center:
        return {r.center().x() - width / 2, r.center().x() + width / 2};
    case ReportAlign::Left:
        break;
    }
    return {r.left(), r.left() + width};
}

// A line's quantity, price and amount, wider than their 15 and 16 mm columns: each
// prints whole, within the roll's column and clear of its neighbours; a field that
// cannot stand beside the one before it moves to a row of its own, still ending at its
// heading's right edge. The rows are counted with the printer's fixed pitch, where
// "1,456,769.00" is 18 mm wide; the layout's own estimate must keep the same rules.
TEST_P(RollReceiptTest, WideLineFieldsNeverPrintOverTheirNeighbours)
{
    // The figures are set one by one and need not multiply out; in the last case they are chosen
    // for width alone.
    struct Case {
        const char* quantity;
        double price;
        const char* amount;
        QStringList texts;  // quantity, price, amount as printed
        int rows;           // rows the three take at a fixed pitch
    };
    // In the second case the amount takes 18 mm and would start at 57.35 - 18 = 39.35, just where
    // the price ends. Touching is not clear, so it moves down and makes two rows. In the third
    // case the price meets the quantity at 21.35 in the same way, which makes three.
    const Case cases[] = {
        {"2", 246.91, "493.82", {"2.00", "246.91", "493.82"}, 1},
        {"5900", 246.91, "1456769.00", {"5,900.00", "246.91", "1,456,769.00"}, 2},
        {"1", 1234567.89, "1234567.89", {"1.00", "1,234,567.89", "1,234,567.89"}, 3},
        {"1234567.5", 1, "1234567.50", {"1,234,567.50", "1.00", "1,234,567.50"}, 2},
        {"1234567890.5", 12345678901.25, "999999999999.99",
         {"1,234,567,890.50", "12,345,678,901.25", "999,999,999,999.99"}, 3},
    };
    const QStringList names = {"Dfa_cantidad", "DFA_PRECIO", "Dfa_neto"};
    // The right edges of the headings: 21.35, 39.35 and 57.35 mm.
    const QList<double> headingRights = {6.35 + 15, 6.35 + 33, 6.35 + 51};
    for (const bool fixedPitch : {true, false}) {
        receipt.layout().setTextMeasure(fixedPitch ? std::shared_ptr<ReportTextMeasure>(std::make_shared<FixedPitchMeasure>())
                                                   : EstimatedTextMeasure());
        // Fetched after the measure is set, so that the checks use the very widths this layout was
        // made with.
        const ReportTextMeasure& measure = receipt.layout().textMeasure();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.amount) + (fixedPitch ? " at a fixed pitch" : " estimated"));
            // Loaded anew for each case and changed in memory only; the second line keeps its
            // seeded figures and serves to check what follows the first.
            RollReceiptInvoice inv = load();
            inv.lines[0].quantity = Money::parse(c.quantity);
            inv.lines[0].price = c.price;
            inv.lines[0].amount = Money::parse(c.amount);
            const ReportDocument doc = receipt.render(ctx(), inv);

            // value(0) gives a null pointer when a field is absent, which the assertion in the
            // loop turns into a failure instead of a crash.
            QList<const ReportItem*> fields;
            for (const QString& name : names)
                fields.append(doc.findAll(name).value(0));
            QList<double> tops;
            for (int i = 0; i < fields.size(); ++i) {
                ASSERT_NE(fields[i], nullptr);
                // A figure broken over several lines still counts as whole, provided no character
                // is lost.
                EXPECT_EQ(QString(fields[i]->text).remove('\n'), c.texts[i]) << "printed whole";
                const auto [left, right] = drawnExtent(*fields[i], measure);
                EXPECT_GE(left, 6.35 - 0.001) << names[i].toStdString();
                EXPECT_LE(right, 6.35 + 51 + 0.001) << names[i].toStdString();
                // The quantity, first on its row, widens to the right when it must.
                if (i == 0) {
                    // In the fourth case the quantity is 18 mm wide: it starts at 6.35 and ends at
                    // 24.35, past its heading's 21.35. Hence a lower bound here and an exact edge
                    // for the other two.
                    EXPECT_GE(right, headingRights[i] - 0.001);
                } else {
                    EXPECT_NEAR(right, headingRights[i], 0.001) << names[i].toStdString() << " under its heading";
                }
                for (int j = 0; j < i; ++j) {
                    // Two fields share a row when their heights overlap. The tolerance keeps rows
                    // that only touch, one ending where the next begins, from counting as one.
                    const bool sameRow = fields[j]->rectMm.top() < fields[i]->rectMm.bottom() - 0.001
                                         && fields[i]->rectMm.top() < fields[j]->rectMm.bottom() - 0.001;
                    if (sameRow) {
                        EXPECT_GT(left, drawnExtent(*fields[j], measure).second)
                            << names[i].toStdString() << " runs into " << names[j].toStdString();
                    }
                }
                // Each distinct top is one row, which relies on fields of the same row having
                // exactly the same top.
                if (!tops.contains(fields[i]->rectMm.top()))
                    tops.append(fields[i]->rectMm.top());
            }
            if (fixedPitch) {
                // Counted for the fixed pitch only, as the estimated widths may call for a
                // different number of rows.
                EXPECT_EQ(tops.size(), c.rows);
            }
            // The article's text, and the next line, follow the last row.
            const ReportItem* article = doc.findAll("codigo_descripcion").value(0);
            ASSERT_NE(article, nullptr);
            // Compared with all three fields, since the lowest of them depends on the case.
            for (const ReportItem* f : fields)
                EXPECT_GE(article->rectMm.top(), f->rectMm.bottom() - 0.001);
            EXPECT_GE(doc.findAll("Dfa_cantidad").value(1)->rectMm.top(), article->rectMm.bottom() - 0.001);
        }
    }

    // The re-issue screen's older receipt packs its own formats the same way.
    RollReceipt reissue(true);
    reissue.layout().setTextMeasure(std::make_shared<FixedPitchMeasure>());
    RollReceiptInvoice inv = load();
    // Only the amount is widened; at 18 mm it no longer fits beside the price and must drop below
    // it, with the article's description after it.
    inv.lines[0].amount = Money::parse("1456769.00");
    const ReportDocument doc = reissue.render(ctx(), inv);
    const ReportItem* amount = doc.findAll("Dfa_neto").value(0);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text, "1,456,769.00");
    EXPECT_GT(amount->rectMm.top(), doc.findAll("DFA_PRECIO").value(0)->rectMm.top());
    EXPECT_GE(doc.findAll("art_descripcion").value(0)->rectMm.top(), amount->rectMm.bottom() - 0.001);
}

// TEST_P only defines the tests; they run for the parameters supplied here.
QUORBIT_ON_ALL_ENGINES(RollReceiptTest);

}  // namespace
}  // namespace quorbit::test
