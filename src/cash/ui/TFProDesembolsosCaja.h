#pragma once

#include "cash/DisbursementEntry.h"
#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;
class Tframedocumentos;

// "Entradas y Salidas de Caja": money paid out of a cash drawer or taken into it
// outside a sale, with its accounting lines. The checks, the proposed lines, the save
// and the receipt are DisbursementEntry's, DisbursementSave's and
// DisbursementReceipt's; the window reads its fields into a DisbursementDocument and
// shows what comes back. Besides its fields it keeps the document's state, the class
// of its type, the accounts of the drawer and the concept, and the last codes typed.
class TFProDesembolsosCaja : public QWidget {
    Q_OBJECT
public:
    explicit TFProDesembolsosCaja(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void edittdo_codigoExit();
    void editcaj_codigoExit();
    void editcde_codigoExit();
    void editfpa_codigoExit();
    void editccg_codigoExit();
    void editrncExit();
    void CalTotal();
    void editotrosImpuestosExit();
    void editdec_montoExit();
    void editdec_codigoExit();
    void btnGrabarClick();
    void btnLimpiarClick();
    void btnReciboClick();
    void btnAnexoClick();

    // The document as the window holds it (its fields, its grid and its state).
    DisbursementDocument document() const;

    // Where "Grabar" and "Imprimir" take the workstation's date and time from; a test
    // puts a fixed clock in its place.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Shows a receipt: the preview, maximised. A test records it instead.
    std::function<void(const ReportDocument&)> showReport;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name, bool searchable = true);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void focusField(const QString& name);
    void showLines(const QList<DisbursementLine>& lines);
    void refreshTotals();
    QList<DisbursementLine> gridLines() const;

    bool sgDetalleContableSelectCell(int row, int column);
    void formatAmounts(int row);

    Tfdatamodulo& m_dm;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    RuleGrid* sgDetalleContable;
    QLabel* lblDebito;
    QLabel* lblCredito;
    QPushButton* btnGrabar;
    QPushButton* btnLimpiar;
    QPushButton* btnRecibo;
    QPushButton* btnAnexo;
    Tframedocumentos* m_framedocumento;

    // The window's state beside its fields.
    QString m_state = QStringLiteral("P");  // "P" new or pending, else the loaded dec_estado
    QString m_ncfType;
    QString tipo;
    QString ls_turno;
    QString catcaja;
    QString catdebito;
    QString m_userDrawer;  // the drawer the logged-in user holds
    QString m_lastType, m_lastDrawer, m_lastClass, m_lastConcept, m_lastPayment;
};

}  // namespace quorbit
