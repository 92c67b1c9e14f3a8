#pragma once

#include "platform/Row.h"
#include "receivables/ReceivableRules.h"
#include "receivables/ReceivablesInquiry.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace quorbit {

class FieldExits;
class Tfdatamodulo;
class WindowRegistry;

// "Cuentas por Cobrar": the collectors' inquiry of open receivables. The filter
// panels choose customers; the list shows their balance and days overdue, the
// summary the selected customer's due and overdue sums with the late fee, the notes
// grid his notes; the pages drill down by company, location, invoice, instalment and
// history to the documents, which a double-click opens read-only.
class TFConCuentasporCobrarAvanzada : public QWidget {
    Q_OBJECT
public:
    TFConCuentasporCobrarAvanzada(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* parent = nullptr);
    ~TFConCuentasporCobrarAvanzada() override;

    void FormActivate();
    void btn1Click();        // "Buscar"
    void btnLimpiarClick();  // "Limpiar"
    // A customer of the list chosen: his notes and summary.
    void dbgClientesCellClick(int row);
    void appendCustomers(const QList<InquiryCustomer>& customers);
    void fetchMoreCustomers();
    static QString customerCountText(int count);
    // A page entered: built from the row selected on the page before it; without that
    // row the page before is shown again.
    void PageControl1Change(int page);
    void sgDetalleDblClick(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildHeaderPanel();
    QWidget* buildFilterPanel();
    void addFilterField(QWidget* panel, QGridLayout* grid, int row, int column, const char* caption, const char* name,
                        bool upper, const char* nameField = nullptr);
    QWidget* buildMoreFilterPanel();
    QWidget* buildPages();
    QWidget* buildSummaryPanel();
    QWidget* buildNotesPanel();
    // A page below the customers: its rows as `read` gives them, in its grid; false
    // when they could not be read.
    bool showPage(int page, const std::function<QList<Row>()>& read);
    bool showHistory(const Row& invoice);
    QTableWidget* pageGrid(int page) const;
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QString text(const QString& name) const;
    InquiryFilterFields readFilter() const;
    void writeFilter(const InquiryFilterFields& fields);
    void editclt_codigoExit();
    void editclt_cedulaExit();
    bool editcia_codigoExit();
    bool editloc_codigoExit();
    void editcgr_codigoExit();
    void cbNotasClick();
    void showSummary(const QString& customer);
    void showNotes(const QString& customer);
    void closePages();
    void fillRows(QTableWidget* grid, const QList<Row>& rows, const QStringList& columns,
                  const QHash<QString, QString>& formats);
    // The row selected on a page's grid, or nothing.
    const Row* selectedRow(int page) const;

    Tfdatamodulo& m_dm;
    const WindowRegistry* m_registry;
    FieldExits* m_exits;
    ReceivableRuleSettings m_settings;
    QHash<QString, QLineEdit*> m_edits;
    QWidget* panelFiltro;
    QWidget* panelFiltro2;
    QCheckBox* chkBalanceCero;
    QCheckBox* cbSeguimiento;
    QCheckBox* cbNotas;
    QCheckBox* cbsinpago;
    QTabWidget* PageControl1;
    QTableWidget* dbgClientes;
    QTableWidget* m_companyGrid;
    QTableWidget* m_locationGrid;
    QTableWidget* m_invoiceGrid;
    QTableWidget* m_instalmentGrid;
    QTableWidget* sgDetalle;
    QTableWidget* m_articleGrid;
    QTableWidget* dbg1;
    QList<InquiryCustomer> m_customers;  // the customers listed so far
    InquirySearchResult m_search;         // the last search, for its further pages
    bool m_moreCustomers = false;         // the search lists more customers than read
    static constexpr int kCustomerPageSize = 100;
    // The rows behind each page's grid, by page index.
    QHash<int, QList<Row>> m_pageRows;
    QList<InquiryHistoryLine> m_history;
    InquiryFilter m_filter;  // the filter of the last search, for the pages
    int m_page = 0;
    bool m_changingPage = false;
    // A document was opened from the history: coming back, the customer is shown again.
    bool m_drilledDown = false;
    QString m_drilledCustomer;
};

}  // namespace quorbit
