/*
 * Replaces the lines of a new invoice with the goods of a customer's credit application.
 * CreditApplicationExit drives the work: it skips an empty box or a saved invoice, then parses the
 * number, reads the goods and asks CreditApplicationRefusal for a reason to stop. Only after those
 * steps does it write the limit, the instalments and the lines, so a refusal empties the number
 * box and leaves the grid as it was. CreditApplicationLine prices each row from the document's
 * settings, which must therefore be loaded before the exit runs.
 */
#include "invoicing/CreditApplicationImport.h"

#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceGridRules.h"
#include "platform/Prompt.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

const QString kNumberBox = QStringLiteral("editnumero_solicitud_credito");
const QString kNotFound = QStringLiteral("Esta solicitud de credito no existe!!!");

// The application's goods. The goods table keeps the number as an integer and the
// application table as a text, so each side is compared with its own bound value.
// The warehouse row is the one of the line's inventory type: a row per inventory
// type of the same warehouse and article would otherwise repeat the line.
const QString kGoodsSql = QStringLiteral(
    "SELECT d.alm_codigo, d.tpi_codigo, d.art_codigo, d.art_cantidad, d.art_precio, d.art_total, "
    "a.art_descripcion, a.art_referencia, a.art_ind_impuesto, a.lin_codigo, a.sbl_codigo, a.unm_codigo, "
    "a.art_controla_existencia, a.art_precio AS art_precio_lista, a.art_despacho_conduce, "
    "COALESCE(ara.ara_ultimo_costo, 0) AS ara_ultimo_costo, "
    "COALESCE(ara.ara_costo_promedio, 0) AS ara_costo_promedio, "
    "COALESCE(ara.ara_existencia, 0) AS ara_existencia "
    "FROM solicitud_credito s "
    "INNER JOIN solicitud_credito_articulo d ON d.cia_codigo = s.cia_codigo AND d.clt_codigo = ? "
    "INNER JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo "
    "AND a.art_codigo = d.art_codigo "
    "LEFT JOIN articulos_almacen ara ON ara.cia_codigo = d.cia_codigo AND ara.tpi_codigo = d.tpi_codigo "
    "AND ara.alm_codigo = d.alm_codigo AND ara.art_codigo = d.art_codigo "
    "WHERE s.cia_codigo = ? AND s.clt_codigo = ? "
    "ORDER BY a.art_codigo, d.alm_codigo");

// Blanks and case are ignored, so " s " is a yes; an empty text counts as no.
bool IsYes(const QString& text) { return text.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

// In this table clt_codigo is the application's number and codigo_cliente is the customer, so the
// number is bound as text against clt_codigo.
std::optional<Row> ApplicationHeader(SessionContext ctx, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT codigo_cliente, clt_estado, clt_ind_facturada, clt_limite_credito, "
                                     "cuotas, numero_factura, tdo_codigo_factura FROM solicitud_credito "
                                     "WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, QString::number(number)});
}

}  // namespace

std::optional<qint64> ParseCreditApplicationNumber(const QString& text)
{
    const QString t = text.trimmed();
    // The digit test rejects signs, which toLongLong would accept: "+5" gives nothing. An empty
    // text passes the loop but fails the conversion, as does a number too large for 64 bits.
    for (const QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const qint64 number = t.toLongLong(&ok);
    if (!ok || number <= 0)
        return std::nullopt;
    return number;
}

bool NoCreditApplication(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // Compared as a number so that "0.00" also means no application. "abc" and "1.5" do not count
    // as empty; they go on to ParseCreditApplicationNumber, which rejects them.
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && value == 0;
}

std::optional<QString> CreditApplicationRefusal(SessionContext ctx, qint64 number, const QString& customer,
                                                bool approvalRequired, const InvoiceKey& invoice)
{
    // The tests run in a fixed order and the first that applies gives the message, so an annulled
    // application of another customer is reported as belonging to someone else.
    const std::optional<Row> h = ApplicationHeader(ctx, number);
    if (!h)
        return kNotFound;
    if (h->text(QStringLiteral("codigo_cliente")).trimmed() != customer.trimmed())
        return QStringLiteral("Esta solicitud de credito no corresponde al cliente seleccionado!!!");
    const QString state = h->text(QStringLiteral("clt_estado")).trimmed().toUpper();
    if (state == QLatin1String("N"))
        return QStringLiteral("Esta solicitud de credito fue ANULADA!!!");
    // A pending application passes when approval is not required; the other tests apply either
    // way.
    if (state == QLatin1String("P") && approvalRequired)
        return QStringLiteral("Esta solicitud de crédito esta PENDIENTE DE APROBACION!!!");
    if (IsYes(h->text(QStringLiteral("clt_ind_facturada")))) {
        const QString invoicedType = h->text(QStringLiteral("tdo_codigo_factura")).trimmed();
        // The number alone decides when the application holds no invoice type. With invoice number
        // 120 and a blank type, a key with number 120 matches whatever its type; with a type
        // stored, both must agree. An empty key matches nothing.
        const bool byThisInvoice = !invoice.isEmpty() &&
                                   h->integer(QStringLiteral("numero_factura")) == invoice.fac_codigo &&
                                   (invoicedType.isEmpty() || invoicedType == invoice.tdo_codigo);
        if (!byThisInvoice)
            return QStringLiteral("Esta solicitud de credito ya fue FACTURADA!!!");
    }
    return std::nullopt;
}

QList<Row> ReadCreditApplicationGoods(SessionContext ctx, qint64 number)
{
    // The values follow the order of the placeholders in the text: the join on the goods table
    // comes first and takes the integer, then the WHERE takes the company and the number as text.
    return ctx.db.rows(kGoodsSql, {number, ctx.session.CurrentCompany, QString::number(number)});
}

SaleLine CreditApplicationLine(const Session& session, const SaleDocument& doc, const Row& goods,
                               CreditApplicationPricing pricing)
{
    const InvoiceSettings& settings = doc.settings;
    // The setting is a percentage: 18 becomes 0.18.
    const double rate = settings.companyTaxRate / 100.0;
    SaleLine line;
    line.taxable = goods.flag(QStringLiteral("art_ind_impuesto"));
    line.deliveredLater = goods.flag(QStringLiteral("art_despacho_conduce"));
    line.alm_codigo = goods.text(QStringLiteral("alm_codigo")).trimmed();
    line.art_codigo = goods.text(QStringLiteral("art_codigo")).trimmed();
    line.art_descripcion = goods.text(QStringLiteral("art_descripcion"));
    line.art_referencia = goods.text(QStringLiteral("art_referencia"));
    line.unm_codigo = goods.text(QStringLiteral("unm_codigo")).trimmed();
    line.quantity = goods.number(QStringLiteral("art_cantidad"));
    // The application's quantity is taken one to one as the base quantity, without a unit
    // conversion.
    line.baseQuantity = line.quantity;
    // Any cost method other than "U" uses the average cost. Without a warehouse row both costs
    // come back as 0.
    line.unitCost = goods.number(settings.costMethod.trimmed() == QLatin1String("U")
                                     ? QStringLiteral("ara_ultimo_costo")
                                     : QStringLiteral("ara_costo_promedio"));

    // The price with ITBIS, as the grid shows it: two decimals.
    double price = 0;
    // With a cost of 33.33, a rate of 18 and a margin of 25 the price is 33.33 * 1.18 * 1.25 =
    // 49.16175, which is rounded below to 49.16. The margin applies on top of the tax. A cost of 0
    // gives a price of 0; this branch does not turn to the list price.
    if (settings.billingMargin > 0 && pricing == CreditApplicationPricing::CostWithMargin)
        price = line.unitCost * (1 + rate) * (1 + settings.billingMargin / 100.0);
    else if (session.ExternalCodesFlag)
        price = goods.number(QStringLiteral("art_precio_lista"));
    else
        price = goods.number(QStringLiteral("art_precio"));
    line.price = RoundTo2Decimals(price);
    // The net price and the amounts as the grid's recalculation gives them.
    line.netPrice = NetPrice(doc, line);
    RecalculateLineAmounts(doc, line);

    line.lin_codigo = goods.text(QStringLiteral("lin_codigo")).trimmed();
    line.sbl_codigo = goods.text(QStringLiteral("sbl_codigo")).trimmed();
    line.stockControlled = doc.documentAffectsStock && goods.flag(QStringLiteral("art_controla_existencia"));
    line.stock = goods.number(QStringLiteral("ara_existencia"));
    // Selling exactly the stock is not marked: 5 against 5 is fine, 6 against 5 is marked. Without
    // a warehouse row the stock is 0, so any positive quantity of a controlled article is marked.
    line.soldWithoutStock = line.stockControlled && line.baseQuantity > line.stock;
    line.baseUnitCost = BaseUnitCostOf(line);
    return line;
}

CreditApplicationOutcome CreditApplicationExit(SessionContext ctx, SaleDocument& doc, CreditApplicationPricing pricing)
{
    CreditApplicationOutcome outcome;
    if (NoCreditApplication(doc.creditApplicationNumber) || doc.fac_codigo > 0)
        return outcome;
    // Shared ending of every refusal. It works on the outer outcome by reference and returns it,
    // so callers can return its result directly.
    auto refuse = [&](const QString& text, const QString& focus) {
        ctx.prompt.warning(text);
        doc.creditApplicationNumber.clear();
        outcome.result = CreditApplicationResult::Refused;
        outcome.focus = focus;
        return outcome;
    };
    if (doc.clt_codigo.trimmed().isEmpty())
        return refuse(QStringLiteral("Debe especificar un cliente."), QStringLiteral("editclt_codigo"));
    const std::optional<qint64> number = ParseCreditApplicationNumber(doc.creditApplicationNumber);
    if (!number)
        return refuse(QStringLiteral("El número de solicitud de crédito debe ser un número entero."), kNumberBox);

    // The goods are read before the header is judged, so an application that exists but lists no
    // goods of known articles gets the same "no existe" message as a missing one.
    const QList<Row> goods = ReadCreditApplicationGoods(ctx, *number);
    if (goods.isEmpty())
        return refuse(kNotFound, kNumberBox);
    // No invoice key is passed, since only an unsaved invoice gets this far; an application
    // already invoiced has no exemption here.
    if (const auto refusal =
            CreditApplicationRefusal(ctx, *number, doc.clt_codigo, doc.settings.creditApplicationNeedsApproval))
        return refuse(*refusal, kNumberBox);

    // CreditApplicationRefusal returns only a message, so the header is read again for its values.
    const std::optional<Row> header = ApplicationHeader(ctx, *number);
    // Stored in plain form: "007" typed becomes "7".
    doc.creditApplicationNumber = QString::number(*number);
    doc.creditApplicationLimit = header->money(QStringLiteral("clt_limite_credito"));
    doc.creditApplicationInstalments = static_cast<int>(header->integer(QStringLiteral("cuotas")));
    doc.lines.clear();
    for (const Row& g : goods)
        doc.lines << CreditApplicationLine(ctx.session, doc, g, pricing);
    doc.lines << SaleLine();
    outcome.result = CreditApplicationResult::Imported;
    return outcome;
}

}  // namespace quorbit
