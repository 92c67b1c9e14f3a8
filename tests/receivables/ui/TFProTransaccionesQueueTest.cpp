#include "receivables/ui/TFProTransaccionesFixture.h"

#include "session/ui/ChildWindows.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The receipt window opened by the cash desk's "Cobrar" on queued receipt RP-1 of C1
// (100.00 on FC-100 "01" and 40.00 on "02"); RQ-1, another type's queued receipt of
// the same number, waits beside it.
class ReceiptWindowCollection : public ReceiptWindowTest {
protected:
    void SetUp() override
    {
        ReceiptWindowTest::SetUp();
        // The receipt window's own type, from the receivable parameters.
        db().execute("UPDATE parametros_cxc SET tdo_ri = ? WHERE cia_codigo = ?", {"RI", "01"});
        queued({.tdo = "RP", .number = 1});
        queued({.tdo = "RQ", .number = 1, .monto = "30", .lines = {QueuedLine{.capital = "30"}}});
    }

    // A window open before is closed first (closing clears the hand-over).
    void handOver(const QString& type, int number)
    {
        if (window)
            window->close();
        s.QueuedReceiptType = type;
        s.QueuedReceiptNumber = number;
    }

    int receipts() { return db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'RI'").toInt(); }
};

TEST_P(ReceiptWindowCollection, AHandedOverQueuedReceiptIsSavedAtOnceAndClosed)
{
    handOver("RP", 1);
    open();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");
    EXPECT_EQ(edit("edittdo_codigo")->text(), "RI") << "the receipt keeps the window's type";
    EXPECT_EQ(row(0), (QStringList{"FC", "100", "01", "10/01/2025", "100.00", "", "", "0.00", "0.00", "100.00",
                                   "0.00"}));
    EXPECT_EQ(grid()->cell(1, ColCapital), "40.00");
    EXPECT_EQ(edit("editNetoAplicar")->text(), "140.00");

    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = ?", {"RI"});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->money("cxc_monto_original"), M("140"));
    EXPECT_EQ(h->text("usr_codigo_add"), "PREPARA");
    EXPECT_EQ(h->text("cxc_autorizada"), "S");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE tdo_codigo = 'RI'").toInt(), 2);
    EXPECT_EQ(queuedState("RP", 1), "A");
    EXPECT_EQ(queuedState("RQ", 1), "P");
    EXPECT_EQ(s.QueuedReceiptNumber, 0) << "the hand-over is taken once";
    EXPECT_EQ(s.QueuedReceiptType, "");

    // A second save is of the receipt alone: the queue is not touched again.
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(receipts(), 1);
}

// The number alone names no queued receipt; a type with that number that has none
// leaves an empty receipt, and nothing is saved.
TEST_P(ReceiptWindowCollection, AQueuedReceiptNotFoundLeavesAnEmptyReceipt)
{
    for (const auto& [type, number] : {std::pair{"RZ", 1}, std::pair{"RP", 7}}) {
        SCOPED_TRACE(type);
        handOver(type, number);
        open();
        EXPECT_EQ(s.SystemMessageText, "Recibo de cola no encontrado. Verifique si ha especificado correctamente el "
                                       "tipo de documento y el número e inténtelo nuevamente.");
        EXPECT_EQ(edit("editclt_codigo")->text(), "");
        EXPECT_EQ(receipts(), 0);
        for (Tfmensage* message : window->findChildren<Tfmensage*>())
            message->close();
        s.SystemMessageText.clear();
    }
    EXPECT_EQ(queuedState("RP", 1), "P");
}

// A queued discount beyond the user's bound asks for authorisation as any receipt
// does: Yes saves the receipt unauthorised with the request's audit row; No saves
// nothing, and after "Limpiar" another receipt leaves the queued one waiting.
TEST_P(ReceiptWindowCollection, AQueuedDiscountBeyondTheBoundAsksForAuthorisation)
{
    db().execute("DELETE FROM transaccion_cxc_cola_detalle WHERE tdo_codigo = ?", {"RP"});
    db().execute("DELETE FROM transaccion_cxc_cola WHERE tdo_codigo = ?", {"RP"});
    queued({.monto = "75", .lines = {QueuedLine{.capital = "75", .discount = "25"}}});
    const QString question = "Este documento requiere enviar una solicitud de autorización. Desea continuar?";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        prompt.queueAnswer(yes);
        handOver("RP", 1);
        open();
        EXPECT_EQ(prompt.questions, QStringList{question});
        EXPECT_EQ(grid()->cell(0, ColAuthorisation), "S");
        if (!yes) {
            EXPECT_EQ(receipts(), 0);
            EXPECT_EQ(queuedState("RP", 1), "P");
            // "Limpiar" drops the queued receipt: the next receipt is the user's own.
            QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
            type("editclt_codigo", "C1");
            type("editmonto", "10");
            prompt.clear();
            QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
            EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
            EXPECT_EQ(receipts(), 1);
            EXPECT_EQ(queuedState("RP", 1), "P");
            db().execute("DELETE FROM transacciones_cxc_detalle");
            db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = 'RI'");
            db().execute("DELETE FROM proceso_ejecutado");
            prompt.clear();
            continue;
        }
        EXPECT_EQ(queuedState("RP", 1), "A");
        EXPECT_EQ(db().scalar("SELECT cxc_autorizada FROM transacciones_cxc WHERE tdo_codigo = 'RI'").toString(), "N");
        EXPECT_EQ(db().scalar("SELECT proceso FROM proceso_ejecutado").toString(), "solicitudautorizacion");
    }
}

// A collection that the receipt window refuses writes nothing: a customer with another
// document pending at the location (also when a pending note takes what the queued
// receipt applies: the pending work is named, not the instalment), a customer blocked since the
// queueing and an instalment paid meanwhile, whole or in part, each show their refusal
// alone, no receipt or drawer movement is written and the queued receipt stays waiting
// for the desk.
TEST_P(ReceiptWindowCollection, ARefusedCollectionWritesNothingAndLeavesTheQueuedReceiptWaiting)
{
    const char* pendingNote =
        "INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, clt_codigo, "
        "cxc_estado) VALUES ('01', '01', 'NC', 7, 1, 'C1', 'P')";
    const char* pendingNoteGone = "DELETE FROM transacciones_cxc WHERE tdo_codigo = 'NC' AND cxc_codigo = 7";
    struct Case {
        const char* name;
        std::vector<const char*> arrange;
        std::vector<const char*> restore;
        QString message;
    } cases[] = {
        {"another receipt pending",
         {"INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, clt_codigo, "
          "cxc_estado) VALUES ('01', '01', 'ND', 7, 1, 'C1', 'P')"},
         {"DELETE FROM transacciones_cxc WHERE tdo_codigo = 'ND' AND cxc_codigo = 7"},
         "STOP!!! Este cliente tiene transacciones pendientes en esta localidad."},
        {"a note pending on the same instalment",
         {pendingNote,
          "INSERT INTO transacciones_cxc_detalle (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, dcc_item, "
          "tdo_codigo_referencia, cxc_codigo_referencia, pag_codigo_referencia, dcc_monto) "
          "VALUES ('01', '01', 'NC', 7, 1, 'FC', 100, '01', 100)"},
         {pendingNoteGone, "DELETE FROM transacciones_cxc_detalle WHERE tdo_codigo = 'NC' AND cxc_codigo = 7"},
         "STOP!!! Este cliente tiene transacciones pendientes en esta localidad."},
        {"customer blocked", {"UPDATE clientes SET clt_estado = 'B' WHERE clt_codigo = 'C1'"},
         {"UPDATE clientes SET clt_estado = 'A' WHERE clt_codigo = 'C1'"},
         "STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: "},
        {"instalment paid", {"UPDATE transacciones_cxc SET cxc_balance = 0 WHERE tdo_codigo = 'FC' AND pag_codigo = '01'"},
         {"UPDATE transacciones_cxc SET cxc_balance = 100 WHERE tdo_codigo = 'FC' AND pag_codigo = '01'"},
         "Este pagaré no tiene balance pendiente."},
        {"instalment paid in part",
         {"UPDATE transacciones_cxc SET cxc_balance = 60 WHERE tdo_codigo = 'FC' AND pag_codigo = '01'"},
         {"UPDATE transacciones_cxc SET cxc_balance = 100 WHERE tdo_codigo = 'FC' AND pag_codigo = '01'"},
         "STOP!!! El pagaré 01 del documento FC-100 debe ahora 60.00; el recibo en cola le aplica 100.00."},
    };
    const auto count = [this](const char* table) {
        return db().scalar(QString("SELECT COUNT(*) FROM ") + table).toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sql : c.arrange)
            db().execute(sql);
        const int movements = count("cuadre_caja_detalle");
        const int lines = count("transacciones_cxc_detalle");
        prompt.clear();
        handOver("RP", 1);
        open();
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(receipts(), 0);
        EXPECT_EQ(count("transacciones_cxc_detalle"), lines);
        EXPECT_EQ(count("cuadre_caja_detalle"), movements);
        EXPECT_EQ(queuedState("RP", 1), "P");
        // "Grabar" afterwards has no queued receipt to collect.
        prompt.clear();
        QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
        EXPECT_EQ(queuedState("RP", 1), "P");
        EXPECT_EQ(receipts(), 0);
        for (const char* sql : c.restore)
            db().execute(sql);
    }
}

QUORBIT_ON_ALL_ENGINES(ReceiptWindowCollection);

}  // namespace
