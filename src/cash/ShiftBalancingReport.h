#pragma once

#include "cash/DrawerBalancing.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorbit {

// The balancing of cash drawers by shift: every movement of a period (read through
// the view viewcuadre_caja_detalle) grouped by currency, drawer, payment form and
// document type, each drawer's signed net, opening float, final balance and the cash
// counted for its shift, and the credit invoices of each drawer as information.
// Computed here, drawn by ShiftBalancingLayouts.

// The report's filter, as the window's fields give it.
struct ShiftBalancingCriteria {
    QDate from;
    QDate to;
    QString currency;
    QString shift;
    QString drawer;
    QStringList otherDrawers;
    QString user;
    QStringList locations;
    QString division;
    // The session's CashReportShiftState: a state lists only movements in it ("C" from
    // the cash count); empty lists every movement that is not voided.
    QString stateFilter;
};

// What one drawer of one currency comes to.
struct ShiftBalancingDrawer {
    QString currency;
    QString drawer;
    Money net;            // every movement of the drawer that is not voided, signed
    Money openingFloat;
    Money finalBalance;   // opening float + net
    Money counted;        // the drawer's own count for its shift
    OverShort count;
    QList<QVariantMap> creditInvoices;  // facturas rows, when asked for
    Money creditTotal;
};

// What one currency comes to, for the narrow layout: the signed net of its listed
// movements, the sum of its drawers' floats and counts.
struct ShiftBalancingCurrency {
    QString currency;
    Money net;
    Money openingFloat;
    Money finalBalance;
    Money counted;
    OverShort count;
};

struct ShiftBalancingReport {
    ShiftBalancingCriteria criteria;
    QDateTime printedAt;          // the server's clock
    QList<QVariantMap> rows;      // the listing, in the order of its groups
    Money net;                    // signed net of every listed movement
    QList<ShiftBalancingDrawer> drawers;
    QList<ShiftBalancingCurrency> currencies;
    // Signed nets of each payment form of a drawer (every movement not voided).
    QHash<QString, Money> paymentFormNets;
    // Plain sums of the listed movements of a payment form, and of a document type
    // within a payment form.
    QHash<QString, Money> paymentFormSums;
    QHash<QString, Money> documentTypeSums;
    QStringList locationNames;    // descriptions of the locations typed, for the narrow header

    const ShiftBalancingDrawer* drawer(const QString& currency, const QString& drawer) const;
    const ShiftBalancingCurrency* currency(const QString& currency) const;
    Money paymentFormNet(const QString& currency, const QString& drawer, const QString& paymentForm) const;
    Money paymentFormSum(const QString& currency, const QString& drawer, const QString& paymentForm) const;
    Money documentTypeSum(const QString& currency, const QString& drawer, const QString& paymentForm,
                          const QString& documentType) const;
};

// The key of a group in the hashes above.
QString BalancingGroupKey(const QStringList& codes);

// Reads the listing and computes every group of the report. `creditInvoices`: the
// drawer footers list their credit invoices (CAJ parameter par_show_ftcredito 'S').
// An empty listing gives a report without rows and nothing else read.
ShiftBalancingReport LoadShiftBalancing(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                        bool creditInvoices);

}  // namespace quorbit
