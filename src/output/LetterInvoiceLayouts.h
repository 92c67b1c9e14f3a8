#pragma once

#include "output/PrintedEcfStamp.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

// The letter-size invoice layouts of the invoice screen: ppReport1 (the main one,
// with the customer block, the instalment plan, the e-CF QR code and the payment
// sub-report), ppReport10 (grouped by product line) and ppReport11 (with the
// location's logo). Their band events only set captions and visibility from the
// values handed in: they never write into the screen, and they do not mark the
// invoice printed (the print flow does that once output reached a printer or a file).

enum class LetterLayout { Report1, Report10, Report11 };

// Whose copy of the layouts: the invoice screen's, the re-issue screen's (ppReport1
// with a unit column) or the point of sale's. The point of sale's ppReport1 prints
// the customer's address over two lines (characters 1-60, then the rest with the
// customer's description) and the sector and province on a line of their own, the
// unit code, its description and the quantity converted to the unit under the
// display parameters, its financing summary with the e-CF stamp in the invoice's
// footer band, and the current user's code beside "Realizado Por".
// The interest-transparent screen's ppReport1 prints the unit's description after
// the quantity and, as "IMPORTE", the price times the quantity (`dfaimporte`, the price
// already carrying the interest) without an ITBIS column; a credit invoice shows the
// sum of those amounts ("Importe:") and the financed balance ("Financiado:").
// The transport-vehicle screen's ppReport1 is the invoice screen's with "Placa:" and
// the vehicle's code (lblplaca) and description (memmedio) where the contact stands,
// and the company's RNC (cia_rnc) in the location's block.
enum class LetterStyle { InvoiceScreen, ReissueScreen, PointOfSale, InterestTransparent, TransportVehicle };

// What the screen holds that the layouts print.
struct LetterScreenValues {
    QString customerName;             // editcliente
    QString customerPhoneText;        // CustomerPhoneText
    QString customerAddressText;      // CustomerAddressText
    QString customerDescriptionText;  // CustomerDescriptionText
    QString customerTaxIdText;        // CustomerTaxIdText
    QString customerNicknameText;     // CustomerNicknameText
    QString quantityCaption;          // par_label_cantidad, trimmed
    bool locationIssuesEcf = false;   // the location's par_loc_ECF is 'S'
    bool locationIndicator = false;   // LocationIndicator
    bool unitBreakdown = false;       // par_desglozar_unm is 'S'
    QString piecesCaption;            // par_label_cant_desglosada (the point of sale)
    // The re-issue screen's copy: its customer look-up shows no message.
    bool reissueScreen = false;
};

// Everything the three layouts print of one saved invoice.
struct LetterInvoice {
    QString company;
    QString location;
    QString documentType;
    qint64 number = 0;

    Row header;              // the invoice with its company, location, seller, term, fiscal type and document type
    QList<Row> rows;         // one per line: the header's columns plus the line's (its warehouse as alm_codigo_1)
    QList<Row> payments;     // facturas_formas_pago with formas_pago, without rows in state 'N' or 'R'
    std::optional<Row> walkIn;        // facturas_clientes_contado
    std::optional<Row> customer;      // the customer master row
    QString customerLookupTaxId;      // cash invoice whose walk-in row has no cédula: the customer's RNC or cédula
    QString sectorDescription;        // FindSector, when the customer has a province and a sector
    QString provinceDescription;      // FindProvince, when the customer has a province
    std::optional<Row> instalments;   // facturas_desglose
    std::optional<EcfStampValues> ecfState;
    QString creatorName;              // the name of usr_codigo_add
    QString currentUserCode;          // the session's user (the point of sale prints it)
    QDateTime printedAt;              // "Fecha Imp:"

    LetterScreenValues screen;
};

// Reads the invoice of the session's current company and location for the layout.
// The look-ups that show a message when their code is missing (the customer of a
// cash invoice without a walk-in cédula, the customer's province) run here, before
// any band prints. "Transacción no encontrada.!" (UserError) when there is no such invoice.
LetterInvoice LoadLetterInvoice(SessionContext ctx, LetterLayout layout, const QString& documentType, qint64 number,
                                const LetterScreenValues& screen);

// What the print flow sets on the layouts before one runs, by component name (a band
// name, or "<layout>.PageFooter", for a band's visibility).
struct LetterPrintSettings {
    QMap<QString, QString> captions;
    QMap<QString, bool> visible;
    QMap<QString, QString> fontStyle;  // "bold", "underline", "bold underline", "" (plain)
    QStringList paymentMemo;           // memfpaft, one line per payment form
    double pageHeightInches = 11;      // 5.5 for the half-letter format
};

class LetterInvoiceLayouts {
public:
    // The re-issue screen's copy of ppReport1 has a unit column "UNM" after the
    // quantity (the unit's description) and prices with two decimals.
    explicit LetterInvoiceLayouts(bool reissueScreen = false);
    explicit LetterInvoiceLayouts(LetterStyle style);

    ReportLayout& layout(LetterLayout which);

    // Sets the captions, visibility and font styles that name a component (or band)
    // of the three layouts, the payment memo and the page height. They persist
    // between renders, as the print flow expects; names no layout has are ignored.
    void apply(const LetterPrintSettings& settings);

    // Runs the layout for the invoice. Errors of band events (a logo that cannot be
    // read) propagate.
    ReportDocument render(LetterLayout which, const LetterInvoice& invoice);

private:
    void build1();
    void build10();
    void build11();
    void header1BeforePrint();
    void groupHeader1BeforePrint();
    void detail1BeforePrint(const BandContext& context);
    void groupFooter1BeforePrint();
    void footer1BeforePrint();
    void header11BeforePrint(const BandContext& context);
    void buildPointOfSale1();
    void header1PointOfSale();
    void detail1PointOfSale(const BandContext& context);
    void groupFooter1PointOfSale();
    void buildInterestTransparent1();
    void groupFooter1InterestTransparent();
    void buildTransportVehicle1();

    ReportLayout m_report1;
    ReportLayout m_report10;
    ReportLayout m_report11;
    std::shared_ptr<ReportLayout> m_payments;
    bool m_reissue = false;
    bool m_pointOfSale = false;
    bool m_interestTransparent = false;
    bool m_transportVehicle = false;
    bool m_footer11OnFirstPage = true;
    Money m_lineTotal;  // ppReport10: the product line printing
    const LetterInvoice* m_invoice = nullptr;  // set while render() runs
};

// The name printed on ppReport1: the customer's name, and the nickname in brackets
// when there is one.
QString LetterCustomerName(const QString& name, const QString& nickname);

}  // namespace quorbit
