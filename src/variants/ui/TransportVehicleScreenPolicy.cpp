#include "variants/ui/TransportVehicleScreenPolicy.h"

#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "invoicing/ui/TFProFacturas.h"
#include "session/DataModule.h"
#include "variants/TransportVehicleGrid.h"
#include "variants/TransportVehicleHeader.h"
#include "variants/ui/TransportVehiclePrinting.h"
#include "variants/ui/TransportVehicleSaving.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace quorbit {

namespace {

using Step = InvoiceScreenPolicy::HeaderStep;

// What one screen built with the policy keeps beside the document: the vehicle
// box's values and what its item grid reads of them.
struct ScreenState {
    TFProFacturas* screen = nullptr;
    TransportVehicleHeader vehicle;
    std::shared_ptr<TransportVehicleGridState> grid = std::make_shared<TransportVehicleGridState>();
};

// Leaving the vehicle box: its description line and capacity (the grid's quantity of
// each next article); a vehicle with an owner makes the owner the invoice's customer
// through the customer box's own exit, whatever customer was typed before. False when
// the customer box refused the owner.
bool VehicleExit(Tfdatamodulo& dm, TFProFacturas& screen, ScreenState& state)
{
    QString owner;
    const bool done = screen.runExitRule([&](SaleDocument&, InvoiceHeaderView&) {
        owner = TransportVehicleExit(dm.context(), state.vehicle);
        state.grid->vehicleCapacity = state.vehicle.capacity;
    });
    if (!done || owner.isEmpty())
        return done;
    screen.headerPanel()->box(QStringLiteral("editclt_codigo"))->setText(owner);
    return screen.editclt_codigoExit();
}

// The vehicle box after the seller, with its description line beside it.
void AddVehicleField(Tfdatamodulo& dm, TFProFacturas& screen, InvoiceHeaderPanel& panel,
                     const std::shared_ptr<ScreenState>& state)
{
    using H = TransportVehicleHeader;
    Tfdatamodulo* module = &dm;
    TFProFacturas* w = &screen;
    ScreenState* screenState = state.get();
    InvoiceHeaderPanel* header = &panel;
    panel.addField({H::VehicleBox, QStringLiteral("Placa"), QStringLiteral("lblPlaca"), H::DescriptionBox,
                    QStringLiteral("editven_codigo"),
                    [module, w, screenState] { return VehicleExit(*module, *w, *screenState); },
                    [screenState](SaleDocument&, const QString& text) { screenState->vehicle.code = text; },
                    [screenState, header](const SaleDocument&) {
                        QLineEdit* description = header->box(H::DescriptionBox);
                        const QString& line = screenState->vehicle.description;
                        if (description->text() != line) {
                            // The whole line is seen, from its start.
                            description->setText(line);
                            description->setMinimumWidth(description->fontMetrics().horizontalAdvance(line) + 16);
                            description->setCursorPosition(0);
                        }
                        return screenState->vehicle.code;
                    }});
}

}  // namespace

InvoiceScreenPolicy TransportVehicleScreenPolicy(Tfdatamodulo& dm)
{
    InvoiceScreenPolicy policy = StandardInvoiceScreenPolicy();
    policy.objectName = QStringLiteral("FProFacturasMTR");
    policy.caption = QStringLiteral("Registro de Facturas");
    // An older, smaller form of the invoice screen: no sale agreement, attached
    // documents or interest panel. "Recibo" and "Pagare" are never shown to the
    // business type that opens it, and it has no conditional-sale note.
    policy.showsCreditPaperwork = false;
    policy.showsSaleAgreement = false;
    policy.showsAttachedDocuments = false;
    policy.showsInterestPanel = false;
    policy.choosesPriceList = true;
    // A credit application's goods come at the article's list price or the
    // application's, never at a cost raised by the billing margin.
    policy.creditApplicationPricing = CreditApplicationPricing::ListOrApplicationPrice;
    // The fiscal receipt's cancel ("Can IF"), shown exactly when the fiscal printer
    // answered as the screen was created.
    policy.buttons << InvoiceScreenPolicy::ScreenButton{QStringLiteral("btnCancelarIF"), QStringLiteral("Can IF"),
                                                        [](TFProFacturas&) {}};

    auto state = std::make_shared<ScreenState>();
    Tfdatamodulo* module = &dm;
    AddTransportVehicleSave(policy, [state] { return state->vehicle.code; });
    policy.gridLayout = TransportVehicleItemGridLayout();
    policy.gridPolicy = TransportVehicleItemGridPolicy(state->grid);
    policy.headerFields = [state, module](TFProFacturas& screen, InvoiceHeaderPanel& panel) {
        state->screen = &screen;
        AddVehicleField(*module, screen, panel, state);
        // The captions this screen gives the standard actions.
        for (const auto& [name, caption] : {std::pair{"btnGrabar", "Grabar"}, std::pair{"btnImprimir", "Imprimir"},
                                            std::pair{"btnAnticipo", "Prepago"}})
            if (auto* button = screen.findChild<QPushButton*>(QString::fromLatin1(name)))
                button->setText(QString::fromUtf8(caption));
    };
    policy.headerRules = [module, state](Step step, SaleDocument& doc, InvoiceHeaderView&,
                                         const std::function<void()>& standard) {
        if (step == Step::Defaults && state->screen)
            if (auto* cancel = state->screen->findChild<QPushButton*>(QStringLiteral("btnCancelarIF")))
                cancel->setVisible(state->screen->fiscalPrinterReady());
        if (step == Step::Customer)
            TransportVehicleCustomerStep(module->context(), doc, standard);
        else
            standard();
    };
    // A saved invoice brings its vehicle back, after its customer: a vehicle now owned
    // by another customer shows that owner.
    policy.loaded = [state, module](TFProFacturas& screen) {
        const SaleDocument& doc = screen.document();
        QLineEdit* box = screen.headerPanel()->box(TransportVehicleHeader::VehicleBox);
        box->setText(SavedInvoiceVehicle(module->context(), doc.tdo_codigo, doc.fac_codigo));
        VehicleExit(*module, screen, *state);
    };
    policy.buttons << WalkInCustomerButton(dm);
    policy.cleared = [state] {
        ClearTransportVehicle(state->vehicle);
        state->grid->vehicleCapacity.reset();
    };
    AddTransportVehiclePrinting(policy, dm);
    return policy;
}

}  // namespace quorbit
