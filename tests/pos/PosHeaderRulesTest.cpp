/*
 * Tests the checks that run when the cashier leaves a header field of a sale: document type,
 * receipt type, customer, buyer's RNC and drawer. Each exit function reads the typed value from
 * the sale's header, looks it up in the rows inserted by SetUp, and then either writes the facts
 * found into the header and form state or throws a Refusal. Most tests run a table of cases
 * against the one shared sale and state, so values left by a case reach the next one unless the
 * loop sets them again.
 */
#include "pos/PosHeaderRules.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

// Document types FT (cash invoice, e-CF E32) and CR (credit invoice, E31), a
// quotation type CT; the cash customer CONTADO, a customer 00000007 with RNC
// 101234567 who takes neither offers nor discounts and pays ITBIS, a customer with
// suspended credit found by his cédula 00112345678, drawers C1 (open) and C2.
class PosHeaderRules : public test::PosTest {
protected:
    void SetUp() override
    {
        PosTest::SetUp();
        // The same code is inserted as a customer below and is the one the tests treat as the cash
        // customer.
        session.PresetCustomerCode = "CONTADO";
        state.locationIssuesEcf = true;
        documentType("FT", "FACTURA CONTADO", "FT", "N", "E32");
        documentType("CR", "FACTURA CREDITO", "FT", "S", "E31");
        documentType("CT", "COTIZACION", "CT", "N", "E32");
        // Each type's sequence stands at 41, so the next number shown for a new document must be
        // 42.
        for (const char* type : {"FT", "CR", "CT"})
            insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
                   {"01", "001", type, 41});
        receiptType("E32", "FACTURA DE CONSUMO ELECTRONICA", "N");
        receiptType("E31", "FACTURA DE CREDITO FISCAL ELECTRONICA", "S");
        // The cash customer's three flags are the reverse of those of 00000007. Flags left over
        // from one of them are therefore noticed when the other is read.
        customer("CONTADO", "CLIENTE", "CONTADO", "", "",
                 {{"clt_paga_itbis", "N"}, {"clt_aplica_oferta", "S"}, {"clt_aplica_descuento", "S"}});
        customer("00000007", "JUAN", "PEREZ", "101234567", "",
                 {{"clt_aplica_oferta", "N"}, {"clt_aplica_descuento", "N"}, {"clt_paga_itbis", "S"},
                  {"clt_comision", 2}});
        // He has a cédula but no RNC, so the eleven-character search must look in the cédula
        // column. The 'S' in clt_cs_cheque_devuelto is what sets him apart as suspended.
        customer("00000009", "ANA", "DIAZ", "", "00112345678",
                 {{"clt_cs_cheque_devuelto", "S"}, {"clt_aplica_oferta", "S"}, {"clt_paga_itbis", "S"}});
        // C1 carries a document type, which can fill a blank type in the header. C2 is inserted
        // without one and with state 'C' instead of 'A'.
        insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_estado", "caj_turno", "tdo_codigo"},
               {"01", "001", "C1", "A", "309", "FT"});
        insert("caja", {"cia_codigo", "loc_codigo", "caj_codigo", "caj_estado", "caj_turno"},
               {"01", "001", "C2", "C", "2"});
        // Sale FT 5 was made to the cash customer but names another buyer. His cédula belongs to
        // no row in clientes, so only this table can supply him.
        insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo",
                                             "clt_nombres", "clt_cedula"},
               {"01", "001", "FT", 5, "CONTADO", "PEDRO MARTE", "40212345678"});
        sale.header.documentType = "FT";
        // The base fixture has already put CONTADO here; it is emptied so that each test types its
        // own customer.
        sale.header.customerCode.clear();
    }

    void documentType(const QString& code, const QString& name, const QString& kind, const QString& credit,
                      const QString& receipt)
    {
        // The credit argument goes into tdo_afecta_cxc, the receivables flag, so 'S' makes a
        // credit type. The kind goes into tdo_tipo, where FT marks an invoice and CT fails the
        // invoice check.
        insert("tipos_documentos",
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_ind_ncf", "tdo_afecta_existencia",
                "tdo_ind_cuadre_caja", "tdo_afecta_cxc", "ncf_codigo"},
               {"01", code, name, kind, "S", "S", "S", credit, receipt});
    }

    void receiptType(const QString& code, const QString& name, const QString& credit)
    {
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal"},
               {"01", code, name, credit});
    }

    void customer(const QString& code, const QString& names, const QString& surnames, const QString& rnc,
                  const QString& cedula, const QList<std::pair<QString, QVariant>>& more)
    {
        QStringList columns{"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_rnc", "clt_cedula"};
        QVariantList values{"01", code, names, surnames, rnc, cedula};
        // Extras are only appended here, unlike in article(), so they must not name one of the six
        // columns above.
        for (const auto& [column, value] : more) {
            columns << column;
            values << value;
        }
        insert("clientes", columns, values);
    }
};

TEST_P(PosHeaderRules, DocumentTypeRefusalsAndFacts)
{
    struct Case {
        const char* name;
        QString code;
        QString userDefault;
        QString fiscalValue;
        QString refusal;
    };
    // CR is tried twice with the user's type set to FT: it is refused while the fiscal-value type
    // is FV and passes once that is CR too. With both settings empty, no type is barred on this
    // ground, so CT gets as far as the invoice check.
    const Case cases[] = {
        {"five characters refused before any lookup", "FT001", "", "", "Tipo de documento no valido."},
        {"not the user's type nor the fiscal-value type", "CR", "FT", "FV",
         "Usted no puede facturar con el tipo de documento seleccionado."},
        {"the fiscal-value type passes", "CR", "FT", "CR", ""},
        {"not an invoice type", "CT", "", "", "Este documento debe ser tipo factura.!"},
        {"a cash invoice type", "FT", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.header.documentType = c.code;
        // Both settings are written for every case, since the state is shared and an earlier
        // restriction would otherwise still apply.
        state.userDefaultInvoiceType = c.userDefault;
        state.fiscalValueInvoiceType = c.fiscalValue;
        EXPECT_EQ(refusalOf([&] { DocumentTypeExit(ctx(), sale, state); }), c.refusal);
    }
    // These facts come from the last case, the accepted FT; moving another case to the end of the
    // table would change them. The digits are the receipt type without its letter: E32 gives 32.
    EXPECT_EQ(sale.header.receiptType, "E32");
    EXPECT_EQ(sale.header.receiptTypeDigits, "32");
    EXPECT_EQ(sale.header.receiptTypeLabel, "FACTURA DE CONSUMO ELECTRONICA");
    // The stored sequence is 41 and the header shows the number after it.
    EXPECT_EQ(sale.header.nextNumber, "42");
    EXPECT_TRUE(sale.header.drawerCounts);
}

// A stored sale on screen keeps the type it is stored under: its number and e-NCF
// are that type's. Another type is refused and the stored one shown again; a new sale
// (no number) changes its type freely.
TEST_P(PosHeaderRules, TheTypeOfAStoredSaleOnScreenStaysAsStored)
{
    struct Case {
        const char* name;
        QString storedType;  // the type the sale on screen is stored under
        QString number;      // the number box
        QString typed;
        QString refusal;
        QString typeAfter;
    };
    // The lock needs both a stored type and a number. In the last case the type FT is still stored
    // but the number box is empty, so CR is accepted as for a new sale.
    const Case cases[] = {
        {"another type over a stored sale", "FT", "5", "CR",
         "STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla.", "FT"},
        {"its own type again", "FT", "5", "FT", "", "FT"},
        {"a new sale", "", "", "CR", "", "CR"},
        {"a stored sale whose number was emptied", "FT", "", "CR", "", "CR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.storedType = c.storedType;
        sale.header.saleNumber = c.number;
        sale.header.documentType = c.typed;
        EXPECT_EQ(refusalOf([&] { DocumentTypeExit(ctx(), sale, state); }), c.refusal);
        // After the refusal the header must hold the stored FT again and not the CR that was
        // typed.
        EXPECT_EQ(sale.header.documentType, c.typeAfter);
    }
}

TEST_P(PosHeaderRules, ReceiptTypeMustBeElectronic)
{
    struct Case {
        const char* name;
        QString type;
        QString refusal;
        QString digits;
    };
    // B02 is refused for its form, while E47 looks like an e-CF type and is refused as one not
    // written here. Its message names the type in capitals although e47 was typed.
    const Case cases[] = {
        {"B02 is no e-CF type", "B02", "STOP!!! Tipo de eCF no válido.", ""},
        {"e32 passes in lower case", "e32", "", "32"},
        {"E31", "E31", "", "31"},
        {"a type the program writes no e-CF for", "e47",
         QString::fromUtf8("STOP!!! El programa no emite comprobantes fiscales electrónicos del tipo E47."), ""},
    };
    // The row for E47 exists, so its refusal cannot be put down to a missing receipt type.
    receiptType("E47", "PAGOS AL EXTERIOR", "N");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base fixture sets 32 and an accepted case sets its own digits. Clearing them shows
        // that a refused type leaves the digits empty.
        sale.header.receiptTypeDigits.clear();
        sale.header.receiptType = c.type;
        // SetUp inserted E32 only in capitals. With this second row the type is found whichever
        // spelling the lookup uses.
        if (c.type == "e32")
            receiptType("e32", "CONSUMO", "N");
        EXPECT_EQ(refusalOf([&] { ReceiptTypeExit(ctx(), sale, state); }), c.refusal);
        EXPECT_EQ(sale.header.receiptTypeDigits, c.digits);
    }
}

TEST_P(PosHeaderRules, CustomerRefusalsAndTheCustomersOwnFlags)
{
    struct Case {
        const char* name;
        QString documentType;
        QString code;
        QString refusal;
        QString codeAfter;
    };
    // The length decides how the text is read: 00000007 has eight characters and is a code,
    // 101234567 has nine and is an RNC, 00112345678 has eleven and is a cédula. A found RNC or
    // cédula is replaced in the header by the customer's code. This happens before the credit
    // check, so the suspended customer is refused with 00000009 already in the field. A text that
    // finds nobody stays as typed.
    const Case cases[] = {
        {"cash customer on a credit type", "CR", "CONTADO", "No puede hacer una factura a credito con este cliente.",
         "CONTADO"},
        {"cash customer on a cash type", "FT", "CONTADO", "", "CONTADO"},
        {"an eight-character code is a code", "FT", "00000007", "", "00000007"},
        {"a nine-character RNC loads its customer", "FT", "101234567", "", "00000007"},
        {"an eleven-character cédula loads its customer", "FT", "00112345678", "", "00000009"},
        {"suspended credit on a credit type", "CR", "00112345678",
         "Este cliente tiene el credito suspendido. Pase por el depto de Cuentas por cobrar.", "00000009"},
        {"unknown RNC", "FT", "999999999", "Este cliente no existe.", "999999999"},
        {"unknown code", "FT", "X'1", "Cliente no encontrado. Por favor verifique.", "X'1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.header.documentType = c.documentType;
        sale.header.customerCode = c.code;
        EXPECT_EQ(refusalOf([&] { CustomerExit(ctx(), sale, state); }), c.refusal);
        EXPECT_EQ(sale.header.customerCode, c.codeAfter);
    }
    // The table ends on a refusal, so the customer is read once more, by RNC, to have an accepted
    // one whose facts can be checked.
    sale.header.documentType = "FT";
    sale.header.customerCode = "101234567";
    CustomerExit(ctx(), sale, state);
    // For this new sale the name shown is made of names, surnames and the RNC, so a text
    // comparison here also fixes the three spaces between them.
    EXPECT_EQ(sale.header.customerName, "JUAN PEREZ   RNC: 101234567");
    EXPECT_FALSE(state.customerTakesOffers);
    EXPECT_FALSE(state.customerTakesDiscounts);
    EXPECT_TRUE(state.customerPaysItbis);
    EXPECT_DOUBLE_EQ(state.customerCommission, 2);
    EXPECT_EQ(sale.header.rnc, "101234567");
}

// The advances applied go with the customer accepted last: another customer empties
// them, the same one again keeps them, a refused one leaves them.
TEST_P(PosHeaderRules, AnotherCustomerEmptiesTheAdvancesApplied)
{
    struct Case {
        const char* name;
        QString documentType;
        QString code;
        bool kept;
        bool changed;
    };
    // The refused case uses the suspended customer on a credit type. He differs from the last
    // customer read, yet because he is not accepted the advances must stay and no change is
    // reported.
    const Case cases[] = {
        {"the same customer", "FT", "00000007", true, false},
        {"another customer", "FT", "CONTADO", false, true},
        {"another customer refused", "CR", "00112345678", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every case, because the comparison is made with the customer accepted last
        // and an earlier case may have replaced him.
        sale.header.lastCustomerRead = "00000007";
        AppliedAdvance advance;
        advance.tdo_codigo = "AN";
        advance.cxc_codigo = 3;
        advance.amount = Money::fromWhole(20);
        // One advance of 20 is put back each time, so the size afterwards is 1 when kept and 0
        // when emptied.
        sale.advances = {advance};
        sale.header.documentType = c.documentType;
        sale.header.customerCode = c.code;
        // Declared outside the step so that a refusal leaves the default facts, whose changed flag
        // is expected to be false.
        CustomerFacts facts;
        // The refusal text is dropped on purpose; only what happens to the advances matters in
        // this test.
        refusalOf([&] { facts = CustomerExit(ctx(), sale, state); });
        EXPECT_EQ(sale.advances.size(), c.kept ? 1 : 0);
        EXPECT_EQ(facts.changed, c.changed);
    }
}

// A saved sale on screen of a type outside receivables shows the buyer it was sold
// to (its walk-in row), not the customer's own name and data.
TEST_P(PosHeaderRules, ASavedCashSaleKeepsItsWalkInBuyer)
{
    struct Case {
        const char* name;
        QString documentType;
        QString number;
        QString customerName;
        QString phone;
    };
    // The order matters: sale 6 comes right after sale 5, so the name and phone of PEDRO MARTE
    // must give way to the customer's own when no walk-in row is found.
    const Case cases[] = {
        {"a new sale", "FT", "", "CLIENTE CONTADO", "809-555-0000"},
        {"a saved cash sale", "FT", "5", "PEDRO MARTE", "809-555-0101"},
        {"a saved sale without a walk-in row", "FT", "6", "CLIENTE CONTADO", "809-555-0000"},
    };
    // The customer and the walk-in row get different phones, so the expected value tells which of
    // the two was used.
    db().execute("UPDATE clientes SET clt_telefono = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                 {"809-555-0000", "01", "CONTADO"});
    db().execute("UPDATE facturas_clientes_contado SET clt_telefono = ?, clt_direccion = ?, clt_apodo = ? WHERE "
                 "cia_codigo = ? AND fac_codigo = ?",
                 {"809-555-0101", "CALLE 1", "PEDRITO", "01", 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.header.documentType = c.documentType;
        sale.header.saleNumber = c.number;
        sale.header.customerCode = "CONTADO";
        CustomerExit(ctx(), sale, state);
        EXPECT_EQ(sale.header.customerName, c.customerName);
        EXPECT_EQ(state.walkInCustomer.phone, c.phone);
    }
    // The last case was sale 6, so the cédula read for sale 5 must be gone as well.
    EXPECT_EQ(state.walkInCustomer.idNumber, "");
    // Sale 5 is shown again to check the remaining buyer fields, which the loop does not look at.
    sale.header.saleNumber = "5";
    CustomerExit(ctx(), sale, state);
    EXPECT_EQ(state.walkInCustomer.idNumber, "40212345678");
    EXPECT_EQ(state.walkInCustomer.address, "CALLE 1");
    EXPECT_EQ(state.walkInCustomer.alias, "PEDRITO");

    // A credit type's customer is the sale's own customer.
    insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo",
                                         "clt_nombres"},
           {"01", "001", "CR", 5, "00000007", "OTRO NOMBRE"});
    sale.header.documentType = "CR";
    sale.header.customerCode = "00000007";
    CustomerExit(ctx(), sale, state);
    EXPECT_EQ(sale.header.customerName, "JUAN PEREZ");
}

TEST_P(PosHeaderRules, BuyerByRncTakesThatCustomersChecksAndFlags)
{
    // The cash customer was read first: no ITBIS, offers and discounts.
    sale.header.customerCode = "CONTADO";
    // Leaves the opposite flags in the state; without this first read, the checks below could pass
    // on values that were never replaced.
    CustomerExit(ctx(), sale, state);
    ASSERT_FALSE(state.customerPaysItbis);
    ASSERT_TRUE(state.customerTakesOffers);

    sale.header.rnc = "101234567";
    // The nine digits belong to customer 00000007, so the source is a customer and his code takes
    // the place of CONTADO in the header.
    EXPECT_EQ(RncExit(ctx(), sale, state, nullptr), BuyerSource::Customer);
    EXPECT_EQ(sale.header.customerCode, "00000007");
    EXPECT_EQ(sale.header.customerName, "JUAN PEREZ");
    EXPECT_TRUE(state.customerPaysItbis) << "his own ITBIS flag, not the cash customer's";
    EXPECT_FALSE(state.customerTakesOffers);
    EXPECT_FALSE(state.customerTakesDiscounts);
    EXPECT_EQ(state.walkInCustomer.idNumber, "101234567");

    // A customer with suspended credit is refused on a credit type, as the customer
    // field refuses him.
    sale.header.documentType = "CR";
    sale.header.rnc = "00112345678";
    EXPECT_EQ(refusalOf([&] { RncExit(ctx(), sale, state, nullptr); }),
              "Este cliente tiene el credito suspendido. Pase por el depto de Cuentas por cobrar.");
}

// The customer found by RNC reports what the customer field reports: another
// customer than the last read, and whether he holds an advance ("Anticipo").
TEST_P(PosHeaderRules, BuyerByRncReportsTheCustomersAdvances)
{
    struct Case {
        const char* name;
        double balance;  // of his advance
        bool hasAdvances;
    };
    // The row exists in both cases and only the balance differs, so an advance counts only while
    // something is left on it.
    const Case cases[] = {{"an advance with a balance", 100, true}, {"an advance used up", 0, false}};
    // SetUp has no advance type, so AN is added here as a credit type for the transactions below
    // to refer to.
    insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito"},
           {"01", "AN", "ANTICIPO", "FT", "C"});
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's advance; otherwise its balance of 100 would still be found
        // when the balance of 0 is tested.
        db().execute("DELETE FROM transacciones_cxc");
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_balance"},
               {"01", "001", "AN", ++number, 1, "00000007", c.balance});
        // Put back for each case, so that 00000007 is again another customer than the last one
        // read and changed must be true.
        sale.header.lastCustomerRead = "CONTADO";
        sale.header.rnc = "101234567";
        CustomerFacts facts;
        // The facts come back through the last argument, since the return value already tells
        // where the buyer was found.
        EXPECT_EQ(RncExit(ctx(), sale, state, nullptr, &facts), BuyerSource::Customer);
        EXPECT_TRUE(facts.changed);
        EXPECT_EQ(facts.hasAdvances, c.hasAdvances);
    }
}

TEST_P(PosHeaderRules, BuyerRncLengthAndOtherSources)
{
    struct Case {
        const char* name;
        QString text;
        QString refusal;
    };
    // Dashes do not count: 1-01-234-567 has twelve characters but nine digits and passes. Eight
    // and ten digits lie on either side of nine and both fail.
    const Case cases[] = {
        {"nine digits with dashes pass", "1-01-234-567", ""},
        {"ten digits fail", "1012345678", "STOP!!! Este RNC no es válido"},
        {"eight digits fail", "10123456", "STOP!!! Este RNC no es válido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.header.rnc = c.text;
        if (c.refusal.isEmpty())
            prompt.queueAnswer(false);  // "RNC no encontrado. Desea crearlo como cliente?"
        const QString refusal = refusalOf([&] { RncExit(ctx(), sale, state, nullptr); });
        EXPECT_EQ(refusal, c.refusal);
    }
    // Eleven digits, known only from the walk-in row of sale FT 5, so the name comes from there
    // and not from a customer.
    sale.header.rnc = "40212345678";
    EXPECT_EQ(RncExit(ctx(), sale, state, nullptr), BuyerSource::WalkInCustomer);
    EXPECT_EQ(sale.header.customerName, "PEDRO MARTE");

    // No customer and no walk-in row has this number, so the question is asked. The queued yes
    // makes the buyer a new customer and keeps the number as the buyer's RNC.
    sale.header.rnc = "40299999999";
    prompt.queueAnswer(true);
    EXPECT_EQ(RncExit(ctx(), sale, state, nullptr), BuyerSource::NewCustomer);
    EXPECT_EQ(sale.header.buyerRnc, "40299999999");
    // A text with quotes must end in the ordinary length refusal and not in a database error; it
    // has neither nine nor eleven digits.
    sale.header.rnc = "402' OR '1";
    EXPECT_EQ(refusalOf([&] { RncExit(ctx(), sale, state, nullptr); }), "STOP!!! Este RNC no es válido");
}

TEST_P(PosHeaderRules, DrawerMustBeOpenUnlessASavedSaleIsShown)
{
    // The type must be blank for the drawer to fill it in; C1's row carries FT.
    sale.header.documentType.clear();
    sale.header.drawerCode = "C1";
    DrawerExit(ctx(), sale, state);
    EXPECT_EQ(state.drawerShift, "309");
    EXPECT_EQ(sale.header.documentType, "FT") << "the drawer's document type fills a blank type";

    // The closed drawer is refused while there is no sale number, and its code is taken out of the
    // header.
    sale.header.drawerCode = "C2";
    EXPECT_EQ(refusalOf([&] { DrawerExit(ctx(), sale, state); }), "Esta caja no esta abierta: C2");
    EXPECT_TRUE(sale.header.drawerCode.isEmpty());

    // Typed again because the refusal emptied the field. With sale number 5 set, the same closed
    // drawer is accepted and its shift is read.
    sale.header.drawerCode = "C2";
    sale.header.saleNumber = "5";
    DrawerExit(ctx(), sale, state);
    EXPECT_EQ(state.drawerShift, "2");

    // The sale number is still 5, so showing a saved sale excuses a closed drawer but not one that
    // does not exist.
    sale.header.drawerCode = "C9";
    EXPECT_EQ(refusalOf([&] { DrawerExit(ctx(), sale, state); }), "Caja no encontrada.");
}

// Without this instantiation none of the parameterised tests above would run.
QUORBIT_ON_ALL_ENGINES(PosHeaderRules);

}  // namespace
