#include "variants/ui/TransportVehiclePrinting.h"

#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "invoicing/ui/TFProFacturas.h"
#include "output/FiscalReceipts.h"
#include "output/PromissoryNotes.h"
#include "output/TextTicket.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "variants/TransportVehicleHeader.h"
#include "variants/TransportVehiclePrint.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace quorbit {

namespace {

QString BoxText(TFProFacturas& screen, const QString& name)
{
    const QLineEdit* box = screen.findChild<QLineEdit*>(name);
    return box ? box->text() : QString();
}

}  // namespace

void AddTransportVehiclePrinting(InvoiceScreenPolicy& policy, Tfdatamodulo& dm)
{
    policy.print = [](bool ecfReissueUnderWay) { return InvoicePrintPolicy::TransportVehicle(ecfReissueUnderWay); };
    policy.completesPrint = [](TFProFacturas& screen, InvoicePrintPolicy& print) {
        TransportVehiclePrintValues values;
        values.vehicleCode = BoxText(screen, TransportVehicleHeader::VehicleBox);
        values.vehicleDescription = BoxText(screen, TransportVehicleHeader::DescriptionBox);
        values.customerName = screen.document().customerName;
        values.ticketDevice = TicketDevicePath(screen.document().settings.ticketPort);
        AddTransportVehiclePrintValues(print, values);
    };
    policy.layouts = LayoutScreen::TransportVehicle;
    policy.offersEmail = false;
    policy.fillsPromissoryNote = [](SessionContext ctx, const PromissoryNoteRequest& request) {
        return FillPromissoryNote(ctx, request);
    };

    // The screen the policy was built into: "Imprimir" (F4) on an invoice not numbered
    // yet saves it first through the screen's own "Grabar"; a save that did not number
    // it (it said why) prints nothing.
    auto screenOf = std::make_shared<TFProFacturas*>(nullptr);
    const auto fields = policy.headerFields;
    policy.headerFields = [screenOf, fields](TFProFacturas& screen, InvoiceHeaderPanel& header) {
        *screenOf = &screen;
        if (fields)
            fields(screen, header);
    };
    policy.printEntry = [screenOf](const std::function<void()>& print) {
        TFProFacturas* screen = *screenOf;
        const auto unnumbered = [screen] {
            // The number the save wrote in the box; blank before it.
            return BoxText(*screen, QStringLiteral("editfac_codigo")).trimmed().toLongLong() <= 0;
        };
        if (screen && unnumbered()) {
            // Whatever "Grabar" runs on this screen.
            if (QPushButton* save = screen->findChild<QPushButton*>(QStringLiteral("btnGrabar")))
                save->click();
            if (unnumbered())
                return;
        }
        print();
    };

    // "Can IF": the fiscal receipt left open on the screen's fiscal printer.
    Tfdatamodulo* module = &dm;
    for (InvoiceScreenPolicy::ScreenButton& button : policy.buttons)
        if (button.name == QLatin1String("btnCancelarIF"))
            button.click = [module](TFProFacturas& screen) {
                CancelOpenFiscalReceipt(module->context(), screen.fiscalPrinter(),
                                        BoxText(screen, QStringLiteral("editTdo_codigo")));
            };
    // "FT/RC": the invoice's print, then the down-payment receipt unless the print
    // ended on the fiscal printer or at the reprint request.
    policy.buttons << InvoiceScreenPolicy::ScreenButton{
        QStringLiteral("btnftrc"), QStringLiteral("FT/RC"), [](TFProFacturas& screen) {
            screen.btnImprimirClick();
            if (ReceiptFollowsPrint(screen.lastPrintEnd()))
                screen.btnReciboClick();
        }};
}

}  // namespace quorbit
