#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit::test {

// A description as a hostile or careless entry leaves it: the drawer-kick command
// (ESC p "0" 25 250), the printer's reset (ESC @), a tab, a form feed and a C1 control
// inside a text of 68 characters, wider than any paper. No NUL: PostgreSQL stores
// none in a text column.
inline QString HostilePrinterText()
{
    const QChar esc(0x1B);
    QString text = QStringLiteral("Kick") + esc + QStringLiteral("p0") + QChar(25) + QChar(250) +
                   QStringLiteral(" reset") + esc + QStringLiteral("@ tab\tff") + QChar(0x0C) + QChar(0x85);
    while (text.size() < 68)
        text += QLatin1Char('x');
    return text;
}

// The same text as the printer should get it: the control characters dropped.
inline QString HostilePrinterTextPrinted()
{
    QString text;
    for (const QChar c : HostilePrinterText())
        if (c.category() != QChar::Other_Control)
            text += c;
    return text;
}

// What is wrong with a ticket's bytes: a text line holding a control byte, or wider
// than the paper's `width`. The ticket's lines end with CR LF; when `trailer` is
// given, the bytes must end with exactly those control sequences (the cut and the
// feed the ticket adds on purpose), which are left out of the check.
inline QStringList TicketByteFaults(QByteArray bytes, int width, const QByteArray& trailer = {})
{
    QStringList faults;
    if (!trailer.isEmpty()) {
        if (!bytes.endsWith(trailer))
            faults << QStringLiteral("the ticket does not end with its own control sequences");
        else
            bytes.chop(trailer.size());
    }
    if (!bytes.endsWith("\r\n"))
        faults << QStringLiteral("the last line has no CR LF");
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        for (const char b : line)
            if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) {
                faults << QStringLiteral("control byte 0x%1 in line \"%2\"")
                              .arg(int(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0'))
                              .arg(QString::fromLatin1(line.toPercentEncoding(" ")));
                break;
            }
        if (line.size() > width)
            faults << QStringLiteral("%1 columns in line \"%2\"").arg(line.size()).arg(QString::fromLatin1(line));
    }
    return faults;
}

// The cut (ESC "i") and the feed (ESC "d" NUL) that end a ticket.
inline QByteArray TicketCutAndFeed()
{
    return QByteArray("\x1bi\r\n\x1b" "d", 6) + QByteArray(1, '\0') + QByteArray("\r\n");
}

}  // namespace quorbit::test
