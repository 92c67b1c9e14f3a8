#pragma once

#include "output/ReportDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quorbit {

// The printed credit application ("Imprimir Solicitud", ppReport1): the customer's
// data, his first job and the goods, Letter portrait, for the signatures of the
// credit department.

// The texts the application window shows beside its codes.
struct CreditApplicationFormLabels {
    QString collectorName;  // editcobrador
    QString sellerName;     // editvendedor
    QString stateText;      // lblestado: "Aprobada", "Pendiente", "Nula"
};

struct CreditApplicationFormData {
    QList<Row> lines;  // one per goods line, each with the application's, company's and location's columns
    Row job;           // the customer's first job (clientes_trabajos); empty without one
    QString sectorDescription;  // "NO ENCONTRADO" when the sector is not found
    bool underlinedTitle = false;  // the current location's loc_indicador is 'S'
};

// Reads application `numberText` of the current company with its goods. An
// application that does not exist, has no goods or whose number is not a whole
// number: UserError "Cliente no encontrado.!".
CreditApplicationFormData ReadCreditApplicationForm(SessionContext ctx, const QString& numberText);

// Lays the form out.
ReportDocument RenderCreditApplicationForm(const CreditApplicationFormData& data,
                                           const CreditApplicationFormLabels& shown, const QString& user,
                                           const QDateTime& printedAt);

// "Propia" for 'P', "Alquilada" for 'A' (either case); empty for anything else.
QString CreditApplicationHouseText(const QString& house);

}  // namespace quorbit
