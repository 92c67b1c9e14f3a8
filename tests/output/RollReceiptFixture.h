/*
 * Seeds a database with one cash invoice and its lines, payments and e-CF state, and gives the
 * roll receipt tests the helpers to load it and read the laid-out result. A test usually calls
 * load(), may change the returned invoice in memory, and passes it with ctx() to the shared
 * receipt; textOf() then reads a printed field by its name. The receipt and its layout live as
 * long as the test, so what one render is told still holds for the next.
 */
#pragma once

#include "output/RollReceipt.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {

// The query part is percent-encoded: the security code Xy7+q1 appears as Xy7%2Bq1. Number, date
// and total repeat those of the seeded invoice.
inline const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000004&RncComprador=&ENCF=E320000000007"
    "&FechaEmision=15-01-2024&MontoTotal=1180.00&FechaFirma=15-01-2024%2010%3A20%3A30&CodigoSeguridad=Xy7%2Bq1");

// The sample company: a cash invoice FC 7 of customer 2 at location 01 (which issues
// e-CF) with two lines, two payment forms (and one reversed), and its e-CF state row.
class RollReceiptFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class comes first, since db() is used by the statements below.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJ1";
        prompt.watch(db());
        insert("usuarios", {{"usr_codigo", "CAJ1"}, {"usr_nombre", "MARIA CAJERA"}});
        // The totals agree with the rows below: lines of 500.00 and 600.00 make 1100.00, less
        // 100.00 and plus 180.00 gives 1180.00, and 1500.00 received leaves 320.00 to return.
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                            {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"caj_codigo", "01"},
                            {"fac_fecha", QDateTime(QDate(2024, 1, 15), QTime(0, 0))}, {"ncf_codigo", "E32"},
                            {"fac_ncf", "E320000000007"}, {"fac_bruto", "1100.00"}, {"fac_descuento", "100.00"},
                            {"fac_impuesto", "180.00"}, {"fac_neto", "1180.00"}, {"fac_monto_recibido", "1500.00"},
                            {"fac_monto_devuelto", "320.00"}, {"fac_estado", "A"}, {"fac_ind_impresa", "N"},
                            {"token", "0123456789abcdefTOKEN7"}});
        line(1, "0001", "2", "250.00", "500.00");
        line(2, "0002", "1.5", "400.00", "600.00");
        // The two forms in state P add up to the 1500.00 received; the one in state R must not
        // reach the receipt.
        payment(1, "EF", "1000.00", "P");
        payment(2, "TC", "500.00", "P");
        payment(3, "CK", "999.00", "R");
        // The blanks around the address and the signing date are deliberate: the tests expect both
        // printed without them.
        insert("Ecf_Estados", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                               {"url_imagen_qr", kStampUrl + "  "}, {"codigo_seguridad", "Xy7+q1"},
                               {"fecha_firma", " 15-01-2024 10:20:30 "}, {"estatus_proceso", "Aceptado"}});
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void line(int item, const QString& article, const QString& quantity, const QString& price, const QString& net)
    {
        insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                    {"fac_codigo", 7}, {"dfa_item", item}, {"art_codigo", article},
                                    {"tpi_codigo", "01"}, {"dfa_cantidad", quantity}, {"dfa_precio", price.toDouble()},
                                    {"dfa_neto", net}});
    }
    void payment(int item, const QString& method, const QString& amount, const QString& state)
    {
        insert("facturas_formas_pago", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                        {"fac_codigo", 7}, {"fpa_item", item}, {"fpa_codigo", method},
                                        {"fpa_monto", amount}, {"fpa_estado", state}});
    }
    QString printedFlag()
    {
        // Read straight from the table, so that a test sees what is stored and not what a loaded
        // invoice remembers.
        return db().scalar("SELECT fac_ind_impresa FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                           {"01", "FC", 7})
            .toString();
    }
    RollReceiptInvoice load(bool issuesEcf = true)
    {
        // The print time is overwritten with a fixed one, so the printed hour is 14:05:09 whenever
        // the test runs.
        RollReceiptInvoice inv = LoadRollReceiptInvoice(ctx(), "FC", 7, issuesEcf);
        inv.printedAt = QDateTime(QDate(2024, 1, 15), QTime(14, 5, 9));
        return inv;
    }
    QString textOf(const ReportDocument& doc, const QString& name)
    {
        // A memo's lines, wrapped at blanks, read as the one text they came from.
        const ReportItem* item = doc.find(name);
        // An item that was not printed gives "<absent>", which keeps it apart from one printed
        // with an empty text.
        return item ? QString(item->text).replace('\n', ' ') : QStringLiteral("<absent>");
    }
    SessionContext ctx() { return {db(), s, prompt}; }
    // Every line of every text of the first page within its rectangle, as the layout
    // measures it.
    void expectTextsFitTheirColumns(const ReportDocument& doc)
    {
        const ReportTextMeasure& measure = receipt.layout().textMeasure();
        for (const ReportItem& item : doc.pages[0].items) {
            if (item.kind != ReportItemKind::Text)
                continue;
            // Wrapped text holds its breaks as newlines, so the width that counts is that of each
            // line and not of the whole string.
            for (const QString& line : item.text.split('\n'))
                EXPECT_LE(measure.widthMm(line, item.font), item.rectMm.width() + 0.01)
                    << item.name.toStdString() << ": " << line.toStdString();
        }
    }

    Session s;
    // GoogleTest builds a new fixture for each test, so layout changes made here never carry over
    // to another test.
    RollReceipt receipt;
};

}  // namespace quorbit::test
