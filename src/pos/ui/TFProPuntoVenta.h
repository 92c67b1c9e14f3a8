#pragma once

#include "output/FiscalPrinterSetup.h"
#include "output/ui/InvoiceLayoutRunner.h"
#include "pos/CardCloseReport.h"
#include "pos/CardOperations.h"
#include "pos/CardVoucherPrint.h"
#include "pos/CardVoucherStore.h"
#include "platform/Row.h"
#include "pos/PosHeaderRules.h"
#include "pos/PosHold.h"
#include "pos/PosSale.h"
#include "pos/PosSave.h"
#include "sales/InvoicePricing.h"
#include "sales/InvoicePrintFlow.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QProcess;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QKeyEvent;

namespace quorbit {

class EcfRejectionPanel;
class PosPromissoryNote;
class PosReceiptLayouts;
class RuleGrid;
class TFrameSolicitudReImpresion;
class Tfdatamodulo;
class SystemPrinters;

// "Punto de Venta": the counter sale, one sale at a time, over its backdrop. The sale
// lives in a PosSale value and the window's shared values in PosFormState; the
// controls show them. Creation runs in the constructor, activation each time the
// window becomes active, closing when it closes.
class TFProPuntoVenta : public QWidget {
    Q_OBJECT
public:
    // `printers` gives the default printer and the print queue (the system's when
    // none is given).
    explicit TFProPuntoVenta(Tfdatamodulo& dm, QWidget* parent = nullptr,
                             std::shared_ptr<SystemPrinters> printers = nullptr);
    ~TFProPuntoVenta() override;

    void FormActivate();
    // The defaults of a new sale: run by the first activation and after each clearing.
    void ParametrosDefecto();
    // "Limpiar": the screen cleared for the next sale (a supervisor approves it for a
    // cashier without usr_borra_item, unless the sale was just printed or may be
    // saved without printing).
    void btnLimpiarClick();
    // The gate of Ctrl+F9: true when the clearing may go on.
    bool limpiar();
    // "Cerrar": refused while the total is above 0.
    void BitBtn5Click();
    // "Reconectar": the databases are connected again.
    void btnRefreshClick();
    // "NCF": the receipt type takes the place of the RNC box.
    void Button1Click();
    // "Cerrar" of the held-sales panel.
    void btn2Click();

    // The header exits; false when the box refused (the cursor is back in it).
    bool editTdo_codigoExit();
    bool editclt_codigoExit();
    bool editven_codigoExit();
    bool editcaj_codigoExit();
    bool editncf_codigoExit();

    // The down-payment receipt, the promissory notes and the reprint panel
    // (TFProPuntoVentaReprint.cpp), each for the sale the type and number boxes name.
    // "Recibo": ppReport2 or repRecibo by the company's receipt format.
    void btnReciboClick();
    // "Pagare": one repPagare per instalment, each due a term after the one before.
    void btnPagareClick();
    // "FT/RC": the print flow, then the receipt of the sale it printed.
    void BitBtn1Click();
    // "...": a supervisor with usr_modificar_imprimir opens the reprint panel, which
    // proposes the last sale of the type.
    void BitBtn6Click();
    // Leaving the panel's number: its net amount, or a refusal.
    void editfac_codigo2Exit();
    // "ReImprimir": the print flow for the panel's sale, asking for no reprint request;
    // the panel closes after it.
    void BitBtn7Click();
    // "Cancelar" of the reprint panel.
    void btncancelreimpresionClick();
    // "Copiar FT": the sale on screen is taken as a new sale by the next save.
    void BitBtn11Click();

    // The key map (key-up) of the article field and of the item grid.
    void articleKeyUp(QKeyEvent* event);
    void gridKeyUp(QKeyEvent* event);

    const PosFormState& formState() const { return m_state; }
    PosFormState& formState() { return m_state; }
    const PosSale& sale() const { return m_sale; }
    // Replaces the item rows and shows them (the totals are the caller's).
    void setLines(const QList<PosLine>& lines);
    // Replaces the totals and shows them under the grid and in the total box.
    void setTotals(const PosTotals& totals);
    // The totals header's sections 0 to 6, as shown.
    QString totalsSection(int section) const;

    // The supervisor approval (the login window by default): the approver's row, or
    // no value when cancelled. Tests replace it.
    void setSupervisorAuthorisation(SupervisorAuthorisation authorise);

    // Grid operations, the price inquiry and the entry line's supervisor steps
    // (TFProPuntoVentaGrid.cpp).
    // "Borra Item" and Ctrl+Del: deletes the grid's current row.
    void btnBorrarClick();
    // "Localizar Item": selects the first row of the article typed in edititem.
    void edititemExit();
    // The comment typed for the grid's current row.
    void editdfa_comentarioExit();
    // The price inquiry of the code typed in the price panel.
    void edipart_codigoExit();
    // The line discount button "...": a supervisor unlocks the discount field.
    void btn1Click();
    // A grid row chosen for editing: the entry fields take its article, price,
    // quantity and discount, and the next posting goes into it.
    void sgDetalleClick(int row);
    void sgDetalleLookupContext(int row, int column);
    // "Quitar Descto": after two confirmations every row loses its discount and the
    // sale is recomputed.
    void BitBtn8Click();

    // "Imprimir(F4)" (TFProPuntoVentaPrint.cpp): saves a sale still unsaved, prints
    // the saved sale and clears the screen once it printed.
    void btnImprimirClick();
    // Runs the print flow's layouts in place of the window's own; tests record them.
    void setLayoutRunner(std::function<LayoutRun(const QString&, const InvoicePrintSettings&)> runner)
    {
        m_layoutRunner = std::move(runner);
    }
    // Where the window's own layouts send what they print and what they preview (a
    // PDF file, a list in a test) instead of the printer and the preview window; a
    // replaced printer is taken as there.
    void setReportOutput(InvoiceLayoutRunner::PrintOutput output);
    void setReportPreview(InvoiceLayoutRunner::PreviewOutput preview);
    // Whether a printer can take the receipt, in place of the system's default
    // printer (asked before a sale is saved by the print).
    void setPrinterCheck(std::function<bool()> check) { m_printerCheck = std::move(check); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Approval { Cancelled, Denied, Granted };
    // A supervisor's approval of one right (a usr_ column equal to 'S').
    Approval approve(const QString& rightColumn);
    // A supervisor's approval of the clearing: usr_borra_item or the administrator right.
    Approval approveClearing();
    // The user may clear the screen without asking anyone.
    bool userMayClear() const;

    void buildControls();
    void buildGrid();
    void buildPanels();
    void buildButtons();
    void FormCreate();
    void readPorts();
    void showTotals();
    void kickDrawer();
    // "Grabar(F3)" and "Imprimir(F4)": their keys from anywhere in the window.
    void buildKeys();
    void togglePricePanel(bool openOnly);
    QLineEdit* addEdit(const char* name, QWidget* parent);
    QPushButton* addButton(const char* name, const QString& caption, QWidget* parent);

    // Grid operations and entry locks (TFProPuntoVentaGrid.cpp).
    void buildGridOperations();
    bool sgDetalleKeyDown(QKeyEvent* event);
    void sgDetalleRowSelected(int row);
    void lockEntryFields(bool genericArticle);
    // F7 in the quantity, price or discount field: the cursor goes one field back.
    void entryKeyBack(QObject* field);
    void runGridAction(const std::function<void()>& action);

    Tfdatamodulo& m_dm;
    std::shared_ptr<SystemPrinters> m_printers;
    std::unique_ptr<FiscalPrinterMaker> m_fiscalMaker;
    FiscalPrinterSetup m_fiscalPrinter;
    SupervisorAuthorisation m_authorise;
    PosSale m_sale;
    PosFormState m_state;
    QString m_serverDate;
    bool m_activating = false;
    // The grid row whose quantity or price the cashier is typing; -1: none.
    int m_pendingRow = -1;
    // Posts the entry line (the article field's exit); true when the quantity, price or
    // discount field posts it.
    std::function<void(bool)> m_postEntry;
    // The grid row chosen for editing through the entry fields; -1: none.
    int m_selectedRow = -1;
    // The window is redrawing the grid: the rows it selects are not the cashier's.
    bool m_drawingGrid = false;

    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QPushButton*> m_buttons;
    QTableWidget* sgDetalle = nullptr;
    QTableWidget* HeaderControl3 = nullptr;
    QLabel* lblencf = nullptr;
    QLabel* lbrnc = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* cbTarjeta = nullptr;
    QFrame* panelprecio = nullptr;
    QFrame* panelHold = nullptr;
    QFrame* PanelReImpresion = nullptr;
    QFrame* pnlanticipo = nullptr;
    QFrame* panelfpa = nullptr;
    QFrame* panelDescto = nullptr;
    QFrame* bgverifon = nullptr;
    QButtonGroup* m_verifonButtons = nullptr;

    // The save of the sale on screen (TFProPuntoVentaSave.cpp): "Grabar(F3)" and every
    // other trigger (F6, Hold, Desglose, the payment panel's Aceptar, the print flow).
public:
    void btnGrabarClick();
    // The save itself, for a trigger that shows its outcome (the hold): reads the
    // boxes, saves and shows what the save did; a refusal or failure is thrown.
    PosSaveResult saveOnScreen();
    // "Desglose": the financing dialog of a sale on instalments; the save runs once it
    // is accepted.
    void btnDesgloseClick();
    // The financing dialog itself, for "Desglose" and for the print flow of a credit
    // type with promissory notes: the sale takes the breakdown when it is accepted
    // (true). A sale that cannot be financed is refused (thrown).
    bool financeSale();
    // The payment panel's "Aceptar" (the save, or the print flow that reached the
    // panel) and "Cancelar" (nothing saved; the next save shows the panel again).
    void btnAceptarClick();
    void BitBtn2Click();

private:
    // The payment panel (TFProPuntoVentaPayment.cpp): its controls, its grid of
    // payment rows kept in step with m_sale.payment, and their handlers.
    void buildPaymentPanel();
    // The window is being destroyed: the payment panel's handlers stop listening.
    void detachPaymentPanel();
    // The payment panel asks for `amountDue`, the sale less the advances applied.
    void showPaymentPanel(const QList<PaymentItem>& rows, const Money& amountDue);
    void clearPaymentPanel();
    // Redraws the grid from m_sale.payment; no cell rule runs.
    void drawPaymentGrid();
    void drawPaymentRows();
    // The payment grid into the sale; a cell that holds no number is refused (run it
    // inside an action).
    void readPaymentGrid();
    void showPaymentAmounts();
    bool sgDesgloseSelectCell(int row, int column);
    // Enter on the rate: the row the cursor goes to, none when the row is refused.
    std::optional<int> completePaymentRow(int row, int column);
    // Ctrl+Delete in the grid.
    void deletePaymentRow(int row);
    bool sgDesgloseExit();
    // Leaving the amount received; Enter there also takes the cursor to "Aceptar".
    bool editValorPagadoExit(bool toAccept);
    bool paymentGridHasFocus() const;
    // The cursor back where a refusal of the save or of the panel names.
    void focusSaveRefusal(const QString& focus);
    // "Aceptar" of a panel reached from printing hands the sale to the print flow.
    void printFlowFromPaymentPanel();
    std::function<LayoutRun(const QString&, const InvoicePrintSettings&)> m_layoutRunner;
    // The point of sale's copy of the sale layouts, kept between prints.
    InvoiceLayoutRunner m_reportLayouts{LayoutScreen::PointOfSale, this};
    bool m_reportOutputReplaced = false;
    std::function<bool()> m_printerCheck;
    // The cashier took the receipt on screen and the save stopped at the payment
    // panel: its "Aceptar" previews the receipt too.
    bool m_previewAfterPaymentPanel = false;
    // The sale on screen is recorded (saved, held or loaded): the window may close
    // whatever its total.
    bool m_saleOnRecord = false;
    InvoiceLayoutRunner::PrintOutput m_reportPrint;

    // The reprint panel and the down-payment prints (TFProPuntoVentaReprint.cpp).
    void buildReprintPanel();
    void connectDownPaymentButtons();
    // The receipt of a saved sale; "Documento no encontrado. Por favor verifíque.!"
    // when it has no financing breakdown.
    void printDownPaymentReceipt(const QString& documentType, const QString& numberText);
    // A receipt or a note to the printer (or the output a test put in its place).
    void printReport(const ReportDocument& doc);
    // The type and number of the sale the last print flow printed; empty when it
    // printed nothing.
    QString m_printedType;
    QString m_printedNumber;
    // "FT/RC" stopped at the payment panel: its "Aceptar" prints the receipt too.
    bool m_receiptAfterPaymentPanel = false;
    std::unique_ptr<PosReceiptLayouts> m_receiptLayouts;
    std::unique_ptr<PosPromissoryNote> m_promissoryNote;
    TFrameSolicitudReImpresion* m_reprintFrame = nullptr;
    // Why the tax authority rejected the sale's e-CF: the memo and "Ok", no strip.
    EcfRejectionPanel* paneldgii = nullptr;
    // F6 in the article field: the sale is saved, posted and the drawer opened
    // without printing.
    void saveWithoutPrintingKey();
    RuleGrid* sgDesglose = nullptr;
    // The point of sale's financing dialog, made at its first use and kept between
    // sales.
    class TFProFacturasDesglosePvta* m_financingDialog = nullptr;
    // The window is running one of the payment panel's exits, or showing or hiding the
    // panel: the cursor it moves does not leave the grid or the amount received.
    bool m_inPaymentExit = false;

public:
    // The advances panel (TFProPuntoVentaAdvances.cpp).
    // The proposal of the customer's advances, made while the grid is empty; the
    // panel is shown when something was proposed.
    void getAnticipoCliente();
    // "Anticipo": the advances panel shown, the cursor in its grid.
    void btnAnticipoClick();

    // The card terminal (TFProPuntoVentaCard.cpp).
    // A terminal button of the payment panel: the card sale of the current payment
    // row (the row above when the cursor waits on an empty one); the approved voucher
    // goes into the voucher grid, its labels and the row's approval, and prints.
    void bgverifonClick();
    // The reprint panel's "Devolver Voucher", "Anular Voucher" and "Cerrar Verifón"
    // (the batch close, or the reprint of the close in "No. Cierre").
    void btndevolvervClick();
    void btnanularvClick();
    void BitBtn9Click();
    // The card box clicked (ticked or not): only when the card control is on.
    void cbTarjetaClick(bool checked);
    // The vouchers approved for the sale on screen.
    const CardVoucherGrid& cardVouchers() const { return m_sale.cardVouchers; }
    // Where the card vouchers and close reports go instead of the ticket port.
    void setTicketOutput(std::function<void(const QByteArray&)> output) { m_ticketOutput = std::move(output); }
    // The fiscal printer in place of the one the window opened.
    void setFiscalPrinter(const FiscalPrinterSetup& printer)
    {
        m_fiscalPrinter = printer;
        m_state.fiscalPrinterReady = printer.FiscalPrinterReady;
    }

    // Held sales and saved sales called back (TFProPuntoVentaHold.cpp).
    // "Hold": an empty sale lists the held sales; otherwise the sale is saved held
    // and the screen cleared.
    void btnHoldClick();
    // A held sale chosen in the list (its row): taken up and shown.
    void dbg1DblClick(int row);
    // Entering the number box: a number is typed only on an empty sale.
    void editfac_codigoEnter();
    // Leaving the number box: an empty number starts a new sale, a number loads its
    // sale. False when it refused (the box emptied as the check left it, the cursor
    // back in it).
    bool editfac_codigoExit();
    // Leaving the date box; false when the text is no date (the cursor stays).
    bool editfac_fechaExit();

private:
    void buildAdvancesPanel();
    void buildHoldPanel();
    // The advances grid and its total redrawn from the sale.
    void showAdvances();
    // The advances grid emptied and its total "0" (the clearing).
    void clearAdvances();
    void showAdvancesPanel();
    bool leaveAdvanceCell(int row, int column);
    // Escape in the advances grid hides it.
    bool advanceKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter on the amount: the row the cursor goes to, none when the row is refused.
    std::optional<int> completeAdvanceRow(int row, int column);
    void showHeldSales(const QList<PosHeldSale>& held);
    // Runs a load of a saved sale and shows it; false when it refused.
    bool loadSavedSale(const std::function<PosLoadResult()>& load);
    void showLoadedSale(const PosLoadResult& result);
    // Focus events of the number and date boxes (the window's event filter).
    void saleBoxFocusEvent(QObject* box, QEvent* event);

    RuleGrid* sgAnticipo = nullptr;
    QLineEdit* hcanticipot = nullptr;
    QTableWidget* dbg1 = nullptr;
    QList<PosHeldSale> m_heldSales;

    // The card terminal's controls and steps (TFProPuntoVentaCard.cpp).
    void buildCardTerminal();
    CardTerminalSetup cardTerminalSetup();
    // The progress window while the terminal program runs: true once it exited.
    bool waitForCardTerminal(QProcess& process, int timeoutMs);
    void drawCardVouchers();
    void clearCardVouchers();
    // "Cancelar" of the payment panel: approved charges of the grid are recorded
    // without a sale (voidable from the reprint panel), and the grid emptied.
    void keepApprovedCardCharges();
    CardVoucherLabels cardVoucherLabels(const CardVoucher& voucher, CardOperation operation);
    void showCardVoucher(const CardVoucherLabels& labels);
    // Shows the voucher and prints it when the terminal prints vouchers.
    void printCardVoucher(const CardVoucherLabels& labels);
    void printCardClose(const CardCloseHeading& heading, const QList<Row>& rows);
    bool cardPrintsOnFiscalPrinter() const;
    void writeTicket(const QByteArray& bytes);
    // Leaving the approval, host or reference of the reprint panel.
    void cardVoucherFieldExit();
    // The voucher of the panel's fields: its amount and ITBIS shown, the buttons
    // enabled as it allows.
    CardVoucherFound findCardVoucher(bool stop);
    // The panel's fields for a return or void, checked and confirmed twice.
    CardVoucherKey cardVoucherKey(const QString& word);
    QTableWidget* sgverifon = nullptr;
    QCheckBox* cbReimprimir = nullptr;
    QCheckBox* cbReimprimir2 = nullptr;
    QHash<QString, QLabel*> m_voucherLabels;
    std::function<void(const QByteArray&)> m_ticketOutput;

    // Header fields and the global discount (TFProPuntoVentaHeader.cpp).
public:
    // The buyer's RNC or cédula; false when it refused.
    bool editrncExit();
    // "Descto Global": a supervisor's approval opens the discount box with his limit.
    void btndesctoClick();
    // Leaving the discount box: a percent within the limit is applied to the sale.
    bool editdescuentogblExit();

private:
    // The header boxes into the sale, and the sale's header back into the boxes.
    void readHeader();
    void showHeader();
    // Runs a header check on the sale: shows what it set, and after a refusal puts
    // the cursor back in the box it names. False when it refused.
    bool runHeaderStep(const std::function<void()>& step);
    void focusHeaderField(const QString& focus);
    void applyDocumentTypeFacts(const DocumentTypeFacts& facts);
    void applyCustomerFacts(const CustomerFacts& facts);
    void connectHeaderExits();
    // The cursor left a box (the window's event filter): its exit runs when the
    // cursor went to another control of the window.
    void headerBoxLeft(QObject* box, Qt::FocusReason reason);
    // The exit of the header box the cursor is in, run as leaving it would; true when
    // the cursor is in no such box or the box accepted.
    bool focusedBoxAccepted();
    // An exit is running: the cursor it moves leaves no box.
    bool m_inHeaderExit = false;
};

}  // namespace quorbit
