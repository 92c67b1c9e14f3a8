#pragma once

#include "output/ReportDocument.h"
#include "receivables/CustomerNotesReport.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quorbit {

class FieldExits;
class Tfdatamodulo;

// "Reporte Notas por Clientes": the selection of the customer notes report, its
// detailed or summarised layout previewed. Every activation and "Limpiar" empty the
// boxes and set both dates to today; the choices keep theirs.
class TFRepNotasClientes : public QWidget {
    Q_OBJECT
public:
    explicit TFRepNotasClientes(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void btnImprimirClick();
    void btnLimpiarClick();
    // The selection as the controls hold it.
    NotesReportSelection selection() const;

    // Where a printed report goes: the maximised preview; a test puts its own in its place.
    std::function<void(const ReportDocument&)> reportOutput;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* addEdit(const QString& name, bool readOnly = false);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QGroupBox* addChoice(const QString& name, const QString& title, const QStringList& items, int checked);
    void describe(const QString& codeField, const QString& descriptionField,
                  const std::function<QString(const QString&)>& lookup);

    Tfdatamodulo& m_dm;
    FieldExits* m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QButtonGroup*> m_choices;
    QCheckBox* cbGestion;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
