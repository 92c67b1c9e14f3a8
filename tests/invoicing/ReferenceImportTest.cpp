#include "invoicing/ReferenceImport.h"

#include "sales/InvoicePricing.h"
#include "sales/ReferenceDocumentsFixture.h"
#include "invoicing/InvoiceLoading.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "posting/InvoicePosting.h"
#include "posting/PreInvoicePosting.h"
#include "posting/SalesReturnPosting.h"
#include "schema/BaseSchema.h"

#include <ostream>
#include <tuple>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

PreInvoiceMergeFilter Picked(const QList<PreInvoiceKey>& keys)
{
    PreInvoiceMergeFilter filter;
    filter.keys = keys;
    return filter;
}

// The stored quotations and pre-invoices with a new cash invoice FC on screen.
class ReferenceImport : public ReferenceDocumentsTest {
protected:
    void SetUp() override
    {
        ReferenceDocumentsTest::SetUp();
        doc.settings = LoadInvoiceSettings(dm);
        LoadHeaderSettings(dm, doc.settings);
        doc.tdo_codigo = "FC";
        DocumentTypeExit(dm, doc, view);
        doc.lines = {SampleLine("0005", 1, 10), SaleLine()};
    }

    // Leaves the reference number box with `typed` in it; the field a refusal names,
    // or nothing when the exit went through.
    std::optional<QString> leaveReference(const QString& type, const QString& typed)
    {
        doc.tdo_codigo_referencia = type;
        try {
            outcome = ReferenceNumberExit(dm, doc, view, typed, CustomerScreenState());
        } catch (const Refusal& refusal) {
            ShowRefusal(prompt, refusal);
            return refusal.focus();
        }
        return std::nullopt;
    }

    // A new cash invoice FC of receipt type E32 on screen, the picked pre-invoices merged
    // into it; false when the merge read nothing.
    bool mergeIntoNewInvoice(const QList<PreInvoiceKey>& keys)
    {
        const auto merged = ReadMergedPreInvoices(dm, Picked(keys));
        if (!merged)
            return false;
        EXPECT_EQ(merged->keys, keys);
        doc = SampleInvoiceHeader("FC", "", "", "E32");
        doc.settings = LoadInvoiceSettings(dm);
        LoadHeaderSettings(dm, doc.settings);
        doc.settings.ncfByCompany = true;
        DocumentTypeExit(dm, doc, view);
        ApplyMergedPreInvoices(dm, doc, view, *merged, CustomerScreenState());
        return true;
    }

    // Saves the invoice on screen and posts it; its number.
    qint64 saveAndPost()
    {
        Notices notices;
        const SavedInvoice saved = SaveInvoice(dm, doc, RecalculatedTotals(doc, true), std::nullopt, notices);
        Transaction tx(db());
        PostInvoice(dm, "FC", saved.number);
        tx.commit();
        return saved.number;
    }

    QStringList articles() const
    {
        QStringList list;
        for (const SaleLine& l : doc.lines)
            list << l.art_codigo;
        return list;
    }

    SaleDocument doc;
    InvoiceHeaderView view;
    ReferenceImportOutcome outcome;
};

// A quotation is copied with its customer, seller, term and lines; a line without
// warehouse takes the location's default.
TEST_P(ReferenceImport, AQuotationIsImported)
{
    quotation(4, "P", {{"0001", "", 2, 118, 100}, {"0002", "01", 1, 59, 50}});
    ASSERT_EQ(leaveReference("CT", "4"), std::nullopt);
    EXPECT_EQ(outcome.result, ReferenceImportResult::Imported);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(doc.referenceLocation, "01");
    EXPECT_EQ(doc.clt_codigo, "3");
    EXPECT_EQ(doc.customerName, "CLIENTE COTIZADO");
    EXPECT_EQ(doc.walkIn.address, "CALLE 1");
    EXPECT_EQ(doc.walkIn.phone, "809-555-0001");
    EXPECT_EQ(doc.cpa_codigo, "00");
    EXPECT_EQ(doc.fac_concepto, "COTIZACION DE PRUEBA");
    EXPECT_EQ(doc.fac_codigo_referencia, 4);
    ASSERT_EQ(articles(), QStringList({"0001", "0002", ""}));
    const SaleLine& first = doc.lines.at(0);
    EXPECT_EQ(first.alm_codigo, "01");
    EXPECT_EQ(first.quantity, 2);
    EXPECT_EQ(first.price, 118);
    EXPECT_EQ(first.netPrice, 100);
    EXPECT_EQ(first.itbis, M("36"));
    EXPECT_EQ(first.total, M("236"));
    EXPECT_TRUE(first.taxable);
}

// A pre-invoice scanned as a label ("PF" padded to four characters, then the number)
// is split into the reference type and number and copied with its buyer's data.
TEST_P(ReferenceImport, AScannedPreInvoiceLabelIsImported)
{
    preInvoice("PF", 12, "3", {{"0001", "01", 2, 90, 76.27}, {"0002", "01", 1, 118, 100}});
    ASSERT_EQ(leaveReference("PE", "pf  12"), std::nullopt);
    EXPECT_EQ(outcome.result, ReferenceImportResult::Imported);
    EXPECT_EQ(doc.tdo_codigo_referencia, "PF");
    EXPECT_EQ(doc.fac_codigo_referencia, 12);
    EXPECT_EQ(doc.clt_codigo, "3");
    EXPECT_EQ(doc.customerName, "CLIENTE 3");
    EXPECT_EQ(doc.clt_rnc, "00000000002");
    EXPECT_EQ(doc.walkIn.idNumber, "00000000002");
    EXPECT_EQ(doc.fac_concepto, "PREFACTURA 12");
    ASSERT_EQ(articles(), QStringList({"0001", "0002", ""}));
    // Below its minimum price of 100, the first line waits for authorisation.
    EXPECT_TRUE(doc.lines.at(0).outsideLimits);
    EXPECT_FALSE(doc.lines.at(1).outsideLimits);
    EXPECT_EQ(doc.lines.at(1).comment, "NOTA 2");
    EXPECT_EQ(doc.lines.at(1).commissionPercent, 2);
    EXPECT_EQ(doc.lines.at(1).unitCost, 80);
}

// The invoice takes the currency and rate of the quotation or pre-invoice it imports:
// the prices and costs come over as they are, in that currency. The rate stored with
// the document wins over the day's; without one the day's is taken, and a document
// without a currency is in pesos.
TEST_P(ReferenceImport, TheInvoiceTakesTheReferencesCurrencyAndRate)
{
    db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLARES"}});
    db().insert(BaseTable("monedas_conversion"),
                Row{{"fecha", QDate(2020, 1, 1)}, {"mon_codigo", "USD"}, {"mon_codigo_base", "DOP"}, {"mon_tasa", 58.5}});
    const QList<StoredLine> lines{{"0001", "01", 2, 11.8, 10}};
    const Row usd{{"mon_codigo", "USD"}, {"mon_tasa", 60.25}};
    quotation(4, "P", lines, usd);
    preInvoice("PF", 12, "3", lines, usd);
    preInvoice("PF", 13, "3", lines, Row{{"mon_codigo", "USD"}, {"mon_tasa", 0}});
    preInvoice("PF", 14, "3", lines);
    struct Case {
        const char* name;
        const char* type;
        const char* number;
        QString currency;
        double rate;
    };
    const Case cases[] = {
        {"a quotation in dollars", "CT", "4", "USD", 60.25},
        {"a pre-invoice in dollars", "PF", "12", "USD", 60.25},
        {"a pre-invoice in dollars without its rate", "PF", "13", "USD", 58.5},
        {"a pre-invoice without a currency", "PF", "14", "DOP", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The invoice on screen was in another currency at another rate.
        doc.fac_fecha = QDate(2026, 12, 15);
        doc.mon_codigo = c.currency == "USD" ? "DOP" : "USD";
        doc.exchangeRate = 70;
        ASSERT_EQ(leaveReference(c.type, c.number), std::nullopt);
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(doc.mon_codigo, c.currency);
        EXPECT_DOUBLE_EQ(doc.exchangeRate, c.rate);
        EXPECT_EQ(doc.rateOperator, "*");
        ASSERT_EQ(articles(), QStringList({"0001", ""}));
        EXPECT_EQ(doc.lines.at(0).netPrice, 10);
        EXPECT_EQ(doc.lines.at(0).price, 11.8);
        EXPECT_EQ(doc.lines.at(0).total, M("23.60"));
    }
}

// Merged pre-invoices in dollars bring their currency and rate as one does: the
// invoice on screen in pesos takes them, and the prices come over as they are.
TEST_P(ReferenceImport, MergedPreInvoicesBringTheirCurrencyAndRate)
{
    db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLARES"}});
    db().insert(BaseTable("monedas_conversion"),
                Row{{"fecha", QDate(2020, 1, 1)}, {"mon_codigo", "USD"}, {"mon_codigo_base", "DOP"}, {"mon_tasa", 58.5}});
    const Row usd{{"mon_codigo", "USD"}, {"mon_tasa", 60.25}};
    preInvoice("PF", 1, "3", {{"0001", "01", 2, 11.8, 10}}, usd);
    preInvoice("PF", 2, "3", {{"0001", "01", 1, 11.8, 10}}, usd);
    const auto merged = ReadMergedPreInvoices(dm, Picked({{"PF", 1}, {"PF", 2}}));
    ASSERT_TRUE(merged.has_value());
    doc.fac_fecha = QDate(2026, 12, 15);
    doc.mon_codigo = "DOP";
    doc.exchangeRate = 1;
    ApplyMergedPreInvoices(dm, doc, view, *merged, CustomerScreenState());
    EXPECT_EQ(doc.mon_codigo, "USD");
    EXPECT_DOUBLE_EQ(doc.exchangeRate, 60.25);
    ASSERT_EQ(articles(), QStringList({"0001", ""}));
    EXPECT_EQ(doc.lines.at(0).price, 11.8);
    EXPECT_EQ(doc.lines.at(0).total, M("35.40"));
}

// A reference that cannot be invoiced is refused with its own message; the grid is
// kept and the reference number emptied, so the save closes nothing.
TEST_P(ReferenceImport, RefusedReferencesLeaveTheGridAndNoNumber)
{
    quotation(4, "A", {{"0001", "01", 1, 118, 100}});
    quotation(5, "R", {{"0001", "01", 1, 118, 100}});
    preInvoice("PF", 6, "3", {{"0001", "01", 1, 118, 100}}, {{"prf_estado", "A"}});
    preInvoice("PF", 7, "3", {{"0001", "01", 1, 118, 100}}, {{"prf_estado", "R"}});
    preInvoice("PF", 8, "3", {});
    struct Case {
        const char* type;
        const char* number;
        QString message;
        QString focus;
    };
    const QString notFound = "Transacción no encontrada.!";
    const Case cases[] = {
        {"CT", "4", "Esta cotizacion fue convertida anteriormente a factura.", "editfac_codigo_referencia"},
        {"CT", "5", "Esta cotización está Rechazada.", ""},
        {"CT", "9", notFound, "editfac_codigo_referencia"},
        {"PF", "6", "Esta Prefactura ya fue convertida en factura anteriormente.", "editfac_codigo_referencia"},
        {"PF", "7", "Esta prefactura está Rechazada.", ""},
        {"PF", "8", notFound, "editfac_codigo_referencia"},
        {"PF", "PF  99", notFound, "editfac_codigo_referencia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "-" + c.number);
        prompt.clear();
        EXPECT_EQ(leaveReference(c.type, c.number), c.focus);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(doc.fac_codigo_referencia, 0);
        EXPECT_EQ(articles(), QStringList({"0005", ""}));
    }
}

// Nothing is imported onto a saved invoice, nor without a reference type.
TEST_P(ReferenceImport, NothingIsImportedOntoASavedInvoice)
{
    quotation(4, "P", {{"0001", "01", 1, 118, 100}});
    doc.fac_codigo = 3;
    EXPECT_EQ(leaveReference("CT", "4"), std::nullopt);
    EXPECT_EQ(outcome.result, ReferenceImportResult::Skipped);
    doc.fac_codigo = 0;
    EXPECT_EQ(leaveReference("", "4"), std::nullopt);
    EXPECT_EQ(outcome.result, ReferenceImportResult::Skipped);
    EXPECT_EQ(articles(), QStringList({"0005", ""}));
}

// Two pre-invoices of one customer become one invoice: lines of the same article
// and price are added up, another price stays a line of its own, and every line's
// total is its quantity times its price. The save then marks exactly those two.
TEST_P(ReferenceImport, TwoPreInvoicesOfOneCustomerMergeAndAreMarkedBySave)
{
    preInvoice("PF", 1, "3", {{"0001", "01", 2, 118, 100}, {"0002", "01", 1, 59, 50}});
    preInvoice("PF", 2, "3", {{"0001", "01", 1, 118, 100}, {"0001", "01", 1, 236, 200}});
    preInvoice("PE", 1, "3", {{"0003", "01", 1, 118, 100}});

    ASSERT_TRUE(mergeIntoNewInvoice({{"PF", 1}, {"PF", 2}}));

    EXPECT_EQ(doc.clt_codigo, "3");
    EXPECT_EQ(doc.fac_concepto, "PREFACTURA 1");
    ASSERT_EQ(articles(), QStringList({"0001", "0001", "0002", ""}));
    struct Expected {
        double quantity;
        double price;
        Money total;
    };
    const Expected expected[] = {{3, 118, M("354")}, {1, 236, M("236")}, {1, 59, M("59")}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SaleLine& l = doc.lines.at(i);
        EXPECT_EQ(l.quantity, expected[i].quantity);
        EXPECT_EQ(l.price, expected[i].price);
        EXPECT_EQ(l.total, expected[i].total);
        EXPECT_EQ(l.total, Money::fromProduct(l.quantity, l.price, Rounding::RoundTo2Decimals()));
    }
    EXPECT_EQ(doc.preInvoicePick.keys, (QList<PreInvoiceKey>{{"PF", 1}, {"PF", 2}}));
    EXPECT_EQ(doc.mon_codigo, "DOP");

    Notices notices;
    const SavedInvoice saved = SaveInvoice(dm, doc, RecalculatedTotals(doc, true), std::nullopt, notices);
    for (const auto& [type, code, invoiced] :
         QList<std::tuple<QString, int, bool>>{{"PF", 1, true}, {"PF", 2, true}, {"PE", 1, false}}) {
        SCOPED_TRACE((type + "-" + QString::number(code)).toStdString());
        const auto header = db().row("SELECT * FROM prefacturas WHERE tdo_codigo = ? AND prf_codigo = ?", {type, code});
        EXPECT_EQ(header->text("prf_indicador_facturada").trimmed(), invoiced ? "S" : "");
        EXPECT_EQ(header->integer("numero_factura"), invoiced ? saved.number : 0);
    }
}


// Goods leave the warehouse once: an invoice that takes pre-invoices whose
// authorisation moved their stock moves only what they did not move; a type that
// moves no stock leaves the invoice to move it all.
TEST_P(ReferenceImport, GoodsOfAnAuthorisedPreInvoiceLeaveTheWarehouseOnce)
{
    struct Case {
        const char* name;
        const char* affectsStock;           // the PF type's tdo_afecta_existencia
        QList<std::pair<double, bool>> pre;  // each pre-invoice: quantity of 0002, authorised
        double afterAuthorisation;
        double afterInvoice;
    };
    const Case cases[] = {
        {"one authorised", "S", {{2, true}}, 98, 98},
        {"authorised and not", "S", {{2, true}, {1, false}}, 98, 97},
        {"two authorised", "S", {{2, true}, {3, true}}, 95, 95},
        {"type moves no stock", "N", {{2, true}}, 100, 98},
    };
    auto onHand = [this] {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' "
                           "AND alm_codigo = '01' AND tpi_codigo = '01' AND art_codigo = '0002'")
            .toDouble();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM prefacturas_detalle");
        db().execute("DELETE FROM prefacturas");
        db().execute("DELETE FROM transacciones_inv_detalle");
        db().execute("DELETE FROM transacciones_inv");
        db().execute("UPDATE articulos_almacen SET ara_existencia = 100 WHERE art_codigo = '0002'");
        db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = ?, tdo_entrada_salida = 'S' "
                     "WHERE tdo_codigo = 'PF'",
                     {c.affectsStock});
        QList<PreInvoiceKey> keys;
        for (const auto& [quantity, authorised] : c.pre) {
            const qint64 number = keys.size() + 1;
            preInvoice("PF", number, "3", {{"0002", "01", quantity, 118, 100}}, {{"alm_codigo", "01"}});
            keys << PreInvoiceKey{"PF", number};
            if (authorised) {
                Transaction tx(db());
                PostPreInvoiceInventory(dm, ReadPreInvoiceForPosting(dm, "PF", number), "");
                tx.commit();
            }
        }
        EXPECT_EQ(onHand(), c.afterAuthorisation);

        ASSERT_TRUE(mergeIntoNewInvoice(keys));
        const qint64 number = saveAndPost();
        EXPECT_EQ(onHand(), c.afterInvoice);
        EXPECT_EQ(db().scalar("SELECT COALESCE(SUM(dti_cantidad), 0) FROM transacciones_inv_detalle "
                              "WHERE tdo_codigo = 'FC' AND tri_codigo = ?",
                              {number})
                      .toDouble(),
                  c.afterAuthorisation - c.afterInvoice);
    }
}

// The posting takes off only what the pre-invoices merged into this very invoice
// moved: one merged into another invoice of the type, or into another type's invoice
// of the same number, leaves the invoice to move all its goods.
TEST_P(ReferenceImport, OnlyThePreInvoicesMergedIntoTheInvoiceCountAsMoved)
{
    struct Case {
        const char* name;
        const char* markedType;  // the invoice the pre-invoice is marked as merged into
        qint64 numberAfter;      // how far past the posted invoice's number
        double afterInvoice;     // 0002 on hand after the posting
    };
    const Case cases[] = {
        {"this invoice", "FC", 0, 98},
        {"the next invoice", "FC", 1, 96},
        {"another type's of the number", "FT", 0, 96},
    };
    db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S', tdo_entrada_salida = 'S' "
                 "WHERE tdo_codigo = 'PF'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM prefacturas_detalle");
        db().execute("DELETE FROM prefacturas");
        db().execute("DELETE FROM transacciones_inv_detalle WHERE tdo_codigo = 'PF'");
        db().execute("UPDATE articulos_almacen SET ara_existencia = 100 WHERE art_codigo = '0002'");
        preInvoice("PF", 1, "3", {{"0002", "01", 2, 118, 100}}, {{"alm_codigo", "01"}});
        {
            Transaction tx(db());
            PostPreInvoiceInventory(dm, ReadPreInvoiceForPosting(dm, "PF", 1), "");
            tx.commit();
        }
        ASSERT_TRUE(mergeIntoNewInvoice({{"PF", 1}}));
        Notices notices;
        const SavedInvoice saved = SaveInvoice(dm, doc, RecalculatedTotals(doc, true), std::nullopt, notices);
        db().execute("UPDATE prefacturas SET tdo_codigo_factura = ?, numero_factura = ? WHERE tdo_codigo = 'PF'",
                     {c.markedType, saved.number + c.numberAfter});
        {
            Transaction tx(db());
            PostInvoice(dm, "FC", saved.number);
            tx.commit();
        }
        EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' "
                              "AND alm_codigo = '01' AND tpi_codigo = '01' AND art_codigo = '0002'")
                      .toDouble(),
                  c.afterInvoice);
    }
}

// The pre-invoices merged into an invoice are that document's own: its save marks
// them and lets them go, so the next invoice saved from the same screen without
// "Limpiar" (a new one typed over the saved one, or its number box emptied) marks
// none of them and moves its own goods whole.
TEST_P(ReferenceImport, AMergeSavedIsNotMarkedOntoTheNextInvoice)
{
    db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S', tdo_entrada_salida = 'S' "
                 "WHERE tdo_codigo = 'PF'");
    auto onHand = [this] {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' "
                           "AND alm_codigo = '01' AND tpi_codigo = '01' AND art_codigo = '0002'")
            .toDouble();
    };
    for (const bool numberBoxEmptied : {false, true}) {
        SCOPED_TRACE(numberBoxEmptied ? "number box emptied" : "typed over the saved invoice");
        db().execute("DELETE FROM prefacturas_detalle");
        db().execute("DELETE FROM prefacturas");
        db().execute("UPDATE articulos_almacen SET ara_existencia = 100 WHERE art_codigo = '0002'");
        for (const qint64 number : {1, 2}) {
            preInvoice("PF", number, "3", {{"0002", "01", 5, 118, 100}}, {{"alm_codigo", "01"}});
            Transaction tx(db());
            PostPreInvoiceInventory(dm, ReadPreInvoiceForPosting(dm, "PF", number), "");
            tx.commit();
        }
        ASSERT_EQ(onHand(), 90);

        // 8 of the 10 units merged are sold; the other 2 come back.
        ASSERT_TRUE(mergeIntoNewInvoice({{"PF", 1}, {"PF", 2}}));
        ASSERT_EQ(doc.lines.first().art_codigo, "0002");
        doc.lines.first().quantity = 8;
        RecalculateLineAmounts(doc, doc.lines.first());
        const qint64 first = saveAndPost();
        EXPECT_EQ(onHand(), 92);
        EXPECT_TRUE(doc.preInvoicePick.isEmpty());

        if (numberBoxEmptied) {
            doc.fac_codigo = 0;
            PrepareNewInvoice(dm, doc);
        } else {
            doc.fac_codigo = 0;
            doc.loadedKey = InvoiceKey();
            doc.loadedState.clear();
            doc.ncf_secuencia.clear();
        }
        doc.lines = {SampleLine("0002", 4, 100), SaleLine()};
        const qint64 second = saveAndPost();
        ASSERT_NE(second, first);
        EXPECT_EQ(onHand(), 88) << "the next invoice's 4 units leave, none comes back";
        EXPECT_EQ(db().scalar("SELECT COALESCE(SUM(dti_cantidad), 0) FROM transacciones_inv_detalle "
                              "WHERE tdo_codigo = 'FC' AND tri_codigo = ?",
                              {second})
                      .toDouble(),
                  4);
        for (const qint64 number : {1, 2}) {
            SCOPED_TRACE(number);
            const auto header = db().row("SELECT * FROM prefacturas WHERE tdo_codigo = 'PF' AND prf_codigo = ?",
                                         {number});
            EXPECT_EQ(header->text("tdo_codigo_factura").trimmed(), "FC");
            EXPECT_EQ(header->integer("numero_factura"), first);
        }
    }
}

// What an authorised pre-invoice took and its invoice no longer sells comes back
// into the warehouse when the invoice is posted, as a line of its own at the cost it
// left at; a return of the whole invoice then gives back what the invoice sold, so
// the warehouse ends where it began.
TEST_P(ReferenceImport, GoodsAPreInvoiceTookBeyondItsInvoiceComeBack)
{
    struct Case {
        const char* name;
        double invoiced;       // the merged line of 0002 after the clerk changed it
        double added;          // a line of 0005 added to the invoice, 0 for none
        double afterInvoice;   // 0002 on hand after the posting
        double surplus;        // 0002 brought back by the posting
    };
    const Case cases[] = {
        {"raised", 3, 0, 97, 0},
        {"lowered", 1, 0, 99, 1},
        {"equal", 2, 0, 98, 0},
        {"added", 2, 4, 98, 0},
        {"lowered and added", 1, 4, 99, 1},
    };
    auto onHand = [this](const char* article) {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' "
                           "AND alm_codigo = '01' AND tpi_codigo = '01' AND art_codigo = ?",
                           {article})
            .toDouble();
    };
    db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S', tdo_entrada_salida = 'S' "
                 "WHERE tdo_codigo = 'PF'");
    qint64 returnNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM prefacturas_detalle");
        db().execute("DELETE FROM prefacturas");
        db().execute("DELETE FROM transacciones_inv_detalle WHERE tdo_codigo = 'PF'");
        db().execute("UPDATE articulos_almacen SET ara_existencia = 100 WHERE art_codigo IN ('0002', '0005')");
        preInvoice("PF", 1, "3", {{"0002", "01", 2, 118, 100}}, {{"alm_codigo", "01"}});
        // The pre-invoice's goods left at 80.00 a unit.
        db().execute("UPDATE prefacturas_detalle SET dpf_costo_total = ? WHERE tdo_codigo = 'PF'",
                     {Money::fromWhole(160).toVariant()});
        {
            Transaction tx(db());
            PostPreInvoiceInventory(dm, ReadPreInvoiceForPosting(dm, "PF", 1), "");
            tx.commit();
        }
        ASSERT_EQ(onHand("0002"), 98);

        ASSERT_TRUE(mergeIntoNewInvoice({{"PF", 1}}));
        ASSERT_EQ(doc.lines.first().art_codigo, "0002");
        doc.lines.first().quantity = c.invoiced;
        RecalculateLineAmounts(doc, doc.lines.first());
        if (c.added > 0)
            doc.lines.insert(1, SampleLine("0005", c.added, 10));
        const qint64 number = saveAndPost();
        EXPECT_EQ(onHand("0002"), c.afterInvoice);
        EXPECT_EQ(onHand("0005"), 100 - c.added);
        const QList<Row> movement =
            db().rows("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'FC' AND tri_codigo = ? "
                      "AND art_codigo = '0002' ORDER BY dti_item",
                      {number});
        double moved = 0;
        for (const Row& m : movement)
            moved += m.number("dti_cantidad");
        EXPECT_EQ(moved, 98 - c.afterInvoice);
        if (c.surplus > 0) {
            // The surplus is a line of its own after the invoice's, at 80.00 a unit.
            ASSERT_EQ(movement.size(), 1);
            EXPECT_EQ(movement.first().number("dti_cantidad"), -c.surplus);
            EXPECT_GT(movement.first().integer("dti_item"), qint64(doc.lines.size() - 1));
            EXPECT_EQ(movement.first().money("dti_costo_unitario"), Money::fromWhole(80));
            EXPECT_EQ(movement.first().money("dti_costo_total"), Money::fromWhole(-80) * qint64(c.surplus));
        }

        // The whole invoice comes back.
        const QList<Row> sold = db().rows("SELECT * FROM facturas_detalle WHERE tdo_codigo = 'FC' AND fac_codigo = ? "
                                          "ORDER BY dfa_item",
                                          {number});
        ++returnNumber;
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", returnNumber},
                        {"dev_fecha", QDate(2026, 12, 15)}, {"dev_neto", Money().toVariant()},
                        {"dev_costo", Money().toVariant()}, {"alm_codigo", "01"}, {"clt_codigo", doc.clt_codigo},
                        {"cpa_codigo", "00"}, {"tdo_codigo_referencia", "FC"}, {"fac_codigo_referencia", number},
                        {"mon_codigo", "DOP"}, {"mon_tasa", 1}, {"dev_estado", "P"}});
        for (const Row& line : sold)
            db().insert(BaseTable("devoluciones_ventas_detalle"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", returnNumber},
                            {"dde_item", line.integer("dfa_item")}, {"art_codigo", line.text("art_codigo")},
                            {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"unm_codigo", line.text("unm_codigo")},
                            {"dde_cantidad", line.number("dfa_cantidad")}, {"dde_fecha", QDate(2026, 12, 15)},
                            {"dde_costo_unitario", line.valueOf("dfa_costo_unitario")},
                            {"dde_costo_total", line.valueOf("dfa_costo_total")}, {"dde_estado", "P"}});
        {
            Transaction tx(db());
            PostSalesReturn(dm, "DV", returnNumber);
            tx.commit();
        }
        EXPECT_EQ(onHand("0002"), 100);
        EXPECT_EQ(onHand("0005"), 100);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReferenceImport);
