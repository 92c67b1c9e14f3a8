#include "variants/ui/InterestTransparentScreenPolicy.h"
#include "variants/ui/TransportVehicleScreenPolicy.h"

#include "invoicing/ui/InvoiceScreenPolicy.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/ui/RuleGrid.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The three invoice screens: "Facturas", "Registro de Facturas - TI" and the
// transport-vehicle invoice, each the invoice screen built with its policy.
struct Screen {
    const char* name;
    std::function<InvoiceScreenPolicy(Tfdatamodulo&)> policy;
};

const Screen kScreens[] = {
    {"standard", [](Tfdatamodulo&) { return StandardInvoiceScreenPolicy(); }},
    {"interest-transparent", [](Tfdatamodulo& dm) { return InterestTransparentScreenPolicy(dm); }},
    {"transport-vehicle", [](Tfdatamodulo& dm) { return TransportVehicleScreenPolicy(dm); }},
};

// The sample (FC a cash invoice, the default type; customer 3 buys for cash; article
// 0001 at 250.00 plus 18 % ITBIS) with AN 3 of 500.00 of customer 3 at location 01,
// posted. The session's user may change prices.
class SaleScreenTypedFigures : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", 3},
                        {"cxc_item", 1}, {"clt_codigo", "3"}, {"cxc_estado", "A"},
                        {"cxc_balance", 500}});
        db().execute("UPDATE articulos_almacen SET ara_existencia = ?", {100000});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    std::unique_ptr<TFProFacturas> open(const Screen& screen)
    {
        auto w = std::make_unique<TFProFacturas>(dm, screen.policy(dm));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<RuleGrid*>("sgDetalle");
        advances = w->findChild<RuleGrid*>("sgAnticipo");
        prompt.clear();
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    int column(const QString& heading) const
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == heading)
                return c;
        return -1;
    }
    static void setText(QTableWidget* table, int row, int column, const QString& text)
    {
        QTableWidgetItem* item = table->item(row, column);
        if (!item)
            table->setItem(row, column, item = new QTableWidgetItem);
        item->setText(text);
    }
    // Types the text into the current cell and presses Enter.
    static void typeAndEnter(QTableWidget* table, const QString& text)
    {
        setText(table, table->currentRow(), table->currentColumn(), text);
        QTest::keyClick(table, Qt::Key_Return);
    }
    // The cash sale of customer 3: 0001 typed on the first row, the quantity given.
    void sale(TFProFacturas* w, const QString& quantity)
    {
        edit(w, "editclt_codigo")->setText("3");
        ASSERT_TRUE(w->editclt_codigoExit()) << shown();
        grid->setFocus();
        QCoreApplication::processEvents();
        grid->setCurrentCell(0, 0);
        typeAndEnter(grid, "01");
        ASSERT_EQ(grid->currentColumn(), column(QString::fromUtf8("Artículo"))) << shown();
        typeAndEnter(grid, "0001");
        ASSERT_EQ(grid->currentColumn(), column("Cantidad")) << shown();
        typeAndEnter(grid, quantity);
        // Enter walks the rest of the row to the next one.
        for (int i = 0; i < 6 && grid->currentRow() == 0; ++i)
            QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_EQ(grid->currentRow(), 1) << shown();
        prompt.clear();
    }
    // From the warehouse cell of a new row on to its article cell.
    void toArticle()
    {
        if (grid->currentColumn() != column(QString::fromUtf8("Artículo")))
            typeAndEnter(grid, "01");
        ASSERT_EQ(grid->currentColumn(), column(QString::fromUtf8("Artículo"))) << shown();
    }
    // The next sale starts from a customer without a pending invoice.
    void forgetSales() { db().execute("UPDATE facturas SET clt_codigo = ? WHERE clt_codigo = ?", {"1", "3"}); }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toLongLong(); }
    std::string shown() const { return prompt.shown.join(" | ").toStdString(); }
    std::pair<int, int> cursor(QTableWidget* table) const { return {table->currentRow(), table->currentColumn()}; }

    Session s;
    Tfdatamodulo dm{s, prompt};
    RuleGrid* grid = nullptr;
    RuleGrid* advances = nullptr;
};

// "Grabar" reads the advances grid first, with the one reader of typed numbers and the
// bound of the amount cell: a text that is no amount, one above what the advance
// holds (typed, refused at Enter, the grid left with Escape) is refused with the
// cell's message, the grid shown with the cursor in the amount, nothing written and
// the advance untouched; an amount in its form is saved as typed.
TEST_P(SaleScreenTypedFigures, GrabarReadsTheAdvancesGridFirst)
{
    const QString notValid = QStringLiteral("Monto no valido.");
    const QString aboveBalance = QStringLiteral("Este monto no puede ser mayor que el balance pendiente del documento.");
    const struct {
        const char* typed;
        QString refusal;  // none: saved
        const char* saved;
    } cases[] = {
        {"100,50", notValid, nullptr},
        {"600", aboveBalance, nullptr},
        {"1e5", notValid, nullptr},
        {"abc", notValid, nullptr},
        {"1,500.00", aboveBalance, nullptr},
        {"250", QString(), "250"},
        {"250.00", QString(), "250"},
    };
    for (const Screen& screen : kScreens) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + " " + c.typed);
            const qint64 before = count("SELECT COUNT(*) FROM facturas");
            auto w = open(screen);
            sale(w.get(), "4");
            ASSERT_EQ(grid->item(0, column("Total")) ? grid->item(0, column("Total"))->text() : QString(),
                      "1,180.00")
                << shown();
            w->btnAnticipoClick();
            ASSERT_TRUE(advances->isVisible()) << shown();
            advances->setCurrentCell(0, 2);
            typeAndEnter(advances, "3");
            ASSERT_EQ(advances->item(0, 3)->text(), "500.00") << shown();
            ASSERT_EQ(cursor(advances), std::pair(0, 3));
            typeAndEnter(advances, QString::fromLatin1(c.typed));
            QTest::keyClick(advances, Qt::Key_Escape);
            ASSERT_FALSE(advances->isVisible());
            prompt.clear();
            // The invoice's total is not the advance's: the save asks whether to go on.
            if (c.refusal.isEmpty())
                prompt.queueAnswer(true);

            w->findChild<QPushButton*>("btnGrabar")->click();
            QCoreApplication::processEvents();
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(prompt.shown, QStringList{c.refusal});
                EXPECT_TRUE(advances->isVisible());
                EXPECT_EQ(cursor(advances), std::pair(0, 3));
                EXPECT_TRUE(advances->hasFocus());
                EXPECT_EQ(advances->item(0, 3)->text(), QString::fromLatin1(c.typed)) << "the text stays as typed";
                EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before);
                EXPECT_EQ(count("SELECT COUNT(*) FROM anticipo_aplicado"), 0);
            } else {
                EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.")
                    << shown();
                EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before + 1);
                const auto applied = db().row("SELECT SUM(ana_monto) AS m, COUNT(*) AS n FROM anticipo_aplicado "
                                              "WHERE cxc_codigo = ?",
                                              {3});
                ASSERT_TRUE(applied);
                EXPECT_EQ(applied->money("m"), Money::parse(QString::fromLatin1(c.saved)));
                EXPECT_EQ(applied->integer("n"), 1);
                // The next case starts from the advance whole and the customer without
                // a pending invoice.
                db().execute("DELETE FROM anticipo_aplicado");
                db().execute("UPDATE facturas SET clt_codigo = ? WHERE clt_codigo = ?", {"1", "3"});
            }
            EXPECT_EQ(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ?",
                                  {"AN", 3})
                          .toDouble(),
                      500.0);
            w->close();
        }
    }
}

// An advance applies only to a sale of its own currency: on each screen, the number
// cell takes AN 3 (pesos) on a peso sale and AN 4 (dollars) on a dollar sale, and
// refuses each on a sale of the other currency, the cursor kept on the number and
// nothing proposed.
TEST_P(SaleScreenTypedFigures, TheAdvanceCellRefusesAnAdvanceOfAnotherCurrency)
{
    db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
    db().insert(BaseTable("monedas_conversion"), Row{{"mon_codigo", "USD"}, {"mon_codigo_base", "DOP"},
                                                       {"fecha", QDate(2000, 1, 1)}, {"mon_tasa", 60}});
    db().insert(BaseTable("transacciones_cxc"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", 4},
                    {"cxc_item", 1}, {"clt_codigo", "3"}, {"cxc_estado", "A"}, {"cxc_balance", 5},
                    {"mon_codigo", "USD"}, {"mon_tasa", 60}});
    const struct {
        const char* name;
        QString saleCurrency;
        const char* advance;
        QString refusal;  // none: taken
        const char* proposed;
    } cases[] = {
        {"pesos on pesos", "DOP", "3", QString(), "500.00"},
        {"dollars on pesos", "DOP", "4", "STOP!!! El anticipo AN-4 es en USD y la factura en DOP.", ""},
        {"pesos on dollars", "USD", "3", "STOP!!! El anticipo AN-3 es en DOP y la factura en USD.", ""},
        {"dollars on dollars", "USD", "4", QString(), "5.00"},
    };
    for (const Screen& screen : kScreens) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
            auto w = open(screen);
            edit(w.get(), "editmon_codigo")->setText(c.saleCurrency);
            ASSERT_TRUE(w->editmon_codigoExit()) << shown();
            sale(w.get(), "4");
            w->btnAnticipoClick();
            ASSERT_TRUE(advances->isVisible()) << shown();
            advances->setCurrentCell(0, 2);
            typeAndEnter(advances, QString::fromLatin1(c.advance));
            const QString amount = advances->item(0, 3) ? advances->item(0, 3)->text() : QString();
            if (c.refusal.isEmpty()) {
                EXPECT_TRUE(prompt.shown.isEmpty()) << shown();
                EXPECT_EQ(cursor(advances), std::pair(0, 3));
            } else {
                EXPECT_EQ(prompt.shown, QStringList{c.refusal});
                EXPECT_EQ(cursor(advances), std::pair(0, 2));
            }
            EXPECT_EQ(amount, QString::fromLatin1(c.proposed));
            w->close();
        }
    }
}

// A number cell's leave computes its line with the figure typed: a figure the line
// cannot hold (a quantity of thirteen nines at 250.00, a price of thirteen nines on
// 100 units, a discount of thirteen nines) is refused at that cell, as one beyond
// an amount's own range is (eighteen nines); the cursor stays and the corrected
// figure is taken, the line computed with it.
TEST_P(SaleScreenTypedFigures, ANumberCellRefusesAFigureItsLineCannotHold)
{
    const QString thirteen = QStringLiteral("9999999999999");
    const QString eighteen = QStringLiteral("999999999999999999");
    const struct {
        const char* heading;
        const char* quantity;  // of the line the figure is typed on
        QString corrected;
        const char* total;     // of the line once corrected
    } cases[] = {
        {"Cantidad", "1", "2", "590.00"},
        {"Precio", "100", "250.00", "29,500.00"},
        {"%Des", "100", "0", "29,500.00"},
    };
    for (const Screen& screen : kScreens) {
        for (const auto& c : cases) {
            for (const QString& typed : {thirteen, eighteen}) {
                SCOPED_TRACE(std::string(screen.name) + " " + c.heading + " " + typed.toStdString());
                auto w = open(screen);
                sale(w.get(), QString::fromLatin1(c.quantity));
                // The price typed on the interest-transparent screen is the one without
                // interest.
                int at = column(QString::fromLatin1(c.heading));
                if (QLatin1String(c.heading) == QLatin1String("Precio") && column("Precio S.I.") >= 0)
                    at = column("Precio S.I.");
                ASSERT_GE(at, 0);
                grid->setFocus();
                grid->moveCursor(0, at);
                setText(grid, 0, at, typed);
                prompt.clear();
                QTest::keyClick(grid, Qt::Key_Tab);
                EXPECT_EQ(prompt.shown, QStringList{"Monto fuera de rango."});
                EXPECT_EQ(cursor(grid), std::pair(0, at));

                // Leaving again the same way is refused the same way; the corrected
                // figure is taken.
                prompt.clear();
                QTest::keyClick(grid, Qt::Key_Tab);
                EXPECT_EQ(prompt.shown, QStringList{"Monto fuera de rango."});
                EXPECT_EQ(cursor(grid), std::pair(0, at));
                setText(grid, 0, at, c.corrected);
                prompt.clear();
                QTest::keyClick(grid, Qt::Key_Tab);
                EXPECT_EQ(prompt.shown, QStringList()) << shown();
                EXPECT_NE(cursor(grid), std::pair(0, at));
                w->Recalcular(false);
                EXPECT_EQ(grid->item(0, column("Total"))->text(), c.total);
                w->close();
            }
        }
    }
}

// A quantity of 0 or less and a discount below 0 are refused when their cell is left,
// the cursor staying in it; the corrected figure is taken and the invoice saved with it.
TEST_P(SaleScreenTypedFigures, ACellRefusesAQuantityOfZeroOrLessAndADiscountBelowZero)
{
    const QString noQuantity = QStringLiteral("Debe especificar una cantidad.!");
    const QString discount = QStringLiteral("Descuento no válido para esta localidad.!");
    const struct {
        const char* heading;
        const char* typed;
        QString refusal;
        const char* corrected;
    } cases[] = {
        {"Cantidad", "-5", noQuantity, "2"},
        {"Cantidad", "0", noQuantity, "2"},
        {"Cantidad", "-0", noQuantity, "2"},
        {"%Des", "-5", discount, "0"},
    };
    for (const Screen& screen : kScreens) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + " " + c.heading + " " + c.typed);
            const qint64 before = count("SELECT COUNT(*) FROM facturas");
            auto w = open(screen);
            sale(w.get(), "2");
            const int at = column(QString::fromUtf8(c.heading));
            ASSERT_GE(at, 0);
            grid->setFocus();
            grid->moveCursor(0, at);
            setText(grid, 0, at, QString::fromLatin1(c.typed));
            prompt.clear();
            QTest::keyClick(grid, Qt::Key_Tab);
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
            EXPECT_EQ(cursor(grid), std::pair(0, at));
            setText(grid, 0, at, QString::fromLatin1(c.corrected));
            prompt.clear();
            QTest::keyClick(grid, Qt::Key_Tab);
            EXPECT_EQ(prompt.shown, QStringList()) << shown();
            EXPECT_NE(cursor(grid), std::pair(0, at));
            EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before) << "nothing written before the save";

            w->findChild<QPushButton*>("btnGrabar")->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.") << shown();
            const auto stored = db().row("SELECT d.dfa_cantidad AS q, d.dfa_descuento AS d, f.fac_impuesto AS i "
                                         "FROM facturas f JOIN facturas_detalle d ON d.cia_codigo = f.cia_codigo "
                                         "AND d.loc_codigo = f.loc_codigo AND d.tdo_codigo = f.tdo_codigo "
                                         "AND d.fac_codigo = f.fac_codigo WHERE f.fac_codigo = "
                                         "(SELECT MAX(fac_codigo) FROM facturas)");
            ASSERT_TRUE(stored);
            EXPECT_DOUBLE_EQ(stored->number("q"), 2);
            EXPECT_EQ(stored->money("d"), Money());
            EXPECT_EQ(stored->money("i"), Money::parse("90")) << "18 % of the 500.00 sold";
            w->close();
            forgetSales();
        }
    }
}

// "Grabar" takes only whole rows: a second row left with an article that does not
// exist, a quantity or a price not above 0 or a discount below 0 (typed, the cell not
// left) is refused with the row-completion rule's message, the cursor in that row's
// cell and nothing written; the corrected figure is then taken and the invoice saved
// with both lines.
TEST_P(SaleScreenTypedFigures, GrabarRefusesARowThatIsNotWhole)
{
    const struct {
        const char* name;
        const char* heading;  // the cell typed into and refused at
        const char* typed;
        QString refusal;
        const char* corrected;  // nothing: the row emptied
        int linesSaved;
    } cases[] = {
        {"article not found", "Artículo", "ZZZ", "Artículo no encontrado.!", nullptr, 1},
        {"quantity below 0", "Cantidad", "-5", "Debe especificar una cantidad.!", "1", 2},
        {"quantity 0", "Cantidad", "0", "Debe especificar una cantidad.!", "1", 2},
        {"price below 0", "Precio", "-3", "Debe especificar un precio.!", "", 2},
        {"discount below 0", "%Des", "-5", "Descuento no válido para esta localidad.!", "0", 2},
    };
    for (const Screen& screen : kScreens) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + " " + c.name);
            const qint64 before = count("SELECT COUNT(*) FROM facturas");
            auto w = open(screen);
            sale(w.get(), "2");
            // The interest-transparent screen's typed price is the one without interest.
            int at = column(QString::fromUtf8(c.heading));
            const QString refusal = c.refusal;
            if (QLatin1String(c.heading) == QLatin1String("Precio") && column("Precio S.I.") >= 0)
                at = column("Precio S.I.");
            ASSERT_GE(at, 0);
            toArticle();
            if (QLatin1String(c.heading) != QLatin1String("Artículo")) {
                // 0002 entered on the second row, one unit, Enter walking to the cell.
                typeAndEnter(grid, "0002");
                if (at != column("Cantidad")) {
                    typeAndEnter(grid, "1");
                    for (int i = 0; i < 6 && grid->currentColumn() != at; ++i)
                        QTest::keyClick(grid, Qt::Key_Return);
                }
            }
            ASSERT_EQ(cursor(grid), std::pair(1, at)) << shown();
            const QString proposed = grid->item(1, at) ? grid->item(1, at)->text() : QString();
            setText(grid, 1, at, QString::fromUtf8(c.typed));
            prompt.clear();
            w->findChild<QPushButton*>("btnGrabar")->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(prompt.shown, QStringList{refusal});
            EXPECT_EQ(cursor(grid), std::pair(1, at));
            EXPECT_TRUE(grid->hasFocus());
            EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before);

            // The corrected figure typed and Enter through the rest of the row.
            if (c.corrected) {
                typeAndEnter(grid, *c.corrected ? QString::fromLatin1(c.corrected) : proposed);
                for (int i = 0; i < 6 && grid->currentRow() == 1; ++i)
                    QTest::keyClick(grid, Qt::Key_Return);
                ASSERT_EQ(grid->currentRow(), 2) << shown();
            } else {
                for (int col = 0; col < grid->columnCount(); ++col)
                    setText(grid, 1, col, QString());
            }
            prompt.clear();
            w->findChild<QPushButton*>("btnGrabar")->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.") << shown();
            EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before + 1);
            EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle WHERE fac_codigo = "
                            "(SELECT MAX(fac_codigo) FROM facturas)"),
                      c.linesSaved);
            EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle WHERE dfa_cantidad <= 0 OR dfa_precio <= 0 "
                            "OR dfa_descuento < 0"),
                      0);
            w->close();
            forgetSales();
        }
    }
}

// Lines each in range whose totals are not: the quantity that takes the totals beyond
// is refused at its cell, the cursor staying; 1 is then taken, and the invoice (its
// first line brought down too) saved.
TEST_P(SaleScreenTypedFigures, AQuantityThatTakesTheTotalsOutOfRangeIsRefusedAtItsCell)
{
    db().execute("UPDATE articulos_almacen SET ara_existencia = ?", {1e13});
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const qint64 before = count("SELECT COUNT(*) FROM facturas");
        auto w = open(screen);
        // 1.5 billion of 0001 at 250.00 plus ITBIS, then 1.1 billion of 0004 at 395.00:
        // each line holds, the two do not.
        sale(w.get(), "1500000000000");
        toArticle();
        typeAndEnter(grid, "0004");
        const int quantity = column("Cantidad");
        ASSERT_EQ(cursor(grid), std::pair(1, quantity)) << shown();
        prompt.clear();
        typeAndEnter(grid, "1100000000000");
        EXPECT_EQ(prompt.shown, QStringList{"Monto fuera de rango."});
        EXPECT_EQ(cursor(grid), std::pair(1, quantity));
        prompt.clear();
        typeAndEnter(grid, "1");
        EXPECT_EQ(prompt.shown, QStringList()) << shown();
        EXPECT_NE(cursor(grid), std::pair(1, quantity));
        for (int i = 0; i < 6 && grid->currentRow() == 1; ++i)
            QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before) << "nothing written before the save";
        // The first line brought down to 2 as well: an invoice of ordinary figures.
        grid->setFocus();
        grid->moveCursor(0, quantity);
        typeAndEnter(grid, "2");
        for (int i = 0; i < 6 && grid->currentRow() == 0; ++i)
            QTest::keyClick(grid, Qt::Key_Return);
        prompt.clear();
        w->findChild<QPushButton*>("btnGrabar")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.") << shown();
        EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), before + 1);
        w->close();
        forgetSales();
    }
}

QUORBIT_ON_ALL_ENGINES(SaleScreenTypedFigures);

}  // namespace
