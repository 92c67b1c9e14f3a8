#include "pos/PosSave.h"
#include "pos/PosAmounts.h"

#include "ecf/EcfPaymentForms.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosPayment.h"
#include "posting/InvoicePosting.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/FiscalNumbering.h"
#include "pos/PosHeaderRules.h"
#include "support/DrawerShiftRows.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// An item row as the grid leaves it: ITBIS 18 % on the discounted amount when taxed,
// unit cost 180.
PosLine Line(const QString& article, double quantity, double price, double discountPercent = 0, bool taxed = true)
{
    PosLine l;
    l.articleCode = article;
    l.quantity = quantity;
    l.priceWithoutItbis = price;
    l.price = taxed ? price * 1.18 : price;
    l.discountPercent = discountPercent;
    l.unit = "UND";
    l.taxed = taxed;
    l.itbisPercent = taxed ? 18 : 0;
    const Money gross = Money::fromProduct(quantity, price, Rounding::RoundTo2Decimals());
    const Money discount = gross.times(discountPercent / 100.0, Rounding::RoundTo2Decimals());
    l.itbis = taxed ? (gross - discount).times(0.18, Rounding::RoundTo2Decimals()) : Money();
    l.net = gross - discount + l.itbis;
    l.unitCost = 180;
    return l;
}

PaymentItem Pay(const QString& method, const char* amount, const QString& card = {})
{
    PaymentItem p;
    p.fpa_codigo = method;
    p.amount = M(amount);
    p.mon_codigo = "DOP";
    p.exchangeRate = 1;
    p.cardNumber = card;
    return p;
}

// The sample database with a counter sale of the cash type FC to customer 3 ready to
// save after the payment panel's "Aceptar": one line (2 x 0001 at 250, ITBIS 18 %),
// on drawer 01 (shift "1"), e-NCF E32 from the company's sequence. The sample's
// customers get a customer type with its accounts, so that the entry can be written.
class PosSave : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The customer's advance AN-5 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 5, 1, "A", 100000});
        // The customer's advance AN-6 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 6, 1, "A", 100000});
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        // The sample's customer type, with a premium account of its own.
        db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ? AND tcl_codigo = ?",
                     {"2301", "01", "01"});

        sale.header.documentType = "FC";
        sale.header.customerCode = "3";
        sale.header.customerName = "CLIENTE DE EJEMPLO DOS";
        sale.header.sellerCode = "01";
        sale.header.drawerCode = "01";
        sale.header.receiptType = "E32";
        sale.header.saleDate = QDate(2026, 12, 14);
        setLines({Line("0001", 2, 250)});
        form.warehouse = "01";
        form.drawerShift = "1";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.docTypeAuthorize = true;  // posted by the print flow
        form.ncfSequencesByCompany = true;
        form.paymentPanelPending = false;
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        Row row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        db().insert(BaseTable(table), row);
    }

    // The lines and the totals under the grid they add up to.
    void setLines(const QList<PosLine>& lines)
    {
        sale.lines = lines;
        PosTotals t;
        for (const PosLine& l : lines) {
            const Money gross = Money::fromProduct(l.quantity, l.priceWithoutItbis, Rounding::RoundTo2Decimals());
            t.gross += gross;
            t.discount += gross.times(l.discountPercent / 100.0, Rounding::RoundTo2Decimals());
            t.itbis += l.itbis;
            t.total += l.net;
            t.cost += Money::fromProduct(l.quantity, l.unitCost, Rounding::RoundTo2Decimals());
        }
        t.grossLessDiscount = t.gross - t.discount;
        sale.totals = t;
    }

    PosSaveResult save(const std::function<void(PosSaveStage)>& hook = {})
    {
        return SavePosSale(dm.context(), sale, form, hook);
    }

    QString refusal(const std::function<void(PosSaveStage)>& hook = {})
    {
        try {
            save(hook);
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    }

    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params)
            .toLongLong();
    }

    void setSequence(const QString& type, const QString& current, const QString& last)
    {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cia_codigo = ? "
                     "AND cld_codigo = ? AND ncf_codigo = ?",
                     {current, last, "01", "FT", type});
    }
    QString sequence(const QString& type = "E32")
    {
        return db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                           "ncf_codigo = ?",
                           {"01", "FT", type})
            .toString();
    }
    qint64 counter(const QString& type = "FC")
    {
        return db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = ? AND "
                           "loc_codigo = ? AND tdo_codigo = ?",
                           {"01", "01", type})
            .toLongLong();
    }

    // A receipt type of the company with its class-FT sequence at `current`.
    void receiptType(const QString& type, const QString& current)
    {
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal",
                                         "ncf_estado"},
               {"01", type, "COMPROBANTE " + type, "N", "A"});
        insert("clases_documentos", {"cia_codigo", "cld_codigo", "ncf_codigo", "cld_estado", "ncf_secuencia",
                                     "ncf_secuencia_final"},
               {"01", "FT", type, "A", current, "99999999"});
    }

    // The sale's accounting lines as "account debit credit", in item order.
    QStringList entry(qint64 number = 1)
    {
        QStringList lines;
        for (const Row& r : db().rows("SELECT cat_codigo, tdc_debito, tdc_credito FROM facturas_detalle_contable "
                                      "WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? ORDER BY tdc_item",
                                      {"01", sale.header.documentType, number}))
            lines << r.text("cat_codigo") + " " + r.money("tdc_debito").toText(2) + " " +
                         r.money("tdc_credito").toText(2);
        return lines;
    }

    // Every row the save writes for sale `number` of the type on screen.
    qint64 rowsOfSale(qint64 number = 1)
    {
        const QString type = sale.header.documentType;
        qint64 n = 0;
        for (const QString table : {"facturas", "facturas_detalle", "facturas_formas_pago", "facturas_clientes_contado",
                                    "facturas_detalle_contable", "facturas_desglose", "ecf_estados"})
            n += count(table, "tdo_codigo = ? AND fac_codigo = ?", {type, number});
        n += count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {type, number});
        n += count("anticipo_aplicado", "tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?", {type, number});
        return n;
    }

    void presentBreakdown()
    {
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", sale.header.documentType});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    PosSale sale;
    PosFormState form;
};

TEST_P(PosSave, ACashSaleWithACashAndACardRowWritesItsRowsMovementsAndPendingEcfState)
{
    presentBreakdown();
    setSequence("E32", "0000000041", "1000");
    sale.lines = {Line("0001", 2, 250), Line("0002", 1, 320)};
    sale.lines[0].commission = 2;
    sale.lines[1].commission = 3;
    setLines(sale.lines);  // 500 + 320 + ITBIS 147.60 = 967.60
    sale.payment.rows = {Pay("EF", "467.60"), Pay("tc", "500.00", "4111-1111-1111-1234")};
    sale.payment.received = M("967.60");

    const PosSaveResult r = save();

    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.fiscalNumber, "E320000000042");
    EXPECT_FALSE(r.nearEndWarning);
    EXPECT_FALSE(r.posted) << "the type is posted by the print flow";
    EXPECT_EQ(sale.header.saleNumber, "1");
    EXPECT_EQ(sale.header.ncfSequence, "0000000042");
    EXPECT_TRUE(form.numberTakenAutomatically);
    EXPECT_TRUE(form.paymentPanelPending) << "the next sale shows the panel again";

    const auto h = db().row("SELECT * FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("fac_estado"), "P");
    EXPECT_EQ(h->text("fac_ncf"), "E320000000042");
    EXPECT_EQ(h->text("ncf_codigo"), "E32");
    EXPECT_EQ(h->money("fac_neto"), M("967.60"));
    EXPECT_EQ(h->number("ven_comision"), 2.5);
    EXPECT_EQ(h->text("fac_tipo_precio"), "2");
    EXPECT_EQ(h->text("usr_codigo"), "CAJERO");
    EXPECT_EQ(count("facturas_detalle", "tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), 2);
    EXPECT_EQ(count("facturas_clientes_contado", "tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), 1);

    QStringList payments;
    for (const Row& p : db().rows("SELECT fpa_item, fpa_codigo, fpa_monto, fpa_numero_tarjeta, fpa_estado FROM "
                                  "facturas_formas_pago WHERE tdo_codigo = ? AND fac_codigo = ? ORDER BY fpa_item",
                                  {"FC", 1}))
        payments << QString::number(p.integer("fpa_item")) + " " + p.text("fpa_codigo") + " " +
                        p.money("fpa_monto").toText(2) + " " + p.text("fpa_numero_tarjeta") + " " + p.text("fpa_estado");
    EXPECT_EQ(payments, (QStringList{"1 EF 467.60  P", "2 TC 500.00 1234 P"}));
    QStringList movements;
    for (const Row& m : db().rows("SELECT ccd_item, fpa_codigo, trs_monto, ccd_turno, caj_codigo FROM "
                                  "cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ? ORDER BY ccd_item",
                                  {"FC", 1}))
        movements << QString::number(m.integer("ccd_item")) + " " + m.text("fpa_codigo") + " " +
                         m.money("trs_monto").toText(2) + " " + m.text("ccd_turno") + " " + m.text("caj_codigo");
    EXPECT_EQ(movements, (QStringList{"1 EF 467.60 1 01", "2 TC 500.00 1 01"}));

    const auto ecf = db().row("SELECT * FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1});
    ASSERT_TRUE(ecf);
    EXPECT_EQ(ecf->text("fac_estado"), "P");
    EXPECT_EQ(ecf->text("comprobante"), "E320000000042");
    EXPECT_EQ(ecf->text("rnc_comprador"), "");
    EXPECT_EQ(ecf->money("monto_total"), M("967.60"));
}

// The first pass of a type that presents the payment breakdown writes nothing: the
// panel opens with the default method for the net total.
TEST_P(PosSave, TheFirstPassOfABreakdownTypeOpensThePanelAndWritesNothing)
{
    presentBreakdown();
    form.paymentPanelPending = true;

    const PosSaveResult r = save();

    EXPECT_TRUE(r.paymentPanelShown);
    EXPECT_FALSE(r.saved);
    ASSERT_EQ(r.panelRows.size(), 1);
    EXPECT_EQ(r.panelRows[0].fpa_codigo, "EF");
    EXPECT_EQ(r.panelRows[0].amount, M("590"));
    EXPECT_EQ(r.panelRows[0].mon_codigo, "DOP");
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(sale.header.saleNumber, "");
}

// The receipt type's first letter chooses the width of the sequence: 10 digits for
// an e-NCF, 8 for the older receipt types.
TEST_P(PosSave, TheFiscalNumberHasTheWidthOfItsReceiptType)
{
    struct Case {
        QString type;
        QString current;
        QString number;
        QString digits;
    };
    const Case cases[] = {
        {"E32", "0000000041", "E320000000042", "0000000042"},
        {"B02", "00000041", "B0200000042", "00000042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        if (c.type == "E32")
            setSequence("E32", c.current, "1000");
        else
            receiptType(c.type, c.current);
        sale.header.receiptType = c.type;
        sale.header.saleNumber.clear();
        sale.header.ncfSequence.clear();
        const PosSaveResult r = save();
        EXPECT_EQ(r.fiscalNumber, c.number);
        EXPECT_EQ(sale.header.ncfSequence, c.digits);
        EXPECT_EQ(sequence(c.type), c.digits);
        EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", r.number})
                      .toString(),
                  c.number);
    }
}

TEST_P(PosSave, TheSequenceWarnsTenNumbersBeforeItsEndAndRefusesPastIt)
{
    setSequence("E32", "0000000040", "51");
    const PosSaveResult warned = save();
    EXPECT_TRUE(warned.saved);
    EXPECT_TRUE(warned.nearEndWarning) << "51 - 41 = 10 numbers left";

    sale.header.saleNumber.clear();
    sale.header.ncfSequence.clear();
    setSequence("E32", "0000000040", "40");
    const qint64 numberBefore = counter();
    EXPECT_EQ(refusal(), ExhaustedSequenceText());
    EXPECT_EQ(sequence(), "0000000040");
    EXPECT_EQ(counter(), numberBefore) << "the automatic number is given back";
    EXPECT_EQ(rowsOfSale(2), 0);
    EXPECT_EQ(sale.header.saleNumber, "") << "a retry takes a fresh number";
    EXPECT_EQ(sale.header.ncfSequence, "");
}

// A number already standing on a sale of another location with the same RNC is
// passed over; both numbers are used up.
TEST_P(PosSave, AFiscalNumberUsedAtALocationOfTheSameRncIsSkipped)
{
    Row location = *db().row("SELECT * FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?", {"01", "01"});
    location.insert("loc_codigo", "02");
    db().insert(BaseTable("localidades"), location);
    insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_estado", "fac_ncf"},
           {"01", "02", "FC", 7, "A", "E320000000001"});

    const PosSaveResult r = save();

    EXPECT_EQ(r.fiscalNumber, "E320000000002");
    EXPECT_EQ(sequence(), "0000000002");
}

TEST_P(PosSave, EachLineKeepsItsArticlesItbisRateAndTypeFortyFourNone)
{
    receiptType("E44", "0000000000");
    // An article at 16 %, one without a rate of its own (the company's 18 %), and an
    // untaxed one; a receipt of type "44" writes no ITBIS on any of them.
    PosLine sixteen = Line("0002", 1, 100);
    sixteen.itbisPercent = 16;
    sixteen.itbis = M("16.00");
    sixteen.net = M("116.00");
    PosLine noRate = Line("0003", 1, 100);
    noRate.itbisPercent = 0;
    setLines({sixteen, noRate, Line("0004", 1, 100, 0, false)});
    const struct {
        const char* receipt;
        QList<double> rates;
        QList<Money> itbis;
    } cases[] = {{"E32", {16, 18, 0}, {M("16.00"), M("18.00"), Money()}},
                 {"E44", {0, 0, 0}, {Money(), Money(), Money()}}};
    for (const auto& c : cases) {
        sale.header.receiptType = c.receipt;
        sale.header.saleNumber.clear();
        sale.header.ncfSequence.clear();
        const PosSaveResult saved = save();
        const QList<Row> lines = db().rows("SELECT dfa_impuesto, dfa_porciento_itbis FROM facturas_detalle WHERE "
                                           "tdo_codigo = ? AND fac_codigo = ? ORDER BY dfa_item",
                                           {"FC", saved.number});
        QList<double> rates;
        QList<Money> itbis;
        for (const Row& l : lines) {
            rates << l.number("dfa_porciento_itbis");
            itbis << l.money("dfa_impuesto");
        }
        EXPECT_EQ(rates, c.rates) << c.receipt;
        EXPECT_EQ(itbis, c.itbis) << c.receipt;
    }
}

TEST_P(PosSave, TheCreditLimitCountsTheOpenBalance)
{
    db().execute("UPDATE clientes SET clt_limite_credito = ? WHERE cia_codigo = ? AND clt_codigo = ?", {1000, "01", "2"});
    insert("transacciones_cxc",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_balance"},
           {"01", "01", "FT", 1, 1, "2", 800});
    sale.header.documentType = "FT";
    sale.header.customerCode = "2";
    const struct {
        const char* net;
        QString refusal;
    } cases[] = {{"200.01", "Limite de Credito Excedido."}, {"200.00", ""}};
    for (const auto& c : cases) {
        sale.totals.total = M(c.net);
        QString text;
        try {
            CheckPosSale(dm.context(), sale, form);
        } catch (const Refusal& r) {
            text = r.text();
        }
        EXPECT_EQ(text, c.refusal) << c.net;
    }
}

TEST_P(PosSave, TheChecksRefuseInOrderWithTheirFocus)
{
    struct Case {
        const char* name;
        std::function<void(PosSale&, PosFormState&)> change;
        QString text;
        QString focus;
    };
    const Case cases[] = {
        {"a receipt type the program writes no e-CF for",
         [](PosSale& p, PosFormState&) { p.header.receiptType = "E47"; },
         QString::fromUtf8("STOP!!! El programa no emite comprobantes fiscales electrónicos del tipo E47."),
         "editncf_codigo"},
        {"tax credit without RNC", [](PosSale& p, PosFormState&) { p.header.receiptGivesTaxCredit = true; },
         "STOP!!! Le falta el RNC al cliente.", "editclt_codigo"},
        {"user's type", [](PosSale&, PosFormState& f) { f.userDefaultInvoiceType = "FT"; f.fiscalValueInvoiceType = "FF"; },
         "Usted no puede facturar con el tipo de documento seleccionado.", "editTdo_codigo"},
        {"user's drawer", [](PosSale&, PosFormState& f) { f.userDrawer = "02"; },
         "Usted no puede facturar desde la caja seleccionada.", "editcaj_codigo"},
        {"other location", [](PosSale& p, PosFormState& f) { p.header.saleNumber = "5"; f.saleLocation = "02"; },
         "Error. Localidad no Valida.", ""},
        {"no warehouse", [](PosSale&, PosFormState& f) { f.warehouse.clear(); }, "Debe especificar un almacen.!", ""},
        {"no seller", [](PosSale& p, PosFormState&) { p.header.sellerCode.clear(); }, "Debe especificar un Vendedor.!",
         "editven_codigo"},
        {"unknown customer", [](PosSale& p, PosFormState&) { p.header.customerCode = "99"; },
         "Codigo de cliente no encontrado.!", "editclt_codigo"},
        {"no rate", [](PosSale&, PosFormState& f) { f.saleExchangeRate = 0; }, "Debe especificar una tasa.", ""},
        {"breakdown missing", [](PosSale& p, PosFormState&) { p.financingEnabled = true; },
         "Debe definir el desglose.!", "btnDesglose"},
        {"short stock",
         [](PosSale&, PosFormState& f) { f.shortStockArticles = QStringList{"0001", "0002"}; },
         "No hay existencia suficiente para los siguientes codigos de productos:", ""},
    };
    s.StockControlEnabled = true;
    for (const Case& c : cases) {
        PosSale p = sale;
        PosFormState f = form;
        c.change(p, f);
        try {
            CheckPosSale(dm.context(), p, f);
            ADD_FAILURE() << c.name << " passed";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.text) << c.name;
            EXPECT_EQ(r.focus(), c.focus) << c.name;
            if (QString(c.name) == "short stock") {
                EXPECT_EQ(r.followingError(), "0001, 0002");
            }
        }
    }
    EXPECT_EQ(count("facturas"), 0);
}

// A consumer sale (E32) of 250,000 or more is sent in full and names its buyer as its
// e-CF takes it: the walk-in record (its cédula, or the typed RNC) for the default
// cash customer, the customer master for any other. Without one the save is refused
// with the invoice's message before anything is written or a number taken.
TEST_P(PosSave, ALargeConsumerSaleWithoutItsBuyersIdIsRefusedBeforeAnythingIsWritten)
{
    const QString refused = "STOP!!! Debe digitar el RNC o CEDULA para este cliente.";
    struct Case {
        const char* name;
        const char* customer;
        const char* walkInId;
        const char* typedRnc;
        const char* customerCedula;  // customer 3's cédula in the master
        const char* total;
        QString refusal;
    };
    const QList<Case> cases = {
        {"cash customer, no id", "1", "", "", "00000000002", "250000.00", refused},
        {"cash customer, dashes only", "1", "---", "", "00000000002", "250000.00", refused},
        {"cash customer, below 250,000", "1", "", "", "00000000002", "249999.99", ""},
        {"cash customer, walk-in cédula", "1", "001-0000001-1", "", "00000000002", "250000.00", ""},
        {"cash customer, typed RNC", "1", "", "101000001", "00000000002", "250000.00", ""},
        {"customer in the master with a cédula", "3", "", "", "00000000002", "300000.00", ""},
        {"customer in the master without one", "3", "001-0000001-1", "", "", "300000.00", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE clientes SET clt_cedula = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {c.customerCedula, "01", "3"});
        PosSale p = sale;
        PosFormState f = form;
        p.header.customerCode = c.customer;
        p.header.rnc = c.typedRnc;
        f.walkInCustomer.idNumber = c.walkInId;
        p.totals.total = M(c.total);
        QString text;
        QString focus;
        try {
            CheckPosSale(dm.context(), p, f);
        } catch (const Refusal& r) {
            text = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(focus, c.refusal.isEmpty() ? "" : "editclt_codigo");
    }

    // The whole save stops there: no row, no sale number, no e-NCF.
    sale.header.customerCode = "1";
    sale.header.customerName = "CLIENTE CONTADO";
    setLines({Line("0001", 1000, 250)});
    ASSERT_GE(sale.totals.total, M("250000"));
    const QString before = sequence();
    const qint64 counterBefore = counter();
    EXPECT_EQ(refusal(), refused);
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(count("ecf_estados"), 0);
    EXPECT_EQ(sequence(), before);
    EXPECT_EQ(counter(), counterBefore);
}

TEST_P(PosSave, ANumberOfTenDigitsIsRefusedBeforeAnyQuery)
{
    sale.header.saleNumber = "1234567890";
    db().close();
    EXPECT_EQ(refusal(), InvalidPosSaleNumberText());
}

TEST_P(PosSave, TheHeaderCommissionIsTheMeanOfTheLinesAboveZero)
{
    const struct {
        QList<double> commissions;
        double mean;
    } cases[] = {{{2, 3, 0}, 2.5}, {{0, 0}, 0}, {{1, 1, 2}, 1.33}, {{}, 0}};
    for (const auto& c : cases) {
        PosSale p;
        for (double commission : c.commissions) {
            PosLine l = Line("0001", 1, 10);
            l.commission = commission;
            p.lines << l;
        }
        EXPECT_EQ(PosHeaderCommission(p), c.mean);
    }
}

// Accounting lines, cash type FC: main account 1101, premium 2301, cost 5101,
// ITBIS 2101, discount 4201, inventory 1301; revenue from the sub-line or the type's 4101.
TEST_P(PosSave, TheEntryOfOneSubLineHasItsFiveLines)
{
    insert("sublineas", {"cia_codigo", "lin_codigo", "sbl_codigo", "cat_costo", "cat_ingreso", "cat_inventario"},
           {"01", "L1", "S1", "", "4101", ""});
    PosLine l = Line("0001", 2, 250, 0, false);
    l.lineCode = "L1";
    l.sublineCode = "S1";
    setLines({l});
    // A line of an earlier entry beyond the new one's last.
    insert("facturas_detalle_contable", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "tdc_item",
                                         "cat_codigo", "tdc_debito", "tdc_credito"},
           {"01", "01", "FC", 1, 6, "9999", 1, 0});

    save();

    EXPECT_EQ(entry(), (QStringList{"1101 500.00 0.00", "2301 0.00 0.00", "5101 360.00 0.00", "4101 0.00 500.00",
                                    "1301 0.00 360.00"}));
    EXPECT_EQ(db().scalar("SELECT tdc_referencia FROM facturas_detalle_contable WHERE fac_codigo = ? AND tdc_item = ?",
                          {1, 1})
                  .toString(),
              "FC-1");
}

TEST_P(PosSave, TheEntryHasOneSetOfLinesPerRevenueAccount)
{
    insert("sublineas", {"cia_codigo", "lin_codigo", "sbl_codigo", "cat_ingreso"}, {"01", "L1", "S1", "4101"});
    insert("sublineas", {"cia_codigo", "lin_codigo", "sbl_codigo", "cat_ingreso"}, {"01", "L1", "S2", "4301"});
    PosLine a = Line("0001", 2, 250);
    a.lineCode = "L1";
    a.sublineCode = "S1";
    PosLine b = Line("0002", 1, 320);
    b.lineCode = "L1";
    b.sublineCode = "S2";
    setLines({a, b});

    save();

    EXPECT_EQ(entry(), (QStringList{"1101 967.60 0.00", "2301 0.00 0.00",
                                    "5101 360.00 0.00", "2101 0.00 90.00", "4101 0.00 500.00", "1301 0.00 360.00",
                                    "5101 180.00 0.00", "2101 0.00 57.60", "4301 0.00 320.00", "1301 0.00 180.00"}));
}

// The revenue is credited with the gross, the discount debited apart: the entry
// balances.
TEST_P(PosSave, TheEntryOfADiscountedSaleBalances)
{
    setLines({Line("0001", 2, 250, 10)});  // gross 500, discount 50, ITBIS 81, net 531

    save();

    EXPECT_EQ(entry(), (QStringList{"1101 531.00 0.00", "2301 0.00 0.00", "5101 360.00 0.00", "4201 50.00 0.00",
                                    "2101 0.00 81.00", "4101 0.00 500.00", "1301 0.00 360.00"}));
    EXPECT_EQ(db().scalar("SELECT SUM(tdc_debito) - SUM(tdc_credito) FROM facturas_detalle_contable").toDouble(), 0.0);
}

// An exempt article with "Descto Global" 10 %, as the window recomputes it: 13 x 2.15
// is shown and sold at 25.09, its discount 2.86 and no ITBIS; the line, the header and
// the entry say so, and the entry balances.
TEST_P(PosSave, AnExemptLineWithAGlobalDiscountIsSavedWithABalancedEntry)
{
    PosLine exempt = Line("0001", 13, 2.15, 0, false);
    exempt.unitCost = 1;
    exempt.allowsDiscount = true;
    QList<PosLine> lines{exempt};
    ApplyGlobalDiscount(lines, 10);
    PosTaxRules rules;
    rules.transparentItbis = true;
    rules.locationIssuesNcf = true;
    rules.receiptTypeDigits = "32";
    sale.lines = lines;
    sale.totals = RecomputePosAmounts(rules, sale.lines);

    save();

    const auto line = db().row("SELECT dfa_bruto, dfa_descuento, dfa_subtotal, dfa_impuesto, dfa_neto "
                               "FROM facturas_detalle WHERE fac_codigo = ?",
                               {1});
    ASSERT_TRUE(line);
    EXPECT_EQ(QStringList({line->money("dfa_bruto").toText(2), line->money("dfa_descuento").toText(2),
                           line->money("dfa_subtotal").toText(2), line->money("dfa_impuesto").toText(2),
                           line->money("dfa_neto").toText(2)}),
              QStringList({"27.95", "2.86", "25.09", "0.00", "25.09"}));
    const auto header =
        db().row("SELECT fac_descuento, fac_impuesto, fac_neto FROM facturas WHERE fac_codigo = ?", {1});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->money("fac_descuento"), M("2.86"));
    EXPECT_EQ(header->money("fac_impuesto"), M("0"));
    EXPECT_EQ(header->money("fac_neto"), M("25.09"));
    EXPECT_EQ(entry(), (QStringList{"1101 25.09 0.00", "2301 0.00 0.00", "5101 13.00 0.00", "4201 2.86 0.00",
                                    "4101 0.00 27.95", "1301 0.00 13.00"}));
}

TEST_P(PosSave, ACustomerTypeWithoutPremiumAccountRefusesTheWholeSale)
{
    db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ?", {"", "01"});

    EXPECT_EQ(refusal(), "Cuenta contable de Prima en Cuentas por cobrar no debe estar en blanco.");

    EXPECT_EQ(rowsOfSale(), 0);
    EXPECT_EQ(sequence(), "0000000000");
    EXPECT_EQ(counter(), 0);
}

// A save interrupted at any point leaves nothing of the sale, gives its numbers back,
// and a retry saves the whole sale.
TEST_P(PosSave, ASaveAbortedAtAnyPointLeavesNothingAndARetrySavesItAll)
{
    presentBreakdown();
    // The cashier collects the sale less the advance.
    sale.payment.rows = {Pay("EF", "490.00")};
    sale.advances = {AppliedAdvance{"01", "AN", 5, M("100"), M("100")}};
    for (const PosSaveStage at : {PosSaveStage::Number, PosSaveStage::Header, PosSaveStage::Lines,
                                  PosSaveStage::Financing, PosSaveStage::Advances, PosSaveStage::Payments,
                                  PosSaveStage::EcfState, PosSaveStage::DrawerCheck, PosSaveStage::Accounting}) {
        SCOPED_TRACE(int(at));
        EXPECT_EQ(refusal([at](PosSaveStage s) {
                      if (s == at)
                          throw UserError("corte");
                  }),
                  "corte");
        EXPECT_EQ(rowsOfSale(), 0);
        EXPECT_EQ(sequence(), "0000000000");
        EXPECT_EQ(counter(), 0);
        EXPECT_EQ(sale.header.saleNumber, "");
        EXPECT_EQ(sale.header.ncfSequence, "");
    }
    const PosSaveResult r = save();
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.fiscalNumber, "E320000000001");
    EXPECT_EQ(count("anticipo_aplicado", "cxc_codigo_referencia = ?", {1}), 1);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND "
                                             "trs_numero = ?",
                                             {"FC", 1})),
              M("490")) << "the advance is taken off the drawer once";
    EXPECT_EQ(entry().size(), 7) << "with the advance's line";
}

// A sale saved again after losing a line and a payment keeps no row of the first save.
TEST_P(PosSave, AReSaveLeavesNoStaleRows)
{
    presentBreakdown();
    setLines({Line("0001", 2, 250), Line("0002", 1, 320)});
    sale.payment.rows = {Pay("EF", "367.60"), Pay("TC", "500.00")};
    sale.advances = {AppliedAdvance{"01", "AN", 5, M("100"), M("100")}};
    save();
    ASSERT_EQ(sale.header.saleNumber, "1");

    setLines({Line("0001", 2, 250)});
    sale.payment.rows = {Pay("EF", "590.00")};
    sale.advances.clear();
    EXPECT_TRUE(form.paymentPanelPending);
    form.paymentPanelPending = false;  // "Aceptar" of the panel
    const PosSaveResult r = save();

    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.fiscalNumber, "") << "the sale keeps its e-NCF";
    EXPECT_EQ(sequence(), "0000000001");
    EXPECT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(count("facturas_formas_pago", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(count("cuadre_caja_detalle", "trs_numero = ?", {1}), 1);
    EXPECT_EQ(count("anticipo_aplicado", "cxc_codigo_referencia = ?", {1}), 0);
    EXPECT_EQ(entry().size(), 6);
    EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE fac_codigo = ?", {1}).toString(), "E320000000001");
}

// A posted or voided sale is never rewritten, neither by a save nor by a hold.
TEST_P(PosSave, APostedOrVoidedSaleIsNeverRewritten)
{
    save();
    for (const QString state : {"A", "R"}) {
        for (const QString saleState : {"P", "H"}) {
            SCOPED_TRACE((state + saleState).toStdString());
            db().execute("UPDATE facturas SET fac_estado = ?, fac_neto = ? WHERE fac_codigo = ?", {state, 5, 1});
            form.saleState = saleState;
            setLines({});
            EXPECT_TRUE(refusal().startsWith("STOP!!! La factura FC-1"));
            EXPECT_EQ(Money::fromVariant(db().scalar("SELECT fac_neto FROM facturas WHERE fac_codigo = ?", {1})), M("5"));
            EXPECT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 1);
        }
    }
}

TEST_P(PosSave, AHeldSaleWritesItsHeaderAndLinesOnly)
{
    presentBreakdown();
    form.paymentPanelPending = true;
    form.saleState = "H";
    form.saveWithoutPrinting = true;

    const PosSaveResult r = save();

    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE fac_codigo = ?", {1}).toString(), "H");
    EXPECT_EQ(r.fiscalNumber, "E320000000001");
    EXPECT_EQ(count("facturas_detalle", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(count("ecf_estados", "fac_codigo = ?", {1}), 1);
    EXPECT_EQ(count("facturas_formas_pago"), 0);
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
    EXPECT_EQ(count("facturas_detalle_contable"), 0);
}

TEST_P(PosSave, AnF6SaveIsPostedAndClearsTheWindow)
{
    form.saveWithoutPrinting = true;

    const PosSaveResult r = save();

    EXPECT_TRUE(r.posted) << r.postingError.toStdString();
    EXPECT_TRUE(r.kickDrawerAndClear);
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE fac_codigo = ?", {1}).toString(), "A");
}

// Posting runs after the sale is committed: when it fails, the sale stays saved and
// pending, and the window is told so.
TEST_P(PosSave, APostingThatFailsLeavesTheSaleSavedPending)
{
    db().execute("UPDATE parametros_cxc SET par_cob_codigo = ? WHERE cia_codigo = ?", {"", "01"});
    form.saveWithoutPrinting = true;

    const PosSaveResult r = save();

    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.postingFailure, "La factura FC-1 fue grabada, pero no pudo aplicarse: quedó pendiente.");
    EXPECT_EQ(r.postingError, "Debe definir un cobrador por defecto. En los parámetros de cuentas por cobrar.");
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE fac_codigo = ?", {1}).toString(), "P");
    EXPECT_EQ(entry().size(), 6);
    EXPECT_EQ(sale.header.saleNumber, "1");
}

// Before anyone logged in, the rows are written for the user of the seller typed;
// the session keeps its empty user.
TEST_P(PosSave, WithoutASessionUserTheSellersUserWritesTheRows)
{
    s.CurrentUser.clear();
    insert("usuarios", {"usr_codigo", "usr_nombre", "ven_codigo", "caj_codigo"}, {"VENTAS", "VENDEDOR", "01", "09"});

    save();

    EXPECT_EQ(db().scalar("SELECT usr_codigo FROM facturas WHERE fac_codigo = ?", {1}).toString(), "VENTAS");
    EXPECT_EQ(s.CurrentUser, "");
}

// A sale on instalments writes its breakdown with a down-payment receipt number taken
// from the receipt's sequence and a movement under it; a re-save keeps both.
TEST_P(PosSave, ADownPaymentTakesItsReceiptNumberOnceAndItsCashLineOnce)
{
    sale.header.documentType = "FF";
    sale.header.customerCode = "2";
    sale.financingEnabled = true;
    sale.financing.instalments = 3;
    sale.financing.initialPayment = M("90");
    sale.financing.remainder = M("500");
    sale.financing.paymentMethod = "EF";
    insert("sublineas", {"cia_codigo", "lin_codigo", "sbl_codigo", "cat_ingreso"}, {"01", "L1", "S1", "4101"});
    insert("sublineas", {"cia_codigo", "lin_codigo", "sbl_codigo", "cat_ingreso"}, {"01", "L1", "S2", "4301"});
    PosLine a = Line("0001", 2, 250);
    a.lineCode = "L1";
    a.sublineCode = "S1";
    PosLine b = Line("0002", 1, 320);
    b.lineCode = "L1";
    b.sublineCode = "S2";
    setLines({a, b});

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        save();
        // FF 1 is the sample's invoice on instalments: the sale takes 2.
        const auto d = db().row("SELECT cxc_tdo_codigo, cxc_codigo, fac_inicial FROM facturas_desglose WHERE "
                                "tdo_codigo = ? AND fac_codigo = ?",
                                {"FF", 2});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->text("cxc_tdo_codigo"), "AN");
        EXPECT_EQ(d->integer("cxc_codigo"), 1);
        EXPECT_EQ(counter("AN"), 1);
        EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", 1}), 1);
        EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", 0}), 0);
        EXPECT_EQ(entry(2), (QStringList{"1201 877.60 0.00", "2301 0.00 0.00", "1101 90.00 0.00", "5102 360.00 0.00",
                                        "2101 0.00 90.00", "4101 0.00 500.00", "1301 0.00 360.00", "5102 180.00 0.00",
                                        "2101 0.00 57.60", "4301 0.00 320.00", "1301 0.00 180.00"}));
    }
}

// Advances never pay more than the sale: 300.00 and 400.00 against 590.00 apply 300.00
// and 290.00.
TEST_P(PosSave, AdvancesAreCappedAtTheNetTotal)
{
    sale.advances = {AppliedAdvance{"01", "AN", 5, M("300"), M("300")}, AppliedAdvance{"01", "AN", 6, M("400"), M("400")}};

    save();

    QStringList applied;
    for (const Row& r : db().rows("SELECT cxc_codigo, ana_monto FROM anticipo_aplicado WHERE cxc_codigo_referencia = ? "
                                  "ORDER BY cxc_codigo",
                                  {1}))
        applied << QString::number(r.integer("cxc_codigo")) + " " + r.money("ana_monto").toText(2);
    EXPECT_EQ(applied, (QStringList{"5 300.00", "6 290.00"}));
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT SUM(trs_monto) FROM cuadre_caja_detalle WHERE trs_numero = ?", {1})),
              Money());
}

// An advance applied at the counter pays part of the sale: the panel asks the cashier
// for the sale less the advance; the stored payment rows keep the whole net (what the
// e-CF and the 607 declare, adding up to its total); the drawer books what was
// collected, once; the entry at the save debits the advance to the advances account
// (2201) and the rest to cash; the posting consumes the advance once. A sale the
// advance pays whole opens no panel and moves no drawer.
TEST_P(PosSave, AnAdvanceIsCollectedOnceAsTheSaleLessTheAdvance)
{
    presentBreakdown();
    struct Case {
        const char* name;
        double quantity;            // of 0001 at 250.00, without ITBIS
        bool panel;                 // the first "Grabar" opens the panel
        const char* due;            // what it asks for
        QStringList stored;         // facturas_formas_pago
        QStringList drawer;         // cuadre_caja_detalle
        QStringList entry;          // facturas_detalle_contable
    };
    const Case cases[] = {
        {"750.00 with 500.00 applied", 3, true, "250.00", {"EF 750.00"}, {"EF 250.00"},
         {"1101 250.00 0.00", "2201 500.00 0.00", "2301 0.00 0.00", "5101 540.00 0.00", "4101 0.00 750.00",
          "1301 0.00 540.00"}},
        {"500.00 with 500.00 applied", 2, false, "0.00", {"EF 500.00"}, {},
         {"1101 0.00 0.00", "2201 500.00 0.00", "2301 0.00 0.00", "5101 360.00 0.00", "4101 0.00 500.00",
          "1301 0.00 360.00"}},
    };
    const PosSale fresh = sale;
    qint64 advance = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++advance;
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "clt_codigo, cxc_estado, cxc_monto_original, cxc_monto_pagado, cxc_balance) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", advance, 1, "3", "A", 500, 0, 500});
        sale = fresh;
        setLines({Line("0001", c.quantity, 250, 0, false)});
        sale.advances = {AppliedAdvance{"01", "AN", advance, M("500"), M("500")}};
        form.paymentPanelPending = true;

        PosSaveResult r = save();
        EXPECT_EQ(r.paymentPanelShown, c.panel);
        EXPECT_EQ(PosAmountDue(sale).toText(2), c.due);
        if (c.panel) {
            EXPECT_FALSE(r.saved);
            EXPECT_EQ(r.amountDue.toText(2), c.due);
            QStringList shown;
            for (const PaymentItem& p : r.panelRows)
                shown << p.fpa_codigo + " " + p.amount.toText(2) + " " + p.mon_codigo;
            EXPECT_EQ(shown, QStringList{QString("EF ") + c.due + " DOP"});
            // The panel as it opens, and "Aceptar".
            sale.payment.rows = r.panelRows;
            sale.payment.invoiceAmount = r.amountDue;
            sale.payment.received = r.amountDue;
            RecomputePending(dm.context(), sale);
            EXPECT_EQ(sale.payment.pending, Money());
            LeaveAmountReceived(sale);
            EXPECT_EQ(sale.payment.change, Money());
            AcceptPaymentPanel(dm.context(), sale, form);
            r = save();
        }
        ASSERT_TRUE(r.saved);
        const qint64 n = r.number;

        QStringList stored, drawer;
        for (const Row& p : db().rows("SELECT fpa_codigo, fpa_monto FROM facturas_formas_pago WHERE tdo_codigo = ? "
                                      "AND fac_codigo = ? ORDER BY fpa_item",
                                      {"FC", n}))
            stored << p.text("fpa_codigo") + " " + p.money("fpa_monto").toText(2);
        for (const Row& m : db().rows("SELECT fpa_codigo, trs_monto FROM cuadre_caja_detalle WHERE tdo_codigo = ? "
                                      "AND trs_numero = ? ORDER BY ccd_item",
                                      {"FC", n}))
            drawer << m.text("fpa_codigo") + " " + m.money("trs_monto").toText(2);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(drawer, c.drawer);
        EXPECT_EQ(entry(n), c.entry);

        // The e-CF and the 607 declare the payment rows, adding up to the total.
        const Money total = sale.totals.total;
        Money declared;
        for (const EcfPaymentForm& f :
             DeclaredPaymentForms(db(), ReadInvoicePayments(db(), "01", "01", "FC", n, false), "DOP", "DOP",
                                  DocumentRate{}, sale.header.saleDate, total)) {
            EXPECT_EQ(f.code, kEcfCashForm);
            declared += f.amount;
        }
        EXPECT_EQ(declared, total) << "e-CF";
        InvoicePayments period;
        ReadPeriodPayments(db(), "01", sale.header.saleDate, sale.header.saleDate, [&](SavedPaymentRow&& p) {
            if (p.documentType.trimmed() == "FC" && p.number == n && !p.downPayment)
                period.payments << p.form;
        });
        declared = Money();
        for (const EcfPaymentForm& f : DeclaredPaymentForms(db(), period, "DOP", "DOP", DocumentRate{},
                                                            sale.header.saleDate, total))
            declared += f.amount;
        EXPECT_EQ(declared, total) << "607";

        {
            Transaction posting(db());
            PostInvoice(dm.context(), "FC", n);
            posting.commit();
        }
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                                 "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND "
                                                 "cxc_item = ?",
                                                 {"01", "01", "AN", advance, 1})),
                  Money())
            << "the advance is consumed once";
        EXPECT_EQ(entry(n), c.entry) << "the posting leaves the entry as saved";
    }
}

// The drawer check rebuilds the movements of a sale that has none from its payments
// that are neither voided nor rejected, the advance taken off once; a payment it
// covers whole moves none.
TEST_P(PosSave, TheDrawerCheckRebuildsMissingMovements)
{
    presentBreakdown();
    sale.payment.rows = {Pay("EF", "300.00"), Pay("TC", "290.00")};
    save();
    db().execute("DELETE FROM cuadre_caja_detalle");
    insert("facturas_formas_pago", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo",
                                    "fpa_monto", "fpa_estado"},
           {"01", "01", "FC", 1, 3, "CK", 50, "N"});
    SaleContext ctx;
    ctx.user = "CAJERO";
    ctx.date = QDate(2026, 12, 14);
    ctx.cashBox = "01";

    ValidaCuadreCaja(dm.context(), SaleKey{"01", "01", "FC", 1}, ctx, true, M("350"));

    QStringList movements;
    for (const Row& m : db().rows("SELECT fpa_codigo, trs_monto, ccd_turno FROM cuadre_caja_detalle ORDER BY ccd_item"))
        movements << m.text("fpa_codigo") + " " + m.money("trs_monto").toText(2) + " " + m.text("ccd_turno");
    EXPECT_EQ(movements, (QStringList{"TC 240.00 1"})) << "the cash row the advance covers moves none";
}

// Two workstations saving at once never share a number or an e-NCF.
TEST_P(PosSave, TwoConnectionsSavingAtOnceGetDistinctNumbersAndENcfs)
{
    constexpr int kSaves = 100;
    std::mutex mutex;
    QList<qint64> numbers;
    QStringList ncfs;
    const PosSale model = sale;
    const PosFormState modelForm = form;
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        Session ws = s;
        ScriptedPrompt p;
        const SessionContext context{connection, ws, p};
        for (int i = 0; i < kSaves; ++i) {
            PosSale one = model;
            PosFormState f = modelForm;
            const PosSaveResult r = SavePosSale(context, one, f);
            std::lock_guard lock(mutex);
            numbers << r.number;
            ncfs << r.fiscalNumber;
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(numbers.size(), 2 * kSaves);
    std::sort(numbers.begin(), numbers.end());
    ncfs.sort();
    for (int i = 0; i < 2 * kSaves; ++i) {
        ASSERT_EQ(numbers[i], i + 1);
        ASSERT_EQ(ncfs[i], FiscalReceiptNumber("E32", i + 1));
    }
    EXPECT_EQ(count("facturas"), 2 * kSaves);
    EXPECT_EQ(count("ecf_estados"), 2 * kSaves);
}

// A sale on screen never writes another document's number or e-NCF. FC 1 shown with
// another type put over it is refused, and so is a fiscal number shown that is not the
// one stored on the sale, before anything is written; a new sale takes its own e-NCF
// whatever the screen kept of the sale before it.
TEST_P(PosSave, ASaleNeverTakesAnotherDocumentsNumberOrENcf)
{
    ASSERT_TRUE(save().saved);
    ASSERT_EQ(sale.header.ncfSequence, "0000000001");
    const PosSale fc1 = sale;
    const QStringList tables{"facturas", "facturas_detalle", "facturas_formas_pago", "cuadre_caja_detalle",
                             "ecf_estados", "clases_documentos"};
    struct Case {
        const char* name;
        QString storedType;
        QString refusal;
    };
    const Case cases[] = {
        {"another type over the stored sale", "FC", StoredSaleTypeChangeText()},
        {"the e-NCF of a sale of another type", "",
         "STOP!!! El comprobante fiscal en pantalla no es el de la factura PV-1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale = fc1;
        sale.storedType = c.storedType;
        sale.header.documentType = "PV";
        const QStringList before = EveryRow(db(), tables);
        EXPECT_EQ(refusal(), c.refusal);
        EXPECT_EQ(EveryRow(db(), tables), before);
    }

    // A new sale: whatever fiscal number the screen still shows, the sale takes its
    // own, and its e-CF state names that one.
    sale = fc1;
    sale.storedType.clear();
    sale.header.saleNumber.clear();
    const PosSaveResult second = save();
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.fiscalNumber, "E320000000002");
    EXPECT_EQ(sale.header.ncfSequence, "0000000002");
    for (const char* sql : {"SELECT fac_ncf FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?",
                            "SELECT comprobante FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?"})
        EXPECT_EQ(db().scalar(sql, {"FC", 2}).toString().trimmed(), "E320000000002") << sql;
}

// The drawer is read again inside the save's transaction, as it stands after another
// workstation closed it: a new sale enters the shift its drawer has open now and is
// refused, naming the drawer, on a drawer closed since the window read it (a partial
// close, a shift close); a sale saved again keeps the shift it was first saved in,
// whatever the drawer has now, and is refused once that shift is counted. A refused
// save writes nothing.
TEST_P(PosSave, ASaleEntersOnlyTheShiftItsDrawerHasOpenNow)
{
    const std::unique_ptr<Database> other = testDatabase().connect();
    const QStringList tables{"facturas", "facturas_detalle", "facturas_formas_pago", "cuadre_caja_detalle",
                             "ecf_estados"};
    const PosSale fresh = sale;
    // What the closing workstation leaves: the drawer's state and shift, and the state
    // of its shift 1 (none: no shift row).
    const auto drawerBecomes = [&](const QString& state, const QString& shift, const QString& shiftOneState) {
        other->execute("UPDATE caja SET caj_estado = ?, caj_turno = ? WHERE cia_codigo = ? AND loc_codigo = ? AND "
                       "caj_codigo = ?",
                       {state, shift, "01", "01", "01"});
        other->execute("UPDATE cuadre_caja_moneda SET cca_estado = ? WHERE cia_codigo = ? AND caj_codigo = ? AND "
                       "cca_turno = ?",
                       {shiftOneState, "01", "01", "1"});
    };
    const QString closed = QStringLiteral("Esta caja no está abierta!!! (caja 01)");
    struct Case {
        const char* name;
        bool savedBefore;           // the sale was saved in shift 1 and is saved again
        QString drawerState;        // the drawer as the other workstation left it
        QString drawerShift;
        QString shiftOneState;
        QString windowShift;        // what the window's drawer box read
        QString refusal;
        QString movementShift;      // of the movements written
    };
    const Case cases[] = {
        {"a new sale, drawer open", false, "A", "1", "A", "1", "", "1"},
        {"a new sale after a partial close", false, "C", "1", "A", "1", closed, ""},
        {"a new sale after a shift close", false, "C", "1", "C", "1", closed, ""},
        {"a new sale after the drawer was opened again in shift 2", false, "A", "2", "C", "1", "", "2"},
        {"a sale saved again after a partial close", true, "C", "1", "A", "1", "", "1"},
        {"a sale saved again while shift 2 is open and 1 is not counted", true, "A", "2", "A", "2", "", "1"},
        {"a sale saved again unchanged once its shift was counted", true, "A", "2", "C", "2", "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM cuadre_caja_moneda");
        drawerBecomes("A", "1", "A");
        sale = fresh;
        form.drawerShift = "1";
        if (c.savedBefore) {
            ASSERT_TRUE(save().saved);
            RecordShiftOfDocument(db(), "FC", sale.header.saleNumber.toLongLong(), "A");
        } else {
            db().insert(BaseTable("cuadre_caja_moneda"),
                        Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                            {"cca_fecha_inicio", QDate(2026, 12, 14)}, {"cca_turno", "1"}, {"mon_codigo", "DOP"},
                            {"usr_codigo", "CAJERO"}, {"cca_estado", "A"}});
        }
        drawerBecomes(c.drawerState, c.drawerShift, c.shiftOneState);
        // The count of shift 1 closes its movements.
        if (c.shiftOneState == u"C")
            other->execute("UPDATE cuadre_caja_detalle SET ccd_estado = 'C' WHERE caj_codigo = ? AND ccd_turno = ?",
                           {"01", "1"});
        form.drawerShift = c.windowShift;
        const QStringList before = EveryRow(db(), tables);
        QString refused;
        qint64 number = 0;
        try {
            number = save().number;
        } catch (const Refusal& e) {
            refused = e.text();
        }
        EXPECT_EQ(refused, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(EveryRow(db(), tables), before);
            continue;
        }
        const QList<Row> movements =
            db().rows("SELECT ccd_turno FROM cuadre_caja_detalle WHERE tdo_codigo = ? AND trs_numero = ?", {"FC", number});
        ASSERT_FALSE(movements.isEmpty());
        for (const Row& m : movements)
            EXPECT_EQ(m.text("ccd_turno").trimmed(), c.movementShift);
    }
}

QUORBIT_ON_ALL_ENGINES(PosSave);

}  // namespace
