/*
 * Sends the drawer kick and the ticket text to the ticket port. KickPosCashDrawer and
 * WritePosTicket choose the route by ticketPortIsPrinter, raw through the queue or to the port's
 * device path; the view-only print and F12 decide whether there is anything to send and then call
 * them.
 */
#include "pos/PosCashDrawer.h"

#include "output/TextTicket.h"
#include "platform/Errors.h"
#include "session/CashDrawer.h"

#include <QProcess>

namespace quorbit {

void SystemRawPrintQueue::sendRaw(const QString& printer, const QByteArray& bytes)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-o"), QStringLiteral("raw")});
    // The chain stops at its first failure. Closing the write channel is what tells lp its input
    // has ended, and the comma gives that void call a true value. The caller is blocked for up to
    // 5 seconds at the start and 15 at the finish.
    const bool sent = lp.waitForStarted(5000) && lp.write(bytes) == bytes.size() && (lp.closeWriteChannel(), true) &&
                      lp.waitForFinished(15000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    if (!sent)
        throw UserError(QStringLiteral("No se pudo enviar a la impresora %1.").arg(printer));
}

void KickPosCashDrawer(const PosFormState& state, RawPrintQueue& queue)
{
    if (state.ticketPortIsPrinter)
        queue.sendRaw(state.ticketPort, CashDrawerKickBytes());
    else
        OpenCashDrawer(TicketDevicePath(state.ticketPort));
}

void WritePosTicket(const PosFormState& state, RawPrintQueue& queue, const QByteArray& bytes)
{
    if (state.ticketPortIsPrinter)
        queue.sendRaw(state.ticketPort, bytes);
    else
        WriteTicketDevice(TicketDevicePath(state.ticketPort), bytes);
}

bool PrintPosViewOnlyInvoice(SessionContext ctx, const PosFormState& state, RawPrintQueue& queue,
                             const QString& documentType, qint64 number)
{
    const auto bytes = ViewOnlyInvoiceBytes(ctx, documentType, number);
    if (!bytes)
        return false;
    WritePosTicket(state, queue, *bytes);
    return true;
}

bool OpenPosCashDrawer(const PosSale& sale, const PosFormState& state, RawPrintQueue& queue)
{
    // The first row alone decides whether the sale counts as having an item.
    if (!sale.lines.isEmpty() && sale.lines.constFirst().hasArticle())
        return false;
    KickPosCashDrawer(state, queue);
    return true;
}

}  // namespace quorbit
