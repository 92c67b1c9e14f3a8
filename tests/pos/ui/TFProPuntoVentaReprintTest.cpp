#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "cash/ui/ReprintSupervisor.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class NoPrinters : public SystemPrinters {
public:
    QString defaultPrinterName() override { return QStringLiteral("Termica"); }
    void sendRaw(const QString&, const QByteArray&) override {}
};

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

QUORBIT_ON_ALL_ENGINES(PointOfSaleReprint);

}  // namespace
