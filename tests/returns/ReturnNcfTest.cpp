#include "platform/Errors.h"
#include "platform/Notices.h"
#include "returns/ReturnNcf.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

const QString kNearEnd = "Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.";

// Receipt types E31, E32 and E34; the return type DV numbers its e-NCF from the company's
// NC class (next number 10, last 100); NN is a return type that issues none.
// Location 002 shares the RNC of the current location 001, 003 has another one.
class ReturnNcf : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        const QStringList cf{"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"};
        insert("comprobantes_fiscales", cf, {"01", "E31", "CREDITO FISCAL", "S", "A"});
        insert("comprobantes_fiscales", cf, {"01", "E32", "CONSUMO", "N", "A"});
        insert("comprobantes_fiscales", cf, {"01", "E34", "NOTA DE CREDITO", "N", "A"});
        const QStringList td{"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_ind_ncf", "ncf_codigo", "tdo_estado"};
        insert("tipos_documentos", td, {"01", "DV", "DV", "S", "E34", "A"});
        insert("tipos_documentos", td, {"01", "NN", "DV", "N", "E34", "A"});
        insert("clases_documentos",
               {"cia_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final", "cld_estado"},
               {"01", "NC", "E34", "0000000009", "100", "A"});
        const QStringList loc{"cia_codigo", "loc_codigo", "loc_descripcion", "loc_tipo_impresion", "loc_rnc"};
        insert("localidades", loc, {"01", "002", "SUCURSAL", "FISCAL", "101000001"});
        insert("localidades", loc, {"01", "003", "AJENA", "FISCAL", "999999999"});
    }

    void returnWith(const QString& location, int number, const QString& ncf)
    {
        insert("devoluciones_ventas", {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_ncf"},
               {"01", location, "DV", number, ncf});
    }

    ReturnNcfRequest request(const QString& documentType = "DV") const
    {
        return {"001", documentType, "E34", "E310000000005"};
    }

    QString sequence()
    {
        return value("SELECT ncf_secuencia FROM clases_documentos WHERE cld_codigo = 'NC'").toString().trimmed();
    }
};

// A number that a return or credit note already holds at a location of the same RNC
// is passed over and stays consumed; one held under another RNC is free here.
TEST_P(ReturnNcf, NumbersUsedAtLocationsOfTheSameRncAreSkipped)
{
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> held;  // location, e-NCF
        const char* expected;
    };
    const Case cases[] = {
        {"nothing held", {}, "E340000000010"},
        {"held at another location of the RNC", {{"002", "E340000000010"}}, "E340000000011"},
        {"held here", {{"001", "E340000000010"}}, "E340000000011"},
        {"two held in a row", {{"002", "E340000000010"}, {"001", "E340000000011"}}, "E340000000012"},
        {"held under another RNC", {{"003", "E340000000010"}}, "E340000000010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction scenario(db());
        int number = 0;
        for (const auto& [location, ncf] : c.held)
            returnWith(location, ++number, ncf);
        Notices notices;
        EXPECT_EQ(TakeNewReturnNcf(ctx(), notices, request()), QString(c.expected));
        EXPECT_EQ(sequence(), QString(c.expected).mid(3));
        EXPECT_TRUE(notices.isEmpty());
        scenario.rollback();
    }
}

// The invoice's receipt type is the reference: with an ADM location the fiscal
// credit of the referenced invoice decides the sequence, so the call must reach
// AssignNextNcf with it.
TEST_P(ReturnNcf, TheInvoicesReceiptTypeIsTheReference)
{
    db().execute("UPDATE localidades SET loc_tipo_impresion = 'ADM' WHERE loc_codigo = '001'");
    insert("clases_documentos_localidad",
           {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final",
            "cdl_estado"},
           {"01", "001", "NC", "E34", "0000000003", 100, "A"});
    Transaction save(db());
    Notices notices;
    EXPECT_EQ(TakeNewReturnNcf(ctx(), notices, request()), "E340000000010");
    ReturnNcfRequest consumer = request();
    consumer.invoiceNcf = "E320000000001";
    EXPECT_EQ(TakeNewReturnNcf(ctx(), notices, consumer), "E340000000004");
}

// A document type or location that gives no number stops the save with a message
// instead of looking for a free number for ever, and writes nothing.
TEST_P(ReturnNcf, NoNumberGivenStopsTheSave)
{
    struct Case {
        const char* name;
        const char* documentType;
        const char* locationIssues;
    };
    const Case cases[] = {
        {"a return type without receipts", "NN", "S"},
        {"a location without receipts", "DV", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        db().execute("UPDATE localidades SET loc_ind_ncf = ? WHERE loc_codigo = '001'", {c.locationIssues});
        EXPECT_THROW(save([&](Notices& notices) { return TakeNewReturnNcf(ctx(), notices, request(c.documentType)); }),
                     SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{NoReturnNcfText()});
        EXPECT_EQ(sequence(), "0000000009");
        EXPECT_EQ(value("SELECT ncf_estado FROM comprobantes_fiscales WHERE ncf_codigo = 'E34'").toString(), "A");
    }
}

// Near the end of the sequence the warning goes to the caller's notices, once even
// when numbers were skipped; nothing is shown inside the transaction.
TEST_P(ReturnNcf, TheSequenceWarningGoesIntoTheNoticesOnce)
{
    db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cld_codigo = 'NC'",
                 {"0000000095", "100"});
    returnWith("002", 1, "E340000000096");
    Transaction save(db());
    Notices notices;
    EXPECT_EQ(TakeNewReturnNcf(ctx(), notices, request()), "E340000000097");
    EXPECT_EQ(notices.texts(), QStringList{kNearEnd});
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A used-up sequence is refused as AssignNextNcf refuses it, also when the last
// number was skipped, and the rollback gives every number back.
TEST_P(ReturnNcf, AUsedUpSequenceIsRefused)
{
    db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cld_codigo = 'NC'",
                 {"0000000099", "100"});
    returnWith("002", 1, "E340000000100");
    EXPECT_THROW(save([&](Notices& notices) { return TakeNewReturnNcf(ctx(), notices, request()); }), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Secuencia de NCF AGOTADA."});
    EXPECT_EQ(sequence(), "0000000099");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnNcf);
