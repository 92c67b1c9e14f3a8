#include "variants/ui/InterestTransparentScreenPolicy.h"

#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/ActionHandler.h"
#include "posting/WarehouseStock.h"
#include "sales/ui/TFDatosCliente.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "variants/InterestTransparentHeader.h"

#include <QLineEdit>
#include <memory>

namespace quorbit {

namespace {

using Step = InvoiceScreenPolicy::HeaderStep;

// What one screen built with the policy keeps beside the document: its header boxes'
// values and the header panel they sit in.
struct ScreenState {
    InterestTransparentHeader header;
    InvoiceHeaderPanel* panel = nullptr;
};

// The item grid until the screen's own columns and rules come: the invoice's, with
// the price without interest and the down payment's share kept in hidden columns so
// that the lines carry them.
const ItemGridLayout& ScreenGridLayout()
{
    static const ItemGridLayout layout = [] {
        const ItemGridLayout& standard = StandardItemGridLayout();
        QList<ItemGridColumn> columns;
        for (int c = 0; c < standard.columnCount(); ++c)
            columns << standard.column(c);
        for (LineField field : {LineField::PriceWithoutInterest, LineField::InitialShare}) {
            ItemGridColumn column;
            column.field = field;
            column.hidden = true;
            column.readOnly = true;
            columns << column;
        }
        return ItemGridLayout(columns);
    }();
    return layout;
}

ItemGridPolicy ScreenGridPolicy() { return ItemGridPolicy(); }

// The header's three boxes, after the payment term whose interest flag they follow:
// each box's text is a value of the screen's header state, its exit one of the
// header's exit rules, and whether it takes input follows the document.
void AddHeaderFields(TFProFacturas& screen, InvoiceHeaderPanel& panel, const std::shared_ptr<ScreenState>& state)
{
    state->panel = &panel;
    InterestTransparentHeader* header = &state->header;
    TFProFacturas* w = &screen;
    using Exit = void (*)(const SaleDocument&, InterestTransparentHeader&);
    using Enabled = bool (*)(const InterestTransparentHeader&);
    const auto add = [&](const QString& box, const QString& caption, const QString& captionName, const QString& after,
                         QString InterestTransparentHeader::*value, Exit exit, Enabled enabled) {
        panel.addField({box, caption, captionName, {}, after,
                        [w, header, exit] {
                            return w->runExitRule(
                                [header, exit](SaleDocument& doc, InvoiceHeaderView&) { exit(doc, *header); });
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
void HeaderRules(Tfdatamodulo& dm, ScreenState& state, Step step, SaleDocument& doc,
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
    case Step::Defaults:
        // The session's stock control follows the division's own switch.
        ctx.session.StockControlEnabled = StockControlSwitch(ctx, ctx.session.StockControlEnabled);
        doc.settings.stockControlEnabled = ctx.session.StockControlEnabled;
        // A default that does not fit is shown and the screen opens all the same.
        try {
            InterestTransparentDocumentTypeRules(ctx, doc, header);
            InterestTransparentCustomerRules(ctx, doc, header);
            InterestTransparentTermRules(ctx, doc, header);
        } catch (const Refusal& refusal) {
            ShowRefusal(ctx.prompt, refusal);
        }
        return;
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

}  // namespace

InvoiceScreenPolicy InterestTransparentScreenPolicy(Tfdatamodulo& dm)
{
    InvoiceScreenPolicy policy = StandardInvoiceScreenPolicy();
    policy.objectName = QStringLiteral("FProFacturasTI");
    policy.caption = QStringLiteral("Registro de Facturas - TI");
    policy.gridLayout = ScreenGridLayout();
    policy.gridPolicy = ScreenGridPolicy();
    policy.showsInterestPanel = false;
    policy.showsOrderNumbers = false;
    policy.refusesCustomersWithPendingInvoices = false;
    policy.choosesPriceList = true;
    // The save, the prints and the loading and imports of this screen come later;
    // until then they write nothing.
    policy.unavailable = {QStringLiteral("btnGrabar"),       QStringLiteral("btnImprimir"),
                          QStringLiteral("btnRecibo"),       QStringLiteral("btnPagare"),
                          QStringLiteral("BitBtn1"),         QStringLiteral("btnPrefacturas"),
                          QStringLiteral("btn1"),            QStringLiteral("editfac_codigo"),
                          QStringLiteral("editfac_codigo_referencia"),
                          QStringLiteral("editnumero_solicitud_credito")};

    auto state = std::make_shared<ScreenState>();
    Tfdatamodulo* module = &dm;
    policy.headerFields = [state, module](TFProFacturas& screen, InvoiceHeaderPanel& panel) {
        module->session().DownPaymentAmount = Money();
        AddHeaderFields(screen, panel, state);
    };
    policy.headerRules = [module, state](Step step, SaleDocument& doc, InvoiceHeaderView&,
                                         const std::function<void()>& standard) {
        HeaderRules(*module, *state, step, doc, standard);
    };
    policy.financingChecks = [module, state](SaleDocument& doc, const Money&) {
        QString focus;
        if (!ConfirmInterestTransparentFinancing(module->context(), doc, state->header, focus)) {
            if (QLineEdit* box = state->panel ? state->panel->box(focus) : nullptr)
                box->setFocus();
            return false;
        }
        module->session().DownPaymentAmount =
            Money::fromDouble(AmountTextToNumber(state->header.initial), Rounding::TiesToEven());
        return true;
    };
    // The buyer of a cash sale: name, alias, phone, address, description and RNC or
    // cédula, the last also the invoice's RNC.
    policy.buttons << InvoiceScreenPolicy::ScreenButton{
        QStringLiteral("btnDatosCliente"), QStringLiteral("Datos del Cliente"), [module](TFProFacturas& screen) {
            WalkInCustomer current = screen.document().walkIn;
            current.name = screen.document().customerName;
            const std::optional<WalkInCustomer> typed = TFDatosCliente::Edit(*module, current, &screen);
            if (!typed)
                return;
            screen.runExitRule([&typed](SaleDocument& doc, InvoiceHeaderView&) {
                doc.walkIn = *typed;
                doc.customerName = typed->name;
                doc.clt_rnc = typed->idNumber;
            });
        }};
    policy.cleared = [state, module] {
        module->session().DownPaymentAmount = Money();
        ClearInterestTransparentHeader(state->header);
    };
    policy.closed = [module] { module->session().DownPaymentAmount = Money(); };
    // The payment plan opens with the invoice's breakdown dialog until the screen's own.
    policy.financingDialog = StandardInvoiceScreenPolicy().financingDialog;
    return policy;
}

}  // namespace quorbit
