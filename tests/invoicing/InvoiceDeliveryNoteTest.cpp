#include "invoicing/InvoiceDeliveryNote.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "sales/InvoiceGridColumns.h"
#include "sales/InvoicePrintFlow.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <mutex>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A saved cash invoice FC of the sample, not printed yet, and the delivery-note type
// "CO" whose counter at location 01 stands at 7.
class InvoiceDeliveryNote : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SignInAsSampleCashier(s);
        s.DeliveryNoteWithInvoice = true;
        s.DeliveryNoteDocumentType = "CO";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                     "AND tdo_codigo = ?",
                     {7, "01", "01", "CO"});
        SaleDocument saved = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        saved.lines = {SampleLine("0001", 2, 250)};
        const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
        Notices notices;
        number = SaveInvoice(dm, saved, totals, std::nullopt, notices).number;

        // The screen's value of the invoice: grid rows 1, 2 and 4 hold articles.
        doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.fac_codigo = number;
        doc.fac_concepto = "Entregar en la tarde";
        SaleLine thirdUnit = SampleLine("0003", 1, 100);
        thirdUnit.unm_codigo = "CAJ";
        thirdUnit.alm_codigo = "02";
        doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 3.5, 80), SaleLine{}, thirdUnit};
        doc.lines[2].art_codigo = "   ";
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    QList<Row> notes()
    {
        return db().rows("SELECT * FROM conduces ORDER BY con_numero, con_item");
    }

    qint64 counter()
    {
        return db()
            .scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? "
                    "AND tdo_codigo = ?",
                    {"01", "01", "CO"})
            .toLongLong();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    qint64 number = 0;
    SaleDocument doc;
};

// One note of the next number of the type; each row with an article is one item
// numbered by its grid row, a blank row leaves its item out.
TEST_P(InvoiceDeliveryNote, EveryRowWithAnArticleIsAnItemAtItsGridRow)
{
    EXPECT_TRUE(Generaconduce(dm, doc));
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(counter(), 8);

    struct Expected {
        qint64 item;
        const char* warehouse;
        const char* article;
        const char* unit;
        double quantity;
    };
    const QList<Expected> expected{{1, "01", "0001", "UND", 2}, {2, "01", "0002", "UND", 3.5},
                                   {4, "02", "0003", "CAJ", 1}};
    const QList<Row> rows = notes();
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows.at(i);
        const Expected& e = expected.at(i);
        SCOPED_TRACE(e.article);
        EXPECT_EQ(r.integer("con_item"), e.item);
        EXPECT_EQ(r.text("alm_codigo"), e.warehouse);
        EXPECT_EQ(r.text("art_codigo"), e.article);
        EXPECT_EQ(r.text("unm_codigo"), e.unit);
        EXPECT_DOUBLE_EQ(r.number("con_cantidad"), e.quantity);
        EXPECT_DOUBLE_EQ(r.number("con_entregadas"), e.quantity);
        EXPECT_DOUBLE_EQ(r.number("con_pendientes"), 0);
        EXPECT_EQ(r.text("cia_codigo"), "01");
        EXPECT_EQ(r.text("loc_codigo"), "01");
        EXPECT_EQ(r.text("tdo_codigo"), "CO");
        EXPECT_EQ(r.integer("con_numero"), 8);
        EXPECT_EQ(r.text("tdo_codigo_factura"), "FC");
        EXPECT_EQ(r.integer("fac_numero"), number);
        EXPECT_EQ(r.date("fac_fecha"), QDate(2026, 12, 14));
        EXPECT_EQ(r.date("con_fecha"), QDate(2026, 12, 14));
        EXPECT_EQ(r.date("con_fecha_iniciado"), QDate(2026, 12, 14));
        EXPECT_EQ(r.text("clt_codigo"), "3");
        EXPECT_EQ(r.text("ven_codigo"), "01");
        EXPECT_EQ(r.text("tpi_codigo"), "01");
        EXPECT_EQ(r.text("con_comentario"), "Entregar en la tarde");
        EXPECT_EQ(r.text("con_estado"), "A");
        EXPECT_EQ(r.text("usr_codigo_add"), "CAJERO");
        EXPECT_EQ(r.text("usr_iniciado_por"), "CAJERO");
        EXPECT_EQ(r.text("con_ind_iniciado"), "S");
        EXPECT_EQ(r.text("con_ind_enviado"), "N");
        EXPECT_EQ(r.text("con_ind_entregado"), "N");
        EXPECT_EQ(r.text("art_serie"), "");
        EXPECT_FALSE(r.valueOf("hora_add").isNull());
        EXPECT_FALSE(r.valueOf("con_hora_iniciado").isNull());
    }
}

// A first print tried again (after a failed one) finds the note and takes no second
// number.
TEST_P(InvoiceDeliveryNote, ASecondFirstPrintWritesNothing)
{
    ASSERT_TRUE(Generaconduce(dm, doc));
    doc.lines << SampleLine("0004", 1, 10);
    EXPECT_TRUE(Generaconduce(dm, doc));
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(notes().size(), 3);
    EXPECT_EQ(counter(), 8);
}

// The quantity as the grid shows it, with thousands separators, is stored as the
// number it stands for, delivered in full.
TEST_P(InvoiceDeliveryNote, AQuantityWithThousandsSeparatorsIsStoredAsItsNumber)
{
    QStringList cells = CellsFromLine(StandardItemGridLayout(), SampleLine("0001", 1, 250));
    cells[*StandardItemGridLayout().columnOf(LineField::Quantity)] = "1,234.00";
    doc.lines = {LineFromCells(StandardItemGridLayout(), cells)};
    ASSERT_TRUE(Generaconduce(dm, doc));
    const QList<Row> rows = notes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().number("con_cantidad"), 1234);
    EXPECT_DOUBLE_EQ(rows.first().number("con_entregadas"), 1234);
}

// A note that cannot be made writes nothing, gives its number back and says why once
// the transaction has been rolled back.
TEST_P(InvoiceDeliveryNote, ANoteThatCannotBeMadeIsRolledBackThenShown)
{
    struct Case {
        const char* name;
        const char* type;
        bool takenKey;  // another note holds the key the first item would get
        QStringList shown;
    };
    const QString cannot = "STOP!!! No se puede generar el conduce debido al siguiente mensaje: ";
    const QList<Case> cases{
        {"blank type", " ", false, {cannot + "Tipo de documento no valido."}},
        {"no counter at the location", "CX", false,
         {"STOP!!! Secuencia de documento no encontrada en esta localidad", cannot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        s.DeliveryNoteDocumentType = c.type;
        EXPECT_FALSE(Generaconduce(dm, doc));
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(notes().size(), 0);
        EXPECT_FALSE(db().inTransaction());
    }
}

// A database error half-way (the key of a row already taken) leaves no row and
// gives the number back to the counter.
TEST_P(InvoiceDeliveryNote, ADatabaseErrorGivesTheNumberBack)
{
    db().execute("INSERT INTO conduces (cia_codigo, loc_codigo, tdo_codigo, con_numero, con_item, "
                 "tdo_codigo_factura, fac_numero) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "CO", 8, 2, "FC", number + 100});
    EXPECT_FALSE(Generaconduce(dm, doc));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith("STOP!!! No se puede generar el conduce debido al siguiente mensaje: "));
    EXPECT_EQ(notes().size(), 1);
    EXPECT_EQ(counter(), 7);
}

// The note is a transaction of its own: it never joins, commits or rolls back the
// caller's.
TEST_P(InvoiceDeliveryNote, AnOpenTransactionIsRefusedAndLeftAlone)
{
    Transaction caller(db());
    db().execute("UPDATE facturas SET fac_concepto = ? WHERE tdo_codigo = ? AND fac_codigo = ?", {"abierta", "FC", number});
    EXPECT_THROW(Generaconduce(dm, doc), UserError);
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(notes().size(), 0);
    caller.rollback();
    EXPECT_EQ(counter(), 7);
}

// The print flow stops before printing when the note cannot be made.
TEST_P(InvoiceDeliveryNote, ABlankNoteTypeRefusesThePrint)
{
    s.DeliveryNoteDocumentType = "";
    InvoicePrintRequest request;
    request.documentType = "FC";
    request.numberText = QString::number(number);
    request.customerCode = "3";
    request.currency = "DOP";
    request.copies = 1;
    request.printType = "NOFISCAL";
    QStringList runs;
    InvoicePrintHooks hooks;
    hooks.generateDeliveryNotes = [&] { return Generaconduce(dm, doc); };
    hooks.issueEcf = [](EcfIssueValues&) { return true; };
    hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings&) {
        runs << layout;
        return LayoutRun{true};
    };
    const InvoicePrintResult r = PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice()), hooks);
    EXPECT_EQ(r.end, InvoicePrintEnd::Stopped);
    EXPECT_EQ(runs, QStringList());
    EXPECT_EQ(prompt.shown,
              (QStringList{"STOP!!! No se puede generar el conduce debido al siguiente mensaje: Tipo de documento no valido.",
                           "STOP!!! No puede imprimir la factura debido a que no se puede imprimir el conduce."}));
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number})
                  .toString(),
              "N");
}

// Two workstations printing the invoice for the first time at once make one note.
TEST_P(InvoiceDeliveryNote, TwoWorkstationsAtOnceMakeOneNote)
{
    std::mutex mutex;
    QList<bool> answers;
    QStringList shown;
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        Session here = s;
        ScriptedPrompt p;
        const bool made = Generaconduce(SessionContext{connection, here, p}, doc);
        std::lock_guard lock(mutex);
        answers << made;
        shown << p.shown;
    });
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(answers, (QList<bool>{true, true}));
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(notes().size(), 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT con_numero) FROM conduces").toInt(), 1);
    EXPECT_EQ(counter(), 8);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceDeliveryNote);
