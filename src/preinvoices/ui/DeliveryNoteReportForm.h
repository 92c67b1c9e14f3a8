#pragma once

#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "output/ReportPageStore.h"
#include "preinvoices/DeliveryNoteReports.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The filter handling the two delivery-note report windows share.

// Adds a line edit named `name` to `owner` and to `edits`; a read-only one (a
// description) takes the focus only by a click.
QLineEdit* AddReportEdit(QWidget* owner, QHash<QString, QLineEdit*>& edits, const QString& name,
                         bool readOnly = false);

// Lays the window out: its filters' form on top and, at the bottom right, its
// "Imprimir" and "Limpiar" buttons.
void LayOutReportWindow(QWidget* window, QGridLayout* form, QPushButton* print, QPushButton* clear);

// Sets both dates of a range to today.
void SetReportDatesToToday(QLineEdit& from, QLineEdit& to);

// The exit of a document-type code: clears the description, then shows the one of
// the typed code (an empty code leaves it empty).
void ShowDocumentTypeDescription(Tfdatamodulo& dm, QLineEdit& type, QLineEdit& description);

// Opens the report's reading and draws its rows as they are read, each page handed
// to the sink as it is finished. A refusal puts the focus on the field it names (the
// one `field` finds, if any); a report without rows says "No se encontraron
// registros."; otherwise the whole document goes to `output` when it is set, the
// pages kept in a page store to `pages` when not (ReportWindowPrint).
void PrintDeliveryNoteReport(Tfdatamodulo& dm, const std::function<DeliveryNoteReportReading()>& open,
                             const std::function<void(const DeliveryNoteReport& header,
                                                      const ReportLayout::RowSource& rows, ReportPageSink& sink)>& render,
                             const std::function<QWidget*(const QString&)>& field,
                             const std::function<void(const ReportDocument&)>& output,
                             const std::function<void(std::shared_ptr<const ReportPageStore>)>& pages);

}  // namespace quorbit
