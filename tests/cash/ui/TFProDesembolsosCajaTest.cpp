/*
 * Tests the drawer disbursement window from typing to printed receipt: the proposed ledger lines,
 * the checks on tax number and accounts, numbering on save, reloading and the PDF layouts. SetUp
 * gives a money-in type (OI) and a money-out type (GM) with the accounts that their lines need.
 * open() replaces the clock and the report viewer with test versions, so printed documents collect
 * in a list. A document is typed, saved with "Grabar", which assigns its number, and then printed
 * with "Recibo", which also applies it. Ledger lines are proposed when a field is left, so the
 * order of typing matters.
 */
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFProDesembolsosCaja.h"

#include "cash/DisbursementReceipt.h"
#include "output/ReportPainter.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/FiscalNumbering.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The one moment used by both the window's clock and the directly rendered receipts, so neither
// depends on the day of the run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 42, 15));

// The sample company with other income (OI) and a minor expense with NCF type B13
// (GM, class NC, its "GM" sequence at 123 of 1000) counting in the drawer, concept 1
// on account 6101 and drawer 01 (open, account 1101) held by the administrator.
class DisbursementWindow : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // OI has to count in the drawer for the window tests, and its format M is the one under
        // which "Recibo" prints "repIngreso".
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S', tdo_autorizar = 'S', "
                     "tdo_formato_impresion = 'M' WHERE tdo_codigo = 'OI'");
        db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"},
                                                       {"tdo_codigo", "GM"},
                                                       {"tdo_descripcion", "GASTO MENOR"},
                                                       {"tdo_tipo", "NC"},
                                                       {"tdo_estado", "A"},
                                                       {"tdo_ind_cuadre_caja", "S"},
                                                       {"ncf_codigo", "B13"},
                                                       {"tdo_ind_ncf", "S"}});
        // Starts the GM document numbers from zero; the fiscal sequence is separate and is seeded
        // in the tables that follow.
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"},
                                                               {"loc_codigo", "01"},
                                                               {"tdo_codigo", "GM"},
                                                               {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        db().insert(BaseTable("comprobantes_fiscales"),
                    Row{{"cia_codigo", "01"}, {"ncf_codigo", "B13"}, {"ncf_estado", "A"}});
        // Holds the same 123 of 1000 as the company row below, but the test of an exhausted
        // sequence changes the company row alone, which is the one in force here.
        db().insert(BaseTable("clases_documentos_localidad"), Row{{"cia_codigo", "01"},
                                                                  {"loc_codigo", "01"},
                                                                  {"cld_codigo", "GM"},
                                                                  {"ncf_codigo", "B13"},
                                                                  {"cdl_estado", "A"},
                                                                  {"ncf_secuencia", "00000123"},
                                                                  {"ncf_secuencia_final", 1000}});
        // The sample company keeps its sequences per company.
        db().insert(BaseTable("clases_documentos"), Row{{"cia_codigo", "01"},
                                                        {"cld_codigo", "GM"},
                                                        {"ncf_codigo", "B13"},
                                                        {"cld_estado", "A"},
                                                        {"ncf_secuencia", "00000123"},
                                                        {"ncf_secuencia_final", "1000"}});
        // The concept brings both its text and the account opposite the drawer, 6101, on every
        // proposed pair of lines.
        db().insert(BaseTable("desembolsos_conceptos"), Row{{"cia_codigo", "01"},
                                                            {"cdc_codigo", "1"},
                                                            {"cdc_descripcion", "GASTOS VARIOS"},
                                                            {"cat_codigo", "6101"}});
        // Gives the drawer its own account; without it there would be nothing to propose for the
        // cash side.
        db().execute("UPDATE caja SET cat_codigo = '1101' WHERE caj_codigo = '01'");
        // The user's drawer code is what fills the drawer field when the window opens.
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ADMIN"}, {"usr_nombre", "ADMIN"}, {"cia_codigo", "01"},
                                               {"usr_estado", "A"}, {"caj_codigo", "01"}});
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "ADMIN";
        s.LocationPrintType = "NOFISCAL";
    }

    TFProDesembolsosCaja* open()
    {
        WindowRegistry registry;
        RegisterCashWindows(registry, dm);
        window.reset(qobject_cast<TFProDesembolsosCaja*>(registry.create("TFProDesembolsosCaja")));
        EXPECT_NE(window, nullptr);
        window->clock = [] { return kNow; };
        // Printed reports are collected instead of displayed, so a test can count them and look at
        // their names.
        window->showReport = [this](const ReportDocument& doc) { printed << doc; };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    RuleGrid* grid() { return window->findChild<RuleGrid*>("sgDetalleContable"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }

    // Types into the field and leaves it, as the user does.
    void type(const char* name, const QString& text)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // One ledger line as text: account, description, cost centre, debit and credit.
    QStringList row(int r)
    {
        QStringList out;
        for (int c = 0; c < 5; ++c)
            out << grid()->cell(r, c);
        return out;
    }

    // An other-income document of 500.00 typed as the user does.
    void typeIncome()
    {
        // The type comes first, as it decides which side the cash goes on and when lines are
        // proposed.
        type("edittdo_codigo", "OI");
        type("editdec_beneficiario", "JUAN PEREZ");
        type("editfpa_codigo", "EF");
        type("editcde_codigo", "1");
        type("editsubtotal", "500");
        type("editItbis", "");
        // Left last on purpose: for an income, leaving the other taxes proposes the ledger lines,
        // so concept and subtotal must already be in. A blank tax counts as zero, and the total
        // stays 500.00.
        type("editotrosImpuestos", "");
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<TFProDesembolsosCaja> window;
    QList<ReportDocument> printed;
};

// For a money-in type the lines wait until the other taxes are left, since only then is the total
// complete. Once proposed they belong to the user and are not recalculated.
TEST_P(DisbursementWindow, ProposesTheLinesOnLeavingTheOtherTaxesAndKeepsThemWhenTheAmountChanges)
{
    open();
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");  // the drawer the user holds
    EXPECT_EQ(edit("editcaja")->text(), "CAJA DE EJEMPLO");
    type("edittdo_codigo", "OI");
    EXPECT_EQ(edit("editDocumento")->text(), "OTROS INGRESOS (EJEMPLO)");
    type("editcde_codigo", "1");
    EXPECT_EQ(edit("editdec_concepto")->text(), "GASTOS VARIOS");
    type("editsubtotal", "500");
    EXPECT_EQ(edit("editdec_monto")->text(), "500.00");
    EXPECT_EQ(grid()->cell(0, 0), "");  // not on leaving the subtotal
    type("editotrosImpuestos", "");
    // Money in debits the drawer's account and credits the concept's, so both totals are 500.00.
    EXPECT_EQ(row(0), (QStringList{"1101", "CAJA GENERAL (EJEMPLO)", "", "500.00", "0.00"}));
    EXPECT_EQ(row(1), (QStringList{"6101", "CARGOS POR TARJETAS (EJEMPLO)", "", "0.00", "500.00"}));
    EXPECT_EQ(label("lblDebito"), "500.00");
    EXPECT_EQ(label("lblCredito"), "500.00");

    // The total follows the new subtotal to 750.00, but leaving the other taxes again does not
    // touch a grid that already has lines, so the first debit stays at 500.00.
    type("editsubtotal", "750");
    type("editotrosImpuestos", "0");
    EXPECT_EQ(edit("editdec_monto")->text(), "750.00");
    EXPECT_EQ(row(0)[3], "500.00");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();
}

// A money-out type proposes its lines already on leaving the concept, with the sides exchanged:
// the concept's account is debited and the drawer's credited.
TEST_P(DisbursementWindow, LeavingTheConceptProposesTheLinesOfAMoneyOutType)
{
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = 'S' WHERE tdo_codigo = 'GM'");
    open();
    type("edittdo_codigo", "GM");
    type("editsubtotal", "80");
    // With no concept yet there is no opposite account, so leaving the subtotal proposes nothing.
    EXPECT_EQ(grid()->cell(0, 0), "");
    type("editcde_codigo", "1");
    EXPECT_EQ(row(0), (QStringList{"6101", "CARGOS POR TARJETAS (EJEMPLO)", "", "80.00", "0.00"}));
    EXPECT_EQ(row(1), (QStringList{"1101", "CAJA GENERAL (EJEMPLO)", "", "0.00", "80.00"}));
}

TEST_P(DisbursementWindow, TheRncLosesItsDashesAndTenCharactersAreRefused)
{
    open();
    type("edittdo_codigo", "OI");
    // Nine digits remain once the dashes are gone, a length that is accepted without a message.
    type("editrnc", "1-01-12345-6");
    EXPECT_EQ(edit("editrnc")->text(), "101123456");
    EXPECT_TRUE(prompt.shown.isEmpty());
    // Without dashes this is 1011234567, ten characters, so the length is judged after they are
    // removed and not on the text as typed.
    type("editrnc", "10-1123-4567");
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Este RNC no es válido"});
}

TEST_P(DisbursementWindow, GrabarShowsTheNumberAndPrintingAppliesThePendingDocument)
{
    open();
    typeIncome();
    // Typed with dashes to show that the stored value is the stripped one, not only the text on
    // screen.
    type("editrnc", "1-01-12345-6");
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso Terminado Satisfactoriamente.!"});
    EXPECT_EQ(edit("editdec_codigo")->text(), "1");
    EXPECT_EQ(db().scalar("SELECT dec_rnc FROM desembolsos_caja").toString(), "101123456");

    prompt.clear();
    button("btnRecibo")->click();
    // An assertion, because the next line reads the first element and the list would be empty if
    // nothing had been printed.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].name, "repIngreso");
    // State A after printing marks the document as applied; from then on "Grabar" is disabled, so
    // it cannot be saved again.
    EXPECT_EQ(db().scalar("SELECT dec_estado FROM desembolsos_caja").toString(), "A");
    EXPECT_FALSE(button("btnGrabar")->isEnabled());
    // The log entry is found by its process name and records the drawer, the concept text and the
    // amount.
    EXPECT_EQ(db().scalar("SELECT comentario FROM proceso_ejecutado WHERE proceso = 'impresion'").toString(),
              "Caja: 01 Concepto: GASTOS VARIOS Monto: 500.00");
}

TEST_P(DisbursementWindow, ACancelledSaveLeavesTheNumberAndNcfFieldsAsTheyWere)
{
    // The sequence now stands at its final number, 1000 of 1000, so the next fiscal number cannot
    // be given.
    db().execute("UPDATE clases_documentos SET ncf_secuencia = '00001000' WHERE cld_codigo = 'GM'");
    open();
    typeIncome();
    // Turns the typed income into a GM, the type that needs a fiscal number, while the other
    // fields keep their contents.
    type("edittdo_codigo", "GM");
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{ExhaustedSequenceText()});
    // The save fails while taking numbers; a number already shown for a document that was never
    // stored would mislead the user.
    EXPECT_EQ(edit("editdec_codigo")->text(), "");
    EXPECT_EQ(edit("editdec_ncf")->text(), "");

    // The same window is used again without retyping, which shows that the failed save left it fit
    // for another try.
    db().execute("UPDATE clases_documentos SET ncf_secuencia = '00000123' WHERE cld_codigo = 'GM'");
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso Terminado Satisfactoriamente.!"});
    // The type B13 followed by the next number in eight digits: 123 + 1 gives 00000124.
    EXPECT_EQ(edit("editdec_ncf")->text(), "B1300000124");
}

TEST_P(DisbursementWindow, ALoadedDocumentShowsItsSavedConceptTextAndLines)
{
    open();
    typeIncome();
    // Replaces the text that concept 1 brought, so that the saved text and the catalogue text can
    // be told apart after loading.
    type("editdec_concepto", "VENTA DE CHATARRA");
    button("btnGrabar")->click();
    // The state is set directly rather than by printing, so that loading meets a document already
    // applied.
    db().execute("UPDATE desembolsos_caja SET dec_estado = 'A'");
    button("btnLimpiar")->click();
    EXPECT_EQ(edit("edittdo_codigo")->text(), "OI");  // the last codes come back
    EXPECT_EQ(edit("editformapago")->text(), "EFECTIVO");
    // Clearing brings back the codes with their catalogue descriptions, not the edited text, and
    // the amount starts from zero.
    EXPECT_EQ(edit("editdec_concepto")->text(), "GASTOS VARIOS");
    EXPECT_EQ(edit("editdec_monto")->text(), "0.00");

    prompt.clear();
    // Leaving the number field loads the document, and the message warns that it is already
    // applied.
    type("editdec_codigo", "1");
    EXPECT_EQ(prompt.shown, QStringList{"Este desembolso esta Actualizado."});
    EXPECT_EQ(edit("editdec_concepto")->text(), "VENTA DE CHATARRA");
    EXPECT_EQ(edit("editdec_monto")->text(), "500.00");
    EXPECT_EQ(row(1)[4], "500.00");
    // Two saved lines and the blank one for further typing.
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(label("lblCredito"), "500.00");
}

// Enter walks a line: the account and the cost centre are checked when their cells are
// left, and the line takes exactly one of debit and credit; the totals follow.
TEST_P(DisbursementWindow, TheAccountingGridChecksItsLinesAndKeepsTheTotals)
{
    // An account that exists but is not a detail account, so its refusal differs from that of
    // 9999, which is not in the catalogue at all.
    db().insert(BaseTable("catalogo_cuentas"),
                Row{{"cia_codigo", "01"}, {"cat_codigo", "1100"}, {"cat_descripcion", "ACTIVOS"}, {"cat_tipo", "G"}});
    open();
    type("edittdo_codigo", "OI");
    prompt.clear();
    RuleGrid* g = grid();
    g->setFocus();
    g->setCurrentCell(0, 0);
    g->setCell(0, 0, "9999");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList{"Cuenta no encontrada en el catalogo."});
    // A refused cell keeps the cursor, so the line cannot be continued with a wrong account.
    EXPECT_EQ(g->currentColumn(), 0);
    g->setCell(0, 0, "1100");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(prompt.shown.last(), "Esta Cuenta no es tipo detalle.");
    g->setCell(0, 0, "1101");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->cell(0, 1), "CAJA GENERAL (EJEMPLO)");
    EXPECT_EQ(g->currentColumn(), 1);
    // The description was filled in from the account; this Return only passes over it to the cost
    // centre.
    QTest::keyClick(g, Qt::Key_Return);
    g->setCell(0, 2, "ADM");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(prompt.shown.last(), "Centro de costo no encontrado.");
    EXPECT_EQ(g->currentColumn(), 2);
    // The cost centre is optional: a blank one is accepted where an unknown one is refused.
    g->setCell(0, 2, "");
    QTest::keyClick(g, Qt::Key_Return);
    g->setCell(0, 3, "250");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->cell(0, 3), "250.00");
    // Debit and credit are now both 250, which a line may not have; no new row is added until one
    // is removed.
    g->setCell(0, 4, "250");
    prompt.clear();
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(prompt.shown, QStringList{"Error al especificar debito o credito"});
    EXPECT_EQ(g->rowCount(), 1);
    // A zero credit counts as none, so the line has just its debit, is accepted and opens the next
    // row.
    g->setCell(0, 4, "0");
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(label("lblDebito"), "250.00");
    EXPECT_EQ(label("lblCredito"), "0.00");

    // The cursor is on the new blank row, so it is moved back first; deleting the filled line must
    // also take its 250.00 out of the totals.
    g->moveCursor(0, 0);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(label("lblDebito"), "0.00");
}

// On a freshly opened window the document number is blank, and attachments need one.
TEST_P(DisbursementWindow, AnexoWantsANumber)
{
    open();
    button("btnAnexo")->click();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Antes de continuar, debe digitar un número de transacción."});
}

TEST_P(DisbursementWindow, EachReceiptLayoutWritesItsPdf)
{
    open();
    typeIncome();
    type("editdec_beneficiario", "FERRETERIA DEL ESTE, S.R.L.");
    type("editrnc", "1-01-12345-6");
    button("btnGrabar")->click();
    // Read back from the database, so the layouts are fed with what "Grabar" stored and not with
    // the window's fields. This is the first document saved, hence number 1.
    const SavedDisbursement saved = LoadDisbursementReceipt(dm.context(), {"OI", "01", 1});
    // Set QUORBIT_DISBURSEMENT_PDF_DIR to a folder to keep the three PDFs (docs/ has them).
    QString folder = qEnvironmentVariable("QUORBIT_DISBURSEMENT_PDF_DIR");
    QTemporaryDir scratch;
    // The chosen folder is used only in the SQLite run, so the other engines do not write over the
    // same files. Otherwise the PDFs go to a temporary folder that is deleted when the test ends.
    if (folder.isEmpty() || GetParam() != Engine::SQLite)
        folder = scratch.path();
    DisbursementReceiptLayouts layouts;
    // Three combinations of format and document type, one for each layout; the file name says
    // which is expected.
    const struct {
        const char* file;
        DisbursementLayoutChoice choice;
    } files[] = {
        {"disbursement-voucher.pdf", ChooseDisbursementLayout("C", "RI", "")},
        {"disbursement-income-receipt.pdf", ChooseDisbursementLayout("M", "OI", "")},
        {"disbursement-narrow-receipt.pdf", ChooseDisbursementLayout("P", "OI", "")},
    };
    for (const auto& f : files) {
        // Adds the file name to any failure inside the loop, since the three passes share the same
        // checks.
        SCOPED_TRACE(f.file);
        const QString path = QDir(folder).filePath(f.file);
        WriteReportPdf(layouts.render(f.choice, saved, "ADMIN", kNow), path);
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Only the five-byte PDF signature is checked. It proves that a PDF was written, not that
        // the receipt looks right.
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
}

// Runs each case once per engine; the PDF test asks for the current engine through GetParam().
QUORBIT_ON_ALL_ENGINES(DisbursementWindow);

}  // namespace
