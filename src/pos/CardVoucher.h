#pragma once

#include "pos/CardTerminal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace quorbit {

// One result of a sale or return as the terminal program left it: the approval
// number (empty: refused) and every voucher key in the order it was read.
struct CardVoucher {
    QString approval;
    QList<std::pair<QString, QString>> fields;

    QString value(const QString& key) const;
    bool approved() const { return !approval.isEmpty(); }
};

// A card number as it is stored, shown and printed: its last four digits at most,
// whatever else the terminal wrote ("************1234" -> "1234").
QString CardNumberShown(const QString& number);

// "123456" cents as an amount's decimal text ("1234.56"); empty or not digits: "0.00".
QString CentsAsAmount(const QString& cents);

// Reads the voucher keys of the sale or return result in the folder. The payment
// method is written into the file as "fpa_codigo", and every card number in it (in
// any section, however often) is written back as CardNumberShown gives it, so that
// the file never keeps one whole.
CardVoucher ReadCardVoucher(const QString& resultFolder, CardOperation operation, const QString& paymentMethod);

// True when the void or close result's "Status" reads "successful" (blanks and case
// aside).
bool CardRunSucceeded(const QString& resultFolder, CardOperation operation);

// The voucher grid of the payment panel: rows of approval, key and value.
struct CardVoucherField {
    QString approval;
    QString key;
    QString value;
};

class CardVoucherGrid {
public:
    // Overwrites the value of the row with the same approval and key, or adds one.
    void add(const QString& approval, const QString& key, const QString& value);
    // Every field of an approved voucher.
    void add(const CardVoucher& voucher);
    void clear() { m_rows.clear(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QList<CardVoucherField>& rows() const { return m_rows; }
    // The approval numbers held, in the order they were first added.
    QStringList approvals() const;
    QString value(const QString& approval, const QString& key) const;

private:
    QList<CardVoucherField> m_rows;
};

}  // namespace quorbit
