#pragma once

#include "invoicing/CreditApplicationImport.h"
#include "invoicing/InvoiceHeader.h"
#include "invoicing/InvoiceSavePolicy.h"
#include "output/PromissoryNotes.h"
#include "output/ui/InvoiceLayoutRunner.h"
#include "sales/InvoiceAmounts.h"
#include "sales/InvoicePrintPolicy.h"
#include "sales/ItemGridLayout.h"
#include "sales/ItemGridPolicy.h"
#include "sales/ReferenceDocuments.h"
#include "sales/SaleDocument.h"
#include "sales/ui/TFDatosCliente.h"
#include "sales/ui/TFProFacturasDesglose.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace quorbit {

class InvoiceHeaderPanel;
class TFProFacturas;
class Tfdatamodulo;

// What makes one screen of the invoice's family differ from the standard invoice
// screen: its names, the dialogs it opens, how it saves and prints, which parts it
// shows. TFProFacturas is built with one; StandardInvoiceScreenPolicy() is the
// standard screen, and a screen built from the same pieces (the re-issue screen, a
// variant) starts from it and changes what differs.
struct InvoiceScreenPolicy {
    // The window's objectName and caption.
    QString objectName = QStringLiteral("FProFacturas");
    QString caption = QStringLiteral("Registro de Facturas");

    // How "Grabar(F3)" checks and saves (CheckInvoiceBeforeSave, SaveInvoice).
    SavePolicy save = StandardInvoiceSavePolicy();
    // Run by "Grabar(F3)" on the document as read from the screen, before the
    // recalculation with the stock check and the save's checks: what the screen keeps
    // beside the document goes onto it (lines priced again, header values the checks
    // read). It may refuse (Refusal, shown, the cursor on the box it names): nothing
    // is saved. None: nothing.
    std::function<void(SaleDocument& doc)> preparesSave;
    // How "Factura(F4)" prints. `ecfReissueUnderWay`: the e-CF monitor's re-send or
    // re-number hands the invoice over in the session.
    std::function<InvoicePrintPolicy(bool ecfReissueUnderWay)> print = [](bool ecfReissueUnderWay) {
        return InvoicePrintPolicy::StandardInvoice(ecfReissueUnderWay);
    };
    // Whose copy of the sale layouts prints, and whether the text invoice and the
    // fiscal receipt look the customer and the seller up without a message.
    LayoutScreen layouts = LayoutScreen::InvoiceScreen;
    bool quietPrintLookups = false;
    // Adds the screen's own steps to the print policy of "Factura(F4)" (its steps after
    // a print, which act on the screen). None: the policy as `print` makes it.
    std::function<void(TFProFacturas& screen, InvoicePrintPolicy& print)> completesPrint;
    // The "Email" box beside "Factura(F4)" is shown (the print may e-mail the invoice).
    bool offersEmail = true;
    // "Pagare" fills the promissory note with this routine (FillPromissoryNote);
    // none: ImprimirPagare, as the standard screen does.
    std::function<QString(SessionContext ctx, const PromissoryNoteRequest& request)> fillsPromissoryNote;

    // The dialogs the screen opens. The payment-method dialog runs before the save's
    // transaction when the document type asks for a breakdown (nothing back: it was
    // cancelled); the financing breakdown opens on "Desglose". None: the standard
    // screen's.
    using PaymentDialog = std::function<std::optional<PaymentBreakdown>(
        Tfdatamodulo& dm, const SaleDocument& doc, const InvoiceTotals& totals, QWidget* parent)>;
    using FinancingDialogMaker = std::function<TFProFacturasDesglose*(
        Tfdatamodulo& dm, TFProFacturasDesglose::Accepted accepted, QWidget* parent)>;
    PaymentDialog paymentDialog;
    FinancingDialogMaker financingDialog;

    // The item grid's columns and the limits its line rules keep.
    ItemGridLayout gridLayout = StandardItemGridLayout();
    ItemGridPolicy gridPolicy;

    // The parts of the screen beside the header and the item grid. A part left out is
    // built but kept off the screen (its controls never show).
    bool showsAdvances = true;            // "Anticipo" and the advances grid
    bool showsOrderNumbers = true;        // "Ordenes" and its panel
    bool showsSaleAgreement = true;       // "Acuerdo de venta" and its frame
    bool showsAttachedDocuments = true;   // the attached documents' frame
    bool showsCreditPaperwork = true;     // "Recibo", "Pagare", "Venta C."
    // The date, the reference number and the credit application are checked and
    // imported when left; without entry the boxes and "***" stay, without any action.
    bool entersDocuments = true;

    // Where a screen works on a saved invoice handed over to it instead of entering
    // one (the re-issue screen): its own activation instead of the standard one, the
    // prints run through `printEntry` (e.g. at the invoice's location), and its own
    // step after the close.
    std::function<void()> activation;
    std::function<void(const std::function<void()>& print)> printEntry;
    std::function<void()> closed;
    // A saved invoice was brought onto the screen by its number box (after the box's
    // exit ended): what the screen keeps beside the document follows the invoice.
    // None: nothing.
    std::function<void(TFProFacturas& screen)> loaded;

    // Adds the screen's own boxes to the header (InvoiceHeaderPanel::addField), each
    // with its exit rule (TFProFacturas::runExitRule); run while the screen is built.
    std::function<void(TFProFacturas& screen, InvoiceHeaderPanel& header)> headerFields;

    // The interest panel ("..." and its boxes "editcuotas", "edittotalfactura",
    // "editmontoinicial"); a screen without it neither builds nor reads those boxes, so
    // that its own header may use their names.
    bool showsInterestPanel = true;

    // A screen's own rules around the standard header steps: `standard` runs the
    // standard rule of the step (an exit, or the defaults of ParametrosDefecto); the
    // hook runs it and adds what the screen does before or after it. It may refuse as
    // an exit does. None: the standard rule alone.
    enum class HeaderStep { Defaults, DocumentType, Customer, PaymentTerm, CashBox };
    std::function<void(HeaderStep step, SaleDocument& doc, InvoiceHeaderView& view,
                       const std::function<void()>& standard)>
        headerRules;

    // Checks of "Desglose" after the standard ones (date, term, total), before the
    // financing dialog opens: false cancels (the hook has put the cursor where it
    // belongs); a Refusal is shown. `total`: the invoice total the dialog takes.
    std::function<bool(SaleDocument& doc, const Money& total)> financingChecks;
    // The price list the lines start from is chosen on the screen ("rgTipoPrecio":
    // "Por mayor" or "Detalle", the default); without it every line starts from the
    // retail price.
    bool choosesPriceList = false;

    // How the goods of a credit application taken over in "No. Solicitud" are priced.
    CreditApplicationPricing creditApplicationPricing = CreditApplicationPricing::CostWithMargin;

    // The customer box refuses a customer with an invoice still pending at the
    // location (CustomerScreenState::refusesPendingInvoices).
    bool refusesCustomersWithPendingInvoices = true;

    // Buttons of the screen's own, after the action buttons: objectName, caption and
    // what a click does (run through the action handler).
    struct ScreenButton {
        QString name;
        QString caption;
        std::function<void(TFProFacturas& screen)> click;
    };
    QList<ScreenButton> buttons;

    // A screen's own part of the load and the imports, run in the same exit right after
    // the standard routine brought the document in (a Refusal is shown as the exit's):
    // a saved invoice loaded, a quotation or pre-invoice imported (as it was read), a
    // credit application imported, pre-invoices merged by the picker. None: the
    // standard routine alone.
    std::function<void(SaleDocument& doc)> invoiceLoaded;
    std::function<void(SaleDocument& doc, const ReferenceDocument& ref)> referenceImported;
    std::function<void(SaleDocument& doc)> preInvoicesMerged;
    std::function<void(SaleDocument& doc)> creditApplicationImported;
    // After a quotation or pre-invoice is imported the cursor goes to the item grid's
    // last (empty) row; otherwise to the seller.
    bool importEndsInGrid = false;
    // An imported credit application's lines are recomputed with the stock check;
    // without it the grid shows the application's own amounts and their totals.
    bool recalculatesCreditApplication = true;

    // "Anticipo": the screen's checks once the invoice total allows advances, before
    // the panel opens (a Refusal is shown, its focus a header box, and the panel stays
    // closed); and an advance document's customer compared with the invoice's trimmed
    // and ignoring letter case (otherwise trimmed only).
    std::function<void(const SaleDocument& doc)> advancesChecks;
    bool advancesIgnoreCustomerCase = false;

    // "Limpiar(F9)" made a new document: what the screen keeps beside it starts afresh.
    std::function<void()> cleared;

    // The buttons and boxes (by objectName) whose action this screen does not offer:
    // a button shows "Opción no disponible." instead of its action, a box left with a
    // text shows it and is emptied. Nothing is written.
    QStringList unavailable;
};

// Today's "Registro de Facturas".
InvoiceScreenPolicy StandardInvoiceScreenPolicy();

// "Datos del Cliente" ("btnDatosCliente"): the buyer of a cash sale typed in the
// walk-in dialog of `variant`; on "Aceptar" its name becomes the invoice's customer
// name, its phone, address, description, cédula and alias the walk-in data, and the
// cédula the invoice's RNC.
InvoiceScreenPolicy::ScreenButton WalkInCustomerButton(Tfdatamodulo& dm,
                                                       TFDatosCliente::Variant variant = TFDatosCliente::Variant::Standard);

}  // namespace quorbit
