#pragma once

#include "platform/Money.h"
#include "pos/CardVoucher.h"
#include "sales/SaleDocument.h"
#include "sales/WalkInCustomer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

// One item row of the point of sale's grid (the window's 23 columns, of which 14
// and 20 hold nothing). Prices, quantities, rates and costs stay numbers; the line's
// ITBIS and net amount are amounts. The comment beside each field is its column.
struct PosLine {
    QString articleCode;             // 0  art_codigo
    QString description;             // 1  art_descripcion
    double quantity = 0;             // 2
    double price = 0;                // 3  unit price as typed (ITBIS included when prices include it)
    double discountPercent = 0;      // 4  line discount, percent
    QString serial;                  // 5  sar_codigo (a loaded sale only)
    QString unit;                    // 6  unm_codigo
    QString reference;               // 7  art_referencia
    Money itbis;                     // 8  line ITBIS (dfa_impuesto)
    Money net;                       // 9  line net amount (dfa_neto)
    // The line's discount amount (dfa_descuento) where it is not the percent of its
    // gross: a line that bears no ITBIS on its price as typed (its gross less what the
    // customer was shown), a line loaded as stored.
    std::optional<Money> discount;
    bool controlsStock = false;      // 10 art_controla_existencia = 'S'
    double stock = 0;                // 11 stock of the article (or its last component) in the warehouse
    double unitCost = 0;             // 12 dfa_costo_unitario
    bool taxed = false;              // 13 art_ind_impuesto = 'S'
    double commission = 0;           // 15 art_comision
    double priceWithoutItbis = 0;    // 16 dfa_precio
    QString lineCode;                // 17 lin_codigo
    QString sublineCode;             // 18 sbl_codigo
    QString comment;                 // 19 dfa_comentario
    double itbisPercent = 0;         // 21 art_porciento_itbis
    bool allowsDiscount = false;     // 22 art_aplica_descuento = 'S'

    bool hasArticle() const { return !articleCode.trimmed().isEmpty(); }
    bool operator==(const PosLine&) const = default;
};

// The totals header under the grid (sections 0 to 6) and the item count beside it.
struct PosTotals {
    int rowCount = 0;        // 0 rows of the grid, the empty entry row included
    Money gross;             // 1 gross amount
    Money discount;          // 2 discount
    Money grossLessDiscount; // 3 gross less discount
    Money itbis;             // 4 ITBIS
    Money total;             // 5 total of the sale
    Money cost;              // 6 total cost (plain number, four decimals)
    int itemCount = 0;       // rows holding an article (editcantidadproductos)

    bool operator==(const PosTotals&) const = default;
};

// The header fields of the sale and the facts learnt from them.
struct PosHeader {
    QString documentType;            // editTdo_codigo
    QString documentDescription;     // editdocumento
    QString receiptTypeDigits;       // the two digits of the fiscal receipt type ("02", "32", "44")
    bool documentTypeIssuesNcf = false;  // tdo_ind_ncf of the document type
    QString saleNumber;              // editfac_codigo (typed only to load a saved sale)
    bool saleNumberEditable = false; // the user is not a cashier
    QString nextNumber;              // edittrs: next free number of the document type
    QDate saleDate;                  // editfac_fecha
    QString customerCode;            // editclt_codigo
    QString buyerRnc;                // RNC or cédula of the buyer taken with the customer
    QString customerName;            // editcliente
    QString lastCustomerRead;        // the customer code last read (a change empties the advances)
    QString sellerCode;              // editven_codigo
    QString sellerName;              // editvendedor
    QString drawerCode;              // editcaj_codigo
    bool drawerCounts = false;       // tdo_ind_cuadre_caja of the document type
    QString receiptType;             // editncf_codigo ("E32")
    bool receiptGivesTaxCredit = false;  // ncf_ind_credito_fiscal of the receipt type
    QString rnc;                     // editrnc: RNC or cédula typed for the buyer
    QString receiptTypeLabel;        // lblencf: the receipt type's description, "eNCF" without one
    double globalDiscountPercent = 0;    // editdescuentogbl
    double globalDiscountLimit = 0;      // the approving supervisor's usr_descuento_venta
    QString ncfSequence;             // editncf_secuencia: the digits of the fiscal number taken

    bool operator==(const PosHeader&) const = default;
};

// The entry line above the grid, where an item is typed before it is posted.
struct PosEntry {
    QString articleCode;             // editart_codigo
    double quantity = 0;             // editcantidad
    double offerMinimumQuantity = 0; // the minimum quantity of the offer found
    double price = 0;                // editprecio
    double discountPercent = 0;      // editdescuento
    double netUnitPrice = 0;         // editprecioneto
    double unitDiscount = 0;         // the unit discount beside the net price
    Money subtotal;                  // editsubtotal: quantity x net unit price
    bool lastArticleLocksPrice = false;  // the last article read has art_modificar_precio 'N'

    bool operator==(const PosEntry&) const = default;
};

// The layout of a weighed article's bar code (articulopesado.txt): how many
// characters name the article, how many integer digits the weight has (two
// decimals follow them), the 1-based position the article part starts at, and the
// prefix that marks a weighed code.
struct WeighedCodeLayout {
    int articleLength = 7;
    int weightDigits = 3;
    int startPosition = 1;
    QString prefix = QStringLiteral("99");

    bool operator==(const WeighedCodeLayout&) const = default;
};

// Values the whole window shares while it is open, read by the entry, totals, save
// and print routines.
struct PosFormState {
    QString warehouse;                       // PosWarehouse
    bool docTypeAffectsStock = true;         // tdo_afecta_existencia = 'S'
    bool customerPaysItbis = true;           // clt_paga_itbis = 'S'
    bool customerTakesOffers = true;
    bool customerTakesDiscounts = true;
    double customerCommission = 0;
    WalkInCustomer walkInCustomer;           // cash-customer data of the buyer
    QString walkInProvince = QStringLiteral("010000");
    QString walkInSector = QStringLiteral("010101");
    double entryDiscountPercent = 0;
    double weighedQuantity = 0;
    QString weighedArticleCode;
    bool movingBackward = false;
    WeighedCodeLayout weighedCodeLayout;
    double maxLineQuantity = 0;              // par_cantidad_maxima; 0: no limit
    double maxLinePrice = 0;                 // par_precio_maximo; 0: no limit
    bool userMayChangePrice = false;         // usr_modifica_precio
    bool userMayDeleteItems = false;         // usr_borra_item
    QString userDrawer;                      // usuarios.caj_codigo
    QString userSeller;                      // usuarios.ven_codigo
    QString userDefaultInvoiceType;          // usuarios.tdo_factura_default
    QString fiscalValueInvoiceType;          // parametros_fac.tdo_factura_valor_fiscal
    QString ticketPort = QStringLiteral("LPT1");  // PosTicketPort
    bool ticketPortMissing = false;          // PosTicketPortMissing
    bool ticketPortIsPrinter = false;        // the port is the name of the default printer
    QString fiscalPrinterId;
    bool fiscalPrinterReady = false;
    bool saveWithoutPrintingAllowed = false; // CAJ par_guardar_sinimprimir = "s"
    bool advancesAtSale = false;             // par_iniciales_pvta = 'S'
    QString groupByLine;                     // par_agrupar_ft_linea: 'S' groups the letter layouts by line
    bool ncfSequencesByCompany = false;      // cia_ncf_cialoc = 'C'
    QString sendEcfAtOnce;                   // companias.gs_interfa, trimmed
    bool locationIssuesEcf = false;          // par_loc_ecf of the location
    bool transparentItbis = false;           // par_transparentar_itbis = 'S'
    QString defaultPaymentTerm;              // par_cpa_codigo
    bool docTypeAuthorize = false;           // tdo_autorizar
    QString drawerShift;                     // caj_turno
    QStringList shortStockArticles;          // articles short of stock, joined with ", " when shown
    QString saleState = QStringLiteral("P"); // PosSaleState: 'P', 'H' while holding
    bool paymentPanelPending = false;
    bool paymentPanelFromPrint = false;
    bool saveWithoutPrinting = false;
    // The print that saves the sale shows its receipt on screen (no printer was there):
    // the save checks the layout that the preview runs.
    bool receiptOnScreen = false;
    bool numberTakenAutomatically = false;
    double saleExchangeRate = 1;
    QString saleLocation;
    bool justPrinted = false;
    bool defaultsPending = true;
    bool viewOnly = false;                   // the sale on screen was handed over to be looked at only
    bool cardControl = false;                // par_control_tarjeta_pos = "s"
    // The card-terminal buttons are shown: the save records the sale's vouchers.
    bool cardTerminalShown = false;
    // The price column's key rule: the first key since clearing arms the check,
    // the second runs it once.
    bool priceKeyArmed = false;
    bool priceKeyChecked = false;
};

// The payment panel (panelfpa): the rows of its grid sgDesglose and the amounts
// beside them. A row's rate (column 4) of 0 is an empty cell.
struct PosPaymentPanel {
    QList<PaymentItem> rows;     // sgDesglose
    Money invoiceAmount;         // EditMontoFactura: the sale's net total less the advances applied
    Money received;              // editValorPagado
    Money change;                // EditDevuelta
    Money pending;               // editpendiente
    bool cardTicked = false;     // cbTarjeta: a sale paid by card
};

// The sale on screen: header, item rows (the window's empty entry row not among
// them), totals and the entry line.
struct PosSale {
    PosHeader header;
    QList<PosLine> lines;
    PosTotals totals;
    PosEntry entry;
    // The payment panel, the advances applied (sgAnticipo, in grid order) and the
    // financing breakdown of a sale on instalments.
    PosPaymentPanel payment;
    QList<AppliedAdvance> advances;
    FinancingBreakdown financing;
    // The card-terminal vouchers approved for the sale's payment rows (sgverifon).
    CardVoucherGrid cardVouchers;
    // The state of the saved sale on screen when it was read ('H', 'P', 'A', 'R');
    // empty for a new sale. A posted or rejected sale is only shown.
    QString loadedState;
    // The document type the sale on screen is stored under (read back, or saved by
    // the window); empty for a new sale. Its number and fiscal number are that type's:
    // the type of a stored sale is not changed on screen.
    QString storedType;
    // Whether the "Desglose" button is enabled: the sale may be financed, and then
    // needs its breakdown before it is saved.
    bool financingEnabled = false;

    bool readOnly() const { return loadedState == QLatin1String("A") || loadedState == QLatin1String("R"); }
};

}  // namespace quorbit
