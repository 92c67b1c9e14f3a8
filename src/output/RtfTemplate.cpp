#include "output/RtfTemplate.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"

#include <QSet>
#include <QStringDecoder>

#include <vector>

namespace quorbit {

namespace {

// The template is cut into pieces: raw bytes written back untouched (control words,
// braces, destinations, line ends of the file), and one piece per decoded character of
// the document's text, holding the bytes that wrote it ("a", "\'f1", "\u8364?"). Filling
// turns a place-holder's first character into the value's bytes and drops the pieces of
// its other characters, so everything around them stays byte for byte.

// How the bytes before a point end: in a control word without its delimiting blank
// ("\b" or "\fs24"), whose name or number a following letter, digit or blank would
// change.
enum class Bare { No, Word, WordWithNumber };

struct Piece {
    enum Kind { Raw, Text, Value, Deleted };
    Kind kind = Raw;
    QByteArray bytes;
    QChar ch;                    // Text: the decoded character
    Bare bareAfter = Bare::No;   // how the piece's bytes end
    int uc = 1;                  // Text: the \uc in force, fallback characters after a \u
    bool sealed = false;         // Raw: later raw bytes start a new piece
};

struct Document {
    std::vector<Piece> pieces;
    int codePage = 1252;
    std::optional<QStringDecoder> decoder;  // other code pages than 1252, when Qt knows them
    qsizetype headerEnd = -1;               // piece index after the header's tables
    qsizetype rtfEnd = -1;                  // piece index after "\rtf1"
    std::vector<qsizetype> paperWidth;      // pieces holding the document's \paperw
    std::vector<qsizetype> paperHeight;     // ... and \paperh
};

// Groups that hold no document text: their content is never searched.
const QSet<QByteArray> kHiddenDestinations = {
    "fonttbl", "filetbl", "colortbl", "stylesheet", "listtable", "listoverridetable",
    "revtbl", "rsidtbl", "info", "generator", "xmlnstbl", "latentstyles", "themedata",
    "colorschememapping", "datastore", "pict", "object", "objdata", "fldinst", "xe", "tc",
    "pgptbl", "mmathPr", "defchp", "defpap"};

// Top-level groups of the header, after which the document's page size goes.
const QSet<QByteArray> kHeaderDestinations = {
    "fonttbl", "filetbl", "colortbl", "stylesheet", "listtable", "listoverridetable",
    "revtbl", "rsidtbl", "info", "generator", "xmlnstbl", "latentstyles", "themedata",
    "colorschememapping", "datastore", "pgptbl", "mmathPr", "defchp", "defpap"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void throwUnbalanced()
{
    throw UserError(QStringLiteral(
        "La plantilla RTF está dañada: sus llaves { } no están balanceadas."));
}

QChar decodeByte(Document& doc, uchar byte)
{
    if (byte < 0x80)
        return QChar(byte);
    if (doc.decoder) {
        const QString text = (*doc.decoder)(QByteArray(1, char(byte)));
        if (text.size() == 1)
            return text.at(0);
    }
    return FromWindows1252(QByteArray(1, char(byte))).at(0);
}

Document parse(const QByteArray& rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        throw UserError(QStringLiteral(
            "La plantilla no es un documento RTF válido: debe comenzar con \"{\\rtf\"."));

    struct Group {
        int uc = 1;
        bool hidden = false;
        bool header = false;
    };
    Document doc;
    std::vector<Group> stack;
    bool groupStart = false;  // the next token is the first one of a group
    bool sawText = false;

    auto raw = [&](const QByteArray& bytes, Bare bare = Bare::No, bool seal = false) {
        if (!seal && !doc.pieces.empty() && doc.pieces.back().kind == Piece::Raw
            && !doc.pieces.back().sealed) {
            doc.pieces.back().bytes += bytes;
            doc.pieces.back().bareAfter = bare;
            return;
        }
        Piece piece;
        piece.bytes = bytes;
        piece.bareAfter = bare;
        piece.sealed = seal;
        doc.pieces.push_back(piece);
    };
    auto text = [&](const QByteArray& bytes, QChar ch, Bare bare = Bare::No) {
        Piece piece;
        piece.kind = Piece::Text;
        piece.bytes = bytes;
        piece.ch = ch;
        piece.bareAfter = bare;
        piece.uc = stack.back().uc;
        doc.pieces.push_back(piece);
        sawText = true;
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            stack.push_back(stack.empty() ? Group{} : stack.back());
            stack.back().header = false;
            raw("{");
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.empty())
                throwUnbalanced();
            const bool header = stack.back().header;
            stack.pop_back();
            groupStart = false;
            if (header && stack.size() == 1 && !sawText) {
                raw("}", Bare::No, true);
                doc.headerEnd = qsizetype(doc.pieces.size());
                // Bytes after the table begin a piece of their own, so the page size can
                // go between.
                raw("", Bare::No, true);
            } else {
                raw("}");
            }
            ++i;
            continue;
        }
        if (stack.empty()) {  // after the document's closing brace: kept as it is
            raw(QByteArray(1, c));
            ++i;
            continue;
        }
        const bool atGroupStart = groupStart;
        groupStart = false;
        Group& group = stack.back();

        if (c == '\r' || c == '\n') {  // line ends of the file are not text
            raw(QByteArray(1, c));
            ++i;
            continue;
        }
        if (c != '\\') {
            if (group.hidden)
                raw(QByteArray(1, c));
            else
                text(QByteArray(1, c), decodeByte(doc, uchar(c)));
            ++i;
            continue;
        }

        const char d = i + 1 < n ? rtf.at(i + 1) : '\0';
        if (isLetter(d)) {
            // A control word: letters, an optional signed number, an optional blank.
            qsizetype end = i + 1;
            while (end < n && isLetter(rtf.at(end)))
                ++end;
            const QByteArray name = rtf.mid(i + 1, end - i - 1);
            std::optional<int> number;
            const qsizetype numberStart = end;
            if (end < n && (isDigit(rtf.at(end))
                            || (rtf.at(end) == '-' && end + 1 < n && isDigit(rtf.at(end + 1))))) {
                ++end;
                while (end < n && isDigit(rtf.at(end)))
                    ++end;
                number = rtf.mid(numberStart, end - numberStart).toInt();
            }
            const bool delimited = end < n && rtf.at(end) == ' ';
            if (delimited)
                ++end;
            QByteArray bytes = rtf.mid(i, end - i);
            const Bare bare = delimited ? Bare::No : number ? Bare::WordWithNumber : Bare::Word;

            if (atGroupStart && kHiddenDestinations.contains(name))
                group.hidden = true;
            if (atGroupStart && stack.size() == 2 && kHeaderDestinations.contains(name))
                group.header = true;

            if (name == "bin" && number && *number > 0) {  // binary data, taken as it is
                const qsizetype length = qMin(qsizetype(*number), n - end);
                raw(bytes + rtf.mid(end, length));
                i = end + length;
                continue;
            }
            i = end;
            if (group.hidden) {
                raw(bytes, bare);
            } else if (name == "uc") {
                group.uc = qMax(0, number.value_or(1));
                raw(bytes, bare);
            } else if (name == "ansicpg" && number) {
                doc.codePage = *number;
                doc.decoder.reset();
                if (*number != 1252) {
                    QStringDecoder decoder(("windows-" + QByteArray::number(*number)).constData());
                    if (decoder.isValid())
                        doc.decoder = std::move(decoder);
                }
                raw(bytes, bare);
            } else if (name == "rtf" && stack.size() == 1 && doc.rtfEnd < 0) {
                raw(bytes, bare);
                doc.rtfEnd = qsizetype(doc.pieces.size());
                raw("", Bare::No, true);
            } else if ((name == "paperw" || name == "paperh") && stack.size() == 1) {
                raw(bytes, bare, true);
                (name == "paperw" ? doc.paperWidth : doc.paperHeight)
                    .push_back(qsizetype(doc.pieces.size()) - 1);
                raw("", Bare::No, true);
            } else if (name == "par" || name == "line") {
                text(bytes, QChar('\n'), bare);
            } else if (name == "tab") {
                text(bytes, QChar('\t'), bare);
            } else if (name == "u" && number) {
                // A Unicode character, followed by \uc fallback characters for readers
                // that do not know it; the fallback belongs to the same character.
                int fallback = group.uc;
                qsizetype j = i;
                while (fallback > 0 && j < n) {
                    const char e = rtf.at(j);
                    if (e == '\\' && j + 3 < n && rtf.at(j + 1) == '\'') {
                        j += 4;
                        --fallback;
                    } else if (e == '\\' || e == '{' || e == '}') {
                        break;
                    } else {
                        if (e != '\r' && e != '\n')
                            --fallback;
                        ++j;
                    }
                }
                const int code = *number < 0 ? *number + 65536 : *number;
                const qsizetype start = i - bytes.size();
                text(rtf.mid(start, j - start), QChar(char16_t(code)), j == i ? bare : Bare::No);
                i = j;
            } else {
                raw(bytes, bare);
            }
            continue;
        }

        // A control symbol: a backslash and one character.
        if (d == '\'' && i + 3 < n && hexValue(rtf.at(i + 2)) >= 0 && hexValue(rtf.at(i + 3)) >= 0) {
            const QByteArray bytes = rtf.mid(i, 4);
            if (group.hidden)
                raw(bytes);
            else
                text(bytes, decodeByte(doc, uchar(hexValue(rtf.at(i + 2)) * 16 + hexValue(rtf.at(i + 3)))));
            i += 4;
            continue;
        }
        const QByteArray bytes = rtf.mid(i, 2);
        i += bytes.size();
        if (d == '*') {
            // An ignorable destination: hidden, and the word after it still names it.
            if (atGroupStart) {
                group.hidden = true;
                groupStart = true;
            }
            raw(bytes);
        } else if (group.hidden) {
            raw(bytes);
        } else if (d == '\\' || d == '{' || d == '}') {
            text(bytes, QChar(d));
        } else if (d == '~') {
            text(bytes, QChar(0x00A0));
        } else if (d == '\r' || d == '\n') {
            text(bytes, QChar('\n'));
        } else {
            raw(bytes);
        }
    }
    if (!stack.empty())
        throwUnbalanced();
    return doc;
}

// The value as RTF text for a place of the document whose \uc is `uc`.
QByteArray encodeValue(const QString& value, int codePage, int uc)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        const char16_t u = ch.unicode();
        if (u == '\r' || u == '\n') {
            if (u == '\r' && i + 1 < value.size() && value.at(i + 1) == QChar('\n'))
                ++i;
            out += "\\par ";
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20 || u == 0x7F) {
            continue;  // other control characters have no place in the document
        } else {
            const QByteArray ansi = ToWindows1252(QString(ch));
            if (codePage == 1252 && FromWindows1252(ansi) == QString(ch)) {
                out += "\\'" + ansi.toHex();
            } else {
                out += "\\u" + QByteArray::number(u > 0x7FFF ? int(u) - 65536 : int(u));
                out += uc > 0 ? QByteArray(uc, '?') : QByteArray(" ");
            }
        }
    }
    return out;
}

// True when `next` written after bytes ending as `bare` would become part of that
// control word.
bool wouldJoin(Bare bare, char next)
{
    if (bare == Bare::No)
        return false;
    if (next == ' ' || isDigit(next))
        return true;
    return bare == Bare::Word && (isLetter(next) || next == '-');
}

}  // namespace

QByteArray FillRtfTemplate(const QByteArray& rtf, const QList<RtfPlaceholder>& values,
                           std::optional<QSizeF> pageTwips)
{
    Document doc = parse(rtf);
    std::vector<Piece>& pieces = doc.pieces;

    for (const RtfPlaceholder& placeholder : values) {
        if (placeholder.name.isEmpty())
            continue;
        // The searchable text: one character per text piece; an inserted value stands
        // as one character no name contains, so it is neither searched nor joined.
        qsizetype from = 0;
        for (;;) {
            QString text;
            std::vector<qsizetype> at;
            for (qsizetype k = 0; k < qsizetype(pieces.size()); ++k) {
                if (pieces[k].kind == Piece::Text)
                    text += pieces[k].ch;
                else if (pieces[k].kind == Piece::Value)
                    text += QChar(0xFFFF);
                else
                    continue;
                at.push_back(k);
            }
            const qsizetype found = text.indexOf(placeholder.name, from, Qt::CaseInsensitive);
            if (found < 0)
                break;
            Piece& first = pieces[at[found]];
            first.kind = Piece::Value;
            first.bytes = encodeValue(placeholder.value, doc.codePage, first.uc);
            for (qsizetype k = 1; k < placeholder.name.size(); ++k)
                pieces[at[found + k]].kind = Piece::Deleted;
            from = found + 1;  // after the value
        }
    }

    QByteArray pageSize;
    if (pageTwips) {
        const QByteArray width = QByteArray::number(qRound(pageTwips->width()));
        const QByteArray height = QByteArray::number(qRound(pageTwips->height()));
        auto rewrite = [&](const std::vector<qsizetype>& found, const QByteArray& word,
                           const QByteArray& number) {
            for (qsizetype k : found) {
                Piece& piece = pieces[k];
                piece.bytes = word + number + (piece.bytes.endsWith(' ') ? " " : "");
            }
            if (found.empty())
                pageSize += word + number;
        };
        rewrite(doc.paperWidth, "\\paperw", width);
        rewrite(doc.paperHeight, "\\paperh", height);
        if (!pageSize.isEmpty())
            pageSize += ' ';
    }
    const qsizetype insertAt = doc.headerEnd >= 0 ? doc.headerEnd : doc.rtfEnd;

    QByteArray out;
    out.reserve(rtf.size() + pageSize.size() + 64);
    Bare bare = Bare::No;
    for (qsizetype k = 0; k < qsizetype(pieces.size()); ++k) {
        if (k == insertAt && !pageSize.isEmpty()) {
            out += pageSize;
            bare = Bare::No;
        }
        const Piece& piece = pieces[k];
        if (piece.kind == Piece::Deleted || piece.bytes.isEmpty())
            continue;
        // A dropped character may leave a control word ("\b\'40") just before a value
        // or the text that follows; a blank keeps them apart and is read as nothing.
        if (wouldJoin(bare, piece.bytes.at(0)))
            out += ' ';
        out += piece.bytes;
        bare = piece.kind == Piece::Value ? Bare::No : piece.bareAfter;
    }
    return out;
}

QString RtfPlainText(const QByteArray& rtf)
{
    const Document doc = parse(rtf);
    QString text;
    for (const Piece& piece : doc.pieces)
        if (piece.kind == Piece::Text)
            text += piece.ch;
    return text;
}

}  // namespace quorbit
