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

// The balancing of cash drawers by document type: the movements of a period summed
// by document type within each payment form of a drawer, each drawer's opening float
// (of a shift still open), signed net and final balance, and the total of the final
// balances of each currency. Computed here, drawn by DocumentTypeBalancingLayout.

struct DocumentTypeBalancingCriteria {
    QDate from;
    QDate to;
    QString currency;
    QString shift;
    QString drawer;
    QStringList locations;
};

struct DocumentTypeDrawer {
    QString currency;
    QString drawer;
    Money net;           // every listed movement of the drawer, signed by its class
    Money openingFloat;
    Money finalBalance;
};

struct DocumentTypeBalancingReport {
    DocumentTypeBalancingCriteria criteria;
    QDateTime printedAt;
    QList<QVariantMap> rows;  // the listing, in the order of its groups
    QList<DocumentTypeDrawer> drawers;
    QHash<QString, Money> currencyTotals;     // sum of the final balances of its drawers
    QHash<QString, Money> documentTypeSums;   // plain sums by currency, drawer, payment form, type

    const DocumentTypeDrawer* drawer(const QString& currency, const QString& drawer) const;
    Money currencyTotal(const QString& currency) const { return currencyTotals.value(currency); }
    Money documentTypeSum(const QString& currency, const QString& drawer, const QString& paymentForm,
                          const QString& documentType) const;
};

// Reads the listing (every movement not voided) and computes the report; an empty
// listing gives a report without rows.
DocumentTypeBalancingReport LoadDocumentTypeBalancing(SessionContext ctx,
                                                      const DocumentTypeBalancingCriteria& criteria);

}  // namespace quorbit
