/*
 * Tries returns that must be refused and returns that must pass against invoice FT 100. The tests
 * alter the fixture's document, session flags, state or rows, mostly through tables of cases, and
 * compare the text that checkRefusal() gives back, an empty text meaning no refusal. After the
 * document's lines change, recompute(doc) has to run before the checks, because its totals are
 * derived from them. Cases that insert or update rows for a single scenario do so in a transaction
 * that is rolled back; what lives in memory survives the rollback and is restored or overwritten
 * by hand.
 */
#include "returns/ReturnSaveFixture.h"

#include <functional>

using namespace quorbit;

namespace {

using Fixture = quorbit::test::ReturnSaveTest;
// Adds nothing to the fixture: googletest takes the suite name from the class name, so a class of
// its own keeps these tests apart from other suites on the same base.
class ReturnSaveChecks : public Fixture {};

// Each check in its turn: the return is made wrong in one way only, and the refusal
// names the field the cursor goes back to.
TEST_P(ReturnSaveChecks, EachCheckRefusesWithItsTextAndFocus)
{
    struct Case {
        const char* name;
        // Kept as a closure because the table is built before any case runs; the change must
        // happen later, inside that case's transaction.
        std::function<void()> spoil;
        QString text;
        QString focus;
    };
    const QString zero = "STOP!!! Hay cantidades en cero en esta devolución.";
    // Spaces alone count as missing, as the type and the concept show. A missing warehouse sends
    // the cursor to the type field, not to a field of its own.
    const Case cases[] = {
        {"resend mode", [this] { session.EcfResendMode = true; },
         "STOP!!! No puede grabar en esta modalidad.", ""},
        {"replace mode", [this] { session.EcfReplaceMode = true; },
         "STOP!!! No puede grabar en esta modalidad.", ""},
        {"no type", [this] { doc.tdo_codigo = " "; }, "Debe especificar un tipo de documento",
         "editTdo_codigo"},
        {"no date", [this] { doc.dev_fecha = QDate(); }, "Debe especificar una fecha.",
         "editdev_fecha"},
        {"no warehouse", [this] { doc.alm_codigo.clear(); }, "Debe especificar un almacén",
         "editTdo_codigo"},
        {"no payment method", [this] { doc.fpa_codigo.clear(); },
         "Debe especificar una forma de pago", "Editfpa_codigo"},
        {"no concept", [this] { doc.dev_concepto = "  "; },
         "STOP!!! Antes de continuar, debe digitar el concepto para esta devolución.", "editdev_concepto"},
        {"no drawer for a type counted in the drawer", [this] { doc.caj_codigo.clear(); },
         "Debe especificar una caja.!", "editcaj_codigo"},
        {"a zero quantity",
         [this] {
             // Appended after the fixture's own line, which passes by itself, so one bad line is
             // enough to refuse the whole return.
             doc.lines.append(line("A1", 0));
         },
         zero, ""},
        {"a negative quantity", [this] { doc.lines.append(line("A1", -1)); }, zero, ""},
        {"a receipt type B04", [this] { doc.ncf_codigo = "B04"; },
         "STOP!!! Este tipo de comprobante no es válido.", ""},
        {"no receipt type", [this] { doc.ncf_codigo.clear(); },
         "STOP!!! Este tipo de comprobante no es válido.", ""},
        {"the net below the initial payment and the advance",
         [this] {
             // One cent too many: the fixture's net is 1,180.00 and its advance 300.00, so 880.01
             // + 300.00 = 1,180.01.
             db().execute("UPDATE facturas_desglose SET fac_inicial = ? WHERE fac_codigo = 100", {880.01});
         },
         "STOP. El monto del inicial es mayor que el total de la devolución!!!", ""},
        {"an invoice already returned in full",
         [this] {
             // Only a header is inserted, without detail lines, so the refusal rests on this row's
             // reference to the invoice and not on quantities already returned.
             insert("devoluciones_ventas",
                      {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "tdo_codigo_referencia",
                       "fac_codigo_referencia", "dev_neto"},
                      {"01", "001", "DV03", 1, "A", "FT", 100, 1770});
         },
         "Esta factura fue devuelta anteriormente!!!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases write rows. Without the rollback the initial payment of 880.01 would still be
        // there for the case after it, which would then be wrong in two ways.
        Transaction scenario(db());
        // The rollback restores rows only, so the document is copied before it is spoiled and put
        // back after the checks.
        const ReturnDocument kept = doc;
        c.spoil();
        recompute(doc);
        // A marker no case expects: an empty focus then proves that the refusal set it, not that
        // it was left over.
        lastFocus = "?";
        EXPECT_EQ(checkRefusal(), c.text);
        EXPECT_EQ(lastFocus, c.focus);
        doc = kept;
        // The session is not part of the copy either; a mode left on would refuse the cases that
        // follow.
        session.EcfResendMode = session.EcfReplaceMode = false;
        scenario.rollback();
    }
}

// What the checks let through: the return as the fixture makes it, its net exactly at
// the initial payment and advance, and a return saved before of an invoice that has
// been returned in full since (the full-return check is for new returns).
TEST_P(ReturnSaveChecks, WhatTheChecksLetThrough)
{
    // The baseline for the refusals above: the untouched return passes, so each refusal there
    // comes from the one thing changed.
    EXPECT_EQ(checkRefusal(), "");
    // 880.00 + 300.00 of advance is exactly the net, and equality passes. The update is not
    // undone, so it also holds for the last check below.
    db().execute("UPDATE facturas_desglose SET fac_inicial = ? WHERE fac_codigo = 100", {880});
    EXPECT_EQ(checkRefusal(), "") << "net 1,180.00 equal to initial and advance";
    insert("devoluciones_ventas",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "tdo_codigo_referencia",
            "fac_codigo_referencia", "dev_neto"},
           {"01", "001", "DV03", 1, "A", "FT", 100, 1770});
    // A number marks the document as saved before. With the same DV03 row in place, a new return
    // is refused as already returned.
    doc.dev_codigo = 15;
    EXPECT_EQ(checkRefusal(), "");
}

// Only a type that affects receivables is held to what its refund and the invoice's
// instalments hold, and it may go a cent above it.
TEST_P(ReturnSaveChecks, TheNetMayExceedTheBalanceByACent)
{
    struct Case {
        const char* name;
        bool affectsReceivables;
        const char* net;
        bool saved;
    };
    // The limit is the balance plus 0.01: 1,000.01 passes and 1,000.02 does not. The last case is
    // ten pesos over and still saved, because its type leaves receivables alone.
    const Case cases[] = {
        {"a cent above", true, "1000.01", true},
        {"two cents above", true, "1000.02", false},
        {"9.99 above", true, "1009.99", false},
        {"at the balance", true, "1000.00", true},
        {"10.00 above a cash return", false, "1010.00", true},
    };
    const QString refused = "STOP!!! Monto es mayor que el balance de la factura: 1,000.00";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = returnOf(c.affectsReceivables ? "DV02" : "DV01", 1);
        // With a single unit and no tax the net equals the price, so each case sets its net
        // directly; the assertion below stops the test if that no longer holds.
        doc.lines[0].price = Money::parse(c.net).toDouble();
        doc.lines[0].priceOrDiscountTyped = true;  // by an administrator
        doc.lines[0].taxed = false;
        recompute(doc);
        ASSERT_EQ(doc.totals.net, Money::parse(c.net));
        state.bAfectaCXC = c.affectsReceivables;
        state.InvoiceBalance = Money::parse("1000");
        if (c.saved) {
            const ReturnSaveResult r = save();
            EXPECT_EQ(header(doc.tdo_codigo, r.number)->money("dev_neto"), Money::parse(c.net));
        } else {
            storeInvoiceBalance();
            EXPECT_EQ(checkRefusal(), refused);
            EXPECT_EQ(refusal(), refused) << "the save checks too";
        }
        // No transaction wraps these cases, so saved returns are deleted by hand; left in place,
        // they would hold units of the invoice against the next case.
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle"})
            db().execute(QStringLiteral("DELETE FROM ") + table);
    }
}

// The quantity returned is bound by what was sold less what posted returns took and
// what the invoice's other pending returns hold, all lines of the article together and
// each in its own unit (a box CJ holds two units UND).
TEST_P(ReturnSaveChecks, NoLineReturnsMoreThanTheInvoiceStillHas)
{
    struct Case {
        const char* name;
        QList<ReturnLine> lines;
        // Goes to the invoice line's own returned quantity, while heldElsewhere becomes a detail
        // line of another pending return; the two reach the check by different ways.
        double postedReturned;
        double heldElsewhere;
        bool refused;
    };
    // The invoice sold three units of A1. One box and two units make 1 × 2 + 2 = 4 and are
    // refused; one box alone is 2 and passes. With two held elsewhere, 3 − 2 leaves one.
    const Case cases[] = {
        {"all three", {line("A1", 3)}, 0, 0, false},
        {"four of three", {line("A1", 4)}, 0, 0, true},
        {"two after one posted", {line("A1", 2)}, 1, 0, false},
        {"three after one posted", {line("A1", 3)}, 1, 0, true},
        {"two while another pending return holds two", {line("A1", 2)}, 0, 2, true},
        {"one while another pending return holds two", {line("A1", 1)}, 0, 2, false},
        {"two lines of two", {line("A1", 2), line("A1", 2)}, 0, 0, true},
        {"one box of two units", {line("A1", 1, "CJ")}, 0, 0, false},
        {"two boxes of two units", {line("A1", 2, "CJ")}, 0, 0, true},
        {"one box and two units", {line("A1", 1, "CJ"), line("A1", 2)}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        db().execute("UPDATE facturas_detalle SET dfa_cantidad_devuelta = ? WHERE fac_codigo = 100",
                     {c.postedReturned});
        if (c.heldElsewhere > 0) {
            insert("devoluciones_ventas",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "tdo_codigo_referencia",
                    "fac_codigo_referencia", "dev_neto"},
                   {"01", "001", "DV03", 1, "P", "FT", 100, 100});
            insert("devoluciones_ventas_detalle",
                   {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dde_item", "art_codigo", "dde_cantidad"},
                   {"01", "001", "DV03", 1, 1, "A1", c.heldElsewhere});
        }
        doc.lines = c.lines;
        recompute(doc);
        const QString text = checkRefusal();
        // Only the opening words are compared, since the rest of the text carries quantities that
        // differ from case to case.
        EXPECT_EQ(text.startsWith("STOP!!! La cantidad a devolver del artículo A1"), c.refused) << text.toStdString();
        scenario.rollback();
    }
}

// A pending return that was printed or whose e-CF has a status row is not written
// again; one that was neither is.
TEST_P(ReturnSaveChecks, APrintedOrIssuedReturnIsNotSavedAgain)
{
    const QString refused = "STOP!!! Esta devolución ya fue impresa o enviada a la DGII y no puede ser modificada.";
    struct Case {
        const char* name;
        const char* printed;
        bool ecfRow;
        bool refused;
    };
    const Case cases[] = {
        {"neither", "N", false, false},
        {"printed", "S", false, true},
        {"with an e-CF status row", "N", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        insert("devoluciones_ventas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "dev_impresa",
                "tdo_codigo_referencia", "fac_codigo_referencia", "dev_ncf", "ncf_codigo"},
               {"01", "001", "DV01", 15, "P", c.printed, "FT", 100, "E340000000003", "E34"});
        // The status table keeps the return's number in fac_codigo, so 15 here is the return and
        // not an invoice.
        if (c.ecfRow)
            insert("ecf_estados", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado"},
                   {"01", "001", "DV01", 15, "P"});
        doc.dev_codigo = 15;
        // The receipt field holds the full number stored in dev_ncf here, not just the type E34;
        // the first case shows that the checks accept it.
        doc.ncf_codigo = "E340000000003";
        EXPECT_EQ(checkRefusal(), c.refused ? refused : QString());
        scenario.rollback();
    }
}

}  // namespace

// TEST_P bodies run only for an instantiated suite. The class is in the unnamed namespace but
// still visible here, within the same translation unit.
QUORBIT_ON_ALL_ENGINES(ReturnSaveChecks);
