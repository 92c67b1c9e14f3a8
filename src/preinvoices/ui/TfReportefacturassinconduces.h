#pragma once

#include "output/ReportDocument.h"
#include "output/ReportPageStore.h"
#include "platform/ui/FieldExits.h"
#include "preinvoices/DeliveryNoteReportsLayout.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Relación de facturas sin conduces": previews the invoice lines that still have
// goods to deliver, selected by invoice type, date range, locations (one per line of
// the memo) and the line's warehouse. Each activation sets both dates to today; the
// memo starts with the current location and "Limpiar" puts it back.
class TfReportefacturassinconduces : public QWidget {
    Q_OBJECT
public:
    explicit TfReportefacturassinconduces(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void edittdo_codigoExit();
    void editalm_codigoExit();
    void btnImprimirClick();
    void btnLimpiarClick();

    // Where a printed report goes: its pages, kept in a page store as they are drawn,
    // to the maximised preview, which draws the page it shows. A test or a benchmark
    // sets reportOutput to take the whole document instead, or puts its own here.
    std::function<void(const ReportDocument&)> reportOutput;
    std::function<void(std::shared_ptr<const ReportPageStore>)> reportPages;

private:
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }

    Tfdatamodulo& m_dm;
    PendingDeliveriesLayout m_layout;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QPlainTextEdit* mmoLocalidad;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
