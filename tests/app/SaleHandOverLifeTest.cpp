#include "app/FirstStartMainWindowTest.h"
#include "invoicing/ui/InvoiceGridTyping.h"
#include "invoicing/ui/TFProFacturas.h"
#include "pos/ui/TFProPuntoVenta.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "schema/BaseSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A sale saved in "Facturas" stays that window's: the point of sale opened next starts
// on a sale of its own, and a saved sale called up there keeps its type, so that no
// counter sale is ever saved with another document's number or e-NCF.
class SaleHandOverLife : public FirstStartMainWindowTest {
protected:
    void SetUp() override
    {
        FirstStartMainWindowTest::SetUp();
        prompt.watch(db());
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        FirstStartMainWindowTest::TearDown();
    }

    static void typeAndEnter(QLineEdit* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString shownSoFar() const { return prompt.shown.join(" | "); }

    // "Procesos" / "Facturas" (the reports' menu has an item of the same caption): the
    // invoice window it opened.
    TFProFacturas* openInvoices()
    {
        for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
            if (option.action->text() == QStringLiteral("Facturas")) {
                option.action->trigger();
                break;
            }
        QMdiSubWindow* opened = mainWindow->mdiArea()->activeSubWindow();
        auto* invoice = opened ? qobject_cast<TFProFacturas*>(opened->widget()) : nullptr;
        shown = invoice;
        return invoice;
    }

    // A pending pre-invoice PF of customer 3 dated today: 2 × 0001 at 100 plus ITBIS.
    void preInvoice(qint64 number)
    {
        db().insert(BaseTable("prefacturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
                        {"clt_codigo", "3"}, {"nombre_cliente", "CLIENTE DE EJEMPLO DOS"}, {"ven_codigo", "01"},
                        {"cpa_codigo", "00"}, {"prf_estado", "P"}, {"prf_fecha", QDate::currentDate()},
                        {"prf_neto", 236}});
        db().insert(BaseTable("prefacturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
                        {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"unm_codigo", "UND"},
                        {"tpi_codigo", "01"}, {"dpf_cantidad", 2}, {"dpf_precio", 100}, {"dpf_precio_itbis", 100},
                        {"dpf_impuesto", 36}, {"dpf_neto", 236}, {"dpf_costo_unitario", 80}, {"dpf_estado", "P"}});
    }

    QString stored(const QString& column, const QString& type, qint64 number)
    {
        return db()
            .scalar("SELECT " + column + " FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                    {"01", type, number})
            .toString()
            .trimmed();
    }
};

// "Facturas": FC, drawer 01, one 0001, "Grabar": the invoice is saved pending with its
// e-NCF and shown again. "Punto Venta" then opens on a new sale. There the saved FC is
// called up by its number; PV typed over it is refused and the type stays FC; the
// counter sale rung up after "Limpiar" is a PV of its own with an e-NCF of its own.
TEST_P(SaleHandOverLife, ASavedInvoiceStaysInItsWindowAndTheCounterSaleTakesItsOwnENcf)
{
    openMainWindow();
    // "Procesos" / "Facturas" (the reports' menu has an item of the same caption).
    for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
        if (option.action->text() == QStringLiteral("Facturas")) {
            option.action->trigger();
            break;
        }
    QMdiSubWindow* opened = mainWindow->mdiArea()->activeSubWindow();
    auto* invoice = opened ? qobject_cast<TFProFacturas*>(opened->widget()) : nullptr;
    ASSERT_NE(invoice, nullptr) << shownSoFar().toStdString();
    shown = invoice;
    type("editTdo_codigo", "FC");
    type("editcaj_codigo", "01");
    TypeInvoiceLine(grid(), {"01", "0001", "1"});
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    ASSERT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
        << shownSoFar().toStdString();
    const qint64 number = edit("editfac_codigo")->text().toLongLong();
    ASSERT_GT(number, 0);
    const QString encf = stored("fac_ncf", "FC", number);
    EXPECT_TRUE(encf.startsWith("E32")) << encf.toStdString();
    EXPECT_EQ(stored("fac_estado", "FC", number), "P");
    EXPECT_EQ(edit("editncf_secuencia")->text(), encf.mid(3)) << "the saved invoice is shown";
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    prompt.clear();
    for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
        if (option.action->text() == "Punto Venta")
            option.action->trigger();
    auto* pos = mainWindow->findChild<TFProPuntoVenta*>();
    ASSERT_NE(pos, nullptr) << shownSoFar().toStdString();
    pos->setTicketOutput([](const QByteArray&) {});
    pos->setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; });
    pos->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pos));
    const auto box = [pos](const char* name) { return pos->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    EXPECT_EQ(box("editfac_codigo")->text(), "") << "a new sale";
    EXPECT_EQ(box("editncf_secuencia")->text(), "");
    EXPECT_TRUE(pos->sale().lines.isEmpty());

    // The saved FC called up at the counter keeps its type.
    typeAndEnter(box("editcaj_codigo"), "01");
    typeAndEnter(box("editTdo_codigo"), "FC");
    typeAndEnter(box("editfac_codigo"), QString::number(number));
    ASSERT_EQ(pos->sale().lines.size(), 1) << shownSoFar().toStdString();
    ASSERT_EQ(box("editncf_secuencia")->text(), encf.mid(3));
    prompt.clear();
    typeAndEnter(box("editTdo_codigo"), "PV");
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla."});
    EXPECT_EQ(box("editTdo_codigo")->text(), "FC");

    // A counter sale of its own: a PV with the next e-NCF.
    QTest::mouseClick(pos->findChild<QPushButton*>("btnLimpiar"), Qt::LeftButton);
    typeAndEnter(box("editcaj_codigo"), "01");
    typeAndEnter(box("editTdo_codigo"), "PV");
    typeAndEnter(box("editart_codigo"), "0001");
    ASSERT_EQ(pos->sale().lines.size(), 1) << shownSoFar().toStdString();
    auto* payments = pos->findChild<QFrame*>("panelfpa");
    QTest::keyClick(pos, Qt::Key_F3);
    ASSERT_TRUE(payments->isVisible()) << shownSoFar().toStdString();
    typeAndEnter(box("editValorPagado"), "250");
    payments->findChild<QPushButton*>("btnAceptar")->click();
    const qint64 pv = db().scalar("SELECT MAX(fac_codigo) FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ?",
                                  {"01", "PV"})
                          .toLongLong();
    ASSERT_GT(pv, 0) << shownSoFar().toStdString();
    const QString own = stored("fac_ncf", "PV", pv);
    EXPECT_TRUE(own.startsWith("E32")) << own.toStdString();
    EXPECT_NE(own, encf);
    EXPECT_EQ(db().scalar("SELECT comprobante FROM ecf_estados WHERE cia_codigo = ? AND tdo_codigo = ? AND "
                          "fac_codigo = ?",
                          {"01", "PV", pv})
                  .toString()
                  .trimmed(),
              own);
    EXPECT_EQ(stored("fac_ncf", "FC", number), encf) << "the invoice keeps its e-NCF";
    pos->close();
}

// "Facturas": customer 3, reference PF, PF 1 and PF 2 picked, "Aceptar", "Sí"; the
// window closed without saving. The merge went with the window: the next cash
// invoice saved in a new "Facturas" (1 × 0002) leaves both pre-invoices pending.
TEST_P(SaleHandOverLife, AMergeInAWindowClosedUnsavedIsNotMarkedOntoTheNextInvoice)
{
    preInvoice(1);
    preInvoice(2);
    openMainWindow();
    TFProFacturas* invoice = openInvoices();
    ASSERT_NE(invoice, nullptr) << shownSoFar().toStdString();
    type("editTdo_codigo", "FC");
    type("editcaj_codigo", "01");
    type("editclt_codigo", "3");
    type("edittdo_codigo_referencia", "PF");
    prompt.clear();
    invoice->btnPrefacturasClick();
    Tfframeprefacturas* frame = invoice->Frameprefacturas1();
    ASSERT_TRUE(frame->isVisible()) << shownSoFar().toStdString();
    for (const char* name : {"edtfechaInicio", "edtfechafin"})
        frame->findChild<QDateEdit*>(name)->setDate(QDate::currentDate());
    auto* states = frame->findChild<QComboBox*>("cbbestado");
    states->setCurrentIndex(states->findText("Pendientes"));
    frame->btnaceptarClick();
    ASSERT_EQ(frame->result().size(), 2) << shownSoFar().toStdString();
    frame->DBGrids1DblClick(0);
    frame->DBGrids1DblClick(1);
    prompt.queueAnswer(true);
    QTest::mouseClick(frame->acceptButton(), Qt::LeftButton);
    ASSERT_EQ(invoice->document().preInvoicePick.keys, (QList<PreInvoiceKey>{{"PF", 1}, {"PF", 2}}))
        << shownSoFar().toStdString();
    mainWindow->mdiArea()->activeSubWindow()->close();
    QTest::qWait(10);

    ASSERT_NE(openInvoices(), nullptr) << shownSoFar().toStdString();
    type("editTdo_codigo", "FC");
    type("editcaj_codigo", "01");
    TypeInvoiceLine(grid(), {"01", "0002", "1"});
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    ASSERT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
        << shownSoFar().toStdString();
    for (const qint64 number : {1, 2}) {
        SCOPED_TRACE(number);
        const auto pre = db().row("SELECT * FROM prefacturas WHERE cia_codigo = '01' AND loc_codigo = '01' AND "
                                  "tdo_codigo = 'PF' AND prf_codigo = ?",
                                  {number});
        ASSERT_TRUE(pre);
        EXPECT_EQ(pre->text("prf_estado").trimmed(), "P");
        EXPECT_NE(pre->text("prf_indicador_facturada").trimmed(), "S");
        EXPECT_EQ(pre->integer("numero_factura"), 0);
    }
}

// The re-issue screen opened by the e-CF monitor on a saved FC (its re-send) keeps
// the invoice as its own: "Punto Venta" opened meanwhile starts on a new sale, and
// the sale rung up and saved there leaves the FC as it was.
TEST_P(SaleHandOverLife, TheReissueScreensInvoiceStaysOutOfTheSession)
{
    openMainWindow();
    ASSERT_NE(openInvoices(), nullptr) << shownSoFar().toStdString();
    type("editTdo_codigo", "FC");
    type("editcaj_codigo", "01");
    TypeInvoiceLine(grid(), {"01", "0001", "1"});
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    const qint64 number = edit("editfac_codigo")->text().toLongLong();
    ASSERT_GT(number, 0) << shownSoFar().toStdString();
    auto invoiceRow = [this, number] {
        return db()
            .row("SELECT fac_neto, fac_ncf, fac_estado, (SELECT COUNT(*) FROM facturas_detalle d WHERE "
                 "d.cia_codigo = f.cia_codigo AND d.loc_codigo = f.loc_codigo AND d.tdo_codigo = f.tdo_codigo AND "
                 "d.fac_codigo = f.fac_codigo) AS lineas FROM facturas f WHERE f.cia_codigo = ? AND f.tdo_codigo = ? "
                 "AND f.fac_codigo = ?",
                 {"01", "FC", number})
            .value_or(Row());
    };
    const Row before = invoiceRow();
    mainWindow->mdiArea()->activeSubWindow()->close();
    QTest::qWait(10);

    // The monitor's "Reenviar eNCF" on the invoice.
    s.EcfResendMode = true;
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = int(number);
    s.PresetDocumentLocation = "01";
    QWidget* reissue = mainWindow->OpenChildWindow("TFProFacturasBatch");
    ASSERT_NE(reissue, nullptr) << shownSoFar().toStdString();
    EXPECT_EQ(reissue->findChild<QLineEdit*>("editfac_codigo")->text(), QString::number(number));
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    prompt.clear();
    for (const MenuOption& option : ListMenuOptions(mainWindow->menuBar()))
        if (option.action->text() == "Punto Venta")
            option.action->trigger();
    auto* pos = mainWindow->findChild<TFProPuntoVenta*>();
    ASSERT_NE(pos, nullptr) << shownSoFar().toStdString();
    pos->setTicketOutput([](const QByteArray&) {});
    pos->setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; });
    pos->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pos));
    const auto box = [pos](const char* name) { return pos->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    EXPECT_EQ(box("editfac_codigo")->text(), "") << "a new sale";
    EXPECT_TRUE(pos->sale().lines.isEmpty());

    typeAndEnter(box("editcaj_codigo"), "01");
    typeAndEnter(box("editTdo_codigo"), "PV");
    typeAndEnter(box("editart_codigo"), "0001");
    ASSERT_EQ(pos->sale().lines.size(), 1) << shownSoFar().toStdString();
    auto* payments = pos->findChild<QFrame*>("panelfpa");
    QTest::keyClick(pos, Qt::Key_F3);
    ASSERT_TRUE(payments->isVisible()) << shownSoFar().toStdString();
    typeAndEnter(box("editValorPagado"), "250");
    payments->findChild<QPushButton*>("btnAceptar")->click();
    const qint64 pv = db().scalar("SELECT MAX(fac_codigo) FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ?",
                                  {"01", "PV"})
                          .toLongLong();
    EXPECT_GT(pv, 0) << shownSoFar().toStdString();
    EXPECT_EQ(invoiceRow(), before) << "the FC is unchanged";
    pos->close();
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(SaleHandOverLife);
