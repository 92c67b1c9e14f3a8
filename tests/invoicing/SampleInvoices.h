#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "session/Session.h"

namespace quorbit::test {

// Invoices of the sample company as the invoice screen hands them to the save.

// The session of the sample's cashier: company, location and inventory type 01, pesos,
// at a location that issues fiscal receipts.
inline void SignInAsSampleCashier(Session& s)
{
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentInventoryType = "01";
    s.CompanyCurrency = "DOP";
    s.CurrentUser = "CAJERO";
    s.LocationIssuesNcf = true;
}

// A line of the sample warehouse at 18 % ITBIS, unit cost 180.
inline SaleLine SampleLine(const QString& article, double quantity, double price)
{
    SaleLine l;
    l.alm_codigo = "01";
    l.art_codigo = article;
    l.unm_codigo = "UND";
    l.quantity = quantity;
    l.price = price;
    l.netPrice = price;
    l.itbis = Money::fromProduct(quantity, price * 0.18, Rounding::RoundTo2Decimals());
    l.total = Money::fromProduct(quantity, price * 1.18, Rounding::RoundTo2Decimals());
    l.unitCost = 180;
    return l;
}

// The header of an invoice dated 14/12/2026 at the sample's cash box, seller and
// currency, numbered by company.
inline SaleDocument SampleInvoiceHeader(const QString& type, const QString& customer, const QString& name,
                                           const QString& receiptType)
{
    SaleDocument doc;
    doc.settings.ncfByCompany = true;
    doc.settings.companyTaxRate = 18;
    doc.tdo_codigo = type;
    doc.documentIssuesNcf = true;
    doc.fac_fecha = QDate(2026, 12, 14);
    doc.clt_codigo = customer;
    doc.customerName = name;
    doc.ven_codigo = "01";
    doc.cpa_codigo = "00";
    doc.caj_codigo = "01";
    doc.mon_codigo = "DOP";
    doc.ncf_codigo = receiptType;
    doc.drawerShift = "1";
    return doc;
}

// A credit invoice FT on instalments (the type must sell on promissory notes): 4 x 0001
// at 250 (net 1,180.00), a down payment of 280.00 in cash and three instalments of
// 300.00 on day 31 from 31/01/2027.
inline SaleDocument SampleCreditInvoiceOnInstalments(const QString& customer, const QString& name,
                                                        const QString& rnc, const QString& receiptType)
{
    SaleDocument doc = SampleInvoiceHeader("FT", customer, name, receiptType);
    doc.creditDocument = true;
    doc.documentIsPromissory = true;
    doc.clt_rnc = rnc;
    doc.cpa_codigo = "30";
    doc.lines = {SampleLine("0001", 4, 250)};
    doc.financing.initialPayment = Money::fromWhole(280);
    doc.financing.paymentMethod = "EF";
    doc.financing.remainder = Money::fromWhole(900);
    doc.financing.instalments = 3;
    doc.financing.instalmentAmount = Money::fromWhole(300);
    doc.financing.paymentDay = 31;
    doc.financing.firstInstalmentDue = QDate(2027, 1, 31);
    return doc;
}

// The totals of SampleCreditInvoiceOnInstalments.
inline InvoiceTotals SampleCreditInvoiceTotals()
{
    return {Money::fromWhole(1000), Money(), Money::fromWhole(1000), Money::fromWhole(180), Money::fromWhole(1180),
            Money::fromWhole(720)};
}

// A credit fiscal invoice FT (E31) to the sample's company customer 4: 3 x 0004 at 395
// (net 1,398.30), and its totals.
inline SaleDocument SampleFiscalCreditInvoice()
{
    SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
    doc.creditDocument = true;
    doc.clt_rnc = "999000012";
    doc.cpa_codigo = "30";
    doc.lines = {SampleLine("0004", 3, 395)};
    return doc;
}

inline InvoiceTotals SampleFiscalCreditInvoiceTotals()
{
    const auto m = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    return {m("1185"), m("0"), m("1185"), m("213.30"), m("1398.30"), m("870")};
}

}  // namespace quorbit::test
