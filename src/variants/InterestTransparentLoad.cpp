/*
 * Puts the interest-transparent values beside what a standard load or import has already placed in
 * the document: a price without interest and an initial's share on the lines, and the financing
 * terms in the header. The entry points serve a saved invoice, a quotation or pre-invoice, merged
 * pre-invoices and a credit application, and a last check guards the advances. They share
 * grid.pricedTerms, the record of the terms the present prices were made with. It is set when the
 * prices brought in already contain the header's interest and reset when they do not, and the save
 * compares it with the header's terms to decide on pricing again.
 */
#include "variants/InterestTransparentLoad.h"

#include "invoicing/CreditApplicationImport.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

// This screen's columns of the saved lines, in the order the standard load reads
// them (every detail row, in item order).
const QString kLineValuesSql = QStringLiteral(
    "SELECT d.dfa_precio_sin_interes, d.dfa_proporcion_inicial, d.dfa_porciento_itbis, a.art_modificar_precio "
    "FROM facturas_detalle d "
    "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
    "AND a.art_codigo = d.art_codigo "
    "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
    "ORDER BY d.dfa_item");

// The placeholders follow the order of the key built in the invoice load: company, location,
// document type, number.
const QString kPlanSql = QStringLiteral(
    "SELECT fac_inicial, fac_anticipo, fac_cuotas, fac_gracia, fac_porciento_financiamiento "
    "FROM facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");

// A price may be typed unless the article says "N".
bool PriceChangeAllowed(const QString& flag) { return flag.trimmed().toUpper() != QLatin1String("N"); }

// The article's ITBIS percent and price permission, as the grid gives a line when
// its article is entered.
void TakeArticleTerms(SessionContext ctx, const SaleDocument& doc, SaleLine& line)
{
    const std::optional<Row> article =
        ctx.db.row(QStringLiteral("SELECT art_porciento_itbis, art_modificar_precio FROM articulos "
                                  "WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, line.art_codigo});
    // An article that is not found leaves the line's percent and price permission as they were.
    if (!article)
        return;
    const double rate = doc.specialRegime() ? 0 : article->number(QStringLiteral("art_porciento_itbis"));
    line.itbisPercent = rate > 0 ? rate : doc.settings.companyTaxRate;
    line.priceChangeAllowed = PriceChangeAllowed(article->text(QStringLiteral("art_modificar_precio")));
}

// The header's three boxes as accepted values: the lines are priced with them.
void AcceptHeaderTerms(InterestTransparentHeader& header, const QString& initial, const QString& instalments)
{
    // Typed and accepted texts are set together, so leaving a box afterwards finds no difference
    // between them and the lock on entered lines does not refuse.
    header.initial = initial;
    header.acceptedInitial = initial;
    header.instalments = instalments;
    header.acceptedInstalments = instalments;
}

// Reads the accepted initial and instalments but the interest box as it stands, so the header must
// be filled before this is called.
InterestTerms TermsOf(const InterestTransparentHeader& header, const InterestTransparentGridState& grid)
{
    return {AmountTextToNumber(header.acceptedInitial), AmountTextToNumber(header.interest),
            AmountTextToNumber(header.acceptedInstalments), grid.externalCodes};
}

// The cast drops the fraction: 12.0 and 12.9 both give "12".
QString WholeText(double value) { return QString::number(static_cast<qint64>(value)); }

}  // namespace

void ApplyInterestTransparentInvoiceLoad(SessionContext ctx, SaleDocument& doc, InterestTransparentHeader& header,
                                         InterestTransparentGridState& grid)
{
    // An empty key means no stored invoice was loaded, so there is nothing to read.
    if (doc.loadedKey.isEmpty())
        return;
    const Session& s = ctx.session;
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, doc.loadedKey.tdo_codigo, doc.loadedKey.fac_codigo};
    // The inventory type goes first because its placeholder stands in the join, ahead of the four
    // of the WHERE clause.
    const QList<Row> values = ctx.db.rows(kLineValuesSql, QVariantList{s.CurrentInventoryType} + key);
    // Rows and lines are paired by position, which is why the query orders by item and joins the
    // article with a LEFT JOIN: a dropped row would shift the values of the lines after it. The
    // double bound leaves a surplus on either side untouched.
    for (qsizetype i = 0; i < values.size() && i < doc.lines.size(); ++i) {
        SaleLine& line = doc.lines[i];
        const Row& r = values.at(i);
        line.priceWithoutInterest = r.number(QStringLiteral("dfa_precio_sin_interes"));
        line.initialShare = r.number(QStringLiteral("dfa_proporcion_inicial"));
        line.itbisPercent = r.number(QStringLiteral("dfa_porciento_itbis"));
        line.priceChangeAllowed = PriceChangeAllowed(r.text(QStringLiteral("art_modificar_precio")));
    }

    const std::optional<Row> plan = ctx.db.row(kPlanSql, key);
    // The line values above are already in place; without a plan the header and grid.pricedTerms
    // keep what they had.
    if (!plan)
        return;
    doc.financing.graceInstalments = static_cast<int>(plan->integer(QStringLiteral("fac_gracia")));
    const double percent = plan->number(QStringLiteral("fac_porciento_financiamiento"));
    // A stored percent of 0 leaves the interest box with its present text.
    if (percent > 0)
        header.interest = FormatRate(percent);
    // An initial of 100.00 with an advance of 50.00 comes back as one initial of 150.00.
    const Money initial = plan->money(QStringLiteral("fac_inicial")) + plan->money(QStringLiteral("fac_anticipo"));
    AcceptHeaderTerms(header, initial.toText(2), WholeText(plan->number(QStringLiteral("fac_cuotas"))));
    // Must follow the header changes above, since the terms are read from it.
    grid.pricedTerms = TermsOf(header, grid);
}

void ApplyInterestTransparentReference(SessionContext ctx, const ReferenceDocument& ref, SaleDocument& doc,
                                       InterestTransparentHeader& header, InterestTransparentGridState& grid)
{
    for (SaleLine& line : doc.lines) {
        if (!line.hasArticle())
            continue;
        // A quotation's price becomes the base that interest is later added to. Lines of a
        // pre-invoice keep the price without interest that the import gave them.
        if (ref.quotation)
            line.priceWithoutInterest = line.price;
        TakeArticleTerms(ctx, doc, line);
    }
    if (ref.quotation) {
        // Its prices carry no interest yet: the save prices them with the header's terms.
        grid.pricedTerms.reset();
        return;
    }
    // Unlike the load of a saved invoice, the percent is taken even when it is 0.
    header.interest = FormatRate(ref.interestPercent);
    AcceptHeaderTerms(header, ref.initial.toText(2), QString::number(ref.instalments));
    grid.pricedTerms = TermsOf(header, grid);
}

void ApplyInterestTransparentMergedPreInvoices(SessionContext ctx, SaleDocument& doc,
                                               InterestTransparentGridState& grid)
{
    for (SaleLine& line : doc.lines) {
        if (!line.hasArticle())
            continue;
        // With a price of 250 and no price without interest, the line takes 250; one that already
        // has 200 keeps 200.
        if (line.priceWithoutInterest <= 0)
            line.priceWithoutInterest = line.price;
        TakeArticleTerms(ctx, doc, line);
    }
    // One record of terms cannot describe lines priced under several, so none is kept.
    grid.pricedTerms.reset();
}

void ApplyInterestTransparentCreditApplication(SessionContext ctx, SaleDocument& doc,
                                               InterestTransparentHeader& header, InterestTransparentGridState& grid)
{
    // A number that cannot be parsed ends here with the document and header unchanged.
    const std::optional<qint64> number = ParseCreditApplicationNumber(doc.creditApplicationNumber);
    if (!number)
        return;
    const QList<Row> goods = ReadCreditApplicationGoods(ctx, *number);
    // The lines are built in a separate list because doc.lines is still read by position while it
    // is filled.
    QList<SaleLine> lines;
    for (qsizetype i = 0; i < goods.size(); ++i) {
        const Row& g = goods.at(i);
        // The standard line gives what the grid needs of the article and its cost;
        // the prices and amounts are the application's own.
        SaleLine line = i < doc.lines.size() ? doc.lines.at(i) : SaleLine();
        const double price = g.number(QStringLiteral("art_precio"));
        line.art_codigo = g.text(QStringLiteral("art_codigo")).trimmed();
        line.alm_codigo = g.text(QStringLiteral("alm_codigo")).trimmed();
        line.quantity = g.number(QStringLiteral("art_cantidad"));
        // Quantity and base quantity are made equal, so the application's quantity stands for
        // both.
        line.baseQuantity = line.quantity;
        line.priceWithoutInterest = price;
        line.price = price;
        line.netPrice = price;
        line.discountPercent = 0;
        line.itbis = Money();
        line.total = g.money(QStringLiteral("art_total"));
        line.initialShare = 0;
        line.stock = g.number(QStringLiteral("ara_existencia"));
        // The stock control flag comes from the standard line, while quantity and stock were set
        // just above: 5 asked with 3 in stock marks a controlled line, 3 asked with 3 does not.
        line.soldWithoutStock = line.stockControlled && line.quantity > line.stock;
        // Needs the article code set above, as the article is looked up by it.
        TakeArticleTerms(ctx, doc, line);
        lines << line;
    }
    // An empty line closes the list; loops that work on goods skip it through hasArticle().
    lines << SaleLine();
    doc.lines = lines;

    const std::optional<Row> application =
        ctx.db.row(QStringLiteral("SELECT monto_inicial, cuotas FROM solicitud_credito "
                                  "WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {ctx.session.CurrentCompany, QString::number(*number)});
    // Without a stored application row the goods still replace the lines, but the header keeps its
    // terms.
    if (application)
        AcceptHeaderTerms(header, application->money(QStringLiteral("monto_inicial")).toText(2),
                          WholeText(application->number(QStringLiteral("cuotas"))));
    // Priced with the application's prices, not with the header's terms.
    grid.pricedTerms.reset();
}

// Looks at the initial as typed, not the accepted one. Documents that are not on credit pass
// whatever the box holds.
void CheckInterestTransparentAdvancesMayOpen(const SaleDocument& doc, const InterestTransparentHeader& header)
{
    if (doc.creditDocument && AmountTextToNumber(header.initial) <= 0)
        throw Refusal(QStringLiteral("Antes debe digiar el monto del inicial."))
            .withFocus(InterestTransparentHeader::InitialBox);
}

}  // namespace quorbit
