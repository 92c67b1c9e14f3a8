/*
 * Checks that a save marks the right pre-invoices after the merge on screen has been left or
 * altered. Each case gets its own database, session, data module and window from fresh() and
 * open(), and merge() then fills the screen through the picker. The case's lambda makes its change
 * and saves, and the result is read from the database in two ways: marks() against a fixed list,
 * and disagreements() by comparing units sold with units marked. The order fresh(), open(),
 * merge() is required, since each uses what the one before it built.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/InvoiceGridTyping.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample with its companies 02 and 03 and its posted credit invoice FT 1 to
// customer 4; each of companies 01 and 02 has its pending PF 1 and PF 2 of customer 3,
// 2 × 0001 each. "Facturas" merges company 01's two on a cash invoice FC (0001 × 4);
// the document is then left or replaced in one of the ways a clerk has, and saved.
// Each case starts on a database of its own.
class InvoiceMergeLife : public testing::TestWithParam<Engine> {
public:
    // Public: the cases' steps drive the fixture from lambdas.
    void fresh()
    {
        // The cases run inside one test body with no TearDown() between them, so the previous
        // case's objects have to go here. On the first call finish() finds no base and returns
        // early.
        finish();
        base = std::make_unique<TestDatabase>(GetParam(), Contents::Sample);
        CreateSampleOtherCompanies(db());
        // This takes number 1 of type FT in company 01, so the cases that save an FT invoice
        // expect FT-2.
        CreateSampleInvoiceToReturn(db());
        // The same numbers in both companies leave cia_codigo as the only difference between the
        // keys, so a mark written to the wrong company shows in marks().
        for (const char* company : {"01", "02"})
            for (const qint64 number : {1, 2})
                pending(company, number);
        s = std::make_unique<Session>();
        s->CurrentCompany = "01";
        s->CurrentLocation = "01";
        s->CurrentInventoryType = "01";
        s->CompanyCurrency = "DOP";
        s->LocationIssuesNcf = true;
        s->CompanyTaxRate = 18;
        dm = std::make_unique<Tfdatamodulo>(*s, prompt);
        dm->AttachMainDatabase(db());
        prompt.watch(db());
    }

    void finish()
    {
        // Objects go in reverse order of construction: the window was built on the data module,
        // which is attached to the database.
        window.reset();
        if (!base)
            return;
        // EXPECT and not ASSERT, because a failure must not return before the objects below are
        // released.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        dm.reset();
        base.reset();
    }

    void TearDown() override { finish(); }

    Database& db() { return base->db(); }

    void pending(const QString& company, qint64 number)
    {
        const Row key{{"cia_codigo", company}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"}, {"prf_codigo", number}};
        Row header = key;
        for (const auto& [column, value] :
             QList<std::pair<QString, QVariant>>{{"clt_codigo", "3"}, {"nombre_cliente", "CLIENTE 3"},
                                                 {"ven_codigo", "01"}, {"cpa_codigo", "00"}, {"prf_estado", "P"},
                                                 {"prf_fecha", QDate(2026, 12, 10)}, {"prf_neto", 236}})
            header.insert(column, value);
        db().insert(BaseTable("prefacturas"), header);
        Row line = key;
        // The amounts agree with the session's tax rate of 18: 2 × 100 = 200, tax 36, net 236, as
        // in the header's prf_neto.
        for (const auto& [column, value] : QList<std::pair<QString, QVariant>>{
                 {"dpf_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0001"}, {"unm_codigo", "UND"},
                 {"tpi_codigo", "01"}, {"dpf_cantidad", 2}, {"dpf_precio", 100}, {"dpf_precio_itbis", 100},
                 {"dpf_impuesto", 36}, {"dpf_neto", 236}, {"dpf_costo_unitario", 80}, {"dpf_estado", "P"}})
            line.insert(column, value);
        db().insert(BaseTable("prefacturas_detalle"), line);
    }

    TFProFacturas* open()
    {
        window = std::make_unique<TFProFacturas>(*dm);
        window->show();
        window->activateWindow();
        // type() works by moving the focus, and Qt delivers focus events only in the active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Setting the text from code is not an edit by the user. Moving the focus on to
    // editfac_concepto makes the box lose it, as when a clerk tabs out, and the screen reacts to
    // that.
    void type(const char* box, const QString& text)
    {
        QLineEdit* e = edit(box);
        e->setFocus();
        e->setText(text);
        edit("editfac_concepto")->setFocus();
    }
    void grabar() { window->findChild<QPushButton*>("btnGrabar")->click(); }
    void typeLine(const char* article)
    {
        TypeInvoiceLine(window->findChild<QTableWidget*>("sgDetalle"), {"01", article, "1"});
    }

    // Customer 3, reference PF, the company's PF 1 and PF 2 picked, "Aceptar", "Sí".
    void merge()
    {
        type("editclt_codigo", "3");
        type("edittdo_codigo_referencia", "PF");
        window->btnPrefacturasClick();
        Tfframeprefacturas* frame = window->Frameprefacturas1();
        // pending() dates the pre-invoices 10 December 2026, so the range is fixed to that day and
        // not to today's date.
        for (const char* name : {"edtfechaInicio", "edtfechafin"})
            frame->findChild<QDateEdit*>(name)->setDate(QDate(2026, 12, 10));
        auto* states = frame->findChild<QComboBox*>("cbbestado");
        states->setCurrentIndex(states->findText("Pendientes"));
        frame->btnaceptarClick();
        // Four pre-invoices are pending in the database, but the picker must offer only the
        // current company's two. A failed ASSERT leaves merge() alone; the calling case carries
        // on.
        ASSERT_EQ(frame->result().size(), 2) << shown();
        // The picker keeps what it marked before.
        for (int row = 0; row < 2; ++row)
            if (!frame->isMarked(frame->result().at(row).key))
                frame->DBGrids1DblClick(row);
        // The prompt outlives fresh() and one case merges twice, so earlier questions would spoil
        // the comparison with a single one below.
        prompt.questions.clear();
        // Queued before the click, because the question is asked while the click is being handled.
        prompt.queueAnswer(true);
        QTest::mouseClick(frame->acceptButton(), Qt::LeftButton);
        ASSERT_EQ(prompt.questions, QStringList{"Desea generar una factura con las PRE-FACTURAS seleccionadas?"})
            << shown();
        // The two lines of 0001 become one: 2 + 2 = 4. On an empty document value(0) gives a
        // default line, which fails the check without a crash.
        ASSERT_EQ(window->document().lines.value(0).quantity, 4) << shown();
    }

    // Switches the company under an open screen. Nothing is cleared here, so a merge already on
    // screen now belongs to another company than the session.
    void changeCompany(const QString& company)
    {
        s->CurrentCompany = company;
        window->LocationChanged();
    }

    // Each pre-invoice as "company PF-n state/line state by type-number".
    QStringList marks()
    {
        QStringList out;
        // Sorted by company and number to match the expected lists. A pre-invoice with no invoice
        // has an empty type and number 0, hence "01 PF-1 P/P by -0"; a marked one reads "01 PF-1
        // A/A by FC-1".
        for (const Row& r : db().rows("SELECT h.cia_codigo, h.prf_codigo, h.prf_estado, h.tdo_codigo_factura, "
                                      "h.numero_factura, d.dpf_estado FROM prefacturas h JOIN prefacturas_detalle d "
                                      "ON d.cia_codigo = h.cia_codigo AND d.loc_codigo = h.loc_codigo AND "
                                      "d.tdo_codigo = h.tdo_codigo AND d.prf_codigo = h.prf_codigo "
                                      "ORDER BY h.cia_codigo, h.prf_codigo"))
            out << QString("%1 PF-%2 %3/%4 by %5-%6")
                       .arg(r.text("cia_codigo"), r.text("prf_codigo"), r.text("prf_estado").trimmed(),
                            r.text("dpf_estado").trimmed(), r.text("tdo_codigo_factura").trimmed(),
                            QString::number(r.integer("numero_factura")));
        return out;
    }

    // Every invoice saved here whose units of 0001 differ from the units of the
    // pre-invoices marked with it, as "company type-number sells n, marks m".
    QStringList disagreements()
    {
        QStringList out;
        // COALESCE turns a sum over no rows into 0, so an invoice with neither 0001 nor marks
        // compares 0 with 0 and passes. The merge saved as FC-1 sells 4 and marks 2 + 2. An
        // invoice of 0002 that carried the old merge along would be listed as "sells 0, marks 4".
        for (const Row& r : db().rows(
                 "SELECT f.cia_codigo, f.tdo_codigo, f.fac_codigo, "
                 "(SELECT COALESCE(SUM(d.dfa_cantidad), 0) FROM facturas_detalle d WHERE d.cia_codigo = f.cia_codigo "
                 "AND d.loc_codigo = f.loc_codigo AND d.tdo_codigo = f.tdo_codigo AND d.fac_codigo = f.fac_codigo "
                 "AND d.art_codigo = ?) AS sold, "
                 "(SELECT COALESCE(SUM(p.dpf_cantidad), 0) FROM prefacturas h JOIN prefacturas_detalle p ON "
                 "p.cia_codigo = h.cia_codigo AND p.loc_codigo = h.loc_codigo AND p.tdo_codigo = h.tdo_codigo AND "
                 "p.prf_codigo = h.prf_codigo WHERE h.cia_codigo = f.cia_codigo AND h.tdo_codigo_factura = "
                 "f.tdo_codigo AND h.numero_factura = f.fac_codigo AND p.art_codigo = ?) AS marked "
                 "FROM facturas f ORDER BY f.cia_codigo, f.tdo_codigo, f.fac_codigo",
                 {"0001", "0001"}))
            if (r.number("sold") != r.number("marked"))
                out << QString("%1 %2-%3 sells %4, marks %5")
                           .arg(r.text("cia_codigo"), r.text("tdo_codigo"), r.text("fac_codigo"),
                                QString::number(r.number("sold")), QString::number(r.number("marked")));
        return out;
    }

    std::string shown() const { return prompt.shown.join(" | ").toStdString(); }

    ScriptedPrompt prompt;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<Session> s;
    std::unique_ptr<Tfdatamodulo> dm;
    std::unique_ptr<TFProFacturas> window;
};

// Every way the merge on screen is left or replaced, then the next save: it marks
// exactly the pre-invoices whose goods it sells, and a merge of another company is
// refused with nothing written until "Limpiar" or a new merge.
TEST_P(InvoiceMergeLife, TheNextSaveMarksExactlyThePreInvoicesItSells)
{
    const QString untouched01 = "01 PF-%1 P/P by -0", untouched02 = "02 PF-%1 P/P by -0";
    struct Case {
        const char* name;
        std::function<void(InvoiceMergeLife&)> leaveAndSave;
        QStringList marks;
    };
    const QList<Case> cases{
        {"saved (and read back), then a new invoice",
         [](InvoiceMergeLife& t) {
             t.grabar();
             t.window->btnLimpiarClick();
             // The first save has used up the merge, so this second invoice must leave the marks
             // on FC-1.
             t.typeLine("0002");
             t.grabar();
         },
         {"01 PF-1 A/A by FC-1", "01 PF-2 A/A by FC-1", untouched02.arg(1), untouched02.arg(2)}},
        {"Limpiar",
         [](InvoiceMergeLife& t) {
             t.window->btnLimpiarClick();
             t.typeLine("0002");
             t.grabar();
         },
         {untouched01.arg(1), untouched01.arg(2), untouched02.arg(1), untouched02.arg(2)}},
        {"window closed",
         [](InvoiceMergeLife& t) {
             t.window->close();
             // The merge was never saved, so a new window starts without it and the pre-invoices
             // stay pending.
             t.open();
             t.typeLine("0002");
             t.grabar();
         },
         {untouched01.arg(1), untouched01.arg(2), untouched02.arg(1), untouched02.arg(2)}},
        {"another customer",
         [](InvoiceMergeLife& t) {
             // Changing the customer keeps the goods on screen, so the save still marks both
             // pre-invoices, although they were made out to customer 3.
             t.type("editclt_codigo", "2");
             t.grabar();
         },
         {"01 PF-1 A/A by FC-1", "01 PF-2 A/A by FC-1", untouched02.arg(1), untouched02.arg(2)}},
        {"another document type",
         [](InvoiceMergeLife& t) {
             t.type("editTdo_codigo", "FT");
             t.type("editcpa_codigo", "30");
             t.grabar();
         },
         {"01 PF-1 A/A by FT-2", "01 PF-2 A/A by FT-2", untouched02.arg(1), untouched02.arg(2)}},
        // The screen holds a total: the invoice called up is refused, and the typed
        // number goes.
        {"another invoice called up and refused",
         [](InvoiceMergeLife& t) {
             t.type("editTdo_codigo", "FT");
             t.type("editcpa_codigo", "30");
             t.prompt.clear();
             t.type("editfac_codigo", "1");
             EXPECT_EQ(t.prompt.shown,
                       QStringList{"STOP!!! Antes de traer una factura, se debe limpiar la pantalla."});
             // With the number emptied, the save below takes the next one, FT-2, and does not land
             // on FT 1.
             EXPECT_EQ(t.edit("editfac_codigo")->text(), "");
             t.grabar();
         },
         {"01 PF-1 A/A by FT-2", "01 PF-2 A/A by FT-2", untouched02.arg(1), untouched02.arg(2)}},
        {"company changed, saved, then cleared",
         [](InvoiceMergeLife& t) {
             t.changeCompany("02");
             t.prompt.clear();
             t.grabar();
             EXPECT_EQ(t.prompt.shown,
                       QStringList{"STOP!!! Las prefacturas seleccionadas son de otra compañía o localidad."});
             EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM facturas WHERE cia_codigo = ?", {"02"}).toInt(), 0);
             t.window->btnLimpiarClick();
             t.typeLine("0002");
             t.grabar();
         },
         {untouched01.arg(1), untouched01.arg(2), untouched02.arg(1), untouched02.arg(2)}},
        {"company changed, merged again",
         [](InvoiceMergeLife& t) {
             t.changeCompany("02");
             // merge() expects 4 units in the first line; adding these goods to those left from
             // company 01 would make 8 and fail there.
             t.merge();
             t.grabar();
         },
         {untouched01.arg(1), untouched01.arg(2), "02 PF-1 A/A by FC-1", "02 PF-2 A/A by FC-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        open();
        merge();
        prompt.clear();
        c.leaveAndSave(*this);
        // Only the last message counts, because the company case shows a refusal first. With no
        // message the index is -1 and value() returns an empty string, so the check fails without
        // an out-of-range access.
        EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.") << shown();
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(disagreements(), QStringList());
    }
}

}  // namespace

// GoogleTest runs a TEST_P only for the values its suite is instantiated with; these become the
// Engine that GetParam() returns.
QUORBIT_ON_ALL_ENGINES(InvoiceMergeLife);
