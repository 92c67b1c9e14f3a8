#pragma once

#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "receivables/ReceiptGridRules.h"
#include "receivables/ui/ReceivableApplicationPanel.h"
#include "session/DocumentHandOver.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quorbit {

class ReceiptPaymentsPanel;
class ReceivableJournalGrid;
struct ReportDocument;
class RuleGrid;
class Tfdatamodulo;
class TFrameFacturasporCliente;
class TFrameSolicitudReImpresion;
class Tframedocumentos;

// "Registro de Recibos de Ingresos": income receipts (class RI), other income (OI) and
// credit-side receipts of class FT, applied to a customer's open instalments. The
// window reads its fields and its application grid into a Receipt and hands it to the
// receivables routines: the pending list and the distribution (PaymentDistribution),
// the cell rules (ReceiptGridRules) and the save (SaveReceipt); it shows what comes
// back. Besides its fields it keeps the type's class and side, the rule settings, the
// customer's related-group flag and the state of the receipt shown.
class TFProTransacciones : public QWidget {
    Q_OBJECT
public:
    explicit TFProTransacciones(Tfdatamodulo& dm, QWidget* parent = nullptr);
    // Stops watching the application's focus before the controls go: closing the
    // window moves the focus, which must not reach a half-destroyed window.
    ~TFProTransacciones() override;

    // First activation: the user's right to change printed receipts, the currency and
    // the hand-over values of the window that opened this one.
    void FormActivate();

    void edittdo_codigoExit();
    void editclt_codigoExit();
    void editcob_codigoExit();
    void editven_codigoExit();
    void editcxc_codigoExit();
    void editcxc_fechaExit();
    void editcaj_codigoExit();
    void editmontoExit();
    void editmon_codigoExit();
    void editNetoAplicarExit();
    void GetCajaLocalidad();

    void btnLimpiarClick();
    void SpeedButton1Click();
    void btnBalanceClick();
    void btnGrabarClick();
    void BtnImprimirClick();
    void sgDetalleExit();
    void sgBalanceDblClick();
    void framefacturasbuttonAceptarClick();

    // The receipt as the window holds it: its fields, totals and every grid row.
    Receipt receipt() const;

    // Where "Grabar" takes the workstation's time from; a test puts a fixed clock here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Where "Imprimir" sends the receipt's report: the printer (toPrinter) or the
    // preview, maximised; true when it reached a printer. A test records it here.
    std::function<bool(const ReportDocument&, bool toPrinter)> outputReport;
    // Whether a printer can take a receipt due on paper; unset: the system's default
    // printer is asked. A test says here whether there is one.
    void setPrinterCheck(std::function<bool()> check) { m_printerCheck = std::move(check); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<bool()> m_printerCheck;

    // ---- Building (TFProTransacciones.cpp)
    ApplicationPanelPolicy policy();
    void buildGrids();
    void buildLayout();
    void FormCreate();
    void activate();
    void setDocumentsPageShown(bool shown);
    void applyViewOnly();
    void leaveViewOnly();
    void takeHandOver();
    bool showHandedReceipt();
    void openSystemMessage(const QString& text);

    // ---- Header (TFProTransaccionesHeader.cpp)
    // The customer's and the drawer's exits; false when they refused what was typed.
    bool customerExit();
    bool drawerExit();
    bool customerChecks(const QString& code);
    QDate receiptDate() const;
    bool isCreditSideFt() const;

    // ---- Loading (TFProTransaccionesLoad.cpp)
    void loadReceipt();
    void clearReceiptShown();
    // A queued receipt handed over by the cash desk: loaded as a new receipt and saved
    // at once (a type that presents the breakdown first opens its panel).
    void collectQueuedReceipt(const QueuedReceiptKey& key);

    // ---- Pending list and grid (TFProTransaccionesGrid.cpp)
    void fillPendingList();
    void showPendingList();
    void showOverdueAmount(Money amount);
    ReceiptGridContext gridContext() const;
    // A receipt shown for reading swallows the typing keys; Enter and Ctrl+Delete are
    // the grid's row entry otherwise.
    bool sgDetalleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter on the capital: the next line (added when needed) through the capital's
    // leave rule; the cursor is placed here, so no row is returned.
    std::optional<int> enterOnCapital(int row);
    bool sgDetalleKeyPress(const QString& typed);
    void sgDetalleClick(int row, int column);

    // ---- Payment breakdown (TFProTransaccionesPayments.cpp)
    void buildPaymentsPanel();
    bool paymentsPanelShown() const;
    bool typePresentsBreakdown(const QString& type) const;
    void openPaymentsPanel(const Receipt& receipt);

    // ---- Accounting grid (TFProTransaccionesJournal.cpp)
    ReceiptJournalLine journalLineAt(int row) const;
    QList<ReceiptJournalLine> journalLines() const;
    void showJournal(const QList<ReceiptJournalLine>& lines);
    void refreshJournalTotals();

    // ---- Printing (TFProTransaccionesPrint.cpp)
    bool outputOnPrinterOrPreview(const ReportDocument& doc, bool toPrinter);

    Tfdatamodulo& m_dm;
    ReceivableApplicationPanel* m_panel;
    QPlainTextEdit* mmoconcepto;
    QPushButton* btnbalance;
    QCheckBox* cbfactura;
    QCheckBox* cbBalance;
    QCheckBox* cbbalanceft;
    QCheckBox* cbvistaprevia;
    QCheckBox* DBCheckBox11;
    QPushButton* btnGrabar;
    QPushButton* BtnImprimir;
    QPushButton* SpeedButton1;
    QTabWidget* PageControl1;
    RuleGrid* sgDetalle;
    QTableWidget* sgBalance;
    ReceivableJournalGrid* m_journal = nullptr;
    TFrameFacturasporCliente* framefacturas;
    Tframedocumentos* framedocumento;
    TFrameSolicitudReImpresion* FrameSolicitudReImpresion1;
    ReceiptPaymentsPanel* pnlformas_pago = nullptr;

    // ---- The window's state beside its fields
    ReceivableRuleSettings m_settings;
    ReceivableCustomer m_customer;  // the customer accepted last, with its group's flag
    QList<PendingLine> m_pending;   // the instalment lines of sgBalance, in its order
    mutable CustomerOpenTypes m_openTypes;  // what the type column checks, read once per customer
    QString tdo_tipo;
    QString tdo_debcre;
    QString cxc_moneda;
    QString ls_turno;
    QString ls_usr_modimp;
    QString m_userDrawer;  // the drawer the user holds (usuarios.caj_codigo)
    QString m_customerHint;  // the code of the customer last accepted
    QString aTipoFactura;
    QString aNumeroFactura;
    QString aFechaUltPago;
    bool aShowBalance = false;
    bool aPresentarCargo = false;  // the detailed print shows the pending late fee
    bool aNCAcuerdo = false;       // a met sales agreement is offered for closing after printing
    bool aDistribuir = false;
    bool lbActualizada = false;
    // The queued receipt this window loaded, until a save commits it or "Limpiar".
    QueuedReceiptKey m_queued;
    bool aImprimiendo = false;
    bool aCreada = false;
    // The type (and receipt) handed over last, when the window was made or at a later
    // activation; "Limpiar" starts again with that type.
    std::optional<DocumentHandOver> m_handedOver;
    bool m_activating = false;
    // The receipt on screen was handed over to be looked at only.
    bool m_viewOnly = false;
    // How the grids start editing outside the view-only mode.
    QAbstractItemView::EditTriggers m_detailTriggers;
    QAbstractItemView::EditTriggers m_journalTriggers;
    bool m_companyButtonDisabled = false;
};

}  // namespace quorbit
