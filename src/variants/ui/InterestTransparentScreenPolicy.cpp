#include "variants/ui/InterestTransparentScreenPolicy.h"

#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/ActionHandler.h"
#include "sales/PaymentTerms.h"
#include "sales/ui/TFDatosCliente.h"
#include "sales/ui/TFDesgloseFormasPagos.h"
#include "sales/ui/TFProFacturasDesgloseTI.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "variants/InterestTransparentGrid.h"
#include "variants/InterestTransparentHeader.h"
#include "variants/InterestTransparentSave.h"
#include "variants/ui/InterestTransparentLoading.h"
#include "variants/ui/InterestTransparentPrinting.h"

#include <QLineEdit>
#include <functional>
#include <memory>

namespace quorbit {

namespace {

using Step = InvoiceScreenPolicy::HeaderStep;

// What one screen built with the policy keeps beside the document: its header boxes'
// values, the header panel they sit in, what its item grid's rules read and keep, and
// the plan's terms as "Desglose" last accepted them.
struct ScreenState {
    InterestTransparentHeader header;
    InvoiceHeaderPanel* panel = nullptr;
    std::shared_ptr<InterestTransparentGridState> grid = std::make_shared<InterestTransparentGridState>();
    InterestTransparentTerms planTerms;
};

// The grid prices its lines with the interest as typed and the initial and
// instalments last accepted, and applies the customer's wholesale margin: copied
// from the header after each of its exits and rules.
void HeaderToGrid(ScreenState& state)
{
    const InterestTransparentHeader& header = state.header;
    InterestTransparentGridState& grid = *state.grid;
    grid.interestPercent = AmountTextToNumber(header.interest);
    grid.initialAmount = TypedAmount(header.acceptedInitial).roundTo2Decimals();
    grid.instalments = AmountTextToNumber(header.acceptedInstalments);
    grid.customerWholesalePrice = header.customerWholesalePrice;
}

// Runs one of the header's exits or rules; the grid then reads the header as it was
// left, refused or not (a refused box puts its accepted value back).
void ThenHeaderToGrid(ScreenState& state, const std::function<void()>& rule)
{
    try {
        rule();
    } catch (...) {
        HeaderToGrid(state);
        throw;
    }
    HeaderToGrid(state);
}

// The header's three boxes, after the payment term whose interest flag they follow:
// each box's text is a value of the screen's header state, its exit one of the
// header's exit rules, and whether it takes input follows the document.
void AddHeaderFields(TFProFacturas& screen, InvoiceHeaderPanel& panel, const std::shared_ptr<ScreenState>& state)
{
    state->panel = &panel;
    ScreenState* screenState = state.get();
    InterestTransparentHeader* header = &state->header;
    TFProFacturas* w = &screen;
    using Exit = void (*)(const SaleDocument&, InterestTransparentHeader&);
    using Enabled = bool (*)(const InterestTransparentHeader&);
    const auto add = [&](const QString& box, const QString& caption, const QString& captionName, const QString& after,
                         QString InterestTransparentHeader::*value, Exit exit, Enabled enabled) {
        panel.addField({box, caption, captionName, {}, after,
                        [w, screenState, exit] {
                            return w->runExitRule([screenState, exit](SaleDocument& doc, InvoiceHeaderView&) {
                                ThenHeaderToGrid(*screenState, [&] { exit(doc, screenState->header); });
                            });
                        },
                        [header, value](SaleDocument&, const QString& text) { header->*value = text; },
                        [&panel, header, value, box, enabled](const SaleDocument&) {
                            panel.box(box)->setEnabled(enabled(*header));
                            return header->*value;
                        }});
    };
    using H = InterestTransparentHeader;
    const Enabled financing = [](const H& h) { return h.financingEnabled; };
    add(H::InterestBox, QStringLiteral("Interés %"), QStringLiteral("lblinteres"), QStringLiteral("editcpa_codigo"),
        &H::interest, [](const SaleDocument&, H& h) { InterestExit(h); },
        [](const H& h) { return h.financingEnabled && h.interestEnabled; });
    add(H::InitialBox, QStringLiteral("Monto Inicial"), QStringLiteral("lblMontoInicial"), H::InterestBox, &H::initial,
        &InitialAmountExit, financing);
    add(H::InstalmentsBox, QStringLiteral("Cuotas"), QStringLiteral("lblcuotas"), H::InitialBox, &H::instalments,
        &InstalmentsExit, financing);
}

// The screen's rules around the standard header steps. A step that may change the
// document type or the term (the customer's term, the term's or the cash box's own
// document type) runs the rules of what it changed.
void ApplyHeaderRules(Tfdatamodulo& dm, ScreenState& state, Step step, SaleDocument& doc,
                      const std::function<void()>& standard)
{
    const SessionContext ctx = dm.context();
    InterestTransparentHeader& header = state.header;
    if (step == Step::Customer)
        InterestTransparentCustomerChecks(ctx, doc);
    const QString typeBefore = doc.lastAcceptedDocumentType;
    const QString termBefore = doc.cpa_codigo.trimmed();
    standard();
    const bool typeChanged = doc.lastAcceptedDocumentType != typeBefore;
    const bool termChanged = doc.cpa_codigo.trimmed() != termBefore;
    switch (step) {
    case Step::Defaults: {
        // The grid's settings: the values shown beside a line and the stock control,
        // the division's own switch over the billing parameter's, which the session
        // follows; the header's settings the screen loaded stay.
        SaleDocument loaded;
        LoadInterestTransparentGridSettings(ctx, loaded, *state.grid);
        doc.settings.showOtherPrice = loaded.settings.showOtherPrice;
        doc.settings.showCost = loaded.settings.showCost;
        doc.settings.showStock = loaded.settings.showStock;
        doc.settings.stockControlEnabled = loaded.settings.stockControlEnabled;
        ctx.session.StockControlEnabled = doc.settings.stockControlEnabled;
        // A default that does not fit is shown and the screen opens all the same.
        try {
            InterestTransparentDocumentTypeRules(ctx, doc, header);
            InterestTransparentCustomerRules(ctx, doc, header);
            InterestTransparentTermRules(ctx, doc, header);
        } catch (const Refusal& refusal) {
            ShowRefusal(ctx.prompt, refusal);
        }
        return;
    }
    case Step::DocumentType:
        InterestTransparentDocumentTypeRules(ctx, doc, header);
        return;
    case Step::Customer:
        InterestTransparentCustomerRules(ctx, doc, header);
        break;
    case Step::PaymentTerm:
    case Step::CashBox:
        break;
    }
    if (typeChanged)
        InterestTransparentDocumentTypeRules(ctx, doc, header);
    if (step == Step::PaymentTerm || termChanged)
        InterestTransparentTermRules(ctx, doc, header);
}

// The rules above, followed by the grid.
void HeaderRules(Tfdatamodulo& dm, ScreenState& state, Step step, SaleDocument& doc,
                 const std::function<void()>& standard)
{
    ThenHeaderToGrid(state, [&] { ApplyHeaderRules(dm, state, step, doc, standard); });
}

}  // namespace

InvoiceScreenPolicy InterestTransparentScreenPolicy(Tfdatamodulo& dm)
{
    InvoiceScreenPolicy policy = StandardInvoiceScreenPolicy();
    policy.objectName = QStringLiteral("FProFacturasTI");
    policy.caption = QStringLiteral("Registro de Facturas - TI");
    policy.gridLayout = InterestTransparentItemGridLayout();
    policy.showsInterestPanel = false;
    policy.showsOrderNumbers = false;
    policy.refusesCustomersWithPendingInvoices = false;
    policy.choosesPriceList = true;

    policy.save = InterestTransparentSavePolicy();
    AddInterestTransparentPrinting(policy);

    auto state = std::make_shared<ScreenState>();
    Tfdatamodulo* module = &dm;
    // The save stores what the header shows: lines priced with another percent are
    // priced again before the recalculation and the checks.
    policy.preparesSave = [state](SaleDocument& doc) {
        HeaderToGrid(*state);
        PrepareInterestTransparentInvoiceSave(state->header, *state->grid, doc);
    };
    // A typed price is approved by the panel's own price check, with the screen's
    // supervisor authorisation.
    policy.gridPolicy = InterestTransparentItemGridPolicy(state->grid);
    policy.headerFields = [state, module](TFProFacturas& screen, InvoiceHeaderPanel& panel) {
        module->session().DownPaymentAmount = Money();
        AddHeaderFields(screen, panel, state);
    };
    policy.headerRules = [module, state](Step step, SaleDocument& doc, InvoiceHeaderView&,
                                         const std::function<void()>& standard) {
        HeaderRules(*module, *state, step, doc, standard);
    };
    policy.financingChecks = [module, state](SaleDocument& doc, const Money&) {
        // An initial above the sale is refused before anything is asked or priced.
        try {
            CheckInitialWithinSale(state->header.initial, doc.lines);
        } catch (const Refusal& refusal) {
            if (QLineEdit* box = state->panel ? state->panel->box(refusal.focus()) : nullptr)
                box->setFocus();
            throw;
        }
        QString focus;
        if (!ConfirmInterestTransparentFinancing(module->context(), doc, state->header, focus)) {
            if (QLineEdit* box = state->panel ? state->panel->box(focus) : nullptr)
                box->setFocus();
            return false;
        }
        const InterestTransparentHeader& header = state->header;
        const Money initial = TypedAmount(header.initial);
        module->session().DownPaymentAmount = initial;
        state->planTerms = {initial, AmountTextToNumber(header.interest),
                            static_cast<int>(AmountTextToNumber(header.instalments))};
        return true;
    };
    // The buyer of a cash sale: name, alias, phone, address, description and RNC or
    // cédula, the last also the invoice's RNC.
    policy.buttons << WalkInCustomerButton(dm, TFDatosCliente::Variant::InterestTransparent);
    policy.cleared = [state, module] {
        module->session().DownPaymentAmount = Money();
        ClearInterestTransparentHeader(state->header);
        HeaderToGrid(*state);
        state->grid->pricedTerms.reset();
        state->grid->articlesWithoutStock.clear();
        state->planTerms = {};
    };
    policy.closed = [module] { module->session().DownPaymentAmount = Money(); };
    AddInterestTransparentLoading(policy, dm, std::shared_ptr<InterestTransparentHeader>(state, &state->header),
                                  state->grid, [state] { HeaderToGrid(*state); });
    // The payment plan of the header's terms as "Desglose" accepted them.
    policy.financingDialog = [state](Tfdatamodulo& module, TFProFacturasDesglose::Accepted accepted, QWidget* parent) {
        return new TFProFacturasDesgloseTI(module, state->planTerms, std::move(accepted), parent);
    };
    // The payment methods of the save, once it is offered.
    policy.paymentDialog = [](Tfdatamodulo& module, const SaleDocument& doc, const InvoiceTotals& totals,
                              QWidget* parent) {
        return TFDesgloseFormasPagos::Run(module, PaymentTermsOf(doc), totals.net, parent,
                                          TFDesgloseFormasPagos::Variant::InterestTransparent);
    };
    return policy;
}

}  // namespace quorbit
