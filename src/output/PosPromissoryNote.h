#pragma once

#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace quorbit {

// The point of sale's promissory note repPagare (half letter): one note of a sale's
// instalment plan with its number ("3  de  12"), its due date in long and short
// form, the instalment amount in figures and in words, the customer and the sale's
// articles. The promissory-note button prints one per instalment. Nothing here writes.

// The note row of a sale of the session's current company and location: every
// column of the customer row and of the sale's facturas_desglose row, then
// cia_descripcion, loc_descripcion and the sale's own clt_nombres and cpa_codigo
// (these win over the customer row's columns of the same name). None when the sale
// has no financing breakdown or its customer does not exist.
std::optional<QVariantMap> LoadPosPromissoryNote(SessionContext ctx, const QString& documentType, qint64 number);

// What the promissory-note button hands to one note.
struct PosPromissoryNoteValues {
    int noteNumber = 1;             // PromissoryNoteNumber, from 1 to fac_cuotas
    QDate dueDate;                  // this note's due date
    QString sectorDescription;      // the customer's sector (sec_descripcion); empty when none
    // Column 1 of the item grid sgDetalle, every row; its last row is the empty
    // entry row and is left out.
    QStringList itemGridDescriptions;
};

class PosPromissoryNote {
public:
    PosPromissoryNote();

    ReportLayout& layout() { return m_layout; }

    // Runs the note over the note row (as LoadPosPromissoryNote returns it). An
    // amount beyond what AmountInWords writes throws UserError.
    ReportDocument render(const QVariantMap& note, const PosPromissoryNoteValues& values);

private:
    void build();
    void headerBeforeGenerate();
    void headerBeforePrint(ReportBand& band, const QVariantMap& record);

    ReportLayout m_layout;
    const PosPromissoryNoteValues* m_values = nullptr;  // set while render() runs
    const QVariantMap* m_note = nullptr;
};

// "dd-<month>-yyyy" with the month's Spanish name, as the note prints its due date.
QString PromissoryNoteLongDate(const QDate& date);

}  // namespace quorbit
