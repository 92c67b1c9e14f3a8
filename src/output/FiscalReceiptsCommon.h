#pragma once

#include "output/FiscalReceipts.h"

#include <QString>

namespace quorbit::fiscal_receipts {

// What the fiscal receipts of the three printer kinds share; used only by them.

// Shows the refusal and ends the print action; inside the caller's transaction the
// text travels as a Refusal instead.
[[noreturn]] void refuse(SessionContext ctx, const QString& text);

// Shows a message when no transaction is open (after a failed writing has rolled
// its own back); inside the caller's transaction it is thrown as a Refusal for the
// caller to roll back and show.
void showOutsideTransaction(SessionContext ctx, const QString& text);

// The text as a whole number, or the conversion error.
int wholeNumber(const QString& text);

// The document type and number as the screen shows them (the stored ones when the
// screen gave none).
QString auditNumber(const FiscalReceiptRequest& r);
QString documentTypeText(const FiscalReceiptRequest& r);

// True when the stored invoice is already marked printed (fac_ind_impresa 'S').
bool alreadyPrinted(const PrintedInvoice& invoice);

// Marks the invoice printed and, with a number, records it for the printer: in the
// caller's transaction or one of its own. False when the writing failed.
bool recordPrinted(SessionContext ctx, const FiscalPrinterSetup& printer, const PrintedInvoice& invoice,
                   const QString& nif, bool recordNif);

}  // namespace quorbit::fiscal_receipts
