#pragma once

#include "platform/ui/FieldExits.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "receivables/ReceiptQueue.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name, bool typed = true);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    void focusField(const QString& name);
    void openSystemMessage(const QString& text);
    QDate receiptDate() const;
    void buildGrids();
    void buildLayout();
    ReceiptGridContext gridContext() const;
    ReceiptLine lineOfRow(int row) const;
    void writeLine(int row, const ReceiptLine& line);
    void writeTotals(const Receipt& r);
    bool sgDetalleSelectCell(int row, int column);
    void emptyGrids();
    void loadQueued();
    void save();

    Tfdatamodulo& m_dm;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QPlainTextEdit* editcxc_concepto;
    QPushButton* btnBalance;
    QPushButton* btnGrabar;
    QPushButton* BtnImprimir;
    QPushButton* btnLimpiar;
    RuleGrid* sgDetalle;
    QTableWidget* sgBalance;
    ReceiptPaymentsPanel* panelFormas_pago;

    ReceivableRuleSettings m_settings;
    bool m_relatedCustomer = false;
    QList<PendingLine> m_pending;
    QString tdo_tipo;
    QString tdo_debcre;
    bool m_mayChangePrinted = true;
    bool m_activated = false;
};

}  // namespace quorbit
