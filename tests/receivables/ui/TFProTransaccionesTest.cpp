/*
 * Drives the receipt window through its named fields, buttons and grid as a user would, then
 * checks what it shows, asks and stores. A test seeds rows first, sets any hand-over values in the
 * session object before open(), types into fields so that their exit checks run, and reads back
 * the widgets and tables. The window speaks by two routes that must be read differently: prompts
 * are recorded in prompt.shown, while system message windows leave their text in the session and
 * are read with takeSystemMessage(). Recorded prompts are cleared just before the step under test,
 * so that only that step's prompts are compared.
 */
#include "receivables/ui/TFProTransaccionesFixture.h"

#include "session/ui/ChildWindows.h"

#include <QLabel>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ReceiptWindow : public ReceiptWindowTest {
protected:
    // The system message window's text; the windows are closed and the receipt
    // window is active again.
    QString takeSystemMessage()
    {
        // The text is copied first, because the session's copy is emptied below so that the next
        // call can't read an old message as a new one.
        const QString text = s.SystemMessageText;
        for (Tfmensage* message : window->findChildren<Tfmensage*>())
            message->close();
        s.SystemMessageText.clear();
        // An open message window may have taken the activation, and the typing and focus checks
        // that follow need the receipt window to be active again.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return text;
    }

    int receiptRows() { return db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'RI'").toInt(); }
};

TEST_P(ReceiptWindow, OpensWithTheUsersDrawerTheDateAndTheGridsColumns)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Registro de Recibos de Ingresos");
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");
    EXPECT_EQ(edit("editcaja")->text(), "CAJA 01");
    EXPECT_EQ(edit("editcxc_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(edit("editmon_codigo")->text(), "DOP");
    EXPECT_EQ(edit("editmon_tasa")->text(), "1.00");
    ASSERT_EQ(grid()->columnCount(), 16);
    EXPECT_EQ(grid()->horizontalHeaderItem(8)->text(), "Descto Pagaré");
    // Columns 0 to 10 are visible and 11 to 15 hidden, which is why the expected rows in these
    // tests have eleven cells.
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(grid()->isColumnHidden(c), c >= 11) << c;
    EXPECT_EQ(pendingList()->columnCount(), 13);
    EXPECT_TRUE(pendingList()->isHidden());
    EXPECT_EQ(pendingList()->toolTip(), "Haga Doble Click para seleccionar o Retornar");
    EXPECT_EQ(pages()->tabText(0), "Documentos Afectados");
    EXPECT_EQ(pages()->tabText(1), "Detalle Contable");
    EXPECT_TRUE(button("BtnImprimir")->isEnabled());
    EXPECT_TRUE(window->findChild<QCheckBox*>("cbfactura")->isChecked());
}

// One type code and what leaving the type field must give. An empty message means that no system
// message may appear, and documentsPage also decides which tab must be current: 0 when true, 1
// when false.
struct TypeCase {
    const char* code;
    bool documentsPage;
    bool pendingButton;
    const char* message;
};

// Income receipts show the documents page; a credit-side FT receipt only the
// accounting page; other classes and unknown types are refused.
TEST_P(ReceiptWindow, TypeExitShowsTheRightPageOrRefusesTheType)
{
    // The cases run in one window, each code typed over the last, so the order counts: RI first
    // shows the documents page and FT2 must then hide it again.
    const TypeCase cases[] = {
        {"RI", true, true, ""},
        {"FT2", false, false, ""},
        {"ND", false, false,
         "El tipo de documento 'ND' no es válido en esta pantalla. Revise como está configurado e intente nuevamente."},
        {"FC", false, false,
         "El tipo de documento 'FC' no es válido en esta pantalla. Revise como está configurado e intente nuevamente."},
        {"XX", false, false, "El tipo de documento 'XX' no existe."},
    };
    open();
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.code);
        type("edittdo_codigo", c.code);
        EXPECT_EQ(takeSystemMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(button("btnbalance")->isEnabled(), c.pendingButton);
        // For an unknown type only the message and the disabled button are checked; the state of
        // the pages is left open.
        if (QString(c.code) == "XX")
            continue;
        EXPECT_EQ(pages()->isTabVisible(0), c.documentsPage);
        EXPECT_EQ(pages()->currentIndex(), c.documentsPage ? 0 : 1);
    }
}

TEST_P(ReceiptWindow, TypeWithoutReceivablesIsRefused)
{
    // The setting is changed before the window opens. The refusal expected here names the
    // receivables setting, unlike the wording for a type of the wrong class.
    db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'N' WHERE tdo_codigo = 'NC'");
    open();
    type("edittdo_codigo", "NC");
    EXPECT_EQ(takeSystemMessage(), "El tipo de documento 'NC' no es válido en esta pantalla debido a que no tiene "
                                   "especificado que afecta cuentas por cobrar en su configuración.");
}

TEST_P(ReceiptWindow, UnknownCustomerIsRefusedWithAnEmptyStatus)
{
    open();
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editclt_codigo", "ZZ");
    // Both prompts come, in this order. The second ends after the colon because there is no
    // customer row to take a status from.
    EXPECT_EQ(prompt.shown, (QStringList{"Cliente no encontrado. Por favor verifique.",
                                         "STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: "}));
    EXPECT_EQ(edit("editclt_codigo")->text(), "ZZ") << "the typed code stays";
    EXPECT_TRUE(pendingList()->isHidden());
}

TEST_P(ReceiptWindow, CustomerWithAPendingReceiptIsRefusedOnANewReceiptOnly)
{
    // The arguments after the number are state, authorised and printed, then the instalments:
    // receipt 5 is pending, authorised, not printed and has no lines. Its being pending is enough
    // to refuse C1 on a new receipt.
    savedReceipt(5, "P", "S", "N", {});
    open();
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editclt_codigo", "C1");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Este cliente tiene transacciones pendientes en esta localidad."});
    EXPECT_EQ(edit("editclt_nombre")->text(), "CLIENTE UNO");
    EXPECT_TRUE(edit("editclt_codigo")->hasFocus()) << "the cursor goes back to the customer";

    // The pending receipt itself is shown with its customer.
    edit("editclt_codigo")->clear();
    // The focus leaves the emptied customer field before the prompts are cleared, so a prompt
    // raised by that move is not counted against the loading of receipt 5.
    edit("editcxc_codigo")->setFocus();
    prompt.clear();
    type("editcxc_codigo", "5");
    EXPECT_FALSE(prompt.contains("pendientes en esta localidad"));
    EXPECT_EQ(edit("editclt_codigo")->text(), "C1");
}

TEST_P(ReceiptWindow, CreditSideFtReceiptSkipsThePendingChecksAndList)
{
    // The same pending receipt that makes an RI receipt refuse C1 is in place, so the empty prompt
    // list shows that the check is skipped for FT2 and not merely that nothing was pending.
    savedReceipt(5, "P", "S", "N", {});
    open();
    type("edittdo_codigo", "FT2");
    prompt.clear();
    type("editclt_codigo", "C1");
    EXPECT_EQ(prompt.shown, QStringList{});
    EXPECT_TRUE(pendingList()->isHidden());
    EXPECT_EQ(pendingList()->rowCount(), 0);
    EXPECT_EQ(edit("editcob_codigo")->text(), "COB1") << "the customer's collector";
    EXPECT_EQ(edit("editcobrador")->text(), "COBRADOR");
    EXPECT_EQ(edit("editvendedor")->text(), "VENDEDOR");
}

// Whether a customer is of a related group (no late fee) travels with the receipt of
// that customer.
TEST_P(ReceiptWindow, TheRelatedGroupFlagIsThatOfTheReceiptsCustomer)
{
    // The flag depends on two rows: the group REL marked 'S' and customer C2 placed in it. Without
    // either, the first check below would fail.
    db().insert(BaseTable("clientes_grupos"),
                Row{{"cia_codigo", "01"}, {"cgr_codigo", "REL"}, {"cgr_indicador_relacionado", "S"}});
    db().execute("UPDATE clientes SET cgr_codigo = 'REL' WHERE clt_codigo = 'C2'");
    open();
    type("edittdo_codigo", "FT2");
    type("editclt_codigo", "C2");
    EXPECT_TRUE(window->receipt().RelatedCustomerFlag);
    // The flag must fall with "Limpiar" itself, before another customer is typed; the type is then
    // entered again for the new receipt.
    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_FALSE(window->receipt().RelatedCustomerFlag);
    type("edittdo_codigo", "FT2");
    type("editclt_codigo", "C1");
    EXPECT_FALSE(window->receipt().RelatedCustomerFlag);
}

// One drawer code typed with or without a receipt number in the window. An empty message means the
// drawer is accepted and the cursor may move on.
struct DrawerCase {
    const char* drawer;
    const char* number;  // the receipt shown, or none
    const char* message;
};

// A petty-cash drawer is never taken; a closed one only while no saved receipt is shown.
TEST_P(ReceiptWindow, DrawerExitRefusesPettyCashAndAClosedDrawerOfANewReceipt)
{
    // Drawer 03 is opened so that its refusal can only come from its being petty cash. If it were
    // closed, the case could not tell the two reasons apart.
    db().execute("UPDATE caja SET caj_estado = 'A' WHERE caj_codigo = '03'");
    const DrawerCase cases[] = {
        {"01", "", ""},
        {"02", "", "Esta caja no esta abierta."},
        {"02", "1", ""},
        {"03", "", "STOP!!! Esta es una caja chica por lo que no se puede usar en este tipo de transacción."},
        {"99", "", "Caja no encontrada."},
    };
    savedReceipt(1, "P", "N", "N", {"01"});
    open();
    type("edittdo_codigo", "RI");
    for (const DrawerCase& c : cases) {
        SCOPED_TRACE(std::string(c.drawer) + "/" + c.number);
        // setText puts the number in without any typing or leaving of the field, so only its
        // presence changes between the two cases of drawer 02: refused as closed with no number,
        // accepted with number 1.
        edit("editcxc_codigo")->setText(c.number);
        prompt.clear();
        type("editcaj_codigo", c.drawer);
        EXPECT_EQ(prompt.shown.join("|"), QString::fromUtf8(c.message));
        EXPECT_EQ(edit("editcaj_codigo")->text(), c.drawer) << "the field keeps its text";
        // The expected focus follows from the message: any text means a refusal, and then the
        // cursor must still be in the drawer field.
        EXPECT_EQ(edit("editcaj_codigo")->hasFocus(), *c.message != 0) << "a refused drawer keeps the cursor";
    }
}

// A saved receipt's state, authorisation and printing, the user's right to change printed
// receipts, and the prompts and "Grabar" state that loading it must give.
struct LoadCase {
    const char* name;
    const char* state;
    const char* authorised;
    const char* printed;
    const char* userRight;  // usr_modificar_imprimir; "-" no user row, "I" an inactive one
    QStringList messages;
    bool grabar;
};

TEST_P(ReceiptWindow, LoadingShowsTheStateAndDecidesOnGrabar)
{
    // "Grabar" is off in two situations: a rejected receipt, and a printed one whose user lacks
    // the right. The right plays no part while the receipt is unprinted, and a posted receipt
    // still leaves the button on.
    const LoadCase cases[] = {
        {"posted", "A", "N", "N", "S", {"Transacción actualizada."}, true},
        {"authorised", "P", "S", "N", "S", {"Transacción autorizada."}, true},
        {"pending", "P", "N", "N", "S", {}, true},
        {"rejected", "R", "N", "N", "S", {"Transacción Rechazada."}, false},
        {"printed, user may change", "P", "N", "S", "S", {}, true},
        {"printed, user may not", "P", "N", "S", "N", {"Usted no tiene acceso a modificar esta transaccion"}, false},
        {"printed, no user row", "P", "N", "S", "-", {"Usted no tiene acceso a modificar esta transaccion"}, false},
        {"printed, inactive user", "P", "N", "S", "I", {"Usted no tiene acceso a modificar esta transaccion"}, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves receipt 1 anew and needs its own user row or none, so the rows of the
        // case before are removed first.
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'RI'");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM usuarios");
        // The inactive user is given the right 'S', so the refusal in that case can only come from
        // the user's state.
        if (QString(c.userRight) != "-")
            db().insert(BaseTable("usuarios"),
                        Row{{"usr_codigo", "CAJERO"},
                            {"cia_codigo", "01"},
                            {"usr_estado", QString(c.userRight) == "I" ? "I" : "A"},
                            {"usr_modificar_imprimir", QString(c.userRight) == "I" ? "S" : c.userRight}});
        savedReceipt(1, c.state, c.authorised, c.printed, {"01"});
        open();
        type("edittdo_codigo", "RI");
        prompt.clear();
        type("editcxc_codigo", "1");
        EXPECT_EQ(prompt.shown, c.messages);
        EXPECT_EQ(button("btnGrabar")->isEnabled(), c.grabar);
        EXPECT_EQ(edit("editclt_nombre")->text(), "CLIENTE UNO");
        EXPECT_EQ(conceptText(), "ABONO");
        // The saved line applies 75.00 to an instalment of 100.00, which leaves 25.00 in the last
        // visible column.
        EXPECT_EQ(row(0), (QStringList{"FC", "100", "01", "10/01/2025", "100.00", "0.00", "0.00", "0.00", "0.00",
                                       "75.00", "25.00"}));
        EXPECT_EQ(edit("editNetoAplicar")->text(), "75.00");
        EXPECT_EQ(edit("editaplicado")->text(), "150.00");
        EXPECT_EQ(edit("editpendienteaplicar")->text(), "0.00");
    }
}

TEST_P(ReceiptWindow, ASecondLoadLeavesNoRowOfTheFirst)
{
    // The second receipt must be the shorter one: with as many lines as the first, it would
    // overwrite every row and a leftover could not show.
    savedReceipt(1, "P", "N", "N", {"01", "02"});
    savedReceipt(2, "P", "N", "N", {"01"});
    open();
    type("edittdo_codigo", "RI");
    type("editcxc_codigo", "1");
    // The grid keeps one empty row after the lines, so two instalments give three rows and one
    // gives two.
    ASSERT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(grid()->cell(1, 2), "02");
    type("editcxc_codigo", "2");
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->cell(0, 2), "01");
    EXPECT_EQ(row(1), QStringList(11, QString())) << "nothing of receipt 1 is left to be saved again";
    EXPECT_EQ(edit("editNetoAplicar")->text(), "75.00");
}

TEST_P(ReceiptWindow, AnUnknownNumberOfASequencedTypeIsRefusedAndTheReceiptShownStays)
{
    savedReceipt(1, "P", "N", "N", {"01"});
    open();
    type("edittdo_codigo", "RI");
    type("editcxc_codigo", "1");
    // Number 9 was never saved. The lookup must fail before anything is cleared, since receipt 1
    // has to be still on screen afterwards.
    type("editcxc_codigo", "9");
    EXPECT_EQ(takeSystemMessage(), "Recibo no encontrado. Verifique si ha especificado correctamente el tipo de "
                                   "documento y el número e inténtelo nuevamente.");
    EXPECT_EQ(grid()->cell(0, 2), "01");
}

TEST_P(ReceiptWindow, ANumberThatIsNotWholeIsRefused)
{
    savedReceipt(1, "P", "N", "N", {"01"});
    open();
    type("edittdo_codigo", "RI");
    // Receipt 1 exists, so a reading that kept only the leading 1 of "1.5" would find it and fill
    // in the customer. The empty customer field shows that nothing was loaded.
    for (const char* typed : {"1.5", "1' OR '1'='1", "-1"}) {
        SCOPED_TRACE(typed);
        prompt.clear();
        type("editcxc_codigo", typed);
        EXPECT_EQ(prompt.shown, QStringList{"El número de transacción debe ser un número entero."});
        EXPECT_EQ(edit("editclt_codigo")->text(), "");
    }
}

TEST_P(ReceiptWindow, LoadingWithoutATypeAsksForIt)
{
    open();
    // Any type the window opens with is removed, so that the number is typed with no type at all.
    edit("edittdo_codigo")->clear();
    type("editcxc_codigo", "1");
    EXPECT_EQ(takeSystemMessage(),
              "Debe especificar un tipo de documento antes de hacer cualquier busqueda en esta pantalla.");
}

// A receipt handed over by the inquiry to be looked at: shown, but nothing changes it.
TEST_P(ReceiptWindow, AReceiptHandedOverViewOnlyIsShownButCannotBeChanged)
{
    // The hand-over values must be in the session before open(), because the window loads the
    // receipt while opening and nothing is typed here.
    savedReceipt(1, "P", "N", "N", {"01", "02"});
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 1;
    s.DocumentViewOnly = true;
    open();
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_EQ(grid()->cell(1, 2), "02");
    for (const char* name : {"edittdo_codigo", "editcxc_codigo", "editclt_codigo", "editmonto", "editcaj_codigo"})
        EXPECT_FALSE(edit(name)->isEnabled()) << name;
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_FALSE(button("btnbalance")->isEnabled());

    // Disabled fields alone do not prove that the grid or the shortcuts are closed too, so an
    // amount is typed into column 9, Ctrl+Delete is pressed on the row and Alt+G on the window.
    // The row must stay the same and the count at three: two lines and the empty one.
    const QStringList before = row(0);
    grid()->setFocus();
    grid()->setCurrentCell(0, 9);
    QTest::keyClicks(grid(), "5");
    QTest::keyClick(grid(), Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(row(0), before);
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0) << "nothing saved";
    // The window keeps view-only as its own mode; a window opened next is not view-only.
    EXPECT_FALSE(s.DocumentViewOnly);
}

// The invoice another screen shows (FC 100, of the invoice class) is no receipt: the
// window leaves it to that screen and starts a receipt, as "Limpiar" does again.
TEST_P(ReceiptWindow, AnInvoiceHandedOverIsLeftToItsWindow)
{
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 100;
    open();
    EXPECT_EQ(s.SystemMessageText, "");
    // Only "not FC" is asked, since the window may start with a type of its own.
    EXPECT_NE(edit("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_EQ(s.PresetDocumentType, "FC");
    EXPECT_EQ(s.PresetDocumentNumber, 100);
    // The preset is still in the session at this point, so clearing the receipt must not pick the
    // invoice up either.
    window->btnLimpiarClick();
    EXPECT_NE(edit("edittdo_codigo")->text(), "FC");
    EXPECT_EQ(s.PresetDocumentNumber, 100);
}

TEST_P(ReceiptWindow, ClosingClearsTheHandOverValues)
{
    s.PresetCustomerCode = "C2";
    s.PresetDocumentType = "RI";
    s.QueuedReceiptNumber = 0;
    open();
    // The numbers are set after opening, with the queued number at 0 until then, so opening has no
    // receipt to load or collect and the zeros read below can only come from closing.
    s.PresetDocumentNumber = 4;
    s.QueuedReceiptNumber = 3;
    window->close();
    EXPECT_EQ(s.PresetCustomerCode, "");
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_EQ(s.QueuedReceiptNumber, 0);
}

TEST_P(ReceiptWindow, AnexoWithoutANumberAsksForOne)
{
    open();
    prompt.clear();
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de continuar, debe digitar un número de transacción."});
}

// A refusal met inside the save's transaction is shown after the rollback, and the
// window keeps the receipt as it was.
TEST_P(ReceiptWindow, ARefusalInsideTheSaveIsShownAfterTheRollback)
{
    open();
    type("edittdo_codigo", "FT2");
    type("editclt_codigo", "C1");
    type("editmonto", "80");
    EXPECT_EQ(edit("editNetoAplicar")->text(), "80.00");
    // Both changes come after the fields are filled, when the drawer and the type have already
    // passed their own checks. The refusal is therefore first met during the save.
    db().execute("UPDATE caja SET caj_estado = 'C' WHERE caj_codigo = '01'");
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S' WHERE tdo_codigo = 'FT2'");
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_TRUE(prompt.contains("Esta caja no está abierta!!!")) << prompt.shown.join("|").toStdString();
    EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    EXPECT_EQ(edit("editNetoAplicar")->text(), "80.00");
    EXPECT_TRUE(edit("editclt_codigo")->isEnabled());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'FT2'").toInt(), 0);
    // The sequence still stands at 0, so a refused save uses up no number and the next receipt
    // leaves no gap.
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'FT2'").toInt(), 0);
}

// A credit-side FT receipt leaves its whole amount as the customer's open balance.
TEST_P(ReceiptWindow, GrabarStoresACreditSideReceiptAndShowsItsNumber)
{
    open();
    type("edittdo_codigo", "FT2");
    type("editclt_codigo", "C1");
    type("editmonto", "80");
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    // This is the type's first stored receipt, so it gets number 1. The customer field is locked
    // from then on.
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_FALSE(edit("editclt_codigo")->isEnabled());
    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'FT2' AND cxc_codigo = 1");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("cxc_estado"), "P");
    // No instalment is affected by this type, so nothing reduces the balance: 80 typed, 80 open.
    EXPECT_EQ(h->money("cxc_balance"), M("80"));
    EXPECT_EQ(h->text("clt_codigo"), "C1");
    EXPECT_EQ(h->text("cob_codigo"), "COB1");
}

}  // namespace

// Parameterised tests run only when their suite is instantiated, so a TEST_P added to this suite
// is covered here without further work.
QUORBIT_ON_ALL_ENGINES(ReceiptWindow);
