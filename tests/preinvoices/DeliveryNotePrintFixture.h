/*
 * Fills a test database with the delivery notes of two invoices and gives the print tests helpers
 * to change and read their state. SetUp writes the master rows and then the note lines through
 * addLine, so a test starts with unprinted notes and no requests added here. Tests then search,
 * put notes into the printed or requested state with markPrinted and requestReprint, and read the
 * result back with printedMark and auditRows. The state lives in the database and the inherited
 * session, and the helpers that mark notes or add requests work on location 001.
 */
#pragma once

#include "preinvoices/DeliveryNoteSearch.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>

namespace quorbit::test {

// Company "01", location "001" and its delivery notes (type CD):
// - CD 1 and CD 2: the two notes of credit invoice FT 1001 of 15/03/2026, customer C1;
//   CD 1 from warehouse 01 (A1 x 2, A2 x 1), CD 2 from warehouse 02 (A2 x 3);
// - CD 3: the note of cash invoice FC 1002 of 02/04/2026, customer O'NEIL, with the
//   invoice's walk-in customer row;
// - at location 002, a note of an invoice FT 1001 of that location, never in a search
//   at 001.
class DeliveryNotePrintTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use its database and
        // session.
        SessionRoutinesTest::SetUp();
        prompt.watch(db());
        // requestReprint stores this user as the one who asked, so a test that changes the user
        // must do so before adding its requests.
        session.CurrentUser = "ANA";
        // An UPDATE that matches no row does nothing, so company "01" and its first location must
        // already exist after the base set-up.
        db().execute("UPDATE companias SET cia_slogan = ? WHERE cia_codigo = ?", {"Todo para su hogar", "01"});
        db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ?, loc_fax = ? WHERE cia_codigo = ?",
                     {"Av. Duarte 12, Santiago", "809-555-0100", "809-555-0199", "01"});
        // Inserted after the update above, which filters by company alone; in the other order
        // location 002 would get the same address, telephone and fax.
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
        // The description is also what the reprint frame is expected to show for a CD note.
        insert("tipos_documentos",
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_ind_encabezados", "tdo_formato_impresion",
                "tdo_vista_previa", "tdo_msg_pie_pagina"},
               {"01", "CD", "CONDUCE DE ENTREGA", "S", "P", "N", "Revise su mercancía"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_afecta_cxc"},
               {"01", "FT", "FACTURA A CREDITO", "S"});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_afecta_cxc"},
               {"01", "FC", "FACTURA AL CONTADO", "N"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "PRINCIPAL"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "02", "PATIO"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia"},
               {"01", "01", "A1", "Nevera 14 pies", "NV-14"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia"},
               {"01", "01", "A2", "Estufa de 4 hornillas", "ES-4"});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "Juan Pérez"});
        insert("clientes",
               {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_direccion", "clt_telefono"},
               {"01", "C1", "Peña", "Núñez", "Calle Ñ 5, Los Jardines", "809-555-0101"});
        // The apostrophe in this customer code would end a quoted SQL literal, so a statement that
        // takes the code has to bind or escape it. CD 3 carries it.
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"},
               {"01", "O'NEIL", "CLIENTE", "CONTADO"});
        // Tied to the invoice, not to a customer code: FC 1002 has its buyer's name here, while
        // the master row of O'NEIL just says CLIENTE CONTADO.
        insert("facturas_clientes_contado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres", "clt_direccion", "clt_telefono"},
               {"01", "001", "FC", 1002, "María Gómez", "Calle 3 #7, Villa Olga", "829-555-0303"});
        // The amounts are passed as text, which keeps 250.50 clear of binary rounding on its way
        // in. Both belong to FT 1001 and have their own due dates.
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_completivo_inicial",
                "fac_vence_completivo", "fac_inicial_no_pagado", "fac_vence_inicial_npag"},
               {"01", "001", "FT", 1001, "1500.00", QDate(2026, 4, 15), "250.50", QDate(2026, 3, 30)});

        const QDate ft(2026, 3, 15);
        // A note is the set of rows that share a number: these two calls make items 1 and 2 of CD
        // 1, the next one the single item of CD 2.
        addLine("001", 1, 1, "FT", 1001, ft, "C1", "01", "A1", 2);
        addLine("001", 1, 2, "FT", 1001, ft, "C1", "01", "A2", 1);
        addLine("001", 2, 1, "FT", 1001, ft, "C1", "02", "A2", 3);
        addLine("001", 3, 1, "FC", 1002, QDate(2026, 4, 2), "O'NEIL", "01", "A1", 1);
        // Same note number, invoice and customer as CD 1 at 001, so the location is what tells the
        // two notes apart.
        addLine("002", 1, 1, "FT", 1001, ft, "C1", "01", "A1", 5);
    }

    // Adds one line of a note. The table has no separate header row, so invoice, customer and
    // delivery data repeat on each line and must agree between the lines of a note.
    void addLine(const QString& location, qint64 note, int item, const QString& invoiceType, qint64 invoice,
                 QDate invoiceDate, const QString& customer, const QString& warehouse, const QString& article,
                 double quantity)
    {
        // The invoice date also serves as the note's date, and the line starts unprinted with "N".
        insert("conduces",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "con_numero", "con_item", "con_fecha", "tdo_codigo_factura",
                "fac_numero", "fac_fecha", "clt_codigo", "alm_codigo", "tpi_codigo", "art_codigo", "unm_codigo",
                "con_cantidad", "con_comentario", "ven_codigo", "con_ind_impreso", "con_entregado_a", "hora_add"},
               {"01", location, "CD", note, item, invoiceDate, invoiceType, invoice, invoiceDate, customer, warehouse,
                "01", article, "UND", quantity, "Entregar en la tarde", "V1", "N", "Pedro Almonte", QTime(10, 30)});
    }

    QList<DeliveryNoteLine> search(const DeliveryNoteCriteria& criteria)
    {
        return SearchDeliveryNotes(ctx(), criteria);
    }
    // The criteria are positional: invoice type and number come first, the note number is third.
    // Blank fields leave the search open, so this finds the lines of CD 1 and CD 2.
    QList<DeliveryNoteLine> notesOfInvoice() { return search({"FT", "1001", "", "", "", "", ""}); }

    void markPrinted(qint64 note)
    {
        // Marks the note's lines directly, without a check, a request or a log row; the CD 1 of
        // location 002 stays as it is.
        db().execute("UPDATE conduces SET con_ind_impreso = 'S' WHERE loc_codigo = ? AND con_numero = ?",
                     {"001", note});
    }

    // The printed mark of each line of a note at 001: "S" when every line has it,
    // "N" when none, "mixed" otherwise.
    QString printedMark(qint64 note)
    {
        const int marked = value("SELECT COUNT(*) FROM conduces WHERE loc_codigo = ? AND con_numero = ? AND "
                                 "con_ind_impreso = 'S'",
                                 {"001", note})
                               .toInt();
        const int lines =
            value("SELECT COUNT(*) FROM conduces WHERE loc_codigo = ? AND con_numero = ?", {"001", note}).toInt();
        // Zero is tested first, so a note without lines gives "N" although 0 equals 0. For CD 1, 2
        // of 2 marked lines give "S" and 1 of 2 gives "mixed".
        return marked == 0 ? "N" : marked == lines ? "S" : "mixed";
    }

    // A request of the current user to print the note again, authorised or not.
    void requestReprint(qint64 note, bool authorised)
    {
        // The last "N" leaves the request unused; printing with it turns that indicator to "S".
        insert("autorizacion_reimpresion",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "numero_transaccion", "solicitado_por",
                "indicador_autorizada", "indicador_impresa"},
               {"01", "001", "CD", note, session.CurrentUser, authorised ? "S" : "N", "N"});
    }

    int auditRows(const QString& process, qint64 note)
    {
        // Counts by process, type and number without the location, so rows logged for a CD 1 of
        // location 002 would count as well.
        return value("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ?",
                     {process, "CD", note})
            .toInt();
    }
};

}  // namespace quorbit::test
