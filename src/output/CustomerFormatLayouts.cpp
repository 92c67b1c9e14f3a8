/*
 * Builds the two letter-size invoice layouts for customer formats and renders an invoice through
 * them. LoadCustomerFormatInvoice gathers the invoice, the buyer's name and the e-CF state;
 * recordsOf flattens that into one record per line; render passes the records to the layout
 * engine. The constructors create bands and components once, and the beforePrint events later find
 * components by name and fill in their captions. Those events read the invoice through m_ctx and
 * m_invoice, which RenderScope sets just for the length of a render call. Outside changes, such as
 * setLogo, belong between construction and render.
 */
#include "output/CustomerFormatLayouts.h"

#include "ecf/EcfStateRecord.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"

#include <QImageReader>

namespace quorbit {

namespace {

// The row height in millimetres, which is also the height of each label and field. Vertical
// positions are largely multiples of it, so a change moves the rows while fixed offsets such as
// 1.5 stay.
constexpr double kRow = 4.5;
constexpr double kWidth = 203.2;  // letter paper between its 6.35 mm margins
const QString kQuantityFormat = QStringLiteral("###,##0.00");
const QString kPriceFormat = QStringLiteral("#,###,##0.00");
const QString kTotalFormat = QStringLiteral("###,###,##0.00");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
constexpr auto R = ReportAlign::Right;
constexpr auto C = ReportAlign::Center;

ReportComponent label(const QString& name, const QString& caption, double x, double y, double width,
                      ReportAlign align = ReportAlign::Left, bool bold = false)
{
    ReportComponent c;
    c.name = name;
    c.caption = caption;
    c.rectMm = QRectF(x, y, width, kRow);
    c.align = align;
    c.font.bold = bold;
    return c;
}

// The name serves twice, as the component's name and as the record column it reads. A component
// whose name is not its column must have its field replaced afterwards, as the totals of
// formato0004 do.
ReportComponent field(const QString& name, double x, double y, double width, const QString& format = {},
                      ReportAlign align = ReportAlign::Left, bool bold = false)
{
    ReportComponent c = label(name, {}, x, y, width, align, bold);
    c.kind = ComponentKind::DataField;
    c.field = name;  // each data field is named after its column
    c.format = format;
    return c;
}

// Takes the component by value and hands it back changed, so it can wrap a label() or field() call
// inside add(). Wrapping and stretching go together: a long text breaks into lines and the
// component grows to hold them.
ReportComponent memo(ReportComponent c)
{
    c.wordWrap = true;
    c.stretch = true;
    return c;
}

ReportComponent rule(const QString& name, double x, double y, double width)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::Line;
    c.rectMm = QRectF(x, y, width, 0.5);
    return c;
}

ReportComponent picture(const QString& name, double x, double y, double width, double height)
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::Image;
    c.rectMm = QRectF(x, y, width, height);
    c.visible = false;  // shown by the print flow
    return c;
}

// The rows both formats run over: one per invoice line, the header's columns with
// the line's (a column of both keeps the header's value, the line's warehouse reads
// as alm_codigo_1). Dates and amounts are turned into values so that their display
// formats apply on every engine.
QList<QVariantMap> recordsOf(const CustomerFormatInvoice& inv)
{
    const Row& h = inv.invoice.header;
    QVariantMap header = h;
    // insert replaces the value already stored under the key, so the typed date takes the place of
    // the one copied with the header row.
    header.insert(QStringLiteral("fac_fecha"), h.date("fac_fecha"));
    header.insert(QStringLiteral("ncf_fecha_vence"), h.date("ncf_fecha_vence"));
    for (const char* amount : {"fac_bruto", "fac_descuento", "fac_subtotal", "fac_impuesto", "fac_neto"})
        header.insert(QLatin1String(amount), h.money(QLatin1String(amount)).toVariant());

    QList<QVariantMap> rows;
    for (const Row& line : inv.invoice.lines) {
        // Each line starts from a full copy of the header, which lets heading and total bands read
        // the invoice's columns from whichever record is current.
        QVariantMap row = header;
        // Line columns are added just where the header has none of that name. If alm_codigo is 1
        // in the header and 2 in the line, the record keeps alm_codigo = 1 and the next step
        // stores the 2 as alm_codigo_1.
        for (auto it = line.begin(); it != line.end(); ++it)
            if (!row.contains(it.key()))
                row.insert(it.key(), it.value());
        row.insert(QStringLiteral("alm_codigo_1"), line.valueOf(QStringLiteral("alm_codigo")));
        // Unlike the merge above, these inserts overwrite, so a dfa_ amount present in both rows
        // ends with the line's value.
        for (const char* amount : {"dfa_cantidad", "dfa_precio", "dfa_impuesto", "dfa_neto"})
            row.insert(QLatin1String(amount), line.money(QLatin1String(amount)).toVariant());
        // Joined with one space: "Cable" and "C-10" give "Cable C-10". The detail made by
        // CustomerFormat0004::build prints this field; addLineColumns prints the description
        // alone.
        row.insert(QStringLiteral("descripcion_articulo"),
                   line.text("art_descripcion") + QLatin1Char(' ') + line.text("art_referencia"));
        rows.append(row);
    }
    if (rows.isEmpty())
        rows.append(header);  // the heading and totals still print for an invoice without lines
    return rows;
}

// The customer block that both page headers fill from the customer master row.
struct CustomerBlock {
    QString taxId;    // "RNC: …", else "CEDULA: …", else empty
    QString email;    // "E-Mail: …"
    QString contact;
    QString address;
    QString phones;   // "Tel: …" and "  Fax: …", each when there is one
    QString province;
    QString sector;
};

CustomerBlock customerBlock(const std::optional<Row>& customer)
{
    // Without a customer row every member stays empty, and the headings then print blank captions,
    // without even the "E-Mail: " prefix.
    CustomerBlock b;
    if (!customer)
        return b;
    const Row& c = *customer;
    // The RNC wins when both numbers are filled in; the cedula is used only if the RNC is blank
    // after trimming. The trimming serves the test: the stored value is what prints.
    if (!c.text("clt_rnc").trimmed().isEmpty())
        b.taxId = QStringLiteral("RNC: ") + c.text("clt_rnc");
    else if (!c.text("clt_cedula").trimmed().isEmpty())
        b.taxId = QStringLiteral("CEDULA: ") + c.text("clt_cedula");
    b.email = QStringLiteral("E-Mail: ") + c.text("clt_email");
    b.contact = c.text("clt_contacto");
    b.address = c.text("clt_direccion");
    // Telephone 1 and fax 2 give "Tel: 1  Fax: 2". The two spaces belong to the fax prefix, so
    // they are there with or without a telephone.
    const QString phone = c.text("clt_telefono");
    if (!phone.trimmed().isEmpty())
        b.phones = QStringLiteral("Tel: ") + phone;
    if (!c.text("clt_fax").isEmpty())
        b.phones += QStringLiteral("  Fax: ") + c.text("clt_fax");
    b.province = c.text("pro_codigo");
    b.sector = c.text("sec_codigo");
    return b;
}

void loadLogo(ReportComponent& logo, const QString& path)
{
    const QString file = path.trimmed();
    // A blank path is a valid choice and means no logo. The caption holds the file path, so it is
    // cleared too and a path from an earlier call does not remain.
    if (file.isEmpty()) {
        logo.caption.clear();
        logo.visible = false;
        return;
    }
    // The check runs before the component is touched, so on a UserError the previous logo stays in
    // place. A readable file sets the path but does not make the picture visible; that is left to
    // the print flow.
    QImageReader reader(file);
    if (!reader.canRead())
        throw UserError(QStringLiteral("No se puede abrir la imagen %1.").arg(file));
    logo.caption = file;
}

// The names a customer-format heading gives its components: the fixed captions end
// in the layout's suffix, the ones its events and the print flow fill are named here.
struct HeadingNames {
    QString suffix;        // "0001"
    QString logo;          // the location's logo picture
    QString ncf;           // "NCF: " and the invoice's NCF, set by the print flow
    QString companyEmail;  // the company's e-mail, set by the print flow; empty: none
    QString taxId;
    QString name;
    QString address;
    QString sector;
    QString phones;
    QString contact;
    QString email;
    QString seller;        // the seller's name at the right of the e-mail line; empty: none
};

constexpr double kLocationHeight = 24.5;  // the logo's frame
// Eight rows make 36 mm. The last part of the block, the column headings, ends at 33 mm, so 3 mm
// remain before the first line.
constexpr double kCustomerHeight = 8 * kRow;
constexpr double kBalanceBlockHeight = 10 * kRow;  // the balance-by-age block, in layout units (mm)

// The logo at the left; the document type, the location's address, telephone, fax
// and RNC beside it; date and number at the right.
void addLocationHeading(ReportBand& band, const HeadingNames& n)
{
    const QString& x = n.suffix;
    band.add(picture(n.logo, 0, 0, 45, 22));
    band.add(field(QStringLiteral("tdo_descripcion"), 50, 0, 103.2, {}, C, true));
    band.add(memo(field(QStringLiteral("LOC_DIRECCION"), 50, kRow, 103.2, {}, C)));
    band.add(label(QStringLiteral("lblFecha") + x, QStringLiteral("Fecha:"), 160, 0, 15));
    band.add(field(QStringLiteral("Fac_fecha"), 175, 0, 28.2, kDateFormat));
    band.add(label(QStringLiteral("lblTel") + x, QStringLiteral("Tel.:"), 50, 2 * kRow, 10));
    band.add(field(QStringLiteral("loc_telefono"), 60, 2 * kRow, 35));
    band.add(label(QStringLiteral("lblFax") + x, QStringLiteral("Fax:"), 100, 2 * kRow, 10));
    band.add(field(QStringLiteral("LOC_FAX"), 110, 2 * kRow, 43.2));
    band.add(label(QStringLiteral("lblNumero") + x, QStringLiteral("Número:"), 160, kRow, 15));
    band.add(field(QStringLiteral("Fac_codigo"), 175, kRow, 28.2));
    band.add(label(QStringLiteral("lblRnc") + x, QStringLiteral("RNC:"), 50, 3 * kRow, 10));
    band.add(field(QStringLiteral("loc_rnc"), 60, 3 * kRow, 35));
    band.add(label(n.ncf, {}, 100, 3 * kRow, 53.2, ReportAlign::Left, true));
    // An empty name means the label is not created at all. The re-issue layout passes none, so
    // code that sets the company's e-mail must not look for that label there.
    if (!n.companyEmail.isEmpty())
        band.add(label(n.companyEmail, {}, 50, 4 * kRow, 103.2, C));
}

// The customer block from `top`: code and tax id, name and payment term, address,
// sector, telephones and contact, e-mail (and seller), the concept, then the column
// headings of the lines between a rule and the detail.
void addCustomerHeading(ReportBand& band, const HeadingNames& n, double top)
{
    const QString& x = n.suffix;
    // Rows count from the block's own top: with top 0, row(3) is 13.5 mm; with top 24.5 it is 38
    // mm. A position that bypasses row() would be wrong when the block shares a band with the
    // location heading.
    const auto row = [top](int i) { return top + i * kRow; };
    band.add(label(QStringLiteral("lblCliente") + x, QStringLiteral("CLIENTE:"), 0, row(0), 18, ReportAlign::Left, true));
    band.add(field(QStringLiteral("CLT_CODIGO"), 18, row(0), 30));
    band.add(label(n.taxId, {}, 50, row(0), 70));
    band.add(memo(label(n.name, {}, 0, row(1), 120, ReportAlign::Left, true)));
    band.add(label(QStringLiteral("lblCondPgo") + x, QStringLiteral("Cond/Pgo.:"), 125, row(1), 20));
    band.add(memo(field(QStringLiteral("cpa_descripcion"), 145, row(1), 58.2)));
    band.add(memo(label(n.address, {}, 0, row(2), 120)));
    band.add(label(n.sector, {}, 0, row(3), 50));
    band.add(label(n.phones, {}, 52, row(3), 70));
    band.add(label(QStringLiteral("lblContacto") + x, QStringLiteral("Contacto:"), 125, row(3), 20));
    band.add(memo(label(n.contact, {}, 145, row(3), 58.2)));
    band.add(label(n.email, {}, 0, row(4), 120));
    if (!n.seller.isEmpty()) {
        band.add(label(QStringLiteral("lblVendedor") + x, QStringLiteral("Vendedor:"), 125, row(4), 20));
        band.add(label(n.seller, {}, 145, row(4), 58.2));
    }
    band.add(memo(field(QStringLiteral("FAC_CONCEPTO"), 0, row(5), kWidth)));
    // With top 0, row(6) is 27 mm: the rule lies at 28 and the headings run from 28.5 to 33.
    const double h = row(6) + 1.5;
    band.add(rule(QStringLiteral("lineEncabezado") + x, 0, row(6) + 1, kWidth));
    band.add(label(QStringLiteral("lblCantidad") + x, QStringLiteral("Cantidad"), 0, h, 22, R, true));
    band.add(label(QStringLiteral("lblCodigo") + x, QStringLiteral("Codigo"), 25, h, 25, ReportAlign::Left, true));
    band.add(label(QStringLiteral("lblDescripcion") + x, QStringLiteral("Descripcion"), 52, h, 70, ReportAlign::Left, true));
    band.add(label(QStringLiteral("lblPrecio") + x, QStringLiteral("Precio"), 124, h, 25, R, true));
    band.add(label(QStringLiteral("lblItbis") + x, QStringLiteral("Itbis"), 151, h, 22, R, true));
    band.add(label(QStringLiteral("lblImporte") + x, QStringLiteral("Importe"), 175, h, 28.2, R, true));
}

// One invoice line under those headings.
void addLineColumns(ReportBand& detail)
{
    // Each x and width equals that of its heading in addCustomerHeading, so a column has to be
    // moved in both places. The last one ends at 175 + 28.2 = 203.2 mm, the full width.
    detail.add(field(QStringLiteral("Dfa_cantidad"), 0, 0, 22, kQuantityFormat, R));
    detail.add(field(QStringLiteral("Art_codigo"), 25, 0, 25));
    detail.add(memo(field(QStringLiteral("ART_DESCRIPCION"), 52, 0, 70)));
    detail.add(field(QStringLiteral("DFA_PRECIO"), 124, 0, 25, kPriceFormat, R));
    detail.add(field(QStringLiteral("DFA_IMPUESTO"), 151, 0, 22, kPriceFormat, R));
    detail.add(field(QStringLiteral("DFA_NETO"), 175, 0, 28.2, kTotalFormat, R));
}

// The customer's balance by age (the amounts named in `amounts`, set by the print
// flow), the invoice's subtotal, ITBIS and total at the right, and the signatures.
void addBalanceBlock(ReportBand& band, const QString& x, const QStringList& amounts)
{
    // The list of amounts needs a name for each of the seven headings, since the loop below takes
    // both by the same index; a shorter list would be read past its end.
    band.add(rule(QStringLiteral("linePie") + x, 0, 0, kWidth));
    band.add(label(QStringLiteral("lblBalanceTitulo") + x,
                   QStringLiteral("Su cuenta presenta un balance por pagar segun el siguiente detalle:"), 0, 1, 140));
    band.add(label(QStringLiteral("lblSubtotal") + x, QStringLiteral("Subtotal"), 145, 1, 25));
    band.add(field(QStringLiteral("FAC_BRUTO"), 172, 1, 31.2, kTotalFormat, R));
    const QStringList headings{QStringLiteral("Esta Factura"), QStringLiteral("30 dias"), QStringLiteral("60 dias"),
                               QStringLiteral("90 dias"), QStringLiteral("120 dias"),
                               QStringLiteral("Mas de 120 dias"), QStringLiteral("Total")};
    // Seven columns of 20 mm end at 140 mm, 5 mm short of the totals that start at 145.
    constexpr double kAgeWidth = 20;
    for (int i = 0; i < headings.size(); ++i) {
        // "Mas de 120 dias" takes two lines and pushes the amounts down.
        band.add(memo(label(QStringLiteral("lblEdad%1_").arg(i) + x, headings[i], i * kAgeWidth, 1 + kRow, kAgeWidth,
                            R, true)));
        // The amount starts as "0.00", which is what prints for an age the print flow leaves
        // alone. For i = 3 it is placed at x = 60 mm and y = 10 mm, under "90 dias".
        band.add(label(amounts[i], QStringLiteral("0.00"), i * kAgeWidth, 1 + 2 * kRow, kAgeWidth, R));
    }
    band.add(label(QStringLiteral("lblItbisTotal") + x, QStringLiteral("Itbis"), 145, 1 + kRow, 25));
    band.add(field(QStringLiteral("FAC_IMPUESTO"), 172, 1 + kRow, 31.2, kTotalFormat, R));
    band.add(label(QStringLiteral("lblTotalPagar") + x, QStringLiteral("Total a Pagar"), 145, 1 + 2 * kRow, 25,
                   ReportAlign::Left, true));
    band.add(field(QStringLiteral("FAC_NETO"), 172, 1 + 2 * kRow, 31.2, kTotalFormat, R, true));
    band.add(rule(QStringLiteral("lineRecibido") + x, 10, 8 * kRow, 60));
    band.add(label(QStringLiteral("lblRecibido") + x, QStringLiteral("Recibido Por"), 10, 8 * kRow + 0.5, 60, C));
    band.add(rule(QStringLiteral("lineAutorizado") + x, 120, 8 * kRow, 60));
    band.add(label(QStringLiteral("lblAutorizado") + x, QStringLiteral("Autorizado Por"), 120, 8 * kRow + 0.5, 60, C));
}

// Points the layout's events at the invoice while it renders.
struct RenderScope {
    // These are references to the layout's own pointer members, so assigning through them changes
    // the layout and not just this struct.
    const SessionContext*& ctx;
    const CustomerFormatInvoice*& invoice;
    RenderScope(const SessionContext*& c, const CustomerFormatInvoice*& i, const SessionContext& cv,
                const CustomerFormatInvoice& iv)
        : ctx(c), invoice(i)
    {
        ctx = &cv;
        invoice = &iv;
    }
    // Runs on a normal return and when the render throws alike, so the layout is not left with
    // pointers to a context or invoice that has gone away.
    ~RenderScope()
    {
        ctx = nullptr;
        invoice = nullptr;
    }
    // A copy would clear the pointers in its own destructor while the first scope still needs
    // them.
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;
};

}  // namespace

// formato0001 ----------------------------------------------------------------------

CustomerFormat0001::CustomerFormat0001(CustomerFormatStyle style)
    : m_layout(QStringLiteral("formato0001"), ReportPageSetup::letter()),
      m_pointOfSale(style == CustomerFormatStyle::PointOfSale)
{
    build();
}

void CustomerFormat0001::build()
{
    // The values are matched to the members by position, so a member inserted into HeadingNames
    // shifts them. The last one, the seller, is empty: this format prints no seller.
    const HeadingNames names{QStringLiteral("0001"),         QStringLiteral("ppimage0001"),
                             QStringLiteral("lblfac_ncf0001"), QStringLiteral("lblcia_email0001"),
                             QStringLiteral("lblclt_rnccedula0001"), QStringLiteral("lblclt_nombres0001"),
                             QStringLiteral("lblclt_direccion0001"), QStringLiteral("lblclt_sector0001"),
                             QStringLiteral("lblclt_telefonos0001"), QStringLiteral("lblclt_contacto0001"),
                             QStringLiteral("lblclt_email0001"),     QString()};
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand0001"), kLocationHeight);
    header.growHeight = true;
    // The lambda keeps this, so the event works only while the object stays where it was
    // constructed.
    header.beforePrint = [this](ReportBand&, const BandContext&) { headerBeforePrint(); };
    addLocationHeading(header, names);

    ReportBand& group = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand13"), kCustomerHeight);
    // The rows all come from one invoice, so the number does not change between them and the
    // customer block prints as the heading of a single group.
    group.breakField = QStringLiteral("fac_codigo");
    group.growHeight = true;
    addCustomerHeading(group, names, 0);

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand8"), 2 * kRow);
    detail.growHeight = true;
    addLineColumns(detail);
    detail.add(memo(field(QStringLiteral("DFA_COMENTARIO"), 52, kRow, 70)));

    // The customer's balance by age under the lines, the invoice's totals at the right.
    ReportBand& footer = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand13"), kBalanceBlockHeight);
    footer.breakField = QStringLiteral("fac_codigo");
    footer.growHeight = true;
    // The order follows the headings of addBalanceBlock, from "Esta Factura" to "Total". Two names
    // swapped would put an amount under the wrong age without any error.
    addBalanceBlock(footer, QStringLiteral("0001"),
                    {QStringLiteral("lblfactura"), QStringLiteral("lbl30dias"), QStringLiteral("lbl60dias"),
                     QStringLiteral("lbl90dias"), QStringLiteral("lbl120dias"), QStringLiteral("lblmas120dias"),
                     QStringLiteral("lblBalance")});

    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand6"), kRow);
    summary.growHeight = true;
    summary.add(memo(field(QStringLiteral("tdo_msg_pie_pagina"), 0, 0, kWidth)));
}

void CustomerFormat0001::setLogo(const QString& path)
{
    loadLogo(m_layout.component(QStringLiteral("ppimage0001")), path);
}

void CustomerFormat0001::headerBeforePrint()
{
    const CustomerFormatInvoice& inv = *m_invoice;
    // Captions stay in the layout from one render to the next. Each is assigned here on every
    // call, even with an empty text, so that an invoice without a customer row does not show the
    // data of the invoice before.
    const CustomerBlock b = customerBlock(inv.invoice.customer);
    m_layout.component(QStringLiteral("lblclt_rnccedula0001")).caption = b.taxId;
    m_layout.component(QStringLiteral("lblclt_email0001")).caption = b.email;
    m_layout.component(QStringLiteral("lblclt_contacto0001")).caption = b.contact;
    m_layout.component(QStringLiteral("lblclt_direccion0001")).caption = b.address;
    m_layout.component(QStringLiteral("lblclt_telefonos0001")).caption = b.phones;
    QString sector = !b.province.isEmpty() && !b.sector.isEmpty()
                         ? FindSector(*m_ctx, m_ctx->session.CurrentCompany, b.province, b.sector).text
                         : QString();
    // In the point-of-sale style, sector "Centro" and province "Santiago" give "Centro, Santiago";
    // otherwise the text ends at "Centro".
    if (m_pointOfSale && !b.province.isEmpty())
        sector += QStringLiteral(", ") + FindProvince(*m_ctx, m_ctx->session.CurrentCompany, b.province).text;
    m_layout.component(QStringLiteral("lblclt_sector0001")).caption = sector;
    // The name is the buyer resolved at loading, not taken from the customer row that fills the
    // other captions, so the two may differ.
    m_layout.component(QStringLiteral("lblclt_nombres0001")).caption = inv.customerName;
}

ReportDocument CustomerFormat0001::render(SessionContext ctx, const CustomerFormatInvoice& invoice)
{
    // ctx is this function's own copy, and the layout holds its address until scope is destroyed
    // on return. A second render on the same object from within an event would clear the pointers
    // of the outer one.
    RenderScope scope(m_ctx, m_invoice, ctx, invoice);
    return m_layout.render(recordsOf(invoice));
}

// formato0004 ----------------------------------------------------------------------

// Always a built-in layout: report template files are not read.
CustomerFormat0004::CustomerFormat0004(bool reissueScreen)
    : m_layout(QStringLiteral("formato0004"), ReportPageSetup::letter()),
      m_reissue(reissueScreen)
{
    // The two variants differ in bands and component names, so code must not expect the parts of
    // one in the other: the re-issue has ppFooterBand0004 and sDetalle, the other has
    // ppSummaryBand9 and QR4.
    if (m_reissue)
        buildReissue();
    else
        build();
}

// Each style but InvoiceScreen uses the re-issue layout. For InterestTransparent the stamp band is
// added to it, and since buildReissue makes no summary band, the stamp's is the only one of that
// kind.
CustomerFormat0004::CustomerFormat0004(CustomerFormatStyle style)
    : CustomerFormat0004(style != CustomerFormatStyle::InvoiceScreen)
{
    if (style == CustomerFormatStyle::InterestTransparent)
        addStamp();
}

void CustomerFormat0004::addStamp()
{
    m_stamp = true;
    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand0004"), 36);
    summary.beforePrint = [this](ReportBand&, const BandContext&) { stampBeforePrint(); };
    ReportComponent qr;
    qr.name = QStringLiteral("pp2DBarCode3");
    qr.kind = ComponentKind::QrCode;
    qr.rectMm = QRectF(0, 1, 30, 30);
    summary.add(qr);
    summary.add(label(QStringLiteral("lblCodigoSeguridad3"), {}, 32, 12, 120));
    summary.add(label(QStringLiteral("lblFechayfirma3"), {}, 32, 12 + kRow, 120));
}

// The e-CF stamp as the letter invoice's page footer prints it.
void CustomerFormat0004::stampBeforePrint()
{
    // When the location issues no e-CF, ecfState still has its default values. StampToPrint learns
    // that from its first argument and also receives the invoice's date and token.
    const Row& h = m_invoice->invoice.header;
    const PrintedEcfStamp stamp =
        StampToPrint(m_invoice->locationIssuesEcf, m_invoice->ecfState, h.date("fac_fecha"), h.text("token"));
    m_layout.component(QStringLiteral("pp2DBarCode3")).caption = stamp.qrData;
    m_layout.component(QStringLiteral("lblCodigoSeguridad3")).caption =
        QStringLiteral("Codigo de Seguridad : ") + (stamp.fromEcf ? stamp.securityCode.trimmed() : stamp.securityCode);
    m_layout.component(QStringLiteral("lblFechayfirma3")).caption =
        QStringLiteral("Fecha de firma digital : ") + stamp.signingDate;
}

void CustomerFormat0004::buildReissue()
{
    // Here the company's e-mail is empty and the seller is named, the reverse of formato0001, so
    // addLocationHeading leaves out one label and addCustomerHeading adds the seller pair.
    const HeadingNames names{QStringLiteral("0004"),         QStringLiteral("ppImage0004"),
                             QStringLiteral("lblncf0004"),     QString(),
                             QStringLiteral("lblclt_rnc0004"), QStringLiteral("lblclt_nombre0004"),
                             QStringLiteral("lblclt_direccion0004"), QStringLiteral("lblclt_sector0004"),
                             QStringLiteral("lblclt_telefono0004"), QStringLiteral("lblclt_contacto0004"),
                             QStringLiteral("lblclt_email0004"),     QStringLiteral("lblvendedor0004")};
    // Location and customer share one page header of 24.5 + 36 = 60.5 mm, so both repeat on each
    // page. In formato0001 the customer block sits in the group header instead.
    ReportBand& header =
        m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand0004"), kLocationHeight + kCustomerHeight);
    header.growHeight = true;
    header.beforePrint = [this](ReportBand&, const BandContext& context) { headerBeforePrint(context); };
    addLocationHeading(header, names);
    addCustomerHeading(header, names, kLocationHeight);

    // Each line with a thin rule under it, shown from the page's 24th line on.
    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand9"), kRow + 0.5);
    detail.growHeight = true;
    detail.beforePrint = [this](ReportBand&, const BandContext&) { detailBeforePrint(); };
    addLineColumns(detail);
    // Placed at the bottom of the row, where the band is 0.5 mm taller to make room. It starts
    // hidden, and detailBeforePrint sets its visibility for each line.
    ReportComponent thin = rule(QStringLiteral("sDetalle"), 0, kRow, kWidth);
    thin.penWidthMm = 0.1;
    thin.visible = false;
    detail.add(thin);

    // The balance by age, the totals and the signatures close every page (the first
    // one only when the print flow says so), with the document type's footer message.
    ReportBand& footer = m_layout.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand0004"), kBalanceBlockHeight + 2 * kRow);
    addBalanceBlock(footer, QStringLiteral("0004"),
                    {QStringLiteral("lblfactura0004"), QStringLiteral("lbl30dias0004"), QStringLiteral("lbl60dias0004"),
                     QStringLiteral("lbl90dias0004"), QStringLiteral("lbl120dias0004"),
                     QStringLiteral("lblmas120dias0004"), QStringLiteral("lblbalance0004")});
    // The message starts at 40.5 mm, which leaves it 13.5 mm, or three rows, to the bottom of the
    // 54 mm band. This band is not told to grow.
    footer.add(memo(field(QStringLiteral("tdo_msg_pie_pagina"), 0, kBalanceBlockHeight - kRow, kWidth)));
}

void CustomerFormat0004::build()
{
    // Left column: captions in the first 22 mm, values after them; right column from 120 mm.
    constexpr double kValue = 22;
    constexpr double kRight = 120;
    constexpr double kRightValue = 152;
    constexpr double kRightWidth = kWidth - kRightValue;
    // The height given here, 76.5 mm, is provisional; the last statement on this band replaces it
    // with one worked out from the column headings.
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand0004"), 17 * kRow);
    header.growHeight = true;
    header.beforePrint = [this](ReportBand&, const BandContext& context) { headerBeforePrint(context); };
    header.add(field(QStringLiteral("cia_descripcion"), 0, 0, 115, {}, ReportAlign::Left, true));
    header.add(field(QStringLiteral("tdo_descripcion"), kRight, 0, kWidth - kRight, {}, R, true));
    header.add(field(QStringLiteral("loc_descripcion"), 0, kRow, 115));
    header.add(field(QStringLiteral("ncf_descripcion"), kRight, kRow, kWidth - kRight, {}, R));
    header.add(field(QStringLiteral("loc_direccion"), 0, 2 * kRow, 115));
    // The picture covers x 60 to 100 and y 13.5 to 27 mm. That is the gap between the RNC and
    // telephone values, which end at 57, and the right column at 120; the wider e-mail line begins
    // just below it, at 27.
    header.add(picture(QStringLiteral("ppImage0004"), 60, 3 * kRow, 40, 3 * kRow));
    header.add(label(QStringLiteral("lblNcf0004"), QStringLiteral("NCF:"), kRight, 3 * kRow, 32));
    header.add(field(QStringLiteral("FAC_NCF"), kRightValue, 3 * kRow, kRightWidth, {}, ReportAlign::Left, true));
    header.add(label(QStringLiteral("lblRnc0004"), QStringLiteral("RNC:"), 0, 4 * kRow, kValue));
    header.add(field(QStringLiteral("loc_rnc"), kValue, 4 * kRow, 35));
    header.add(label(QStringLiteral("lblTelefono0004"), QStringLiteral("Teléfono.:"), 0, 5 * kRow, kValue));
    header.add(field(QStringLiteral("loc_telefono"), kValue, 5 * kRow, 35));
    header.add(label(QStringLiteral("lblVenceNcf0004"), QStringLiteral("Vence NCF:"), kRight, 5 * kRow, 32));
    header.add(field(QStringLiteral("ncf_fecha_vence"), kRightValue, 5 * kRow, kRightWidth, kDateFormat));
    header.add(label(QStringLiteral("lblEmail0004"), QStringLiteral("e-Mail:"), 0, 6 * kRow, kValue));
    header.add(field(QStringLiteral("LOC_email"), kValue, 6 * kRow, 90));
    header.add(rule(QStringLiteral("lineCliente0004"), 0, 7 * kRow + 1, kWidth));
    const double y = 7 * kRow + 2;
    header.add(label(QStringLiteral("lblCliente0004"), QStringLiteral("CLIENTE:"), 0, y, kValue, ReportAlign::Left, true));
    header.add(field(QStringLiteral("CLT_CODIGO"), kValue, y, 40));
    header.add(label(QStringLiteral("lblNumero0004"), QStringLiteral("Número factura:"), kRight, y, 32));
    header.add(field(QStringLiteral("Fac_codigo"), kRightValue, y, kRightWidth));
    header.add(label(QStringLiteral("lblclt_nombre0004"), {}, 0, y + kRow, 115, ReportAlign::Left, true));
    header.add(label(QStringLiteral("lblFecha0004"), QStringLiteral("Fecha factura:"), kRight, y + kRow, 32));
    header.add(field(QStringLiteral("Fac_fecha"), kRightValue, y + kRow, kRightWidth, kDateFormat));
    header.add(label(QStringLiteral("lblclt_rnc0004"), {}, 0, y + 2 * kRow, 115));
    header.add(label(QStringLiteral("lblclt_direccion0004"), {}, 0, y + 3 * kRow, 115));
    header.add(label(QStringLiteral("lblclt_telefono0004"), {}, 0, y + 4 * kRow, 70));
    ReportComponent sector = label(QStringLiteral("lblclt_sector0004"), {}, 72, y + 4 * kRow, 45);
    sector.visible = false;  // printed only by a layout that shows it
    header.add(sector);
    header.add(label(QStringLiteral("lblVendedor0004"), QStringLiteral("Vendedor:"), kRight, y + 4 * kRow, 32));
    header.add(field(QStringLiteral("ven_nombre"), kRightValue, y + 4 * kRow, kRightWidth));
    header.add(label(QStringLiteral("lblclt_email0004"), {}, 0, y + 5 * kRow, 115));
    header.add(label(QStringLiteral("lblCondicion0004"), QStringLiteral("Condición:"), kRight, y + 5 * kRow, 32));
    header.add(field(QStringLiteral("cpa_descripcion"), kRightValue, y + 5 * kRow, kRightWidth));
    header.add(label(QStringLiteral("lblConcepto0004"), QStringLiteral("Concepto:"), 0, y + 6 * kRow, kValue));
    header.add(field(QStringLiteral("FAC_CONCEPTO"), kValue, y + 6 * kRow, 95));
    ReportComponent pages = label(QStringLiteral("ppSystemVariable0004"), QStringLiteral("Página {page} de {pages}"),
                                  kRight, y + 6 * kRow, kWidth - kRight, R);
    pages.kind = ComponentKind::SystemVariable;
    header.add(pages);
    header.add(rule(QStringLiteral("lineEncabezado0004"), 0, y + 7 * kRow + 1, kWidth));
    const double h = y + 7 * kRow + 1.5;
    header.add(label(QStringLiteral("lblCodigo0004"), QStringLiteral("Codigo"), 0, h, 25, ReportAlign::Left, true));
    header.add(label(QStringLiteral("lblDescripcion0004"), QStringLiteral("Descripcion"), 27, h, 75, ReportAlign::Left, true));
    header.add(label(QStringLiteral("lblCantidad0004"), QStringLiteral("Cantidad"), 104, h, 22, R, true));
    header.add(label(QStringLiteral("lblPrecio0004"), QStringLiteral("Precio"), 128, h, 24, R, true));
    header.add(label(QStringLiteral("lblItbis0004"), QStringLiteral("Itbis"), 154, h, 20, R, true));
    header.add(label(QStringLiteral("lblImporte0004"), QStringLiteral("Importe"), 176, h, 27.2, R, true));
    // With y = 33.5 and h = 66.5 this gives 72 mm: the heading row of 4.5 mm and 1 mm of space
    // before the first line.
    header.heightMm = h + kRow + 1;

    // The invoice group keeps the invoice together and prints nothing of its own.
    ReportBand& groupHeader = m_layout.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand14"), 0);
    groupHeader.breakField = QStringLiteral("fac_codigo");

    ReportBand& detail = m_layout.addBand(BandKind::Detail, QStringLiteral("ppDetailBand9"), kRow);
    detail.growHeight = true;
    // This variant has its own order of columns, so addLineColumns does not fit. Each x and width
    // repeats that of its heading above, and the last column ends at 176 + 27.2 = 203.2 mm.
    detail.add(field(QStringLiteral("Art_codigo"), 0, 0, 25));
    detail.add(memo(field(QStringLiteral("descripcion_articulo"), 27, 0, 75)));
    detail.add(field(QStringLiteral("Dfa_cantidad"), 104, 0, 22, kQuantityFormat, R));
    detail.add(field(QStringLiteral("DFA_PRECIO"), 128, 0, 24, kPriceFormat, R));
    detail.add(field(QStringLiteral("DFA_IMPUESTO"), 154, 0, 20, kPriceFormat, R));
    detail.add(field(QStringLiteral("DFA_NETO"), 176, 0, 27.2, kTotalFormat, R));

    ReportBand& groupFooter = m_layout.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand14"), 0);
    groupFooter.breakField = QStringLiteral("fac_codigo");

    ReportBand& summary = m_layout.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand9"), 12 * kRow);
    summary.growHeight = true;
    summary.beforePrint = [this](ReportBand&, const BandContext&) { summaryBeforePrint(); };
    summary.add(rule(QStringLiteral("lineTotales0004"), 0, 0, kWidth));
    // Totals at the right: caption set by the print flow, amount of the invoice.
    const QList<std::pair<QString, QString>> totals{
        {QStringLiteral("lbltotalbruto"), QStringLiteral("dbttotalbruto")},
        {QStringLiteral("lbltotaldescuento"), QStringLiteral("dbttotaldescuento")},
        {QStringLiteral("lbltotalsubtotal"), QStringLiteral("FAC_SUBTOTAL")},
        {QStringLiteral("lbltotalitbis"), QStringLiteral("FAC_IMPUESTO")},
        {QStringLiteral("lbltotaltotal"), QStringLiteral("FAC_NETO")},
    };
    // Runs parallel to the list above: entry i is the record column for amount component i, so
    // both lists change together.
    const QStringList columns{QStringLiteral("fac_bruto"), QStringLiteral("fac_descuento"),
                              QStringLiteral("fac_subtotal"), QStringLiteral("fac_impuesto"),
                              QStringLiteral("fac_neto")};
    for (int i = 0; i < totals.size(); ++i) {
        const double row = 1 + i * kRow;
        summary.add(label(totals[i].first, {}, 130, row, 40, R, true));
        ReportComponent amount = field(totals[i].second, 172, row, 31.2, kTotalFormat, R);
        // field() took the component's name as its column, but names such as dbttotalbruto are not
        // the columns to read. The column is set here while the name stays for lookups: for i = 0,
        // dbttotalbruto reads fac_bruto.
        amount.field = columns[i];
        summary.add(amount);
    }
    ReportComponent qr;
    qr.name = QStringLiteral("QR4");
    qr.kind = ComponentKind::QrCode;
    qr.rectMm = QRectF(85, 1, 30, 30);
    summary.add(qr);
    summary.add(label(QStringLiteral("lblcodigoseguridad4"), {}, 70, 32, 60, C));
    summary.add(label(QStringLiteral("lblfechafirma4"), {}, 70, 32 + kRow, 60, C));
    summary.add(label(QStringLiteral("lblusuario4"), {}, 0, 22, 60, C));
    summary.add(rule(QStringLiteral("lineRealizada4"), 0, 22 + kRow, 60));
    summary.add(label(QStringLiteral("lblRealizada4"), QStringLiteral("Realizada por"), 0, 22.5 + kRow, 60, C));
    summary.add(rule(QStringLiteral("lineRecibida4"), 0, 32 + kRow, 60));
    summary.add(label(QStringLiteral("lblRecibida4"), QStringLiteral("Recibida Por"), 0, 32.5 + kRow, 60, C));
    // Starts at 42 mm, just below the "Recibida Por" caption that ends at 41.5; the band may grow
    // for a long message.
    summary.add(memo(field(QStringLiteral("tdo_msg_pie_pagina"), 0, 33 + 2 * kRow, kWidth)));
}

void CustomerFormat0004::setLogo(const QString& path)
{
    loadLogo(m_layout.component(QStringLiteral("ppImage0004")), path);
}

void CustomerFormat0004::headerBeforePrint(const BandContext& context)
{
    const CustomerFormatInvoice& inv = *m_invoice;
    const CustomerBlock b = customerBlock(inv.invoice.customer);
    if (m_reissue) {
        m_layout.component(QStringLiteral("lblclt_contacto0004")).caption = b.contact;
        // The page header comes before the page's lines, so the count restarts on each page.
        m_linesOnPage = 0;
        // On page 1 the footer shows only while the second pass of render holds
        // m_footerOnFirstPage; from page 2 on it shows regardless. Both outcomes are assigned
        // because the visibility otherwise remains as the last printed page left it.
        m_layout.band(QStringLiteral("ppFooterBand0004")).visible = context.pageNumber > 1 || m_footerOnFirstPage;
    }
    // A tax id label that the print flow has hidden also loses its text, so no number stays behind
    // in it.
    ReportComponent& taxId = m_layout.component(QStringLiteral("lblclt_rnc0004"));
    taxId.caption = taxId.visible ? b.taxId : QString();
    m_layout.component(QStringLiteral("lblclt_email0004")).caption = b.email;
    m_layout.component(QStringLiteral("lblclt_direccion0004")).caption = b.address;
    m_layout.component(QStringLiteral("lblclt_telefono0004")).caption = b.phones;
    QString sector;
    const QString& company = m_ctx->session.CurrentCompany;
    if (!b.province.isEmpty() && !b.sector.isEmpty())
        sector = FindSector(*m_ctx, company, b.province, b.sector).text;
    if (!b.province.isEmpty())
        sector += QStringLiteral(", ") + FindProvince(*m_ctx, company, b.province).text;
    m_layout.component(QStringLiteral("lblclt_sector0004")).caption = sector;
    m_layout.component(QStringLiteral("lblclt_nombre0004")).caption = inv.customerName;
}

void CustomerFormat0004::detailBeforePrint()
{
    ++m_linesOnPage;
    m_layout.component(QStringLiteral("sDetalle")).visible = m_linesOnPage >= 24;
}

void CustomerFormat0004::summaryBeforePrint()
{
    const CustomerFormatInvoice& inv = *m_invoice;
    const Row& h = inv.invoice.header;
    const PrintedEcfStamp stamp = StampToPrint(inv.locationIssuesEcf, inv.ecfState, h.date("fac_fecha"), h.text("token"));
    m_layout.component(QStringLiteral("QR4")).caption = stamp.qrData;
    m_layout.component(QStringLiteral("lblcodigoseguridad4")).caption =
        stamp.fromEcf ? QStringLiteral("Codigo Seguridad: ") + stamp.securityCode.trimmed()
                      : QStringLiteral("Codigo seguridad : ") + stamp.securityCode;
    m_layout.component(QStringLiteral("lblfechafirma4")).caption = QStringLiteral("Fecha firma: ") + stamp.signingDate;
    m_layout.component(QStringLiteral("lblusuario4")).caption = inv.creatorName;
}

ReportDocument CustomerFormat0004::render(SessionContext ctx, const CustomerFormatInvoice& invoice)
{
    RenderScope scope(m_ctx, m_invoice, ctx, invoice);
    const QList<QVariantMap> rows = recordsOf(invoice);
    // In the re-issue layout this first pass keeps the footer off page 1 and gives its room to the
    // lines. If it makes two pages or more, the last page has the footer and the result stands.
    ReportDocument doc = m_layout.render(rows);
    // The re-issue layout's totals are in its page footer: an invoice that ended on
    // its first page without it is laid out again with the footer there, so that it
    // never prints without its totals.
    if (m_reissue && !m_footerOnFirstPage && doc.pages.size() == 1) {
        // The second pass may spread over two pages, as the footer now takes 54 mm from the first;
        // each page then carries it.
        m_footerOnFirstPage = true;
        try {
            doc = m_layout.render(rows);
        } catch (...) {
            // Without this reset a failed pass would leave the flag set, and later invoices would
            // get the footer on page 1 from the start.
            m_footerOnFirstPage = false;
            throw;
        }
        m_footerOnFirstPage = false;
    }
    return doc;
}

// Loading ---------------------------------------------------------------------------

CustomerFormatInvoice LoadCustomerFormatInvoice(SessionContext ctx, const QString& documentType, qint64 number,
                                                bool locationIssuesEcf)
{
    const Session& s = ctx.session;
    std::optional<PrintedInvoice> printed =
        LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, documentType, number);
    if (!printed)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));

    CustomerFormatInvoice inv;
    inv.invoice = std::move(*printed);
    // Taken after the move, so it refers to the row now inside inv; a reference into printed would
    // point at a moved-from object.
    const Row& header = inv.invoice.header;

    // Each part is trimmed and so is the joined text, so a missing surname leaves no trailing
    // space: "Ana" and "" give "Ana". Without a customer row the name stays empty.
    QString masterName;
    if (inv.invoice.customer)
        masterName = (inv.invoice.customer->text("clt_nombres").trimmed() + QLatin1Char(' ')
                      + inv.invoice.customer->text("clt_apellidos").trimmed())
                         .trimmed();
    // The master name is only one input: ResolvePrintedBuyer also receives the invoice and settles
    // which name prints.
    inv.customerName = ResolvePrintedBuyer(inv.invoice, masterName).name;
    inv.creatorName = FindUser(ctx, header.text("usr_codigo_add")).text;
    inv.locationIssuesEcf = locationIssuesEcf;
    // The e-CF state is opened just for a location that issues e-CF. Elsewhere ecfState keeps its
    // default value, and the stamp is chosen with the help of the flag stored above.
    if (locationIssuesEcf)
        inv.ecfState = StampValuesOf(OpenEcfEstado(ctx, documentType, number));
    return inv;
}

}  // namespace quorbit
