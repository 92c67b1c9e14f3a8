#pragma once

#include "cash/DisbursementEntry.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QString>

namespace quorbit {

// "Imprimir" of the cash disbursement window: the saved document printed on one of
// three layouts chosen by its document type, a pending document of a type that
// requires it applied ('A'), and the audit rows of both.

enum class DisbursementLayout {
    PayoutVoucher,   // signed by the beneficiary, with the accounting lines
    IncomeReceipt,   // money received
    NarrowReceipt,   // 4 in wide
};

// The layout and its page height: tdo_formato_impresion "P" the narrow receipt;
// otherwise class OI, or class FT with tdo_debito_credito "C", the income receipt,
// anything else the payout voucher; for those two "M" gives half-letter height
// (5.5 in) and "C" letter height (11 in), any other value the layout's own 5.5 in.
struct DisbursementLayoutChoice {
    DisbursementLayout layout = DisbursementLayout::PayoutVoucher;
    double pageHeightMm = 139.7;
};
DisbursementLayoutChoice ChooseDisbursementLayout(const QString& printFormat, const QString& tipo,
                                                  const QString& debitCredit);

// The receipt's document: LoadSavedDisbursement, with Refusal
// "Documento no encontrado. Por favor verifíque.!" when there is none.
SavedDisbursement LoadDisbursementReceipt(SessionContext ctx, const DisbursementKey& key);

// After the print: a pending document of a type with Tdo_autorizar 'S' becomes 'A' in
// a transaction of its own, with the audit row "actimprimir" (the drawer code); a
// failure there is rolled back and shown ("Proceso cancelado debido al siguiente
// mensaje: " and its text). Then, in every case, the audit row "impresion" with the
// drawer, the concept text and the amount as the window shows it. True when the
// document was applied now.
bool RecordDisbursementPrint(SessionContext ctx, const SavedDisbursement& saved, const QString& conceptText,
                             const QString& amountText);

// The three layouts, drawn from the receipt's rows.
class DisbursementReceiptLayouts {
public:
    DisbursementReceiptLayouts();

    ReportLayout& layout(DisbursementLayout which);

    // `user`: the current user's code, in the income receipt's footer; `printed`: the
    // workstation's date and time of the print. An amount beyond what AmountInWords
    // writes throws UserError.
    ReportDocument render(const DisbursementLayoutChoice& choice, const SavedDisbursement& saved,
                          const QString& user, const QDateTime& printed);

private:
    void buildVoucher();
    void buildIncome();
    void buildNarrow();

    ReportLayout m_voucher;
    ReportLayout m_income;
    ReportLayout m_narrow;
};

}  // namespace quorbit
