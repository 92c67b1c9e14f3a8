#pragma once

#include "sales/ReferenceDocuments.h"

#include <QFrame>
#include <QList>
#include <QSet>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// The pre-invoice picker: a search of the pre-invoices of the current company and
// location, whose rows the user marks with a double click, and an "Aceptar" that
// takes the marked ones. Embedded hidden in the screens that merge pre-invoices; the
// host reads the pick with picked() and orderNumbers() after btn1Click. Marks belong
// to pre-invoices (type and number), not to row positions: a new search shows the
// same pre-invoices marked wherever they now stand.
class Tfframeprefacturas : public QFrame {
    Q_OBJECT
public:
    explicit Tfframeprefacturas(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Criteria "Aceptar": runs the search and hides the criteria.
    void btnaceptarClick();
    // Shows or hides the criteria; showing them closes the result.
    void btnfiltrarClick();
    void btncerrarcriterioClick();
    // Closes the result and hides the frame.
    void btncerrarClick();
    // Marks or unmarks the pre-invoice of the result's row.
    void DBGrids1DblClick(int row);
    // The criteria's customer and document type: the name or description beside
    // them, or an empty neighbour for a blank code.
    void editClt_CodigoExit();
    void editTdo_codigoExit();
    // "Aceptar": the marked pre-invoices of the result, in its order, and their order
    // numbers, one a line.
    void btn1Click();

    // The customer filter, as the host sets it before showing the frame.
    void setCustomerFilter(const QString& code);
    QString customerFilter() const;
    // What the last "Aceptar" took.
    const QList<PreInvoiceKey>& picked() const { return m_picked; }
    QString orderNumbers() const;
    // The result of the last search.
    const QList<PreInvoiceListRow>& result() const { return m_result; }
    bool isMarked(const PreInvoiceKey& key) const { return m_marks.contains(key); }
    // The pre-invoice of the result's row the list stands on; nothing without one.
    std::optional<PreInvoiceKey> currentKey() const;
    QPushButton* acceptButton() const { return m_btn1; }

private:
    PreInvoiceSearch criteria();
    void showResult();
    void paintRow(int row);

    Tfdatamodulo& m_dm;
    QTableWidget* m_grid;          // DBGrids1
    QFrame* m_criteria;            // pnlcriterio
    QDateEdit* m_from;             // edtfechaInicio
    QDateEdit* m_to;               // edtfechafin
    QLineEdit* m_customer;         // editclt_codigo
    QLineEdit* m_customerName;     // editcliente
    QLineEdit* m_type;             // edittdo_codigo
    QLineEdit* m_typeName;         // editDocumento
    QComboBox* m_state;            // cbbestado
    QCheckBox* m_invoiced;         // chkFacturadas
    QCheckBox* m_notInvoiced;      // chkNoFacturadas
    QPlainTextEdit* m_orders;      // memoOrden
    QPushButton* m_btn1;
    QList<PreInvoiceListRow> m_result;
    bool m_resultOpen = false;
    QSet<PreInvoiceKey> m_marks;
    QList<PreInvoiceKey> m_picked;
};

}  // namespace quorbit
