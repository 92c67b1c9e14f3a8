/*
 * Checks cash disbursements from the window's proposals through the save to the printed receipt.
 * The helpers that need no data are tested on their own, and the rest run on a fixture that
 * prepares document types, number sequences and an open drawer. A document normally comes from
 * document(), is altered, and goes through save(), after which the tests read the header, the
 * accounting lines, the drawer movement, the sequences and the audit rows. Loading and printing
 * need a saved document first, since they find it by its number. The date and time are passed in,
 * so results do not depend on the clock.
 */
#include "cash/DisbursementEntry.h"
#include "cash/DisbursementReceipt.h"
#include "cash/DisbursementSave.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/FiscalNumbering.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Amounts are parsed from text, so the expected values are exact to the cent and never pass
// through a floating-point number.
Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Given to SaveDisbursement as the current day and also used as the date of the documents.
const QDate kToday(2026, 12, 15);
// The seconds are there to show that they are dropped: the movement stores this time as "1042".
const QTime kNow(10, 42, 15);

// The sample company with what these documents need: other income (OI) and a cash
// payout without NCF type (SC, class DV) counting in the drawer, a minor expense with
// NCF type B13 (GM, class NC) whose "GM" sequence stands at 123 of 1000 at the
// location and for the company, a concept with its account and the drawer's account.
// Drawer 01 is open in shift "1".
class Disbursements : public DatabaseTest {
protected:
    // Adds to the sample whatever a save looks up. Some tests take a single piece away again to
    // see the refusal that follows.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "ADMIN";
        s.LocationPrintType = "NOFISCAL";
        // A location that is a point of sale may carry an NCF typed by hand; with this off the
        // save refuses one.
        s.LocationIsSalesPoint = true;
        prompt.watch(db());
        // A document type that does not count in the drawer is refused before its class is looked
        // at, so the two income types of the sample need this mark.
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S' WHERE cia_codigo = '01' AND tdo_codigo "
                     "IN ('OI', 'RI')");
        // SC has neither an NCF type nor the mark to issue one. GM has both, and with them the
        // save draws a number from a sequence.
        addType("SC", "DV", "SALIDA DE CAJA", {}, "N");
        addType("GM", "NC", "GASTO MENOR", "B13", "S");
        // The receipt type needs a row of its own besides the sequences: without it the save of a
        // GM stops with "Comprobante Fiscal no encontrado.".
        db().insert(BaseTable("comprobantes_fiscales"), Row{{"cia_codigo", "01"},
                                                            {"ncf_codigo", "B13"},
                                                            {"ncf_descripcion", "GASTOS MENORES"},
                                                            {"ncf_estado", "A"}});
        // The sequence of the location, used while NcfSequencesByCompany is off. It holds the last
        // number given, so the next one is 124, written as B13 and eight digits: B1300000124.
        db().insert(BaseTable("clases_documentos_localidad"), Row{{"cia_codigo", "01"},
                                                                  {"loc_codigo", "01"},
                                                                  {"cld_codigo", "GM"},
                                                                  {"ncf_codigo", "B13"},
                                                                  {"cdl_estado", "A"},
                                                                  {"ncf_secuencia", "00000123"},
                                                                  {"ncf_secuencia_final", 1000}});
        // The sequence of the company, used when NcfSequencesByCompany is on. It stands at the
        // same number as that of the location, so the tests can expect the same NCF from either.
        db().insert(BaseTable("clases_documentos"), Row{{"cia_codigo", "01"},
                                                        {"cld_codigo", "GM"},
                                                        {"ncf_codigo", "B13"},
                                                        {"cld_descripcion", "GASTOS MENORES"},
                                                        {"cld_estado", "A"},
                                                        {"ncf_secuencia", "00000123"},
                                                        {"ncf_secuencia_final", "1000"}});
        // The accounts of the concept and of the drawer are the two that document() passes by hand
        // to the line proposal, so they should stay equal to those there.
        db().insert(BaseTable("desembolsos_conceptos"), Row{{"cia_codigo", "01"},
                                                            {"cdc_codigo", "1"},
                                                            {"cdc_descripcion", "GASTOS VARIOS"},
                                                            {"cat_codigo", "6101"}});
        db().execute("UPDATE caja SET cat_codigo = '1101' WHERE caj_codigo = '01'");
    }

    // Each added type is active and counts in the drawer. An empty NCF type is stored as NULL and
    // not as an empty string.
    void addType(const QString& code, const QString& tipo, const QString& description, const QString& ncfType,
                 const QString& indNcf)
    {
        db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"},
                                                       {"tdo_codigo", code},
                                                       {"tdo_descripcion", description},
                                                       {"tdo_tipo", tipo},
                                                       {"tdo_estado", "A"},
                                                       {"tdo_ind_cuadre_caja", "S"},
                                                       {"ncf_codigo", ncfType.isEmpty() ? QVariant() : ncfType},
                                                       {"tdo_ind_ncf", indNcf}});
        // Document numbers are counted per location and type. Starting from 0, the first save gets
        // number 1; without this row the save is refused.
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                               {"loc_codigo", "01"},
                                                               {"tdo_codigo", code},
                                                               {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
    }

    // Takes the session as it is at the call, which lets a loop switch NcfSequencesByCompany
    // between two saves.
    SessionContext ctx() { return {db(), s, prompt}; }

    // A balanced document of 500.00 on drawer 01, as the window proposes it.
    static DisbursementDocument document(const QString& type, const QString& tipo)
    {
        // The number stays empty, which makes it a new document; a test that saves over a stored
        // one sets it. The code and the class are separate arguments and have to belong together,
        // such as SC with DV, because the class decides which account is debited.
        DisbursementDocument d;
        d.tdo_codigo = type;
        d.tipo = tipo;
        d.dec_fecha = kToday;
        d.caj_codigo = "01";
        d.beneficiary = "JUAN PEREZ";
        d.cdc_codigo = "1";
        d.conceptText = "GASTOS VARIOS";
        d.fpa_codigo = "EF";
        d.subtotal = "500.00";
        d.amount = "500.00";
        d.lines = ProposedDisbursementLines(tipo, "1101", "6101", M("500.00"));
        return d;
    }

    DisbursementSaveResult save(const DisbursementDocument& d)
    {
        // Notices are collected during the save and shown only after it has returned. If it
        // throws, showTo() is not reached, so prompt.shown holds only the notices of saves that
        // went through.
        Notices notices;
        DisbursementSaveResult result = SaveDisbursement(ctx(), d, notices, kToday, kNow);
        notices.showTo(prompt);
        return result;
    }

    QString refusalOf(const std::function<void()>& action)
    {
        // An empty result means that no UserError was thrown, so the tables of cases can list ""
        // for input that is accepted. The text is decoded as UTF-8 to keep the accents comparable.
        try {
            action();
        } catch (const UserError& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // Counts the whole table. That works for the disbursements and the movements because the
    // sample has no rows in them.
    int count(const QString& table)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table).toInt();
    }

    QString sequence(const QString& table)
    {
        return db().scalar("SELECT ncf_sequencia FROM " + table).toString();
    }

    // Returns the stored text with its leading zeros. Tests compare that text where the sequence
    // must not have moved and the number where it must have.
    QString gmSequence(const QString& table)
    {
        return db()
            .scalar("SELECT ncf_secuencia FROM " + table + " WHERE cld_codigo = 'GM' AND ncf_codigo = 'B13'")
            .toString();
    }

    // Gives one text per stored line, its row number and then its account, as in "1 6101". The
    // drawer is not part of the filter, so two drawers that share a number would be listed
    // together.
    QStringList items(qint64 number, const QString& type = "SC")
    {
        QStringList out;
        for (const Row& r : db().rows("SELECT dcd_item, cat_codigo FROM desembolsos_caja_dcontable WHERE tdo_codigo = "
                                      "? AND dec_codigo = ? ORDER BY dcd_item",
                                      {type, number}))
            out << QString("%1 %2").arg(r.integer("dcd_item")).arg(r.text("cat_codigo"));
        return out;
    }

    // The oldest entry comes first, so a test can compare the whole run of actions in the order in
    // which they happened.
    QStringList audit()
    {
        QStringList out;
        for (const Row& r : db().rows("SELECT proceso, comentario FROM proceso_ejecutado ORDER BY id"))
            out << r.text("proceso") + ": " + r.text("comentario");
        return out;
    }

    Session s;
};

// ---- the window's checks and proposals

TEST(DisbursementLines, AreProposedByTheClassOfTheDocumentType)
{
    // The first row holds the debit in each case. Income (OI and RI) debits the drawer's account
    // 1101 and credits the concept's 6101; for the other three classes money leaves the drawer and
    // the accounts change places.
    struct Case {
        const char* tipo;
        const char* debitAccount;
        const char* creditAccount;
    } cases[] = {
        {"OI", "1101", "6101"}, {"RI", "1101", "6101"}, {"DV", "6101", "1101"},
        {"NC", "6101", "1101"}, {"DC", "6101", "1101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        const QList<DisbursementLine> lines = ProposedDisbursementLines(c.tipo, "1101", "6101", M("500"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].cat_codigo, c.debitAccount);
        EXPECT_EQ(lines[0].debit, "500.00");
        EXPECT_EQ(lines[0].credit, "0.00");
        EXPECT_EQ(lines[1].cat_codigo, c.creditAccount);
        EXPECT_EQ(lines[1].debit, "0.00");
        EXPECT_EQ(lines[1].credit, "500.00");
    }
}

TEST(DisbursementLines, AnEmptyAccountLeavesItsRowBlank)
{
    // For OI the drawer's account goes to the debit row, which stays in the list without amounts.
    // The credit row is still filled, so the person at the window has one row left to complete.
    const QList<DisbursementLine> lines = ProposedDisbursementLines("OI", "", "6101", M("1234.5"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].cat_codigo.isEmpty());
    EXPECT_TRUE(lines[0].debit.isEmpty());
    EXPECT_EQ(lines[1].credit, "1,234.50");
}

TEST(DisbursementLines, ALineTakesExactlyOneOfDebitAndCredit)
{
    // Blank and 0.00 both count as no amount. A line with 500.00 and 1.00 has two amounts and one
    // with 0.00 twice has none, so both are refused.
    struct Case {
        const char* debit;
        const char* credit;
        bool accepted;
    } cases[] = {
        {"500.00", "0.00", true}, {"", "12.5", true}, {"500.00", "1.00", false}, {"0.00", "0.00", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.debit) + "/" + c.credit);
        bool accepted = true;
        try {
            // The two values left empty lie between the account and the amounts; the check is
            // about debit and credit and needs neither.
            CheckDisbursementLine({"1101", {}, {}, c.debit, c.credit});
        } catch (const Refusal& r) {
            accepted = false;
            EXPECT_STREQ(r.what(), "Error al especificar debito o credito");
        }
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST(DisbursementTotal, AddsTheTypedAmountsInCents)
{
    // 1,000.10 + 180.02 + 0.01 gives 1,180.13, and the comma in typed text is accepted. Three
    // blanks add up to zero, not to an error.
    EXPECT_EQ(DisbursementTotal("1,000.10", "180.02", "0.01"), M("1180.13"));
    EXPECT_EQ(DisbursementAmountText(DisbursementTotal("", "", "")), "0.00");
}

TEST_P(Disbursements, TheDocumentTypeMustCountInTheDrawerAndBeOfTheWindowsClasses)
{
    // FC has to pass the drawer check to reach the check of its class, FT, which is not one of
    // those allowed. PF stays unmarked, and XX does not exist; both get the text about the drawer.
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S' WHERE tdo_codigo = 'FC'");
    struct Case {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"OI", ""},
        {"SC", ""},
        {"", "Debe especificar un tipo de documento. Por favor verifíque."},
        {"PF", "Documento debe afectar caja. Por favor verifíque."},
        {"XX", "Documento debe afectar caja. Por favor verifíque."},
        {"FC", "Tipo  no Valido. Por favor verifíque."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const DisbursementType type = ReadDisbursementType(ctx(), c.code);
        EXPECT_EQ(refusalOf([&] { CheckDisbursementType(c.code, type); }), QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(ReadDisbursementType(ctx(), "GM").ncfType, "B13");
    EXPECT_EQ(ReadDisbursementType(ctx(), "FC").tipo, "FT");
}

TEST_P(Disbursements, TheRncIsNineOrElevenCharactersAndFindsAnEarlierBeneficiary)
{
    // Stored under company 02 and location 09, while the session is at 01 and 01. That it is found
    // shows that the search for a beneficiary is not limited to the current company or location.
    db().insert(BaseTable("desembolsos_caja"), Row{{"cia_codigo", "02"},
                                                   {"loc_codigo", "09"},
                                                   {"tdo_codigo", "SC"},
                                                   {"caj_codigo", "07"},
                                                   {"dec_codigo", 4},
                                                   {"dec_rnc", "101123456"},
                                                   {"dec_beneficiario", "FERRETERIA DEL ESTE"}});
    EXPECT_EQ(CheckDisbursementRnc(ctx(), nullptr, "101123456"), std::optional<QString>("FERRETERIA DEL ESTE"));
    // Eleven characters are a valid length, so an RNC nobody has used gives an empty result; the
    // ten characters below are refused.
    EXPECT_EQ(CheckDisbursementRnc(ctx(), nullptr, "00112345678"), std::nullopt);
    EXPECT_EQ(refusalOf([&] { CheckDisbursementRnc(ctx(), nullptr, "1011234567"); }), "STOP!!! Este RNC no es válido");
    // A quote in the typed number is only a character of it.
    EXPECT_EQ(refusalOf([&] { CheckDisbursementRnc(ctx(), nullptr, "1' OR '1'='1"); }), "STOP!!! Este RNC no es válido");
    // This text has nine characters and passes the length check, unlike the twelve of the one
    // above. It is then looked up as a plain value and matches no beneficiary.
    EXPECT_EQ(CheckDisbursementRnc(ctx(), nullptr, "1' OR 1=1"), std::nullopt);
}

TEST_P(Disbursements, TheGridTakesDetailAccountsAndKnownCostCentres)
{
    // An account of type G groups others and cannot take an entry, so it is refused with another
    // text than an account that does not exist.
    db().insert(BaseTable("catalogo_cuentas"),
                Row{{"cia_codigo", "01"}, {"cat_codigo", "1100"}, {"cat_descripcion", "ACTIVOS"}, {"cat_tipo", "G"}});
    db().insert(BaseTable("centros_costos"), Row{{"cia_codigo", "01"}, {"cco_codigo", "ADM"}});
    EXPECT_EQ(CheckDisbursementAccount(ctx(), "1101"), "CAJA GENERAL (EJEMPLO)");
    EXPECT_EQ(refusalOf([&] { CheckDisbursementAccount(ctx(), "9999"); }), "Cuenta no encontrada en el catalogo.");
    EXPECT_EQ(refusalOf([&] { CheckDisbursementAccount(ctx(), "1100"); }), "Esta Cuenta no es tipo detalle.");
    EXPECT_EQ(refusalOf([&] { CheckDisbursementCostCentre(ctx(), "ADM"); }), "");
    EXPECT_EQ(refusalOf([&] { CheckDisbursementCostCentre(ctx(), "VTA"); }), "Centro de costo no encontrado.");
}

// ---- the save

TEST_P(Disbursements, ATypeWithoutNcfTypeWritesItsMovementIntoTheDrawersOpenShift)
{
    // SC has no NCF type, so the number is not drawn from a sequence and the typed one is stored
    // as it stands.
    DisbursementDocument d = document("SC", "DV");
    d.ncf = "B0100000007";  // typed by hand at a sales location: kept
    d.rnc = "101123456";
    d.ls_turno = "9";  // read when the drawer was chosen; the shift changed since
    db().execute("UPDATE caja SET caj_turno = '215' WHERE caj_codigo = '01'");

    const DisbursementSaveResult result = save(d);

    EXPECT_EQ(result.number, 1);
    const auto header = db().row("SELECT * FROM desembolsos_caja WHERE tdo_codigo = 'SC' AND dec_codigo = 1");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text("dec_ncf"), "B0100000007");
    EXPECT_EQ(header->text("dec_rnc"), "101123456");
    // The shift is read from the drawer at the time of the save, so 215 reaches the header and the
    // movement, and the 9 carried by the document is ignored.
    EXPECT_EQ(header->text("caj_turno"), "215");
    EXPECT_EQ(header->text("dec_estado"), "P");
    EXPECT_EQ(header->money("dec_monto"), M("500"));
    EXPECT_EQ(header->text("usr_codigo_add"), "ADMIN");

    // The movement has no class of its own; it is found through company and document type, which
    // is why the join is needed.
    const auto m = db().row("SELECT ccd.*, tdo.tdo_tipo FROM cuadre_caja_detalle ccd INNER JOIN tipos_documentos tdo "
                            "ON tdo.cia_codigo = ccd.cia_codigo AND tdo.tdo_codigo = ccd.tdo_codigo");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text("tdo_tipo"), "DV");  // the class decides the movement's sign
    EXPECT_EQ(m->integer("trs_numero"), 1);
    EXPECT_EQ(m->integer("ccd_item"), 1);
    EXPECT_EQ(m->text("ccd_estado"), "A");
    EXPECT_EQ(m->text("mon_codigo"), "DOP");
    EXPECT_EQ(m->text("ccd_turno"), "215");
    EXPECT_EQ(m->text("caj_codigo"), "01");
    EXPECT_EQ(m->text("fpa_codigo"), "EF");
    EXPECT_EQ(m->text("trs_hora"), "1042");
    EXPECT_EQ(m->money("trs_monto"), M("500"));
    EXPECT_EQ(m->text("usr_codigo"), "ADMIN");
    EXPECT_EQ(m->text("cliente_suplidor_beneficiario"), "JUAN PEREZ");
    EXPECT_EQ(audit(), QStringList{"Insertando: CAJA: 01"});
}

TEST_P(Disbursements, OtherIncomeIsSavedAndItsMovementCarriesItsClass)
{
    // Money comes in, so the drawer's account 1101 is on the debit row, the reverse of what an SC
    // stores.
    const DisbursementSaveResult result = save(document("OI", "OI"));
    EXPECT_EQ(items(result.number, "OI"), (QStringList{"1 1101", "2 6101"}));
    EXPECT_EQ(db().scalar("SELECT tdo.tdo_tipo FROM cuadre_caja_detalle ccd INNER JOIN tipos_documentos tdo ON "
                          "tdo.cia_codigo = ccd.cia_codigo AND tdo.tdo_codigo = ccd.tdo_codigo")
                  .toString(),
              "OI");
}

TEST_P(Disbursements, AClosedDrawerIsRefusedWithNothingWritten)
{
    // A GM writes no movement into the drawer, and still the drawer has to be open.
    db().execute("UPDATE caja SET caj_estado = 'C', caj_turno = '' WHERE caj_codigo = '01'");
    EXPECT_EQ(refusalOf([&] { save(document("GM", "NC")); }), "Esta caja no está abierta!!! (caja 01)");
    EXPECT_EQ(count("desembolsos_caja"), 0);
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
    // Neither number is used up by the refusal: the NCF sequence stays at 123 and the document
    // sequence at 0.
    EXPECT_EQ(gmSequence("clases_documentos_localidad"), "00000123");
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'GM'").toInt(), 0);
}

TEST_P(Disbursements, AMinorExpenseTakesTheNextGmNumberAndWritesNoMovement)
{
    struct Case {
        const char* name;
        bool byCompany;
        const char* table;
    } cases[] = {{"per location", false, "clases_documentos_localidad"}, {"per company", true, "clases_documentos"}};
    // The document numbers go on across the two passes, 1 and then 2, because their sequence is
    // not reset. The NCF is 124 in both, as each pass draws from a different table.
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.NcfSequencesByCompany = c.byCompany;
        DisbursementDocument d = document("GM", "NC");
        d.ncfType = "B13";
        const DisbursementSaveResult result = save(d);
        EXPECT_EQ(result.number, ++number);
        EXPECT_EQ(result.ncf, "B1300000124");
        EXPECT_EQ(db().scalar("SELECT dec_ncf FROM desembolsos_caja WHERE tdo_codigo = 'GM' AND dec_codigo = ?",
                              {result.number})
                      .toString(),
                  "B1300000124");
        EXPECT_EQ(gmSequence(c.table).toInt(), 124);
        // An NCF that is already stored is passed over, so with the first document left in place
        // the second pass would get 125.
        db().execute("DELETE FROM desembolsos_caja");  // the second place starts from 123 too
    }
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(Disbursements, AnNcfAlreadyStoredAtALocationOfTheSameRncIsPassedOver)
{
    // The stored row belongs to another drawer and has another document number. The NCF alone
    // makes it a clash, so the sequence moves on from 124 to 125.
    db().insert(BaseTable("desembolsos_caja"), Row{{"cia_codigo", "01"},
                                                   {"loc_codigo", "01"},
                                                   {"tdo_codigo", "GM"},
                                                   {"caj_codigo", "02"},
                                                   {"dec_codigo", 90},
                                                   {"dec_ncf", "B1300000124"}});
    EXPECT_EQ(save(document("GM", "NC")).ncf, "B1300000125");
}

TEST_P(Disbursements, TheNcfSequenceWarnsNearItsEndAndRefusesPastIt)
{
    // The last number is 1000. From 990 the save gives 991 and adds a warning; from 1000 the next
    // would be 1001, so the save is refused and the sequence stays where it is.
    struct Case {
        const char* name;
        bool byCompany;
        const char* table;
    } cases[] = {{"per location", false, "clases_documentos_localidad"}, {"per company", true, "clases_documentos"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.NcfSequencesByCompany = c.byCompany;
        db().execute(QString("UPDATE %1 SET ncf_secuencia = '00000990' WHERE cld_codigo = 'GM'").arg(c.table));
        db().execute("DELETE FROM desembolsos_caja");  // the other place gave 991 already
        // Clears the warning of the first pass, so that the list compared below holds just the one
        // of this save.
        prompt.clear();
        EXPECT_EQ(save(document("GM", "NC")).ncf, "B1300000991");
        EXPECT_EQ(prompt.shown, QStringList{NearEndOfSequenceText()});

        db().execute(QString("UPDATE %1 SET ncf_secuencia = '00001000' WHERE cld_codigo = 'GM'").arg(c.table));
        // The document with 991 is still stored at this point, so the check is that the count has
        // not changed rather than that it is zero.
        const int before = count("desembolsos_caja");
        EXPECT_EQ(refusalOf([&] { save(document("GM", "NC")); }), ExhaustedSequenceText());
        EXPECT_EQ(count("desembolsos_caja"), before);
        EXPECT_EQ(gmSequence(c.table).toInt(), 1000);
    }
}

TEST_P(Disbursements, ATypeWhoseNcfIsNotIssuedSavesAnEmptyNcf)
{
    // With the mark off, the typed number is dropped and the sequence is left alone. The
    // difference from SC, which has the same mark but keeps a typed NCF, is that GM has an NCF
    // type.
    db().execute("UPDATE tipos_documentos SET tdo_ind_ncf = 'N' WHERE tdo_codigo = 'GM'");
    DisbursementDocument d = document("GM", "NC");
    d.ncf = "B1300000077";
    const DisbursementSaveResult result = save(d);
    EXPECT_EQ(result.ncf, "");
    EXPECT_EQ(db().scalar("SELECT dec_ncf FROM desembolsos_caja").toString(), "");
    EXPECT_EQ(gmSequence("clases_documentos_localidad"), "00000123");
}

TEST_P(Disbursements, AMissingReceiptTypeOrDocumentSequenceIsRefusedAndRolledBack)
{
    // The two refusals come from different lookups, the first by the receipt type and the second
    // by the document's own sequence.
    db().execute("DELETE FROM comprobantes_fiscales WHERE ncf_codigo = 'B13'");
    EXPECT_EQ(refusalOf([&] { save(document("GM", "NC")); }), "Comprobante Fiscal no encontrado.");
    db().execute("DELETE FROM secuencia_documentos_loc WHERE tdo_codigo = 'SC'");
    EXPECT_EQ(refusalOf([&] { save(document("SC", "DV")); }), "Secuencia de documento no encontrada.!");
    EXPECT_EQ(count("desembolsos_caja"), 0);
    // A refused save has to end the transaction that it opened, or the next save on this
    // connection would be refused for running inside it.
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Disbursements, TheSaveChecksTheDocumentInOrder)
{
    // Needed for the case with FC: unmarked, it would be refused for not counting in the drawer
    // and the check of the class would not be reached.
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S' WHERE tdo_codigo = 'FC'");
    // Each change spoils a document that is otherwise complete, so the text names the check that
    // stopped it. A beneficiary of one blank counts as empty, and a credit of 499.99 against a
    // debit of 500.00 is already out of balance.
    struct Case {
        const char* name;
        std::function<void(DisbursementDocument&)> change;
        const char* refusal;
    } cases[] = {
        {"no type", [](DisbursementDocument& d) { d.tdo_codigo.clear(); }, "Debe especificar un tipo de documento."},
        {"type of another class", [](DisbursementDocument& d) { d.tdo_codigo = "FC"; },
         "Tipo  no Valido. Por favor verifíque."},
        {"no drawer", [](DisbursementDocument& d) { d.caj_codigo.clear(); }, "Debe especificar una Caja."},
        {"no date", [](DisbursementDocument& d) { d.dec_fecha = QDate(); }, "Debe especificar una fecha."},
        {"no beneficiary", [](DisbursementDocument& d) { d.beneficiary = " "; }, "Debe especificar un beneficiario."},
        {"no amount", [](DisbursementDocument& d) { d.amount = "0.00"; }, "Debe especificar un monto."},
        {"concept not a number", [](DisbursementDocument& d) { d.cdc_codigo = "A"; }, "Debe especificar un concepto."},
        {"no concept text", [](DisbursementDocument& d) { d.conceptText.clear(); }, "Debe especificar un concepto."},
        {"one-line entry", [](DisbursementDocument& d) { d.lines.removeLast(); }, "Debitos y Creditos no balanceados."},
        {"off by a cent",
         [](DisbursementDocument& d) { d.lines[1].credit = "499.99"; }, "Debitos y Creditos no balanceados."},
        {"no payment form", [](DisbursementDocument& d) { d.fpa_codigo.clear(); },
         "Debe especificar una forma de pago."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the damage done by one does not carry over to the next.
        DisbursementDocument d = document("SC", "DV");
        c.change(d);
        EXPECT_EQ(refusalOf([&] { save(d); }), QString::fromUtf8(c.refusal));
    }
    // The document is complete apart from the NCF, which a location that is no point of sale may
    // not have.
    s.LocationIsSalesPoint = false;
    DisbursementDocument d = document("SC", "DV");
    d.ncf = "B0100000001";
    EXPECT_EQ(refusalOf([&] { save(d); }), "STOP!!! Esta localidad no requiere NCF.");
    EXPECT_EQ(count("desembolsos_caja"), 0);
}

TEST_P(Disbursements, LinesKeepTheirRowNumbersAndNoOtherStoredLineRemains)
{
    DisbursementDocument d = document("SC", "DV");
    // The blank row is skipped but still counted, so the lines are stored with their place in the
    // grid and not renumbered 1 and 2.
    d.lines.insert(1, DisbursementLine{});  // rows 1 and 3 hold the lines
    const qint64 number = save(d).number;
    EXPECT_EQ(items(number), (QStringList{"1 6101", "3 1101"}));

    // Saved again with the lines in rows 1 and 2: item 3 goes.
    d = document("SC", "DV");
    // With a number set, the save changes the stored document. The audit row then says
    // modificando, and there is still one movement, so the second save replaces it instead of
    // adding another.
    d.number = QString::number(number);
    save(d);
    EXPECT_EQ(items(number), (QStringList{"1 6101", "2 1101"}));
    EXPECT_EQ(audit(), (QStringList{"Insertando: CAJA: 01", "modificando: CAJA: 01"}));
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
}

TEST_P(Disbursements, ALineDeleteLeavesTheSameNumberOfAnotherDrawerAlone)
{
    const qint64 number = save(document("SC", "DV")).number;
    // Drawer 02 has to be open in a shift, or the save would be refused before it came to the
    // lines.
    db().execute("UPDATE caja SET caj_estado = 'A', caj_turno = '3', cat_codigo = '1101' WHERE caj_codigo = '02'");
    DisbursementDocument other = document("SC", "DV");
    other.caj_codigo = "02";
    // The header is inserted directly because a save without a number would draw the next one, and
    // both drawers have to share the same number here.
    db().insert(BaseTable("desembolsos_caja"), Row{{"cia_codigo", "01"},
                                                   {"loc_codigo", "01"},
                                                   {"tdo_codigo", "SC"},
                                                   {"caj_codigo", "02"},
                                                   {"dec_codigo", number},
                                                   {"dec_estado", "P"}});
    other.number = QString::number(number);
    other.lines.removeLast();
    // Zero against zero balances, so the save passes that check with a single line and goes on to
    // replace the lines of drawer 02. The two of drawer 01 must survive that.
    other.lines[0] = {"1101", {}, {}, "0", "0"};
    save(other);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM desembolsos_caja_dcontable WHERE caj_codigo = '01'").toInt(), 2);
}

TEST_P(Disbursements, ANewNumberPassesOverOneAlreadyStoredForTheDrawer)
{
    // The sequence stands at 0 and would give 1, which this row occupies for the same drawer, so
    // the save goes on to 2.
    db().insert(BaseTable("desembolsos_caja"), Row{{"cia_codigo", "01"},
                                                   {"loc_codigo", "01"},
                                                   {"tdo_codigo", "SC"},
                                                   {"caj_codigo", "01"},
                                                   {"dec_codigo", 1},
                                                   {"dec_estado", "P"}});
    EXPECT_EQ(save(document("SC", "DV")).number, 2);
}

TEST_P(Disbursements, AnUnknownNumberIsAnErrorInTheSequence)
{
    DisbursementDocument d = document("SC", "DV");
    // A number that is set has to belong to a stored document. The save does not create one under
    // it, and none of its lines is left behind.
    d.number = "77";
    EXPECT_EQ(refusalOf([&] { save(d); }), "STOP!!! Error en seuencia del documento.");
    EXPECT_EQ(count("desembolsos_caja_dcontable"), 0);
}

TEST_P(Disbursements, AnAppliedDocumentSavesOnlyItsLinesUntilOneIsGenerated)
{
    const qint64 number = save(document("SC", "DV")).number;
    db().execute("UPDATE desembolsos_caja SET dec_estado = 'A'");
    // The movement of the first save is removed so that the count below can show that saving an
    // applied document does not write it again.
    db().execute("DELETE FROM cuadre_caja_detalle");
    DisbursementDocument d = document("SC", "DV");
    d.number = QString::number(number);
    // One change to the header and one to a line: the name must be ignored and the cost centre
    // stored.
    d.beneficiary = "OTRO NOMBRE";
    d.lines[0].cco_codigo = "ADM";

    save(d);
    EXPECT_EQ(db().scalar("SELECT dec_beneficiario FROM desembolsos_caja").toString(), "JUAN PEREZ");
    EXPECT_EQ(db().scalar("SELECT dec_estado FROM desembolsos_caja").toString(), "A");
    EXPECT_EQ(db().scalar("SELECT cco_codigo FROM desembolsos_caja_dcontable WHERE dcd_item = 1").toString(), "ADM");
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);

    db().execute("UPDATE desembolsos_caja_dcontable SET dec_entrada_generada = 'S' WHERE dcd_item = 2");
    d.lines[0].cco_codigo = "VTA";
    EXPECT_FALSE(refusalOf([&] { save(d); }).isEmpty());
    EXPECT_EQ(db().scalar("SELECT cco_codigo FROM desembolsos_caja_dcontable WHERE dcd_item = 1").toString(), "ADM");
}

TEST_P(Disbursements, AVoidedDocumentIsNeverSaved)
{
    const qint64 number = save(document("SC", "DV")).number;
    db().execute("UPDATE desembolsos_caja SET dec_estado = 'R'");
    DisbursementDocument d = document("SC", "DV");
    d.number = QString::number(number);
    // With no lines left, a save that went ahead would delete the stored ones. The two that remain
    // show that it stopped before touching them.
    d.lines.clear();
    EXPECT_EQ(refusalOf([&] { save(d); }), "Este desembolso esta Nulo.");
    EXPECT_EQ(items(number).size(), 2);
}

TEST_P(Disbursements, TheSaveRunsInATransactionOfItsOwn)
{
    // The save refuses to join a transaction that is already open, and it leaves that one open,
    // since ending it is up to whoever began it.
    Transaction outer(db());
    EXPECT_FALSE(refusalOf([&] {
                     Notices notices;
                     SaveDisbursement(ctx(), document("SC", "DV"), notices, kToday, kNow);
                 }).isEmpty());
    EXPECT_TRUE(db().inTransaction());
    outer.rollback();
}

// ---- loading

TEST_P(Disbursements, ALoadedDocumentKeepsItsSavedConceptText)
{
    DisbursementDocument d = document("SC", "DV");
    // Differs from the description of concept 1, GASTOS VARIOS, so the test can tell whether the
    // text is read from the document or from the concept.
    d.conceptText = "PAGO DE FLETE A SANTIAGO";
    d.rnc = "101123456";
    const qint64 number = save(d).number;

    const std::optional<SavedDisbursement> saved = LoadSavedDisbursement(ctx(), {"SC", "01", number});
    ASSERT_TRUE(saved);
    const DisbursementDocument loaded = DisbursementFromSaved(*saved);
    EXPECT_EQ(loaded.conceptText, "PAGO DE FLETE A SANTIAGO");
    EXPECT_EQ(loaded.amount, "500.00");
    EXPECT_EQ(loaded.rnc, "101123456");
    EXPECT_EQ(loaded.state, "P");
    ASSERT_EQ(loaded.lines.size(), 2);
    // The document was saved without account descriptions. The one found here belongs to account
    // 6101, so loading adds it from the chart of accounts.
    EXPECT_EQ(loaded.lines[0].cat_descripcion, "CARGOS POR TARJETAS (EJEMPLO)");
    EXPECT_EQ(loaded.lines[1].credit, "500.00");
    // The same type and number under 02 gives an empty result and not a refusal.
    EXPECT_FALSE(LoadSavedDisbursement(ctx(), {"SC", "02", number}));
}

// ---- the receipt

TEST(DisbursementLayoutChoice, FollowsTheDocumentTypesFormatAndClass)
{
    // The format C doubles the page height from 139.7 to 279.4, and P selects the narrow receipt
    // whatever the class. Otherwise OI gives the income receipt, RI and DV the payout voucher, and
    // for FT the debit or credit mark decides. An empty or unknown format falls back to the low
    // page.
    struct Case {
        const char* format;
        const char* tipo;
        const char* debitCredit;
        DisbursementLayout layout;
        double height;
    } cases[] = {
        {"C", "RI", "", DisbursementLayout::PayoutVoucher, 279.4},
        {"M", "OI", "", DisbursementLayout::IncomeReceipt, 139.7},
        {"C", "FT", "C", DisbursementLayout::IncomeReceipt, 279.4},
        {"", "FT", "D", DisbursementLayout::PayoutVoucher, 139.7},
        {"P", "OI", "", DisbursementLayout::NarrowReceipt, 139.7},
        {"X", "DV", "", DisbursementLayout::PayoutVoucher, 139.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + c.tipo + c.debitCredit);
        const DisbursementLayoutChoice choice = ChooseDisbursementLayout(c.format, c.tipo, c.debitCredit);
        EXPECT_EQ(choice.layout, c.layout);
        EXPECT_DOUBLE_EQ(choice.pageHeightMm, c.height);
    }
}

TEST_P(Disbursements, EachLayoutPrintsTheDocumentOnItsPaper)
{
    DisbursementDocument d = document("OI", "OI");
    d.amount = "1,250.50";
    // The proposal made by document() is for 500.00, so the lines have to be made again to agree
    // with the new amount.
    d.lines = ProposedDisbursementLines("OI", "1101", "6101", M("1250.50"));
    const qint64 number = save(d).number;
    const SavedDisbursement saved = LoadDisbursementReceipt(ctx(), {"OI", "01", number});
    DisbursementReceiptLayouts layouts;
    const QDateTime printed(kToday, kNow);

    const ReportDocument income = layouts.render(ChooseDisbursementLayout("M", "OI", ""), saved, "ADMIN", printed);
    EXPECT_DOUBLE_EQ(income.pageSizeMm.height(), 139.7);
    EXPECT_TRUE(income.texts().contains("He recibido de"));
    EXPECT_TRUE(income.texts().contains("ADMIN"));
    EXPECT_TRUE(income.texts().contains("1,250.50"));
    // The amount in words gives the cents as a fraction of 100, after the pesos.
    EXPECT_TRUE(income.texts().contains("UN MIL DOSCIENTOS CINCUENTA PESOS CON 50/100"))
        << income.texts().join('|').toStdString();

    // The same OI document is printed here as a voucher: the layout follows the choice passed in,
    // not the type of the saved document.
    const ReportDocument voucher = layouts.render(ChooseDisbursementLayout("C", "RI", ""), saved, "ADMIN", printed);
    EXPECT_DOUBLE_EQ(voucher.pageSizeMm.height(), 279.4);
    EXPECT_DOUBLE_EQ(voucher.pageSizeMm.width(), 215.9);
    const QStringList texts = voucher.texts();
    EXPECT_TRUE(texts.contains("HE RECIBIDO LA SUMA DE : "));
    EXPECT_TRUE(texts.contains("CAJA GENERAL (EJEMPLO)"));
    EXPECT_EQ(texts.count("1,250.50"), 5);  // the amount, both lines and both sums

    const ReportDocument narrow = layouts.render(ChooseDisbursementLayout("P", "OI", ""), saved, "ADMIN", printed);
    EXPECT_DOUBLE_EQ(narrow.pageSizeMm.width(), 101.6);
    EXPECT_DOUBLE_EQ(narrow.pageSizeMm.height(), 139.7);
    EXPECT_TRUE(narrow.texts().contains("Autorizado por"));
}

TEST_P(Disbursements, APendingDocumentIsAppliedByItsFirstPrintOnly)
{
    // Only a type with this mark lets a print move its document from P to A.
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = 'S' WHERE tdo_codigo = 'SC'");
    DisbursementDocument d = document("SC", "DV");
    d.amount = "1250.5";
    d.lines = ProposedDisbursementLines("DV", "1101", "6101", M("1250.50"));
    const qint64 number = save(d).number;
    // Removes the entry written by the save, so that the list below begins with the print.
    db().execute("DELETE FROM proceso_ejecutado");

    const QString impression = "impresion: Caja: 01 Concepto: GASTOS VARIOS Monto: 1,250.50";
    // The result is true only when this print applied the document. The change of state is logged
    // first and the print after it.
    EXPECT_TRUE(RecordDisbursementPrint(ctx(), LoadDisbursementReceipt(ctx(), {"SC", "01", number}), "GASTOS VARIOS",
                                        "1,250.50"));
    EXPECT_EQ(db().scalar("SELECT dec_estado FROM desembolsos_caja").toString(), "A");
    EXPECT_EQ(audit(), (QStringList{"actimprimir: 01", impression}));

    // The receipt is loaded again because the state has become A since. This time the result is
    // false and only the print is logged.
    EXPECT_FALSE(RecordDisbursementPrint(ctx(), LoadDisbursementReceipt(ctx(), {"SC", "01", number}), "GASTOS VARIOS",
                                         "1,250.50"));
    EXPECT_EQ(audit(), (QStringList{"actimprimir: 01", impression, impression}));
}

TEST_P(Disbursements, ATypeThatDoesNotAuthoriseLeavesThePrintedDocumentPending)
{
    const qint64 number = save(document("SC", "DV")).number;
    // Without the mark the print returns false, and the document stays at P.
    EXPECT_FALSE(RecordDisbursementPrint(ctx(), LoadDisbursementReceipt(ctx(), {"SC", "01", number}), "X", "500.00"));
    EXPECT_EQ(db().scalar("SELECT dec_estado FROM desembolsos_caja").toString(), "P");
    // Loading for a receipt refuses an unknown number, whereas LoadSavedDisbursement returns an
    // empty result.
    EXPECT_EQ(refusalOf([&] { LoadDisbursementReceipt(ctx(), {"SC", "01", number + 1}); }),
              "Documento no encontrado. Por favor verifíque.!");
}

// Covers the tests of the Disbursements fixture. Those declared with TEST use no database and do
// not depend on it.
QUORBIT_ON_ALL_ENGINES(Disbursements);

}  // namespace
