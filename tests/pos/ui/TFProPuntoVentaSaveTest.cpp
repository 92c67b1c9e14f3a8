#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "platform/Errors.h"
#include "pos/PosPayment.h"
#include "pos/ui/SystemPrinters.h"
#include "sales/ui/TFProFacturasDesglosePvta.h"
#include "schema/BaseSchema.h"
#include "session/CashDrawer.h"
#include "session/DataModule.h"
#include "session/FiscalNumbering.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database (company 01, location 01, cash type FC, cash customer, seller
// 01, drawer 01 open on shift "1") with the fixed and settings folders in throwaway
// folders. The cash type counts in the drawer and presents the payment breakdown; a
// user who may clear the screen is logged in.
class PointOfSaleSave : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        prompt.watch(db());
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO", "A", "N", "S", "S"});
        s.CurrentUser = "CAJERO";
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        presentBreakdown("S");
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    void presentBreakdown(const char* flag)
    {
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {flag, "01", "FC"});
    }
    // Both the company's and the location's sequence of the receipt type.
    void setSequence(const QString& type, const QString& current)
    {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ? WHERE cia_codigo = ? AND ncf_codigo = ?",
                     {current, "01", type});
        db().execute("UPDATE clases_documentos_localidad SET ncf_secuencia = ? WHERE cia_codigo = ? AND "
                     "ncf_codigo = ?",
                     {current, "01", type});
    }

    std::unique_ptr<TFProPuntoVenta> open()
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        ShowActive(w.get());
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return EditOf(w, name); }
    static QFrame* panel(QWidget* w) { return w->findChild<QFrame*>("panelfpa"); }
    // The payment panel's controls (the financing dialog has a grid and a button of
    // the same names).
    static QTableWidget* payments(QWidget* w) { return panel(w)->findChild<QTableWidget*>("sgDesglose"); }
    static QPushButton* panelButton(QWidget* w, const char* name)
    {
        return panel(w)->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString cell(QTableWidget* g, int row, int column)
    {
        const QTableWidgetItem* item = g->item(row, column);
        return item ? item->text() : QString();
    }
    static bool focusIn(QWidget* widget)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == widget || widget->isAncestorOf(f));
    }

    static void ringUp(QWidget* w, const QString& code) { RingUp(w, code); }
    // Types into a cell of the payment grid: the first key opens the cell's editor,
    // Enter closes it (the editor hands its text over through the event loop).
    static void typeCell(QTableWidget* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentCell(row, column);
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void enterInGrid(QTableWidget* g) { QTest::keyClick(g, Qt::Key_Return); }

    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params)
            .toLongLong();
    }
    QString text(const QString& sql, const QVariantList& params) { return db().scalar(sql, params).toString(); }

};

// Two articles paid in cash and by card through the payment panel: the first
// "Grabar" opens the panel and writes nothing; "Aceptar" saves the sale with its
// e-NCF, payments, drawer movements and pending e-CF state.
TEST_P(PointOfSaleSave, ACashSalePaidInCashAndByCardIsSavedThroughThePaymentPanel)
{
    setSequence("E32", "0000000041");
    auto w = open();
    ringUp(w.get(), "0001");
    ringUp(w.get(), "0002");
    ASSERT_EQ(w->sale().lines.size(), 2) << prompt.shown.join(" | ").toStdString();
    const Money net = w->sale().totals.total;
    const Money cash = net - M("100");
    prompt.clear();

    button(w.get(), "btnGrabar")->click();

    EXPECT_TRUE(panel(w.get())->isVisible());
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(edit(w.get(), "EditMontoFactura")->text(), net.toText(2));
    EXPECT_EQ(edit(w.get(), "editValorPagado")->text(), net.toText(2));
    EXPECT_EQ(edit(w.get(), "editpendiente")->text(), "0.00");
    QTableWidget* g = payments(w.get());
    EXPECT_EQ(QStringList({cell(g, 0, 0), cell(g, 0, 1), cell(g, 0, 2), cell(g, 0, 3), cell(g, 0, 4)}),
              QStringList({"EF", "EFECTIVO", net.toText(2), "DOP", "1.00"}));
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editValorPagado"));

    // The cash row is lowered and a card row added: Enter walks the columns, and on
    // the rate it checks the row and opens the next.
    typeCell(g, 0, 2, cash.toPlainText(2));
    for (int column = 2; column <= 4; ++column)
        enterInGrid(g);
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(edit(w.get(), "editpendiente")->text(), "100.00");
    typeCell(g, 1, 0, "tc");
    enterInGrid(g);
    EXPECT_EQ(cell(g, 1, 0), "TC");
    EXPECT_EQ(cell(g, 1, 1), "TARJETA DE CREDITO");
    typeCell(g, 1, 2, "100");
    enterInGrid(g);
    EXPECT_EQ(edit(w.get(), "editpendiente")->text(), "0.00");
    TypeAndLeave(edit(w.get(), "editValorPagado"), net.toPlainText(2));
    EXPECT_EQ(QApplication::focusWidget(), panelButton(w.get(), "btnAceptar"));
    EXPECT_EQ(prompt.shown, QStringList());

    QTest::keyClick(panelButton(w.get(), "btnAceptar"), Qt::Key_Return);

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_FALSE(panel(w.get())->isVisible());
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "1");
    EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), "0000000042");
    EXPECT_TRUE(w->findChild<QCheckBox*>("cbTarjeta")->isChecked()) << "a card row makes it a card sale";
    EXPECT_EQ(text("SELECT fac_ncf FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}),
              "E320000000042");
    QStringList rows;
    for (const Row& p : db().rows("SELECT fpa_codigo, fpa_monto FROM facturas_formas_pago WHERE tdo_codigo = ? AND "
                                  "fac_codigo = ? ORDER BY fpa_item",
                                  {"FC", 1}))
        rows << p.text("fpa_codigo") + " " + p.money("fpa_monto").toText(2);
    EXPECT_EQ(rows, (QStringList{"EF " + cash.toText(2), "TC 100.00"}));
    QStringList movements;
    for (const Row& m : db().rows("SELECT fpa_codigo, trs_monto, ccd_turno FROM cuadre_caja_detalle WHERE "
                                  "tdo_codigo = ? AND trs_numero = ? ORDER BY ccd_item",
                                  {"FC", 1}))
        movements << m.text("fpa_codigo") + " " + m.money("trs_monto").toText(2) + " " + m.text("ccd_turno");
    EXPECT_EQ(movements, (QStringList{"EF " + cash.toText(2) + " 1", "TC 100.00 1"}));
    const auto ecf = db().row("SELECT * FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1});
    ASSERT_TRUE(ecf);
    EXPECT_EQ(ecf->text("fac_estado"), "P");
    EXPECT_EQ(ecf->money("monto_total"), net);
}

// The sequence box shows the digits of the fiscal number taken: ten for an e-NCF,
// eight for the older receipt types.
TEST_P(PointOfSaleSave, TheSequenceBoxShowsTheDigitsOfTheReceiptTypesWidth)
{
    presentBreakdown("N");
    db().execute("INSERT INTO comprobantes_fiscales (cia_codigo, ncf_codigo, ncf_descripcion, ncf_ind_credito_fiscal, "
                 "ncf_estado) VALUES (?, ?, ?, ?, ?)",
                 {"01", "B02", "FACTURA DE CONSUMO", "N", "A"});
    db().execute("INSERT INTO clases_documentos (cia_codigo, cld_codigo, ncf_codigo, cld_estado, ncf_secuencia, "
                 "ncf_secuencia_final) VALUES (?, ?, ?, ?, ?, ?)",
                 {"01", "FT", "B02", "A", "00000041", "99999999"});
    db().execute("INSERT INTO clases_documentos_localidad (cia_codigo, loc_codigo, cld_codigo, ncf_codigo, cdl_estado, "
                 "ncf_secuencia, ncf_secuencia_final) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "FT", "B02", "A", "00000041", 99999999});
    setSequence("E32", "0000000041");
    struct Case {
        const char* type;
        const char* ncf;
        const char* digits;
    };
    const Case cases[] = {{"E32", "E320000000042", "0000000042"}, {"B02", "B0200000042", "00000042"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        db().execute("UPDATE clientes SET ncf_codigo = ? WHERE cia_codigo = ?", {c.type, "01"});
        auto w = open();
        ringUp(w.get(), "0001");
        prompt.clear();
        button(w.get(), "btnGrabar")->click();
        EXPECT_EQ(prompt.shown, QStringList());
        const QString number = edit(w.get(), "editfac_codigo")->text();
        EXPECT_EQ(text("SELECT fac_ncf FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number}), c.ncf);
        EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), c.digits);
    }
}

// The breakdown must match the sale within 0.20 when the cursor leaves the grid;
// a refused breakdown keeps the cursor in the grid's amount column.
TEST_P(PointOfSaleSave, LeavingThePaymentGridChecksTheBreakdownAgainstTheSale)
{
    auto w = open();
    PosTotals totals;
    totals.total = M("1000");
    w->setTotals(totals);
    button(w.get(), "btnGrabar")->click();
    QTableWidget* g = payments(w.get());
    ASSERT_TRUE(panel(w.get())->isVisible());
    typeCell(g, 0, 2, "600");
    for (int column = 2; column <= 4; ++column)
        enterInGrid(g);
    typeCell(g, 1, 0, "EF");
    enterInGrid(g);

    struct Case {
        const char* second;
        const char* message;  // none: accepted
    };
    const Case cases[] = {{"400.15", nullptr}, {"400.25", "El monto Desglosado debe ser igual al Monto de la Factura."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        typeCell(g, 1, 2, c.second);
        prompt.clear();
        edit(w.get(), "editValorPagado")->setFocus();
        EXPECT_EQ(prompt.shown, c.message ? QStringList{c.message} : QStringList());
        EXPECT_EQ(focusIn(g), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(g->currentColumn(), 2);
        }
    }

    // A refused cell takes the cursor back to it.
    typeCell(g, 1, 3, "ZZZ");
    prompt.clear();
    enterInGrid(g);
    EXPECT_TRUE(prompt.shown.contains("Moneda no encontrada.")) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(g->currentColumn(), 3);

    // Ctrl+Del takes the row away and the pending amount follows.
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(edit(w.get(), "editpendiente")->text(), "400.00");
    // Enter on the rate of a row without an amount refuses it and opens no row.
    typeCell(g, 0, 2, "0");
    g->setCurrentCell(0, 4);
    prompt.clear();
    enterInGrid(g);
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una Monto."});
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(count("facturas"), 0);
}

// The amount received: below the sale it is refused and keeps the cursor; otherwise
// the change is shown and the cursor goes to "Aceptar".
TEST_P(PointOfSaleSave, TheAmountReceivedGivesTheChangeOrKeepsTheCursor)
{
    auto w = open();
    PosTotals totals;
    totals.total = M("350.50");
    w->setTotals(totals);
    button(w.get(), "btnGrabar")->click();
    struct Case {
        const char* received;
        const char* change;
        const char* message;
    };
    const Case cases[] = {
        {"300", "", "El monto recibido no puede ser menor que el monto de la factura."},
        {"500", "149.50", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        prompt.clear();
        TypeAndLeave(edit(w.get(), "editValorPagado"), c.received);
        EXPECT_EQ(prompt.shown, c.message ? QStringList{c.message} : QStringList());
        EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), c.change);
        EXPECT_EQ(QApplication::focusWidget(), c.message ? static_cast<QWidget*>(edit(w.get(), "editValorPagado"))
                                                         : panelButton(w.get(), "btnAceptar"));
    }
    EXPECT_EQ(edit(w.get(), "editValorPagado")->text(), "500.00");
}

// "Recibido" and the payment grid's amount and rate cells read what the cashier types
// one strict way, inside the panel's actions: a text in another form than the
// program's is refused with its message and the cursor stays where it was typed, and
// an amount past any amount ("Monto fuera de rango.") likewise; nothing is read as
// another amount and "Aceptar" saves nothing while a cell holds such a text.
TEST_P(PointOfSaleSave, TheAmountReceivedAndThePaymentGridReadOneStrictWay)
{
    auto w = open();
    PosTotals totals;
    totals.total = M("350.50");
    w->setTotals(totals);
    button(w.get(), "btnGrabar")->click();
    ASSERT_TRUE(panel(w.get())->isVisible());
    QLineEdit* received = edit(w.get(), "editValorPagado");
    QTableWidget* g = payments(w.get());
    const QString nines(26, QLatin1Char('9'));
    const QStringList typos{"1e5", "0x10", "250,00", "1,00", "1.500.00", "11--", nines};
    const auto messageOf = [&nines](const QString& typo) {
        return typo == nines ? QStringLiteral("Monto fuera de rango.") : "'" + typo + "' no es un número válido.";
    };
    for (const QString& typo : typos) {
        SCOPED_TRACE(typo.toStdString());
        prompt.clear();
        TypeAndLeave(received, typo);
        EXPECT_EQ(prompt.shown, QStringList{messageOf(typo)});
        EXPECT_EQ(QApplication::focusWidget(), received) << "the cursor back in the box";
        EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "");
    }
    TypeAndLeave(received, "350.50");
    for (const QString& typo : typos) {
        for (const int column : {int(PosPayAmount), int(PosPayRate)}) {
            SCOPED_TRACE(typo.toStdString() + " in column " + std::to_string(column));
            typeCell(g, 0, column, typo);
            prompt.clear();
            enterInGrid(g);  // on to the next cell, or the row's end on the rate
            EXPECT_EQ(prompt.shown, QStringList{messageOf(typo)});
            EXPECT_EQ(cell(g, 0, column), typo) << "what was typed stays";
            EXPECT_EQ(g->currentColumn(), column) << "the cursor stays on the cell";
            prompt.clear();
            panelButton(w.get(), "btnAceptar")->click();
            EXPECT_EQ(prompt.shown, QStringList{messageOf(typo)});
            EXPECT_EQ(count("facturas"), 0);
            typeCell(g, 0, column, column == PosPayAmount ? "350.50" : "1.00");
        }
    }
    // The program's own form is read.
    prompt.clear();
    TypeAndLeave(received, "1,000.50");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "650.00");
}

// "Recibido" opens holding the sale's amount, selected: what the cashier types
// replaces it. An amount with more than two decimals is refused and keeps the
// cursor, selected again; the sale keeps the received amount and change the panel
// showed.
TEST_P(PointOfSaleSave, TheAmountReceivedOpensSelectedAndIsKeptAsShown)
{
    auto w = open();
    ringUp(w.get(), "0001");
    const Money net = w->sale().totals.total;
    prompt.clear();
    button(w.get(), "btnGrabar")->click();
    QLineEdit* received = edit(w.get(), "editValorPagado");
    ASSERT_EQ(QApplication::focusWidget(), received);
    EXPECT_EQ(received->selectedText(), net.toText(2));

    QTest::keyClicks(received, (net + M("50")).toPlainText(2));
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(received->text(), (net + M("50")).toText(2));
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "50.00");

    TypeAndLeave(received, (net + M("100")).toPlainText(2) + "3");
    EXPECT_EQ(prompt.shown, QStringList{"El monto recibido no puede tener más de dos decimales."});
    EXPECT_EQ(QApplication::focusWidget(), received);
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "");
    EXPECT_EQ(received->selectedText(), received->text());
    prompt.clear();
    QTest::keyClicks(received, (net + M("100")).toPlainText(2));
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "100.00");

    QTest::keyClick(panelButton(w.get(), "btnAceptar"), Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList());
    const auto saved = db().row("SELECT fac_monto_recibido, fac_monto_devuelto FROM facturas WHERE tdo_codigo = ? "
                                "AND fac_codigo = ?",
                                {"FC", 1});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money("fac_monto_recibido"), net + M("100"));
    EXPECT_EQ(saved->money("fac_monto_devuelto"), M("100"));
}

// "Cancelar" saves nothing, and the next "Grabar" opens the panel again.
TEST_P(PointOfSaleSave, CancelSavesNothingAndTheNextSaveShowsThePanelAgain)
{
    auto w = open();
    ringUp(w.get(), "0001");
    button(w.get(), "btnGrabar")->click();
    ASSERT_TRUE(panel(w.get())->isVisible());
    typeCell(payments(w.get()), 0, 2, "1");

    panelButton(w.get(), "BitBtn2")->click();

    EXPECT_FALSE(panel(w.get())->isVisible());
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(cell(payments(w.get()), 0, 0), "");
    button(w.get(), "btnGrabar")->click();
    EXPECT_TRUE(panel(w.get())->isVisible());
    EXPECT_EQ(cell(payments(w.get()), 0, 2), w->sale().totals.total.toText(2));
    EXPECT_EQ(count("facturas"), 0);
}

// F6 saves without printing: the sale is posted, the drawer opens although the sale
// has items, and the screen is cleared without asking anyone.
TEST_P(PointOfSaleSave, F6SavesPostsKicksTheDrawerAndClearsTheScreen)
{
    presentBreakdown("N");
    db().execute("UPDATE parametro_caja SET par_guardar_sinimprimir = ? WHERE cia_codigo = ?", {"s", "01"});
    db().execute("UPDATE usuarios SET usr_borra_item = ? WHERE usr_codigo = ?", {"N", "CAJERO"});
    const QString port = fixed.filePath("ticket.prn");
    QFile file(fixed.filePath("puertopvta.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(port.toUtf8() + "\n");
    file.close();
    auto w = open();
    w->setSupervisorAuthorisation([]() -> std::optional<Row> {
        ADD_FAILURE() << "no supervisor is asked";
        return std::nullopt;
    });
    ringUp(w.get(), "0001");
    prompt.clear();

    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F6);

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(text("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), "A");
    QFile kicked(port);
    ASSERT_TRUE(kicked.open(QIODevice::ReadOnly));
    EXPECT_EQ(kicked.readAll(), CashDrawerKickBytes());
    EXPECT_TRUE(w->sale().lines.isEmpty());
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
    EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());
}

// An advance applied to the sale: "Grabar" opens the panel asking for the sale less
// the advance, and "Aceptar" stores the payment rows with the sale's whole net and
// books in the drawer what the cashier collected. An advance that pays the sale whole
// opens no panel: "Grabar" saves it, with no drawer movement.
TEST_P(PointOfSaleSave, ThePaymentPanelAsksForTheSaleLessTheAdvancesApplied)
{
    struct Case {
        const char* name;
        const char* customer;
        int balance;       // of the customer's advance AN
        bool wholly;       // the advance pays the whole sale
    };
    const Case cases[] = {{"part of the sale", "3", 100, false}, {"the whole sale", "2", 100000, true}};
    qint64 advanceNumber = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++advanceNumber;
        Row advance;
        for (const auto& [column, value] : QList<std::pair<QString, QVariant>>{
                 {"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", advanceNumber},
                 {"cxc_item", 1}, {"clt_codigo", c.customer}, {"cxc_monto_original", c.balance},
                 {"cxc_balance", c.balance}, {"cxc_estado", "A"}})
            advance.insert(column, value);
        db().insert(BaseTable("transacciones_cxc"), advance);
        auto w = open();
        TypeAndLeave(edit(w.get(), "editclt_codigo"), c.customer);
        ringUp(w.get(), "0001");
        w->getAnticipoCliente();
        ASSERT_EQ(w->sale().advances.size(), 1) << prompt.shown.join(" | ").toStdString();
        const Money net = w->sale().totals.total;
        const Money applied = c.wholly ? net : M("100");
        const Money due = net - applied;
        prompt.clear();

        button(w.get(), "btnGrabar")->click();

        if (!c.wholly) {
            ASSERT_TRUE(panel(w.get())->isVisible());
            EXPECT_EQ(count("facturas"), 0);
            EXPECT_EQ(edit(w.get(), "EditMontoFactura")->text(), due.toText(2));
            EXPECT_EQ(edit(w.get(), "editValorPagado")->text(), due.toText(2));
            EXPECT_EQ(edit(w.get(), "editpendiente")->text(), "0.00");
            QTableWidget* g = payments(w.get());
            EXPECT_EQ(QStringList({cell(g, 0, 0), cell(g, 0, 2)}), QStringList({"EF", due.toText(2)}));
            TypeAndLeave(edit(w.get(), "editValorPagado"), due.toPlainText(2));
            EXPECT_EQ(prompt.shown, QStringList()) << "the amount due is received whole";
            QTest::keyClick(panelButton(w.get(), "btnAceptar"), Qt::Key_Return);
        }

        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_FALSE(panel(w.get())->isVisible());
        const QString number = edit(w.get(), "editfac_codigo")->text();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT SUM(fpa_monto) FROM facturas_formas_pago WHERE tdo_codigo = ? "
                                                 "AND fac_codigo = ?",
                                                 {"FC", number})),
                  net);
        QStringList movements;
        for (const Row& m : db().rows("SELECT fpa_codigo, trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND "
                                      "trs_numero = ? ORDER BY ccd_item",
                                      {"FC", number}))
            movements << m.text("fpa_codigo") + " " + m.money("trs_monto").toText(2);
        EXPECT_EQ(movements, c.wholly ? QStringList() : QStringList{"EF " + due.toText(2)});
    }
}

// A credit sale on instalments: "Desglose" opens the financing dialog, whose
// "Aceptar" saves the sale with its breakdown, its down-payment receipt and the
// customer's advance.
TEST_P(PointOfSaleSave, ACreditSaleOnInstalmentsIsSavedFromTheFinancingDialog)
{
    Row advance;
    for (const auto& [column, value] :
         QList<std::pair<QString, QVariant>>{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"},
                                             {"cxc_codigo", 5},     {"cxc_item", 1},      {"clt_codigo", "2"},
                                             {"cxc_balance", 100},  {"cxc_estado", "A"}})
        advance.insert(column, value);
    db().insert(BaseTable("transacciones_cxc"), advance);
    auto w = open();
    TypeAndLeave(edit(w.get(), "editTdo_codigo"), "FF");
    TypeAndLeave(edit(w.get(), "editclt_codigo"), "2");
    ringUp(w.get(), "0001");
    w->getAnticipoCliente();
    ASSERT_EQ(w->sale().advances.size(), 1) << prompt.shown.join(" | ").toStdString();
    // The print flow offers the breakdown for a type with promissory notes.
    button(w.get(), "btnDesglose")->setEnabled(true);
    prompt.clear();

    bool dialogSeen = false;
    QTimer::singleShot(0, w.get(), [&] {
        auto* dialog = w->findChild<TFProFacturasDesglosePvta*>();
        if (!dialog)
            return;
        dialogSeen = true;
        QLineEdit* initial = edit(dialog, "editfac_inicial");
        initial->setText("50");
        dialog->editfac_inicialExit();
        edit(dialog, "editfpa_codigo")->setText("EF");
        dialog->editfpa_codigoExit();
        if (!dialog->btnAceptarClick())
            dialog->reject();
    });
    button(w.get(), "btnDesglose")->click();

    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(prompt.shown, QStringList());
    const QString number = edit(w.get(), "editfac_codigo")->text();
    ASSERT_FALSE(number.isEmpty()) << prompt.shown.join(" | ").toStdString();
    const auto d = db().row("SELECT * FROM facturas_desglose WHERE tdo_codigo = ? AND fac_codigo = ?", {"FF", number});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->money("fac_inicial"), M("50"));
    EXPECT_EQ(d->text("cxc_tdo_codigo"), "AN");
    const qint64 receipt = d->integer("cxc_codigo");
    EXPECT_GT(receipt, 0);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", receipt}), 1);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT ana_monto FROM anticipo_aplicado WHERE tdo_codigo_referencia = ? "
                                             "AND cxc_codigo_referencia = ? AND cxc_codigo = ?",
                                             {"FF", number, 5})),
              M("100"));
}

// A save the engine refuses writes nothing and shows why, with the cursor where the
// refusal names.
TEST_P(PointOfSaleSave, ARefusedSaveWritesNothingAndShowsItsMessage)
{
    presentBreakdown("N");
    struct Case {
        const char* name;
        std::function<void(TFProPuntoVenta*)> change;
        QStringList messages;
        const char* focus;
    };
    const Case cases[] = {
        {"no seller", [](TFProPuntoVenta* w) { edit(w, "editven_codigo")->clear(); },
         {"Debe especificar un Vendedor.!"}, "editven_codigo"},
        {"customer type without premium account",
         [this](TFProPuntoVenta*) {
             db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ?", {"", "01"});
         },
         {"Cuenta contable de Prima en Cuentas por cobrar no debe estar en blanco."}, nullptr},
        // The sale would be saved and posted with a receipt that could never print.
        {"document type without a print layout",
         [this](TFProPuntoVenta*) {
             db().execute("UPDATE tipos_documentos SET tdo_modelo_impresion = ? WHERE cia_codigo = ? AND "
                          "tdo_codigo = ?",
                          {"", "01", "FC"});
         },
         {"STOP!!! El tipo de documento FC no tiene un formato de impresión de facturas de contado (modelo \"\"). "
          "Revise el modelo de impresión del tipo de documento."},
         "editTdo_codigo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        ringUp(w.get(), "0001");
        c.change(w.get());
        prompt.clear();
        button(w.get(), "btnGrabar")->click();
        EXPECT_EQ(prompt.shown, c.messages);
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_EQ(count("facturas_detalle"), 0);
        EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), c.focus));
        }
    }
}

// What the save tells after its commit: the fiscal sequence near its end, or a
// posting that failed and left the sale saved pending.
TEST_P(PointOfSaleSave, TheSaveTellsWhatHappenedAfterItsCommit)
{
    presentBreakdown("N");
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QStringList messages;
        const char* state;
    };
    const Case cases[] = {
        {"ten numbers left", [this] { setSequence("E32", "0000000990"); }, {NearEndOfSequenceText()}, "A"},
        {"posting fails",
         [this] {
             setSequence("E32", "0000000100");
             db().execute("UPDATE parametros_cxc SET par_cob_codigo = ? WHERE cia_codigo = ?", {"", "01"});
         },
         {"La factura FC-2 fue grabada, pero no pudo aplicarse: quedó pendiente.",
          "Proceso Cancelado debido al siguiente error:",
          "Debe definir un cobrador por defecto. En los parámetros de cuentas por cobrar."},
         "P"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        auto w = open();
        ringUp(w.get(), "0001");
        prompt.clear();
        button(w.get(), "btnGrabar")->click();
        ++number;
        EXPECT_EQ(prompt.shown, c.messages);
        EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), QString::number(number));
        EXPECT_EQ(text("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number}),
                  c.state);
        EXPECT_EQ(button(w.get(), "btnGrabar")->isEnabled(), QString(c.state) == "P")
            << "a posted sale is not saved again";
    }
}

// F4 on a sale of a type that presents the payment breakdown: the first pass opens
// the payment panel and writes nothing; "Aceptar" saves the sale, prints it on the
// type's layout, marks it printed and clears the screen for the next sale.
TEST_P(PointOfSaleSave, F4SavesThroughThePaymentPanelPrintsAndClears)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    db().execute("UPDATE usuarios SET usr_borra_item = ? WHERE usr_codigo = ?", {"N", "CAJERO"});
    // The e-CF issue has tests of its own: this location issues none.
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    auto w = open();
    w->setSupervisorAuthorisation([]() -> std::optional<Row> {
        ADD_FAILURE() << "a sale just printed clears without a supervisor";
        return std::nullopt;
    });
    QStringList runs;
    w->setLayoutRunner([&](const QString& layout, const InvoicePrintSettings&) {
        runs << layout;
        return LayoutRun{true};
    });
    ringUp(w.get(), "0001");
    ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    prompt.clear();

    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
    EXPECT_TRUE(panel(w.get())->isVisible());
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(runs, QStringList());

    QTest::keyClick(panelButton(w.get(), "btnAceptar"), Qt::Key_Return);

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(runs, QStringList{"ppReport1"});
    EXPECT_EQ(text("SELECT fac_ind_impresa FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), "S");
    EXPECT_EQ(text("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), "A");
    EXPECT_TRUE(w->sale().lines.isEmpty()) << "cleared for the next sale";
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
}

// F4 offers the financing of a credit type with promissory notes before saving: the
// dialog accepted, the sale is saved with its breakdown and printed; cancelled,
// nothing is saved or printed. "Desglose" is enabled for it whatever it was before;
// any other type is saved without it, even when the button was left enabled.
TEST_P(PointOfSaleSave, F4FinancesACreditTypeWithNotesBeforeSaving)
{
    presentBreakdown("N");
    // The e-CF issue has tests of its own: this location issues none.
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    struct Case {
        const char* name;
        const char* type;
        const char* customer;
        bool desgloseBefore;
        bool accept;
        bool dialogShown;
        qint64 saved;
        QStringList runs;
    };
    const Case cases[] = {
        {"credit with notes, accepted", "FF", "2", false, true, true, 1, {"ppReport1"}},
        {"credit with notes, cancelled", "FF", "2", false, false, true, 0, {}},
        {"cash type", "FC", nullptr, true, false, false, 1, {"ppReport1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM facturas_desglose");
        db().execute("DELETE FROM facturas_detalle");
        db().execute("DELETE FROM facturas");
        auto w = open();
        QStringList runs;
        w->setLayoutRunner([&](const QString& layout, const InvoicePrintSettings&) {
            runs << layout;
            return LayoutRun{true};
        });
        TypeAndLeave(edit(w.get(), "editTdo_codigo"), c.type);
        if (c.customer)
            TypeAndLeave(edit(w.get(), "editclt_codigo"), c.customer);
        ringUp(w.get(), "0001");
        ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
        button(w.get(), "btnDesglose")->setEnabled(c.desgloseBefore);
        prompt.clear();

        bool dialogShown = false;
        QTimer::singleShot(0, w.get(), [&] {
            auto* dialog = w->findChild<TFProFacturasDesglosePvta*>();
            if (!dialog || !dialog->isVisible())
                return;
            dialogShown = true;
            if (!c.accept) {
                dialog->reject();
                return;
            }
            edit(dialog, "editfac_inicial")->setText("50");
            dialog->editfac_inicialExit();
            edit(dialog, "editfpa_codigo")->setText("EF");
            dialog->editfpa_codigoExit();
            if (!dialog->btnAceptarClick())
                dialog->reject();
        });
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);

        EXPECT_EQ(dialogShown, c.dialogShown);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(count("facturas"), c.saved);
        EXPECT_EQ(runs, c.runs);
        if (c.dialogShown && c.accept) {
            const auto d = db().row("SELECT fac_inicial FROM facturas_desglose WHERE tdo_codigo = ?", {"FF"});
            ASSERT_TRUE(d) << "saved with its breakdown";
            EXPECT_EQ(d->money("fac_inicial"), M("50"));
        }
        if (c.saved == 0) {
            EXPECT_EQ(w->sale().lines.size(), 1) << "the sale stays on screen";
            EXPECT_TRUE(button(w.get(), "btnDesglose")->isEnabled());
        }
    }
}

// A sale whose e-CF the tax authority rejected shows the authority's message in the
// rejection panel, without the strip that offers another number, and prints nothing.
TEST_P(PointOfSaleSave, F4OnASaleWithARejectedEcfShowsTheRejectionPanel)
{
    presentBreakdown("N");
    auto w = open();
    QStringList runs;
    w->setLayoutRunner([&](const QString& layout, const InvoicePrintSettings&) {
        runs << layout;
        return LayoutRun{true};
    });
    ringUp(w.get(), "0001");
    button(w.get(), "btnGrabar")->click();
    ASSERT_EQ(edit(w.get(), "editfac_codigo")->text(), "1") << prompt.shown.join(" | ").toStdString();
    ASSERT_FALSE(button(w.get(), "btnGrabar")->isEnabled()) << "the sale was posted as it was saved";
    // Printed before, so that the print issues no e-CF, by an administrator, so that it
    // needs no reprint request.
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE tdo_codigo = ? AND fac_codigo = ?", {"S", "FC", 1});
    const QString reason = "[{\"codigo\":1209,\"valor\":\"Secuencia utilizada\"}]";
    ASSERT_EQ(db().execute("UPDATE ecf_estados SET estatus_proceso = ?, mensaje = ? WHERE tdo_codigo = ? AND "
                           "fac_codigo = ?",
                           {"Rechazado", reason, "FC", 1}),
              1);
    s.UserIsAdministrator = true;
    prompt.clear();

    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);

    auto* panel = w->findChild<QFrame*>("paneldgii");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QPlainTextEdit*>("memodgii")->toPlainText(), reason);
    EXPECT_EQ(panel->findChild<QFrame*>("pnlContinuar"), nullptr) << "no strip";
    EXPECT_EQ(prompt.shown, QStringList()) << "the panel, not a message box";
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(w->sale().lines.size(), 1) << "the sale stays on screen";

    panel->findChild<QPushButton*>("BitBtn7")->click();
    EXPECT_FALSE(panel->isVisible());
}

// The copies box: an empty box or "0" prints one and shows "1"; a number prints as
// many copies of the letter invoice (and the screen, cleared for the next sale,
// empties the box with every other).
TEST_P(PointOfSaleSave, TheCopiesBoxGivesTheCopiesAndShowsThoseUsed)
{
    presentBreakdown("N");
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    struct Case {
        const char* name;
        const char* typed;
        const char* model;
        QStringList runs;  // layout and copies
        const char* shown;
    };
    const Case cases[] = {
        {"empty box", "", "3", {"formato0001 x1"}, "1"},
        {"zero", "0", "3", {"formato0001 x1"}, "1"},
        {"two copies", "2", "1", {"ppReport1 x2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE tipos_documentos SET tdo_modelo_impresion = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {c.model, "01", "FC"});
        auto w = open();
        QStringList runs;
        w->setLayoutRunner([&](const QString& layout, const InvoicePrintSettings& settings) {
            runs << QStringLiteral("%1 x%2").arg(layout).arg(settings.copies);
            return LayoutRun{true};
        });
        ringUp(w.get(), "0001");
        QLineEdit* copies = edit(w.get(), "Editcopias");
        copies->setText(c.typed);
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(copies->text(), c.shown);
    }
}

// F4 on a sale shown for viewing only writes its text-mode invoice to the ticket port
// (a file here) and marks nothing; a number that is not there writes nothing.
TEST_P(PointOfSaleSave, F4OnASaleShownForViewingOnlyWritesItsTextInvoice)
{
    presentBreakdown("N");
    setSequence("E32", "0000000041");
    const QString ticket = fixed.filePath("ticket.prn");
    {
        QFile port(fixed.filePath("puertopvta.txt"));
        ASSERT_TRUE(port.open(QIODevice::WriteOnly));
        port.write(ticket.toUtf8() + "\n");
    }
    {
        auto w = open();
        ringUp(w.get(), "0001");
        ringUp(w.get(), "0002");
        button(w.get(), "btnGrabar")->click();
        ASSERT_EQ(edit(w.get(), "editfac_codigo")->text(), "1") << prompt.shown.join(" | ").toStdString();
        w->close();
    }
    // A fixed date, so that the text is the same every day.
    db().execute("UPDATE facturas SET fac_fecha = ? WHERE tdo_codigo = ? AND fac_codigo = ?",
                 {QDate(2026, 12, 14), "FC", 1});
    QFile::remove(ticket);
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 1;
    auto w = open();
    ASSERT_TRUE(button(w.get(), "btnImprimir")->isHidden());
    prompt.clear();
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);

    QFile written(ticket);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << prompt.shown.join(" | ").toStdString();
    QFile expected(QStringLiteral(QUORBIT_TESTS_DIR) + "/pos/ui/fixtures/view-only-invoice.txt");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The time printed is the printing's own.
    const QString printed = QString::fromLatin1(written.readAll())
                             .replace(QRegularExpression("(?<=Fecha\\.: \\d\\d/\\d\\d/\\d{4}   )\\d\\d:\\d\\d"), "00:00");
    EXPECT_EQ(printed, QString::fromLatin1(expected.readAll()));
    written.close();
    EXPECT_EQ(text("SELECT COALESCE(fac_ind_impresa, ?) FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"N", "FC", 1}),
              "N");

    QFile::remove(ticket);
    edit(w.get(), "editfac_codigo")->setText("999");
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
    EXPECT_EQ(prompt.shown, QStringList{"Transacción no encontrada.!"});
    EXPECT_FALSE(QFile::exists(ticket));

    // The view-only mode went with the sale handed: a point of sale opened while a
    // view-only mode waits with another window's document has its buttons, and leaves
    // both to that window.
    w->close();
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 1;
    w = open();
    EXPECT_FALSE(button(w.get(), "btnGrabar")->isHidden());
    EXPECT_FALSE(button(w.get(), "btnImprimir")->isHidden());
    EXPECT_EQ(s.PresetDocumentType, "RI");
    EXPECT_TRUE(s.DocumentViewOnly);
}

QUORBIT_ON_ALL_ENGINES(PointOfSaleSave);

}  // namespace
