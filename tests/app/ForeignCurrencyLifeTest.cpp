#include "invoicing/InvoiceEcfIssueFixture.h"
#include "app/SampleReturnIssue.h"

#include "ecf/ReturnEcfIssue.h"
#include "posting/InvoicePosting.h"
#include "posting/PreInvoicePosting.h"
#include "preinvoices/PreInvoiceSave.h"
#include "posting/SalesReturnPosting.h"
#include "returns/CreditNote.h"
#include "returns/ReturnHeaderRules.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnSave.h"
#include "sales/PaymentMethods.h"
#include "sales/ReferenceDocuments.h"
#include "support/EcfTestSupport.h"

#include <QDir>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// What follows the invoice in a case: nothing, a return of one unit (on credit or in
// cash, by the return type's flags), or a credit note for the whole invoice.
enum class Then { Nothing, ReturnOfOneUnit, CreditNote };

// A payment as the payment dialog's exits fill it.
struct Payment {
    const char* method;
    const char* amount;
    const char* currency;
};

// The life of a dollar sale on the sample database, through the program's own
// routines: the invoice saved as the invoice screen saves it, posted as its print
// posts it and its e-CF issued (queued: the sample does not send); then a return
// saved as the returns window saves it, posted as its print posts it and its type-34
// e-CF issued at the tax authority's double. The dollar is at 60.50 pesos from
// 1 December 2026.
class ForeignCurrencyLife : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        sendOnline = "N";
        s.DefaultWarehouse = "01";  // the location's, as the login reads it
        dgii().setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        db().execute("INSERT INTO monedas_conversion (fecha, mon_codigo, mon_codigo_base, mon_tasa) VALUES (?, ?, ?, ?)",
                     {QDate(2026, 12, 1), "USD", "DOP", 60.5});
        // The cash invoice takes its payment rows from the payment dialog and counts them
        // in the drawer.
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ind_cuadre_caja = ? WHERE "
                     "cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "S", "01", "FC"});
        // The credit note writes its own journal, on the returns account.
        db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ?, cat_codigo = ? WHERE cia_codigo = ? AND "
                     "tdo_codigo = ?",
                     {"E", "4102", "01", "NC"});
        // A cash return type beside the sample's credit one: it gives the money back
        // out of the drawer.
        db().execute("INSERT INTO tipos_documentos (cia_codigo, tdo_codigo, tdo_descripcion, tdo_tipo, tdo_estado, "
                     "tdo_debito_credito, tdo_afecta_cxc, tdo_afecta_existencia, tdo_ind_ncf, ncf_codigo, "
                     "tdo_secuencia_auto, tdo_ind_cuadre_caja, tdo_ediario_banco, cat_codigo, tdo_entrada_salida) "
                     "SELECT cia_codigo, ?, ?, tdo_tipo, tdo_estado, tdo_debito_credito, ?, tdo_afecta_existencia, "
                     "tdo_ind_ncf, ncf_codigo, tdo_secuencia_auto, tdo_ind_cuadre_caja, tdo_ediario_banco, cat_codigo, "
                     "tdo_entrada_salida FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"DVC", "DEVOLUCION AL CONTADO", "N", "01", "DV"});
        db().execute("INSERT INTO secuencia_documentos_loc (cia_codigo, loc_codigo, tdo_codigo, tdo_secuencia, "
                     "sdl_estado) VALUES (?, ?, ?, ?, ?)",
                     {"01", "01", "DVC", 0, "A"});
    }

    // 3 x 0004 at 10.00 dollars with 18 % ITBIS, at a unit cost in dollars.
    SaleDocument dollarInvoice(bool credit, double unitCost)
    {
        SaleDocument doc = credit ? SampleFiscalCreditInvoice()
                                  : SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.settings.locationIssuesNcf = true;
        doc.mon_codigo = "USD";
        doc.exchangeRate = 60.5;
        doc.rateOperator = "*";
        SaleLine line = SampleLine("0004", 3, 10);
        line.unitCost = unitCost;
        line.taxable = true;
        ComputeLineAmounts(doc, line);
        doc.lines = {line};
        return doc;
    }

    qint64 sellAndIssue(bool credit, const QList<Payment>& paid, double unitCost = 5)
    {
        SaleDocument doc = dollarInvoice(credit, unitCost);
        std::optional<PaymentBreakdown> payments;
        if (!credit) {
            payments = PaymentBreakdown{};
            for (const Payment& p : paid) {
                PaymentItem item;
                item.fpa_codigo = p.method;
                LeavePaymentMethod(dm, item);
                item.mon_codigo = p.currency;
                LeavePaymentCurrency(dm, item, doc.fac_fecha);
                item.amount = M(p.amount);
                payments->items << item;
            }
        }
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, EntryTotals(doc), payments, notices).number;
        {
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();
        }
        EXPECT_TRUE(issue(doc.tdo_codigo, number));
        return number;
    }

    // The return (or credit note) of the invoice as its window holds it once the
    // invoice was called up: one unit of the invoice's line, or the credit note's line.
    qint64 returnAndIssue(Then then, const QString& invoiceType, qint64 invoiceNumber)
    {
        SampleReturn given;
        given.creditNote = then == Then::CreditNote;
        given.type = given.creditNote ? "NC" : invoiceType == "FT" ? "DV" : "DVC";
        given.reason = given.creditNote ? "DESCUENTO" : "DEVUELVE UNA UNIDAD";
        if (!given.creditNote)
            given.lines = [](ReturnDocument& doc, const ReferenceInvoice& invoice, const PickerPriceSettings& prices) {
                ReturnLine line = ReturnLineFromInvoiceLine(invoice.lines.first(), prices);
                line.quantity = 1;
                doc.lines = {line};
            };
        return SaveAndIssueSampleReturn(dm, db(), prompt, given, invoiceType, invoiceNumber, returnAttempt);
    }

    // The rows of a query, each as its columns' texts joined by spaces: codes as they
    // are, rates with two decimals, amounts with two decimals and thousands.
    QStringList rows(const QString& sql, const QVariantList& params, const QStringList& columns)
    {
        QStringList out;
        for (const Row& r : db().rows(sql, params)) {
            QStringList cells;
            for (const QString& c : columns) {
                if (c == "mon_tasa")
                    cells << QString::number(r.number(c), 'f', 2);
                else if (c.endsWith("_codigo"))
                    cells << r.text(c).trimmed();
                else
                    cells << r.money(c).toText(2);
            }
            out << cells.join(' ');
        }
        return out;
    }

    // The entry of a document: "account debit credit" in item order; every line is
    // in pesos and the entry balances.
    QStringList journal(const QString& type, qint64 number)
    {
        Money debits, credits;
        for (const Row& r : db().rows("SELECT tdc_debito, tdc_credito FROM facturas_detalle_contable WHERE "
                                      "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                                      {"01", "01", type, number})) {
            debits += r.money("tdc_debito");
            credits += r.money("tdc_credito");
        }
        EXPECT_EQ(debits, credits) << type.toStdString();
        return rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM facturas_detalle_contable WHERE cia_codigo = ? "
                    "AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item",
                    {"01", "01", type, number}, {"cat_codigo", "tdc_debito", "tdc_credito"});
    }

    // The cost of the stock movement of a document, in pesos; empty without one.
    QStringList stockCost(const QString& type, qint64 number)
    {
        return rows("SELECT tri_costo_neto FROM transacciones_inv WHERE cia_codigo = ? AND loc_codigo = ? AND "
                    "tdo_codigo = ? AND tri_codigo = ?",
                    {"01", "01", type, number}, {"tri_costo_neto"});
    }

    // "method amount currency rate" of the drawer movements of a document.
    QStringList drawer(const QString& type, qint64 number)
    {
        return rows("SELECT fpa_codigo, trs_monto, mon_codigo, mon_tasa FROM cuadre_caja_detalle WHERE cia_codigo = ? "
                    "AND loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ? ORDER BY ccd_item",
                    {"01", "01", type, number}, {"fpa_codigo", "trs_monto", "mon_codigo", "mon_tasa"});
    }

    // "original balance currency rate" of the receivable rows of a document.
    QStringList receivables(const QString& type, qint64 number)
    {
        return rows("SELECT cxc_monto_original, cxc_balance, mon_codigo, mon_tasa FROM transacciones_cxc WHERE "
                    "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item",
                    {"01", "01", type, number}, {"cxc_monto_original", "cxc_balance", "mon_codigo", "mon_tasa"});
    }

    Money balance(const QString& customer)
    {
        return db().row("SELECT clt_balance FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", customer})
            ->money("clt_balance");
    }

    // The issued e-CF declares pesos, with the dollars in OtraMoneda at 60.50: it
    // passes its schema, its totals in pesos are those given, each total and item in
    // dollars times the rate is its amount in pesos (to the cent the conversion of
    // each line may leave), and its state record keeps the total in pesos.
    void expectEcf(const QString& path, model::DgiiSchema schema, const QString& type, qint64 number,
                   const QStringList& pesoTotals, const char* dollarTotal)
    {
        const QByteArray xml = readFile(path);
        ASSERT_FALSE(xml.isEmpty()) << path.toStdString();
        EXPECT_EQ(model::schemaErrors(xml, schema, false), QStringList());
        const EcfTexts ecf = ReadEcfTexts(xml);
        EXPECT_EQ(ecf.header.value("OtraMoneda/TipoMoneda"), "USD");
        EXPECT_EQ(ecf.header.value("OtraMoneda/TipoCambio"), "60.50");
        EXPECT_EQ(ecf.header.value("OtraMoneda/MontoTotalOtraMoneda"), dollarTotal);
        const QStringList tags{"MontoGravadoTotal", "TotalITBIS", "MontoTotal"};
        QStringList totals;
        for (const QString& tag : tags)
            totals << ecf.header.value("Totales/" + tag);
        EXPECT_EQ(totals, pesoTotals);
        const Money tolerance = M("0.01").times(double(qMax<qsizetype>(1, ecf.items.size())),
                                                Rounding::RoundTo2Decimals());
        const QList<std::pair<const char*, const char*>> pairs{
            {"MontoGravadoTotal", "MontoGravadoTotalOtraMoneda"}, {"MontoGravadoI1", "MontoGravado1OtraMoneda"},
            {"TotalITBIS", "TotalITBISOtraMoneda"},               {"TotalITBIS1", "TotalITBIS1OtraMoneda"},
            {"MontoTotal", "MontoTotalOtraMoneda"}};
        for (const auto& [peso, dollar] : pairs) {
            const Money pesos = ecf.amount(QString("Totales/") + peso);
            const Money dollars = ecf.amount(QString("OtraMoneda/") + dollar);
            EXPECT_FALSE(dollars.isZero()) << dollar;
            EXPECT_LE((dollars.times(60.5, Rounding::RoundTo2Decimals()) - pesos).abs(), tolerance) << peso;
        }
        ASSERT_FALSE(ecf.items.isEmpty());
        for (const auto& item : ecf.items) {
            const Money pesos = M(qPrintable(item.value("MontoItem")));
            const Money dollars = M(qPrintable(item.value("OtraMonedaDetalle/MontoItemOtraMoneda")));
            EXPECT_LE((dollars.times(60.5, Rounding::RoundTo2Decimals()) - pesos).abs(), M("0.01"));
        }
        const std::optional<Row> state = OpenEcfEstado(dm, type, number);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->money("monto_total"), M(qPrintable(pesoTotals.last())));
    }

    ReturnEcfAttempt returnAttempt;
};
// A dollar invoice of 3 x 0004 at 10.00 with 18 % ITBIS and a cost of 5.00 a unit:
// 30.00 + 5.40 = 35.40 dollars, at 60.50 pesos 1,815.00 + 326.70 = 2,141.70, the cost
// 15.00 dollars = 907.50 pesos. It stays in dollars (its receivable, its payments in
// their own currencies); its journal, stock cost, the customer's balance and its
// e-CF's totals are in pesos. One unit given back is 10.00 + 1.80 = 11.80 dollars,
// 605.00 + 108.90 = 713.90 pesos, its cost 5.00 dollars = 302.50 pesos; a credit note
// for the whole invoice is 35.40 dollars, 2,141.70 pesos.
TEST_P(ForeignCurrencyLife, ADollarSaleStaysInDollarsAndIsBookedInPesos)
{
    // The sale's lines after the settling line (the receivable, or the cash or card
    // received): the cost, the sale and its ITBIS, the stock.
    const QStringList creditSale{"5102 907.50 0.00", "4101 0.00 1,815.00", "2101 0.00 326.70", "1301 0.00 907.50"};
    const QStringList cashSale{"5101 907.50 0.00", "4101 0.00 1,815.00", "2101 0.00 326.70", "1301 0.00 907.50"};
    // One unit back: the customer's (or the drawer's) 713.90 credited, the cost
    // credited, the ITBIS, the returns account and the stock debited.
    const QStringList unitBack{"2101 108.90 0.00", "4102 605.00 0.00", "1301 302.50 0.00"};
    struct Case {
        const char* name;
        bool credit;
        QList<Payment> paid;
        QStringList journal;
        QStringList payments;  // "method amount currency rate" of facturas_formas_pago
        QStringList drawer;    // the invoice's drawer movements
        Then then;
        QStringList returnJournal = {};
        QStringList returnDrawer = {};
        QStringList invoiceReceivableAfter = {};  // the invoice's receivable after the return
        QStringList returnReceivable = {};        // the return's own row, what it applied
        const char* returnedPesos = "0";          // the customer's balance falls by it
        QStringList returnEcf = {};               // MontoGravadoTotal, TotalITBIS, MontoTotal
        const char* returnedDollars = "";
    };
    const QList<Case> cases = {
        {"on credit, one unit returned on credit", true, {}, QStringList{"1201 2,141.70 0.00"} + creditSale, {}, {},
         Then::ReturnOfOneUnit, QStringList{"1201 0.00 713.90", "5102 0.00 302.50"} + unitBack, {},
         // 35.40 - 11.80 = 23.60 dollars still owed.
         {"35.40 23.60 USD 60.50"}, {"11.80 0.00 USD 60.50"}, "713.90", {"605.00", "108.90", "713.90"}, "11.80"},
        {"on credit, a credit note for the whole invoice", true, {}, QStringList{"1201 2,141.70 0.00"} + creditSale,
         {}, {}, Then::CreditNote,
         // No goods come back: the cost lines are written empty.
         {"1201 0.00 2,141.70", "5102 0.00 0.00", "2101 326.70 0.00", "4102 1,815.00 0.00", "1301 0.00 0.00"}, {},
         {"35.40 0.00 USD 60.50"}, {"35.40 0.00 USD 60.50"}, "2141.70", {"1815.00", "326.70", "2141.70"}, "35.40"},
        // The dollars go into the drawer as dollars; the refund comes out of it in pesos.
        {"cash in dollars, one unit returned in cash", false, {{"EF", "35.40", "USD"}},
         QStringList{"1101 2,141.70 0.00"} + cashSale, {"EF 35.40 USD 60.50"}, {"EF 35.40 USD 60.50"},
         Then::ReturnOfOneUnit, QStringList{"1101 0.00 713.90", "5101 0.00 302.50"} + unitBack,
         {"EF 713.90 DOP 1.00"}, {}, {}, "0", {"605.00", "108.90", "713.90"}, "11.80"},
        // 1,000.00 pesos and 18.87 dollars (1,141.635, 1,141.64 pesos): 0.06 short of
        // 2,141.70, which the cash line takes.
        {"cash partly in pesos", false, {{"EF", "1000.00", "DOP"}, {"EF", "18.87", "USD"}},
         QStringList{"1101 2,141.70 0.00"} + cashSale, {"EF 1,000.00 DOP 1.00", "EF 18.87 USD 60.50"},
         {"EF 1,000.00 DOP 1.00", "EF 18.87 USD 60.50"}, Then::Nothing},
        // The sample's card takes no charge: the whole sale is the card's.
        {"by card in dollars", false, {{"TC", "35.40", "USD"}}, QStringList{"1102 2,141.70 0.00"} + cashSale,
         {"TC 35.40 USD 60.50"}, {"TC 35.40 USD 60.50"}, Then::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString type = c.credit ? "FT" : "FC";
        const QString customer = c.credit ? "4" : "3";
        const Money before = balance(customer);
        const qint64 number = sellAndIssue(c.credit, c.paid);

        const std::optional<Row> h = db().row("SELECT mon_codigo, mon_tasa, fac_neto FROM facturas WHERE cia_codigo = ? "
                                              "AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                                              {"01", "01", type, number});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->text("mon_codigo").trimmed(), "USD");
        EXPECT_DOUBLE_EQ(h->number("mon_tasa"), 60.5);
        EXPECT_EQ(h->money("fac_neto"), M("35.40"));
        EXPECT_EQ(rows("SELECT art_codigo, dfa_impuesto, dfa_neto FROM facturas_detalle "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                       {"01", "01", type, number}, {"art_codigo", "dfa_impuesto", "dfa_neto"}),
                  QStringList{"0004 5.40 35.40"});
        EXPECT_EQ(journal(type, number), c.journal);
        EXPECT_EQ(stockCost(type, number), QStringList{"907.50"});
        if (!c.credit) {
            EXPECT_EQ(rows("SELECT fpa_codigo, fpa_monto, mon_codigo, mon_tasa FROM facturas_formas_pago WHERE "
                           "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? ORDER BY fpa_item",
                           {"01", "01", type, number}, {"fpa_codigo", "fpa_monto", "mon_codigo", "mon_tasa"}),
                      c.payments);
        }
        EXPECT_EQ(drawer(type, number), c.drawer);
        EXPECT_EQ(receivables(type, number), c.credit ? QStringList{"35.40 35.40 USD 60.50"} : QStringList());
        EXPECT_EQ(balance(customer), before + (c.credit ? M("2141.70") : Money()));
        // A credit fiscal invoice is kept whole; a consumer one under 250,000 pesos is
        // summarised, its whole e-CF kept in the second folder.
        expectEcf(QDir(c.credit ? folder : folder250).filePath(v.issuerRnc + v.encf.trimmed() + ".xml"),
                  c.credit ? model::DgiiSchema::ECF31 : model::DgiiSchema::ECF32, type, number,
                  {"1815.00", "326.70", "2141.70"}, "35.40");

        if (c.then == Then::Nothing)
            continue;
        const qint64 r = returnAndIssue(c.then, type, number);
        const QString returnType = c.then == Then::CreditNote ? "NC" : c.credit ? "DV" : "DVC";
        const std::optional<Row> rh = db().row("SELECT mon_codigo, mon_tasa, dev_neto FROM devoluciones_ventas WHERE "
                                               "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?",
                                               {"01", "01", returnType, r});
        ASSERT_TRUE(rh);
        EXPECT_EQ(rh->text("mon_codigo").trimmed(), "USD");
        EXPECT_DOUBLE_EQ(rh->number("mon_tasa"), 60.5);
        EXPECT_EQ(rh->money("dev_neto").toText(2), c.returnedDollars);
        EXPECT_EQ(journal(returnType, r), c.returnJournal);
        EXPECT_EQ(stockCost(returnType, r),
                  c.then == Then::CreditNote ? QStringList() : QStringList{"302.50"});
        EXPECT_EQ(drawer(returnType, r), c.returnDrawer);
        EXPECT_EQ(receivables(type, number),
                  c.credit ? c.invoiceReceivableAfter : QStringList());
        EXPECT_EQ(receivables(returnType, r), c.returnReceivable);
        EXPECT_EQ(balance(customer), before + (c.credit ? M("2141.70") - M(c.returnedPesos) : Money()));
        expectEcf(returnAttempt.v.ecfFilePath, model::DgiiSchema::ECF34, returnType, r, c.returnEcf,
                  c.returnedDollars);
    }
}

// The sample's article costs 290.00 pesos a unit, 4.793388... dollars as the invoice
// screen carries it: the invoice keeps that unit cost to six decimals and its costs
// to four, so the three units leave the stock at 870.00 pesos and the one given back
// returns at 290.00, on every engine.
TEST_P(ForeignCurrencyLife, AUnitCostOfNoWholeDollarCentsComesBackAtWhatItLeftAt)
{
    SaleDocument doc = dollarInvoice(true, 0);
    const qint64 number = sellAndIssue(true, {}, CostInInvoiceCurrency(290, doc));
    EXPECT_EQ(stockCost("FT", number), QStringList{"870.00"});
    const qint64 r = returnAndIssue(Then::ReturnOfOneUnit, "FT", number);
    EXPECT_EQ(stockCost("DV", r), QStringList{"290.00"});
}

// A pre-invoice saved as its window saves it and authorised takes its goods out at its
// unit cost x quantity, converted and rounded once: 300 x 0002 at 33.333333 pesos
// 10,000.00; 3 x 0004 at 290.00 pesos, 4.793388 dollars as the dollar pre-invoice
// carries it, 870.00. The invoice that merges it books that cost, and a return of
// the whole invoice brings the goods back at it: the units and their value are where
// they began and the inventory account moved as the stock did, on every engine.
TEST_P(ForeignCurrencyLife, APreInvoiceInvoicedAndReturnedWholeLeavesNoStockValue)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S', tdo_entrada_salida = 'S' WHERE "
                 "cia_codigo = '01' AND tdo_codigo = 'PF'");
    struct Case {
        const char* name;
        bool dollars;
        const char* article;
        double quantity;
        double cost;  // a unit's, in pesos
        const char* booked;
    };
    const Case cases[] = {
        {"300 x 0002 in pesos at 33.333333", false, "0002", 300, 33.333333, "10000.00"},
        {"3 x 0004 in dollars at 290.00 pesos", true, "0004", 3, 290, "870.00"},
    };
    const auto onHand = [&](const char* article) {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' AND alm_codigo = "
                           "'01' AND art_codigo = ?",
                           {article})
            .toDouble();
    };
    // What the stock movements of the article took out (exits less entries) and
    // their value, in pesos.
    const auto movedOut = [&](const char* article) {
        double quantity = 0;
        Money value;
        for (const Row& r : db().rows("SELECT dti.dti_cantidad, dti.dti_costo_total, tdo.tdo_entrada_salida FROM "
                                      "transacciones_inv_detalle dti JOIN tipos_documentos tdo ON tdo.cia_codigo = "
                                      "dti.cia_codigo AND tdo.tdo_codigo = dti.tdo_codigo WHERE dti.art_codigo = ?",
                                      {article})) {
            const int sign = r.text("tdo_entrada_salida").trimmed() == "E" ? -1 : 1;
            quantity += sign * r.number("dti_cantidad");
            value += sign > 0 ? r.money("dti_costo_total") : -r.money("dti_costo_total");
        }
        return std::make_pair(quantity, value);
    };
    // The inventory account's credits less its debits in the entry of a document.
    const auto inventoryCredit = [&](const QString& type, qint64 number) {
        Money credit;
        for (const Row& r : db().rows("SELECT tdc_debito, tdc_credito FROM facturas_detalle_contable WHERE "
                                      "cia_codigo = '01' AND loc_codigo = '01' AND tdo_codigo = ? AND fac_codigo = ? "
                                      "AND cat_codigo = '1301'",
                                      {type, number}))
            credit += r.money("tdc_credito") - r.money("tdc_debito");
        return credit;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE articulos_almacen SET ara_existencia = 1000 WHERE art_codigo = ?", {c.article});
        const double before = onHand(c.article);
        SaleDocument doc = SampleFiscalCreditInvoice();
        doc.settings.locationIssuesNcf = true;
        if (c.dollars) {
            doc.mon_codigo = "USD";
            doc.exchangeRate = 60.5;
            doc.rateOperator = "*";
        }
        SaleLine line = SampleLine(c.article, c.quantity, 10);
        line.art_descripcion = QString("ARTICULO ") + c.article;
        line.taxable = true;
        line.unitCost = CostInInvoiceCurrency(c.cost, doc);
        ComputeLineAmounts(doc, line);

        PreInvoice pi;
        pi.sale = doc;
        pi.sale.tdo_codigo = "PF";
        pi.sale.ncf_codigo.clear();
        pi.sale.lines = {line};
        pi.header.alm_codigo = "01";
        pi.header.stateWord = "P";
        pi.totals = EntryTotals(pi.sale);
        const PreInvoiceSaveResult saved = SavePreInvoice(dm, pi, AcceptingInterest());
        ASSERT_TRUE(saved.saved);
        {
            Transaction tx(db());
            PostPreInvoiceInventory(dm, ReadPreInvoiceForPosting(dm, "PF", saved.number), "");
            tx.commit();
        }
        EXPECT_EQ(movedOut(c.article).second, M(c.booked));

        // The invoice merges it, as the pre-invoice picker leaves it.
        PreInvoiceMergeFilter picked;
        picked.keys = {{"PF", saved.number}};
        const std::optional<MergedPreInvoices> merged = ReadMergedPreInvoices(dm, picked);
        ASSERT_TRUE(merged);
        doc.lines = merged->lines;
        for (SaleLine& l : doc.lines)
            RecalculateLineAmounts(doc, l);
        s.PreInvoiceSelection.keys = merged->keys;
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, EntryTotals(doc), std::nullopt, notices).number;
        {
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();
        }
        s.PreInvoiceSelection.clear();
        ASSERT_TRUE(issue(doc.tdo_codigo, number));
        EXPECT_EQ(onHand(c.article), before - c.quantity);
        EXPECT_EQ(inventoryCredit("FT", number), M(c.booked));
        EXPECT_EQ(movedOut(c.article).second, M(c.booked));

        // Every unit comes back.
        SampleReturn given;
        given.type = "DV";
        given.reason = "DEVUELVE TODO";
        given.lines = [](ReturnDocument& ret, const ReferenceInvoice& invoice, const PickerPriceSettings& prices) {
            ret.lines.clear();
            for (const auto& sold : invoice.lines)
                ret.lines << ReturnLineFromInvoiceLine(sold, prices);
        };
        const qint64 r = SaveAndIssueSampleReturn(dm, db(), prompt, given, "FT", number, returnAttempt);
        EXPECT_EQ(onHand(c.article), before);
        EXPECT_EQ(movedOut(c.article), std::make_pair(0.0, Money()));
        EXPECT_EQ((inventoryCredit("FT", number) + inventoryCredit("DV", r)).roundTo2Decimals(), Money());
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ForeignCurrencyLife);
