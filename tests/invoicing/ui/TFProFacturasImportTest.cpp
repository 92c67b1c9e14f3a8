/*
 * Drives the invoice screen through its boxes and buttons to check the ways existing documents
 * reach it: a typed reference, the pre-invoice picker, a credit application number, and values
 * left in the session before activation. Rows are written to the test database first, then the
 * window is opened and focus changes set off the lookups. The results are read back from the child
 * widgets, found by object name, and from the screen's document. The prompt records messages and
 * questions, so it is cleared just before the step whose messages are compared.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "sales/ui/PreInvoicePickerFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The picker's sample (FC a cash invoice, the default) with credit application 77 of
// customer 3 written row by row. Each test types into the named boxes and moves
// the cursor on, as the user does.
class InvoiceScreenImport : public PreInvoicePickerTest {
protected:
    // The window must really become active, because the boxes react to focus changes. Showing it
    // also runs the activation, so session values meant for the import have to be set before this
    // call. Messages raised while opening are dropped at the end.
    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        prompt.clear();
        return w;
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // A cell that has no item reads as an empty string, so a blank row can be compared with ""
    // without a null check.
    QString cell(QWidget* w, int row, int column)
    {
        const QTableWidgetItem* item = w->findChild<QTableWidget*>("sgDetalle")->item(row, column);
        return item ? item->text() : QString();
    }
    // Counts the empty row kept after the last line, so an invoice with one line gives 2.
    int gridRows(QWidget* w) { return w->findChild<QTableWidget*>("sgDetalle")->rowCount(); }
    QString totals(QWidget* w, int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }
    // Types into the box and moves the cursor on.
    void type(TFProFacturas* w, const char* box, const QString& text)
    {
        // The box needs the focus before the text is set: the import hangs on leaving the box, and
        // setText alone does not cause that. Passing "editfac_concepto" itself would therefore
        // trigger nothing.
        QLineEdit* e = edit(w, box);
        e->setFocus();
        e->setText(text);
        edit(w, "editfac_concepto")->setFocus();
    }
};

// A pre-invoice number left in the reference box brings the pre-invoice onto the
// screen and the cursor to the seller.
TEST_P(InvoiceScreenImport, AReferenceNumberBringsThePreInvoice)
{
    preInvoice(12, "3", "0001");
    auto w = open();
    // The type goes in before the number, since leaving the number box looks up the pair PF and
    // 12.
    type(w.get(), "edittdo_codigo_referencia", "PF");
    type(w.get(), "editfac_codigo_referencia", "12");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
    ASSERT_EQ(gridRows(w.get()), 2);
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 7), "100.00");
    EXPECT_EQ(cell(w.get(), 0, 10), "236.00");
    EXPECT_EQ(totals(w.get(), 5), "236.00");
    // type() left the cursor in the concept box, so finding it at the seller shows that the import
    // moved it.
    EXPECT_TRUE(edit(w.get(), "editven_codigo")->hasFocus());
}

// "***" wants a reference type; then the marked pre-invoices of one customer are
// merged after the question, with their order numbers, and are the ones the save
// marks.
TEST_P(InvoiceScreenImport, ThePickerMergesTheMarkedPreInvoices)
{
    preInvoice(1, "3", "0001");
    preInvoice(2, "3", "0001");
    // The third pre-invoice has another article and stays unmarked; if it were merged by mistake,
    // it would add a grid row and a key.
    preInvoice(3, "3", "0002");
    auto w = open();
    edit(w.get(), "edittdo_codigo_referencia")->clear();
    w->btnPrefacturasClick();
    EXPECT_EQ(prompt.shown, QStringList{"Antes, debe seleccionar el tipo de documento de referencia."});
    Tfframeprefacturas* frame = w->Frameprefacturas1();
    EXPECT_FALSE(frame->isVisible());

    type(w.get(), "editclt_codigo", "3");
    type(w.get(), "edittdo_codigo_referencia", "PF");
    w->btnPrefacturasClick();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->customerFilter(), "3");
    search(frame, "Pendientes");
    ASSERT_EQ(numbers(frame), (QList<qint64>{1, 2, 3}));
    // The argument is the row in the list, not the pre-invoice number: rows 0 and 1 are
    // pre-invoices 1 and 2.
    frame->DBGrids1DblClick(0);
    frame->DBGrids1DblClick(1);
    prompt.clear();
    // The question is asked while the click is being handled, so the answer has to be waiting
    // beforehand.
    prompt.queueAnswer(true);
    QTest::mouseClick(frame->acceptButton(), Qt::LeftButton);

    EXPECT_EQ(prompt.questions, QStringList{"Desea generar una factura con las PRE-FACTURAS seleccionadas?"});
    EXPECT_FALSE(frame->isVisible());
    // Both pre-invoices carry article 0001 at the same price, so they become one line: quantity 4
    // and twice 236.00, which is 472.00. The second row is the empty one.
    ASSERT_EQ(gridRows(w.get()), 2);
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 6), "4");
    EXPECT_EQ(cell(w.get(), 0, 7), "100.00");
    EXPECT_EQ(cell(w.get(), 0, 10), "472.00");
    EXPECT_EQ(totals(w.get(), 5), "472.00");
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("mmoOrden")->toPlainText(), "OC-1\nOC-2");
    EXPECT_EQ(w->document().preInvoicePick.keys, (QList<PreInvoiceKey>{{"PF", 1}, {"PF", 2}}));
}

// A refused credit application leaves the box empty; an approved one fills the grid.
TEST_P(InvoiceScreenImport, TheCreditApplicationBoxFillsTheGridOrEmpties)
{
    // In this table clt_codigo holds the application number, 77, while the customer is in
    // codigo_cliente. The article rows are tied to the application by the same clt_codigo.
    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    db().insert(BaseTable("solicitud_credito_articulo"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                    {"art_codigo", "0001"}, {"art_cantidad", 3}, {"art_precio", 200}});
    auto w = open();
    type(w.get(), "editclt_codigo", "3");
    prompt.clear();
    // No application 78 was inserted, so this is the refusal for an unknown number; the grid must
    // stay blank.
    type(w.get(), "editnumero_solicitud_credito", "78");
    EXPECT_EQ(prompt.shown, QStringList{"Esta solicitud de credito no existe!!!"});
    EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), "");
    EXPECT_EQ(cell(w.get(), 0, 1), "");

    prompt.clear();
    type(w.get(), "editnumero_solicitud_credito", "77");
    EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), "77");
    ASSERT_EQ(gridRows(w.get()), 2);
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 6), "3");
    EXPECT_EQ(w->document().creditApplicationNumber, "77");
}

// The invoice generation list hands a reference over, and the credit-application
// lookup an application: the activation imports each once.
TEST_P(InvoiceScreenImport, HandedOverReferencesAndApplicationsAreImportedAtActivation)
{
    preInvoice(12, "3", "0001");
    s.PresetReferenceType = "PF";
    s.PresetReferenceNumber = 12;
    auto w = open();
    EXPECT_EQ(edit(w.get(), "edittdo_codigo_referencia")->text(), "PF");
    EXPECT_EQ(edit(w.get(), "editfac_codigo_referencia")->text(), "12");
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    // An empty type and a zero number mean that nothing is waiting, so a later activation does not
    // import the reference again.
    EXPECT_EQ(s.PresetReferenceType, "");
    EXPECT_EQ(s.PresetReferenceNumber, 0);

    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    // Article 0002 differs from the 0001 already in the grid, so the check on the first cell
    // proves that the application replaced the earlier lines.
    db().insert(BaseTable("solicitud_credito_articulo"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                    {"art_codigo", "0002"}, {"art_cantidad", 3}, {"art_precio", 200}});
    edit(w.get(), "editfac_codigo_referencia")->clear();
    edit(w.get(), "edittdo_codigo_referencia")->clear();
    // Despite its name, this session field carries the application number here, not customer 3.
    s.SelectedCustomerCode = "77";
    prompt.clear();
    // The window is already open and active, so the activation is called directly.
    w->FormActivate();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), "77");
    EXPECT_EQ(cell(w.get(), 0, 1), "0002");
    EXPECT_EQ(s.SelectedCustomerCode, "");
}

}  // namespace

// TEST_P only defines the tests; they need this instantiation to receive their parameter and run.
QUORBIT_ON_ALL_ENGINES(InvoiceScreenImport);
