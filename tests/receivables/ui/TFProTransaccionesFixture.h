/*
 * Builds the database rows, session values and window that the receipt window tests work on, and
 * offers helpers that drive the window as a user would. SetUp lays the rows over those of the base
 * fixture and attaches the database to the data module; a test then calls open(), which creates
 * the window through the registry, and only after that may it use the widget lookups, type(),
 * row() or putLine(). savedReceipt() writes straight to the database and needs no window. The
 * window works on the fixture's data module, so it is destroyed before the base fixture is torn
 * down.
 */
#pragma once

#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivablesFixture.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFProTransacciones.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace quorbit::test {

// The receipt window on the receivables fixture: invoice FC-100 of customer C1 with
// two instalments of 100.00 (due 10/01 and 10/02/2025); the receipt types RI (income,
// counts in the drawer, numbered from 0), FT2 (credit side of class FT) and ND (a
// debit note), all affecting receivables; customers C1 (active, collector COB1,
// seller V1) and C2 (active, owes nothing); drawers 01 (open, shift T7, held by the
// user), 02 (closed) and 03 (petty cash, closed); the currency DOP at rate 1.
class ReceiptWindowTest : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // The three-argument type() is the base fixture's, kept visible by the using declaration
        // further down. ND has to exist before the loop, because the UPDATE there changes only
        // rows already present.
        type("ND", "ND", "D");
        // The loop variable is a QString, so "TIPO " + code joins text; with a plain const char*
        // it would not compile.
        for (const QString code : {"RI", "FT2", "ND", "NC"}) {
            db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ?, tdo_descripcion = ?, tdo_secuencia_auto = ?, "
                         "tdo_ind_cuadre_caja = ? WHERE tdo_codigo = ?",
                         {"S", "TIPO " + code, "S", code == "RI" ? "S" : "N", code});
            // With the sequence at 0, the first receipt a test saves gets number 1.
            db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                                   {"loc_codigo", "01"},
                                                                   {"tdo_codigo", code},
                                                                   {"tdo_secuencia", 0},
                                                                   {"sdl_estado", "A"}});
        }
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = 'S', tdo_afecta_pagares = 'S' "
                     "WHERE tdo_codigo = 'FC'");
        customer("C1", "CLIENTE", "UNO");
        customer("C2", "CLIENTE", "DOS");
        db().insert(BaseTable("cobradores"), Row{{"cia_codigo", "01"}, {"cob_codigo", "COB1"}, {"cob_nombre", "COBRADOR"}});
        db().insert(BaseTable("vendedores"), Row{{"cia_codigo", "01"}, {"ven_codigo", "V1"}, {"ven_nombre", "VENDEDOR"}});
        drawer("01", "A", "N");
        drawer("02", "C", "N");
        drawer("03", "C", "S");
        // The rate is dated well before the window's fixed clock of 1 March 2025, so it is already
        // in force on the receipt date.
        db().insert(BaseTable("monedas_conversion"),
                    Row{{"fecha", QDate(2020, 1, 1)}, {"mon_codigo", "DOP"}, {"mon_codigo_base", "DOP"}, {"mon_tasa", 1.0}});
        // The user's own drawer is 01, the open one; tests expect that code to be back in the
        // drawer field after "Limpiar".
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"},
                                               {"usr_nombre", "CAJERO"},
                                               {"cia_codigo", "01"},
                                               {"usr_estado", "A"},
                                               {"caj_codigo", "01"},
                                               {"usr_modificar_imprimir", "S"}});
        db().insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"}, {"tdo_recibos_cr", "RI"}});
        // Both due dates are past, so the grid tests expect the two instalments together, 200.00,
        // as the overdue amount in "Monto a Pagar".
        receivable({.pag = "01", .due = QDate(2025, 1, 10)});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        s.CompanyCurrency = "DOP";
        // The data module is built as a member, before SetUp runs, so it receives its database
        // here, ahead of any open().
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        // Members are destroyed only after TearDown, so without this reset the window would
        // outlive what the base fixture tears down.
        window.reset();
        ReceivablesTest::TearDown();
    }

    // Gives every customer collector COB1 and seller V1, the codes SetUp adds to their own tables.
    void customer(const QString& code, const QString& names, const QString& surnames, const QString& state = "A")
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", code},
                                               {"clt_nombres", names},
                                               {"clt_apellidos", surnames},
                                               {"clt_direccion", "CALLE 1"},
                                               {"clt_estado", state},
                                               {"cob_codigo", "COB1"},
                                               {"ven_codigo", "V1"}});
    }

    // State "A" is an open drawer and "C" a closed one; the shift is T7 whatever the state.
    void drawer(const QString& code, const QString& state, const QString& pettyCash)
    {
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"},
                                           {"loc_codigo", "01"},
                                           {"caj_codigo", code},
                                           {"caj_descripcion", "CAJA " + code},
                                           {"caj_estado", state},
                                           {"caj_ind_cajachica", pettyCash},
                                           {"caj_turno", "T7"}});
    }

    // Session values that a test hands over, such as a preset customer, are set before this call:
    // the tests expect the fields to be filled from them on return. The registry is local and the
    // fixture owns the window, which lives until the next open() or TearDown.
    TFProTransacciones* open()
    {
        // A window open before is closed first, as the user does: its hand-over values go.
        if (window)
            window->close();
        WindowRegistry registry;
        RegisterReceivablesWindows(registry, dm);
        window.reset(qobject_cast<TFProTransacciones*>(registry.create("TFProTransacciones")));
        EXPECT_NE(window, nullptr);
        // The clock and the printer check go in before show(), so whatever showing the window sets
        // off already uses them. The date matches the one savedReceipt() stores.
        window->clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 5)); };
        // The lambda reads printerThere each time it is asked, so a test may change the answer
        // after the window is open.
        window->setPrinterCheck([this] { return printerThere; });
        window->show();
        window->activateWindow();
        // Widgets gain and lose focus properly only in an active window, and the helpers rely on
        // focus changes to run the fields' exits.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    // Each lookup searches by object name at every call, so it follows the window that open() made
    // last; a name that matches nothing of that type gives null.
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    RuleGrid* grid() { return window->findChild<RuleGrid*>("sgDetalle"); }
    QTableWidget* pendingList() { return window->findChild<QTableWidget*>("sgBalance"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QTabWidget* pages() { return window->findChild<QTabWidget*>("PageControl1"); }
    QString conceptText() { return window->findChild<QPlainTextEdit*>("mmoconcepto")->toPlainText(); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        // Focus comes first, because Tab can only leave a field that has it; setText replaces the
        // old content whole, and leaving is what starts the field's checks.
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    using ReceivablesTest::type;

    // The default covers columns 0 to 10; those further right, such as the currency in 12 and the
    // authorisation mark in 15, are read with cell() or a larger count.
    QStringList row(int r, int columns = 11)
    {
        QStringList out;
        for (int c = 0; c < columns; ++c)
            out << grid()->cell(r, c);
        return out;
    }

    // Puts a line into the grid as if it had been typed and checked.
    void putLine(int r, const QStringList& cells)
    {
        // With the rules off, no cell check runs, so a test can place lines that typing would
        // refuse, such as an unknown document type.
        grid()->withoutRules([&] {
            // Keeps at least one row after the line: for r = 0 in a one-row grid, 1 <= 1 holds and
            // the grid grows to two rows. A grid already longer is not cut.
            if (grid()->rowCount() <= r + 1)
                grid()->setRowCount(r + 2);
            // Only the cells given are written; {"FC", "100"} leaves column 2 and those after it
            // as they were.
            for (int c = 0; c < cells.size(); ++c)
                grid()->setCell(r, c, cells[c]);
        });
    }

    // A saved receipt header of customer C1 and its lines on instalments of FC-100.
    void savedReceipt(qint64 number, const QString& state, const QString& authorised, const QString& printed,
                      const QStringList& instalments)
    {
        // The amounts are fixed: the original is 150.00 and the balance zero, which agrees with
        // the lines only when two instalments are passed, at 75.00 each.
        db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"},
                                                        {"loc_codigo", "01"},
                                                        {"tdo_codigo", "RI"},
                                                        {"cxc_codigo", number},
                                                        {"cxc_item", 1},
                                                        {"clt_codigo", "C1"},
                                                        {"cob_codigo", "COB1"},
                                                        {"ven_codigo", "V1"},
                                                        {"caj_codigo", "01"},
                                                        {"mon_codigo", "DOP"},
                                                        {"mon_tasa", 1.0},
                                                        {"cxc_fecha", QDate(2025, 3, 1)},
                                                        {"cxc_concepto", "ABONO"},
                                                        {"cxc_monto_original", M("150").toVariant()},
                                                        {"cxc_balance", Money().toVariant()},
                                                        {"cxc_estado", state},
                                                        {"cxc_autorizada", authorised},
                                                        {"cxc_entrada_generada", "N"},
                                                        {"cxc_ind_impresa", printed}});
        // Raised before use, so the lines are numbered from 1 in the order of the list; an empty
        // list stores a header alone.
        int item = 0;
        // Each line pays 75.00 of a pending 100.00 and leaves 25.00. It takes the header's state,
        // and its due date is 10/01/2025 even for instalment 02. The receivable rows of FC-100 are
        // not updated here.
        for (const QString& pag : instalments)
            db().insert(BaseTable("transacciones_cxc_detalle"),
                        Row{{"cia_codigo", "01"},
                            {"loc_codigo", "01"},
                            {"tdo_codigo", "RI"},
                            {"cxc_codigo", number},
                            {"dcc_item", ++item},
                            {"tdo_codigo_referencia", "FC"},
                            {"cxc_codigo_referencia", 100},
                            {"pag_codigo_referencia", pag},
                            {"dcc_fecha_vence", QDate(2025, 1, 10)},
                            {"dcc_monto_pendiente", M("100").toVariant()},
                            {"dcc_monto", M("75").toVariant()},
                            {"dcc_cargo", Money().toVariant()},
                            {"dcc_balance_actual", M("25").toVariant()},
                            {"dcc_estado", state}});
    }

    // Declared before the window, so it is also destroyed after it.
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFProTransacciones> window;
    bool printerThere = true;  // what the window's printer check answers
};

}  // namespace quorbit::test
