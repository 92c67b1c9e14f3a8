#pragma once

#include "output/PrintedEcfStamp.h"
#include "output/PrintedInvoice.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// The two letter-size customer formats of the invoice screen: formato0001 (the
// invoice with the customer's open balance by age) and formato0004 (company and
// location heading, totals in the invoice's currency and the e-CF QR code).

// Everything both formats print of one saved invoice (its header row with the
// columns of PrintedInvoice).
struct CustomerFormatInvoice {
    PrintedInvoice invoice;
    // The name as the invoice screen shows it (its customer edit): the walk-in name,
    // else the customer's names and surnames. The caller may replace it.
    QString customerName;
    QString creatorName;  // the name of the user who created the invoice (usr_codigo_add)
    bool locationIssuesEcf = false;          // the location's par_loc_ECF is 'S'
    std::optional<EcfStampValues> ecfState;  // the invoice's Ecf_Estados row (read only then)
};

// Reads the invoice of the session's current company and location. "Transacción no
// encontrada.!" (UserError) when there is none.
CustomerFormatInvoice LoadCustomerFormatInvoice(SessionContext ctx, const QString& documentType, qint64 number,
                                                bool locationIssuesEcf);

// How either format runs from the print flow:
//   CustomerFormatInvoice inv = LoadCustomerFormatInvoice(ctx, type, number, issuesEcf);
//   ApplyPrintSettings(format.layout(), settings);  // captions and visibility by name
//   format.setLogo(settings.logoFile);
//   PreviewReport(format.render(ctx, inv), ...);
// Neither format marks the invoice printed.

// Whose copy of a format. The point of sale's formato0001 adds the province's name
// to the sector line; its formato0004 is the re-issue screen's older layout (the
// seller in the heading, the lines' separator from the page's 24th line on).
// The interest-transparent screen's formato0004 is the older layout with the e-CF
// stamp in its summary (`pp2DBarCode3`, `lblCodigoSeguridad3`, `lblFechayfirma3`).
enum class CustomerFormatStyle { InvoiceScreen, ReissueScreen, PointOfSale, InterestTransparent };

class CustomerFormat0001 {
public:
    explicit CustomerFormat0001(CustomerFormatStyle style = CustomerFormatStyle::InvoiceScreen);

    // The print flow sets on it, and they persist between runs: `lblfac_ncf0001`,
    // `lblcia_email0001`, the aging captions `lblfactura`, `lbl30dias`, `lbl60dias`,
    // `lbl90dias`, `lbl120dias`, `lblmas120dias`, `lblBalance`, and the visibility of
    // the logo `ppimage0001`.
    ReportLayout& layout() { return m_layout; }

    // The logo's picture file; an empty path hides it. A file that is no readable
    // picture throws UserError; nothing changes then.
    void setLogo(const QString& path);

    // Runs the format; the page header fills the customer block. Errors propagate
    // (a missing sector prints "Sector no valido.").
    ReportDocument render(SessionContext ctx, const CustomerFormatInvoice& invoice);

private:
    void build();
    void headerBeforePrint();

    ReportLayout m_layout;
    bool m_pointOfSale = false;
    const SessionContext* m_ctx = nullptr;
    const CustomerFormatInvoice* m_invoice = nullptr;
};

class CustomerFormat0004 {
public:
    // The re-issue screen's formato0004 is an older layout: the heading of
    // formato0001 with the NCF (`lblncf0004`), the customer's contact and the seller
    // (`lblvendedor0004`); each line with a thin rule under it from the page's 24th
    // line on; a page footer with the balance by age (`lblfactura0004`,
    // `lbl30dias0004`, `lbl60dias0004`, `lbl90dias0004`, `lbl120dias0004`,
    // `lblmas120dias0004`, `lblbalance0004`), the totals, the signatures and the
    // footer message; no summary and no QR code.
    explicit CustomerFormat0004(bool reissueScreen = false);
    explicit CustomerFormat0004(CustomerFormatStyle style);

    // The print flow sets on it: the captions `lbltotalbruto`, `lbltotaldescuento`,
    // `lbltotalsubtotal`, `lbltotalitbis`, `lbltotaltotal`, the visibility of the
    // gross and discount rows (`lbltotalbruto`, `dbttotalbruto`, `lbltotaldescuento`,
    // `dbttotaldescuento`) and of the logo `ppImage0004`.
    ReportLayout& layout() { return m_layout; }

    void setLogo(const QString& path);  // as CustomerFormat0001::setLogo

    // The re-issue layout: whether its page footer also closes the first page (the
    // print flow leaves it off an invoice of more lines than the first page holds).
    void setFooterOnFirstPage(bool onFirstPage) { m_footerOnFirstPage = onFirstPage; }

    // Runs the format; the page header fills the customer block (a missing province
    // shows its message), the summary the e-CF stamp and the creating user. The page
    // header prints "Página n de m".
    ReportDocument render(SessionContext ctx, const CustomerFormatInvoice& invoice);

private:
    void build();
    void buildReissue();
    void headerBeforePrint(const BandContext& context);
    void detailBeforePrint();
    void summaryBeforePrint();
    void addStamp();
    void stampBeforePrint();

    ReportLayout m_layout;
    bool m_reissue = false;
    bool m_stamp = false;  // the older layout with the e-CF stamp
    bool m_footerOnFirstPage = true;
    int m_linesOnPage = 0;
    const SessionContext* m_ctx = nullptr;
    const CustomerFormatInvoice* m_invoice = nullptr;
};

}  // namespace quorbit
