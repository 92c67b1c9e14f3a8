#pragma once

#include "preinvoices/DeliveryNoteReportTexts.h"
#include "preinvoices/DeliveryNoteSearch.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace quorbit {

// What the report shows besides the search rows.
struct DeliveryNoteReportValues {
    QString businessType;        // CompanyBusinessType: "MUEBLERIA" shows the warranty boxes
    bool locationIndicator = false;  // the note type's description is also underlined
    QString userCode;            // lblusuario
    QDateTime printedAt;
    QString observations;        // lblObservaciones
    // The customer block of each note, by DeliveryNoteName.
    QHash<QString, DeliveryNoteCustomer> customers;
};

// A note's type and number joined by "-" ("CO-12"): how the values name a note.
QString DeliveryNoteName(const QString& documentType, qint64 number);

// The report's record of a line: its columns under the search's names.
QVariantMap DeliveryNoteRecord(const DeliveryNoteLine& line);

// ReporteConduces: the delivery notes of a search on half-letter paper (215.9 x
// 139.7 mm, 6.35 mm margins), one detail line per note line, the page header from
// the row that starts the page.
class ReporteConduces {
public:
    ReporteConduces();

    ReportLayout& layout() { return m_layout; }
    ReportDocument render(const QList<DeliveryNoteLine>& lines, const DeliveryNoteReportValues& values);

private:
    void build();
    void headerBeforePrint(ReportBand& band, const BandContext& context);
    void summaryBeforePrint(ReportBand& band);

    ReportLayout m_layout;
    DeliveryNoteReportValues m_values;
};

// The values of the lines read from the database and the session: the customer of
// every note, the observations of the first row, the user, the business type and
// the location's indicator.
DeliveryNoteReportValues LoadDeliveryNoteReportValues(SessionContext ctx, const QList<DeliveryNoteLine>& lines,
                                                      const QDateTime& printedAt);

}  // namespace quorbit
