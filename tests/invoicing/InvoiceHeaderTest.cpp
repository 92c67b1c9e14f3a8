/*
 * Checks what happens when the user leaves a box of the invoice header, against a small company
 * seeded in the test database. SetUp inserts the company's rows and loads its settings; a test
 * then fills a SaleDocument as if it had been typed, calls an exit, and compares the document, the
 * view and the messages shown. Three outcomes are told apart: a Refusal that names the box to
 * return to, a message with a false result, and a UserError. Case tables run inside one fixture,
 * so a loop that replaces the document must load its settings again, and values left on the
 * session or the prompt carry over to the next case.
 */
#include "invoicing/InvoiceHeader.h"
#include "platform/ActionHandler.h"
#include "session/SessionRoutinesFixture.h"

#include <optional>

using namespace quorbit;

namespace {

// Company 01, location 001 (issues NCF), company currency DOP, and:
//   document types FC cash invoice (NCF B02, date editable, promissory),
//     CR credit invoice (NCF B01), DV a return class, CC a credit-side type,
//     NS a cash invoice without a number sequence at the location;
//   terms CON 0 days, C30 30 days, TCR 30 days naming document type CR;
//   cash boxes 01 open, 02 closed, 03 petty cash, 04 open naming type CR;
//   seller V1; currencies DOP and USD (58.50 DOP a USD since 2026-01-01);
//   fiscal receipt types B01 (credit fiscal) and E31.
class InvoiceHeader : public quorbit::test::SessionRoutinesTest {
protected:
    // The base SetUp has to run first, since the rows and session values below build on its
    // database and session. The rights come near the end because that call also loads the settings
    // into doc.
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        session.CompanyCurrency = "DOP";
        session.LocationIssuesNcf = true;
        docType("FC", "FT", "D", "N", "B02", {{"tdo_modificar_fecha", "S"}, {"tdo_afecta_pagares", "S"}});
        docType("CR", "FT", "D", "S", "B01", {});
        docType("DV", "DV", "C", "N", "", {});
        docType("CC", "FT", "C", "N", "", {});
        docType("NS", "FT", "D", "N", "", {});
        // NS is left out on purpose: without a sequence row its exit must fail. The stored 41 is
        // the last number used, so the exits are expected to show 42.
        for (const char* type : {"FC", "CR", "DV", "CC"})
            insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
                   {"01", "001", type, 41});
        term("CON", 0, "");
        term("C30", 30, "");
        term("TCR", 30, "CR");
        cashBox("01", "A", "N", "");
        cashBox("02", "C", "N", "");
        cashBox("03", "A", "S", "");
        cashBox("04", "A", "N", "CR");
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "JUAN VENDEDOR"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"DOP", "PESOS"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"USD", "DOLARES"});
        insert("monedas_conversion", {"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"},
               {QDate(2026, 1, 1), "USD", "DOP", 58.5});
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_ind_credito_fiscal"}, {"01", "B01", "S"});
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_ind_credito_fiscal"}, {"01", "E31", "S"});
        rights(true, true);
        doc.fac_fecha = QDate(2026, 3, 1);
    }

    // Inserts one document type. The class is FT for invoices, the side D or C, and credit S marks
    // a type that goes to receivables. Columns and values are parallel lists, so the extra pairs
    // are appended to both in step; an extra column must not repeat one already listed, or the
    // INSERT would name it twice.
    void docType(const QString& code, const QString& cls, const QString& side, const QString& credit,
                 const QString& ncf, const QList<QPair<QString, QString>>& more)
    {
        QStringList cols{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito",
                         "tdo_afecta_cxc", "tdo_ind_ncf", "ncf_codigo", "tdo_afecta_existencia", "tdo_autorizar"};
        // The NCF flag follows from the code: B02 gives S, an empty code gives N, so a row can't
        // claim an NCF without naming its type.
        QVariantList values{"01", code, "TIPO " + code, cls, side, credit, ncf.isEmpty() ? "N" : "S", ncf, "S", "N"};
        for (const auto& [column, value] : more) {
            cols << column;
            values << value;
        }
        insert("tipos_documentos", cols, values);
    }
    // An empty type makes a plain term; a filled one makes a term that can switch the document to
    // that type, as TCR does with CR.
    void term(const QString& code, int days, const QString& type)
    {
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion", "cpa_dias", "tdo_codigo"},
               {"01", code, "TERM " + code, days, type});
    }
    // State A is open and C closed, petty S marks a petty cash box. The shift is derived from the
    // code (box 04 gets T04), so a test can tell from the shift which box was read.
    void cashBox(const QString& code, const QString& state, const QString& petty, const QString& type)
    {
        insert("caja",
               {"cia_codigo", "loc_codigo", "caj_codigo", "caj_descripcion", "caj_estado", "caj_ind_cajachica",
                "caj_turno", "tdo_codigo"},
               {"01", "001", code, "CAJA " + code, state, petty, "T" + code, type});
    }
    // Updates every row of the table, with no WHERE, then reloads doc.settings, because changing
    // the table alone would leave the document with the rights read earlier. Assigning a new
    // SaleDocument to doc drops those settings, so call this or LoadHeaderSettings after it.
    void rights(bool credit, bool cash)
    {
        db().execute("UPDATE usuarios_localidades SET usr_factura_credito = ?, usr_factura_contado = ?",
                     {credit ? "S" : "N", cash ? "S" : "N"});
        LoadHeaderSettings(ctx(), doc.settings);
    }

    // Runs an exit as the screen does; the box the refusal put the cursor in, or
    // nothing when the exit ran to its end.
    template <typename Exit>
    std::optional<QString> run(Exit exit)
    {
        // No refusal gives nullopt, which stays distinct from a refusal whose box name is empty. A
        // UserError is not what this helper reports; tests expecting one catch it themselves.
        try {
            exit();
            return std::nullopt;
        } catch (const Refusal& refusal) {
            ShowRefusal(prompt, refusal);
            return refusal.focus();
        }
    }

    // GoogleTest builds a new fixture for each test, so doc and view start fresh there, but not
    // between the cases of a loop.
    SaleDocument doc;
    InvoiceHeaderView view;
};

TEST_P(InvoiceHeader, DocumentTypeExit)
{
    // A refused type stays as typed, except for a change while a number is on screen: CR over FC
    // with number 7 goes back to FC. The credit flag is set even when the right is missing, so
    // "credit without the right" still expects true.
    const struct {
        const char* name;
        QString type;
        bool creditRight, cashRight;
        QString previousType;  // the type accepted before
        qint64 number;         // invoice number on screen
        // The type exit also judges the term already on screen. C30 has 30 days, which a cash type
        // can't take, so the type FC stays and the cursor goes to the term box instead of the type
        // box.
        QString term;
        std::optional<QString> refusedIn;
        QString shown;
        QString typeAfter;
        bool credit;
    } cases[] = {
        {"cash invoice", "FC", true, true, "", 0, "", std::nullopt, "", "FC", false},
        {"credit invoice", "CR", true, true, "", 0, "", std::nullopt, "", "CR", true},
        {"cash without the right", "FC", true, false, "", 0, "", "editTdo_codigo",
         "STOP!!! Usted no puede hacer una factura al contado en esta localidad.", "FC", false},
        {"credit without the right", "CR", false, true, "", 0, "", "editTdo_codigo",
         "STOP!!! Usted no puede hacer una factura al crédito en esta localidad.", "CR", true},
        {"not an invoice class", "DV", true, true, "", 0, "", "editTdo_codigo",
         "Este documento debe ser tipo factura.!", "DV", false},
        {"credit side", "CC", true, true, "", 0, "", "editTdo_codigo", "STOP!!! Tipo de documento no válido!!!",
         "CC", false},
        {"unknown type", "ZZ", true, true, "", 0, "", "editTdo_codigo", "Este documento debe ser tipo factura.!",
         "ZZ", false},
        {"change with a number on screen", "CR", true, true, "FC", 7, "", "editTdo_codigo",
         "STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla.", "FC", false},
        {"change without a number", "CR", true, true, "FC", 0, "", std::nullopt, "", "CR", true},
        {"same type with a number", "FC", true, true, "FC", 7, "", std::nullopt, "", "FC", false},
        {"credit term on a cash document", "FC", true, true, "", 0, "C30", "editcpa_codigo",
         "Condicion de pago no valida.", "FC", false},
        {"cash term on a credit document", "CR", true, true, "", 0, "CON", "editcpa_codigo",
         "Condicion de pago no valida.", "CR", true},
        {"cash term on a cash document", "FC", true, true, "", 0, "CON", std::nullopt, "", "FC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc = SaleDocument();
        // Must follow the new SaleDocument, since it fills the settings of the document in place
        // at that moment.
        rights(c.creditRight, c.cashRight);
        prompt.clear();
        doc.tdo_codigo = c.type;
        doc.lastAcceptedDocumentType = c.previousType;
        doc.fac_codigo = c.number;
        doc.cpa_codigo = c.term;
        // Filled beforehand so that the check below can see a cash type empty it and a credit type
        // leave it alone.
        doc.interestTotal = "1,000.00";
        // A document handed over to another window meanwhile.
        session.PresetDocumentType = "RI";
        EXPECT_EQ(run([&] { DocumentTypeExit(ctx(), doc, view); }), c.refusedIn);
        // Joining the messages catches extra ones too: two messages would give "first|second" and
        // fail, while none gives an empty text.
        EXPECT_EQ(prompt.shown.join('|'), c.shown);
        EXPECT_EQ(doc.tdo_codigo, c.typeAfter);
        EXPECT_EQ(doc.creditDocument, c.credit);
        // The view is not rebuilt between cases, so after a refusal it may still hold the texts of
        // an earlier case; it is compared only when the exit ran to its end.
        if (!c.refusedIn) {
            EXPECT_EQ(session.PresetDocumentType, "RI") << "the type is the screen's own, not handed over";
            EXPECT_EQ(view.documentDescription, "TIPO " + c.typeAfter);
            EXPECT_EQ(view.nextNumber, "42");
            EXPECT_EQ(doc.interestTotal.isEmpty(), !c.credit) << "a cash document empties the interest panel";
        }
    }
}

TEST_P(InvoiceHeader, DocumentTypeFillsItsFlagsAndNcf)
{
    doc.tdo_codigo = "FC";
    DocumentTypeExit(ctx(), doc, view);
    EXPECT_TRUE(doc.dateEditable);
    EXPECT_TRUE(doc.documentIsPromissory);
    EXPECT_TRUE(doc.documentIssuesNcf);
    EXPECT_EQ(doc.ncf_codigo, "B02");
    EXPECT_EQ(doc.lastAcceptedDocumentType, "FC");

    // An NCF type already there is kept; a location without NCF takes none.
    doc.tdo_codigo = "CR";
    DocumentTypeExit(ctx(), doc, view);
    EXPECT_EQ(doc.ncf_codigo, "B02");
    // The flags are set anew from each type: FC had made the date editable, and CR, which lacks
    // that mark, must turn it off again.
    EXPECT_FALSE(doc.dateEditable);
    // Emptied first because a type already there is kept. CR would now bring B01, so an empty
    // result shows that the location's setting held it back.
    doc.ncf_codigo.clear();
    session.LocationIssuesNcf = false;
    DocumentTypeExit(ctx(), doc, view);
    EXPECT_EQ(doc.ncf_codigo, "");

    // An empty type clears the description and is no error.
    doc.tdo_codigo = "";
    DocumentTypeExit(ctx(), doc, view);
    EXPECT_EQ(view.documentDescription, "");
    EXPECT_EQ(session.PresetDocumentType, "");

    // A type without a number sequence at the location is an error.
    doc.tdo_codigo = "NS";
    // The missing sequence surfaces as a UserError, not as a refusal tied to a box, so the test
    // catches it here instead of going through run.
    try {
        DocumentTypeExit(ctx(), doc, view);
        ADD_FAILURE() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.text(), "Secuencia de documento no encontrada.");
    }
}

TEST_P(InvoiceHeader, PaymentTermExit)
{
    // TCR has 30 days and names CR. On a new FC the document becomes CR, for which 30 days are
    // valid, so the term is accepted; with number 5 the type stays FC and the same 30 days are
    // refused.
    const struct {
        const char* name;
        QString type;
        qint64 number;
        QString term;
        bool accepted;
        QString typeAfter;
        int days;
    } cases[] = {
        {"cash term on a cash invoice", "FC", 0, "CON", true, "FC", 0},
        {"credit term on a cash invoice", "FC", 0, "C30", false, "FC", 30},
        {"cash term on a credit invoice", "CR", 0, "CON", false, "CR", 0},
        {"term naming a type switches a new invoice", "FC", 0, "TCR", true, "CR", 30},
        {"but not a numbered one", "FC", 5, "TCR", false, "FC", 30},
        {"term before any type", "", 0, "C30", true, "", 30},
        {"empty term", "FC", 0, "", true, "FC", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc = SaleDocument();
        LoadHeaderSettings(ctx(), doc.settings);
        doc.tdo_codigo = c.type;
        // Runs before the number and the term are set, because the type exit checks both and could
        // refuse the case before the term exit is reached. It is skipped for an empty type to test
        // a term entered first.
        if (!c.type.isEmpty())
            DocumentTypeExit(ctx(), doc, view);
        doc.fac_codigo = c.number;
        doc.cpa_codigo = c.term;
        prompt.clear();
        EXPECT_EQ(PaymentTermExit(ctx(), doc, view), c.accepted);
        EXPECT_EQ(prompt.shown.join('|'), c.accepted ? "" : "Condicion de pago no valida.");
        EXPECT_EQ(doc.tdo_codigo, c.typeAfter);
        // Days and description are filled even when the term is refused: C30 on FC returns false
        // yet leaves 30 days and "TERM C30".
        EXPECT_EQ(doc.paymentTermDays, c.days);
        EXPECT_EQ(view.termDescription, c.term.isEmpty() ? "" : "TERM " + c.term);
    }

    // An unknown term raises an error, whereas a known term that doesn't suit the document only
    // shows a message and returns false.
    doc.cpa_codigo = "XX";
    try {
        PaymentTermExit(ctx(), doc, view);
        ADD_FAILURE() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.text(), "Condición no encontrada.");
    }
}

TEST_P(InvoiceHeader, CashBoxExit)
{
    // A saved number lifts the closed-box check and keeps the box from switching the type. An e-CF
    // re-issue goes further: unknown, closed and petty cash boxes all pass, and the shift is still
    // taken from the box when it exists.
    const struct {
        const char* name;
        QString box;
        qint64 number;
        bool reissue;
        std::optional<QString> refusedIn;
        QString shown;
        QString shift;
        QString typeAfter;
    } cases[] = {
        {"open box", "01", 0, false, std::nullopt, "", "T01", "FC"},
        {"unknown box", "99", 0, false, "editcaj_codigo", "Caja no encontrada.", "", "FC"},
        {"closed box on a new invoice", "02", 0, false, "editcaj_codigo", "Esta caja no esta abierta.", "", "FC"},
        {"closed box on a saved invoice", "02", 9, false, std::nullopt, "", "T02", "FC"},
        {"petty cash box", "03", 0, false, "editcaj_codigo",
         "STOP!!! Esta es una caja chica por lo que no se puede usar en este tipo de transacción.", "", "FC"},
        {"box naming a type", "04", 0, false, std::nullopt, "", "T04", "CR"},
        {"box naming a type, saved invoice", "04", 9, false, std::nullopt, "", "T04", "FC"},
        {"box naming a type, e-CF re-issue", "04", 0, true, std::nullopt, "", "T04", "FC"},
        {"empty box", "", 0, false, std::nullopt, "", "", "FC"},
        {"unknown box, e-CF re-issue", "99", 0, true, std::nullopt, "", "", "FC"},
        {"closed box, e-CF re-issue", "02", 0, true, std::nullopt, "", "T02", "FC"},
        {"petty cash box, e-CF re-issue", "03", 0, true, std::nullopt, "", "T03", "FC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc = SaleDocument();
        LoadHeaderSettings(ctx(), doc.settings);
        doc.tdo_codigo = "FC";
        DocumentTypeExit(ctx(), doc, view);
        // Set only after the type exit, so FC is accepted as on a new invoice and the number
        // affects the box exit alone.
        doc.fac_codigo = c.number;
        doc.caj_codigo = c.box;
        // A leftover shift shows that the exit overwrites it in each case: with the box's own
        // shift, or with nothing when the box is refused, unknown or empty.
        doc.drawerShift = "OLD";
        // The re-issue state is held both on the session and in the document's mode, so the two
        // are set together. Setting them for each case also keeps one case's re-issue from
        // reaching the next.
        session.EcfReplaceMode = c.reissue;
        doc.mode = c.reissue ? InvoiceMode::Reissue : InvoiceMode::Standard;
        prompt.clear();
        EXPECT_EQ(run([&] { CashBoxExit(ctx(), doc, view); }), c.refusedIn);
        EXPECT_EQ(prompt.shown.join('|'), c.shown);
        EXPECT_EQ(doc.drawerShift, c.shift);
        EXPECT_EQ(doc.tdo_codigo, c.typeAfter);
        // Filled only when the box really switched the type. Box 04 names CR, but on a saved
        // invoice or a re-issue the type stays FC and this stays empty.
        EXPECT_EQ(doc.cashBoxDocumentType, c.typeAfter == "CR" ? "CR" : "");
    }
}

TEST_P(InvoiceHeader, CurrencyAndRateExits)
{
    // Chosen to divide evenly: 1,170.00 pesos at 58.50 a dollar is 20.00 dollars. The operator "*"
    // means dollars times the rate give pesos, so the label divides.
    const Money net = Money::fromWhole(1170);
    doc.mon_codigo = "DOP";
    EXPECT_TRUE(CurrencyExit(ctx(), doc, view, net));
    EXPECT_EQ(doc.exchangeRate, 1);
    EXPECT_EQ(view.conversionText, "") << "the company currency hides the label";

    doc.mon_codigo = "USD";
    EXPECT_TRUE(CurrencyExit(ctx(), doc, view, net));
    EXPECT_DOUBLE_EQ(doc.exchangeRate, 58.5);
    EXPECT_EQ(doc.rateOperator, "*");
    EXPECT_EQ(FormatRate(doc.exchangeRate), "58.50");
    EXPECT_EQ(view.conversionText, "USD: 20.00");

    doc.exchangeRate = 0;
    RateExit(session, doc, view, net);
    EXPECT_EQ(view.conversionText, "") << "a rate of 0 hides the label";

    prompt.clear();
    doc.mon_codigo = "EUR";
    // An unknown currency is reported by a message and a false result, not by a Refusal, so no run
    // wrapper is needed. An empty currency, below, is accepted.
    EXPECT_FALSE(CurrencyExit(ctx(), doc, view, net));
    EXPECT_EQ(prompt.shown, QStringList{"Esta moneda no existe."});
    doc.mon_codigo = "";
    EXPECT_TRUE(CurrencyExit(ctx(), doc, view, net));
}

TEST_P(InvoiceHeader, SimpleExits)
{
    // Date.
    for (const auto& [text, valid] : {std::pair{"15/03/2026", true}, {"31/02/2026", false}, {"2026-03-15", false},
                                      {"", true}, {"//", true}, {"15/03/", false}}) {
        SCOPED_TRACE(text);
        // 31/02/2026 has the right form but is no real day, and 15/03/ is incomplete, so both are
        // refused. An empty text and the bare separators "//" count as no date and pass.
        EXPECT_EQ(run([&] { InvoiceDateExit(doc, text); }).has_value(), !valid);
    }
    // Repeated outside the loop, whose last case is a refused one, to check the stored date; 15/03
    // must be read as day then month.
    InvoiceDateExit(doc, "15/03/2026");
    EXPECT_EQ(doc.fac_fecha, QDate(2026, 3, 15));

    // Seller: an unknown one shows its message, no abort.
    doc.ven_codigo = "V1";
    EXPECT_TRUE(SellerExit(ctx(), doc, view));
    EXPECT_EQ(view.sellerName, "JUAN VENDEDOR");
    // The refused dates above left their messages on the prompt, and the comparison below expects
    // the seller's message alone.
    prompt.clear();
    doc.ven_codigo = "V9";
    EXPECT_FALSE(SellerExit(ctx(), doc, view));
    EXPECT_EQ(prompt.shown, QStringList{"Vendedor no encontrado. Por favor verifique."});
    // The name found for V1 must not stay beside the unknown code V9.
    EXPECT_EQ(view.sellerName, "");

    // Reference type.
    doc.tdo_codigo_referencia = "CR";
    ReferenceTypeExit(ctx(), doc, view);
    EXPECT_EQ(view.referenceDescription, "TIPO CR");
    doc.tdo_codigo_referencia = "";
    ReferenceTypeExit(ctx(), doc, view);
    EXPECT_EQ(view.referenceDescription, "");

    // Interest panel amounts.
    EXPECT_EQ(FormatInterestAmount("1234.5"), "1,234.50");
    EXPECT_EQ(FormatInterestAmount("2,000"), "2,000.00");
    // Typed amounts are read one strict way: a currency sign is no number.
    EXPECT_THROW(FormatInterestAmount("RD$ 2,000"), Refusal);
    EXPECT_EQ(FormatInterestAmount(""), "0.00");
}

TEST_P(InvoiceHeader, NcfTypeExit)
{
    const struct {
        QString type;
        std::optional<QString> refusedIn;
        QString digits;
        bool creditFiscal;
    } cases[] = {
        {"E31", std::nullopt, "31", true},
        {" B01 ", std::nullopt, "01", true},
        {"B99", "editncf_codigo", "", false},
        {"", "editncf_codigo", "", false},
        // A type the program writes no e-CF for (payments abroad) is refused by name.
        {"E47", "editncf_codigo", "", false},
    };
    // E47 is registered so that its refusal can't come from a missing row, as it does for B99; it
    // must come from the type itself.
    insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_ind_credito_fiscal"}, {"01", "E47", "N"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        doc.ncf_codigo = c.type;
        // A leftover value proves that a refused type clears the digits. An accepted one replaces
        // them with what follows the letter: E31 gives 31, and " B01 " gives 01 once its spaces
        // are dropped.
        doc.receiptType = "XX";
        doc.ncfCreditFiscal = false;
        EXPECT_EQ(run([&] { NcfTypeExit(ctx(), doc); }), c.refusedIn);
        EXPECT_EQ(doc.receiptType, c.digits);
        EXPECT_EQ(doc.ncfCreditFiscal, c.creditFiscal);
    }
    // Looks for the message among all of them because the prompt isn't cleared between cases, and
    // the other refusals leave theirs there too.
    EXPECT_TRUE(prompt.shown.contains(
        QString::fromUtf8("STOP!!! El programa no emite comprobantes fiscales electrónicos del tipo E47.")));
}

TEST_P(InvoiceHeader, Defaults)
{
    insert("parametros_fac",
           {"cia_codigo", "par_tdo_codigo", "par_clt_codigo", "par_ven_codigo", "par_cpa_codigo", "caj_codigo",
            "tdo_codigo_referencia", "par_controlar_existencia_pos"},
           {"01", "FC", "CONTADO", "V1", "CON", "01", "CR", "S"});
    // With the user's box 04, which names CR, the default type FC ends as CR, while seller and
    // term still come from the parameters. A re-issue takes none of those three but still gets the
    // parameters' cash box.
    const struct {
        const char* name;
        bool reissue;
        QString userBox;
        QString type, seller, term, box;
        bool own;
    } cases[] = {
        {"parameters' cash box", false, "", "FC", "V1", "CON", "01", false},
        {"user's own cash box", false, "04", "CR", "V1", "CON", "04", true},
        {"e-CF re-issue: no document defaults", true, "", "", "", "", "01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc = SaleDocument();
        // Reset as well, or the reference description of an earlier case could satisfy the check
        // below.
        view = InvoiceHeaderView();
        LoadHeaderSettings(ctx(), doc.settings);
        // Set after the settings are loaded, since loading fills the same structure and would
        // replace it.
        doc.settings.userCashBox = c.userBox;
        session.EcfResendMode = c.reissue;
        // The result tells whether the box applied is the user's own, so it is true only for the
        // case with box 04.
        EXPECT_EQ(ApplyHeaderDefaults(ctx(), doc, view, LoadHeaderDefaults(ctx())), c.own);
        EXPECT_EQ(doc.tdo_codigo, c.type);
        EXPECT_EQ(doc.ven_codigo, c.seller);
        EXPECT_EQ(doc.cpa_codigo, c.term);
        EXPECT_EQ(doc.caj_codigo, c.box);
        EXPECT_EQ(doc.defaultCashCustomer, "CONTADO");
        EXPECT_EQ(doc.mon_codigo, "DOP");
        EXPECT_EQ(view.referenceDescription, "TIPO CR");
        EXPECT_TRUE(session.StockControlEnabled);
    }

    // A refusing document type leaves the rest of its block unapplied, the currency not.
    rights(true, false);
    doc = SaleDocument();
    LoadHeaderSettings(ctx(), doc.settings);
    // The last case above left this on, and a re-issue skips the document defaults, so the refusal
    // under test would never come up.
    session.EcfResendMode = false;
    prompt.clear();
    // Called without run: the refusal of the type is shown inside and doesn't reach the caller.
    // Seller and cash box then stay empty, while the currency is still set.
    ApplyHeaderDefaults(ctx(), doc, view, LoadHeaderDefaults(ctx()));
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Usted no puede hacer una factura al contado en esta localidad."});
    EXPECT_EQ(doc.ven_codigo, "");
    EXPECT_EQ(doc.caj_codigo, "");
    EXPECT_EQ(doc.mon_codigo, "DOP");
}

// TEST_P bodies run only once their suite is instantiated with parameters, so a new test on this
// fixture needs no registration of its own.
QUORBIT_ON_ALL_ENGINES(InvoiceHeader);

}  // namespace
