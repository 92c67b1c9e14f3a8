#include "receivables/NoteLoad.h"
#include "receivables/NotePrint.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"
#include "receivables/SalesAgreements.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Customer C1 owes FC-100 instalment 01 (100.00); credit note NC-4 applies 30.00 and
// 5.00 of discount to it; the user CAJERO may not reprint, SUPER may.
class NoteLoadPrint : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        type("ND", "ND", "D");
        type("RE", "RE", "C");
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "ANA"},
                                               {"clt_apellidos", "PEREZ"}});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "CAJERA"},
                                               {"usr_reimprimir_cxc", "N"}});
        receivable({.pag = "01", .balance = "100"});
        notePending();
        prompt.watch(db());
    }

    void notePending(const QString& state = "P")
    {
        application({.tdo = "NC", .number = 4, .headerEstado = state, .lineEstado = state, .monto = "30",
                     .descuento = "5"});
        db().execute("UPDATE transacciones_cxc SET cxc_monto_original = 30, cxc_ind_impresa = 'N', cxc_fecha = ?, "
                     "cxc_concepto = 'REBAJA' WHERE tdo_codigo = 'NC'",
                     {QDate(2025, 3, 1)});
        db().execute("UPDATE transacciones_cxc_detalle SET dcc_balance_actual = 65 WHERE tdo_codigo = 'NC'");
    }

    NotePrintResult print(const QString& type = "NC", const QString& number = "4")
    {
        NotePrintHooks hooks;
        hooks.outputReport = [this](const ReportDocument& doc) {
            outputs << doc.name;
            return toPrinter;
        };
        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r.number; };
        hooks.askSupervisor = [this]() { return supervisor; };
        NotePrintOptions options;
        options.printedAt = QDateTime(QDate(2025, 3, 2), QTime(8, 0));
        return PrintNoteOnAccount(ctx(), type, number, options, hooks);
    }

    QString printedMark(const QString& type = "NC")
    {
        return db().scalar("SELECT cxc_ind_impresa FROM transacciones_cxc WHERE tdo_codigo = ?", {type}).toString();
    }

    void reprintRequest(const QString& authorised)
    {
        db().insert(BaseTable("autorizacion_reimpresion"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NC"}, {"numero_transaccion", 4},
                        {"solicitado_por", "CAJERO"}, {"indicador_impresa", "N"}, {"indicador_autorizada", authorised}});
    }

    bool toPrinter = true;
    QStringList outputs;
    QList<qint64> frames;
    std::optional<Row> supervisor;
};

// A loaded pending note shows what the instalment has available with the note's own
// lines left out, so its line can be changed within that.
TEST_P(NoteLoadPrint, ALoadedNoteShowsTheAvailableBalance)
{
    application({.tdo = "RI", .number = 9, .headerEstado = "P", .lineEstado = "P", .monto = "20"});
    const std::optional<LoadedNote> loaded = LoadNoteOnAccount(ctx(), "NC", 4);
    ASSERT_TRUE(loaded);
    const NoteOnAccount& n = loaded->note;
    EXPECT_EQ(n.state, "P");
    ASSERT_EQ(n.doc.lines.size(), 2);
    EXPECT_EQ(n.doc.lines[0].balance, M("80"));
    EXPECT_EQ(n.doc.lines[0].capital, M("30"));
    EXPECT_EQ(n.doc.lines[0].capitalDiscount, M("5"));
    EXPECT_TRUE(n.doc.lines[1].isBlank());
    EXPECT_EQ(n.doc.net, M("30"));
    EXPECT_EQ(n.doc.applied, M("30"));
    EXPECT_EQ(n.invoiceType, "FC");
    EXPECT_EQ(n.invoiceNumber, "100");
    EXPECT_FALSE(LoadNoteOnAccount(ctx(), "NC", 5));
}

// A posted note's own effect on the instalment is taken back for its "Pendiente".
TEST_P(NoteLoadPrint, APostedNoteShowsWhatWasAvailableBeforeIt)
{
    db().execute("UPDATE transacciones_cxc SET cxc_estado = 'A' WHERE tdo_codigo = 'NC'");
    db().execute("UPDATE transacciones_cxc SET cxc_balance = 65 WHERE tdo_codigo = 'FC'");
    EXPECT_EQ(LoadNoteOnAccount(ctx(), "NC", 4)->note.doc.lines[0].balance, M("100"));
}

// A customer with an unposted transaction gets no new note; the note being edited
// again is that transaction itself and passes.
TEST_P(NoteLoadPrint, PendingDocumentsLeaveTheNoteBeingEditedOut)
{
    EXPECT_TRUE(HasPendingDocuments(ctx(), "01", "01", "C1"));
    EXPECT_FALSE(HasPendingDocuments(ctx(), "01", "01", "C1", "NC", 4));
    application({.tdo = "RI", .number = 9, .headerEstado = "P", .lineEstado = "P", .monto = "20"});
    EXPECT_TRUE(HasPendingDocuments(ctx(), "01", "01", "C1", "NC", 4));
}

// "Balance Pendiente": posted open invoices, adjusted by unposted work; above 0 and
// below 500 it prints as 0.
TEST_P(NoteLoadPrint, PendingBalanceBelowFiveHundredPrintsZero)
{
    struct Case {
        const char* invoice;
        const char* expected;
    };
    const QList<Case> cases{{"534.99", "0.00"}, {"535", "500.00"}, {"35", "0.00"}, {"20", "-15.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice);
        db().execute("UPDATE transacciones_cxc SET cxc_balance = ? WHERE tdo_codigo = 'FC'", {M(c.invoice).toVariant()});
        // The pending note subtracts its 30.00 and 5.00 of discount.
        EXPECT_EQ(NotePendingBalance(ctx(), "C1").toText(2), c.expected);
    }
}

// The first print that reaches a printer marks the note printed; a preview does not.
// A printed note prints again only with an authorised request, used up with the print.
TEST_P(NoteLoadPrint, ReprintsOfTheDetailedReport)
{
    toPrinter = false;
    EXPECT_EQ(print().end, NotePrintEnd::Output);
    EXPECT_EQ(printedMark(), "N");
    EXPECT_EQ(outputs, QStringList{"Nota NC-4"});

    toPrinter = true;
    const NotePrintResult first = print();
    EXPECT_TRUE(first.markedPrinted);
    EXPECT_EQ(printedMark(), "S");

    EXPECT_EQ(print().end, NotePrintEnd::ReprintRequested);
    EXPECT_EQ(frames, QList<qint64>{4});

    reprintRequest("S");
    toPrinter = false;
    print();  // previewed: the request stays
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion").toString(), "N");
    toPrinter = true;
    const NotePrintResult reprint = print();
    EXPECT_TRUE(reprint.requestUsed);
    EXPECT_EQ(reprint.reprintedBy, "CAJERO");
    EXPECT_EQ(db().scalar("SELECT indicador_impresa FROM autorizacion_reimpresion").toString(), "S");
    EXPECT_EQ(print().end, NotePrintEnd::ReprintRequested);
}

// A pending note of a type that must be posted before printing offers the update
// request only, written as a notified audit row.
TEST_P(NoteLoadPrint, APendingNoteNeedingPostingOffersTheRequest)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = 'S' WHERE tdo_codigo = 'NC'");
    prompt.queueAnswer(false);
    EXPECT_EQ(print().end, NotePrintEnd::RequestOffered);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
    prompt.queueAnswer(true);
    const NotePrintResult r = print();
    EXPECT_TRUE(r.requestSent);
    EXPECT_TRUE(outputs.isEmpty());
    const Row audit = *db().row("SELECT proceso, tdo_codigo, numero, comentario FROM proceso_ejecutado");
    EXPECT_EQ(audit.text("proceso"), "solicitudautorizacion");
    EXPECT_EQ(audit.text("comentario"), "Enviada por [CAJERO].\rDe fecha: 01/03/2025\r\rCliente: (C1) ANA PEREZ\r\r"
                                        "Monto: RD$30.00\r\rConcepto: REBAJA");
    EXPECT_TRUE(prompt.shown.contains("STOP!!! Antes de imprimir, debe actualizar esta transacción."));
    EXPECT_TRUE(prompt.shown.contains("Solicitud enviada correctamente."));
}

// The summary report is reprinted by a user with the right, or with a supervisor who
// has it; a supervisor without it is refused.
TEST_P(NoteLoadPrint, SummaryReprintsByRight)
{
    application({.tdo = "RE", .number = 2, .headerEstado = "A", .lineEstado = "A"});
    db().execute("UPDATE transacciones_cxc SET cxc_ind_impresa = 'S' WHERE tdo_codigo = 'RE'");
    struct Case {
        const char* name;
        const char* userRight;
        std::optional<Row> supervisor;
        NotePrintEnd end;
        const char* reprintedBy;
    };
    const QList<Case> cases{
        {"user with the right", "S", std::nullopt, NotePrintEnd::Output, "CAJERO"},
        {"supervisor with the right", "N", Row{{"usr_nombre", "JEFA"}, {"usr_reimprimir_cxc", "S"}}, NotePrintEnd::Output, "JEFA"},
        {"supervisor without it", "N", Row{{"usr_nombre", "OTRO"}, {"usr_reimprimir_cxc", "N"}}, NotePrintEnd::Refused, ""},
        {"login cancelled", "N", std::nullopt, NotePrintEnd::Refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE usuarios SET usr_reimprimir_cxc = ?", {c.userRight});
        supervisor = c.supervisor;
        outputs.clear();
        const NotePrintResult r = print("RE", "2");
        EXPECT_TRUE(r.summary);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.reprintedBy, QString(c.reprintedBy));
        EXPECT_EQ(outputs.size(), c.end == NotePrintEnd::Output ? 1 : 0);
    }
    EXPECT_TRUE(prompt.shown.contains("Este usuario no puede reimprimir documentos."));
}

// Bad input is refused with a message and prints nothing.
TEST_P(NoteLoadPrint, BadInputIsRefused)
{
    struct Case {
        QString type;
        QString number;
        const char* expected;
    };
    const QList<Case> cases{{"", "4", "Debe especificar un tipo de documento."},
                            {"NC", "", "Debe especificar un número de documento."},
                            {"NC", "4.5", "El número de transacción debe ser un número entero."},
                            {"NC", "8", "Documento no encontrado. Por favor verifique."}};
    for (const Case& c : cases) {
        prompt.clear();
        EXPECT_EQ(print(c.type, c.number).end, NotePrintEnd::Refused);
        EXPECT_EQ(prompt.shown, QStringList{c.expected});
    }
    EXPECT_TRUE(outputs.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(NoteLoadPrint);

}  // namespace
