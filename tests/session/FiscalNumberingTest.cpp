#include "platform/Errors.h"
#include "platform/Notices.h"
#include "session/FiscalNumbering.h"
#include "SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Receipt types E31 (fiscal credit), E32 and E34; document types FT, NC, DV (a
// return) and NN (no receipt). One sequence row in each of the four places.
class FiscalNumbering : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        const QStringList cf{"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"};
        insert("comprobantes_fiscales", cf, {"01", "E31", "CREDITO FISCAL", "S", "A"});
        insert("comprobantes_fiscales", cf, {"01", "E32", "CONSUMO", "N", "A"});
        insert("comprobantes_fiscales", cf, {"01", "E34", "NOTA DE CREDITO", "N", "A"});
        const QStringList td{"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_ind_ncf", "ncf_codigo", "ncf_secuencia",
                             "tdo_estado"};
        insert("tipos_documentos", td, {"01", "FT", "FT", "S", "E32", "0000000005", "A"});
        insert("tipos_documentos", td, {"01", "NC", "NC", "S", "E34", "0000000001", "A"});
        insert("tipos_documentos", td, {"01", "DV", "DV", "S", "E34", "0000000001", "A"});
        insert("tipos_documentos", td, {"01", "NN", "FT", "N", "E32", "0000000001", "A"});
        const QStringList cd{"cia_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final",
                             "cld_estado"};
        insert("clases_documentos", cd, {"01", "NC", "E34", "0000000009", "100", "A"});
        insert("clases_documentos", cd, {"01", "FT", "E32", "0000000020", "100", "A"});
        insert("clases_documentos", cd, {"01", "FT", "E31", "0000000030", "100", "A"});
        const QStringList cl{"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia",
                             "ncf_secuencia_final", "cdl_estado"};
        insert("clases_documentos_localidad", cl, {"01", "001", "NC", "E34", "0000000003", 100, "A"});
        insert("clases_documentos_localidad", cl, {"01", "001", "FT", "E32", "0000000050", 100, "A"});
        insert("secuencia_documentos_loc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "ncf_codigo", "ncf_secuencia", "sdl_estado"},
               {"01", "001", "FT", 0, "E32", "0000000070", "A"});
    }

    void settings(const QString& ciaLoc, const QString& sequenceKind, const QString& printType,
                  const QString& issues = "S")
    {
        db().execute("UPDATE companias SET cia_ncf_cialoc = ?, cia_ncf_tiposecuencia = ?", {ciaLoc, sequenceKind});
        db().execute("UPDATE localidades SET loc_tipo_impresion = ?, loc_ind_ncf = ?", {printType, issues});
    }

    // As a save assigns the number: in a transaction of its own, refusals and
    // warnings shown once it has ended.
    QString assign(const QString& documentType, const QString& receiptType, const QString& reference = "")
    {
        return save([&](Notices& notices) {
            return AssignNextNcf(ctx(), notices, "001", documentType, receiptType, "FAC", reference);
        });
    }
    // Inside the caller's open transaction.
    QString assignJoined(Notices& notices, const QString& documentType, const QString& receiptType,
                         const QString& reference = "")
    {
        return AssignNextNcf(ctx(), notices, "001", documentType, receiptType, "FAC", reference);
    }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        return value(sql, params).toString().trimmed();
    }
};

// An e-NCF is 13 characters, a number of an older series 11; a stored number is of
// its series' form only with those lengths and letters and digits alone.
TEST_P(FiscalNumbering, ReceiptNumberFormat)
{
    EXPECT_EQ(FiscalReceiptNumber("E34", 57), "E340000000057");
    EXPECT_EQ(FiscalReceiptNumber("B01", 1), "B0100000001");
    const struct {
        const char* number;
        bool form;
    } cases[] = {
        {"E340000000057", true}, {"B0100000001", true},   {"B010000000001", false}, {"E3400000057", false},
        {"B01000|0001", false},  {"B010000000\r", false}, {"B0100000\n01", false}, {"", false},
        {"B01 0000001", false},  {"b0100000001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        QString number = QString::fromLatin1(c.number);
        number.replace("\\r", "\r").replace("\\n", "\n");
        EXPECT_EQ(HasFiscalNumberForm(number), c.form);
    }
}

// A return or a note on account takes its number from its document type's settings:
// an older series' number has 8 digits behind its type, as any other number of it.
TEST_P(FiscalNumbering, AnOlderSeriesNumberIsElevenCharactersFromEverySequence)
{
    insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"},
           {"01", "B04", "NOTA DE CREDITO", "N", "A"});
    db().execute("UPDATE clases_documentos SET ncf_codigo = 'B04' WHERE cld_codigo = 'NC'");
    settings("C", "C", "FISCAL");
    EXPECT_EQ(assign("NC", "B04"), "B0400000010");
    EXPECT_EQ(assign("NC", "B04"), "B0400000011");
    EXPECT_EQ(text("SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'"), "00000011");
}

TEST_P(FiscalNumbering, SettingsChooseTheSequence)
{
    struct Case {
        const char* name;
        const char* ciaLoc;
        const char* kind;
        const char* printType;
        const char* documentType;
        const char* receiptType;
        const char* reference;
        const char* expected;
        const char* storedSql;  // the sequence and state of the row that gave the number
    };
    const Case cases[] = {
        {"company, class", "C", "C", "FISCAL", "NC", "E34", "", "E340000000010",
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"},
        {"a return numbers from the NC class", "C", "C", "FISCAL", "DV", "E34", "", "E340000000010",
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"},
        {"ADM without fiscal credit: the location's row", "C", "C", " adm ", "NC", "E34", "", "E340000000004",
         "SELECT ncf_secuencia || cdl_estado FROM clases_documentos_localidad WHERE cld_codigo = 'NC'"},
        {"ADM with a fiscal-credit type: the company's row", "C", "C", "ADM", "FT", "E31", "", "E310000000031",
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE ncf_codigo = 'E31'"},
        {"ADM, the reference's fiscal credit decides", "C", "C", "ADM", "NC", "E34", "E31", "E340000000010",
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"},
        {"location, class", "L", "C", "FISCAL", "FT", "E32", "", "E320000000051",
         "SELECT ncf_secuencia || cdl_estado FROM clases_documentos_localidad WHERE cld_codigo = 'FT'"},
        {"company, document type", "C", "D", "FISCAL", "FT", "E32", "", "E320000000006",
         "SELECT ncf_secuencia || tdo_estado FROM tipos_documentos WHERE tdo_codigo = 'FT'"},
        {"location, document type", "L", "D", "FISCAL", "FT", "E32", "", "E320000000071",
         "SELECT ncf_secuencia || sdl_estado FROM secuencia_documentos_loc WHERE tdo_codigo = 'FT'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        settings(c.ciaLoc, c.kind, c.printType);
        Notices notices;
        EXPECT_EQ(assignJoined(notices, c.documentType, c.receiptType, c.reference), QString(c.expected));
        EXPECT_EQ(text(c.storedSql), QString(c.expected).mid(3) + "I");
        EXPECT_EQ(text("SELECT ncf_estado FROM comprobantes_fiscales WHERE ncf_codigo = ?", {c.receiptType}), "I");
        EXPECT_TRUE(notices.isEmpty());
        scenario.rollback();
    }
}

// A save reads the settings before its transaction begins; inside it, taking the
// number touches only the sequence row (and, the first time, marks the receipt type
// in use), so other workstations wait on the row as briefly as possible. Settings
// kept from an earlier number that no longer hold cost two statements more: the
// take that finds them changed and the read of the new ones.
TEST_P(FiscalNumbering, InsideTheSaveOnlyTheSequenceIsTouched)
{
    struct Case {
        const char* name;
        const char* ciaLoc;
        const char* kind;
        const char* documentType;
        const char* receiptType;
        const char* first;
        const char* second;
        unsigned firstStatements;  // taking the first number
    };
    const Case cases[] = {
        {"company, class", "C", "C", "NC", "E34", "E340000000010", "E340000000011", 2},
        {"location, class", "L", "C", "FT", "E32", "E320000000051", "E320000000052", 2},
        // FT and E32 were kept with the settings of the case before
        {"company, document type", "C", "D", "FT", "E32", "E320000000006", "E320000000007", 4},
        {"location, document type", "L", "D", "FT", "E32", "E320000000071", "E320000000072", 4},
        {"a document type that issues none", "C", "C", "NN", "E32", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        settings(c.ciaLoc, c.kind, "FISCAL");
        db().execute("UPDATE comprobantes_fiscales SET ncf_estado = 'A'");
        scenario.commit();
        const bool issues = *c.first != 0;
        const char* expected[] = {c.first, c.second};
        for (int take = 0; take < 2; ++take) {
            const NcfSequenceSource source =
                ReadNcfSequenceSource(ctx(), "001", c.documentType, c.receiptType, "FAC", "");
            EXPECT_EQ(source.issues, issues);
            Transaction save(db());
            Notices notices;
            const quint64 before = db().statementsRun();
            EXPECT_EQ(TakeNcf(ctx(), source, notices), QString(expected[take]));
            EXPECT_EQ(db().statementsRun() - before, take == 0 ? c.firstStatements : issues ? 1u : 0u);
            save.commit();
        }
        EXPECT_EQ(text("SELECT ncf_estado FROM comprobantes_fiscales WHERE ncf_codigo = ?", {c.receiptType}),
                  issues ? "I" : "A");
    }
}

// Once its receipt type is in use, the settings that chose a sequence are kept and
// given again without a statement; the number is taken only while the stored
// settings still give what was kept. A change made meanwhile (here as from another
// workstation) counts from the next number on.
TEST_P(FiscalNumbering, KeptSettingsCountOnlyWhileTheyHold)
{
    struct Case {
        const char* name;
        const char* change;
        const char* expected;  // empty: no number; "!" followed by a refusal
        const char* storedSql;  // the sequence that gave the number, when one was given
        const char* stored;
    };
    const Case cases[] = {
        {"nothing changed", "", "E340000000011", "SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'",
         "0000000011"},
        {"the company numbers per location", "UPDATE companias SET cia_ncf_cialoc = 'L'", "E340000000004",
         "SELECT ncf_secuencia FROM clases_documentos_localidad WHERE cld_codigo = 'NC'", "0000000004"},
        {"an administrative location without tax credit numbers per location",
         "UPDATE localidades SET loc_tipo_impresion = 'ADM'", "E340000000004",
         "SELECT ncf_secuencia FROM clases_documentos_localidad WHERE cld_codigo = 'NC'", "0000000004"},
        {"the document type issues none", "UPDATE tipos_documentos SET tdo_ind_ncf = 'N' WHERE tdo_codigo = 'NC'", "",
         "SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'", "0000000010"},
        {"the receipt type is no longer marked in use", "UPDATE comprobantes_fiscales SET ncf_estado = 'A'",
         "E340000000011", "SELECT ncf_estado FROM comprobantes_fiscales WHERE ncf_codigo = 'E34'", "I"},
        {"the sequence row is gone", "DELETE FROM clases_documentos WHERE cld_codigo = 'NC'",
         "!Comprobante no encontrado en la clase del documento seleccionado.", "", ""},
        {"the receipt type is gone", "DELETE FROM comprobantes_fiscales WHERE ncf_codigo = 'E34'",
         "!Comprobante Fiscal no encontrado.", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        settings("C", "C", "FISCAL");
        db().execute("UPDATE comprobantes_fiscales SET ncf_estado = 'I'");
        // A first number keeps the settings (or finds those kept by the case before
        // changed, and keeps them anew).
        Notices notices;
        ASSERT_EQ(TakeNcf(ctx(), ReadNcfSequenceSource(ctx(), "001", "NC", "E34", "FAC", ""), notices),
                  "E340000000010");
        quint64 before = db().statementsRun();
        const NcfSequenceSource source = ReadNcfSequenceSource(ctx(), "001", "NC", "E34", "FAC", "");
        EXPECT_EQ(db().statementsRun(), before);
        EXPECT_TRUE(source.kept);
        db().execute("UPDATE clases_documentos SET ncf_secuencia = '0000000010' WHERE cld_codigo = 'NC'");
        if (*c.change)
            db().execute(c.change);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith('!')) {
            try {
                TakeNcf(ctx(), source, notices);
                ADD_FAILURE() << "no refusal";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), expected.mid(1));
            }
        } else {
            before = db().statementsRun();
            EXPECT_EQ(TakeNcf(ctx(), source, notices), expected);
            if (!*c.change) {
                EXPECT_EQ(db().statementsRun() - before, 1u) << "kept settings that hold read nothing";
            }
            EXPECT_EQ(text(c.storedSql), QString(c.stored));
        }
        scenario.rollback();
    }
}

// Kept settings chosen with a reference type hold only while the reference type's
// row still gives what was kept (at an administrative location its fiscal credit
// chooses the sequence); without one, no receipt type but the document's own decides,
// not even one whose code is blank, and the number is taken in one statement.
TEST_P(FiscalNumbering, KeptSettingsWithAndWithoutAReferenceType)
{
    struct Case {
        const char* name;
        const char* reference;
        const char* change;
        const char* first;
        const char* second;
        bool readAgain;  // the second number finds the kept settings changed
    };
    const Case cases[] = {
        {"a reference type with fiscal credit, unchanged", "E31", "", "E340000000010", "E340000000011", false},
        {"the reference type loses its fiscal credit", "E31",
         "UPDATE comprobantes_fiscales SET ncf_ind_credito_fiscal = 'N' WHERE ncf_codigo = 'E31'", "E340000000010",
         "E340000000004", true},
        {"no reference type: another receipt type changes", "",
         "UPDATE comprobantes_fiscales SET ncf_ind_credito_fiscal = 'N' WHERE ncf_codigo = 'E31'", "E340000000004",
         "E340000000005", false},
        {"no reference type: a receipt type of blank code changes", "",
         "UPDATE comprobantes_fiscales SET ncf_ind_credito_fiscal = 'S' WHERE ncf_codigo = ''", "E340000000004",
         "E340000000005", false},
    };
    insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal",
                                     "ncf_estado"},
           {"01", "", "SIN CODIGO", "N", "I"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        settings("C", "C", "ADM");
        db().execute("UPDATE comprobantes_fiscales SET ncf_estado = 'I'");
        Notices notices;
        ASSERT_EQ(TakeNcf(ctx(), ReadNcfSequenceSource(ctx(), "001", "NC", "E34", "FAC", c.reference), notices),
                  QString(c.first));
        const NcfSequenceSource source = ReadNcfSequenceSource(ctx(), "001", "NC", "E34", "FAC", c.reference);
        EXPECT_TRUE(source.kept);
        if (*c.change)
            db().execute(c.change);
        const quint64 before = db().statementsRun();
        EXPECT_EQ(TakeNcf(ctx(), source, notices), QString(c.second));
        EXPECT_EQ(db().statementsRun() - before > 1, c.readAgain);
        EXPECT_TRUE(notices.isEmpty());
        scenario.rollback();
    }
}

TEST_P(FiscalNumbering, LocationsAndTypesWithoutReceipts)
{
    settings("C", "C", "FISCAL", "N");
    EXPECT_EQ(assign("NC", "E34"), "");
    settings("C", "C", "FISCAL", "n");  // only an upper-case N counts
    EXPECT_EQ(assign("NC", "E34"), "E340000000010");
    EXPECT_EQ(assign("NN", "E32"), "");
    EXPECT_EQ(text("SELECT ncf_secuencia FROM clases_documentos WHERE ncf_codigo = 'E32'"), "0000000020");
}

TEST_P(FiscalNumbering, Refusals)
{
    struct Case {
        const char* name;
        const char* ciaLoc;
        const char* kind;
        const char* documentType;
        const char* receiptType;
        const char* reference;
        const char* message;
    };
    const Case cases[] = {
        {"unknown receipt type", "C", "C", "NC", "E99", "", "Comprobante Fiscal no encontrado."},
        {"unknown reference type", "C", "C", "NC", "E34", "E99", "Comprobante Fiscal no encontrado."},
        {"unknown document type", "C", "C", "XX", "E34", "", "Error buscando Compañía/Localidad."},
        {"quoted code", "C", "C", "' or 1=1 --", "E34", "", "Error buscando Compañía/Localidad."},
        {"no company class row", "C", "C", "NC", "E31", "",
         "Comprobante no encontrado en la clase del documento seleccionado."},
        {"no location class row", "L", "C", "NC", "E31", "",
         "Comprobante no encontrado en la clase del documento seleccionado."},
        {"no document type row", "C", "D", "NC", "E31", "", "Comprobante no encontrado para el documento seleccionado."},
        {"no location document type row", "L", "D", "NC", "E31", "",
         "Comprobante no encontrado en la localidad para el documento seleccionado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        settings(c.ciaLoc, c.kind, "FISCAL");
        EXPECT_THROW(assign(c.documentType, c.receiptType, c.reference), SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(text("SELECT ncf_estado FROM comprobantes_fiscales WHERE ncf_codigo = 'E31'"), "A");
    }
}

// A location that is missing is refused as a missing document type is, before any
// sequence is chosen.
TEST_P(FiscalNumbering, AnUnknownLocationIsRefused)
{
    settings("C", "C", "FISCAL");
    try {
        ReadNcfSequenceSource(ctx(), "999", "NC", "E34", "FAC", "");
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Error buscando Compañía/Localidad.");
    }
}

TEST_P(FiscalNumbering, EndOfTheSequence)
{
    const QString exhausted = "STOP!!! Secuencia de NCF AGOTADA.";
    const QString nearEnd = "Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.";
    struct Case {
        const char* sequence;
        QVariant last;
        QVariant expiry;
        const char* expected;  // empty: refused
        QString message;
    };
    const QDate today = db().serverDate();
    const Case cases[] = {
        {"0000000088", "100", QVariant(), "E340000000089", ""},
        {"0000000089", "100", QVariant(), "E340000000090", nearEnd},
        {"0000000090", "100", QVariant(), "E340000000091", nearEnd},
        {"0000000099", "100", QVariant(), "E340000000100", nearEnd},
        {"0000000100", "100", QVariant(), "", exhausted},
        {"0000000150", "100", QVariant(), "", exhausted},
        {"0000000001", QVariant(), QVariant(), "", exhausted},  // no end recorded: nothing may be issued
        {"0000000001", "100", QDateTime(today, QTime(0, 0)), "E340000000002", ""},
        {"0000000001", "100", QDateTime(today.addDays(-1), QTime(0, 0)), "", exhausted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sequence) + " of " + c.last.toString().toStdString() + " expiring " +
                     c.expiry.toString().toStdString());
        prompt.clear();
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ?, ncf_fecha_vence = ?, "
                     "cld_estado = 'A' WHERE cld_codigo = 'NC'",
                     {c.sequence, c.last, c.expiry});
        if (*c.expected) {
            // A warning comes after the commit, and the number stays taken.
            EXPECT_EQ(assign("NC", "E34"), QString(c.expected));
            EXPECT_EQ(text("SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"),
                      QString(c.expected).mid(3) + "I");
        } else {
            // A refusal comes after the rollback, which gives the number back.
            EXPECT_THROW(assign("NC", "E34"), SilentAbort);
            EXPECT_EQ(text("SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"),
                      QString(c.sequence) + "A");
        }
        EXPECT_EQ(prompt.shown, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

// Inside the caller's open transaction nothing is shown: the warning is collected
// and the refusal thrown, for the caller to show once the transaction has ended.
TEST_P(FiscalNumbering, InsideASaveTheWarningIsCollectedAndTheRefusalThrown)
{
    db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cld_codigo = 'NC'",
                 {"0000000095", "100"});
    {
        Transaction save(db());
        Notices notices;
        EXPECT_EQ(assignJoined(notices, "NC", "E34"), "E340000000096");
        EXPECT_EQ(notices.texts(), QStringList{"Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para "
                                               "resolver esta situación."});
        db().execute("UPDATE clases_documentos SET ncf_secuencia_final = ? WHERE cld_codigo = 'NC'", {"96"});
        try {
            assignJoined(notices, "NC", "E34");
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "STOP!!! Secuencia de NCF AGOTADA.");
            EXPECT_EQ(r.kind(), RefusalKind::ExhaustedSequence);
        }
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(text("SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'"), "0000000095");
}

// A sequence is read as a whole number, blanks aside; any other text stops the
// assignment with its own error and leaves the row as it is.
TEST_P(FiscalNumbering, SequenceTextThatIsNoNumber)
{
    const std::pair<QVariant, const char*> cases[] = {
        {" 0000000041 ", "E340000000042"}, {"7", "E340000000008"}, {"abc", ""}, {"", ""}, {"4 2", ""}, {QVariant(), ""}};
    for (const auto& [sequence, expected] : cases) {
        SCOPED_TRACE(sequence.toString().toStdString());
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, cld_estado = 'A' WHERE cld_codigo = 'NC'",
                     {sequence});
        if (*expected) {
            EXPECT_EQ(assign("NC", "E34"), QString(expected));
            continue;
        }
        try {
            assign("NC", "E34");
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString("'%1' no es un número entero válido.").arg(sequence.toString()));
        }
        EXPECT_EQ(text("SELECT COALESCE(ncf_secuencia, 'null') FROM clases_documentos WHERE cld_codigo = 'NC'"),
                  sequence.isValid() ? sequence.toString().trimmed() : "null");
        EXPECT_EQ(text("SELECT cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'"), "A");
    }
}

TEST_P(FiscalNumbering, NcfUsedAtLocationsSharingTheRnc)
{
    const QStringList loc{"cia_codigo", "loc_codigo", "loc_descripcion", "loc_tipo_impresion", "loc_rnc"};
    insert("localidades", loc, {"01", "002", "OTRA", "nofiscal ", "101000001"});
    insert("localidades", loc, {"01", "003", "OFICINA", "ADM", "101000001"});
    insert("localidades", loc, {"01", "004", "AJENA", "FISCAL", "999999999"});
    const QStringList fac{"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_ncf"};
    insert("facturas", fac, {"01", "001", "FT", 1, "E320000000001"});
    insert("facturas", fac, {"01", "002", "FT", 1, "E320000000002"});
    insert("facturas", fac, {"01", "003", "FT", 1, "E320000000003"});
    insert("facturas", fac, {"01", "004", "FT", 1, "E320000000004"});
    const std::pair<const char*, bool> cases[] = {
        {"E320000000001", true},  {"E320000000002", true}, {"E320000000003", false},
        {"E320000000004", false}, {"E320000000005", false}, {"E32' OR '1'='1", false},
    };
    for (const auto& [ncf, used] : cases)
        EXPECT_EQ(NcfUsedInRncLocations(ctx(), "01", ncf, "facturas", "fac_ncf"), used) << ncf;
    // A save gives the location's RNC as it read it before its transaction.
    const std::tuple<const char*, const char*, bool> given[] = {
        {"999999999", "E320000000004", true},
        {"999999999", "E320000000001", false},
        {"101000001", "E320000000002", true},
        {"", "E320000000001", false},
    };
    for (const auto& [rnc, ncf, used] : given)
        EXPECT_EQ(NcfUsedInRncLocations(ctx(), "01", ncf, "facturas", "fac_ncf", QString(rnc)), used)
            << rnc << " " << ncf;
    EXPECT_THROW(NcfUsedInRncLocations(ctx(), "01", "x", "facturas; DROP TABLE facturas", "fac_ncf"), UserError);
    EXPECT_THROW(NcfUsedInRncLocations(ctx(), "01", "x", "usuarios", "usr_password"), UserError);
}

// Every document takes its number through one routine: the class or document-type
// sequence it names, at the width it names, passing over (and consuming) numbers
// already used at the locations sharing the RNC.
TEST_P(FiscalNumbering, TakeFiscalNumber)
{
    const QString exhausted = "STOP!!! Secuencia de NCF AGOTADA.";
    const auto classFT = [](const char* type, bool perLocation) {
        FiscalNumberRequest r;
        r.documentClass = "FT";
        r.receiptType = type;
        r.perLocation = perLocation;
        r.location = "001";
        return r;
    };
    const auto skipping = [](FiscalNumberRequest r, const char* table, const char* column,
                             std::optional<QString> rnc = std::nullopt) {
        r.usedTable = table;
        r.usedColumn = column;
        r.locationRnc = rnc;
        return r;
    };
    FiscalNumberRequest minorExpense = classFT("B13", true);
    minorExpense.documentClass = "GM";
    minorExpense.width = 8;
    FiscalNumberRequest invoiceSave = classFT("E32", true);
    invoiceSave.markSequenceInUse = false;
    invoiceSave.missingSequenceIsExhausted = true;
    FiscalNumberRequest returns;
    returns.documentTypeSequence = FiscalNumberRequest::DocumentTypeSequence{"001", "DV", "E34", "FAC", ""};

    const QString locationRow = "SELECT ncf_secuencia || cdl_estado FROM clases_documentos_localidad WHERE "
                                "cld_codigo = 'FT' AND ncf_codigo = 'E32'";
    struct Case {
        const char* name;
        FiscalNumberRequest request;
        const char* sequence;        // the location's FT/E32 sequence, when set
        QStringList used;            // numbers standing in the request's table at location 001
        const char* expected;        // empty: refused with `refusal`, or no number
        bool nearEnd;
        QString storedSql;           // what the taken row holds afterwards
        QString stored;
        QString refusal;
    };
    const Case cases[] = {
        {"the location's class sequence", classFT("E32", true), nullptr, {}, "E320000000051", false, locationRow,
         "0000000051I", {}},
        {"the company's class sequence", classFT("E31", false), nullptr, {}, "E310000000031", false,
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE ncf_codigo = 'E31'", "0000000031I", {}},
        {"eight digits behind an older type", minorExpense, nullptr, {}, "B1300000006", false,
         "SELECT ncf_secuencia || cdl_estado FROM clases_documentos_localidad WHERE cld_codigo = 'GM'", "00000006I", {}},
        {"a used number is consumed and the next taken", skipping(classFT("E32", true), "facturas", "fac_ncf"),
         nullptr, {"E320000000051", "E320000000052"}, "E320000000053", false, locationRow, "0000000053I", {}},
        {"used numbers are not looked for without a table", classFT("E32", true), nullptr, {"E320000000051"},
         "E320000000051", false, locationRow, "0000000051I", {}},
        {"a used number under another RNC counts for nothing",
         skipping(classFT("E32", true), "facturas", "fac_ncf", QString("999999999")), nullptr, {"E320000000051"},
         "E320000000051", false, locationRow, "0000000051I", {}},
        {"a used minor-expense number", skipping(minorExpense, "desembolsos_caja", "dec_ncf"), nullptr,
         {"B1300000006"}, "B1300000007", false,
         "SELECT ncf_secuencia FROM clases_documentos_localidad WHERE cld_codigo = 'GM'", "00000007", {}},
        {"near the end: warned once, also for the number passed over",
         skipping(classFT("E32", true), "facturas", "fac_ncf"), "0000000089", {"E320000000090"}, "E320000000091",
         true, locationRow, "0000000091I", {}},
        {"used up", classFT("E32", true), "0000000100", {}, "", false, {}, {}, exhausted},
        {"passed over into the end", skipping(classFT("E32", true), "facturas", "fac_ncf"), "0000000099",
         {"E320000000100"}, "", false, {}, {}, exhausted},
        {"a missing sequence: the place's text", classFT("E99", true), nullptr, {}, "", false, {}, {},
         "Comprobante no encontrado en la clase del documento seleccionado."},
        {"the invoice save: a missing sequence is used up", [&] {
             FiscalNumberRequest r = invoiceSave;
             r.receiptType = "E99";
             return r;
         }(), nullptr, {}, "", false, {}, {}, exhausted},
        {"the invoice save leaves the row's state", invoiceSave, nullptr, {}, "E320000000051", false, locationRow,
         "0000000051A", {}},
        {"the document type's sequence", skipping(returns, "devoluciones_ventas", "dev_ncf"), nullptr,
         {"E340000000010"}, "E340000000011", false,
         "SELECT ncf_secuencia || cld_estado FROM clases_documentos WHERE cld_codigo = 'NC'", "0000000011I", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        if (c.sequence)
            db().execute("UPDATE clases_documentos_localidad SET ncf_secuencia = ? WHERE cld_codigo = 'FT'",
                         {c.sequence});
        insert("clases_documentos_localidad",
               {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final",
                "cdl_estado"},
               {"01", "001", "GM", "B13", "00000005", 100, "A"});
        for (int i = 0; i < c.used.size(); ++i) {
            const QString& table = c.request.usedTable;
            if (table == "facturas")
                insert(table, {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_ncf"},
                       {"01", "001", "FT", i + 1, c.used.at(i)});
            else if (table == "desembolsos_caja")
                insert(table, {"cia_codigo", "loc_codigo", "tdo_codigo", "caj_codigo", "dec_codigo", "dec_ncf"},
                       {"01", "001", "GM", "01", i + 1, c.used.at(i)});
            else if (table == "devoluciones_ventas")
                insert(table, {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_ncf"},
                       {"01", "001", "DV", i + 1, c.used.at(i)});
            else  // a number used where this request does not look
                insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_ncf"},
                       {"01", "001", "FT", i + 1, c.used.at(i)});
        }
        Notices notices;
        try {
            const TakenFiscalNumber taken = TakeFiscalNumber(ctx(), c.request, &notices);
            EXPECT_TRUE(c.refusal.isEmpty()) << "not refused";
            EXPECT_EQ(taken.ncf, QString(c.expected));
            EXPECT_EQ(taken.nearEnd, c.nearEnd);
            EXPECT_EQ(notices.texts(), c.nearEnd ? QStringList{NearEndOfSequenceText()} : QStringList{});
            EXPECT_EQ(text(c.storedSql), c.stored);
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.refusal);
            EXPECT_EQ(r.kind() == RefusalKind::ExhaustedSequence, c.refusal == exhausted);
        }
        EXPECT_TRUE(prompt.shown.isEmpty());
        scenario.rollback();
    }

    // A document-type sequence that issues no number gives none, and takes nothing.
    settings("C", "C", "FISCAL", "N");
    const TakenFiscalNumber none = TakeFiscalNumber(ctx(), returns);
    EXPECT_TRUE(none.ncf.isEmpty());
    EXPECT_EQ(text("SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'"), "0000000009");
}

TEST_P(FiscalNumbering, FindFiscalReceiptTypeAndDocumentClass)
{
    LookupResult found = FindFiscalReceiptType(ctx(), "E31", true);
    EXPECT_EQ(found.text, "CREDITO FISCAL");
    EXPECT_EQ(found.value("ncf_ind_credito_fiscal").toString(), "S");
    EXPECT_EQ(found.value("cia_ncf_cialoc").toString(), "C");
    EXPECT_EQ(FindFiscalReceiptType(ctx(), "E31", false).text, "E31");
    EXPECT_FALSE(FindFiscalReceiptType(ctx(), "  ", true).found());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_THROW(FindFiscalReceiptType(ctx(), "E3'1", true), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"Comprobante Fiscal no encontrado."});

    db().execute("UPDATE clases_documentos SET ncf_fecha_vence = ? WHERE cld_codigo = 'FT' AND ncf_codigo = 'E32'",
                 {QDate(2027, 12, 31)});
    const auto documentClass = OpenDocumentClass(ctx(), "FT", "E32");
    ASSERT_TRUE(documentClass.has_value());
    EXPECT_EQ(documentClass->value("ncf_fecha_vence").toDate(), QDate(2027, 12, 31));
    EXPECT_FALSE(OpenDocumentClass(ctx(), "FT", "E34").has_value());
}

TEST_P(FiscalNumbering, FiscalPrintEquivalence)
{
    const QStringList eq{"cia_codigo", "ncf_codigo", "cantidad_copia", "ncf_codigo_referencia", "chr1", "chr2"};
    insert("equivalencia_impresion_fiscal", eq, {"01", "E31", 1, "", 5, 6});
    insert("equivalencia_impresion_fiscal", eq, {"01", "E34", 1, "E31", 7, 8});
    insert("equivalencia_impresion_fiscal", eq, {"01", "E34", 1, "E32", 9, 10});
    struct Case {
        const char* type;
        int copies;
        const char* reference;
        bool found;
        int chr1, chr2;
    };
    const Case cases[] = {
        {"E31", 1, "", true, 5, 6},       {"E31", 2, "", false, -1, -1},    {"E34", 1, "E32", true, 9, 10},
        {"E34", 1, " ", true, 7, 8},      {"E34", 1, "E33", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.copies) + " " + c.reference);
        const auto chars = LoadFiscalPrintEquivalence(ctx(), c.type, c.copies, c.reference);
        EXPECT_EQ(chars.has_value(), c.found);
        const FiscalCopyChars got = chars.value_or(FiscalCopyChars{});
        EXPECT_EQ(got.chr1, c.chr1);
        EXPECT_EQ(got.chr2, c.chr2);
    }
}

QUORBIT_ON_ALL_ENGINES(FiscalNumbering);

}  // namespace
