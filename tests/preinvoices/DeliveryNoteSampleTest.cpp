#include "preinvoices/DeliveryNoteGeneration.h"
#include "support/TestDatabase.h"

#include "session/Session.h"

using namespace quorbit;

namespace {

class DeliveryNoteSample : public quorbit::test::DatabaseTest {};

// A note can be made from a sample invoice: the sample has a vehicle, with its
// capacity and a sample customer as its owner, and a driver to choose.
TEST_P(DeliveryNoteSample, TheSampleHasAVehicleAndADriver)
{
    Session s;
    s.CurrentCompany = "01";
    const SessionContext ctx{db(), s, prompt};
    const QList<ListChoice> vehicles = TransportVehicles(ctx);
    ASSERT_EQ(vehicles.size(), 1);
    const Row vehicle = *db().row("SELECT * FROM medios_transporte WHERE mtr_codigo = ?", {vehicles.at(0).code});
    EXPECT_GT(vehicle.number("mtr_capacidad"), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?",
                          {"01", vehicle.text("clt_codigo")})
                  .toInt(),
              1);
    EXPECT_EQ(Drivers(ctx).size(), 1);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DeliveryNoteSample);
