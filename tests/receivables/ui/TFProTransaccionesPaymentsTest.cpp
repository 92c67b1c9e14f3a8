/*
 * Drives the receipt window through its widgets and checks what reaches the database when a
 * document type asks for a payment breakdown. SetUp seeds the catalogue and switches type RI to
 * the breakdown; many tests then type a receipt of 150.00, press btnGrabar to raise the payments
 * panel, and finish with btnAceptar, btn1 or a second btnGrabar. Accepted panel lines become
 * payment and drawer rows, and the accounting lines land in transacciones_cxc_contable. Other
 * tests work on the journal grid alone, and the last one starts from a queued receipt. Prompts
 * gather in one shared list, so it is cleared before an action whose messages are compared.
 */
#include "receivables/ui/TFProTransaccionesFixture.h"

#include "receivables/ReceiptPayments.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"

#include <QLabel>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The receipt type RI presents the payment breakdown and keeps its own journal: the
// methods EF (cash, the default) and CK (cheque), the accounting parameters' cash and
// rounding accounts, the type's account 1101 and the customer type's 1201.
class ReceiptWindowPayments : public ReceiptWindowTest {
protected:
    void SetUp() override
    {
        // Must run first: the UPDATE statements at the end change rows of clientes and
        // tipos_documentos that this method does not insert.
        ReceiptWindowTest::SetUp();
        // Each method gets its own account by appending its code to 1105, so EF points to 1105EF
        // and CK to 1105CK. Both accounts must also be in the catalogue rows below.
        for (const auto& [code, name] : {std::pair{"EF", "EFECTIVO"}, std::pair{"CK", "CHEQUE"}})
            db().insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"},
                                                      {"fpa_codigo", code},
                                                      {"fpa_descripcion", name},
                                                      {"cat_codigo", QString("1105") + code}});
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "DOP"}, {"mon_descripcion", "PESOS"}});
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"par_fpa_codigo", "EF"}});
        // The candidate cash accounts have different codes and names, so the journal a test reads
        // back shows which one the save picked.
        for (const auto& [code, name] : {std::pair{"1101", "CAJA RECIBOS"}, std::pair{"1102", "EFECTIVO"},
                                         std::pair{"1105EF", "CAJA EFECTIVO"}, std::pair{"1105CK", "CHEQUES"},
                                         std::pair{"1201", "CLIENTES"}, std::pair{"6901", "REDONDEO"}})
            db().insert(BaseTable("catalogo_cuentas"),
                        Row{{"cia_codigo", "01"}, {"cat_codigo", code}, {"cat_descripcion", name}, {"cat_tipo", "D"}});
        // The one account of type G. The hand editing test needs it to get the "no es tipo
        // detalle" refusal.
        db().insert(BaseTable("catalogo_cuentas"),
                    Row{{"cia_codigo", "01"}, {"cat_codigo", "1000"}, {"cat_descripcion", "ACTIVOS"}, {"cat_tipo", "G"}});
        db().insert(BaseTable("centros_costos"),
                    Row{{"cia_codigo", "01"}, {"cco_codigo", "ADM"}, {"cco_descripcion", "ADMINISTRACION"}});
        db().insert(BaseTable("parametros_con"),
                    Row{{"cia_codigo", "01"}, {"cat_efectivo", "1102"}, {"cat_diferencia_redondeo", "6901"}});
        db().insert(BaseTable("tipos_clientes"),
                    Row{{"cia_codigo", "01"}, {"tcl_codigo", "TC"}, {"tcl_descripcion", "DETALLE"}, {"cat_codigo", "1201"}});
        // Gives the customers of company 01 the type TC, whose account 1201 is the one credited in
        // the expected journal.
        db().execute("UPDATE clientes SET tcl_codigo = ? WHERE cia_codigo = ?", {"TC", "01"});
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ediario_banco = ?, cat_codigo = ? "
                     "WHERE tdo_codigo = ?",
                     {"S", "E", "1101", "RI"});
    }

    // An income receipt of C1 for 150.00 over FC-100's two instalments.
    void startReceipt()
    {
        open();
        type("edittdo_codigo", "RI");
        type("editclt_codigo", "C1");
        type("editmonto", "150");
        // The whole 150 must be applied before a test goes on. A fatal assertion in a helper ends
        // only the helper, so the calling test still continues after a failure here.
        ASSERT_EQ(edit("editaplicado")->text(), "150.00");
    }

    // The search runs on each call instead of keeping a pointer, so it follows whatever window is
    // current. findChild gives null when no child has that type and name.
    ReceiptPaymentsPanel* panel() { return window->findChild<ReceiptPaymentsPanel*>("pnlformas_pago"); }
    RuleGrid* breakdown() { return window->findChild<RuleGrid*>("sgDesglose"); }
    RuleGrid* journal() { return window->findChild<RuleGrid*>("sgDetalleContable"); }
    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    // The table name goes in through arg because a placeholder can bind a value but not an
    // identifier. Only RI rows are counted, so documents of other types do not disturb the zero
    // checks; a table passed here needs a tdo_codigo column.
    int count(const QString& table)
    {
        return db().scalar(QString("SELECT COUNT(*) FROM %1 WHERE tdo_codigo = ?").arg(table), {"RI"}).toInt();
    }
    // Copies columns 0 to 4: account, description, cost centre, debit and credit. The grid's blank
    // entry row is included, so an expected list has to end with an empty row.
    QList<QStringList> journalRows()
    {
        QList<QStringList> rows;
        for (int r = 0; r < journal()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << journal()->cell(r, c);
            rows << cells;
        }
        return rows;
    }
    void grabar() { QTest::mouseClick(button("btnGrabar"), Qt::LeftButton); }
    void panelButton(const char* name)
    {
        QTest::mouseClick(panel()->findChild<QPushButton*>(name), Qt::LeftButton);
    }
};

// The first "Grabar" saves nothing and shows the panel with the default method for
// the whole net; "Aceptar" then saves the payment row and its drawer movement.
TEST_P(ReceiptWindowPayments, TheFirstGrabarOpensTheFilledPanelAndAceptarSaves)
{
    startReceipt();
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isHidden());
    prompt.clear();
    grabar();
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(breakdown()->cell(0, RpMethod), "EF");
    EXPECT_EQ(breakdown()->cell(0, RpAmount), "150.00");
    // The panel comes before any write: there is no header row and no number yet, so cancelling
    // has nothing to undo.
    EXPECT_EQ(count("transacciones_cxc"), 0);
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");

    panelButton("btnAceptar");
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    const QList<Row> payments = db().rows(
        "SELECT fpa_codigo, fpa_monto FROM transacciones_cxc_formas_pago WHERE tdo_codigo = ? AND cxc_codigo = ?",
        {"RI", 1});
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].text("fpa_codigo"), "EF");
    EXPECT_EQ(payments[0].money("fpa_monto"), M("150"));
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
}

// Two methods in the panel: one payment row and one drawer movement for each.
TEST_P(ReceiptWindowPayments, AceptarStoresOnePaymentRowAndOneDrawerMovementPerLine)
{
    startReceipt();
    grabar();
    ASSERT_TRUE(panel()->isVisible());
    // Row 0 keeps the EF line the panel filled in and only drops to 100.00; with the cheque's
    // 50.00 the breakdown still adds up to the receipt's 150.00. The loop relies on the list
    // following the grid's columns from 0, and the method's account is set by its own constant
    // because it is not in that run.
    breakdown()->withoutRules([&] {
        breakdown()->setRowCount(2);
        breakdown()->setCell(0, RpAmount, "100.00");
        const QStringList cheque{"CK", "CHEQUE", "50.00", "DOP", "1.00", "1234"};
        for (int c = 0; c < cheque.size(); ++c)
            breakdown()->setCell(1, c, cheque[c]);
        breakdown()->setCell(1, RpMethodAccount, "1105CK");
    });
    prompt.clear();
    panelButton("btnAceptar");
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    // Sorting by code puts CK before EF, so the first row is the cheque of 50 although it was
    // entered second.
    const QList<Row> payments = db().rows("SELECT fpa_codigo, fpa_monto FROM transacciones_cxc_formas_pago WHERE "
                                          "tdo_codigo = ? ORDER BY fpa_codigo",
                                          {"RI"});
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].text("fpa_codigo"), "CK");
    EXPECT_EQ(payments[0].money("fpa_monto"), M("50"));
    EXPECT_EQ(payments[1].money("fpa_monto"), M("100"));
    EXPECT_EQ(count("cuadre_caja_detalle"), 2);
}

// "Grabar" while the panel shows saves with its lines, as "Aceptar" does; a fault of
// the breakdown found by the save keeps the panel open and saves nothing.
TEST_P(ReceiptWindowPayments, GrabarWithThePanelShownSavesItsLines)
{
    startReceipt();
    grabar();
    ASSERT_TRUE(panel()->isVisible());
    // The amounts still add up to 150.00 (100.00 and 50.00), so the repeated EF is the only thing
    // to refuse. Writing without the grid's rules lets the duplicate in, which leaves it for the
    // save to find.
    breakdown()->withoutRules([&] {
        breakdown()->setRowCount(2);
        breakdown()->setCell(0, RpAmount, "100.00");
        const QStringList cash{"EF", "EFECTIVO", "50.00", "DOP", "1.00"};
        for (int c = 0; c < cash.size(); ++c)
            breakdown()->setCell(1, c, cash[c]);
    });
    prompt.clear();
    grabar();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Esta forma de pago ya está en el desglose. Modifique la línea "
                                        "existente en lugar de agregar otra."});
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(count("transacciones_cxc"), 0);

    // Puts the full 150.00 back on the first line and drops the second, so the same open panel can
    // be saved.
    breakdown()->withoutRules([&] {
        breakdown()->setCell(0, RpAmount, "150.00");
        breakdown()->setRowCount(1);
    });
    prompt.clear();
    grabar();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_TRUE(panel()->isHidden());
    // One row in each table also shows that the refused attempt left nothing behind.
    EXPECT_EQ(count("transacciones_cxc_formas_pago"), 1);
    EXPECT_EQ(count("cuadre_caja_detalle"), 1);
}

// btn1 hides the panel but leaves the typed receipt in the window, so the last "Grabar" needs no
// retyping. The four tables are the ones an accepted receipt writes: header, payments, journal and
// drawer.
TEST_P(ReceiptWindowPayments, CancelarSavesNothing)
{
    startReceipt();
    grabar();
    ASSERT_TRUE(panel()->isVisible());
    panelButton("btn1");
    EXPECT_TRUE(panel()->isHidden());
    for (const char* table : {"transacciones_cxc", "transacciones_cxc_formas_pago", "cuadre_caja_detalle",
                              "transacciones_cxc_contable"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(edit("editcxc_codigo")->text(), "");
    // A later "Grabar" opens the panel again.
    grabar();
    EXPECT_TRUE(panel()->isVisible());
}

// The header's checks come before the panel: a refused receipt shows its refusal and
// the panel stays hidden.
TEST_P(ReceiptWindowPayments, AHeaderRefusalKeepsThePanelHidden)
{
    startReceipt();
    // Other tests save without typing a collector, so the field is already filled here. Blanking
    // it leaves one fault in an otherwise complete receipt.
    edit("editcob_codigo")->setText("");
    prompt.clear();
    grabar();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar un cobrador."});
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(count("transacciones_cxc"), 0);
}

// The save shows its balanced accounting lines; loading the receipt shows them again.
TEST_P(ReceiptWindowPayments, TheSavedJournalIsShownAndLoadedBack)
{
    startReceipt();
    grabar();
    panelButton("btnAceptar");
    // The debit goes to the payment method's own account 1105EF, not to the type's 1101 or the
    // parameters' 1102; the credit goes to the customer type's 1201.
    const QList<QStringList> expected{{"1105EF", "CAJA EFECTIVO", "", "150.00", "0.00"},
                                      {"1201", "CLIENTES", "", "0.00", "150.00"},
                                      {"", "", "", "", ""}};
    EXPECT_EQ(journalRows(), expected);
    EXPECT_EQ(label("lblDebito"), "150.00");
    EXPECT_EQ(label("lblCredito"), "150.00");
    // The grid shows three rows but two are stored: the blank entry row is not saved.
    EXPECT_EQ(count("transacciones_cxc_contable"), 2);

    // The grid must be seen empty first, otherwise the second comparison could pass on lines left
    // over from the save.
    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_EQ(journalRows(), (QList<QStringList>{{"", "", "", "", ""}}));
    EXPECT_EQ(label("lblDebito"), "0.00");
    type("edittdo_codigo", "RI");
    type("editcxc_codigo", "1");
    EXPECT_EQ(journalRows(), expected);
    EXPECT_EQ(label("lblDebito"), "150.00");
    EXPECT_EQ(label("lblCredito"), "150.00");
    EXPECT_TRUE(panel()->isHidden());
}

// A stored line whose account left the catalogue still shows (blank description),
// so that a later save keeps it.
TEST_P(ReceiptWindowPayments, ALoadedLineWhoseAccountIsGoneStillShows)
{
    savedReceipt(5, "P", "S", "N", {"01"});
    // Account 9999 is not among the catalogue rows of SetUp, which is how the test stands in for
    // an account that was removed.
    db().insert(BaseTable("transacciones_cxc_contable"), Row{{"cia_codigo", "01"},
                                                             {"loc_codigo", "01"},
                                                             {"tdo_codigo", "RI"},
                                                             {"cxc_codigo", 5},
                                                             {"tdc_item", 1},
                                                             {"cat_codigo", "9999"},
                                                             {"tdc_debito", M("75").toVariant()},
                                                             {"tdc_credito", Money().toVariant()}});
    open();
    type("edittdo_codigo", "RI");
    type("editcxc_codigo", "5");
    EXPECT_EQ(journal()->cell(0, 0), "9999");
    EXPECT_EQ(journal()->cell(0, 3), "75.00");
}

// The hand editing of the accounting grid: leaving the account or the cost centre,
// and Enter on the credit; a refusal keeps the cursor in its cell.
TEST_P(ReceiptWindowPayments, HandEditingChecksTheCellLeftAndARefusalKeepsTheCursor)
{
    struct Case {
        const char* name;
        int column;
        const char* value;
        const char* message;  // empty: the cursor moves on
    };
    for (const Case& c : {Case{"unknown account", 0, "9999", "Cuenta no encontrada en el catalogo."},
                          Case{"group account", 0, "1000", "Esta Cuenta no es tipo detalle."},
                          Case{"detail account", 0, "1102", ""},
                          Case{"unknown cost centre", 2, "XX", "Centro de costo no encontrado."},
                          Case{"cost centre", 2, "ADM", ""}}) {
        SCOPED_TRACE(c.name);
        open();
        // The journal has to be on the visible page before it can take the keyboard focus.
        pages()->setCurrentIndex(1);
        journal()->setFocus();
        journal()->moveCursor(0, c.column);
        journal()->setCell(0, c.column, c.value);
        prompt.clear();
        // gotoCell runs the check of the cell being left and returns whether the cursor moved.
        // Leaving column 0 with 9999 gives false and stays at 0; with 1102 it gives true and lands
        // on 1.
        const bool moved = journal()->gotoCell(0, c.column + 1);
        EXPECT_EQ(prompt.shown, c.message[0] ? QStringList{c.message} : QStringList());
        EXPECT_EQ(moved, !c.message[0]);
        EXPECT_EQ(journal()->currentColumn(), c.message[0] ? c.column : c.column + 1);
        // The test wrote only the code, so the description in column 1 must come from the accepted
        // check.
        if (c.column == 0 && !c.message[0]) {
            EXPECT_EQ(journal()->cell(0, 1), "EFECTIVO");
        }
    }
}

// Enter formats the amounts and walks to the credit; there a line with one side goes
// on to a new row, one with both sides or none is refused; the totals follow.
TEST_P(ReceiptWindowPayments, EnterChecksTheLineAndCtrlDeleteRemovesIt)
{
    open();
    pages()->setCurrentIndex(1);
    journal()->setFocus();
    // Starts from a line with 25 on both sides, written without the rules so that nothing objects
    // until Enter is pressed.
    journal()->withoutRules([&] {
        journal()->setCell(0, 0, "1102");
        journal()->setCell(0, 1, "EFECTIVO");
        journal()->setCell(0, 3, "25");
        journal()->setCell(0, 4, "25");
    });
    journal()->moveCursor(0, 3);
    // Enter on the debit only formats 25 to 25.00 and moves on; the two sides are not judged until
    // the credit is left.
    QTest::keyClick(journal(), Qt::Key_Return);
    EXPECT_EQ(journal()->cell(0, 3), "25.00");
    EXPECT_EQ(journal()->currentColumn(), 4);
    prompt.clear();
    QTest::keyClick(journal(), Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList{"Error al especificar debito o credito"});
    EXPECT_EQ(journal()->currentRow(), 0);
    EXPECT_EQ(journal()->currentColumn(), 4);
    EXPECT_EQ(journal()->rowCount(), 1);

    // With the credit blank the line has one side, 25.00 against nothing. Enter then turns the
    // blank into 0.00 and opens row 1, whose amounts start at 0.00.
    journal()->withoutRules([&] { journal()->setCell(0, 4, ""); });
    prompt.clear();
    QTest::keyClick(journal(), Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(journal()->cell(0, 4), "0.00");
    EXPECT_EQ(journal()->rowCount(), 2);
    EXPECT_EQ(journal()->currentRow(), 1);
    EXPECT_EQ(journal()->currentColumn(), 0);
    EXPECT_EQ(journal()->cell(1, 3), "0.00");
    EXPECT_EQ(label("lblDebito"), "25.00");
    EXPECT_EQ(label("lblCredito"), "0.00");

    // Ctrl+Delete works on the current row, and the cursor is on the new row 1, so it must go back
    // to row 0. The blank row is what remains, and the debit total falls from 25.00 to 0.00.
    journal()->moveCursor(0, 0);
    QTest::keyClick(journal(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(journal()->rowCount(), 1);
    EXPECT_EQ(label("lblDebito"), "0.00");
}

// F5 looks up the account in column 0 and the cost centre in column 2.
TEST_P(ReceiptWindowPayments, AClickNamesTheLookupFieldOfTheColumn)
{
    open();
    pages()->setCurrentIndex(1);
    for (const auto& [column, field] : {std::pair{0, "CAT_CODIGO"}, std::pair{2, "CCO_CODIGO"}}) {
        // Cleared on each pass so that the second column cannot pass on the name left by the
        // first. The click goes to the viewport because visualRect gives its position in viewport
        // coordinates.
        s.SearchFieldOfGrid.clear();
        QTest::mouseClick(journal()->viewport(), Qt::LeftButton, {},
                          journal()->visualRect(journal()->model()->index(0, column)).center());
        EXPECT_EQ(s.SearchFieldOfGrid, field);
    }
}

// A queued receipt handed over on a type that presents the breakdown opens the panel
// first: "Aceptar" saves it and closes the queued receipt; "Cancelar" then "Limpiar"
// drops it, and the next receipt saved leaves the queued one waiting.
TEST_P(ReceiptWindowPayments, ACollectionOnABreakdownTypeClosesTheQueuedReceiptWithAceptar)
{
    db().execute("UPDATE parametros_cxc SET tdo_ri = ? WHERE cia_codigo = ?", {"RI", "01"});
    // The order matters: the cancelling pass deletes what it saved at its end, while the accepting
    // pass skips that clean-up with continue and so has to come last.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        db().execute("DELETE FROM transaccion_cxc_cola_detalle");
        db().execute("DELETE FROM transaccion_cxc_cola");
        queued({.monto = "150", .lines = {QueuedLine{}, QueuedLine{"02", "50", "0", "0", "100", QDate(2025, 2, 10)}}});
        // The window of the previous pass must close before the hand-over values are set, because
        // closing a window clears them.
        if (window)
            window->close();
        s.QueuedReceiptType = "RP";
        s.QueuedReceiptNumber = 1;
        prompt.clear();
        open();
        // No "Grabar" is pressed here: opening with a queued receipt goes as far as the panel by
        // itself. The queued receipt stays "P" until "Aceptar" turns it to "A".
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_EQ(breakdown()->cell(0, RpAmount), "150.00");
        EXPECT_EQ(count("transacciones_cxc"), 0);
        EXPECT_EQ(queuedState("RP", 1), "P");
        if (accept) {
            panelButton("btnAceptar");
            EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
            EXPECT_EQ(queuedState("RP", 1), "A");
            EXPECT_EQ(count("transacciones_cxc_formas_pago"), 1);
            continue;
        }
        panelButton("btn1");
        // "Limpiar" is what makes the window forget the queued receipt. The same customer and
        // amount are typed again, so a link still held would show as state "A" instead of "P".
        QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
        type("edittdo_codigo", "RI");
        type("editclt_codigo", "C1");
        type("editmonto", "150");
        grabar();
        panelButton("btnAceptar");
        EXPECT_EQ(prompt.shown.last(), "Proceso terminado satisfactoriamente.");
        EXPECT_EQ(count("transacciones_cxc"), 1);
        EXPECT_EQ(queuedState("RP", 1), "P") << "the receipt typed after \"Limpiar\" collects nothing";
        // Only RI headers are deleted, because the invoices in the same table are needed by the
        // next pass.
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'RI'");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM transacciones_cxc_formas_pago");
        db().execute("DELETE FROM transacciones_cxc_contable");
        db().execute("DELETE FROM cuadre_caja_detalle");
    }
}

}  // namespace

// A TEST_P body runs only once its suite is instantiated with parameters, so without this line
// none of the tests above would run.
QUORBIT_ON_ALL_ENGINES(ReceiptWindowPayments);
