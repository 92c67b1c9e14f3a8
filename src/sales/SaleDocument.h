#pragma once

#include "sales/WalkInCustomer.h"
#include "platform/Money.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// How the invoice screen runs. The re-issue screen shows one saved invoice again so
// that its e-CF can be re-sent or re-numbered: its grid fills lines as the standard
// screen does but without the checks and questions on prices, discounts and stock,
// and it keeps the net price unrounded.
enum class InvoiceMode { Standard, Reissue };

// The price list a line starts from: "Por mayor" (art_otro_precio) or "Detalle"
// (art_precio), chosen in the header.
enum class PriceType { Wholesale, Retail };

// One line of the item grid. Prices, quantities, percentages and costs are kept as
// numbers (a net price carries up to six decimals); the line's ITBIS and total are
// amounts. Every price and cost of a line is in the invoice's currency: a warehouse
// cost, kept in the company's currency, is converted once when it enters the line.
struct SaleLine {
    QString alm_codigo;            // warehouse
    QString art_codigo;            // article
    QString art_descripcion;
    QString art_referencia;
    QString sar_codigo;            // serial or lot
    QString unm_codigo;            // unit of measure of the line
    double quantity = 0;           // in the line's unit
    double priceWithoutInterest = 0;  // on a sale with the interest built into the prices: the unit
                                      // price before the interest; 0 on any other sale
    double price = 0;              // unit price as proposed or typed (includes ITBIS when shown apart)
    double discountPercent = 0;
    // The line's discount amount where the document fixes it (the counter's line that
    // bears no ITBIS: its gross less what the customer was shown); none: the percent
    // of the gross.
    std::optional<Money> discount;
    Money itbis;                   // ITBIS of the line
    double itbisPercent = 0;       // the article's own ITBIS rate; 0: the company's rate
    Money total;                   // line total
    bool deliveredLater = false;   // "RETIRO": goods go out later on a delivery note
    bool stockControlled = false;  // the line's stock is checked
    double stock = 0;              // ara_existencia of the line's warehouse
    double unitCost = 0;           // cost of one unit of the line, invoice currency
    double baseUnitCost = 0;       // cost of one base unit as it entered the line, invoice currency
    bool taxable = false;          // the article bears ITBIS (false on receipt type "44")
    double baseQuantity = 0;       // quantity in the article's base unit
    double commissionPercent = 0;  // seller commission
    double netPrice = 0;           // unit price without ITBIS
    QString lin_codigo;
    QString sbl_codigo;
    QString comment;
    double standardCostFraction = 0;  // art_porciento_estandar / 100
    double initialShare = 0;          // with the interest built in: the down payment's share of one unit
    bool soldWithoutStock = false;    // quantity accepted above the stock (dfa_sin_existencia)
    bool outsideLimits = false;       // price, discount or interest accepted outside its limits
                                      // (dfa_debajo_precio_minimo)
    double firstProposedPrice = 0;    // the price proposed when the article was entered
    // Kept by the pre-invoice's grid.
    double enteredPrice = 0;           // the price as entered, the base of a change of currency
    double maximumDiscountPercent = 0; // art_descuento_maximo; 0: no limit of the article's own
    bool priceChangeAllowed = false;   // art_modificar_precio: the price may be typed
    double dpf_precio_minimo = 0;      // the minimum price the price checks computed, two decimals

    bool hasArticle() const { return !art_codigo.trimmed().isEmpty(); }
    bool operator==(const SaleLine&) const = default;
};

// The screen's settings that the pricing and totals rules read, loaded when the
// screen opens (LoadInvoiceSettings) and kept with the document being edited.
struct InvoiceSettings {
    bool userMayChangePrices = false;   // usr_modifica_precio
    bool userMayDeleteItems = false;    // usr_borra_item
    double userMaximumDiscount = 0;     // usr_descuento_venta, percent
    bool discountOverPrice = false;     // par_descuento_sobre_precio: the user's maximum
                                        // discount also limits price reductions
    double billingMargin = 0;           // par_margen_facturacion: above 0 no minimum-price question
    bool itbisShownApart = false;       // par_transparentar_itbis: typed prices include ITBIS
    double interestPercent = 0;         // par_porciento_interes
    double companyTaxRate = 0;          // cia_itbis, percent
    bool locationIssuesNcf = false;
    Money locationMaximumSale;          // loc_venta_maxima; 0: no maximum
    QString costMethod;                 // "P" average, "U" last, "E" standard
    bool stockControlEnabled = false;
    bool backorderAllowed = false;
    // The user's rights at the current location (usuarios_localidades).
    bool userMayInvoiceCredit = false;  // usr_factura_credito
    bool userMayInvoiceCash = false;    // usr_factura_contado
    QString userCashBox;                // usuarios.caj_codigo; empty without a user
    Money locationMinimumSale;          // loc_venta_minima
    bool ncfByCompany = false;          // companias.cia_ncf_cialoc = 'C' (null reads as 'L')
    bool creditApplicationNeedsApproval = false;  // parametros_cxc.REQUIERE_APROBAR_SCR
    bool locationIssuesEcf = false;     // par_loc_ecf of the current location, refreshed at activation
    bool promissoryTemplates = false;   // a promissory-note template exists: "Pagare" enabled
    // What the item grid shows beside the line being entered (par_presentar_precios,
    // par_presentar_costos, par_presentar_existencia): the other price, the cost, the stock.
    bool showOtherPrice = false;
    bool showCost = false;
    bool showStock = false;
    // Kept for the printout, the delivery notes, the sale agreement and the e-CF issue.
    bool printPaymentMethods = false;   // par_imprimir_fpaft: the printout lists the payment methods
    bool deliveryNotesInformative = false;  // par_conduce_informativo
    QString unitBreakdown;              // par_desglozar_unm, as stored
    QString amountsIncludeItbis;        // par_transparentar_itbis, as stored: the e-CF issue's switch
    QString quantityCaption;            // par_label_cantidad, trimmed
    QString groupByLine;                // par_agrupar_ft_linea, as stored
    QString agreementNoteType;          // status_notaid of the sale-agreement note
    QString agreementAction;            // codigo_accion of the sale-agreement note
    QString sendAtOnce;                 // companias.gs_interfa, trimmed: e-CF sent when the invoice is saved
    // The point of sale's settings files.
    int promissoryNoteNumber = 13;      // pagarenotarialconfig.txt
    QString ticketPort = QStringLiteral("LPT1");  // puertopvta.txt line 1
    QString copies = QStringLiteral("0");         // line 4
    QString fiscalPrinterId;                      // line 5
    bool fiscalPrinterReady = false;
};

// An advance applied to the invoice: a row of the advances grid.
struct AppliedAdvance {
    QString loc_codigo;    // location of the advance document
    QString tdo_codigo;    // its document type
    qint64 cxc_codigo = 0; // its number
    Money amount;          // applied to this invoice
    Money maximum;         // the most that may be applied from it
};

// The financing breakdown of a sale on instalments (facturas_desglose).
struct FinancingBreakdown {
    QString paymentMethod;        // fpa_codigo of the initial payment
    Money initialPayment;         // fac_inicial
    Money unpaidInitial;          // fac_inicial_no_pagado
    QDate unpaidInitialDue;       // fac_vence_inicial_npag (null: none)
    Money initialTopUp;           // fac_completivo_inicial
    QDate topUpDue;               // fac_vence_completivo (null: none)
    Money remainder;              // fac_restante
    QDate firstInstalmentDue;     // fac_vence_pcuota (null: none)
    Money instalmentAmount;       // fac_monto_cuotas
    int instalments = 0;          // fac_cuotas
    double financingPercent = 0;  // fac_porciento_financiamiento
    int paymentDay = 0;           // fac_dia_pago: 0 follows the payment term's days
    // Kept by a document that shows the interest apart (the save writes them only
    // for such a document): the first instalments that pay no capital, and each
    // instalment's capital and interest.
    int graceInstalments = 0;     // fac_gracia
    Money instalmentCapital;      // fac_monto_capital
    Money instalmentInterest;     // fac_monto_interes
    // Not saved: the advances applied to the invoice when the breakdown was last
    // opened, which the financing takes as part of its initial (the interest check
    // of the recalculation reads it).
    Money advance;
};

// The sale agreement of a credit invoice (fac_dias_acuerdo ... fac_monto_acuerdo):
// the customer settles `amount` by `due`, `days` after the invoice date.
struct SaleAgreementTerms {
    int days = 0;           // fac_dias_acuerdo; blank is 0
    QDate due;              // fac_vence_acuerdo: date + days, null without days
    QString detail;         // fac_detalle_acuerdo
    Money amount;           // fac_monto_acuerdo; blank is 0
    // The invoice's net total taken when the agreement was first opened: the most
    // the amount may be. 0 until then.
    Money ceiling;
    QDate date;             // the invoice date the days count from
    QString reference;      // document type + "-" + number (number blank while new)
};

// The key of a saved invoice: its document type and number; empty for a new invoice.
struct InvoiceKey {
    QString tdo_codigo;
    qint64 fac_codigo = 0;

    bool isEmpty() const { return fac_codigo <= 0; }
    bool operator==(const InvoiceKey&) const = default;
};

// One way the invoice is paid: a row of the payment-method dialog, written to
// facturas_formas_pago by the save.
struct PaymentItem {
    QString fpa_codigo;           // payment method
    QString description;
    Money amount;
    QString cardNumber;           // fpa_numero_tarjeta
    QString approvalNumber;       // fpa_numero_aprobacion
    QString mon_codigo;           // currency; empty: the company's
    double exchangeRate = 1;      // mon_tasa
    QString ban_codigo;           // bank
    QString cta_numero;           // bank account
    double chargePercent = 0;     // fpa_porciento_cargo
    double chargeItbisPercent = 0;  // fpa_porciento_itbis
    // The method is a deposit or transfer: the row needs a bank and an account.
    bool bankRequired = false;
};

// What the payment-method dialog hands back: its rows, the amount received and the change.
struct PaymentBreakdown {
    QList<PaymentItem> items;
    Money amountReceived;         // editValorPagado
    Money change;                 // EditDevuelta
};

// A pre-invoice named by its document type and number.
struct PreInvoiceKey {
    QString tdo_codigo;
    qint64 prf_codigo = 0;

    bool operator==(const PreInvoiceKey&) const = default;
};

inline size_t qHash(const PreInvoiceKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.tdo_codigo, key.prf_codigo);
}

// The pre-invoices merged into the invoice being entered, by key, with the company and
// location they were read at; the save marks exactly these invoiced, and only a sale
// of that company and location may.
struct PreInvoicePick {
    QList<PreInvoiceKey> keys;
    QString company;
    QString location;

    bool isEmpty() const { return keys.isEmpty(); }
    void clear() { *this = PreInvoicePick(); }
    bool operator==(const PreInvoicePick&) const = default;
};

// The invoice being edited: what the screen fills from its header and grid and what
// the save takes. The facts the screen learns from the document type and the
// customer when their fields are left are kept here as flags.
struct SaleDocument {
    InvoiceMode mode = InvoiceMode::Standard;

    // Header.
    QString tdo_codigo;                 // document type
    qint64 fac_codigo = 0;              // invoice number, 0 while new
    QDate fac_fecha;
    QString clt_codigo;                 // customer
    QString customerName;
    QString clt_rnc;                    // customer's RNC or cédula
    QString ven_codigo;                 // seller
    QString cpa_codigo;                 // payment term
    QString caj_codigo;                 // cash box
    QString mon_codigo;                 // currency
    double exchangeRate = 1;            // mon_tasa: company-currency units per invoice-currency unit
    QString ncf_codigo;                 // fiscal receipt type as typed ("B01", "E31")
    QString ncf_secuencia;              // its number digits
    QString receiptType;                // the type's two digits ("01", "44"), taken when the grid is entered
    QString tdo_codigo_referencia;      // reference document type
    qint64 fac_codigo_referencia = 0;   // reference number
    QString creditApplicationNumber;
    Money creditApplicationLimit;       // the imported application's clt_limite_credito
    int creditApplicationInstalments = 0;  // and its cuotas, for the financing steps
    QString fac_concepto;
    QString documentLocation;           // the location the document on screen belongs to
    QString provinceCode;               // header province and sector, "010000" and "010101" when
    QString sectorCode;                 // the screen opens, emptied by clearing it
    QString rateOperator;               // "*" direct conversion pair, "/" inverse pair
    // The interest panel's boxes, as typed (installments, invoice total, initial amount).
    QString interestInstalments;
    QString interestTotal;
    QString interestInitial;
    PriceType priceType = PriceType::Retail;

    // From the document type.
    bool documentIssuesNcf = false;     // tdo_ind_ncf
    bool creditDocument = false;        // tdo_afecta_cxc: an invoice on credit
    bool documentAffectsStock = true;   // Tdo_afecta_existencia
    bool documentAffectsCost = false;   // tdo_afecta_costo
    bool documentIsPromissory = false;  // tdo_afecta_pagares: "Desglose" and "Recibo" enabled
    bool dateEditable = false;          // tdo_modificar_fecha
    QString documentAuthorisation;      // tdo_autorizar
    QString lastAcceptedDocumentType;   // the document type the type field last accepted
    QString cashBoxDocumentType;        // the document type the cash box imposes, or empty
    QString drawerShift;                // caj_turno of the chosen cash box
    int paymentTermDays = 0;            // cpa_dias; 0 without a term
    bool ncfCreditFiscal = false;       // ncf_ind_credito_fiscal of the NCF type
    QString referenceDelivery;          // delivery flag of the imported reference or loaded invoice

    // From the customer.
    QString defaultCashCustomer;        // par_clt_codigo
    QString lastCustomerCode;           // the customer code last entered
    bool customerPaysItbis = true;      // clt_paga_itbis
    bool customerGetsOffers = false;    // CLT_APLICA_OFERTA
    double customerDiscount = 0;        // clt_descuento, percent
    bool customerIsRelatedParty = false;  // the customer group's cgr_indicador_relacionado
    bool saleAgreementRequired = false;   // requiere_acuerdo_factura
    double customerCommissionPercent = 0; // clt_comision
    WalkInCustomer walkIn;                // the buyer's data of a cash sale (also filled from a registered customer)
    bool customerHasAdvances = false;     // advances of the customer can be applied: "Anticipo" enabled

    // State of the grid's pricing: the minimum margin of the offer found by the last
    // offer lookup of a line (0 without an offer).
    double offerMinimumMargin = 0;

    InvoiceSettings settings;
    QList<SaleLine> lines;

    // Beside the grid: the advances applied, the customer's order numbers (one a
    // line, fac_orden), the financing breakdown and the sale agreement.
    QList<AppliedAdvance> advances;
    QString orderNumbers;
    FinancingBreakdown financing;
    SaleAgreementTerms agreement;
    bool agreementFrameOpen = false;  // the screen shows the agreement frame

    // What the document was made from, for its save to mark: the pre-invoices merged
    // into it from the picker (with their company and location), and the location the
    // quotation or pre-invoice named as the reference was read at (empty: nothing
    // imported; the current location). They belong to this document alone: a new or
    // cleared document starts without them, and the save that marks them lets them go.
    PreInvoicePick preInvoicePick;
    QString referenceLocation;

    // The saved invoice brought onto the screen, and its state when it was read
    // ('P' pending, 'A' posted, 'R' rejected). Empty for a new invoice: a number typed
    // into the number box is not a loaded invoice until its load has run to the end,
    // so a save can tell the invoice it may rewrite from a typed number.
    InvoiceKey loadedKey;
    QString loadedState;

    // The re-issue mode switches the entry checks and questions off.
    bool checksApply() const { return mode == InvoiceMode::Standard; }
    // Receipt type "44": the special regime, prices without ITBIS.
    bool specialRegime() const { return receiptType == QLatin1String("44"); }
};

}  // namespace quorbit
