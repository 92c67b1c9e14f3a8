#pragma once

#include "cash/CashCount.h"
#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// "Cuadre de Caja - Modelo 2": the cash of a shift counted by denomination with the
// other amounts typed, saved ("Grabar"), printed as a breakdown ("Imprimir
// Desglose"), checked against the detailed balancing report ("Imprimir Detalle"),
// and the shift closed ("Cerrar"). The checks and the writing are CashCount's; the
// window reads its fields into criteria and a count and shows what comes back.
class TFRepCuadreCajaTurno2 : public QWidget {
    Q_OBJECT
public:
    TFRepCuadreCajaTurno2(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent = nullptr);

    void FormActivate();
    void editcaj_codigoExit();
    void editcaj_turnoExit();
    void editfac_fechadExit();
    void amountExit();
    void btngrabarClick();
    void btnImprimirClick();
    void btn2Click();
    void btnCerrarClick();
    void btnLimpiarClick();
    void BitBtn1Click();  // the open shifts
    void BitBtn2Click();  // hides the open shifts
    void SpeedButton1Click();  // shows the help text

    // Where the breakdown goes; a test reads the document instead of a preview.
    std::function<void(const ReportDocument&)> showReport;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name, bool readOnly = false);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void focusField(const QString& name);
    void ShowInfoCaja();
    void InicializaGrid();
    void sgEfectivoRowTotal(int row);
    void showTotals();
    CashCountCriteria readCriteria() const;
    CashCount readCount() const;

    Tfdatamodulo& m_dm;
    const WindowRegistry& m_registry;
    CashCountSetup m_setup;
    QString m_currentShift;  // the drawer's caj_turno as read when the drawer was left
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QPlainTextEdit* memoLocalidad;
    QTableWidget* sgEfectivo;
    QPushButton* btngrabar;
    QPushButton* btnImprimir;
    QPushButton* btn2;
    QPushButton* btnCerrar;
    QPushButton* btnLimpiar;
    QPushButton* BitBtn1;
    QWidget* pnlturnos;
    QTableWidget* sgTurnos;
    QPlainTextEdit* memoAyuda;
};

}  // namespace quorbit
