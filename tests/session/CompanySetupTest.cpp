/*
 * Checks the helpers for company set-up against a test database: the taxpayer number check, the
 * defaults of new rows and the choice lists. The fixture registers one taxpayer before each test,
 * and the number check talks to a scripted prompt that takes queued answers and records what was
 * asked and shown. The tests are parameterised, so the macro at the end is what makes them run.
 */
#include "session/CompanySetup.h"

#include "platform/Prompt.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QString kNotFound = "RNC no encontrado en DGII. Desea continuar de todos modos?";

class CompanySetup : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Stored without dashes, yet the case typed as 101-00000-1 finds this row: the check drops
        // the dashes before it looks.
        db().execute("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
                     {"101000001", "FERRETERIA EL MARTILLO SRL"});
    }
    Session session;
};

TEST_P(CompanySetup, RncIsCheckedByLengthAndAgainstTheRegistry)
{
    // An empty number, nine digits or eleven pass the length check; 12345 and 1234567890 are
    // refused with a message and no question. 101000002 has nine digits but no registry row, so
    // the answer decides: 0 refuses it, 1 accepts it.
    const struct {
        const char* rnc;
        bool registry;
        int answer;  // -1: no question expected, else the answer
        bool accepted;
        const char* name;
        const char* message;
    } cases[] = {
        {"", true, -1, true, nullptr, nullptr},
        {"1-01-00000-1", false, -1, true, nullptr, nullptr},  // nine digits with dashes
        {"001-1234567-8", false, -1, true, nullptr, nullptr}, // eleven
        {"12345", true, -1, false, nullptr, "STOP!!! Este RNC no es válido"},
        {"1234567890", true, -1, false, nullptr, "STOP!!! Este RNC no es válido"},
        {"101-00000-1", true, -1, true, "FERRETERIA EL MARTILLO SRL", nullptr},
        {"101000002", true, 0, false, nullptr, nullptr},
        {"101000002", true, 1, true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rnc);
        // One prompt serves all the cases, so what the last case recorded must go before exact
        // lists are compared.
        prompt.clear();
        session.TaxpayerRegistryAvailable = c.registry;
        if (c.answer >= 0)
            prompt.queueAnswer(c.answer == 1);
        // With the registry off, the check gets a null database as well as the cleared session
        // flag.
        const RncCheckResult r = CheckTaxpayerRnc(session, c.registry ? &db() : nullptr, prompt, c.rnc);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.registeredName.value_or(QString()), c.name ? QString(c.name) : QString());
        EXPECT_EQ(prompt.questions, c.answer >= 0 ? QStringList{kNotFound} : QStringList{});
        if (c.message) {
            EXPECT_EQ(prompt.shown, QStringList{QString(c.message)});
        }
    }
}

TEST_P(CompanySetup, NewRowsStartWithTheirDefaults)
{
    const struct {
        void (*fill)(Row&);
        Row expected;
    } cases[] = {
        {NewCompanyDefaults, Row{{"cia_ind_contabilidad", "S"}, {"cia_ind_ed_ventas", "T"}, {"cia_ind_ed_recibos_ingresos", "T"}}},
        {NewDivisionDefaults, Row{{"controlar_existencia_pos", "S"}, {"estado", "A"}}},
        {NewLocationGroupDefaults, Row{{"glo_estado", "A"}}},
        {NewLocationDefaults, Row{{"loc_estado", "A"}, {"loc_indicador", "S"}, {"loc_tipo_financiera", "N"},
                                  {"loc_conduce_centralizado", "N"}}},
    };
    for (const auto& c : cases) {
        Row row;
        c.fill(row);
        EXPECT_EQ(row, c.expected);
    }
}

TEST_P(CompanySetup, ChoiceListsAreTheCompanysOwnByDescription)
{
    // By code, 2 would come first; by description, ALFA (9) comes before ZETA (2). OTRA belongs to
    // company 02 and must stay out.
    db().execute("INSERT INTO almacenes (cia_codigo, alm_codigo, alm_descripcion) VALUES (?, ?, ?)", {"01", "2", "ZETA"});
    db().execute("INSERT INTO almacenes (cia_codigo, alm_codigo, alm_descripcion) VALUES (?, ?, ?)", {"01", "9", "ALFA"});
    db().execute("INSERT INTO almacenes (cia_codigo, alm_codigo, alm_descripcion) VALUES (?, ?, ?)", {"02", "1", "OTRA"});
    db().execute("INSERT INTO grupo_localidad (cia_codigo, glo_codigo, glo_descripcion) VALUES (?, ?, ?)", {"01", "G", "GRUPO"});
    using Choices = QList<std::pair<QString, QString>>;
    EXPECT_EQ(CompanyWarehouseChoices(db(), "01"), (Choices{{"9", "ALFA"}, {"2", "ZETA"}}));
    EXPECT_EQ(CompanyLocationGroupChoices(db(), "01"), (Choices{{"G", "GRUPO"}}));
    EXPECT_TRUE(CompanyLocationGroupChoices(db(), "02").isEmpty());
}

QUORBIT_ON_ALL_ENGINES(CompanySetup);

}  // namespace
