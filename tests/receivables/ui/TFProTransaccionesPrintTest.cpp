#include "receivables/ui/TFProTransaccionesFixture.h"

#include "output/ReportDocument.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/Errors.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// An income receipt RI-1 of customer C1 for 150.00, saved from the window; the
// window's reports are recorded instead of printed.
class ReceiptWindowPrint : public ReceiptWindowTest {
protected:
    void SetUp() override
    {
        ReceiptWindowTest::SetUp();
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "COMERCIAL DEMO SRL"}});
        db().insert(BaseTable("localidades"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "SUCURSAL CENTRO"}});
        db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ?, tdo_autorizar_imprimir = ? WHERE tdo_codigo = ?",
                     {"N", "N", "RI"});
    }

    void saveReceipt()
    {
        open();
        window->outputReport = [this](const ReportDocument&, bool toPrinter) {
            printed << toPrinter;
            return toPrinter;
        };
        type("edittdo_codigo", "RI");
        type("editclt_codigo", "C1");
        type("editmonto", "150");
        QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
        ASSERT_EQ(edit("editcxc_codigo")->text(), "1");
    }

    void showSaved()
    {
        type("edittdo_codigo", "RI");
        type("editcxc_codigo", "1");
        ASSERT_EQ(edit("editclt_codigo")->text(), "C1");
    }

    void imprimir() { QTest::mouseClick(button("BtnImprimir"), Qt::LeftButton); }
    Row stored() { return *db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?", {"RI", 1}); }
    TFrameSolicitudReImpresion* frame()
    {
        return window->findChild<TFrameSolicitudReImpresion*>("FrameSolicitudReImpresion1");
    }

    QList<bool> printed;
};

// "Imprimir" on the pending receipt just saved posts it, prints it (on the printer, or
// in the preview with "Vista previa"), marks a print that reached the printer and
// empties the window, whose "Grabar" is ready for the next receipt.
TEST_P(ReceiptWindowPrint, ImprimirPostsAPendingReceiptPrintsItAndClearsTheWindow)
{
    saveReceipt();
    imprimir();
    EXPECT_EQ(printed, QList<bool>{true});
    EXPECT_EQ(stored().text("cxc_estado"), "A");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "S");
    EXPECT_EQ(Money::fromVariant(db().scalar(
                  "SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = ? AND pag_codigo = ?", {"FC", "02"})),
              M("50"));
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
    EXPECT_TRUE(frame()->isHidden());
}

TEST_P(ReceiptWindowPrint, VistaPreviaShowsThePreviewAndMarksNothing)
{
    saveReceipt();
    window->findChild<QCheckBox*>("cbvistaprevia")->setChecked(true);
    imprimir();
    EXPECT_EQ(printed, QList<bool>{false});
    EXPECT_EQ(stored().text("cxc_estado"), "A");
    EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
}

// A printed receipt prints again for an administrator only; anyone else gets the
// reprint-request frame, filled for the receipt, and nothing is printed.
TEST_P(ReceiptWindowPrint, ASecondPrintNeedsAnAdministratorOrShowsTheRequestFrame)
{
    saveReceipt();
    imprimir();
    ASSERT_EQ(printed, QList<bool>{true});
    for (const bool administrator : {false, true}) {
        SCOPED_TRACE(administrator);
        s.UserIsAdministrator = administrator;
        printed.clear();
        showSaved();
        imprimir();
        // (An empty list of bool is compared by its size: Qt's comparison hands
        // memcmp a null pointer then.)
        if (administrator)
            EXPECT_EQ(printed, QList<bool>{true});
        else
            EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(frame()->isVisible(), !administrator);
        if (!administrator) {
            EXPECT_EQ(frame()->request().number, 1);
            EXPECT_EQ(frame()->request().documentType, "RI");
            frame()->hide();
            QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
        }
    }
}

// A receipt handed over to be looked at only: printing a pending one would post it,
// so it is refused and stays pending; once posted it prints as usual.
TEST_P(ReceiptWindowPrint, AViewOnlyReceiptPrintsOnlyWhenPosted)
{
    saveReceipt();
    struct Case {
        const char* name;
        bool postFirst;
        const char* state;
        QList<bool> printed;
        QStringList shown;
    } cases[] = {
        {"pending: refused", false, "P", {},
         {QString::fromUtf8("STOP!!! Este documento está pendiente y se muestra solo para consulta: imprimirlo lo "
                            "aplicaría.")}},
        {"posted: printed", true, "A", {true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.postFirst)
            db().execute("UPDATE transacciones_cxc SET cxc_estado = 'A', cxc_autorizada = 'S' "
                         "WHERE tdo_codigo = 'RI' AND cxc_codigo = 1");
        window->close();  // its hand-over values go as it closes
        window.reset();
        s.PresetDocumentType = "RI";
        s.PresetDocumentNumber = 1;
        s.DocumentViewOnly = true;
        open();
        EXPECT_FALSE(s.DocumentViewOnly) << "the window keeps view-only as its own mode";
        window->outputReport = [this](const ReportDocument&, bool toPrinter) {
            printed << toPrinter;
            return toPrinter;
        };
        printed.clear();
        prompt.clear();
        imprimir();
        EXPECT_EQ(printed.size(), c.printed.size());
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(stored().text("cxc_estado"), c.state);
    }
}

TEST_P(ReceiptWindowPrint, ImprimirWithoutANumberIsRefused)
{
    open();
    window->outputReport = [this](const ReportDocument&, bool toPrinter) {
        printed << toPrinter;
        return true;
    };
    type("edittdo_codigo", "RI");
    prompt.clear();
    imprimir();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar un número de documento."});
    EXPECT_TRUE(printed.isEmpty());
}

// A print that does not reach paper leaves the window usable: the message, then
// "Imprimir" again (the printer there now) prints the receipt, and "Grabar", "Limpiar"
// and closing the window still work.
struct FailedPrint {
    bool printerThere;    // what the printer check answers
    QString shown;        // the one message of the failed print
    QString estado;       // the receipt after it
    bool grabarEnabled;   // a posted receipt is no longer saved from the window
};

class ReceiptWindowFailedPrint : public ReceiptWindowPrint {
protected:
    void failThenLeave(const FailedPrint& c)
    {
        printerThere = c.printerThere;
        saveReceipt();
        // The window's own output: a missing printer or one that fails throws.
        window->outputReport = [&c](const ReportDocument&, bool toPrinter) -> bool {
            if (toPrinter && !c.printerThere)
                throw UserError("No hay una impresora predeterminada.");
            throw UserError("La impresora no responde.");
        };
        prompt.clear();
        imprimir();
        EXPECT_EQ(prompt.shown, QStringList{c.shown});
        EXPECT_EQ(stored().text("cxc_estado"), c.estado);
        EXPECT_EQ(stored().text("cxc_ind_impresa"), "N");
        EXPECT_EQ(edit("editcxc_codigo")->text(), "1") << "the receipt stays shown";
        EXPECT_EQ(button("btnGrabar")->isEnabled(), c.grabarEnabled);

        printerThere = true;
        window->outputReport = [this](const ReportDocument&, bool toPrinter) {
            printed << toPrinter;
            return toPrinter;
        };
        prompt.clear();
        imprimir();
        EXPECT_EQ(printed, QList<bool>{true}) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(stored().text("cxc_ind_impresa"), "S");

        QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
        QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
        EXPECT_EQ(edit("editcxc_codigo")->text(), "");
        EXPECT_TRUE(button("btnGrabar")->isEnabled());
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
    }
};

// Without a printer the receipt is refused before it is posted, naming "Vista previa".
TEST_P(ReceiptWindowFailedPrint, WithoutAPrinterNothingIsPosted)
{
    failThenLeave({false, "No hay una impresora disponible. Marque Vista previa para ver el recibo en pantalla.", "P",
                   true});
}

// A printer that fails after the posting says the receipt was recorded.
TEST_P(ReceiptWindowFailedPrint, APrinterFailingAfterThePostingSaysTheReceiptWasRecorded)
{
    failThenLeave({true, "El recibo RI-1 fue registrado, pero no se pudo imprimir: La impresora no responde.", "A",
                   false});
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReceiptWindowPrint);
QUORBIT_ON_ALL_ENGINES(ReceiptWindowFailedPrint);
