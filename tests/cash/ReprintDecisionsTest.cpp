/*
 * Checks how a supervisor lists and decides requests to reprint a document, on a table seeded with
 * nine requests in different states. The tests name a request by its fixture id; request(),
 * keyOf() and stored() turn that id into the fixture record, the lookup key and the current
 * database row. decide() queues two Yes answers and calls DecideReprintRequest, after which
 * senderMayReprint() and useReprint() look at the result as the requesting user. The rest covers
 * decisions that must not take effect: requests no longer pending, a No answer, an interruption
 * during the questions and an open transaction.
 */
#include "cash/ReprintDecisions.h"

#include "output/ReprintAuthorisation.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

#include <QTime>
#include <functional>
#include <optional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// One request as the fixture writes it.
struct Request {
    QString id;  // the test's name for it
    QString company;
    QString location;
    QString type;
    qint64 number;
    QString user;
    QDate requested;
    QDate document;
    // The two flags together give the state: N/N is pending, S/N authorised, S/S used and X/X
    // refused.
    QString authorised;
    QString printed;
};

// These must stay above kRequests, which copies them while the file's globals are initialised in
// order. Day 10 holds most requests; day 9 has just FT3 and day 11 just FC4-USADA, which gives the
// history's date limits something to cut off.
const QDate kDay9(2026, 12, 9);
const QDate kDay10(2026, 12, 10);
const QDate kDay11(2026, 12, 11);

// Requests of the sample company in every state, at two locations, and one of another
// company.
const QList<Request> kRequests{
    {"FC7", "01", "01", "FC", 7, "CAJERO", kDay10, QDate(2026, 12, 5), "N", "N"},
    {"FC7-OTRO", "01", "01", "FC", 7, "OTRO", kDay10, QDate(2026, 12, 5), "N", "N"},
    {"FT3", "01", "01", "FT", 3, "CAJERO", kDay9, QDate(2026, 12, 8), "N", "N"},
    {"FC2", "01", "01", "FC", 2, "CAJERO", kDay10, QDate(2026, 12, 1), "N", "N"},
    {"FC9-LOC02", "01", "02", "FC", 9, "OTRO", kDay10, QDate(2026, 12, 2), "N", "N"},
    {"FC8-AUTORIZADA", "01", "01", "FC", 8, "CAJERO", kDay10, QDate(2026, 12, 6), "S", "N"},
    {"FC5-CANCELADA", "01", "01", "FC", 5, "CAJERO", kDay10, QDate(2026, 12, 4), "X", "X"},
    {"FC4-USADA", "01", "01", "FC", 4, "CAJERO", kDay11, QDate(2026, 12, 3), "S", "S"},
    {"FC7-CIA02", "02", "01", "FC", 7, "CAJERO", kDay10, QDate(2026, 12, 5), "N", "N"},
};

// A prompt that answers Yes and runs something when it is asked its last question: a
// second supervisor acting while the first one's questions are open.
class InterruptingPrompt : public ScriptedPrompt {
public:
    std::function<void()> beforeLastAnswer;
    bool confirm(const QString& text) override
    {
        // The question is recorded before the count is tested, so a size of 2 means that the
        // second question is being asked and its answer is not yet given.
        questions << text;
        if (questions.size() == 2 && beforeLastAnswer)
            beforeLastAnswer();
        return true;
    }
};

class ReprintDecisionsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "SUPERVISOR";
        // The customer text ends in the request's id, which lets idsOf() name the rows of a list
        // without a column of its own. The columns about who authorised a request, and when, are
        // left unset, even for those seeded as authorised or used.
        for (const Request& r : kRequests)
            db().insert(BaseTable("autorizacion_reimpresion"),
                        Row{{"cia_codigo", r.company},
                            {"loc_codigo", r.location},
                            {"tdo_codigo", r.type},
                            {"numero_transaccion", r.number},
                            {"solicitado_por", r.user},
                            {"fecha_solicitud", r.requested},
                            {"hora_solicitud", QTime(9, 0)},
                            {"fecha_transaccion", r.document},
                            {"cliente", "(3) CLIENTE " + r.id},
                            {"monto_transaccion", Money::fromWhole(100).toVariant()},
                            {"causa_reimpresion", "Causa " + r.id},
                            {"indicador_autorizada", r.authorised},
                            {"indicador_impresa", r.printed}});
    }

    SessionContext ctx() { return {db(), s, prompt}; }

    // Returns a reference into kRequests, valid for the whole run. A misspelt id throws instead of
    // quietly testing the wrong row.
    static const Request& request(const QString& id)
    {
        for (const Request& r : kRequests)
            if (r.id == id)
                return r;
        throw std::logic_error("no such request");
    }

    // The requesting user is part of the key: FC7 and FC7-OTRO ask for the same document and agree
    // in the other four parts.
    static ReprintRequestKey keyOf(const QString& id)
    {
        const Request& r = request(id);
        return {r.company, r.location, r.type, r.number, r.user};
    }

    // Dereferences the result unchecked, so the id must belong to a row that is still in the
    // table. Each call reads the database again, which shows the effect of a decision.
    Row stored(const QString& id)
    {
        const Request& r = request(id);
        return *db().row("SELECT * FROM autorizacion_reimpresion WHERE cia_codigo = ? AND loc_codigo = ? AND "
                         "tdo_codigo = ? AND numero_transaccion = ? AND solicitado_por = ?",
                         {r.company, r.location, r.type, r.number, r.user});
    }

    // The requests of a list, by the names the fixture gave them (from their customer).
    static QStringList idsOf(const SearchResult& list)
    {
        // The fixed prefix is cut off: "(3) CLIENTE FC7" becomes "FC7". The list's order is kept,
        // since the tests compare it.
        QStringList ids;
        for (const Row& row : list.rows)
            ids << row.text("cliente").mid(QStringLiteral("(3) CLIENTE ").size());
        return ids;
    }

    // The request's sender at the request's location, as the printing screens ask.
    bool senderMayReprint(const QString& id)
    {
        const Request& r = request(id);
        // A copy of the session, so acting as the sender leaves the supervisor's s unchanged. The
        // company stays that of s, which is why FC7-CIA02 cannot be asked about here.
        Session sender = s;
        sender.CurrentLocation = r.location;
        sender.CurrentUser = r.user;
        return GetSolicitudPendiente({db(), sender, prompt}, r.type, r.number);
    }

    void useReprint(const QString& id)
    {
        const Request& r = request(id);
        Session sender = s;
        sender.CurrentLocation = r.location;
        sender.CurrentUser = r.user;
        UpdateAutorizacionReImpresion({db(), sender, prompt}, r.type, r.number);
    }

    bool decide(const QString& id, ReprintRequestDecision decision)
    {
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        return DecideReprintRequest(ctx(), keyOf(id), decision, kNow);
    }

    // A database engine may hand a time back as QTime or as text. Text is cut to its first eight
    // characters, so "14:05:09.750" would read as 14:05:09; a QTime is returned whole, fraction
    // included.
    static QTime timeOf(const Row& row, const QString& column)
    {
        const QVariant value = row.valueOf(column);
        if (value.metaType().id() == QMetaType::QTime)
            return value.toTime();
        return QTime::fromString(row.text(column).left(8), Qt::ISODate);
    }

    // The 750 milliseconds are there to be lost: the stored time has to equal 14:05:09.
    const QDateTime kNow{QDate(2026, 12, 15), QTime(14, 5, 9, 750)};
    Session s;
};

struct PendingCase {
    const char* name;
    // Location, type and number in that order; an empty type or an absent number does not narrow
    // the list.
    ReprintRequestFilter filter;
    QStringList expected;
};

// A request is listed at its own location, narrowed by type and number, only while
// both of its flags are 'N', ordered by request date, document date, type, number.
TEST_P(ReprintDecisionsTest, PendingRequestsOfTheTypedLocation)
{
    // FT3 leads location 01 because it was requested on day 9, although its document is dated
    // later than the others. Among those of day 10, FC2 (document of 1 December) precedes FC7 (5
    // December). FC 8 is left out because it is already authorised.
    const PendingCase cases[] = {
        {"location 01", {"01", "", std::nullopt}, {"FT3", "FC2", "FC7", "FC7-OTRO"}},
        {"location 02", {"02", "", std::nullopt}, {"FC9-LOC02"}},
        {"type FT", {"01", "FT", std::nullopt}, {"FT3"}},
        {"number 7", {"01", "", 7}, {"FC7", "FC7-OTRO"}},
        {"type and number", {"01", "FT", 7}, {}},
        {"decided numbers", {"01", "FC", 8}, {}},
        {"location without requests", {"03", "", std::nullopt}, {}},
    };
    for (const PendingCase& c : cases)
        EXPECT_EQ(idsOf(PendingReprintRequests(ctx(), c.filter)), c.expected) << c.name;
}

TEST_P(ReprintDecisionsTest, PendingRequestsNeedALocation)
{
    try {
        // Two spaces count as no location. The exception is caught by hand because both its text
        // and the field to focus are checked.
        PendingReprintRequests(ctx(), {"  ", "FC", 7});
        FAIL() << "an empty location was listed";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "Debe especificar una localidad.");
        EXPECT_EQ(e.focus(), "editloc_codigo");
    }
}

TEST_P(ReprintDecisionsTest, TheListCarriesItsColumnsAndEachRowsKey)
{
    const SearchResult list = PendingReprintRequests(ctx(), {"01", "FT", std::nullopt});
    EXPECT_EQ(list.columns, QStringList({"tdo_codigo", "numero_transaccion", "fecha_transaccion", "cliente",
                                         "monto_transaccion", "solicitado_por", "fecha_solicitud", "autorizada_por",
                                         "fecha_autorizacion", "hora_autorizacion", "causa_reimpresion"}));
    ASSERT_EQ(list.rows.size(), 1);
    // cia_codigo and loc_codigo are not among the columns above, yet the row must carry them, or
    // the key for a decision could not be built from it.
    const ReprintRequestKey key = ReprintRequestKeyOf(list.rows.first());
    EXPECT_EQ(key.cia_codigo, "01");
    EXPECT_EQ(key.loc_codigo, "01");
    EXPECT_EQ(key.tdo_codigo, "FT");
    EXPECT_EQ(key.numero_transaccion, 3);
    EXPECT_EQ(key.solicitado_por, "CAJERO");
    EXPECT_TRUE(IsPendingReprintRequest(list.rows.first()));
}

struct HistoryCase {
    const char* name;
    ReprintRequestFilter filter;
    QDate from;
    QDate to;
    QStringList expected;
};

// The history lists every state, by request date, and still by location, type and
// number; an empty location lists nothing.
TEST_P(ReprintDecisionsTest, HistoryByRequestDate)
{
    // In "type FT" the period starts on day 10, one day after FT3 was requested. The last case
    // spans 1 to 8 December, where the documents are dated but no request was made, so it would
    // list rows if the document date were used. An empty location gives an empty list here,
    // whereas the pending list refuses it.
    const HistoryCase cases[] = {
        {"one day, every state",
         {"01", "", std::nullopt},
         kDay10,
         kDay10,
         {"FC2", "FC5-CANCELADA", "FC7", "FC7-OTRO", "FC8-AUTORIZADA"}},
        {"three days", {"01", "", std::nullopt}, kDay9, kDay11,
         {"FT3", "FC2", "FC5-CANCELADA", "FC7", "FC7-OTRO", "FC8-AUTORIZADA", "FC4-USADA"}},
        {"number 7", {"01", "", 7}, kDay9, kDay11, {"FC7", "FC7-OTRO"}},
        {"number of a used request", {"01", "", 4}, kDay9, kDay11, {"FC4-USADA"}},
        {"type FT", {"01", "FT", std::nullopt}, kDay10, kDay11, {}},
        {"other location", {"02", "", std::nullopt}, kDay9, kDay11, {"FC9-LOC02"}},
        {"empty location", {"", "", std::nullopt}, kDay9, kDay11, {}},
        {"before the requests", {"01", "", std::nullopt}, QDate(2026, 12, 1), QDate(2026, 12, 8), {}},
    };
    for (const HistoryCase& c : cases)
        EXPECT_EQ(idsOf(ReprintRequestHistory(ctx(), c.filter, c.from, c.to)), c.expected) << c.name;
}

// Authorising marks the one request with the supervisor, the workstation's date and
// the time to the second; its sender may then reprint once.
TEST_P(ReprintDecisionsTest, AnAuthorisedRequestServesItsSenderOnce)
{
    EXPECT_FALSE(senderMayReprint("FC7"));
    ASSERT_TRUE(decide("FC7", ReprintRequestDecision::Authorise));

    EXPECT_EQ(prompt.questions, QStringList({"Desea autorizar esta solicitud de ReImpresión?",
                                             "Está seguro(a) de autorizar esta solicitud de ReImpresión?"}));
    const Row row = stored("FC7");
    EXPECT_EQ(row.text("indicador_autorizada"), "S");
    EXPECT_EQ(row.text("indicador_impresa"), "N");
    EXPECT_EQ(row.text("autorizada_por"), "SUPERVISOR");
    EXPECT_EQ(row.date("fecha_autorizacion"), QDate(2026, 12, 15));
    EXPECT_EQ(timeOf(row, "hora_autorizacion"), QTime(14, 5, 9));
    EXPECT_EQ(stored("FC7-OTRO").text("indicador_autorizada"), "N") << "another sender's request of the document";
    EXPECT_EQ(idsOf(PendingReprintRequests(ctx(), {"01", "", 7})), QStringList{"FC7-OTRO"});

    EXPECT_TRUE(senderMayReprint("FC7"));
    useReprint("FC7");
    EXPECT_FALSE(senderMayReprint("FC7"));
}

// Refusing closes the request for its sender: nothing pending, nothing open.
TEST_P(ReprintDecisionsTest, ARefusedRequestLeavesItsSenderNothingOpen)
{
    ASSERT_TRUE(decide("FT3", ReprintRequestDecision::Refuse));

    EXPECT_EQ(prompt.questions, QStringList({"Desea cancelar esta solicitud de ReImpresión?",
                                             "Está seguro(a) de cancelar esta solicitud de ReImpresión?"}));
    const Row row = stored("FT3");
    // Refusing sets both flags to X, so a search for requests not yet printed no longer finds this
    // one, as the count below confirms.
    EXPECT_EQ(row.text("indicador_autorizada"), "X");
    EXPECT_EQ(row.text("indicador_impresa"), "X");
    EXPECT_EQ(row.text("autorizada_por"), "SUPERVISOR");
    EXPECT_EQ(row.date("fecha_autorizacion"), QDate(2026, 12, 15));
    EXPECT_EQ(timeOf(row, "hora_autorizacion"), QTime(14, 5, 9));
    EXPECT_FALSE(senderMayReprint("FT3"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM autorizacion_reimpresion WHERE tdo_codigo = ? AND "
                          "numero_transaccion = ? AND indicador_impresa = ?",
                          {"FT", 3, "N"})
                  .toInt(),
              0);
    EXPECT_TRUE(idsOf(PendingReprintRequests(ctx(), {"01", "FT", std::nullopt})).isEmpty());
}

struct NotPendingCase {
    const char* name;
    ReprintRequestKey key;
};

// A request the history shows in another state, or one that does not exist, is not
// decided: no question, and no row changes.
TEST_P(ReprintDecisionsTest, OnlyAPendingRequestIsDecided)
{
    // The last two keys each differ from a pending request in one part, the sender or the
    // location, so a lookup that ignored that part would wrongly accept them.
    const NotPendingCase cases[] = {
        {"authorised", keyOf("FC8-AUTORIZADA")},
        {"refused", keyOf("FC5-CANCELADA")},
        {"used", keyOf("FC4-USADA")},
        {"another sender", {"01", "01", "FT", 3, "OTRO"}},
        {"another location", {"01", "02", "FC", 7, "CAJERO"}},
    };
    const QList<Row> before = db().rows("SELECT * FROM autorizacion_reimpresion ORDER BY cliente");
    for (const NotPendingCase& c : cases) {
        for (const ReprintRequestDecision decision :
             {ReprintRequestDecision::Authorise, ReprintRequestDecision::Refuse}) {
            EXPECT_THROW(DecideReprintRequest(ctx(), c.key, decision, kNow), Refusal) << c.name;
            EXPECT_TRUE(prompt.questions.isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(db().rows("SELECT * FROM autorizacion_reimpresion ORDER BY cliente"), before);
}

// A second supervisor decides the request while the first one is answering: the
// first decision finds it no longer pending and changes nothing.
TEST_P(ReprintDecisionsTest, ARequestDecidedMeanwhileIsNotDecidedAgain)
{
    InterruptingPrompt interrupting;
    // Runs during the second question, after the request was found pending and the first Yes was
    // given. The decision therefore has to look at the state again once it has the last answer;
    // without that it would overwrite OTRO's refusal with an authorisation.
    interrupting.beforeLastAnswer = [this] {
        db().execute("UPDATE autorizacion_reimpresion SET indicador_autorizada = 'X', indicador_impresa = 'X', "
                     "autorizada_por = 'OTRO' WHERE tdo_codigo = 'FC' AND numero_transaccion = 7 AND "
                     "solicitado_por = 'CAJERO'");
    };
    EXPECT_THROW(DecideReprintRequest({db(), s, interrupting}, keyOf("FC7"), ReprintRequestDecision::Authorise, kNow),
                 Refusal);
    const Row row = stored("FC7");
    EXPECT_EQ(row.text("indicador_autorizada"), "X");
    EXPECT_EQ(row.text("autorizada_por"), "OTRO");
    EXPECT_FALSE(db().inTransaction());
}

struct AnswersCase {
    const char* name;
    QList<bool> answers;
};

TEST_P(ReprintDecisionsTest, ANoAnswerDecidesNothing)
{
    // A No to the first question ends the dialogue, so that case queues a single answer.
    const AnswersCase cases[] = {{"first No", {false}}, {"second No", {true, false}}};
    const QList<Row> before = db().rows("SELECT * FROM autorizacion_reimpresion ORDER BY cliente");
    for (const AnswersCase& c : cases) {
        for (const ReprintRequestDecision decision :
             {ReprintRequestDecision::Authorise, ReprintRequestDecision::Refuse}) {
            for (bool answer : c.answers)
                prompt.queueAnswer(answer);
            // Declining returns false, unlike a request that is no longer pending, which throws.
            EXPECT_FALSE(DecideReprintRequest(ctx(), keyOf("FC7"), decision, kNow)) << c.name;
        }
    }
    EXPECT_EQ(db().rows("SELECT * FROM autorizacion_reimpresion ORDER BY cliente"), before);
}

// The decision is a transaction of its own: it neither joins nor ends a caller's.
TEST_P(ReprintDecisionsTest, ADecisionIsRefusedWhileATransactionIsOpen)
{
    db().begin();
    EXPECT_THROW(DecideReprintRequest(ctx(), keyOf("FC7"), ReprintRequestDecision::Authorise, kNow), UserError);
    // The caller's transaction must survive the refusal, neither committed nor rolled back, so
    // that the caller can still end it as below.
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_EQ(stored("FC7").text("indicador_autorizada"), "N");
}

QUORBIT_ON_ALL_ENGINES(ReprintDecisionsTest);

}  // namespace
