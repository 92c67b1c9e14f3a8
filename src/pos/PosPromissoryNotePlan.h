#pragma once

#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorbit {

// What "Pagare" prints for a saved sale of the current company and location: the
// note row of its financing breakdown, the customer's sector and one due date per
// instalment, the first the breakdown's fac_fecha_vence and each next one the days
// of the sale's payment term (cpa_dias) after the one before.
struct PosPromissoryNotePlan {
    QVariantMap note;            // as LoadPosPromissoryNote returns it
    QString sectorDescription;   // sec_descripcion of the customer's province and sector; empty when none
    QList<QDate> dueDates;       // fac_cuotas dates, note 1 first
};

// Refuses with "Por favor verifíque haber hecho el desglose de pagos correctamente y
// haber salvado el documento.!" when the sale has no breakdown (or is not saved).
PosPromissoryNotePlan PlanPosPromissoryNotes(SessionContext ctx, const QString& documentType,
                                             const QString& numberText);

}  // namespace quorbit
