#pragma once

#include "platform/ui/FieldExits.h"
#include "receivables/ApplicationGridLayout.h"
#include "receivables/Receipt.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace quorbit {

class Prompt;
class ReceivableJournalGrid;
class RuleGrid;
class Tfdatamodulo;
struct LookupResult;

// A header box of an application window: its name, whether the user types into it
// (else the window fills it and it takes no focus from the keyboard), whether F5 looks
// it up, upper-case typing and amounts aligned right.
struct ApplicationBox {
    const char* name;
    bool typed = true;
    bool lookup = false;
    bool upperCase = false;
    bool rightAligned = false;
};

// Where the pending list stands while it is shown: a band over the top of the grid,
// over the whole grid, or under it.
enum class PendingListPlacement { Band, Over, Below };

// What an application window does differently: its boxes, its grid's columns and
// rules, its pending list, its captions and what its buttons do. The window supplies
// the rules as plain routines over the document; the panel runs each one inside an
// action, shows a refusal and puts the cursor back.
struct ApplicationPanelPolicy {
    QList<ApplicationBox> boxes;
    // The application grid (sgDetalle) and the pending list (sgBalance).
    ApplicationGridLayout grid;
    QStringList listCaptions;
    QList<int> listHiddenColumns;
    QList<int> listRightAligned;
    PendingListPlacement listPlacement = PendingListPlacement::Over;
    // The grid on a "Documentos" page beside a "Detalle Contable" page of the journal.
    bool journalPage = false;
    QString documentsCaption = QStringLiteral("Documentos");
    // The pending list's button and "Grabar"'s caption.
    QString balanceButton = QStringLiteral("btnBalance");
    QString balanceCaption = QStringLiteral("&Balance");
    QString saveCaption = QStringLiteral("Grabar");
    // The collector's and the drawer's name boxes (the drawer's may be none).
    QString collectorName = QStringLiteral("editCobrador");
    QString drawerName;

    // Completes a line read from its row (a value that two fields share).
    std::function<void(ReceiptLine&)> lineRead;
    // What the window adds to the document read from the panel (its own boxes and state).
    std::function<void(Receipt&)> documentRead;
    // The rule of a cell left with `value` typed: changes the document or refuses (its
    // focus a column number, a box's name or none: the cell left).
    std::function<void(Receipt&, int row, int column, const QString& value)> cellRule;
    // Ctrl+Delete on a row: the document without it, its totals again.
    std::function<void(Receipt&, int row)> deleteLine;
    // A document shown only for reading: its cells run no rule.
    std::function<bool()> readOnly;

    // The buttons: the pending list asked for, a pending line chosen (its row in the
    // list), "Grabar", "Imprimir", "Limpiar".
    std::function<void()> balance;
    std::function<void(int listRow)> pick;
    std::function<void()> save;
    std::function<void()> print;
    std::function<void()> clear;
};

// The policy's buttons and pending list on a window's handlers of the usual names.
template <class Window>
void ConnectApplicationButtons(ApplicationPanelPolicy& policy, Window* window)
{
    policy.balance = [window] { window->btnBalanceClick(); };
    policy.pick = [window](int) { window->sgBalanceDblClick(); };
    policy.save = [window] { window->btnGrabarClick(); };
    policy.print = [window] { window->BtnImprimirClick(); };
    policy.clear = [window] { window->btnLimpiarClick(); };
}

// The part of the receipt, note-on-account and queued-receipt windows that applies
// money to a customer's instalments: the header boxes, the application grid with its
// columns from a layout, the pending list, the totals and the buttons, laid out on
// the window itself (every control is the window's child, named as the window's own).
// The windows compose it with their policy and keep what is theirs: the receipt's
// payment breakdown and print, the note's concept and journal, the queue's desk.
class ReceivableApplicationPanel : public QObject {
public:
    ReceivableApplicationPanel(Tfdatamodulo& dm, QWidget& window, ApplicationPanelPolicy policy);

    const ApplicationPanelPolicy& policy() const { return m_policy; }
    ApplicationPanelPolicy& policy() { return m_policy; }
    QWidget& window() const { return m_window; }

    // ---- Boxes
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QList<QLineEdit*> edits() const { return m_edits.values(); }
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    // Puts the cursor in the box or control of that name; false when there is none.
    bool focusField(const QString& name);
    FieldExits& exits() { return m_exits; }
    // The box's exit, run when the cursor leaves it. It runs inside an action, as
    // every exit does: whatever it refuses (an amount or date that cannot be read,
    // a code not found) shows its message and the cursor goes back to the box.
    void addExit(const QString& name, std::function<void()> exit);
    // The exit of a box that holds a typed number: the number is read first (a text
    // that is no number is refused there), then the exit runs.
    void addAmountExit(const QString& name, std::function<void()> exit);
    // Runs a box's step inside an action; after a refusal the cursor goes to the box
    // it names, else to `name`. True when the step ran to its end.
    bool runInBox(const QString& name, const std::function<void()>& step);
    // The keyboard walks the controls in this order.
    void setTabOrder(std::initializer_list<QWidget*> order);
    QWidget* widget(const QString& name) const;

    // ---- Layout: the header's grid, the grid and list (or their pages), the totals
    // row, rows of the window's own and the button row.
    QGridLayout* header() const { return m_header; }
    // A caption and the boxes side by side from (row, column); the last spans `span`.
    void place(int row, int column, const QString& caption, std::initializer_list<const char*> boxes, int span = 1);
    // The header's first row: "Tipo Docmto" with the type's description and the next
    // free number (edittrs), then "Número".
    void placeDocumentRow();
    // A caption and the controls in one cell at (row, column).
    void placeRow(int row, int column, const QString& caption, std::initializer_list<QWidget*> controls);
    QHBoxLayout* totalsRow() const { return m_totals; }
    // A caption and its box at the end of the totals row.
    void addTotal(const QString& caption, const char* box);
    void addRow(QHBoxLayout* row);
    // A button of the window's own, before "Limpiar".
    void addButton(QPushButton* button);

    // ---- The controls
    RuleGrid* grid() const { return m_grid; }
    QTableWidget* pendingList() const { return m_list; }
    QPushButton* balanceButton() const { return m_balance; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* clearButton() const { return m_clear; }
    QWidget* documentsArea() const { return m_documents; }
    // The grid at (0, 0); a control stacked over it goes in the same cell.
    QGridLayout* documentsLayout() const { return m_documentsLayout; }
    QTabWidget* pages() const { return m_pages; }
    QWidget* journalPage() const { return m_journalPage; }
    ReceivableJournalGrid* journal() const { return m_journal; }
    RuleGrid* journalGrid() const { return m_journalGrid; }
    // Empties every box, memo and grid cell of the window, the grids' rules off.
    void clearInputs();

    // ---- The document: the header boxes every window shares, the totals and the
    // lines, then what the window adds. Amounts are read through the policy, which may
    // refuse: read inside an action.
    Receipt document() const;
    ReceiptLine lineOfRow(int row) const;
    // Writes into the row what changed from `before`; the other cells keep their text.
    void writeLine(int row, const ReceiptLine& line, const ReceiptLine& before);
    // Replaces the rows by the lines (one empty row at least); a line with nothing in
    // it stays an empty row, every other shows all its values (amounts of 0 too).
    void writeLines(const QList<ReceiptLine>& lines);
    // Writes the totals that changed from `before` (and any still blank).
    void writeTotals(const Receipt& after, const Receipt& before);
    // Writes every total of the document.
    void showTotals(const Receipt& document);
    // The row and totals as a rule left them.
    void showChanges(const Receipt& after, const Receipt& before, int row);
    // Ctrl+Delete on the row: the policy's deletion, the rows and totals again.
    void deleteRow(int row);
    // Leaving a cell: the policy's rule runs on the document read from the panel. A
    // refusal keeps what the rule wrote before it refused and puts the cursor in the
    // column it names, or in the box it names (the cursor stays on the cell), or in the
    // cell left; an amount that cannot be read refuses the cell as well.
    bool leaveCell(int row, int column);

    // ---- The pending list
    // Fills the list with rows of texts by column and shows it where the policy puts
    // it, the cursor on its first row.
    void showPendingRows(const QList<QStringList>& rows, bool focusList = true);
    void placePendingList();
    void hidePendingList();

    // ---- Header steps every window shares
    // The customer's name, address, RNC and phone from a lookup (blank for none).
    void showCustomer(const LookupResult& customer);
    void clearCustomer(std::initializer_list<const char*> more = {});
    // The collector's and seller's names from their codes; false when a code typed is
    // unknown (the cursor goes back to its box).
    bool collectorExit();
    bool sellerExit();
    // The rate of the currency typed at the document's date.
    void currencyExit();
    // Checks the drawer typed: known, open for a new document, not petty cash where
    // refused; returns its shift, or nothing after a refusal (the cursor goes back).
    std::optional<QString> drawerExit(bool refusesPettyCash);
    QDate documentDate() const;

private:
    void buildBoxes();
    void buildGrid();
    void buildPendingList();
    void buildLayout();

    Tfdatamodulo& m_dm;
    QWidget& m_window;
    ApplicationPanelPolicy m_policy;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QGridLayout* m_header = nullptr;
    QHBoxLayout* m_totals = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    RuleGrid* m_grid = nullptr;
    QTableWidget* m_list = nullptr;
    QWidget* m_documents = nullptr;
    QGridLayout* m_documentsLayout = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_journalPage = nullptr;
    ReceivableJournalGrid* m_journal = nullptr;
    RuleGrid* m_journalGrid = nullptr;
    QPushButton* m_balance = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_clear = nullptr;
};

// The exits every application window has, on its handlers of the usual names: the
// type, number, date, customer, collector, seller, drawer and currency boxes, the
// rate and "Neto Aplicar" as numbers.
template <class Window>
void ConnectHeaderExits(ReceivableApplicationPanel& panel, Window* window)
{
    panel.addExit(QStringLiteral("edittdo_codigo"), [window] { window->edittdo_codigoExit(); });
    panel.addExit(QStringLiteral("editcxc_codigo"), [window] { window->editcxc_codigoExit(); });
    panel.addExit(QStringLiteral("editcxc_fecha"), [window] { window->editcxc_fechaExit(); });
    panel.addExit(QStringLiteral("editclt_codigo"), [window] { window->editclt_codigoExit(); });
    panel.addExit(QStringLiteral("editcob_codigo"), [window] { window->editcob_codigoExit(); });
    panel.addExit(QStringLiteral("editven_codigo"), [window] { window->editven_codigoExit(); });
    panel.addExit(QStringLiteral("editcaj_codigo"), [window] { window->editcaj_codigoExit(); });
    panel.addExit(QStringLiteral("editmon_codigo"), [window] { window->editmon_codigoExit(); });
    panel.addAmountExit(QStringLiteral("editmon_tasa"), [] {});
    panel.addAmountExit(QStringLiteral("editNetoAplicar"), [window] { window->editNetoAplicarExit(); });
}

}  // namespace quorbit
