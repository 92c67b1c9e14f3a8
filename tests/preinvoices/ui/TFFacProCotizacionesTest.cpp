#include "preinvoices/ui/TFFacProCotizaciones.h"

#include "output/ReportPainter.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "support/ExternalPrograms.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// "Cotizaciones" on the sample: company 01, location 01 (issues NCF, 18 % ITBIS),
// the quotation type CT, article 0001 at 250.00; user ANA has no price right.
class QuotationWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "ANA";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        w.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void open()
    {
        w = std::make_unique<TFFacProCotizaciones>(dm, nullptr);
        w->setSupervisorAuthorisation([this] {
            ++approvals;
            return approver;
        });
        w->previewReport = [this](const ReportDocument& doc) { documents << doc; };
        w->articleLookup = [](const QString& typed) { return typed; };
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->FormActivate();
        grid = w->grid();
        prompt.clear();
    }

    QLineEdit* box(const char* name) { return w->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    // Types into a header box and leaves it, as Tab does.
    void typeBox(const char* name, const QString& text, void (TFFacProCotizaciones::*exit)())
    {
        box(name)->setText(text);
        (w.get()->*exit)();
    }
    // The header of a quotation in pesos at 1.
    void header()
    {
        typeBox("editTdo_codigo", "CT", &TFFacProCotizaciones::editTdo_codigoExit);
        typeBox("editmon_codigo", "DOP", &TFFacProCotizaciones::editmon_codigoExit);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    // Writes into the grid's current cell, as a finished edit leaves it.
    void type(const QString& text) { grid->setCell(grid->currentRow(), grid->currentColumn(), text); }
    // Types a line into the grid's row: article, Enter to the quantity, the quantity,
    // Enter to the price, and (when given) the price written over it, Enter.
    void typeLine(int row, const QString& article, const QString& quantity, const QString& price = {})
    {
        grid->setFocus();
        grid->moveCursor(row, 0);
        type(article);
        for (int i = 0; i < 4; ++i)
            enter();
        type(quantity);
        enter();
        if (!price.isEmpty())
            type(price);
        enter();
    }
    int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    QStringList totals()
    {
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts << w->totalText(i);
        return texts;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFFacProCotizaciones> w;
    RuleGrid* grid = nullptr;
    QList<ReportDocument> documents;
    std::optional<Row> approver;
    int approvals = 0;
};

Row PriceRight()
{
    Row row;
    row.insert("usr_modifica_precio", "S");
    return row;
}

// The walk: a quotation typed and saved, reopened by its number, closed, and printed.
TEST_P(QuotationWindow, SaveReopenCloseAndPrint)
{
    open();
    EXPECT_EQ(box("editven_codigo")->text(), "01") << "the billing parameters' defaults";
    header();
    box("editclt_contacto")->setText("MARIA");
    typeLine(0, "0001", "2");
    EXPECT_EQ(grid->cell(0, 1), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(grid->cell(0, 6), "500.00");
    EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(1, 0)) << "a new row";
    EXPECT_EQ(totals(), (QStringList{"500.00", "0.00", "500.00", "90.00", "590.00"}));
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(box("editcot_codigo")->text(), "1");
    EXPECT_EQ(count("cotizaciones_detalle"), 1);

    // Reopened after a clear.
    button("btnLimpiar")->click();
    EXPECT_EQ(grid->cell(0, 0), "");
    typeBox("editTdo_codigo", "CT", &TFFacProCotizaciones::editTdo_codigoExit);
    typeBox("editcot_codigo", "1", &TFFacProCotizaciones::editcot_codigoExit);
    EXPECT_EQ(grid->cell(0, 0), "0001");
    EXPECT_EQ(grid->cell(0, 4), "2.00");
    EXPECT_EQ(box("editclt_contacto")->text(), "MARIA");
    EXPECT_EQ(box("editven_nombre")->text().isEmpty(), false);
    EXPECT_EQ(totals().last(), "590.00");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());

    // Closed, with its two questions.
    prompt.clear();
    prompt.queueAnswer(true);
    prompt.queueAnswer(true);
    button("btnCerrar")->click();
    EXPECT_EQ(prompt.questions, (QStringList{"Desea cerrar la esta cotización?",
                                             "Está seguro(a) de cerrar la esta cotización?"}));
    EXPECT_EQ(prompt.shown.last(), "Cotización cerrada satisfactoriamente.");
    EXPECT_EQ(db().scalar("SELECT cot_ind_cerrada FROM cotizaciones").toString(), "S");
    EXPECT_FALSE(button("btnGrabar")->isEnabled());

    // Reopened closed: shown, not to be saved or closed.
    prompt.clear();
    typeBox("editcot_codigo", "1", &TFFacProCotizaciones::editcot_codigoExit);
    EXPECT_EQ(prompt.shown, QStringList{"Esta cotización está Cerrada."});
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    EXPECT_FALSE(button("btnCerrar")->isEnabled());

    // Printed: the preview's document, written as PDF and read back.
    prompt.clear();
    button("btnImprimir")->click();
    ASSERT_EQ(documents.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(documents.first().name, "Cotización CT-1");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cotizacion.pdf");
    WriteReportPdf(documents.first(), pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm"))
        GTEST_SKIP() << "poppler-utils read the PDF back";
    const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {QString("COTIZACION (EJEMPLO)"), QString("ARROZ 5 LB (EJEMPLO)"),
                                    QString("MARIA"), QString("590.00"), QString("Total Neto DOP$")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    RunProgram("pdftoppm", {"-r", "90", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    if (const QByteArray keep = qgetenv("QUORBIT_QUOTATION_PRINT_SAMPLE"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(dir.filePath(pages[0]), QString::fromLocal8Bit(keep));
    }
}

// The amounts as the grid computes them: with ITBIS included, 118 gives 100 and 18;
// three at 0.333 total 0.99.
TEST_P(QuotationWindow, AmountsOnTheGrid)
{
    struct Case {
        const char* name;
        const char* includesItbis;
        const char* quantity;
        const char* price;
        QStringList totals;
    };
    const Case cases[] = {
        {"118 with ITBIS included", "S", "1", "118", {"100.00", "0.00", "100.00", "18.00", "118.00"}},
        {"3 x 0.333", "N", "3", "0.333", {"0.99", "0.00", "0.99", "0.18", "1.17"}},
    };
    approver = PriceRight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ?", {c.includesItbis});
        open();
        header();
        typeLine(0, "0001", c.quantity, c.price);
        EXPECT_EQ(totals(), c.totals) << prompt.shown.join(" | ").toStdString();
        w.reset();
    }
}

// A changed discount percent reaches every row as it is left, and again at the save.
TEST_P(QuotationWindow, AChangedDiscountRecalculatesEveryRow)
{
    open();
    header();
    typeLine(0, "0001", "2");
    typeLine(1, "0002", "1");
    const QString gross = w->totalText(0);
    typeBox("editcot_porciento_descuento", "10", &TFFacProCotizaciones::editcot_porciento_descuentoExit);
    EXPECT_EQ(w->totalText(1), Money::parse(gross).times(0.1, Rounding::RoundTo2Decimals()).toText(2));
    // Typed without leaving the box, the save still takes it.
    box("editcot_porciento_descuento")->setText("20");
    button("btnGrabar")->click();
    EXPECT_EQ(db().scalar("SELECT cot_monto_descuento FROM cotizaciones").toDouble(),
              Money::parse(gross).times(0.2, Rounding::RoundTo2Decimals()).toDouble());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cotizaciones_detalle WHERE dco_porciento_descuento = 20").toInt(), 2);
}

// Without the price right a price typed or pasted is the list price again unless a
// supervisor approves it.
TEST_P(QuotationWindow, APriceNeedsTheRight)
{
    open();
    header();
    typeLine(0, "0001", "1");
    // Back in the price cell: the first character asks; cancelled, it is discarded.
    grid->setFocus();
    grid->moveCursor(0, 5);
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_EQ(approvals, 1);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(grid->cell(0, 5), "250.00");
    // A price that came in without keys goes back to the list price when left.
    grid->setCell(0, 5, "1");
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(approvals, 2);
    EXPECT_EQ(grid->cell(0, 5), "250.00");
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    // Approved once, the entry is typed to its end.
    approver = PriceRight();
    QTest::keyClick(grid, Qt::Key_3);
    QTest::keyClicks(QApplication::focusWidget(), "00");
    enter();
    EXPECT_EQ(approvals, 3);
    EXPECT_EQ(grid->cell(0, 5), "300.00");
    EXPECT_EQ(grid->cell(0, 6), "300.00");
}

// Refusals that write nothing: blank or mistyped boxes, a number to print or close
// that is not there.
TEST_P(QuotationWindow, RefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList shown;
    };
    const Case cases[] = {
        {"no seller", [this] {
             box("editven_codigo")->clear();
             button("btnGrabar")->click();
         }, {"Debe especificar un vendedor"}},
        {"a mistyped date", [this] {
             box("editcot_fecha")->setText("31/02/2026");
             button("btnGrabar")->click();
         }, {"Fecha no válida."}},
        // The article's row is filled at 250.00 and its quantity stays 0.00: stored
        // without it, the quotation would not be what the grid shows.
        {"an article left at quantity 0", [this] {
             grid->setFocus();
             grid->moveCursor(1, 0);
             type("0001");
             enter();
             button("btnGrabar")->click();
         }, {"No ha especificado ninguna Cantidad."}},
        {"a mistyped number", [this] {
             typeBox("editcot_codigo", "1A", &TFFacProCotizaciones::editcot_codigoExit);
         }, {"Número de cotización no válido."}},
        {"printing without a number", [this] { button("btnImprimir")->click(); },
         {"Debe especificar un número de cotización"}},
        {"closing a number that is not there", [this] {
             box("editcot_codigo")->setText("15");
             prompt.queueAnswer(true);
             prompt.queueAnswer(true);
             button("btnCerrar")->click();
         }, {"Desea cerrar la esta cotización?", "Está seguro(a) de cerrar la esta cotización?",
             "La Cotización 'CT-15' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de "
             "documento y el número e inténtelo nuevamente."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        header();
        typeLine(0, "0001", "1");
        prompt.clear();
        c.act();
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_TRUE(documents.isEmpty());
        EXPECT_EQ(count("cotizaciones"), 0);
        w.reset();
    }
}

// A quantity of 0 or less is refused when its cell is left; a figure that takes the
// totals beyond what they hold is refused at its cell; a discount percent below 0 at
// its box; a row left with an article that does not exist or a price not above 0 (the
// cell not left) at "Grabar", the cursor in that row's cell. Nothing is written
// before; the corrected figure is taken and the quotation saved with every line.
TEST_P(QuotationWindow, OnlyWholeLinesAreTaken)
{
    const QString noQuantity = QStringLiteral("No ha especificado ninguna Cantidad.");
    const QString twelveNines = QStringLiteral("999999999999");
    enum Where { QuantityLeft, Saved, DiscountBox };
    struct Case {
        const char* name;
        Where where;
        int column;  // of the second row
        QString typed;
        QString refusal;
        QString corrected;
    };
    const Case cases[] = {
        {"quantity below 0", QuantityLeft, 4, "-5", noQuantity, "2"},
        {"quantity 0", QuantityLeft, 4, "0", noQuantity, "2"},
        {"quantity -0", QuantityLeft, 4, "-0", noQuantity, "2"},
        {"totals out of range", QuantityLeft, 4, twelveNines, "Monto fuera de rango.", "2"},
        {"an article that does not exist", Saved, 0, "ZZZ", "Articulo no encontrado.", "0002"},
        {"a price below 0", Saved, 5, "-3", QString::fromUtf8("No ha especificado ningún precio."), "320"},
        {"a discount percent below 0", DiscountBox, -1, "-5", QString::fromUtf8("Porcentaje de descuento no válido."),
         "0"},
    };
    // Prices without ITBIS: the tax is added on top.
    db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ?", {"N"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        header();
        // Two lines of twelve nines at 250.00 and 210.00 hold; a third at 395.00 would
        // take the net beyond what an amount holds.
        const bool large = c.typed == twelveNines;
        typeLine(0, "0001", large ? twelveNines : QStringLiteral("1"));
        int row = 1;
        if (large) {
            typeLine(1, "0003", twelveNines);
            row = 2;
        }
        grid->setFocus();
        grid->moveCursor(row, 0);
        type(large ? QStringLiteral("0004") : QStringLiteral("0002"));
        for (int i = 0; i < 4; ++i)
            enter();
        ASSERT_EQ(grid->currentColumn(), 4) << prompt.shown.join(" | ").toStdString();
        type(c.where == QuantityLeft ? c.typed : QStringLiteral("1"));
        prompt.clear();
        if (c.where == QuantityLeft) {
            enter();
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
            EXPECT_EQ(grid->currentRow(), row);
            EXPECT_EQ(grid->currentColumn(), 4);
            type(c.corrected);
            prompt.clear();
            enter();
            EXPECT_EQ(prompt.shown, QStringList());
            EXPECT_EQ(grid->currentColumn(), 5);
        } else if (c.where == Saved) {
            enter();
            grid->setCell(row, c.column, c.typed);
            button("btnGrabar")->click();
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
            EXPECT_EQ(grid->currentRow(), row);
            EXPECT_EQ(grid->currentColumn(), c.column);
            EXPECT_TRUE(grid->hasFocus());
            grid->setCell(row, c.column, c.corrected);
        } else {
            typeBox("editcot_porciento_descuento", c.typed, &TFFacProCotizaciones::editcot_porciento_descuentoExit);
            EXPECT_EQ(prompt.shown, QStringList{c.refusal});
            EXPECT_TRUE(box("editcot_porciento_descuento")->hasFocus());
            prompt.clear();
            button("btnGrabar")->click();
            EXPECT_EQ(prompt.shown, QStringList{c.refusal}) << "refused at the save as well";
            box("editcot_porciento_descuento")->setText(c.corrected);
        }
        EXPECT_EQ(count("cotizaciones"), 0);
        prompt.clear();
        button("btnGrabar")->click();
        EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
        EXPECT_EQ(count("cotizaciones"), 1);
        EXPECT_EQ(count("cotizaciones_detalle"), row + 1);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM cotizaciones_detalle WHERE dco_cantidad <= 0 OR dco_precio <= 0 "
                              "OR dco_porciento_descuento < 0")
                      .toInt(),
                  0);
        w.reset();
        db().execute("DELETE FROM cotizaciones_detalle");
        db().execute("DELETE FROM cotizaciones");
    }
}

// A new quotation whose save fails keeps no number: the next save takes its own.
TEST_P(QuotationWindow, AFailedNewSaveLeavesNoNumber)
{
    open();
    header();
    typeLine(0, "0001", "1");
    db().execute("ALTER TABLE cotizaciones_detalle RENAME TO detalle_fuera");
    button("btnGrabar")->click();
    EXPECT_EQ(box("editcot_codigo")->text(), "");
    db().execute("ALTER TABLE detalle_fuera RENAME TO cotizaciones_detalle");
    EXPECT_EQ(count("cotizaciones"), 0);
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(box("editcot_codigo")->text(), "1");
}

// A number that is not stored opens the system message; in view-only mode the
// handed-over quotation is shown without its save and print.
TEST_P(QuotationWindow, LoadingAMissingNumberAndViewOnly)
{
    open();
    typeBox("editTdo_codigo", "CT", &TFFacProCotizaciones::editTdo_codigoExit);
    typeBox("editcot_codigo", "15", &TFFacProCotizaciones::editcot_codigoExit);
    EXPECT_EQ(s.SystemMessageText,
              "La Cotización 'CT-15' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de "
              "documento y el número e inténtelo nuevamente.");
    // The cursor is back in the number: emptied, it leaves for a new quotation.
    EXPECT_EQ(QApplication::focusWidget(), box("editcot_codigo"));
    box("editcot_codigo")->clear();
    header();
    typeLine(0, "0001", "1");
    prompt.clear();
    button("btnGrabar")->click();
    ASSERT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    w.reset();

    s.DocumentViewOnly = true;
    s.PresetDocumentType = "CT";
    s.PresetDocumentNumber = 1;
    open();
    EXPECT_EQ(grid->cell(0, 0), "0001");
    EXPECT_TRUE(button("btnGrabar")->isHidden());
    EXPECT_TRUE(button("btnImprimir")->isHidden());
    w->close();
    EXPECT_FALSE(s.DocumentViewOnly);

    // The mode goes with the quotation handed: the open window handed it again to work
    // on shows its buttons; a view-only mode handed with another window's document is
    // left with it for that window.
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "CT";
    s.PresetDocumentNumber = 1;
    open();
    ASSERT_TRUE(button("btnGrabar")->isHidden());
    s.PresetDocumentType = "CT";
    s.PresetDocumentNumber = 1;
    w->FormActivate();
    EXPECT_FALSE(button("btnGrabar")->isHidden());
    w->close();
    s.DocumentViewOnly = true;
    s.PresetDocumentType = "RI";
    s.PresetDocumentNumber = 1;
    open();
    EXPECT_FALSE(button("btnGrabar")->isHidden());
    EXPECT_FALSE(button("btnImprimir")->isHidden());
    EXPECT_EQ(s.PresetDocumentType, "RI");
    EXPECT_TRUE(s.DocumentViewOnly);
}

// A new quotation typed with Enter through the main window, which turns Enter into
// the step to the next box: from "Tipo Documento" on to "Cliente" (the number is
// taken at the save, the date is today's), the number and the date a Shift+Tab back
// to reopen one; in the grid, the Enter after a line's price goes to the next row's
// "Artículo", where the next code is typed.
TEST_P(QuotationWindow, EnterGoesFromTheTypeToTheCustomerAndFromALineToTheNextArticle)
{
    WindowRegistry registry;
    MainWindowHooks hooks;
    hooks.login = [](Tfdatamodulo& module, QWidget*) {
        module.session().CurrentUser = "ANA";
        return true;
    };
    TFMenuPrincipal main(dm, registry, hooks);
    ASSERT_FALSE(main.startupRefused());
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentInventoryType = "01";
    auto* window = new TFFacProCotizaciones(dm, nullptr);
    window->articleLookup = [](const QString& typed) { return typed; };
    QMdiSubWindow* frame = main.mdiArea()->addSubWindow(window);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    frame->show();
    main.mdiArea()->setActiveSubWindow(frame);
    prompt.clear();
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    const auto boxOf = [window](const char* name) { return window->findChild<QLineEdit*>(name); };

    QLineEdit* type = boxOf("editTdo_codigo");
    type->setFocus();
    QTest::keyClicks(type, "CT");
    QTest::keyClick(type, Qt::Key_Return);
    EXPECT_EQ(focused(), "editclt_codigo");
    EXPECT_FALSE(boxOf("editTdo_descripcion")->text().isEmpty()) << prompt.shown.join(" | ").toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), "editTdo_codigo");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), "editcot_fecha");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), "editcot_codigo");

    // The lines: article, Enter to the quantity, the quantity, Enter to the price,
    // Enter: the next row's article takes the next code.
    auto* lines = window->grid();
    // The first key opens the cell's editor, which takes the rest.
    const auto typeCell = [lines](const QString& text) {
        QTest::keyClicks(lines, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    };
    lines->setFocus();
    lines->moveCursor(0, 0);
    for (const char* article : {"0001", "0002"}) {
        SCOPED_TRACE(article);
        const int row = lines->currentRow();
        EXPECT_EQ(lines->currentColumn(), 0);
        typeCell(QString::fromLatin1(article));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 3 && lines->currentColumn() < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(lines->currentColumn(), 4) << prompt.shown.join(" | ").toStdString();
        typeCell("2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(lines->currentColumn(), 5) << prompt.shown.join(" | ").toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(std::pair(lines->currentRow(), lines->currentColumn()), std::pair(row + 1, 0));
        EXPECT_EQ(lines->cell(row, 0), article);
        EXPECT_EQ(lines->cell(row, 4), "2.00");
    }
    EXPECT_EQ(prompt.shown, QStringList());
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(QuotationWindow);
