#include "variants/TransportVehicleSave.h"

#include "invoicing/InvoiceSave.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <barrier>
#include <mutex>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

const QString kNearEnd = "Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.";
const QString kOlderTypeAtEcf = "STOP!!! Esta localidad emite comprobantes fiscales electrónicos: use un tipo de "
                                "comprobante electrónico (E31, E32).";
const QString kKey = "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?";

// A cash invoice FC of the sample's customer 2 carried by vehicle "01": 2 x 0001 at
// 500 (1,000.00 + 180.00 ITBIS), an E32 at the sample's location, which issues e-CF.
class TransportVehicleSave : public DatabaseTest {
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
        doc = SampleInvoiceHeader("FC", "2", "CLIENTE DE EJEMPLO UNO", "E32");
        doc.clt_rnc = "00000000001";
        doc.lines = {SampleLine("0001", 2, 500)};
        totals = {M("1000"), M("0"), M("1000"), M("180"), M("1180"), M("360")};
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SavePolicy policy() const
    {
        return TransportVehicleSavePolicy([this] { return vehicle; });
    }

    SavedInvoice save(const std::function<void(SaveStage)>& hook = {},
                      const std::optional<PaymentBreakdown>& payments = std::nullopt)
    {
        return SaveInvoice(dm, doc, totals, payments, notices, hook, policy());
    }

    QString refusal(const std::optional<PaymentBreakdown>& payments = std::nullopt)
    {
        try {
            save({}, payments);
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    }

    // The refusal of the checks (empty: passed) and the box it names.
    std::pair<QString, QString> check()
    {
        prompt.clear();
        try {
            CheckInvoiceBeforeSave(dm, doc, totals, policy());
        } catch (const Refusal& r) {
            ShowRefusal(prompt, r);
            return {prompt.shown.value(prompt.shown.size() - 1), r.focus()};
        } catch (const SilentAbort&) {
            return {prompt.shown.value(prompt.shown.size() - 1), "(no)"};
        }
        return {};
    }

    // The location stops issuing e-CF and the company gets the older type B01 with
    // its company-wide sequence, last number `last` of a range ending at `end`.
    void useOlderType(const char* last = "0", const char* end = "1000", const char* type = "B01")
    {
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        db().execute("INSERT INTO comprobantes_fiscales (cia_codigo, ncf_codigo, ncf_descripcion, "
                     "ncf_ind_credito_fiscal, ncf_estado) VALUES (?, ?, ?, ?, ?)",
                     {"01", type, "FACTURA DE CONSUMO", "N", "A"});
        db().execute("INSERT INTO clases_documentos (cia_codigo, cld_codigo, ncf_codigo, cld_descripcion, "
                     "cld_estado, ncf_secuencia, ncf_secuencia_final) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "FT", type, "SECUENCIA", "A", last, end});
        doc.ncf_codigo = type;
    }

    void setLast(const char* last, const char* end = "100", const char* type = "B01")
    {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cia_codigo = ? "
                     "AND cld_codigo = ? AND ncf_codigo = ?",
                     {last, end, "01", "FT", type});
    }

    QString lastTaken(const char* type = "B01")
    {
        return db()
            .scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                    "ncf_codigo = ?",
                    {"01", "FT", type})
            .toString()
            .trimmed();
    }

    // One line of 0001 at `price` with its ITBIS, the totals to match.
    void priceAt(const char* price, const char* itbis, const char* net)
    {
        doc.lines = {SampleLine("0001", 1, QString(price).toDouble())};
        totals = {M(price), M("0"), M(price), M(itbis), M(net), M("180")};
    }

    void newInvoice()
    {
        doc.fac_codigo = 0;
        doc.ncf_secuencia.clear();
        doc.loadedKey = {};
        notices = Notices();
    }

    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params)
            .toLongLong();
    }

    QVariantList keyOf(qint64 number) const { return {"01", "01", "FC", number}; }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceTotals totals;
    Notices notices;
    QString vehicle = "01";
};

TEST_P(TransportVehicleSave, TheChecksAreTheInvoicesLessWhatThisScreenDoesNotAsk)
{
    struct Case {
        const char* name;
        std::function<void(SaleDocument&, InvoiceTotals&)> change;
        const char* message;
        const char* box;
    };
    using D = SaleDocument;
    using T = InvoiceTotals;
    // Kept for the cases' whole life: they hold its characters.
    const QByteArray olderTypeAtEcf = kOlderTypeAtEcf.toUtf8();
    const QList<Case> cases = {
        {"passes", [](D&, T&) {}, "", ""},
        // No minimum sale, and a breakdown that does not cover the total passes: only
        // its instalments are required.
        {"below the location's minimum", [](D& d, T&) { d.settings.locationMinimumSale = M("5000"); }, "", ""},
        {"breakdown far from the total",
         [](D& d, T&) {
             d.documentIsPromissory = true;
             d.financing.instalments = 2;
             d.financing.remainder = M("10");
         },
         "", ""},
        {"no breakdown while Desglose is enabled", [](D& d, T&) { d.documentIsPromissory = true; },
         "Debe definir el desglose.!", "btnDesglose"},
        {"B01 at an e-CF location", [](D& d, T&) { d.ncf_codigo = "B01"; }, olderTypeAtEcf.constData(),
         "editncf_codigo"},
        {"no seller", [](D& d, T&) { d.ven_codigo.clear(); }, "Debe especificar un Vendedor.!", "editven_codigo"},
        {"reference type without number", [](D& d, T&) { d.tdo_codigo_referencia = "CT"; },
         "STOP!!! No puede digitar un tipo de documento referencia sin indicar un número de referencia.",
         "edittdo_codigo_referencia"},
    };
    const SaleDocument original = doc;
    const InvoiceTotals originalTotals = totals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = original;
        totals = originalTotals;
        c.change(doc, totals);
        const auto [message, box] = check();
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(box, c.box);
    }
    EXPECT_EQ(count("facturas"), 0);  // the checks write nothing
}

// At the sample's location, which issues e-CF, the invoice takes an e-NCF of 10 digits
// and its pending state row, stores its vehicle and writes no audit row.
TEST_P(TransportVehicleSave, AnECfLocationGivesAnENcfWithItsStateRowAndTheVehicle)
{
    const SavedInvoice saved = save();
    EXPECT_EQ(saved.fiscalNumber, "E320000000001");
    EXPECT_EQ(doc.ncf_secuencia, "0000000001");
    const QVariantList key = keyOf(saved.number);
    EXPECT_EQ(db().scalar("SELECT mtr_codigo FROM facturas WHERE " + kKey, key).toString().trimmed(), "01");
    EXPECT_EQ(count("ecf_estados", "tdo_codigo = ? AND fac_codigo = ?", {"FC", saved.number}), 1);
    EXPECT_EQ(count("proceso_ejecutado"), 0);
    EXPECT_EQ(count("facturas_clientes_contado", kKey, key), 1);

    // A re-save under another vehicle rewrites it and keeps the number.
    vehicle = "02";
    const SavedInvoice again = save();
    EXPECT_EQ(again.number, saved.number);
    EXPECT_TRUE(again.fiscalNumber.isEmpty());
    EXPECT_EQ(db().scalar("SELECT mtr_codigo FROM facturas WHERE " + kKey, key).toString().trimmed(), "02");

    // An older type there is refused by the save itself, nothing written.
    newInvoice();
    doc.ncf_codigo = "B01";
    const qint64 invoices = count("facturas");
    EXPECT_EQ(refusal(), kOlderTypeAtEcf);
    EXPECT_EQ(count("facturas"), invoices);
}

// Elsewhere an older type takes 8 digits from its range, warns near the end, refuses
// past it with nothing written, and writes no e-CF state row.
TEST_P(TransportVehicleSave, AnOlderTypeTakesEightDigitsWarnsAndRefusesAtTheEnd)
{
    useOlderType();
    struct Case {
        const char* last;  // of a range ending at 100
        const char* ncf;   // empty: refused
        bool warned;
    };
    const Case cases[] = {
        {"88", "B0100000089", false},
        {"89", "B0100000090", true},
        {"99", "B0100000100", true},
        {"100", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        setLast(c.last);
        newInvoice();
        const qint64 invoices = count("facturas");
        if (!*c.ncf) {
            EXPECT_EQ(refusal(), "STOP!!! Secuencia de NCF AGOTADA.");
            EXPECT_EQ(count("facturas"), invoices);
            EXPECT_EQ(doc.fac_codigo, 0);
            EXPECT_EQ(lastTaken(), "100");
            continue;
        }
        const SavedInvoice saved = save();
        EXPECT_EQ(saved.fiscalNumber, c.ncf);
        EXPECT_EQ(doc.ncf_secuencia, QString(c.ncf).mid(3));
        EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE " + kKey, keyOf(saved.number)).toString().trimmed(),
                  c.ncf);
        EXPECT_EQ(notices.texts().contains(kNearEnd), c.warned);
    }
    EXPECT_EQ(count("ecf_estados"), 0);
}

// Numbers already standing at a location that shares the RNC are passed over; an
// 11-character type keeps 8 digits behind it (characters 12 to 19 on screen).
TEST_P(TransportVehicleSave, UsedNumbersArePassedOverAndALongTypeKeepsEightDigits)
{
    useOlderType("89");
    db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion, loc_rnc, loc_tipo_impresion, "
                 "loc_estado) SELECT cia_codigo, ?, ?, loc_rnc, ?, loc_estado FROM localidades WHERE cia_codigo = ? "
                 "AND loc_codigo = ?",
                 {"02", "OTRA", "FISCAL", "01", "01"});
    for (const char* ncf : {"B0100000090", "B0100000091"})
        db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, fac_ncf, fac_estado) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {"01", "02", "FC", QString(ncf).right(2).toInt(), ncf, "P"});
    EXPECT_EQ(save().fiscalNumber, "B0100000092");
    EXPECT_EQ(lastTaken(), "00000092");

    useOlderType("41", "1000", "A0100100101");
    newInvoice();
    EXPECT_EQ(save().fiscalNumber, "A010010010100000042");
    EXPECT_EQ(doc.ncf_secuencia, "00000042");
}

// A re-save assigns no second number, also when the screen shows none for the stored
// one (its number read from the wrong characters, or a box emptied).
TEST_P(TransportVehicleSave, AReSaveKeepsItsNcf)
{
    useOlderType("41");
    const SavedInvoice first = save();
    ASSERT_EQ(first.fiscalNumber, "B0100000042");
    for (const char* shown : {"00000042", ""}) {
        SCOPED_TRACE(shown);
        doc.ncf_secuencia = shown;
        const SavedInvoice again = save();
        EXPECT_EQ(again.number, first.number);
        EXPECT_TRUE(again.fiscalNumber.isEmpty());
        EXPECT_EQ(lastTaken(), "00000042");
        EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE " + kKey, keyOf(first.number)).toString().trimmed(),
                  "B0100000042");
    }
}

// The payment dialog's rows: rows of 0 are not stored but keep their items' places;
// the advances come off the drawer rows once, capped at the net.
TEST_P(TransportVehicleSave, PaymentRowsAndAdvancesReachTheDrawerOnce)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ind_cuadre_caja = ? WHERE "
                 "tdo_codigo = ?",
                 {"S", "S", "FC"});
    const auto item = [](const char* method, const char* amount) {
        PaymentItem p;
        p.fpa_codigo = method;
        p.amount = M(amount);
        return p;
    };
    PaymentBreakdown payments;
    payments.items = {item("EF", "300"), item("TC", "0"), item("CK", "200")};
    priceAt("423.73", "76.27", "500");
    const SavedInvoice saved = save({}, payments);
    const QList<Row> rows = db().rows(
        "SELECT fpa_item, fpa_monto FROM facturas_formas_pago WHERE " + kKey + " ORDER BY fpa_item", keyOf(saved.number));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer("fpa_item"), 1);
    EXPECT_EQ(rows[1].integer("fpa_item"), 3);

    struct Case {
        const char* price;
        const char* itbis;
        const char* net;
        const char* movement;  // of the one cash row, after an advance of 1,000.00
    };
    for (const Case& c : {Case{"677.97", "122.03", "800", "0.00"}, Case{"1271.19", "228.81", "1500", "500.00"}}) {
        SCOPED_TRACE(c.net);
        newInvoice();
        priceAt(c.price, c.itbis, c.net);
        doc.advances = {{"01", "AN", 7, M("1000"), M("1000")}};
        PaymentBreakdown cash;
        cash.items = {item("EF", c.net)};
        const SavedInvoice with = save({}, cash);
        EXPECT_EQ(db().scalar("SELECT SUM(ana_monto) FROM anticipo_aplicado WHERE tdo_codigo_referencia = ? AND "
                              "cxc_codigo_referencia = ?",
                              {"FC", with.number})
                      .toString()
                      .toDouble(),
                  std::min(1000.0, QString(c.net).toDouble()));
        EXPECT_EQ(Money::fromDouble(db().scalar("SELECT trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND "
                                                "trs_numero = ?",
                                                {"FC", with.number})
                                        .toDouble(),
                                    Rounding::RoundTo2Decimals())
                      .toText(2),
                  c.movement);
    }
}

// The entry of a document type that books at the save, in the save's transaction:
// the receivable (less the initial, which is cash), or each payment row at its
// method's account with its card charge and ITBIS apart; the cost, ITBIS, revenue and
// inventory of the lines (2 x 0001 at 500, cost 300 each). Every entry balances.
TEST_P(TransportVehicleSave, TheAccountingLinesOfEachKindOfInvoice)
{
    const auto item = [](const char* method, const char* amount, double charge = 0, double chargeItbis = 0) {
        PaymentItem p;
        p.fpa_codigo = method;
        p.amount = M(amount);
        p.chargePercent = charge;
        p.chargeItbisPercent = chargeItbis;
        return p;
    };
    struct Case {
        const char* name;
        std::function<std::optional<PaymentBreakdown>(SaleDocument&)> arrange;
        QStringList lines;  // "account debit credit", in item order
    };
    const QList<Case> cases = {
        {"credit",
         [](SaleDocument& d) {
             d.tdo_codigo = "FT";
             d.creditDocument = true;
             return std::optional<PaymentBreakdown>();
         },
         {"1201 1180.00 0.00", "5102 600.00 0.00", "2101 0.00 180.00", "4101 0.00 1000.00", "1301 0.00 600.00"}},
        {"credit with an initial of 200",
         [](SaleDocument& d) {
             d.tdo_codigo = "FF";
             d.creditDocument = true;
             d.documentIsPromissory = true;
             d.cpa_codigo = "CF";
             d.financing.initialPayment = M("200");
             d.financing.paymentMethod = "EF";
             d.financing.remainder = M("980");
             d.financing.instalments = 1;
             d.financing.instalmentAmount = M("980");
             d.financing.paymentDay = 31;
             d.financing.firstInstalmentDue = QDate(2027, 1, 31);
             return std::optional<PaymentBreakdown>();
         },
         {"1201 980.00 0.00", "1101 200.00 0.00", "5102 600.00 0.00", "2101 0.00 180.00", "4101 0.00 1000.00",
          "1301 0.00 600.00"}},
        {"credit with an initial of 200 at rate 2",
         [](SaleDocument& d) {
             d.tdo_codigo = "FF";
             d.creditDocument = true;
             d.documentIsPromissory = true;
             d.cpa_codigo = "CF";
             d.mon_codigo = "USD";
             d.exchangeRate = 2;
             d.financing.initialPayment = M("200");
             d.financing.paymentMethod = "EF";
             d.financing.remainder = M("980");
             d.financing.instalments = 1;
             d.financing.instalmentAmount = M("980");
             d.financing.paymentDay = 31;
             d.financing.firstInstalmentDue = QDate(2027, 1, 31);
             return std::optional<PaymentBreakdown>();
         },
         {"1201 1960.00 0.00", "1101 400.00 0.00", "5102 1200.00 0.00", "2101 0.00 360.00", "4101 0.00 2000.00",
          "1301 0.00 1200.00"}},
        // In another currency every amount is converted once, at the document's rate.
        {"credit at rate 2",
         [](SaleDocument& d) {
             d.tdo_codigo = "FT";
             d.creditDocument = true;
             d.mon_codigo = "USD";
             d.exchangeRate = 2;
             return std::optional<PaymentBreakdown>();
         },
         {"1201 2360.00 0.00", "5102 1200.00 0.00", "2101 0.00 360.00", "4101 0.00 2000.00", "1301 0.00 1200.00"}},
        {"cash in two methods",
         [&](SaleDocument&) {
             PaymentBreakdown p;
             p.items = {item("EF", "500"), item("CK", "680")};
             return std::optional<PaymentBreakdown>(p);
         },
         {"1101 500.00 0.00", "1102 680.00 0.00", "5101 600.00 0.00", "2101 0.00 180.00", "4101 0.00 1000.00",
          "1301 0.00 600.00"}},
        // Lines of two revenue accounts: each group its own cost, ITBIS, revenue and inventory.
        {"two revenue accounts",
         [this](SaleDocument& d) {
             for (const char* sub : {"1", "2"})
                 db().execute("INSERT INTO sublineas (cia_codigo, lin_codigo, sbl_codigo, sbl_descripcion, "
                              "cat_ingreso) VALUES (?, ?, ?, ?, ?)",
                              {"01", "L", sub, "SUBLINEA", QString("410") + sub});
             d.lines = {SampleLine("0001", 1, 500), SampleLine("0001", 1, 500)};
             for (int i = 0; i < 2; ++i) {
                 d.lines[i].unitCost = 300;
                 d.lines[i].lin_codigo = "L";
                 d.lines[i].sbl_codigo = QString::number(i + 1);
             }
             return std::optional<PaymentBreakdown>();
         },
         {"1101 1180.00 0.00", "5101 300.00 0.00", "2101 0.00 90.00", "4101 0.00 500.00", "1301 0.00 300.00",
          "5101 300.00 0.00", "2101 0.00 90.00", "4102 0.00 500.00", "1301 0.00 300.00"}},
        {"a card with its charge and the charge's ITBIS",
         [&](SaleDocument&) {
             PaymentBreakdown p;
             p.items = {item("TC", "1180", 5, 0.9)};  // ITBIS of 0.9 % on the payment itself
             return std::optional<PaymentBreakdown>(p);
         },
         {"1102 1110.38 0.00", "6101 59.00 0.00", "1401 10.62 0.00", "5101 600.00 0.00", "2101 0.00 180.00",
          "4101 0.00 1000.00", "1301 0.00 600.00"}},
    };
    const SaleDocument original = doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = original;
        doc.lines = {SampleLine("0001", 2, 500)};
        doc.lines[0].unitCost = 300;
        totals = {M("1000"), M("0"), M("1000"), M("180"), M("1180"), M("600")};
        const std::optional<PaymentBreakdown> payments = c.arrange(doc);
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ediario_banco = ? WHERE "
                     "tdo_codigo = ?",
                     {payments ? "S" : "N", "E", doc.tdo_codigo});
        const SavedInvoice saved = save({}, payments);
        QStringList lines;
        for (const Row& r : db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM facturas_detalle_contable "
                                      "WHERE " + kKey + " ORDER BY tdc_item",
                                      {"01", "01", doc.tdo_codigo, saved.number}))
            lines << r.text("cat_codigo").trimmed() + " " + r.money("tdc_debito").toText(2).remove(',') + " " +
                         r.money("tdc_credito").toText(2).remove(',');
        EXPECT_EQ(lines, c.lines);
    }
}

// A cash invoice paid by a method without an account is refused and nothing of it
// is stored: no invoice, no drawer movement, no state row, no entry.
TEST_P(TransportVehicleSave, APaymentMethodWithoutAnAccountRefusesTheWholeSave)
{
    db().execute("INSERT INTO formas_pago (cia_codigo, fpa_codigo, fpa_descripcion, fpa_estado) VALUES (?, ?, ?, ?)",
                 {"01", "VA", "VALE", "A"});
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ?, tdo_ediario_banco = ? WHERE tdo_codigo = ?",
                 {"S", "E", "FC"});
    const QStringList tables{"facturas", "facturas_detalle", "facturas_formas_pago", "cuadre_caja_detalle",
                             "facturas_clientes_contado", "facturas_detalle_contable", "ecf_estados"};
    QList<qint64> before;
    for (const QString& table : tables)
        before << count(table);
    for (const QList<std::pair<const char*, const char*>>& methods :
         QList<QList<std::pair<const char*, const char*>>>{{{"VA", "1180"}}, {{"EF", "500"}, {"VA", "680"}}}) {
        SCOPED_TRACE(methods.size());
        newInvoice();
        PaymentBreakdown payments;
        for (const auto& [method, amount] : methods) {
            PaymentItem p;
            p.fpa_codigo = method;
            p.amount = M(amount);
            payments.items << p;
        }
        EXPECT_EQ(refusal(payments), "STOP!!! Cuenta contable de Forma de pago no válida !!!");
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(count(tables[i]), before[i]) << tables[i].toStdString();
    }
}

// A save interrupted at any of its points leaves nothing of the invoice, nor a taken
// number or NCF.
TEST_P(TransportVehicleSave, ASaveInterruptedAtAnyPointLeavesNothing)
{
    useOlderType("41");
    db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ? WHERE tdo_codigo = ?", {"E", "FC"});
    const qint64 invoices = count("facturas");
    for (SaveStage stage : {SaveStage::Number, SaveStage::Header, SaveStage::Lines, SaveStage::Payments,
                            SaveStage::FiscalNumber, SaveStage::Completion}) {
        SCOPED_TRACE(int(stage));
        newInvoice();
        EXPECT_THROW(save([stage](SaveStage at) {
                         if (at == stage)
                             throw DatabaseError("conexión perdida");
                     }),
                     DatabaseError);
        EXPECT_EQ(count("facturas"), invoices);
        for (const char* table : {"facturas_detalle", "facturas_formas_pago", "cuadre_caja_detalle",
                                  "facturas_clientes_contado", "facturas_detalle_contable"})
            EXPECT_EQ(count(table, "tdo_codigo = ?", {"FC"}), 0) << table;
        EXPECT_EQ(lastTaken(), "41");
        EXPECT_EQ(doc.fac_codigo, 0);
    }
}

// Two workstations saving at once get different numbers and NCFs.
TEST_P(TransportVehicleSave, TwoWorkstationsTakeDifferentNumbers)
{
    useOlderType("41");
    std::barrier start(2);
    std::mutex mutex;
    QStringList taken;
    QList<qint64> numbers;
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        Session session = s;
        ScriptedPrompt p;
        SaleDocument mine = doc;
        Notices n;
        start.arrive_and_wait();
        const SavedInvoice saved = SaveInvoice({connection, session, p}, mine, totals, std::nullopt, n, {}, policy());
        std::lock_guard lock(mutex);
        taken << saved.fiscalNumber;
        numbers << saved.number;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    taken.sort();
    EXPECT_EQ(taken, (QStringList{"B0100000042", "B0100000043"}));
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_NE(numbers[0], numbers[1]);
}

// The transport-vehicle invoice is saved through the shared save: a new one on the
// sample's closed drawer 02 is refused there, naming the drawer and the company, and
// nothing is written.
TEST_P(TransportVehicleSave, ANewInvoiceOnAClosedDrawerIsRefused)
{
    doc.caj_codigo = "02";
    doc.drawerShift.clear();
    const int invoices = db().scalar("SELECT COUNT(*) FROM facturas").toInt();
    EXPECT_EQ(refusal(), "La caja 02 no está abierta en la compañía 01.");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), invoices);
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleSave);

}  // namespace
