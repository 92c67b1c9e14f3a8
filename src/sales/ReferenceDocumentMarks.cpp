/*
 * Marks the quotation or pre-invoices behind a sale as applied, header and detail rows alike,
 * through UPDATE statements on the database it is given. MarkPreInvoicesInvoiced works through a
 * list of picked keys and also writes the sale's type and number on each pre-invoice.
 * CloseReferenceDocument takes a single reference and runs the same key against both pairs of
 * tables.
 */
#include "sales/ReferenceDocumentMarks.h"

#include "platform/Database.h"
#include "platform/Errors.h"

namespace quorbit {

void RefusePreInvoicePickElsewhere(const SaleKey& sale, const PreInvoicePick& pick)
{
    if (pick.isEmpty())
        return;
    // Both sides are trimmed, so padding in a stored code does not count as another place.
    if (pick.company.trimmed() != sale.company.trimmed() || pick.location.trimmed() != sale.location.trimmed())
        throw Refusal(QStringLiteral("STOP!!! Las prefacturas seleccionadas son de otra compañía o localidad."));
}

void MarkPreInvoicesInvoiced(Database& db, const SaleKey& sale, const PreInvoicePick& pick)
{
    // This throws before the first UPDATE, so a refused pick leaves no pre-invoice half marked.
    RefusePreInvoicePickElsewhere(sale, pick);
    if (pick.isEmpty())
        return;
    const QVariantList place{pick.company, pick.location};
    const QString where =
        QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?");
    for (const PreInvoiceKey& k : pick.keys) {
        // The key follows the SET values in the parameter list because its placeholders stand in
        // the WHERE clause.
        const QVariantList key = place + QVariantList{k.tdo_codigo, k.prf_codigo};
        db.execute(QStringLiteral("UPDATE prefacturas SET prf_indicador_facturada = 'S', prf_estado = 'A', "
                                  "tdo_codigo_factura = ?, numero_factura = ?") +
                       where,
                   QVariantList{sale.documentType, sale.number} + key);
        db.execute(QStringLiteral("UPDATE prefacturas_detalle SET dpf_estado = 'A'") + where, key);
    }
}

void CloseReferenceDocument(Database& db, const SaleKey& sale, const SaleContext& ctx,
                            const QString& referenceLocation, const QString& referenceType, qint64 referenceNumber)
{
    if (referenceNumber <= 0)
        return;
    // The text ends in AND: each statement adds its own number column, cot_codigo or prf_codigo.
    const QString where = QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND ");
    const QVariantList key{sale.company, referenceLocation, referenceType, referenceNumber};
    db.execute(QStringLiteral("UPDATE cotizaciones SET cot_estado = 'A', cot_fecha_actualizada = ?") + where +
                   QStringLiteral("cot_codigo = ?"),
               QVariantList{ctx.date} + key);
    db.execute(QStringLiteral("UPDATE cotizaciones_detalle SET dco_estado = 'A'") + where +
                   QStringLiteral("cot_codigo = ?"),
               key);
    db.execute(QStringLiteral("UPDATE prefacturas SET prf_estado = 'A'") + where + QStringLiteral("prf_codigo = ?"),
               key);
    db.execute(QStringLiteral("UPDATE prefacturas_detalle SET dpf_estado = 'A'") + where +
                   QStringLiteral("prf_codigo = ?"),
               key);
}

}  // namespace quorbit
