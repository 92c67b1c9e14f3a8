#pragma once

#include "cash/DocumentTypeBalancingLayout.h"
#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Cuadre de Caja por Tipo de Documento": prints, for one drawer or every drawer, the
// movements of a period summed by document type, each drawer's balance and the total
// of each currency. Always the summary of the large layout. The period is set to
// today once, when the window is created; what the user types stays while the
// window is open.
class TFRepCuadreCajaTipoDocumento : public QWidget {
    Q_OBJECT
public:
    explicit TFRepCuadreCajaTipoDocumento(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void btnImprimirClick();
    void btnLimpiarClick();
    void editcaj_codigoExit();

    // Where a printed report goes: the maximised preview; a test puts its own in its place.
    std::function<void(const ReportDocument&)> reportOutput;

private:
    QLineEdit* addEdit(const QString& name);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void setToday();

    Tfdatamodulo& m_dm;
    DocumentTypeBalancingLayout m_layout;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QPlainTextEdit* mmoLocalidad;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
