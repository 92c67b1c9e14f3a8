#include "app/SampleMainWindowTest.h"
#include "ecf/EcfMonitor.h"
#include "returns/ui/TFProDevoluciones.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "support/TaxAuthorityScope.h"
#include "schema/SampleData.h"

#include <QTableWidget>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A sales return taken on the sample database through the main window, as a new store
// takes it: the embedded sample's credit invoice FT 1 (E310000000001) sold customer 4
// three of article 0004 at 395.00 plus 18 % ITBIS today; two of them come back.
class ReturnLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        CreateSampleInvoiceToReturn(db());
    }

    // "Procesos" / "Devoluciones" clicked in the menu; the window it opened.
    TFProDevoluciones* openReturns() { return window = openFromMenu<TFProDevoluciones>("Devoluciones"); }

    QTableWidget* picker() { return window->findChild<QTableWidget*>("sgFactura"); }

    QStringList cells(QTableWidget* table, int r, const QList<int>& columns)
    {
        QStringList out;
        for (int c : columns)
            out << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return out;
    }

    TFProDevoluciones* window = nullptr;
};

TEST_P(ReturnLife, MenuOpensTheReturnWhichIsPickedSavedAndLoadedBack)
{
    openMainWindow();
    ASSERT_NE(openReturns(), nullptr);
    EXPECT_EQ(window->windowTitle(), "Devoluciones de Ventas");
    EXPECT_EQ(s.CurrentFormName, "FProDevoluciones");
    // The e-CF monitor's buttons are not there in an ordinary opening.
    EXPECT_FALSE(button("btnReenviarencf")->isVisible());
    EXPECT_FALSE(button("btncambiarencf")->isVisible());

    prompt.clear();
    type("editTdo_codigo", "DV");
    EXPECT_EQ(edit("editdocumento")->text(), "DEVOLUCION DE VENTA (EJEMPLO)");
    EXPECT_EQ(edit("editncf_codigo")->text(), "E34");
    type("edittdo_codigo_referencia", "FT");
    type("editfac_codigo_referencia", "1");
    EXPECT_EQ(prompt.shown, QStringList());

    // The invoice fills the header and its line shows in the picker.
    EXPECT_EQ(edit("editfac_ncf")->text(), "E310000000001");
    EXPECT_EQ(edit("editclt_codigo")->text(), "4");
    EXPECT_EQ(edit("editcliente")->text().trimmed(), "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    EXPECT_EQ(edit("editrnc")->text(), "999000012");
    EXPECT_EQ(edit("editalm_codigo")->text(), "01");
    EXPECT_EQ(window->state().InvoiceBalance, M("1398.30"));
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(window->findChild<QWidget*>("pnldetalle")->isVisible());
    EXPECT_EQ(cells(picker(), 0, {1, 2, 4, 5, 6, 9}),
              (QStringList{"01", "0004", "UND", "3.00", "395.000000", "1,398.30"}));

    // The line marked with a double click, then "Aceptar": it goes to the grid.
    QTest::qWait(20);
    const QRect rect = picker()->visualRect(picker()->model()->index(0, 2));
    ASSERT_TRUE(picker()->viewport()->rect().contains(rect.center()))
        << rect.x() << "," << rect.y() << " " << picker()->viewport()->width() << "x" << picker()->viewport()->height();
    // A double click is a press and release, then the second press that Qt sends as
    // the double click.
    QTest::mouseClick(picker()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(picker()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(cells(picker(), 0, {0}), QStringList{"#"});
    QTest::mouseClick(button("BitBtn2"), Qt::LeftButton);
    EXPECT_FALSE(window->findChild<QWidget*>("pnldetalle")->isVisible());
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->cell(0, 1), "0004");
    EXPECT_EQ(grid()->cell(0, 4), "3.00");

    // Two of the three units: the quantity typed, then Enter through the price and
    // "%Des", whose leaving recomputes the line.
    ASSERT_TRUE(grid()->gotoCell(0, 4));
    grid()->setFocus();
    QTest::keyClicks(grid(), "2");
    QTest::keyClick(grid(), Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(grid()->cell(0, 4).toDouble(), 2.0);
    EXPECT_EQ(grid()->cell(0, 7), "142.20");
    EXPECT_EQ(grid()->cell(0, 8), "932.20");

    type("Editfpa_codigo", "EF");
    EXPECT_EQ(edit("Editformapago")->text(), "EFECTIVO");
    type("editdev_concepto", "DEVUELVE DOS UNIDADES");
    type("editcaj_codigo", "01");
    EXPECT_EQ(window->state().DrawerShift, "1");

    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(prompt.shownInTransaction, QStringList());
    EXPECT_EQ(edit("editdev_codigo")->text(), "1");
    EXPECT_EQ(edit("editncf_codigo")->text(), "E340000000001");

    const std::optional<Row> h = db().row("SELECT * FROM devoluciones_ventas WHERE cia_codigo = '01' AND "
                                          "loc_codigo = '01' AND tdo_codigo = 'DV' AND dev_codigo = 1");
    ASSERT_TRUE(h);
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{"tdo_codigo_referencia", "FT"},
                                                                      {"clt_codigo", "4"},
                                                                      {"ven_codigo", "01"},
                                                                      {"cpa_codigo", "30"},
                                                                      {"alm_codigo", "01"},
                                                                      {"dev_concepto", "DEVUELVE DOS UNIDADES"},
                                                                      {"dev_estado", "P"},
                                                                      {"dev_impresa", "N"},
                                                                      {"dev_entrada_generada", "N"},
                                                                      {"fpa_codigo", "EF"},
                                                                      {"caj_codigo", "01"},
                                                                      {"usr_codigo", "ADMIN"},
                                                                      {"usr_codigo_add", "ADMIN"},
                                                                      {"mon_codigo", "DOP"},
                                                                      {"ncf_codigo", "E34"},
                                                                      {"dev_ncf", "E340000000001"},
                                                                      {"fac_ncf", "E310000000001"}})
        EXPECT_EQ(h->text(column).trimmed(), value) << column.toStdString();
    EXPECT_EQ(h->integer("fac_codigo_referencia"), 1);
    EXPECT_EQ(h->date("dev_fecha"), db().serverDate());
    const QList<std::pair<const char*, const char*>> totals{{"dev_bruto", "790"},       {"dev_descuento", "0"},
                                                            {"dev_subtotal", "790"},    {"dev_impuesto", "142.20"},
                                                            {"dev_neto", "932.20"},     {"dev_costo", "580"}};
    for (const auto& [column, amount] : totals)
        EXPECT_EQ(h->money(column), M(amount)) << column;

    const QList<Row> lines = db().rows("SELECT * FROM devoluciones_ventas_detalle WHERE tdo_codigo = 'DV' AND "
                                       "dev_codigo = 1 ORDER BY dde_item");
    ASSERT_EQ(lines.size(), 1);
    const Row& l = lines[0];
    EXPECT_EQ(l.integer("dde_item"), 1);
    EXPECT_EQ(l.text("art_codigo"), "0004");
    EXPECT_EQ(l.text("unm_codigo"), "UND");
    EXPECT_EQ(l.text("alm_codigo"), "01");
    EXPECT_EQ(l.text("dde_estado"), "P");
    EXPECT_EQ(l.number("dde_cantidad"), 2);
    EXPECT_EQ(l.number("dde_precio"), 395);
    EXPECT_EQ(l.money("dde_bruto"), M("790"));
    EXPECT_EQ(l.money("dde_descuento"), M("0"));
    EXPECT_EQ(l.money("dde_impuesto"), M("142.20"));
    EXPECT_EQ(l.money("dde_neto"), M("932.20"));
    EXPECT_EQ(l.money("dde_costo_total"), M("580"));
    EXPECT_EQ(l.number("dde_porciento_itbis"), 18);

    // A return on credit of an invoice paid without advance: the refund is the
    // customer's credit, so no cash leaves the drawer and no refund receipt is owed.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cuadre_caja_detalle WHERE tdo_codigo = 'DV'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'RD'").toInt(), 0);
    EXPECT_LE(h->integer("cxc_codigo"), 0);

    // The entry: the customer's receivable and the cost credited; ITBIS, the return
    // type's account and the inventory debited; no discount line. Both sides 1,512.20.
    QStringList entry;
    Money debit, credit;
    for (const Row& r : db().rows("SELECT tdc_item, cat_codigo, tdc_debito, tdc_credito, tdc_referencia, tdc_estado "
                                  "FROM facturas_detalle_contable WHERE tdo_codigo = 'DV' AND fac_codigo = 1 "
                                  "ORDER BY tdc_item")) {
        entry << QStringLiteral("%1 %2 %3 %4")
                     .arg(r.integer("tdc_item"))
                     .arg(r.text("cat_codigo"), r.money("tdc_debito").toText(), r.money("tdc_credito").toText());
        EXPECT_EQ(r.text("tdc_referencia"), "DV-1");
        EXPECT_EQ(r.text("tdc_estado"), "P");
        debit += r.money("tdc_debito");
        credit += r.money("tdc_credito");
    }
    EXPECT_EQ(entry, (QStringList{"1 1201 0.00 932.20", "2 5102 0.00 580.00", "3 2101 142.20 0.00",
                                  "4 4102 790.00 0.00", "5 1301 580.00 0.00"}));
    EXPECT_EQ(debit, M("1512.20"));
    EXPECT_EQ(credit, debit);
    const std::optional<Row> audit =
        db().row("SELECT proceso FROM proceso_ejecutado WHERE tdo_codigo = 'DV' AND numero = 1");
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text("proceso"), "insertando");

    // "Limpiar", then the number typed back loads the return with its invoice locked.
    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_FALSE(edit("editfac_codigo_referencia")->isReadOnly());
    prompt.clear();
    type("editTdo_codigo", "DV");
    type("editdev_codigo", "1");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit("edittdo_codigo_referencia")->text(), "FT");
    EXPECT_EQ(edit("editfac_codigo_referencia")->text(), "1");
    for (const char* name : {"edittdo_codigo_referencia", "editfac_codigo_referencia"}) {
        EXPECT_TRUE(edit(name)->isReadOnly()) << name;
        EXPECT_EQ(edit(name)->focusPolicy(), Qt::NoFocus) << name;
    }
    EXPECT_EQ(edit("editncf_codigo")->text(), "E340000000001");
    EXPECT_EQ(edit("editfac_ncf")->text(), "E310000000001");
    EXPECT_EQ(edit("editclt_codigo")->text(), "4");
    EXPECT_EQ(edit("Editfpa_codigo")->text(), "EF");
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");
    EXPECT_EQ(grid()->cell(0, 1), "0004");
    EXPECT_EQ(grid()->cell(0, 4).toDouble(), 2.0);
    EXPECT_EQ(grid()->cell(0, 8), "932.20");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());

    // Saved again as loaded, it keeps its e-NCF and takes no other number.
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(db().scalar("SELECT dev_ncf FROM devoluciones_ventas WHERE tdo_codigo = 'DV' AND dev_codigo = 1")
                  .toString(),
              "E340000000001");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM devoluciones_ventas").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = '01' AND cld_codigo = 'NC' AND "
                          "ncf_codigo = 'E34'")
                  .toString()
                  .toInt(),
              1);
}

// "Imprimir" on the sample's return DV 1, as the sample's company queues its e-CF
// (the tax authority is not asked): the return is printed, its e-CF signed and queued
// with its state record, and "Monitoreo de eCF" lists it as not sent.
TEST_P(ReturnLife, ImprimirQueuesTheReturnsECfForTheMonitor)
{
    const QDate today = db().serverDate();
    db().insert(BaseTable("devoluciones_ventas"), SampleReturnRow("DV", 1, today, "E340000000001"));
    db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow("DV", 1, today));
    // The sample's own e-CF folders and certificate, made where this test can keep them.
    QTemporaryDir ecfFolder;
    UseTestEcfSettings(db(), ecfFolder.path());
    openMainWindow();
    ASSERT_NE(openReturns(), nullptr);
    QList<ReportDocument> reports;
    window->outputReport = [&reports](const ReportDocument& doc) { reports << doc; };
    type("editTdo_codigo", "DV");
    type("editdev_codigo", "1");
    prompt.clear();
    QTest::mouseClick(button("btnImprimir"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(window->findChild<QWidget*>("Panel_Mensaes")->isVisible());
    // The sample's return type posts at its first print, as the README says.
    EXPECT_EQ(db().scalar("SELECT dev_estado FROM devoluciones_ventas WHERE cia_codigo = '01' AND tdo_codigo = 'DV' "
                          "AND dev_codigo = 1")
                  .toString(),
              "A");

    const std::optional<Row> record =
        db().row("SELECT * FROM ecf_estados WHERE cia_codigo = '01' AND tdo_codigo = 'DV' AND fac_codigo = 1");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text("fac_estado"), "P");
    EXPECT_EQ(record->text("enviar_sn"), "N");
    EXPECT_EQ(record->text("comprobante"), "E340000000001");
    EXPECT_EQ(record->text("codigo_seguridad").size(), 6);

    EcfMonitorFilter filter;
    filter.company = "01";
    filter.locationRnc = db().scalar("SELECT loc_rnc FROM localidades WHERE cia_codigo = '01' AND loc_codigo = '01'")
                             .toString()
                             .trimmed();
    filter.documentType = "DV";
    filter.state = EcfStateFilter::Pending;
    const QList<Row> listed = ListEcfStates(db(), filter);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].text("comprobante"), "E340000000001");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnLife);
