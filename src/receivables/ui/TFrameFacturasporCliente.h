#pragma once

#include "receivables/PendingInvoices.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// "FACTURAS PENDIENTES": a customer's invoices that still have a balance, one row
// each, embedded hidden in the windows that apply a payment or a note, so that the
// operator can pick one invoice before its instalments are listed. The frame only
// lists and hides itself; the host reads the chosen row.
//
// Host contract: the host calls openQuery and shows the frame; it connects its own
// handlers to aceptarClicked and cerrarClicked, which are emitted after the frame's
// own "Aceptar" and "Cerrar" have run (the frame already hidden, the chosen row
// readable after "Aceptar").
class TFrameFacturasporCliente : public QFrame {
    Q_OBJECT
public:
    explicit TFrameFacturasporCliente(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Lists the pending invoices of the customer in the current company (the rows
    // listed before are dropped). The caller shows the frame.
    void openQuery(const QString& customer);

    // "Aceptar": hides the frame; the list stays open on the chosen row, which counts
    // as chosen for the customer listed until the list is opened again or closed.
    void buttonAceptarClick();
    // "Cerrar": closes the list and hides the frame.
    void AdvToolButton1Click();

    bool isOpen() const { return m_open; }
    // The customer whose invoices are listed; empty when the list is closed.
    const QString& customer() const { return m_customer; }
    // Whether "Aceptar" took a row of this customer's open list.
    bool acceptedFor(const QString& customer) const;
    const QList<PendingInvoice>& invoices() const { return m_invoices; }
    // The current row of the open list; none when the list is closed or empty.
    std::optional<PendingInvoice> chosen() const;
    // Type and number of the chosen row, as the host keeps them; empty when none.
    QString chosenTdoCodigo() const;
    QString chosenCxcCodigo() const;

signals:
    void aceptarClicked();
    void cerrarClicked();

private:
    void closeQuery();
    void showList();

    Tfdatamodulo& m_dm;
    QTableWidget* m_grid;
    QPushButton* m_aceptar;
    QPushButton* m_cerrar;
    QList<PendingInvoice> m_invoices;
    QString m_customer;
    bool m_open = false;
    bool m_accepted = false;
};

}  // namespace quorbit
