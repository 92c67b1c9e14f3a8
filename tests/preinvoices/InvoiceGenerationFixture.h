#pragma once

#include "preinvoices/InvoiceGeneration.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>

namespace quorbit::test {

// Company "01", location "001" (and "002"), pre-invoice type PF (class PF) and
// invoice type FT (class FT). Pre-invoices of March 2026 at 001:
//   PF 1   10/03  P  invoiced by FT 500
//   PF 2   11/03  P  invoiced by FT 501 and FT 502 (two invoices, one pre-invoice)
//   PF 3   12/03  P  customer C1, net 1,500.00
//   PF 4   20/03  P  invoiced by FT 503, but after the dates searched
//   PF 5   13/03  R  rejected
//   PF 6   13/03  N  another state, customer C2
//   PF 7   14/03  A  applied before
//   PF 8   14/03  P  an invoice of location 002 refers to "PF 8"
// and PF 9 of 12/03 at location 002, invoiced by an invoice of 002.
// The searches run from 01/03/2026 to 15/03/2026.
class InvoiceGenerationTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        prompt.watch(db());
        session.CurrentUser = "ANA";
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
        const QStringList td{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo"};
        insert("tipos_documentos", td, {"01", "PF", "PREFACTURA", "PF"});
        insert("tipos_documentos", td, {"01", "FT", "FACTURA", "FT"});
        addPreInvoice("001", 1, QDate(2026, 3, 10), "P");
        addPreInvoice("001", 2, QDate(2026, 3, 11), "P");
        addPreInvoice("001", 3, QDate(2026, 3, 12), "P", "C1", "1500.00");
        addPreInvoice("001", 4, QDate(2026, 3, 20), "P");
        addPreInvoice("001", 5, QDate(2026, 3, 13), "R");
        addPreInvoice("001", 6, QDate(2026, 3, 13), "N", "C2");
        addPreInvoice("001", 7, QDate(2026, 3, 14), "A");
        addPreInvoice("001", 8, QDate(2026, 3, 14), "P");
        addPreInvoice("002", 9, QDate(2026, 3, 12), "P");
        addInvoice("001", 500, 1);
        addInvoice("001", 501, 2);
        addInvoice("001", 502, 2);
        addInvoice("001", 503, 4);
        addInvoice("002", 504, 8);
        addInvoice("002", 505, 9);
    }

    void addPreInvoice(const QString& location, qint64 number, const QDate& date, const QString& state,
                       const QString& customer = "C0", const QString& net = "100.00")
    {
        insert("prefacturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "prf_codigo", "prf_fecha", "prf_estado", "clt_codigo",
                "nombre_cliente", "prf_concepto", "prf_neto"},
               {"01", location, "PF", number, date, state, customer, "Cliente " + customer,
                QStringLiteral("Prefactura %1").arg(number), net});
    }

    void addInvoice(const QString& location, qint64 number, qint64 preInvoice)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "tdo_codigo_referencia",
                "fac_codigo_referencia", "fac_estado"},
               {"01", location, "FT", number, QDate(2026, 3, 15), "PF", preInvoice, "A"});
    }

    QString state(const QString& location, qint64 number)
    {
        return value("SELECT prf_estado FROM prefacturas WHERE cia_codigo = ? AND loc_codigo = ? AND prf_codigo = ?",
                     {"01", location, number})
            .toString();
    }

    static InvoiceGenerationCriteria march()
    {
        InvoiceGenerationCriteria c;
        c.fac_fechad = "01/03/2026";
        c.fac_fechah = "15/03/2026";
        return c;
    }
};

}  // namespace quorbit::test
