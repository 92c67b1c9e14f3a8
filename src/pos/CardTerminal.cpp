/*
 * Prepares and runs the external card program, which answers through an INI file and not through
 * its output. The operation alone decides the section, file name and keys, so the run that clears
 * a result and the code that reads it agree. RunCardTerminal clears the old result, starts the
 * program, waits, and cuts the card numbers before it reports success or failure. Returning
 * normally means only that the program ended without error; approval is read afterwards with
 * ReadCardVoucher or CardRunSucceeded.
 */
#include "pos/CardTerminal.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "pos/CardResultFile.h"
#include "pos/CardVoucher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace quorbit {

namespace {

QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

CardTerminalSetup CardTerminalSetupFor(const QString& settingsFolder, int timeoutSeconds)
{
    CardTerminalSetup setup;
    // Made absolute here because RunCardTerminal refuses a relative program path.
    setup.program = QDir(settingsFolder).absoluteFilePath(QStringLiteral("cardnet.exe"));
    setup.resultFolder = FixedFolderPath(QStringLiteral("files/"));
    // Clamping before multiplying keeps the product within int: 0 gives 1000 ms and 900 gives
    // 600000 ms.
    setup.timeoutMs = std::clamp(timeoutSeconds, 1, kCardTerminalMaxWaitSeconds) * 1000;
    return setup;
}

QString CardResultSection(CardOperation operation)
{
    switch (operation) {
    case CardOperation::Sale: return QStringLiteral("ProcessNormalSale");
    case CardOperation::Return: return QStringLiteral("ProcessReturn");
    case CardOperation::Void: return QStringLiteral("ProcessAnnulment");
    case CardOperation::Close: return QStringLiteral("ProcessClose");
    }
    return {};
}

QString CardResultFileName(CardOperation operation)
{
    return CardResultSection(operation) + QStringLiteral(".ini");
}

QStringList CardResultKeys(CardOperation operation)
{
    // The spelling differs from the "status" of the list below, which does no harm since
    // CardResultFile compares keys without regard to case.
    if (operation == CardOperation::Void || operation == CardOperation::Close)
        return {QStringLiteral("Status")};
    // RunCardTerminal clears these keys and ReadCardVoucher copies them into the voucher in this
    // order, so a key added here is both cleared before a run and kept afterwards. "fpa_codigo" is
    // filled in by ReadCardVoucher from the payment method it is given.
    return {QStringLiteral("transaction_authorizationnumber"),
            QStringLiteral("amount"),
            QStringLiteral("tax"),
            QStringLiteral("othertaxes"),
            QStringLiteral("fpa_codigo"),
            QStringLiteral("verifon"),
            QStringLiteral("status"),
            QStringLiteral("host_value"),
            QStringLiteral("host_description"),
            QStringLiteral("mode_value"),
            QStringLiteral("mode_description"),
            QStringLiteral("card_product"),
            QStringLiteral("card_cardnumber"),
            QStringLiteral("card_holdername"),
            QStringLiteral("transaction_reference"),
            QStringLiteral("transaction_retrievalreference"),
            QStringLiteral("transaction_datatime"),
            QStringLiteral("transaction_applicationidentifier"),
            QStringLiteral("transaction_loyaltydeferrednumber"),
            QStringLiteral("transaction_tid"),
            QStringLiteral("batch"),
            QStringLiteral("terminalid"),
            QStringLiteral("merchantid"),
            QStringLiteral("reserved"),
            QStringLiteral("signature")};
}

std::optional<qint64> AmountInCents(const QString& text)
{
    QString t = text.trimmed();
    // Commas go before the check. The pattern then takes "5.", ".5" and a leading minus, while
    // "+5", "1e3" and empty text give nothing.
    t.remove(QLatin1Char(','));
    static const QRegularExpression amount(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!amount.match(t).hasMatch())
        return std::nullopt;
    const std::optional<Money> value = Money::fromText(t);
    if (!value)
        return std::nullopt;
    // Rounding comes first, so the integer division down to cents has no fraction left to drop.
    return value->roundTo2Decimals().units() / (Money::UnitsPerWhole / 100);
}

qint64 CardTaxShareCents(Money rowAmount, Money saleTotal, Money saleItbis)
{
    // Avoids dividing by zero below. Otherwise, a row of 590 in a sale of 1180 with 180 of ITBIS
    // has the factor 0.5, so its share is 90.00, returned as 9000.
    if (saleTotal.isZero())
        return 0;
    // The row's part of the sale, as a factor; the share is rounded to cents.
    const Money share =
        saleItbis.times(rowAmount.toDouble() / saleTotal.toDouble(), Rounding::RoundTo2Decimals()).roundTo2Decimals();
    return share.units() / (Money::UnitsPerWhole / 100);
}

qint64 CardWholeNumber(const QString& text, const QString& field)
{
    // Eighteen digits always fit in a qint64, so toLongLong() cannot overflow. Signs, decimals and
    // empty text are refused; leading zeros are accepted but lost, "000123" becoming 123.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        throw UserError(QStringLiteral("STOP!!! El %1 debe ser un número entero.").arg(field));
    return t.toLongLong();
}

QStringList CardTerminalArguments(CardOperation operation, qint64 first, qint64 second)
{
    // The position of each value matters, since the program gets them as bare arguments.
    // QString::number writes digits without grouping, so 1,234.50 goes out as "123450".
    switch (operation) {
    case CardOperation::Sale:
        return {QStringLiteral("processnormalsale"), QString::number(first), QString::number(second),
                QStringLiteral("000"), QStringLiteral("1975")};
    case CardOperation::Return:
        return {QStringLiteral("ProcessReturn"), QString::number(first), QString::number(second),
                QStringLiteral("000"), QStringLiteral("1975")};
    case CardOperation::Void:
        return {QStringLiteral("ProcessAnnulment"), QString::number(first), QString::number(second),
                QStringLiteral("000"), QStringLiteral("0")};
    case CardOperation::Close:
        // first and second are not used for a close.
        return {QStringLiteral("ProcessClose"), QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("0")};
    }
    return {};
}

void RunCardTerminal(const CardTerminalSetup& setup, CardOperation operation, const QStringList& arguments)
{
    // A result counts only when this run wrote it: the keys it writes go first, even
    // when the program then cannot run, so that no earlier result is taken for its.
    QDir().mkpath(setup.resultFolder);
    // A result file that cannot be read or rewritten throws here, before the program has started.
    // A missing one has nothing to clear and is not created.
    CardResultFile result = CardResultFile::read(WithSeparator(setup.resultFolder) + CardResultFileName(operation));
    if (result.exists()) {
        result.remove(CardResultSection(operation), CardResultKeys(operation));
        result.write();
    }

    const QFileInfo program(setup.program);
    // Given a bare name, QProcess would search the PATH and might start another program.
    if (!program.isAbsolute() || !program.isFile())
        throw UserError(QStringLiteral("STOP!!! No se encontró el programa del verifón: %1").arg(setup.program));

    QProcess process;
    process.setProgram(program.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(program.absolutePath());
    // Its output is not read, and a pipe it left open to a child would outlive it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // start() returns at once, so a failed launch first shows here.
    if (!process.waitForStarted(5000)) {
        // The clearing above covers only this operation's keys in its own section, so an older
        // card number may still stand elsewhere in the file.
        CutCardNumbersOfResult(setup.resultFolder, operation);
        throw UserError(
            QStringLiteral("STOP!!! No se pudo iniciar el programa del verifón: %1").arg(process.errorString()));
    }

    const bool finished = setup.wait ? setup.wait(process, setup.timeoutMs) : process.waitForFinished(setup.timeoutMs);
    // The state is checked as well, so a wait function that returns true while the program still
    // runs is treated as a time-out.
    if (!finished || process.state() != QProcess::NotRunning) {
        process.kill();
        // Gives the killed program up to two seconds to go, so that it is not still writing the
        // result file while that is rewritten below.
        process.waitForFinished(2000);
        // What the program wrote before it was stopped is cut as a finished run's is.
        CutCardNumbersOfResult(setup.resultFolder, operation);
        throw UserError(QStringLiteral("STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate "
                                       "nuevamente."));
    }
    // Done before the exit code is looked at, so a run that ended with an error has its file cut
    // too.
    CutCardNumbersOfResult(setup.resultFolder, operation);
    // exitCode() means nothing after a crash, so the message shows -1 for one.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw UserError(QStringLiteral("STOP!!! El programa del verifón terminó con error (código %1).")
                            .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1));
}

void CutCardNumbersOfResult(const QString& resultFolder, CardOperation operation)
{
    CardResultFile file = CardResultFile::read(WithSeparator(resultFolder) + CardResultFileName(operation));
    // Writes only after a change, so a missing file is not created. Cutting twice is harmless, as
    // four digits stay the same four digits.
    if (file.rewriteEvery(QStringLiteral("card_cardnumber"), CardNumberShown))
        file.write();
}

}  // namespace quorbit
