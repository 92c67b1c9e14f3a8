#pragma once

#include "cash/BalancingWindowChecks.h"
#include "cash/ShiftBalancingLayouts.h"
#include "output/ReportDocument.h"
#include "output/ReportPageStore.h"
#include "platform/ui/FieldExits.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace quorbit {

class Tfdatamodulo;
class WindowRegistry;

// "Cuadre de Caja": prints the balancing of cash drawers over a period, by shift, in
// the large or the narrow layout, as a summary or with every movement. The movements
// listed follow the session's CashReportShiftState (closed ones only when the cash
// count opened the window), which closing the window empties. The figures are
// computed by LoadShiftBalancingFigures and drawn by ShiftBalancingLayouts, the
// detail's movements as they are read from the listing's cursor.
class TFRepCuadreCajaTurno : public QWidget {
    Q_OBJECT
public:
    TFRepCuadreCajaTurno(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent = nullptr);

    void btnImprimirClick();
    void btnLimpiarClick();
    void btnTipoDocumentoClick();
    void btnSiClick();
    void editcaj_codigoExit();
    void editdiv_codigoExit();

    // Where a printed report goes: its pages, kept in a page store as they are drawn,
    // to the maximised preview, which draws the page it shows. A test or a benchmark
    // sets reportOutput to take the whole document instead, or puts its own here.
    std::function<void(const ReportDocument&)> reportOutput;
    std::function<void(std::shared_ptr<const ReportPageStore>)> reportPages;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addEdit(const QString& name);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void focusField(const QString& name);
    void setToday();
    ShiftBalancingCriteria readCriteria() const;

    Tfdatamodulo& m_dm;
    const WindowRegistry& m_registry;
    ShiftBalancingSetup m_setup;
    ShiftBalancingLayouts m_layouts;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QPlainTextEdit* Memcaja;
    QPlainTextEdit* mmoLocalidad;
    QRadioButton* rbResumen;
    QRadioButton* rbDetalle;
    QRadioButton* rbPequeno;
    QRadioButton* rbGrande;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
    QPushButton* btnTipoDocumento;
    QPushButton* btnSi;
    QScrollArea* RichEdit1;
};

}  // namespace quorbit
