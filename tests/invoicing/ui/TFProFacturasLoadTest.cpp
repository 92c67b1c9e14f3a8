#include "invoicing/ui/TFProFacturas.h"

#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database (FC a cash invoice, the default; customer 3 on cash, term 00,
// cash box 01) with saved invoices written row by
// row. The screen opens with its defaults; each test types a number into the number
// box and moves the cursor on, as the user does.
class InvoiceScreenLoad : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
    }

    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // A saved invoice with two lines (articles 0001 and 0002) and a net total of 1,180.00.
    void saveInvoice(const QString& type, qint64 number, const QString& state)
    {
        row("facturas", {{"cia_codigo", "01"},         {"loc_codigo", "01"},
                         {"tdo_codigo", type},         {"fac_codigo", number},
                         {"fac_estado", state},        {"fac_fecha", QDate(2026, 2, 14)},
                         {"clt_codigo", "3"},         {"clt_nombres", "CLIENTE GUARDADO"},
                         {"ven_codigo", "01"},         {"cpa_codigo", "00"},
                         {"caj_codigo", "01"},         {"mon_codigo", "DOP"},
                         {"mon_tasa", 1},              {"ncf_codigo", "E32"},
                         {"fac_ncf", "E320000000012"}, {"fac_concepto", "VENTA GUARDADA"},
                         {"tdo_codigo_referencia", "PF"}, {"fac_codigo_referencia", 12},
                         {"fac_bruto", 1100},          {"fac_descuento", 100},
                         {"fac_subtotal", 1000},       {"fac_impuesto", 180},
                         {"fac_neto", 1180},           {"fac_costo", 712.35}});
        int item = 0;
        for (const char* article : {"0001", "0002"}) {
            ++item;
            row("facturas_detalle", {{"cia_codigo", "01"},      {"loc_codigo", "01"},
                                     {"tdo_codigo", type},      {"fac_codigo", number},
                                     {"dfa_item", item},        {"tpi_codigo", "01"},
                                     {"alm_codigo", "01"},      {"art_codigo", article},
                                     {"unm_codigo", "UND"},     {"dfa_cantidad", item},
                                     {"dfa_precio_itbis", 295}, {"dfa_pdescuento", 0},
                                     {"dfa_impuesto", 45},      {"dfa_neto", 295 * item},
                                     {"dfa_precio", 250},       {"art_despacho_conduce", "N"}});
        }
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(QWidget* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString cell(QWidget* w, int row, int column)
    {
        const QTableWidgetItem* item = w->findChild<QTableWidget*>("sgDetalle")->item(row, column);
        return item ? item->text() : QString();
    }
    QString totals(QWidget* w, int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }
    // Types the number into the box and moves the cursor on.
    void leaveNumber(TFProFacturas* w, const QString& number)
    {
        QLineEdit* box = edit(w, "editfac_codigo");
        box->setFocus();
        box->setText(number);
        edit(w, "editfac_concepto")->setFocus();
    }
    void row(const QString& table, const Row& values) { db().insert(BaseTable(table), values); }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

TEST_P(InvoiceScreenLoad, ASavedInvoiceIsLoadedBack)
{
    saveInvoice("FC", 7, "P");
    auto w = open();
    prompt.clear();
    leaveNumber(w.get(), "7");

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "7");
    EXPECT_EQ(edit(w.get(), "editfac_fecha")->text(), "14/02/2026");
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
    EXPECT_EQ(edit(w.get(), "editven_codigo")->text(), "01");
    EXPECT_EQ(edit(w.get(), "editvendedor")->text(), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(edit(w.get(), "editcpa_codigo")->text(), "00");
    EXPECT_EQ(edit(w.get(), "editcondicionpago")->text(), "CONTADO");
    EXPECT_EQ(edit(w.get(), "editcaj_codigo")->text(), "01");
    EXPECT_EQ(edit(w.get(), "editfac_concepto")->text(), "VENTA GUARDADA");
    EXPECT_EQ(edit(w.get(), "edittdo_codigo_referencia")->text(), "PF");
    EXPECT_EQ(edit(w.get(), "editdocumentoreferencia")->text(), "PREFACTURA (EJEMPLO)");
    EXPECT_EQ(edit(w.get(), "editfac_codigo_referencia")->text(), "12");
    EXPECT_EQ(edit(w.get(), "edittotalfactura")->text(), "1,180.00");
    // A 13-character e-NCF: the series letter and type digits stay in the NCF type box.
    EXPECT_EQ(edit(w.get(), "editncf_codigo")->text(), "E32");
    EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), "0000000012");

    auto* grid = w->findChild<QTableWidget*>("sgDetalle");
    ASSERT_EQ(grid->rowCount(), 3) << "two lines and the empty row after them";
    EXPECT_EQ(cell(w.get(), 0, 1), "0001");
    EXPECT_EQ(cell(w.get(), 0, 2), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(cell(w.get(), 1, 1), "0002");
    EXPECT_EQ(cell(w.get(), 1, 6), "2");
    EXPECT_EQ(cell(w.get(), 1, 7), "295.00");
    EXPECT_EQ(cell(w.get(), 1, 10), "590.00");
    EXPECT_EQ(cell(w.get(), 2, 1), "");

    // The stored totals, not a recalculation of the lines.
    EXPECT_EQ(totals(w.get(), 1), "1,100.00");
    EXPECT_EQ(totals(w.get(), 2), "100.00");
    EXPECT_EQ(totals(w.get(), 3), "1,000.00");
    EXPECT_EQ(totals(w.get(), 4), "180.00");
    EXPECT_EQ(totals(w.get(), 5), "1,180.00");
    EXPECT_EQ(totals(w.get(), 6), "712.35");

    EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());
    EXPECT_TRUE(edit(w.get(), "editclt_codigo")->hasFocus());
    EXPECT_EQ(s.PresetDocumentNumber, 0) << "the invoice shown is not handed over to another window";
    EXPECT_EQ(w->document().loadedKey, (InvoiceKey{"FC", 7}));
}

TEST_P(InvoiceScreenLoad, APostedOrRejectedInvoiceLoadsReadOnlyWithItsMessage)
{
    // FC breaks down into promissory notes, so "Desglose" is otherwise enabled.
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE tdo_codigo = ?", {"S", "FC"});
    saveInvoice("FC", 7, "A");
    saveInvoice("FC", 8, "R");
    const struct {
        const char* number;
        const char* message;
    } cases[] = {{"7", "Esta factura está actualizada.!"}, {"8", "Esta factura está Rechazada.!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto w = open();
        EXPECT_TRUE(button(w.get(), "btnDesglose")->isEnabled());
        prompt.clear();
        leaveNumber(w.get(), c.number);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3") << "the load goes on";
        EXPECT_EQ(totals(w.get(), 5), "1,180.00");
        EXPECT_FALSE(button(w.get(), "btnGrabar")->isEnabled());
        EXPECT_FALSE(button(w.get(), "btnDesglose")->isEnabled());

        // Another box's exit does not bring the buttons back.
        edit(w.get(), "editven_codigo")->setFocus();
        edit(w.get(), "editfac_concepto")->setFocus();
        EXPECT_FALSE(button(w.get(), "btnGrabar")->isEnabled());
        EXPECT_FALSE(button(w.get(), "btnDesglose")->isEnabled());
        w->close();
    }
}

TEST_P(InvoiceScreenLoad, ANumberTypedOverATotalIsRefusedAndCleared)
{
    saveInvoice("FC", 7, "P");
    saveInvoice("FC", 8, "P");
    auto w = open();
    InvoiceTotals entered;
    entered.net = Money::fromWhole(590);
    w->showTotals(entered);
    prompt.clear();

    // A new invoice with a total: the typed number goes, so that its save cannot
    // write this screen over invoice 7.
    leaveNumber(w.get(), "7");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de traer una factura, se debe limpiar la pantalla."});
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
    EXPECT_TRUE(edit(w.get(), "editfac_codigo")->hasFocus());
    EXPECT_EQ(w->document().fac_codigo, 0);
    EXPECT_TRUE(w->document().loadedKey.isEmpty());
    EXPECT_EQ(totals(w.get(), 5), "590.00");

    // A loaded invoice keeps its own number.
    w->btnLimpiarClick();
    leaveNumber(w.get(), "7");
    prompt.clear();
    leaveNumber(w.get(), "8");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de traer una factura, se debe limpiar la pantalla."});
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "7");
    EXPECT_EQ(w->document().loadedKey, (InvoiceKey{"FC", 7}));
    EXPECT_EQ(s.PresetDocumentNumber, 0);
}

TEST_P(InvoiceScreenLoad, AMissingInvoiceGoesToTheSystemMessageWindow)
{
    auto w = open();
    prompt.clear();
    leaveNumber(w.get(), "99");
    EXPECT_EQ(prompt.shown, QStringList()) << "no message box";
    const QString text = "La factura 'FC-99' no se encuentra. Asegúrese de que ha digitado correctamente el tipo "
                         "de documento y número e inténtelo nuevamente.";
    EXPECT_EQ(s.SystemMessageText, text);
    auto* message = w->findChild<Tfmensage*>();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->shownText(), text);
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "99");
    EXPECT_EQ(w->focusWidget(), edit(w.get(), "editfac_codigo"));
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "1") << "the screen is unchanged";
    message->close();
}

TEST_P(InvoiceScreenLoad, AnEmptyNumberResetsTheDateAndTheReferenceBoxes)
{
    saveInvoice("FC", 7, "P");
    auto w = open();
    leaveNumber(w.get(), "7");
    ASSERT_EQ(edit(w.get(), "editfac_fecha")->text(), "14/02/2026");
    // The reference boxes locked, as an imported reference leaves them.
    for (const char* name : {"edittdo_codigo_referencia", "editfac_codigo_referencia"}) {
        edit(w.get(), name)->setReadOnly(true);
        edit(w.get(), name)->setFocusPolicy(Qt::NoFocus);
    }
    prompt.clear();
    leaveNumber(w.get(), "");

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editfac_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), "");
    for (const char* name : {"edittdo_codigo_referencia", "editfac_codigo_referencia"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(edit(w.get(), name)->text(), "");
        EXPECT_FALSE(edit(w.get(), name)->isReadOnly());
        EXPECT_EQ(edit(w.get(), name)->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());
    EXPECT_TRUE(w->document().loadedKey.isEmpty());
    EXPECT_EQ(s.PresetDocumentNumber, 0);
}

TEST_P(InvoiceScreenLoad, ActivationLoadsTheHandedOverInvoiceOnce)
{
    saveInvoice("FC", 5, "P");
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 5;
    auto w = open();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "5");
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
    EXPECT_EQ(edit(w.get(), "editfac_concepto")->text(), "VENTA GUARDADA");
    EXPECT_EQ(totals(w.get(), 5), "1,180.00");
    // Taken once: nothing is left for the next window (the point of sale opens on a
    // sale of its own), and coming back to the screen keeps what it shows.
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    db().execute("UPDATE facturas SET fac_concepto = ? WHERE fac_codigo = ?", {"CAMBIADA", 5});
    prompt.clear();
    w->FormActivate();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editfac_concepto")->text(), "VENTA GUARDADA");
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "5");

    // A document of another class is left for its own window.
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 4;
    w->FormActivate();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "5");
    EXPECT_EQ(s.PresetDocumentType, "RI");
    EXPECT_EQ(s.PresetDocumentNumber, 4);
}

// An invoice handed over to be looked at only: the screen hides its action buttons
// as its own mode and clears the session's flag, so that an invoice screen opened
// next (from the menu) has every button.
TEST_P(InvoiceScreenLoad, AnInvoiceHandedOverViewOnlyKeepsTheModeAndClearsTheFlag)
{
    saveInvoice("FC", 5, "P");
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 5;
    s.DocumentViewOnly = true;
    auto viewer = open();
    EXPECT_EQ(edit(viewer.get(), "editfac_codigo")->text(), "5");
    EXPECT_FALSE(s.DocumentViewOnly);
    viewer->FormActivate();  // a later activation keeps the mode
    for (const char* name : {"btnGrabar", "btnImprimir", "btnDesglose"})
        EXPECT_FALSE(button(viewer.get(), name)->isVisible()) << name;
    viewer->close();
    auto next = open();
    for (const char* name : {"btnGrabar", "btnImprimir", "btnDesglose"})
        EXPECT_TRUE(button(next.get(), name)->isVisible()) << name;
}

// The screen's view-only mode is the one handed with the invoice it takes: a screen
// already open takes each invoice handed to it with that invoice's mode (an invoice
// only looked at gives way to the next; one worked on stays, the call-up refused, and
// keeps its mode), and a view-only mode handed with another window's document is left
// to that window, the screen's buttons shown.
TEST_P(InvoiceScreenLoad, TheViewOnlyModeIsTheOneHandedWithTheInvoiceTaken)
{
    saveInvoice("FC", 5, "P");
    saveInvoice("FC", 6, "P");
    struct Handed {
        QString type;
        int number = 0;
        bool viewOnly = false;
        bool operator==(const Handed&) const = default;
    };
    struct Case {
        const char* name;
        QList<Handed> handed;  // in turn, to the screen already open
        QString shown;         // the number on screen afterwards
        bool buttons;          // the action buttons shown
        QStringList said;      // the messages of the last hand-over
        Handed left;           // what the session holds afterwards
    };
    const QString clearFirst = "STOP!!! Antes de traer una factura, se debe limpiar la pantalla.";
    const QList<Case> cases{
        {"one to look at, then one to work on", {{"FC", 5, true}, {"FC", 6, false}}, "6", true, {}, {}},
        {"one to look at, then another", {{"FC", 5, true}, {"FC", 6, true}}, "6", false, {}, {}},
        {"one to work on, then one to look at", {{"FC", 5, false}, {"FC", 6, true}}, "5", true, {clearFirst}, {}},
        {"another window's receipt to look at", {{"RI", 1, true}}, "", true, {}, {"RI", 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        for (const Handed& h : c.handed) {
            s.PresetDocumentType = h.type;
            s.PresetDocumentNumber = h.number;
            s.DocumentViewOnly = h.viewOnly;
            prompt.clear();
            w->FormActivate();
        }
        EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), c.shown);
        for (const char* name : {"btnGrabar", "btnImprimir", "btnDesglose"})
            EXPECT_EQ(button(w.get(), name)->isVisible(), c.buttons) << name;
        EXPECT_EQ(prompt.shown, c.said);
        EXPECT_EQ((Handed{s.PresetDocumentType, s.PresetDocumentNumber, s.DocumentViewOnly}), c.left);
        s.PresetDocumentType.clear();
        s.PresetDocumentNumber = 0;
        s.DocumentViewOnly = false;
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceScreenLoad);
