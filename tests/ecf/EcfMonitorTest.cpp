/*
 * Tests the monitor of e-CF states on real tables: which records its filters list and by which
 * access path, which documents may be resent or re-numbered and in what window, the audited flip
 * of a state, and the state check against a double of the tax authority. EcfMonitorData holds the
 * session, data module and locations that the other fixtures build on, each adding its own records
 * after calling the SetUp it inherits. Tests that need tables are parameterised and are
 * instantiated after their fixture; those of plain values need no database.
 */
#include "ecf/EcfMonitor.h"

#include "ecf/EcfIssue.h"
#include "ecf/TaxAuthorityClient.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "schema/EcfStateSearchIndexes.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <climits>
#include <memory>
#include <vector>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Refusals are compared as whole texts, so a change of wording in the monitor has to be made here
// too.
const QString kNotAllowed = QStringLiteral("STOP!!! Estatus actual no permitido para esa operacion.");
const QString kNoEncf =
    QStringLiteral("STOP!!! No puede reenviar una factura sin eNCF. Por favor, haga clic en Reasignar eNCF.");

// A fixed day, not today's, so ranges counted from it select the same records on each run.
const QDate kDay(2026, 12, 14);

// State records of the sample company: its e-CF location 01, a second e-CF location 02
// under the same RNC, location 03 under another RNC and location 04 under the same
// RNC that prints administratively (not an e-CF location), and one record of another
// company.
class EcfMonitorData : public DatabaseTest {
protected:
    // The company's filter over kDay at the RNC of location 02, changed by `set`.
    static EcfMonitorFilter filter(const std::function<void(EcfMonitorFilter&)>& set)
    {
        // The defaults select the single day kDay. `set` runs after them and can override any
        // field, as the cases without dates do by assigning QDate().
        EcfMonitorFilter f;
        f.company = "01";
        // Location 01 of the sample company is under this RNC too, so the filter reaches the
        // records of 01 and 02.
        f.locationRnc = "999000004";
        f.from = f.to = kDay;
        set(f);
        return f;
    }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        // A typed document that names no location is looked up in this one.
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJERO";
        dm.AttachMainDatabase(db());
        // From here on the prompt notes what is shown while a transaction is open on this
        // database. TearDown expects that list to be empty, because a prompt that waits for the
        // user would keep the transaction open as long as the answer takes.
        prompt.watch(db());
        addLocation("02", "999000004", "FISCAL");
        addLocation("03", "999000777", "NOFISCAL");
        addLocation("04", "999000004", "ADM");
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        // The watch ends before the base class takes the database down, the reverse of the order
        // in SetUp.
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // par_loc_ecf is "S" for each location added here, 04 included, so what keeps 04 out of the
    // monitor is its print type ADM and not this flag.
    void addLocation(const QString& code, const QString& rnc, const QString& printType)
    {
        db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion, loc_rnc, loc_tipo_impresion, "
                     "par_loc_ecf) VALUES (?, ?, ?, ?, ?, ?)",
                     {"01", code, "LOCALIDAD " + code, rnc, printType, "S"});
    }

    // The defaults describe a pending invoice of company 01 at location 01 on kDay. The tests also
    // fill records by position, so a field added or moved here shifts the values in those lists.
    struct Record {
        QString company = "01";
        QString location = "01";
        QString type = "FT";
        qint64 number = 0;
        QString encf;
        QString sent = "N";
        QString words = "Pendiente";
        QString code = "P";
        QString message;
        QString name;
        QDate date = kDay;
    };

    void addRecord(const Record& r)
    {
        // ncf_codigo is cut from the e-NCF: E320000000003 is stored under E32, the class that the
        // receipt filter asks for. An e-NCF that starts with a blank gets a class that starts with
        // that blank.
        db().execute("INSERT INTO ecf_estados (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, comprobante, "
                     "ncf_codigo, enviar_sn, estatus_proceso, fac_estado, mensaje, clt_nombres, fac_fecha, "
                     "trackid, veces_enviada) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {r.company, r.location, r.type, r.number, r.encf, r.encf.left(3), r.sent, r.words, r.code,
                      r.message, r.name, r.date, TaxAuthorityDouble::defaultTrackId(), 1});
    }

    // A record that does not exist comes back as an empty Row, so it shows up as a failed
    // comparison of its texts and not as an error here.
    Row record(const QString& type, qint64 number, const QString& location = "01")
    {
        return db().row("SELECT * FROM ecf_estados WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                        "fac_codigo = ?",
                        {"01", location, type, number})
            .value_or(Row());
    }

    Session s;
    // Built from s, so it is declared after it: members are initialised in the order of their
    // declaration.
    Tfdatamodulo dm{s, prompt};
};

// Records 6, 7 and 8 are each out of the filter's reach for one reason: another RNC, a location
// that prints administratively, another company. No case of the list expects them.
class EcfMonitorList : public EcfMonitorData {
protected:
    void SetUp() override
    {
        // Some names are there to catch a wildcard taken literally or not: if the % and _ of a
        // typed name worked as in LIKE, "50%" would also find PEDRO 50X, number 4, and "ANA_"
        // would also find ANAXMARIA, number 5.
        EcfMonitorData::SetUp();
        // company, location, type, number, e-NCF, sent, words, code, message, name, date
        const Record records[] = {
            {"01", "01", "FT", 1, "E310000000001", "S", "Aceptado", "1", "", "JUAN PEREZ", kDay},
            {"01", "01", "FT", 2, "E310000000002", "s", "Rechazado", "2",
             "[{\"codigo\":1209,\"valor\":\"eNCF ya utilizado\"}]", "O'NEIL 50% SA", kDay},
            {"01", "02", "FT", 3, "E320000000003", "N", "Pendiente", "P", "", "ANA_MARIA", kDay.addDays(-1)},
            {"01", "01", "FT", 4, "E310000000004", "S", "En Proceso", "3", "", "PEDRO 50X", kDay},
            {"01", "01", "FT", 5, "E310000000005", "S", "Aceptado Condicional", "4", "[{\"codigo\":145}]",
             "ANAXMARIA", kDay.addDays(1)},
            {"01", "03", "FT", 6, "E310000000006", "N", "Pendiente", "P", "", "OTRO RNC", kDay},
            {"01", "04", "FT", 7, "E310000000007", "N", "Pendiente", "P", "", "NO ECF", kDay},
            {"02", "01", "FT", 8, "E310000000008", "N", "Pendiente", "P", "", "OTRA COMPANIA", kDay},
            {"01", "01", "DV", 9, "E340000000009", "n", "Pendiente", "P", "", "DEVOLUCION", kDay},
        };
        for (const Record& r : records)
            addRecord(r);
        // The invoice FT 2 was issued again in place of E310000000099.
        db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, fac_concepto) VALUES "
                     "(?, ?, ?, ?, ?)",
                     {"01", "01", "FT", 2, "Sustituye eNCF E310000000099"});
    }

    // Keeps the order of the list, so a comparison with the expected numbers checks the sorting as
    // well.
    QList<qint64> list(const EcfMonitorFilter& filter)
    {
        QList<qint64> numbers;
        for (const Row& r : ListEcfStates(db(), filter))
            numbers << r.integer("fac_codigo");
        return numbers;
    }
};

// Each filter of the list, alone, over the fixture; the company and the e-CF
// locations under the RNC always apply, and the list comes in e-NCF order.
TEST_P(EcfMonitorList, EachFilterSelectsItsRows)
{
    using F = EcfStateFilter;
    struct Case {
        const char* name;
        std::function<void(EcfMonitorFilter&)> set;
        QList<qint64> expected;
    };
    // The numbers stand in e-NCF order: 3 has E320000000003 and follows 5, which has
    // E310000000005, and 9 with its E34 comes last. A record can fall under several states: 2 is
    // sent by its flag, rejected by its words and "sequence used" by the 1209 in its message.
    const QList<Case> cases = {
        {"all", [](EcfMonitorFilter&) {}, {1, 2, 4, 5, 3, 9}},
        {"sent, either case of the flag", [](EcfMonitorFilter& f) { f.state = F::Sent; }, {1, 2, 4, 5}},
        {"pending, either case of the flag", [](EcfMonitorFilter& f) { f.state = F::Pending; }, {3, 9}},
        {"rejected", [](EcfMonitorFilter& f) { f.state = F::Rejected; }, {2}},
        {"accepted, not conditionally", [](EcfMonitorFilter& f) { f.state = F::Accepted; }, {1}},
        {"in process", [](EcfMonitorFilter& f) { f.state = F::InProcess; }, {4}},
        {"accepted conditionally", [](EcfMonitorFilter& f) { f.state = F::AcceptedConditional; }, {5}},
        {"sequence used (1209)", [](EcfMonitorFilter& f) { f.state = F::SequenceUsed; }, {2}},
        {"invalid expiry (145)", [](EcfMonitorFilter& f) { f.state = F::InvalidExpiry; }, {5}},
        {"one day", [](EcfMonitorFilter& f) { f.from = f.to = kDay; }, {1, 2, 4, 9}},
        {"from a day on", [](EcfMonitorFilter& f) { f.from = kDay.addDays(1); }, {5}},
        {"up to a day", [](EcfMonitorFilter& f) { f.to = kDay.addDays(-1); }, {3}},
        {"type in lower case", [](EcfMonitorFilter& f) { f.documentType = " ft "; }, {1, 2, 4, 5, 3}},
        {"number", [](EcfMonitorFilter& f) { f.documentNumber = "4"; }, {4}},
        {"receipt class in lower case", [](EcfMonitorFilter& f) { f.receiptType = "e32"; }, {3}},
        {"e-NCF", [](EcfMonitorFilter& f) { f.encf = "e310000000004"; }, {4}},
        {"by substitute",
         [](EcfMonitorFilter& f) {
             // This e-NCF belongs to no state record. It is found in the concept of invoice FT 2,
             // "Sustituye eNCF E310000000099", and the record listed is that of the invoice.
             f.encf = "E310000000099";
             f.bySubstitute = true;
         },
         {2}},
        {"substitute not found",
         [](EcfMonitorFilter& f) {
             // The e-NCF of FT 2 itself. Nothing is listed, so the flag replaces the search by a
             // record's own e-NCF and does not add to it.
             f.encf = "E310000000002";
             f.bySubstitute = true;
         },
         {}},
        {"location", [](EcfMonitorFilter& f) { f.location = "02"; }, {3}},
        {"location under another RNC", [](EcfMonitorFilter& f) { f.location = "03"; }, {}},
        {"name in lower case", [](EcfMonitorFilter& f) { f.customerName = "juan"; }, {1}},
        {"name with a quote", [](EcfMonitorFilter& f) { f.customerName = "O'NEIL"; }, {2}},
        {"name with %", [](EcfMonitorFilter& f) { f.customerName = "50%"; }, {2}},
        {"name with _", [](EcfMonitorFilter& f) { f.customerName = "ANA_"; }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built here and not with filter(), which would set the dates to kDay and lose records 3
        // and 5, a day before and a day after it.
        EcfMonitorFilter f;
        f.company = "01";
        f.locationRnc = "999000004";
        c.set(f);
        EXPECT_EQ(list(f), c.expected);
    }
}

// The conditions are written on the very expressions the engine keeps an index or
// statistics of: any other spelling would go without them.
TEST_P(EcfMonitorList, ConditionsUseTheIndexedExpressions)
{
    EcfMonitorFilter f;
    f.company = "01";
    f.locationRnc = "999000004";
    f.documentType = "FT";
    f.receiptType = "E31";
    f.encf = "E310000000001";
    f.customerName = "JUAN";
    // Each state item brings its own condition: the flag's, the state's words and the
    // authority's code in the message.
    QString all;
    // One filter has room for one state, so three statements are joined into one text; an
    // expression has to occur in at least one of them.
    for (const EcfStateFilter state : {EcfStateFilter::Sent, EcfStateFilter::Accepted, EcfStateFilter::SequenceUsed}) {
        f.state = state;
        all += EcfMonitorQuery(db().dialect(), f).sql + QStringLiteral("\n");
    }
    EXPECT_TRUE(all.contains(EcfComprobanteKey(db().dialect()) + " = ?")) << all.toStdString();
    // An expression added to this list needs a filter above that brings it into a statement, or
    // the loop fails.
    for (const QString& expression : EcfStateFilterExpressions(db().dialect()))
        EXPECT_TRUE(all.contains(expression)) << expression.toStdString() << "\n" << all.toStdString();
}

// The number is typed text. One that is not a whole number raises a UserError instead of giving an
// empty list, even where it begins with digits, as 4A does.
TEST_P(EcfMonitorList, ANumberThatIsNotWholeIsRefused)
{
    for (const char* typed : {"1.5", "4A", "'1' OR 1=1"}) {
        EcfMonitorFilter f;
        f.company = "01";
        f.locationRnc = "999000004";
        f.documentNumber = QString::fromLatin1(typed);
        EXPECT_THROW(ListEcfStates(db(), f), UserError) << typed;
    }
}

// Location 03 drops out by its RNC and 04 by its print type. Location 01 belongs to the sample
// company and is not added by this fixture.
TEST_P(EcfMonitorList, LocationsAreTheECfOnesUnderTheRnc)
{
    QStringList shown;
    for (const Row& r : EcfMonitorLocations(dm, "999000004"))
        shown << r.text("codigo_descripcion");
    EXPECT_EQ(shown, QStringList({"[01] LOCALIDAD DE EJEMPLO", "[02] LOCALIDAD 02"}));
}

TEST(EcfMonitorValues, PeriodOfTheAutomaticCheck)
{
    // Hours become milliseconds in an int. 596 hours are 2,145,600,000 and still fit below
    // INT_MAX, 2,147,483,647; 597 would be 2,149,200,000 and are held at INT_MAX. Zero and
    // negative hours give one hour, so the period is never zero in these cases.
    const QList<std::pair<qint64, int>> cases = {
        {0, 3'600'000}, {2, 7'200'000}, {-1, 3'600'000}, {596, 2'145'600'000}, {597, INT_MAX}, {1000, INT_MAX}};
    for (const auto& [hours, ms] : cases)
        EXPECT_EQ(EcfMonitorPeriodMs(hours), ms) << hours;
}

TEST(EcfMonitorValues, StateCodeOfTheAuthoritysWords)
{
    // The words are compared whole, without regard to case or outer blanks: "Aceptado Condicional"
    // gives 4 and not the 1 of "Aceptado". Words without a code of the authority, such as
    // "Pendiente", give an empty text.
    const QList<std::pair<QString, QString>> cases = {
        {"Aceptado", "1"}, {" ACEPTADO ", "1"},  {"Rechazado", "2"},           {"En Proceso", "3"},
        {"en proceso", "3"}, {"Aceptado Condicional", "4"}, {"Pendiente", ""}, {"", ""}};
    for (const auto& [words, code] : cases)
        EXPECT_EQ(EcfStateCodeOfWords(words), code) << words.toStdString();
}

TEST(EcfMonitorValues, StampUrlAndWebAddresses)
{
    // An address that ends in an empty CodigoSeguridad= gets the record's security code added,
    // both without their outer blanks. One that already has the code comes back as it is, so the
    // code is not written twice.
    Row row;
    row.insert("url_imagen_qr", " https://ecf.dgii.gov.do/TesteCF/ConsultaTimbre?RncEmisor=1&CodigoSeguridad= ");
    row.insert("codigo_seguridad", " AbC123 ");
    EXPECT_EQ(EcfMonitorStampUrl(row), "https://ecf.dgii.gov.do/TesteCF/ConsultaTimbre?RncEmisor=1&CodigoSeguridad=AbC123");
    row.insert("url_imagen_qr", "https://ecf.dgii.gov.do/x?CodigoSeguridad=AbC123");
    EXPECT_EQ(EcfMonitorStampUrl(row), "https://ecf.dgii.gov.do/x?CodigoSeguridad=AbC123");

    EXPECT_TRUE(IsWebAddress("https://ecf.dgii.gov.do/x?a=1"));
    EXPECT_TRUE(IsWebAddress("http://localhost:8080/"));
    for (const char* other : {"", "file:///etc/passwd", "C:\\quorbit\\x.exe", "calc.exe", "javascript:alert(1)",
                              "https://", "ftp://host/file"})
        EXPECT_FALSE(IsWebAddress(QString::fromLatin1(other))) << other;
}

// The refusals before a hand-over, as a table of a record's state and flag.
TEST(EcfMonitorValues, HandOverRefusals)
{
    struct Case {
        const char* words;
        const char* sent;
        const char* encf;
        EcfHandOverAction action;
        // Empty when the hand-over is allowed; `refused` then stays empty too and the two compare
        // equal.
        QString refusal;
    };
    const auto resend = EcfHandOverAction::Resend;
    const auto renumber = EcfHandOverAction::Renumber;
    // The state refuses together with the flag: "Aceptado" that was sent is refused, while
    // "Aceptado" with flag N passes. A missing e-NCF, blank ones included, stops a resend but not
    // a re-numbering, which is the way to get one.
    const QList<Case> cases = {
        {"Aceptado", "S", "E310000000001", resend, kNotAllowed},
        {" aceptado ", "s", "E310000000001", renumber, kNotAllowed},
        {"En Proceso", "S", "E310000000001", resend, kNotAllowed},
        {"Aceptado Condicional", "S", "E310000000001", renumber, kNotAllowed},
        {"Aceptado", "N", "E310000000001", resend, {}},
        {"Rechazado", "S", "E310000000001", resend, {}},
        {"Pendiente", "N", "", resend, kNoEncf},
        {"Pendiente", "N", " ", renumber, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + std::string(" / ") + c.sent + " / " + c.encf);
        // The check decides on these three columns, so the row needs no others and no database.
        Row row;
        row.insert("estatus_proceso", QString::fromLatin1(c.words));
        row.insert("enviar_sn", QString::fromLatin1(c.sent));
        row.insert("comprobante", QString::fromLatin1(c.encf));
        QString refused;
        // A Refusal is turned into its text for the comparison; an exception of another kind
        // leaves the loop and fails the test.
        try {
            CheckEcfHandOverAllowed(row, c.action);
        } catch (const Refusal& e) {
            refused = e.text();
        }
        EXPECT_EQ(refused, c.refusal);
    }
}

TEST(EcfMonitorValues, AnAutomaticPassGoesOnAfterARowThatFails)
{
    QList<Row> rows;
    for (int n : {1, 2, 3}) {
        Row r;
        r.insert("fac_codigo", n);
        rows << r;
    }
    QList<qint64> stepped;
    QStringList reported;
    // Takes the rows, a step to run on each and a report. The refusal thrown for row 2 is caught
    // inside and passed to the report with its row, and the pass goes on to row 3, so one record
    // cannot hold up an unattended check.
    ForEachEcfRow(
        rows,
        [&](const Row& r) {
            stepped << r.integer("fac_codigo");
            if (r.integer("fac_codigo") == 2)
                throw Refusal(kNoEncf);
        },
        [&](const Row& r, const QString& text) { reported << QString::number(r.integer("fac_codigo")) + ": " + text; });
    EXPECT_EQ(stepped, QList<qint64>({1, 2, 3}));
    EXPECT_EQ(reported, QStringList({"2: " + kNoEncf}));
}

// The window a document goes to by its type's class, for each action, by hand and in
// automatic mode.
TEST_P(EcfMonitorList, HandOverWindowByDocumentClass)
{
    struct Case {
        const char* type;
        EcfHandOverAction action;
        bool automatic;
        // Empty where no window takes the document: a resend of DV or NC in automatic mode and a
        // re-numbering of ND by hand.
        QString window;
    };
    const auto resend = EcfHandOverAction::Resend;
    const auto renumber = EcfHandOverAction::Renumber;
    const QString batch = "TFProFacturasBatch";
    // FT, FC and ND are resent through the same batch window, while DV and NC have windows of
    // their own. Automatic mode does not rule those out altogether: a resend of DV gets no window
    // there, but a re-numbering of DV does.
    const QList<Case> cases = {
        {"FT", resend, false, batch},   {"FT", resend, true, batch},   {"FT", renumber, true, batch},
        {"FC", resend, false, batch},   {"DV", resend, false, "TFProDevoluciones"},
        {"DV", resend, true, {}},       {"DV", renumber, true, "TFProDevoluciones"},
        {"NC", resend, false, "Tfnotasdecreditos"}, {"NC", resend, true, {}},
        {"NC", renumber, false, "Tfnotasdecreditos"}, {"ND", resend, true, batch},
        {"ND", renumber, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.action == resend ? " resend" : " renumber") +
                     (c.automatic ? " automatic" : ""));
        Row row;
        row.insert("tdo_codigo", QString::fromLatin1(c.type));
        row.insert("fac_codigo", 12);
        row.insert("loc_codigo", "02");
        row.insert("comprobante", "E310000000012");
        // Rejected and sent is a state that may be handed over, so the result depends on the type,
        // the action and the mode alone.
        row.insert("estatus_proceso", "Rechazado");
        row.insert("enviar_sn", "S");
        const EcfHandOver h = PrepareEcfHandOver(dm, row, c.action, c.automatic);
        EXPECT_EQ(h.windowClass, c.window);
        EXPECT_EQ(h.documentType, QString::fromLatin1(c.type));
        EXPECT_EQ(h.number, 12);
        // Taken from the row and not from the session, whose location is 01.
        EXPECT_EQ(h.location, "02");
    }
}

// A typed document is checked against its own state record: an accepted one cannot
// be re-numbered by typing it; one without a record is handed over.
TEST_P(EcfMonitorList, ATypedDocumentIsCheckedAsAListedOne)
{
    // FT 1 is accepted and sent, so its state refuses it. The next line fails for another reason
    // and with another type: "1.0" is not read as 1 but rejected as a number.
    EXPECT_THROW(PrepareEcfHandOver(dm, EcfTypedDocument{"FT", "1", ""}, EcfHandOverAction::Renumber, false), Refusal);
    EXPECT_THROW(PrepareEcfHandOver(dm, EcfTypedDocument{"FT", "1.0", ""}, EcfHandOverAction::Renumber, false),
                 UserError);
    // The blanks around the number are dropped, and the empty location becomes the session's, 01.
    const EcfHandOver rejected =
        PrepareEcfHandOver(dm, EcfTypedDocument{"FT", " 2 ", ""}, EcfHandOverAction::Renumber, false);
    EXPECT_EQ(rejected.location, "01");
    EXPECT_EQ(rejected.windowClass, "TFProFacturasBatch");
    const EcfHandOver elsewhere =
        PrepareEcfHandOver(dm, EcfTypedDocument{"FT", "3", "02"}, EcfHandOverAction::Resend, false);
    EXPECT_EQ(elsewhere.location, "02");
    EXPECT_EQ(elsewhere.number, 3);
    const EcfHandOver unknown =
        PrepareEcfHandOver(dm, EcfTypedDocument{"FT", "77", ""}, EcfHandOverAction::Resend, false);
    EXPECT_EQ(unknown.number, 77);
}

// The flip of a stored state: administrators only, asked first, audited.
TEST_P(EcfMonitorList, FlipIsForAdministratorsAskedAndAudited)
{
    // The right is checked before the question is asked: the user without it gets a refusal, the
    // record keeps its state and no prompt appears.
    s.UserIsAdministrator = false;
    EXPECT_THROW(FlipEcfState(dm, record("FT", 1)), Refusal);
    EXPECT_EQ(record("FT", 1).text("fac_estado"), "1");
    EXPECT_EQ(prompt.questions, QStringList());

    s.UserIsAdministrator = true;
    // The question is answered with no: the result is empty and nothing is stored.
    prompt.queueAnswer(false);
    EXPECT_EQ(FlipEcfState(dm, record("FT", 1)), std::nullopt);
    EXPECT_EQ(record("FT", 1).text("fac_estado"), "1");

    struct Case {
        const char* type;
        qint64 number;
        const char* location;
        QString before;
        QString after;
    };
    // An accepted record, 1, becomes rejected, 2; a rejected or a pending one becomes accepted, 1.
    // A second flip therefore does not bring a pending record back to P.
    const QList<Case> cases = {{"FT", 1, "01", "1", "2"}, {"FT", 2, "01", "2", "1"}, {"FT", 3, "02", "P", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Drops the question of the round before, so the count below is that of this flip alone.
        prompt.clear();
        prompt.queueAnswer(true);
        const Row row = record(c.type, c.number, c.location);
        EXPECT_EQ(FlipEcfState(dm, row), c.after);
        EXPECT_EQ(prompt.questions.size(), 1);
        const Row after = record(c.type, c.number, c.location);
        EXPECT_EQ(after.text("fac_estado"), c.after);
        // The flip changes the code and leaves the authority's words: FT 2 still reads "Rechazado"
        // after its code has become 1. The row read before the flip serves for the comparison.
        EXPECT_EQ(after.text("estatus_proceso"), row.text("estatus_proceso"));
        const std::optional<Row> audit =
            db().row("SELECT before_edit, after_post, comentario FROM proceso_ejecutado WHERE proceso = ? AND "
                     "tdo_codigo = ? AND numero = ?",
                     {"cambioestadoecf", c.type, c.number});
        // Asserted and not merely expected, because the lines below dereference it.
        ASSERT_TRUE(audit);
        EXPECT_TRUE(audit->text("before_edit").contains(c.before));
        EXPECT_TRUE(audit->text("after_post").contains(c.after));
    }
}

// Tests written with TEST_P have no parameter to run with until their fixture is instantiated, so
// each fixture that has them ends with a line like this one.
QUORBIT_ON_ALL_ENGINES(EcfMonitorList);

// A year of records, one every ten days from kDay back (a span of 361 days), the
// table's order not that of the dates; every third is JUAN PEREZ's.
class EcfMonitorYear : public EcfMonitorData {
protected:
    void SetUp() override
    {
        EcfMonitorData::SetUp();
        for (int k = 0; k <= 36; ++k) {
            Record r;
            // Even k go to location 02. Number 5 comes from k = 4 and is thus a record of 02, a
            // pair that one of the tests filters by.
            r.location = k % 2 ? "01" : "02";
            r.number = k + 1;
            // The number padded to ten digits: 5 gives E310000000005, so e-NCF order is number
            // order here.
            r.encf = QStringLiteral("E31%1").arg(k + 1, 10, 10, QLatin1Char('0'));
            r.name = k % 3 ? QStringLiteral("MARIA %1").arg(k) : QStringLiteral("JUAN PEREZ %1").arg(k);
            // 7 and 37 have no common factor, so (k * 7) % 37 takes each value from 0 to 36 once
            // and the dates run from kDay to 360 days before it without repeats. k = 1 falls 70
            // days back and k = 6 only 50, which keeps the dates out of the table's order.
            r.date = kDay.addDays(-10 * ((k * 7) % 37));
            addRecord(r);
        }
    }

    // Asks SQLite for the plan with the access that the monitor picks for the filter. The steps
    // are joined with " | ", and the tests rely on that: "SCAN ecf_estados |" matches a scan of
    // the bare table followed by another step, not one that names an index.
    QString plan(const EcfMonitorFilter& f)
    {
        const SqlStatement st = EcfMonitorQuery(db().dialect(), f, EcfMonitorAccessFor(db(), f));
        QStringList details;
        for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + st.sql, st.params))
            details << r.text("detail");
        return details.join(QStringLiteral(" | "));
    }
};

// SQLite walks the date index for any range; a range over more than a tenth of the
// company's span of dates reads the whole table instead, unless a document number
// finds the record. Other engines weigh the range themselves.
TEST_P(EcfMonitorYear, WideDateRangesReadTheWholeTableOnSQLite)
{
    using A = EcfMonitorAccess;
    struct Case {
        const char* name;
        std::function<void(EcfMonitorFilter&)> set;
        A onSqlite;
    };
    // A tenth of the 361 days is about 36, so 30 days leave the choice to the planner and 40 read
    // the whole table. What counts is the part of the range that has records: an open end stops at
    // kDay, which makes the last quarter 92 days, while "up to the first day" meets the records on
    // one day and the range before them on none. This fixture adds no records to company 02, so a
    // year of it is not wide either.
    const QList<Case> cases = {
        {"one day", [](EcfMonitorFilter&) {}, A::Planner},
        {"thirty days", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-29); }, A::Planner},
        {"forty days", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-39); }, A::WholeTable},
        {"the year", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-365); }, A::WholeTable},
        {"the year, by name",
         [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-365);
             f.customerName = "perez";
         },
         A::WholeTable},
        {"from a quarter ago on", [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-91);
             f.to = QDate();
         },
         A::WholeTable},
        {"up to the first day", [](EcfMonitorFilter& f) {
             f.from = QDate();
             f.to = kDay.addDays(-360);
         },
         A::Planner},
        {"before the first record", [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-500);
             f.to = kDay.addDays(-400);
         },
         A::Planner},
        {"no dates", [](EcfMonitorFilter& f) { f.from = f.to = QDate(); }, A::Planner},
        {"the year, a document number",
         [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-365);
             f.documentNumber = "7";
         },
         A::Planner},
        {"another company's records", [](EcfMonitorFilter& f) {
             f.company = "02";
             f.from = kDay.addDays(-365);
         },
         A::Planner},
    };
    const bool sqlite = db().dialect().engine() == Engine::SQLite;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EcfMonitorAccessFor(db(), filter(c.set)), sqlite ? c.onSqlite : A::Planner);
    }
}

// A page weighs the records of the range against those walked along the e-NCF
// index up to the page's end (37 records over 361 days, pages of 10 rows).
TEST_P(EcfMonitorYear, APageOfAWideRangeWalksTheEncfIndexOnSQLite)
{
    using A = EcfMonitorAccess;
    struct Case {
        const char* name;
        std::function<void(EcfMonitorFilter&)> set;
        A onSqlite;
    };
    // With records spread evenly, a range of 30 days holds about 3 of the 37, and filling 10 rows
    // along the e-NCF index takes about 10 x 361 / 30 = 120 records. For 182 days it is about 18
    // records against 10 x 361 / 182 = 20; the walk is taken there even though it reads slightly
    // more, as it needs no sort.
    const QList<Case> cases = {
        {"one day", [](EcfMonitorFilter&) {}, A::Planner},
        {"thirty days: 3 records in range, 120 walked", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-29); },
         A::Planner},
        {"half a year: 18 records in range, 20 walked", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-181); },
         A::WholeTable},
        {"the year", [](EcfMonitorFilter& f) { f.from = kDay.addDays(-365); }, A::WholeTable},
        {"before the first record", [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-500);
             f.to = kDay.addDays(-400);
         },
         A::Planner},
        {"the year, a document number",
         [](EcfMonitorFilter& f) {
             f.from = kDay.addDays(-365);
             f.documentNumber = "7";
         },
         A::Planner},
    };
    const bool sqlite = db().dialect().engine() == Engine::SQLite;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the number of rows up to the page's end. Without it, as in the test
        // above, the width of the range decides.
        EXPECT_EQ(EcfMonitorAccessFor(db(), filter(c.set), 10), sqlite ? c.onSqlite : A::Planner);
    }
}

// Either access lists the same records in the same order.
TEST_P(EcfMonitorYear, BothAccessesListTheSameRecords)
{
    const std::function<void(EcfMonitorFilter&)> sets[] = {
        [](EcfMonitorFilter& f) { f.from = kDay.addDays(-365); },
        [](EcfMonitorFilter& f) {
            f.from = kDay.addDays(-365);
            f.customerName = "perez";
        },
        [](EcfMonitorFilter& f) {
            f.from = kDay.addDays(-365);
            f.location = "02";
            f.encf = "E310000000005";
        },
    };
    for (const auto& set : sets) {
        const EcfMonitorFilter f = filter(set);
        QList<QList<qint64>> lists;
        // The access is set by hand and not chosen, so both forms of the statement run on engines
        // that would always be given the planner's.
        for (EcfMonitorAccess access : {EcfMonitorAccess::Planner, EcfMonitorAccess::WholeTable}) {
            const SqlStatement st = EcfMonitorQuery(db().dialect(), f, access);
            QList<qint64> numbers;
            for (const Row& r : db().rows(st.sql, st.params))
                numbers << r.integer("fac_codigo");
            lists << numbers;
        }
        // Two empty lists would be equal as well and prove nothing.
        EXPECT_FALSE(lists[0].isEmpty());
        EXPECT_EQ(lists[0], lists[1]);
    }
}

// Pages of the list, read one after the other with either access, give the whole
// list once in its order, records that share a blank e-NCF included.
TEST_P(EcfMonitorYear, PagesFollowEachOtherWithoutRepeatsOrGaps)
{
    // These seven have no e-NCF and tie in the list's order. Without a further sort key the engine
    // could arrange them differently for each page, and a record could come twice or not at all.
    for (int k = 0; k < 7; ++k) {
        Record r;
        r.number = 100 + k;
        r.date = kDay.addDays(-k);
        addRecord(r);
    }
    const EcfMonitorFilter f = filter([](EcfMonitorFilter& f) { f.from = kDay.addDays(-365); });
    QList<qint64> whole;
    for (const Row& r : ListEcfStates(db(), f))
        whole << r.integer("fac_codigo");
    // The 37 records of the year and the seven added above.
    ASSERT_EQ(whole.size(), 44);
    for (EcfMonitorAccess access : {EcfMonitorAccess::Planner, EcfMonitorAccess::WholeTable}) {
        QList<qint64> paged;
        // Offsets 0 to 40 give eleven full pages of four; 44 and 48 lie past the end, and their
        // empty pages must add nothing.
        for (int offset = 0; offset < 50; offset += 4) {
            const SqlStatement st = EcfMonitorPageQuery(db().dialect(), f, access, offset, 4);
            const QList<Row> page = db().rows(st.sql, st.params);
            EXPECT_LE(page.size(), 4);
            for (const Row& r : page)
                paged << r.integer("fac_codigo");
        }
        EXPECT_EQ(paged, whole);
    }
}

// The plans SQLite takes: a year of names is read straight through the table, not
// record by record along the (company, date) index; one day goes by that index; a
// year's e-NCF is looked for along an index other than the date's.
TEST_P(EcfMonitorYear, SqlitePlansOfTheSearches)
{
    if (db().dialect().engine() != Engine::SQLite)
        GTEST_SKIP() << "EXPLAIN QUERY PLAN is SQLite's";
    const QString year = plan(filter([](EcfMonitorFilter& f) {
        f.from = kDay.addDays(-365);
        f.customerName = "perez";
    }));
    EXPECT_TRUE(year.contains(QStringLiteral("SCAN ecf_estados |"))) << year.toStdString();
    // SQLite names the bounds of a range search in its plan, so "fac_fecha>" appears when an index
    // is searched by date and is absent when it is not.
    EXPECT_FALSE(year.contains(QStringLiteral("fac_fecha>"))) << year.toStdString();
    const QString day = plan(filter([](EcfMonitorFilter& f) { f.customerName = "perez"; }));
    EXPECT_TRUE(day.contains(QStringLiteral("fac_fecha>"))) << day.toStdString();
    const QString encf = plan(filter([](EcfMonitorFilter& f) {
        f.from = kDay.addDays(-365);
        f.encf = "e310000000005";
    }));
    // Neither the date's range nor a scan of the bare table, which leaves another index to find
    // the record.
    EXPECT_FALSE(encf.contains(QStringLiteral("fac_fecha>"))) << encf.toStdString();
    EXPECT_FALSE(encf.contains(QStringLiteral("SCAN ecf_estados |"))) << encf.toStdString();
}

// A page of a year's names walks the e-NCF index in the list's order and stops at
// the page's end: neither the whole table nor a sort of every match.
TEST_P(EcfMonitorYear, SqliteWalksTheEncfIndexForAPageOfAWideRange)
{
    if (db().dialect().engine() != Engine::SQLite)
        GTEST_SKIP() << "EXPLAIN QUERY PLAN is SQLite's";
    const EcfMonitorFilter f = filter([](EcfMonitorFilter& f) {
        f.from = kDay.addDays(-365);
        f.customerName = "perez";
    });
    // The statement below is given WholeTable by hand; this makes sure that it is also the access
    // the monitor picks for the filter.
    ASSERT_EQ(EcfMonitorAccessFor(db(), f), EcfMonitorAccess::WholeTable);
    const SqlStatement st = EcfMonitorPageQuery(db().dialect(), f, EcfMonitorAccess::WholeTable, 0, 10);
    QStringList details;
    for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + st.sql, st.params))
        details << r.text("detail");
    const QString page = details.join(QStringLiteral(" | "));
    // A scan along an index gives the rows in that index's order. SQLite then has no need of a
    // TEMP B-TREE, its sorting step, and can stop as soon as the page is full.
    EXPECT_TRUE(page.contains(QStringLiteral("SCAN ecf_estados USING INDEX"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("TEMP B-TREE"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("fac_fecha>"))) << page.toStdString();
}

// A typed e-NCF is compared without the blanks around it and without regard to case,
// on either side: the record stored " e310000000050 " is found by "E310000000050",
// whole or a page at a time, with either access.
TEST_P(EcfMonitorYear, ATypedEncfIsFoundWhateverItsCaseAndBlanks)
{
    const struct {
        qint64 number;
        const char* stored;
    } stored[] = {{50, " e310000000050 "}, {51, "E310000000051   "}, {52, "e310000000052"}, {53, "  E310000000053"}};
    for (const auto& s : stored) {
        Record r;
        r.number = s.number;
        r.encf = QString::fromLatin1(s.stored);
        // One date for all four, inside the year searched, so the e-NCF alone tells them apart.
        r.date = kDay.addDays(-200);
        addRecord(r);
    }
    const struct {
        const char* typed;
        // "E31000000005" is one digit short and the beginning of all four stored numbers, yet it
        // finds nothing: the e-NCF is compared whole. "E310000000005" finds record 5 of the year
        // and none of the new ones.
        QList<qint64> expected;
    } cases[] = {
        {"E310000000050", {50}}, {"e310000000051", {51}}, {" E310000000052 ", {52}},
        {"e310000000053  ", {53}}, {"E31000000005", {}}, {"E310000000005", {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const EcfMonitorFilter f = filter([&c](EcfMonitorFilter& f) {
            f.from = kDay.addDays(-365);
            f.encf = QString::fromLatin1(c.typed);
        });
        QList<qint64> listed;
        for (const Row& r : ListEcfStates(db(), f))
            listed << r.integer("fac_codigo");
        EXPECT_EQ(listed, c.expected);
        for (EcfMonitorAccess access : {EcfMonitorAccess::Planner, EcfMonitorAccess::WholeTable}) {
            const SqlStatement st = EcfMonitorPageQuery(db().dialect(), f, access, 0, 10);
            QList<qint64> paged;
            for (const Row& r : db().rows(st.sql, st.params))
                paged << r.integer("fac_codigo");
            EXPECT_EQ(paged, c.expected);
        }
    }
}

QUORBIT_ON_ALL_ENGINES(EcfMonitorYear);

// Twenty thousand records over a year, in e-NCF order in the table as they are
// issued, every tenth JUAN PEREZ's, with the engine's statistics: enough for the
// planners to weigh the indexes as they do on a company's table.
class EcfMonitorMany : public EcfMonitorData {
protected:
    // A multiple of the batch size of 500 used below: the forty batches leave no rows over. Rows
    // are inserted when a batch is full, so with another number the last ones would stay out of
    // the table.
    static constexpr int kRecords = 20'000;

    void SetUp() override
    {
        EcfMonitorData::SetUp();
        // One transaction holds all forty batches, and it is committed before ANALYZE so that the
        // statistics describe the complete table.
        Transaction t(db());
        QList<Row> rows;
        for (int i = 1; i <= kRecords; ++i) {
            Row r;
            r.insert("cia_codigo", "01");
            r.insert("loc_codigo", i % 2 ? "01" : "02");
            r.insert("tdo_codigo", "FT");
            r.insert("fac_codigo", i);
            r.insert("comprobante", QStringLiteral("E31%1").arg(i, 10, 10, QLatin1Char('0')));
            r.insert("enviar_sn", "S");
            r.insert("estatus_proceso", "Aceptado");
            // Every tenth record matches "perez", so a page of 100 is full after 1,000 of the
            // 20,000 records. That is what makes the walk along the e-NCF index cheaper than
            // collecting and sorting all 2,000 matches.
            r.insert("clt_nombres", i % 10 ? QStringLiteral("MARIA %1").arg(i % 97) : QStringLiteral("JUAN PEREZ"));
            // 7919 and 365 have no common factor, so any 365 records in a row fall on 365
            // different days: about 55 records a day, with dates that do not follow the e-NCF. The
            // largest product, 20,000 x 7919 = 158,380,000, fits an int.
            r.insert("fac_fecha", kDay.addDays(-((i * 7919) % 365)));
            rows << r;
            if (rows.size() == 500) {
                db().insertBatch(BaseTable("ecf_estados"), rows);
                rows.clear();
            }
        }
        t.commit();
        db().exec("ANALYZE ecf_estados");
    }

    // The plan of the first page, as the monitor's list reads it: its steps on SQLite,
    // its nodes on PostgreSQL, one text.
    QString pagePlan(const EcfMonitorFilter& f)
    {
        // The access is weighed for the same 100 rows that the statement reads from offset 0; a
        // different figure in one of them could pick an access that the page does not call for.
        const SqlStatement st = EcfMonitorPageQuery(db().dialect(), f, EcfMonitorAccessFor(db(), f, 100), 0, 100);
        QStringList lines;
        if (db().dialect().engine() == Engine::SQLite) {
            for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + st.sql, st.params))
                lines << r.text("detail");
        } else {
            lines = postgresPlan(st);
        }
        return lines.join(QStringLiteral(" | "));
    }

    // PostgreSQL's plan of the statement for its values. Qt's driver prepares with
    // PREPARE, which takes no EXPLAIN: libpq's own parameters do.
    QStringList postgresPlan(const SqlStatement& st)
    {
        // Opens a connection of its own, which sees the records because SetUp has committed them.
        const ConnectionSettings c = testDatabase().settings();
        // Named variables, because `values` keeps pointers into these bytes and they have to live
        // until the connection is made.
        const QByteArray host = c.host.toUtf8(), port = QByteArray::number(c.port), user = c.user.toUtf8(),
                         name = c.database.toUtf8();
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {host.constData(), port.constData(), user.constData(), name.constData(), nullptr};
        // PQfinish is due even for a connection that failed, and the pointer calls it on each way
        // out.
        std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdbParams(keys, values, 0), &PQfinish);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one, so the failure is added by hand and an empty plan goes back.
        if (PQstatus(conn.get()) != CONNECTION_OK) {
            ADD_FAILURE() << PQerrorMessage(conn.get());
            return {};
        }
        QString sql = QStringLiteral("EXPLAIN ");
        int n = 0;
        // PostgreSQL numbers its parameters, so the question marks become $1, $2 and so on, in the
        // order of st.params. The replacement looks at single characters: a question mark inside a
        // quoted text would be counted as a parameter too.
        for (const QChar ch : st.sql)
            sql += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(ch);
        std::vector<QByteArray> texts;
        // The values are sent as text. Dates are written in ISO form, as 2026-12-14, which does
        // not depend on the server's date style.
        for (const QVariant& v : st.params)
            texts.push_back(v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                                  : v.toString().toUtf8());
        // Pointers into texts, taken once it has all its elements; it has to outlive the call
        // below.
        std::vector<const char*> bound;
        for (const QByteArray& t : texts)
            bound.push_back(t.constData());
        // No parameter types are given, so the server infers them from the statement, and the zero
        // at the end asks for the result as text.
        std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(conn.get(), sql.toUtf8().constData(), int(bound.size()), nullptr, bound.data(), nullptr,
                         nullptr, 0),
            &PQclear);
        QStringList lines;
        // EXPLAIN returns rows, one line of the plan in each, so success is PGRES_TUPLES_OK and
        // not PGRES_COMMAND_OK.
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            ADD_FAILURE() << PQresultErrorMessage(result.get());
        else
            for (int r = 0; r < PQntuples(result.get()); ++r)
                lines << QString::fromUtf8(PQgetvalue(result.get(), r, 0));
        return lines;
    }
};

// A page of a year walks the company's records along an index in the list's order
// (the e-NCF's, or the company's and e-NCF's) and stops at the page's end, with no
// sort of every match (PostgreSQL may sort the records of one e-NCF by id as they
// come); a day's page takes the date index; a typed e-NCF is found by the index of
// the e-NCF as compared.
TEST_P(EcfMonitorMany, PlansOfThePages)
{
    // The first alternative is SQLite's wording, with INDEX in capitals, and the second
    // PostgreSQL's, where the blank after the digit ends the index name.
    static const QRegularExpression alongEncf(QStringLiteral("INDEX ix_ecf_estados_4|using ix_ecf_estados_[45] "));
    // TEMP B-TREE is SQLite's sort and "Sort  (" PostgreSQL's plan node. The lookbehind lets
    // "Incremental Sort" pass, which orders a few rows at a time and can still stop at the page's
    // end.
    static const QRegularExpression wholeSort(QStringLiteral("TEMP B-TREE|(?<!Incremental) Sort  \\("));
    // Once with a name to match and once with none typed, where each record of the year qualifies.
    for (const char* name : {"perez", ""}) {
        const QString year = pagePlan(filter([name](EcfMonitorFilter& f) {
            f.from = kDay.addDays(-365);
            f.customerName = QString::fromLatin1(name);
        }));
        EXPECT_TRUE(alongEncf.match(year).hasMatch()) << name << ": " << year.toStdString();
        EXPECT_FALSE(wholeSort.match(year).hasMatch()) << name << ": " << year.toStdString();
    }

    // A day holds about 55 of the 20,000 records, so fetching them by date and sorting them costs
    // less than walking the e-NCF index.
    const QString day = pagePlan(filter([](EcfMonitorFilter&) {}));
    EXPECT_TRUE(day.contains("ix_ecf_estados_3")) << day.toStdString();

    // Record 12345 is dated 280 days before kDay, so the one-day range does not hold it. The test
    // looks at the plan and not at the rows: the e-NCF index has to be used for a narrow range as
    // for a wide one.
    for (const int days : {0, 365}) {
        const QString encf = pagePlan(filter([days](EcfMonitorFilter& f) {
            f.from = kDay.addDays(-days);
            f.encf = " e310000012345";
        }));
        EXPECT_TRUE(encf.contains(EcfComprobanteIndexName())) << days << ": " << encf.toStdString();
    }
}

QUORBIT_ON_ALL_ENGINES(EcfMonitorMany);

// The state check against the tax authority's double, with the sample location's
// settings and a throwaway certificate.
class EcfMonitorCheck : public EcfMonitorData {
protected:
    void SetUp() override
    {
        EcfMonitorData::SetUp();
        ASSERT_TRUE(dgii.listening());
        // The settings are stored before they are read back, and the service addresses are
        // composed from the environment that was read, so the three steps keep this order.
        UseTestEcfSettings(db(), dir.path());
        settings = ReadEcfLocationSettings(dm);
        urls = ComposeServiceUrls(settings.environment);
    }
    EcfStateCheck check(const Row& row) { return CheckEcfState(dm, row, settings, urls, prompt); }

    TaxAuthorityDouble dgii;
    // Declared after dgii, which it is built from, and therefore destroyed before it.
    TaxAuthorityScope authority{dgii};
    QTemporaryDir dir;
    EcfLocationSettings settings;
    EcfServiceUrls urls;
};

TEST_P(EcfMonitorCheck, AnAcceptedRowIsNotChecked)
{
    for (const char* words : {" aceptado", "ACEPTADO CONDICIONAL"}) {
        addRecord({"01", "01", "FT", 1, "E310000000001", "S", words, "1", "", "CLIENTE", kDay});
        EXPECT_EQ(check(record("FT", 1)).outcome, EcfStateCheck::Outcome::Refused);
        EXPECT_EQ(prompt.shown, QStringList({kNotAllowed}));
        // The refusal comes before any contact with the authority; not even a token is asked for.
        EXPECT_TRUE(dgii.requests().isEmpty());
        // The next round adds FT 1 again with other words, so this one's record and prompt are
        // removed first.
        db().execute("DELETE FROM ecf_estados");
        prompt.clear();
    }
}

// New words are stored with their code; the same words in another case or with blanks
// write nothing.
TEST_P(EcfMonitorCheck, NewWordsAreStoredByTheMapping)
{
    struct Case {
        const char* name;
        QString storedWords;
        QString storedCode;
        DgiiAnswer answer;
        EcfStateCheck::Outcome outcome;
        QString words;
        QString code;
        bool messageWritten;
    };
    // In the last row the stored words equal the answer apart from case and a blank. The check
    // reports Unchanged, and the words expected afterwards still have that blank and those
    // capitals, as they would not if the record had been written again.
    const QList<Case> cases = {
        {"in process to rejected", "En Proceso", "3", TaxAuthorityDouble::statusRejected(),
         EcfStateCheck::Outcome::Updated, "Rechazado", "2", true},
        {"in process to accepted", "En Proceso", "3", TaxAuthorityDouble::statusAccepted(),
         EcfStateCheck::Outcome::Updated, "Aceptado", "1", true},
        {"pending to in process", "Pendiente", "P", TaxAuthorityDouble::statusInProcess(),
         EcfStateCheck::Outcome::Updated, "En Proceso", "3", true},
        {"same words, other case", " EN PROCESO", "3", TaxAuthorityDouble::statusInProcess(),
         EcfStateCheck::Outcome::Unchanged, " EN PROCESO", "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados");
        // "antes" is a marker: if it is still the message after the check, nothing was written to
        // the record.
        addRecord({"01", "01", "FT", 4, "E310000000004", "S", c.storedWords, c.storedCode, "antes", "CLIENTE", kDay});
        dgii.setAnswer(DgiiService::Status, c.answer);
        const EcfStateCheck result = check(record("FT", 4));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.resultLine.startsWith("Estado->:"));
        const Row after = record("FT", 4);
        EXPECT_EQ(after.text("estatus_proceso"), c.words);
        EXPECT_EQ(after.text("fac_estado"), c.code);
        EXPECT_EQ(after.text("mensaje") != "antes", c.messageWritten);
        // A check that gets its answer shows no prompt, whether or not the state changed.
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// A token the authority refuses stops the check before the status query.
TEST_P(EcfMonitorCheck, ARefusedTokenStopsBeforeTheStatus)
{
    addRecord({"01", "01", "FT", 4, "E310000000004", "S", "En Proceso", "3", "", "CLIENTE", kDay});
    // Three ways to be left without a token: an error status, a dropped connection and an answer
    // that has no token in it. They end in the same outcome and the same message.
    for (const DgiiAnswer& refusal : {DgiiAnswer::json("{\"error\":\"semilla invalida\"}", 400), DgiiAnswer::dropped(),
                                      DgiiAnswer::json("{\"expedido\":\"x\"}")}) {
        // Cleared before the answer is set, so the count of status queries below belongs to this
        // round.
        dgii.clear();
        prompt.clear();
        dgii.setAnswer(DgiiService::ValidateSeed, refusal);
        EXPECT_EQ(check(record("FT", 4)).outcome, EcfStateCheck::Outcome::NoToken);
        EXPECT_EQ(dgii.count(DgiiService::Status), 0);
        EXPECT_EQ(prompt.shown, QStringList({"Error AL OBTENER EL TOKEN DIGITAL..."}));
        EXPECT_EQ(record("FT", 4).text("estatus_proceso"), "En Proceso");
    }
}

TEST_P(EcfMonitorCheck, AFailedStatusQueryIsReportedAndWritesNothing)
{
    addRecord({"01", "01", "FT", 4, "E310000000004", "S", "En Proceso", "3", "", "CLIENTE", kDay});
    dgii.setAnswer(DgiiService::Status, DgiiAnswer::dropped());
    EXPECT_EQ(check(record("FT", 4)).outcome, EcfStateCheck::Outcome::NoStatus);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith("STOP!!! Revise el siguiente mensaje: "));
    // The message tells the user what went wrong with the query, and the access token must not
    // appear in it.
    EXPECT_FALSE(prompt.shown[0].contains(dgii.token()));
    EXPECT_EQ(record("FT", 4).text("estatus_proceso"), "En Proceso");
}

QUORBIT_ON_ALL_ENGINES(EcfMonitorCheck);

}  // namespace
