#pragma once

#include <QByteArray>
#include <QString>

namespace quorbit {

// Text in the Windows ANSI code page of the workstations (Windows-1252, Western
// European): one byte per character, so "Condición" travels as nine bytes. Letters
// of Latin-1 keep their code; the typographic signs of 0x80-0x9F (€, curly quotes,
// dashes, Š, Œ, Ž ...) take their 1252 codes; a character the code page lacks
// becomes '?'. Written by hand: QStringEncoder has no "windows-1252" on every build.
QByteArray ToWindows1252(const QString& text);

// The text of Windows-1252 bytes; a byte the code page leaves undefined becomes '?'.
QString FromWindows1252(const QByteArray& bytes);

// Text from outside (a card terminal's file, a printer's reply) made fit for a
// printer line: every control character (C0, DEL and C1, so no ESC or drawer-kick
// command gets through) dropped, then cut to `width` characters (no cut when
// width < 0).
QString PrintableText(const QString& text, int width = -1);

}  // namespace quorbit
