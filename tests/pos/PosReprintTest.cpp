/*
 * Runs the reprint checks and the promissory note planner against a small set of stored sales.
 * SetUp writes the payment term, customers, sectors, sales and breakdowns, and each database test
 * then asks for a sale by type and number. Accepted input is judged by the returned amount, number
 * or plan, refused input by the text and focus that refusal() takes from the thrown Refusal. The
 * expected values lean on these rows, so a changed date, term or customer there changes the
 * results below.
 */
#include "pos/PosPromissoryNotePlan.h"
#include "pos/PosReprint.h"

#include "session/SessionRoutinesFixture.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// Sales of type FC at location 001: 14 (net 1,234.50), 13 voided, 12 of the
// credit term 15 (every 15 days) with a breakdown of 12 instalments, 11 of a term
// that does not exist with a breakdown of 3; the same number 14 at another location.
class PosReprint : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion", "cpa_dias"},
               {"01", "15", "QUINCENAL", 15});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "pro_codigo", "sec_codigo"},
               {"01", "7", "CLIENTE", "25", "03"});
        // Customer 8 gets neither province nor sector, which is why the plan for sale 11 ends with
        // an empty sector description.
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres"}, {"01", "8", "SIN SECTOR"});
        insert("sectores", {"cia_codigo", "pro_codigo", "sec_codigo", "sec_descripcion"}, {"01", "25", "03", "LOS PINOS"});
        // Sector code 03 exists in provinces 25 and 26, so a lookup by sector code alone could
        // return OTRA instead of LOS PINOS.
        insert("sectores", {"cia_codigo", "pro_codigo", "sec_codigo", "sec_descripcion"}, {"01", "26", "03", "OTRA"});
        sale("001", 14, "A", "1234.50", "7", "15");
        sale("001", 13, "R", "99.00", "7", "15");
        sale("001", 12, "A", "500.00", "7", "15");
        breakdown(12, 12);
        sale("001", 11, "A", "500.00", "8", "ZZ");
        breakdown(11, 3);
        // Same type and number as the first sale: a lookup that ignored the location could show
        // 10.00 instead of 1,234.50.
        sale("002", 14, "A", "10.00", "7", "15");
    }
    void sale(const QString& location, int number, const QString& state, const QString& net, const QString& customer,
              const QString& term)
    {
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado", "fac_neto", "clt_codigo",
                "clt_nombres", "cpa_codigo"},
               {"01", location, "FC", number, state, net, customer, "CLIENTE", term});
    }
    void breakdown(int number, int instalments)
    {
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_cuotas", "fac_fecha_vence"},
               {"01", "001", "FC", number, instalments, QDate(2027, 1, 31)});
    }
    // The text of the refusal the check throws, and where the cursor goes back to.
    template <typename Check>
    std::pair<QString, QString> refusal(Check check)
    {
        // Only a Refusal is turned into a result; another exception leaves the helper and fails
        // the test.
        try {
            check();
        } catch (const Refusal& r) {
            return {r.text(), r.focus()};
        }
        // A check that passes gives two empty strings, which match none of the expected messages.
        return {};
    }
};

TEST_P(PosReprint, TheLastSaleIsTheNumberBeforeTheNextFreeOne)
{
    // The argument is the next free number as text: "15" gives 14, and " 1 " gives a real 0, while
    // "0" and an empty text give no value at all.
    EXPECT_EQ(LastSaleNumber("15"), 14);
    EXPECT_EQ(LastSaleNumber(" 1 "), 0);
    EXPECT_FALSE(LastSaleNumber("0").has_value());
    EXPECT_FALSE(LastSaleNumber("").has_value());
}

TEST_P(PosReprint, TheNumberCheckShowsTheNetAmountOfASaleThatCanBePrintedAgain)
{
    EXPECT_EQ(CheckReprintSale(ctx(), "FC", "14"), "1,234.50");
    EXPECT_EQ(CheckReprintRequest(ctx(), " FC ", " 14 "), 14);

    struct Case {
        const char* name;
        const char* type;
        const char* number;
        const char* text;
        const char* focus;
    };
    // "14 OR 1=1" begins with the number of a printable sale, so it must be refused as a whole and
    // not read as 14.
    const Case cases[] = {
        {"no type", "", "14", "Debe digitar un tipo de documento", "editTdo_codigo"},
        {"no such sale", "FC", "15", "STOP!!! Factura no encontrada.", "editfac_codigo2"},
        {"another type", "FF", "14", "STOP!!! Factura no encontrada.", "editfac_codigo2"},
        {"not a number", "FC", "14 OR 1=1", "STOP!!! Factura no encontrada.", "editfac_codigo2"},
        {"voided", "FC", "13", "STOP!!! Esta Factura está nula.", "editfac_codigo2"},
    };
    for (const Case& c : cases) {
        const auto exit = refusal([&] { CheckReprintSale(ctx(), c.type, c.number); });
        EXPECT_EQ(exit, std::make_pair(QString::fromUtf8(c.text), QString::fromUtf8(c.focus))) << c.name;
        const auto print = refusal([&] { CheckReprintRequest(ctx(), c.type, c.number); });
        EXPECT_EQ(print, exit) << "the reprint refuses what the check refuses: " << c.name;
    }
    EXPECT_EQ(refusal([&] { CheckReprintRequest(ctx(), "FC", " "); }),
              std::make_pair(QStringLiteral("Debe digitar un número de factura."), QStringLiteral("editfac_codigo2")));
}

TEST_P(PosReprint, EachNoteIsDueOneTermAfterTheOneBefore)
{
    const PosPromissoryNotePlan plan = PlanPosPromissoryNotes(ctx(), "FC", "12");
    // Stops the test on a wrong count, because first(), at(1) and last() need a list that is long
    // enough.
    ASSERT_EQ(plan.dueDates.size(), 12);
    EXPECT_EQ(plan.dueDates.first(), QDate(2027, 1, 31));
    EXPECT_EQ(plan.dueDates.at(1), QDate(2027, 2, 15));
    // Twelve notes have eleven gaps: 11 x 15 = 165 days after 31 January 2027 is 15 July 2027.
    EXPECT_EQ(plan.dueDates.last(), QDate(2027, 1, 31).addDays(11 * 15));
    EXPECT_EQ(plan.sectorDescription, "LOS PINOS") << "the sector of the customer's own province";

    const PosPromissoryNotePlan noTerm = PlanPosPromissoryNotes(ctx(), "FC", "11");
    EXPECT_EQ(noTerm.dueDates, QList<QDate>(3, QDate(2027, 1, 31))) << "a term that does not exist adds no days";
    EXPECT_EQ(noTerm.sectorDescription, "");
}

TEST_P(PosReprint, NotesNeedASavedSaleWithItsBreakdown)
{
    const QString text =
        QStringLiteral("Por favor verifíque haber hecho el desglose de pagos correctamente y haber salvado el documento.!");
    // Sale 14 is stored but has no breakdown, the empty text stands for an unsaved sale, and 99 is
    // not stored; the three share one message.
    for (const char* number : {"14", "", "99"})
        EXPECT_EQ(refusal([&] { PlanPosPromissoryNotes(ctx(), "FC", number); }).first, text) << number;
}

QUORBIT_ON_ALL_ENGINES(PosReprint);

}  // namespace
}  // namespace quorbit::test
