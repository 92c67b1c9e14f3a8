/*
 * Checks the ecf_estados row that follows a document from its save to the tax authority's answer.
 * Insertecfestado writes the pending row at save time, Ecf_estado updates it after each attempt or
 * inserts it if it is not there, and OpenEcfEstado reads it back. The fixture supplies a session,
 * a pending document and an attempt's values that agree with each other, all for invoice FC-7.
 * Several tests run successive attempts on the same row, so the order of their steps is part of
 * what they check.
 */
#include "ecf/EcfStateRecord.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Pairs the database of the base class with a session at company and location 01. The helpers
// return fresh values, so a test can change its copy without affecting the next one.
class EcfStateRecord : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        // The blanks around the user are deliberate: the stored usr_codigo is expected without
        // them.
        s.CurrentUser = " CAJERO ";
        prompt.watch(db());
    }
    void TearDown() override
    {
        // Undone before the base class tears down, while the connection being watched still
        // exists.
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return {db(), s, prompt}; }

    std::optional<Row> record(qint64 number = 7) { return OpenEcfEstado(ctx(), "FC", number); }

    // The sequence is kept apart from the receipt type here; the row joins them, "E32" and
    // "0000000012" giving E320000000012.
    static PendingEcfState pending()
    {
        return {"FC", 7, "E32", "0000000012", QDate(2026, 12, 14), "00000000002", "CLIENTE DE EJEMPLO DOS", M("967.60")};
    }

    // An attempt that got as far as the stamp.
    static EcfIssueValues issued()
    {
        // The received flag is left unset, so as it stands this is an attempt that was stamped but
        // not delivered. Tests add the flag and an answer to turn it into a sent one.
        EcfIssueValues v;
        v.documentType = "FC";
        v.number = 7;
        v.receiptType = "E32";
        v.encf = "E320000000012";
        v.documentDate = QDate(2026, 12, 14);
        v.issuerRnc = "999000004";
        v.customerName = "CLIENTE DE EJEMPLO DOS";
        v.invoiceTotal = M("967.60");
        v.securityCode = "AbC+/1";
        v.stampUrl = "https://ecf.example/TesteCF/ConsultaTimbre?RncEmisor=999000004";
        v.signatureDateTime = "14-12-2026 10:20:30";
        v.issued = true;
        return v;
    }

    Session s;
};

TEST_P(EcfStateRecord, TheSaveWritesOnePendingRowAtAnEcfLocation)
{
    EXPECT_FALSE(Insertecfestado(ctx(), "N", pending()));
    EXPECT_FALSE(record().has_value()) << "a location that does not issue e-CF gets no row";

    EXPECT_TRUE(Insertecfestado(ctx(), "s", pending())) << "the flag is read in any case";
    const auto r = record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("fac_estado"), "P");
    EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
    EXPECT_EQ(r->text("enviar_sn"), "N");
    EXPECT_EQ(r->integer("veces_enviada"), 0);
    EXPECT_EQ(r->integer("fac_ncf_secuencia"), 12);
    EXPECT_EQ(r->text("comprobante"), "E320000000012");
    EXPECT_EQ(r->money("monto_total"), M("967.60"));
    EXPECT_EQ(r->text("usr_codigo"), "CAJERO");
    EXPECT_FALSE(r->text("rnc_emisor").isEmpty());

    // Same document with a different amount: the insert returns false instead of updating, and
    // 967.60 stays.
    PendingEcfState again = pending();
    again.netTotal = M("1");
    EXPECT_FALSE(Insertecfestado(ctx(), "S", again)) << "an existing row is left as it is";
    EXPECT_EQ(record()->money("monto_total"), M("967.60"));
}

// What each ending of an attempt leaves: the document counts as sent only once the
// reception took it; a rejection adds the e-NCF to the voided list.
// A pending row names the document's own e-NCF: the one stored on the sale, and no
// other document's of the location. A row that would name another's is refused and
// nothing is written.
TEST_P(EcfStateRecord, APendingRowNamesOnlyTheDocumentsOwnENcf)
{
    // This row gives E320000000012 to FC-7. The sales inserted next are PV-3 with an empty e-NCF
    // and PV-4 with E320000000014, so each case below can clash with a different one.
    ASSERT_TRUE(Insertecfestado(ctx(), "S", pending()));
    for (const auto& [number, ncf] : {std::pair{3, ""}, {4, "E320000000014"}})
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PV"},
                                               {"fac_codigo", number}, {"fac_ncf", QString::fromLatin1(ncf)}});
    struct Case {
        const char* name;
        qint64 number;
        const char* sequence;
        QString refusal;
    };
    // PV-5 has no sale row, so its refusal can come only from the row of FC-7. PV-3 and PV-4 are
    // refused because the sale's stored e-NCF differs, an empty one included. The last case
    // matches its sale and is written.
    const Case cases[] = {
        {"the e-NCF of another document's row", 5, "0000000012",
         "STOP!!! El comprobante E320000000012 ya es de la factura FC-7."},
        {"an e-NCF the sale does not have", 3, "0000000013",
         "STOP!!! El comprobante E320000000013 no es el de la factura PV-3."},
        {"another e-NCF than the sale's", 4, "0000000015",
         "STOP!!! El comprobante E320000000015 no es el de la factura PV-4."},
        {"the sale's own", 4, "0000000014", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingEcfState p = pending();
        p.documentType = "PV";
        p.number = c.number;
        p.sequence = c.sequence;
        // Counted again for each case, so a refusal must leave the table as it was and the
        // accepted case must add exactly one row.
        const int rows = db().scalar("SELECT COUNT(*) FROM ecf_estados").toInt();
        QString refused;
        try {
            Insertecfestado(ctx(), "S", p);
        } catch (const Refusal& e) {
            refused = e.text();
        }
        EXPECT_EQ(refused, c.refusal);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ecf_estados").toInt(), rows + (c.refusal.isEmpty() ? 1 : 0));
    }
}

TEST_P(EcfStateRecord, EachAttemptLeavesWhatItLearnt)
{
    ASSERT_TRUE(Insertecfestado(ctx(), "S", pending()));

    EcfIssueValues queued = issued();  // queued, or seed or token refused: nothing was sent
    // Signing the seed belongs to authentication and comes before the document is sent, so it must
    // not count as a send.
    queued.seedSigned = true;
    Ecf_estado(ctx(), queued, QString());
    auto r = record();
    EXPECT_EQ(r->text("enviar_sn"), "N") << "a signed seed is not a sent document";
    EXPECT_EQ(r->integer("veces_enviada"), 0);
    EXPECT_EQ(r->text("fac_estado"), "P");
    EXPECT_EQ(r->text("codigo_seguridad"), "AbC+/1");
    EXPECT_EQ(r->text("fecha_firma"), "14-12-2026 10:20:30");
    // The file name is the issuer's RNC followed by the e-NCF: 999000004 and E320000000012.
    EXPECT_EQ(r->text("archivo_xml"), "999000004E320000000012.xml");

    EcfIssueValues accepted = issued();
    // Being received is what sets enviar_sn to S and raises veces_enviada from 0 to 1. The state
    // code then replaces the P.
    accepted.received = true;
    accepted.trackId = "track-1";
    accepted.stateCode = "1";
    accepted.stateText = "Aceptado";
    Ecf_estado(ctx(), accepted, QString());
    r = record();
    EXPECT_EQ(r->text("enviar_sn"), "S");
    EXPECT_EQ(r->integer("veces_enviada"), 1);
    EXPECT_EQ(r->text("fac_estado"), "1");
    EXPECT_EQ(r->text("trackid"), "track-1");

    // A later attempt that only queued keeps the send but not the earlier answer.
    Ecf_estado(ctx(), issued(), QString());
    // The row has two kinds of columns: enviar_sn records that a send once happened and is not
    // taken back, while the track id and state describe the latest attempt and go back to empty
    // and pending.
    r = record();
    EXPECT_EQ(r->text("enviar_sn"), "S");
    EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
    EXPECT_EQ(r->text("trackid"), "");
    EXPECT_EQ(r->text("fac_estado"), "P");

    EcfIssueValues rejected = issued();
    rejected.received = true;
    rejected.stateCode = "2";
    rejected.stateText = "Rechazado";
    Ecf_estado(ctx(), rejected, "E320000000010/E320000000012");
    EXPECT_EQ(record()->text("ncf_anulados"), "E320000000010/E320000000012");
    // The accepted attempt passes a list too, to show that it is the rejected state and not the
    // argument that decides whether ncf_anulados is written.
    Ecf_estado(ctx(), accepted, "ignored");
    EXPECT_EQ(record()->text("ncf_anulados"), "E320000000010/E320000000012") << "only a rejection changes the list";
}

// A return's or credit note's row shows its state as an invoice's does: pending
// until the tax authority answers, then the answer.
TEST_P(EcfStateRecord, ACreditDocumentIsPendingUntilAnswered)
{
    CreditNoteStateColumns note;
    note.referenceType = "FC";
    note.referenceNumber = 7;
    note.modifiedNcf = "E320000000012";
    note.invoiceDate = QDate(2026, 12, 14);
    note.sentDate = QDate(2026, 12, 15);
    note.modificationCode = "3";
    note.documentNet = M("100.00");
    note.receiptText = "E340000000003";
    struct Case {
        const char* name;
        bool received;
        const char* stateText;
        const char* stored;
    };
    // The cases share the row DV-3 and build on each other: the first inserts it, as nothing was
    // saved before, and the last must turn "Aceptado" back into "Pendiente". A state text of one
    // blank counts as no answer.
    const Case cases[] = {
        {"queued", false, "", "Pendiente"},
        {"sent without an answer", true, " ", "Pendiente"},
        {"accepted", true, "Aceptado", "Aceptado"},
        {"queued again", false, "", "Pendiente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EcfIssueValues v = issued();
        v.documentType = "DV";
        v.number = 3;
        v.receiptType = "E34";
        v.encf = "E340000000003";
        v.received = c.received;
        v.stateText = c.stateText;
        Ecf_estado(ctx(), v, QString(), note);
        const auto r = OpenEcfEstado(ctx(), "DV", 3);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("estatus_proceso"), c.stored);
        // This column holds the e-NCF the note modifies, taken from the extra columns, and not the
        // note's own E340000000003.
        EXPECT_EQ(r->text("fac_ncf_codigo"), "E320000000012");
    }
}

TEST_P(EcfStateRecord, AnAttemptWithoutSaveTimeRowInsertsOne)
{
    // Number 9 was never saved as pending. Company and location are not among the values set in
    // issued(), so the inserted row takes them from the session, and the sequence 12 is read out
    // of E320000000012.
    EcfIssueValues v = issued();
    v.number = 9;
    Ecf_estado(ctx(), v, QString());
    const auto r = record(9);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("cia_codigo"), "01");
    EXPECT_EQ(r->text("loc_codigo"), "01");
    EXPECT_EQ(r->text("enviar_sn"), "N");
    EXPECT_EQ(r->integer("veces_enviada"), 0);
    // Compared as a number, so leading zeros in the stored text do not matter.
    EXPECT_EQ(r->text("ncf_secuencia").toInt(), 12);
}

// Six characters pass and the seventh triggers the message, which repeats the code. The suite has
// its own name because GoogleTest does not allow one suite to mix fixture classes.
TEST(EcfStateRecordWarning, OnlyACodeLongerThanSixIsReported)
{
    EXPECT_EQ(SecurityCodeWarning("AbC+/1"), "");
    EXPECT_EQ(SecurityCodeWarning("AbC+/12"), "el codigo de seguridad es mayor a 6 digitos AbC+/12");
}

QUORBIT_ON_ALL_ENGINES(EcfStateRecord);

}  // namespace
