#pragma once

#include "platform/Money.h"
#include "session/CurrencyConversion.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quorbit {

// The screen an e-CF is issued from. The point of sale issues its counter sales with
// a few differences from the invoice screens, in who the buyer is, when a document
// is issued again and how its items are written (GenerareNCF, FillInvoiceEcf).
enum class EcfIssuingScreen { Invoice, PointOfSale };

// The current location's e-CF settings (localidades), each trimmed. The certificate
// password and the hosting credentials are secrets: never logged or shown.
struct EcfLocationSettings {
    QString issuesEcf;            // par_loc_ecf
    QString environment;          // AmbienteTrabajo: "eCF", "CerteCF" or "TesteCF"
    QString certificatePath;      // RutayNombreCertificado
    QString certificatePassword;  // ClaveCertificado
    QString folder;               // RutaFacturacionECF
    QString folder250;            // RutaFacturacionECF_250
    QString uploadXml;            // subirXML: "S" uploads to the hosting service
    QString hostingUrl;           // url_envioXML
    QString hostingCredentials;   // credencialesHosting
};

// The addresses of the tax authority's services for one environment.
struct EcfServiceUrls {
    QString seed;                // SeedUrl
    QString validateSeed;        // ValidateSeedUrl
    QString stampQuery;          // StampQueryUrl, ends in "?"
    QString summaryStampQuery;   // SummaryStampQueryUrl, ends in "?"
    QString summaryReception;    // SummaryReceptionUrl
    QString reception;           // ReceptionUrl
    QString status;              // StatusUrl
};

// What one issue attempt of an invoice's e-CF loads, prepares and learns: the values
// the steps of the attempt share (the filler, the signing, the stamp URL, the
// exchange with the tax authority and the state record).
struct EcfIssueValues {
    // The invoice.
    QString company;
    QString location;
    QString documentType;        // tdo_codigo
    qint64 number = 0;           // fac_codigo
    QString receiptType;         // the fiscal receipt class code, "E31"
    int ecfType = 0;             // EcfTypeNumber: 31 of "E31"
    QString ecfTypeMark;         // characters 2-3 of the class code: "31", "44"
    QString encf;                // ENcf: fac_ncf
    QDate documentDate;          // fac_fecha
    QString customerCode;        // clt_codigo of the invoice
    QString customerName;        // the customer's name as saved with the invoice
    QString sellerCode;          // ven_codigo
    QString buyerProvince;       // pro_codigo of the invoice
    QString buyerSector;         // sec_codigo of the invoice
    QString issuerProvince = QStringLiteral("010000");
    QString issuerMunicipality = QStringLiteral("010101");
    QString transparentItbis;    // par_transparentar_itbis as stored
    bool creditDocument = false; // the document type's tdo_afecta_cxc is 'S'

    // Issuer and buyer.
    QString issuerName;          // cia_descripcion
    QString issuerRnc;           // loc_rnc without dashes (cut to 11 by the filler)
    QString issuerAddress;       // loc_direccion
    QString issuerPhone;
    QString issuerFax;
    QString issuerEmail;
    QString buyerTaxId;          // RNC or cédula without dashes; empty when none (cut to 11 by the filler)
    QString buyerContact;        // clt_contacto
    QString buyerAddress;        // clt_direccion
    QString buyerEmail;          // clt_email

    // Amounts of the header.
    Money invoiceTax;            // fac_impuesto
    Money invoiceSubtotal;       // fac_subtotal
    Money invoiceNet;            // fac_neto
    Money invoiceDiscount;       // fac_descuento
    Money invoiceTotal;          // the e-CF's MontoTotal in the company's currency: the amount compared with 250,000

    // The invoice's currency (mon_codigo, trimmed) and the company's. The e-CF writes
    // every amount in the company's currency, an invoice in another one converted at
    // its own rate (mon_tasa, with the direction of the stored pair).
    QString currency;
    QString companyCurrency;
    DocumentRate rate;

    // Dates as the e-CF writes them (dd-mm-yyyy, hh:mm:ss).
    QString sequenceExpiryDate;  // of the class "FT" of the receipt type; empty when none
    int paymentKind = 1;         // 1 cash, 2 credit
    QString paymentDueDate;
    QString issueDate;
    QString signatureTime;       // the server's time when the attempt started
    QString signatureDateText;   // issue date until signed, then the signed FechaHoraFirma
    QString signatureDateTime;   // issueDate + " " + signatureTime

    EcfLocationSettings settings;
    EcfServiceUrls urls;

    // Files and the document's stamp.
    bool fullEcfMode = true;     // false: a consumer invoice under 250,000 sends its summary
    QString ecfFilePath;         // the file being signed or sent
    QString fullEcfCopyPath;     // summary mode: the signed full e-CF in folder250
    QString fullEcfCopyName;     // its bare file name
    QString totalAmountText;     // the MontoTotal text of the last filled document
    QString securityCode;
    QString stampUrl;

    // The exchange with the tax authority in this attempt.
    QString lastHttpStatus;
    QString authToken;
    bool seedSigned = false;
    bool received = false;       // the reception service answered 200: the document was sent
    QString trackId;
    QString stateCode;           // "" unknown, "P", "1", "2", "3", "4"
    QString stateText;           // the authority's state words
    QString message;             // the authority's message
    bool issued = false;         // EcfIssued
};

// The one-line status panel of the issuing screen: each text is shown at once, an
// empty text clears it; hide() takes the panel away. The engine never needs it:
// without a panel the texts go nowhere.
struct EcfStatusPanel {
    std::function<void(const QString&)> show;
    std::function<void()> hide;

    void text(const QString& t) const
    {
        if (show)
            show(t);
    }
    void close() const
    {
        if (hide)
            hide();
    }
};

}  // namespace quorbit
