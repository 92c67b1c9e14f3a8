/*
 * Turns printable ASCII into a Code 128 bar code in three steps, each calling the one before:
 * Code128Symbols picks the code sets and adds the check symbol, Code128Widths expands each symbol
 * into bar and space widths, and DrawCode128 scales those widths to an area and paints the bars.
 * Text that cannot be encoded travels down the chain as an empty list, so the painter is left
 * untouched.
 */
#include "output/Code128.h"

#include <QPainter>

#include <string_view>

namespace quorbit {

namespace {

// The bar and space widths of each symbol value, bar first; 106 is the stop, whose
// final bar of 2 modules is added apart.
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

constexpr int kCodeB = 100;   // switch to set B (from set C)
constexpr int kCodeC = 99;    // switch to set C (from set B)
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;
constexpr int kQuietModules = 10;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int DigitRun(const QString& text, int from)
{
    int n = 0;
    while (from + n < text.size() && IsDigit(text.at(from + n)))
        ++n;
    return n;
}

}  // namespace

QList<int> Code128Symbols(const QString& text)
{
    if (text.isEmpty())
        return {};
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return {};

    // Set C pays for a run of four digits or more, and for a text of an even number
    // of digits alone.
    const int leading = DigitRun(text, 0);
    // "12" and "12345" start in set C, "123" in set B. With "12345" the loop writes 12 and 34,
    // then changes to B for the 5.
    bool inC = leading >= 4 || (leading == text.size() && leading % 2 == 0);

    QList<int> symbols;
    symbols << (inC ? kStartC : kStartB);
    int i = 0;
    while (i < text.size()) {
        if (inC) {
            if (DigitRun(text, i) >= 2) {
                // A pair is its own symbol value, 0 to 99: "07" gives 7.
                symbols << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            symbols << kCodeB;
            inC = false;
            continue;
        }
        const int run = DigitRun(text, i);
        if (run >= 4) {
            // An odd run keeps its first digit in set B.
            if (run % 2 == 1) {
                // "A12345" writes its 1 here, which leaves the even run 2345 for set C to take as
                // 23 and 45.
                symbols << text.at(i).unicode() - 32;
                ++i;
            }
            symbols << kCodeC;
            inC = true;
            continue;
        }
        symbols << text.at(i).unicode() - 32;
        ++i;
    }
    // The start symbol counts once and each later symbol by its position. For "12": 105 + 12 * 1 =
    // 117, and 117 % 103 = 14, so the symbols are 105, 12, 14, 106.
    int check = symbols.first();
    for (int k = 1; k < symbols.size(); ++k)
        check += symbols.at(k) * k;
    symbols << check % 103 << kStop;
    return symbols;
}

QList<int> Code128Widths(const QString& text)
{
    QList<int> widths;
    for (const int symbol : Code128Symbols(text))
        for (const char w : std::string_view(kPatterns[symbol]))
            widths << w - '0';
    if (!widths.isEmpty())
        widths << 2;  // the stop's final bar
    return widths;
}

void DrawCode128(QPainter& painter, const QRectF& area, const QString& text)
{
    const QList<int> widths = Code128Widths(text);
    if (widths.isEmpty())
        return;
    int modules = 2 * kQuietModules;
    for (const int w : widths)
        modules += w;
    // "12" has four symbols of 11 modules plus the final 2, 46 in all; with the quiet zones the
    // area is divided by 66.
    const double module = area.width() / modules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(area, Qt::white);
    double x = area.left() + kQuietModules * module;
    // Each pattern holds six widths, so simple alternation starts each symbol with a bar and makes
    // the extra width after the stop a bar too.
    bool bar = true;
    for (const int w : widths) {
        if (bar)
            painter.fillRect(QRectF(x, area.top(), w * module, area.height()), Qt::black);
        x += w * module;
        bar = !bar;
    }
    painter.restore();
}

}  // namespace quorbit
