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

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Relación de Conduces": previews the delivery notes that its filters select (note
// type, number and date ranges, customer code or first names, location, article).
// Each activation sets both dates to today and the location to the current one.
class TFRepConduces : public QWidget {
    Q_OBJECT
public:
    explicit TFRepConduces(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void edittdo_codigoExit();
    void editloc_codigoExit();
    void btnImprimirClick();

    // Where a printed report goes: its pages, kept in a page store as they are drawn,
    // to the maximised preview, which draws the page it shows. A test or a benchmark
    // sets reportOutput to take the whole document instead, or puts its own here.
    std::function<void(const ReportDocument&)> reportOutput;
    std::function<void(std::shared_ptr<const ReportPageStore>)> reportPages;

private:
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }

    Tfdatamodulo& m_dm;
    DeliveryNoteListLayout m_layout;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QCheckBox* chkSerie;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
