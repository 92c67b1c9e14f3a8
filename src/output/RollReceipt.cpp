/*
 * Lays out an invoice as a receipt for roll paper and loads the values it prints. The constructor
 * builds the bands once, varied by style; LoadRollReceiptInvoice gathers the invoice, and render
 * turns it into one record per line for the layout. Captions that depend on the invoice are
 * written while printing, by band events that read m_invoice, which is set only during render.
 * Payments print through a layout of their own. Components are found by name, so the names in
 * build and in the other methods must agree.
 */
#include "output/RollReceipt.h"

#include "ecf/EcfStateRecord.h"
#include "output/LayoutComponents.h"
#include "output/PrintedInvoice.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"

#include <QImageReader>

#include <algorithm>

namespace quorbit {

namespace {

// The printable column of the roll: about 51 mm from the left margin.
constexpr double kColumn = 51;
// Height of one row of text in millimetres. The header band's positions in build are written out
// as multiples of 4, so changing this value alone would not move them.
constexpr double kRow = 4;
const QString kAmountFormat = QStringLiteral("#,0.00");
const QString kTotalFormat = QStringLiteral("###,###,##0.00");
const QString kHyphens = QString(47, QLatin1Char('-'));

ReportComponent text(const QString& name, ComponentKind kind, const QString& captionOrField, double x, double y,
                     double width, ReportAlign align = ReportAlign::Left, bool bold = false)
{
    ReportComponent c;
    c.name = name;
    c.kind = kind;
    // The same argument is a column name for a data field and fixed text for anything else, which
    // is how label and field can share this function.
    if (kind == ComponentKind::DataField)
        c.field = captionOrField;
    else
        c.caption = captionOrField;
    c.rectMm = QRectF(x, y, width, kRow);
    c.align = align;
    c.font.bold = bold;
    return c;
}

ReportComponent label(const QString& name, const QString& caption, double x, double y, double width,
                      ReportAlign align = ReportAlign::Left, bool bold = false)
{
    return text(name, ComponentKind::Label, caption, x, y, width, align, bold);
}

ReportComponent field(const QString& name, const QString& column, double x, double y, double width,
                      const QString& format = {}, ReportAlign align = ReportAlign::Left, bool bold = false)
{
    ReportComponent c = text(name, ComponentKind::DataField, column, x, y, width, align, bold);
    c.format = format;
    return c;
}

ReportComponent memo(ReportComponent c)
{
    c.wordWrap = true;
    c.stretch = true;
    return c;
}

// The record the bands read: the invoice header under the column names of its
// tables, and for the detail the line's columns as well.
QVariantMap headerRecord(const RollReceiptInvoice& inv)
{
    // The keys are the column names that build passes to field, in lower case, and must stay in
    // step with them. The printing time is already text here, so its field carries no format.
    return {
        {"loc_descripcion", inv.locationName},
        {"loc_direccion", inv.locationAddress},
        {"loc_telefono", inv.locationPhone},
        {"tdo_descripcion", inv.documentTypeDescription},
        {"tdo_codigo", inv.documentType},
        {"fac_codigo", inv.number},
        {"fac_fecha", inv.date},
        {"hora_impresion", inv.printedAt.time().toString(QStringLiteral("hh:mm:ss"))},
        {"ven_nombre", inv.sellerName},
        {"caj_codigo", inv.cashBox},
        {"fac_bruto", inv.gross.toVariant()},
        {"fac_descuento", inv.discount.toVariant()},
        {"fac_impuesto", inv.tax.toVariant()},
        {"fac_neto", inv.net.toVariant()},
        {"fac_monto_recibido", inv.received.toVariant()},
        {"fac_monto_devuelto", inv.returned.toVariant()},
        {"tdo_msg_pie_pagina", inv.footerMessage},
    };
}

// The line's quantity, price and amount, each right-aligned under its heading. A
// text wider than its column takes room from the left as far as one blank after the
// field before it; one that still does not fit starts the next row, right-aligned
// under its heading again, so that no field prints over its neighbour. The article's
// text follows the last row.
void packLineFields(ReportBand& detail, const QVariantMap& record, const ReportTextMeasure& measure,
                    const QString& articleName)
{
    struct Column {
        const char* name;
        double left;
        double right;
    };
    // The edges repeat those of the three headings in build, 0 to 15, 17 to 33 and 35 to 51 mm,
    // and the names are those of the detail band's fields. Moving a heading means changing this
    // table too.
    static constexpr Column kColumns[] = {{"Dfa_cantidad", 0, 15}, {"DFA_PRECIO", 17, 33}, {"Dfa_neto", 35, kColumn}};
    int row = 0;
    double from = 0;  // where the next text of the row may start
    for (const Column& column : kColumns) {
        ReportComponent& c = detail.component(QString::fromLatin1(column.name));
        // The width is that of the text as it prints, taken from the field's own text for this
        // record and its own font.
        const double width = measure.widthMm(c.textFor(record), c.font);
        const double blank = measure.widthMm(QStringLiteral(" "), c.font);
        // With a blank of 1 mm, a quantity that fits ends at 15 and leaves room from 16. A price
        // 18 mm wide would start at 33 - 18 = 15, so it moves to the second row. The test on zero
        // keeps a text that already starts a row from leaving that row empty.
        if (column.right - width < from && from > 0) {
            ++row;
            from = 0;
        }
        // The same components serve each line of the invoice, so flags set for a very wide figure
        // on an earlier line have to be cleared.
        c.wordWrap = false;
        c.stretch = false;
        if (column.right - width >= from) {
            // The right edge stays at the column's edge and only the left one gives way: the 18 mm
            // price gets a box from 15 to 33. Boxes may overlap, but the right-aligned texts in
            // them do not.
            c.rectMm = QRectF(std::min(column.left, column.right - width), row * kRow,
                              std::max(column.right - column.left, width), kRow);
        } else {
            // Wider than the room left of its heading's edge: the field widens to the
            // right, and breaks into lines only where it is wider than the whole roll.
            c.rectMm = QRectF(0, row * kRow, std::min(std::max(column.right, width), kColumn), kRow);
            // A text 60 mm wide is held to the 51 mm of the column and wraps; one of 40 mm widens
            // its box and stays on one line.
            c.wordWrap = c.stretch = width > kColumn;
        }
        from = c.rectMm.right() + blank;
    }
    // One row of figures puts the article at 4 mm, two rows put it at 8 mm. Only the top moves;
    // the height is kept.
    detail.component(articleName).rectMm.moveTop((row + 1) * kRow);
}

}  // namespace

RollReceipt::RollReceipt(bool reissueScreen)
    : RollReceipt(reissueScreen ? RollReceiptStyle::ReissueScreen : RollReceiptStyle::InvoiceScreen)
{
}

RollReceipt::RollReceipt(RollReceiptStyle style)
    : m_layout(QStringLiteral("rPuntoVenta"), ReportPageSetup::roll80()),
      m_payments(std::make_shared<ReportLayout>(QStringLiteral("ppSubReport2"), ReportPageSetup::roll80())),
      m_reissue(style == RollReceiptStyle::ReissueScreen),
      m_pointOfSale(style == RollReceiptStyle::PointOfSale)
{
    // Both style flags are set before this point because build reads them. The invoice screen and
    // the transport vehicle leave both false and so share the same basic receipt.
    if (m_reissue) {
        // A page of the roll as long as a letter sheet.
        m_layout.page.sizeMm.setHeight(279.4);
        m_layout.page.continuous = false;
    }
    build();
    // The vehicle rows come after build, since they shift components that must already be in
    // place. Only the paper becomes wider, for the receipt and its payments alike; the texts keep
    // to the 51 mm column.
    if (style == RollReceiptStyle::TransportVehicle) {
        m_layout.page.sizeMm.setWidth(88.9);
        m_payments->page.sizeMm.setWidth(88.9);
        addVehicleRows();
    }
}

void RollReceipt::addVehicleRows()
{
    // Two rows under the customer's address: what followed it moves down.
    ReportBand& group = m_layout.band(QStringLiteral("ppGroupHeaderBand2"));
    // This is where build puts the seller's row, the first one below the customer's address, and
    // it must follow any change there. With two rows of 4 mm the seller moves from 56 to 64, and
    // the band grows from 80 to 88 mm.
    constexpr double kAt = 56;
    constexpr double kRows = 2 * kRow;
    QStringList below;
    for (const ReportComponent& c : group.components())
        if (c.rectMm.top() >= kAt)
            below << c.name;
    // The shift comes before the new labels are added, as they stand at the same height and would
    // otherwise move along with the rest.
    for (const QString& name : below)
        group.component(name).rectMm.translate(0, kRows);
    group.heightMm += kRows;
    constexpr double kValue = 16;
    group.add(layout::label(QStringLiteral("lblPlaca"), QStringLiteral("Placa:"), 0, kAt, kValue));
    group.add(layout::label(QStringLiteral("lblplacapv"), {}, kValue, kAt, kColumn - kValue));
    group.add(layout::memo(layout::label(QStringLiteral("lblmediopv"), {}, 0, kAt + kRow, kColumn)));
}

void RollReceipt::build()
{
    // Page header: the location's logo at its own size (shown by setLogo).
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("headerpvta"), 0);
    // The band has no height of its own and takes that of the logo. The re-issue screen adds no
    // logo component, so its band stays empty and hidden.
    header.growHeight = true;
    header.visible = false;
    if (!m_reissue) {
        ReportComponent logo;
        logo.name = QStringLiteral("imagepvta");
        logo.kind = ComponentKind::Image;
        logo.naturalSize = true;
        logo.stretch = true;
        header.add(logo);
    }

    ReportBand& group = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand2"), 20 * kRow);
    // The records of one render carry the same invoice number, so the group never breaks in the
    // middle of a receipt.
    group.breakField = QStringLiteral("fac_codigo");
    group.growHeight = true;
    // The event keeps a pointer to this object, so the receipt must stay at the same address for
    // as long as its layout is used.
    group.beforePrint = [this](ReportBand&, const BandContext&) { groupHeaderBeforePrint(); };
    const auto C = ReportAlign::Center;
    const auto R = ReportAlign::Right;
    // Captions take the first 16 mm of a row, their values the rest; texts whose
    // length varies wrap within the column and push what follows down.
    constexpr double kValue = 16;
    constexpr double kValueWidth = kColumn - kValue;
    group.add(memo(field("loc_descripcion", "loc_descripcion", 0, 0, kColumn, {}, C, true)));
    // The re-issue screen's receipt prints the address as a single text.
    group.add(m_reissue ? field("loc_direccion", "loc_direccion", 0, 4, kColumn)
                        : memo(field("loc_direccion", "loc_direccion", 0, 4, kColumn)));
    group.add(memo(field("loc_telefono", "loc_telefono", 0, 8, kColumn)));
    group.add(memo(label("lblrnc2", {}, 0, 12, kColumn, C)));
    group.add(memo(field("ppDBText34", "tdo_descripcion", 0, 16, kColumn, {}, C)));
    group.add(label("lblNumero", QStringLiteral("Numero:"), 0, 20, kValue));
    group.add(field("TDO_CODIGO", "tdo_codigo", kValue, 20, 8, {}, R));  // reads "FC-7" with what follows
    group.add(label("lblGuion", QStringLiteral("-"), kValue + 8, 20, 1.5));
    // The type ends at 24 mm, the hyphen takes 1.5 mm and the number starts at 25.5 mm. Its width
    // is reduced by the same 9.5 mm, so the box still ends at the column's edge.
    group.add(field("Fac_codigo", "fac_codigo", kValue + 9.5, 20, kValueWidth - 9.5));
    group.add(label("lblFecha", QStringLiteral("Fecha:"), 0, 24, kValue));
    group.add(field("Fac_fecha", "fac_fecha", kValue, 24, kValueWidth, QStringLiteral("dd/MM/yyyy")));
    group.add(label("lblHoraImp", QStringLiteral("Hora Imp:"), 0, 28, kValue));
    group.add(field("HoraImpresion", "hora_impresion", kValue, 28, kValueWidth));
    group.add(memo(label("lblcf", {}, 0, 32, kColumn, ReportAlign::Left, true)));
    group.add(memo(label("lblNCF2", {}, 0, 36, kColumn, ReportAlign::Left, true)));
    group.add(memo(label("lblvencencf", {}, 0, 40, kColumn)));
    group.add(label("lblCliente", m_reissue ? QStringLiteral("Cliente:") : QStringLiteral("CLIENTE:"), 0, 44, kValue));
    group.add(memo(label("lblrncpv", {}, kValue, 44, kValueWidth)));
    group.add(memo(label("lblclt_nombre_cliente", {}, 0, 48, kColumn)));
    ReportComponent address = memo(label("lblDireccionPV", {}, 0, 52, kColumn));
    // Hidden, but still part of the band: groupHeaderBeforePrint writes its caption for each style
    // and needs to find it.
    address.visible = !m_pointOfSale;  // the point of sale's receipt prints no customer address
    group.add(address);
    group.add(label("lblVendedor", m_reissue ? QStringLiteral("Vendedor") : QStringLiteral("Vendedor:"), 0, 56, kValue));
    group.add(memo(field("ven_nombre", "ven_nombre", kValue, 56, kValueWidth)));
    group.add(label("lblCajero", QStringLiteral("Cajero:"), 0, 60, kValue));
    group.add(memo(label("lblcajeroPvta", {}, kValue, 60, kValueWidth)));
    group.add(label("lblCaja", QStringLiteral("Caja:"), 0, 64, kValue));
    group.add(memo(field("CAJ_CODIGO", "caj_codigo", kValue, 64, kValueWidth)));
    group.add(label("lblLinea1", kHyphens, 0, 68, kColumn));
    // These three headings set the edges that packLineFields aligns the figures to.
    group.add(label("lblCantidad", QStringLiteral("Cantidad"), 0, 72, 15, R));
    group.add(label("lblPrecio", QStringLiteral("Precio"), 17, 72, 16, R));
    group.add(label("lblMonto", QStringLiteral("Monto"), 35, 72, 16, R));
    group.add(label("lblLinea2", kHyphens, 0, 76, kColumn));

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand2"), 2 * kRow);
    detail.growHeight = true;
    // Runs before a line prints, because the places of the figures depend on how wide they are in
    // that record. The article field named here must be the one added to the band below for the
    // same style.
    detail.beforePrint = [this](ReportBand& band, const BandContext& context) {
        packLineFields(band, *context.record, m_layout.textMeasure(),
                       m_reissue ? QStringLiteral("art_descripcion") : QStringLiteral("codigo_descripcion"));
    };
    // These positions are only where the fields start out; packLineFields places them again for
    // each line. It finds them by these exact names, capitals included.
    detail.add(field("Dfa_cantidad", "dfa_cantidad", 0, 0, 15, m_reissue ? QStringLiteral("##,##0.00") : kAmountFormat, R));
    detail.add(field("DFA_PRECIO", "dfa_precio", 17, 0, 16, m_reissue ? QStringLiteral("#,###,##0.00") : kAmountFormat, R));
    detail.add(field("Dfa_neto", "dfa_neto", 35, 0, 16, m_reissue ? kTotalFormat : kAmountFormat, R));
    // The re-issue screen prints the description alone; the other styles print the article's code,
    // description and reference as one text.
    if (m_reissue)
        detail.add(memo(field("art_descripcion", "art_descripcion", 0, 4, kColumn)));
    else
        detail.add(memo(field("codigo_descripcion", "codigo_descripcion", 0, 4, kColumn)));

    // 71 mm is where the footer message ends in its starting position, 67 plus one row of 4.
    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 71);
    summary.growHeight = true;
    summary.beforePrint = [this](ReportBand&, const BandContext&) { summaryBeforePrint(); };
    summary.add(label("lblLinea3", kHyphens, 0, 0, kColumn));
    const bool valueCaptions = m_reissue || m_pointOfSale;
    const QList<std::pair<QString, QString>> totals = {
        {QStringLiteral("Sub Total:"), QStringLiteral("FAC_BRUTO")},
        {QStringLiteral("Descuento:"), QStringLiteral("FAC_DESCUENTO")},
        {QStringLiteral("Impuestos:"), QStringLiteral("FAC_IMPUESTO")},
        {QStringLiteral("Total:"), QStringLiteral("Fac_neto")},
        {valueCaptions ? QStringLiteral("Valor Pagado:") : QStringLiteral("Pagado:"), QStringLiteral("FAC_MONTO_RECIBIDO")},
        {valueCaptions ? QStringLiteral("Valor Devuelto:") : QStringLiteral("Devuelto:"),
         QStringLiteral("FAC_MONTO_DEVUELTO")},
    };
    // The first total stands at 4 mm, under the hyphens, and the sixth at 4 + 5 * 4 = 24 mm,
    // ending at 28 mm, where the financing lines begin.
    for (int i = 0; i < totals.size(); ++i) {
        const double y = 4 + i * kRow;
        summary.add(label("lbl" + totals[i].second, totals[i].first, 0, y, 25));
        // The column read is the component's name in lower case, FAC_BRUTO giving fac_bruto, so a
        // total cannot be renamed without losing its value.
        summary.add(field(totals[i].second, totals[i].second.toLower(), 25, y, 26, kTotalFormat, R));
    }
    // The point of sale's financing lines, shown by the summary's event.
    const double financing = m_pointOfSale ? 2 * kRow : 0;
    if (m_pointOfSale) {
        summary.add(label("lblInicialPvta", QStringLiteral("Inicial: "), 0, 28, 25));
        summary.add(label("lblfac_inicialpvta", {}, 25, 28, 26, R));
        summary.add(label("lblRestantePvta", QStringLiteral("Restante: "), 0, 32, 25));
        summary.add(label("lblfac_restantepvta", {}, 25, 32, 26, R));
        summary.heightMm += financing;
    }
    ReportComponent qr;
    qr.name = QStringLiteral("pp2DBarCode2");
    qr.kind = ComponentKind::QrCode;
    // Centred in the column: (51 - 37) / 2 leaves 7 mm on each side. The code ends at 56 mm, just
    // above the security code at 57; for the point of sale both move down by the 8 mm of financing
    // lines.
    qr.rectMm = QRectF((kColumn - 37) / 2, 29 + financing, 37, 27);
    summary.add(qr);
    summary.add(label("lblCodigoSeguridad", QStringLiteral("Codigo de seguridad:"), 0, 57 + financing, 34));
    summary.add(memo(label("lblCodigoSeguridadpvta", {}, 34, 57 + financing, kColumn - 34)));
    summary.add(memo(label("lblfechafirmapvta", {}, 0, 61 + financing, kColumn)));

    ReportBand& paymentsTitle = m_payments->addBand(BandKind::Title, QStringLiteral("ppTitleBand2"), kRow);
    paymentsTitle.add(label("lblFormaPago", QStringLiteral("Forma de pago"), 0, 0, 30));
    paymentsTitle.add(label("lblMontoPago", QStringLiteral("Monto"), 30, 0, 21, R));
    ReportBand& paymentRow = m_payments->addBand(BandKind::Detail, QStringLiteral("ppDetailBand3"), kRow);
    paymentRow.add(field("fpa_descripcion", "fpa_descripcion", 0, 0, 30));
    paymentRow.add(field("fpa_monto", "fpa_monto", 30, 0, 21, kAmountFormat, R));
    ReportComponent sub;
    sub.name = QStringLiteral("ppSubReport2");
    sub.kind = ComponentKind::SubReport;
    // The height is zero because the number of payments is known only when render supplies the
    // rows.
    sub.rectMm = QRectF(0, 66 + financing, kColumn, 0);
    // The component shares this layout with m_payments and does not copy it, so the width set for
    // the vehicle style after build reaches the printed payments too.
    sub.subReport = m_payments;
    // Without this component the re-issue screen's receipt lists no payments, and render has to
    // allow for its absence.
    if (!m_reissue)
        summary.add(sub);
    summary.add(memo(field("tdo_msg_pie_pagina", "tdo_msg_pie_pagina", 0, 67 + financing, kColumn)));
}

void RollReceipt::setLogo(const QString& path)
{
    ReportBand& header = m_layout.band(QStringLiteral("headerpvta"));
    // The re-issue screen must leave here, as its header holds no imagepvta to look up below. A
    // blank path hides a logo set earlier.
    if (m_reissue || path.trimmed().isEmpty()) {
        header.visible = false;
        return;
    }
    // The file is tested before the header is touched, so after an error the previous logo and its
    // visibility remain as they were.
    QImageReader reader(path.trimmed());
    if (!reader.canRead())
        throw UserError(QStringLiteral("No se puede abrir la imagen %1.").arg(path.trimmed()));
    header.component(QStringLiteral("imagepvta")).caption = path.trimmed();
    header.visible = true;
}

void RollReceipt::groupHeaderBeforePrint()
{
    const RollReceiptInvoice& inv = *m_invoice;
    // A walk-in customer counts only with a name that is not blank. Tax number, name and address
    // then come from the same customer and are never mixed.
    const RollReceiptCustomer& shown = inv.walkIn.name.trimmed().isEmpty() ? inv.customer : inv.walkIn;
    m_layout.component(QStringLiteral("lblrncpv")).caption = shown.taxId;
    m_layout.component(QStringLiteral("lblclt_nombre_cliente")).caption = shown.name;
    m_layout.component(QStringLiteral("lblDireccionPV")).caption = shown.address;
    // An invoice without a valid expiry date prints the caption with nothing after it.
    m_layout.component(QStringLiteral("lblvencencf")).caption =
        QStringLiteral("Vence NCF: ") + inv.ncfExpiry.toString(QStringLiteral("dd/MM/yyyy"));
    m_layout.component(QStringLiteral("lblcajeroPvta")).caption = inv.cashierName;
    // Replaces the tax number and name written just above, so this block has to come last.
    if (m_pointOfSale) {
        // A cash sale shows its walk-in customer's cédula; a credit sale the
        // customer's RNC, else the cédula.
        QString taxId = inv.walkIn.taxId;
        if (inv.creditType) {
            taxId = inv.customer.taxId;
            if (!inv.customer.rnc.trimmed().isEmpty())
                taxId = inv.customer.rnc;
        }
        m_layout.component(QStringLiteral("lblrncpv")).caption = taxId;
        m_layout.component(QStringLiteral("lblclt_nombre_cliente")).caption = inv.screenCustomerName;
    }
}

void RollReceipt::summaryBeforePrint()
{
    const RollReceiptInvoice& inv = *m_invoice;
    // The stamp supplies the security code, signing date and QR text together, so the three
    // describe the same signature. It is worked out at printing time from the invoice alone.
    const PrintedEcfStamp stamp = StampToPrint(inv.locationIssuesEcf, inv.ecfState, inv.date, inv.token);
    m_layout.component(QStringLiteral("lblCodigoSeguridadpvta")).caption = stamp.securityCode;
    m_layout.component(QStringLiteral("lblfechafirmapvta")).caption =
        (stamp.fromEcf ? QStringLiteral("Fecha de firma digital : ") : QStringLiteral("Fecha de firma digital: "))
        + stamp.signingDate;
    m_layout.component(QStringLiteral("pp2DBarCode2")).caption = stamp.qrData;
    if (!m_pointOfSale)
        return;
    // Set only for the point of sale and cleared when render starts, so it tells whether the
    // summary was reached in the latest run.
    m_summaryPrinted = true;
    // Visibility lasts from one render to the next, so the four are hidden first; otherwise the
    // lines of a financed invoice would show again on the next one without a breakdown.
    for (const char* name : {"lblInicialPvta", "lblfac_inicialpvta", "lblRestantePvta", "lblfac_restantepvta"})
        m_layout.component(QString::fromLatin1(name)).visible = false;
    if (!inv.breakdown)
        return;
    const Money initial = inv.breakdown->money(QStringLiteral("fac_inicial"));
    // The initial payment shows only when above zero. The remainder below shows whenever there is
    // a breakdown, even when it is zero.
    if (initial > Money()) {
        m_layout.component(QStringLiteral("lblInicialPvta")).visible = true;
        ReportComponent& value = m_layout.component(QStringLiteral("lblfac_inicialpvta"));
        value.visible = true;
        value.caption = FormatReportValue(initial.toVariant(), QStringLiteral("###,##0.00"));
    }
    m_layout.component(QStringLiteral("lblRestantePvta")).visible = true;
    ReportComponent& remainder = m_layout.component(QStringLiteral("lblfac_restantepvta"));
    remainder.visible = true;
    remainder.caption =
        FormatReportValue(inv.breakdown->money(QStringLiteral("fac_restante")).toVariant(), QStringLiteral("###,##0.00"));
}

ReportDocument RollReceipt::render(SessionContext ctx, const RollReceiptInvoice& invoice)
{
    // Both pointers lead to arguments of this call and are valid only until it returns. Reset
    // clears them on the way out, also when the layout throws, so no event can follow them later.
    m_ctx = &ctx;
    m_invoice = &invoice;
    m_summaryPrinted = false;
    struct Reset {
        RollReceipt* r;
        ~Reset()
        {
            r->m_ctx = nullptr;
            r->m_invoice = nullptr;
        }
    } reset{this};

    const QVariantMap header = headerRecord(invoice);
    QList<QVariantMap> rows;
    // The header's values are repeated in each line's record: three lines give three records with
    // the same totals. That way the group header and summary find their columns whichever record
    // they are given.
    for (const RollReceiptLine& line : invoice.lines) {
        QVariantMap row = header;
        row.insert(QStringLiteral("dfa_cantidad"), line.quantity.toVariant());
        row.insert(QStringLiteral("dfa_precio"), line.price);
        row.insert(QStringLiteral("dfa_neto"), line.amount.toVariant());
        row.insert(QStringLiteral("codigo_descripcion"), line.articleText);
        row.insert(QStringLiteral("art_descripcion"), line.description);
        rows.append(row);
    }
    if (rows.isEmpty())
        rows.append(header);  // the heading and totals still print for an invoice without lines

    QList<QVariantMap> payments;
    for (const RollReceiptPayment& p : invoice.payments)
        payments.append({{"fpa_codigo", p.code}, {"fpa_descripcion", p.description}, {"fpa_monto", p.amount.toVariant()}});
    // The rows are replaced in each run, also by an empty list, so payments of an earlier invoice
    // do not remain. The lookup finds nothing on the re-issue screen's receipt.
    if (ReportComponent* sub = m_layout.find(QStringLiteral("ppSubReport2")))
        sub->subReportRows = payments;

    return m_layout.render(rows);
}

RollReceiptInvoice LoadRollReceiptInvoice(SessionContext ctx, const QString& documentType, qint64 number,
                                          bool locationIssuesEcf)
{
    const Session& s = ctx.session;
    const std::optional<PrintedInvoice> printed =
        LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, documentType, number);
    // The checks of the result come before anything else is read, so an unknown number ends here
    // and no half-filled invoice is returned.
    if (!printed)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    const Row& head = printed->header;

    RollReceiptInvoice inv;
    inv.company = s.CurrentCompany;
    inv.location = s.CurrentLocation;
    inv.documentType = documentType;
    inv.number = number;
    inv.locationName = head.text("loc_descripcion");
    inv.locationAddress = head.text("loc_direccion");
    inv.locationPhone = head.text("loc_telefono");
    inv.locationRnc = head.text("loc_rnc");
    inv.locationLogo = head.text("loc_logo").trimmed();
    inv.documentTypeDescription = head.text("tdo_descripcion");
    inv.footerMessage = head.text("tdo_msg_pie_pagina");
    inv.showLogo = head.flag("tdo_ind_logo");
    inv.date = head.date("fac_fecha");
    inv.receiptType = head.text("ncf_codigo");
    inv.ncf = head.text("fac_ncf");
    inv.sellerName = head.text("ven_nombre");
    inv.cashBox = head.text("caj_codigo");
    inv.token = head.text("token");
    inv.gross = head.money("fac_bruto");
    inv.discount = head.money("fac_descuento");
    inv.tax = head.money("fac_impuesto");
    inv.net = head.money("fac_neto");
    inv.received = head.money("fac_monto_recibido");
    inv.returned = head.money("fac_monto_devuelto");

    for (const Row& r : printed->lines) {
        RollReceiptLine line;
        line.quantity = r.money("dfa_cantidad");
        line.price = r.number("dfa_precio");
        line.amount = r.money("dfa_neto");
        // Code A1, description Clavo and reference X9 give "A1  Clavo X9", with two blanks after
        // the code. An empty reference leaves one blank at the end.
        line.articleText = r.text("art_codigo") + QStringLiteral("  ") + r.text("art_descripcion") + QLatin1Char(' ')
                           + r.text("art_referencia");
        line.description = r.text("art_descripcion");
        inv.lines.append(line);
    }

    // The values are given by position: cédula, RNC, name, address. A walk-in customer has no RNC,
    // so its place stays empty. Without either customer row the fields keep their defaults.
    if (const std::optional<Row>& walkIn = printed->walkInCustomer)
        inv.walkIn = {walkIn->text("clt_cedula"), {}, walkIn->text("clt_nombres"), walkIn->text("clt_direccion")};
    if (const std::optional<Row>& customer = printed->customer)
        inv.customer = {customer->text("clt_cedula"), customer->text("clt_rnc"), customer->text("clt_nombres"),
                        customer->text("clt_direccion")};
    // Document types that affect receivables count as credit sales, which decides whose tax number
    // the point of sale prints.
    inv.creditType = head.flag("tdo_afecta_cxc");
    inv.screenCustomerName = inv.walkIn.name.trimmed().isEmpty() ? inv.customer.name : inv.walkIn.name;
    // An invoice without a row here keeps an empty breakdown, and the summary then prints no
    // financing lines.
    inv.breakdown = ctx.db.row(QStringLiteral("SELECT * FROM facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? "
                                              "AND tdo_codigo = ? AND fac_codigo = ?"),
                               {s.CurrentCompany, s.CurrentLocation, documentType, number});
    // The class 'FT' row of the invoice's fiscal receipt type.
    inv.ncfExpiry = head.date("ncf_fecha_vence");
    // The cashier is the user of the current session, not one stored with the invoice, so a
    // reprint names whoever prints it. The printing time likewise is that of this workstation at
    // loading.
    inv.cashierName = FindUser(ctx, s.CurrentUser).text;
    inv.printedAt = QDateTime::currentDateTime();

    for (const Row& r : printed->payments)
        inv.payments.append({r.text("fpa_codigo"), r.text("fpa_descripcion"), r.money("fpa_monto")});

    inv.locationIssuesEcf = locationIssuesEcf;
    // The stored state is read only for a location that issues these receipts; otherwise ecfState
    // keeps its default and the flag tells summaryBeforePrint so.
    if (locationIssuesEcf)
        inv.ecfState = StampValuesOf(OpenEcfEstado(ctx, documentType, number));
    return inv;
}

}  // namespace quorbit
