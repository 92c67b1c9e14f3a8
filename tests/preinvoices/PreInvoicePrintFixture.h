#pragma once

#include "preinvoices/PreInvoicePrint.h"
#include "preinvoices/PreInvoiceSave.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <optional>

namespace quorbit::test {

// The printing tests' sample: company 01, location 01, warehouse 01 with 100 of each
// article, seller 01, customer 2, open cash box 01, pre-invoice type PF. Pre-invoices
// are saved through the save; printed documents are recorded, with the device they
// went to.
class PreInvoicePrintFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentDivision = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "OPERADOR";
        s.CompanyCurrency = "DOP";
        s.DefaultWarehouse = "01";
        dm.AttachMainDatabase(db());
        output.printerAvailable = [this] { return printerThere; };
        output.preview = [this](const ReportDocument& d, bool maximised) {
            documents << d;
            previewed << maximised;
        };
        output.print = [this](const ReportDocument& d) {
            documents << d;
            previewed << std::nullopt;
        };
        output.clock = [] { return QTime(14, 5, 33); };
    }

    SessionContext ctx() { return dm.context(); }

    // A taxable line of the warehouse at `price` before its 18 % ITBIS.
    static SaleLine line(const QString& article, double quantity, double price)
    {
        SaleLine l;
        l.alm_codigo = "01";
        l.art_codigo = article;
        l.art_descripcion = "ARTICULO " + article;
        l.unm_codigo = "UND";
        l.quantity = quantity;
        l.netPrice = price;
        l.price = price * 1.18;
        const Money gross = Money::fromProduct(quantity, price, Rounding::TiesToEven()).roundTo2Decimals();
        l.itbis = gross.times(0.18, Rounding::TiesToEven()).roundTo2Decimals();
        l.total = gross + l.itbis;
        l.taxable = true;
        l.unitCost = 40;
        return l;
    }

    // A cash pre-invoice PF of customer 2, dated 16/12/2026, with its totals.
    static PreInvoice preInvoice(const QList<SaleLine>& lines)
    {
        PreInvoice pi;
        SaleDocument& d = pi.sale;
        d.tdo_codigo = "PF";
        d.fac_fecha = QDate(2026, 12, 16);
        d.clt_codigo = "2";
        d.customerName = "CLIENTE DOS";
        d.ven_codigo = "01";
        d.cpa_codigo = "00";
        d.mon_codigo = "DOP";
        d.exchangeRate = 1;
        d.lines = lines;
        pi.header.alm_codigo = "01";
        pi.header.stateWord = "P";
        for (const SaleLine& l : lines) {
            pi.totals.gross += l.total - l.itbis;
            pi.totals.itbis += l.itbis;
        }
        pi.totals.subtotal = pi.totals.gross;
        pi.totals.net = pi.totals.gross + pi.totals.itbis;
        return pi;
    }

    qint64 save(const PreInvoice& pi) { return SavePreInvoice(ctx(), pi, AcceptingInterest()).number; }

    // The print of pre-invoice PF `number` with that cash box.
    static PreInvoicePrintRequest request(qint64 number, const QString& cashBox = "01")
    {
        PreInvoicePrintRequest r;
        r.documentType = "PF";
        r.numberText = QString::number(number);
        r.cashBox = cashBox;
        return r;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    bool printerThere = true;
    PreInvoicePrintLayouts layouts;
    PreInvoiceOutput output;
    QList<ReportDocument> documents;
    QList<std::optional<bool>> previewed;  // a preview, maximised or not; none: the printer
};

}  // namespace quorbit::test
