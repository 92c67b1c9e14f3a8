#pragma once

#include "platform/ui/FieldExits.h"
#include "preinvoices/InvoiceGeneration.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// "Generación de Facturas": the pending pre-invoices of the current location. "Buscar"
// first marks applied the pre-invoices of the dates that an invoice already refers to,
// then lists the pending ones; a double click (or "Generar Factura") hands the chosen
// one to the invoice screen of the company's kind as its reference, "Imprimir" opens
// it in the pre-invoice screen. A row handed over leaves the list.
class TFproGeneracionFacturas : public QWidget {
    Q_OBJECT
public:
    // Grid columns.
    enum Column { kColMark, kColType, kColNumber, kColDate, kColConcept, kColCustomer, kColName, kColAmount,
                  kColumns };

    TFproGeneracionFacturas(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent = nullptr);

    void FormActivate();
    void edittdo_codigoExit();
    void btnBuscarClick();
    void btnLimpiarClick();
    void sgTransaccionesDblClick();
    void btnImprimirClick();
    void PageControl1Change();

    // The criteria as typed.
    InvoiceGenerationCriteria criteria() const;
    // The pre-invoices listed, in the grid's order.
    const QList<PendingPreInvoice>& listed() const { return m_listed; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name, bool input);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QString text(const QString& name) const;
    void focusControl(const QString& name);
    void buildLayout();
    void FormCreate();
    void showList(const QList<PendingPreInvoice>& rows);
    // The row chosen in the list, or -1 when the list is empty.
    int chosenRow() const;
    // Takes the chosen row off the list; false when there is none.
    bool takeChosenRow(PendingPreInvoice& chosen);
    void resizeToPage();

    Tfdatamodulo& m_dm;
    const WindowRegistry& m_registry;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QTabWidget* PageControl1;
    QWidget* tsCriterio;
    QWidget* tsFacturas;
    QTableWidget* sgTransacciones;
    QList<PendingPreInvoice> m_listed;
    // par_formato_pagare_unico 'S': a hand-over opens no invoice screen.
    bool m_singlePromissoryNote = false;
};

// Registers "TFproGeneracionFacturas" (the menu's "Generación de Facturas").
void RegisterInvoiceGenerationWindow(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
