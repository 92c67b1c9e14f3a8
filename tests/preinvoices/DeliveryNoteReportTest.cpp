#include "preinvoices/DeliveryNoteReport.h"

#include "session/DataModule.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A line of a delivery note as the search returns it: the note, its invoice, the
// location and the note type's print fields.
DeliveryNoteLine NoteLine(qint64 note, int item, const QString& article, double quantity)
{
    DeliveryNoteLine l;
    l.cia_codigo = "01";
    l.loc_codigo = "01";
    l.tdo_codigo = "CO";
    l.con_numero = note;
    l.con_item = item;
    l.con_fecha = QDate(2026, 12, 14);
    l.hora_add = QTime(10, 15);
    l.tdo_codigo_factura = "FC";
    l.fac_numero = 31;
    l.clt_codigo = "1";
    l.alm_codigo = "01";
    l.art_codigo = article;
    l.art_descripcion = "ARTICULO " + article;
    l.con_cantidad = quantity;
    l.loc_descripcion = "LOCALIDAD DE EJEMPLO";
    l.loc_telefono = "809-000-0000";
    l.loc_fax = "809-000-0009";
    l.tdo_descripcion = "CONDUCE (EJEMPLO)";
    l.tdo_ind_encabezados = "S";
    l.tdo_afecta_cxc = "N";
    l.ven_codigo = "01";
    l.ven_nombre = "VENDEDOR DE EJEMPLO";
    return l;
}

DeliveryNoteReportValues Values(const QString& businessType = "DISTRIBUIDORA")
{
    DeliveryNoteReportValues v;
    v.businessType = businessType;
    v.userCode = "CAJERO";
    v.printedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    v.customers.insert("CO-1", {"JUAN PEREZ", "CALLE 1", "CERCA DEL PARQUE", "809-111-1111"});
    v.customers.insert("CO-2", {"MARIA GOMEZ", "", "", ""});
    return v;
}

// Two notes of one invoice: every line prints, each note's page header names its
// own note and customer, the print stamp names the user.
TEST(ReporteConduces, PrintsEveryLineOfTwoNotesUnderTheirOwnHeader)
{
    ReporteConduces report;
    QList<DeliveryNoteLine> rows{NoteLine(1, 1, "0001", 2), NoteLine(1, 2, "0002", 1250.5)};
    // The second note starts a page of its own once the first fills one.
    for (int i = 3; i <= 12; ++i)
        rows << NoteLine(1, i, QString("00%1").arg(i, 2, 10, QChar('0')), 1);
    DeliveryNoteLine second = NoteLine(2, 1, "0003", 4);
    second.con_direccion = "ENTREGAR EN ALMACEN";
    rows << second;
    const ReportDocument doc = report.render(rows, Values());

    EXPECT_EQ(doc.pageSizeMm, QSizeF(215.9, 139.7));
    EXPECT_DOUBLE_EQ(doc.marginsMm.left, 6.35);
    ASSERT_GE(doc.pages.size(), 2);
    EXPECT_EQ(doc.findAll("dbCon_cantidad").size(), rows.size());
    EXPECT_EQ(doc.find("dbCon_cantidad")->text, "2.00");
    EXPECT_EQ(doc.findAll("dbCon_cantidad")[1]->text, "1,250.50");
    EXPECT_EQ(doc.find("lblNombreCliente")->text, "JUAN PEREZ");
    EXPECT_EQ(doc.find("lblfac_tipo")->text, "FC-31");
    EXPECT_EQ(doc.find("lblusuario")->text, "CAJERO");
    EXPECT_EQ(doc.find("lblFechaImp")->text, "15/12/2026");
    EXPECT_EQ(doc.find("lblHora")->text, "10:15:00");
    EXPECT_EQ(doc.find("dbCon_fecha")->text, "14/12/2026");

    const int last = doc.pages.size() - 1;
    ASSERT_NE(doc.find("dbCon_numero", last), nullptr);
    EXPECT_EQ(doc.find("dbCon_numero", last)->text, "2");
    EXPECT_EQ(doc.find("lblNombreCliente", last)->text, "MARIA GOMEZ");
    EXPECT_EQ(doc.find("lblDireccionCliente", last)->text, "ENTREGAR EN ALMACEN") << "the note's address where blank";
    EXPECT_EQ(doc.findAll("lblFirma1").size(), 1) << "the summary prints once, at the end";
    EXPECT_EQ(doc.name, "Conduce CO-1, Conduce CO-2") << "named after its notes, not the layout";
    EXPECT_EQ(report.render({NoteLine(1, 1, "0001", 2)}, Values()).name, "Conduce CO-1");
}

// The location's telephone and fax follow the note type's heading switch, the
// warranty boxes the business type, the underline the location's indicator; a
// second render of the same layout sets them again.
TEST(ReporteConduces, ShowsWhatTheTypeTheCompanyAndTheLocationAskFor)
{
    struct Case {
        const char* name;
        const char* headings;
        const char* businessType;
        bool indicator;
        bool phoneShown;
        bool warrantyShown;
    };
    const Case cases[] = {
        {"headings, furniture store, indicator", "S", "MUEBLERIA", true, true, true},
        {"no headings, other business", "N", "FERRETERIA", false, false, false},
        {"furniture store in lower case", "S", "muebleria", false, true, true},
    };
    ReporteConduces report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryNoteLine row = NoteLine(1, 1, "0001", 1);
        row.tdo_ind_encabezados = c.headings;
        DeliveryNoteReportValues values = Values(c.businessType);
        values.locationIndicator = c.indicator;
        const ReportDocument doc = report.render({row}, values);
        for (const char* name : {"lblTelefonoLoc", "dbLoc_Telefono", "lblFaxLoc", "dbLoc_Fax"})
            EXPECT_EQ(doc.find(name) != nullptr, c.phoneShown) << name;
        for (const char* name : {"chk3Meses", "lblchk6Meses", "lblchk1Anio", "chkNoGarantia"})
            EXPECT_EQ(doc.find(name) != nullptr, c.warrantyShown) << name;
        ASSERT_NE(doc.find("dbTDO_DESCRIPCION"), nullptr);
        EXPECT_TRUE(doc.find("dbTDO_DESCRIPCION")->font.bold);
        EXPECT_EQ(doc.find("dbTDO_DESCRIPCION")->font.underline, c.indicator);
    }
}

// The observations label shows the print's text, and a later print without one
// leaves it empty (the layout keeps what a render set).
TEST(ReporteConduces, ObservationsLabelIsSetOnEveryPrint)
{
    ReporteConduces report;
    DeliveryNoteLine row = NoteLine(1, 1, "0001", 1);
    row.fac_completivo_inicial = Money::parse("1500");
    row.fac_vence_completivo = QDate(2027, 1, 20);
    row.fac_inicial_nopagado = Money::parse("300.50");
    row.fac_vence_inicial_npag = QDate(2027, 1, 5);
    DeliveryNoteReportValues values = Values();
    values.observations = DeliveryNoteObservations(row);
    EXPECT_EQ(report.render({row}, values).find("lblObservaciones")->text, "INICIAL PENDIENTE: $300.50  05/01/27");
    EXPECT_EQ(report.render({NoteLine(1, 1, "0001", 1)}, Values()).find("lblObservaciones")->text, "");
}

class DeliveryNoteReportValuesRead : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJERO";
        dm.AttachMainDatabase(db());
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

// The values read for a print: one customer block per note, the observations of
// the first row, the session's user, business type and location indicator.
TEST_P(DeliveryNoteReportValuesRead, ReadsTheValuesOfAPrint)
{
    s.CompanyBusinessType = "MUEBLERIA";
    DeliveryNoteLine first = NoteLine(1, 1, "0001", 1);
    first.fac_completivo_inicial = Money::fromWhole(100);
    first.fac_vence_completivo = QDate(2027, 1, 20);
    first.tdo_afecta_cxc = "S";
    first.clt_codigo = "2";
    DeliveryNoteLine second = NoteLine(2, 1, "0002", 1);
    second.con_direccion = "CALLE 9";
    const QDateTime at(QDate(2026, 12, 15), QTime(9, 30));
    const DeliveryNoteReportValues v = LoadDeliveryNoteReportValues(dm, {first, second}, at);
    EXPECT_EQ(v.businessType, "MUEBLERIA");
    EXPECT_EQ(v.userCode, "CAJERO");
    EXPECT_TRUE(v.locationIndicator) << "the sample location's loc_indicador is 'S'";
    EXPECT_EQ(v.observations, "COMPLETIVO: $100.00  20/01/27");
    ASSERT_EQ(v.customers.size(), 2);
    EXPECT_EQ(v.customers.value("CO-2").address, "CALLE 9");
    EXPECT_EQ(v.customers.value("CO-1").name, "CLIENTE DE EJEMPLO UNO") << "the credit customer's master row";
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteReportValuesRead);

}  // namespace
