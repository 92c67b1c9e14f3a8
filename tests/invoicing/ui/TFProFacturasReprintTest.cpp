#include "invoicing/ui/TFProFacturas.h"

#include "cash/ui/ReprintSupervisor.h"
#include "invoicing/ui/InvoiceGridTyping.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database at a location that issues no e-CF: a cashier (a user who is no
// administrator) saves a cash invoice FC of 2 x 0001 on the invoice screen and prints
// it; a supervisor decides his reprint requests at another workstation. The layouts
// are a runner that takes every print as printed.
class InvoiceScreenReprint : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        s.CurrentUser = "CAJERO";
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado) VALUES (?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO", "A"});
        db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo, usr_factura_contado) "
                     "VALUES (?, ?, ?, ?)",
                     {"CAJERO", "01", "01", "S"});
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        EXPECT_FALSE(db().inTransaction());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The screen with the saved invoice on it.
    std::unique_ptr<TFProFacturas> openSaved()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgDetalle");
        TypeInvoiceLine(grid, {"01", "0001", "2"});
        w->findChild<QPushButton*>("btnGrabar")->click();
        number = w->findChild<QLineEdit*>("editfac_codigo")->text().toLongLong();
        EXPECT_GT(number, 0) << prompt.shown.join(" | ").toStdString();
        w->setLayoutRunner([this](const QString& layout, const InvoicePrintSettings& settings) {
            printed << layout + (settings.visible.value("lblreimpresion") ? " (reimpresión)" : "");
            return LayoutRun{true};
        });
        prompt.clear();
        return w;
    }

    // "Factura(F4)" in the grid, as the cashier prints, back at his screen.
    void f4()
    {
        QWidget* screen = grid->window();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        QTest::keyClick(grid, Qt::Key_F4);
    }

    // Types the cause into the frame and presses "Enviar".
    void send(TFrameSolicitudReImpresion* frame, const QString& cause)
    {
        QLineEdit* box = frame->findChild<QLineEdit*>("editCausa");
        box->setFocus();
        QTest::keyClicks(box, cause);
        frame->findChild<QPushButton*>("btnEnviar")->click();
    }

    // The cashier's request for the invoice: "<autorizada><impresa> <cause>", empty when none.
    QString request()
    {
        const std::optional<Row> row =
            db().row("SELECT indicador_autorizada, indicador_impresa, causa_reimpresion, cliente, monto_transaccion "
                     "FROM autorizacion_reimpresion WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                     "numero_transaccion = ? AND solicitado_por = ?",
                     {"01", "01", "FC", number, "CAJERO"});
        if (!row)
            return QString();
        return row->text("indicador_autorizada").trimmed() + row->text("indicador_impresa").trimmed() + " " +
               row->text("causa_reimpresion");
    }

    qint64 audits(const char* process)
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ? AND numero = ? "
                           "AND usr_codigo = ?",
                           {QString::fromLatin1(process), "FC", number, s.CurrentUser})
            .toLongLong();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
    qint64 number = 0;
    QStringList printed;  // the layouts that printed, in order
};

// The whole round of a reprint on the invoice screen: the second print asks for a
// request, "Enviar" records it, the supervisor authorises it, it serves one reprint
// and the next one asks again; a refused request serves none; an administrator
// reprints without any, and the audit says so.
TEST_P(InvoiceScreenReprint, ARequestAuthorisedInTheWindowServesOneReprint)
{
    auto w = openSaved();
    TFrameSolicitudReImpresion* frame = w->reprintFrame();
    ReprintSupervisor supervisor(testDatabase().connect());

    f4();
    ASSERT_EQ(printed, QStringList{"ppReport1"}) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(frame->isVisible());

    // The second print shows the frame with the invoice and prints nothing.
    f4();
    EXPECT_EQ(printed.size(), 1);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_GE(frame->width(), frame->sizeHint().width());
    EXPECT_GE(frame->height(), frame->sizeHint().height());
    EXPECT_EQ(frame->findChild<QLineEdit*>("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(frame->findChild<QLineEdit*>("editNumero")->text(), QString::number(number));
    EXPECT_EQ(frame->findChild<QLineEdit*>("editmonto")->text(), "590.00");
    EXPECT_EQ(frame->findChild<QLineEdit*>("editCausa")->text(), "");

    send(frame, "Papel atascado");
    EXPECT_FALSE(frame->isVisible()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Solicitud de ReImpresion enviada correctamente!!!");
    EXPECT_EQ(request(), "NN Papel atascado");
    EXPECT_EQ(audits("solicitudreimpresion"), 1);

    // Not authorised yet: the frame again.
    f4();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(printed.size(), 1);
    frame->findChild<QPushButton*>("btnCancelar")->click();
    EXPECT_FALSE(frame->isVisible());

    ASSERT_TRUE(supervisor.decide("FC", number, true)) << supervisor.prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(request(), "SN Papel atascado");
    EXPECT_EQ(supervisor.search("FC", number), QStringList()) << "decided requests leave the list";

    // One reprint, the request used up with it; the next one asks again.
    prompt.clear();
    f4();
    EXPECT_EQ(printed, (QStringList{"ppReport1", "ppReport1 (reimpresión)"})) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(request(), "SS Papel atascado");
    f4();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_TRUE(frame->isVisible());

    // A refused request: the frame again until another request is authorised.
    send(frame, "Otra copia");
    EXPECT_EQ(request(), "NN Otra copia");
    ASSERT_TRUE(supervisor.decide("FC", number, false)) << supervisor.prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(request(), "XX Otra copia");
    f4();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_TRUE(frame->isVisible());
    send(frame, "Copia para el cliente");
    EXPECT_EQ(request(), "NN Copia para el cliente");
    EXPECT_EQ(supervisor.search("FC", number), QStringList{QString::number(number)});
    f4();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_TRUE(frame->isVisible());
    frame->findChild<QPushButton*>("btnCancelar")->click();

    // An administrator reprints without a request; the audit records the reprint.
    s.CurrentUser = "ADMIN";
    s.UserIsAdministrator = true;
    prompt.clear();
    f4();
    EXPECT_EQ(printed.size(), 3) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(audits("reimpresion"), 1);
    EXPECT_EQ(request(), "NN Copia para el cliente") << "the cashier's request is not touched";
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenReprint);

}  // namespace
