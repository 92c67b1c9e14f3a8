#pragma once

#include "platform/Row.h"

#include <QFrame>
#include <QList>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The list of customer data change requests that the request, approval and annulment
// windows embed to find a request: a grid of the requests with their requested and
// current names and cédulas, and a filter panel (dates, numbers, state).
class TFrameCambioDatosCliente : public QFrame {
    Q_OBJECT
public:
    explicit TFrameCambioDatosCliente(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Reads the list again with the filter's bounds and the state (0 all, 1 pending,
    // 2 approved, 3 annulled). Bad bounds are refused (Refusal) and leave the list.
    void GetDatos(int state);

    // Sets the state choice; `fixed` disables it (the approval and annulment windows).
    void setStateChoice(int state, bool fixed = false);
    int stateChoice() const;

    // The requests listed, and the number under the cursor (empty when none).
    const QList<Row>& requests() const { return m_rows; }
    QString currentNumber() const;

signals:
    // A double-click on a listed request.
    void requestChosen(const QString& number);
    // "Cerrar": the frame hid itself.
    void closed();

private:
    void btnAceptarClick();

    Tfdatamodulo& m_dm;
    QTableWidget* m_grid = nullptr;
    QWidget* m_filter = nullptr;
    QGroupBox* m_states = nullptr;
    QList<QRadioButton*> m_stateButtons;
    QLineEdit* editdfecha = nullptr;
    QLineEdit* edithfecha = nullptr;
    QLineEdit* editdnumero = nullptr;
    QLineEdit* edithnumero = nullptr;
    QList<Row> m_rows;
};

}  // namespace quorbit
