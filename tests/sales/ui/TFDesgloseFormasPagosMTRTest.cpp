#include "sales/ui/TFDesgloseFormasPagosMTR.h"

#include "sales/PaymentMethods.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

using Dialog = TFDesgloseFormasPagosMTR;

Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database (company 01, location 01 printing fiscal receipts, the cash
// invoice FC, default payment method EF) with the deposit method DP; the cash invoice
// FC 5 in pesos.
class PaymentDialogMTR : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationPrintType = "FISCAL";
        dm.AttachMainDatabase(db());
        db().insert(BaseTable("formas_pago"), {{"cia_codigo", "01"}, {"fpa_codigo", "DP"},
                                               {"fpa_descripcion", "DEPOSITO"}, {"fpa_deposito_transferencia", "D"}});
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FC"});
        doc.tdo_codigo = "FC";
        doc.fac_codigo = 5;
        doc.fac_fecha = QDate(2026, 7, 1);
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
    }

    std::unique_ptr<Dialog> open(const char* net = "1000")
    {
        auto w = std::make_unique<Dialog>(dm, PaymentTermsOf(doc), Amount(net));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EXPECT_TRUE(w->FormActivate());
        grid = w->findChild<QTableWidget*>("sgDesglose");
        prompt.clear();
        return w;
    }

    QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString cell(int r, int c) const
    {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->text() : QString();
    }
    void typeAt(int r, int c, const QString& text)
    {
        grid->setCurrentCell(r, c);
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(r, c, item = new QTableWidgetItem);
        item->setText(text);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    void savedPayment(int item, const char* method, double amount, const char* state)
    {
        db().insert(BaseTable("facturas_formas_pago"),
                    {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 5},
                     {"fpa_item", item}, {"fpa_codigo", method}, {"fpa_monto", amount}, {"fpa_estado", state},
                     {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    QTableWidget* grid = nullptr;
};

// A new invoice of 1,000.00 opens with the default method for the whole amount, the
// amount received 1,000.00 and no change, on the 7-column grid.
TEST_P(PaymentDialogMTR, OpensWithTheDefaultMethodForTheWholeInvoice)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Desglose Formas de Pago");
    ASSERT_EQ(grid->columnCount(), 7);
    QStringList captions;
    for (int c = 0; c < 5; ++c)
        captions << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(captions, QStringList({"Codigo", "Descripcion", "Monto", "Moneda", "Tasa"}));
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid->isColumnHidden(c), c >= 5) << c;
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              QStringList({"EF", "EFECTIVO", "1,000.00", "DOP", "1.00"}));
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_EQ(edit(w.get(), "EditMontoFactura")->text(), "1,000.00");
    EXPECT_EQ(edit(w.get(), "editValorPagado")->text(), "1,000.00");
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "0.00");
    EXPECT_TRUE(edit(w.get(), "editValorPagado")->hasFocus());
    EXPECT_NE(w->findChild<QPushButton*>("BitBtn1"), nullptr);

    // A document type that does not present the breakdown starts at "Aceptar".
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"N", "01", "FC"});
    w = open();
    EXPECT_TRUE(w->findChild<QPushButton*>("btnAceptar")->hasFocus());
}

// An invoice in another currency at rate 50 proposes its net total of 5,000.00 as
// 100.00 in its own currency.
TEST_P(PaymentDialogMTR, AnotherCurrencyProposesTheTotalAtTheRate)
{
    doc.mon_codigo = "USD";
    doc.exchangeRate = 50;
    auto w = open("5000");
    EXPECT_EQ(cell(0, Dialog::Amount), "100.00");
    EXPECT_EQ(cell(0, Dialog::Currency), "USD");
    EXPECT_EQ(cell(0, Dialog::Rate), "50.00");
}

// The rows must add up to the invoice amount within 0.20, when the grid is left and
// at "Aceptar": a refusal puts the cursor on the amount.
TEST_P(PaymentDialogMTR, RowsAddUpWithinTwentyCents)
{
    struct Case {
        const char* second;
        bool passes;
    };
    const Case cases[] = {{"200.20", true}, {"199.80", true}, {"200.21", false}, {"199.79", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        auto w = open();
        typeAt(0, Dialog::Amount, "800");
        typeAt(1, Dialog::Method, "EF");
        typeAt(1, Dialog::Amount, c.second);
        grid->setCurrentCell(1, Dialog::Currency);
        EXPECT_EQ(w->sgDesgloseExit(), c.passes);
        const QStringList refused{"El monto Desglosado debe ser igual al Monto de la Factura."};
        EXPECT_EQ(prompt.shown, c.passes ? QStringList() : refused);
        prompt.clear();
        grid->setCurrentCell(1, Dialog::Currency);
        w->btnAceptarClick();
        EXPECT_EQ(w->result() == QDialog::Accepted, c.passes);
        EXPECT_EQ(prompt.shown, c.passes ? QStringList() : refused);
        if (!c.passes) {
            EXPECT_EQ(cursor(), std::pair(1, int(Dialog::Amount)));
        }
    }
}

// The amount received: above the invoice gives the change; below it is refused when
// the box is left and at "Aceptar"; none at all is refused at "Aceptar".
TEST_P(PaymentDialogMTR, AmountReceivedAndChange)
{
    auto w = open();
    QLineEdit* received = edit(w.get(), "editValorPagado");
    received->setText("1200");
    QTest::keyClick(received, Qt::Key_Return);
    EXPECT_EQ(received->text(), "1,200.00");
    EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "200.00");
    EXPECT_TRUE(prompt.shown.isEmpty());

    struct Case {
        const char* typed;
        const char* onLeaving;
        const char* atAccept;
    };
    const Case cases[] = {
        {"900", "El monto recibido no puede ser menor que el monto de la factura.",
         "El valor pagado no puede ser menor que el monto de la factura."},
        {"0", "El monto recibido no puede ser menor que el monto de la factura.", "Debe especificar un valor pagado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.clear();
        received->setText(c.typed);
        EXPECT_FALSE(w->editValorPagadoExit());
        EXPECT_EQ(edit(w.get(), "EditDevuelta")->text(), "");
        w->btnAceptarClick();
        EXPECT_EQ(prompt.shown, QStringList({c.onLeaving, c.atAccept}));
        EXPECT_NE(w->result(), QDialog::Accepted);
        EXPECT_TRUE(received->hasFocus());
    }

    prompt.clear();
    received->setText("1200");
    w->btnAceptarClick();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    const PaymentBreakdown result = w->breakdown();
    EXPECT_EQ(result.amountReceived, Amount("1200"));
    EXPECT_EQ(result.change, Amount("200"));
    EXPECT_EQ(result.items.value(0).fpa_codigo, "EF");
}

// Cells: a method in lower case is completed whatever the location's print type (a
// method not for fiscal locations passes here) and needs no bank (a deposit row is
// complete with its amount and currency); an unknown method is emptied and refused.
TEST_P(PaymentDialogMTR, CellsAreCompletedOrRefusedWhenLeft)
{
    db().execute("UPDATE formas_pago SET fpa_ind_fiscal = ? WHERE cia_codigo = ? AND fpa_codigo = ?",
                 {"N", "01", "TC"});
    auto w = open();
    typeAt(1, Dialog::Method, "tc");
    grid->setCurrentCell(1, Dialog::Amount);
    EXPECT_EQ(cursor(), std::pair(1, int(Dialog::Amount)));
    EXPECT_EQ(QStringList({cell(1, 0), cell(1, 1), cell(1, 3), cell(1, 4)}),
              QStringList({"TC", "TARJETA DE CREDITO", "DOP", "1.00"}));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();

    typeAt(1, Dialog::Method, "DP");
    typeAt(1, Dialog::Amount, "200");
    grid->setCurrentCell(1, Dialog::Rate);
    EXPECT_EQ(cell(1, Dialog::Amount), "200.00");
    enter();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cursor(), std::pair(2, 0));

    // Enter on a row without an amount names what is missing.
    typeAt(2, Dialog::Method, "EF");
    grid->setCurrentCell(2, Dialog::Rate);
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar una Monto."});
    EXPECT_EQ(cursor(), std::pair(2, int(Dialog::Amount)));

    prompt.clear();
    typeAt(2, Dialog::Method, "ZZ");
    grid->setCurrentCell(2, Dialog::Amount);
    EXPECT_EQ(cursor(), std::pair(2, int(Dialog::Method)));
    EXPECT_EQ(prompt.shown, QStringList{"Forma de Pago no encontrada. Por favor verifique."});
    EXPECT_EQ(cell(2, Dialog::Method), "");

    // An unknown currency: the lookup's message, then the refusal; the cursor stays.
    prompt.clear();
    typeAt(1, Dialog::Currency, "XXX");
    grid->setCurrentCell(1, Dialog::Rate);
    EXPECT_EQ(cursor(), std::pair(1, int(Dialog::Currency)));
    EXPECT_EQ(prompt.shown, QStringList({"Moneda no encontrada. Por favor verifique.", "Moneda no encontrada."}));
}

// An invoice saved before shows its payments, except the annulled ('N') and the
// rejected ('R') ones.
TEST_P(PaymentDialogMTR, SavedPaymentsLeaveOutAnnulledAndRejected)
{
    savedPayment(1, "EF", 600, "P");
    savedPayment(2, "TC", 100, "N");
    savedPayment(3, "TC", 100, "R");
    savedPayment(4, "tc", 400, "P");
    auto w = open();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(QStringList({cell(0, 0), cell(0, 2), cell(1, 0), cell(1, 2), cell(2, 0)}),
              QStringList({"EF", "600.00", "TC", "400.00", ""}));
}

TEST_P(PaymentDialogMTR, RunGivesNothingWhenCancelled)
{
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = top->findChild<QPushButton*>("BitBtn1"); b && top->isVisible())
                b->click();
    });
    EXPECT_FALSE(Dialog::Run(dm, PaymentTermsOf(doc), Amount("1000")).has_value());
}

QUORBIT_ON_ALL_ENGINES(PaymentDialogMTR);

}  // namespace
