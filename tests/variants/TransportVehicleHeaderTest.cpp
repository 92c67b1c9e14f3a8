#include "variants/TransportVehicleHeader.h"

#include "platform/Errors.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample's vehicle 01 (a white DAIHATSU DELTA of 5 m3 owned by customer 4); 02 a
// vehicle of 12.5 m3 without owner.
class TransportVehicleHeaderRules : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        db().execute("INSERT INTO medios_transporte (cia_codigo, mtr_codigo, mtr_descripcion, clt_codigo, "
                     "mtr_capacidad, mtr_modelo, mtr_color) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "02", "VOLTEO", "", 12.5, "MACK", "ROJO"});
    }
    SessionContext ctx() { return SessionContext{db(), s, prompt}; }

    Session s;
};

// What leaving the vehicle box shows and hands on: a vehicle found gives its line and
// capacity and its owner (none for a vehicle without one); a code not found or blank
// gives nothing, without a message, and clears what an earlier vehicle left.
TEST_P(TransportVehicleHeaderRules, LeavingTheVehicleBox)
{
    struct Case {
        const char* name;
        const char* code;
        const char* description;
        std::optional<double> capacity;
        const char* owner;
    };
    const Case cases[] = {
        {"owned vehicle", "01", "CAMION DE REPARTO (EJEMPLO) BLANCO DAIHATSU DELTA 5M3", 5.0, "4"},
        {"code typed with blanks", " 01 ", "CAMION DE REPARTO (EJEMPLO) BLANCO DAIHATSU DELTA 5M3", 5.0, "4"},
        {"vehicle without owner", "02", "VOLTEO ROJO MACK 12.5M3", 12.5, ""},
        {"not found", "99", "", std::nullopt, ""},
        {"blank", "  ", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransportVehicleHeader header;
        header.description = "LEFT BY AN EARLIER VEHICLE";
        header.capacity = 9;
        header.code = QString::fromLatin1(c.code);
        EXPECT_EQ(TransportVehicleExit(ctx(), header), QString::fromLatin1(c.owner));
        EXPECT_EQ(header.description, QString::fromLatin1(c.description));
        EXPECT_EQ(header.capacity, c.capacity);
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// A code holding a quote is only a code.
TEST_P(TransportVehicleHeaderRules, AVehicleCodeIsBoundAsAValue)
{
    TransportVehicleHeader header;
    header.code = "01' OR '1'='1";
    EXPECT_EQ(TransportVehicleExit(ctx(), header), QString());
    EXPECT_EQ(header.description, QString());
}

// The default customer of the billing parameters on a credit document is refused
// before the standard exit only at a location whose loc_indicador is 'S'; the standard
// exit runs without knowing it as the default (so the pending-invoice rule applies to
// it too), and the document keeps it afterwards, refused or not.
TEST_P(TransportVehicleHeaderRules, TheDefaultCustomerOnACreditDocument)
{
    struct Case {
        const char* name;
        bool locationIndicator;
        bool credit;
        const char* customer;
        bool refused;
    };
    const Case cases[] = {
        {"indicator, credit, default customer", true, true, "1", true},
        {"indicator, credit, default customer typed with blanks", true, true, " 1 ", true},
        {"no indicator, credit, default customer", false, true, "1", false},
        {"indicator, cash, default customer", true, false, "1", false},
        {"indicator, credit, another customer", true, true, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.LocationIndicator = c.locationIndicator;
        SaleDocument doc;
        doc.tdo_codigo = c.credit ? "FT" : "FC";
        doc.creditDocument = c.credit;
        doc.defaultCashCustomer = "1";
        doc.clt_codigo = QString::fromLatin1(c.customer);
        bool standardRan = false;
        QString defaultSeenByStandard = "unset";
        try {
            TransportVehicleCustomerStep(ctx(), doc, [&] {
                standardRan = true;
                defaultSeenByStandard = doc.defaultCashCustomer;
            });
            EXPECT_FALSE(c.refused);
        } catch (const Refusal& refusal) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(refusal.text(), "STOP!!! No puede usar este cliente en una factura a crédito!!!");
            EXPECT_EQ(refusal.focus(), "editclt_codigo");
        }
        EXPECT_EQ(standardRan, !c.refused);
        if (standardRan) {
            EXPECT_EQ(defaultSeenByStandard, QString());
        }
        EXPECT_EQ(doc.defaultCashCustomer, "1");
    }
}

// The vehicle a saved invoice names, at the current company and location only.
TEST_P(TransportVehicleHeaderRules, TheVehicleOfASavedInvoice)
{
    db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, clt_codigo, fac_estado, "
                 "mtr_codigo) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "FC", 70, "2", "P", "01 "});
    EXPECT_EQ(SavedInvoiceVehicle(ctx(), "FC", 70), "01");
    EXPECT_EQ(SavedInvoiceVehicle(ctx(), "FC", 71), QString());
    s.CurrentLocation = "02";
    EXPECT_EQ(SavedInvoiceVehicle(ctx(), "FC", 70), QString());
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleHeaderRules);

}  // namespace
