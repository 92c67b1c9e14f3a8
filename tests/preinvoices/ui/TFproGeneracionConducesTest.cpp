/*
 * Works the delivery-note window from listing an invoice to writing the note, and checks the grid,
 * the messages and the database rows. Most tests call open, then listInvoice or prepare, and then
 * a handler of the window directly, since setting a text or an index in code does not leave a
 * field as a user would. Answers to the confirmations are queued before the handler that asks for
 * them. The window reads and writes through the fixture's dm and session, and registered factories
 * record which further windows it opens and what the session held then.
 */
#include "preinvoices/DeliveryNoteFixture.h"
#include "preinvoices/ui/TFproGeneracionConduces.h"

#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;

namespace {

// The window on the delivery-note company: invoice FT-100 with its four pending lines
// (A1 10, A2 3, N1 2, A1 5), vehicle M1 and driver CH1; the windows it opens are
// recorded by class name with the hand-over values they found.
class DeliveryNoteWindow : public quorbit::test::DeliveryNoteTest {
protected:
    void SetUp() override
    {
        DeliveryNoteTest::SetUp();
        // The window shows the two name columns joined, "CLIENTE UNO", and looks up the
        // warehouse's description, so both rows must exist before an invoice is listed.
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"}, {"01", "C1", "CLIENTE", "UNO"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "01", "ALMACEN PRINCIPAL"});
        // The lambda copies the pointer name, which outlives the loop because it points at a
        // string literal; a reference to the loop variable would dangle by the time the window is
        // opened.
        for (const char* name : {"TFproImprimirConduces", "TFRepConduces", "TfReportefacturassinconduces"})
            registry.add(QString::fromLatin1(name), [this, name](QWidget*) -> QWidget* {
                opened << QString::fromLatin1(name);
                // The session is read while the window is being opened, so the test sees the
                // values as the opened window would find them, for example "FT 100 7".
                handedOver << QStringLiteral("%1 %2 %3")
                                  .arg(session.PresetDocumentType)
                                  .arg(session.PresetDocumentNumber)
                                  .arg(session.PresetDeliveryNoteNumber);
                return new QWidget;
            });
    }

    void TearDown() override
    {
        // Closes windows a test left on the screen, so that they do not stay open into the next
        // one. The fixture's own window is skipped because the reset below destroys it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        // The window holds references to dm and the registry, so it goes before the base class
        // takes its data down.
        window.reset();
        DeliveryNoteTest::TearDown();
    }

    TFproGeneracionConduces& open()
    {
        // Opening again replaces the earlier window, but the new one is built before the old one
        // is destroyed. Pointers to widgets of the old window are invalid after this.
        window = std::make_unique<TFproGeneracionConduces>(*dm, registry);
        // A fixed time keeps results from depending on the day of the run. It is set after
        // construction, so the constructor itself does not see it.
        window->clock = [] { return kNow; };
        return *window;
    }

    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("sgTransacciones"); }
    QComboBox* list(const char* name) { return window->findChild<QComboBox*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // A cell without an item reads as empty text, so tests need not tell a blank cell from a
    // missing one.
    QString cell(int row, int column) { return grid()->item(row, column) ? grid()->item(row, column)->text() : ""; }
    // The cell's item must already exist, so list an invoice first. Setting the text this way also
    // passes by the rule on which columns take typing.
    void setCell(int row, int column, const QString& text) { grid()->item(row, column)->setText(text); }

    // Types the invoice and leaves its number: the lines are listed.
    void listInvoice()
    {
        // The type is entered and left before the number, because a number finds its invoice only
        // together with its type.
        field("edittdo_codigo")->setText("FT");
        window->edittdo_codigoExit();
        field("editfad_codigod")->setText("100");
        window->editfad_codigodExit();
    }

    // The lines listed, the vehicle and driver chosen, these rows marked.
    void prepare(const QList<int>& marked)
    {
        listInvoice();
        // Both lists must be set here: the vehicle list, for one, opens with index -1, that is,
        // with nothing chosen.
        list("dblmedio")->setCurrentIndex(0);
        list("dblChofer")->setCurrentIndex(0);
        // Rows count from 0, and the double click toggles the mark of the current row. A row named
        // twice in marked would therefore end up unmarked.
        for (int row : marked) {
            grid()->setCurrentCell(row, kColArticle);
            window->sgTransaccionesDblClick();
        }
    }

    // Declared before window so that it is destroyed after it, as the window keeps a reference to
    // it.
    WindowRegistry registry;
    std::unique_ptr<TFproGeneracionConduces> window;
    QStringList opened;
    QStringList handedOver;
};

TEST_P(DeliveryNoteWindow, CaptionsFollowTheBusinessType)
{
    struct Case {
        const char* business;
        QString caption;
        QString label;
    };
    for (const Case& c : {Case{"FERRETERIA", QString::fromUtf8("Retiro de Mercancía"), QString::fromUtf8("Número Retiro")},
                          Case{"MUEBLERIA", "Conduces", QString::fromUtf8("Número Conduce")}}) {
        SCOPED_TRACE(c.business);
        // The business type has to be in the session before the window opens, since the captions
        // are checked right after that.
        session.CompanyBusinessType = c.business;
        open();
        EXPECT_EQ(window->windowTitle(), c.caption);
        EXPECT_EQ(window->findChild<QLabel*>("lblConduce")->text(), c.label);
    }
    // From here on the checks look at the window of the last case, MUEBLERIA.
    EXPECT_EQ(list("dblmedio")->count(), 1);
    EXPECT_EQ(list("dblmedio")->currentIndex(), -1) << "no vehicle is chosen at first";
    EXPECT_EQ(list("dblChofer")->itemText(0), "JUAN");
    EXPECT_TRUE(window->findChild<QCheckBox*>("chkIniciar")->isChecked());
    EXPECT_TRUE(window->findChild<QCheckBox*>("chkEnviar")->isChecked());
}

TEST_P(DeliveryNoteWindow, LeavingTheInvoiceNumberListsItsPendingLines)
{
    open();
    listInvoice();
    EXPECT_EQ(field("edittdo_descripcion")->text(), "FACTURA");
    EXPECT_EQ(field("editclt_codigo")->text(), "C1");
    EXPECT_EQ(field("editclt_nombre")->text(), "CLIENTE UNO");
    EXPECT_EQ(field("editalm_codigo")->text(), "01");
    EXPECT_EQ(field("editalm_descripcion")->text(), "ALMACEN PRINCIPAL");
    // Fatal on purpose: the cells below are read by fixed row numbers.
    ASSERT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(cell(0, kColArticle), "A1");
    EXPECT_EQ(cell(0, kColQuantity), "10.00");
    // Items count from 1 and rows from 0, so row 3 holds item 4.
    EXPECT_EQ(cell(3, kColItem), "4");
    // The pending quantity stays in the grid but out of sight; the user sees and changes the
    // quantity beside it.
    EXPECT_TRUE(grid()->isColumnHidden(kColPending));
    EXPECT_FALSE(grid()->isColumnHidden(kColQuantity));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("\n").toStdString();

    // Only the reference, serial, quantity and invoice-line columns take typing.
    for (int column = 0; column < kDeliveryGridColumns; ++column) {
        SCOPED_TRACE(column);
        const bool editable = grid()->item(0, column)->flags() & Qt::ItemIsEditable;
        EXPECT_EQ(editable, column == 4 || column == 5 || column == 6 || column == 9);
    }
}

TEST_P(DeliveryNoteWindow, AnInvoiceTypeThatIsNoInvoiceIsRefused)
{
    open();
    // The number is filled in first so that the refusal has something to clear.
    field("editfad_codigod")->setText("100");
    field("edittdo_codigo")->setText("CO");
    window->edittdo_codigoExit();
    EXPECT_EQ(prompt.shown, QStringList{"Este documento debe ser de tipo Factura.!"});
    EXPECT_TRUE(field("editfad_codigod")->text().isEmpty());
}

TEST_P(DeliveryNoteWindow, DoubleClickTogglesTheMarkAndEnterRefusesMoreThanIsPending)
{
    open();
    listInvoice();
    // The cursor stands on the description, not on the mark column, to show that the mark goes by
    // row.
    grid()->setCurrentCell(1, kColDescription);
    window->sgTransaccionesDblClick();
    EXPECT_EQ(cell(1, kColMark), "#");
    window->sgTransaccionesDblClick();
    EXPECT_EQ(cell(1, kColMark), "");

    // Row 1 is A2 with 3 pending, so 4.00 is refused, while 3.00, the full amount, passes further
    // down.
    setCell(1, kColQuantity, "4.00");
    // Enter is pressed away from the quantity cell, so ending up in that column shows that the
    // refusal moved the cursor.
    grid()->setCurrentCell(1, kColReference);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid(), &enter);
    EXPECT_EQ(prompt.shown, QStringList{"Error!!! Cantidad no valida."});
    EXPECT_EQ(grid()->currentColumn(), kColQuantity);
    prompt.clear();
    setCell(1, kColQuantity, "3.00");
    QApplication::sendEvent(grid(), &enter);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// Space and Enter mark or unmark the row the cursor is on, as in the return picker;
// typing goes only into the reference, serial and quantity cells.
TEST_P(DeliveryNoteWindow, SpaceAndEnterMarkTheRowAndOnlyTypedCellsTakeTyping)
{
    open();
    listInvoice();
    QTableWidget* lines = grid();
    lines->setFocus();
    lines->setCurrentCell(1, kColDescription);
    // Three presses alternate the mark: Space sets it, the first Enter removes it and the second
    // sets it again.
    QTest::keyClick(lines, Qt::Key_Space);
    EXPECT_EQ(cell(1, kColMark), "#");
    QTest::keyClick(lines, Qt::Key_Return);
    EXPECT_EQ(cell(1, kColMark), "");
    QTest::keyClick(lines, Qt::Key_Return);
    EXPECT_EQ(cell(1, kColMark), "#");

    const QString description = cell(1, kColDescription);
    QTest::keyClicks(lines, "zz");
    EXPECT_EQ(cell(1, kColDescription), description);
    // indexWidget() also returns an open cell editor, so a null pointer means that the typing
    // started none.
    EXPECT_EQ(lines->indexWidget(lines->currentIndex()), nullptr) << "no editor opens on the description";
    lines->setCurrentCell(1, kColSerial);
    QTest::keyClicks(lines, "S1");
    EXPECT_NE(lines->indexWidget(lines->currentIndex()), nullptr) << "the serial takes typing";
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(DeliveryNoteWindow, GrabarWritesTheNoteAfterBothConfirmations)
{
    open();
    prepare({1, 3});
    setCell(3, kColQuantity, "2.00");
    window->findChild<QPlainTextEdit*>("mmocomentario")->setPlainText("ENTREGA");
    // One answer for each of the two questions, queued beforehand because btnGenerarClick runs
    // through both before it returns.
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    prompt.watch(db());
    window->btnGenerarClick();
    EXPECT_EQ(prompt.questions,
              (QStringList{"Desea Generar este documento?", QString::fromUtf8("Está seguro(a) de Generar Este Documento?")}));
    EXPECT_TRUE(prompt.contains("Proceso Terminado Satisfactoriamente.!"));
    EXPECT_EQ(field("editConduce")->text(), "1");
    // The button stays disabled after a success, so the same note cannot be generated twice by
    // pressing it again; clearing the form enables it.
    EXPECT_FALSE(button("btnGenerar")->isEnabled());
    const QList<Row> rows = noteRows(1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).integer("con_item"), 1);
    EXPECT_EQ(rows.at(1).integer("con_item"), 3);
    EXPECT_DOUBLE_EQ(rows.at(1).number("con_cantidad"), 2);
    EXPECT_EQ(rows.at(0).text("mtr_codigo"), "M1");
    EXPECT_EQ(rows.at(0).text("ven_codigo"), "V1");
    EXPECT_EQ(rows.at(0).date("fac_fecha"), QDate(2026, 12, 1));
    EXPECT_EQ(rows.at(0).text("con_comentario"), "ENTREGA");
    EXPECT_DOUBLE_EQ(invoiceLine(4).number("dfa_pendientes"), 3);
    EXPECT_DOUBLE_EQ(stock("A1"), 98);

    // "Limpiar" opens the way to the next note.
    window->btnLimpiarClick();
    EXPECT_TRUE(button("btnGenerar")->isEnabled());
    EXPECT_TRUE(field("editConduce")->text().isEmpty());
    // A cleared grid keeps one row rather than none.
    EXPECT_EQ(grid()->rowCount(), 1);
    prompt.unwatch(db());
}

// Nothing is asked or written when the checks refuse, and a "No" writes nothing.
TEST_P(DeliveryNoteWindow, GrabarStopsBeforeAnyNumberIsTaken)
{
    struct Case {
        const char* name;
        QList<int> marked;
        QString quantity;  // of row 1, when set
        QList<bool> answers;
        QStringList shown;
        int selectedRow;  // -1: the grid's selection is not checked
    };
    // Row 1 has 3 pending, so 3.50 is too much, and 0 is refused although it is below the limit.
    // With rows 0 and 1 marked, row 0 passes with its 10 and the check goes on to stop at row 1.
    const Case cases[] = {
        {"nothing marked", {}, {}, {}, {QString::fromUtf8("Debe marcar al menos un producto para el conduce.")}, -1},
        {"a marked quantity above what is pending", {0, 1}, "3.50", {}, {"Error!!! Cantidad no valida."}, 1},
        {"a marked quantity of 0", {1}, "0", {}, {"Error!!! Cantidad no valida."}, 1},
        {"no to the first question", {0}, {}, {false}, {"Desea Generar este documento?", "Proceso Cancelado."}, -1},
        {"no to the second question",
         {0},
         {},
         {true, false},
         {"Desea Generar este documento?", QString::fromUtf8("Está seguro(a) de Generar Este Documento?"),
          "Proceso Cancelado."},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        open();
        prepare(c.marked);
        if (!c.quantity.isEmpty())
            setCell(1, kColQuantity, c.quantity);
        // There are as many answers as questions expected: a "No" to the first ends the run, so
        // the second is not asked.
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        window->btnGenerarClick();
        // The list holds questions as well as messages, in the order they appeared.
        EXPECT_EQ(prompt.shown, c.shown);
        if (c.selectedRow >= 0) {
            EXPECT_EQ(grid()->currentRow(), c.selectedRow);
            EXPECT_EQ(grid()->currentColumn(), kColQuantity);
        }
        // The counter is checked besides the table, since a number could be used up without a note
        // being written.
        EXPECT_EQ(counter("CO"), 0);
        EXPECT_EQ(count("conduces"), 0);
        // The user must be able to correct the line and try again without clearing the form.
        EXPECT_TRUE(button("btnGenerar")->isEnabled());
    }
}

// A quantity is read the one strict way: a text that is no number in the program's
// form is refused, at Enter and at "Grabar", with the cursor back in its cell and no
// note written; "1,0" is not read as 10 units.
TEST_P(DeliveryNoteWindow, AQuantityThatIsNoNumberIsRefusedAndGeneratesNothing)
{
    // Made of digits alone, this text has the form of a number but is too large, which is why it
    // gets a message of its own.
    const QString nines(26, QLatin1Char('9'));
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {"1,0", "'1,0' no es un número válido."},
        {"1,00", "'1,00' no es un número válido."},
        {"1e2", "'1e2' no es un número válido."},
        {"1.000,50", "'1.000,50' no es un número válido."},
        {"uno", "'uno' no es un número válido."},
        {nines, "Monto fuera de rango."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompt.clear();
        open();
        // Two rows are marked and only row 0 gets a bad quantity, so one good line does not let
        // the note through.
        prepare({0, 1});
        setCell(0, kColQuantity, c.typed);

        // Enter on another cell of the row.
        grid()->setFocus();
        grid()->setCurrentCell(0, kColDescription);
        QTest::keyClick(grid(), Qt::Key_Return);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(grid()->currentColumn(), kColQuantity);
        EXPECT_EQ(cell(0, kColMark), "#") << "the mark stays as it was";

        // "Grabar" from another row asks nothing and writes nothing.
        prompt.clear();
        // The cursor starts on row 1, so finding it on row 0 afterwards shows that the check went
        // to the faulty cell.
        grid()->setCurrentCell(1, kColDescription);
        window->btnGenerarClick();
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_EQ(grid()->currentRow(), 0);
        EXPECT_EQ(grid()->currentColumn(), kColQuantity);
        EXPECT_EQ(counter("CO"), 0);
        EXPECT_EQ(count("conduces"), 0);
        EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 10);
        EXPECT_TRUE(button("btnGenerar")->isEnabled());
    }

    // One unit typed as the program shows it is one unit.
    prompt.clear();
    open();
    prepare({0});
    // The counterpart to "1,0": with a point as decimal mark the text is one unit, and the line's
    // pending quantity goes from 10 to 9.
    setCell(0, kColQuantity, "1.00");
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    window->btnGenerarClick();
    EXPECT_TRUE(prompt.contains("Proceso Terminado Satisfactoriamente.!")) << prompt.shown.join("|").toStdString();
    const QList<Row> rows = noteRows(1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.at(0).number("con_cantidad"), 1);
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 9);
}

TEST_P(DeliveryNoteWindow, LeavingANoteNumberCallsUpItsInvoice)
{
    // Note 1 is written before the window opens and is the only one, which is why number 2 below
    // is not found.
    ASSERT_TRUE(generate(marking({{0, 1}})));
    open();
    field("editConduce")->setText("1");
    window->editConduceExit();
    EXPECT_EQ(field("edittdo_codigo")->text(), "FT");
    EXPECT_EQ(field("edittdo_descripcion")->text(), "FACTURA");
    EXPECT_EQ(field("editfad_codigod")->text(), "100");
    EXPECT_EQ(field("editclt_nombre")->text(), "CLIENTE UNO");
    EXPECT_TRUE(cell(0, kColArticle).isEmpty()) << "the lines are not listed";

    field("editConduce")->setText("2");
    window->editConduceExit();
    EXPECT_EQ(prompt.shown, QStringList{"Conduce no encontrado."});
}

TEST_P(DeliveryNoteWindow, ImprimirHandsTheInvoiceAndNoteToThePrintingWindow)
{
    open();
    // Type and number alone are not enough: the note number is still blank, so the first press is
    // refused and opens nothing.
    field("edittdo_codigo")->setText("FT");
    field("editfad_codigod")->setText("100");
    window->btn1Click();
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Debe especificar el número de factura y el número de conduce.")});
    EXPECT_TRUE(opened.isEmpty());

    field("editConduce")->setText("7");
    window->btn1Click();
    EXPECT_EQ(opened, QStringList{"TFproImprimirConduces"});
    EXPECT_EQ(handedOver, QStringList{"FT 100 7"});

    // btn3 opens TFRepConduces and btn2 TfReportefacturassinconduces, in the order pressed here.
    window->btn3Click();
    window->btn2Click();
    EXPECT_EQ(opened, (QStringList{"TFproImprimirConduces", "TFRepConduces", "TfReportefacturassinconduces"}));
}

TEST_P(DeliveryNoteWindow, AnInvoiceHandedOverIsListedOnce)
{
    // The values must be in the session before the window is activated, because FormActivate takes
    // the invoice from there.
    session.PresetDocumentType = "FT";
    session.PresetDocumentNumber = 100;
    open();
    window->FormActivate();
    EXPECT_EQ(grid()->rowCount(), 4);
    // Activation uses the handed-over values up. Left in the session, they would make a later
    // activation list the invoice again.
    EXPECT_TRUE(session.PresetDocumentType.isEmpty());
    EXPECT_EQ(session.PresetDocumentNumber, 0);
}

}  // namespace

// The TEST_P bodies above are patterns that run only once the suite is instantiated with its
// parameters.
QUORBIT_ON_ALL_ENGINES(DeliveryNoteWindow);
