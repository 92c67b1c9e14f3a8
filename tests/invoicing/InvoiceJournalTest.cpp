#include "invoicing/InvoiceSave.h"
#include "posting/InvoicePosting.h"

#include "ecf/EcfPaymentForms.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "sales/InvoiceFinancing.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TestDatabase.h"

#include <functional>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Invoices of the sample company saved as the invoice screen saves them (their
// journal entry written by the save), then posted as printing posts them. Warehouse
// 01 keeps its articles at a cost of 180.00 pesos; dollars change at 60.
class InvoiceJournal : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The customer's advance AN-7 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 7, 1, "A", 100000});
        SignInAsSampleCashier(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        db().execute("INSERT INTO monedas_conversion (mon_codigo, mon_codigo_base, fecha, mon_tasa) VALUES (?, ?, ?, ?)",
                     {"USD", "DOP", QDate(2026, 12, 1), 60});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    qint64 saveAndPost(SaleDocument& doc, const InvoiceTotals& totals)
    {
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
        Transaction posting(db());
        PostInvoice(dm, doc.tdo_codigo, number);
        posting.commit();
        return number;
    }

    QVariantList key(const QString& type, qint64 number) const { return {"01", "01", type, number}; }

    Session s;
    Tfdatamodulo dm{s, prompt};
};

// A credit invoice of 1,180.00 on instalments: what the initial leaves is shared out
// as the breakdown dialog shares it.
SaleDocument CreditOnInstalments(const char* initial, const char* remainder, int instalments)
{
    SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
    doc.financing.initialPayment = M(initial);
    doc.financing.remainder = M(remainder);
    doc.financing.instalments = instalments;
    doc.financing.instalmentAmount = InstalmentAmount(M(remainder), instalments);
    return doc;
}

// Every entry the save writes balances once posted; costs reach the stock and the
// books in pesos, and the instalments add up to what is financed.
TEST_P(InvoiceJournal, EveryPostedInvoiceHasABalancedEntryInTheCompanysCurrency)
{
    struct Case {
        const char* name;
        std::function<SaleDocument()> document;
        InvoiceTotals totals;
        const char* cost;  // of the inventory transaction and the journal, in pesos
        QStringList instalments;
    };
    const InvoiceTotals cashTotals{M("820"), M("0"), M("820"), M("147.60"), M("967.60"), M("540")};
    const QList<Case> cases = {
        {"cash",
         [] {
             SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
             doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
             return doc;
         },
         cashTotals, "540.00", {}},
        {"cash with an advance",
         [] {
             SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
             doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
             doc.advances = {AppliedAdvance{"01", "AN", 7, M("200"), M("200")}};
             return doc;
         },
         cashTotals, "540.00", {}},
        {"credit, 1,000.00 in 3 instalments", [] { return CreditOnInstalments("180", "1000", 3); },
         SampleCreditInvoiceTotals(), "720.00", {"333.33", "333.33", "333.34"}},
        {"credit, 746.50 in 4 instalments", [] { return CreditOnInstalments("433.50", "746.50", 4); },
         SampleCreditInvoiceTotals(), "720.00", {"186.63", "186.63", "186.63", "186.61"}},
        {"in dollars at 60",
         [] {
             SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
             doc.mon_codigo = "USD";
             doc.exchangeRate = 60;
             doc.rateOperator = "*";
             SaleLine line = SampleLine("0001", 1, 10);
             line.unitCost = CostInInvoiceCurrency(180, doc);
             doc.lines = {line};
             return doc;
         },
         InvoiceTotals{M("10"), M("0"), M("10"), M("1.80"), M("11.80"), M("3")}, "180.00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = c.document();
        const qint64 number = saveAndPost(doc, c.totals);
        const QVariantList k = key(doc.tdo_codigo, number);

        const QList<Row> entry = db().rows("SELECT cat_codigo, tdc_debito, tdc_credito, tdc_estado FROM "
                                           "facturas_detalle_contable WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                           "tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item",
                                           k);
        ASSERT_FALSE(entry.isEmpty());
        Money debits, credits;
        QStringList inventoryCredits;
        for (const Row& r : entry) {
            EXPECT_EQ(r.text("tdc_estado"), "A");
            debits += r.money("tdc_debito");
            credits += r.money("tdc_credito");
            if (r.text("cat_codigo") == "1301")  // the sample's inventory account
                inventoryCredits << r.money("tdc_credito").toText(2);
        }
        EXPECT_EQ(debits, credits);
        EXPECT_EQ(inventoryCredits, QStringList{c.cost});

        const auto stock = db().row("SELECT tri_costo_neto FROM transacciones_inv WHERE cia_codigo = ? AND "
                                    "loc_codigo = ? AND tdo_codigo = ? AND tri_codigo = ?",
                                    k);
        ASSERT_TRUE(stock);
        EXPECT_EQ(stock->money("tri_costo_neto"), M(c.cost));

        if (!c.instalments.isEmpty()) {
            QStringList amounts;
            Money owed;
            for (const Row& r : db().rows("SELECT cxc_monto_original FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                          "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo NOT "
                                          "IN ('INI', 'CIN', 'INP') ORDER BY cxc_item",
                                          k)) {
                amounts << r.money("cxc_monto_original").toText(2);
                owed += r.money("cxc_monto_original");
            }
            EXPECT_EQ(amounts, c.instalments);
            EXPECT_EQ(owed, doc.financing.remainder);
            EXPECT_EQ(db().row("SELECT fac_monto_cuotas FROM facturas_desglose WHERE cia_codigo = ? AND "
                               "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                               k)
                          ->money("fac_monto_cuotas")
                          .toDecimalText(),
                      M(c.instalments.first().toLatin1().constData()).toDecimalText());
        }
    }
}

// A dollar invoice is booked in pesos: 3 x 0004 at 10.00 USD with 18 % ITBIS (30.00 +
// 5.40 = 35.40 USD) and a cost of 3.00 USD a unit, at 60.50 pesos the dollar: 2,141.70
// pesos (1,815.00 + 326.70), a cost of 544.50. Each payment row is converted at its
// own rate and what the rounding leaves goes on a line of its own to the
// rounding-difference account (6201), never on the line that settles the invoice.
TEST_P(InvoiceJournal, ADollarInvoiceIsBookedInPesosWhateverItIsPaidWith)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"N", "01", "FT"});
    // The cash invoice's payment rows are those of the payment dialog.
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    const QStringList sale{"5101 544.50 0.00", "4101 0.00 1,815.00", "2101 0.00 326.70", "1301 0.00 544.50"};
    const auto payment = [](const char* method, const char* amount, const QString& currency, double rate,
                            double chargePercent = 0, double itbisPercent = 0) {
        PaymentItem p;
        p.fpa_codigo = method;
        p.amount = M(amount);
        p.mon_codigo = currency;
        p.exchangeRate = rate;
        p.chargePercent = chargePercent;
        p.chargeItbisPercent = itbisPercent;
        return p;
    };
    struct Case {
        const char* name;
        bool credit;
        QList<PaymentItem> payments;
        QStringList lines;  // "account debit credit", in item order
    };
    const QList<Case> cases = {
        {"on credit: the receivable in pesos", true, {},
         {"1201 2,141.70 0.00", "5102 544.50 0.00", "4101 0.00 1,815.00", "2101 0.00 326.70", "1301 0.00 544.50"}},
        {"cash, paid all in dollars", false, {payment("EF", "35.40", "USD", 60.5)},
         QStringList{"1101 2,141.70 0.00"} + sale},
        // 18.87 USD at 60.50 is 1,141.635, 1,141.64 pesos: with the 1,000.00 pesos 0.06
        // short of 2,141.70, debited apart to the rounding-difference account.
        {"cash, paid partly in pesos", false,
         {payment("CK", "1000.00", "DOP", 1), payment("EF", "18.87", "USD", 60.5)},
         QStringList{"1101 1,141.64 0.00", "1102 1,000.00 0.00"} + sale + QStringList{"6201 0.06 0.00"}},
        // A card charge of 5 % (1.77 USD, 107.09 pesos) and 1 % of ITBIS on it (0.35
        // USD, 21.18 pesos) come off the card's line: 2,141.70 - 128.27.
        {"cash, by card in dollars", false, {payment("TC", "35.40", "USD", 60.5, 5, 1)},
         QStringList{"1102 2,013.43 0.00", "1401 21.18 0.00", "6101 107.09 0.00"} + sale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = c.credit ? SampleFiscalCreditInvoice()
                                    : SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.mon_codigo = "USD";
        doc.exchangeRate = 60.5;
        doc.rateOperator = "*";
        SaleLine line = SampleLine("0004", 3, 10);
        line.unitCost = 3;
        doc.lines = {line};
        const InvoiceTotals totals{M("30"), M("0"), M("30"), M("5.40"), M("35.40"), M("9")};
        std::optional<PaymentBreakdown> payments;
        if (!c.payments.isEmpty())
            payments = PaymentBreakdown{c.payments, {}, {}};
        Notices notices;
        const qint64 number = SaveInvoice(dm, doc, totals, payments, notices).number;
        Transaction posting(db());
        PostInvoice(dm, doc.tdo_codigo, number);
        posting.commit();

        QStringList lines;
        Money debits, credits;
        for (const Row& r : db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM facturas_detalle_contable "
                                      "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? "
                                      "ORDER BY tdc_item",
                                      key(doc.tdo_codigo, number))) {
            lines << r.text("cat_codigo") + " " + r.money("tdc_debito").toText(2) + " " +
                         r.money("tdc_credito").toText(2);
            debits += r.money("tdc_debito");
            credits += r.money("tdc_credito");
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(debits, credits);
    }

    // Without the rounding-difference account an entry that needs it is refused,
    // naming the account, and nothing of the invoice is saved.
    db().execute("UPDATE parametros_con SET cat_diferencia_redondeo = NULL");
    const qint64 saved = db().scalar("SELECT COUNT(*) FROM facturas").toLongLong();
    SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
    doc.mon_codigo = "USD";
    doc.exchangeRate = 60.5;
    doc.rateOperator = "*";
    SaleLine line = SampleLine("0004", 3, 10);
    line.unitCost = 3;
    doc.lines = {line};
    const InvoiceTotals totals{M("30"), M("0"), M("30"), M("5.40"), M("35.40"), M("9")};
    Notices notices;
    try {
        SaveInvoice(dm, doc, totals, PaymentBreakdown{cases.at(2).payments, {}, {}}, notices);
        ADD_FAILURE() << "saved without the rounding-difference account";
    } catch (const Refusal& refusal) {
        EXPECT_TRUE(refusal.text().contains("cat_diferencia_redondeo")) << refusal.text().toStdString();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toLongLong(), saved);
}

// The cash FC of 967.60 paid with a first row of 720.00 (pesos of cash, a cheque or a
// card, or 12.00 dollars of cash at 60.00) and 247.60 pesos of cash second, taking
// none, part or the whole of it from the advance AN-7. The advance comes off the rows
// in item order, the dollar row counted in pesos at its rate: the drawer, the entry's
// payment lines and the forms the e-CF declares (less the advance each carries) split
// the payment the same way, form by form.
TEST_P(InvoiceJournal, TheDrawerTheEntryAndTheDeclaredFormsTakeTheAdvanceOffTheSameRows)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    const auto payment = [](const char* method, const char* amount, const QString& currency, double rate) {
        PaymentItem p;
        p.fpa_codigo = method;
        p.amount = M(amount);
        p.mon_codigo = currency;
        p.exchangeRate = rate;
        return p;
    };
    struct FirstRow {
        const char* name;
        PaymentItem row;
        const char* account;  // of its method
    };
    const FirstRow firstRows[] = {
        {"cash", payment("EF", "720", "DOP", 1), "1101"},
        {"cheque", payment("CK", "720", "DOP", 1), "1102"},
        {"card", payment("TC", "720", "DOP", 1), "1102"},
        {"dollars", payment("EF", "12", "USD", 60), "1101"},
    };
    struct Advance {
        const char* name;
        const char* amount;
        const char* firstKeeps;   // in pesos
        const char* secondKeeps;
    };
    const Advance advances[] = {
        {"none", "0", "720.00", "247.60"},
        {"part", "300", "420.00", "247.60"},
        {"whole", "967.60", "0.00", "0.00"},
    };
    const QMap<QString, int> formOf{{"EF", 1}, {"CK", 2}, {"TC", 3}};
    for (const FirstRow& first : firstRows) {
        for (const Advance& advance : advances) {
            SCOPED_TRACE(std::string(first.name) + ", advance " + advance.name);
            SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
            doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
            if (M(advance.amount) > Money())
                doc.advances = {AppliedAdvance{"01", "AN", 7, M(advance.amount), M(advance.amount)}};
            const InvoiceTotals totals{M("820"), M("0"), M("820"), M("147.60"), M("967.60"), M("540")};
            Notices notices;
            const qint64 number =
                SaveInvoice(dm, doc, totals,
                            PaymentBreakdown{{first.row, payment("EF", "247.60", "DOP", 1)}, M("967.60"), {}},
                            notices)
                    .number;
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();

            // Per form of payment, in pesos: the drawer, the entry's debit of the
            // method's account and what the e-CF declares.
            QMap<int, Money> drawer, entry, declared;
            for (const Row& r : db().rows("SELECT fpa_codigo, trs_monto, mon_tasa FROM cuadre_caja_detalle WHERE "
                                          "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ?",
                                          key("FC", number)))
                drawer[formOf.value(r.text("fpa_codigo").trimmed())] +=
                    r.money("trs_monto").times(r.number("mon_tasa"), Rounding::RoundTo2Decimals());
            const auto debitOf = [&](const QString& account) {
                Money sum;
                for (const Row& r : db().rows("SELECT tdc_debito FROM facturas_detalle_contable WHERE cia_codigo = ? "
                                              "AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND "
                                              "cat_codigo = ?",
                                              key("FC", number) + QVariantList{account}))
                    sum += r.money("tdc_debito");
                return sum;
            };
            const int firstForm = formOf.value(first.row.fpa_codigo);
            if (firstForm == 1) {
                entry[1] = debitOf("1101");
            } else {
                entry[firstForm] = debitOf(first.account);
                entry[1] = debitOf("1101");
            }
            for (const EcfPaymentForm& form :
                 DeclaredPaymentForms(db(), ReadInvoicePayments(db(), "01", "01", "FC", number, false), "DOP", "DOP",
                                      DocumentRate{}, doc.fac_fecha, M("967.60")))
                declared[form.code] += form.amount;

            QMap<int, Money> kept;
            kept[firstForm] += M(advance.firstKeeps);
            kept[1] += M(advance.secondKeeps);
            QMap<int, Money> whole;
            whole[firstForm] += M("720");
            whole[1] += M("247.60");
            for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
                SCOPED_TRACE(it.key());
                EXPECT_EQ(drawer.value(it.key()).toText(2), it.value().toText(2)) << "drawer";
                EXPECT_EQ(entry.value(it.key()).toText(2), it.value().toText(2)) << "entry";
                EXPECT_EQ(declared.value(it.key()).toText(2), whole.value(it.key()).toText(2)) << "declared";
            }
            EXPECT_EQ(debitOf("2201").toText(2), M(advance.amount).toText(2)) << "the advances account";
        }
    }
}

// An advance applies only to a sale of its own currency: the save refuses the peso
// advance AN-7 on a dollar invoice and the dollar advance AN-8 on a peso invoice,
// writing nothing; each on a sale of its own currency saves.
TEST_P(InvoiceJournal, TheSaveRefusesAnAdvanceOfAnotherCurrencyThanTheInvoices)
{
    db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                 "cxc_estado, cxc_balance, mon_codigo, mon_tasa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {"01", "01", "AN", 8, 1, "A", 100, "USD", 60});
    struct Case {
        const char* name;
        QString currency;
        qint64 advance;
        QString refusal;
    };
    const QList<Case> cases = {
        {"pesos on pesos", "DOP", 7, ""},
        {"pesos on dollars", "USD", 7, "STOP!!! El anticipo AN-7 es en DOP y la factura en USD."},
        {"dollars on pesos", "DOP", 8, "STOP!!! El anticipo AN-8 es en USD y la factura en DOP."},
        {"dollars on dollars", "USD", 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = SampleInvoiceHeader("FC", "3", "CLIENTE DE EJEMPLO DOS", "E32");
        doc.mon_codigo = c.currency;
        if (c.currency == "USD") {
            doc.exchangeRate = 60;
            doc.rateOperator = "*";
        }
        doc.lines = {SampleLine("0001", 1, 10)};
        doc.advances = {AppliedAdvance{"01", "AN", c.advance, M("5"), M("5")}};
        const InvoiceTotals totals{M("10"), M("0"), M("10"), M("1.80"), M("11.80"), M("0")};
        const qint64 saved = db().scalar("SELECT COUNT(*) FROM facturas").toLongLong();
        const qint64 applied = db().scalar("SELECT COUNT(*) FROM anticipo_aplicado").toLongLong();
        Notices notices;
        QString refusal;
        try {
            SaveInvoice(dm, doc, totals, std::nullopt, notices);
        } catch (const Refusal& r) {
            refusal = r.text();
        }
        EXPECT_EQ(refusal, c.refusal);
        const qint64 written = c.refusal.isEmpty() ? 1 : 0;
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toLongLong(), saved + written);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM anticipo_aplicado").toLongLong(), applied + written);
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceJournal);

}  // namespace
