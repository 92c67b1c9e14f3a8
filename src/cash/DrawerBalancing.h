#pragma once

#include "platform/BoundConditions.h"

#include "platform/Money.h"
#include "platform/TypedFilterValues.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quorbit {

// What the drawer balancing reports share: the period, the sign a movement's document
// class gives it, the comparison of a drawer's final balance with the cash counted,
// and the shift rows (cuadre_caja_moneda) a drawer's float and count come from.

// A period field as typed ("dd/mm/yyyy"). Both ends of a balancing period are
// required: an empty or unreadable field is refused with "Fecha no válida." and the
// cursor goes back to it (`field`, the control's name).
QDate BalancingPeriodDate(const QString& typed, const QString& field);

// How a movement of that document class (tdo_tipo) counts in a net: +1 added,
// -1 subtracted, 0 not counted. The report by shift adds OI, RI, RE and FT and
// subtracts DV, NC, ND and DE; the report by document type adds RI, OI and FT and
// subtracts DV, ND, RE and NC.
int ShiftReportSign(const QString& documentClass);
int DocumentTypeReportSign(const QString& documentClass);

// What a drawer's movements come to: the money that came in, the money that left
// (both by ShiftReportSign) and their net. The report by shift and the partial close
// both take a drawer's net from here, so that they show the same figure for it.
struct DrawerFlow {
    Money in;
    Money out;

    // Adds a movement (or a sum of movements) of that document class; a class that
    // neither comes in nor leaves is not counted.
    void add(const QString& documentClass, const Money& amount);
    Money net() const { return in - out; }
};

// The counted cash against the final balance.
enum class OverShortVerdict { Short, Even, Over };

struct OverShort {
    OverShortVerdict verdict = OverShortVerdict::Even;
    Money difference;  // |counted - final balance|
};

OverShort CompareWithCount(const Money& counted, const Money& finalBalance);

// The over/short caption: "FALTANTE: ", "SOBRANTE: ", and for an even count
// "CAJA CUADRADA" (the narrow layout: "CUADRADA").
QString OverShortCaption(OverShortVerdict verdict, bool narrow = false);

// "SELECT <the columns the reports print and group by> FROM viewcuadre_caja_detalle":
// each row of a long listing carries only what is drawn.
QString BalancingListingSelect();

// Where the shift rows of a drawer's footer are looked for.
struct BalancingShiftRows {
    QString company;
    QStringList locations;  // empty: the division decides
    QString division;       // with no location: rows of this division (empty: rows without one)
    bool divisionCondition = true;  // the report by document type reads no location and no division
    QString drawer;
    QString currency;
    QString shift;          // empty: any shift
};

// The opening float (cca_balance_inicial) of the drawer's first shift row opened
// in the period; 0 when there is none. `onlyOpen`: only a shift still open ('A').
Money DrawerOpeningFloat(Database& db, const BalancingShiftRows& criteria, const QDate& from, const QDate& to,
                         bool onlyOpen = false);

// The total counted for the drawer's shift (cuadre_caja_moneda.total) opened on
// `openingDate`, of that cashier when one is given; 0 when there is no such row.
Money DrawerCountedTotal(Database& db, const BalancingShiftRows& criteria, const QString& user,
                         const QDate& openingDate);

}  // namespace quorbit
