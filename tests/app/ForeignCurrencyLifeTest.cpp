#include "invoicing/InvoiceEcfIssueFixture.h"
#include "app/SampleReturnIssue.h"

#include "ecf/ReturnEcfIssue.h"
#include "output/FiscalFilings.h"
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
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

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
        // 2,141.70, debited apart to the rounding-difference account.
        {"cash partly in pesos", false, {{"EF", "1000.00", "DOP"}, {"EF", "18.87", "USD"}},
         QStringList{"1101 2,141.64 0.00"} + cashSale + QStringList{"6201 0.06 0.00"},
         {"EF 1,000.00 DOP 1.00", "EF 18.87 USD 60.50"},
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
        doc.preInvoicePick = {merged->keys, s.CurrentCompany, s.CurrentLocation};
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, EntryTotals(doc), std::nullopt, notices).number;
        {
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();
        }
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
        EXPECT_EQ(inventoryCredit("FT", number) + inventoryCredit("DV", r), Money());
    }
}


// A dollar document's lines as the invoice grid enters them: with ITBIS in the prices
// (par_transparentar_itbis 'S') a typed price includes it, and the line keeps its
// price without it to six decimals.
QList<SaleLine> GridLines(const SaleDocument& doc, const QList<TestSaleLine>& lines)
{
    QList<SaleLine> out;
    for (const TestSaleLine& l : lines) {
        SaleLine line = SampleLine(l.article, l.quantity, l.price);
        line.discountPercent = l.discountPercent;
        line.taxable = l.taxable;
        line.netPrice = NetPrice(doc, line);
        ComputeLineAmounts(doc, line);
        out << line;
    }
    return out;
}

// The 607 line of a fiscal number: its fields; empty when the file has none.
QStringList Filed607Line(SessionContext ctx, const QString& encf)
{
    FiscalFilingRequest period;
    period.from = QDate(2026, 12, 1);
    period.to = QDate(2026, 12, 31);
    period.companies = {"01"};
    const FiscalFilingResult filed = Get607(ctx, period);
    for (const QByteArray& line : readFile(filed.path).split('\n')) {
        const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
        if (f.size() > 8 && f.at(2) == encf)
            return f;
    }
    return {};
}

// A document in dollars at 58.75 declares one set of peso figures, its lines' own:
// each line's amount converted to the cent and its ITBIS 18 % of that. Its signed
// e-CF passes its schema and adds up at either amount indicator (at 1 an item is its
// converted amount plus its ITBIS); its 607 row declares the same amount and ITBIS;
// its journal's ITBIS line is its TotalITBIS, its receivable or cash line its net at
// the rate (its receivable rows), and what the two leave apart is one line to the
// rounding-difference account. A whole return gives back in pesos what its invoice
// declared. Converting the header's ITBIS, or taking 18 % of the converted bases,
// parted these by up to 11.83 pesos (40 lines of 0.333333 less 10 %).
TEST_P(ForeignCurrencyLife, ADollarDocumentDeclaresOnePesoFigureEverywhere)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("QUORBIT_HOME", previousHome); });
    const std::optional<Row> accounts =
        db().row("SELECT cat_itbis_retenido, cat_diferencia_redondeo FROM parametros_con WHERE cia_codigo = ?", {"01"});
    ASSERT_TRUE(accounts);
    const QString itbisAccount = accounts->text("cat_itbis_retenido").trimmed();
    const QString roundingAccount = accounts->text("cat_diferencia_redondeo").trimmed();
    ASSERT_FALSE(roundingAccount.isEmpty());

    const auto repeated = [](int count, TestSaleLine line) { return QList<TestSaleLine>(count, line); };
    QList<TestSaleLine> thirty;
    for (int i = 0; i < 30; ++i)
        thirty << TestSaleLine{"0003", double(i % 3 + 1), 10.07 + 1.13 * i, 0, true};
    struct Case {
        const char* name;
        QList<TestSaleLine> lines;
    };
    const QList<Case> cases = {
        {"8 lines of 1 x 0003 at 12.34", repeated(8, {"0003", 1, 12.34, 0, true})},
        {"40 lines of 1 x 0003 at 0.333333 less 10 %", repeated(40, {"0003", 1, 0.333333, 10, true})},
        {"30 lines of 1 to 3 units at 10.07 + 1.13 x i", thirty},
        {"one line of 0003 and one exempt of 0006", {{"0003", 7, 3.33, 0, true}, {"0006", 3, 1.11, 0, false}}},
    };
    const Money cent = M("0.01");
    const auto pesos = [](Money dollars) { return dollars.times(58.75, Rounding::RoundTo2Decimals()); };
    // A document's journal: its entry balances, its ITBIS line (debited by a return) is
    // the e-CF's TotalITBIS, its first line (the receivable or cash) is `settling`, and
    // the rounding line takes what that leaves from the e-CF's MontoTotal.
    const auto expectJournal = [&](const QString& type, qint64 number, const EcfTexts& ecf, bool given,
                                   Money settling) {
        SCOPED_TRACE(type.toStdString() + "-" + std::to_string(number));
        const QList<Row> lines =
            db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM facturas_detalle_contable WHERE cia_codigo = ? "
                      "AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item",
                      {"01", "01", type, number});
        ASSERT_FALSE(lines.isEmpty());
        Money debits, credits, itbis, rounding;
        int roundingLines = 0;
        for (const Row& line : lines) {
            const Money debit = line.money("tdc_debito"), credit = line.money("tdc_credito");
            debits += debit;
            credits += credit;
            const QString account = line.text("cat_codigo").trimmed();
            // Signed as the settling line's counterpart: a credit of a sale, a debit of a return.
            const Money counterpart = given ? debit - credit : credit - debit;
            if (account == itbisAccount)
                itbis += counterpart;
            if (account == roundingAccount) {
                rounding += counterpart;
                ++roundingLines;
            }
        }
        EXPECT_EQ(debits, credits);
        EXPECT_EQ(itbis, ecf.amount("Totales/TotalITBIS"));
        const Money first = given ? lines.first().money("tdc_credito") : lines.first().money("tdc_debito");
        EXPECT_EQ(first, settling);
        const Money rest = settling - ecf.amount("Totales/MontoTotal");
        EXPECT_EQ(rounding, rest);
        EXPECT_EQ(roundingLines, rest.isZero() ? 0 : 1);
    };
    // The e-CF's peso amount and ITBIS are its 607 row's.
    const auto expect607 = [&](const EcfTexts& ecf) {
        const QStringList fields = Filed607Line(dm.context(), ecf.header.value("IdDoc/eNCF"));
        ASSERT_FALSE(fields.isEmpty()) << "no 607 line of " << ecf.header.value("IdDoc/eNCF").toStdString();
        const Money amount = ecf.amount("Totales/MontoGravadoTotal") + ecf.amount("Totales/MontoExento");
        EXPECT_LE((M(qPrintable(fields.at(7))) - amount).abs(), cent) << fields.at(7).toStdString();
        EXPECT_LE((M(qPrintable(fields.at(8))) - ecf.amount("Totales/TotalITBIS")).abs(), cent)
            << fields.at(8).toStdString();
    };
    const auto signedEcf = [&](const QString& path, model::DgiiSchema schema) {
        const QByteArray xml = readFile(path);
        EXPECT_FALSE(xml.isEmpty()) << path.toStdString();
        EXPECT_EQ(model::schemaErrors(xml, schema, false), QStringList());
        EXPECT_EQ(xml.count("<SignatureValue"), 1);
        EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
        const EcfTexts ecf = ReadEcfTexts(xml);
        EXPECT_EQ(ecf.header.value("OtraMoneda/TipoCambio"), "58.75");
        return ecf;
    };

    for (const Case& c : cases) {
        for (const bool itbisInPrices : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (itbisInPrices ? ", ITBIS in the prices" : ", ITBIS apart"));
            db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                         {itbisInPrices ? "S" : "N", "01"});
            for (const bool credit : {true, false}) {
                SCOPED_TRACE(credit ? "on credit, returned whole" : "cash");
                // A cash fiscal invoice to the company customer, paid in dollars.
                SaleDocument doc = SampleFiscalCreditInvoice();
                if (!credit) {
                    doc.tdo_codigo = "FC";
                    doc.creditDocument = false;
                    doc.cpa_codigo = "00";
                }
                doc.settings.locationIssuesNcf = true;
                doc.settings.itbisShownApart = itbisInPrices;
                doc.mon_codigo = "USD";
                doc.exchangeRate = 58.75;
                doc.rateOperator = "*";
                doc.lines = GridLines(doc, c.lines);
                const InvoiceTotals totals = EntryTotals(doc);
                std::optional<PaymentBreakdown> payments;
                if (!credit) {
                    PaymentItem item;
                    item.fpa_codigo = "EF";
                    LeavePaymentMethod(dm, item);
                    item.mon_codigo = "USD";
                    LeavePaymentCurrency(dm, item, doc.fac_fecha);
                    item.exchangeRate = 58.75;
                    item.amount = totals.net;
                    payments = PaymentBreakdown{};
                    payments->items << item;
                }
                Notices notices;
                const qint64 number = SaveInvoice(dm, doc, totals, payments, notices).number;
                {
                    Transaction posting(db());
                    PostInvoice(dm, doc.tdo_codigo, number);
                    posting.commit();
                }
                ASSERT_TRUE(issue(doc.tdo_codigo, number)) << prompt.shown.join(" | ").toStdString();
                const EcfTexts invoice =
                    signedEcf(QDir(folder).filePath(v.issuerRnc + v.encf.trimmed() + ".xml"), model::DgiiSchema::ECF31);
                EXPECT_EQ(invoice.header.value("IdDoc/IndicadorMontoGravado"), itbisInPrices ? "1" : "0");
                expect607(invoice);
                const Money net = db().row("SELECT fac_neto FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? "
                                           "AND tdo_codigo = ? AND fac_codigo = ?",
                                           {"01", "01", doc.tdo_codigo, number})
                                      ->money("fac_neto");
                Money owed = pesos(net);
                if (credit) {
                    owed = Money();
                    for (const Row& r : db().rows("SELECT cxc_monto_original FROM transacciones_cxc WHERE cia_codigo = ? "
                                                  "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?",
                                                  {"01", "01", doc.tdo_codigo, number}))
                        owed += pesos(r.money("cxc_monto_original"));
                }
                expectJournal(doc.tdo_codigo, number, invoice, false, owed);
                if (!credit)
                    continue;

                // Every line given back whole.
                SampleReturn given;
                given.type = "DV";
                given.reason = "DEVOLUCION";
                given.lines = [](ReturnDocument& r, const ReferenceInvoice& sold, const PickerPriceSettings& prices) {
                    for (const auto& line : sold.lines)
                        r.lines << ReturnLineFromInvoiceLine(line, prices);
                };
                const qint64 returned =
                    SaveAndIssueSampleReturn(dm, db(), prompt, given, doc.tdo_codigo, number, returnAttempt);
                const EcfTexts back = signedEcf(returnAttempt.v.ecfFilePath, model::DgiiSchema::ECF34);
                for (const char* tag : {"Totales/MontoGravadoTotal", "Totales/MontoExento", "Totales/TotalITBIS"})
                    EXPECT_EQ(back.amount(tag), invoice.amount(tag)) << tag;
                expect607(back);
                const Money givenBack = db().row("SELECT dev_neto FROM devoluciones_ventas WHERE cia_codigo = ? AND "
                                                 "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?",
                                                 {"01", "01", "DV", returned})
                                            ->money("dev_neto");
                expectJournal("DV", returned, back, true, pesos(givenBack));
            }
        }
    }
}
}  // namespace

QUORBIT_ON_ALL_ENGINES(ForeignCurrencyLife);
