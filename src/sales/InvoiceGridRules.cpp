/*
 * Checks and fills one row of the invoice item grid as the cursor moves through it. Leaving a cell
 * calls its rule, which corrects doc.lines[row] in place and has the row priced and its stock
 * read, or throws a Refusal; changes made before the throw stay in the document. Enter and leaving
 * the grid are decided by NextCellStep and GridExitRefusal, and CheckLineWhole applies the
 * completeness rule of Enter to a line as a whole. When doc.checksApply() is false, the leave
 * rules still fill and price the line but skip their own refusals.
 */
#include "sales/InvoiceGridRules.h"

#include "sales/GridRuleSupport.h"

#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "posting/WarehouseStock.h"

#include <algorithm>
#include <stdexcept>

namespace quorbit {

namespace {

SaleLine& LineAt(SaleDocument& doc, int row) { return GridLine(doc, row); }
const SaleLine& LineAt(const SaleDocument& doc, int row) { return GridLine(doc, row); }
void Show(SessionContext ctx, const QString& text) { ShowGridMessage(ctx, text); }

bool IsYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

bool DocumentTypeRequiresCreditApplication(SessionContext ctx, const QString& documentType)
{
    // A document type with no row in the table counts as one that needs no application.
    const auto type = ctx.db.row(QStringLiteral("SELECT tdo_requiere_scr FROM tipos_documentos "
                                                "WHERE cia_codigo = ? AND tdo_codigo = ?"),
                                 {ctx.session.CurrentCompany, documentType.trimmed()});
    return type && type->flag("tdo_requiere_scr");
}

}  // namespace

void CheckCreditApplicationArticle(SessionContext ctx, const SaleDocument& doc, const QString& article)
{
    const QString number = doc.creditApplicationNumber.trimmed();
    if (number.isEmpty())
        return;
    // A text that is not an integer does not reach the query: it counts as not listed and gives
    // the same message.
    bool numeric = false;
    const qint64 application = number.toLongLong(&numeric);
    const bool listed =
        numeric && ctx.db.row(QStringLiteral("SELECT art_codigo FROM solicitud_credito_articulo "
                                             "WHERE cia_codigo = ? AND clt_codigo = ? AND art_codigo = ?"),
                              {ctx.session.CurrentCompany, application, article})
                       .has_value();
    if (!listed)
        Show(ctx, QStringLiteral("Este articulo no existe en la solicitud de credito seleccionada!!!"));
}

void TakeArticleLineAndSubline(SaleDocument& doc, int row, const Row& article)
{
    SaleLine& line = LineAt(doc, row);
    // Rows count from 0, so index 2 is the first to copy from the row above; at index 0 or 1 a
    // generic article takes its own codes.
    if (article.flag("art_ind_generico") && row > 1) {
        line.lin_codigo = doc.lines.at(row - 1).lin_codigo;
        line.sbl_codigo = doc.lines.at(row - 1).sbl_codigo;
    } else {
        line.lin_codigo = article.text("lin_codigo").trimmed();
        line.sbl_codigo = article.text("sbl_codigo").trimmed();
    }
}

void CheckArticleEntryAllowed(SessionContext ctx, const SaleDocument& doc, int row)
{
    if (ArticleOnAnotherLine(doc, row))
        throw Refusal(QStringLiteral("Este código ya fue digitado en esta transacción."));
    if (doc.tdo_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Antes de especificar un tipo de documento."))
            .withFocus(QStringLiteral("editTdo_codigo"));
    // The document type is queried last, and only for a credit document with no application, so
    // other entries cost no query here.
    if (doc.creditApplicationNumber.trimmed().isEmpty() && doc.creditDocument &&
        DocumentTypeRequiresCreditApplication(ctx, doc.tdo_codigo))
        throw Refusal(QStringLiteral("Antes debe especificar una SOLICITUD DE CREDITO!!!"))
            .withFocus(QStringLiteral("editnumero_solicitud_credito"));
}

void CheckWarehouseLeave(Tfdatamodulo& dm, SaleDocument& doc, int row)
{
    SaleLine& line = LineAt(doc, row);
    const QString code = line.alm_codigo.trimmed();
    if (code.isEmpty())
        return;
    // Runs before the checksApply test, so the re-issue mode still looks the code up and skips
    // only the two tests below.
    const LookupResult warehouse = FindWarehouse(dm, code, true);
    if (!doc.checksApply())
        return;
    if (!IsYes(warehouse.value(QStringLiteral("alm_ind_facturable")).toString())) {
        // Emptied before the throw, since the refusal ends the method and the rejected code must
        // not stay in the document.
        line.alm_codigo.clear();
        throw Refusal(QStringLiteral("Almace no valido para facturar. Por favor, verifique y trate nuevamente."));
    }
    if (!WarehouseBelongsToLocation(dm, code, dm.session().CurrentLocation)) {
        line.alm_codigo.clear();
        throw Refusal(QStringLiteral("Este almacén no es válido para la localidad actual."));
    }
}

std::optional<Row> ResolveArticleCode(SessionContext ctx, const QString& typed, bool serialNumbers)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // The article's own code wins over bar codes and serial numbers: a text that is one article's
    // code and another's bar code gives the first.
    if (auto article = ArticleRow(ctx, code))
        return article;
    const Session& s = ctx.session;
    // Should several articles share a bar code, the ordering makes the one with the lowest code
    // win each time.
    if (auto byBarCode = ctx.db.row(
            ctx.db.dialect().selectFirst(QStringLiteral("* FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? "
                                                        "AND art_codigo_barra = ? ORDER BY art_codigo"),
                                         1),
            {s.CurrentCompany, s.CurrentInventoryType, code}))
        return byBarCode;
    if (!serialNumbers)
        return std::nullopt;
    const auto serial = ctx.db.row(
        ctx.db.dialect().selectFirst(QStringLiteral("art_codigo FROM articulo_serie WHERE cia_codigo = ? "
                                                    "AND tpi_codigo = ? AND ser_codigo = ? ORDER BY art_codigo"),
                                     1),
        {s.CurrentCompany, s.CurrentInventoryType, code});
    // The serial row gives only the code, so the full article is fetched in a second step, which
    // can also find nothing.
    if (serial)
        return ArticleRow(ctx, serial->text("art_codigo"));
    return std::nullopt;
}

std::optional<Row> CheckArticleLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& handoffArticle,
                                     const ArticleEntryHooks& hooks, const ItemGridPolicy& policy)
{
    if (LineAt(doc, row).art_codigo.trimmed().isEmpty())
        return std::nullopt;
    const bool checks = doc.checksApply();
    if (checks)
        CheckArticleEntryAllowed(ctx, doc, row);

    // A bar code or serial number becomes its article's code; an unknown code is
    // looked up starting from what was typed.
    std::optional<Row> article = ResolveArticleCode(ctx, LineAt(doc, row).art_codigo, policy.serialNumbers);
    // One lookup at most: the choice goes on the line and is resolved like a typed text, so it too
    // may be a bar code. A cancelled lookup hands back the typed text, which fails again and ends
    // in the branch below.
    if (!article && hooks.lookup) {
        const QString chosen = hooks.lookup(LineAt(doc, row).art_codigo);
        LineAt(doc, row).art_codigo = chosen.trimmed();
        article = ResolveArticleCode(ctx, chosen, policy.serialNumbers);
    }
    // Without the checks, an unknown code stays on the line and the other fields are left as they
    // were.
    if (!article) {
        if (checks)
            throw Refusal(QStringLiteral("Artículo no encontrado.!"));
        return std::nullopt;
    }
    // From here on the line holds the article's own code. The comparisons with handoffArticle
    // below rely on it: a bar code scanned over the same article counts as no change.
    LineAt(doc, row).art_codigo = article->text("art_codigo").trimmed();
    if (checks && article->text("art_estado").trimmed() != QLatin1String("A")) {
        LineAt(doc, row).art_codigo.clear();
        throw Refusal(QStringLiteral("STOP!!! Este artículo no puede ser usado debido a su STATUS."));
    }

    {
        SaleLine& line = LineAt(doc, row);
        line.art_descripcion = article->text("art_descripcion");
        line.art_referencia = article->text("art_referencia");
        line.deliveredLater = IsYes(article->text("art_despacho_conduce"));
        // The article holds a percentage, the line a fraction: 25 becomes 0.25.
        line.standardCostFraction = article->number("art_porciento_estandar") / 100;
        line.unm_codigo = article->text("unm_codigo").trimmed();
        // Only an article newly entered takes the policy's quantity: passing through
        // the cell of a line keeps the quantity typed on it.
        if (policy.quantityOnEntry && line.art_codigo != handoffArticle.trimmed())
            if (const std::optional<double> quantity = policy.quantityOnEntry())
                line.quantity = TwoDecimals(*quantity);
    }

    // The price is proposed again only for another article, or for the same one
    // without a price when it is not priced by unit.
    const bool pricedByUnit = article->flag("art_ind_precio_unm");
    // With A1 in the cell on entry, A2 now gets a proposal; A1 again gets one only when its price
    // is 0 or less and it is not priced by unit, since a price by unit is set on leaving the unit
    // cell.
    const bool propose = LineAt(doc, row).art_codigo != handoffArticle.trimmed() ||
                         (LineAt(doc, row).price <= 0 && !pricedByUnit);
    PriceOnArticleEntry(ctx, doc, row, *article, propose);
    if (propose && hooks.recalculate)
        hooks.recalculate();

    // The reference is taken only now, after the pricing and the recalculate hook: a reference
    // into doc.lines held across them would dangle if the list were reallocated.
    SaleLine& line = LineAt(doc, row);
    line.taxable = !doc.specialRegime() && article->flag("art_ind_impuesto");
    // Under another tax policy the percentage already on the line is left alone.
    if (policy.taxRate == LineTaxRate::Article)
        line.itbisPercent = doc.specialRegime() ? 0 : article->number("art_porciento_itbis");
    line.stockControlled = doc.documentAffectsStock && article->flag("art_controla_existencia");
    line.commissionPercent = article->number("art_comision");
    TakeArticleLineAndSubline(doc, row, *article);
    if (checks)
        CheckCreditApplicationArticle(ctx, doc, line.art_codigo);
    ReadLineStockAndCost(ctx, doc, row, *article, hooks.assembledCost);
    return article;
}

void CheckUnitLeave(SessionContext ctx, SaleDocument& doc, int row, const QString& unitWhenEntered)
{
    SaleLine& line = LineAt(doc, row);
    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        return;
    const bool checks = doc.checksApply();
    const QString unit = line.unm_codigo.trimmed();
    // A blank unit ends the rule whether or not it is refused, so the pricing at the end is not
    // reached with one.
    if (unit.isEmpty()) {
        if (checks && article->flag("art_ind_precio_unm"))
            throw Refusal(QStringLiteral("Debe especificar una unidad de medida."))
                .withFocus(LineFieldFocus(LineField::Unit));
        return;
    }
    if (checks) {
        if (!ctx.db.row(QStringLiteral("SELECT unm_codigo FROM unidades_medidas WHERE unm_codigo = ?"), {unit}))
            throw Refusal(QStringLiteral("Unidad no encontrada.!"));
        // A unit that exists is not enough: it must also convert for this article. It is emptied
        // before the throw, so the line does not keep a unit without a factor.
        if (!UnitFactor(ctx, line, *article)) {
            line.unm_codigo.clear();
            throw Refusal(QStringLiteral("Conversión no definida para esta unidad de medida.!"))
                .withFocus(LineFieldFocus(LineField::Quantity));
        }
    }
    PriceOnUnitLeave(ctx, doc, row, *article, unitWhenEntered);
}

std::optional<LineField> CheckQuantityCellLeave(SessionContext ctx, SaleDocument& doc, int row,
                                                const AssemblyStockCheck& checkAssemblyStock,
                                                const ItemGridPolicy& policy)
{
    SaleLine& line = LineAt(doc, row);
    if (doc.checksApply())
        CheckQuantityAboveZero(line, QStringLiteral("Debe especificar una cantidad.!"));
    // With the checks on, an article without a quantity was refused above; what still stops here
    // is a row without an article or, in the re-issue mode, a quantity not above 0.
    if (line.quantity <= 0 || !line.hasArticle())
        return std::nullopt;
    const auto article = ArticleRow(ctx, line.art_codigo);
    if (!article)
        return std::nullopt;
    PriceOnQuantityLeave(ctx, doc, row, *article, policy);
    if (CheckQuantityLeave(ctx, doc, row, *article, checkAssemblyStock, policy))
        return LineField::Unit;
    return std::nullopt;
}

void CheckQuantityAboveZero(const SaleLine& line, const QString& text)
{
    // Written as "not above 0" and not as "0 or less", so that a quantity that is not a number
    // (NaN) is refused too.
    if (line.hasArticle() && !(line.quantity > 0))
        throw Refusal(text).withFocus(LineFieldFocus(LineField::Quantity));
}

bool LineHoldsAnything(const SaleLine& line)
{
    // Figures are compared with 0 and not tested for being positive, so a row holding only a
    // quantity of -1 still counts as filled.
    return line.hasArticle() || line.quantity != 0 || line.price != 0 || line.priceWithoutInterest != 0 ||
           line.discountPercent != 0;
}

namespace {

// The row-completion rule on a line, its price the one of `priceField`.
void CheckLineComplete(const SaleLine& line, const std::function<bool(const QString&)>& articleExists,
                       LineField priceField)
{
    // The first gap throws, so the clerk is sent to one cell at a time: warehouse, article,
    // quantity, price.
    if (line.alm_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un almacen.!"))
            .withFocus(LineFieldFocus(LineField::Warehouse));
    if (!line.hasArticle())
        throw Refusal(QStringLiteral("Debe especificar un artículo.!")).withFocus(LineFieldFocus(LineField::Article));
    // An empty std::function skips this test; NextCellStep passes none, so Enter on the discount
    // does not look the article up.
    if (articleExists && !articleExists(line.art_codigo.trimmed()))
        throw Refusal(QStringLiteral("Artículo no encontrado.!")).withFocus(LineFieldFocus(LineField::Article));
    if (line.quantity <= 0)
        throw Refusal(QStringLiteral("Debe especificar una cantidad.!"))
            .withFocus(LineFieldFocus(LineField::Quantity));
    // A grid that builds the interest into its prices takes the price typed without it;
    // the price with interest follows from it.
    const double price = priceField == LineField::PriceWithoutInterest ? line.priceWithoutInterest : line.price;
    if (price <= 0)
        throw Refusal(QStringLiteral("Debe especificar un precio.!")).withFocus(LineFieldFocus(priceField));
}

}  // namespace

void CheckRowComplete(const SaleDocument& doc, int row, const std::function<bool(const QString&)>& articleExists)
{
    // The price with interest is tested even for a grid with interest columns; only CheckLineWhole
    // can turn to the price without it.
    CheckLineComplete(LineAt(doc, row), articleExists, LineField::Price);
}

std::optional<NextCell> NextCellStep(const SaleDocument& doc, const ItemGridLayout& layout, int row, int column)
{
    // A step inside the row needs no complete line; the row is checked only when Enter would leave
    // it.
    if (const auto inRow = NextCellInRow(layout, row, column))
        return inRow;
    const int article = layout.requiredColumn(LineField::Article);
    if (column > layout.requiredColumn(LineField::Discount))
        return std::nullopt;
    CheckRowComplete(doc, row);
    // With three lines, Enter on row 2 gives row 3 with appendRow set, while on row 1 it gives row
    // 2, which is already there. Nothing is added here: the caller must append the row before it
    // moves the cursor.
    if (row >= doc.lines.size() - 1)
        return NextCell{row + 1, layout.entryColumn(), true};
    return NextCell{row + 1, article, false};
}

void CheckLineWhole(SessionContext ctx, const SaleDocument& doc, int row, const ItemGridPolicy& policy)
{
    // A grid that builds the interest into its prices sends the cursor to the price
    // typed without it, whose leave prices the line with interest. A line complete
    // leaves none of the grid's stops of zero figures (LineZeroFigureStop) to meet.
    const SaleLine& line = LineAt(doc, row);
    CheckLineComplete(line, [ctx](const QString& code) { return ArticleRow(ctx, code).has_value(); },
                      policy.interestColumns ? LineField::PriceWithoutInterest : LineField::Price);
    CheckDiscountNotNegative(line, QStringLiteral("Descuento no válido para esta localidad.!"));
}

std::optional<std::pair<QString, LineField>> LineZeroFigureStop(const SaleLine& line, const ItemGridPolicy& policy)
{
    if (!line.hasArticle())
        return std::nullopt;
    const QString zeroPrice = QStringLiteral("STOP!!! Hay productos productos con precio cero (0) en esta factura.");
    // Prices are tested before the quantity, so a line lacking both reports the price.
    if (line.price <= 0)
        return std::pair(zeroPrice, LineField::Price);
    if (policy.interestColumns && line.priceWithoutInterest <= 0)
        return std::pair(zeroPrice, LineField::PriceWithoutInterest);
    if (line.quantity <= 0)
        return std::pair(QStringLiteral("STOP!!! Hay productos productos con cantidad cero (0) en esta factura."),
                         LineField::Quantity);
    return std::nullopt;
}

std::optional<QString> GridExitRefusal(const SaleDocument& doc, int row, const QString& handoffArticle,
                                       const ItemGridPolicy& policy)
{
    if (!doc.checksApply() || row < 0 || row >= doc.lines.size())
        return std::nullopt;
    const SaleLine& line = doc.lines.at(row);
    const QString pressEnter = QStringLiteral("STOP!!! Presione ENTER para continuar.");
    if (const auto stop = LineZeroFigureStop(line, policy))
        return stop->first;
    if (line.art_codigo.trimmed() != handoffArticle.trimmed())
        return pressEnter;
    // Enter on the last line's discount appends an empty row: a grid without one has
    // a last line that was never confirmed.
    for (const SaleLine& each : doc.lines)
        if (!each.hasArticle() || each.price < 0)
            return std::nullopt;
    // Reached when each row holds an article: priced lines A and B alone are held back, and an
    // empty third row lets the cursor go.
    return pressEnter;
}

bool PriceKeyAllowed(SessionContext ctx, const SaleDocument& doc, int row, int column, const QString& priceText,
                     SalePriceCheck& check, const SupervisorAuthorisation& authorise)
{
    if (row >= 0 && row < doc.lines.size() && doc.lines.at(row).hasArticle()) {
        const auto article = ArticleRow(ctx, doc.lines.at(row).art_codigo);
        // Only an explicit N blocks; a blank flag or an article that is not found goes on to the
        // shared price check.
        if (article && article->text("art_modificar_precio").trimmed().toUpper() == QLatin1String("N"))
            return false;
    }
    // A refusal leaves by exception, so true is returned only once the check has let the character
    // pass.
    check.beforeCharacter(row, column, priceText, doc.settings.userMayChangePrices, authorise);
    return true;
}

double BaseUnitCostOf(const SaleLine& line)
{
    // Two boxes at 120 each with a base quantity of 24 cost 120 * 2 / 24 = 10 per base unit. The
    // test for both quantities above 0 also keeps the division from a zero divisor.
    if (line.quantity > 0 && line.baseQuantity > 0)
        return line.unitCost * line.quantity / line.baseQuantity;
    return line.unitCost;
}

QString ReceiptTypeOfNcf(const QString& ncfType)
{
    // Trimmed first so that leading spaces do not shift the positions. QString::mid gives what
    // there is of a short text: "B0" gives "0", and "B" alone an empty text.
    return ncfType.trimmed().mid(1, 2);
}

void EnterItemGrid(SessionContext ctx, SaleDocument& doc)
{
    if (doc.checksApply())
        doc.receiptType = ReceiptTypeOfNcf(doc.ncf_codigo);
    // Both messages are shown and not thrown, so one entry can show the two in turn and the method
    // still returns normally.
    if (doc.mon_codigo.trimmed().isEmpty())
        ctx.prompt.info(QStringLiteral("Debe especificar un código de moneda.!"));
    if (doc.exchangeRate <= 0)
        ctx.prompt.info(QStringLiteral("Conversión de moneda invalido.!"));
}

}  // namespace quorbit
