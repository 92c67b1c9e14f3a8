#pragma once

#include "ecf/EcfIssueValues.h"
#include "sales/InvoiceAmounts.h"
#include "invoicing/InvoiceCustomer.h"
#include "sales/SaleDocument.h"
#include "sales/InvoiceGridRules.h"
#include "invoicing/InvoiceHeader.h"
#include "invoicing/InvoiceNotification.h"
#include "invoicing/ui/InvoiceScreenPolicy.h"
#include "sales/InvoicePrintFlow.h"
#include "output/FiscalPrinterSetup.h"
#include "output/PaymentReceipt.h"
#include "output/ui/InvoiceLayoutRunner.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QGroupBox;
class QRadioButton;
class QKeyEvent;

namespace quorbit {

class Tfdatamodulo;
class AdvancesPanel;
class EcfRejectionPanel;
class InvoiceHeaderPanel;
class ItemGridPanel;
class OrderNumbersPanel;
class TFProFacturasDesglose;
class Tframeacuerdoventa;
class Tframedocumentos;
class TFrameSolicitudReImpresion;
class Tfframeprefacturas;

// "Registro de Facturas": the standard invoice screen. The invoice being entered is
// an SaleDocument; the controls show it and are read back into it before each
// rule runs, so nothing the rules learn lives in the controls. Each header box is
// checked when the cursor leaves it (the exit routines of InvoiceHeader), each one
// run through the action handler. What a screen of the invoice's family does
// differently (its names, save, print, dialogs and parts) comes from its policy.
class TFProFacturas : public QWidget {
    Q_OBJECT
public:
    explicit TFProFacturas(Tfdatamodulo& dm, QWidget* parent = nullptr);
    TFProFacturas(Tfdatamodulo& dm, InvoiceScreenPolicy policy, QWidget* parent = nullptr);
    ~TFProFacturas() override;

    const InvoiceScreenPolicy& policy() const { return m_policy; }

    // Life cycle: creation runs in the constructor; activation each time the window
    // becomes active (also called directly by the code that opens it): the policy's
    // activation when it has one.
    void FormActivate();
    // The main window changed the company or location: the settings of the new one
    // are read and a new invoice belongs to it.
    Q_INVOKABLE void LocationChanged();
    // Loads the billing parameters' defaults into the header.
    void ParametrosDefecto();
    // "Limpiar(F9)": a new, empty invoice with the defaults (the handed-over invoice
    // still named when the policy keeps it).
    void btnLimpiarClick();

    // The header exits; false when the box refused (the cursor is back in it).
    bool editTdo_codigoExit();
    bool editfac_fechaExit();
    bool editven_codigoExit();
    bool editcpa_codigoExit();
    bool editdfa_comentarioExit();
    bool edittdo_codigo_referenciaExit();
    bool edittotalfacturaExit();
    bool editmontoinicialExit();
    // The copies are a count: a text that is none is refused, the cursor back in the box.
    bool editcopiasExit();
    bool editcaj_codigoExit();
    bool editmon_codigoExit();
    bool editmon_tasaExit();
    bool editncf_codigoExit();

    // A header exit of a box a policy added to the header: the controls into the
    // document, the rule through the action handler, the document back into the
    // controls; a refusal puts the cursor in the box it names. False when refused.
    bool runExitRule(const std::function<void(SaleDocument& doc, InvoiceHeaderView& view)>& rule);
    InvoiceHeaderPanel* headerPanel() const { return m_header; }

    // The document as the controls hold it now.
    const SaleDocument& document();
    const InvoiceHeaderView& headerView() const { return m_view; }
    // Replaces the document and shows it.
    void setDocument(const SaleDocument& doc);
    bool defaultsPending() const { return m_defaultsPending; }

    // ---- Customer box and the customer queries (TFProFacturasCustomer.cpp)
    // False when the cursor went back into the code box (refused or unknown customer).
    bool editclt_codigoExit();
    // The queries throw DatabaseError when they fail; the calling handler shows it.
    bool cltcompleto(const QString& aClt);
    bool GetFTPendiente(const QString& aClt);
    // An advance applied in the advances grid belongs to another customer than the
    // code in the box.
    bool hayAnticipo();

    // ---- Item grid (the item-grid panel; its screen hooks in TFProFacturasGrid.cpp)
    ItemGridPanel* itemsPanel() const { return m_itemsPanel; }
    // The cursor entering the grid (its currency checks).
    void sgDetalleEnter();
    // Recomputes every line and the totals (Recalculate), checking the stock when asked.
    void Recalcular(bool checkStock);
    // The totals sections 1 to 6 under the grid.
    void showTotals(const InvoiceTotals& totals);
    // The totals of every row but the last, without recomputing the lines (after the
    // pre-invoice picker has filled the grid).
    void showTotales();
    // The articles the last recalculation found without stock.
    const QStringList& outOfStockArticles() const;
    // The supervisor's authorisation (the login window by default) and the field
    // lookup of the grid's current cell (the article or unit search); tests replace them.
    void setSupervisorAuthorisation(SupervisorAuthorisation authorise);
    void setGridLookup(std::function<void(const QString& fieldCode)> lookup);

    // ---- Financing breakdown (TFProFacturasFinancing.cpp)
    // "Desglose": checks the invoice, runs the interest auto-calculation when the
    // interest button is in use, and opens the breakdown dialog, whose "Aceptar"
    // replaces the document's financing breakdown.
    void btnDesgloseClick();
    // The interest auto-calculation: the lines' prices raised to the total typed in
    // the interest panel, then the recalculation with the stock check.
    void Calcularfinanciamiento();
    // The breakdown dialog while it is open.
    TFProFacturasDesglose* financingDialog() const;

    // ---- Advances and order numbers (the advances and order panels, placed by
    // TFProFacturasAdvances.cpp)
    AdvancesPanel* advancesPanel() const { return m_advancesPanel; }
    OrderNumbersPanel* orderPanel() const { return m_orderPanel; }
    // "Anticipo": shows the advances grid and its headers and proposes the first row;
    // refused while the invoice total is 0 or less.
    void btnAnticipoClick();
    // "Ordenes" shows the order panel, "Aceptar" hides it, "Cancelar" empties it
    // after a question.
    void btnOrdenClick();
    void btn2Click();
    void btn3Click();
    // The customer's credit applications: the inquiry window, through the main window.
    void btn1Click();

    // ---- Sale agreement and attached documents (TFProFacturasFrames.cpp)
    // "Acuerdo de venta": checks the customer and the total, then shows the frame
    // with the agreement (the first opening takes the net total as its amount).
    void BitBtn6Click();
    // The frame's "Cerrar" and "Aceptar", then the frame hidden (not after a refused
    // "Aceptar").
    void frameacuerdoBitBtn1Click();
    void frameacuerdoBitBtn2Click();
    // The documents attached to the invoice on screen; without a number only the
    // message, and the cursor goes to the document type.
    void SpeedButton1Click();
    Tframeacuerdoventa* frameacuerdo() const { return m_frameacuerdo; }
    Tframedocumentos* framedocumento() const { return m_framedocumento; }

    // ---- Printing (TFProFacturasPrint.cpp)
    // "Factura(F4)": the print flow on the invoice in the type and number boxes.
    void btnImprimirClick();
    // F4 in the grid while "Factura(F4)" is hidden: the text-mode invoice of the
    // invoice in the type and number boxes, read again, on the ticket port.
    void dlgImprimirClick();
    // Both through the policy's print entry.
    // How the last "Factura(F4)" ended (Stopped when it never reached the flow).
    InvoicePrintEnd lastPrintEnd() const { return m_lastPrintEnd; }
    // How a layout runs (the report layouts by default); tests record the runs.
    using LayoutRunner = std::function<LayoutRun(const QString& layout, const InvoicePrintSettings& settings)>;
    void setLayoutRunner(LayoutRunner runner) { m_layoutRunner = std::move(runner); }
    // How the fiscal receipt is printed; false when it was not.
    void setFiscalPrint(std::function<bool(const QString& model)> print) { m_fiscalPrint = std::move(print); }
    // Whether a printer can take the invoice: by default the system's default printer,
    // or, with a layout runner of its own, always; tests stand for a machine with or
    // without one.
    void setPrinterCheck(std::function<bool()> check) { m_printerCheck = std::move(check); }
    TFrameSolicitudReImpresion* reprintFrame() const { return m_reprintFrame; }
    // The fiscal printer answered when the screen was created.
    bool fiscalPrinterReady() const { return m_fiscalPrinter.FiscalPrinterReady; }
    // The fiscal printer opened with the screen ("Can IF" cancels its open receipt).
    FiscalPrinterSetup& fiscalPrinter() { return m_fiscalPrinter; }
    EcfRejectionPanel* rejectionPanel() const { return m_paneldgii; }

    // ---- Delivery note and e-mail of the print (TFProFacturasMail.cpp)
    // How the invoice's letter layout becomes the e-mail's PDF: by default the
    // screen's own rendering of "ppReport1"; tests put theirs.
    void setPdfExport(InvoicePdfExport exportPdf) { m_pdfExport = std::move(exportPdf); }

    // ---- Credit-sale paperwork (TFProFacturasNotes.cpp)
    // "Recibo": the down-payment receipt of the invoice on screen, in the layout the
    // billing parameters choose, shown in its preview.
    void btnReciboClick();
    // "Pagare" and "Venta C.": fills the promissory note or the conditional-sale note
    // of the invoice on screen from its template, saves it and shows it in the note
    // report's preview.
    void btnPagareClick();
    void BitBtn1Click();
    // The last filled note and the notes' page height in inches.
    const QString& promissoryNoteFile() const { return m_promissoryNoteFile; }
    double promissoryNotePageHeight() const { return m_promissoryNotePageHeight; }
    // Where the receipt and the notes go (their previews by default); tests keep them.
    using ReportOutput = std::function<void(const ReportDocument& doc, bool maximised)>;
    void setReportOutput(ReportOutput output) { m_reportOutput = std::move(output); }
    // Shows a document of the screen (a note, a contract) where the receipt and the
    // notes go.
    void showReport(const ReportDocument& doc, bool maximised);

    // ---- e-CF issue (TFProFacturasEcf.cpp)
    // Issues the e-CF of the invoice in the type and number boxes at a location that
    // issues e-CF, showing its progress on the status panel "Panel_Mensaes"; true
    // when its state record was written. Throws UserError as the issue does (the
    // caller shows it); the print flow calls it before printing.
    bool GenerareNCF();
    // What the last issue attempt loaded and learnt (stamp URL, security code, state).
    const EcfIssueValues& ecfIssue() const { return m_ecfIssue; }

    // ---- Loading a saved invoice (TFProFacturasLoad.cpp)
    // Leaving the number box: an empty box prepares a new invoice, a number brings
    // that saved invoice of the current company and location onto the screen. False
    // when the cursor went back into a box (refused, not found, a header exit refused).
    bool editfac_codigoExit();
    // The invoice handed over by another window (or by the save): its type into the
    // type box, its number into the number box, each box's exit run.
    void loadHandedOverInvoice(const QString& type, int number);

    // ---- Save (TFProFacturasSave.cpp)
    // "Grabar(F3)": the checks, the payment-method dialog when the document type asks
    // for it, the save in one transaction, then the saved invoice shown again.
    void btnGrabarClick();
    // The payment-method dialog: its breakdown, or nothing when it was not accepted.
    using PaymentDialog = std::function<std::optional<PaymentBreakdown>(const SaleDocument&, const InvoiceTotals&)>;
    void setPaymentDialog(PaymentDialog dialog) { m_paymentDialog = std::move(dialog); }

    // ---- Reference, pre-invoice and credit-application import (TFProFacturasImport.cpp)
    // Leaving the reference number: the quotation or pre-invoice it names (or a
    // scanned pre-invoice label) is brought onto a new invoice. False when the cursor
    // went back into a box.
    bool editfac_codigo_referenciaExit();
    // "***": the pre-invoice picker, filtered to the invoice's customer; refused
    // without a reference type.
    void btnPrefacturasClick();
    // The picker's "Aceptar": the marked pre-invoices merged into the invoice once
    // the user confirms.
    void Frameprefacturas1btn1Click();
    // Merges the pre-invoices of one customer into the invoice; each criterion applies
    // when given (dates "dd/mm/yyyy", numbers comma-separated, the picked keys). True
    // when pre-invoices were merged.
    bool getPrefacturas(const QString& sFechaInicio, const QString& sFechaFin, const QString& sTdo,
                        const QString& sNum, const QString& sCliente, const QList<PreInvoiceKey>& picked);
    // Leaving "No. Solicitud": the credit application's goods onto a new invoice.
    // False when refused (the box is emptied and the cursor put back).
    bool editnumero_solicitud_creditoExit();
    // The quotation or pre-invoice handed over by the invoice generation list,
    // imported at activation.
    void importHandedOverReference(const QString& type, int number);
    Tfframeprefacturas* Frameprefacturas1() const { return m_frameprefacturas; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // What a screen built on this one (the re-issue screen) reaches from its policy's
    // hooks and its own steps.
    Tfdatamodulo& dataModule() const { return m_dm; }
    // The document as the controls were last read into it (or as last shown).
    SaleDocument& editedDocument() { return m_doc; }
    QLineEdit* box(const QString& name) const { return m_edits.value(name); }
    QPushButton* actionButton(const QString& name) const { return m_buttons.value(name); }
    QCheckBox* previewBox() const { return m_chkVistaPrevia; }
    QLabel* messagePanel() const { return m_panelMensajes; }
    EcfIssueValues& ecfIssueValues() { return m_ecfIssue; }
    // The settings of the user, company and location (also after a location change).
    void loadSettings();
    // Copies the document and its display texts into the controls.
    void showControls();
    // Runs one exit: controls into the document, the rule through the action handler,
    // the document back into the controls; a refusal puts the cursor in the box it
    // names.
    bool runExit(const std::function<void()>& rule);
    // The amounts applied in the advances grid (column 3).
    QList<Money> appliedAdvances() const;
    // The issue's progress texts on Panel_Mensaes.
    EcfStatusPanel statusPanel();
    // The grid's state for a document just loaded.
    void resetGridState();

private:
    QLineEdit* addEdit(const QString& name, int maxLength = 0);
    QPushButton* addButton(const QString& name, const QString& caption);
    void buildHeader();
    void buildGrid();
    void buildButtons();
    void buildInterestPanel();
    void buildKeys();

    void FormCreate();
    // The standard activation.
    void activateStandard();
    // The prints, through the policy's print entry.
    void runPrint(const std::function<void()>& print);
    void printWithFlow();
    void printTextInvoice();
    // Built by the files that own those parts of the screen, from the constructor.
    void buildCustomer();
    void buildGridRules();
    void buildFinancing();
    void buildAdvances();
    void buildFrames();
    void buildLoading();
    // The parts beside the header and the grid, from the document into their
    // controls (called by showControls) and back (called by readControls).
    void showFinancing();
    void readFinancing();
    void showAdvances();
    void readAdvances();
    void showFrames();
    void readFrames();
    void activate();
    // Copies the controls into the document, and the document and its display texts
    // into the controls.
    void readControls();
    void readGrid();
    void showGrid();
    void showCashBoxFixed(bool fixed);
    void applyButtonsForMode();

    // The parts the policy leaves out, off the screen (built, never shown).
    void removeParts();
    // The actions the policy does not offer answer "Opción no disponible.".
    void withholdUnavailable();
    bool offers(const QString& action) const;
    void showUnavailable();
    // A header step through the policy's rules around it.
    void runHeaderStep(InvoiceScreenPolicy::HeaderStep step, const std::function<void()>& standard);

    Tfdatamodulo& m_dm;
    InvoiceScreenPolicy m_policy;
    SaleDocument m_doc;
    InvoiceHeaderView m_view;
    bool m_defaultsPending = true;
    bool m_inExit = false;
    bool m_activating = false;
    bool m_companyButtonSet = false;
    // The invoice on screen was handed over to be looked at only: the screen's own
    // mode, taken with the hand-over and kept until another invoice is handed over.
    bool m_viewOnly = false;
    // The exit of a box of the header or of the screen; none when it has none.
    std::function<bool()> exitOf(QObject* box) const;
    // Exits of the screen's boxes outside the header, for the focus-out filter.
    QHash<QObject*, std::function<bool()>> m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QPushButton*> m_buttons;
    QList<QPushButton*> m_buttonOrder;  // as laid out

    InvoiceHeaderPanel* m_header = nullptr;  // pnlEncabezado
    ItemGridPanel* m_itemsPanel = nullptr;  // pnlDetalle, with the item grid sgDetalle
    QFrame* m_interestPanel = nullptr;
    // "rgTipoPrecio" when the policy lets the price list be chosen.
    QGroupBox* m_priceList = nullptr;
    QRadioButton* m_wholesalePrice = nullptr;
    QRadioButton* m_retailPrice = nullptr;
    void buildPriceList();

    // ---- Customer state (TFProFacturasCustomer.cpp)
    // "Anticipo" enabled as the document says, the interest panel and the cursor as
    // the customer exit asks.
    void applyCustomerOutcome(const CustomerExitOutcome& outcome);

    // ---- Financing state (TFProFacturasFinancing.cpp)
    QPointer<TFProFacturasDesglose> m_financingDialog;

    // ---- Advances and order numbers state (TFProFacturasAdvances.cpp)
    // The invoice total as the totals header shows it (section 5).
    Money shownInvoiceTotal() const;
    AdvancesPanel* m_advancesPanel = nullptr;  // pnlAnticipos, with sgAnticipo hidden until "Anticipo"
    OrderNumbersPanel* m_orderPanel = nullptr;  // pnlOrden

    // ---- Sale agreement and attached documents state (TFProFacturasFrames.cpp)
    // Shows a frame over the screen, centred.
    void showOverFrame(QWidget* frame);
    Tframeacuerdoventa* m_frameacuerdo = nullptr;
    Tframedocumentos* m_framedocumento = nullptr;

    // ---- Printing state (TFProFacturasPrint.cpp)
    void buildPrint();
    // Opens the fiscal printer of a FISCAL location (at the screen's creation).
    void openFiscalPrinter();
    // The fiscal receipt of the invoice on screen on the printer of `model`.
    bool printFiscalReceipt(const QString& model);
    // How this screen prints an invoice: its policy's print, with the e-CF monitor's
    // hand-over.
    InvoicePrintPolicy printPolicy() const;
    // The screen's copy of the layouts (the policy's), made at the first print.
    std::unique_ptr<InvoiceLayoutRunner> m_reportLayouts;
    InvoiceLayoutRunner& reportLayouts();
    // What the layouts print from the screen rather than from the saved invoice.
    LetterScreenValues layoutScreenValues() const;
    std::unique_ptr<FiscalPrinterMaker> m_fiscalMaker;
    FiscalPrinterSetup m_fiscalPrinter;
    LayoutRunner m_layoutRunner;
    std::function<bool(const QString& model)> m_fiscalPrint;
    std::function<bool()> m_printerCheck;
    InvoicePrintEnd m_lastPrintEnd = InvoicePrintEnd::Stopped;
    TFrameSolicitudReImpresion* m_reprintFrame = nullptr;
    EcfRejectionPanel* m_paneldgii = nullptr;
    QCheckBox* m_chkVistaPrevia = nullptr;

    // ---- Delivery note and e-mail state (TFProFacturasMail.cpp)
    void buildMail();
    // The delivery note of the invoice on screen at its first print.
    bool generateDeliveryNotes();
    // E-mails the invoice just printed (`req`: what the print was asked); true when
    // the server took the mail.
    bool sendNotification(const InvoicePrintRequest& req);
    // "ppReport1" of the invoice with the captions and switches its print plans, as
    // PDF at `path`.
    void exportLetterPdf(const InvoicePrintRequest& req, const QString& path);
    InvoicePdfExport m_pdfExport;
    QCheckBox* m_chkemail = nullptr;

    // ---- Credit-sale paperwork state (TFProFacturasNotes.cpp)
    void buildNotes();
    void printNote(const QString& documentName);
    std::unique_ptr<PaymentReceiptLayouts> m_receiptLayouts;
    QString m_promissoryNoteFile;           // PromissoryNoteFile
    double m_promissoryNotePageHeight = 13;  // PromissoryNotePageHeight
    ReportOutput m_reportOutput;

    // ---- e-CF issue state (TFProFacturasEcf.cpp)
    void buildEcf();
    QLabel* m_panelMensajes = nullptr;  // Panel_Mensaes
    EcfIssueValues m_ecfIssue;

    // ---- Loading state (TFProFacturasLoad.cpp)
    // The number exit; handedOver: the number comes from the hand-over at activation.
    bool runNumberExit(bool handedOver);
    void showLoading();
    void setReferenceBoxesEditable();
    void openSystemMessageWindow();

    // ---- Save state (TFProFacturasSave.cpp)
    void buildSave();
    PaymentDialog m_paymentDialog;

    // ---- Item grid state (TFProFacturasGrid.cpp)
    std::optional<Row> askSupervisor();

    // ---- Import state (TFProFacturasImport.cpp)
    void buildImport();
    Tfframeprefacturas* m_frameprefacturas = nullptr;
};

}  // namespace quorbit
