/*
 * Checks the down payment receipt and the promissory note that the point of sale prints for a
 * financed sale. SetUp writes the sales, breakdowns and customer details; a loader turns one sale
 * into a row of named values, and a layout turns that row plus a few values from the caller into a
 * document whose items are looked up by name. The loaders find the sale at the session's current
 * location, so the session must be set before a row is loaded.
 */
#include "output/PosPromissoryNote.h"
#include "output/PosReceiptLayouts.h"

#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

QString textOf(const ReportDocument& doc, const QString& name)
{
    // A missing item yields a marker text, so a comparison can tell it from an item that printed
    // an empty text.
    const ReportItem* item = doc.find(name);
    return item ? item->text : QStringLiteral("<absent>");
}

// The sample company at location 01: sale FC 21 of customer 2 with its financing
// breakdown (down payment 1,234.50, twelve instalments of 310.00, receipt 15 of a
// receivables type that does not exist); FC 22 without a breakdown; FC 23 of a
// customer that does not exist.
class PosDownPaymentLayoutsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the updates below change rows of the sample company, and an
        // UPDATE that matches no row changes nothing.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        db().execute("UPDATE localidades SET loc_fax = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {"809-000-9999", "01", "01"});
        db().execute("UPDATE clientes SET clt_apodo = ?, clt_celular = ?, clt_descripcion = ?, sec_codigo = ? "
                     "WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"EL CHINO", "829-555-0101", "FRENTE AL COLMADO", "07", "01", "2"});
        sale(21, "2");
        breakdown(21);
        sale(22, "2");
        sale(23, "99");
        breakdown(23);
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void sale(int number, const QString& customer)
    {
        // The sale carries its own copy of the customer's name, unlike the one in clientes, so a
        // test can tell which of the two a layout prints.
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                            {"clt_codigo", customer}, {"clt_nombres", "NOMBRE EN LA VENTA"}, {"cpa_codigo", "30"},
                            {"fac_fecha", QDate(2026, 12, 14)}, {"fac_neto", "5000.00"}, {"fac_estado", "A"}});
    }
    void breakdown(int number)
    {
        // The amounts agree with the sale, 5000.00 - 1234.50 = 3765.50, but twelve instalments of
        // 310.00 make only 3720.00. A printed 310.00 therefore comes from the stored column, since
        // 3765.50 / 12 would give 313.79.
        insert("facturas_desglose",
               {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                {"cxc_tdo_codigo", "ZZ"}, {"cxc_codigo", 15}, {"fac_neto", "5000.00"}, {"fac_inicial", "1234.50"},
                {"fac_restante", "3765.50"}, {"fac_cuotas", 12}, {"fac_monto_cuotas", "310.00"},
                {"fac_vence_pcuota", QDate(2027, 1, 14)}});
    }
    SessionContext ctx() { return {db(), s, prompt}; }
    QVariantMap receipt()
    {
        const std::optional<QVariantMap> row = LoadPosReceipt(ctx(), "FC", 21);
        // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
        // value. The empty map lets the calling test go on and fail on its own texts instead of
        // reading an empty optional.
        EXPECT_TRUE(row.has_value());
        return row.value_or(QVariantMap());
    }
    QVariantMap note()
    {
        const std::optional<QVariantMap> row = LoadPosPromissoryNote(ctx(), "FC", 21);
        EXPECT_TRUE(row.has_value());
        return row.value_or(QVariantMap());
    }

    Session s;
};

// Unlike the invoice screen's receipt, the point of sale's does not need the
// receivables document type to exist.
TEST_P(PosDownPaymentLayoutsTest, RowsNeedTheBreakdownAndTheCustomer)
{
    struct Case {
        const char* name;
        qint64 number;
        bool found;
    };
    const Case cases[] = {
        {"breakdown of a receivables type that does not exist", 21, true},
        {"no financing breakdown", 22, false},
        {"the customer does not exist", 23, false},
        {"no such sale", 24, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadPosReceipt(ctx(), "FC", c.number).has_value(), c.found) << c.name;
        EXPECT_EQ(LoadPosPromissoryNote(ctx(), "FC", c.number).has_value(), c.found) << c.name;
    }
    // Sale 21 was written at location 01 only. ctx() builds a new context on each call, so both
    // loads below look at location 02 and must find nothing.
    s.CurrentLocation = "02";
    EXPECT_FALSE(LoadPosReceipt(ctx(), "FC", 21).has_value());
    EXPECT_FALSE(LoadPosPromissoryNote(ctx(), "FC", 21).has_value());
}

TEST_P(PosDownPaymentLayoutsTest, Report2PrintsTheIncomeReceiptWithItsInitialLine)
{
    PosReceiptLayouts layouts;
    const ReportDocument doc = layouts.render(ReceiptLayout::PpReport2, receipt(), {"14/12/2026", "S"});
    ASSERT_EQ(doc.pages.size(), 1);
    // In millimetres, 8.5 by 5.5 inches: half a letter sheet, lying on its side.
    EXPECT_EQ(doc.pageSizeMm, QSizeF(215.9, 139.7));
    const std::pair<const char*, QString> expected[] = {
        {"lblTitulo3", "RECIBO DE INGRESO"},
        {"lblMontoLetras", "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON 50/100"},
        {"dbFac_Inicial3", "1,234.50"},
        {"lblConcepto", "Pago de inicial para la factura No. 21 de fecha 14/12/2026"},
        {"dbClt_Nombres3", "NOMBRE EN LA VENTA"},
        {"dbClt_Cedula3", "00000000001"},
        {"dbClt_Direccion3", "CALLE DE EJEMPLO NO. 2"},
        {"dbCxc_Codigo3", "15"},
        {"dbLoc_Fax3", "809-000-9999"},
        {"dbTdo_Codigo3", "FC"},
        {"dbFac_CodigoDet3", "21"},
        {"lblIni3", "INI"},
        {"dbFac_InicialDet3", "1,234.50"},
        {"dbFac_Neto3", "5,000.00"},
        {"dbFac_Restante3", "3,765.50"},
        {"lblCajero3", "Cajero(a)"},
        {"lblClienteFirma3", "Cliente"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(textOf(doc, name), text) << name;
}

TEST_P(PosDownPaymentLayoutsTest, Report2HeadingFollowsTheSaleTypesHeadingsFlag)
{
    PosReceiptLayouts layouts;
    // Only N hides the heading, in either case and with a trailing blank; an empty flag shows it
    // like S. The closing N comes after two runs that showed the heading on the same layout
    // object, so it proves that the heading goes away again.
    const std::pair<QString, bool> cases[] = {{"N", false}, {"n ", false}, {"S", true}, {"", true}, {"N", false}};
    for (const auto& [flag, shown] : cases) {
        const ReportDocument doc = layouts.render(ReceiptLayout::PpReport2, receipt(), {"14/12/2026", flag});
        for (const char* name : {"dbCia_Descripcion3", "dbLoc_Direccion3", "lblTelefono3", "lblFax3", "dbLoc_Fax3"})
            EXPECT_EQ(doc.find(name) != nullptr, shown) << name << " for '" << flag.toStdString() << "'";
        EXPECT_EQ(textOf(doc, "lblTitulo3"), "RECIBO DE INGRESO");
    }
}

TEST_P(PosDownPaymentLayoutsTest, ReciboIsTheShortReceipt)
{
    PosReceiptLayouts layouts;
    const ReportDocument doc = layouts.render(ReceiptLayout::RepRecibo, receipt(), {"14/12/2026", "S"});
    // ZZ and 15 are the breakdown's receivables type and number, not the sale's FC and 21.
    EXPECT_EQ(doc.name, "Recibo ZZ-15") << "named after the receipt, not its layout";
    EXPECT_EQ(textOf(doc, "lblConcepto2"), "Pago de inicial para la factura No. 21");
    EXPECT_EQ(textOf(doc, "lblMontoLetras2"), "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON 50/100");
    EXPECT_EQ(textOf(doc, "dbClt_Nombres5"), "NOMBRE EN LA VENTA");
}

TEST_P(PosDownPaymentLayoutsTest, NoteCarriesItsNumberDueDatesAmountAndArticles)
{
    PosPromissoryNote layout;
    PosPromissoryNoteValues v;
    v.noteNumber = 3;
    // This date belongs to the note being printed and appears in two formats, lblfec_vence and
    // lblfec_vence2. dbFac_Vence_Pcuota shows the first instalment's date stored in the breakdown,
    // 14/01/2027, so the two must not be mixed up.
    v.dueDate = QDate(2027, 3, 15);
    v.sectorDescription = "LOS PRADOS";
    // Each description that is not empty is written after a line break, which is why the expected
    // memo begins with one. The empty last entry adds neither text nor a line break.
    v.itemGridDescriptions = {"NEVERA 12 PIES", "ESTUFA 4 HORNILLAS", ""};
    const ReportDocument doc = layout.render(note(), v);
    EXPECT_EQ(doc.pageSizeMm, QSizeF(215.9, 139.7));
    const std::pair<const char*, QString> expected[] = {
        {"lblPagare", "3  de  12"},
        {"lblfec_vence", "15-Marzo-2027"},
        {"lblfec_vence2", "15/03/2027"},
        {"dbFac_Vence_Pcuota", "14/01/2027"},
        {"dbFac_Monto_Cuotas", "310.00"},
        {"lblMonto_Letras", "TRESCIENTOS DIEZ PESOS CON 00/100"},
        {"dbClt_Nombres6", "NOMBRE EN LA VENTA"},  // the sale's name, not the customer row's
        {"dbClt_Apodo6", "EL CHINO"},
        {"dbClt_Celular6", "829-555-0101"},
        {"dbClt_Descripcion6", "FRENTE AL COLMADO"},
        {"dbSec_Codigo6", "07"},
        {"lblSector", "LOS PRADOS"},
        {"dbFac_Codigo6", "21"},
        {"memoArticulos", "\nNEVERA 12 PIES\nESTUFA 4 HORNILLAS"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(textOf(doc, name), text) << name;
}

TEST_P(PosDownPaymentLayoutsTest, EachNoteOfThePlanPrintsItsOwnNumber)
{
    PosPromissoryNote layout;
    const QVariantMap row = note();
    // The numbers run out of order on one layout object and one loaded row, so the printed number
    // has to come from the values passed in, not from a counter kept between runs. The 12 after it
    // is the breakdown's fac_cuotas.
    for (int n : {1, 12, 3}) {
        PosPromissoryNoteValues v;
        v.noteNumber = n;
        v.itemGridDescriptions = {""};
        const ReportDocument doc = layout.render(row, v);
        EXPECT_EQ(textOf(doc, "lblPagare"), QString::number(n) + "  de  12");
        EXPECT_EQ(textOf(doc, "memoArticulos"), "") << "only the grid's empty entry row";
    }
}

QUORBIT_ON_ALL_ENGINES(PosDownPaymentLayoutsTest);

}  // namespace
}  // namespace quorbit::test
