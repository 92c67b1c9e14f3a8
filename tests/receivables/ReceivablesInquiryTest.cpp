/*
 * Tests the receivables inquiry: typed fields become a checked filter, the filter lists customers
 * with their balances, and a customer is followed down through company, location, invoice and
 * instalment to the receipts applied and the window that opens them. The tests of field reading
 * need no database; the others search inserted rows, with due dates counted from the server's date
 * so that days overdue hold on whatever day they run. Where a table of cases shares one set of
 * rows, a new row can change what the other cases expect.
 */
#include "receivables/ReceivablesInquiry.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"
#include "session/AuditLog.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The table holds refusals and one accepted set of fields. A refusal quotes the text as typed and
// carries the name of the control to focus.
TEST(InquiryFilterReading, BadNumbersAndDatesAreRefusedNamingTheField)
{
    struct Case {
        InquiryFilterFields fields;
        const char* message;  // empty: accepted
        // Compared exactly, so letter case counts: "editDesdeDia" but "edithastaDia".
        const char* focus;
    } cases[] = {
        {{.cxc_codigo = "12A"}, "\"Número\" debe ser un número entero: '12A'.", "editcxc_codigo"},
        {{.cxc_codigo = "1 OR 1=1"}, "\"Número\" debe ser un número entero: '1 OR 1=1'.", "editcxc_codigo"},
        {{.fechaInicio = "31/02/2025"}, "\"Fecha Inicio\" no tiene una fecha válida (dd/mm/aaaa): '31/02/2025'.",
         "editFechaInicio"},
        {{.fechaFin = "2025-01-01"}, "\"Fecha Fin\" no tiene una fecha válida (dd/mm/aaaa): '2025-01-01'.",
         "editFechaFin"},
        {{.desdeDia = "diez"}, "\"Desde\" debe ser un número entero: 'diez'.", "editDesdeDia"},
        {{.hastaDia = "-3"}, "\"Hasta\" debe ser un número de días entre 0 y 100000.", "edithastaDia"},
        {{.cxc_codigo = " 120 ", .fechaInicio = "28/02/2025", .desdeDia = "0"}, "", ""},
    };
    for (const Case& c : cases) {
        try {
            const InquiryFilter f = ReadInquiryFilter(c.fields);
            // Reached when nothing was thrown, so a case that expects a message fails here. If the
            // accepted case is refused, it fails below, where the text is compared with its empty
            // message.
            EXPECT_STREQ(c.message, "") << "accepted";
            // The accepted number is typed as " 120 " and must read as 120, so the blanks around
            // it are dropped.
            if (!c.fields.cxc_codigo.isEmpty()) {
                EXPECT_EQ(f.number, 120);
            }
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.focus(), c.focus);
        }
    }
}

// Days overdue run back in time, so the bounds swap: the larger count gives the first due date and
// the smaller one the last. With today at 31/03/2025, 1 to 30 days becomes 01/03 (30 days back) to
// 30/03 (1 day back).
TEST(InquiryFilterReading, DaysOverdueWrittenBackAsDueDates)
{
    // A fixed day keeps the expected strings constant. The range 30 to 60 also crosses the 28 days
    // of February 2025, back to 30/01.
    const QDate today(2025, 3, 31);
    struct Case {
        const char* desde;
        const char* hasta;
        const char* inicio;
        const char* fin;
    } cases[] = {
        {"1", "30", "01/03/2025", "30/03/2025"},
        {"30", "60", "30/01/2025", "01/03/2025"},
        {"", "", "15/01/2025", "16/01/2025"},  // blank counts keep the dates typed
    };
    for (const Case& c : cases) {
        // Dates are typed in each case, so the first two show that day counts replace them and the
        // third that blank counts leave them.
        const InquiryFilterFields in{.fechaInicio = "15/01/2025", .fechaFin = "16/01/2025", .desdeDia = c.desde,
                                     .hastaDia = c.hasta};
        const InquiryFilterFields out = DaysOverdueAsDates(in, today);
        EXPECT_EQ(out.fechaInicio, c.inicio) << c.desde;
        EXPECT_EQ(out.fechaFin, c.fin) << c.desde;
    }
}

// Company 01 (locations 01 and 02, the user has only 01) and company 02; customers C1
// (collector K1), C2 and C3 with the cédulas below.
class ReceivablesInquiryTest : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // Taken from the server through ServerDate and not from the local clock, so a row due at
        // today.addDays(-10) is 10 days overdue for the search as well.
        today = QDate::fromString(ServerDate(ctx()), "dd/MM/yyyy");
        for (const char* cia : {"01", "02"}) {
            db().insert(BaseTable("companias"), Row{{"cia_codigo", cia}, {"cia_descripcion", QString("Cia ") + cia}});
            for (const char* loc : {"01", "02"})
                db().insert(BaseTable("localidades"), Row{{"cia_codigo", cia},
                                                          {"loc_codigo", loc},
                                                          {"loc_descripcion", QString("Loc ") + loc}});
        }
        // The base fixture writes types for company 01 alone; an invoice moved to company 02 needs
        // FC there to be known as an invoice.
        db().insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "02"}, {"tdo_codigo", "FC"}, {"tdo_tipo", "FT"}, {"tdo_debito_credito", "D"}});
        db().insert(BaseTable("usuarios_localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"}});
        // C1 has a literal % in its cédula where C2 has a 0. A search for "5%" would find both if
        // % worked as a wildcard, and finds C1 alone when it is matched as itself.
        customer("01", "C1", "001-5%0", "K1");
        customer("02", "C1", "001-5%0", "K1");
        customer("01", "C2", "001-500", "");
        customer("01", "C3", "002", "");
        db().insert(BaseTable("cobradores"), Row{{"cia_codigo", "01"}, {"cob_codigo", "K1"}, {"cob_nombre", "Cobrador Uno"}});
        // A marker that is no real location: a search that stored the user's locations in the
        // session would overwrite it, which CustomerListOfTheFilter checks.
        s.UserLocationCodes = QStringList{"XX"};
    }
    void customer(const char* cia, const char* code, const char* cedula, const char* collector)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", cia},
                                               {"clt_codigo", code},
                                               {"clt_nombres", QString("Nombre ") + code},
                                               {"clt_apellidos", "Apellido"},
                                               {"clt_cedula", cedula},
                                               {"cob_codigo", collector}});
    }
    // Selects by number alone, across types and companies, so the number must belong just to the
    // rows meant to move. Call it after receivable(), which writes under company 01.
    void toCompany02(qint64 number)
    {
        db().execute("UPDATE transacciones_cxc SET cia_codigo = '02' WHERE cxc_codigo = ?", {number});
    }
    // Keeps the order of the result, so the cases check the order of the codes as well as which
    // ones are found.
    QStringList listed(const InquiryFilterFields& fields)
    {
        QStringList codes;
        for (const InquiryCustomer& c : SearchInquiryCustomers(ctx(), fields).customers)
            codes << c.clt_codigo;
        return codes;
    }
    void note(const QString& customer, const QDate& date, const QDate& commitment)
    {
        // Static, so the code keeps rising through the whole process and no two notes share one,
        // even across tests.
        static int number = 0;
        db().insert(BaseTable("nota_cliente"), Row{{"cia_codigo", "01"},
                                                   {"loc_codigo", "01"},
                                                   {"ncl_codigo", ++number},
                                                   {"clt_codigo", customer},
                                                   {"ncl_fecha", date},
                                                   {"ncl_fecha_relacion", commitment},
                                                   {"ncl_comentario", "Llamar"}});
    }
    QDate today;
};

// C1 owes 300 + 200 at location 01 and 70 in company 02; C2 owes 0.50, which counts as settled; C3
// owes 80 at location 02. The default search therefore lists C1 alone. A typed location replaces
// the user's list, which is why "02" finds C3 although CAJERO is not assigned there.
TEST_P(ReceivablesInquiryTest, CustomerListOfTheFilter)
{
    receivable({.number = 1, .balance = "300", .due = today.addDays(-10), .customer = "C1"});
    receivable({.number = 1, .item = 2, .pag = "02", .balance = "200", .due = today.addDays(-40), .customer = "C1"});
    receivable({.number = 2, .balance = "0.50", .due = today.addDays(-5), .customer = "C2"});  // settled
    receivable({.number = 3, .balance = "80", .due = today.addDays(-5), .customer = "C3", .location = "02"});
    receivable({.number = 4, .balance = "70", .due = today.addDays(-3), .customer = "C1"});
    toCompany02(4);
    receivable({.tdo = "RI", .number = 5, .balance = "90", .due = today, .customer = "C3"});  // not an invoice
    struct Case {
        const char* name;
        InquiryFilterFields fields;
        QStringList customers;
    } cases[] = {
        {"current company, the user's locations only", {}, {"C1"}},
        {"a location typed", {.loc_codigo = "02"}, {"C3"}},
        {"collector", {.cob_codigo = "K1"}, {"C1"}},
        {"zero balances", {.balanceCero = true}, {"C1", "C2"}},
        {"a cédula searches every company with zero balances", {.clt_cedula = "001", .balanceCero = true},
         {"C1", "C2"}},
        {"the cédula's % is matched as itself", {.clt_cedula = "5%", .balanceCero = true}, {"C1"}},
        {"number", {.cxc_codigo = "1"}, {"C1"}},
        {"days overdue 1 to 30", {.desdeDia = "1", .hastaDia = "30"}, {"C1"}},
        {"days overdue 31 to 60", {.loc_codigo = "02", .cia_codigo = "01", .desdeDia = "31", .hastaDia = "60"}, {}},
        {"customer of company 02", {.clt_codigo = "C1", .cia_codigo = "02"}, {"C1"}},
    };
    // Days 1 to 30 find C1 by the instalment due 10 days ago; 31 to 60 find nobody at location 02,
    // because the instalment 40 days overdue is at 01. The cédula search spans both companies, yet
    // C1, who exists in both, is listed once.
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.fields), c.customers) << c.name;

    const InquirySearchResult r = SearchInquiryCustomers(ctx(), {});
    ASSERT_EQ(r.customers.size(), 1);
    const InquiryCustomer& c1 = r.customers.first();
    // 300 + 200; the 70 in company 02 stays out. The days overdue are those of the oldest
    // instalment, 40, not of the one due 10 days ago.
    EXPECT_EQ(c1.clt_balance, M("500"));
    EXPECT_EQ(c1.dias_vencidos, 40);
    EXPECT_EQ(c1.nombre_cliente, "Nombre C1 Apellido");
    EXPECT_EQ(c1.cob_nombre, "Cobrador Uno");
    EXPECT_EQ(r.fields.cia_codigo, "01");  // the company used is written back
    // The user's locations were read as a value: the session's list is untouched.
    EXPECT_EQ(s.UserLocationCodes, QStringList{"XX"});
}

// Read a page at a time, the customers come in code order, each once, whatever the
// page size, with the same figures as the search read whole; the count is the whole
// search's.
TEST_P(ReceivablesInquiryTest, PagesListEveryCustomerOnceInCodeOrder)
{
    // With C1 to C3 from SetUp these make 7 customers, a count that the page sizes below divide
    // evenly (1, 7), unevenly (2, 3) or exceed (8).
    for (const char* code : {"C4", "C5", "C6", "C7"})
        customer("01", code, "009", "");
    // Runs on across customers, from 10 to 23, so no two invoices share a number.
    int number = 10;
    for (const char* code : {"C1", "C2", "C3", "C4", "C5", "C6", "C7"}) {
        receivable({.number = number++, .balance = "300", .due = today.addDays(-10), .customer = code});
        receivable({.number = number++, .balance = "25", .due = today.addDays(-3), .customer = code});
    }
    // Reduces a customer to code, balance and days, such as "C1 325.00 10", so that whole lists
    // compare in one check and a failure prints readable text.
    const auto figures = [](const QList<InquiryCustomer>& customers) {
        QStringList out;
        for (const InquiryCustomer& c : customers)
            out << c.clt_codigo + " " + c.clt_balance.toText(2) + " " + QString::number(c.dias_vencidos);
        return out;
    };
    const InquirySearchResult whole = SearchInquiryCustomers(ctx(), {});
    EXPECT_FALSE(whole.more);
    ASSERT_EQ(whole.customers.size(), 7);
    for (const int size : {1, 2, 3, 7, 8}) {
        SCOPED_TRACE(size);
        InquirySearchResult search = SearchInquiryCustomers(ctx(), {}, size);
        QList<InquiryCustomer> read = search.customers;
        bool more = search.more;
        int pages = 1;
        while (more) {
            ASSERT_EQ(read.size() % size, 0) << "only the last page is short";
            // The last code read marks where the next page starts, so paging relies on the code
            // order. The first result is passed along because it holds the search being continued.
            const InquiryCustomerPage page = ReadInquiryCustomerPage(ctx(), search, read.last().clt_codigo, size);
            read += page.customers;
            more = page.more;
            ++pages;
        }
        EXPECT_EQ(figures(read), figures(whole.customers));
        // 7 / size rounded up: 7, 4, 3, 1 and 1 pages. Size 7 is the sharp case, since a full page
        // with nothing after it must not announce more.
        EXPECT_EQ(pages, (7 + size - 1) / size);
        EXPECT_EQ(CountInquiryCustomers(ctx(), search), 7);
    }
}

// The conversion of DaysOverdueAsDates seen through a whole search: 1 to 30 days comes back as
// today - 30 to today - 1. No rows are needed, as the fields are returned even when nobody is
// found.
TEST_P(ReceivablesInquiryTest, DaysOverdueAreWrittenBackForTheNextSearch)
{
    const InquirySearchResult r = SearchInquiryCustomers(ctx(), {.desdeDia = "1", .hastaDia = "30"});
    EXPECT_EQ(r.fields.fechaInicio, today.addDays(-30).toString("dd/MM/yyyy"));
    EXPECT_EQ(r.fields.fechaFin, today.addDays(-1).toString("dd/MM/yyyy"));
}

// The customers owe the same and differ in what the filters read: C1 has an older note with a
// commitment for today, C2 a note of today with a past commitment and also a receipt, C3 an
// invoice not yet due.
TEST_P(ReceivablesInquiryTest, FollowUpNotesAndCustomersWithoutPayment)
{
    receivable({.number = 1, .balance = "300", .due = today.addDays(-10), .customer = "C1"});
    receivable({.number = 2, .balance = "300", .due = today.addDays(-10), .customer = "C2"});
    receivable({.number = 3, .balance = "300", .due = today.addDays(10), .customer = "C3"});
    note("C1", today.addDays(-3), today);              // a commitment from today on
    note("C2", today, today.addDays(-1));              // an old commitment, a note of today
    receivable({.tdo = "RI", .number = 9, .balance = "0", .due = today, .customer = "C2"});
    // receivable() fixes cxc_fecha at 10/12/2024, so the receipt is moved to 2 days ago to fall
    // between from and to.
    db().execute("UPDATE transacciones_cxc SET cxc_fecha = ? WHERE tdo_codigo = 'RI'", {today.addDays(-2)});
    // With sinPago the dates bound the receipts and not the due dates: C1, due 10 days ago, and
    // C3, due in 10 days, are listed although neither is due inside the period.
    const QString from = today.addDays(-5).toString("dd/MM/yyyy");
    const QString to = today.toString("dd/MM/yyyy");
    struct Case {
        const char* name;
        InquiryFilterFields fields;
        QStringList customers;
    } cases[] = {
        {"follow-up: overdue rows, no commitment from today on", {.seguimiento = true}, {"C2"}},
        {"notes of today", {.considerarNotas = true}, {"C2"}},
        {"without an applied receipt in the dates", {.fechaInicio = from, .fechaFin = to, .sinPago = true},
         {"C1", "C3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.fields), c.customers) << c.name;
}

// Unknown codes are refused rather than answered with an empty list, and a number that is not an
// integer is refused with the same text that ReadInquiryFilter gives.
TEST_P(ReceivablesInquiryTest, RefusalsOfTheSearch)
{
    struct Case {
        InquiryFilterFields fields;
        const char* message;
    } cases[] = {
        {{.cia_codigo = "99"}, "STOP!!! Compañía no encontrada. Por favor, verifique y trate nuevamente."},
        {{.loc_codigo = "99"}, "STOP!!! Localidad no encontrada. Por favor, verifique y trate nuevamente."},
        {{.fechaInicio = "01/01/2025", .sinPago = true}, "\"Clientes sin pago\" necesita \"Fecha Inicio\" y \"Fecha Fin\"."},
        {{.cxc_codigo = "1'; DROP TABLE clientes; --"}, "\"Número\" debe ser un número entero: '1'; DROP TABLE clientes; --'."},
    };
    for (const Case& c : cases) {
        try {
            SearchInquiryCustomers(ctx(), c.fields);
            // Without this a search that accepted the fields would pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message));
        }
    }
}

// Follows one customer down the levels, where the row returned by one query is the key to the
// next: a location row leads to invoices, an invoice row to instalments.
TEST_P(ReceivablesInquiryTest, CompanyLocationInvoiceAndInstalmentPages)
{
    receivable({.number = 1, .balance = "300", .due = today.addDays(-10), .customer = "C1"});
    receivable({.number = 1, .item = 2, .pag = "02", .balance = "0", .due = today.addDays(20), .customer = "C1"});
    receivable({.number = 2, .balance = "100", .due = today.addDays(-3), .customer = "C1", .location = "02"});
    receivable({.number = 3, .balance = "50", .due = today.addDays(-3), .customer = "C1"});
    toCompany02(3);
    // Read apart from the session, so no company is filled in: the balances below span both
    // companies, unlike SearchInquiryCustomers, which falls back on the current one.
    const InquiryFilter all = ReadInquiryFilter({});
    const QList<Row> companies = InquiryCompanyBalances(ctx(), all, "C1");
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(companies[0].text("cia_descripcion"), "Cia 01");
    // 300 + 0 + 100 over both locations of company 01; the 50 of invoice 3 belongs to company 02.
    EXPECT_EQ(companies[0].money("clt_balance"), M("400"));
    EXPECT_EQ(companies[1].money("clt_balance"), M("50"));
    const QList<Row> locations = InquiryLocationBalances(ctx(), all, "C1");
    // Company 01 at locations 01 and 02, then company 02 at 01, so locations[0] below is company
    // 01, location 01.
    ASSERT_EQ(locations.size(), 3);
    EXPECT_EQ(locations[1].text("loc_descripcion"), "Loc 02");
    const QList<Row> invoices = InquiryInvoiceBalances(ctx(), all, locations[0]);
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices[0].integer("cxc_codigo"), 1);
    EXPECT_EQ(invoices[0].money("cxc_balance"), M("300"));  // the settled instalment is left out
    const InquiryFilter zero = ReadInquiryFilter({.balanceCero = true});
    // receivable() stores the original amount equal to the balance, so the two instalments add up
    // to 300 + 0 with the settled one included.
    EXPECT_EQ(InquiryInvoiceBalances(ctx(), zero, locations[0])[0].money("cxc_monto_original"), M("300"));
    const QList<Row> instalments = InquiryInstalments(ctx(), zero, InquiryInvoiceBalances(ctx(), zero, locations[0])[0]);
    ASSERT_EQ(instalments.size(), 2);
    EXPECT_EQ(instalments[0].integer("dias_vencidos"), 10);
    EXPECT_EQ(instalments[1].integer("dias_vencidos"), 0);  // settled
    EXPECT_EQ(instalments[1].money("cxc_total_pagado"), M("0"));
}

class InquiryHistoryTest : public ReceivablesInquiryTest {
protected:
    // Invoice FC 100 in two instalments; instalment 01 paid by receipts RI 7 (with a
    // late fee and a discount) and RI 8 (pending), instalment 02 settled.
    void history()
    {
        // Nothing is posted by application(), so instalment 01 keeps its 400 after receipt 7
        // applies 350, and the expected lines show 400.00.
        receivable({.number = 100, .pag = "01", .balance = "400", .due = today.addDays(-30)});
        receivable({.number = 100, .item = 2, .pag = "02", .balance = "0", .due = today.addDays(-5)});
        application({.number = 7, .refPag = "01", .monto = "350", .descuento = "10"});
        application({.number = 8, .headerEstado = "P", .lineEstado = "P", .refPag = "01", .monto = "240"});
        // application() leaves the fee and the date unset. The update goes by number alone, which
        // holds while no other document of the test is numbered 7.
        db().execute("UPDATE transacciones_cxc_detalle SET dcc_cargo = 12.5, dcc_fecha = ? WHERE cxc_codigo = 7",
                     {today.addDays(-20)});
        db().execute("UPDATE transacciones_cxc_detalle SET dcc_fecha = ? WHERE cxc_codigo = 8", {today.addDays(-2)});
        // The receipt headers have no collector until now; K1 is what their lines show in cobVen,
        // where the invoice lines show the seller V1.
        db().execute("UPDATE transacciones_cxc SET cob_codigo = 'K1' WHERE tdo_codigo = 'RI'");
    }
    // Holds just the four key columns, so GetDetalle has to find everything else from them.
    Row invoiceRow(const char* company = "01")
    {
        return Row{{"cia_codigo", company}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"cxc_codigo", 100}};
    }
    // Joins a line's fields with |, from date to state. The date varies with the day of the run,
    // so it is reduced to "f" when filled and to nothing when blank.
    QStringList texts(const QList<InquiryHistoryLine>& lines)
    {
        QStringList out;
        for (const InquiryHistoryLine& l : lines)
            out << QStringList{l.fecha.isEmpty() ? "" : "f", l.tipo, l.factura, l.pagare, l.docum, l.cobVen, l.debito,
                               l.credito, l.descto, l.mora, l.estado}
                       .join('|');
        return out;
    }
};

// A receipt follows the instalment it pays, repeats its invoice and instalment code and puts its
// own number in docum. Receipt 8 shows blanks for its zero discount and missing fee, while a
// settled instalment prints 0.00 as its debit.
TEST_P(InquiryHistoryTest, InstalmentAndTheReceiptsAppliedToIt)
{
    history();
    struct Case {
        const char* name;
        InquiryFilterFields fields;
        QStringList lines;
    } cases[] = {
        {"paid instalments hidden",
         {},
         {"f|FC|100|01||V1|400.00||||Aplicado(a)", "f|RI|100|01|7|K1||350.00|10.00|12.50|Aplicado(a)",
          "f|RI|100|01|8|K1||240.00|||Pendiente"}},
        {"with zero balances",
         {.balanceCero = true},
         {"f|FC|100|01||V1|400.00||||Aplicado(a)", "f|RI|100|01|7|K1||350.00|10.00|12.50|Aplicado(a)",
          "f|RI|100|01|8|K1||240.00|||Pendiente", "f|FC|100|02||V1|0.00||||Aplicado(a)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(GetDetalle(ctx(), ReadInquiryFilter(c.fields), invoiceRow())), c.lines) << c.name;
}

// The history reads the invoice row's own company: company 02 holds no such invoice,
// so nothing, rather than company 01's document of the same number.
TEST_P(InquiryHistoryTest, ReadAtTheInvoiceRowsCompany)
{
    history();
    // The session now disagrees with the first invoice row, so a query on the current company
    // would find nothing where 3 lines are expected.
    s.CurrentCompany = "02";
    EXPECT_EQ(GetDetalle(ctx(), ReadInquiryFilter({}), invoiceRow("01")).size(), 3);
    EXPECT_TRUE(GetDetalle(ctx(), ReadInquiryFilter({}), invoiceRow("02")).isEmpty());
}

// The first line is the instalment and opens its invoice; the other two open receipts 7 and 8 by
// their own number, not by the invoice they pay.
TEST_P(InquiryHistoryTest, DrillDownHandsTheInvoiceOrTheReceipt)
{
    history();
    const QList<InquiryHistoryLine> lines = GetDetalle(ctx(), ReadInquiryFilter({}), invoiceRow());
    ASSERT_EQ(lines.size(), 3);
    struct Case {
        int line;
        const char* window;
        const char* type;
        int number;
    } cases[] = {{0, "TFProFacturas", "FC", 100}, {1, "TFProTransacciones", "RI", 7}, {2, "TFProTransacciones", "RI", 8}};
    for (const Case& c : cases) {
        const InquiryDrillDown d = ResolveDrillDown(ctx(), lines[c.line]);
        EXPECT_EQ(d.windowClass, c.window) << c.line;
        EXPECT_EQ(d.documentType, c.type) << c.line;
        EXPECT_EQ(d.documentNumber, c.number) << c.line;
    }
    // A line of another location is not opened as the current location's document.
    s.CurrentLocation = "02";
    EXPECT_THROW(ResolveDrillDown(ctx(), lines[1]), Refusal);
}

// An invoice opens in the screen the main menu opens for the company: the
// interest-transparent one, the transport-vehicle one, or the standard one.
TEST_P(InquiryHistoryTest, DrillDownOpensTheInvoiceScreenOfTheCompanysKind)
{
    history();
    const QList<InquiryHistoryLine> lines = GetDetalle(ctx(), ReadInquiryFilter({}), invoiceRow());
    ASSERT_EQ(lines.size(), 3);
    struct Case {
        const char* businessType;
        bool interestTransparent;
        const char* window;
    } cases[] = {{"", false, "TFProFacturas"}, {"", true, "TFProFacturasTI"}, {"GRANCERA", false, "TFProFacturasMTR"}};
    // The receipt line is resolved each time too, to show that the company's kind changes the
    // invoice window alone.
    for (const Case& c : cases) {
        s.CompanyBusinessType = c.businessType;
        s.InterestTransparentInvoicing = c.interestTransparent;
        EXPECT_EQ(ResolveDrillDown(ctx(), lines[0]).windowClass, c.window) << c.window;
        EXPECT_EQ(ResolveDrillDown(ctx(), lines[1]).windowClass, "TFProTransacciones") << c.window;
    }
}

// gtest runs TEST_P bodies just for suites that are instantiated, and the line of a base fixture
// does not cover tests declared on a derived one, so InquiryHistoryTest has its own.
QUORBIT_ON_ALL_ENGINES(ReceivablesInquiryTest);
QUORBIT_ON_ALL_ENGINES(InquiryHistoryTest);

}  // namespace
