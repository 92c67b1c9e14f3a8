#pragma once

#include "preinvoices/DeliveryNoteGeneration.h"
#include "session/SessionRoutinesFixture.h"

namespace quorbit::test {

// A company that delivers its invoices with notes of the type CO (affects stock,
// last number 0); CI is a note type that does not affect stock (last number 0).
// Invoice FT-100 (on credit, customer C1, seller V1, dated 1 Dec 2026) has four lines
// in warehouse 01, all still to deliver:
//   item 1  A1  10 units   controls stock
//   item 2  A2   3 units   controls stock
//   item 3  N1   2 units   no stock control
//   item 4  A1   5 units   the same article again
// Warehouse 01 holds 100 of A1, A2 and N1. Stock control is on; user ANA, inventory
// type 01. Vehicle M1 and driver CH1.
class DeliveryNoteTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentUser = "ANA";
        session.CurrentInventoryType = "01";
        session.DeliveryNoteDocumentType = "CO";

        const QStringList td{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_afecta_cxc",
                             "tdo_afecta_existencia", "tdo_estado"};
        insert("tipos_documentos", td, {"01", "FT", "FACTURA", "FT", "S", "S", "A"});
        insert("tipos_documentos", td, {"01", "FC", "FACTURA CONTADO", "FT", "N", "S", "A"});
        insert("tipos_documentos", td, {"01", "CO", "CONDUCE", "CO", "N", "S", "A"});
        insert("tipos_documentos", td, {"01", "CI", "CONDUCE SIN INVENTARIO", "CO", "N", "N", "A"});
        const QStringList counter{"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"};
        insert("secuencia_documentos_loc", counter, {"01", "001", "CO", 0});
        insert("secuencia_documentos_loc", counter, {"01", "001", "CI", 0});
        insert("parametros_fac",
               {"cia_codigo", "par_tdo_codigo_conduces", "par_conduce_informativo", "par_controlar_existencia_pos"},
               {"01", "CO", "N", "S"});
        const QStringList art{"cia_codigo",   "tpi_codigo",      "art_codigo",
                              "art_descripcion", "art_referencia", "unm_codigo",
                              "art_controla_existencia", "art_control_serie_despacho"};
        insert("articulos", art, {"01", "01", "A1", "ARTICULO UNO", "R-A1", "UND", "S", "N"});
        insert("articulos", art, {"01", "01", "A2", "ARTICULO DOS", "R-A2", "CJ", "S", "N"});
        insert("articulos", art, {"01", "01", "N1", "SERVICIO", "", "UND", "N", "N"});
        insert("articulos", art, {"01", "01", "S1", "NEVERA", "", "UND", "S", "S"});
        for (const char* code : {"A1", "A2", "N1", "S1"})
            insert("articulos_almacen", {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia"},
                   {"01", "01", "01", code, 100});
        insert("medios_transporte", {"cia_codigo", "mtr_codigo", "mtr_descripcion", "mtr_capacidad"},
               {"01", "M1", "CAMION", 5});
        insert("choferes", {"cia_codigo", "cho_codigo", "cho_nombres"}, {"01", "CH1", "JUAN"});

        addInvoice("FT", 100, "A");
        addLine("FT", 100, 1, "A1", 10);
        addLine("FT", 100, 2, "A2", 3);
        addLine("FT", 100, 3, "N1", 2);
        addLine("FT", 100, 4, "A1", 5);
    }

    void addInvoice(const QString& type, qint64 number, const QString& state)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "ven_codigo",
                "fac_estado"},
               {"01", "001", type, number, QDate(2026, 12, 1), "C1", "V1", state});
    }

    void addLine(const QString& type, qint64 number, int item, const QString& article, double quantity,
                 double toDeliver = 0, const QString& warehouse = "01")
    {
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "art_codigo",
                "tpi_codigo", "unm_codigo", "dfa_cantidad", "dfa_pendientes", "dfa_entregar", "dfa_entregadas"},
               {"01", "001", type, number, item, warehouse, article, "01", "UND", quantity, quantity, toDeliver, 0});
    }

    // The note as the window holds it after listing FT-100, nothing marked yet.
    DeliveryNoteRequest request()
    {
        DeliveryNoteRequest r;
        r.invoiceType = "FT";
        r.invoiceNumber = 100;
        const PendingDeliverySearch found = SearchPendingDeliveryLines(ctx(), "FT", 100, 100, QString());
        r.invoiceDate = found.fac_fecha;
        r.ven_codigo = found.ven_codigo;
        r.clt_codigo = found.clt_codigo;
        r.mtr_codigo = "M1";
        r.cho_codigo = "CH1";
        r.address = "CALLE 1";
        r.comment = "ENTREGA";
        r.lines = found.lines;
        return r;
    }

    // The request with these grid rows marked, each with its quantity.
    DeliveryNoteRequest marking(const QList<QPair<int, double>>& rows)
    {
        DeliveryNoteRequest r = request();
        for (const auto& [row, quantity] : rows) {
            r.lines[row].marked = true;
            r.lines[row].quantity = quantity;
        }
        return r;
    }

    std::optional<qint64> generate(const DeliveryNoteRequest& r, bool informative = false)
    {
        return GenerateDeliveryNote(ctx(), r, DeliveryNoteOptions{informative, kNow});
    }

    Row invoiceLine(int item)
    {
        return *db().row("SELECT * FROM facturas_detalle WHERE tdo_codigo = ? AND fac_codigo = ? AND dfa_item = ?",
                         {"FT", 100, item});
    }

    QList<Row> noteRows(qint64 number)
    {
        return db().rows("SELECT * FROM conduces WHERE tdo_codigo = ? AND con_numero = ? ORDER BY con_item",
                         {session.DeliveryNoteDocumentType, number});
    }

    double stock(const QString& article)
    {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE art_codigo = ?", {article}).toDouble();
    }

    int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    int counter(const QString& type)
    {
        return db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {type}).toInt();
    }

    inline static const QDateTime kNow{QDate(2026, 12, 16), QTime(9, 30, 15)};
};

}  // namespace quorbit::test
