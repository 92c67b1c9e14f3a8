/*
 * Checks the rules that run when the cursor leaves a cell of the invoice grid, steps to the next
 * cell, leaves the grid, or when a row is about to be saved. The fixture seeds a small catalogue
 * and a document with one empty row; a test writes values into doc.lines, calls a rule and looks
 * at the refusal thrown, the changes left in the row and the messages collected in prompt.shown.
 * Table-driven tests share one doc across their cases, so each pass must reset what the previous
 * one changed. A refusal carries a focus besides its text, and tests that need it catch the
 * exception before refusalOf reduces it to text.
 */
#include "sales/InvoiceGridRules.h"
#include "session/SessionRoutinesFixture.h"

#include <functional>

using namespace quorbit;

namespace {

// Company 01, location 001 (and 002), inventory type T1, average costs, 18 % ITBIS.
// Warehouses: 01 invoices at 001, NF does not invoice, OT belongs to location 002.
// Articles:
//   A1  list 100.00, bar code 7501, serial SER-9 (line L1 / S1), 10 in stock in 01
//       at average cost 50, ITBIS, stock controlled, delivered later, commission 3 %
//   G1  a generic article of line LG / SG
//   IN  inactive
//   UN  priced by unit (UND base, CAJ of 12 units)
// Document type FT, a credit document that needs a credit application.
class InvoiceGridRules : public quorbit::test::SessionRoutinesTest {
protected:
    // Builds the state that the tests start from. The literal amounts here are the operands of
    // later expectations: cost 50, stock 10, list price 100 and 12 units per CAJ, so changing one
    // of them means reworking the figures in the tests.
    void SetUp() override
    {
        // Has to run first: the session, the context and the insert helper used below are not set
        // up by this class.
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CompanyTaxRate = 18;
        session.CostMethod = "P";
        session.DefaultWarehouse = "01";
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "OTRA"});
        // Which warehouse serves which location: 01 names none, so it serves them all.
        for (const auto& [warehouse, location, invoices] :
             {std::tuple{"01", "", "S"}, std::tuple{"NF", "001", "N"}, std::tuple{"OT", "002", "S"}}) {
            // An empty loc_codigo is what lets 01 pass at location 001, while OT is tied to 002
            // and gets refused there. NF belongs to 001, so only its "N" can be the reason for its
            // refusal.
            insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion", "alm_ind_facturable", "loc_codigo"},
                   {"01", warehouse, QString("ALMACEN ") + warehouse, invoices, location});
        }
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"UND", "UNIDAD"});
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"CAJ", "CAJA"});
        // PAQ is a known unit without a row in the conversion table below. That gap is what the
        // "unit without conversion" cases rely on, so don't add one.
        insert("unidades_medidas", {"unm_codigo", "unm_descripcion"}, {"PAQ", "PAQUETE"});
        // One CAJ is 12 UND: a quantity of 0.5 CAJ becomes 6 base units, and a cost of 50 per UND
        // becomes 600 per CAJ.
        insert("unidades_medidas_conversion", {"unm_codigo", "unm_codigo_base", "unm_cantidad"}, {"CAJ", "UND", 12});
        // The lower-case "s" in art_despacho_conduce is deliberate: a test expects it to count as
        // S.
        article("A1", {{"art_codigo_barra", "7501"},
                       {"art_referencia", "REF-A1"},
                       {"art_despacho_conduce", "s"},
                       {"art_comision", 3},
                       {"lin_codigo", "L1"},
                       {"sbl_codigo", "S1"}});
        article("G1", {{"art_ind_generico", "S"}, {"lin_codigo", "LG"}, {"sbl_codigo", "SG"}});
        article("IN", {{"art_estado", "I"}});
        article("UN", {{"art_ind_precio_unm", "S"}});
        // Gives A1 a third way to be typed, besides its own code and its bar code.
        insert("articulo_serie", {"cia_codigo", "tpi_codigo", "art_codigo", "ser_codigo"}, {"01", "T1", "A1", "SER-9"});
        // Only A1 has a stock row, and only in warehouse 01, which is why leaveArticle puts 01 in
        // the row.
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_costo_promedio", "ara_existencia"},
               {"01", "T1", "01", "A1", 50, 10});
        // 130 differs from the list price of 100 and from 12 times it, so a test can tell that the
        // price came from this row and not from a multiplication.
        insert("unidades_medidas_articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "unm_codigo", "art_precio"},
               {"01", "T1", "UN", "CAJ", 130});
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_afecta_cxc", "tdo_requiere_scr"},
               {"01", "FT", "FACTURA", "S", "S"});

        doc.tdo_codigo = "FT";
        // No article is listed under application 77 yet, so entering A1 shows the credit
        // application message until a test adds the listing.
        doc.creditApplicationNumber = "77";
        doc.fac_fecha = QDate(2026, 6, 15);
        doc.exchangeRate = 1;
        // Loaded after the session values and the tables are in place. Tests that need another
        // setting overwrite single fields of doc.settings afterwards.
        doc.settings = LoadInvoiceSettings(ctx());
        // One empty row, so that line() has a row 0 to refer to.
        doc.lines << SaleLine();
    }

    // Inserts an article from a set of defaults (active, price 100, unit UND, taxed, stock
    // controlled) changed by the pairs in more. The two lists run in parallel: the value at an
    // index belongs to the column at the same index.
    void article(const QString& code, const QList<std::pair<QString, QVariant>>& more)
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_estado", "art_precio",
                            "art_otro_precio", "unm_codigo", "art_ind_impuesto", "art_controla_existencia"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, "A", 100, 90, "UND", "S", "S"};
        for (const auto& [column, value] : more) {
            // A column that already has a default gets its value replaced, since an INSERT must
            // not name a column twice; another one is appended. For IN, art_estado is found at
            // index 4 and "A" becomes "I"; for A1, art_comision is not found (-1) and goes to the
            // end of both lists.
            const qsizetype at = columns.indexOf(column);
            if (at >= 0) {
                values[at] = value;
            } else {
                columns << column;
                values << value;
            }
        }
        insert("articulos", columns, values);
    }

    // Runs a rule; the text it refused with, or "" when it passed.
    QString refusalOf(const std::function<void()>& rule)
    {
        // Refusal is caught here too, as a kind of UserError, which is why tests can look at its
        // focus and rethrow it. Exceptions of other types pass through and fail the test instead
        // of being taken for a refusal.
        try {
            rule();
        } catch (const UserError& refusal) {
            return refusal.text();
        }
        return {};
    }

    // Returns a reference into doc.lines. Appending a row or assigning doc may invalidate it, so
    // call line() again afterwards rather than keeping the result. The row must exist already.
    SaleLine& line(int row = 0) { return doc.lines[row]; }

    // The article cell left with a code typed on a row.
    QString leaveArticle(int row, const QString& typed, const QString& handoff = QString(),
                         const ItemGridPolicy& policy = ItemGridPolicy())
    {
        // Adds empty rows until the wanted one exists, so a test may go straight to row 1 or 2.
        while (doc.lines.size() <= row)
            doc.lines << SaleLine();
        line(row).alm_codigo = "01";
        line(row).art_codigo = typed;
        // The handoff is the article the cell was entered with. Left empty, the code counts as
        // newly typed; equal to the typed code, it means that the user only passed through the
        // cell.
        return refusalOf([&] { CheckArticleLeave(ctx(), doc, row, handoff, hooks, policy); });
    }

    // Passed by reference to the rules, which both read it and write their results into its rows.
    SaleDocument doc;
    // Callbacks that a test fills in before the call: recalculate, to count recalculations, and
    // lookup, to stand for the search that an unknown code opens.
    ArticleEntryHooks hooks;
};

// The rule may change the cell as well as refuse. A warehouse that exists but is not allowed is
// emptied, while an unknown code stays as typed so that it can be corrected. Re-issue drops the
// invoicing and location conditions but still asks for an existing warehouse.
TEST_P(InvoiceGridRules, LeavingTheWarehouseCell)
{
    struct Case {
        const char* name;
        QString code;
        InvoiceMode mode;
        QString refusal;
        QString left;  // what the cell holds afterwards
    };
    const Case cases[] = {
        {"empty cell", "", InvoiceMode::Standard, "", ""},
        {"invoicing warehouse of the location", "01", InvoiceMode::Standard, "", "01"},
        {"warehouse that does not invoice", "NF", InvoiceMode::Standard,
         "Almace no valido para facturar. Por favor, verifique y trate nuevamente.", ""},
        {"warehouse of another location", "OT", InvoiceMode::Standard,
         "Este almacén no es válido para la localidad actual.", ""},
        {"unknown warehouse", "ZZ", InvoiceMode::Standard, "Almacén no encontrado: ZZ", "ZZ"},
        {"re-issue takes any known warehouse", "OT", InvoiceMode::Reissue, "", "OT"},
        {"re-issue still needs it to exist", "ZZ", InvoiceMode::Reissue, "Almacén no encontrado: ZZ", "ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and code are both written on each pass, because a refused case may have emptied the
        // cell.
        doc.mode = c.mode;
        line().alm_codigo = c.code;
        EXPECT_EQ(refusalOf([&] { CheckWarehouseLeave(*dm, doc, 0); }), c.refusal);
        EXPECT_EQ(line().alm_codigo, c.left);
    }
    // These refusals reach the caller as exceptions only; no message is shown on the side.
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// One function resolves the three kinds of code to the same article row. Surrounding blanks are
// ignored, and both an unknown code and an empty one give no row instead of an error.
TEST_P(InvoiceGridRules, ArticleCodesByCodeBarCodeAndSerial)
{
    const std::pair<QString, QString> cases[] = {
        {"A1", "A1"}, {" A1 ", "A1"}, {"7501", "A1"}, {"SER-9", "A1"}, {"NOPE", ""}, {"", ""}};
    for (const auto& [typed, article] : cases) {
        SCOPED_TRACE(typed.toStdString());
        const auto row = ResolveArticleCode(ctx(), typed);
        EXPECT_EQ(row ? row->text("art_codigo") : QString(), article);
    }
}

TEST_P(InvoiceGridRules, ArticleEntryFillsTheLine)
{
    int recalculations = 0;
    hooks.recalculate = [&] { ++recalculations; };
    // The rate divides the cost but leaves the list price alone: the stored cost of 50 becomes 50
    // / 2 = 25, while the price proposed below is still 100.
    doc.exchangeRate = 2;  // the invoice is in a currency worth 2 of the company's
    EXPECT_EQ(leaveArticle(0, "7501"), "");
    const SaleLine& l = line();
    EXPECT_EQ(l.art_codigo, "A1") << "the bar code gives way to the article code";
    EXPECT_EQ(l.art_descripcion, "ARTICULO A1");
    EXPECT_EQ(l.art_referencia, "REF-A1");
    EXPECT_EQ(l.unm_codigo, "UND");
    EXPECT_TRUE(l.deliveredLater) << "art_despacho_conduce 's' is S";
    EXPECT_DOUBLE_EQ(l.price, 100);
    // The first proposal is kept apart from the price, which the user may change later.
    EXPECT_DOUBLE_EQ(l.firstProposedPrice, 100);
    EXPECT_EQ(recalculations, 1);
    EXPECT_TRUE(l.taxable);
    EXPECT_TRUE(l.stockControlled);
    EXPECT_DOUBLE_EQ(l.commissionPercent, 3);
    EXPECT_EQ(l.lin_codigo, "L1");
    EXPECT_EQ(l.sbl_codigo, "S1");
    EXPECT_DOUBLE_EQ(l.stock, 10);
    EXPECT_DOUBLE_EQ(l.unitCost, 25) << "the warehouse cost in the invoice's currency";
    EXPECT_DOUBLE_EQ(l.baseUnitCost, 25);
    // The missing listing is a message and not a refusal: the call above returned "" and the row
    // was filled all the same.
    EXPECT_EQ(prompt.shown, QStringList{"Este articulo no existe en la solicitud de credito seleccionada!!!"});

    // Leaving the cell again with the article it was entered with keeps a typed price.
    prompt.clear();
    // 95 differs from the list price, so a fresh proposal would show. The recalculation count must
    // stay at 1 as well, because nothing in the row changed.
    line().price = 95;
    EXPECT_EQ(leaveArticle(0, "A1", "A1"), "");
    EXPECT_DOUBLE_EQ(line().price, 95);
    EXPECT_EQ(recalculations, 1);
    // ... but proposes one when the line has none.
    line().price = 0;
    // The handoff still equals the article; the price of 0 alone is enough to trigger a new
    // proposal and a second recalculation.
    EXPECT_EQ(leaveArticle(0, "A1", "A1"), "");
    EXPECT_DOUBLE_EQ(line().price, 100);
    EXPECT_EQ(recalculations, 2);

    // A listed article passes the credit application silently.
    prompt.clear();
    // The application number goes into the column clt_codigo, as the number 77, although the
    // document holds it as the text "77".
    insert("solicitud_credito_articulo", {"cia_codigo", "clt_codigo", "art_codigo"}, {"01", 77, "A1"});
    EXPECT_EQ(leaveArticle(0, "A1", "A1"), "");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(InvoiceGridRules, ArticleEntryDependsOnTheDocument)
{
    // An empty application number would be refused on a credit document, so this works only
    // together with creditDocument = false below.
    doc.creditApplicationNumber.clear();
    doc.receiptType = "44";
    doc.documentAffectsStock = false;
    doc.creditDocument = false;  // no credit application is asked for
    EXPECT_EQ(leaveArticle(0, "A1"), "");
    // A1 itself is both taxed and stock controlled, so the two false values come from the document
    // and not from the article.
    EXPECT_FALSE(line().taxable) << "the special regime bears no ITBIS";
    EXPECT_FALSE(line().stockControlled) << "the document moves no stock";
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A policy that taxes lines at the article's rate takes the rate into the line, none
// on the special regime; the standard policy leaves the line on the company's rate.
TEST_P(InvoiceGridRules, ArticleEntryTakesTheArticlesTaxRateByThePolicy)
{
    // 16 is chosen to differ from the company's 18, so the source of the rate can be recognised.
    db().execute("UPDATE articulos SET art_porciento_itbis = ? WHERE art_codigo = ?", {16, "A1"});
    ItemGridPolicy articleRate;
    articleRate.taxRate = LineTaxRate::Article;
    struct Case {
        const char* name;
        // Held by reference: the policies must outlive the table, so they are declared before it.
        const ItemGridPolicy& policy;
        const char* receiptType;
        double itbisPercent;
    };
    const ItemGridPolicy standard;
    const Case cases[] = {
        {"standard", standard, "01", 0},
        {"the article's rate", articleRate, "01", 16},
        {"the special regime", articleRate, "44", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.receiptType = c.receiptType;
        // A fresh row for each case. Otherwise the 16 of the second case would still be there in
        // the third, and the 0 expected for the special regime would depend on the previous pass.
        line() = SaleLine();
        EXPECT_EQ(leaveArticle(0, "A1", "", c.policy), "");
        EXPECT_DOUBLE_EQ(line().itbisPercent, c.itbisPercent);
    }
}

// Runs the same table twice: in standard mode, where each case is refused, and in re-issue mode,
// where none is. Besides the text, it checks where the cursor is sent and that the row is not
// partly filled by a refused entry.
TEST_P(InvoiceGridRules, ArticleEntryRefusals)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QString typed;
        QString refusal;
        QString field;  // the header box the refusal sends the cursor to
        QString left;   // the article cell afterwards
    };
    // The setUp lambdas change doc through the captured fixture, so they must run after doc has
    // been put back to its fresh state.
    const Case cases[] = {
        {"code on another row", [&] { doc.lines << SaleLine(); doc.lines[1].art_codigo = "A1"; }, "A1",
         "Este código ya fue digitado en esta transacción.", "", "A1"},
        {"no document type", [&] { doc.tdo_codigo.clear(); }, "A1", "Antes de especificar un tipo de documento.",
         "editTdo_codigo", "A1"},
        {"credit document without its credit application",
         [&] { doc.creditDocument = true; doc.creditApplicationNumber.clear(); }, "A1",
         "Antes debe especificar una SOLICITUD DE CREDITO!!!", "editnumero_solicitud_credito", "A1"},
        {"inactive article", [] {}, "IN", "STOP!!! Este artículo no puede ser usado debido a su STATUS.", "", ""},
        {"unknown code, lookup cancelled", [] {}, "NOPE", "Artículo no encontrado.!", "", "NOPE"},
    };
    // A copy taken before any case runs. Restoring it removes the extra row, the cleared document
    // type and the other changes a case makes.
    const SaleDocument fresh = doc;
    // Giving back the text unchanged is how a cancelled lookup looks to the rule, which then
    // refuses the code as not found.
    hooks.lookup = [](const QString& typed) { return typed; };  // the lookup cancelled
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = fresh;
        c.setUp();
        QString field;
        // Does the work of leaveArticle inline, because that helper returns only the text and the
        // focus would be lost.
        const QString refusal = refusalOf([&] {
            line().alm_codigo = "01";
            line().art_codigo = c.typed;
            try {
                CheckArticleLeave(ctx(), doc, 0, QString(), hooks);
            } catch (const Refusal& r) {
                // A header box, not a cell of the grid.
                if (!LineFieldOfFocus(r.focus()))
                    field = r.focus();
                // Rethrown so that refusalOf can still collect the text.
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(field, c.field);
        // The inactive article is the one case whose cell is emptied; the other codes stay for the
        // user to see.
        EXPECT_EQ(line().art_codigo, c.left);
        EXPECT_EQ(line().art_descripcion, "") << "nothing else happens to the row";
    }

    // The re-issue mode refuses none of them and shows nothing: a known article fills
    // the line, an unknown one is left as typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("re-issue: ") + c.name);
        doc = fresh;
        doc.mode = InvoiceMode::Reissue;
        c.setUp();
        prompt.clear();
        line().alm_codigo = "01";
        line().art_codigo = c.typed;
        EXPECT_EQ(refusalOf([&] { CheckArticleLeave(ctx(), doc, 0, QString(), hooks); }), "");
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(line().art_codigo, c.typed);
        // The description is the sign that the row was filled. Even the inactive IN gets one here;
        // NOPE has no article to take it from.
        EXPECT_EQ(line().art_descripcion.isEmpty(), c.typed == "NOPE");
    }
}

TEST_P(InvoiceGridRules, UnknownCodeOpensTheLookup)
{
    QStringList asked;
    // Records what the rule hands over and answers with a valid code, as if the user had picked an
    // article.
    hooks.lookup = [&](const QString& typed) {
        asked << typed;
        return QStringLiteral("A1");
    };
    EXPECT_EQ(leaveArticle(0, "ARROZ"), "");
    EXPECT_EQ(asked, QStringList{"ARROZ"});
    // The chosen code replaces the typed one and then fills the row like a code entered by hand.
    EXPECT_EQ(line().art_codigo, "A1");
    EXPECT_EQ(line().art_descripcion, "ARTICULO A1");
}

// A generic article takes its line and sub-line from the row above, but only from the third row
// on: row 1 keeps LG / SG and row 2 takes L9 / S9.
TEST_P(InvoiceGridRules, GenericArticleTakesTheLineOfTheRowAbove)
{
    doc.creditDocument = false;
    EXPECT_EQ(leaveArticle(0, "A1"), "");
    // A value that no article has, so that taking it over into row 1 would be noticed.
    line(0).lin_codigo = "R0";
    EXPECT_EQ(leaveArticle(1, "G1"), "");
    EXPECT_EQ(line(1).lin_codigo, "LG") << "rows 0 and 1 keep the generic article's own line";
    EXPECT_EQ(line(1).sbl_codigo, "SG");
    // The code has to change too: with G1 still in row 1, typing G1 in row 2 would be refused as
    // already entered.
    line(1).art_codigo = "X";  // the row above row 2 holds another line
    line(1).lin_codigo = "L9";
    line(1).sbl_codigo = "S9";
    EXPECT_EQ(leaveArticle(2, "G1"), "");
    EXPECT_EQ(line(2).lin_codigo, "L9");
    EXPECT_EQ(line(2).sbl_codigo, "S9");
}

// Piles up three conditions that standard mode refuses one by one: no document type, the same code
// on another row and an inactive article. Re-issue must fill the row in spite of them all.
TEST_P(InvoiceGridRules, ReissueFillsTheLineWithoutChecks)
{
    doc.mode = InvoiceMode::Reissue;
    doc.tdo_codigo.clear();
    doc.lines << SaleLine();
    doc.lines[1].art_codigo = "IN";
    EXPECT_EQ(leaveArticle(0, "IN"), "");
    EXPECT_EQ(line().art_descripcion, "ARTICULO IN");
    EXPECT_TRUE(prompt.shown.isEmpty()) << "nor the credit application message";
}

// Covers what leaving the unit cell does to the unit, the price and the cursor. An unknown unit
// stays as typed, whereas a known one without conversion is emptied and the refusal points to the
// quantity cell.
TEST_P(InvoiceGridRules, LeavingTheUnitCell)
{
    struct Case {
        const char* name;
        QString article;
        QString unit;
        QString refusal;
        // Empty when the rule passes, and also when a refusal names no cell of the row, as with
        // the unknown unit.
        std::optional<LineField> cursor;
        QString unitLeft;
        double price;
    };
    const Case cases[] = {
        {"no unit, article not priced by unit", "A1", "", "", {}, "", 100},
        {"no unit, article priced by unit", "UN", "", "Debe especificar una unidad de medida.", LineField::Unit, "",
         100},
        {"unknown unit", "A1", "XX", "Unidad no encontrada.!", {}, "XX", 100},
        {"unit without conversion", "A1", "PAQ", "Conversión no definida para esta unidad de medida.!",
         LineField::Quantity, "", 100},
        {"base unit", "A1", "UND", "", {}, "UND", 100},
        {"converted unit of an article priced by unit", "UN", "CAJ", "", {}, "CAJ", 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line() = SaleLine();
        line().art_codigo = c.article;
        line().unm_codigo = c.unit;
        // Starting from 100, only the last case may change the price: UN is priced by unit and has
        // 130 stored for CAJ.
        line().price = 100;
        std::optional<LineField> cursor;
        const QString refusal = refusalOf([&] {
            try {
                CheckUnitLeave(ctx(), doc, 0, QStringLiteral("UND"));
            } catch (const Refusal& r) {
                // Translates the focus back into a line field, so the comparison does not depend
                // on the text of the focus.
                cursor = LineFieldOfFocus(r.focus());
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(line().unm_codigo, c.unitLeft);
        EXPECT_DOUBLE_EQ(line().price, c.price);
    }
    // The re-issue mode takes any unit.
    doc.mode = InvoiceMode::Reissue;
    // The same article and unit that were refused as unknown in the table above.
    line().art_codigo = "A1";
    line().unm_codigo = "XX";
    EXPECT_EQ(refusalOf([&] { CheckUnitLeave(ctx(), doc, 0, "UND"); }), "");
}

// The steps build on each other: the article is entered once, and the unit and quantity are then
// changed on that same row. Their order matters until the row is replaced near the end.
TEST_P(InvoiceGridRules, LeavingTheQuantityCell)
{
    doc.creditDocument = false;
    // Set explicitly because the stock refusal further down depends on it.
    doc.settings.stockControlEnabled = true;
    EXPECT_EQ(leaveArticle(0, "A1"), "");
    // Stops the test here if the starting cost is wrong, since the figures below are all derived
    // from 50.
    ASSERT_DOUBLE_EQ(line().unitCost, 50);

    // A box of 12: the cost of one line unit is 12 base units', however often the
    // cell is left.
    line().unm_codigo = "CAJ";
    line().quantity = 0.5;
    // The second pass catches a cost that is multiplied again: 50 x 12 = 600 must stay 600 and not
    // become 600 x 12 = 7200. The base quantity likewise stays 0.5 x 12 = 6.
    for (int leave = 0; leave < 2; ++leave) {
        EXPECT_EQ(CheckQuantityCellLeave(ctx(), doc, 0, nullptr), std::nullopt);
        EXPECT_DOUBLE_EQ(line().unitCost, 600);
        EXPECT_DOUBLE_EQ(line().baseQuantity, 6);
    }

    // A unit without conversion: shown, emptied, the cursor to the unit.
    line().unm_codigo = "PAQ";
    // This problem is not thrown: the rule shows a message and returns the cell to go to. A result
    // of nullopt means that the cursor goes on as usual.
    EXPECT_EQ(CheckQuantityCellLeave(ctx(), doc, 0, nullptr), LineField::Unit);
    EXPECT_EQ(line().unm_codigo, "");
    EXPECT_TRUE(prompt.contains("No ha definido las conversiones de unidades de medidas.!"));

    // More than the 10 in stock.
    line().quantity = 11;
    // The unit was emptied by the step before, so 11 is compared with the stock of 10 without a
    // conversion. The refusal also sets the quantity back to 0.
    EXPECT_EQ(refusalOf([&] { CheckQuantityCellLeave(ctx(), doc, 0, nullptr); }),
              "Esta cantidad es mayor que la existencia.!");
    EXPECT_DOUBLE_EQ(line().quantity, 0);

    // No quantity, no article: nothing happens.
    line() = SaleLine();
    EXPECT_EQ(CheckQuantityCellLeave(ctx(), doc, 0, nullptr), std::nullopt);
    line().quantity = 3;
    // With no article there is nothing to check the 3 against, so the row is not refused and no
    // warehouse is filled in.
    EXPECT_EQ(CheckQuantityCellLeave(ctx(), doc, 0, nullptr), std::nullopt);
    EXPECT_EQ(line().alm_codigo, "") << "a line without article is left alone";
}

// A quantity of 0 or less on a line with an article is refused at its own cell, the
// cursor staying there; a row without an article and the re-issue mode go on.
TEST_P(InvoiceGridRules, AQuantityOfZeroOrLessIsRefusedAtItsCell)
{
    struct Case {
        const char* name;
        const char* article;
        double quantity;
        InvoiceMode mode;
        QString refusal;
    };
    const Case cases[] = {
        {"below 0", "A1", -5, InvoiceMode::Standard, "Debe especificar una cantidad.!"},
        {"0", "A1", 0, InvoiceMode::Standard, "Debe especificar una cantidad.!"},
        {"-0", "A1", -0.0, InvoiceMode::Standard, "Debe especificar una cantidad.!"},
        {"above 0", "A1", 2, InvoiceMode::Standard, ""},
        {"no article", "", -5, InvoiceMode::Standard, ""},
        {"re-issue", "A1", -5, InvoiceMode::Reissue, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.mode = c.mode;
        // A new row for each case, so that a quantity or cost changed by the previous call has no
        // influence.
        line() = SaleLine();
        line().alm_codigo = "01";
        line().art_codigo = c.article;
        line().quantity = c.quantity;
        std::optional<LineField> cursor;
        const QString refusal = refusalOf([&] {
            try {
                CheckQuantityCellLeave(ctx(), doc, 0, nullptr);
            } catch (const Refusal& r) {
                cursor = LineFieldOfFocus(r.focus());
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        // Whenever the quantity is refused, the focus must be the quantity cell; when it passes,
        // no focus may have been recorded.
        EXPECT_EQ(cursor, c.refusal.isEmpty() ? std::nullopt : std::optional(LineField::Quantity));
    }
}

// What a save asks of each row that holds anything: the row-completion rule with an
// article that exists, no discount below 0, and the grid's leave stops; each refusal
// names the cell to correct.
TEST_P(InvoiceGridRules, ASaveTakesOnlyWholeRows)
{
    // Carries both prices, so it passes with and without the interest columns. Each case then
    // spoils one aspect of a copy, which ties the refusal to that change.
    SaleLine whole;
    whole.alm_codigo = "01";
    whole.art_codigo = "A1";
    whole.quantity = 2;
    whole.price = 100;
    whole.priceWithoutInterest = 90;
    struct Case {
        const char* name;
        std::function<void(SaleLine&)> change;
        bool interestColumns;
        QString refusal;
        std::optional<LineField> cursor;
    };
    // Where several things are missing, the order of the checks shows: the article that does not
    // exist also has quantity and price 0, yet the article is what gets reported. With interest
    // columns the price without interest is required and the other may still be 0; without them it
    // is the other way round.
    const Case cases[] = {
        {"whole", [](SaleLine&) {}, false, "", std::nullopt},
        {"no warehouse", [](SaleLine& l) { l.alm_codigo.clear(); }, false, "Debe especificar un almacen.!",
         LineField::Warehouse},
        {"only a quantity", [](SaleLine& l) { l.art_codigo.clear(); }, false, "Debe especificar un artículo.!",
         LineField::Article},
        {"an article that does not exist", [](SaleLine& l) { l.art_codigo = "ZZZ"; l.quantity = l.price = 0; },
         false, "Artículo no encontrado.!", LineField::Article},
        {"a quantity below 0", [](SaleLine& l) { l.quantity = -5; }, false, "Debe especificar una cantidad.!",
         LineField::Quantity},
        {"a price below 0", [](SaleLine& l) { l.price = -3; }, false, "Debe especificar un precio.!",
         LineField::Price},
        {"a discount below 0", [](SaleLine& l) { l.discountPercent = -5; }, false,
         "Descuento no válido para esta localidad.!", LineField::Discount},
        {"no price without interest", [](SaleLine& l) { l.priceWithoutInterest = 0; }, true,
         "Debe especificar un precio.!", LineField::PriceWithoutInterest},
        // The price with interest follows from the price typed without it: a row whose
        // price cell was not left yet is whole.
        {"the price with interest not computed yet", [](SaleLine& l) { l.price = 0; }, true, "", std::nullopt},
        {"a price without interest where the grid has none", [](SaleLine& l) { l.priceWithoutInterest = 0; },
         false, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGridPolicy policy;
        policy.interestColumns = c.interestColumns;
        // Row 0 is the one under test; the empty row after it resembles a grid waiting for the
        // next entry.
        doc.lines = {whole, SaleLine()};
        c.change(doc.lines[0]);
        std::optional<LineField> cursor;
        const QString refusal = refusalOf([&] {
            try {
                CheckLineWhole(ctx(), doc, 0, policy);
            } catch (const Refusal& r) {
                cursor = LineFieldOfFocus(r.focus());
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(cursor, c.cursor);
    }
}

// Given a row and a column, the step returns the cell to go to, nothing, or a refusal if the row
// is incomplete. In the standard layout used here 0 is the warehouse, 1 the article, 4 the serial,
// 5 the unit, 6 the quantity, 7 the price and 8 the discount.
TEST_P(InvoiceGridRules, NextCellStep)
{
    SaleLine complete;
    complete.alm_codigo = "01";
    complete.art_codigo = "A1";
    complete.quantity = 1;
    complete.price = 10;
    struct Case {
        const char* name;
        int row, column;
        std::function<void(SaleLine&)> change;
        std::optional<NextCell> next;
        QString refusal;
        std::optional<LineField> cursor;
    };
    const auto same = [](SaleLine&) {};
    // The article jumps straight to the quantity, from column 1 to 6. From the discount of row 0
    // the step goes to the article of row 1, but from row 1, the last, it asks for a new row and
    // starts at its warehouse. The incomplete rows are tested from the discount, where the row
    // would be finished.
    const Case cases[] = {
        {"warehouse to article", 0, 0, same, NextCell{0, 1, false}, "", {}},
        {"article to quantity", 0, 1, same, NextCell{0, 6, false}, "", {}},
        {"serial to unit", 0, 4, same, NextCell{0, 5, false}, "", {}},
        {"unit to quantity", 0, 5, same, NextCell{0, 6, false}, "", {}},
        {"quantity to price", 0, 6, same, NextCell{0, 7, false}, "", {}},
        {"price to discount", 0, 7, same, NextCell{0, 8, false}, "", {}},
        {"discount of a middle row to the next article", 0, 8, same, NextCell{1, 1, false}, "", {}},
        {"discount of the last row appends a row", 1, 8, same, NextCell{2, 0, true}, "", {}},
        {"nothing after the discount", 1, 9, same, std::nullopt, "", {}},
        {"no warehouse", 1, 8, [](SaleLine& l) { l.alm_codigo.clear(); }, std::nullopt,
         "Debe especificar un almacen.!", LineField::Warehouse},
        {"no article", 1, 8, [](SaleLine& l) { l.art_codigo.clear(); }, std::nullopt,
         "Debe especificar un artículo.!", LineField::Article},
        {"no quantity", 1, 8, [](SaleLine& l) { l.quantity = 0; }, std::nullopt,
         "Debe especificar una cantidad.!", LineField::Quantity},
        {"no price", 1, 8, [](SaleLine& l) { l.price = -1; }, std::nullopt, "Debe especificar un precio.!",
         LineField::Price},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows, so that row 0 has a successor and row 1 is the last. The list is rebuilt
        // because a case changes its row.
        doc.lines = {complete, complete};
        c.change(doc.lines[c.row]);
        std::optional<NextCell> next;
        std::optional<LineField> cursor;
        const QString refusal = refusalOf([&] {
            try {
                next = NextCellStep(doc, StandardItemGridLayout(), c.row, c.column);
            } catch (const Refusal& r) {
                cursor = LineFieldOfFocus(r.focus());
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(cursor, c.cursor);
        // Must be an ASSERT: the checks below dereference both values, and c.next may be empty.
        ASSERT_EQ(next.has_value(), c.next.has_value());
        if (next) {
            EXPECT_EQ(next->row, c.next->row);
            EXPECT_EQ(next->column, c.next->column);
            EXPECT_EQ(next->appendRow, c.next->appendRow);
        }
    }
}

// Leaving is allowed from the empty last row, or from a filled row whose article cell still holds
// the article it was entered with. Even then a zero price or quantity in the document holds the
// cursor back, and so does a last row that is filled, because no empty row follows it.
TEST_P(InvoiceGridRules, LeavingTheGrid)
{
    SaleLine filled;
    filled.art_codigo = "A1";
    filled.quantity = 1;
    filled.price = 10;
    const QString pressEnter = "STOP!!! Presione ENTER para continuar.";
    struct Case {
        const char* name;
        QList<SaleLine> lines;
        int row;
        // Equal to the row's article when the cell was confirmed; empty stands for any other
        // position in the row.
        QString handoff;
        InvoiceMode mode;
        QString refusal;
    };
    SaleLine noPrice = filled;
    noPrice.price = 0;
    SaleLine noQuantity = filled;
    noQuantity.quantity = 0;
    const Case cases[] = {
        {"from the empty last row", {filled, SaleLine()}, 1, "", InvoiceMode::Standard, ""},
        {"from a filled row's quantity", {filled, SaleLine()}, 0, "", InvoiceMode::Standard, pressEnter},
        {"from a filled row's article cell, confirmed", {filled, SaleLine()}, 0, "A1", InvoiceMode::Standard, ""},
        {"without price", {noPrice, SaleLine()}, 0, "A1", InvoiceMode::Standard,
         "STOP!!! Hay productos productos con precio cero (0) en esta factura."},
        {"without quantity", {noQuantity, SaleLine()}, 0, "A1", InvoiceMode::Standard,
         "STOP!!! Hay productos productos con cantidad cero (0) en esta factura."},
        {"last line never confirmed", {filled}, 0, "A1", InvoiceMode::Standard, pressEnter},
        {"re-issue lets the cursor go", {noPrice}, 0, "", InvoiceMode::Reissue, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.mode = c.mode;
        doc.lines = c.lines;
        // The rule returns its text instead of throwing, and nullopt means that the cursor may go;
        // value_or turns that into the "" used in the table.
        EXPECT_EQ(GridExitRefusal(doc, c.row, c.handoff).value_or(QString()), c.refusal);
    }
}

// Follows the price cell key by key. The answer has three forms: true lets the key through, false
// swallows it, and a refusal is thrown when the authorisation is not given.
TEST_P(InvoiceGridRules, TypingAPrice)
{
    doc.lines[0].art_codigo = "A1";
    int asked = 0;
    // Empty stands for a cancelled authorisation. The lambda below captures it by reference, so
    // assigning a row later changes what the next request returns.
    std::optional<Row> supervisor;
    const SupervisorAuthorisation authorise = [&] {
        ++asked;
        return supervisor;
    };
    SalePriceCheck check;
    // Tells the check which cell is being edited, row 0 and column 7 (the price), and the text it
    // held on entry.
    check.enterCell(0, 7, "250.00");
    // The first character asks; a cancelled authorisation discards it and the next
    // character asks again.
    EXPECT_EQ(refusalOf([&] { PriceKeyAllowed(ctx(), doc, 0, 7, "250.00", check, authorise); }),
              "Usted no puede modificar este precio.");
    EXPECT_EQ(asked, 1);
    // A supervisor with the right lets the edit go on without asking again.
    Row row;
    row.insert("usr_modifica_precio", "S");
    supervisor = row;
    EXPECT_TRUE(PriceKeyAllowed(ctx(), doc, 0, 7, "250.00", check, authorise));
    // The approval is remembered in check: the second key passes and the count stays at 2, one
    // request for the cancelled attempt and one for the approved.
    EXPECT_TRUE(PriceKeyAllowed(ctx(), doc, 0, 7, "3", check, authorise));
    EXPECT_EQ(asked, 2);

    // A user with the right is never asked; an article whose price is fixed takes nothing.
    doc.settings.userMayChangePrices = true;
    // A new check forgets the supervisor's approval, so the next key passes on the user's own
    // right alone.
    check = SalePriceCheck();
    EXPECT_TRUE(PriceKeyAllowed(ctx(), doc, 0, 7, "250.00", check, authorise));
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"N", "A1"});
    EXPECT_FALSE(PriceKeyAllowed(ctx(), doc, 0, 7, "250.00", check, authorise));
    // Repeated to show that a blocked key does not open the way for the next one. The article's
    // fixed price outweighs the user's right, and no supervisor is asked.
    EXPECT_FALSE(PriceKeyAllowed(ctx(), doc, 0, 7, "250.00", check, authorise));
    EXPECT_EQ(asked, 2);
}

// Works back from the cost of a line unit to that of a base unit: 600 x 0.5 / 6 = 50. With a base
// quantity of 0 there is nothing to divide by, and the unit cost is given back as it is. A cost of
// 0 stays 0.
TEST_P(InvoiceGridRules, BaseUnitCostOfALineShownInItsCells)
{
    struct Case {
        double unitCost, quantity, baseQuantity, base;
    };
    const Case cases[] = {{600, 0.5, 6, 50}, {50, 0, 0, 50}, {50, 2, 2, 50}, {0, 3, 36, 0}};
    for (const Case& c : cases) {
        SaleLine l;
        l.unitCost = c.unitCost;
        l.quantity = c.quantity;
        l.baseQuantity = c.baseQuantity;
        EXPECT_DOUBLE_EQ(BaseUnitCostOf(l), c.base);
    }
}

// A refusal's focus names a line field and the screen finds its column
// again; a header box is no column.
TEST(ItemGridLayout, EachCursorFieldHasItsOwnFocus)
{
    // Collects the focus texts so that they can be compared with one another after the loop.
    QStringList fields;
    for (LineField c : {LineField::Warehouse, LineField::Article, LineField::Unit, LineField::Quantity,
                         LineField::Price, LineField::Discount}) {
        fields << LineFieldFocus(c);
        EXPECT_EQ(LineFieldOfFocus(LineFieldFocus(c)), c) << fields.last().toStdString();
    }
    // removeDuplicates returns how many entries it removed, so 0 proves that no two fields share a
    // focus text. A shared one would send the cursor to the wrong cell.
    EXPECT_EQ(fields.removeDuplicates(), 0);
    // The article refusal test depends on this empty result to tell a header box from a cell of
    // the grid.
    EXPECT_FALSE(LineFieldOfFocus("editTdo_codigo"));
    EXPECT_FALSE(LineFieldOfFocus(""));
}

// A TEST_P body runs only once its fixture is instantiated, which happens here. The layout test
// above is a plain TEST and needs neither this nor the seeded tables.
QUORBIT_ON_ALL_ENGINES(InvoiceGridRules);

}  // namespace
