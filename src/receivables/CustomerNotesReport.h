#pragma once

#include "output/ReportDocument.h"
#include "receivables/CustomerNotes.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorbit {

// The customer notes report ("Reporte Notas por Clientes"): the notes of the current
// company read from viewnota_cliente by the selection, listed one line per note
// (detailed) or counted per author and next step (summarised).

enum class NotesReportOrder { Status, User, Action };

struct NotesReportSelection {
    // The date fields as typed ("dd/mm/yyyy"); blank: no bound.
    QString from;
    QString to;
    bool byCommitmentDate = false;  // "Fecha Relacion": the bounds and the detail's date
    QString customer;
    NoteStateFilter state = NoteStateFilter::All;
    QString user;
    QString collector;
    QString noteType;  // a whole number when given
    QString action;    // a whole number when given
    NotesReportOrder order = NotesReportOrder::User;
    bool summarised = false;
    bool followUpOnly = true;  // "Notas por gestión"
};

// The statement of the selection, every value bound. A date that is no valid
// "dd/mm/yyyy" date is refused naming its field ("Fecha de Inicio", "Fecha Fin"), a
// note type or action that is no whole number naming "Tipo" or "Acción".
BoundQuery NotesReportQuery(const QString& company, const NotesReportSelection& selection);

// The rows of the selection for the current company, in the layout's order, each with
// `fecha_reporte`, the date the detail shows.
QList<QVariantMap> ReadNotesReport(SessionContext ctx, const NotesReportSelection& selection);

// The layouts (Letter), for the rows read and the moment printed.
ReportDocument NotesDetailedReport(const QList<QVariantMap>& rows, const NotesReportSelection& selection,
                                   const QDateTime& printedAt);
ReportDocument NotesSummaryReport(const QList<QVariantMap>& rows, const QDateTime& printedAt);

}  // namespace quorbit
