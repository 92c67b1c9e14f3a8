/*
 * Builds three letter-size invoice layouts in code, fills them from a loaded invoice and renders
 * one into a document. LoadLetterInvoice gathers the header, lines, customer, instalments and
 * stamp data; the constructor places the components once and adjusts ppReport1 to the chosen
 * style; apply sets the print flow's captions, visibility and fonts; render lends the invoice to
 * the beforePrint callbacks through m_invoice. The callbacks run as bands print, so a value from
 * apply lasts only where no callback writes the same component. A layout keeps its state between
 * renders, which is why the callbacks clear the customer and instalment captions before filling
 * them.
 */
#include "output/LetterInvoiceLayouts.h"

#include "ecf/EcfStateRecord.h"
#include "output/LayoutComponents.h"
#include "output/PrintedInvoice.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"

#include <QImageReader>

#include <stdexcept>

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

// Fixes the pen at 0.1 mm, so the title, total and signature lines of the three layouts have one
// weight.
ReportComponent rule(const QString& name, double x, double y, double w)
{
    return layout::rule(name, x, y, w, 0.1);
}

// The customer's identity line: "RNC: " when he has an RNC, else "CEDULA: ", else none.
QString RncOrCedulaCaption(const Row& c)
{
    // Trimming serves only the test; the value prints with whatever blanks the column holds. The
    // RNC wins even when the customer also has a cedula.
    if (!c.text(QStringLiteral("clt_rnc")).trimmed().isEmpty())
        return QStringLiteral("RNC: ") + c.text(QStringLiteral("clt_rnc"));
    if (!c.text(QStringLiteral("clt_cedula")).trimmed().isEmpty())
        return QStringLiteral("CEDULA: ") + c.text(QStringLiteral("clt_cedula"));
    return QString();
}

// The row pitch in millimetres, equal to the height label gives to fonts of up to 9 points. The
// totals, the instalment block and the point-of-sale shifts are spaced by multiples of it.
constexpr double kRow = 4;
// The last column of a band ends at this width, for example 175 + 28.2 for the totals and 179 +
// 24.2 for the line amounts.
constexpr double kWidth = 203.2;  // letter width inside the margins
const QString kTotal = QStringLiteral("###,###,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");

// Aligned right, so that figures of different lengths line up under their right-aligned heading;
// kTotal applies unless the column needs other decimals.
ReportComponent amount(const QString& name, const QString& column, double x, double y, double w,
                       const QString& format = kTotal)
{
    return field(name, column, x, y, w, format, ReportAlign::Right);
}

// Takes and returns the component by value, so it can wrap a builder call inside band.add. The
// component stays in the layout under its name, and a callback or apply can show it later.
ReportComponent hidden(ReportComponent c)
{
    c.visible = false;
    return c;
}

// Trimmed and upper-cased before the comparison, so "s " counts as yes; any other text, an empty
// one included, counts as no.
bool isS(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

// Three signature lines with their captions, `y` being the line.
void addSignatures(ReportBand& band, const QString& prefix, const QStringList& captions, double y, double width,
                   double gap)
{
    // With a width of 45 and a gap of 5 the lines start at 0, 50 and 100. Numbering starts at 1,
    // so the prefix "ppFooter1" gives ppFooter1Linea1 and ppFooter1Firma1; the prefix has to
    // differ between bands to keep the names apart.
    for (int i = 0; i < captions.size(); ++i) {
        const double x = i * (width + gap);
        band.add(rule(prefix + QStringLiteral("Linea") + QString::number(i + 1), x, y, width));
        band.add(label(prefix + QStringLiteral("Firma") + QString::number(i + 1), captions[i], x, y + 1, width,
                       ReportAlign::Center));
    }
}

// The component visibility, caption or font a name selects in a layout, if any.
ReportBand* findBand(ReportLayout& layout, const QString& name)
{
    // band throws for a name the layout lacks. Turning that into a null pointer lets apply offer
    // each name to each layout and pass over those that belong elsewhere.
    try {
        return &layout.band(name);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

// The location block of ppReport1's page header, which the header callbacks show or hide as one.
// They reach each name through component, which returns a reference, so a name listed here has to
// be placed by build1.
const QStringList kLocationBlock1 = {"dbCia_Descripcion", "dbLoc_Descripcion", "lblTelef", "dbLoc_Telefono",
                                     "lblFax", "dbLoc_Fax", "lblrnc", "dbtcia_rnc"};
// The matching block of ppReport11, hidden as one when the logo prints in its place.
const QStringList kLocationBlock11 = {"dbloc_Descripcion11", "dbLoc_Direccion11", "lblTelef11", "dbLoc_Telefono11",
                                      "lblFax11", "dbLoc_Fax11", "lblrnc11", "dbloc_rnc11"};
// The instalment block: caption component, value component.
const QList<std::pair<QString, QString>> kInstalments = {
    {"lblInicialCap", "lblFac_inicial"},
    {"lblCuotasCap", "lblfac_cuotas"},
    {"lblCompletivoCap", "lblfac_completivo_inicial"},
    {"lblValorCuotasCap", "lblfac_monto_cuotas"},
    {"lblInicialNoPagadoCap", "lblfac_inicial_no_pagado"},
    {"lblRestanteCap", "lblfac_restante"},
};

}  // namespace

// A blank nickname leaves the name unchanged. Only the nickname is trimmed: name "ABC" with
// nickname " X " gives "ABC (X)".
QString LetterCustomerName(const QString& name, const QString& nickname)
{
    if (nickname.trimmed().isEmpty())
        return name;
    return name + QStringLiteral(" (") + nickname.trimmed() + QLatin1Char(')');
}

// true selects ReissueScreen and false InvoiceScreen; the remaining styles are passed to the
// constructor that takes a LetterStyle.
LetterInvoiceLayouts::LetterInvoiceLayouts(bool reissueScreen)
    : LetterInvoiceLayouts(reissueScreen ? LetterStyle::ReissueScreen : LetterStyle::InvoiceScreen)
{
}

// Each flag compares the same style with a different value, so at most one is true; InvoiceScreen
// leaves all four false and build1's design stands. They are set before the body runs because
// build1 already reads m_reissue. m_payments is created here too, since build1 adds its band and
// hands it to the subreport component.
LetterInvoiceLayouts::LetterInvoiceLayouts(LetterStyle style)
    : m_report1(QStringLiteral("ppReport1"), ReportPageSetup::letter()),
      m_report10(QStringLiteral("ppReport10"), ReportPageSetup::letter()),
      m_report11(QStringLiteral("ppReport11"), ReportPageSetup::letter()),
      m_payments(std::make_shared<ReportLayout>(QStringLiteral("ppSubReport1"), ReportPageSetup::letter())),
      m_reissue(style == LetterStyle::ReissueScreen),
      m_pointOfSale(style == LetterStyle::PointOfSale),
      m_interestTransparent(style == LetterStyle::InterestTransparent),
      m_transportVehicle(style == LetterStyle::TransportVehicle)
{
    // build1 has to come first: the style builders look up its bands and components by name and
    // alter them in place. Each builder runs once per object. buildPointOfSale1 translates
    // headings and adds to band heights, so a second run would move everything again.
    build1();
    if (m_pointOfSale)
        buildPointOfSale1();
    if (m_interestTransparent)
        buildInterestTransparent1();
    if (m_transportVehicle)
        buildTransportVehicle1();
    build10();
    build11();
}

ReportLayout& LetterInvoiceLayouts::layout(LetterLayout which)
{
    switch (which) {
    case LetterLayout::Report10:
        return m_report10;
    case LetterLayout::Report11:
        return m_report11;
    case LetterLayout::Report1:
        break;
    }
    // Report1 breaks out of the switch to reach this return, so a value that matches no case also
    // gets ppReport1 and every path returns a layout.
    return m_report1;
}

// Places ppReport1's bands and components at their design positions. A field names the column it
// shows from the record; a label without a caption waits for a callback or for apply. The
// component names are the contract between these parts: the callbacks, the style builders, apply
// and the name lists above find components by them, so a renamed component has to be renamed in
// all of those.
void LetterInvoiceLayouts::build1()
{
    const auto C = ReportAlign::Center;
    const auto R = ReportAlign::Right;

    ReportBand& header = m_report1.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 26);
    header.growHeight = true;
    // The lambda captures this, so the object has to outlive any rendering of its layouts, and a
    // copy of the layout would still call back into this object. The same holds for the other
    // beforePrint callbacks below.
    header.beforePrint = [this](ReportBand&, const BandContext&) { header1BeforePrint(); };
    header.add(field("tdo_msg_encabezado", "tdo_msg_encabezado", 0, 0, kWidth, {}, C, true));
    header.add(field("dbCia_Descripcion", "loc_descripcion", 0, 4, kWidth, {}, C, true, 14));
    header.add(field("loc_slogan", "loc_slogan", 0, 10.5, kWidth, {}, C, true, 14));
    // This part of the location block starts hidden; header1BeforePrint sets its visibility for
    // each invoice from the document type's headings flag.
    header.add(hidden(field("dbLoc_Descripcion", "loc_direccion", 30, 17, 130, {}, C)));
    header.add(label("lblFechaImp", QStringLiteral("Fecha Imp:"), 162, 17, 16));
    header.add(label("lblFechaImpresion", {}, 178, 17, 25.2));
    // The callbacks leave this mark alone, so it prints only when the caller shows it, for
    // instance through the visible map given to apply.
    ReportComponent reprint =
        hidden(label("lblreimpresion", QStringLiteral("ReImpresion"), 0, 21.5, 25, ReportAlign::Left, true));
    reprint.font.underline = true;
    header.add(reprint);
    header.add(hidden(label("lblTelef", QStringLiteral("Tel.:"), 40, 21.5, 8)));
    header.add(hidden(field("dbLoc_Telefono", "loc_telefono", 48, 21.5, 30)));
    header.add(hidden(label("lblFax", QStringLiteral("Fax:"), 80, 21.5, 8)));
    header.add(hidden(field("dbLoc_Fax", "loc_fax", 88, 21.5, 30)));
    header.add(hidden(label("lblrnc", QStringLiteral("RNC:"), 120, 21.5, 8)));
    header.add(hidden(field("dbtcia_rnc", "loc_rnc", 128, 21.5, 30)));
    header.add(label("lblHora", QStringLiteral("Hora:"), 162, 21.5, 16));
    header.add(field("HORA_ADD", "hora_add", 178, 21.5, 25.2));

    ReportBand& group = m_report1.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 40);
    // The group header and the group footer break on the same column. LoadLetterInvoice starts
    // each row from the invoice's header, so the rows agree on it and one invoice forms one group.
    group.breakField = QStringLiteral("fac_codigo");
    group.growHeight = true;
    group.beforePrint = [this](ReportBand&, const BandContext&) { groupHeader1BeforePrint(); };
    group.add(hidden(label("lblconduce", QStringLiteral("ESTA FACTURA REQUIERE CONDUCE"), 0, 0, 50, ReportAlign::Left,
                           true, 6)));
    group.add(field("dbttipodocumento", "tdo_descripcion", 50, 0, 103, {}, C, false, 12));
    group.add(label("lblFecha", QStringLiteral("Fecha:"), 160, 0, 15));
    group.add(field("Fac_fecha", "fac_fecha", 175, 0, 28.2, kDate));
    group.add(label("lblVenceNcf", QStringLiteral("VENCE NCF:"), 0, 5.5, 18, ReportAlign::Left, true, 6));
    group.add(field("div_vence_ncf", "div_vence_ncf", 18, 5.5, 30, kDate, ReportAlign::Left, true, 6));
    group.add(label("lblNumero", QStringLiteral("Número:"), 160, 5.5, 15));
    group.add(field("Fac_codigo", "fac_codigo", 175, 5.5, 28.2));
    group.add(label("lblCliente", QStringLiteral("CLIENTE:"), 0, 9.5, 15));
    group.add(field("CLT_CODIGO", "clt_codigo", 15, 9.5, 28));
    // The design caption is replaced at print. Caption and number share this one label, which is
    // why it is 53 mm wide and has no value field beside it.
    group.add(label("lblrnccedula", QStringLiteral("RNC/CEDULA:"), 45, 9.5, 53));
    group.add(label("lblClt_Telefonos", {}, 100, 9.5, 103.2));
    group.add(label("lblclt_nombres", {}, 0, 13.5, 125, ReportAlign::Left, true));
    // The callbacks write neither lblNCF nor lblncf_descripcion, nor lblvendedor below. Their
    // texts come from the caller, for instance through the captions given to apply, and stay on
    // the layout until they are replaced, so each print has to set them.
    group.add(label("lblNCF", {}, 130, 13.5, 73.2));
    group.add(label("lblncf_descripcion", {}, 130, 17.5, 73.2));
    // Wraps, because header1BeforePrint joins the address, the description, the sector and the
    // province into this one caption.
    group.add(memo(label("memDireccion", {}, 0, 21.5, 125)));
    group.add(label("lblcontacto", QStringLiteral("Contacto:"), 130, 21.5, 15));
    group.add(label("lblclt_contacto", {}, 145, 21.5, 58.2));
    group.add(label("lblVendedorCap", QStringLiteral("Vendedor:"), 0, 25.5, 16));
    group.add(label("lblvendedor", {}, 16, 25.5, 110));
    group.add(label("lblConcepto", QStringLiteral("CONCEPTO:"), 0, 29.5, 18));
    group.add(field("FAC_CONCEPTO", "fac_concepto", 18, 29.5, 110));
    group.add(label("lblCondicion", QStringLiteral("Cond/Pgo.:"), 130, 29.5, 18));
    group.add(field("CPA_DESCRIPCION", "cpa_descripcion", 148, 29.5, 55.2));
    group.add(rule("lnTitulos1", 0, 33.7, kWidth));
    // The headings repeat the left edge and width of the detail fields they stand over, for
    // example 0 and 18 for the quantity or 139 and 20 for the price. A column moved in one band
    // has to move in the other, as the style adjustments do.
    group.add(label("lblCantidad", QStringLiteral("Cantidad"), 0, 34.3, 18, R));
    group.add(label("lblAlm", QStringLiteral("ALM"), 20, 34.3, 10));
    group.add(label("lblCodigo", QStringLiteral("Codigo"), 31, 34.3, 20));
    group.add(label("lblDescripcion", QStringLiteral("Descripcion"), 52, 34.3, 60));
    group.add(label("lblReferencia", QStringLiteral("Referencia"), 113, 34.3, 25));
    group.add(label("lblPrecio", QStringLiteral("Precio"), 139, 34.3, 20, R));
    group.add(label("lblItbis", QStringLiteral("Itbis"), 160, 34.3, 18, R));
    group.add(label("lblImporte", QStringLiteral("Importe"), 179, 34.3, 24.2, R));
    group.add(rule("lnTitulos2", 0, 38.5, kWidth));

    // Two text rows of 4 mm: the article and its figures at 0, the serial number or the comment at
    // 4.
    ReportBand& detail = m_report1.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 8);
    detail.growHeight = true;
    detail.beforePrint = [this](ReportBand&, const BandContext& context) { detail1BeforePrint(context); };
    detail.add(amount("Dfa_cantidad", "dfa_cantidad", 0, 0, 18, QStringLiteral("#,0.00")));
    detail.add(field("ALM_CODIGO_1", "alm_codigo_1", 20, 0, 10));
    detail.add(field("Art_codigo", "art_codigo", 31, 0, 20));
    detail.add(field("ART_DESCRIPCION", "art_descripcion", 52, 0, 60));
    detail.add(field("ART_REFERENCIA", "art_referencia", 113, 0, 25));
    // Four decimals in this design; the reissue and interest styles replace the format with one of
    // two decimals.
    detail.add(amount("Dfa_precio", "dfa_precio", 139, 0, 20, QStringLiteral("#,0.0000")));
    detail.add(amount("Dfa_impuesto", "dfa_impuesto", 160, 0, 18, QStringLiteral("#,###,##0.00")));
    detail.add(amount("Dfa_neto", "dfa_neto", 179, 0, 24.2));
    detail.add(label("lblserie", QStringLiteral("Serie:"), 52, 4, 10));
    // dfa_comentario is only the starting column. detail1BeforePrint points the memo to sar_codigo
    // for a line that has one.
    detail.add(memo(field("dbmemo", "dfa_comentario", 62, 4, 76)));
    if (m_reissue) {
        // The unit column goes after the quantity; the columns up to the
        // description move right and the description narrows.
        detail.component(QStringLiteral("Dfa_precio")).format = QStringLiteral("#,###,##0.00");
        // The shift of 11 mm takes the warehouse heading from 20 to 31, the code from 31 to 42 and
        // the description from 52 to 63. That frees 20 to 30 for the unit column.
        for (const char* name : {"lblAlm", "lblCodigo", "lblDescripcion"})
            group.component(QString::fromLatin1(name)).rectMm.translate(11, 0);
        for (const char* name : {"ALM_CODIGO_1", "Art_codigo", "ART_DESCRIPCION", "lblserie", "dbmemo"})
            detail.component(QString::fromLatin1(name)).rectMm.translate(11, 0);
        // 63 + 49 = 112, the right edge the description had before (52 + 60), so the reference at
        // 113 stays clear.
        group.component(QStringLiteral("lblDescripcion")).rectMm.setWidth(49);
        detail.component(QStringLiteral("ART_DESCRIPCION")).rectMm.setWidth(49);
        // The same reckoning for the comment: it now starts at 73 and ends at 138, as it did with
        // 62 + 76.
        detail.component(QStringLiteral("dbmemo")).rectMm.setWidth(65);
        group.add(label("lblUnm", QStringLiteral("UNM"), 20, 34.3, 10));
        // A label and not a field, since detail1BeforePrint writes its caption line by line and
        // blanks it for a line without a unit.
        detail.add(label("lblUnidadMedida", {}, 20, 0, 10));
    }

    ReportBand& footer = m_report1.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 24);
    footer.breakField = QStringLiteral("fac_codigo");
    footer.growHeight = true;
    footer.beforePrint = [this](ReportBand&, const BandContext&) { groupFooter1BeforePrint(); };
    footer.add(rule("lnTotales", 0, 0.5, kWidth));
    // The text comes from apply, which joins the payment memo into it. It starts where the
    // instalment labels do; those stay hidden until an invoice has an instalment plan.
    footer.add(memo(label("memfpaft", {}, 0, 2, 125)));
    const QStringList instalmentCaptions = {"Inicial:",     "Cuotas:",           "Completivo Inicial:",
                                            "Valor Cuotas:", "Inicial no Pagado:", "Restante:"};
    // Two columns of three rows: even indexes start at 0, odd ones at 80, and i / 2 picks the row.
    // Index 3 gives x 80 and y 2 + 1 * 4 = 6, with its value at 100. The captions are read by the
    // same index, so both lists have to keep the same order.
    for (int i = 0; i < kInstalments.size(); ++i) {
        const double x = (i % 2) ? 80 : 0;
        const double y = 2 + (i / 2) * kRow;
        footer.add(hidden(label(kInstalments[i].first, instalmentCaptions[i], x, y, (i % 2) ? 20 : 27)));
        footer.add(hidden(label(kInstalments[i].second, {}, x + ((i % 2) ? 20 : 27), y, (i % 2) ? 30 : 52)));
    }
    // The second name serves twice: as the component's name and, in lower case, as its column, so
    // FAC_BRUTO shows fac_bruto. A name that differs from its column in more than case would show
    // nothing of that column.
    const QList<std::pair<QString, QString>> totals = {{"lblbruto", "FAC_BRUTO"},
                                                       {"lblsubtotal", "FAC_SUBTOTAL"},
                                                       {"lblDescuento", "Fac_descuento"},
                                                       {"lblitbis", "Fac_impuesto"},
                                                       {"lbltotal", "Fac_neto"}};
    const QStringList totalCaptions = {"Monto Facturado ", "SubTotal ", "Descuento ", "Itbis ", "Total "};
    for (int i = 0; i < totals.size(); ++i) {
        // The five rows start at 2, 6, 10, 14 and 18; the last ends at 22, inside the band's 24
        // mm. Only the total, at index 4, is bold.
        const double y = 2 + i * kRow;
        footer.add(label(totals[i].first, totalCaptions[i], 135, y, 40, ReportAlign::Left, i == 4));
        footer.add(amount(totals[i].second, totals[i].second.toLower(), 175, y, 28.2));
    }

    // The page footer keeps the QR code beside the signatures, so that it fits a
    // half-letter page under the heading and a few lines.
    ReportBand& pageFooter = m_report1.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand1"), 46);
    pageFooter.beforePrint = [this](ReportBand&, const BandContext&) { footer1BeforePrint(); };
    // Stands just above the first signature line. footer1BeforePrint writes the creator's name
    // here or, at the point of sale, the code of the current user.
    pageFooter.add(label("lblUsuario", {}, 0, 2, 45, C));
    addSignatures(pageFooter, QStringLiteral("ppFooter1"), {"Realizado Por", "Firma del Cliente", "Cajero"}, 7, 45, 5);
    pageFooter.add(memo(field("tdo_msg_pie_pagina", "tdo_msg_pie_pagina", 0, 14, 150, {}, C, true)));
    ReportComponent qr;
    qr.name = QStringLiteral("pp2DBarCode1");
    qr.kind = ComponentKind::QrCode;
    // The code takes the right end of the band: it starts at 203.2 - 48 = 155.2, past the third
    // signature line, which ends at 145, and past the message, which ends at 150. It ends at 35,
    // and the security code follows at 36.
    qr.rectMm = QRectF(kWidth - 48, 0, 48, 35);
    pageFooter.add(qr);
    pageFooter.add(label("lblCodigoSeguridad", {}, 100, 36, kWidth - 100, R));
    pageFooter.add(label("lblFechayfirma", {}, 100, 40, kWidth - 100, R));

    ReportBand& summary = m_report1.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand3"), 2);
    summary.growHeight = true;
    // The payments print through a layout of their own. Its rows are the subreport component's
    // subReportRows, which render assigns for each invoice; this band only says how one payment
    // looks.
    ReportBand& paymentRow = m_payments->addBand(BandKind::Detail, QStringLiteral("ppDetailBandPagos"), kRow);
    paymentRow.add(field("fpa_codigo", "fpa_codigo", 0, 0, 15));
    paymentRow.add(field("fpa_descripcion", "fpa_descripcion", 15, 0, 55));
    paymentRow.add(amount("fpa_monto", "fpa_monto", 70, 0, 30, QStringLiteral("#,0.00")));
    ReportComponent sub;
    sub.name = QStringLiteral("ppSubReport1");
    sub.kind = ComponentKind::SubReport;
    sub.rectMm = QRectF(0, 1, 100, 0);
    sub.subReport = m_payments;
    summary.add(sub);
}

// Works on what build1 left. It replaces the address memo with three labels, adds the unit columns
// and moves the e-CF stamp from the page footer to the invoice's footer. header1PointOfSale,
// detail1PointOfSale and groupFooter1PointOfSale fill the components added here.
void LetterInvoiceLayouts::buildPointOfSale1()
{
    const auto R = ReportAlign::Right;
    ReportBand& group = m_report1.band(QStringLiteral("ppGroupHeaderBand1"));
    // The address takes two lines and the sector one more where the address memo
    // stood; what stood below it moves down.
    group.component(QStringLiteral("memDireccion")).visible = false;
    // The move is two rows, 8 mm: the salesman's row goes from 25.5 to 33.5 and the headings from
    // 34.3 to 42.3, which is why the headings added below stand at 42.3. The contact is not in the
    // list and stays at 21.5, beside the address.
    for (const char* name : {"lblVendedorCap", "lblvendedor", "lblConcepto", "FAC_CONCEPTO", "lblCondicion",
                             "CPA_DESCRIPCION", "lnTitulos1", "lblCantidad", "lblAlm", "lblCodigo", "lblDescripcion",
                             "lblReferencia", "lblPrecio", "lblItbis", "lblImporte", "lnTitulos2"})
        group.component(QString::fromLatin1(name)).rectMm.translate(0, 2 * kRow);
    // Grows the band by the same 8 mm, from 40 to 48, so the lower title line, now at 46.5, is
    // still inside it.
    group.heightMm += 2 * kRow;
    // The three labels fill the rows at 21.5, 25.5 and 29.5 and end at 33.5, where the moved
    // salesman's row begins.
    group.add(label("lblclt_direccion", {}, 0, 21.5, 125));
    group.add(label("lblclt_direccion2", {}, 0, 25.5, 125));
    group.add(label("lblclt_sector", {}, 0, 29.5, 125));
    // The unit column: code, then the quantity converted to it; the description and
    // the reference narrow to make room.
    group.component(QStringLiteral("lblDescripcion")).rectMm.setWidth(46);
    // The description now ends at 52 + 46 = 98. After it come the unit from 99 to 109, the
    // converted quantity from 110 to 124 and the reference from 125 to 138, which leaves the price
    // at 139 untouched.
    group.component(QStringLiteral("lblReferencia")).rectMm = QRectF(125, 42.3, 13, 4);
    group.add(label("lblUnd", QStringLiteral("Und"), 99, 42.3, 10));
    group.add(label("lblCantidadPiezas", {}, 110, 42.3, 14, R));

    ReportBand& detail = m_report1.band(QStringLiteral("ppDetailBand1"));
    detail.component(QStringLiteral("ART_DESCRIPCION")).rectMm.setWidth(46);
    detail.component(QStringLiteral("ART_REFERENCIA")).rectMm = QRectF(125, 0, 13, 4);
    detail.add(field("dbUnidad", "unm_codigo", 99, 0, 10));
    // A label because its quantity is worked out for each line in detail1PointOfSale and is no
    // column of the record.
    detail.add(label("lblUnidad", {}, 110, 0, 14, R));
    // The unit's description goes on the line's second row, from 20 to 50, and so ends before the
    // serial caption at 52.
    detail.add(label("lblunm", {}, 20, 4, 30));

    // The instalment plan's captions as the point of sale prints them, and the e-CF
    // stamp under them in place of the page footer's.
    ReportBand& footer = m_report1.band(QStringLiteral("ppGroupFooterBand1"));
    footer.component(QStringLiteral("lblValorCuotasCap")).caption = QStringLiteral("Monto Cuotas:");
    // 24 + 34 = 58 mm. The code starts at 24, under the totals that end at 22, and ends at 54.
    footer.heightMm += 34;
    ReportComponent qr;
    qr.name = QStringLiteral("pp2DBarCode3");
    qr.kind = ComponentKind::QrCode;
    qr.rectMm = QRectF(0, 24, 40, 30);
    footer.add(qr);
    footer.add(label("lblCodigoSeguridadCap2", QStringLiteral("Codigo de seguridad:"), 42, 34, 32));
    footer.add(label("lblcodigoseguridad2", {}, 74, 34, 50));
    footer.add(label("lblfechafirma2", {}, 42, 38, 90));
    ReportBand& pageFooter = m_report1.band(QStringLiteral("ppFooterBand1"));
    // The page footer's stamp is hidden and not removed, so its names can still be looked up.
    // footer1BeforePrint returns before it would fill these components and sets no visibility, so
    // they stay hidden unless apply is told to show them.
    for (const char* name : {"pp2DBarCode1", "lblCodigoSeguridad", "lblFechayfirma"})
        pageFooter.component(QString::fromLatin1(name)).visible = false;
}

void LetterInvoiceLayouts::buildInterestTransparent1()
{
    const auto R = ReportAlign::Right;
    ReportBand& group = m_report1.band(QStringLiteral("ppGroupHeaderBand1"));
    ReportBand& detail = m_report1.band(QStringLiteral("ppDetailBand1"));
    // The unit's description stands where the warehouse stood; no ITBIS column; the
    // amount is the price times the quantity.
    for (const char* name : {"lblItbis"})
        group.component(QString::fromLatin1(name)).visible = false;
    // Only the warehouse field goes. Its heading lblAlm stays and is retitled for the unit, over
    // the lblUnidadMedida label added below.
    for (const char* name : {"ALM_CODIGO_1", "Dfa_impuesto"})
        detail.component(QString::fromLatin1(name)).visible = false;
    // Only captions change; the component names stay as build1 gave them, so the settings that
    // address them keep working. A caption for one of these names given to apply later replaces
    // the one set here.
    const QList<std::pair<const char*, const char*>> titles = {
        {"lblAlm", "UNIDAD"},          {"lblCodigo", "CODIGO"}, {"lblDescripcion", "DESCRIPCION"},
        {"lblReferencia", "REFERENCIA"}, {"lblPrecio", "PRECIO"}, {"lblImporte", "IMPORTE"}};
    for (const auto& [name, caption] : titles)
        group.component(QString::fromLatin1(name)).caption = QString::fromLatin1(caption);
    // The code and the description move right to leave the unit its room.
    group.component(QStringLiteral("lblAlm")).rectMm.setWidth(14);
    // The code moves from 31 to 35 and the description from 52 to 56, which leaves the unit 20 to
    // 34. Headings and detail fields move by the same 4 mm in the two loops.
    for (const char* name : {"lblCodigo", "lblDescripcion"})
        group.component(QString::fromLatin1(name)).rectMm.translate(4, 0);
    for (const char* name : {"Art_codigo", "ART_DESCRIPCION", "lblserie", "dbmemo"})
        detail.component(QString::fromLatin1(name)).rectMm.translate(4, 0);
    // 56 + 56 = 112 keeps the description's right edge clear of the reference at 113. The comment,
    // now at 66, ends at 138 with its new width of 72.
    group.component(QStringLiteral("lblDescripcion")).rectMm.setWidth(56);
    detail.component(QStringLiteral("ART_DESCRIPCION")).rectMm.setWidth(56);
    detail.component(QStringLiteral("dbmemo")).rectMm.setWidth(72);
    // The price widens into the room of the hidden ITBIS heading: 139 + 30 = 169, still before the
    // amount at 179.
    group.component(QStringLiteral("lblPrecio")).rectMm = QRectF(139, 34.3, 30, 4);
    // build1 adds a label of this name only for the reissue style. An object has a single style,
    // so the name stays unique in the layout.
    detail.add(label("lblUnidadMedida", {}, 20, 0, 14));
    detail.component(QStringLiteral("Dfa_precio")).rectMm = QRectF(139, 0, 30, 4);
    detail.component(QStringLiteral("Dfa_precio")).format = QStringLiteral("#,###,##0.00");
    // LoadLetterInvoice adds dfaimporte to each row as quantity times price, rounded to two
    // decimals: 3 at 10.50 give 31.50. The component keeps the name Dfa_neto although it no longer
    // shows that column.
    detail.component(QStringLiteral("Dfa_neto")).field = QStringLiteral("dfaimporte");

    // "Restante:" reads "Financiado:"; the amounts' sum beside it, both for a credit
    // invoice only.
    ReportBand& footer = m_report1.band(QStringLiteral("ppGroupFooterBand1"));
    footer.component(QStringLiteral("lblRestanteCap")).caption = QStringLiteral("Financiado:");
    // The fourth row of the instalment block, 2 + 3 * 4 = 14, under the three rows build1 filled.
    // Both labels start hidden; groupFooter1InterestTransparent decides whether they show.
    footer.add(hidden(label("lblImporteCap", QStringLiteral("Importe:"), 0, 2 + 3 * kRow, 27)));
    footer.add(hidden(label("dbcImporte", {}, 27, 2 + 3 * kRow, 30, R)));
    footer.heightMm += kRow;
}

void LetterInvoiceLayouts::buildTransportVehicle1()
{
    ReportBand& header = m_report1.band(QStringLiteral("ppHeaderBand1"));
    // The name stays dbtcia_rnc, so the location block still shows and hides it; only the column
    // it reads changes, from loc_rnc to cia_rnc.
    header.component(QStringLiteral("dbtcia_rnc")).field = QStringLiteral("cia_rnc");
    // The vehicle stands where the contact would: its plate, its description under it.
    ReportBand& group = m_report1.band(QStringLiteral("ppGroupHeaderBand1"));
    // Sets only the starting state. header1BeforePrint assigns the visibility of these two again
    // on each page, and its test of m_transportVehicle is what keeps them hidden.
    for (const char* name : {"lblcontacto", "lblclt_contacto"})
        group.component(QString::fromLatin1(name)).visible = false;
    group.add(label("lblPlacaCap", QStringLiteral("Placa:"), 130, 21.5, 15));
    // The callbacks write no text for lblplaca or memmedio and govern only the visibility of the
    // caption lblPlacaCap. The caller supplies both texts, for instance through the captions given
    // to apply.
    group.add(label("lblplaca", {}, 145, 21.5, 58.2));
    group.add(label("memmedio", {}, 130, 25.5, 73.2));
}

void LetterInvoiceLayouts::groupFooter1InterestTransparent()
{
    // Credit means that the document type carries S in tdo_afecta_cxc, the same test that picks
    // the customer block in the header.
    const bool credit = isS(m_invoice->header.text(QStringLiteral("tdo_afecta_cxc")));
    Money sum;
    // Adds up the invoice's own rows and not the bands as they print. The result is therefore the
    // same however often the method runs, and it is zero for an invoice without lines. Rows of
    // 31.50 and 10.00 give 41.50.
    for (const Row& row : m_invoice->rows)
        sum += row.money(QStringLiteral("dfaimporte"));
    ReportComponent& total = m_report1.component(QStringLiteral("dbcImporte"));
    total.caption = FormatReportValue(sum.toVariant(), QStringLiteral("#,0.00"));
    total.visible = credit;
    m_report1.component(QStringLiteral("lblImporteCap")).visible = credit;
    // Hides the financed amount again for a sale that is not on credit, even when the plan has
    // just shown it. This works only if the method runs after the plan is filled.
    if (!credit) {
        m_report1.component(QStringLiteral("lblRestanteCap")).visible = false;
        m_report1.component(QStringLiteral("lblfac_restante")).visible = false;
    }
}

// Builds ppReport10, whose only callbacks keep the sum per product line. They do not touch the
// customer labels such as lblclt_nombre10 and lblclt_direccion10, so the caller has to supply
// those texts before each render, for instance through apply; otherwise the last ones remain.
void LetterInvoiceLayouts::build10()
{
    const auto C = ReportAlign::Center;
    ReportBand& header = m_report10.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand10"), 20);
    header.add(field("dbloc_descripcion10", "loc_descripcion", 0, 0, kWidth, {}, C, true, 14));
    header.add(field("dbloc_direccion10", "loc_direccion", 0, 7, kWidth, {}, C));
    header.add(label("lblTelef10", QStringLiteral("Tel.:"), 60, 11, 8));
    header.add(field("dbloc_telefono10", "loc_telefono", 68, 11, 35));
    header.add(label("lblFax10", QStringLiteral("Fax:"), 110, 11, 8));
    header.add(field("dbloc_fax10", "loc_fax", 118, 11, 35));
    header.add(label("lblrnc10", QStringLiteral("RNC:"), 60, 15, 8));
    header.add(field("dbloc_rnc10", "loc_rnc", 68, 15, 35));

    ReportBand& group = m_report10.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand7"), 36);
    group.breakField = QStringLiteral("fac_codigo");
    group.add(field("dbtipodocumento10", "tdo_descripcion", 50, 0, 103, {}, C, false, 12));
    group.add(label("lblFecha10", QStringLiteral("Fecha:"), 160, 0, 15));
    group.add(field("Fac_fecha10", "fac_fecha", 175, 0, 28.2, kDate));
    group.add(label("lblNumero10", QStringLiteral("Número:"), 160, 5.5, 15));
    group.add(field("Fac_codigo10", "fac_codigo", 175, 5.5, 28.2));
    group.add(label("lblCliente10", QStringLiteral("CLIENTE:"), 0, 9.5, 15));
    group.add(field("CLT_CODIGO10", "clt_codigo", 15, 9.5, 28));
    group.add(label("lblclt_rnc10", QStringLiteral("RNC:"), 45, 9.5, 80));
    group.add(label("lblfac_ncf10", {}, 130, 9.5, 73.2));
    group.add(label("lblclt_nombre10", {}, 0, 13.5, 125, ReportAlign::Left, true));
    group.add(label("lblncf10", {}, 130, 13.5, 73.2));
    group.add(label("lblclt_direccion10", {}, 0, 17.5, 125));
    group.add(label("lblCondicion10", QStringLiteral("Cond/Pgo.:"), 130, 17.5, 18));
    group.add(field("CPA_DESCRIPCION10", "cpa_descripcion", 148, 17.5, 55.2));
    group.add(label("lblclt_descripcion10", {}, 0, 21.5, 125));
    group.add(label("lblVendedor10", QStringLiteral("Vendedor:"), 130, 21.5, 18));
    group.add(field("ven_nombre10", "ven_nombre", 148, 21.5, 55.2));
    group.add(label("lblclt_telefono10", {}, 0, 25.5, 60));
    group.add(label("lblContacto10", QStringLiteral("Contacto:"), 62, 25.5, 16));
    group.add(label("lblclt_contacto10", {}, 78, 25.5, 50));
    group.add(label("lblOrden10", QStringLiteral("Orden/Ref.:"), 130, 25.5, 18));
    group.add(field("FAC_CODIGO_REFERENCIA10", "fac_codigo_referencia", 148, 25.5, 55.2));
    group.add(rule("lnTitulos10", 0, 29.8, kWidth));
    // Three parallel lists read by one index: index 4 is the price, at 137 with a width of 22, the
    // place of Dfa_precio10 in the detail band. They have to keep equal lengths, and a column
    // moved here has to move there as well.
    const QStringList headings = {"Cantidad", "UNM", "Codigo", "Descripcion", "Precio", "Itbis", "Importe"};
    const QList<double> xs = {0, 20, 33, 56, 137, 160, 179};
    const QList<double> ws = {18, 12, 22, 80, 22, 18, 24.2};
    // Index 0 and those from 4 on head figures and align right; 1 to 3 head texts and align left.
    // The caption is part of the name, as in lblTitulo10_Precio, so a changed caption also changes
    // the name settings must use.
    for (int i = 0; i < headings.size(); ++i)
        group.add(label("lblTitulo10_" + headings[i], headings[i], xs[i], 30.5, ws[i],
                        (i == 0 || i >= 4) ? ReportAlign::Right : ReportAlign::Left));
    group.add(rule("lnTitulos10b", 0, 34.8, kWidth));

    // The product-line group; the print flow shows or hides its header and footer.
    ReportBand& lineHeader = m_report10.addBand(BandKind::GroupHeader, QStringLiteral("GroupHeaderBand1"), 5);
    lineHeader.breakField = QStringLiteral("lin_codigo");
    // The sum starts again with each product line: the header zeroes it, the detail band adds to
    // it and the footer prints it. Without the reset, a line's total would include the product
    // lines before it.
    lineHeader.beforePrint = [this](ReportBand&, const BandContext&) { m_lineTotal = Money(); };
    lineHeader.add(field("lin_descripcion10", "lin_descripcion", 0, 0.5, 125, {}, ReportAlign::Left, true));

    ReportBand& detail = m_report10.addBand(BandKind::Detail, QStringLiteral("ppDetailBand10"), kRow);
    detail.growHeight = true;
    // The product line's sum is kept whether its footer shows or not.
    detail.beforePrint = [this](ReportBand&, const BandContext& context) {
        // Reads the amount from the record and not from the formatted text of Dfa_neto10. Lines of
        // 100.00 and 50.50 in one product line leave 150.50 for its footer.
        m_lineTotal += Money::fromVariant(context.record->value(QStringLiteral("dfa_neto")));
    };
    detail.add(amount("Dfa_cantidad10", "dfa_cantidad", 0, 0, 18, QStringLiteral("###,##0")));
    detail.add(label("lblunm10", {}, 20, 0, 12));
    detail.add(field("Art_codigo10", "art_codigo", 33, 0, 22));
    detail.add(memo(field("art_descripcion10", "art_descripcion", 56, 0, 80)));
    detail.add(amount("Dfa_precio10", "dfa_precio", 137, 0, 22, QStringLiteral("#,###,##0.00")));
    detail.add(amount("Dfa_impuesto10", "dfa_impuesto", 160, 0, 18, QStringLiteral("#,###,##0.00")));
    detail.add(amount("Dfa_neto10", "dfa_neto", 179, 0, 24.2));

    ReportBand& lineFooter = m_report10.addBand(BandKind::GroupFooter, QStringLiteral("GroupFooterBand1"), 6);
    lineFooter.breakField = QStringLiteral("lin_codigo");
    lineFooter.beforePrint = [this](ReportBand& band, const BandContext&) {
        band.component(QStringLiteral("dbcSumaLinea10")).caption = m_lineTotal.toText(2);
    };
    lineFooter.add(rule("lnSumaLinea10", 179, 0.5, 24.2));
    // Ends at 159 + 44.2 = 203.2, the right edge of the amount column and of the rule above it,
    // but starts further left, which leaves a large bold sum more room.
    lineFooter.add(label("dbcSumaLinea10", {}, 159, 1, 44.2, ReportAlign::Right, true));

    ReportBand& footer = m_report10.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand7"), 20);
    footer.breakField = QStringLiteral("fac_codigo");
    footer.add(rule("lnTotales10", 0, 0.5, kWidth));
    const QStringList captions = {"SubTotal US", "Descuento", "Itbis", "Total"};
    const QStringList columns = {"fac_bruto", "fac_descuento", "fac_impuesto", "fac_neto"};
    // Captions and columns go by the same index. The value is named after its column with "10"
    // added, fac_bruto10 for instance, so a setting can address the total of this layout without
    // touching its counterpart in ppReport11, which ends in "11".
    for (int i = 0; i < captions.size(); ++i) {
        footer.add(label("lblTotal10_" + QString::number(i + 1), captions[i], 135, 2 + i * kRow, 40));
        footer.add(amount(columns[i] + "10", columns[i], 175, 2 + i * kRow, 28.2));
    }

    ReportBand& pageFooter = m_report10.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand10"), 16);
    // Three lines of 60 with gaps of 11.6 start at 0, 71.6 and 143.2, and the last ends at 203.2,
    // so they span the full width.
    addSignatures(pageFooter, QStringLiteral("ppFooter10"),
                  {"Realizado Por", "Firma y Sello del Cliente", "Autorizado Por"}, 8, 60, 11.6);

    ReportBand& summary = m_report10.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand4"), 6);
    summary.growHeight = true;
    summary.add(memo(field("tdo_msg_pie_pagina10", "tdo_msg_pie_pagina", 0, 1, kWidth, {}, ReportAlign::Center)));
}

// Builds ppReport11. Its one callback hangs on the page header and also fills components of the
// bands that print after it: the customer block, the unit columns, the totals footer and the logo
// in the summary. A new value that depends on the invoice belongs there too, as the other bands
// have no callback of their own.
void LetterInvoiceLayouts::build11()
{
    const auto C = ReportAlign::Center;
    const auto R = ReportAlign::Right;
    ReportBand& header = m_report11.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand11"), 22);
    header.beforePrint = [this](ReportBand&, const BandContext& context) { header11BeforePrint(context); };
    header.add(field("dbloc_Descripcion11", "loc_descripcion", 0, 0, kWidth, {}, C, true, 14));
    header.add(field("dbLoc_Direccion11", "loc_direccion", 0, 7, kWidth, {}, C));
    header.add(label("lblTelef11", QStringLiteral("Tel.:"), 60, 11, 8));
    header.add(field("dbLoc_Telefono11", "loc_telefono", 68, 11, 35));
    header.add(label("lblFax11", QStringLiteral("Fax:"), 110, 11, 8));
    header.add(field("dbLoc_Fax11", "loc_fax", 118, 11, 35));
    header.add(label("lblrnc11", QStringLiteral("RNC:"), 60, 15, 8));
    header.add(field("dbloc_rnc11", "loc_rnc", 68, 15, 35));
    ReportComponent logo;
    logo.name = QStringLiteral("ppImage11");
    logo.kind = ComponentKind::Image;
    // The image takes the same 20 mm as the location's name, address, telephone and RNC.
    // header11BeforePrint shows either the image or those texts.
    logo.rectMm = QRectF(0, 0, kWidth, 20);
    logo.visible = false;
    header.add(logo);

    ReportBand& group = m_report11.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand10"), 36);
    group.breakField = QStringLiteral("fac_codigo");
    group.growHeight = true;
    group.add(field("dbtipodocumento11", "tdo_descripcion", 50, 0, 103, {}, C, false, 12));
    group.add(label("lblFecha11", QStringLiteral("Fecha:"), 160, 0, 15));
    group.add(field("Fac_fecha11", "fac_fecha", 175, 0, 28.2, kDate));
    group.add(label("lblNumero11", QStringLiteral("Número:"), 160, 5.5, 15));
    group.add(field("Fac_codigo11", "fac_codigo", 175, 5.5, 28.2));
    group.add(label("lblCliente11", QStringLiteral("CLIENTE:"), 0, 9.5, 15));
    group.add(field("CLT_CODIGO11", "clt_codigo", 15, 9.5, 28));
    group.add(label("lblrnccedula11", QStringLiteral("RNC/CEDULA:"), 45, 9.5, 53));
    group.add(label("lblClt_Telefonos11", {}, 100, 9.5, 56));
    // header11BeforePrint writes neither lblNCF11 nor lblncf_descripcion11; like their
    // counterparts in ppReport1 they keep the text the caller gave them last.
    group.add(label("lblNCF11", {}, 157, 9.5, 46.2));
    group.add(label("lblclt_nombres11", {}, 0, 13.5, 125, ReportAlign::Left, true));
    group.add(label("lblncf_descripcion11", {}, 130, 13.5, 73.2));
    group.add(label("lblclt_direccion11", {}, 0, 17.5, 125));
    group.add(label("lblCondicion11", QStringLiteral("Cond/Pgo.:"), 130, 17.5, 18));
    group.add(field("CPA_DESCRIPCION11", "cpa_descripcion", 148, 17.5, 55.2));
    group.add(label("lblclt_direccion111", {}, 0, 21.5, 125));
    group.add(label("lblVendedor11", QStringLiteral("Vendedor:"), 130, 21.5, 18));
    group.add(field("ven_nombre11", "ven_nombre", 148, 21.5, 55.2));
    group.add(label("lblclt_sector11", {}, 0, 25.5, 95));
    group.add(label("lblContacto11", QStringLiteral("Contacto:"), 97, 25.5, 15));
    group.add(memo(label("memcontacto", {}, 112, 25.5, 45)));
    group.add(label("lblOrden11", QStringLiteral("Orden/Ref.:"), 158, 25.5, 18));
    group.add(field("FAC_CODIGO_REFERENCIA11", "fac_codigo_referencia", 176, 25.5, 27.2));
    group.add(rule("lnTitulos11", 0, 29.8, kWidth));
    // As in ppReport1, the headings share their left edges with the detail fields below. The unit
    // heading and its column are the exception in that they move at print, and header11BeforePrint
    // moves both together.
    group.add(label("lblCantidad11", QStringLiteral("Cantidad"), 0, 30.5, 15, R));
    group.add(label("lblCodigo11", QStringLiteral("Codigo"), 17, 30.5, 20));
    group.add(label("lblDescripcion11", QStringLiteral("Descripcion"), 38, 30.5, 55));
    group.add(label("lblReferencia11", QStringLiteral("Referencia"), 94, 30.5, 22));
    group.add(label("lblCantidadPiezas11", QStringLiteral("ArtIculos"), 117, 30.5, 14));
    group.add(label("lblUnd11", QStringLiteral("Unidad"), 132, 30.5, 12));
    group.add(label("lblPrecio11", QStringLiteral("Precio"), 145, 30.5, 20, R));
    group.add(label("lblItbis11", QStringLiteral("Itbis"), 166, 30.5, 15, R));
    group.add(label("lblImporte11", QStringLiteral("Importe"), 182, 30.5, 21.2, R));
    group.add(rule("lnTitulos11b", 0, 34.8, kWidth));

    ReportBand& detail = m_report11.addBand(BandKind::Detail, QStringLiteral("ppDetailBand7"), 8);
    detail.growHeight = true;
    detail.add(amount("Dfa_cantidad11", "dfa_cantidad", 0, 0, 15, QStringLiteral("###,##0")));
    detail.add(field("Art_codigo11", "art_codigo", 17, 0, 20));
    detail.add(field("ART_DESCRIPCION11", "art_descripcion", 38, 0, 55));
    detail.add(field("ART_REFERENCIA11", "art_referencia", 94, 0, 22));
    detail.add(field("dbUnidad11", "unm_codigo", 132, 0, 12));
    detail.add(amount("Dfa_precio11", "dfa_precio", 145, 0, 20, QStringLiteral("#,###,##0.00")));
    detail.add(amount("Dfa_impuesto11", "dfa_impuesto", 166, 0, 15, QStringLiteral("#,###,##0.00")));
    detail.add(amount("DFA_NETO11", "dfa_neto", 182, 0, 21.2));
    detail.add(memo(field("DFA_COMENTARIO11", "dfa_comentario", 38, 4, 110)));

    // Here the totals stand in the page footer and not in a group footer, so they would print on
    // each page; header11BeforePrint decides page by page whether the band shows.
    ReportBand& pageFooter = m_report11.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand7"), 32);
    const QStringList captions = {"lblsubtotal11", "lblDescuento11", "lblitbis11", "lbltotal11"};
    const QStringList designCaptions = {"SubTotal ", "Descuento ", "Itbis ", "Total "};
    const QStringList columns = {"fac_bruto", "fac_descuento", "fac_impuesto", "fac_neto"};
    // The total rows start at 1, 5, 9 and 13 and end at 17, which leaves room above the signature
    // lines at 25. Index 3, the total, is the bold one.
    for (int i = 0; i < captions.size(); ++i) {
        pageFooter.add(label(captions[i], designCaptions[i], 135, 1 + i * kRow, 40, ReportAlign::Left, i == 3));
        pageFooter.add(amount(columns[i] + "11", columns[i], 175, 1 + i * kRow, 28.2));
    }
    addSignatures(pageFooter, QStringLiteral("ppFooter11"), {"APROBADO", "RECIBIDO POR"}, 25, 60, 20);

    ReportBand& summary = m_report11.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand5"), 6);
    summary.growHeight = true;
    summary.add(label("lblUltimaLinea11", QStringLiteral(" Ultima Linea "), 0, 0.5, kWidth, C));
    ReportComponent logoBelow;
    // A second image of the same logo, under the last line. It starts without height and has
    // naturalSize and stretch set, where the one in the page header has a fixed box. Both get
    // their file and visibility together in header11BeforePrint.
    logoBelow.name = QStringLiteral("ppImage11s");
    logoBelow.kind = ComponentKind::Image;
    logoBelow.rectMm = QRectF(0, 5, kWidth, 0);
    logoBelow.naturalSize = true;
    logoBelow.stretch = true;
    logoBelow.visible = false;
    summary.add(logoBelow);
}

// Fills ppReport1's page header and, ahead of its printing, the customer block in the group
// header. The customer's data come from one of three places: the walk-in row for a sale that is
// not on credit, the customer's record for the interest style, and otherwise the invoice's header,
// with the customer's record filling what the header leaves empty.
void LetterInvoiceLayouts::header1BeforePrint()
{
    if (m_pointOfSale) {
        header1PointOfSale();
        return;
    }
    const LetterInvoice& inv = *m_invoice;
    const Row& h = inv.header;
    ReportLayout& r = m_report1;
    // Every caption this event owns starts empty, so that nothing of an invoice
    // printed before on this layout remains when this one lacks the data.
    for (const char* name : {"memDireccion", "lblrnccedula", "lblClt_Telefonos", "lblclt_contacto", "lblclt_nombres"})
        r.component(QString::fromLatin1(name)).caption.clear();
    // Written on each page header, so a caption for lblCantidad given to apply does not last: the
    // value from the screen replaces it.
    r.component(QStringLiteral("lblCantidad")).caption = inv.screen.quantityCaption;
    r.component(QStringLiteral("lblFechaImpresion")).caption = inv.printedAt.date().toString(kDate);

    // Only an N turns the headings off. An empty flag or any other letter prints them, the
    // opposite default to the flags read through isS.
    const bool headings = h.text(QStringLiteral("tdo_ind_encabezados")).trimmed().toUpper() != QLatin1String("N");
    for (const QString& name : kLocationBlock1)
        r.component(name).visible = headings;
    // The transport-vehicle copy prints the vehicle where the contact stands.
    for (const char* name : {"lblcontacto", "lblclt_contacto"})
        r.component(QString::fromLatin1(name)).visible = headings && !m_transportVehicle;
    r.component(QStringLiteral("lblrnccedula")).visible = headings;
    if (m_transportVehicle)
        r.component(QStringLiteral("lblPlacaCap")).visible = headings;
    // Has to follow the loop, since dbCia_Descripcion is also in kLocationBlock1: the screen's
    // location indicator replaces the value the headings flag has just given it.
    r.component(QStringLiteral("dbCia_Descripcion")).visible = inv.screen.locationIndicator;

    QString name = inv.screen.customerName;
    const bool credit = isS(h.text(QStringLiteral("tdo_afecta_cxc")));
    if (!credit) {
        // Without a walk-in row the customer captions stay empty, as cleared above, and only the
        // name from the screen prints.
        if (inv.walkIn) {
            const Row& w = *inv.walkIn;
            // The walk-in's cedula comes first. When it is blank, customerLookupTaxId takes its
            // place, which LoadLetterInvoice looks up for exactly this case.
            QString taxId = w.text(QStringLiteral("clt_cedula"));
            QString address = w.text(QStringLiteral("clt_direccion"));
            if (!w.text(QStringLiteral("clt_descripcion")).trimmed().isEmpty())
                address += QStringLiteral(", ") + w.text(QStringLiteral("clt_descripcion"));
            if (taxId.trimmed().isEmpty())
                taxId = inv.customerLookupTaxId;
            r.component(QStringLiteral("lblrnccedula")).caption = QStringLiteral("RNC/Ced.: ") + taxId;
            r.component(QStringLiteral("memDireccion")).caption = address;
            r.component(QStringLiteral("lblClt_Telefonos")).caption =
                QStringLiteral("Teléfono:   ") + w.text(QStringLiteral("clt_telefono"));
        }
    } else if (m_interestTransparent) {
        // The customer's own values, read afresh for each print; the name shown
        // on the screen is never changed.
        const Row c = inv.customer.value_or(Row());
        // A customer without RNC or cedula gets an empty caption, not a bare prefix, because
        // RncOrCedulaCaption supplies the prefix together with the number.
        r.component(QStringLiteral("lblrnccedula")).caption = RncOrCedulaCaption(c);
        name = LetterCustomerName(name, c.text(QStringLiteral("clt_apodo")));
        QString address = c.text(QStringLiteral("clt_direccion")).trimmed() + QStringLiteral(", ")
                          + c.text(QStringLiteral("clt_descripcion")).trimmed();
        QString phones;
        const QString phone = c.text(QStringLiteral("clt_telefono"));
        if (!phone.trimmed().isEmpty())
            phones = QStringLiteral("Teléfono:   ") + phone;
        if (!c.text(QStringLiteral("clt_celular")).trimmed().isEmpty())
            phones += QStringLiteral("  Celular: ") + c.text(QStringLiteral("clt_celular"));
        if (!c.text(QStringLiteral("clt_fax")).trimmed().isEmpty())
            phones += QStringLiteral("  Fax: ") + c.text(QStringLiteral("clt_fax"));
        r.component(QStringLiteral("lblClt_Telefonos")).caption = phones;
        r.component(QStringLiteral("lblclt_contacto")).caption = c.text(QStringLiteral("clt_contacto"));
        // Only the province joins the address in the interest style; the sector is added in the
        // ordinary credit case below.
        if (!c.text(QStringLiteral("pro_codigo")).trimmed().isEmpty())
            address += QStringLiteral(", ") + inv.provinceDescription;
        r.component(QStringLiteral("memDireccion")).caption = address;
    } else {
        // A missing customer becomes an empty Row, so the reads that follow need no check of the
        // optional.
        const Row c = inv.customer.value_or(Row());
        // The header's own columns are read first, and each is replaced by the customer's only
        // when it is empty. An address written on the invoice therefore prints even if the
        // customer's record has since changed.
        QString address = h.text(QStringLiteral("clt_direccion"));
        QString description = h.text(QStringLiteral("clt_descripcion"));
        QString nickname = h.text(QStringLiteral("clt_apodo"));
        QString phone = h.text(QStringLiteral("clt_telefono"));
        r.component(QStringLiteral("lblrnccedula")).caption = RncOrCedulaCaption(c);
        if (nickname.isEmpty())
            nickname = c.text(QStringLiteral("clt_apodo"));
        name = LetterCustomerName(name, nickname);
        r.component(QStringLiteral("lblclt_contacto")).caption = c.text(QStringLiteral("clt_contacto"));
        if (address.isEmpty())
            address = c.text(QStringLiteral("clt_direccion")).trimmed();
        if (description.isEmpty())
            description = c.text(QStringLiteral("clt_descripcion"));
        // Both parts are trimmed before they are joined: "A 1 " and " B " give "A 1, B". A blank
        // description adds no comma.
        if (!description.trimmed().isEmpty())
            address = address.trimmed() + QStringLiteral(", ") + description.trimmed();
        if (phone.isEmpty())
            phone = c.text(QStringLiteral("clt_telefono"));
        QString phones;
        if (!phone.trimmed().isEmpty())
            phones = QStringLiteral("Teléfono: ") + phone;
        if (!c.text(QStringLiteral("clt_celular")).isEmpty())
            phones += QStringLiteral("  Celular: ") + c.text(QStringLiteral("clt_celular"));
        if (!c.text(QStringLiteral("clt_fax")).isEmpty())
            phones += QStringLiteral("  Fax: ") + c.text(QStringLiteral("clt_fax"));
        r.component(QStringLiteral("lblClt_Telefonos")).caption = phones;
        const QString province = c.text(QStringLiteral("pro_codigo"));
        // The sector counts only together with a province, as LoadLetterInvoice looks it up by
        // both codes. The address ends up as address, description, sector, province.
        if (!province.isEmpty() && !c.text(QStringLiteral("sec_codigo")).isEmpty())
            address += QStringLiteral(", ") + inv.sectorDescription;
        if (!province.isEmpty())
            address += QStringLiteral(", ") + inv.provinceDescription;
        r.component(QStringLiteral("memDireccion")).caption = address;
    }
    // Assigned last, because the credit cases add the nickname to the local copy. The screen's own
    // name is never written, so the next page's header starts from the plain name and the nickname
    // is not added twice.
    r.component(QStringLiteral("lblclt_nombres")).caption = name;
}

void LetterInvoiceLayouts::groupHeader1BeforePrint()
{
    // Assigned both ways, so the notice shown for one invoice does not remain for the next. The
    // flag has to be a capital S here, with blanks around it allowed.
    m_report1.component(QStringLiteral("lblconduce")).visible =
        m_invoice->header.text(QStringLiteral("fac_delivery")).trimmed() == QLatin1String("S");
}

// Runs before each line prints. The components are shared by all lines, so what is set for one
// line holds for the next until it is written again.
void LetterInvoiceLayouts::detail1BeforePrint(const BandContext& context)
{
    if (m_pointOfSale)
        detail1PointOfSale(context);
    // The label lblUnidadMedida exists only in these two styles, added by build1 and
    // buildInterestTransparent1, so this condition has to match theirs.
    if (m_reissue || m_interestTransparent) {
        const bool unit = !context.record->value(QStringLiteral("unm_codigo")).toString().trimmed().isEmpty();
        m_report1.component(QStringLiteral("lblUnidadMedida")).caption =
            unit ? context.record->value(QStringLiteral("unm_descripcion")).toString().trimmed() : QString();
    }
    // One memo serves two uses: with a sar_codigo it shows the serial number behind "Serie:",
    // otherwise the line's comment alone. The column is assigned for each line, so a line without
    // a serial number does not keep reading sar_codigo after one that has it.
    const bool serial = !context.record->value(QStringLiteral("sar_codigo")).toString().trimmed().isEmpty();
    m_report1.component(QStringLiteral("lblserie")).visible = serial;
    m_report1.component(QStringLiteral("dbmemo")).field =
        serial ? QStringLiteral("sar_codigo") : QStringLiteral("dfa_comentario");
}

void LetterInvoiceLayouts::groupFooter1BeforePrint()
{
    if (m_pointOfSale) {
        groupFooter1PointOfSale();
        return;
    }
    // Hides and empties all six pairs first. The layout may have printed an invoice with a fuller
    // plan before, and the code below only turns pairs on.
    for (const auto& [caption, value] : kInstalments) {
        m_report1.component(caption).visible = false;
        m_report1.component(value).visible = false;
        m_report1.component(value).caption.clear();
    }
    // Needed before the early return as well: a credit invoice without an instalment plan still
    // prints the sum of its amounts.
    if (m_interestTransparent)
        groupFooter1InterestTransparent();
    if (!m_invoice->instalments)
        return;
    const Row& d = *m_invoice->instalments;
    // The index is the position in kInstalments: 0 the initial payment, 1 the number of
    // instalments, 2 the completion, 3 the instalment's amount, 4 the unpaid initial, 5 the
    // remainder. Reordering that list would put amounts under the wrong captions.
    auto show = [&](int index, const QString& text) {
        m_report1.component(kInstalments[index].first).visible = true;
        ReportComponent& value = m_report1.component(kInstalments[index].second);
        value.visible = true;
        value.caption = text;
    };
    auto money = [&](const char* column) { return FormatReportValue(d.valueOf(QString::fromLatin1(column)), kTotal); };
    // The due dates are kept as dd/mm/yyyy texts; one that reads as no date prints as it is.
    auto dueDate = [&](const char* column) {
        const QDate date = d.date(QString::fromLatin1(column));
        return date.isValid() ? date.toString(kDate) : d.text(QString::fromLatin1(column)).trimmed();
    };
    // The initial payment and the advance print as one figure: 1,000 and 500 show 1500.00. The
    // pair stays hidden when neither is above zero.
    const Money initial = d.money(QStringLiteral("fac_inicial"));
    const Money advance = d.money(QStringLiteral("fac_anticipo"));
    if (initial > Money() || advance > Money())
        show(0, (initial + advance).toText(2));
    // The number of instalments, their amount and the remainder print for any plan, zero included.
    // The completion and the unpaid initial print only above zero, each followed by its due date.
    show(1, money("fac_cuotas"));
    show(3, money("fac_monto_cuotas"));
    if (d.money(QStringLiteral("fac_completivo_inicial")) > Money())
        show(2, money("fac_completivo_inicial") + QStringLiteral("  D/F: ")
                    + dueDate("fac_vence_completivo"));
    if (d.money(QStringLiteral("fac_inicial_no_pagado")) > Money())
        show(4, money("fac_inicial_no_pagado") + QStringLiteral("  D/F: ")
                    + dueDate("fac_vence_inicial_npag"));
    show(5, money("fac_restante"));
    // A second call, after show(5): showing the plan has just made the remainder visible, and a
    // sale that is not on credit must hide it again. The sum is rebuilt from the rows, so nothing
    // is added twice.
    if (m_interestTransparent)
        groupFooter1InterestTransparent();
}

// Takes the place of header1BeforePrint at the point of sale. The address goes into separate
// labels instead of a wrapping memo, the customer's name prints as the screen shows it, without
// the nickname, and the unit headings are set as well.
void LetterInvoiceLayouts::header1PointOfSale()
{
    const LetterInvoice& inv = *m_invoice;
    const Row& h = inv.header;
    ReportLayout& r = m_report1;
    // The second address line has to be emptied each time: splitAddress writes it only for a long
    // address, and the credit case appends to it.
    for (const char* name : {"lblclt_direccion", "lblclt_direccion2", "lblclt_sector", "lblrnccedula",
                             "lblClt_Telefonos", "lblclt_contacto", "lblclt_nombres"})
        r.component(QString::fromLatin1(name)).caption.clear();
    r.component(QStringLiteral("lblFechaImpresion")).caption = inv.printedAt.date().toString(kDate);

    const bool headings = h.text(QStringLiteral("tdo_ind_encabezados")).trimmed().toUpper() != QLatin1String("N");
    for (const QString& name : kLocationBlock1)
        r.component(name).visible = headings;
    // The transport-vehicle copy prints the vehicle where the contact stands.
    for (const char* name : {"lblcontacto", "lblclt_contacto"})
        r.component(QString::fromLatin1(name)).visible = headings && !m_transportVehicle;
    r.component(QStringLiteral("lblrnccedula")).visible = headings;
    if (m_transportVehicle)
        r.component(QStringLiteral("lblPlacaCap")).visible = headings;

    // The address's first 60 characters, and the rest on the second line.
    auto splitAddress = [&r](const QString& address) {
        // The cut is by characters: an address of 75 puts 60 on the first line and 15 on the
        // second. One of exactly 60 leaves the second line as it was, that is, empty from the
        // clearing above.
        r.component(QStringLiteral("lblclt_direccion")).caption = address.left(60);
        if (address.size() > 60)
            r.component(QStringLiteral("lblclt_direccion2")).caption = address.mid(60);
    };
    // Held in a lambda so that it can run after either customer block, while the early return for
    // a cash sale without a walk-in row skips it.
    auto names = [&r, &inv]() {
        r.component(QStringLiteral("lblclt_nombres")).caption = inv.screen.customerName;
        r.component(QStringLiteral("lblCantidad")).caption = inv.screen.quantityCaption;
        r.component(QStringLiteral("lblCantidadPiezas")).caption = inv.screen.piecesCaption;
        const bool units = inv.screen.unitBreakdown;
        if (!units) {
            for (const char* name : {"dbUnidad", "lblUnd", "lblUnidad", "lblCantidadPiezas"})
                r.component(QString::fromLatin1(name)).visible = false;
        } else {
            for (const char* name : {"lblUnd", "lblUnidad", "lblCantidadPiezas"})
                r.component(QString::fromLatin1(name)).visible = true;
        }
    };

    if (!isS(h.text(QStringLiteral("tdo_afecta_cxc")))) {
        // A cash sale without a walk-in row prints no customer block, nor the names
        // and the quantity captions that follow it.
        if (!inv.walkIn)
            return;
        const Row& w = *inv.walkIn;
        splitAddress(w.text(QStringLiteral("clt_direccion")));
        r.component(QStringLiteral("lblClt_Telefonos")).caption =
            QStringLiteral("Teléfono:   ") + w.text(QStringLiteral("clt_telefono"));
    } else {
        const Row c = inv.customer.value_or(Row());
        // The visibility was set from the headings flag a few lines up, so the order matters: the
        // caption is written only when it is going to print.
        ReportComponent& taxId = r.component(QStringLiteral("lblrnccedula"));
        if (taxId.visible)
            taxId.caption = RncOrCedulaCaption(c);
        r.component(QStringLiteral("lblclt_contacto")).caption = c.text(QStringLiteral("clt_contacto"));
        splitAddress(c.text(QStringLiteral("clt_direccion")));
        // Appends, because the line may already hold the rest of a long address. An address of 75
        // characters gives its last 15, two spaces and the description; a short one gives the two
        // spaces and the description.
        r.component(QStringLiteral("lblclt_direccion2")).caption +=
            QStringLiteral("  ") + c.text(QStringLiteral("clt_descripcion"));
        QString phones;
        if (!c.text(QStringLiteral("clt_telefono")).trimmed().isEmpty())
            phones = QStringLiteral("Teléfono:   ") + c.text(QStringLiteral("clt_telefono"));
        if (!c.text(QStringLiteral("clt_celular")).trimmed().isEmpty())
            phones += QStringLiteral("  Celular: ") + c.text(QStringLiteral("clt_celular"));
        if (!c.text(QStringLiteral("clt_fax")).trimmed().isEmpty())
            phones += QStringLiteral("  Fax: ") + c.text(QStringLiteral("clt_fax"));
        r.component(QStringLiteral("lblClt_Telefonos")).caption = phones;
        QString sector;
        const QString province = c.text(QStringLiteral("pro_codigo"));
        if (!province.isEmpty() && !c.text(QStringLiteral("sec_codigo")).isEmpty())
            sector = inv.sectorDescription;
        if (!province.isEmpty())
            sector += QStringLiteral(", ") + inv.provinceDescription;
        r.component(QStringLiteral("lblclt_sector")).caption = sector;
    }
    names();
}

void LetterInvoiceLayouts::detail1PointOfSale(const BandContext& context)
{
    const Row line(*context.record);
    ReportComponent& description = m_report1.component(QStringLiteral("lblunm"));
    // Emptied before the early return, so a line without a unit does not repeat the description of
    // the line above it.
    description.caption.clear();
    if (line.text(QStringLiteral("unm_codigo")).trimmed().isEmpty())
        return;
    description.caption = line.text(QStringLiteral("unm_descripcion"));
    if (m_invoice->screen.unitBreakdown) {
        // Three of a unit whose conversion factor is 12 give 36.00. LoadLetterInvoice adds that
        // factor to the rows under the same unitBreakdown flag that is tested here.
        const double quantity = line.number(QStringLiteral("dfa_cantidad"))
                                * line.number(QStringLiteral("unm_cantidad_conversion"));
        m_report1.component(QStringLiteral("lblUnidad")).caption =
            FormatReportValue(quantity, QStringLiteral("###,##0.00"));
    }
}

// The point-of-sale counterpart of groupFooter1BeforePrint: the same six pairs under the same
// conditions, but without the due dates, followed by the e-CF stamp, which this style prints under
// the totals.
void LetterInvoiceLayouts::groupFooter1PointOfSale()
{
    for (const auto& [caption, value] : kInstalments) {
        ReportComponent& captionLabel = m_report1.component(caption);
        captionLabel.visible = false;
        m_report1.component(value).visible = false;
        m_report1.component(value).caption.clear();
    }
    // The plan sits inside a block and not behind an early return, because the stamp further down
    // has to be filled for an invoice without instalments too.
    if (const std::optional<Row>& plan = m_invoice->instalments) {
        const Row& d = *plan;
        auto show = [&](int index, const Money& amount) {
            m_report1.component(kInstalments[index].first).visible = true;
            ReportComponent& value = m_report1.component(kInstalments[index].second);
            value.visible = true;
            value.caption = FormatReportValue(amount.toVariant(), kTotal);
        };
        const Money initial = d.money(QStringLiteral("fac_inicial"));
        const Money advance = d.money(QStringLiteral("fac_anticipo"));
        if (initial > Money() || advance > Money())
            show(0, initial + advance);
        show(1, d.money(QStringLiteral("fac_cuotas")));
        show(3, d.money(QStringLiteral("fac_monto_cuotas")));
        if (d.money(QStringLiteral("fac_completivo_inicial")) > Money())
            show(2, d.money(QStringLiteral("fac_completivo_inicial")));
        if (d.money(QStringLiteral("fac_inicial_no_pagado")) > Money())
            show(4, d.money(QStringLiteral("fac_inicial_no_pagado")));
        show(5, d.money(QStringLiteral("fac_restante")));
    }

    const LetterInvoice& inv = *m_invoice;
    // footer1BeforePrint makes the same call with the same arguments, so the stamp of an invoice
    // does not depend on the style that prints it; a change to the arguments belongs in both
    // places.
    const PrintedEcfStamp stamp =
        StampToPrint(inv.screen.locationIssuesEcf, inv.ecfState, inv.header.date(QStringLiteral("fac_fecha")),
                     inv.header.text(QStringLiteral("token")));
    // For a QrCode component the caption carries the data to encode, not a text to read.
    m_report1.component(QStringLiteral("pp2DBarCode3")).caption = stamp.qrData;
    m_report1.component(QStringLiteral("lblcodigoseguridad2")).caption = stamp.securityCode;
    m_report1.component(QStringLiteral("lblfechafirma2")).caption =
        (stamp.fromEcf ? QStringLiteral("Fecha de firma digital : ") : QStringLiteral("Fecha de firma digital: "))
        + stamp.signingDate;
}

void LetterInvoiceLayouts::footer1BeforePrint()
{
    const LetterInvoice& inv = *m_invoice;
    if (m_pointOfSale) {
        // The stamp prints in the invoice's footer band.
        m_report1.component(QStringLiteral("lblUsuario")).caption = inv.currentUserCode;
        return;
    }
    const PrintedEcfStamp stamp =
        StampToPrint(inv.screen.locationIssuesEcf, inv.ecfState, inv.header.date(QStringLiteral("fac_fecha")),
                     inv.header.text(QStringLiteral("token")));
    m_report1.component(QStringLiteral("pp2DBarCode1")).caption = stamp.qrData;
    // A code taken from the e-CF is trimmed; one from the other source prints as StampToPrint
    // returned it.
    m_report1.component(QStringLiteral("lblCodigoSeguridad")).caption =
        QStringLiteral("Codigo de Seguridad : ") + (stamp.fromEcf ? stamp.securityCode.trimmed() : stamp.securityCode);
    m_report1.component(QStringLiteral("lblFechayfirma")).caption =
        QStringLiteral("Fecha de firma digital : ") + stamp.signingDate;
    m_report1.component(QStringLiteral("lblUsuario")).caption = inv.creatorName;
}

// Runs for each page. From the second page on the totals footer is visible; on the first it
// follows m_footer11OnFirstPage, which apply sets. The decision can be made here because a page's
// footer prints after its header.
void LetterInvoiceLayouts::header11BeforePrint(const BandContext& context)
{
    const LetterInvoice& inv = *m_invoice;
    const Row& h = inv.header;
    ReportLayout& r = m_report11;
    for (const char* name : {"lblclt_direccion11", "lblclt_direccion111", "lblclt_sector11", "lblClt_Telefonos11"})
        r.component(QString::fromLatin1(name)).caption.clear();
    // The totals footer prints on the first page only when the print flow says so.
    r.band(QStringLiteral("ppFooterBand7")).visible = context.pageNumber > 1 || m_footer11OnFirstPage;

    const bool useLogo = isS(h.text(QStringLiteral("tdo_ind_logo")));
    ReportComponent& logo = r.component(QStringLiteral("ppImage11"));
    ReportComponent& logoBelow = r.component(QStringLiteral("ppImage11s"));
    if (useLogo) {
        const QString file = h.text(QStringLiteral("loc_logo")).trimmed();
        // A logo that is asked for but cannot be read stops the print with a message, as the
        // location's texts are about to be hidden in its favour and the heading would be left
        // bare. The exception passes through render, whose guard still resets m_invoice.
        if (file.isEmpty() || !QImageReader(file).canRead())
            throw UserError(QStringLiteral("No se puede abrir la imagen %1.").arg(file));
        // For an Image component the caption holds the file's path. Both images take the same one.
        logo.caption = file;
        logoBelow.caption = file;
    }
    for (const QString& name : kLocationBlock11)
        r.component(name).visible = !useLogo;
    // Assigned both ways: after an invoice with a logo, the captions still hold its path, and only
    // this keeps it from printing for an invoice without one.
    logo.visible = useLogo;
    logoBelow.visible = useLogo;

    const Row c = inv.customer.value_or(Row());
    ReportComponent& taxId = r.component(QStringLiteral("lblrnccedula11"));
    // This callback does not set the label's visibility, so it stays as built or as apply left it;
    // a hidden label keeps its old caption.
    if (taxId.visible)
        taxId.caption = RncOrCedulaCaption(c);
    r.component(QStringLiteral("memcontacto")).caption = c.text(QStringLiteral("clt_contacto"));
    const QString address = c.text(QStringLiteral("clt_direccion"));
    // The same cut at 60 characters as at the point of sale. mid(60) is empty for a shorter
    // address, so the second line then holds just two spaces and the description.
    r.component(QStringLiteral("lblclt_direccion11")).caption = address.left(60);
    r.component(QStringLiteral("lblclt_direccion111")).caption =
        address.mid(60) + QStringLiteral("  ") + c.text(QStringLiteral("clt_descripcion"));
    QString phones;
    if (!c.text(QStringLiteral("clt_telefono")).trimmed().isEmpty())
        phones = QStringLiteral("Teléfono:  ") + c.text(QStringLiteral("clt_telefono"));
    if (!c.text(QStringLiteral("clt_celular")).isEmpty())
        phones += QStringLiteral(" Celular: ") + c.text(QStringLiteral("clt_celular"));
    if (!c.text(QStringLiteral("clt_fax")).isEmpty())
        phones += QStringLiteral(" Fax: ") + c.text(QStringLiteral("clt_fax"));
    r.component(QStringLiteral("lblClt_Telefonos11")).caption = phones;
    QString sector;
    const QString province = c.text(QStringLiteral("pro_codigo"));
    if (!province.isEmpty() && !c.text(QStringLiteral("sec_codigo")).isEmpty())
        sector = inv.sectorDescription;
    if (!province.isEmpty())
        sector += QStringLiteral(", ") + inv.provinceDescription;
    r.component(QStringLiteral("lblclt_sector11")).caption = sector;
    r.component(QStringLiteral("lblclt_nombres11")).caption = inv.screen.customerName;
    // The other styles keep the heading build11 gave this column, or the one set through apply.
    if (m_pointOfSale)
        r.component(QStringLiteral("lblCantidadPiezas11")).caption = inv.screen.piecesCaption;

    // The three unit components follow one flag from the screen, so a heading never stands without
    // its column in this respect and apply cannot show them singly: this runs later and replaces
    // its values.
    const bool units = inv.screen.unitBreakdown;
    for (const char* name : {"lblCantidadPiezas11", "lblUnd11", "dbUnidad11"})
        r.component(QString::fromLatin1(name)).visible = units;
    // Shown, the unit heading and column stand a little to the left.
    r.component(QStringLiteral("lblUnd11")).rectMm.moveLeft(units ? 130 : 132);
    // moveLeft sets the edge to a fixed place and keeps the width. As this runs on each page, a
    // relative shift would carry the column further left with every header.
    r.component(QStringLiteral("dbUnidad11")).rectMm.moveLeft(units ? 130 : 132);
}

// Offers all settings to all three layouts; a name that a layout lacks is passed over. Call it
// before render, since what it sets has to be in place when the bands print. Nothing is put back
// afterwards: a component that the next settings do not name keeps its last caption, font and
// visibility, except where a callback sets it.
void LetterInvoiceLayouts::apply(const LetterPrintSettings& settings)
{
    ReportLayout* layouts[] = {&m_report1, &m_report10, &m_report11};
    for (ReportLayout* l : layouts) {
        // Inches to millimetres: 11 gives 279.4. Only the height changes; the width stays that of
        // the letter page.
        l->page.sizeMm.setHeight(settings.pageHeightInches * 25.4);
        for (auto it = settings.captions.begin(); it != settings.captions.end(); ++it)
            if (ReportComponent* c = l->find(it.key()))
                c->caption = it.value();
        for (auto it = settings.fontStyle.begin(); it != settings.fontStyle.end(); ++it)
            if (ReportComponent* c = l->find(it.key())) {
                // Both flags are assigned, so an empty style takes bold and underline off a
                // component that was built with them.
                c->font.bold = it.value().contains(QLatin1String("bold"));
                c->font.underline = it.value().contains(QLatin1String("underline"));
            }
        // A name is tried as a component, then as the layout's own page-footer key, then as a
        // band. That key is the layout's name with ".PageFooter" added, and it has to be tested
        // before the band lookup, which would not find it.
        for (auto it = settings.visible.begin(); it != settings.visible.end(); ++it) {
            if (ReportComponent* c = l->find(it.key())) {
                c->visible = it.value();
            } else if (it.key() == l->name() + QStringLiteral(".PageFooter")) {
                // Kept in a member and not set on the band, because header11BeforePrint assigns
                // the band's visibility again on each page. For the other two layouts the key is
                // recognised and has no effect.
                if (l == &m_report11)
                    m_footer11OnFirstPage = it.value();
            } else if (ReportBand* b = findBand(*l, it.key())) {
                b->visible = it.value();
            }
        }
    }
    // One payment text per line. Assigned on each call, so an empty list clears the memo of the
    // invoice printed before.
    m_report1.component(QStringLiteral("memfpaft")).caption = settings.paymentMemo.join(QLatin1Char('\n'));
}

ReportDocument LetterInvoiceLayouts::render(LetterLayout which, const LetterInvoice& invoice)
{
    // The invoice is borrowed for the length of this call. The callbacks use m_invoice without a
    // null check, so a layout obtained through layout() must not be rendered directly; printing
    // goes through this method.
    m_invoice = &invoice;
    // The guard's destructor runs on a normal return and on an exception alike, so no pointer to
    // the caller's invoice is left behind when a callback throws.
    struct Reset {
        LetterInvoiceLayouts* l;
        ~Reset() { l->m_invoice = nullptr; }
    } reset{this};

    QList<QVariantMap> rows;
    for (const Row& r : invoice.rows)
        rows.append(r);
    if (rows.isEmpty())
        rows.append(invoice.header);  // the heading and totals print for an invoice without lines
    QList<QVariantMap> payments;
    for (const Row& p : invoice.payments)
        payments.append(p);
    // Set whichever layout is to run, although only ppReport1 holds the subreport. Assigning
    // replaces the payments of the invoice rendered before.
    m_report1.component(QStringLiteral("ppSubReport1")).subReportRows = payments;
    // Clears what the last invoice's product lines left, so the sum starts at zero even before the
    // first product-line header resets it.
    m_lineTotal = Money();
    return layout(which).render(rows);
}

// Collects everything the callbacks read, so that rendering itself makes no query. The layout has
// to be the one that will be rendered, because some lookups below are made only for the layouts
// that print them.
LetterInvoice LoadLetterInvoice(SessionContext ctx, LetterLayout layout, const QString& documentType, qint64 number,
                                const LetterScreenValues& screen)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    std::optional<PrintedInvoice> printed =
        LoadPrintedInvoice(db, s.CurrentCompany, s.CurrentLocation, documentType, number);
    if (!printed)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    // A reference into printed, not a copy, so the due date inserted below reaches the header that
    // is then copied into inv and, from there, into each row.
    Row& head = printed->header;

    LetterInvoice inv;
    inv.company = s.CurrentCompany;
    inv.location = s.CurrentLocation;
    inv.documentType = documentType;
    inv.number = number;
    inv.screen = screen;
    const QDate date = head.date(QStringLiteral("fac_fecha"));
    // The due date is the invoice's date moved on by cpa_dias days. It has to be inserted before
    // the header is copied; afterwards it would be missing from inv.header and from the rows built
    // on it.
    head.insert(QStringLiteral("fac_fecha_vence"), date.addDays(head.integer(QStringLiteral("cpa_dias"))));
    inv.header = head;

    for (const Row& line : printed->lines) {
        // Columns the header and the line share keep the header's value; the line's
        // warehouse is read as alm_codigo_1.
        Row row = inv.header;
        // Each row starts as a copy of the header, so the group bands can read header columns from
        // any line's record. The line adds only the columns that are not there yet.
        for (auto it = line.begin(); it != line.end(); ++it)
            if (!row.contains(it.key()))
                row.insert(it.key(), it.value());
        // Written after the loop under a name of its own, because an alm_codigo in the header
        // would have kept the line's value out.
        row.insert(QStringLiteral("alm_codigo_1"), line.value(QStringLiteral("alm_codigo")));
        // The amount before tax at the line's price (which carries any interest).
        row.insert(QStringLiteral("dfaimporte"),
                   Money::fromProduct(line.number(QStringLiteral("dfa_cantidad")),
                                      line.number(QStringLiteral("dfa_precio")), Rounding::RoundTo2Decimals())
                       .toVariant());
        // Article "A1" with description "TUBO" and reference "R9" gives "TUBO R9" here and "A1
        // TUBO R9" in codigo_descripcion.
        const QString description = line.text(QStringLiteral("art_descripcion")) + QLatin1Char(' ')
                                    + line.text(QStringLiteral("art_referencia"));
        row.insert(QStringLiteral("descripcion_articulo"), description);
        row.insert(QStringLiteral("codigo_descripcion"),
                   line.text(QStringLiteral("art_codigo")) + QStringLiteral("  ") + description);
        inv.rows.append(row);
    }

    inv.payments = printed->payments;
    inv.walkIn = printed->walkInCustomer;
    const QString customerCode = head.text(QStringLiteral("clt_codigo"));
    inv.customer = printed->customer;
    // The order has to match the four placeholders of the statement below: company, location,
    // document type, number.
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, documentType, number};
    // A document without a plan leaves instalments empty, which the group footers take as the sign
    // to keep the six pairs hidden.
    inv.instalments = db.row(QStringLiteral("SELECT * FROM facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? "
                                            "AND tdo_codigo = ? AND fac_codigo = ?"),
                             key);

    const bool credit = isS(head.text(QStringLiteral("tdo_afecta_cxc")));
    // The same conditions under which header1BeforePrint falls back to this number: ppReport1, not
    // on credit, a walk-in row with a blank cedula. Other prints skip the customer lookup. A
    // condition changed here has to change there.
    if (layout == LetterLayout::Report1 && !credit && inv.walkIn
        && inv.walkIn->text(QStringLiteral("clt_cedula")).trimmed().isEmpty()) {
        const LookupResult found = FindCustomer(ctx, customerCode, !screen.reissueScreen);
        const QString rnc = found.value(QStringLiteral("clt_rnc")).toString();
        // The RNC first, the cedula only when the RNC is blank, as in RncOrCedulaCaption.
        inv.customerLookupTaxId = rnc.trimmed().isEmpty() ? found.value(QStringLiteral("clt_cedula")).toString() : rnc;
    }
    // ppReport11 prints sector and province for any invoice with a customer, ppReport1 only for a
    // credit one, and ppReport10 has no callback that reads them. For the rest both descriptions
    // stay empty.
    if (inv.customer && (layout == LetterLayout::Report11 || (layout == LetterLayout::Report1 && credit))) {
        const QString province = inv.customer->text(QStringLiteral("pro_codigo"));
        const QString sector = inv.customer->text(QStringLiteral("sec_codigo"));
        if (!province.isEmpty() && !sector.isEmpty())
            inv.sectorDescription = FindSector(ctx, s.CurrentCompany, province, sector).text;
        if (!province.isEmpty())
            inv.provinceDescription = FindProvince(ctx, s.CurrentCompany, province).text;
    }
    // Read only for a location that issues e-CFs. Otherwise ecfState keeps its initial value, and
    // StampToPrint is told so by the same flag.
    if (screen.locationIssuesEcf)
        inv.ecfState = StampValuesOf(OpenEcfEstado(ctx, documentType, number));
    // Two users are kept: the one recorded on the invoice, whose name prints under ppReport1's
    // page in most styles, and the session's, whose code prints at the point of sale.
    inv.creatorName = FindUser(ctx, head.text(QStringLiteral("usr_codigo_add"))).text;
    inv.currentUserCode = s.CurrentUser;
    if (screen.unitBreakdown) {
        // The factor of the line's unit: its first conversion row.
        for (Row& row : inv.rows) {
            // The trimmed text only tells whether there is a unit; the query below gets the
            // column's value as it stands.
            const QString unit = row.text(QStringLiteral("unm_codigo")).trimmed();
            if (unit.isEmpty())
                continue;
            // Ordering by unm_codigo_base makes the first row the same one at each print when a
            // unit has several conversions. With factors 12 and 24 in that order, 12 is used.
            const QList<Row> factors =
                db.rows(QStringLiteral("SELECT unm_cantidad FROM unidades_medidas_conversion WHERE unm_codigo = ? "
                                       "ORDER BY unm_codigo_base"),
                        {row.value(QStringLiteral("unm_codigo"))});
            if (!factors.isEmpty())
                row.insert(QStringLiteral("unm_cantidad_conversion"), factors.first().value(QStringLiteral("unm_cantidad")));
        }
    }
    // Taken once at loading and not while printing, so each page shows the same date even if the
    // print runs past midnight.
    inv.printedAt = QDateTime::currentDateTime();
    return inv;
}

}  // namespace quorbit
