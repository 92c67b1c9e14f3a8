/*
 * Turns a saved cash disbursement into a printed receipt and records the print. The document is
 * loaded by its key, a layout is chosen from its type's print format and class, the page is
 * rendered, and after the print the audit rows are written and a pending document may move to 'A'.
 * The three layouts are built once, in the constructor, and reused for each print. The build
 * methods fix positions and component names, and render looks components up by those names to fill
 * in what varies, so a name has to change in both places. Rendering and recording read the same
 * loaded document and leave it unchanged.
 */
#include "cash/DisbursementReceipt.h"

#include "output/LayoutComponents.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

constexpr double kHalfLetterMm = 139.7;
constexpr double kLetterMm = 279.4;
// Tied to the page setups below: 215.9 - 2 x 6.35 = 203.2 here, and 101.6 - 2 x 4 = 93.6 for the
// narrow page. Changing a paper width or margin means changing these too, since right-hand
// positions are computed from them.
constexpr double kWide = 203.2;   // 8.5 in inside 6.35 mm margins
constexpr double kNarrow = 93.6;  // 4 in inside 4 mm margins
const QString kAmount = QStringLiteral("###,###,##0.00");
const QString kNumber = QStringLiteral("#####0");
const QString kDate = QStringLiteral("dd/MM/yyyy");

ReportComponent rule(const QString& name, double x, double y, double w) { return layout::rule(name, x, y, w, 0.2); }

ReportPageSetup wide() { return {QSizeF(215.9, kHalfLetterMm), {6.35, 6.35, 6.35, 6.35}, false}; }
ReportPageSetup narrow() { return {QSizeF(101.6, kHalfLetterMm), {4, 4, 4, 4}, false}; }

// The company and location heading of the two letter-width layouts.
void addHeading(ReportBand& band, const QString& suffix)
{
    // The suffix keeps component names distinct between layouts ("1" voucher, "2" income receipt).
    // The last heading row sits at 24 mm, so callers place their own fields below that; positions
    // run to the full 203.2 mm, too wide for the narrow page.
    const auto C = ReportAlign::Center;
    band.add(field("dbCia_Descripcion" + suffix, "cia_descripcion", 0, 0, kWide, {}, C, true, 12));
    band.add(field("dbLoc_Direccion" + suffix, "loc_direccion", 0, 7, kWide, {}, C));
    band.add(label("lblTelefono" + suffix, QStringLiteral("Telefono:"), 55, 11, 15));
    band.add(field("dbLoc_Telefono" + suffix, "loc_telefono", 70, 11, 35));
    band.add(label("lblFax" + suffix, QStringLiteral("Fax:"), 110, 11, 8));
    band.add(field("dbLoc_Fax" + suffix, "loc_fax", 118, 11, 35));
    band.add(field("dbTdo_Descripcion" + suffix, "tdo_descripcion", 0, 17, kWide, {}, C, true, 10));
    band.add(label("lblNumero" + suffix, QStringLiteral("Numero:"), 0, 24, 16));
    band.add(field("dbDec_Codigo" + suffix, "dec_codigo", 16, 24, 30, kNumber, ReportAlign::Left, true));
    band.add(label("lblFecha" + suffix, QStringLiteral("Fecha:"), kWide - 45, 24, 15));
    band.add(field("dbDec_Fecha" + suffix, "dec_fecha", kWide - 30, 24, 30, kDate, ReportAlign::Right));
}

// Draws the signing line at y and its caption 1 mm below, centred over the same width; the band
// must leave room for the caption under the line.
void addSignature(ReportBand& band, const QString& name, const QString& caption, double x, double y, double w)
{
    band.add(rule("ln" + name, x, y, w));
    band.add(label("lbl" + name, caption, x, y + 1, w, ReportAlign::Center));
}

}  // namespace

// Both stored codes are trimmed before comparing, so padded values still match. For example,
// format "C" with class FT and debitCredit "C" gives the income receipt at 279.4 mm, while format
// "P" with the same class gives the narrow receipt at 139.7 mm.
DisbursementLayoutChoice ChooseDisbursementLayout(const QString& printFormat, const QString& tipo,
                                                  const QString& debitCredit)
{
    const QString format = printFormat.trimmed();
    const QString t = tipo.trimmed();
    DisbursementLayoutChoice choice;
    // Tested first because this format overrides the class; returning here keeps the default
    // height.
    if (format == QLatin1String("P")) {
        choice.layout = DisbursementLayout::NarrowReceipt;
        return choice;
    }
    if (t == QLatin1String("OI") || (t == QLatin1String("FT") && debitCredit.trimmed() == QLatin1String("C")))
        choice.layout = DisbursementLayout::IncomeReceipt;
    // "M" needs no branch: the choice already starts at half-letter height, which also serves an
    // empty or unknown format.
    if (format == QLatin1String("C"))
        choice.pageHeightMm = kLetterMm;
    return choice;
}

SavedDisbursement LoadDisbursementReceipt(SessionContext ctx, const DisbursementKey& key)
{
    std::optional<SavedDisbursement> saved = LoadSavedDisbursement(ctx, key);
    if (!saved)
        throw Refusal(QStringLiteral("Documento no encontrado. Por favor verifíque.!"));
    // The move is explicit because *saved is a part of the local optional, not a local itself, and
    // would otherwise be copied with its lines.
    return std::move(*saved);
}

bool RecordDisbursementPrint(SessionContext ctx, const SavedDisbursement& saved, const QString& conceptText,
                             const QString& amountText)
{
    // The key comes from the loaded row rather than from the window, so the update and the audit
    // rows concern the document that was printed.
    const Row& h = saved.header;
    const QString type = h.text(QStringLiteral("tdo_codigo"));
    const QString drawer = h.text(QStringLiteral("caj_codigo"));
    const QString number = QString::number(h.integer(QStringLiteral("dec_codigo")));
    bool applied = false;
    // This is the state as loaded, which may be out of date by now; the UPDATE tests dec_estado
    // again in the database.
    if (h.text(QStringLiteral("dec_estado")).trimmed() == QLatin1String("P") && h.flag(QStringLiteral("tdo_autorizar"))) {
        try {
            // The change to 'A' must commit or roll back by itself, so it refuses to start inside
            // another transaction. Thrown within the try, the message is shown like any other
            // failure here and the print is still audited below.
            if (ctx.db.inTransaction())
                throw UserError(QStringLiteral("Hay otra transacción en curso."));
            Transaction tx(ctx.db);
            // Only a document still pending is applied: a second print changes nothing.
            const int changed = ctx.db.execute(
                QStringLiteral("UPDATE desembolsos_caja SET dec_estado = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                               "AND tdo_codigo = ? AND caj_codigo = ? AND dec_codigo = ? AND dec_estado = ?"),
                {QStringLiteral("A"), h.text(QStringLiteral("cia_codigo")), h.text(QStringLiteral("loc_codigo")), type,
                 drawer, h.integer(QStringLiteral("dec_codigo")), QStringLiteral("P")});
            // Zero rows means the document stopped being pending after it was loaded, for instance
            // through a print at another workstation. No "actimprimir" row is written then and the
            // result stays false.
            if (changed > 0) {
                // Written before the commit so that the new state and its audit row stand or fall
                // together.
                LogProcess(ctx, QStringLiteral("actimprimir"), type, number, drawer, false);
                applied = true;
            }
            tx.commit();
        } catch (const std::exception& error) {
            // The flag was already true if the commit itself failed, so it is reset; otherwise the
            // caller would be told that a rolled-back change had been applied.
            applied = false;
            ctx.prompt.error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") +
                             QString::fromUtf8(error.what()));
        }
    }
    // Placed after the try block so that the print is audited whether the document was applied,
    // needed no change or failed to be applied.
    LogProcess(ctx, QStringLiteral("impresion"), type, number,
               QStringLiteral("Caja: ") + drawer + QStringLiteral(" Concepto: ") + conceptText +
                   QStringLiteral(" Monto: ") + amountText,
               false);
    return applied;
}

DisbursementReceiptLayouts::DisbursementReceiptLayouts()
    : m_voucher(QStringLiteral("repDesembolso"), wide())
    , m_income(QStringLiteral("repIngreso"), wide())
    , m_narrow(QStringLiteral("repReciboCaja"), narrow())
{
    buildVoucher();
    buildIncome();
    buildNarrow();
}

// Returns the object's own layout, not a copy: changes made through the reference affect later
// renders, and the reference lives no longer than this object. The voucher is returned after the
// switch so that every path ends in a return.
ReportLayout& DisbursementReceiptLayouts::layout(DisbursementLayout which)
{
    switch (which) {
    case DisbursementLayout::IncomeReceipt:
        return m_income;
    case DisbursementLayout::NarrowReceipt:
        return m_narrow;
    case DisbursementLayout::PayoutVoucher:
        break;
    }
    return m_voucher;
}

void DisbursementReceiptLayouts::buildVoucher()
{
    const auto R = ReportAlign::Right;
    ReportBand& header = m_voucher.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 72);
    // The amount in words and the concept are memo components of varying length, so the band may
    // grow beyond its 72 mm.
    header.growHeight = true;
    addHeading(header, QStringLiteral("1"));
    header.add(label("lblNCF1", QStringLiteral("NCF:"), 0, 29, 10));
    header.add(field("dbDec_Ncf1", "dec_ncf", 10, 29, 50));
    header.add(label("lblRNC1", QStringLiteral("RNC:"), kWide - 60, 29, 10));
    header.add(field("dbDec_Rnc1", "dec_rnc", kWide - 50, 29, 50, {}, R));
    header.add(label("lblYo1", QStringLiteral("Yo"), 0, 35, 8));
    header.add(field("dbDec_Beneficiario1", "dec_beneficiario", 8, 35, kWide - 8, {}, ReportAlign::Left, true));
    header.add(label("lblHeRecibido1", QStringLiteral("HE RECIBIDO LA SUMA DE : "), 0, 40, 40));
    // Created without a caption, which render supplies. Its width of 123.2 mm ends at 163.2, just
    // before "RD$" at 165.2.
    header.add(memo(label("lblMontoLetras1", {}, 40, 40, kWide - 80)));
    header.add(label("lblRD1", QStringLiteral("RD$"), kWide - 38, 40, 8, ReportAlign::Left, true));
    header.add(field("dbDec_Monto1", "dec_monto", kWide - 30, 40, 30, kAmount, R, true));
    header.add(label("lblConcepto1", QStringLiteral("Concepto:"), 0, 49, 16));
    header.add(memo(field("dbDec_Concepto1", "dec_concepto", 16, 49, kWide - 16)));
    // The column captions, the detail fields and the sums share the same x and width: 0, 32, 125
    // and 165 mm, the last ending at 165 + 38.2 = 203.2. Move a column in all the bands together.
    header.add(label("lblCodigoCuenta1", QStringLiteral("CODIGO CUENTA"), 0, 62, 30, ReportAlign::Left, true));
    header.add(label("lblDescripcionCuenta1", QStringLiteral("DESCRIPCION DE LA CUENTA"), 32, 62, 90,
                     ReportAlign::Left, true));
    header.add(label("lblDebito1", QStringLiteral("DEBITO"), 125, 62, 38, R, true));
    header.add(label("lblCredito1", QStringLiteral("CREDITO"), 165, 62, 38.2, R, true));
    header.add(rule("lnColumnas1", 0, 67, kWide));

    ReportBand& detail = m_voucher.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    detail.add(field("dbCat_Codigo1", "cat_codigo", 0, 0.25, 30));
    // The line query's name for the catalogue's account description, not the plain
    // cat_descripcion.
    detail.add(field("dbCat_Descripcion1", "cat_descripcion_1", 32, 0.25, 90));
    detail.add(field("dbDec_Debito1", "dec_debito", 125, 0.25, 38, QStringLiteral("#,0.00"), R));
    detail.add(field("dbDec_Credito1", "dec_credito", 165, 0.25, 38.2, QStringLiteral("#,0.00"), R));

    ReportBand& summary = m_voucher.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 7);
    summary.add(rule("lnSumas1", 125, 0.5, 78.2));
    summary.add(label("lblSumaDebito1", {}, 125, 1.5, 38, R, true));
    summary.add(label("lblSumaCredito1", {}, 165, 1.5, 38.2, R, true));

    ReportBand& footer = m_voucher.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand1"), 14);
    addSignature(footer, QStringLiteral("AutorizadoPor1"), QStringLiteral("Autorizado Por"), 0, 7, 60);
    // Centres the middle signature: (203.2 - 60) / 2 = 71.6, leaving equal gaps of 11.6 mm on both
    // sides.
    addSignature(footer, QStringLiteral("RecibidoPor1"), QStringLiteral("Recibido Por"), 71.6, 7, 60);
    addSignature(footer, QStringLiteral("EntregadoPor1"), QStringLiteral("Entregado por"), 143.2, 7, 60);
}

void DisbursementReceiptLayouts::buildIncome()
{
    // This layout has no detail band: the accounting lines are not printed and render passes it a
    // single record.
    ReportBand& header = m_income.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand2"), 70);
    header.growHeight = true;
    addHeading(header, QStringLiteral("2"));
    // The print date and time share the top row with the company name, which is centred across the
    // full width; they take 36 mm at each end.
    header.add(label("lblFechaImp2", QStringLiteral("Fecha Imp:"), 0, 0, 16));
    header.add(label("lblFechaImpValor2", {}, 16, 0, 20));
    header.add(label("lblHoraImp2", QStringLiteral("Hora Imp:"), kWide - 36, 0, 16));
    header.add(label("lblHoraImpValor2", {}, kWide - 20, 0, 20, ReportAlign::Right));
    header.add(label("lblHeRecibido2", QStringLiteral("He recibido de"), 0, 32, 25));
    header.add(memo(field("dbDec_Beneficiario2", "dec_beneficiario", 25, 32, kWide - 25, {}, ReportAlign::Left, true)));
    header.add(label("lblLaSuma2", QStringLiteral("La suma de"), 0, 39, 25));
    header.add(memo(label("lblMontoLetras2", {}, 25, 39, kWide - 70)));
    header.add(label("lblRD2", QStringLiteral("RD$"), kWide - 38, 39, 8, ReportAlign::Left, true));
    header.add(field("dbDec_Monto2", "dec_monto", kWide - 30, 39, 30, kAmount, ReportAlign::Right, true));
    header.add(label("lblPorConcepto2", QStringLiteral("Por concepto de"), 0, 48, 25));
    header.add(memo(field("dbDec_Concepto2", "dec_concepto", 25, 48, kWide - 25)));

    ReportBand& footer = m_income.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand2"), 18);
    addSignature(footer, QStringLiteral("RecibidoPor2"), QStringLiteral("Recibido por"), 10, 7, 70);
    addSignature(footer, QStringLiteral("EntregadoPor2"), QStringLiteral("Entregado por"), kWide - 80, 7, 70);
    // Sits under the "Recibido por" caption, with the same x and width, and receives the user's
    // code in render.
    footer.add(label("lblUsuario2", {}, 10, 13, 70, ReportAlign::Center));
}

// Has its own heading because addHeading's positions exceed the 93.6 mm available. Like the income
// receipt it has no detail band, so the accounting lines do not appear.
void DisbursementReceiptLayouts::buildNarrow()
{
    const auto C = ReportAlign::Center;
    ReportBand& header = m_narrow.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand3"), 62);
    header.growHeight = true;
    header.add(memo(field("dbCia_Descripcion3", "cia_descripcion", 0, 0, kNarrow, {}, C, true, 10)));
    header.add(field("dbLoc_Descripcion3", "loc_descripcion", 0, 6, kNarrow, {}, C));
    header.add(field("dbTdo_Descripcion3", "tdo_descripcion", 0, 11, kNarrow, {}, C, true));
    header.add(label("lblNumero3", QStringLiteral("Numero:"), 0, 17, 16));
    header.add(field("dbDec_Codigo3", "dec_codigo", 16, 17, 25, kNumber, ReportAlign::Left, true));
    header.add(label("lblFecha3", QStringLiteral("Fecha:"), 50, 17, 12));
    header.add(field("dbDec_Fecha3", "dec_fecha", 62, 17, kNarrow - 62, kDate, ReportAlign::Right));
    header.add(label("lblBeneficiario3", QStringLiteral("Beneficiario:"), 0, 22, 22));
    header.add(memo(field("dbDec_Beneficiario3", "dec_beneficiario", 22, 22, kNarrow - 22)));
    header.add(label("lblLaSuma3", QStringLiteral("La suma de"), 0, 28, 22));
    header.add(memo(label("lblMontoLetras3", {}, 22, 28, kNarrow - 22)));
    header.add(label("lblRD3", QStringLiteral("RD$"), 0, 38, 10, ReportAlign::Left, true));
    header.add(field("dbDec_Monto3", "dec_monto", 10, 38, 35, kAmount, ReportAlign::Left, true));
    header.add(label("lblPorConcepto3", QStringLiteral("Por concepto de"), 0, 44, 28));
    header.add(memo(field("dbDec_Concepto3", "dec_concepto", 0, 49, kNarrow)));

    // The signatures are in the summary, not a page footer, so they follow the text instead of
    // sitting at the bottom of the paper.
    ReportBand& summary = m_narrow.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand3"), 30);
    addSignature(summary, QStringLiteral("RecibidoPor3"), QStringLiteral("Recibido por"), 0, 8, 42);
    addSignature(summary, QStringLiteral("EntregadoPor3"), QStringLiteral("Entregado por"), kNarrow - 42, 8, 42);
    addSignature(summary, QStringLiteral("AutorizadoPor3"), QStringLiteral("Autorizado por"), 20, 22, kNarrow - 40);
}

ReportDocument DisbursementReceiptLayouts::render(const DisbursementLayoutChoice& choice, const SavedDisbursement& saved,
                                                  const QString& user, const QDateTime& printed)
{
    // Computed before any layout is touched, so an amount that cannot be written in words throws
    // without leaving a half-filled layout.
    const QString words = AmountInWords(true, saved.header.money(QStringLiteral("dec_monto")));
    switch (choice.layout) {
    case DisbursementLayout::NarrowReceipt:
        m_narrow.component(QStringLiteral("lblMontoLetras3")).caption = words;
        // The chosen page height is not applied here; the narrow page keeps the height it was
        // built with.
        return m_narrow.render({saved.header});
    case DisbursementLayout::IncomeReceipt:
        // Set on every render because the layout is reused: after a print at 279.4 mm, the next
        // one at 139.7 mm would otherwise keep the longer page. The captions are rewritten each
        // time for the same reason.
        m_income.page.sizeMm.setHeight(choice.pageHeightMm);
        m_income.component(QStringLiteral("lblMontoLetras2")).caption = words;
        m_income.component(QStringLiteral("lblFechaImpValor2")).caption = printed.date().toString(kDate);
        m_income.component(QStringLiteral("lblHoraImpValor2")).caption =
            printed.time().toString(QStringLiteral("hh:mm:ss"));
        m_income.component(QStringLiteral("lblUsuario2")).caption = user;
        return m_income.render({saved.header});
    case DisbursementLayout::PayoutVoucher:
        break;
    }
    m_voucher.page.sizeMm.setHeight(choice.pageHeightMm);
    m_voucher.component(QStringLiteral("lblMontoLetras1")).caption = words;
    Money debit, credit;
    QList<QVariantMap> rows;
    for (const Row& line : saved.lines) {
        debit += line.money(QStringLiteral("dec_debito"));
        credit += line.money(QStringLiteral("dec_credito"));
        // Each record carries the whole header plus one line, so that heading fields and detail
        // fields can both be read from it. Where both have a column, the header's value stays,
        // except for the cat_ columns and the debit and credit, which must be the line's. A shared
        // dec_codigo, for example, remains the document's, while cat_codigo is replaced on each
        // row.
        QVariantMap record = saved.header;
        for (auto it = line.constBegin(); it != line.constEnd(); ++it)
            if (!record.contains(it.key()) || it.key().startsWith(QLatin1String("cat_")) ||
                it.key() == QLatin1String("dec_debito") || it.key() == QLatin1String("dec_credito"))
                record.insert(it.key(), it.value());
        rows << record;
    }
    // Sums of the stored lines, not of the document's amount: a line debiting 1,500 and another
    // crediting 1,500 give 1,500 in each column.
    m_voucher.component(QStringLiteral("lblSumaDebito1")).caption = debit.toText(2);
    m_voucher.component(QStringLiteral("lblSumaCredito1")).caption = credit.toText(2);
    // A document without lines still needs one record, or the heading fields would have nothing to
    // read from.
    if (rows.isEmpty())
        rows << saved.header;
    return m_voucher.render(rows);
}

}  // namespace quorbit
