#pragma once

#include "platform/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProcess;

namespace quorbit {

// The four runs of the card-terminal program.
enum class CardOperation { Sale, Return, Void, Close };

// Waits for the started program: true once it has exited, false when the time ran
// out first. The window passes one that shows a modal progress window; without one
// the engine waits on the process itself. It must not wait past the time given.
using CardTerminalWait = std::function<bool(QProcess& process, int timeoutMs)>;

// Where the card-terminal program is and how long a run may take.
struct CardTerminalSetup {
    QString program;       // absolute path of "cardnet.exe" in the settings folder
    QString resultFolder;  // the folder of the result files ("files" of the fixed folder)
    int timeoutMs = 120000;
    CardTerminalWait wait;
};

// The longest wait for the terminal program: a charge waits for the customer's PIN,
// not for ten minutes.
inline constexpr int kCardTerminalMaxWaitSeconds = 600;

// The setup of the session: "cardnet.exe" of the settings folder, the result files
// in "files/" of FixedFolder(), the time-out in seconds, kept between 1 and
// kCardTerminalMaxWaitSeconds (a larger "tiempoespera" waits the longest time).
CardTerminalSetup CardTerminalSetupFor(const QString& settingsFolder, int timeoutSeconds);

// The result file and its section for the operation ("ProcessNormalSale.ini" and
// "ProcessNormalSale", ...).
QString CardResultFileName(CardOperation operation);
QString CardResultSection(CardOperation operation);

// The keys of the result file the operation's run clears before it starts: the
// voucher keys and "fpa_codigo" of a sale or return, "Status" of a void or close.
QStringList CardResultKeys(CardOperation operation);

// An amount as the cents the program is given: "1,234.50" -> 123450, "500" -> 50000.
// Text that is not an amount: nothing.
std::optional<qint64> AmountInCents(const QString& text);

// The sale's ITBIS share of a card payment row in cents: the sale's ITBIS times the
// row's amount over the sale's total, to two decimals.
qint64 CardTaxShareCents(Money rowAmount, Money saleTotal, Money saleItbis);

// A whole number typed for the host, the reference or the approval; anything else is
// refused with a message naming the field ("No. de Host", ...).
qint64 CardWholeNumber(const QString& text, const QString& field);

// The arguments of the run: the operation's word and its values, each one argument.
// A sale or return takes the amount and ITBIS in cents; a void the host and reference.
QStringList CardTerminalArguments(CardOperation operation, qint64 first = 0, qint64 second = 0);

// Runs the program for the operation: clears the keys of its result file, starts
// the program from its absolute path with the arguments (no shell), and waits until
// it has exited. A program that is missing, cannot start, does not end in time
// (stopped) or ends with an error is refused with a message (UserError). However
// the run ends, every card number its result file holds is cut to its last four
// digits before it returns or throws.
void RunCardTerminal(const CardTerminalSetup& setup, CardOperation operation, const QStringList& arguments);

// Cuts every "card_cardnumber" of the operation's result file in the folder, in
// every section, to its last four digits; the file's other lines stay as they are.
void CutCardNumbersOfResult(const QString& resultFolder, CardOperation operation);

}  // namespace quorbit
