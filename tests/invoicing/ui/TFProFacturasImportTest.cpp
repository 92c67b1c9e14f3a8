#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/Tfframeprefacturas.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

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

// The sample database (FC a cash invoice, the default; customers 2 and 3; PF
// pre-invoices) with pre-invoices dated 10/12/2026 and credit application 77 of
// customer 3 written row by row. Each test types into the named boxes and moves
// the cursor on, as the user does.
class InvoiceScreenImport : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        s.CompanyTaxRate = 18;
        dm.AttachMainDatabase(db());
    }

    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        prompt.clear();
        return w;
    }

    // A pre-invoice of `customer` with one line of `article`: quantity 2 at 100 plus
    // 18 % ITBIS (the sample shows prices without ITBIS).
    void preInvoice(qint64 number, const QString& customer, const QString& article, const Row& more = {})
    {
        Row h{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
              {"clt_codigo", customer}, {"nombre_cliente", "CLIENTE " + customer}, {"ven_codigo", "01"},
              {"cpa_codigo", "00"}, {"prf_estado", "P"}, {"prf_fecha", QDate(2026, 12, 10)},
              {"prf_orden", "OC-" + QString::number(number)}, {"prf_neto", 236}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            h.insert(it.key(), it.value());
        db().insert(BaseTable("prefacturas"), h);
        db().insert(BaseTable("prefacturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number},
                        {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", article}, {"unm_codigo", "UND"},
                        {"tpi_codigo", "01"}, {"dpf_cantidad", 2}, {"dpf_precio", 100}, {"dpf_precio_itbis", 100},
                        {"dpf_impuesto", 36}, {"dpf_neto", 236}, {"dpf_costo_unitario", 80}});
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString cell(QWidget* w, int row, int column)
    {
        const QTableWidgetItem* item = w->findChild<QTableWidget*>("sgDetalle")->item(row, column);
        return item ? item->text() : QString();
    }
    int gridRows(QWidget* w) { return w->findChild<QTableWidget*>("sgDetalle")->rowCount(); }
    QString totals(QWidget* w, int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }
    // Types into the box and moves the cursor on.
    void type(TFProFacturas* w, const char* box, const QString& text)
    {
        QLineEdit* e = edit(w, box);
        e->setFocus();
        e->setText(text);
        edit(w, "editfac_concepto")->setFocus();
    }
    // The picker's search with the state choice and both dates on 10/12/2026.
    void search(Tfframeprefacturas* frame, const QString& state)
    {
        for (const char* name : {"edtfechaInicio", "edtfechafin"})
            frame->findChild<QDateEdit*>(name)->setDate(QDate(2026, 12, 10));
        auto* states = frame->findChild<QComboBox*>("cbbestado");
        states->setCurrentIndex(states->findText(state));
        frame->btnaceptarClick();
    }
    QList<qint64> numbers(const Tfframeprefacturas* frame)
    {
        QList<qint64> list;
        for (const PreInvoiceListRow& row : frame->result())
            list << row.key.prf_codigo;
        return list;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

// Marks belong to pre-invoices: a new search shows a marked pre-invoice marked at its
// new row, leaves the row it stood at unmarked, and "Aceptar" takes only marked
// pre-invoices of the result.
TEST_P(InvoiceScreenImport, ThePickersMarksFollowThePreInvoices)
{
    preInvoice(1, "3", "0001");
    preInvoice(2, "3", "0002", {{"prf_estado", "A"}});
    preInvoice(5, "3", "0003");
    Tfframeprefacturas frame(dm);
    search(&frame, "Todas");
    EXPECT_TRUE(frame.findChild<QCheckBox*>("chkFacturadas")->isChecked()) << "neither box: both ticked";
    EXPECT_TRUE(frame.findChild<QCheckBox*>("chkNoFacturadas")->isChecked());
    ASSERT_EQ(numbers(&frame), (QList<qint64>{1, 2, 5}));
    frame.DBGrids1DblClick(1);

    search(&frame, "Autorizadas");
    ASSERT_EQ(numbers(&frame), QList<qint64>{2});
    auto* grid = frame.findChild<QTableWidget*>("DBGrids1");
    EXPECT_EQ(grid->item(0, 0)->background().color(), QColor(0xC0, 0xC0, 0xC0));

    search(&frame, "Pendientes");
    ASSERT_EQ(numbers(&frame), (QList<qint64>{1, 5}));
    EXPECT_EQ(grid->item(1, 0)->background().style(), Qt::NoBrush) << "the row PF-2 stood at";
    frame.btn1Click();
    EXPECT_TRUE(frame.picked().isEmpty());

    search(&frame, "Todas");
    frame.DBGrids1DblClick(2);
    frame.btn1Click();
    EXPECT_EQ(frame.picked(), (QList<PreInvoiceKey>{{"PF", 2}, {"PF", 5}}));
    EXPECT_EQ(frame.orderNumbers(), "OC-2\nOC-5");
    frame.DBGrids1DblClick(1);
    frame.btn1Click();
    EXPECT_EQ(frame.picked(), (QList<PreInvoiceKey>{{"PF", 5}}));
}

// A pre-invoice number left in the reference box brings the pre-invoice onto the
// screen and the cursor to the seller.
TEST_P(InvoiceScreenImport, AReferenceNumberBringsThePreInvoice)
{
    preInvoice(12, "3", "0001");
    auto w = open();
    type(w.get(), "edittdo_codigo_referencia", "PF");
    type(w.get(), "editfac_codigo_referencia", "12");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
    ASSERT_EQ(gridRows(w.get()), 2);
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 7), "100.00");
    EXPECT_EQ(cell(w.get(), 0, 10), "236.00");
    EXPECT_EQ(totals(w.get(), 5), "236.00");
    EXPECT_TRUE(edit(w.get(), "editven_codigo")->hasFocus());
}

// "***" wants a reference type; then the marked pre-invoices of one customer are
// merged after the question, with their order numbers, and are the ones the save
// marks.
TEST_P(InvoiceScreenImport, ThePickerMergesTheMarkedPreInvoices)
{
    preInvoice(1, "3", "0001");
    preInvoice(2, "3", "0001");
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
    frame->DBGrids1DblClick(0);
    frame->DBGrids1DblClick(1);
    prompt.clear();
    prompt.queueAnswer(true);
    QTest::mouseClick(frame->acceptButton(), Qt::LeftButton);

    EXPECT_EQ(prompt.questions, QStringList{"Desea generar una factura con las PRE-FACTURAS seleccionadas?"});
    EXPECT_FALSE(frame->isVisible());
    ASSERT_EQ(gridRows(w.get()), 2);
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 6), "4");
    EXPECT_EQ(cell(w.get(), 0, 7), "100.00");
    EXPECT_EQ(cell(w.get(), 0, 10), "472.00");
    EXPECT_EQ(totals(w.get(), 5), "472.00");
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("mmoOrden")->toPlainText(), "OC-1\nOC-2");
    EXPECT_EQ(s.PreInvoiceSelection.keys, (QList<PreInvoiceKey>{{"PF", 1}, {"PF", 2}}));
}

// A refused credit application leaves the box empty; an approved one fills the grid.
TEST_P(InvoiceScreenImport, TheCreditApplicationBoxFillsTheGridOrEmpties)
{
    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    db().insert(BaseTable("solicitud_credito_articulo"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                    {"art_codigo", "0001"}, {"art_cantidad", 3}, {"art_precio", 200}});
    auto w = open();
    type(w.get(), "editclt_codigo", "3");
    prompt.clear();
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
    EXPECT_EQ(s.PresetReferenceType, "");
    EXPECT_EQ(s.PresetReferenceNumber, 0);

    db().insert(BaseTable("solicitud_credito"), Row{{"cia_codigo", "01"}, {"clt_codigo", "77"}, {"codigo_cliente", "3"},
                                                    {"clt_estado", "A"}, {"clt_ind_facturada", "N"}});
    db().insert(BaseTable("solicitud_credito_articulo"),
                Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                    {"art_codigo", "0002"}, {"art_cantidad", 3}, {"art_precio", 200}});
    edit(w.get(), "editfac_codigo_referencia")->clear();
    edit(w.get(), "edittdo_codigo_referencia")->clear();
    s.SelectedCustomerCode = "77";
    prompt.clear();
    w->FormActivate();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editnumero_solicitud_credito")->text(), "77");
    EXPECT_EQ(cell(w.get(), 0, 1), "0002");
    EXPECT_EQ(s.SelectedCustomerCode, "");
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceScreenImport);
