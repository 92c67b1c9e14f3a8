/*
 * Reads what the terminal program left in its result file and holds it for the payment panel.
 * ReadCardVoucher turns the file into a CardVoucher whose approval decides whether the charge
 * counts, and CardVoucherGrid gathers the fields of approved vouchers under their approval
 * numbers. Void and close results carry only a status, which CardRunSucceeded tests.
 */
#include "pos/CardVoucher.h"

#include "pos/CardResultFile.h"

#include <QDir>
#include <QRegularExpression>

namespace quorbit {

QString CardVoucher::value(const QString& key) const
{
    for (const auto& [k, v] : fields)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString CardNumberShown(const QString& number)
{
    QString digits;
    for (const QChar c : number)
        if (c.isDigit())
            digits += c;
    return digits.right(4);
}

QString CentsAsAmount(const QString& cents)
{
    static const QRegularExpression digits(QStringLiteral("^-?\\d+$"));
    QString t = cents.trimmed();
    if (!digits.match(t).hasMatch())
        return QStringLiteral("0.00");
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    // Padding to three digits leaves one before the point: "5" becomes "005" and then "0.05". The
    // loop drops further zeros but stops at four characters, so "00000" ends as "0.00" and
    // "000123456" as "1234.56".
    t = t.rightJustified(3, QLatin1Char('0'));
    t.insert(t.size() - 2, QLatin1Char('.'));
    while (t.size() > 4 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return negative ? QLatin1Char('-') + t : t;
}

CardVoucher ReadCardVoucher(const QString& resultFolder, CardOperation operation, const QString& paymentMethod)
{
    const QString section = CardResultSection(operation);
    CardResultFile file = CardResultFile::read(QDir(resultFolder).filePath(CardResultFileName(operation)));
    CardVoucher voucher;
    for (const QString& key : CardResultKeys(operation)) {
        QString value = file.value(section, key);
        if (key == QLatin1String("fpa_codigo")) {
            value = paymentMethod;
            file.setValue(section, key, value);
        } else if (key == QLatin1String("card_cardnumber")) {
            value = CardNumberShown(value);
        }
        voucher.fields.append({key, value});
    }
    // A missing file or key leaves this empty, which is what approved() takes as refused.
    voucher.approval = voucher.value(QStringLiteral("transaction_authorizationnumber")).trimmed();
    // Every card number of the file, a second key or section of the same name too.
    file.rewriteEvery(QStringLiteral("card_cardnumber"), CardNumberShown);
    // setValue() above has added lines in memory even when there was no file; without this check
    // they would create one.
    if (file.exists())
        file.write();
    return voucher;
}

bool CardRunSucceeded(const QString& resultFolder, CardOperation operation)
{
    const CardResultFile file = CardResultFile::read(QDir(resultFolder).filePath(CardResultFileName(operation)));
    // A missing file or key reads as empty and so counts as failure.
    return file.value(CardResultSection(operation), QStringLiteral("Status")).trimmed().toLower() ==
           QLatin1String("successful");
}

void CardVoucherGrid::add(const QString& approval, const QString& key, const QString& value)
{
    // Keys are matched exactly here, while CardVoucher::value ignores case.
    for (CardVoucherField& row : m_rows)
        if (row.approval == approval && row.key == key) {
            row.value = value;
            return;
        }
    m_rows.append({approval, key, value});
}

void CardVoucherGrid::add(const CardVoucher& voucher)
{
    // A refused voucher has no approval to file its rows under.
    if (!voucher.approved())
        return;
    for (const auto& [key, value] : voucher.fields)
        add(voucher.approval, key, value);
}

QStringList CardVoucherGrid::approvals() const
{
    QStringList list;
    for (const CardVoucherField& row : m_rows)
        if (!row.approval.isEmpty() && !list.contains(row.approval))
            list << row.approval;
    return list;
}

QString CardVoucherGrid::value(const QString& approval, const QString& key) const
{
    for (const CardVoucherField& row : m_rows)
        if (row.approval == approval && row.key == key)
            return row.value;
    return {};
}

}  // namespace quorbit
