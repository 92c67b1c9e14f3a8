#pragma once

#include "receivables/QueuedReceiptCollection.h"

#include <QList>
#include <QWidget>
#include <functional>

class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// "Impresion de Recibos en Cola": the cash desk's list of the location's queued
// receipts still waiting. "Cobrar" hands the selected one (type and number) to the
// receipt window, which saves it as a receipt; "Rechazar" closes it unpaid. The list
// is read again by "Refrescar" and at every activation.
class TFProimpresionreciboscola : public QWidget {
    Q_OBJECT
public:
    TFProimpresionreciboscola(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* parent = nullptr);

    void btnrefrescarClick();
    void Button1Click();
    void btnRechazarClick();

    const QList<QueuedReceiptListRow>& queue() const { return m_rows; }
    // Wide enough for the list's seven columns.
    QSize sizeHint() const override { return {800, 420}; }

    // Where "Cobrar" looks for a receipt window already open (it would not take the
    // hand-over); unset: any visible receipt window of the application.
    std::function<bool()> receiptWindowOpen;

private:
    // The list's row under the cursor; none on an empty list.
    const QueuedReceiptListRow* selected() const;
    void clearHandOver();

    Tfdatamodulo& m_dm;
    const WindowRegistry* m_registry;
    QPushButton* Button1;
    QPushButton* btnrefrescar;
    QPushButton* btnRechazar;
    QTableWidget* DBGrid1;
    QList<QueuedReceiptListRow> m_rows;
};

}  // namespace quorbit
