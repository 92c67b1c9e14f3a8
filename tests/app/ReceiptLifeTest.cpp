#include "app/SampleMainWindowTest.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Notices.h"
#include "posting/InvoicePosting.h"
#include "receivables/ui/TFProTransacciones.h"

#include <QPalette>
#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A receipt on account taken on the sample database through the main window, as a new
// store takes it: customer 5 owes FF 1 in three instalments of 1,000.00 falling due on
// the 15th of last month, this month and next month; the division charges 5 % of an
// instalment's balance once it is more than 5 days late. Which instalments are late
// depends on today's date, so the expected fees are worked out from it.
class ReceiptLife : public SampleMainWindowTest {
protected:
    void SetUp() override
    {
        SampleMainWindowTest::SetUp();
        today = db().serverDate();
        const QDate month = today.addMonths(-2);
        const QDate invoiceDate(month.year(), month.month(), 15);
        for (int k = 1; k <= 3; ++k)
            due << invoiceDate.addMonths(k);
    }

    // The late fee the sample's rule gives an untouched instalment today.
    Money fee(int instalment) const { return today > due[instalment].addDays(5) ? M("50") : Money(); }

    // "Procesos" / "Recibos de Ingresos" clicked in the menu; the window it opened.
    TFProTransacciones* openReceipts() { return window = openFromMenu<TFProTransacciones>("Recibos de Ingresos"); }

    QTableWidget* pendingList() { return window->findChild<QTableWidget*>("sgBalance"); }

    QStringList pendingRow(int r, const QList<int>& columns)
    {
        QStringList out;
        for (int c : columns)
            out << (pendingList()->item(r, c) ? pendingList()->item(r, c)->text() : QString());
        return out;
    }

    QStringList gridRow(int r, const QList<int>& columns)
    {
        QStringList out;
        for (int c : columns)
            out << grid()->cell(r, c);
        return out;
    }

    TFProTransacciones* window = nullptr;
    QDate today;
    QList<QDate> due;
};

TEST_P(ReceiptLife, MenuOpensTheReceiptWhichIsDistributedSavedAndLoadedBack)
{
    openMainWindow();
    ASSERT_NE(openReceipts(), nullptr);
    EXPECT_EQ(window->windowTitle(), "Registro de Recibos de Ingresos");
    // The receivable parameters name the default type; the location's open drawer.
    EXPECT_EQ(edit("edittdo_codigo")->text(), "RI");
    EXPECT_EQ(edit("editDocumento")->text(), "RECIBO DE INGRESO (EJEMPLO)");
    EXPECT_EQ(edit("editcaj_codigo")->text(), "01");

    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editclt_codigo", "5");
    EXPECT_EQ(prompt.shown, QStringList());
    // The customer brings his collector and seller.
    EXPECT_EQ(edit("editcob_codigo")->text(), "01");
    EXPECT_EQ(edit("editven_codigo")->text(), "01");

    // The pending list: the three instalments with their late fees, then the totals.
    EXPECT_TRUE(pendingList()->isVisible());
    ASSERT_EQ(pendingList()->rowCount(), 4);
    Money fees, overdue;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pendingRow(k, {0, 1, 2, 3, 4, 5}),
                  (QStringList{"FF", "1", QStringLiteral("0%1").arg(k + 1), due[k].toString("dd/MM/yyyy"), "1,000.00",
                               fee(k).toText()}));
        fees += fee(k);
        if (due[k] <= today)
            overdue += M("1000") + fee(k);
    }
    EXPECT_EQ(fee(0), M("50")) << "the first instalment is always more than 5 days late";
    EXPECT_EQ(pendingRow(3, {4, 5}), (QStringList{"3,000.00", fees.toText()}));
    // "Monto a Pagar" proposes the overdue amount, in red.
    EXPECT_EQ(edit("editmonto")->text(), overdue.toText());
    EXPECT_EQ(edit("editmonto")->palette().color(QPalette::Text), QColor(Qt::red));

    // 1,500.00 pays the first instalment's fee and capital, then the second's fee and
    // part of its capital.
    type("editmonto", "1500");
    const Money secondCapital = M("450") - fee(1);
    EXPECT_EQ(gridRow(0, {0, 1, 2, 7, 9, 10}), (QStringList{"FF", "1", "01", "50.00", "1,000.00", "0.00"}));
    EXPECT_EQ(gridRow(1, {0, 1, 2, 7, 9, 10}),
              (QStringList{"FF", "1", "02", fee(1).toText(), secondCapital.toText(),
                           (M("1000") - secondCapital).toText()}));
    EXPECT_EQ(edit("editaplicado")->text(), "1,500.00");
    EXPECT_EQ(edit("editpendienteaplicar")->text(), "0.00");

    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(prompt.shownInTransaction, QStringList());
    EXPECT_EQ(edit("editcxc_codigo")->text(), "1");

    const std::optional<Row> h = db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'RI' AND cxc_codigo = 1");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("cxc_estado"), "P");
    EXPECT_EQ(h->money("cxc_monto_original"), M("1500"));
    EXPECT_EQ(h->text("clt_codigo"), "5");
    EXPECT_EQ(h->text("cob_codigo"), "01");
    EXPECT_EQ(h->text("ven_codigo"), "01");
    EXPECT_EQ(h->text("caj_codigo"), "01");
    QStringList lines;
    for (const Row& r : db().rows("SELECT pag_codigo_referencia, dcc_cargo, dcc_monto, dcc_estado FROM "
                                  "transacciones_cxc_detalle WHERE tdo_codigo = 'RI' AND cxc_codigo = 1 "
                                  "ORDER BY dcc_item"))
        lines << r.text("pag_codigo_referencia") + " " + r.money("dcc_cargo").toText() + " " +
                     r.money("dcc_monto").toText() + " " + r.text("dcc_estado");
    EXPECT_EQ(lines, (QStringList{"01 50.00 1,000.00 P",
                                  "02 " + fee(1).toText() + " " + secondCapital.toText() + " P"}));
    // Every fee that is due is collected: what the second instalment still owes is
    // charged on less than the fee just paid, so no late fee is left uncollected.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM mora_nocobrada_recibo WHERE tdo_codigo = 'RI'").toInt(), 0);
    // RI counts in the drawer: one cash movement of the net amount, in the drawer's shift.
    const QList<Row> movements = db().rows("SELECT caj_codigo, trs_monto, ccd_estado, ccd_turno, usr_codigo FROM "
                                           "cuadre_caja_detalle WHERE tdo_codigo = 'RI' AND trs_numero = 1");
    ASSERT_EQ(movements.size(), 1);
    EXPECT_EQ(movements[0].text("caj_codigo"), "01");
    EXPECT_EQ(movements[0].money("trs_monto"), M("1500"));
    EXPECT_EQ(movements[0].text("ccd_estado"), "A");
    EXPECT_EQ(movements[0].text("ccd_turno"), "1");
    EXPECT_EQ(movements[0].text("usr_codigo"), "ADMIN");
    const std::optional<Row> audit =
        db().row("SELECT proceso, comentario FROM proceso_ejecutado WHERE tdo_codigo = 'RI' AND numero = 1");
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text("proceso"), "insertando");
    EXPECT_TRUE(audit->text("comentario").startsWith("Cliente: 5 ")) << audit->text("comentario").toStdString();
    // A pending receipt changes no balance before it is printed.
    EXPECT_EQ(db().scalar("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = '01' AND tdo_codigo = 'FF'")
                  .toDouble(),
              3000);

    // "Limpiar", then the number typed back loads the receipt.
    QTest::mouseClick(button("btnLimpiar"), Qt::LeftButton);
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    type("edittdo_codigo", "RI");
    prompt.clear();
    type("editcxc_codigo", "1");
    // Without a discount to authorise the receipt was stored authorised, which loading says.
    EXPECT_EQ(prompt.shown, QStringList{"Transacción autorizada."});
    EXPECT_EQ(edit("editclt_codigo")->text(), "5");
    EXPECT_EQ(gridRow(0, {2, 7, 9}), (QStringList{"01", "50.00", "1,000.00"}));
    EXPECT_EQ(gridRow(1, {2, 9}), (QStringList{"02", secondCapital.toText()}));
    EXPECT_EQ(edit("editaplicado")->text(), "1,500.00");
    EXPECT_TRUE(button("btnGrabar")->isEnabled());
}

// An invoice's own down payment enters its drawer once: the invoice writes its
// movement under the down-payment receipt (AN, which counts in the drawer on the
// sample), and that receipt saved again in "Recibo de Inicial" writes no second one.
TEST_P(ReceiptLife, AnInvoicesDownPaymentEntersTheDrawerOnce)
{
    openMainWindow();
    s.LocationIssuesNcf = true;
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = 'S' WHERE cia_codigo = '01' AND tdo_codigo = 'FT'");
    SaleDocument invoice = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
    Notices notices;
    const SavedInvoice saved = SaveInvoice(dm, invoice, SampleCreditInvoiceTotals(), std::nullopt, notices);
    {
        Transaction posting(db());
        PostInvoice(dm, "FT", saved.number);
        posting.commit();
    }
    const qint64 receipt = db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE tdo_codigo = 'FT' AND "
                                       "fac_codigo = ?",
                                       {saved.number})
                               .toLongLong();
    ASSERT_GT(receipt, 0);
    const auto movements = [&] {
        QStringList out;
        for (const Row& r : db().rows("SELECT caj_codigo, trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = 'AN' "
                                      "AND trs_numero = ?",
                                      {receipt}))
            out << r.text("caj_codigo") + " " + r.money("trs_monto").toText();
        return out;
    };
    EXPECT_EQ(movements(), QStringList{"01 280.00"});

    ASSERT_NE(window = openFromMenu<TFProTransacciones>("Recibo de Inicial"), nullptr);
    EXPECT_EQ(edit("edittdo_codigo")->text(), "AN");
    prompt.clear();
    type("editcxc_codigo", QString::number(receipt));
    EXPECT_TRUE(prompt.shown.contains("Transacción actualizada.")) << prompt.shown.join(" | ").toStdString();
    // The receipt the posting wrote names no drawer, seller, currency or rate, and the
    // window proposes no amount for it: the clerk types them.
    type("editcaj_codigo", "01");
    type("editven_codigo", "01");
    type("editmon_codigo", "DOP");
    type("editmon_tasa", "1");
    type("editmonto", "280");
    prompt.clear();
    QTest::mouseClick(button("btnGrabar"), Qt::LeftButton);
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(movements(), QStringList{"01 280.00"});
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReceiptLife);
