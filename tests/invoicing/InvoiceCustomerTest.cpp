/*
 * Drives CustomerExit, the step that runs when the customer box of an invoice is left, against a
 * seeded company on each database engine. A test makes a document with newInvoice, which runs the
 * type exit first, puts a customer code into it and calls run, which turns a Refusal into the name
 * of the box that gets the cursor. Results are then read from four places: the document, the
 * shared header view, the outcome and the prompt's list of messages. The queries behind the exit
 * and the header defaults that trigger it are also called directly.
 */
#include "invoicing/InvoiceCustomer.h"
#include "platform/ActionHandler.h"
#include "schema/BaseSchema.h"
#include "session/SessionRoutinesFixture.h"
#include "support/SqlitePlans.h"

#include <optional>

using namespace quorbit;

namespace {

// Company 01, location 001 (and 002), with:
//   document types FC cash invoice, CR credit invoice (NCF B01), AN an invoice-class
//     credit document (advances), ND an invoice-class debit document;
//   terms CON 0 days, C30 30 days; sellers V1, V2; customer type T1 (NCF B02);
//   group G1 a related party; status SUS "SUSPENDIDO";
//   "facturacredito" requires the customer's clt_telefono;
//   customers: CONTADO the default cash customer (cash only, with a pending invoice),
//     C1 a complete credit customer, CASH cash only, INACTIVO suspended, SINRNC
//     without RNC nor phone, PEND with a pending invoice, O'NEIL with an RNC but no
//     phone.
class InvoiceCustomer : public quorbit::test::SessionRoutinesTest {
protected:
    // The rows and the session flag come first and LoadHeaderSettings last, so the settings are
    // loaded from a complete company. Every document made by newInvoice then starts from a copy of
    // these settings.
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
        docType("FC", "FT", "D", "N", "");
        docType("CR", "FT", "D", "S", "B01");
        docType("AN", "FT", "C", "N", "");
        docType("ND", "FT", "D", "N", "");
        for (const char* type : {"FC", "CR"})
            insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
                   {"01", "001", type, 41});
        const QStringList termColumns{"cia_codigo", "cpa_codigo", "cpa_descripcion", "cpa_dias"};
        insert("condiciones_pago", termColumns, {"01", "CON", "CONTADO", 0});
        insert("condiciones_pago", termColumns, {"01", "C30", "30 DIAS", 30});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "VENDEDOR UNO"});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V2", "VENDEDOR DOS"});
        insert("tipos_clientes", {"cia_codigo", "tcl_codigo", "tcl_descripcion", "ncf_codigo"},
               {"01", "T1", "CONSUMIDOR", "B02"});
        insert("clientes_grupos", {"cia_codigo", "cgr_codigo", "cgr_descripcion", "cgr_indicador_relacionado"},
               {"01", "G1", "RELACIONADOS", "S"});
        insert("status_clientes", {"cia_codigo", "stc_codigo", "stc_descripcion"}, {"01", "SUS", "SUSPENDIDO"});
        insert("campo_requerido", {"proceso", "nombre_tabla", "alias_tabla", "nombre_campo", "alias_campo"},
               {"facturacredito", "clientes", "Clientes", "clt_telefono", "Teléfono"});

        customer("CONTADO", {{"clt_indicador_contado", "S"}, {"cpa_codigo", "CON"}});
        // The values differ from the defaults of customer() wherever a fill must show: offers and
        // ITBIS are "N" instead of "S", the seller is V2 instead of V1, and the NCF type E31 is
        // neither the B01 of the credit document nor the B02 of customer type T1.
        customer("C1", {{"clt_nombres", "JUAN"},
                        {"clt_apellidos", "PEREZ"},
                        {"clt_rnc", "101000002"},
                        {"clt_cedula", "00100000001"},
                        {"clt_telefono", "809-555-0001"},
                        {"clt_direccion", "CALLE 1"},
                        {"clt_descripcion", "CLIENTE FIJO"},
                        {"clt_apodo", "JUANCHO"},
                        {"clt_aplica_oferta", "N"},
                        {"clt_paga_itbis", "N"},
                        {"clt_comision", 5},
                        {"clt_descuento", 10},
                        {"cgr_codigo", "G1"},
                        {"ven_codigo", "V2"},
                        {"cpa_codigo", "C30"},
                        {"ncf_codigo", "E31"},
                        {"tcl_codigo", "T1"}});
        customer("CASH", {{"clt_indicador_contado", "S"}, {"cpa_codigo", "CON"}});
        customer("INACTIVO", {{"clt_estado", "I"}, {"stc_codigo", "SUS"}});
        // The empty phone overrides the default one, so the field that "facturacredito" requires
        // is blank. O'NEIL has the same blank phone but an RNC, which isolates the RNC as the
        // reason the check is passed over.
        customer("SINRNC", {{"clt_telefono", ""}, {"cpa_codigo", "C30"}});
        customer("PEND", {{"cpa_codigo", "CON"}});
        customer("O'NEIL", {{"clt_rnc", "131000003"}, {"clt_telefono", ""}, {"cpa_codigo", "C30"}});
        // Both customers have a pending invoice at location 001, so a different result for CONTADO
        // and PEND comes from CONTADO being the default cash customer.
        invoice("001", "FC", 1, "CONTADO", "P");
        invoice("001", "FC", 2, "PEND", "P");

        session.LocationIssuesNcf = true;
        // Without a WHERE the update reaches every user and location, so the user's right to make
        // cash or credit invoices never decides a case.
        db().execute("UPDATE usuarios_localidades SET usr_factura_credito = ?, usr_factura_contado = ?", {"S", "S"});
        LoadHeaderSettings(ctx(), settings);
    }

    // An empty `ncf` also sets the NCF indicator to "N"; any other value sets it to "S". So CR,
    // with "S" and "B01", is written as affecting receivables and carrying an NCF, and FC as
    // neither.
    void docType(const QString& code, const QString& cls, const QString& side, const QString& credit,
                 const QString& ncf)
    {
        insert("tipos_documentos",
               {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito", "tdo_afecta_cxc",
                "tdo_ind_ncf", "ncf_codigo", "tdo_afecta_existencia"},
               {"01", code, "TIPO " + code, cls, side, credit, ncf.isEmpty() ? "N" : "S", ncf, "S"});
    }
    // A customer of company 01, active, with seller V1, named the code and "CLIENTE"; `more`
    // overrides or adds columns.
    void customer(const QString& code, const QList<QPair<QString, QVariant>>& more)
    {
        QList<QPair<QString, QVariant>> columns{{"cia_codigo", "01"},       {"clt_codigo", code},
                                                {"clt_nombres", code},     {"clt_apellidos", "CLIENTE"},
                                                {"clt_estado", "A"},       {"clt_paga_itbis", "S"},
                                                {"clt_aplica_oferta", "S"}, {"clt_telefono", "809-000-0000"},
                                                {"ven_codigo", "V1"}};
        for (const auto& [column, value] : more) {
            // A column already in the defaults is overwritten in place, since naming it twice
            // would make the INSERT fail. For SINRNC the phone replaces its default and cpa_codigo
            // is appended: nine defaults become ten columns.
            auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == column; });
            if (it != columns.end())
                it->second = value;
            else
                columns.append({column, value});
        }
        // Names and values are filled in one loop, so the value at each position belongs to the
        // column at the same position.
        QStringList names;
        QVariantList values;
        for (const auto& [column, value] : columns) {
            names << column;
            values << value;
        }
        insert("clientes", names, values);
    }
    void invoice(const QString& location, const QString& type, int number, const QString& customer,
                 const QString& state)
    {
        insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo", "fac_estado"},
               {"01", location, type, number, customer, state});
    }

    // A new invoice of the type, as the screen has it once the type box was left.
    SaleDocument newInvoice(const QString& type)
    {
        // The type exit reads the session as it is at this moment, so a test that changes a
        // session flag must do so before calling this. An empty type skips the exit, which gives
        // the document of a screen where no type was typed yet. Values a test wants in the boxes
        // must be set on the returned document, after the type exit has put its own there.
        SaleDocument doc;
        doc.settings = settings;
        doc.defaultCashCustomer = "CONTADO";
        doc.tdo_codigo = type;
        if (!type.isEmpty())
            DocumentTypeExit(ctx(), doc, view);
        return doc;
    }

    // Runs the exit; the box a refusal put the cursor in, or nothing.
    std::optional<QString> run(SaleDocument& doc, const CustomerScreenState& screen = {})
    {
        // Only a Refusal is caught; a DatabaseError goes through to the caller, which
        // AQueryErrorIsRaised relies on. When the exit refuses, the assignment does not take place
        // and `outcome` keeps the value of an earlier run.
        try {
            outcome = CustomerExit(ctx(), doc, view, screen);
            return std::nullopt;
        } catch (const Refusal& refusal) {
            // The refusal's message joins those the exit shows by itself, so prompt.shown covers
            // both kinds and only the return value tells a refusal from a mere message.
            ShowRefusal(prompt, refusal);
            return refusal.focus();
        }
    }

    // These three outlive a single run: a test that reads the view or the outcome after several
    // runs must know which run wrote them last.
    InvoiceSettings settings;
    InvoiceHeaderView view;
    CustomerExitOutcome outcome;
};

// Each row is one combination of type, customer, invoice number and business type. Neighbouring
// rows change one thing at a time: PEND is refused on a new invoice, but passes at a hardware
// store or when the number is 9, which stands for a saved invoice, while 0 stands for a new one.
TEST_P(InvoiceCustomer, ChecksAgainstTheDocument)
{
    const QString pending = "STOP!!! Este cliente tiene facturas pendientes en esta localidad.";
    const struct {
        const char* name;
        QString type;
        QString code;
        qint64 number;
        QString businessType;
        std::optional<QString> refusedIn;
        QString shown;
    } cases[] = {
        {"default cash customer on a cash invoice", "FC", "CONTADO", 0, "", std::nullopt, ""},
        {"default cash customer on a credit invoice", "CR", "CONTADO", 0, "", "editclt_codigo",
         "STOP!!! No puede usar este cliente en una factura a crédito!!!"},
        {"no RNC, blank required field, new credit invoice", "CR", "SINRNC", 0, "", "editclt_codigo",
         "STOP!!! En los siguientes archivos faltan informaciones por completar: [Clientes: clt_telefono]"},
        {"no RNC, saved credit invoice: not checked", "CR", "SINRNC", 9, "", std::nullopt, ""},
        {"RNC: required fields not checked", "CR", "O'NEIL", 0, "", std::nullopt, ""},
        {"cash only on a credit invoice", "CR", "CASH", 0, "", "editclt_codigo",
         "STOP!!! No puede hacer una factura a crédito con este cliente."},
        {"cash only on a cash invoice", "FC", "CASH", 0, "", std::nullopt, ""},
        {"status other than A", "FC", "INACTIVO", 0, "", "editclt_codigo",
         "STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: SUSPENDIDO"},
        {"no document type", "", "C1", 0, "", "editTdo_codigo",
         "STOP!!! Antes de digitar el cliente, debe digitar el tipo de factura."},
        {"pending invoices", "FC", "PEND", 0, "", "editclt_codigo", pending},
        {"pending invoices at a hardware store", "FC", "PEND", 0, "FERRETERIA", std::nullopt, ""},
        {"pending invoices, saved invoice on screen", "FC", "PEND", 9, "", std::nullopt, ""},
        {"the default cash customer's pending invoices", "FC", "CONTADO", 0, "", std::nullopt, ""},
        {"unknown customer: its message, no refusal", "FC", "NADIE", 0, "", std::nullopt,
         "Cliente no encontrado. Por favor verifique."},
        {"empty code", "FC", "", 0, "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = newInvoice(c.type);
        doc.fac_codigo = c.number;
        doc.clt_codigo = c.code;
        // Set for every case, also when empty, so that the hardware store's exemption does not
        // reach the cases after it.
        session.CompanyBusinessType = c.businessType;
        prompt.clear();
        // Cleared because a refused run leaves the outcome untouched; the focus check below would
        // otherwise read that of the case before.
        outcome = {};
        EXPECT_EQ(run(doc), c.refusedIn);
        // Joining an empty list gives "", so one comparison covers both no message and one
        // message, and a second message would show up behind a bar.
        EXPECT_EQ(prompt.shown.join('|'), c.shown);
        EXPECT_EQ(session.PresetCustomerCode, c.code) << "set before any refusal";
        // An unknown code is not refused, so its cursor position comes through the outcome. A
        // refusal carries the box in the exception and leaves this focus empty.
        EXPECT_EQ(outcome.focus, c.code == "NADIE" ? "editclt_codigo" : "");
    }
}

TEST_P(InvoiceCustomer, FillsTheDocumentFromTheCustomer)
{
    SaleDocument doc = newInvoice("CR");
    // The blanks must be cut before the code is looked up and remembered: the session and
    // lastCustomerCode both get "C1".
    doc.clt_codigo = " C1 ";
    EXPECT_EQ(run(doc), std::nullopt);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(session.PresetCustomerCode, "C1");
    EXPECT_EQ(doc.lastCustomerCode, "C1");
    EXPECT_EQ(doc.customerName, "JUAN PEREZ");
    EXPECT_EQ(doc.clt_rnc, "101000002");
    EXPECT_FALSE(doc.customerGetsOffers);
    EXPECT_FALSE(doc.customerPaysItbis);
    EXPECT_DOUBLE_EQ(doc.customerCommissionPercent, 5);
    EXPECT_DOUBLE_EQ(doc.customerDiscount, 10);
    EXPECT_TRUE(doc.customerIsRelatedParty);
    // The first member, the walk-in name, stays empty because the name of a customer on file goes
    // into customerName. The others follow in the order nickname, phone, address, description and
    // identity number.
    EXPECT_EQ(doc.walkIn, (WalkInCustomer{"", "JUANCHO", "809-555-0001", "CALLE 1", "CLIENTE FIJO", "00100000001"}));
    EXPECT_EQ(doc.ven_codigo, "V2");
    EXPECT_EQ(view.sellerName, "VENDEDOR DOS");
    EXPECT_EQ(doc.cpa_codigo, "C30");
    EXPECT_EQ(view.termDescription, "30 DIAS");
    EXPECT_EQ(doc.ncf_codigo, "E31") << "the customer's own NCF type replaces the document type's";
    EXPECT_FALSE(doc.customerHasAdvances);

    // The next customer starts from the reset: nothing of C1 stays.
    doc.clt_codigo = "PEND";
    // PEND has a phone, so the required-field check finds nothing missing, and its pending invoice
    // causes the refusal. The checks below thus see a document whose exit was broken off after the
    // reset: C1's discount of 10 is 0 again and its RNC is empty.
    EXPECT_EQ(run(doc), "editclt_codigo");
    EXPECT_TRUE(doc.customerPaysItbis);
    EXPECT_TRUE(doc.customerGetsOffers);
    EXPECT_FALSE(doc.customerIsRelatedParty);
    EXPECT_EQ(doc.customerDiscount, 0);
    EXPECT_EQ(doc.customerCommissionPercent, 0);
    EXPECT_EQ(doc.clt_rnc, "");
}

TEST_P(InvoiceCustomer, SellerTermAndNcfType)
{
    // The three customers separate the sources of the NCF type: NCF0 has only that of its customer
    // type T1, NCF1 has one of its own besides, and NOTYPE points to T9, which does not exist.
    customer("NCF0", {{"cpa_codigo", "CON"}, {"tcl_codigo", "T1"}});
    customer("NCF1", {{"cpa_codigo", "CON"}, {"tcl_codigo", "T1"}, {"ncf_codigo", "E31"}});
    customer("NOTYPE", {{"cpa_codigo", "CON"}, {"tcl_codigo", "T9"}});
    session.LocationIssuesNcf = false;  // the cash type puts no NCF type into the box
    const struct {
        const char* name;
        QString code;
        QString seller, term, ncf;  // in the boxes before
        QString sellerAfter, termAfter, ncfAfter;
        QString shown;
    } cases[] = {
        {"empty boxes take the customer's", "NCF0", "", "", "", "V1", "CON", "B02", ""},
        {"typed seller and term are kept", "NCF0", "V2", "C30", "", "V2", "C30", "B02", ""},
        {"the customer's own NCF type wins", "NCF1", "", "", "", "V1", "CON", "E31", ""},
        {"own NCF type over a filled box", "NCF1", "", "", "B01", "V1", "CON", "E31", ""},
        {"the type's NCF only into an empty box", "NCF0", "", "", "B01", "V1", "CON", "B01", ""},
        {"unknown customer type", "NOTYPE", "", "", "", "V1", "CON", "",
         "Tipo de Cliente no encontrado. Por favor verifique."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = newInvoice("FC");
        // The boxes are filled after the type exit and before the customer exit, as if the user
        // had typed them in between.
        doc.ven_codigo = c.seller;
        doc.cpa_codigo = c.term;
        doc.ncf_codigo = c.ncf;
        doc.clt_codigo = c.code;
        prompt.clear();
        EXPECT_EQ(run(doc), std::nullopt);
        EXPECT_EQ(doc.ven_codigo, c.sellerAfter);
        EXPECT_EQ(doc.cpa_codigo, c.termAfter);
        EXPECT_EQ(doc.ncf_codigo, c.ncfAfter);
        EXPECT_EQ(prompt.shown.join('|'), c.shown);
    }

    // The customer's term that does not fit the document says so and the exit goes
    // on, leaving the cursor in the term.
    SaleDocument doc = newInvoice("FC");
    // The term C30 was accepted without a message when already typed in the second case above;
    // here it comes from the customer into an empty box and is checked against the cash document.
    // The blank phone does not matter, as this is not a credit invoice.
    doc.clt_codigo = "SINRNC";
    prompt.clear();
    // The message comes without a refusal, so run returns nothing and the cursor's box has to be
    // read from the outcome.
    EXPECT_EQ(run(doc), std::nullopt);
    EXPECT_EQ(prompt.shown, QStringList{"Condicion de pago no valida."});
    EXPECT_EQ(outcome.focus, "editcpa_codigo");
}

TEST_P(InvoiceCustomer, AdvanceOfAnotherCustomer)
{
    // The sign decides whether an advance counts: 0 and 100 together count as an applied advance,
    // 0 and -100 do not.
    const Money applied = Money::fromWhole(100);
    const struct {
        const char* name;
        QString last, typed;
        QList<Money> amounts;
        bool expected;
    } cases[] = {
        {"same customer again", "C1", " C1", {applied}, false},
        {"another customer with an amount applied", "C1", "C2", {Money(), applied}, true},
        {"another customer, nothing applied", "C1", "C2", {Money(), -applied}, false},
        {"another customer, empty grid", "C1", "C2", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function gets only two codes and the amounts, so C2 needs no customer row. The blank
        // in " C1" must not make it another customer.
        EXPECT_EQ(AdvanceOfAnotherCustomer(c.typed, c.last, c.amounts), c.expected);
    }

    // The exit refuses before its reset.
    SaleDocument doc = newInvoice("FC");
    doc.clt_codigo = "C1";
    // This first run records C1 as the last customer, which the next run compares with the typed
    // code.
    EXPECT_EQ(run(doc), std::nullopt);
    doc.clt_codigo = "CASH";
    session.PresetCustomerCode = "C1";
    prompt.clear();
    // CASH is accepted on a cash invoice, so only the applied advance can cause this refusal. It
    // comes earlier than those of ChecksAgainstTheDocument: there the session already holds the
    // new code when the exit refuses, here it still holds C1, and C1's discount of 10 is still in
    // the document.
    EXPECT_EQ(run(doc, {{applied}, false}), "editclt_codigo");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! El anticipo aplicado es diferente de este cliente. Antes de "
                                        "continuar, debe borrar el anticipo seleccionado."});
    EXPECT_EQ(session.PresetCustomerCode, "C1");
    EXPECT_EQ(doc.customerDiscount, 10) << "nothing reset";
    doc.clt_codigo = "C1";
    // Both codes are C1 now, so the same applied amount no longer stands in the way.
    EXPECT_EQ(run(doc, {{applied}, false}), std::nullopt) << "re-entering the same customer";
}

TEST_P(InvoiceCustomer, AdvancesAvailable)
{
    const struct {
        const char* name;
        QString location, type, state;
        double balance;
        bool expected;
    } cases[] = {
        {"credit-side invoice-class document with a balance", "001", "AN", "A", 150, true},
        {"debit-side document", "001", "ND", "A", 150, false},
        {"zero balance", "001", "AN", "A", 0, false},
        {"not active", "001", "AN", "P", 150, false},
        {"another location", "002", "AN", "A", 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the row inserted next as the only one in the ledger, so each result depends on
        // that row alone.
        db().execute("DELETE FROM transacciones_cxc");
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_estado",
                "cxc_balance"},
               {"01", c.location, c.type, 7, 1, "O'NEIL", c.state, c.balance});
        EXPECT_EQ(HasAdvancesToApply(ctx(), "O'NEIL"), c.expected);
        SaleDocument doc = newInvoice("CR");
        doc.clt_codigo = "O'NEIL";
        // Starts from the opposite of the expected value, so the check below passes only if the
        // exit itself writes the flag, for false as well as for true.
        doc.customerHasAdvances = !c.expected;
        EXPECT_EQ(run(doc), std::nullopt);
        EXPECT_EQ(doc.customerHasAdvances, c.expected);
    }
    EXPECT_FALSE(HasAdvancesToApply(ctx(), "O"));
}

// The customer's advances are looked up by the customer's index, never by walking the
// location's ledger, on SQLite, which plans without statistics.
TEST_P(InvoiceCustomer, AdvancesAvailableAreReadByTheCustomersIndex)
{
    if (db().engine() != Engine::SQLite)
        GTEST_SKIP() << "the plans are SQLite's";
    const TableDef& ledger = BaseTable("transacciones_cxc");
    // The expected plan names index 0 and these two columns, so their order is pinned down first;
    // a change in the schema then fails here and not in the plan's text.
    ASSERT_EQ(ledger.indexes[0].columns, QStringList({"cia_codigo", "clt_codigo"}));
    // Recording has to begin before the call, as the plans are taken from the statements it sees.
    quorbit::test::RecordedStatements recorded(db());
    HasAdvancesToApply(ctx(), "C1");
    const QList<quorbit::test::StatementPlan> plans = recorded.plans("transacciones_cxc");
    ASSERT_EQ(plans.size(), 1);
    // SQLite lists in the brackets the columns it searches the index by. Both company and customer
    // must be there: a search by company alone would still walk every customer's rows.
    EXPECT_TRUE(plans[0].plan.join('\n').contains(IndexName(ledger, 0) + " (cia_codigo=? AND clt_codigo=?)"))
        << plans[0].plan.join('\n').toStdString();
}

// The customer used throughout is O'NEIL, whose apostrophe would end a text literal early if the
// code were pasted into the statement instead of being bound.
TEST_P(InvoiceCustomer, CustomerQueriesBindTheCode)
{
    // Credit file: references, guarantors and jobs, each needed.
    const struct {
        const char* name;
        bool references, guarantors, jobs;
        bool complete;
    } files[] = {
        {"all three", true, true, true, true},
        {"no job record", true, true, false, false},
        {"no guarantor", true, false, true, false},
        {"no reference", false, true, true, false},
        {"nothing", false, false, false, false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // All three tables are emptied for each case, because the rows of the case before would
        // otherwise complete a file that should be incomplete.
        for (const char* table : {"referencias_clientes", "fiadores_clientes", "clientes_trabajos"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Another company's rows never count.
        insert("referencias_clientes", {"cia_codigo", "clt_codigo", "rcl_codigo"}, {"02", "O'NEIL", 1});
        insert("fiadores_clientes", {"cia_codigo", "clt_codigo"}, {"02", "O'NEIL"});
        insert("clientes_trabajos", {"cia_codigo", "clt_codigo", "tra_codigo"}, {"02", "O'NEIL", 1});
        if (f.references)
            insert("referencias_clientes", {"cia_codigo", "clt_codigo", "rcl_codigo"}, {"01", "O'NEIL", 1});
        if (f.guarantors)
            insert("fiadores_clientes", {"cia_codigo", "clt_codigo"}, {"01", "O'NEIL"});
        if (f.jobs)
            insert("clientes_trabajos", {"cia_codigo", "clt_codigo", "tra_codigo"}, {"01", "O'NEIL", 1});
        // In the case "nothing" the three rows of company 02 are all there is, and the file must
        // still count as incomplete.
        EXPECT_EQ(CustomerFileComplete(ctx(), "O'NEIL"), f.complete);
    }

    // Pending invoices: state 'P' at the current location only.
    const struct {
        const char* name;
        QString location, state;
        bool pending;
    } invoices[] = {
        {"pending here", "001", "P", true},
        {"pending at another location", "002", "P", false},
        {"posted here", "001", "A", false},
    };
    for (const auto& i : invoices) {
        SCOPED_TRACE(i.name);
        // Only O'NEIL's invoices are removed; the pending ones of CONTADO and PEND stay at
        // location 001 and must not count for him.
        db().execute("DELETE FROM facturas WHERE clt_codigo = ?", {"O'NEIL"});
        invoice(i.location, "CR", 5, "O'NEIL", i.state);
        EXPECT_EQ(HasPendingInvoices(ctx(), "O'NEIL"), i.pending);
        // Bound as a value, the whole text is a code no customer has, so the answer is false even
        // in the first case, where O'NEIL does have a pending invoice.
        EXPECT_FALSE(HasPendingInvoices(ctx(), "O'NEIL' OR '1'='1"));
    }
}

TEST_P(InvoiceCustomer, AQueryErrorIsRaised)
{
    // The document is made while the tables are still whole, so the errors below come from the
    // calls under test and not from the type exit.
    SaleDocument doc = newInvoice("FC");
    doc.clt_codigo = "PEND";
    db().execute("ALTER TABLE fiadores_clientes RENAME TO fiadores_clientes_gone");
    // C1 gets a reference so that a check ending at the first missing record would still go on to
    // the guarantors, whose table is gone.
    insert("referencias_clientes", {"cia_codigo", "clt_codigo", "rcl_codigo"}, {"01", "C1", 1});
    EXPECT_THROW(CustomerFileComplete(ctx(), "C1"), DatabaseError);
    db().execute("ALTER TABLE facturas RENAME TO facturas_gone");
    EXPECT_THROW(HasPendingInvoices(ctx(), "C1"), DatabaseError);
    // PEND on a new cash invoice gets as far as the pending-invoice check, and run lets the error
    // through because it is not a Refusal.
    EXPECT_THROW(run(doc), DatabaseError);
}

TEST_P(InvoiceCustomer, WalkInDataOfASavedCashInvoice)
{
    insert("facturas_clientes_contado",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres", "clt_telefono", "clt_cedula",
            "clt_direccion", "clt_descripcion", "clt_apodo"},
           {"01", "001", "FC", 9, "MARIA DE PASO", "809-222-3333", "00200000002", "AVENIDA 2", "VECINA", "MARY"});
    // The members follow another order than the columns above: nickname second and identity number
    // last.
    const WalkInCustomer saved{"MARIA DE PASO", "MARY", "809-222-3333", "AVENIDA 2", "VECINA", "00200000002"};
    const struct {
        const char* name;
        QString type, code;
        qint64 number;
        bool loaded;
    } cases[] = {
        {"saved cash invoice", "FC", "CONTADO", 9, true},
        {"saved cash invoice, empty code", "FC", "", 9, true},
        {"new cash invoice", "FC", "CONTADO", 0, false},
        {"saved cash invoice without walk-in row", "FC", "CONTADO", 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = newInvoice(c.type);
        doc.fac_codigo = c.number;
        doc.clt_codigo = c.code;
        EXPECT_EQ(run(doc), std::nullopt);
        // Comparing with `loaded` checks both directions: the walk-in data must appear in the
        // first two cases and must be absent in the others. Number 8 has no row, so CONTADO's own
        // data applies there.
        EXPECT_EQ(doc.customerName == "MARIA DE PASO", c.loaded);
        EXPECT_EQ(doc.walkIn == saved, c.loaded);
    }

    // A credit invoice has no walk-in data.
    insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres"},
           {"01", "001", "CR", 9, "OTRO"});
    // The credit invoice has the same number 9 and a row of its own with the name "OTRO", so the
    // customer's name shows that this row was passed over.
    SaleDocument doc = newInvoice("CR");
    doc.fac_codigo = 9;
    doc.clt_codigo = "C1";
    EXPECT_EQ(run(doc), std::nullopt);
    EXPECT_EQ(doc.customerName, "JUAN PEREZ");
}

TEST_P(InvoiceCustomer, InterestPanel)
{
    // The total is the text of a box: empty and "0.00" both mean that no interest was worked out
    // yet and open the panel, while "1,000.00" keeps it closed.
    const struct {
        const char* name;
        QString type;
        bool button;
        QString total;
        bool shown;
    } cases[] = {
        {"credit invoice without a total", "CR", true, "", true},
        {"credit invoice, total 0", "CR", true, "0.00", true},
        {"credit invoice with a total", "CR", true, "1,000.00", false},
        {"button hidden", "CR", false, "", false},
        {"cash invoice", "FC", true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = newInvoice(c.type);
        doc.clt_codigo = "C1";
        doc.interestTotal = c.total;
        // The term is set to one that fits the type. Left empty, the cash invoice would take C1's
        // own C30, which does not fit it, and the cursor would go to the term instead of staying
        // unset.
        doc.cpa_codigo = c.type == "CR" ? "C30" : "CON";
        EXPECT_EQ(run(doc, {{}, c.button}), std::nullopt);
        EXPECT_EQ(outcome.showInterestPanel, c.shown);
        EXPECT_EQ(outcome.focus, c.shown ? "editcuotas" : "");
    }
}

TEST_P(InvoiceCustomer, ReissueModeOnlyFills)
{
    SaleDocument doc = newInvoice("CR");
    doc.mode = InvoiceMode::Reissue;
    // On a new credit invoice CONTADO and PEND would be refused, INACTIVO because of its status,
    // and NADIE would bring up the message of an unknown customer. In this mode the exit only
    // fills in the name, and for NADIE it empties the one left by PEND.
    const struct {
        QString code;
        QString name;
    } cases[] = {
        {"CONTADO", "CONTADO CLIENTE"}, {"INACTIVO", "INACTIVO CLIENTE"}, {"PEND", "PEND CLIENTE"}, {"NADIE", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        doc.clt_codigo = c.code;
        doc.cpa_codigo = "C30";
        prompt.clear();
        // The screen has an applied amount of 5 and the interest button visible, so from the
        // second code on the advance of another customer would be refused, and the panel could
        // open, if the mode did not prevent both.
        EXPECT_EQ(run(doc, {{Money::fromWhole(5)}, true}), std::nullopt);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(doc.customerName, c.name);
        EXPECT_FALSE(outcome.showInterestPanel);
    }
}

TEST_P(InvoiceCustomer, HeaderDefaultsRunTheCustomerExit)
{
    insert("parametros_fac",
           {"cia_codigo", "par_tdo_codigo", "par_clt_codigo", "par_ven_codigo", "par_cpa_codigo"},
           {"01", "FC", "CONTADO", "V2", "CON"});
    // No type or customer is set by hand: ApplyHeaderDefaults takes them from the parameters row
    // and runs the customer exit itself.
    SaleDocument doc;
    doc.settings = settings;
    EXPECT_EQ(ApplyHeaderDefaults(ctx(), doc, view, LoadHeaderDefaults(ctx())), false);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(doc.customerName, "CONTADO CLIENTE");
    EXPECT_EQ(doc.lastCustomerCode, "CONTADO");
    EXPECT_EQ(session.PresetCustomerCode, "CONTADO");
    EXPECT_EQ(doc.ven_codigo, "V2") << "the parameters' seller after the customer's";

    // The default cash customer on a credit default type is refused: the rest of
    // the block stays unapplied.
    db().execute("UPDATE parametros_fac SET par_tdo_codigo = ?, par_cpa_codigo = ?", {"CR", "C30"});
    // Document and view start afresh, so the empty seller and term checked below were never
    // applied, rather than left over from the first part.
    doc = SaleDocument();
    doc.settings = settings;
    view = InvoiceHeaderView();
    prompt.clear();
    ApplyHeaderDefaults(ctx(), doc, view, LoadHeaderDefaults(ctx()));
    // The test calls no run here, so the message shows that ApplyHeaderDefaults handles the
    // refusal itself instead of passing it on.
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede usar este cliente en una factura a crédito!!!"});
    EXPECT_EQ(doc.ven_codigo, "");
    EXPECT_EQ(doc.cpa_codigo, "");

    // Without a default customer a credit invoice opens the interest panel.
    db().execute("UPDATE parametros_fac SET par_clt_codigo = ?, par_interes_autocalculado = ?", {"", "S"});
    doc = SaleDocument();
    doc.settings = settings;
    // The optional last argument receives the customer exit's outcome, the only way for the caller
    // to learn that the panel is to open.
    CustomerExitOutcome customerOutcome;
    prompt.clear();
    ApplyHeaderDefaults(ctx(), doc, view, LoadHeaderDefaults(ctx()), &customerOutcome);
    EXPECT_TRUE(customerOutcome.showInterestPanel);
    EXPECT_EQ(doc.cpa_codigo, "C30");
}

// Each TEST_P above runs once per engine, with a fresh fixture and therefore a fresh SetUp each
// time.
QUORBIT_ON_ALL_ENGINES(InvoiceCustomer);

}  // namespace
