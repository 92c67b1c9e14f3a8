#pragma once

#include "cash/DrawerBalancing.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "session/BoundStatement.h"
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
//
// A month of a store holds hundreds of thousands of movements: every figure comes
// from grouped statements (one row per group), and the movements themselves are
// read one at a time, only for the detailed layout, through a cursor.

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
    // What the summary layouts run over: for each group of the listing (currency,
    // drawer, payment form, document type), in the listing's order, the printed
    // columns of its first and of its last movement (codes, descriptions, location),
    // the records its header and footer bands would print over the whole listing.
    QList<QVariantMap> summaryRows;
    // The listing itself, in the order of its groups, when read whole
    // (LoadShiftBalancing); the report window reads it through a cursor instead.
    QList<QVariantMap> rows;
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

    // No movement is listed: nothing to print.
    bool isEmpty() const { return summaryRows.isEmpty(); }

    const ShiftBalancingDrawer* drawer(const QString& currency, const QString& drawer) const;
    const ShiftBalancingCurrency* currency(const QString& currency) const;
    Money paymentFormNet(const QString& currency, const QString& drawer, const QString& paymentForm) const;
    Money paymentFormSum(const QString& currency, const QString& drawer, const QString& paymentForm) const;
    Money documentTypeSum(const QString& currency, const QString& drawer, const QString& paymentForm,
                          const QString& documentType) const;
};

// The key of a group in the hashes above.
QString BalancingGroupKey(const QStringList& codes);

// The grouped statements the figures come from, for a company: `listingGroups`
// sums the listed movements of each group of the listing in each location (in
// ten-thousandths, so that the sums are exact on every engine), with the lowest and
// highest number and the printed columns of the group and the location, in the
// listing's order (from which the group's first and last movement are found);
// `drawerNets` sums every movement that is not voided by currency, drawer, payment
// form and document class, and is empty (not run) when the listing is exactly the
// movements not voided, whose groups then give the nets.
struct ShiftBalancingStatements {
    BoundStatement listingGroups;
    BoundStatement drawerNets;
};
ShiftBalancingStatements ShiftBalancingGroupStatements(const QString& company, const ShiftBalancingCriteria& criteria);
// The listing's statement: every listed movement with the columns the layouts print,
// in the order of its groups.
BoundStatement ShiftBalancingListingStatement(const QString& company, const ShiftBalancingCriteria& criteria);

// Computes every figure of the report with grouped statements, without reading the
// movements one by one; `rows` stays empty. `creditInvoices`: the drawer footers
// list their credit invoices (CAJ parameter par_show_ftcredito 'S'). An empty
// listing gives an empty report and nothing else read.
ShiftBalancingReport LoadShiftBalancingFigures(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                               bool creditInvoices);

// The listing, one movement at a time (see RowCursor: the connection runs no other
// statement until the cursor ends), for the detailed layouts.
RowCursor OpenShiftBalancingListing(SessionContext ctx, const ShiftBalancingCriteria& criteria);

// The figures and the listing read whole into `rows`: for a short period.
ShiftBalancingReport LoadShiftBalancing(SessionContext ctx, const ShiftBalancingCriteria& criteria,
                                        bool creditInvoices);

}  // namespace quorbit
