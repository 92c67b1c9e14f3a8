#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// The payment breakdown of a receipt ("pnlformas_pago"): the grid sgDesglose (one
// payment method a row, in its currency, with card or cheque, approval, bank and
// account; columns 9 to 15 hidden), "Monto Total", "Recibido", "Cambio" and the
// descriptions of the current row's bank and account. Hidden until the receipt window
// opens it on the first "Grabar" of a type that presents the breakdown; its cell
// rules are the receivables engine's breakdown rules. It reads only: the window takes
// lines() into the receipt and saves.
//
// Window contract: place the panel over the application grid; on the first "Grabar"
// call open() with the receipt on screen (net, currency and rate, date, type and
// number); connect aceptarClicked to the save (which reads lines()) and hide the panel
// when the save has ended; "Cancelar" and Esc hide it and emit cancelled.
class ReceiptPaymentsPanel : public QWidget {
    Q_OBJECT
public:
    // withBanks false: the reduced breakdown of a queued receipt, seven columns (no
    // bank and account), Enter on the approval ends the row.
    explicit ReceiptPaymentsPanel(Tfdatamodulo& dm, QWidget* parent = nullptr, bool withBanks = true);

    RuleGrid* grid() const { return m_grid; }

    // Shows the panel for the receipt and fills it: a saved receipt's stored rows, or
    // the default method for the whole net; false when it could not (the reason was
    // shown) and the panel stays hidden. Call it with no transaction open.
    bool open(const Receipt& receipt);
    // The same with the lines to show given (none: one empty entry row).
    void openWith(const Receipt& receipt, const QList<ReceiptPaymentLine>& opening);
    // The grid's lines, the entry row included (the save skips it). An amount or rate
    // that is no number is refused: read them inside an action.
    QList<ReceiptPaymentLine> lines() const;
    // "Monto Total", "Recibido" and "Cambio" as shown, read as the lines are.
    Money amountToCover() const;
    Money received() const;
    Money change() const;

    // ---- Handlers (each also runs from its control)
    // The rules of the cell being left; false when the cursor stays (or goes to the
    // cell to mend).
    bool sgDesgloseSelectCell(int column, int row);
    // Esc hides the panel; true when the key was taken. Enter and Ctrl+Delete are the
    // grid's row entry.
    bool sgDesgloseKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The F5 lookup's field for the clicked column, and the row's bank and account.
    void sgDesgloseClick(int row, int column);
    // Leaving the grid: the breakdown must add up to "Monto Total"; its total goes into
    // "Recibido".
    bool sgDesgloseExit();
    // Leaving "Recibido": the rows' checks, then the change.
    bool editValorPagadoExit();
    // "Aceptar": the cell under the cursor, the total and the amount received are
    // checked, then aceptarClicked asks the window to save.
    void btnAceptarClick();
    // "Cancelar": hides the panel; nothing is saved.
    void btn1Click();

signals:
    void aceptarClicked();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReceiptPaymentLine lineAt(int row) const;
    void writeRow(int row, const ReceiptPaymentLine& line);
    void showBankAndAccount(int row);
    void hidePanel();

    Tfdatamodulo& m_dm;
    Receipt m_receipt;
    RuleGrid* m_grid;
    QLineEdit* m_amountToCover;  // editMontoFactura
    QLineEdit* m_received;       // editValorPagado
    QLineEdit* m_change;         // editDevuelta
    QLineEdit* m_bank;           // editbanco
    QLineEdit* m_account;        // editcuenta
    QPushButton* m_btnAceptar;
    QPushButton* m_btn1;
    // An exit is running: the focus moves it makes check nothing.
    bool m_checking = false;
};

}  // namespace quorbit
