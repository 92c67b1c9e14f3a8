/*
 * Carries the vehicle values held by the screen into the invoice's print policy and writes the
 * text ticket. The policy keeps its own copy of those values for the layouts' captions and for the
 * ticket callback, which loads the invoice from the database when it runs.
 */
#include "variants/TransportVehiclePrint.h"

#include "output/PrintedInvoice.h"
#include "output/TextTicket.h"
#include "platform/Errors.h"

namespace quorbit {

InvoicePrintPolicy TransportVehiclePrintPolicy(bool ecfReissueUnderWay, const TransportVehiclePrintValues& values)
{
    InvoicePrintPolicy policy = InvoicePrintPolicy::TransportVehicle(ecfReissueUnderWay);
    AddTransportVehiclePrintValues(policy, values);
    return policy;
}

void AddTransportVehiclePrintValues(InvoicePrintPolicy& policy, const TransportVehiclePrintValues& values)
{
    for (const char* name : {"lblplaca", "lblplacapv"})
        policy.screenCaptions[QString::fromLatin1(name)] = values.vehicleCode;
    for (const char* name : {"memmedio", "lblmediopv"})
        policy.screenCaptions[QString::fromLatin1(name)] = values.vehicleDescription;
    // Captured by value: a ticket printed later shows the vehicle, customer and device as they
    // were when the policy was filled, so changed boxes need a new policy.
    policy.printsTextTicket = [values](SessionContext ctx, const InvoicePrintPlan& plan) {
        WriteTransportVehicleTicket(ctx, plan, values);
    };
}

void WriteTransportVehicleTicket(SessionContext ctx, const InvoicePrintPlan& plan,
                                 const TransportVehiclePrintValues& values)
{
    const Session& s = ctx.session;
    // The plan gives only type and number; company and location come from the session at the time
    // of printing.
    const std::optional<PrintedInvoice> invoice =
        LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, plan.documentType, plan.number);
    if (!invoice)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    TextTicketRequest request;
    request.invoice = *invoice;
    request.customerName = values.customerName;
    request.vehicleCode = values.vehicleCode;
    request.vehicleDescription = values.vehicleDescription;
    PuntoVenta(ctx, values.ticketDevice, request, TextTicketLayout::TransportVehicleTicket());
}

}  // namespace quorbit
