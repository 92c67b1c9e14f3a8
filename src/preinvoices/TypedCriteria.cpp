/*
 * Turns typed search text into values fit for binding; an unreadable date comes back invalid for
 * the caller to test, while an unreadable number throws a Refusal.
 */
#include "preinvoices/TypedCriteria.h"

#include "platform/Errors.h"

namespace quorbit {

QDate ParseTypedDate(const QString& typed)
{
    const QString text = typed.trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // The second format takes single digits, so "5/3/2024" is read as 5 March.
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return date;
}

qint64 CriterionWholeNumber(const QString& typed, const QString& what, const QString& control)
{
    bool ok = false;
    const qint64 number = typed.trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("El %1 debe ser un número entero: %2").arg(what, typed.trimmed()))
            .withFocus(control);
    return number;
}

}  // namespace quorbit
