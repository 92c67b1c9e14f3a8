#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "cash/ui/ReprintSupervisor.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include "schema/BaseSchema.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database at a location that issues no e-CF: a counter user who is no
// administrator (nor marked cashier, so that a posted sale can be called back to the
// screen by its number) sells one 0001 of type FC, which posts at its first print on
// the letter layout; a supervisor decides his reprint requests at another workstation.
// The layouts are a runner that takes every print as printed.
class PointOfSaleReprint : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        prompt.watch(db());
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO", "A", "N", "N", "S"});
        s.CurrentUser = "CAJERO";
        db().execute("UPDATE tipos_documentos SET tdo_autorizar = ?, tdo_presentar_desglose = ? WHERE cia_codigo = ? "
                     "AND tdo_codigo = ?",
                     {"S", "N", "01", "FC"});
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }
    void TearDown() override
    {
        w.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        EXPECT_FALSE(db().inTransaction());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    void open()
    {
        w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->setLayoutRunner([this](const QString& layout, const InvoicePrintSettings& settings) {
            printed << layout + (settings.visible.value("lblreimpresion") ? " (reimpresión)" : "");
            return LayoutRun{true};
        });
    }

    QLineEdit* edit(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The frame is made at the first print that needs it.
    TFrameSolicitudReImpresion* frame() { return w->findChild<TFrameSolicitudReImpresion*>(); }
    bool frameShown() { return frame() && frame()->isVisible(); }

    // "Imprimir(F4)".
    void print() { w->findChild<QPushButton*>("btnImprimir")->click(); }

    // Calls the saved sale back to the empty screen by its number.
    void callBack()
    {
        ASSERT_TRUE(w->sale().lines.isEmpty());
        TypeAndLeave(edit("editfac_codigo"), "1");
        ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    }

    void send(const QString& cause)
    {
        QLineEdit* box = frame()->findChild<QLineEdit*>("editCausa");
        box->setFocus();
        QTest::keyClicks(box, cause);
        frame()->findChild<QPushButton*>("btnEnviar")->click();
    }

    // The user's request for the sale: "<autorizada><impresa> <cause>", empty when none.
    QString request()
    {
        const std::optional<Row> row =
            db().row("SELECT indicador_autorizada, indicador_impresa, causa_reimpresion FROM autorizacion_reimpresion "
                     "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND numero_transaccion = ? AND "
                     "solicitado_por = ?",
                     {"01", "01", "FC", 1, "CAJERO"});
        if (!row)
            return QString();
        return row->text("indicador_autorizada").trimmed() + row->text("indicador_impresa").trimmed() + " " +
               row->text("causa_reimpresion");
    }

    qint64 audits(const char* process)
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ? "
                           "AND usr_codigo = ?",
                           {QString::fromLatin1(process), "FC", 1, s.CurrentUser})
            .toLongLong();
    }

    std::unique_ptr<TFProPuntoVenta> w;
    QStringList printed;  // the layouts that printed, in order
};

// The whole round of a reprint at the point of sale: the sale called back and printed
// again asks for a request, "Enviar" records it, the supervisor authorises it, it
// serves one reprint (the screen is cleared) and the next one asks again; a refused
// request serves none; an administrator reprints without any, and the audit says so.
TEST_P(PointOfSaleReprint, ARequestAuthorisedInTheWindowServesOneReprint)
{
    open();
    ReprintSupervisor supervisor(testDatabase().connect());
    TypeAndLeave(edit("editart_codigo"), "0001");
    if (QApplication::focusWidget() == edit("editcantidad"))
        TypeAndLeave(edit("editcantidad"), "1");
    ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    print();
    ASSERT_EQ(printed, QStringList{"ppReport1"}) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(w->sale().lines.isEmpty()) << "cleared for the next sale";

    // Printed again: the frame with the sale, nothing printed, the sale kept on screen.
    callBack();
    prompt.clear();
    print();
    EXPECT_EQ(printed.size(), 1);
    ASSERT_TRUE(frameShown()) << prompt.shown.join(" | ").toStdString();
    // Whole, so that the cashier sees the cause and "Enviar".
    EXPECT_GE(frame()->width(), frame()->sizeHint().width());
    EXPECT_GE(frame()->height(), frame()->sizeHint().height());
    EXPECT_EQ(QApplication::focusWidget(), frame()->findChild<QLineEdit*>("editCausa")) << "the cause is typed first";
    EXPECT_EQ(frame()->findChild<QLineEdit*>("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(frame()->findChild<QLineEdit*>("editNumero")->text(), "1");
    EXPECT_EQ(frame()->findChild<QLineEdit*>("editmonto")->text(), "250.00") << "the net of a price with its ITBIS";
    EXPECT_EQ(w->sale().lines.size(), 1);

    send("Papel atascado");
    EXPECT_FALSE(frameShown()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Solicitud de ReImpresion enviada correctamente!!!");
    EXPECT_EQ(request(), "NN Papel atascado");
    EXPECT_EQ(audits("solicitudreimpresion"), 1);

    ASSERT_TRUE(supervisor.decide("FC", 1, true)) << supervisor.prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(request(), "SN Papel atascado");

    // One reprint, the request used up with it, the screen cleared; the next one asks again.
    prompt.clear();
    print();
    EXPECT_EQ(printed, (QStringList{"ppReport1", "ppReport1 (reimpresión)"})) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(request(), "SS Papel atascado");
    EXPECT_TRUE(w->sale().lines.isEmpty());
    callBack();
    print();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_TRUE(frameShown());

    // A refused request: the frame again until another request is authorised.
    send("Otra copia");
    EXPECT_EQ(request(), "NN Otra copia");
    ASSERT_TRUE(supervisor.decide("FC", 1, false)) << supervisor.prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(request(), "XX Otra copia");
    print();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_TRUE(frameShown());
    frame()->findChild<QPushButton*>("btnCancelar")->click();
    EXPECT_FALSE(frameShown());

    // An administrator reprints without a request; the audit records the reprint.
    s.CurrentUser = "ADMIN";
    s.UserIsAdministrator = true;
    prompt.clear();
    print();
    EXPECT_EQ(printed.size(), 3) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(frameShown());
    EXPECT_EQ(audits("reimpresion"), 1);
    EXPECT_TRUE(w->sale().lines.isEmpty());
}

// The print buttons of the panel and of the button bar, after the sale FC 1 was sold
// and printed once; what the receipts and notes print is collected as documents.
class PointOfSalePanelPrints : public PointOfSaleReprint {
protected:
    void SetUp() override
    {
        PointOfSaleReprint::SetUp();
        open();
        w->setReportOutput([this](const ReportDocument& doc, int) { documents << doc; });
        TypeAndLeave(edit("editart_codigo"), "0001");
        if (QApplication::focusWidget() == edit("editcantidad"))
            TypeAndLeave(edit("editcantidad"), "1");
        print();
        ASSERT_EQ(printed, QStringList{"ppReport1"}) << prompt.shown.join(" | ").toStdString();
        prompt.clear();
    }

    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QFrame* panel() { return w->findChild<QFrame*>("PanelReImpresion"); }
    // The rejection panel has a "BitBtn7" of its own.
    QPushButton* panelButton(const char* name) { return panel()->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The sale FC 1 named by the type and number boxes, as after calling it back.
    void nameSale(const QString& number = "1")
    {
        edit("editTdo_codigo")->setText("FC");
        edit("editfac_codigo")->setText(number);
    }
    // A breakdown of 12 instalments for FC 1, the first due on 31/01/2027, and its
    // sale on the 30-day term.
    void breakdown()
    {
        db().insert(BaseTable("facturas_desglose"),
                    {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 1},
                     {"fac_inicial", "100.00"}, {"fac_neto", "250.00"}, {"fac_restante", "150.00"},
                     {"fac_cuotas", 12}, {"fac_monto_cuotas", "12.50"}, {"fac_fecha_vence", QDate(2027, 1, 31)}});
        db().execute("UPDATE facturas SET cpa_codigo = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                     {"30", "01", "FC", 1});
    }
    // The supervisor who approves the panel: his usr_modificar_imprimir, or no one.
    void supervisor(std::optional<QString> right)
    {
        w->setSupervisorAuthorisation([right]() -> std::optional<Row> {
            if (!right)
                return std::nullopt;
            return Row{{"usr_codigo", "SUPER"}, {"usr_modificar_imprimir", *right}};
        });
    }
    QString text(const ReportDocument& doc, const char* name)
    {
        const ReportItem* item = doc.find(QString::fromLatin1(name));
        return item ? item->text : QStringLiteral("<absent>");
    }

    QList<ReportDocument> documents;
};

TEST_P(PointOfSalePanelPrints, TheReceiptFollowsTheCompanyFormatAndNeedsABreakdown)
{
    nameSale();
    // The document type's exit disables "Recibo"; the clearing enables it again.
    button("btnRecibo")->setEnabled(true);
    button("btnRecibo")->click();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(prompt.shown, QStringList{"Documento no encontrado. Por favor verifíque.!"});

    breakdown();
    // Each layout is told by a component of its own; both are named after the sale's
    // down payment, whose breakdown names no receipt yet.
    struct Case {
        const char* format;
        const char* component;
    };
    for (const Case& c : {Case{"P", "lblConcepto2"}, Case{"", "lblConceptoCap3"}, Case{"F", "lblConceptoCap3"}}) {
        db().execute("UPDATE parametros_fac SET par_formato_factura_cr = ? WHERE cia_codigo = ?", {c.format, "01"});
        documents.clear();
        button("btnRecibo")->click();
        ASSERT_EQ(documents.size(), 1) << c.format << prompt.shown.join(" | ").toStdString();
        EXPECT_NE(documents.first().find(c.component), nullptr) << c.format;
        EXPECT_EQ(documents.first().name, "Recibo de inicial FC-1") << c.format;
    }
    EXPECT_EQ(prompt.shown.size(), 1);
}

TEST_P(PointOfSalePanelPrints, TwelveInstalmentsPrintTwelveNotesATermApart)
{
    nameSale();
    button("btnPagare")->click();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(prompt.shown, QStringList{"Por favor verifíque haber hecho el desglose de pagos correctamente y haber "
                                        "salvado el documento.!"});

    breakdown();
    button("btnPagare")->click();
    ASSERT_EQ(documents.size(), 12) << prompt.shown.join(" | ").toStdString();
    QDate due(2027, 1, 31);
    for (int n = 1; n <= 12; ++n) {
        const ReportDocument& doc = documents.at(n - 1);
        EXPECT_EQ(text(doc, "lblPagare"), QString::number(n) + "  de  12");
        EXPECT_EQ(text(doc, "lblfec_vence2"), due.toString("dd/MM/yyyy")) << n;
        due = due.addDays(30);
    }
}

TEST_P(PointOfSalePanelPrints, SaleAndReceiptPrintTheSaleThenItsReceipt)
{
    // An administrator prints again without a request; the screen is cleared after it.
    s.CurrentUser = "ADMIN";
    s.UserIsAdministrator = true;
    callBack();
    button("BitBtn1")->click();
    EXPECT_EQ(printed, (QStringList{"ppReport1", "ppReport1 (reimpresión)"})) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Documento no encontrado. Por favor verifíque.!");

    breakdown();
    callBack();
    prompt.clear();
    button("BitBtn1")->click();
    EXPECT_EQ(printed.size(), 3) << prompt.shown.join(" | ").toStdString();
    ASSERT_EQ(documents.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_NE(documents.first().find("lblConceptoCap3"), nullptr) << "ppReport2";
    EXPECT_TRUE(w->sale().lines.isEmpty());
}

// "FT/RC" on a new sale whose type presents the payment breakdown: the flow stops at
// the payment panel, and its "Aceptar" prints the sale and then its receipt.
TEST_P(PointOfSalePanelPrints, SaleAndReceiptThroughThePaymentPanelPrintTheReceiptToo)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    TypeAndLeave(edit("editart_codigo"), "0001");
    if (QApplication::focusWidget() == edit("editcantidad"))
        TypeAndLeave(edit("editcantidad"), "1");
    button("BitBtn1")->click();
    QFrame* payment = w->findChild<QFrame*>("panelfpa");
    ASSERT_TRUE(payment->isVisible()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(documents.isEmpty());

    // The sale will be FC 2; its breakdown is there when the receipt prints.
    db().insert(BaseTable("facturas_desglose"),
                {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 2},
                 {"fac_inicial", "100.00"}, {"fac_neto", "250.00"}, {"fac_restante", "150.00"}, {"fac_cuotas", 12},
                 {"fac_monto_cuotas", "12.50"}, {"fac_fecha_vence", QDate(2027, 1, 31)}});
    prompt.clear();
    payment->findChild<QPushButton*>("btnAceptar")->click();
    EXPECT_EQ(printed, (QStringList{"ppReport1", "ppReport1"})) << prompt.shown.join(" | ").toStdString();
    ASSERT_EQ(documents.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_NE(documents.first().find("lblConceptoCap3"), nullptr) << "ppReport2";

    // A plain print through the panel prints no receipt.
    TypeAndLeave(edit("editart_codigo"), "0001");
    if (QApplication::focusWidget() == edit("editcantidad"))
        TypeAndLeave(edit("editcantidad"), "1");
    button("btnImprimir")->click();
    ASSERT_TRUE(payment->isVisible()) << prompt.shown.join(" | ").toStdString();
    payment->findChild<QPushButton*>("btnAceptar")->click();
    EXPECT_EQ(printed.size(), 3) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(documents.size(), 1);
}

TEST_P(PointOfSalePanelPrints, OnlyASupervisorWithTheRightOpensThePanel)
{
    edit("editTdo_codigo")->setText("FC");
    struct Case {
        const char* name;
        std::optional<QString> right;
        bool shown;
        QStringList messages;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false, {}},
        {"without the right", QString("N"), false, {"STOP!!! Usted no tiene acceso a reimprimir."}},
        {"with the right", QString("S"), true, {}},
    };
    for (const Case& c : cases) {
        prompt.clear();
        supervisor(c.right);
        button("BitBtn6")->click();
        EXPECT_EQ(panel()->isVisible(), c.shown) << c.name;
        EXPECT_EQ(prompt.shown, c.messages) << c.name;
        EXPECT_EQ(s.CurrentUser, "CAJERO") << "the session stays the cashier's: " << c.name;
    }
}

TEST_P(PointOfSalePanelPrints, ThePanelProposesTheLastSaleOfTheType)
{
    db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, fac_estado, fac_neto) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"01", "01", "FC", 14, "A", 1234.5});
    edit("editTdo_codigo")->setText("FC");
    edit("edittrs")->setText("15");
    supervisor(QString("S"));
    button("BitBtn6")->click();
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(edit("editfac_codigo2")->text(), "14");
    EXPECT_EQ(edit("Editmonto")->text(), "1,234.50");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    // Another number typed and left: its own amount, or a refusal that leaves "0.00".
    TypeAndLeave(edit("editfac_codigo2"), "1");
    EXPECT_EQ(edit("Editmonto")->text(), "250.00");
    TypeAndLeave(edit("editfac_codigo2"), "99");
    EXPECT_EQ(edit("Editmonto")->text(), "0.00");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Factura no encontrada."});
    EXPECT_EQ(QApplication::focusWidget(), edit("editfac_codigo2"));
}

TEST_P(PointOfSalePanelPrints, TheReprintPrintsWithoutARequestAndClosesThePanel)
{
    edit("editTdo_codigo")->setText("FC");
    supervisor(QString("S"));
    button("BitBtn6")->click();
    ASSERT_TRUE(panel()->isVisible());

    // Refused: a sale that does not exist, a voided one; the panel stays for another number.
    db().execute("UPDATE facturas SET fac_estado = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                 {"R", "01", "FC", 1});
    struct Case {
        const char* number;
        const char* message;
    };
    for (const Case& c : {Case{"", "Debe digitar un número de factura."}, Case{"99", "STOP!!! Factura no encontrada."},
                          Case{"1", "STOP!!! Esta Factura está nula."}}) {
        edit("editfac_codigo2")->setText(c.number);
        prompt.clear();
        panelButton("BitBtn7")->click();
        EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), QString::fromUtf8(c.message)) << c.number;
        EXPECT_EQ(printed.size(), 1) << c.number;
        EXPECT_TRUE(panel()->isVisible()) << c.number;
    }

    // A cashier's reprint from the panel asks for no request; one approval, one reprint.
    db().execute("UPDATE facturas SET fac_estado = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                 {"A", "01", "FC", 1});
    edit("editfac_codigo2")->setText("1");
    prompt.clear();
    panelButton("BitBtn7")->click();
    EXPECT_EQ(printed, (QStringList{"ppReport1", "ppReport1 (reimpresión)"})) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(frameShown());
    EXPECT_EQ(request(), "");
    EXPECT_FALSE(panel()->isVisible());
}

TEST_P(PointOfSalePanelPrints, CancelAndCopyCloseThePanel)
{
    edit("editTdo_codigo")->setText("FC");
    supervisor(QString("S"));
    button("BitBtn6")->click();
    panelButton("btncancelreimpresion")->click();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit("editart_codigo"));

    callBack();
    ASSERT_EQ(edit("editfac_codigo")->text(), "1");
    button("BitBtn6")->click();
    panelButton("BitBtn11")->click();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(edit("editfac_codigo")->text(), "");
    EXPECT_EQ(edit("editncf_secuencia")->text(), "");
    EXPECT_EQ(edit("editfac_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(w->sale().lines.size(), 1) << "the sale stays on screen as a new one";
}

QUORBIT_ON_ALL_ENGINES(PointOfSaleReprint);
QUORBIT_ON_ALL_ENGINES(PointOfSalePanelPrints);

}  // namespace
