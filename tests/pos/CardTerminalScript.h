#pragma once

#include "pos/CardTerminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quorbit::test {

// The terminal program's stand-in: a shell script named "cardnet.exe" at `program`.
// It writes its arguments, one a line, to "args.txt" beside itself, refuses an
// argument count other than the one given (exit 9), then runs the case's own lines
// (writing a result file, sleeping, failing).
inline void WriteCardTerminalScript(const QString& program, int argumentCount, const QString& body)
{
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                           "[ $# -eq %1 ] || exit 9\n")
                .arg(argumentCount)
                .toUtf8());
    f.write(body.toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The arguments the script was last started with.
inline QStringList CardTerminalScriptArguments(const QString& program)
{
    QFile f(QFileInfo(program).dir().filePath(QStringLiteral("args.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Lines of the script that write the operation's result file in the folder; the keys
// are written as given ("$2" is left for the shell only when `expand` is set).
inline QString CardResultWrites(const QString& resultFolder, CardOperation operation, const QString& keys,
                                bool expand = false)
{
    return QStringLiteral("cat > '%1' <<%2\n[%3]\n%4END\n")
        .arg(QDir(resultFolder).filePath(CardResultFileName(operation)),
             expand ? QStringLiteral("END") : QStringLiteral("'END'"), CardResultSection(operation), keys);
}

// The voucher keys of a sale or return result.
inline QString CardVoucherResultKeys(const QString& approval, const QString& amount, const QString& tax,
                                     const QString& card = QStringLiteral("4111111111111234"))
{
    return QStringLiteral("transaction_authorizationnumber=%1\namount=%2\ntax=%3\nothertaxes=0\nhost_value=7\n"
                          "card_product=VISA\ncard_cardnumber=%4\ncard_holdername=JUAN PEREZ\n"
                          "transaction_reference=55\ntransaction_datatime=05/03/202414:07:09\nbatch=3\n"
                          "terminalid=T001\nsignature=null\n")
        .arg(approval, amount, tax, card);
}

}  // namespace quorbit::test
