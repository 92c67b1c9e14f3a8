#pragma once

#include "session/FieldLookup.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace quorbit {

// The generic code/description lookup: the codes of the table that the session's
// lookup values name, filtered by what is typed as soon as the typing pauses,
// searched by code or by description. OK (or Enter in the filter) accepts the
// current row of the text as it stands, as does a double-click on a row shown;
// code() is its code.
class TFConsultaEstandar : public QDialog {
    Q_OBJECT
public:
    TFConsultaEstandar(SessionContext ctx, QWidget* parent = nullptr);

    // The code of the current row; empty when the grid is empty.
    QString code() const;
    // Runs the query with the filter and the choice as they stand; a query still
    // waiting for the typing to pause is dropped.
    void runQuery();

    // How long the typing must pause before the list follows it.
    static constexpr int kTypingPauseMs = 250;
    void setTypingPause(int milliseconds);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();

    SessionContext m_ctx;
    bool m_activated = false;
    QTimer* m_typingPause = nullptr;
    QRadioButton* rbCodigo = nullptr;
    QRadioButton* rbDescripcion = nullptr;
    QLineEdit* edtBuscar = nullptr;
    QTableWidget* grdConsulta = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;
};

}  // namespace quorbit
