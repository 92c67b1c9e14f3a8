#pragma once

#include "platform/Row.h"
#include "pos/CardVoucher.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorbit {

class Database;

// The voucher_status of a voucher that may still be returned or voided, and of a
// voucher after its return or void.
inline constexpr const char* kCardVoucherActive = "activo";
inline constexpr const char* kCardVoucherReturned = "Devuelto";
inline constexpr const char* kCardVoucherVoided = "Anulado";

// The company's voucher with that approval, reference and host; none when missing.
std::optional<Row> FindCardVoucher(Database& db, const QString& company, const QString& approval, qint64 host,
                                   qint64 reference);

// A voucher found for the reprint panel: its row, amount and ITBIS ("#,0.00") and
// which of the two buttons may act on it.
struct CardVoucherFound {
    Row row;
    QString amount;
    QString tax;
    bool returnEnabled = true;
    bool voidEnabled = true;
};

// Finds the voucher of the panel's three fields. None of the three empty: a missing
// voucher is refused ("Voucher no encontrado. ..."); with stop, a voucher no longer
// "activo" is refused ("STOP!!! Este Voucher está : [DEVUELTO]") unless reprinting,
// and only the button of its own operation stays enabled. Any of them empty: no row,
// both buttons enabled. Host and reference that are not whole numbers are refused.
CardVoucherFound GetCardVoucher(Database& db, const QString& company, const QString& approval, const QString& host,
                                const QString& reference, bool stop, bool reprint);

// The sale's vouchers of the grid, in grid order as items 1, 2, ...: a voucher
// recorded without a sale ("activo", no document) is claimed and takes the item's
// place; otherwise an item that is there is updated, a new one inserted "activo";
// items above the count are deleted. An amount, tax or othertaxes that is not a
// whole number of cents is refused (UserError).
// Runs inside the caller's transaction (the save's).
void PostCardSaleVouchers(Database& db, const QString& company, const QString& location, const QString& documentType,
                          qint64 number, qint64 invoiceId, const CardVoucherGrid& grid);

// The return's vouchers of the grid, each inserted with an empty document type,
// number 0, items 1, 2, ..., invoice id 0 and status "Devuelto".
void PostCardReturnVouchers(Database& db, const QString& company, const QString& location,
                            const CardVoucherGrid& grid);

// What the voucher's heading names: the company's description and the description
// of the location's division.
struct CardVoucherHeading {
    QString company;
    QString division;
};
CardVoucherHeading FindCardVoucherHeading(Database& db, const QString& company, const QString& location);

// The approved vouchers of the grid that no sale carries yet (read from the terminal
// a moment ago, or left by a cancelled payment panel), each recorded "activo" with
// an empty document type, number 0, items 1, 2, ... and invoice id 0, so that the
// reprint panel can still void or return it. A voucher already recorded (same
// approval, reference and host) is left as it is. In a transaction of its own:
// refused when one is open already. How many of the grid's vouchers stand recorded
// without a sale, recorded now or before.
int RecordUnsoldCardVouchers(SessionContext ctx, const CardVoucherGrid& grid);

// Records the return or void of the voucher: its status, the server's date and time
// and the user; for a return, the return rows of the grid; the audit row. In a
// transaction of its own: refused when one is open already. A failure is rolled
// back and refused as "Proceso cancelado debido al siguiente mensaje: " + its text.
void RecordCardCancellation(SessionContext ctx, const QString& status, const QString& approval, qint64 host,
                            qint64 reference, const CardVoucherGrid& returnRows = {});

// "20240305140709": the closing number of a close at that moment.
QString CardClosingNumber(const QDateTime& moment);

// Closes the terminal's vouchers not yet closed under the closing number, with the
// server's date and time and the user, and writes the audit row; in a transaction
// of its own (refused when one is open). The number of vouchers closed. A failure
// is rolled back and refused as "A ocurrido la siguiente excepción: " + its text.
int CloseCardVouchers(SessionContext ctx, const QString& terminalId, const QString& closingNumber);

}  // namespace quorbit
