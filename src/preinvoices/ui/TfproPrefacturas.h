#pragma once

#include "platform/ui/FieldExits.h"
#include "preinvoices/PreInvoiceDocument.h"
#include "preinvoices/InterestTransparentPreInvoiceGrid.h"
#include "preinvoices/PreInvoiceGrid.h"
#include "preinvoices/PreInvoicePrint.h"
#include "preinvoices/ui/PreInvoiceScreenPolicy.h"
#include "sales/SalePriceCheck.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class ItemGridPanel;
class OrderNumbersPanel;
class PreInvoicePrinter;
class RuleGrid;
class Tfdatamodulo;
class Tfframeprefacturas;
class WindowRegistry;

// "Registro de Prefacturas.": a pre-invoice typed into the header boxes and the item
// grid, saved, reopened by its number, or made from a quotation named as its
// reference. Each new document starts with the operator's identification, which
// makes him the session's user; a document handed over by another window
// (PresetDocumentType / PresetDocumentNumber) is shown without it. The window keeps
// the document in a PreInvoice value that the grid panel edits in place and that the
// pre-invoice routines save, load and take over. Built with a screen policy, it is also
// "Registro de Prefacturas TI", the pre-invoice with the financing interest inside its
// prices (TfproPrefacturasti).
class TfproPrefacturas : public QWidget {
    Q_OBJECT
public:
    // `priceCurrency`: the currency the session's pre-invoice prices were entered in,
    // shared by every pre-invoice window of the session (a window of its own when none).
    explicit TfproPrefacturas(Tfdatamodulo& dm, QWidget* parent = nullptr,
                              std::shared_ptr<PreInvoicePriceCurrency> priceCurrency = nullptr,
                              PreInvoiceScreenPolicy policy = StandardPreInvoiceScreenPolicy());
    const PreInvoiceScreenPolicy& policy() const { return m_policy; }
    const PreInvoicePriceCurrency& priceCurrency() const { return *m_priceCurrency; }
    ~TfproPrefacturas() override;

    // ---- Life cycle
    // Each activation pauses the main window's update notice; while the parameters
    // are not loaded the window is cleared (which identifies the operator) as soon as
    // it is on screen.
    void FormActivate();
    // Clears the window for a new document: a handed-over document is loaded, else
    // the operator is identified and the defaults are put in.
    void btnLimpiarClick();
    // The operator's identification: true when one was identified; the window closes
    // otherwise.
    bool GetContrasena();
    void GetParametros();
    void ParametrosDefecto();

    // ---- Header exits (the load and the take-over run them again)
    void editTdo_codigoExit();
    void editPrf_FechaExit();
    void editAlm_CodigoExit();
    void editcaj_codigoExit();
    void editClt_CodigoExit();
    void editclt_rncExit();
    void editVen_CodigoExit();
    void editCpa_CodigoExit();
    void editTdo_Codigo_ReferenciaExit();
    void editPrf_Codigo_ReferenciaExit();
    void editPrf_CodigoExit();
    void editmon_codigoExit();
    void editmon_tasaExit();

    // ---- Payment plan, orders, delivery, picker
    void btndesgloseClick();
    void GetTotalDesglose();
    void BitBtn3Click();  // "Aceptar" of the payment plan
    void BitBtn4Click();  // "Cancelar" of the payment plan
    void btnOrdenClick();
    void chkdeliveryClick();
    void BitBtn1Click();  // delivery "Si"
    void BitBtn2Click();  // delivery "No"
    void btnverClick();
    // The picker's "Aceptar" on a window whose picker loads the chosen pre-invoice.
    void fraprefacturasbtn1Click();

    // ---- Save and print
    void btnGrabarClick();
    void btngrabarlimpiarClick();
    void btnImprimirClick();
    void btnTicketClick();

    // ---- What the window holds
    RuleGrid* grid() const;
    ItemGridPanel* itemsPanel() const { return m_panel; }
    // The document as the boxes and the grid hold it now.
    const PreInvoice& readScreen();
    bool parametersLoaded() const { return m_parametersLoaded; }
    bool saveSucceeded() const { return m_saveSucceeded; }
    const QString& stateWord() const { return m_pre.header.stateWord; }

    // The supervisor who approves a price change (the login window's approval by
    // default); tests put their own.
    void setSupervisorAuthorisation(SupervisorAuthorisation authorise) { m_authorise = std::move(authorise); }
    // The operator's identification (TFGetPassword by default); tests may put their own.
    std::function<bool()> identifyOperator;
    // The window's printing (its layouts, the preview and the printer); tests put their
    // own output.
    PreInvoicePrinter& printer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QWidget* buildHeader();
    QWidget* buildPaymentPlan();
    QWidget* buildDelivery();
    QWidget* buildInterestBlock();
    // Leaving the payment term: the interest block follows the term.
    void setInterestBlockForTerm(int termDays, bool termGiven);
    // "Imprimir" and F4: the policy's print, else the window's own.
    void wireGrid();
    bool runExit(const std::function<void()>& exit);
    void focusOn(const QString& name);
    void setText(const QString& name, const QString& text);
    QDate typedDate() const;
    double typedRate() const;
    void setSaveButtons(bool enabled);
    void refreshSaveButtons();
    void setReferenceEditable(bool editable);
    void showDocument();
    void showPlan(const FinancingBreakdown& plan);
    FinancingBreakdown typedPlan() const;
    void showGrid(const InvoiceTotals& totals);
    void clearInputs();
    // Saves; true when the document was saved.
    bool save();
    // The print's key and options as the window shows them.
    PreInvoicePrintRequest printRequest();

    Tfdatamodulo& m_dm;
    PreInvoiceScreenPolicy m_policy;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QLabel* lblConversion = nullptr;
    QLabel* m_referenceCaption = nullptr;
    QLabel* m_ncfCaption = nullptr;
    QCheckBox* cbprecio = nullptr;
    QCheckBox* chkdelivery = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* pnldesglose = nullptr;
    QFrame* pnldelivery = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnGrabar = nullptr;
    QPushButton* btngrabarlimpiar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnTicket = nullptr;
    QPushButton* btnLimpiar = nullptr;
    QPushButton* btnver = nullptr;
    QPushButton* btnOrden = nullptr;
    QPushButton* btndesglose = nullptr;
    OrderNumbersPanel* m_orders = nullptr;
    Tfframeprefacturas* fraprefacturas = nullptr;
    ItemGridPanel* m_panel = nullptr;
    std::unique_ptr<PreInvoicePrinter> m_printer;

    // The document being edited; the grid panel edits its sale in place.
    PreInvoice m_pre;
    std::shared_ptr<PreInvoiceGridState> m_state;
    // The same state with the interest block, when the prices carry the interest.
    std::shared_ptr<InterestTransparentPreInvoiceGridState> m_interest;
    std::shared_ptr<PreInvoicePriceCurrency> m_priceCurrency;
    SalePriceCheck m_priceCheck;
    SupervisorAuthorisation m_authorise;

    // Window state.
    bool m_parametersLoaded = false;
    bool m_operatorAssigned = true;  // the operator has a row at the current location
    bool m_saveAllowed = true;       // cleared, or loaded as a document that may be saved
    bool m_saveSucceeded = false;
    bool m_saveAndPrintMode = false;
    bool m_activating = false;
    bool m_clearPending = false;
    bool m_closing = false;
    QString m_ticketPreview;     // vista_previa_ticket_prefactura, lower case
    QString m_automaticTicket;   // ticket_automatico_prefactura, lower case
    bool m_informativeDeliveryNotes = false;  // par_conduce_informativo
    QString m_cashShift;         // caj_turno of the cash box
    FinancingBreakdown m_acceptedPlan;  // the plan last accepted with "Aceptar"
};

// Registers "TfproPrefacturas" and "TfproPrefacturasti" (the menu item "PreFacturas"
// and the quick-access button "Prefacturas" open the one PreInvoiceWindowClass
// names). Every window they open shares one price currency: the session's.
void RegisterPreInvoiceWindow(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
