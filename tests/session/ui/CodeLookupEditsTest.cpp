/*
 * Checks that the edit-based lookups of a warehouse and a payment term throw UserError for a code
 * that has no row, and that the payment term lookup returns the description for one that has.
 */
#include "platform/Errors.h"
#include "session/SessionRoutinesFixture.h"
#include "session/ui/CodeLookupEdits.h"

#include <QLineEdit>

using namespace quorbit;

namespace {

class CodeLookups : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "A1", "PRINCIPAL"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "30", "30 DIAS"});
    }
};

TEST_P(CodeLookups, EditVariantsRaiseTheRefusal)
{
    QLineEdit edit;
    edit.setText("ZZ");
    // ZZ is in neither table, so both lookups must refuse it.
    EXPECT_THROW(FindWarehouseOfEdit(*dm, edit, false), UserError);
    EXPECT_THROW(FindPaymentTermOfEdit(*dm, edit, true), UserError);
    edit.setText("30");
    EXPECT_EQ(FindPaymentTermOfEdit(*dm, edit, true).text, "30 DIAS");
}

QUORBIT_ON_ALL_ENGINES(CodeLookups);

}  // namespace
