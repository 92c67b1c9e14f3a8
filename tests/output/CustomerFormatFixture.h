/*
 * Builds the data and the helpers that the customer format tests share. SetUp lets the base class
 * prepare the database first, then sets the session, completes the sample customers and adds two
 * invoices. A test changes rows if it needs to, calls load() to read an invoice, renders it with
 * one of the two format members and reads printed items back through textOf(). The format members
 * keep captions and visibility from one render to the next within a test; gtest builds a new
 * fixture object for each test.
 */
#pragma once

#include "output/CustomerFormatLayouts.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {

// SetUp stores this value with blanks around it, while the tests expect it exactly as written
// here.
inline const QString kLetterStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000004&ENCF=E310000000007&CodigoSeguridad=Xy7q1A");

// The sample company with two invoices of letter customers: FC 7 of customer 4, whose
// master row has every item the customer block prints (RNC and cédula, telephone,
// fax, e-mail, contact, province and sector), and FC 8 of customer 3, whose row has
// none of them. FC 7 has an e-CF state row.
class CustomerFormatFixture : public DatabaseTest {
protected:
    // The session user OTRO differs from VEND1, who created the invoices, so a test can tell the
    // creator's name from that of the user printing.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "OTRO";
        prompt.watch(db());
        insert("usuarios", {{"usr_codigo", "VEND1"}, {"usr_nombre", "PEDRO FACTURADOR"}});
        insert("provincias_pueblos", {{"cia_codigo", "01"}, {"pro_codigo", "SD"}, {"pro_descripcion", "SANTO DOMINGO"}});
        insert("sectores", {{"cia_codigo", "01"}, {"pro_codigo", "SD"}, {"sec_codigo", "NAC"},
                            {"sec_descripcion", "ENSANCHE NACO"}});
        // An UPDATE needs its row to exist, so this relies on customer 4 being in the sample data.
        // The address is not set here: the tests expect the one the sample row already has.
        db().execute("UPDATE clientes SET clt_rnc = ?, clt_cedula = ?, clt_telefono = ?, clt_fax = ?, clt_email = ?, "
                     "clt_contacto = ?, pro_codigo = ?, sec_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"101010101", "00100000001", "809-555-0101", "809-555-0102", "compras@clientea.do",
                      "JUAN CONTACTO", "SD", "NAC", "01", "4"});
        // Clears the address as well, so that nothing but the name is left for customer 3's block.
        db().execute("UPDATE clientes SET clt_rnc = ?, clt_cedula = ?, clt_telefono = ?, clt_fax = ?, clt_email = ?, "
                     "clt_contacto = ?, clt_direccion = ?, pro_codigo = ?, sec_codigo = ? "
                     "WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"", "", "", "", "", "", "", "", "", "01", "3"});
        db().execute("UPDATE localidades SET loc_fax = ?, loc_email = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {"809-000-0009", "local@empresa.do", "01", "01"});
        db().execute("UPDATE companias SET cia_email = ? WHERE cia_codigo = ?", {"info@empresa.do", "01"});
        invoice(7, "4", 2);
        invoice(8, "3", 1);
        // The values carry blanks on purpose, to show that they are trimmed before printing. FC 8
        // gets no such row, which gives the tests an e-CF invoice without a state.
        insert("Ecf_Estados", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                               {"url_imagen_qr", " " + kLetterStampUrl + "  "}, {"codigo_seguridad", " Xy7q1A "},
                               {"fecha_firma", " 15-01-2024 10:20:30 "}, {"estatus_proceso", "Aceptado"}});
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void invoice(int number, const QString& customer, int lines)
    {
        // The totals are fixed and agree with one another (1100.00 - 100.00 = 1000.00, plus 180.00
        // is 1180.00), but are not the sum of the lines. The number ends both the NCF and the
        // token: 7 gives E310000000007 and TOKEN7.
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                            {"clt_codigo", customer}, {"ven_codigo", "01"}, {"cpa_codigo", "30"},
                            {"usr_codigo_add", "VEND1"}, {"fac_fecha", QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
                            {"ncf_codigo", "E31"}, {"fac_ncf", "E31000000000" + QString::number(number)},
                            {"fac_concepto", "VENTA DE EJEMPLO"}, {"mon_codigo", "DOP"}, {"fac_bruto", "1100.00"},
                            {"fac_descuento", "100.00"}, {"fac_subtotal", "1000.00"}, {"fac_impuesto", "180.00"},
                            {"fac_neto", "1180.00"}, {"fac_estado", "A"}, {"fac_ind_impresa", "N"},
                            {"token", "0123456789abcdefTOKEN" + QString::number(number)}});
        for (int item = 1; item <= lines; ++item)
            insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                        {"fac_codigo", number}, {"dfa_item", item}, {"art_codigo", "0001"},
                                        {"tpi_codigo", "01"}, {"dfa_cantidad", "1234.5"}, {"dfa_precio", 2.0},
                                        {"dfa_impuesto", "0.36"}, {"dfa_neto", "2469.00"},
                                        {"dfa_comentario", "LINEA " + QString::number(item)}});
    }
    // Lines `from` to `to` more on FC 7, one unit at 2.00 each.
    void moreLines(int from, int to)
    {
        // Both ends are included, and FC 7 already has items 1 and 2, so callers start at 3. The
        // header totals stay as they were.
        for (int item = from; item <= to; ++item)
            insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                        {"fac_codigo", 7}, {"dfa_item", item}, {"art_codigo", "0001"},
                                        {"tpi_codigo", "01"}, {"dfa_cantidad", "1"}, {"dfa_precio", 2.0},
                                        {"dfa_neto", "2.00"}});
    }
    CustomerFormatInvoice load(qint64 number, bool issuesEcf = true)
    {
        // Reads the database anew on each call, so rows must be changed before it; an invoice
        // loaded earlier does not show the change.
        return LoadCustomerFormatInvoice(ctx(), "FC", number, issuesEcf);
    }
    static QString textOf(const ReportDocument& doc, const QString& name, int page = 0)
    {
        // Line breaks from wrapping become blanks, so expected texts need not know where a caption
        // wraps. A missing item gives "<absent>", which keeps it apart from one printed empty.
        const ReportItem* item = doc.find(name, page);
        return item ? QString(item->text).replace('\n', ' ') : QStringLiteral("<absent>");
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    CustomerFormat0001 format1;
    CustomerFormat0004 format4;
};

}  // namespace quorbit::test
