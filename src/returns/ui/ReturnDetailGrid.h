#pragma once

#include "platform/Money.h"
#include "returns/ReturnLine.h"
#include "returns/ReturnLines.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QTableWidget;

namespace quorbit {

class RuleGrid;
class ReturnTotalsStrip;
class Tfdatamodulo;

// What the detail grid needs of the returns window's current state.
struct ReturnGridContext {
    bool administrator = false;      // UserIsAdministrator
    ReturnTaxSettings tax;
    Money invoiceBalance;            // InvoiceBalance
    bool affectsReceivables = false; // bAfectaCXC
    QString defaultWarehouse;        // DefaultWarehouse
    bool ordinaryUserTypesPrice = false; // a user who is not an administrator types the price, not the quantity
    bool articleSetsTax = false;     // leaving the article fills its taxed flag and percent (a credit note)
    double companyTaxRate = 0;       // CompanyTaxRate, for a taxed article without its own percent
    SoldArticles sold;               // the invoice's articles, whose share a picked line gives back
};

// The detail grid sgDetalle of a sales return: 14 columns (9 to 13 hidden), always
// one empty row at the end. Each cell is checked when the cursor leaves it, a line is
// recomputed when its "%Des" cell is left, and the totals strip follows.
class ReturnDetailGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 14;
    enum Column {
        ColWarehouse = 0,
        ColArticle = 1,
        ColDescription = 2,
        ColUnit = 3,
        ColQuantity = 4,
        ColPrice = 5,
        ColDiscount = 6,
        ColTax = 7,
        ColNet = 8,
        ColControlsStock = 9,
        ColStock = 10,
        ColUnitCost = 11,
        ColTaxed = 12,
        ColTaxPercent = 13,
    };

    ReturnDetailGrid(Tfdatamodulo& dm, ReturnTotalsStrip& totals, QWidget* parent = nullptr);

    // The window's current state; a default context when unset.
    std::function<ReturnGridContext()> context;
    // The generic search of the current cell for a field code ("art_codigo"), started
    // from the session's SearchText; it writes the code chosen into the cell. The
    // session's search by field code unless replaced.
    std::function<void(const QString& fieldCode)> lookup;

    // "Aceptar" of the picker: the lines replace the grid's, each with its share of
    // the invoice's line, and the totals follow.
    void setPickedLines(const QList<ReturnLine>& lines);
    // The single line of a credit note called up on an invoice: its amounts in "#,0.00",
    // quantity "1", no stock flag, stock or unit cost; the totals are left to the caller.
    void showInvoiceAmountLine(const ReturnLine& line);
    // A saved return's lines, in their formats; the totals are left to the caller.
    void showStoredLines(const QList<ReturnLine>& lines);
    // Rows 0 to count - 2 that hold an article.
    QList<ReturnLine> lines() const;
    // One empty row.
    void clear();
    QTableWidget* table() const;
    RuleGrid* ruleGrid() const { return m_grid; }

signals:
    // The user's edits or the picked lines changed the lines and the totals (not
    // emitted for a saved return shown, nor for clearing).
    void linesChanged();

private:
    ReturnGridContext currentContext() const;
    ReturnLine lineAt(int row) const;
    void writeLine(int row, const ReturnLine& line, bool stored);
    void setNumberCell(int row, int column, double value, const QString& text);
    double numberAt(int row, int column) const;
    // The cell no longer shows the value it was written with: the user typed over it
    // (a cell never written counts as typed).
    bool typedOver(int row, int column) const;
    void setLineAmounts(int row, const ReturnLine& line);
    Money amountAt(int row, int column) const;
    void replaceLines(const QList<ReturnLine>& lines, bool stored);

    bool leaveCell(int row, int column);
    void articleLeave(int row);
    void discountLeave(int row);
    void recomputeTotals();
    void enterCell(int row, int column);
    bool keyPress(const QString& text);
    int ordinaryColumn() const;
    // Enter on the "%Des": the line must be complete; the next line (added when
    // needed) through the discount's leave rule.
    bool enterOnDiscount(int row);
    void deleteCurrentRow();

    Tfdatamodulo& m_dm;
    ReturnTotalsStrip& m_totals;
    RuleGrid* m_grid = nullptr;
};

}  // namespace quorbit
