/*
 * Follows a customer's change request from filing to its end, approved into the customer or
 * annulled, and checks that the customer row changes at approval and not before. SetUp seeds a
 * counter, two statuses and two customers. file() builds a request in the fixed order of new row,
 * customer copied in, typed values, store. Tests then switch s.CurrentUser, since approval depends
 * on who is asking, and compare rows read straight from the tables. Refusals are compared by their
 * text, and the last test files from two connections at once.
 */
#include "platform/Errors.h"
#include "receivables/CustomerChangeRequests.h"
#include "schema/BaseSchema.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <barrier>
#include <mutex>

namespace quorbit::test {
namespace {

// Company "01" in automatic code mode with the 'cdc' counter at 7, customer "C1"
// (cédula 00112345678, status "AC" active, balance 500) and customer "C2" (cédula
// 00299999999, RNC 101123456); the filing user is "ANA".
class ChangeRequests : public DatabaseTest {
protected:
    // Rows come from SetUp and from the tests, and the counts at the end of some tests rely on the
    // request table starting empty.
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        // Must come first, as the following lines use db() and prompt.
        DatabaseTest::SetUp();
        prompt.watch(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ANA";
        // NewChangeRequest refuses while this is blank. "A" and "C" are both accepted.
        s.CustomerCodeSequence = "A";
        // The last number taken, so the first request filed in a test is number 8.
        db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "cdc"}, {"sec_ultimo", 7}});
        db().insert(BaseTable("status_clientes"),
                    Row{{"cia_codigo", "01"}, {"stc_codigo", "AC"}, {"stc_condicion", "A"}});
        // Approval turns stc_condicion into the customer's clt_estado, so a request with status
        // "BL" leaves him at "B".
        db().insert(BaseTable("status_clientes"),
                    Row{{"cia_codigo", "01"}, {"stc_codigo", "BL"}, {"stc_condicion", "B"}});
        customer("C1", "00112345678", "");
        customer("C2", "00299999999", "101123456");
    }

    // Built at each call, so a change of s.CurrentUser counts from the next call on.
    SessionContext ctx() { return {db(), s, prompt}; }

    // Telephone, credit limit and birth date are left out on purpose for the copy test, which
    // checks what an unset column becomes in the request.
    void customer(const QString& code, const QString& cedula, const QString& rnc)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", code},
                                               {"clt_nombres", "JUAN"},
                                               {"clt_apellidos", "PEREZ"},
                                               {"clt_cedula", cedula},
                                               {"clt_rnc", rnc},
                                               {"tcl_codigo", "01"},
                                               {"cob_codigo", "01"},
                                               {"ven_codigo", "01"},
                                               {"stc_codigo", "AC"},
                                               {"clt_estado", "A"},
                                               {"clt_balance", Money::parse("500").toVariant()}});
    }

    // A request of C1 filed by ANA, copied from the customer, with the values given.
    QString file(const Row& typed = {})
    {
        // The copy needs the customer code and overwrites the other columns, so the code goes in
        // before it and the typed values after it.
        Row request = NewChangeRequest(ctx());
        request.insert("codigo_cliente", "C1");
        CopyCustomerIntoRequest(ctx(), request);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            request.insert(it.key(), it.value());
        // The store writes the number it took into the row, and that is the number returned.
        StoreChangeRequest(ctx(), request, true);
        return request.text("clt_codigo");
    }

    // Gives 0 when the counter row is missing, which NewRequestNeedsACodeModeAndTheCdcCounter uses
    // to see whether it must put the row back.
    int counter() { return db().scalar("SELECT sec_ultimo FROM secuencias WHERE sec_codigo = 'cdc'").toInt(); }
    // Dereferences the result, so the customer must exist. A test that deletes him has to query
    // the table itself.
    Row customerRow(const QString& code = "C1")
    {
        return *db().row("SELECT * FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {code});
    }
    Row requestRow(const QString& number)
    {
        return *db().row("SELECT * FROM solicitud_cambio_datos_cliente WHERE cia_codigo = '01' AND clt_codigo = ?",
                         {number});
    }
    // An empty result means that no Refusal was thrown. Other exceptions pass through and fail the
    // test.
    QString refusalOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Refusal& r) {
            return r.text();
        }
        return QString();
    }

    Session s;
};

// Two things must be set up before a request can be opened: the code mode in the session and the
// 'cdc' counter. Any missing one is named in the refusal.
TEST_P(ChangeRequests, NewRequestNeedsACodeModeAndTheCdcCounter)
{
    struct Case {
        const char* name;
        QString mode;
        bool counter;
        QString refusal;
    };
    const Case cases[] = {
        {"no code mode", "", true, "Debe definir el tipo de secuencia para los clientes."},
        {"no counter", "A", false, "Debe definir la secuencia para los cambios de datos a clientes ==> \"CDC\""},
        {"both", "C", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.CustomerCodeSequence = c.mode;
        // The cases run on one database, so the row deleted for "no counter" has to be inserted
        // again for the case after it.
        if (!c.counter)
            db().execute("DELETE FROM secuencias");
        else if (counter() == 0)
            db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "cdc"}, {"sec_ultimo", 7}});
        // Assigned inside the lambda below, so it stays empty when the call is refused. The
        // defaults are therefore read in the accepted case alone.
        Row request;
        EXPECT_EQ(refusalOf([&] { request = NewChangeRequest(ctx()); }), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(request.text("clt_codigo"), "8");  // a preview: nothing is taken
            EXPECT_EQ(request.text("clt_estado"), "P");
            EXPECT_EQ(request.text("clt_paga_itbis"), "S");
            EXPECT_EQ(request.text("clt_casa_propia_alquilada"), "A");
            EXPECT_EQ(request.text("usr_codigo"), "ANA");
            EXPECT_EQ(counter(), 7);
        }
    }
}

// The copy is total in both directions: customer values replace typed ones, and a column the
// customer has blank clears what was typed. An unknown code is refused before anything is copied.
TEST_P(ChangeRequests, LeavingTheCodeCopiesTheCustomerOverWhatWasTyped)
{
    Row request = NewChangeRequest(ctx());
    request.insert("codigo_cliente", "C9");
    // Caught by hand, because refusalOf() returns the text and this test also needs focus(), the
    // control the window should go back to.
    Refusal refusal("");
    try {
        CopyCustomerIntoRequest(ctx(), request);
    } catch (const Refusal& r) {
        refusal = r;
    }
    EXPECT_EQ(refusal.text(),
              "Cliente NO encontrado o no existe. Por favor, verifique el codigo y trate nuevamente.");
    EXPECT_EQ(refusal.focus(), "DBEdit19");
    EXPECT_TRUE(request.text("clt_nombres").isEmpty());

    request.insert("codigo_cliente", "C1");
    CopyCustomerIntoRequest(ctx(), request);
    request.insert("clt_nombres", "PEDRO");
    request.insert("clt_telefono", "809-555-0000");
    CopyCustomerIntoRequest(ctx(), request);  // leaving the code again
    EXPECT_EQ(request.text("clt_nombres"), "JUAN");
    // C1 has no telephone, so the typed "809-555-0000" is cleared and not kept.
    EXPECT_EQ(request.text("clt_telefono"), "");
    EXPECT_EQ(request.money("clt_balance"), Money::parse("500"));
    EXPECT_EQ(request.money("clt_limite_credito"), Money());  // blank amount as 0
    EXPECT_EQ(request.value("clt_dias_facturar").toInt(), 0);
    EXPECT_FALSE(request.date("clt_fecha_nacimiento").isValid());
    // Pins the size of the copied column list, so adding or dropping a column shows up here.
    EXPECT_EQ(ChangeRequestCustomerColumns().size(), 48);
}

// Both sides are compared without dashes: "1-01-12345-6" becomes 101123456, the RNC of C2. The
// customer's own number is no conflict, whichever way he types it.
TEST_P(ChangeRequests, IdentityTakenByAnotherCustomerComparesWithoutDashes)
{
    struct Case {
        const char* name;
        QString column;
        QString typed;
        QString refusal;
    };
    const Case cases[] = {
        {"cédula of C2 typed with dashes", "clt_cedula", "002-9999999-9", "Esta CEDULA esta asignado al cliente No.: C2"},
        {"cédula of C2 without dashes", "clt_cedula", "00299999999", "Esta CEDULA esta asignado al cliente No.: C2"},
        {"the customer's own cédula", "clt_cedula", "001-1234567-8", ""},
        {"RNC of C2 typed with dashes", "clt_rnc", "1-01-12345-6", "Este RNC esta asignado al cliente No.: C2"},
        {"a free RNC", "clt_rnc", "131999999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The customer code is there so that the check can leave C1 himself out of the search.
        const Row request{{"codigo_cliente", "C1"}, {c.column, c.typed}};
        EXPECT_EQ(refusalOf([&] {
                      if (c.column == "clt_rnc")
                          CheckRequestRncTaken(ctx(), request);
                      else
                          CheckRequestCedula(ctx(), request);
                  }),
                  c.refusal);
    }
}

// The exit check measures the text as typed. "001-1234567-8" has 11 digits but 13 characters and
// is refused, although CheckRequestCedula accepts the dashes. Lengths 11 and 9 pass, 10 does not,
// and an empty field may be left.
TEST_P(ChangeRequests, CedulaExitCountsTheDashes)
{
    const QString length = "Stop!!! Longitud incorrecta. Por favor, revise y trate nuevamente!!!";
    const std::pair<QString, QString> cases[] = {
        {"001-1234567-8", length}, {"0011234567", length}, {"00112345678", ""}, {"123456789", ""}, {"", ""}};
    for (const auto& [typed, refusal] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(refusalOf([&] { CheckRequestCedulaExit(ctx(), Row{{"codigo_cliente", "C1"}, {"clt_cedula", typed}}); }),
                  refusal);
    }
}

// The number is taken and the row inserted in one transaction, so the counter moves from 7 to 8
// only together with a stored request. Both kinds of failure are tried afterwards: a refusal by
// the checks and an insert that breaks.
TEST_P(ChangeRequests, StoringTakesTheNumberInItsTransaction)
{
    const QString number = file({{"clt_observaciones", "cambio de apellido"}});
    EXPECT_EQ(number, "8");
    EXPECT_EQ(counter(), 8);
    const Row stored = requestRow(number);
    EXPECT_EQ(stored.text("clt_observaciones"), "CAMBIO DE APELLIDO");
    EXPECT_EQ(stored.text("usr_codigo"), "ANA");
    EXPECT_EQ(stored.text("codigo_cliente"), "C1");

    // Refused before the number is taken; a failing insert gives the number back.
    struct Case {
        const char* name;
        Row typed;
        QString refusal;
    };
    const Case cases[] = {
        {"no type", {{"tcl_codigo", ""}}, "Debe especificar un tipo de cliente."},
        {"no collector", {{"cob_codigo", ""}}, "Debe especificar un cobrador."},
        {"no seller", {{"ven_codigo", " "}}, "Debe especificar un vendedor."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seller case types a single space, which counts as blank just like the empty text of
        // the others.
        EXPECT_EQ(refusalOf([&] { file(c.typed); }), c.refusal);
    }
    EXPECT_EQ(counter(), 8);
    // The insert fails after the number was taken: the number goes back.
    db().execute("ALTER TABLE solicitud_cambio_datos_cliente RENAME TO solicitud_apartada");
    // With the table renamed the insert has nowhere to go. Any exception will do here, as the
    // point is the counter afterwards.
    EXPECT_ANY_THROW(file());
    // The name must be restored before the count below can read the table.
    db().execute("ALTER TABLE solicitud_apartada RENAME TO solicitud_cambio_datos_cliente");
    EXPECT_EQ(counter(), 8);
    // The one request filed at the start. None of the four failed attempts left a row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_cambio_datos_cliente").toInt(), 1);
}

// While a request is pending, another user may store it, and usr_codigo then names him. Once it is
// approved or annulled, both the check made before editing and the store itself refuse.
TEST_P(ChangeRequests, PendingRequestIsEditedByAnyUserFinalOnesAreNot)
{
    const QString number = file();
    s.CurrentUser = "LUIS";
    Row request = requestRow(number);
    request.insert("clt_nombres", "JUAN CARLOS");
    StoreChangeRequest(ctx(), request, false);
    EXPECT_EQ(requestRow(number).text("usr_codigo"), "LUIS");
    EXPECT_EQ(requestRow(number).text("clt_nombres"), "JUAN CARLOS");

    // The first element spells out its pair type so that the type of the list can be deduced. The
    // second can then do with plain braces.
    for (const auto& [state, refusal] : {std::pair<QString, QString>{"A", "No puede modificar una Solicitud Aprobada."},
                                         {"N", "No puede modificar una Solicitud Nula."}}) {
        db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = ?", {state});
        Row final = requestRow(number);
        EXPECT_EQ(refusalOf([&] { CheckChangeRequestEditable(final); }), refusal);
        EXPECT_EQ(refusalOf([&] { StoreChangeRequest(ctx(), final, false); }), refusal);
    }
}

TEST_P(ChangeRequests, ListFiltersByDateNumberAndState)
{
    // One customer may have several pending requests at the same time, so four filings in a row
    // are accepted. The last two numbers have two digits, which the number cases need.
    const QStringList numbers{file(), file(), file(), file()};  // 8, 9, 10, 11
    // All four get the same day first, then number 11 is moved to the 5th, so a date bound
    // separates it from the rest.
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_fecha_ingreso = ?", {QDate(2026, 3, 1)});
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_fecha_ingreso = ? WHERE clt_codigo = '11'",
                 {QDate(2026, 3, 5)});
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'A' WHERE clt_codigo = '9'");
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'N' WHERE clt_codigo = '10'");

    struct Case {
        const char* name;
        // In the cases the fields stand for first date, last date, first number, last number and
        // state. A blank text sets no bound. State 0 lists all, 1 pending, 2 approved and 3
        // annulled.
        ChangeRequestFilter filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"all", {"", "", "", "", 0}, {"8", "9", "10", "11"}},
        {"pending", {"", "", "", "", 1}, {"8", "11"}},
        {"approved", {"", "", "", "", 2}, {"9"}},
        {"annulled", {"", "", "", "", 3}, {"10"}},
        {"up to a date, inclusive", {"", "01/03/2026", "", "", 0}, {"8", "9", "10"}},
        {"from a date", {"02/03/2026", "", "", "", 0}, {"11"}},
        {"numbers as numbers, not text", {"", "", "9", "10", 0}, {"9", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listed;
        for (const Row& row : ListChangeRequests(ctx(), c.filter))
            listed << row.text("clt_codigo");
        // The order is compared too. Sorted as text, 10 and 11 would come before 8, and as text no
        // number lies between "9" and "10".
        EXPECT_EQ(listed, c.expected);
    }
    const Row first = ListChangeRequests(ctx(), {}).first();
    EXPECT_EQ(first.text("clt_nombres_actual"), "JUAN");
    EXPECT_EQ(first.text("clt_cedula_actual"), "00112345678");
}

// The approval windows load a customer's pending request by his code: the first one
// the list shows, never a final one nor another company's.
TEST_P(ChangeRequests, CustomersPendingRequestIsHisFirstPendingOne)
{
    for (int i = 0; i < 4; ++i)
        file();  // 8, 9, 10, 11
    // With equal dates the number decides which request is first, until a case moves one to an
    // earlier day.
    db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_fecha_ingreso = ?", {QDate(2026, 3, 1)});
    struct Case {
        const char* name;
        QString change;  // applied before the look-up, with `values`
        QVariantList values;
        QString customer;
        std::optional<QString> expected;
    };
    // The changes pile up from case to case, so the order matters. Approving 8 makes 9 the first,
    // and dating 10 in February puts it ahead of 9. It is still 10 for the untrimmed code, and
    // moving all rows to company "02" leaves none.
    const Case cases[] = {
        {"numbers as numbers, not text", "", {}, "C1", "8"},
        {"final ones skipped", "UPDATE solicitud_cambio_datos_cliente SET clt_estado = ? WHERE clt_codigo = ?",
         {"A", "8"}, "C1", "9"},
        {"an earlier date first",
         "UPDATE solicitud_cambio_datos_cliente SET clt_fecha_ingreso = ? WHERE clt_codigo = ?",
         {QDate(2026, 2, 1), "10"}, "C1", "10"},
        {"code trimmed", "", {}, " C1 ", "10"},
        {"another customer", "", {}, "C2", std::nullopt},
        {"blank code", "", {}, "", std::nullopt},
        {"another company's", "UPDATE solicitud_cambio_datos_cliente SET cia_codigo = ?", {"02"}, "C1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.change.isEmpty())
            db().execute(c.change, c.values);
        EXPECT_EQ(PendingChangeRequestOfCustomer(ctx(), c.customer), c.expected);
    }
}

// Bounds are typed text and must read as a whole number or a real day in dd/mm/yyyy. "9a" is not
// cut down to 9, "-3" is refused along with it, 31/02/2026 does not exist, and 2026-03-01 is a
// valid day in the wrong form.
TEST_P(ChangeRequests, BadBoundsAreRefusedWithAMessage)
{
    file();
    const std::pair<ChangeRequestFilter, QString> cases[] = {
        {{"", "", "1 OR 1=1", "", 0}, "El número \"Desde\" debe ser un número entero."},
        {{"", "", "", "9a", 0}, "El número \"Hasta\" debe ser un número entero."},
        {{"", "", "-3", "", 0}, "El número \"Desde\" debe ser un número entero."},
        {{"31/02/2026", "", "", "", 0}, "La fecha \"Desde\" no es válida (dd/mm/aaaa)."},
        {{"", "2026-03-01", "", "", 0}, "La fecha \"Hasta\" no es válida (dd/mm/aaaa)."},
    };
    for (const auto& [filter, refusal] : cases) {
        SCOPED_TRACE(refusal.toStdString());
        EXPECT_EQ(refusalOf([&] { ListChangeRequests(ctx(), filter); }), refusal);
    }
}

// Approval carries the request's values into the customer with some exceptions. The identities
// lose their dashes, clt_estado follows the chosen status, and the balance stays the customer's
// own. It also needs a user other than the one who filed the request.
TEST_P(ChangeRequests, AnotherUserApprovesIntoTheCustomer)
{
    const QString number = file({{"clt_nombres", "JUAN CARLOS"},
                                 {"clt_cedula", "001-7654321-0"},
                                 {"clt_rnc", "1-31-99999-9"},
                                 {"stc_codigo", "BL"},
                                 {"clt_balance", Money::parse("1").toVariant()},
                                 {"clt_observaciones", "nombre completo"}});
    // A receipt posted after the request was filed.
    db().execute("UPDATE clientes SET clt_balance = ? WHERE clt_codigo = 'C1'", {Money::parse("300").toVariant()});

    EXPECT_EQ(refusalOf([&] { ApproveChangeRequest(ctx(), number); }),
              "La solicitud debe ser aprobada por un usuario distinto al que la solicitó.");
    EXPECT_EQ(requestRow(number).text("clt_estado"), "P");

    s.CurrentUser = "SUPERVISOR";
    // The first value replaces the remarks stored with the request, so the customer ends with
    // "APROBADO", in capitals, and not with "NOMBRE COMPLETO".
    EXPECT_EQ(ApproveChangeRequest(ctx(), number, {QString("aprobado"), std::nullopt}),
              "Solicitud de Cambio fue Aprobada Satisfactoriamente. Los datos del cliente han sido actualizados!!!");
    const Row customer = customerRow();
    EXPECT_EQ(customer.text("clt_nombres"), "JUAN CARLOS");
    EXPECT_EQ(customer.text("clt_cedula"), "00176543210");
    EXPECT_EQ(customer.text("clt_rnc"), "131999999");
    EXPECT_EQ(customer.text("clt_estado"), "B");  // the blocked status blocks
    EXPECT_EQ(customer.text("clt_observaciones"), "APROBADO");
    EXPECT_EQ(customer.money("clt_balance"), Money::parse("300"));
    const Row request = requestRow(number);
    EXPECT_EQ(request.text("clt_estado"), "A");
    EXPECT_EQ(request.text("usr_codigo_aprueba"), "SUPERVISOR");
    EXPECT_EQ(request.date("fecha_aprobacion"), QDate::currentDate());
    // The update must reach C1 alone.
    EXPECT_EQ(customerRow("C2").text("clt_nombres"), "JUAN");
}

// Each case changes something after the request was filed, so approval has to look at the stored
// rows and not trust what a list showed earlier. Customer, request and counter are compared before
// and after.
TEST_P(ChangeRequests, RefusedApprovalLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const QString& number)> arrange;
        QString refusal;
    };
    const Case cases[] = {
        {"approved between listing and approving",
         [this](const QString& n) {
             db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'A' WHERE clt_codigo = ?", {n});
         },
         "No puede modificar una Solicitud Aprobada."},
        {"annulled meanwhile",
         [this](const QString& n) {
             db().execute("UPDATE solicitud_cambio_datos_cliente SET clt_estado = 'N' WHERE clt_codigo = ?", {n});
         },
         "No puede modificar una Solicitud Nula."},
        {"customer deleted", [this](const QString&) { db().execute("DELETE FROM clientes WHERE clt_codigo = 'C1'"); },
         "El codigo del cliente no pudo ser encontrado o no existe. Por favor, revise y trate nuevamente."},
        {"stored type blank",
         [this](const QString& n) {
             db().execute("UPDATE solicitud_cambio_datos_cliente SET tcl_codigo = '' WHERE clt_codigo = ?", {n});
         },
         "Debe especificar un tipo de cliente."},
        {"unknown status",
         [this](const QString& n) {
             db().execute("UPDATE solicitud_cambio_datos_cliente SET stc_codigo = 'ZZ' WHERE clt_codigo = ?", {n});
         },
         "Status de Cliente no encontrado. favor verifique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case afresh. C1 is inserted again because one case deletes him and others
        // could not file without him.
        db().execute("DELETE FROM solicitud_cambio_datos_cliente");
        db().execute("DELETE FROM clientes WHERE clt_codigo = 'C1'");
        customer("C1", "00112345678", "");
        // The request must be ANA's and the approver somebody else, or the refusal about the same
        // user could hide the one under test.
        s.CurrentUser = "ANA";
        const QString number = file({{"clt_nombres", "OTRO NOMBRE"}});
        c.arrange(number);
        // Kept as an optional instead of calling customerRow(), because in the "customer deleted"
        // case there is no row to dereference. Both sides are then empty and still compare equal.
        const auto before = db().row("SELECT * FROM clientes WHERE clt_codigo = 'C1'");
        const Row requestBefore = requestRow(number);
        const int numbers = counter();
        s.CurrentUser = "SUPERVISOR";
        EXPECT_EQ(refusalOf([&] { ApproveChangeRequest(ctx(), number); }), c.refusal);
        EXPECT_EQ(db().row("SELECT * FROM clientes WHERE clt_codigo = 'C1'"), before);
        EXPECT_EQ(requestRow(number), requestBefore);
        EXPECT_EQ(counter(), numbers);
        // A refusal must also close the transaction it interrupted, or the next work on this
        // connection would run inside it.
        EXPECT_FALSE(db().inTransaction());
    }
}

// Annulling changes the request and records who did it, while the customer's row stays equal in
// every column. An annulled request is final: it can be neither annulled again nor approved. A
// blank number gets a message of its own.
TEST_P(ChangeRequests, AnnulmentMarksTheRequestAndLeavesTheCustomer)
{
    const QString number = file({{"clt_nombres", "OTRO"}});
    const Row before = customerRow();
    s.CurrentUser = "SUPERVISOR";
    EXPECT_EQ(AnnulChangeRequest(ctx(), number), "Solicitud de Cambio fue Anulada Satisfactoriamente!!!");
    EXPECT_EQ(customerRow(), before);
    const Row request = requestRow(number);
    EXPECT_EQ(request.text("clt_estado"), "N");
    EXPECT_EQ(request.text("usr_codigo_anula"), "SUPERVISOR");

    EXPECT_EQ(refusalOf([&] { AnnulChangeRequest(ctx(), number); }), "No puede modificar una Solicitud Nula.");
    EXPECT_EQ(refusalOf([&] { ApproveChangeRequest(ctx(), number); }), "No puede modificar una Solicitud Nula.");
    EXPECT_EQ(refusalOf([&] { AnnulChangeRequest(ctx(), ""); }),
              "No se puede insertar ningun registro en esta pantalla.");
}

// Both stations file for the same customer, which requests allow, so nothing but the counter has
// to keep them apart. Three rounds of two take six numbers, from 8 to 13.
TEST_P(ChangeRequests, TwoStationsFilingAtOnceGetTwoNumbers)
{
    // Prepared once for all rounds, so the row keeps showing 8 even when the counter has moved on.
    // The store has to take a current number and not rely on the one in the row.
    Row copied = NewChangeRequest(ctx());
    copied.insert("codigo_cliente", "C1");
    CopyCustomerIntoRequest(ctx(), copied);
    for (int round = 0; round < 3; ++round) {
        std::barrier start(2);
        std::mutex mutex;
        QStringList numbers;
        const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
            Session session = s;
            ScriptedPrompt p;
            // Each station needs its own copy, because the store writes the number into the row it
            // is given.
            Row request = copied;
            start.arrive_and_wait();
            StoreChangeRequest({connection, session, p}, request, true);
            // The list is shared by both stations, so adding to it is guarded. The store before it
            // runs without the lock, or the two would no longer compete.
            std::lock_guard lock(mutex);
            numbers << request.text("clt_codigo");
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        ASSERT_EQ(numbers.size(), 2);
        EXPECT_NE(numbers.at(0), numbers.at(1)) << "round " << round;
    }
    EXPECT_EQ(counter(), 13);
    // Counts distinct numbers, so two rows with the same number would show as fewer than six.
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT clt_codigo) FROM solicitud_cambio_datos_cliente").toInt(), 6);
}

// Gives the TEST_P suite its parameters. Without it the tests above would be compiled but not run.
QUORBIT_ON_ALL_ENGINES(ChangeRequests);

}  // namespace
}  // namespace quorbit::test
