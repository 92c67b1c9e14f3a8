#pragma once

#include "ecf/EcfIssueValues.h"
#include "ecf_model/XmlDocument.h"
#include "session/SessionContext.h"

#include <QByteArray>
#include <QString>

namespace quorbit {

// Whether the invoice filler tells the user, through the prompt, that the invoice's
// customer is missing from the customer table (the fill goes on with an empty contact
// and address either way). The re-issue screen fills without the message.
enum class MissingCustomerMessage { Show, Silent };

// Fills the e-CF of the saved invoice of `v` (its type from v.ecfType) from the
// invoice's rows and the values the issue prepared, and writes it unsigned to the
// location's e-CF folder (and, for a consumer invoice under 250,000, the same
// document to the summary folder). Sets v.ecfFilePath, v.fullEcfCopyPath and
// v.fullEcfCopyName (summary case; cleared otherwise), v.signatureDateText and
// v.signatureDateTime (the FechaHoraFirma text), v.totalAmountText, and cuts
// v.issuerRnc and v.buyerTaxId to 11 characters.
// Every amount is written in the company's currency; an invoice in another currency
// (v.currency, converted at v.rate) declares each line as ConvertDocumentLine gives it
// in the company's currency (its amount converted, its ITBIS its rate on that amount,
// the figures its 607 row and its journal take too) and adds its totals and its items'
// amounts in its own currency (OtraMoneda). A credit document (v.creditDocument) declares its down
// payment with its method's form of payment and the rest as a sale on credit.
// Throws UserError on a database, data or file failure (a line whose article is
// missing, a line of quantity 0, a type-31 buyer without RNC or name, a folder that
// does not exist or cannot be written, a currency the e-CF has no code for: the last
// before anything is written). Shows nothing else, and nothing at all
// while the connection is inside a transaction.
// An item written with its ITBIS (amount indicator 1) declares the line's own total
// (dfa_neto) as its amount and that total over the quantity, to four decimals, as its
// unit price (3 units of 100.00: 33.3333 and 100.00), kept while it is within the tax
// authority's tolerance of the amount and bridged with a discount beyond it
// (EcfItems). Items are written alike from every screen (`screen` changes nothing in
// them). A special-regime (44)
// sale counts its lines at rate 0: that type declares no taxed amounts; an export
// (46) declares its items at the 0 % rate, the indicator of its totals.
// The e-CF types the invoice filler writes, each to its own schema: 31, 32, 44, 45
// and 46. A sale of any other type would be numbered and never issued.
bool InvoiceEcfFillerWritesType(int ecfType);

void GeneraFacturaXML_Local_E31(SessionContext ctx, EcfIssueValues& v,
                                MissingCustomerMessage missingCustomer = MissingCustomerMessage::Show,
                                EcfIssuingScreen screen = EcfIssuingScreen::Invoice);

// An e-CF filled in memory: its tree, which the signing signs in place, and its text
// as the fillers write it to a file (unsigned).
struct FilledEcfDocument {
    ecf_model::IXMLDocument document;
    QByteArray xml;
};

// Fills the invoice's e-CF as GeneraFacturaXML_Local_E31 does, with the same checks
// and the same values set in `v` (v.ecfFilePath and v.fullEcfCopyPath name where it
// belongs), but writes no file: the issue signs it in memory and writes it once.
FilledEcfDocument FillInvoiceEcf(SessionContext ctx, EcfIssueValues& v,
                                 MissingCustomerMessage missingCustomer = MissingCustomerMessage::Show,
                                 EcfIssuingScreen screen = EcfIssuingScreen::Invoice);

// Fills the consumer-invoice summary (RFCE) of the same invoice after the full e-CF
// was signed (v.securityCode known), and writes it unsigned over the main file
// (v.ecfFilePath, the name the invoice filler wrote). Sets v.totalAmountText.
void GeneraXMLResumenFCE(SessionContext ctx, EcfIssueValues& v);

// The same summary in memory, without writing it (v.ecfFilePath names the main file).
FilledEcfDocument FillConsumerSummary(SessionContext ctx, EcfIssueValues& v);

// The MontoTotal the e-CF of the saved invoice of `v` declares, in the company's
// currency: the invoice's total (v.invoiceNet) when it is in the company's currency,
// otherwise the total of its lines converted at its rate (v.rate) as the filler
// converts them. Throws UserError on a line whose article is missing.
Money EcfTotalInCompanyCurrency(Database& db, const EcfIssueValues& v);

// A consumer invoice (type 32) under 250,000 (v.invoiceTotal, in the company's currency): its full e-CF is kept
// signed in the summary folder and its summary (RFCE) is sent in its place. One of
// exactly 250,000 is sent in full.
bool IsSummarisedConsumerInvoice(const EcfIssueValues& v);

// The text without the characters that an XML 1.0 document cannot carry: control
// characters other than TAB, LF and CR, U+FFFE, U+FFFF and unpaired surrogates.
QString WithoutXmlForbiddenCharacters(const QString& text);

}  // namespace quorbit
