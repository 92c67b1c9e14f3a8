#include "returns/CreditNoteFixture.h"
#include "returns/ReturnHeaderRules.h"

using namespace quorbit;

namespace {

class CreditNote : public quorbit::test::CreditNoteTest {};

// The type exit under the credit-note policy: a type of another class, then a type that
// does not touch receivables, are refused at the type; NC01 is taken.
TEST_P(CreditNote, TheTypeMustBeACreditNoteThatTouchesReceivables)
{
    struct Case {
        const char* type;
        const char* refusal;
    } cases[] = {
        {"DV02", "Este documento debe ser tipo Nota de Crédito."},
        {"NC02", "STOP!!! Este documento no afecta cxc."},
        {"NC01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QString text;
        QString focus;
        try {
            const ReturnTypeRules rules = ReadReturnType(ctx(), CreditNoteKind(), c.type, QString());
            EXPECT_TRUE(rules.bAfectaCXC);
            EXPECT_EQ(rules.ncfField, "E34");
        } catch (const Refusal& r) {
            text = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.refusal));
        if (!text.isEmpty()) {
            EXPECT_EQ(focus, "editTdo_codigo");
        }
    }
    // The returns window keeps taking a return type that does not touch receivables.
    EXPECT_FALSE(ReadReturnType(ctx(), SalesReturnKind(), "DV01", QString()).bAfectaCXC);
}

TEST_P(CreditNote, ThePaymentMethodMustBeACreditOne)
{
    struct Case {
        const char* method;
        const char* refusal;
    } cases[] = {
        {"CR", ""},
        {"CRM", ""},
        {"EFE", "STOP!!! Esta forma de pago debe ser tipo crédito"},
        {"SIN", "STOP!!! Esta forma de pago debe ser tipo crédito"},
        {"XX", "Forma de Pago no encontrada. Por favor verifique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        QString text;
        try {
            CheckCreditNotePaymentMethod(ctx(), c.method);
        } catch (const UserError& e) {
            text = e.text();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.refusal));
    }
}

// The invoice called up gives the single line of the credit-note article with its
// amounts, the article's flag and the company's rate; its header's warehouse, or the
// location's default one when it has none.
TEST_P(CreditNote, TheInvoiceGivesTheArticlesSingleLine)
{
    const CreditNoteInvoice called = LoadCreditNoteInvoice(ctx(), "FT", 200);
    EXPECT_EQ(called.warehouse, "09");
    const ReturnLine& l = called.line;
    EXPECT_EQ(l.warehouse, "09");
    EXPECT_EQ(l.article, "NC");
    EXPECT_EQ(l.description, "NOTA DE CREDITO");
    EXPECT_EQ(l.unit, "UND");
    EXPECT_EQ(l.quantity, 1);
    EXPECT_EQ(l.price, 500);
    EXPECT_EQ(l.discountPercent, 0);
    EXPECT_EQ(l.tax, Money::parse("90"));
    EXPECT_EQ(l.net, Money::parse("590"));
    EXPECT_EQ(l.unitCost, 0);
    EXPECT_TRUE(l.taxed);
    EXPECT_EQ(l.taxPercent, 18);

    invoice(201, "E310000000003", "0", "500", "90", "590", "02");
    EXPECT_EQ(LoadCreditNoteInvoice(ctx(), "FT", 201).warehouse, "02");
    db().execute("UPDATE articulos SET art_ind_impuesto = ? WHERE art_codigo = ?", {"N", "NC"});
    EXPECT_FALSE(LoadCreditNoteInvoice(ctx(), "FT", 201).line.taxed);
}

// Without a credit-note article (not set, or not among the articles) the invoice is
// not reported missing: the message names the billing parameters' article.
TEST_P(CreditNote, AMissingCreditNoteArticleIsNamed)
{
    for (const QVariant& article : {QVariant(), QVariant(QString("NOEXISTE"))}) {
        db().execute("UPDATE parametros_fac SET art_codigo_nc = ?", {article});
        QString text;
        QString focus;
        try {
            LoadCreditNoteInvoice(ctx(), "FT", 200);
        } catch (const Refusal& r) {
            text = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(text, CreditNoteArticleMissingText());
        EXPECT_NE(text, "Factura no encontrada.");
        EXPECT_EQ(focus, "editfac_codigo_referencia");
    }
    // A missing invoice still says so.
    db().execute("UPDATE parametros_fac SET art_codigo_nc = ?", {"NC"});
    EXPECT_THROW(LoadCreditNoteInvoice(ctx(), "FT", 999), Refusal);
}

// A credit note of 500.00 + 90.00: pending, its line with the article, no cost, no
// drawer movement, receivable or refund number, even for a type counted in the drawer
// on an invoice with an advance; the drawer is kept on the header as for a return.
TEST_P(CreditNote, ASavedCreditNoteWritesNoDrawerReceivableOrRefund)
{
    insert("facturas_desglose",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo"},
           {"01", "001", "FT", 200, 0, 100});
    // The instalments owe the note's 590.00 beside the advance a note gives no refund of.
    state.InvoiceBalance = Money::parse("690");
    for (const char* type : {"NC01", "NC03"}) {
        SCOPED_TRACE(type);
        doc = creditNoteOf(type, 200, "E310000000002", 500);
        doc.lines.first().unitCost = 291;  // an administrator's line with a cost keeps none
        state.TypeCountsInDrawer = QString(type) == "NC03" ? "S" : "N";
        const ReturnSaveResult r = saveCredit();
        EXPECT_EQ(r.number, 1);
        EXPECT_EQ(r.refundNumber, 0);
        const Row h = *header(type, 1);
        EXPECT_EQ(h.text("dev_estado"), "P");
        EXPECT_EQ(h.text("dev_impresa"), "N");
        EXPECT_EQ(h.money("dev_bruto"), Money::parse("500"));
        EXPECT_EQ(h.money("dev_impuesto"), Money::parse("90"));
        EXPECT_EQ(h.money("dev_neto"), Money::parse("590"));
        EXPECT_EQ(h.money("dev_costo"), Money());
        EXPECT_EQ(h.integer("cxc_codigo"), 0);
        EXPECT_EQ(h.text("tdo_codigo_recibo"), "");
        EXPECT_EQ(h.text("caj_codigo"), QString(type) == "NC03" ? "01" : "");
        EXPECT_EQ(h.text("fpa_codigo"), "CR");
        const QList<Row> l = lines(type, 1);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].text("art_codigo"), "NC");
        EXPECT_EQ(l[0].number("dde_costo_unitario"), 0);
        EXPECT_EQ(l[0].money("dde_costo_total"), Money());
        EXPECT_EQ(l[0].number("dde_porciento_itbis"), 18);
        EXPECT_EQ(count("cuadre_caja_detalle"), 0);
        EXPECT_EQ(count("transacciones_cxc WHERE tdo_codigo <> 'FT'"), 0);
        EXPECT_EQ(counter("RD"), 7);
        db().execute("DELETE FROM devoluciones_ventas");
    }
}

// The balance check allows a cent of rounding over what the invoice's instalments
// hold, as stored; a paid invoice (balance 0) takes no more than a cent and says "0.00".
TEST_P(CreditNote, TheNetMayPassTheBalanceByACent)
{
    state.CustomerPaysTax = "N";
    struct Case {
        const char* balance;
        double price;
        const char* refusal;
    } cases[] = {
        {"499.99", 500, ""},
        {"499.98", 500, "STOP!!! Monto es mayor que el balance de la factura: 499.98"},
        {"499.90", 500, "STOP!!! Monto es mayor que el balance de la factura: 499.90"},
        {"0", 0.01, ""},
        {"0", 0.02, "STOP!!! Monto es mayor que el balance de la factura: 0.00"},
        {"0", 0.10, "STOP!!! Monto es mayor que el balance de la factura: 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.balance + QString(" ") + QString::number(c.price)).toStdString());
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'FT'");
        doc = creditNoteOf("NC01", 200, "E310000000002", c.price);
        state.InvoiceBalance = Money::parse(c.balance);
        EXPECT_EQ(creditRefusal(), QString::fromUtf8(c.refusal));
        db().execute("DELETE FROM devoluciones_ventas");
        db().execute("DELETE FROM devoluciones_ventas_detalle");
    }
}

// The checks' texts of a credit note, and a drawer required even for a type outside
// the drawer.
TEST_P(CreditNote, TheChecksSpeakOfTheCreditNote)
{
    struct Case {
        const char* name;
        std::function<void(ReturnDocument&)> change;
        const char* refusal;
    } cases[] = {
        {"concept", [](ReturnDocument& d) { d.dev_concepto = " "; },
         "STOP!!! Antes de continuar, debe digitar el concepto para esta Nota de crédito."},
        {"drawer", [](ReturnDocument& d) { d.caj_codigo.clear(); }, "Debe especificar una caja.!"},
        {"quantity", [](ReturnDocument& d) { d.lines.first().quantity = 0; },
         "STOP!!! Hay cantidades en cero en esta Nota de crédito."},
        // The article is not one of the invoice's: no returnable quantity is asked of it.
        {"article", [](ReturnDocument&) {}, ""},
    };
    storeInvoiceBalance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = creditNoteOf("NC01", 200, "E310000000002", 500);
        c.change(doc);
        QString text;
        try {
            CheckReturnForSave(ctx(), CreditNoteKind(), doc, state);
        } catch (const Refusal& r) {
            text = r.text();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.refusal));
    }
}

// The save recomputes the line, then checks the balance on what it will store: no
// tax on an invoice of NCF type 44 (its percent stored as 0) nor for a customer who
// pays none, and a price typed without leaving its row counted at its new amount.
TEST_P(CreditNote, TheSaveChecksWhatItRecomputes)
{
    struct Case {
        const char* name;
        const char* invoiceNcf;
        const char* customerPays;
        double price;
        const char* balance;
        const char* refusal;
        const char* tax;
        const char* net;
        double percent;
    } cases[] = {
        // Shown with the invoice's 90.00 of tax (590.00 above 500.00): stored without it.
        {"E44", "E440000000001", "S", 500, "500", "", "0", "500", 0},
        {"E31", "E310000000002", "S", 500, "590", "", "90", "590", 18},
        {"no ITBIS", "E310000000002", "N", 500, "500", "", "0", "500", 18},
        // The shown net is still 590.00; 700.00 typed gives 826.00.
        {"price typed", "E310000000002", "S", 700, "590",
         "STOP!!! Monto es mayor que el balance de la factura: 590.00", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = creditNoteOf("NC01", 200, c.invoiceNcf, 500);
        doc.lines.first().price = c.price;  // the amounts shown stay those of 500.00 + 18 %
        state.CustomerPaysTax = c.customerPays;
        state.InvoiceBalance = Money::parse(c.balance);
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'FT'");
        const QString refusal = creditRefusal();
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        if (!*c.refusal && refusal.isEmpty()) {
            const Row h = *header("NC01", 1);
            EXPECT_EQ(h.money("dev_impuesto"), Money::parse(c.tax));
            EXPECT_EQ(h.money("dev_neto"), Money::parse(c.net));
            EXPECT_EQ(h.money("dev_subtotal"), Money::parse("500"));
            EXPECT_EQ(lines("NC01", 1).first().number("dde_porciento_itbis"), c.percent);
        }
        db().execute("DELETE FROM devoluciones_ventas");
        db().execute("DELETE FROM devoluciones_ventas_detalle");
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = 0 WHERE tdo_codigo = 'NC01'");
    }
}

// The "44" rule is the credit note's: a return keeps the line's tax on such an invoice.
TEST_P(CreditNote, OnlyTheCreditNoteLeavesType44Untaxed)
{
    state.CustomerPaysTax = "S";
    EXPECT_TRUE(ReturnSaveTaxSettings(CreditNoteKind(), state, "E440000000001").invoiceOfType44);
    EXPECT_FALSE(ReturnSaveTaxSettings(CreditNoteKind(), state, "E310000000001").invoiceOfType44);
    EXPECT_FALSE(ReturnSaveTaxSettings(SalesReturnKind(), state, "E440000000001").invoiceOfType44);
}

// A credit note of a discounted invoice credits its subtotal: gross 500.00, no discount.
TEST_P(CreditNote, ADiscountedInvoiceIsCreditedAtItsSubtotal)
{
    invoice(300, "E310000000004", "100", "500", "90", "590");
    const CreditNoteInvoice called = LoadCreditNoteInvoice(ctx(), "FT", 300);
    doc = creditNoteOf("NC01", 300, "E310000000004", 0);
    doc.lines = {called.line};
    saveCredit();
    const Row h = *header("NC01", 1);
    EXPECT_EQ(h.money("dev_bruto"), Money::parse("500"));
    EXPECT_EQ(h.money("dev_descuento"), Money());
    EXPECT_EQ(h.money("dev_neto"), Money::parse("590"));
}

// Returns and credit notes of one invoice count against one limit: a return of the
// full net blocks a new credit note, and a credit note of the full net a new return.
TEST_P(CreditNote, ReturnsAndCreditNotesShareOneLimit)
{
    // The limit alone: the documents' types are held to no balance.
    state.bAfectaCXC = false;
    const auto blocked = [&](const ReturnDocumentKind& kind) {
        try {
            CheckReturnForSave(ctx(), kind, doc, state);
        } catch (const Refusal& r) {
            return r.text() == "Esta factura fue devuelta anteriormente!!!";
        }
        return false;
    };
    const QStringList h{"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "tdo_codigo_referencia",
                        "fac_codigo_referencia", "dev_neto", "dev_estado"};
    for (const char* stateOfReturn : {"P", "A"}) {
        SCOPED_TRACE(stateOfReturn);
        insert("devoluciones_ventas", h, {"01", "001", "DV01", 50, "FT", 200, Money::parse("590").toVariant(),
                                          stateOfReturn});
        EXPECT_TRUE(blocked(CreditNoteKind()));
        db().execute("DELETE FROM devoluciones_ventas");
    }
    // An annulled return blocks nothing.
    insert("devoluciones_ventas", h, {"01", "001", "DV01", 50, "FT", 200, Money::parse("590").toVariant(), "N"});
    EXPECT_FALSE(blocked(CreditNoteKind()));
    db().execute("DELETE FROM devoluciones_ventas");

    saveCredit();
    doc = returnOf("DV01", 1);
    doc.fac_codigo_referencia = 200;
    EXPECT_TRUE(blocked(SalesReturnKind()));
}

// A credit note proposes and accepts only what the invoice still owes: its amounts
// less those of its pending and posted returns and credit notes (an annulled one
// counts for nothing); more is refused, and a note saved again does not count itself.
TEST_P(CreditNote, ItCreditsOnlyWhatTheInvoiceStillOwes)
{
    const QStringList h{"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "tdo_codigo_referencia",
                        "fac_codigo_referencia", "dev_subtotal", "dev_impuesto", "dev_neto", "dev_estado"};
    const auto returned = [&](int number, const char* subtotal, const char* tax, const char* net, const char* state) {
        insert("devoluciones_ventas", h,
               {"01", "001", "DV01", number, "FT", 200, Money::parse(subtotal).toVariant(),
                Money::parse(tax).toVariant(), Money::parse(net).toVariant(), state});
    };
    returned(50, "200", "36", "236", "P");
    returned(51, "100", "18", "118", "A");
    returned(52, "150", "27", "177", "N");

    const ReturnLine line = LoadCreditNoteInvoice(ctx(), "FT", 200).line;
    EXPECT_EQ(line.price, 200);
    EXPECT_EQ(line.tax, Money::parse("36"));
    EXPECT_EQ(line.net, Money::parse("236"));

    state.CustomerPaysTax = "S";
    const struct Case {
        double price;
        const char* refusal;
    } cases[] = {
        {200, ""},
        {201, "STOP!!! El monto de esta Nota de crédito (237.18) es mayor que lo que la factura aún debe: 236.00 "
              "(devoluciones y notas de crédito pendientes o actualizadas: 354.00)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        doc = creditNoteOf("NC01", 200, "E310000000002", c.price);
        EXPECT_EQ(creditRefusal(), QString::fromUtf8(c.refusal));
        db().execute("DELETE FROM devoluciones_ventas WHERE tdo_codigo = ?", {"NC01"});
        db().execute("DELETE FROM devoluciones_ventas_detalle WHERE tdo_codigo = ?", {"NC01"});
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = 0 WHERE tdo_codigo = 'NC01'");
    }
    // A note of 236.00 saved again: it is not counted against itself, and with it the
    // invoice owes nothing more.
    doc = creditNoteOf("NC01", 200, "E310000000002", 200);
    doc.dev_codigo = saveCredit().number;
    EXPECT_EQ(creditRefusal(), "");
    EXPECT_EQ(LoadCreditNoteInvoice(ctx(), "FT", 200).line.net, Money());
}

// A credit note no longer pending is refused with its own state text.
TEST_P(CreditNote, ANoteNoLongerPendingIsNotSavedAgain)
{
    doc.dev_codigo = saveCredit().number;
    db().execute("UPDATE devoluciones_ventas SET dev_estado = ?", {"A"});
    EXPECT_EQ(creditRefusal(),
              QString::fromUtf8("STOP!!! Esta Nota de crédito no puede ser guadada debido a su estado: ['Actualizada']"));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(CreditNote);
