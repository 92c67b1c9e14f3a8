/*
 * Fills the header's vehicle values from the code typed and puts this screen's own rules around
 * the standard customer step. TransportVehicleExit writes the description and capacity into the
 * header but only returns the customer's code, so applying it to the document is the caller's
 * part. SavedInvoiceVehicle gives the bare code of a stored invoice; the description and capacity
 * come from running the exit with that code.
 */
#include "variants/TransportVehicleHeader.h"

#include "platform/Errors.h"
#include "session/CodeLookups.h"

namespace quorbit {

QString TransportVehicleDescription(const Row& vehicle)
{
    // Empty parts are still joined: a vehicle without a colour shows two blanks between its
    // description and its model.
    const auto text = [&vehicle](const char* column) { return vehicle.text(QString::fromLatin1(column)).trimmed(); };
    // The capacity as its shortest number: 5 reads "5", 5.5 reads "5.5".
    const QString capacity = QString::number(vehicle.number(QStringLiteral("mtr_capacidad")), 'g', 15);
    return QStringList{text("mtr_descripcion"), text("mtr_color"), text("mtr_modelo"), capacity}.join(QLatin1Char(' ')) +
           QStringLiteral("M3");
}

QString TransportVehicleExit(SessionContext ctx, TransportVehicleHeader& header)
{
    // Cleared before the lookup, so that a blank or unknown code cannot keep the previous
    // vehicle's capacity as the quantity proposed in the grid.
    header.description.clear();
    header.capacity.reset();
    const QString code = header.code.trimmed();
    if (code.isEmpty())
        return QString();
    const LookupResult found = FindTransportVehicle(ctx, code);
    if (!found.found() || found.text.trimmed().isEmpty())
        return QString();
    header.description = TransportVehicleDescription(*found.row);
    header.capacity = found.row->number(QStringLiteral("mtr_capacidad"));
    return found.row->text(QStringLiteral("clt_codigo")).trimmed();
}

QString SavedInvoiceVehicle(SessionContext ctx, const QString& type, qint64 number)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT mtr_codigo FROM facturas "
                                               "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                               "AND fac_codigo = ?"),
                                {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    return row ? row->text(QStringLiteral("mtr_codigo")).trimmed() : QString();
}

void TransportVehicleCustomerStep(SessionContext ctx, SaleDocument& doc, const std::function<void()>& standard)
{
    const QString code = doc.clt_codigo.trimmed();
    const QString defaultCustomer = doc.defaultCashCustomer;
    if (doc.checksApply() && ctx.session.LocationIndicator && doc.creditDocument && !doc.tdo_codigo.trimmed().isEmpty() &&
        !code.isEmpty() && defaultCustomer.trimmed() == code)
        throw Refusal(QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"))
            .withFocus(QStringLiteral("editclt_codigo"));
    // The standard exit knows the default customer only to let it buy on credit
    // nowhere and to spare it the pending-invoice rule: here neither applies.
    struct Restore {
        // The destructor puts the untrimmed value back even when the standard step throws a
        // refusal, and overwrites whatever that step left in the field.
        SaleDocument& doc;
        QString value;
        ~Restore() { doc.defaultCashCustomer = value; }
    } restore{doc, defaultCustomer};
    doc.defaultCashCustomer.clear();
    standard();
}

void ClearTransportVehicle(TransportVehicleHeader& header) { header = TransportVehicleHeader(); }

}  // namespace quorbit
