/*
 * Turns a pre-invoice in memory into its stored rows: one header in prefacturas and its lines in
 * prefacturas_detalle, both under the same four-part key. The header goes first, because its
 * function returns the idprefactura that the caller then hands to the lines. Updates rewrite the
 * header in place, while the lines are deleted and inserted again. One test decides which lines
 * count, and one cost calculation serves both tables, so the header's cost agrees with the stored
 * lines. Nothing here opens or commits a transaction, so a caller that wants both writes to stand
 * or fall together must hold one around them.
 */
#include "preinvoices/PreInvoiceRows.h"

#include "platform/Database.h"
#include "sales/InvoiceAmounts.h"
#include "sales/InvoiceLines.h"
#include "schema/BaseSchema.h"

namespace quorbit {

namespace {

// The four placeholders are bound by position from KeyParams, so the order of columns here and of
// values there must change together.
const QString kKeyCondition =
    QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?");

QVariantList KeyParams(const SaleKey& key)
{
    return {key.company, key.location, key.documentType, key.number};
}

// Serves both as the condition of an update and as the starting columns of a new row.
Row KeyRow(const SaleKey& key)
{
    return Row{{QStringLiteral("cia_codigo"), key.company},
               {QStringLiteral("loc_codigo"), key.location},
               {QStringLiteral("tdo_codigo"), key.documentType},
               {QStringLiteral("prf_codigo"), key.number}};
}

// An invalid date becomes a null that still carries the date type, rather than a variant with no
// type at all.
QVariant DateOrNull(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

QString Flag(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

// The line's cost to the cent, as dpf_costo_total stores it: from the unit cost as
// dpf_costo_unitario keeps it.
Money LineCost(const SaleLine& line)
{
    // The unit cost is rounded before the multiplication and the product after it: 3 x 1.2345678
    // becomes 3 x 1.234568 = 3.703704, stored as 3.70.
    return Money::fromProduct(line.quantity, SixDecimals(line.unitCost), Rounding::TiesToEven()).roundTo2Decimals();
}

// A text cut to the width of its column: the grid may hold a longer description than
// the line keeps.
QString Fitted(const QString& text, int width)
{
    return text.left(width);
}

}  // namespace

// The description alone decides: a line with an article code but a description of spaces is not
// saved, and one with a description but no code is.
bool IsSavedPreInvoiceLine(const SaleLine& line)
{
    return !line.art_descripcion.trimmed().isEmpty();
}

Money PreInvoiceCostTotal(const QList<SaleLine>& lines)
{
    Money total;
    for (const SaleLine& line : lines)
        if (IsSavedPreInvoiceLine(line))
            total += LineCost(line);
    return total;
}

qint64 WritePreInvoiceHeader(Database& db, const SaleKey& key, const PreInvoice& preInvoice, bool insert)
{
    const SaleDocument& doc = preInvoice.sale;
    const FinancingBreakdown& plan = doc.financing;
    const InvoiceTotals& totals = preInvoice.totals;
    Row r;
    // With a blank reference type neither column enters the row, so a reference number is not
    // written without its type.
    if (!doc.tdo_codigo_referencia.trimmed().isEmpty()) {
        r.insert(QStringLiteral("tdo_codigo_referencia"), doc.tdo_codigo_referencia.trimmed());
        r.insert(QStringLiteral("prf_codigo_referencia"), QString::number(doc.fac_codigo_referencia));
    }
    r.insert(QStringLiteral("prf_fecha"), doc.fac_fecha);
    r.insert(QStringLiteral("clt_codigo"), doc.clt_codigo);
    r.insert(QStringLiteral("nombre_cliente"), doc.customerName);
    r.insert(QStringLiteral("direccion_cliente"), preInvoice.header.address);
    r.insert(QStringLiteral("telefono_cliente"), preInvoice.header.phone);
    r.insert(QStringLiteral("rnc_cliente"), doc.clt_rnc);
    r.insert(QStringLiteral("ven_codigo"), doc.ven_codigo);
    r.insert(QStringLiteral("cpa_codigo"), doc.cpa_codigo);
    r.insert(QStringLiteral("alm_codigo"), preInvoice.header.alm_codigo);
    r.insert(QStringLiteral("prf_concepto"), doc.fac_concepto);
    // The five totals are stored as the caller computed them; the cost below is the one amount
    // worked out here from the lines.
    r.insert(QStringLiteral("prf_bruto"), totals.gross.toVariant());
    r.insert(QStringLiteral("prf_descuento"), totals.discount.toVariant());
    r.insert(QStringLiteral("prf_subtotal"), totals.subtotal.toVariant());
    r.insert(QStringLiteral("prf_impuesto"), totals.itbis.toVariant());
    r.insert(QStringLiteral("prf_neto"), totals.net.toVariant());
    r.insert(QStringLiteral("prf_costo"), PreInvoiceCostTotal(doc.lines).toVariant());
    r.insert(QStringLiteral("mon_codigo"), doc.mon_codigo);
    r.insert(QStringLiteral("mon_tasa"), doc.exchangeRate);
    // These two values also go into an update, so the caller has to rule out an authorised or
    // applied document beforehand, as SavePreInvoice does with CheckStoredDocument.
    r.insert(QStringLiteral("prf_estado"), QStringLiteral("P"));
    r.insert(QStringLiteral("prf_orden"), doc.orderNumbers);
    r.insert(QStringLiteral("prf_indicador_autorizada"), QStringLiteral("N"));
    r.insert(QStringLiteral("caj_codigo"), doc.caj_codigo);
    r.insert(QStringLiteral("prf_delivery"), Flag(preInvoice.header.delivery));
    r.insert(QStringLiteral("prf_inicial"), plan.initialPayment.toVariant());
    r.insert(QStringLiteral("prf_completivo_inicial"), plan.initialTopUp.toVariant());
    r.insert(QStringLiteral("prf_inicial_nopagado"), plan.unpaidInitial.toVariant());
    r.insert(QStringLiteral("prf_monto_cuota"), plan.instalmentAmount.toVariant());
    r.insert(QStringLiteral("prf_cantidad_cuotas"), plan.instalments);
    // An emptied due date is stored empty: a date of an earlier save does not stay.
    r.insert(QStringLiteral("prf_vence_completivo_inicial"), DateOrNull(plan.topUpDue));
    r.insert(QStringLiteral("prf_vence_inicial_nopagado"), DateOrNull(plan.unpaidInitialDue));
    if (preInvoice.header.interestInPrices)
        r.insert(QStringLiteral("prf_interes"), preInvoice.header.interestPercent);
    else
        r.insert(QStringLiteral("ncf_codigo"), doc.ncf_codigo);

    const TableDef& table = BaseTable(QStringLiteral("prefacturas"));
    // The key goes in as the condition and stays out of the written columns, so a rewrite cannot
    // move the document to another key.
    if (!insert) {
        db.update(table, KeyRow(key), r);
        return db.scalar(QStringLiteral("SELECT idprefactura FROM prefacturas WHERE ") + kKeyCondition, KeyParams(key))
            .toLongLong();
    }
    // An empty query means the dialect needs no number from here, and the column is then left out
    // of the insert.
    const QString next = db.dialect().nextIdentityValueQuery(QStringLiteral("prefacturas"),
                                                            QStringLiteral("idprefactura"));
    if (!next.isEmpty())
        r.insert(QStringLiteral("idprefactura"), db.scalar(next).toLongLong());
    // A new row needs the key among its own columns, unlike the update above.
    const Row k = KeyRow(key);
    for (auto it = k.cbegin(); it != k.cend(); ++it)
        r.insert(it.key(), it.value());
    db.insert(table, r);
    // Reading the number back by key gives the same answer whether it was set above or assigned by
    // the database.
    return db.scalar(QStringLiteral("SELECT idprefactura FROM prefacturas WHERE ") + kKeyCondition, KeyParams(key))
        .toLongLong();
}

void WritePreInvoiceLines(Database& db, const SaleKey& key, qint64 idprefactura, const QString& inventoryType,
                          const PreInvoice& preInvoice)
{
    // Runs before it is known whether any line will be saved, so a document whose lines are all
    // blank ends up with no stored lines.
    db.execute(QStringLiteral("DELETE FROM prefacturas_detalle WHERE ") + kKeyCondition, KeyParams(key));
    const SaleDocument& doc = preInvoice.sale;
    QList<Row> rows;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const SaleLine& l = doc.lines.at(i);
        if (!IsSavedPreInvoiceLine(l))
            continue;
        // The gross and the discount each to the cent once, as the footer adds them up;
        // the subtotal is their difference and the net the subtotal plus the ITBIS, so
        // that every line and the lines together hold the footer's figures.
        const LineGrossAndDiscount amounts = LineGrossAndDiscountOf(l.quantity, l.netPrice, l.discountPercent);
        // A gross of 100.00 with a discount of 10.00 gives a subtotal of 90.00; with an ITBIS of
        // 16.20 the net is 106.20.
        const Money subtotal = amounts.gross - amounts.discount;
        const Money itbis = l.itbis.roundTo2Decimals();
        Row r = KeyRow(key);
        // The index counts skipped lines too: if the second of three lines is blank, the stored
        // items are 1 and 3.
        r.insert(QStringLiteral("dpf_item"), i + 1);
        r.insert(QStringLiteral("idprefactura"), idprefactura);
        r.insert(QStringLiteral("dpf_fecha"), doc.fac_fecha);
        r.insert(QStringLiteral("alm_codigo"), preInvoice.header.alm_codigo);
        r.insert(QStringLiteral("tpi_codigo"), inventoryType);
        r.insert(QStringLiteral("art_codigo"), l.art_codigo.trimmed());
        r.insert(QStringLiteral("art_descripcion"), Fitted(l.art_descripcion, 150));
        r.insert(QStringLiteral("art_referencia"), Fitted(l.art_referencia, 30));
        r.insert(QStringLiteral("unm_codigo"), l.unm_codigo);
        r.insert(QStringLiteral("dpf_cantidad"), l.quantity);
        // The gross and discount above are computed from this net price; l.price, stored further
        // down in dpf_precio_itbis, takes no part in them.
        r.insert(QStringLiteral("dpf_precio"), l.netPrice);
        if (preInvoice.header.interestInPrices) {
            r.insert(QStringLiteral("dpf_precio_sin_interes"), l.priceWithoutInterest);
            r.insert(QStringLiteral("dpf_proporcion_inicial"), l.initialShare);
        } else {
            r.insert(QStringLiteral("dpf_precio_minimo"), l.dpf_precio_minimo);
        }
        r.insert(QStringLiteral("dpf_precio_itbis"), l.price);
        r.insert(QStringLiteral("dpf_bruto"), amounts.gross.toVariant());
        r.insert(QStringLiteral("dpf_pdescuento"), l.discountPercent);
        r.insert(QStringLiteral("dpf_descuento"), amounts.discount.toVariant());
        r.insert(QStringLiteral("dpf_subtotal"), subtotal.toVariant());
        r.insert(QStringLiteral("dpf_impuesto"), itbis.toVariant());
        r.insert(QStringLiteral("dpf_neto"), (subtotal + itbis).toVariant());
        // The same rounded unit cost that LineCost multiplies, so the stored quantity and unit
        // cost reproduce the stored total.
        r.insert(QStringLiteral("dpf_costo_unitario"), SixDecimals(l.unitCost));
        r.insert(QStringLiteral("dpf_costo_total"), LineCost(l).toVariant());
        r.insert(QStringLiteral("dpf_estado"), QStringLiteral("P"));
        r.insert(QStringLiteral("art_despacho_conduce"), Flag(l.deliveredLater));
        rows << r;
    }
    // The batch insert is not called with an empty list.
    if (!rows.isEmpty())
        db.insertBatch(BaseTable(QStringLiteral("prefacturas_detalle")), rows);
}

}  // namespace quorbit
