/*
 * Runs CheckInvoiceBeforeSave on a document that starts out valid and compares the message shown
 * and the input box named with what each fault should give. The fixture holds the document and
 * totals, and its check() turns the three outcomes, passed, refused and answered no, into one pair
 * of strings. The check also writes to the document, mainly to its sale agreement, so tests that
 * call it repeatedly restore the document or blank those terms in between. Answers to questions
 * must be queued before the call that asks them.
 */
#include "invoicing/InvoiceSaveChecks.h"

#include "invoicing/InvoiceHeader.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Amounts are given as text so that limits such as 249999.99 and 999.49 reach the parser exactly
// as written, not rounded through a double.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A complete cash invoice FC of customer 3 (net 1,000) that passes every check; each
// case spoils one thing.
class InvoiceSaveChecks : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        dm.AttachMainDatabase(db());
        doc.tdo_codigo = "FC";
        doc.documentLocation = "01";
        doc.fac_fecha = QDate(2026, 12, 14);
        doc.clt_codigo = "3";
        doc.customerName = "CLIENTE DE EJEMPLO DOS";
        doc.ven_codigo = "01";
        doc.cpa_codigo = "00";
        doc.caj_codigo = "01";
        doc.mon_codigo = "DOP";
        doc.ncf_codigo = "E32";
        doc.defaultCashCustomer = "1";
        SaleLine line;
        line.alm_codigo = "01";
        line.art_codigo = "0001";
        line.quantity = 4;
        line.price = line.netPrice = 250;
        doc.lines = {line};
        // 4 units at 250. The other totals keep their defaults, so the cases here turn on the net
        // alone.
        totals.net = M("1000");
    }

    // The refusal shown (empty when the checks passed) and the box named.
    std::pair<QString, QString> check(const SavePolicy& policy = StandardInvoiceSavePolicy())
    {
        // Drops the messages of an earlier call, so that what is read below belongs to this one.
        // Answers already queued must survive this, since the tests queue them before calling.
        prompt.clear();
        try {
            CheckInvoiceBeforeSave(dm, doc, totals, policy);
        } catch (const Refusal& r) {
            ShowRefusal(prompt, r);
            // The last message is the refusal itself; questions may have been shown before it.
            // value() gives an empty string for an index out of range, so an empty list does not
            // crash here.
            return {prompt.shown.value(prompt.shown.size() - 1), r.focus()};
        } catch (const SilentAbort&) {
            // A question answered no ends the save without a refusal, so the last message is the
            // question. "(no)" is a marker of this fixture that tells this outcome from a refusal
            // that names no box.
            return {prompt.shown.value(prompt.shown.size() - 1), "(no)"};
        }
        return {};
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceTotals totals;
};

TEST_P(InvoiceSaveChecks, EachCheckRefusesWithItsMessageAndBox)
{
    struct Case {
        const char* name;
        // Changes the valid document or its totals in one respect. The first case changes nothing
        // and so proves that later refusals come from the change.
        std::function<void(SaleDocument&, InvoiceTotals&)> spoil;
        const char* message;
        const char* box;
    };
    const QList<Case> cases = {
        {"passes", [](SaleDocument&, InvoiceTotals&) {}, "", ""},
        // Nothing is asked first (the minimum sale's question would be): a document
        // without lines takes no number.
        {"no lines", [](SaleDocument& d, InvoiceTotals& t) {
             d.lines.clear();
             d.settings.locationMinimumSale = M("100");
             t.net = Money();
         },
         "Debe especificar al menos un artículo.", "sgDetalle"},
        {"only the empty row of the grid", [](SaleDocument& d, InvoiceTotals& t) {
             // A row without an article does not count as a line, so the list is not empty and the
             // refusal is still the same.
             d.lines = {SaleLine{}};
             t.net = Money();
         },
         "Debe especificar al menos un artículo.", "sgDetalle"},
        {"blank type", [](SaleDocument& d, InvoiceTotals&) { d.tdo_codigo.clear(); },
         "Debe especificar un tipo de documento.!", "editTdo_codigo"},
        {"no seller", [](SaleDocument& d, InvoiceTotals&) { d.ven_codigo.clear(); }, "Debe especificar un Vendedor.!",
         "editven_codigo"},
        {"unknown customer", [](SaleDocument& d, InvoiceTotals&) { d.clt_codigo = "99"; },
         "Codigo de cliente no encontrado.!", "editclt_codigo"},
        {"no rate", [](SaleDocument& d, InvoiceTotals&) { d.exchangeRate = 0; }, "Debe especificar una tasa.",
         "editmon_tasa"},
        {"250,000 without RNC", [](SaleDocument&, InvoiceTotals& t) { t.net = M("250000"); },
         "STOP!!! Debe digitar el RNC o CEDULA para este cliente.", "editclt_rnc"},
        {"249,999.99 without RNC", [](SaleDocument&, InvoiceTotals& t) { t.net = M("249999.99"); }, "", ""},
        {"financing off by 0.50",
         [](SaleDocument& d, InvoiceTotals&) {
             // The breakdown may differ from the net by up to 0.50: 1,000 - 999.50 passes here,
             // while 1,000 - 999.49 = 0.51 is refused in the next case.
             d.documentIsPromissory = true;
             d.financing.instalments = 3;
             d.financing.remainder = M("999.50");
         },
         "", ""},
        {"financing off by 0.51",
         [](SaleDocument& d, InvoiceTotals&) {
             d.documentIsPromissory = true;
             d.financing.instalments = 3;
             d.financing.remainder = M("999.49");
         },
         "STOP!!! Hay diferencia entre el desglose y el total de la factura.", ""},
        {"reference type without number", [](SaleDocument& d, InvoiceTotals&) { d.tdo_codigo_referencia = "PF"; },
         "STOP!!! No puede digitar un tipo de documento referencia sin indicar un número de referencia.",
         "edittdo_codigo_referencia"},
        {"reference type of merged pre-invoices",
         [](SaleDocument& d, InvoiceTotals&) {
             // No single reference number is set here either; the two picked documents, PF 3 and
             // PF 4, take its place and the reference type is accepted.
             d.tdo_codigo_referencia = "PF";
             d.preInvoicePick.keys = {{"PF", 3}, {"PF", 4}};
         },
         "", ""},
        {"receipt type not electronic", [](SaleDocument& d, InvoiceTotals&) { d.ncf_codigo = "B01"; },
         "STOP!!! Este tipo de comprobante no es válido.", "editncf_codigo"},
        {"typed number of an invoice not loaded", [](SaleDocument& d, InvoiceTotals&) { d.fac_codigo = 5; },
         "STOP!!! Ya existe la factura FC-5. Cárguela en la pantalla antes de modificarla.", "editfac_codigo"},
        {"another location", [](SaleDocument& d, InvoiceTotals&) {
             // Number 6 is not in the table, unlike 5, so the refusal comes from location 02
             // differing from the session's 01 and not from an existing invoice.
             d.fac_codigo = 6;
             d.documentLocation = "02";
         },
         "Error. Localidad no Valida.", ""},
    };
    // The stored invoice FC-5 that the typed-number case runs into. Other cases leave the number
    // unset or use 6, so they do not meet it.
    db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                           {"fac_codigo", 5}, {"fac_estado", "P"}});
    const SaleDocument good = doc;
    const InvoiceTotals goodTotals = totals;
    for (const Case& c : cases) {
        // Both copies are restored on each turn; otherwise a fault from one case, or a value the
        // check wrote, would carry over into the next.
        doc = good;
        totals = goodTotals;
        c.spoil(doc, totals);
        EXPECT_EQ(check(), std::make_pair(QString::fromUtf8(c.message), QString::fromLatin1(c.box))) << c.name;
    }
}

// The policy names the checks that run, in its order: a check left out does not
// refuse, the order decides which of two faults is named, and the receipt type is
// checked last, by the policy's own flag.
TEST_P(InvoiceSaveChecks, ThePolicyNamesTheChecksThatRun)
{
    const auto policy = [](QList<InvoiceSaveCheck> checks, bool electronicOnly) {
        // Starts from the standard policy so that whatever else it holds stays the same and only
        // the list and the flag vary.
        SavePolicy p = StandardInvoiceSavePolicy();
        p.checks = checks;
        p.electronicTypesOnly = electronicOnly;
        return p;
    };
    struct Case {
        const char* name;
        SavePolicy policy;
        const char* message;
        const char* box;
    };
    // All four cases get the same three faults. The standard order names the missing lines, the
    // header first names the missing seller, and the credit limit alone passes and leaves the
    // receipt type to be refused. An empty list with the flag off lets everything through.
    const QList<Case> cases{
        {"standard", StandardInvoiceSavePolicy(), "Debe especificar al menos un artículo.", "sgDetalle"},
        {"the header's fields first", policy({CheckHeaderFields, CheckHasArticleLines}, true),
         "Debe especificar un Vendedor.!", "editven_codigo"},
        {"neither lines nor header", policy({CheckCustomerCreditLimit}, true),
         "STOP!!! Este tipo de comprobante no es válido.", "editncf_codigo"},
        {"nothing, any receipt type", policy({}, false), "", ""},
    };
    // An invoice without lines or seller, of a receipt type that is not electronic.
    doc.lines.clear();
    doc.ven_codigo.clear();
    doc.ncf_codigo = "B01";
    const SaleDocument spoilt = doc;
    for (const Case& c : cases) {
        doc = spoilt;
        EXPECT_EQ(check(c.policy), std::make_pair(QString::fromUtf8(c.message), QString::fromLatin1(c.box))) << c.name;
    }
    // List equality covers order as well as content, so moving a check in only one of the two
    // fails here.
    EXPECT_EQ(StandardInvoiceSavePolicy().checks, StandardInvoiceSaveChecks());
}

TEST_P(InvoiceSaveChecks, CreditLimitCountsTheOpenBalance)
{
    doc.tdo_codigo = "FT";
    doc.clt_codigo = "2";
    doc.cpa_codigo = "30";
    db().execute("UPDATE clientes SET clt_limite_credito = ? WHERE clt_codigo = ?", {10000, "2"});
    db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                                    {"cxc_codigo", 1}, {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_balance", 9000}});
    // 9,000 owed plus 1,001 is 10,001, one over the limit of 10,000. With 1,000 the sum equals the
    // limit and passes, so only going over it refuses.
    totals.net = M("1001");
    EXPECT_EQ(check(), std::make_pair(QString("Limite de Credito Excedido."), QString("editclt_codigo")));
    totals.net = M("1000");
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
    // A limit of 0 means no limit: 50,000 on top of the 9,000 owed passes.
    db().execute("UPDATE clientes SET clt_limite_credito = ? WHERE clt_codigo = ?", {0, "2"});
    doc.agreement = SaleAgreementTerms{};  // the passed check took the net as the agreement's amount
    totals.net = M("50000");
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
}

// The limit is in pesos: a dollar invoice counts at its rate. 9,000 pesos owed
// of 10,000; 20 dollars at 58.50 are 1,170 pesos, 17 dollars are 994.50.
TEST_P(InvoiceSaveChecks, CreditLimitCountsADollarInvoiceAtItsRate)
{
    // SetUp leaves the company currency alone, so this test names it before billing in another
    // one.
    s.CompanyCurrency = "DOP";
    doc.tdo_codigo = "FT";
    doc.clt_codigo = "2";
    doc.cpa_codigo = "30";
    doc.mon_codigo = "USD";
    doc.exchangeRate = 58.5;
    db().execute("UPDATE clientes SET clt_limite_credito = ? WHERE clt_codigo = ?", {10000, "2"});
    db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                                    {"cxc_codigo", 1}, {"cxc_item", 1}, {"clt_codigo", "2"}, {"cxc_balance", 9000}});
    // At its rate the invoice brings the debt to 10,170, over the limit. Counted as 20 pesos it
    // would reach only 9,020 and pass, so this case fails if the rate is left out. With 17 dollars
    // the debt is 9,994.50.
    totals.net = M("20");
    EXPECT_EQ(check(), std::make_pair(QString("Limite de Credito Excedido."), QString("editclt_codigo")));
    doc.agreement = SaleAgreementTerms{};
    totals.net = M("17");
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
}

TEST_P(InvoiceSaveChecks, ACreditCustomerWithoutRncNeedsTheRequiredFields)
{
    // The required fields are rows in a table. This one makes the customer's clt_email compulsory
    // for the process facturacredito.
    db().insert(BaseTable("campo_requerido"), Row{{"proceso", "facturacredito"}, {"nombre_tabla", "clientes"},
                                                  {"alias_tabla", "Clientes"}, {"alias_campo", "Correo"}, {"nombre_campo", "clt_email"}});
    doc.tdo_codigo = "FT";
    doc.creditDocument = true;
    doc.clt_codigo = "2";
    doc.cpa_codigo = "30";
    const auto [message, box] = check();
    EXPECT_TRUE(message.startsWith("STOP!!! ")) << message.toStdString();
    // The message names the table by its alias and the field by its column name; the alias Correo
    // is not what is looked for here.
    EXPECT_TRUE(message.contains("[Clientes: clt_email]")) << message.toStdString();
    db().execute("UPDATE clientes SET clt_email = ? WHERE clt_codigo = ?", {"uno@example.com", "2"});
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
    // The e-mail is blank again, but the customer now has an RNC, and that alone lifts the
    // requirement. The step before showed that filling in the field is enough too.
    db().execute("UPDATE clientes SET clt_email = ?, clt_rnc = ? WHERE clt_codigo = ?", {"", "101000001", "2"});
    doc.agreement = SaleAgreementTerms{};  // the passed check took the net as the agreement's amount
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
}

// A consumer invoice (E32) of 250,000 or more is sent in full and names its buyer by
// RNC or cédula as its e-CF takes them: a cash one from its walk-in buyer or the typed
// RNC, a credit one from the customer's record (customer 2: cédula 00000000001).
TEST_P(InvoiceSaveChecks, ALargeConsumerInvoiceNeedsTheBuyersRncOrCedula)
{
    // Without a credit limit, an FT invoice of 250,000 can only be refused for the missing
    // identification, which is what the cases compare.
    db().execute("UPDATE clientes SET clt_limite_credito = ? WHERE cia_codigo = ? AND clt_codigo = ?", {0, "01", "2"});
    struct Case {
        const char* name;
        const char* type;
        const char* net;
        const char* typedRnc;
        const char* walkInId;
        const char* recordCedula;
        bool refused;
    };
    const QList<Case> cases = {
        {"cash under 250,000 without any", "FC", "249999.99", "", "", "", false},
        {"cash of 250,000 without any", "FC", "250000", "", "", "", true},
        {"cash with the walk-in buyer's cédula", "FC", "250000", "", "00100000001", "", false},
        {"cash with a typed RNC", "FC", "250000", "101000001", "", "", false},
        {"cash with dashes only", "FC", "250000", "-", "", "", true},
        {"credit under 250,000 without any", "FT", "249999.99", "", "", "", false},
        {"credit with the customer's cédula", "FT", "250000", "", "", "00000000001", false},
        {"credit with a typed RNC the customer lacks", "FT", "250000", "101000001", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written on every turn, also for cash cases. Those bill customer 3, so customer 2's
        // record has no part in their result.
        db().execute("UPDATE clientes SET clt_cedula = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {c.recordCedula, "01", "2"});
        doc.tdo_codigo = c.type;
        doc.clt_codigo = QString(c.type) == "FT" ? "2" : "3";
        doc.cpa_codigo = QString(c.type) == "FT" ? "30" : "00";
        // The typed RNC counts for a cash sale but not for a credit one, where the customer's
        // record decides. A lone dash has no digits and counts as nothing typed.
        doc.clt_rnc = c.typedRnc;
        doc.walkIn.idNumber = c.walkInId;
        // A check that passes on a credit invoice leaves the net in the agreement's amount, and
        // the next case would take that for a typed amount.
        doc.agreement = SaleAgreementTerms{};
        totals.net = M(c.net);
        EXPECT_EQ(check(), c.refused ? std::make_pair(QString("STOP!!! Debe digitar el RNC o CEDULA para este cliente."),
                                                      QString("editclt_rnc"))
                                     : std::make_pair(QString(), QString()));
    }
}

TEST_P(InvoiceSaveChecks, QuestionsOfTheMinimumSaleAndTheAdvance)
{
    doc.settings.locationMinimumSale = M("10000");
    totals.net = M("9000");
    // The net of 9,000 is below the minimum of 10,000, so the question comes up and the no stops
    // the save.
    prompt.queueAnswer(false);
    EXPECT_EQ(check().second, "(no)");
    EXPECT_EQ(prompt.shown.value(0), "El monto facturado es menor al monto mínimo para esta localidad. Desea continuar "
                                     "de todos modos ?");
    // With this set to 1 the same low sale passes with no answer queued. It stays set below, which
    // keeps the minimum-sale question out of the advance's result.
    doc.settings.billingMargin = 1;
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));

    // The advance equals the net, 9,000 against 9,000, and the question is still asked with a
    // difference of 0.00. Comparing the whole list proves it is the only one.
    doc.advances = {{"01", "AN", 1, M("9000"), M("9000")}};
    prompt.queueAnswer(true);
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
    EXPECT_EQ(prompt.shown, QStringList{"HAY UNA DIFERENCIA DE RD$0.00 ENTRE EL ANTICIPO Y ESTA FACTURA. DESEA "
                                        "CONTINUAR DE TODOS MODOS?"});
}

// A credit invoice's agreement: compulsory and missing, the screen is told to open
// the frame; an open frame refuses even a complete agreement; an amount of 0 becomes
// the net total; an amount typed counts from the invoice date and is confirmed.
TEST_P(InvoiceSaveChecks, TheSaleAgreementOfACreditInvoice)
{
    doc.tdo_codigo = "FT";
    doc.clt_codigo = "2";
    doc.cpa_codigo = "30";
    doc.saleAgreementRequired = true;
    // The box is not an input here but the constant that tells the screen to open the agreement
    // frame.
    EXPECT_EQ(check(), std::make_pair(QString("STOP!!! Antes de continuar, debe digitar el acuerdo de venta."),
                                      QString::fromLatin1(kOpenAgreementFrame)));

    doc.agreement.days = 10;
    doc.agreement.amount = M("800");
    doc.agreementFrameOpen = true;
    EXPECT_EQ(check(), std::make_pair(QString("STOP!!! Antes de continuar, por favor, cierre la ventana del acuerdo de "
                                              "venta."),
                                      QString()));

    doc.agreementFrameOpen = false;
    // A date other than the invoice's, so that the assertions below can show it being replaced.
    doc.agreement.date = QDate(2026, 12, 1);
    prompt.queueAnswer(false);
    EXPECT_EQ(check(), std::make_pair(QString("Esta factura tiene el siguiente acuerdo: DOP$ 800.00 si paga antes del "
                                              "24/12/2026. Desea continuar? "),
                                      QString("(no)")));
    // The dates are written before the question is asked, so they stay in the document even though
    // the answer was no: 14 December plus 10 days is 24 December.
    EXPECT_EQ(doc.agreement.date, QDate(2026, 12, 14));
    EXPECT_EQ(doc.agreement.due, QDate(2026, 12, 24));

    // The 10 days remain, so the agreement still counts as given. No answer is queued, because an
    // amount filled in from the net needs no confirmation.
    doc.agreement.amount = Money();
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
    EXPECT_EQ(doc.agreement.amount, M("1000"));

    // A cash invoice keeps its agreement as it is.
    doc.tdo_codigo = "FC";
    doc.clt_codigo = "3";
    doc.cpa_codigo = "00";
    // Blank terms while the agreement is still marked as required: a cash invoice passes without
    // one, and its amount stays 0 instead of taking the net of 1,000.
    doc.agreement = SaleAgreementTerms{};
    EXPECT_EQ(check(), std::make_pair(QString(), QString()));
    EXPECT_EQ(doc.agreement.amount, Money());
}

// TEST_P bodies run only for a suite that is instantiated, so the tests above depend on this line.
QUORBIT_ON_ALL_ENGINES(InvoiceSaveChecks);

}  // namespace
