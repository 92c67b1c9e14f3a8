/*
 * Drives the hold and reload functions of the point of sale and checks what they leave in the
 * shared sale and state. SetUp stores sales in different states, then each test calls a free
 * function with ctx(), sale and state and reads those same objects afterwards. The hold tests pass
 * a recording save step, so they see in which state a save runs without writing a sale. Refusals
 * are thrown; refusalOf turns them into text, which is empty when nothing was thrown. Tests with a
 * table of cases reuse one fixture, so they must reset whatever an earlier case may have left.
 */
#include "pos/PosHold.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Saved sales of type FT at location 001: FT-41 posted (e-NCF E320000000041, two
// lines, a financing breakdown and an advance applied), FT-42 rejected, FT-43
// pending with the older receipt type B02, and held sales FT-44 (June 14th), FT-45
// and FT-46 (June 15th); a held sale of another location.
class PosHold : public test::PosTest {
protected:
    void SetUp() override
    {
        // The base part comes first, since the inserts and the state used below belong to it.
        PosTest::SetUp();
        // The loaded sale's receipt type label is expected to be this description. B02 gets no
        // such row.
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion"},
               {"01", "E32", "FACTURA DE CONSUMO ELECTRONICA"});
        insert("tipos_documentos",
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_ind_ncf", "ncf_codigo"},
               {"01", "FT", "FACTURA CONTADO", "FT", "S", "E32"});
        insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
               {"01", "001", "FT", 47});
        saleRow("001", 41, "A", QDate(2026, 6, 10), "E32", "E320000000041", "236.00");
        saleRow("001", 42, "R", QDate(2026, 6, 10), "E32", "E320000000042", "50.00");
        saleRow("001", 43, "P", QDate(2026, 6, 11), "B02", "B0200000017", "75.00");
        saleRow("001", 44, "H", QDate(2026, 6, 14), "E32", "E320000000044", "10.00");
        // 46 goes in before 45 on purpose: they share a date, and a list in plain insertion order
        // would give 44, 46, 45, which the listing test rejects.
        saleRow("001", 46, "H", QDate(2026, 6, 15), "E32", "E320000000046", "30.00");
        saleRow("001", 45, "H", QDate(2026, 6, 15), "E32", "E320000000045", "20.00");
        // This has the latest date and the highest number, so it would head the list of held sales
        // if the location were not part of the search.
        saleRow("002", 47, "H", QDate(2026, 6, 16), "E32", "E320000000047", "40.00");
        // The two stored nets add up to the sale's net: 118.00 + 118.00 = 236.00.
        line(41, 1, "0001", 2, "100.00", "18.00", "118.00");
        line(41, 2, "0002", 1, "100.00", "18.00", "118.00");
        // The name here differs from the one in facturas, so the load test can tell which table
        // each customer field is read from.
        insert("facturas_clientes_contado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo", "clt_nombres", "clt_cedula"},
               {"01", "001", "FT", 41, "CONTADO", "PEDRO MARTE", "40212345678"});
        // The figures agree with the sale: 4 instalments of 50 make 200, and 200 with the initial
        // 36 makes 236. The due date is stored as day/month/year text, so loading has to parse it.
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_cuotas",
                "fac_monto_cuotas", "fac_restante", "fac_vence_pcuota", "fpa_codigo"},
               {"01", "001", "FT", 41, 36, 4, 50, 200, "15/07/2026", "EF"});
        // The advance AN-3 is tied to FT-41 by the reference columns; its own number is in
        // cxc_codigo.
        insert("anticipo_aplicado",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia",
                "cxc_codigo_referencia", "ana_monto", "cxc_pendiente"},
               {"01", "001", "AN", 3, "FT", 41, 20, 80});
        // Lets tests hold a sale with an empty approval callback; the test of the right itself
        // sets this for each case.
        state.userMayDeleteItems = true;
    }

    // The net also serves as gross and subtotal, with zero tax, so a row agrees with itself
    // without any detail lines.
    void saleRow(const QString& location, int number, const QString& saleState, QDate date, const QString& receipt,
                 const QString& ncf, const char* net)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado", "fac_fecha", "clt_codigo",
                "clt_nombres", "ven_codigo", "caj_codigo", "ncf_codigo", "fac_ncf", "fac_bruto", "fac_impuesto",
                "fac_subtotal", "fac_neto", "fac_costo"},
               {"01", location, "FT", number, saleState, date, "CONTADO", "CLIENTE CONTADO", "V1", "C1", receipt, ncf,
                Amount(net).toVariant(), 0, Amount(net).toVariant(), Amount(net).toVariant(), 0});
    }

    void line(int number, int item, const QString& article, double quantity, const char* price, const char* itbis,
              const char* net)
    {
        // The detail row has no description column, yet a loaded line is expected to show one, so
        // the article must exist.
        article_(article);
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "tpi_codigo", "art_codigo",
                "unm_codigo", "dfa_cantidad", "dfa_precio_itbis", "dfa_precio", "dfa_impuesto", "dfa_neto"},
               {"01", "001", "FT", number, item, "T1", article, "UND", quantity, Amount(price).toVariant(),
                Amount(price).toVariant(), Amount(itbis).toVariant(), Amount(net).toVariant()});
    }

    void article_(const QString& code) { article(code, 100); }

    // A save that records the sale state it ran in, or fails when told.
    PosSaveStep recordingSave(bool fails = false)
    {
        // The step holds a pointer to the fixture and must not outlive the test. It records before
        // it throws, so a failed save still leaves its trace.
        return [this, fails] {
            savedInState << state.saleState;
            if (fails)
                throw Refusal(QStringLiteral("Debe especificar un vendedor."));
        };
    }

    // One entry for each save started, in order; an empty list proves that no save was reached.
    QStringList savedInState;
};

TEST_P(PosHold, AnEmptySaleListsTheHeldSalesNewestFirst)
{
    // A zero total is what makes the call list held sales instead of holding this one.
    sale.totals.total = Money();
    const HoldResult result = HoldSale(ctx(), sale, state, {}, recordingSave());
    EXPECT_EQ(result.outcome, HoldOutcome::Listed);
    QList<qint64> numbers;
    for (const PosHeldSale& held : result.held)
        numbers << held.number;
    // 46 and 45 share June 15th, so the higher number goes first; 44 is a day older and comes
    // last.
    EXPECT_EQ(numbers, (QList<qint64>{46, 45, 44}));
    EXPECT_EQ(result.held[0].date, QDate(2026, 6, 15));
    EXPECT_EQ(result.held[0].net, Amount("30"));
    EXPECT_TRUE(savedInState.isEmpty());
}

// Either flag alone is enough to hold. The supervisor is asked when both are false, and the answer
// then decides.
TEST_P(PosHold, HoldingNeedsTheRightOrASupervisor)
{
    const QString refused = "STOP!!! Usted no Puede poner facturas en HOLD";
    struct Case {
        const char* name;
        bool userMayDelete;
        bool saveWithoutPrinting;
        bool approved;
        QString refusal;
        // Whether the approval callback must have been called.
        bool asked;
    };
    const Case cases[] = {
        {"user with the right", true, false, false, "", false},
        {"saving without printing allowed", false, true, false, "", false},
        {"supervisor approves", false, false, true, "", true},
        {"no supervisor's approval", false, false, false, refused, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise carry the save of the case before.
        savedInState.clear();
        state.userMayDeleteItems = c.userMayDelete;
        state.saveWithoutPrintingAllowed = c.saveWithoutPrinting;
        // Above zero, so that the call holds the sale rather than listing.
        sale.totals.total = Amount("10");
        QStringList asked;
        const RightApproval approve = [&](const QString& right) {
            asked << right;
            return c.approved;
        };
        HoldResult result;
        EXPECT_EQ(refusalOf([&] { result = HoldSale(ctx(), sale, state, approve, recordingSave()); }), c.refusal);
        // Comparing whole lists also catches a second question or a question about another right.
        EXPECT_EQ(asked, c.asked ? QStringList{"usr_borra_item"} : QStringList{});
        // The sale state must already be H when the save runs, and a refusal must come before the
        // save.
        EXPECT_EQ(savedInState, c.refusal.isEmpty() ? QStringList{"H"} : QStringList{});
        // After a refusal the result is still the default one, so its outcome says nothing.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.outcome, HoldOutcome::Held);
        }
        // H lasts just for the save: the working state is P again after success and after refusal.
        EXPECT_EQ(state.saleState, "P");
    }
}

TEST_P(PosHold, AFailedOrRefusedHoldLeavesTheSaleAsItWas)
{
    sale.totals.total = Amount("10");
    sale.header.sellerCode = "V1";
    EXPECT_EQ(refusalOf([&] { HoldSale(ctx(), sale, state, {}, recordingSave(true)); }),
              "Debe especificar un vendedor.");
    // Shows that the save was reached in state H, so the P checked next was put back after the
    // exception and is not merely an untouched value.
    EXPECT_EQ(savedInState, QStringList{"H"});
    EXPECT_EQ(state.saleState, "P");
    EXPECT_EQ(sale.header.sellerCode, "V1");

    // A posted sale brought back is never written again.
    savedInState.clear();
    sale.loadedState = "A";
    // Any refusal text will do here; the wording is not fixed by this test.
    EXPECT_FALSE(refusalOf([&] { HoldSale(ctx(), sale, state, {}, recordingSave()); }).isEmpty());
    sale.loadedState = "R";
    EXPECT_FALSE(refusalOf([&] { HoldSale(ctx(), sale, state, {}, recordingSave()); }).isEmpty());
    EXPECT_TRUE(savedInState.isEmpty());
}

TEST_P(PosHold, TheNumberIsCheckedBeforeAnythingIsRead)
{
    const QString invalid = "STOP!!! Este numero no es válido por lo que el sistema dejará este campo en blanco.";
    struct Case {
        const char* name;
        QString typed;
        QString refusal;
    };
    const Case cases[] = {
        {"10 digits", "1234567890", invalid},
        {"a letter", "4a", invalid},
        {"a quote", "1'", invalid},
        {"a sign", "-41", invalid},
        {"a fraction", "41.5", invalid},
    };
    // Reading the sale now fails: a refusal can only come before any read.
    db().execute("ALTER TABLE facturas RENAME TO facturas_apartadas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in as if typed, so that finding it empty afterwards proves that the refusal
        // cleared it.
        sale.header.saleNumber = c.typed;
        EXPECT_EQ(refusalOf([&] { LoadSavedPosSale(ctx(), sale, state, c.typed); }), c.refusal);
        EXPECT_TRUE(sale.header.saleNumber.isEmpty());
    }
    // A blank number starts a new sale at the current location, reading nothing.
    state.saleLocation = "009";
    EXPECT_EQ(LoadSavedPosSale(ctx(), sale, state, "  ").outcome, PosLoadOutcome::NewSale);
    EXPECT_EQ(state.saleLocation, "001");
}

// Posted and rejected sales open read-only with a notice, while a pending one stays editable
// without any. A cashier is turned away from the posted sale alone.
TEST_P(PosHold, APostedSaleIsRefusedToACashierAndShownToASupervisor)
{
    struct Case {
        const char* name;
        QString number;
        bool cashier;
        QString refusal;
        QString notice;
        bool readOnly;
    };
    const Case cases[] = {
        {"posted, cashier", "41", true, "STOP!!! Usted no tiene acceso a consultar esta factura", "", false},
        {"posted, supervisor", "41", false, "", "Esta factura está actualizada.!", true},
        {"rejected, cashier", "42", true, "", "Esta factura está Rechazada.!", true},
        {"pending, cashier", "43", true, "", "", false},
        {"not found", "99", false,
         "La factura 'FT-99' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de documento y "
         "número e inténtelo nuevamente.",
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sale for each case: the rejected sale leaves a read-only one behind, which would
        // spoil the pending case after it.
        sale = PosSale{};
        sale.header.documentType = "FT";
        sale.header.saleNumber = c.number;
        session.UserIsCashier = c.cashier;
        PosLoadResult result;
        EXPECT_EQ(refusalOf([&] { result = LoadSavedPosSale(ctx(), sale, state, c.number); }), c.refusal);
        EXPECT_EQ(result.notice, c.notice);
        EXPECT_EQ(sale.readOnly(), c.readOnly);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.outcome, PosLoadOutcome::Loaded);
        }
        // The cleared number is checked for the cashier's refusal; the not-found case runs as a
        // supervisor and leaves this open.
        if (c.cashier && !c.refusal.isEmpty()) {
            EXPECT_TRUE(sale.header.saleNumber.isEmpty());
        }
    }
}

// Loads FT-41 and then FT-43 into the same sale object, so anything left over from the first would
// show in the second.
TEST_P(PosHold, ALoadedSaleTakesItsOwnRowsAndNothingOfTheSaleBefore)
{
    sale.header.documentType = "FT";
    const PosLoadResult posted = LoadSavedPosSale(ctx(), sale, state, "41");
    // The sequence is the receipt number without its three-character type: E32 and ten digits
    // here, B02 and eight digits for FT-43 below.
    EXPECT_EQ(posted.ncfSequence, "0000000041");
    EXPECT_EQ(sale.header.receiptType, "E32");
    EXPECT_EQ(sale.header.receiptTypeLabel, "FACTURA DE CONSUMO ELECTRONICA");
    EXPECT_EQ(sale.header.customerName, "CLIENTE CONTADO");
    // The identity number comes from facturas_clientes_contado, while the name above is the one in
    // facturas.
    EXPECT_EQ(sale.header.rnc, "40212345678");
    EXPECT_EQ(sale.header.saleDate, QDate(2026, 6, 10));
    EXPECT_EQ(sale.totals.total, Amount("236"));
    ASSERT_EQ(sale.lines.size(), 2);
    EXPECT_EQ(sale.lines[0].articleCode, "0001");
    EXPECT_EQ(sale.lines[0].quantity, 2);
    // The net is read as stored and not worked out again: 2 x 100.00 alone would already be 200.
    EXPECT_EQ(sale.lines[0].net, Amount("118"));
    EXPECT_EQ(sale.lines[1].description, "ARTICULO 0002");
    // Counts lines, not units: the quantities 2 and 1 would make 3.
    EXPECT_EQ(sale.totals.itemCount, 2);
    EXPECT_EQ(sale.financing.instalments, 4);
    EXPECT_EQ(sale.financing.instalmentAmount, Amount("50"));
    EXPECT_EQ(sale.financing.firstInstalmentDue, QDate(2026, 7, 15));
    ASSERT_EQ(sale.advances.size(), 1);
    EXPECT_EQ(sale.advances[0].amount, Amount("20"));
    // The maximum is the advance's pending amount, cxc_pendiente.
    EXPECT_EQ(sale.advances[0].maximum, Amount("80"));

    // A sale stored without breakdown or advances has none.
    const PosLoadResult older = LoadSavedPosSale(ctx(), sale, state, "43");
    EXPECT_EQ(older.ncfSequence, "00000017");
    // The 4 instalments of FT-41 must be gone, although there is no row for FT-43 to overwrite
    // them.
    EXPECT_EQ(sale.financing.instalments, 0);
    EXPECT_TRUE(sale.financing.initialPayment.isZero());
    EXPECT_TRUE(sale.advances.isEmpty());
    EXPECT_TRUE(sale.lines.isEmpty());
    EXPECT_FALSE(sale.readOnly());
}

TEST_P(PosHold, AHeldSaleIsTakenUpAsPending)
{
    // Set beforehand so that the P found later must come from the call.
    state.saleState = "H";
    // The first held sale is FT-46, the newest. On an empty list value(0) gives a default entry,
    // so the checks below fail without a crash.
    const PosHeldSale held = HeldSales(ctx()).value(0);
    const PosLoadResult result = TakeUpHeldSale(ctx(), sale, state, held);
    EXPECT_EQ(result.outcome, PosLoadOutcome::Loaded);
    EXPECT_EQ(state.saleState, "P");
    EXPECT_EQ(sale.header.saleNumber, "46");
    // The state in the database is remembered apart from the working state, which is already P.
    EXPECT_EQ(sale.loadedState, "H");
    EXPECT_FALSE(sale.readOnly());
    EXPECT_EQ(sale.totals.total, Amount("30"));
}

// The number is open to typing while the total is zero; a single cent closes it. An empty date is
// accepted and gives a null date, while a well-formed day that does not exist, such as February
// 31st, is refused.
TEST_P(PosHold, SaleNumberAndDateFields)
{
    sale.totals.total = Amount("0");
    EXPECT_TRUE(SaleNumberMayBeTyped(sale));
    sale.totals.total = Amount("0.01");
    EXPECT_FALSE(SaleNumberMayBeTyped(sale));

    struct Case {
        const char* typed;
        QDate date;
        QString refusal;
    };
    const Case cases[] = {
        {"15/06/2026", QDate(2026, 6, 15), ""},
        {"", QDate(), ""},
        {"31/02/2026", QDate(), "Fecha no válida.!"},
        {"hoy", QDate(), "Fecha no válida.!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Stays null when the call throws, which equals the null date expected in the refused
        // cases.
        QDate date;
        EXPECT_EQ(refusalOf([&] { date = SaleDateFromText(QString::fromUtf8(c.typed)); }), c.refusal);
        EXPECT_EQ(date, c.date);
    }
}

// TEST_P merely defines the tests; without an instantiation none of them would run.
QUORBIT_ON_ALL_ENGINES(PosHold);

}  // namespace
