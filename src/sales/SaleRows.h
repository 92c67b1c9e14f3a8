#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "platform/Row.h"
#include "session/CurrencyConversion.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

class Database;

// The writers of a sale's rows: header (facturas), walk-in customer, lines,
// financing breakdown, applied advances and payments, with their drawer movements.
// Each one stands alone: it removes the rows it owns for the sale and writes them
// afresh, so a sale saved again leaves no rows of an earlier save, and a save may
// run them in the order it needs. They read no session: what they write comes from
// their arguments. They join the caller's transaction; a refusal is thrown as Refusal.

// The sale whose rows are written.
struct SaleKey {
    QString company;       // cia_codigo
    QString location;      // loc_codigo
    QString documentType;  // tdo_codigo
    qint64 number = 0;     // fac_codigo
};

// What every writer of a sale may need beside its own values.
struct SaleContext {
    QString user;             // usr_codigo of the rows and of the drawer movements
    QDate date;               // the sale's date
    QString currency;         // the sale's currency (the company's when it has none)
    double rate = 1;          // and its rate (1 in the company's)
    QString companyCurrency;  // the company's currency
    QString cashBox;          // caj_codigo
    QString customerName;     // the drawer movements' cliente_suplidor_beneficiario
};

// The customer as the sale names it; the walk-in fields are the buyer of a cash sale.
struct SaleCustomer {
    QString code;  // clt_codigo
    QString name;  // clt_nombres
    QString rnc;   // the RNC or cédula, when the walk-in customer gives none
    WalkInCustomer walkIn;
};

// The clock that stamps when a header was written and changed (fecha_add, hora_add,
// fecha_mod, hora_mod): the database server's, or the workstation's.
enum class StampClock { Server, Workstation };

// The header of a sale (facturas).
struct SaleHeader {
    // The sale on screen is the one stored under this key (it was loaded): only then
    // may a stored header be rewritten.
    bool loaded = false;
    SaleCustomer customer;
    QString ven_codigo;                // seller
    QString cpa_codigo;                // payment term
    QString fac_concepto;
    InvoiceTotals totals;
    QString provinceCode;
    QString sectorCode;
    double commissionPercent = 0;      // ven_comision
    PriceType priceType = PriceType::Retail;
    QString orderNumbers;              // fac_orden
    QString referenceDelivery;         // fac_delivery
    SaleAgreementTerms agreement;
    qint64 creditApplicationNumber = 0;
    QString referenceType;             // tdo_codigo_referencia
    qint64 referenceNumber = 0;        // fac_codigo_referencia; 0 without a reference
    QString ncf_codigo;                // the fiscal receipt type, kept from the first save
    QString state = QStringLiteral("P");  // fac_estado written: 'P' pending, 'H' a held sale
    StampClock clock = StampClock::Server;
    // Columns of a document that writes more than the standard header (a vehicle's
    // mtr_codigo), written with it on insert and rewrite alike; a column named here
    // takes this value over the standard one.
    Row extraColumns;
};

// Writes the header: inserted when the key has none yet, with the next sale id of
// the database (facturaid), else rewritten (with the user and time of the change). A stored header that was not loaded, or that is
// posted ('A'), is refused and left as it was. True when it was inserted.
bool WriteSaleHeader(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleHeader& header);

// The fiscal number stored on a sale (fac_ncf); empty when it has none or there is no
// such sale.
QString StoredSaleFiscalNumber(Database& db, const SaleKey& key);

// The mean of the lines' seller commissions above 0, to two decimals.
double AverageLineCommission(const QList<SaleLine>& lines);

// The buyer of a cash sale (facturas_clientes_contado); a credit sale has none.
void WriteSaleWalkIn(Database& db, const SaleKey& key, const SaleCustomer& customer, bool credit);

// What the lines take besides the grid.
struct SaleLineTerms {
    QString inventoryType;           // tpi_codigo
    bool allWithdrawn = false;       // every line's goods go out later on a delivery note
    bool pendingDelivery = false;    // every line stays pending delivery (the reference's
                                     // delivery flag, or informative delivery notes)
    bool specialRegime = false;      // receipt type "44": no ITBIS percent on the lines
    double companyTaxRate = 0;       // cia_itbis, percent
    double customerCommissionPercent = 0;
    // Columns of a document that writes more per line than the standard line (the
    // share of the initial, a price without interest): called for each line written,
    // with its position in `lines`; a column it names takes its value over the
    // standard one. None when empty.
    std::function<Row(const SaleLine& line, int index)> lineExtras;
};

// A line's amounts as WriteSaleLines stores them: dfa_bruto, dfa_descuento,
// dfa_subtotal, dfa_impuesto and dfa_porciento_itbis.
struct StoredSaleLineAmounts {
    Money gross, discount, subtotal, tax;
    int taxPercent = 0;
};
StoredSaleLineAmounts StoredLineAmounts(const SaleLine& line, const SaleLineTerms& terms);

// The amount with ITBIS in the company's currency that the e-CF of a sale in
// `currency` will declare, from the lines about to be written: each line as stored
// (StoredLineAmounts) converted at `rate` (ConvertDocumentLine), added up, so that the
// save and the issue count the same cents. A sale in the company's currency declares
// its net (`net`) as it is.
Money SaleNetInCompanyCurrency(const QList<SaleLine>& lines, const SaleLineTerms& terms, const QString& currency,
                               const QString& companyCurrency, const DocumentRate& rate, Money net);

// The lines (facturas_detalle), in one batch: a line without an article is left out
// and keeps its item number free.
void WriteSaleLines(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleLineTerms& terms,
                    const QList<SaleLine>& lines);

// The financing breakdown of a sale on instalments.
struct SaleFinancing {
    bool onInstalments = false;   // without it the sale has no breakdown
    FinancingBreakdown breakdown;
    QString initialReceiptType;   // par_tdo_iniciales: the document type of the initial receipt
    Money net;                    // the sale's net total
    Money advance;                // the advances applied to the sale
    // The breakdown's grace instalments and each instalment's capital and interest
    // are written too (fac_gracia, fac_monto_capital, fac_monto_interes): a document
    // that shows the interest apart. Otherwise those columns are left unwritten.
    bool writesInstalmentParts = false;
};

// Takes the next number of a document type (the initial receipt's).
using TakeDocumentNumber = std::function<qint64(const QString& documentType)>;

// The financing breakdown (facturas_desglose). It keeps the initial receipt number
// of an earlier save; a new initial payment takes one from `takeNumber`. An initial
// payment with a receipt number is a drawer movement of that receipt, in the
// company's currency.
void WriteSaleFinancing(Database& db, const SaleKey& key, const SaleContext& ctx, const SaleFinancing& financing,
                        const TakeDocumentNumber& takeNumber);

// The advances applied by the sale (anticipo_aplicado, amounts above 0) replace those
// of an earlier save.
void WriteSaleAdvances(Database& db, const SaleKey& key, const SaleContext& ctx, const QString& customer,
                       const QList<AppliedAdvance>& advances);

// How the sale is paid.
struct SalePayments {
    // The document type asks for the payment-method dialog: `breakdown` is its result
    // (required). Otherwise the default method pays the whole net total.
    bool presentsBreakdown = false;
    std::optional<PaymentBreakdown> breakdown;
    QString defaultMethod;       // par_fpa_codigo
    bool countsInDrawer = false; // tdo_ind_cuadre_caja: each payment is a drawer movement
    Money advance;               // the advances applied, taken off the drawer movements
    InvoiceTotals totals;
    QString cardTaxBase;         // "subtotal": a card charge's ITBIS is on the payment without tax
};

// The payment rows (facturas_formas_pago, amounts above 0, item numbers by position),
// their drawer movements (what each row keeps in its own currency once the advances
// are taken off the rows: AdvanceOffPaymentRows; a row they cover whole moves no
// drawer) and the
// amounts received and returned on the header.
void WriteSalePayments(Database& db, const SaleKey& key, const SaleContext& ctx, const SalePayments& payments);

// The ITBIS of a card charge: `percent` of the payment's base, where the base is the
// payment itself, or the payment without the sale's tax ratio (tax / subtotal, to
// two decimals; 0 for a subtotal of 0) when the card tax base is "subtotal".
Money CardChargeItbis(const Money& payment, double percent, const InvoiceTotals& totals, const QString& cardTaxBase);

}  // namespace quorbit
