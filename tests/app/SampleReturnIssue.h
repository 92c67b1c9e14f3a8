#pragma once

// A return or credit note of an invoice of the sample database, as its window holds
// it once the invoice was called up: saved as the window saves it, posted as its print
// posts it, and its type-34 e-CF issued at the tax authority's double.

#include "cash/DrawerMovements.h"
#include "ecf/ReturnEcfIssue.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "posting/SalesReturnPosting.h"
#include "returns/CreditNote.h"
#include "returns/ReturnHeaderRules.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnSave.h"
#include "session/DataModule.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorbit::test {

class NoPauses : public EcfSleeper {
public:
    void pause(int) override {}
};

// What is given back: the return type (or the credit note's), its reason, and the
// lines. A return's `lines` fills doc.lines from the invoice's lines; a credit note's
// starts from its one line and may change it.
struct SampleReturn {
    QString type;
    bool creditNote = false;
    QString reason;  // dev_concepto
    std::function<void(ReturnDocument& doc, const ReferenceInvoice& invoice, const PickerPriceSettings& prices)> lines;
};

// Saves, posts and issues the return of the invoice; the issue's values in `attempt`.
inline qint64 SaveAndIssueSampleReturn(Tfdatamodulo& dm, Database& db, ScriptedPrompt& prompt,
                                       const SampleReturn& given, const QString& invoiceType, qint64 invoiceNumber,
                                       ReturnEcfAttempt& attempt)
{
    const ReturnDocumentKind& kind = given.creditNote ? CreditNoteKind() : SalesReturnKind();
    const ReturnTypeRules rules = ReadReturnType(dm, kind, given.type, "");
    ReturnState state;
    state.lbTdoNcf = rules.lbTdoNcf;
    state.bAfectaCXC = rules.bAfectaCXC;
    state.TypeCountsInDrawer = rules.TypeCountsInDrawer;
    state.LocationIssuesEcf = "S";
    state.LocationIssuesNcf = true;
    state.UsesDeliveryNotes = "N";
    state.DrawerPaymentMethod = CompanyCashForm(dm);
    state.DrawerShift = CheckReturnDrawer(dm, "01", false).shift;

    ReturnDocument doc;
    ReferenceInvoice invoice;
    if (given.creditNote) {
        const CreditNoteInvoice credit = LoadCreditNoteInvoice(dm, invoiceType, invoiceNumber);
        invoice = credit.invoice;
        doc.alm_codigo = credit.warehouse;
        doc.lines = {credit.line};
        doc.fpa_codigo = "CA";
    } else {
        invoice = LoadReferenceInvoice(dm, invoiceType, invoiceNumber);
        doc.alm_codigo = invoice.warehouse;
        doc.fpa_codigo = "EF";
    }
    PickerPriceSettings prices;
    prices.companyTaxRate = dm.session().CompanyTaxRate;
    if (given.lines)
        given.lines(doc, invoice, prices);
    const ReturnCustomer customer = ReadReturnCustomer(dm, invoice.customer, invoiceType, invoiceNumber);
    state.CustomerPaysTax = customer.paysTax;
    state.InvoiceNetTotal = invoice.totals.net;
    state.InvoiceBalance = ReadInvoiceBalance(dm, invoiceType, invoiceNumber, invoice.customer);
    state.InvoiceCurrency = invoice.currency;
    state.InvoiceRate = invoice.rate;
    doc.tdo_codigo = given.type;
    doc.dev_fecha = invoice.date;
    doc.tdo_codigo_referencia = invoiceType;
    doc.fac_codigo_referencia = invoiceNumber;
    doc.fac_ncf = invoice.ncf;
    doc.ncf_codigo = rules.ncfField;
    doc.clt_codigo = invoice.customer;
    doc.ven_codigo = invoice.seller;
    doc.cpa_codigo = invoice.paymentTerm;
    doc.dev_concepto = given.reason;
    doc.caj_codigo = "01";
    doc.mon_codigo = invoice.currency;
    doc.mon_tasa = invoice.rate;
    RecomputeForSave(kind, state, doc);

    Notices notices;
    const ReturnSaveResult saved = SaveReturn(dm, kind, doc, state, QTime(9, 5), notices);
    {
        Transaction posting(db);
        PostSalesReturn(dm, given.type, saved.number);
        posting.commit();
    }
    ReturnEcfRequest request;
    request.locationIssuesEcf = "S";
    request.documentType = given.type;
    request.numberText = QString::number(saved.number);
    request.shown.customerName = customer.name;
    request.shown.invoiceDocumentType = invoiceType;
    request.shown.invoiceNumber = QString::number(invoiceNumber);
    request.shown.invoiceEncf = invoice.ncf;
    request.shown.encf = saved.ncf;
    request.kind = given.creditNote ? CreditDocumentKind::CreditNote : CreditDocumentKind::SalesReturn;
    NoPauses sleeper;
    prompt.clear();
    EXPECT_TRUE(generareNCFDV(dm, request, attempt, {}, sleeper)) << prompt.shown.join("|").toStdString();
    return saved.number;
}

} // namespace quorbit::test
