#pragma once

#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "receivables/ReceiptQueue.h"
#include "receivables/ui/ReceivableApplicationPanel.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class ReceiptPaymentsPanel;
class RuleGrid;
class Tfdatamodulo;

// "Registro de Recibos de Ingresos en Cola": a receipt prepared ahead of the cash
// desk. The receipt window's reduced twin: its header fields, the pending list of the
// customer's open instalments, an application grid of one fee and one discount column
// whose cell rules are the receipt grid's routines with the queue's settings
// (ReceiptQueue), and the receipt's payment panel without banks. "Grabar y Enviar a
// Cola" stores it in the queue (SaveQueuedReceipt); nothing is posted.
class TFProreciboscola : public QWidget {
    Q_OBJECT
public:
    explicit TFProreciboscola(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Activation: the user's right to change printed receipts, the currency, and the
    // hand-overs of the window that opened this one, taken once and cleared.
    void FormActivate();

    void edittdo_codigoExit();
    void editcxc_fechaExit();
    void editclt_codigoExit();
    void editcob_codigoExit();
    void editven_codigoExit();
    void editcaj_codigoExit();
    void editmon_codigoExit();
    void editNetoAplicarExit();
    void editcxc_codigoExit();

    void btnLimpiarClick();
    void btnBalanceClick();
    void btnGrabarClick();
    void BtnImprimirClick();
    void sgBalanceDblClick();

    // The queued receipt as the window holds it: its fields, totals, every grid row
    // and the payment lines.
    Receipt receipt() const;

    // Where "Grabar" takes the workstation's date and time from; a test fixes it here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Where "Imprimir" sends the queued receipt's report: the printer (toPrinter) or
    // the preview, maximised; true when it reached a printer (a receipt sent to the
    // printer is then marked printed). A test records it here.
    std::function<bool(const ReportDocument&, bool toPrinter)> outputReport;

protected:
    bool event(QEvent* event) override;

private:
    ApplicationPanelPolicy policy();
    void buildLayout();
    void openSystemMessage(const QString& text);
    void cellLeft(Receipt& r, int row, int column, const QString& value);
    void emptyGrids();
    void loadQueued();
    void showHandedReceipt(const QString& type, int number);
    void save();

    Tfdatamodulo& m_dm;
    ReceivableApplicationPanel* m_panel;
    QPlainTextEdit* editcxc_concepto;
    ReceiptPaymentsPanel* panelFormas_pago;
    RuleGrid* sgDetalle;
    QTableWidget* sgBalance;
    QPushButton* btnBalance;
    QPushButton* btnGrabar;

    ReceivableRuleSettings m_settings;
    bool m_relatedCustomer = false;
    QList<PendingLine> m_pending;
    QString tdo_tipo;
    QString tdo_debcre;
    bool m_mayChangePrinted = true;
    bool m_activated = false;
};

}  // namespace quorbit
