#include "receivables/ReceiptGridRules.h"

#include <stdexcept>

// Bodies follow with their tests.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace quorbit {

AuthorisedDiscount GetDesctoAutorizado(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number, const QString& instalment)
{
    throw std::logic_error("not built yet");
}

void CheckReceiptLineType(const ReceiptGridContext& grid, ReceiptLine& line)
{
    throw std::logic_error("not built yet");
}

void CheckReceiptLineNumber(const ReceiptGridContext& grid, ReceiptLine& line)
{
    throw std::logic_error("not built yet");
}

void CheckReceiptLineInstalment(const ReceiptGridContext& grid, Receipt& receipt, int row)
{
    throw std::logic_error("not built yet");
}

void LateFeeLeft(Receipt& receipt, int row)
{
    throw std::logic_error("not built yet");
}

void LateFeeDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    throw std::logic_error("not built yet");
}

void CapitalDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    throw std::logic_error("not built yet");
}

void CapitalLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt)
{
    throw std::logic_error("not built yet");
}

void TakePendingLine(Receipt& receipt, int row, const QList<PendingLine>& pending, int listRow)
{
    throw std::logic_error("not built yet");
}

void DeleteReceiptLine(Receipt& receipt, int row)
{
    throw std::logic_error("not built yet");
}

void NetToApplyLeft(Receipt& receipt, const QString& typeClass)
{
    throw std::logic_error("not built yet");
}

Money OverdueAmount(const QList<PendingLine>& pending, const QDate& receiptDate)
{
    throw std::logic_error("not built yet");
}

QList<QString> DocumentInstalmentCodes(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number)
{
    throw std::logic_error("not built yet");
}

int FirstLineWithUnknownType(const SessionContext& ctx, const Receipt& receipt)
{
    throw std::logic_error("not built yet");
}

}  // namespace quorbit
