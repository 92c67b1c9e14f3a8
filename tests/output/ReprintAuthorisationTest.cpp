#include "output/ReprintAuthorisation.h"

#include "platform/Errors.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ReprintAuthorisation : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJERO";
        dm.AttachMainDatabase(db());
    }

    void authorise()
    {
        db().execute("UPDATE autorizacion_reimpresion SET indicador_autorizada = 'S' WHERE numero_transaccion = ?", {7});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    ReprintRequest request{"FC", "FACTURA", 7, "14/12/2026", "(3) CLIENTE", Money::fromWhole(590), "Papel dañado"};
};

// A request serves once it is authorised, and one reprint uses it up; the same user
// asks again on the same row.
TEST_P(ReprintAuthorisation, ARequestServesOneReprintOnceAuthorised)
{
    EXPECT_THROW(SendReprintRequest(dm, {"FC", "", 7, "", "", Money(), "  "}), Refusal);
    EXPECT_FALSE(GetSolicitudPendiente(dm, "FC", 7));
    SendReprintRequest(dm, request);
    EXPECT_FALSE(GetSolicitudPendiente(dm, "FC", 7)) << "not authorised yet";
    authorise();
    EXPECT_TRUE(GetSolicitudPendiente(dm, "FC", 7));
    s.CurrentUser = "OTRO";
    EXPECT_FALSE(GetSolicitudPendiente(dm, "FC", 7)) << "another user's request";
    s.CurrentUser = "CAJERO";

    UpdateAutorizacionReImpresion(dm, "FC", 7);
    EXPECT_FALSE(GetSolicitudPendiente(dm, "FC", 7));

    request.cause = "Otra copia";
    SendReprintRequest(dm, request);
    authorise();
    EXPECT_TRUE(GetSolicitudPendiente(dm, "FC", 7));
    const auto row = db().row("SELECT * FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {7});
    EXPECT_EQ(row->text("causa_reimpresion"), "Otra copia");
    EXPECT_EQ(row->date("fecha_transaccion"), QDate(2026, 12, 14));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {"solicitudreimpresion"}).toInt(), 2);
}

// Using up a request that is not there (never authorised, or used by another print in
// the meantime) is refused and writes nothing, so that the print it belongs to is not
// recorded as an authorised one.
TEST_P(ReprintAuthorisation, UsingUpARequestThatIsNotThereIsRefused)
{
    struct Case {
        const char* name;
        bool authorised;
        int usesBefore;
    };
    const Case cases[] = {
        {"not authorised", false, 0},
        {"used already", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM autorizacion_reimpresion");
        SendReprintRequest(dm, request);
        if (c.authorised)
            authorise();
        for (int i = 0; i < c.usesBefore; ++i)
            UpdateAutorizacionReImpresion(dm, "FC", 7);
        EXPECT_THROW(UpdateAutorizacionReImpresion(dm, "FC", 7), Refusal);
        EXPECT_FALSE(db().inTransaction());
    }
}

QUORBIT_ON_ALL_ENGINES(ReprintAuthorisation);

}  // namespace
