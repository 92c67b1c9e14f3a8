#pragma once

#include "platform/Money.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>

namespace quorbit::test {

// Company 01 with locations 001 (PRINCIPAL), 002 (SUCURSAL NORTE) and 003 (SUCURSAL
// SUR); delivery-note types CD (moves stock) and CDX (does not); invoice types FT
// (credit) and FTC (cash); customers C1 "JUAN" "PEREZ", C2 "JUAN CARLOS" "DIAZ" and
// CC "CLIENTE" "CONTADO"; articles A1 (CEMENTO GRIS, stock controlled) and A2
// (VARILLA 3/8, not). Tests add notes and invoices of their own with the helpers.
class DeliveryNoteReportsTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "01";
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL NORTE"});
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "003", "SUCURSAL SUR"});
        const QStringList typeColumns{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_afecta_cxc",
                                      "tdo_afecta_existencia"};
        insert("tipos_documentos", typeColumns, {"01", "CD", "CONDUCES", "CD", "N", "S"});
        insert("tipos_documentos", typeColumns, {"01", "CDX", "CONDUCES INFORMATIVOS", "CD", "N", "N"});
        insert("tipos_documentos", typeColumns, {"01", "FT", "FACTURA CREDITO", "FT", "S", "S"});
        insert("tipos_documentos", typeColumns, {"01", "FTC", "FACTURA CONTADO", "FT", "N", "S"});
        const QStringList customerColumns{"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"};
        insert("clientes", customerColumns, {"01", "C1", "JUAN", "PEREZ"});
        insert("clientes", customerColumns, {"01", "C2", "JUAN CARLOS", "DIAZ"});
        insert("clientes", customerColumns, {"01", "CC", "CLIENTE", "CONTADO"});
        const QStringList articleColumns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion",
                                         "art_controla_existencia"};
        insert("articulos", articleColumns, {"01", "01", "A1", "CEMENTO GRIS", "S"});
        insert("articulos", articleColumns, {"01", "01", "A2", "VARILLA 3/8", "N"});
    }

    struct Note {
        const char* location;
        const char* type;
        int number;
        int item;
        QDate date;
        const char* invoiceType;
        int invoice;
        const char* customer;
        const char* article;
        double quantity;
        const char* serial = "";
    };

    // One delivery-note line as the generation writes it.
    void note(const Note& n)
    {
        insert("conduces",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "con_numero", "con_item", "tdo_codigo_factura", "fac_numero",
                "fac_fecha", "ven_codigo", "clt_codigo", "con_fecha", "alm_codigo", "tpi_codigo", "art_codigo",
                "unm_codigo", "con_cantidad", "con_entregadas", "con_pendientes", "art_serie", "con_estado"},
               {"01", n.location, n.type, n.number, n.item, n.invoiceType, n.invoice, n.date.addDays(-1), "V1",
                n.customer, n.date, "01", "01", n.article, "UND", Money::fromVariant(n.quantity).toVariant(),
                n.quantity, Money().toVariant(), n.serial, "A"});
    }

    // The six lines of the notes most tests read: note CD-1 of location 001 (items 0
    // and 2) and CD-2 (a cash invoice's, walk-in buyer MARIA LOPEZ, serial S-77), CD-3
    // of location 002, CD-4 of location 003, and the informative note CDX-1 of 001.
    void sixNoteLines()
    {
        note({"001", "CD", 1, 0, QDate(2026, 5, 4), "FT", 10, "C1", "A1", 4});
        note({"001", "CD", 1, 2, QDate(2026, 5, 4), "FT", 10, "C1", "A2", 2});
        note({"001", "CD", 2, 0, QDate(2026, 5, 20), "FTC", 11, "CC", "A1", 1, "S-77"});
        note({"002", "CD", 3, 0, QDate(2026, 6, 2), "FT", 12, "C2", "A1", 5});
        note({"003", "CD", 4, 0, QDate(2026, 5, 10), "FT", 13, "C1", "A1", 3});
        note({"001", "CDX", 1, 0, QDate(2026, 5, 4), "FT", 10, "C1", "A2", 1});
        insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres"},
               {"01", "001", "FTC", 11, "MARIA LOPEZ"});
    }

    void invoice(const char* location, const char* type, int number, const QDate& date, const char* customer,
                 const QVariant& state)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "fac_estado"},
               {"01", location, type, number, date, customer, state});
    }

    // An invoice line: quantity invoiced and delivered so far; the rest is pending.
    void line(const char* location, const char* type, int number, int item, const char* warehouse,
              const char* article, double quantity, double delivered)
    {
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "tpi_codigo",
                "art_codigo", "dfa_cantidad", "dfa_entregadas", "dfa_pendientes"},
               {"01", location, type, number, item, warehouse, "01", article, Money::fromVariant(quantity).toVariant(),
                delivered, Money::fromVariant(quantity - delivered).toVariant()});
    }

    // FT-10 of location 001 with 6 of 10 units of A1 pending (warehouse 01) and A2
    // fully delivered; FTC-10 (cash, same number and date) with 3 pending; the voided
    // FT-14 with 5 pending; FT-12 of location 002 (5 pending) and FT-13 of 003 (3 of
    // A2 pending, warehouse 02).
    void fiveInvoices()
    {
        invoice("001", "FT", 10, QDate(2026, 5, 3), "C1", "A");
        line("001", "FT", 10, 1, "01", "A1", 10, 4);
        line("001", "FT", 10, 2, "02", "A2", 2, 2);
        invoice("001", "FTC", 10, QDate(2026, 5, 3), "CC", "A");
        line("001", "FTC", 10, 1, "01", "A1", 3, 0);
        invoice("001", "FT", 14, QDate(2026, 5, 15), "C2", "R");
        line("001", "FT", 14, 1, "01", "A1", 5, 0);
        invoice("002", "FT", 12, QDate(2026, 6, 1), "C2", "P");
        line("002", "FT", 12, 1, "01", "A1", 5, 0);
        invoice("003", "FT", 13, QDate(2026, 5, 9), "C1", "A");
        line("003", "FT", 13, 1, "02", "A2", 3, 0);
    }

    // A logged-in user who may use locations 001 and 002 only.
    void logInUserOfTwoLocations()
    {
        session.CurrentUser = "ANA";
        session.UserLocationCodes = {"001", "002"};
    }
};

}  // namespace quorbit::test
