#pragma once

#include "output/ReprintAuthorisation.h"

#include <QFrame>
#include <QHash>

class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// The reprint request frame, embedded hidden in the printing windows: the document
// that was printed before, and the cause the user types to ask for another print.
// "Enviar" records the request and hides the frame; "Cancelar" hides it.
class TFrameSolicitudReImpresion : public QFrame {
    Q_OBJECT
public:
    explicit TFrameSolicitudReImpresion(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // Fills the boxes with the document (the cause empty).
    void setRequest(const ReprintRequest& request);
    ReprintRequest request() const;

    // "Enviar": a blank cause is refused with its message; otherwise the request is
    // recorded, the frame hidden and the user told. False when nothing was recorded.
    bool btnEnviarClick();

private:
    Tfdatamodulo& m_dm;
    QHash<QString, QLineEdit*> m_edits;
    ReprintRequest m_request;
};

}  // namespace quorbit
