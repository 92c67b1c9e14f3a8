#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "output/RecordingFiscalPrinter.h"
#include "pos/CardTerminalScript.h"
#include "schema/BaseSchema.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database (company 01, location 01 issuing no e-CF, cash type FC that
// presents the payment breakdown, card method TC) with the terminal "VERIFON 1"
// (T001) set up in the settings folder: vouchers print, returns are taken, a run
// may take a second. The terminal program is a script in the settings folder; the
// ticket port is a list of what was written to it.
class PointOfSaleCard : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        prompt.watch(db());
        s.CurrentUser = "CAJERO";
        s.LocationPrintType = "NOFISCAL";
        s.LocationDescription = "PRINCIPAL";
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ?, tdo_presentar_desglose = ? WHERE "
                     "cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "S", "01", "FC"});
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().execute("UPDATE formas_pago SET fpa_tipo = ? WHERE cia_codigo = ? AND fpa_codigo = ?", {"T", "01", "TC"});
        db().execute("INSERT INTO verifon (verifon) VALUES (?)", {"VERIFON 1"});
        for (const char* table : {"clases_documentos", "clases_documentos_localidad"})
            db().execute(QString("UPDATE %1 SET ncf_secuencia = ? WHERE cia_codigo = ? AND ncf_codigo = ?").arg(table),
                         {"0000000041", "01", "E32"});
        QDir().mkpath(settings.filePath("files"));
        QFile ini(settings.filePath("files/verifon.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[VERIFON]\nverifon=VERIFON 1\nterminalid=T001\nimprimirticket=s\naceptadevoluciones=s\n"
                  "tiempoespera=1\n");
        ini.close();
        results = fixed.filePath("files");
        QDir().mkpath(results);
        program = settings.filePath("cardnet.exe");
    }
    void TearDown() override
    {
        w.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        EXPECT_FALSE(db().inTransaction());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    void open(const char* mayClear = "S")
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO", "A", "N", "S", mayClear});
        openWindow();
    }
    void openWindow()
    {
        w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        w->setTicketOutput([this](const QByteArray& bytes) { tickets << bytes; });
        w->setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; });
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    QLineEdit* edit(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QFrame* paymentPanel() { return w->findChild<QFrame*>("panelfpa"); }
    QTableWidget* payments() { return paymentPanel()->findChild<QTableWidget*>("sgDesglose"); }
    QPushButton* paymentButton(const char* name)
    {
        return paymentPanel()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString label(const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QCheckBox* box(const char* name) { return w->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    // The terminal button of "VERIFON 1".
    QPushButton* terminal() { return w->findChild<QFrame*>("bgverifon")->findChild<QPushButton*>(); }
    static QString cell(QTableWidget* g, int row, int column)
    {
        const QTableWidgetItem* item = g->item(row, column);
        return item ? item->text() : QString();
    }
    static void typeCell(QTableWidget* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentCell(row, column);
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // One 0001 rung up and "Grabar": the payment panel with its one row made a card
    // row of the whole sale.
    void cardSale()
    {
        // The cursor back in the window after an earlier wait's progress window.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        TypeAndLeave(edit("editart_codigo"), "0001");
        if (QApplication::focusWidget() == edit("editcantidad"))
            TypeAndLeave(edit("editcantidad"), "1");
        ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
        button("btnGrabar")->click();
        ASSERT_TRUE(paymentPanel()->isVisible()) << prompt.shown.join(" | ").toStdString();
        typeCell(payments(), 0, 0, "tc");
        QTest::keyClick(payments(), Qt::Key_Return);
        ASSERT_EQ(cell(payments(), 0, 1), "TARJETA DE CREDITO");
        payments()->setCurrentCell(0, 0);
    }

    // A sale program that approves with "A" + the amount in cents (refuses when the
    // prefix is empty), then runs the extra lines.
    void saleProgram(const QString& prefix, const QString& extra = QString())
    {
        WriteCardTerminalScript(
            program, 5,
            CardResultWrites(results, CardOperation::Sale,
                             CardVoucherResultKeys(prefix.isEmpty() ? QString() : prefix + "$2", "$2", "$3"), true) +
                extra);
    }
    void program4(CardOperation operation, const QString& keys)
    {
        WriteCardTerminalScript(program, operation == CardOperation::Close ? 4 : 5,
                                CardResultWrites(results, operation, keys));
    }
    QStringList arguments() const { return CardTerminalScriptArguments(program); }

    // A voucher of sale FC 14 as the save writes it.
    void saleVoucher(const QString& approval, double amount, const QString& terminal = "T001",
                     const QString& closed = "N", const QString& closingNumber = QString())
    {
        db().insert(BaseTable("transaccion_tarjeta"),
                    {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"trs_numero", 14},
                     {"item", 1}, {"transaction_authorizationnumber", approval}, {"host_value", 7},
                     {"transaction_reference", 55}, {"amount", amount}, {"tax", amount * 0.18},
                     {"voucher_status", "activo"}, {"terminalid", terminal}, {"closed", closed},
                     {"closing_number", closingNumber}, {"card_cardnumber", "1234"},
                     {"transaction_datatime", "05/03/202414:07:09"}});
    }
    qint64 count(const QString& where = "1 = 1", const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM transaccion_tarjeta WHERE " + where, params).toLongLong();
    }
    QString status(const QString& approval)
    {
        return db()
            .scalar("SELECT voucher_status FROM transaccion_tarjeta WHERE transaction_authorizationnumber = ?",
                    {approval})
            .toString();
    }

    // The reprint panel opened by a supervisor, its voucher fields filled.
    void reprintPanel(const QString& approval = "A1")
    {
        w->setSupervisorAuthorisation(
            [] { return std::optional<Row>(Row{{"usr_codigo", "SUPER"}, {"usr_modificar_imprimir", "S"}}); });
        edit("editTdo_codigo")->setText("FC");
        button("BitBtn6")->click();
        ASSERT_TRUE(w->findChild<QFrame*>("PanelReImpresion")->isVisible());
        // No sale number: leaving it for the voucher fields checks nothing.
        edit("editfac_codigo2")->clear();
        edit("editaprobacionv")->setFocus();
        edit("editaprobacionv")->setText(approval);
        edit("edithostv")->setText("7");
        edit("editreferenciav")->setText("55");
        prompt.clear();
    }
    // Answers the two confirmations of a return or void (or a close).
    void confirm(bool yes = true)
    {
        prompt.queueAnswer(yes);
        if (yes)
            prompt.queueAnswer(true);
    }

    std::unique_ptr<TFProPuntoVenta> w;
    QString results;
    QString program;
    QList<QByteArray> tickets;
};

// An approved charge from the terminal button: the program gets the row's amount and
// its ITBIS share in cents; the voucher reaches the grid, the labels (four digits),
// the row's approval and the ticket port; "Reimprimir" reads it again without the
// program; the save records it as item 1, "activo".
TEST_P(PointOfSaleCard, AnApprovedChargeReachesTheScreenTheTicketAndTheSave)
{
    saleProgram("A");
    open();
    cardSale();
    const Money total = w->sale().totals.total;
    const QString amount = QString::number(*AmountInCents(total.toPlainText()));
    const QString tax = QString::number(CardTaxShareCents(total, total, w->sale().totals.itbis));
    const QString approval = "A" + amount;
    prompt.clear();

    terminal()->click();

    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(arguments(), QStringList({"processnormalsale", amount, tax, "000", "1975"}));
    EXPECT_EQ(cell(payments(), 0, 5), approval);
    EXPECT_EQ(w->cardVouchers().approvals(), QStringList{approval});
    auto* grid = w->findChild<QTableWidget*>("sgverifon");
    ASSERT_EQ(grid->rowCount(), w->cardVouchers().rows().size());
    EXPECT_EQ(QStringList({cell(grid, 0, 0), cell(grid, 0, 1), cell(grid, 0, 2)}),
              QStringList({approval, "transaction_authorizationnumber", approval}));
    EXPECT_EQ(label("vlblnumerotajeta"), "1234");
    EXPECT_EQ(label("vlblaprobacion"), "APROBACION: " + approval);
    EXPECT_EQ(label("vlbltotal"), total.toText());
    EXPECT_EQ(label("lblTitlev"), "VENTA NORMAL");
    EXPECT_EQ(label("vlblfirma"), "No requerida");
    ASSERT_EQ(tickets.size(), 1) << "one copy of a sale";
    EXPECT_TRUE(tickets[0].contains("*** Copia cliente ***"));
    EXPECT_TRUE(tickets[0].contains("1234"));
    EXPECT_FALSE(tickets[0].contains("4111111111111234"));

    // Reprint mode reads the last result again: the program is not needed.
    QFile::remove(program);
    box("cbReimprimir")->setChecked(true);
    terminal()->click();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(tickets.size(), 2);
    EXPECT_FALSE(box("cbReimprimir")->isChecked());
    EXPECT_EQ(w->cardVouchers().approvals(), QStringList{approval});

    paymentButton("btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(count(), 1);
    const Row row = *db().row("SELECT * FROM transaccion_tarjeta");
    EXPECT_EQ(row.text("tdo_codigo"), "FC");
    EXPECT_EQ(row.value("trs_numero").toLongLong(), 1);
    EXPECT_EQ(row.value("item").toInt(), 1);
    EXPECT_EQ(row.text("voucher_status"), "activo");
    EXPECT_EQ(row.text("transaction_authorizationnumber"), approval);
    EXPECT_EQ(row.text("card_cardnumber"), "1234");
    EXPECT_EQ(row.money("amount"), total);
    const qint64 saleId =
        db().scalar("SELECT facturaid FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}).toLongLong();
    EXPECT_GT(saleId, 0);
    EXPECT_EQ(row.value("transaccionid").toLongLong(), saleId) << "the voucher names its sale";
    EXPECT_EQ(db().scalar("SELECT fpa_numero_aprobacion FROM facturas_formas_pago WHERE tdo_codigo = ? AND "
                          "fac_codigo = ?",
                          {"FC", 1})
                  .toString(),
              approval);
}

// A refused charge, a program that never ends and a missing program: the message,
// nothing in the grid, the row or the ticket, and a save that records no voucher.
// The wait shows its progress window and ends with the time-out.
TEST_P(PointOfSaleCard, AChargeTheTerminalDidNotApproveLeavesNothing)
{
    open();
    cardSale();
    const struct {
        const char* name;
        bool there;
        QString body;
        QString message;
    } cases[] = {
        {"refused", true, {}, "STOP!!! MONTO NO AUTORIZADO EN EL VERIFON."},
        {"never ends", true, "exec sleep 20\n",
         "STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate nuevamente."},
        {"missing", false, {}, "STOP!!! No se encontró el programa del verifón: " + program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(program);
        if (c.there && c.body.isEmpty())
            saleProgram(QString());
        else if (c.there)
            WriteCardTerminalScript(program, 5, c.body);
        prompt.clear();
        QString waiting;
        QTimer::singleShot(300, [&] {
            if (QWidget* modal = QApplication::activeModalWidget())
                waiting = modal->objectName();
        });
        QElapsedTimer clock;
        clock.start();
        terminal()->click();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(prompt.shown, QStringList{c.message}) << "shown as a refusal";
        if (QString(c.name) == "never ends") {
            EXPECT_EQ(waiting, "verifonWait");
        }
        EXPECT_TRUE(w->cardVouchers().isEmpty());
        EXPECT_EQ(w->findChild<QTableWidget*>("sgverifon")->rowCount(), 0);
        EXPECT_EQ(cell(payments(), 0, 5), "");
        EXPECT_TRUE(tickets.isEmpty());
    }
    prompt.clear();
    paymentButton("btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 1);
    EXPECT_EQ(count(), 0);
}

// Two card rows charged one after the other: the save records them as items 1 and 2
// of the sale, in the grid's order.
TEST_P(PointOfSaleCard, ASecondChargeOfTheSaleIsItemTwo)
{
    saleProgram("A");
    open();
    cardSale();
    const Money rest = w->sale().totals.total - Money::parse("100");
    QTableWidget* g = payments();
    typeCell(g, 0, 2, "100");
    for (int column = 2; column <= 4; ++column)
        QTest::keyClick(g, Qt::Key_Return);
    typeCell(g, 1, 0, "tc");
    QTest::keyClick(g, Qt::Key_Return);
    typeCell(g, 1, 2, rest.toPlainText());
    QTest::keyClick(g, Qt::Key_Return);
    g->setCurrentCell(0, 0);
    terminal()->click();
    g->setCurrentCell(1, 0);
    terminal()->click();
    const QString second = "A" + QString::number(AmountInCents(cell(g, 1, 2)).value_or(-1));
    EXPECT_EQ(cell(g, 1, 2), rest.toText());
    EXPECT_EQ(w->cardVouchers().approvals(), QStringList({"A10000", second})) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(QStringList({cell(g, 0, 5), cell(g, 1, 5)}), QStringList({"A10000", second}));

    prompt.clear();
    paymentButton("btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    QStringList items;
    for (const Row& r : db().rows("SELECT item, transaction_authorizationnumber FROM transaccion_tarjeta WHERE "
                                  "tdo_codigo = ? AND trs_numero = ? ORDER BY item",
                                  {"FC", 1}))
        items << r.text("item") + " " + r.text("transaction_authorizationnumber");
    EXPECT_EQ(items, QStringList({"1 A10000", "2 " + second}));
}

// "Cancelar" of the payment panel after an approved charge: the charge stays recorded
// without a sale, the cashier is told, and the reprint panel voids it.
TEST_P(PointOfSaleCard, CancellingThePaymentPanelKeepsAnApprovedChargeVoidable)
{
    saleProgram("A");
    open();
    cardSale();
    terminal()->click();
    ASSERT_EQ(w->cardVouchers().approvals().size(), 1) << prompt.shown.join(" | ").toStdString();
    const QString approval = w->cardVouchers().approvals().first();
    prompt.clear();

    paymentButton("BitBtn2")->click();

    EXPECT_EQ(prompt.shown, QStringList{"El cobro aprobado en el verifón quedó registrado. Anúlelo desde Reimpresión "
                                        "si no se usará."});
    EXPECT_FALSE(paymentPanel()->isVisible());
    EXPECT_TRUE(w->cardVouchers().isEmpty());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 0);
    ASSERT_EQ(count(), 1);
    const Row row = *db().row("SELECT * FROM transaccion_tarjeta");
    EXPECT_EQ(row.text("tdo_codigo"), "");
    EXPECT_EQ(row.value("trs_numero").toLongLong(), 0);
    EXPECT_EQ(row.value("transaccionid").toLongLong(), 0);
    EXPECT_EQ(row.text("voucher_status"), "activo");
    EXPECT_EQ(row.text("transaction_authorizationnumber"), approval);

    // Cancelled again with nothing charged: nothing more recorded, nothing said.
    prompt.clear();
    button("btnGrabar")->click();
    paymentButton("BitBtn2")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(count(), 1);

    program4(CardOperation::Void, "Status=successful\n");
    reprintPanel(approval);
    confirm();
    button("btnanularv")->click();
    EXPECT_EQ(prompt.shown, QStringList({"Desea [ANULAR] este voucher?", "Está seguro(a) de [ANULAR] este voucher?"}));
    EXPECT_EQ(status(approval), "Anulado");
}

// The program dies right after the terminal approved a charge: nothing saved, no
// "Cancelar". The approval is on record all the same, and the next window's reprint
// panel finds it and voids it. An approval the program wrote before it was stopped
// at the time-out is recorded too, and the cashier is told.
TEST_P(PointOfSaleCard, AnApprovalOutlivesTheWindowThatReadIt)
{
    saleProgram("A");
    open();
    cardSale();
    terminal()->click();
    ASSERT_EQ(w->cardVouchers().approvals().size(), 1) << prompt.shown.join(" | ").toStdString();
    const QString approval = w->cardVouchers().approvals().first();
    w.reset();  // gone without a close, as when the program is killed

    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 0);
    EXPECT_EQ(count("transaction_authorizationnumber = ? AND trs_numero = 0 AND voucher_status = 'activo'",
                    {approval}),
              1);

    openWindow();
    program4(CardOperation::Void, "Status=successful\n");
    reprintPanel(approval);
    QTest::keyClick(edit("editreferenciav"), Qt::Key_Tab);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_TRUE(button("btnanularv")->isEnabled());
    confirm();
    button("btnanularv")->click();
    EXPECT_EQ(status(approval), "Anulado");

    w->findChild<QFrame*>("PanelReImpresion")->findChild<QPushButton*>("btncancelreimpresion")->click();
    saleProgram("B", "exec sleep 20\n");
    cardSale();
    prompt.clear();
    terminal()->click();
    const QString late = "B" + QString::number(*AmountInCents(w->sale().totals.total.toPlainText()));
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate "
                                        "nuevamente.\nEl verifón aprobó el cobro " + late +
                                        ": quedó registrado. Anúlelo desde Reimpresión si no se usará."});
    EXPECT_EQ(count("transaction_authorizationnumber = ? AND trs_numero = 0 AND voucher_status = 'activo'", {late}),
              1);
}

// Clearing the screen and cancelling the reprint panel keep a charge of a sale that
// was not saved, as "Cancelar" does; the charge of a saved sale is not recorded twice.
TEST_P(PointOfSaleCard, ClearingTheScreenKeepsOnlyAnUnsavedCharge)
{
    saleProgram("A");
    open();
    cardSale();
    terminal()->click();
    ASSERT_EQ(w->cardVouchers().approvals().size(), 1) << prompt.shown.join(" | ").toStdString();
    prompt.clear();
    button("btnLimpiar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"El cobro aprobado en el verifón quedó registrado. Anúlelo desde Reimpresión "
                                        "si no se usará."});
    EXPECT_TRUE(w->cardVouchers().isEmpty());
    EXPECT_EQ(count("trs_numero = 0 AND voucher_status = 'activo'"), 1);

    saleProgram("B");
    cardSale();
    terminal()->click();
    paymentButton("btnAceptar")->click();
    ASSERT_EQ(count("tdo_codigo = 'FC'"), 1) << prompt.shown.join(" | ").toStdString();
    prompt.clear();
    button("btnLimpiar")->click();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(count(), 2);

    // "Cancelar" of the reprint panel empties the grid too, keeping the charge.
    saleProgram("C");
    cardSale();
    terminal()->click();
    ASSERT_EQ(w->cardVouchers().approvals().size(), 1) << prompt.shown.join(" | ").toStdString();
    reprintPanel();
    w->findChild<QFrame*>("PanelReImpresion")->findChild<QPushButton*>("btncancelreimpresion")->click();
    EXPECT_EQ(prompt.shown, QStringList{"El cobro aprobado en el verifón quedó registrado. Anúlelo desde Reimpresión "
                                        "si no se usará."});
    EXPECT_TRUE(w->cardVouchers().isEmpty());
    EXPECT_EQ(count("trs_numero = 0 AND voucher_status = 'activo'"), 2);
}

// The reprint panel's return and void against the terminal's answers; a question
// answered No runs nothing.
TEST_P(PointOfSaleCard, ReturnsAndVoidsFromTheReprintPanel)
{
    open();
    const struct {
        const char* name;
        const char* button;
        CardOperation operation;
        QString keys;
        bool yes;
        QString message;   // "" : done
        const char* status;
        int returnRows;
        const char* title;
    } cases[] = {
        {"approved return", "btndevolverv", CardOperation::Return, CardVoucherResultKeys("R1", "11800", "1800"), true,
         "", "Devuelto", 1, "DEVOLUCION"},
        {"refused return", "btndevolverv", CardOperation::Return, CardVoucherResultKeys("", "11800", "1800"), true,
         "STOP!!! DEVOLUCION NO AUTORIZADA EN EL VERIFON.", "activo", 0, ""},
        {"return not confirmed", "btndevolverv", CardOperation::Return, CardVoucherResultKeys("R1", "11800", "1800"),
         false, "", "activo", 0, ""},
        {"confirmed void", "btnanularv", CardOperation::Void, "Status=successful\n", true, "", "Anulado", 0,
         "ANULACION"},
        {"refused void", "btnanularv", CardOperation::Void, "Status=declined\n", true,
         "STOP!!! VOUCHER NO ANULADO EN EL VERIFON.", "activo", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transaccion_tarjeta");
        QFile::remove(settings.filePath("args.txt"));
        saleVoucher("A1", 118.00);
        program4(c.operation, c.keys);
        reprintPanel();
        tickets.clear();
        for (QLabel* l : w->findChildren<QLabel*>("lblTitlev"))
            l->clear();
        confirm(c.yes);
        button(c.button)->click();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), c.message);
        }
        EXPECT_EQ(status("A1"), c.status);
        EXPECT_EQ(count("trs_numero = 0 AND voucher_status = 'Devuelto'"), c.returnRows);
        EXPECT_EQ(arguments().isEmpty(), !c.yes);
        EXPECT_EQ(label("lblTitlev"), c.title);
        // A return or a void prints the merchant's and the customer's copies.
        EXPECT_EQ(tickets.size(), QString(c.title).isEmpty() ? 0 : 2);
        if (!QString(c.title).isEmpty()) {
            EXPECT_TRUE(tickets.value(1).contains(c.title));
            EXPECT_TRUE(tickets.value(1).contains("1234"));
        }
        if (c.yes) {
            EXPECT_EQ(edit("editmontov")->text(), "118.00");
        }
    }
}

// Leaving the approval, host or reference finds the voucher once all three are typed:
// its amount and ITBIS, or the refusal.
TEST_P(PointOfSaleCard, LeavingTheVoucherFieldsFindsTheVoucher)
{
    open();
    saleVoucher("A1", 118.00);
    reprintPanel();
    const struct {
        const char* host;
        const char* amount;
        const char* tax;
        QString message;
    } cases[] = {
        {"7", "118.00", "21.24", {}},
        {"8", "", "", "Voucher no encontrado. Por favor, revise los datos y trate nuevamente"},
        {"7; reboot", "", "", "STOP!!! El No. de Host debe ser un número entero."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        prompt.clear();
        TypeAndLeave(edit("edithostv"), c.host);
        EXPECT_EQ(edit("editmontov")->text(), c.amount);
        EXPECT_EQ(edit("edititbisv")->text(), c.tax);
        EXPECT_EQ(prompt.shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    EXPECT_TRUE(button("btndevolverv")->isEnabled());
    EXPECT_TRUE(button("btnanularv")->isEnabled());
}

// A returned voucher is not returned again; in reprint mode its last return prints
// again and nothing more is recorded.
TEST_P(PointOfSaleCard, AReturnedVoucherOnlyPrintsAgain)
{
    open();
    saleVoucher("A1", 118.00);
    program4(CardOperation::Return, CardVoucherResultKeys("R1", "11800", "1800"));
    reprintPanel();
    confirm();
    button("btndevolverv")->click();
    ASSERT_EQ(status("A1"), "Devuelto") << prompt.shown.join(" | ").toStdString();

    prompt.clear();
    confirm();
    button("btndevolverv")->click();
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "STOP!!! Este Voucher está : [DEVUELTO]");
    EXPECT_TRUE(button("btndevolverv")->isEnabled());
    EXPECT_FALSE(button("btnanularv")->isEnabled()) << "only the voucher's own operation may reprint it";

    QFile::remove(program);
    tickets.clear();
    w->findChild<QCheckBox*>("cbReimprimir2")->setChecked(true);
    prompt.clear();
    confirm();
    button("btndevolverv")->click();
    EXPECT_EQ(prompt.shown.size(), 2) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(tickets.size(), 2);
    EXPECT_EQ(count("trs_numero = 0"), 1) << "reprinting records nothing";
}

// The batch close prints the close of the terminal's open vouchers and closes only
// those; with its number in the box it is printed again on request.
TEST_P(PointOfSaleCard, TheBatchCloseClosesAndPrintsOnlyTheTerminalsOpenVouchers)
{
    open();
    saleVoucher("A1", 100.00);
    saleVoucher("A2", 50.00, "T002");
    saleVoucher("A3", 30.00, "T001", "S", "OLD");
    program4(CardOperation::Close, "Status=successful\n");
    reprintPanel();

    // "No" to the second question closes nothing.
    prompt.queueAnswer(true);
    prompt.queueAnswer(false);
    button("BitBtn9")->click();
    EXPECT_TRUE(arguments().isEmpty());
    EXPECT_EQ(count("closed = 'S'"), 1);

    prompt.clear();
    confirm();
    button("BitBtn9")->click();
    const QString number = edit("editnumerocierre")->text();
    EXPECT_EQ(number.size(), 14);
    EXPECT_EQ(prompt.shown, QStringList({"Desea hacer el [CIERRE] en este verifón?",
                                         "Está seguro(a) de hacer el [CIERRE] en este verifon?",
                                         "Cierre de verifón completado."}));
    EXPECT_EQ(arguments(), QStringList({"ProcessClose", "000", "000", "0"}));
    EXPECT_EQ(count("closed = 'S' AND closing_number = ?", {number}), 1);
    EXPECT_EQ(count("transaction_authorizationnumber = 'A2' AND closed = 'N'"), 1);
    EXPECT_EQ(count("transaction_authorizationnumber = 'A3' AND closing_number = 'OLD'"), 1);
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_TRUE(tickets[0].contains("#CIERRE " + number.toLatin1()));
    EXPECT_TRUE(tickets[0].contains("************1234"));
    EXPECT_EQ(edit("editnumerocierre")->toolTip(), number);

    // The number in the box: printed again, the audit says so, nothing closed again.
    QFile::remove(program);
    prompt.clear();
    prompt.queueAnswer(true);
    button("BitBtn9")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Desea [REIMPRIMIR ESTE CIERRE] de verifón?"});
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_TRUE(tickets[1].contains("REIMPRESION #CIERRE " + number.toLatin1()));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {"reimpresioncierre"}).toInt(),
              1);
}

// The voucher prints on the open fiscal printer at a "FISCAL" location, and on the
// ticket port anywhere else.
TEST_P(PointOfSaleCard, TheVoucherPrintsOnTheFiscalPrinterAtAFiscalLocation)
{
    saleProgram("A");
    open();
    cardSale();
    const struct {
        const char* printType;
        bool ready;
        int documents;
        int tickets;
    } cases[] = {{" fiscal ", true, 1, 0}, {"FISCAL", false, 0, 1}, {"NOFISCAL", true, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printType);
        auto epson = std::make_shared<RecordingEpson>();
        FiscalPrinterSetup printer;
        printer.FiscalPrinterReady = c.ready;
        printer.epson = epson;
        w->setFiscalPrinter(printer);
        s.LocationPrintType = c.printType;
        tickets.clear();
        prompt.clear();
        terminal()->click();
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(epson->commandsOf(0x0E, 0x01).size(), c.documents);
        EXPECT_EQ(tickets.size(), c.tickets);
        if (c.documents) {
            QStringList lines;
            for (const QStringList& command : epson->commandsOf(0x0E, 0x02))
                lines << command.value(2);
            EXPECT_TRUE(lines.join("\n").contains("*** Copia cliente ***"));
        }
    }
}

// With the card control on: a sale already rung up is not made a card sale, and
// unticking the box takes a supervisor with usr_borra_item; the session stays the
// cashier's.
TEST_P(PointOfSaleCard, TheCardBoxRefusesWhatTheCashierMayNotDo)
{
    db().execute("UPDATE parametros_fac SET par_control_tarjeta_pos = ? WHERE cia_codigo = ?", {"s", "01"});
    open("N");
    QCheckBox* card = box("cbTarjeta");
    card->click();
    ASSERT_TRUE(card->isChecked());
    EXPECT_EQ(prompt.shown, QStringList());

    const struct {
        const char* name;
        std::optional<QString> right;
        bool ticked;
        QStringList messages;
    } cases[] = {
        {"cancelled", std::nullopt, true, {}},
        {"without the right", QString("N"), true, {"STOP!!! Usuario no autorizado."}},
        {"with the right", QString("S"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->setSupervisorAuthorisation([&c]() -> std::optional<Row> {
            if (!c.right)
                return std::nullopt;
            return Row{{"usr_codigo", "SUPER"}, {"usr_borra_item", *c.right}};
        });
        prompt.clear();
        card->click();
        EXPECT_EQ(card->isChecked(), c.ticked);
        EXPECT_EQ(prompt.shown, c.messages);
        EXPECT_EQ(s.CurrentUser, "CAJERO");
    }

    TypeAndLeave(edit("editart_codigo"), "0001");
    if (QApplication::focusWidget() == edit("editcantidad"))
        TypeAndLeave(edit("editcantidad"), "1");
    ASSERT_GT(w->sale().totals.total, Money());
    prompt.clear();
    card->click();
    EXPECT_FALSE(card->isChecked());
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes debe inicializar esta factura."});
    EXPECT_EQ(card->toolTip(), "S");
    EXPECT_EQ(QApplication::focusWidget(), edit("editart_codigo"));
}

QUORBIT_ON_ALL_ENGINES(PointOfSaleCard);

}  // namespace
