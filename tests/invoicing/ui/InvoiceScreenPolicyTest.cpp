#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "invoicing/ui/InvoiceScreenPolicy.h"
#include "invoicing/ui/InvoicingWindows.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/ui/RuleGrid.h"

#include "invoicing/ui/InvoiceGridTyping.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The standard item grid without its reference and serial columns.
ItemGridLayout GridWithoutReferenceAndSerial()
{
    QList<ItemGridColumn> columns;
    const ItemGridLayout& standard = StandardItemGridLayout();
    for (int c = 0; c < standard.columnCount(); ++c)
        if (standard.fieldAt(c) != LineField::Reference && standard.fieldAt(c) != LineField::Serial)
            columns << standard.column(c);
    return ItemGridLayout(columns);
}

// A screen of the invoice's family that differs from the standard one only by its
// policy: its own names, an item grid two columns narrower, a save that writes
// neither the e-CF state row nor the audit row, no order numbers, and a box of its
// own in the header whose exit puts the text, upper-cased, into the invoice's
// concept.
InvoiceScreenPolicy TestScreenPolicy()
{
    InvoiceScreenPolicy policy = StandardInvoiceScreenPolicy();
    policy.gridLayout = GridWithoutReferenceAndSerial();
    policy.objectName = QStringLiteral("FProFacturasPrueba");
    policy.caption = QStringLiteral("Registro de Facturas - Prueba");
    policy.save.writesEcfState = false;
    policy.save.writesAuditRow = false;
    policy.showsOrderNumbers = false;
    policy.headerFields = [](TFProFacturas& screen, InvoiceHeaderPanel& header) {
        InvoiceHeaderPanel::Field field;
        field.box = QStringLiteral("editprueba");
        field.caption = QStringLiteral("Prueba");
        field.captionName = QStringLiteral("lblPrueba");
        field.after = QStringLiteral("editnumero_solicitud_credito");
        QLineEdit* box = header.addField(field);
        header.setExit(field.box, [&screen, box] {
            const QString text = box->text();
            return screen.runExitRule([text](SaleDocument& doc, InvoiceHeaderView&) { doc.fac_concepto = text.toUpper(); });
        });
    };
    return policy;
}

// The sample database: the screen opens on a cash invoice FC of the default cash
// customer, of receipt type E32; a line of 2 x 0001 (250, 18 % ITBIS) is typed.
class InvoiceScreenPolicyTest : public DatabaseTest {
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
        RegisterInvoicingWindows(registry, dm);
        RegisterInvoiceScreen(registry, dm, QStringLiteral("TFProFacturasPrueba"), &TestScreenPolicy);
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The window of `className`, opened through the registry on its own and active.
    std::unique_ptr<TFProFacturas> open(const QString& className)
    {
        std::unique_ptr<TFProFacturas> w(qobject_cast<TFProFacturas*>(registry.create(className)));
        if (!w)
            return w;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    qint64 count(const QString& sql, const QVariantList& values) { return db().scalar(sql, values).toLongLong(); }

    Session s;
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
};

// A class name registered with a policy opens the invoice screen with the policy's
// names and parts; the standard screen keeps its own.
TEST_P(InvoiceScreenPolicyTest, ARegisteredPolicyOpensTheScreenUnderItsClassName)
{
    struct Case {
        const char* className;
        const char* objectName;
        const char* caption;
        bool ownBox;  // the policy's header box is there
        bool orders;  // "Ordenes" shows
        int columns;  // of the item grid
        const char* fourthHeading;
    };
    const Case cases[] = {
        {"TFProFacturas", "FProFacturas", "Registro de Facturas", false, true, 27, "Referencia"},
        {"TFProFacturasPrueba", "FProFacturasPrueba", "Registro de Facturas - Prueba", true, false, 25, "UNM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto w = open(QString::fromLatin1(c.className));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), c.objectName);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(s.CurrentFormName, c.objectName);
        EXPECT_EQ(box(w.get(), "editprueba") != nullptr, c.ownBox);
        QPushButton* orders = w->findChild<QPushButton*>("btnOrden");
        ASSERT_TRUE(orders);
        EXPECT_EQ(orders->isVisible(), c.orders);
        QTableWidget* grid = w->findChild<QTableWidget*>("sgDetalle");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->columnCount(), c.columns);
        ASSERT_TRUE(grid->horizontalHeaderItem(3));
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), c.fourthHeading);
    }
}

// The policy's box stands in the header's Enter walk after the box it follows, and
// its exit rule runs when the cursor leaves it.
TEST_P(InvoiceScreenPolicyTest, APolicysHeaderBoxIsInTheEnterWalkWithItsExit)
{
    auto w = open(QStringLiteral("TFProFacturasPrueba"));
    ASSERT_TRUE(w);
    QLineEdit* own = box(w.get(), "editprueba");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->parentWidget(), w->headerPanel());
    box(w.get(), "editnumero_solicitud_credito")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), own);
    QTest::keyClicks(own, "carga");
    QTest::keyClick(own, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box(w.get(), "editfac_concepto"));
    EXPECT_EQ(box(w.get(), "editfac_concepto")->text(), "CARGA");
}

// An invoice typed into each screen and saved: the line is typed through each
// screen's own grid, and the screen saves with its policy's save policy, so the test
// policy's invoice has no e-CF state row and no audit row.
TEST_P(InvoiceScreenPolicyTest, GrabarSavesWithThePolicysSavePolicy)
{
    struct Case {
        const char* className;
        qint64 ecfRows;
        qint64 auditRows;
    };
    const Case cases[] = {
        {"TFProFacturas", 1, 1},
        {"TFProFacturasPrueba", 0, 0},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto w = open(QString::fromLatin1(c.className));
        ASSERT_TRUE(w);
        QLineEdit* conceptBox = box(w.get(), "editfac_concepto");
        conceptBox->setFocus();
        QTest::keyClicks(conceptBox, "Venta de prueba");
        TypeInvoiceLine(w->findChild<QTableWidget*>("sgDetalle"), {"01", "0001", "2"});
        prompt.clear();
        w->findChild<QPushButton*>("btnGrabar")->click();

        ++number;
        EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.");
        EXPECT_EQ(box(w.get(), "editfac_codigo")->text(), QString::number(number));
        const auto h = db().row("SELECT * FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->text("fac_concepto"), "Venta de prueba");
        EXPECT_EQ(h->money("fac_neto"), Money::parse("590"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle WHERE tdo_codigo = ? AND fac_codigo = ?",
                        {"FC", number}),
                  1);
        const auto line = db().row("SELECT art_codigo, dfa_cantidad, dfa_precio FROM facturas_detalle WHERE "
                                   "tdo_codigo = ? AND fac_codigo = ?",
                                   {"FC", number});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text("art_codigo"), "0001");
        EXPECT_EQ(line->value("dfa_cantidad").toDouble(), 2.0);
        EXPECT_EQ(line->money("dfa_precio"), Money::parse("250"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number}),
                  c.ecfRows);
        EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = ? AND numero = ?",
                        {"FC", QString::number(number)}),
                  c.auditRows);
        // Closed, the screen leaves no hand-over of its invoice to the next one.
        w->close();
    }
}

// "Grabar" pressed while a number cell still holds what the clerk typed, unread: the
// text is refused as leaving the cell refuses it, the cursor goes back into the cell
// and nothing is saved, on each screen of the item grid.
TEST_P(InvoiceScreenPolicyTest, GrabarRefusesANumberCellThatHoldsNoNumber)
{
    for (const char* className : {"TFProFacturas", "TFProFacturasPrueba"}) {
        SCOPED_TRACE(className);
        auto w = open(QString::fromLatin1(className));
        ASSERT_TRUE(w);
        auto* grid = w->findChild<RuleGrid*>("sgDetalle");
        TypeInvoiceLine(grid, {"01", "0001", "2"});
        int discount = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == "%Des")
                discount = c;
        ASSERT_GE(discount, 0);
        grid->moveCursor(0, discount);
        grid->setCell(0, discount, "10,5");
        prompt.clear();
        w->findChild<QPushButton*>("btnGrabar")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.shown, QStringList{"'10,5' no es un número válido."});
        EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, discount));
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(count("SELECT COUNT(*) FROM facturas WHERE tdo_codigo = ?", {"FC"}), 0);
        w->close();
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceScreenPolicyTest);
