#pragma once

#include "cash/ShiftOpening.h"
#include "platform/ui/FieldExits.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// "Proceso para abrir caja": opens a shift on a closed cash drawer for a cashier, with
// the opening float of each currency. The checks and the writing are ShiftOpening's;
// the window reads its fields into a ShiftOpening and shows what comes back.
class TFProAbrircaja : public QWidget {
    Q_OBJECT
public:
    explicit TFProAbrircaja(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void editcaj_codigoExit();
    void editcaj_turnoExit();
    void editusr_codigoExit();
    void btnAbrirClick();
    void btnLimpiarClick();

    // Where "Abrir" takes the opening time from; a test puts a fixed clock in its place.
    std::function<QTime()> clock = [] { return QTime::currentTime(); };

protected:

private:
    QLineEdit* addEdit(const QString& name);
    void focusField(const QString& name);
    ShiftOpening readOpening() const;
    void showFloats(const QList<ShiftFloat>& floats);

    // The currency grid's rules.
    bool sgMonedasSelectCell(int row, int column);
    // Enter on the amount: the row below, or none when the currency is missing or
    // refused.
    std::optional<int> completeCurrencyRow(int row, int column);
    void sgMonedasClick(int row, int column);

    Tfdatamodulo& m_dm;
    ShiftOpeningSetup m_setup;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    RuleGrid* sgMonedas;
    QPushButton* btnAbrir;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
