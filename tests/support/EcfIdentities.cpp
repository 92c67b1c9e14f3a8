/*
 * Checks the arithmetic of an electronic invoice's XML and returns one message per broken
 * identity, or an empty list when they hold. The XML is first read into maps of element texts; a
 * checker then compares totals with their parts, items with totals, and payments with the grand
 * total. When amounts in another currency are present, the same totals and item checks run again
 * with a second table of element names, followed by a comparison of both currencies at the
 * exchange rate. Amounts are integers throughout, so equality can be tested exactly and a
 * tolerance applies only where rounding calls for one.
 */
#include "support/EcfIdentities.h"

#include <algorithm>

#include <QList>
#include <QMap>
#include <QXmlStreamReader>

#include <optional>
#include <utility>

namespace quorbit::test {

namespace {

// Amounts as whole millionths: the documents write at most four decimals (prices,
// the exchange rate) and a product of two such texts is exact in 128 bits.
using Micro = qint64;
// 1.00 is held as 1000000, a cent as 10000 and half a cent as 5000.
constexpr Micro kScale = 1000000;
constexpr Micro kCent = kScale / 100;
constexpr Micro kHalfCent = kCent / 2;
// The tax authority's tolerance on an item priced at four decimals and on the items so
// priced against the totals.
constexpr Micro kTolerance = kScale;

// Reads an optional sign, digits and at most one point. "12.5" gives whole 12 and fraction 5,
// which five added zeros turn into 500000, so the result is 12500000. An empty text, another
// character or a second point gives nullopt, which the callers report, rather than a zero that
// could pass unnoticed.
std::optional<Micro> ParseDecimal(const QString& written)
{
    const QString text = written.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype at = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) {
        negative = text.at(0) == QLatin1Char('-');
        ++at;
    }
    Micro whole = 0, fraction = 0;
    // -1 until the point is met, then the number of decimals read; this is also what makes a
    // second point fail as a non-digit.
    int decimals = -1;
    bool digits = false;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        digits = true;
        if (decimals < 0) {
            // Tested before the multiplication: a whole part that passes can take one more digit
            // and still fit a qint64 once scaled by a million.
            if (whole > (Q_INT64_C(1) << 62) / 10 / kScale)
                return std::nullopt;
            whole = whole * 10 + c.digitValue();
        } else if (decimals < 6) {
            fraction = fraction * 10 + c.digitValue();
            // Six decimals fill the scale. Further ones pass only when they are zeros, so
            // "1.0000000" is read and "1.0000001" is refused.
            ++decimals;
        } else if (c.digitValue() != 0) {
            return std::nullopt;  // more precision than any amount of the documents
        }
    }
    // A lone sign or point has no digits and is refused, while ".5" and "5." are read.
    if (!digits)
        return std::nullopt;
    // Without a point the count is still -1, and qMax starts the padding at 0.
    for (int d = qMax(decimals, 0); d < 6; ++d)
        fraction *= 10;
    const Micro value = whole * kScale + fraction;
    return negative ? -value : value;
}

// Counts the decimals as written, trailing zeros included: "10.5000" has four. The item check
// picks its tolerance by this count, not by the value.
int DecimalsOf(const QString& text)
{
    const qsizetype point = text.trimmed().indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.trimmed().size() - point - 1);
}

// Writes at least two decimals and at most six: 12500000 becomes "12.50" and 1234500 becomes
// "1.2345".
QString Show(Micro value)
{
    const bool negative = value < 0;
    const Micro magnitude = negative ? -value : value;
    // Padded to six digits, since 50000 millionths are ".05" and not ".5".
    QString fraction = QStringLiteral("%1").arg(magnitude % kScale, 6, 10, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // The sign is written apart because a whole part of 0 cannot carry it: -5000 gives "-0.005".
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / kScale) + QLatin1Char('.') +
           fraction;
}

// A product of two millionths-scaled values, rounded to the cent, halves away from zero.
Micro ProductToCent(Micro a, Micro b)
{
    const __int128 product = static_cast<__int128>(a) * b;  // scale 10^12
    // One cent at the product's scale, 10^10. For 1.50 x 0.33 the product is 495000000000: 49
    // cents and a rest of 5000000000, exactly half, so the result is 0.50.
    const __int128 unit = static_cast<__int128>(kScale) * kCent;
    __int128 cents = product / unit;
    // Division truncates towards zero and the rest takes the product's sign, so its size is what
    // is tested and the extra cent goes in the product's direction.
    const __int128 rest = product % unit;
    if (2 * (rest < 0 ? -rest : rest) >= unit)
        cents += product < 0 ? -1 : 1;
    return static_cast<Micro>(cents * kCent);
}

Micro Abs(Micro v) { return v < 0 ? -v : v; }

// What the identities read from a document.
struct ReadDocument {
    QString root;
    // The maps are keyed by element name, so an element written twice keeps its last text.
    QMap<QString, QString> idDoc;
    QMap<QString, QString> totals;
    QMap<QString, QString> otherCurrency;  // Encabezado/OtraMoneda
    QStringList payments;                  // TablaFormasPago/FormaDePago/MontoPago
    QList<QMap<QString, QString>> items;   // the Item's elements and those of its OtraMonedaDetalle
    QString error;
};

// Keeps the names of the open elements as a stack and files each text by its parent and
// grandparent, so an element counts only in the place where it is expected. Elements that match no
// place are passed over.
ReadDocument Read(const QByteArray& xml)
{
    ReadDocument doc;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (path.isEmpty())
                doc.root = name;
            // The map is added when the Item opens, so the texts of its children find it as the
            // last one.
            if (name == QLatin1String("Item") && !path.isEmpty() && path.last() == QLatin1String("DetallesItems"))
                doc.items.append(QMap<QString, QString>());
            path << name;
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && path.size() >= 2) {
            // Texts sit directly inside their element, so the top of the stack is the tag and the
            // one below it the parent.
            const QString& tag = path.last();
            const QString& parent = path.at(path.size() - 2);
            const QString grandparent = path.size() >= 3 ? path.at(path.size() - 3) : QString();
            const QString text = reader.text().toString();
            // Both currencies' amounts of an item share one map. That works because their element
            // names differ, and it lets the item check run twice over the same items.
            if (parent == QLatin1String("Item") && grandparent == QLatin1String("DetallesItems"))
                doc.items.last()[tag] = text;
            else if (parent == QLatin1String("OtraMonedaDetalle") && grandparent == QLatin1String("Item"))
                doc.items.last()[tag] = text;
            else if (parent == QLatin1String("IdDoc"))
                doc.idDoc[tag] = text;
            else if (parent == QLatin1String("Totales") && grandparent == QLatin1String("Encabezado"))
                doc.totals[tag] = text;
            else if (parent == QLatin1String("OtraMoneda") && grandparent == QLatin1String("Encabezado"))
                doc.otherCurrency[tag] = text;
            else if (tag == QLatin1String("MontoPago") && parent == QLatin1String("FormaDePago"))
                doc.payments << text;
        }
    }
    // A parse error also ends the loop above, possibly with the maps half filled; the checker
    // therefore reports the error alone.
    if (reader.hasError())
        doc.error = QStringLiteral("the document is not well-formed: %1 (line %2)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber());
    return doc;
}

// The element names of one currency's amounts.
struct Names {
    // In these arrays index 0 to 2 stands for ITBIS1 to ITBIS3, which is also IndicadorFacturacion
    // 1 to 3 less one.
    const char* base[3];
    const char* exempt;
    const char* totalBase;
    const char* itbis[3];
    const char* totalItbis;
    const char* additionalTaxes;
    const char* total;
    const char* itemAmount;
    const char* itemPrice;
    const char* itemDiscount;
    const char* itemSurcharge;
};

// Filled by position, so the order must follow the fields of Names.
const Names kPesos = {{"MontoGravadoI1", "MontoGravadoI2", "MontoGravadoI3"},
                      "MontoExento",
                      "MontoGravadoTotal",
                      {"TotalITBIS1", "TotalITBIS2", "TotalITBIS3"},
                      "TotalITBIS",
                      "MontoImpuestoAdicional",
                      "MontoTotal",
                      "MontoItem",
                      "PrecioUnitarioItem",
                      "DescuentoMonto",
                      "RecargoMonto"};

// Must keep the same order as kPesos, because the conversion check pairs the two tables field by
// field.
const Names kOtherCurrency = {{"MontoGravado1OtraMoneda", "MontoGravado2OtraMoneda", "MontoGravado3OtraMoneda"},
                              "MontoExentoOtraMoneda",
                              "MontoGravadoTotalOtraMoneda",
                              {"TotalITBIS1OtraMoneda", "TotalITBIS2OtraMoneda", "TotalITBIS3OtraMoneda"},
                              "TotalITBISOtraMoneda",
                              "MontoImpuestoAdicionalOtraMoneda",
                              "MontoTotalOtraMoneda",
                              "MontoItemOtraMoneda",
                              "PrecioOtraMoneda",
                              "DescuentoOtraMoneda",
                              "RecargoOtraMoneda"};

// Collects messages in m_broken while the checks run, without stopping at the first. It is meant
// for a single run(), as a second one would add the same messages again, and it refers to the
// document without copying it.
class Checker {
public:
    explicit Checker(const ReadDocument& doc) : m_doc(doc) {}

    QStringList run()
    {
        // A document that could not be read, or one with another root, gives just this one
        // message; its amounts would produce nothing but follow-on noise.
        if (!m_doc.error.isEmpty())
            return {m_doc.error};
        if (m_doc.root != QLatin1String("ECF") && m_doc.root != QLatin1String("RFCE"))
            return {QStringLiteral("the root element is %1, neither ECF nor RFCE").arg(m_doc.root)};
        // With "1" the item amounts include ITBIS, so items() compares them with base plus tax.
        const bool withItbis = m_doc.idDoc.value(QStringLiteral("IndicadorMontoGravado")).trimmed() == QLatin1String("1");

        totals(m_doc.totals, kPesos, QString());
        items(m_doc.totals, kPesos, withItbis);
        payments();

        // Empty when no OtraMoneda amounts were read, and then the peso checks are the whole
        // result.
        if (!m_doc.otherCurrency.isEmpty()) {
            totals(m_doc.otherCurrency, kOtherCurrency, QStringLiteral(" (OtraMoneda)"));
            items(m_doc.otherCurrency, kOtherCurrency, withItbis);
            conversion();
        }
        return m_broken;
    }

private:
    // The amount of an element of `map`, 0 when it is not written.
    Micro amount(const QMap<QString, QString>& map, const char* tag)
    {
        const QString name = QString::fromLatin1(tag);
        if (!map.contains(name))
            return 0;
        if (const std::optional<Micro> value = ParseDecimal(map.value(name)))
            return *value;
        // An unreadable amount counts as 0 and is reported on each request, so one that several
        // checks use appears more than once.
        m_broken << QStringLiteral("%1 \"%2\" is not an amount").arg(name, map.value(name));
        return 0;
    }

    // How many items carry the billing indicator.
    int itemsOfIndicator(int indicator) const
    {
        int count = 0;
        for (const QMap<QString, QString>& item : m_doc.items)
            if (item.value(QStringLiteral("IndicadorFacturacion")).trimmed() == QString::number(indicator))
                ++count;
        return count;
    }

    // The rate of ITBISn as the document writes it, or the rate of that indicator.
    int rate(int n) const
    {
        // Indexed from 0, so n = 0 is ITBIS1 at 18 %.
        static const int standard[3] = {18, 16, 0};
        const QString tag = QStringLiteral("ITBIS%1").arg(n + 1);
        bool ok = false;
        // Read from the peso totals for both currencies. A rate that is not written, or is not a
        // whole number, falls back to the standard one.
        const int written = m_doc.totals.value(tag).trimmed().toInt(&ok);
        return m_doc.totals.contains(tag) && ok ? written : standard[n];
    }

    // `where` is appended to the messages to tell the currencies apart. The sums must match to the
    // millionth; only the tax against its base gets an allowance. Elements left out count as 0, so
    // a document without a given rate still satisfies its identities.
    void totals(const QMap<QString, QString>& map, const Names& n, const QString& where)
    {
        Micro bases = 0, taxes = 0;
        QStringList baseNames, taxNames;
        for (int i = 0; i < 3; ++i) {
            bases += amount(map, n.base[i]);
            taxes += amount(map, n.itbis[i]);
            baseNames << QString::fromLatin1(n.base[i]);
            taxNames << QString::fromLatin1(n.itbis[i]);
        }
        const Micro totalBase = amount(map, n.totalBase);
        if (totalBase != bases)
            m_broken << QStringLiteral("%1 %2 is not %3 = %4%5")
                            .arg(QString::fromLatin1(n.totalBase), Show(totalBase), baseNames.join(QStringLiteral(" + ")),
                                 Show(bases), where);
        const Micro totalTax = amount(map, n.totalItbis);
        if (totalTax != taxes)
            m_broken << QStringLiteral("%1 %2 is not %3 = %4%5")
                            .arg(QString::fromLatin1(n.totalItbis), Show(totalTax), taxNames.join(QStringLiteral(" + ")),
                                 Show(taxes), where);
        for (int i = 0; i < 3; ++i) {
            const Micro base = amount(map, n.base[i]);
            const Micro tax = amount(map, n.itbis[i]);
            // Multiplied before dividing and left unrounded: a base of 100.05 at 18 % owes 18.009,
            // and a written 18.01 misses it by 0.001.
            const Micro due = base * rate(i) / 100;
            // Each line's ITBIS is rounded to the cent and the total is their sum: half a
            // cent per item of the indicator, and never less than a cent.
            const Micro allowed = std::max<Micro>(kCent, kHalfCent * itemsOfIndicator(i + 1));
            // Up to two items leave the allowance at 0.01; five raise it to 0.025.
            if (Abs(tax - due) > allowed)
                m_broken << QStringLiteral("%1 %2 is not within %3 of %4 % of %5 %6 = %7%8")
                                .arg(QString::fromLatin1(n.itbis[i]), Show(tax), Show(allowed))
                                .arg(rate(i))
                                .arg(QString::fromLatin1(n.base[i]), Show(base), Show(due), where);
        }
        const Micro exempt = amount(map, n.exempt);
        const Micro additional = amount(map, n.additionalTaxes);
        // Uses the subtotals as written, not the sums worked out above, so a wrong subtotal does
        // not by itself bring a second message about the total.
        const Micro sum = totalBase + exempt + totalTax + additional;
        const Micro total = amount(map, n.total);
        if (total != sum)
            m_broken << QStringLiteral("%1 %2 is not %3 + %4 + %5 + %6 = %7%8")
                            .arg(QString::fromLatin1(n.total), Show(total), QString::fromLatin1(n.totalBase),
                                 QString::fromLatin1(n.exempt), QString::fromLatin1(n.totalItbis),
                                 QString::fromLatin1(n.additionalTaxes), Show(sum), where);
    }

    // Checks the items of one currency in three steps: each amount against price and quantity,
    // then the accumulated differences, then the amounts added up per indicator against the
    // document's totals.
    void items(const QMap<QString, QString>& map, const Names& n, bool withItbis)
    {
        const QString amountTag = QString::fromLatin1(n.itemAmount);
        // The arrays are indexed by IndicadorFacturacion, 0 to 4.
        Micro sums[5] = {0, 0, 0, 0, 0};
        Micro slack[5] = {0, 0, 0, 0, 0};
        Micro misses[5] = {0, 0, 0, 0, 0};  // price x quantity - discount + surcharge - amount
        int counted = 0;
        for (const QMap<QString, QString>& item : m_doc.items) {
            // An item without an amount in this currency takes no part in the checks.
            if (!item.contains(amountTag))
                continue;
            ++counted;
            const QString line = item.value(QStringLiteral("NumeroLinea"));
            const Micro written = amount(item, n.itemAmount);
            const Micro price = amount(item, n.itemPrice);
            const Micro quantity = amount(item, "CantidadItem");
            const Micro discount = amount(item, n.itemDiscount);
            const Micro surcharge = amount(item, n.itemSurcharge);
            // A price of 33.3333 for 3 units makes 99.9999, which rounds to 100.00 before discount
            // and surcharge are applied.
            const Micro due = ProductToCent(price, quantity) - discount + surcharge;
            // The product is rounded before the discount comes off: both are cents, so
            // the order does not change the result. A price of up to two decimals gives
            // the amount exactly; one of four may miss it within the tolerance.
            const Micro allowed = DecimalsOf(item.value(QString::fromLatin1(n.itemPrice))) > 2 ? kTolerance : 0;
            const bool holds = Abs(written - due) <= allowed;
            if (!holds)
                m_broken << QStringLiteral("item %1: %2 %3 is not %4 x CantidadItem - %5 + %6 = %7 x %8 - %9 + %10 = %11")
                                .arg(line, amountTag, Show(written), QString::fromLatin1(n.itemPrice),
                                     QString::fromLatin1(n.itemDiscount), QString::fromLatin1(n.itemSurcharge),
                                     Show(price), Show(quantity), Show(discount))
                                .arg(Show(surcharge), Show(due));
            bool ok = false;
            const int indicator = item.value(QStringLiteral("IndicadorFacturacion")).trimmed().toInt(&ok);
            // The value is used as an array index below, so an item outside 0 to 4 is reported and
            // left out of the sums.
            if (!ok || indicator < 0 || indicator > 4) {
                m_broken << QStringLiteral("item %1: IndicadorFacturacion \"%2\" is none of 0 to 4")
                                .arg(line, item.value(QStringLiteral("IndicadorFacturacion")));
                continue;
            }
            // Adds the amount as written, since that is what the document's totals must agree
            // with.
            sums[indicator] += written;
            // For 3 units this adds 0.015 + 0.005 = 0.02. The slack is used only when the amounts
            // include ITBIS.
            slack[indicator] += quantity / 200 + kHalfCent;  // half a cent per unit, half a cent per item
            // What the items that hold on their own miss by together (one that does not
            // is named above).
            if (holds)
                misses[indicator] += due - written;
        }
        // With no amounts in this currency there is nothing to hold against the totals, which
        // would otherwise be reported as unmatched.
        if (counted == 0)
            return;
        // The misses keep their sign, so opposite ones cancel out. Two indicators that miss by
        // 0.60 each pass on their own, yet together make 1.20 and break the limit of 1.00.
        Micro missOfAll = 0;
        for (int indicator = 0; indicator <= 4; ++indicator) {
            missOfAll += misses[indicator];
            if (Abs(misses[indicator]) > kTolerance)
                m_broken << QStringLiteral("the items of IndicadorFacturacion %1 at %2 x CantidadItem - %3 + %4 miss "
                                           "their %5 by %6, beyond %7")
                                .arg(indicator)
                                .arg(QString::fromLatin1(n.itemPrice), QString::fromLatin1(n.itemDiscount),
                                     QString::fromLatin1(n.itemSurcharge), amountTag, Show(misses[indicator]),
                                     Show(kTolerance));
        }
        if (Abs(missOfAll) > kTolerance)
            m_broken << QStringLiteral("the items at %1 x CantidadItem - %2 + %3 miss their %4 by %5, beyond %6")
                            .arg(QString::fromLatin1(n.itemPrice), QString::fromLatin1(n.itemDiscount),
                                 QString::fromLatin1(n.itemSurcharge), amountTag, Show(missOfAll), Show(kTolerance));
        // Starts at 1 because indicator 0 has no total to be compared with; 4 belongs to the
        // exempt amount and 1 to 3 to the taxed bases.
        for (int indicator = 1; indicator <= 4; ++indicator) {
            const char* total = indicator == 4 ? n.exempt : n.base[indicator - 1];
            Micro expected = amount(map, total);
            QString what = QString::fromLatin1(total);
            // An item of 118.00 with its tax included matches a base of 100.00 plus 18.00 of
            // ITBIS. The exempt amount has no tax to add.
            if (withItbis && indicator < 4) {
                expected += amount(map, n.itbis[indicator - 1]);
                what += QStringLiteral(" + ") + QString::fromLatin1(n.itbis[indicator - 1]);
            }
            // Amounts without ITBIS must add up exactly.
            const Micro allowed = withItbis ? slack[indicator] : 0;
            if (Abs(sums[indicator] - expected) > allowed)
                m_broken << QStringLiteral("the %1 of the items of IndicadorFacturacion %2 add up to %3, not to %4 = %5%6")
                                .arg(amountTag)
                                .arg(indicator)
                                .arg(Show(sums[indicator]), what, Show(expected),
                                     withItbis ? QStringLiteral(" (within %1)").arg(Show(allowed)) : QString());
        }
    }

    // A document that lists no payments passes. An unreadable payment is reported and left out of
    // the sum, so a mismatch with MontoTotal may be reported as well.
    void payments()
    {
        if (m_doc.payments.isEmpty())
            return;
        Micro paid = 0;
        for (const QString& text : m_doc.payments) {
            if (const std::optional<Micro> value = ParseDecimal(text))
                paid += *value;
            else
                m_broken << QStringLiteral("MontoPago \"%1\" is not an amount").arg(text);
        }
        const Micro total = amount(m_doc.totals, "MontoTotal");
        if (paid != total)
            m_broken << QStringLiteral("the payments (MontoPago) add up to %1, not to MontoTotal %2")
                            .arg(Show(paid), Show(total));
    }

    // Each total in pesos against its amount in the other currency at the rate.
    void conversion()
    {
        // A missing, unreadable, zero or negative rate ends the check here, as there is nothing to
        // convert with.
        const QString rateText = m_doc.otherCurrency.value(QStringLiteral("TipoCambio"));
        const std::optional<Micro> exchange = ParseDecimal(rateText);
        if (!exchange || *exchange <= 0) {
            m_broken << QStringLiteral("TipoCambio \"%1\" is no rate").arg(rateText);
            return;
        }
        // Half a cent of the other currency at the rate, plus half a cent in pesos: at a rate of
        // 60.00 that is 0.30 + 0.005 = 0.305 for each item.
        const Micro perItem = ProductToCent(*exchange, kHalfCent) + kHalfCent;
        // Two items at that rate allow 0.61. A document without items still gets the allowance of
        // one.
        const Micro allowed = perItem * qMax<Micro>(1, m_doc.items.size());
        // A line's ITBIS in pesos is its rate on its converted amount, to the cent: its
        // ITBIS in the other currency, itself rounded to the cent, converted may miss it
        // by a further cent a line; the total is the amounts and the ITBIS together.
        const Micro taxAllowed = allowed + kCent * qMax<Micro>(1, m_doc.items.size());
        // Chooses the allowance by the peso element's name. For two items at 60.00 the ITBIS
        // amounts may miss by 0.63, MontoTotal by 0.61 + 0.63 = 1.24, and the others by 0.61.
        const auto allowedFor = [&](const char* peso) {
            const QString tag = QString::fromLatin1(peso);
            if (tag == QLatin1String(kPesos.total))
                return allowed + taxAllowed;
            return tag.contains(QLatin1String("ITBIS")) ? taxAllowed : allowed;
        };
        QList<std::pair<const char*, const char*>> pairs;
        for (int i = 0; i < 3; ++i) {
            pairs.append(std::make_pair(kPesos.base[i], kOtherCurrency.base[i]));
            pairs.append(std::make_pair(kPesos.itbis[i], kOtherCurrency.itbis[i]));
        }
        pairs.append(std::make_pair(kPesos.exempt, kOtherCurrency.exempt));
        pairs.append(std::make_pair(kPesos.totalBase, kOtherCurrency.totalBase));
        pairs.append(std::make_pair(kPesos.totalItbis, kOtherCurrency.totalItbis));
        pairs.append(std::make_pair(kPesos.additionalTaxes, kOtherCurrency.additionalTaxes));
        pairs.append(std::make_pair(kPesos.total, kOtherCurrency.total));
        for (const auto& [peso, other] : pairs) {
            // A pair missing on both sides is skipped; one written on a single side is compared
            // with 0, so a sizeable amount without its counterpart is reported.
            if (!m_doc.totals.contains(QString::fromLatin1(peso)) &&
                !m_doc.otherCurrency.contains(QString::fromLatin1(other)))
                continue;
            const Micro pesos = amount(m_doc.totals, peso);
            // Converted from the other currency to pesos and rounded to the cent, as the peso
            // amounts are written.
            const Micro converted = ProductToCent(amount(m_doc.otherCurrency, other), *exchange);
            if (Abs(pesos - converted) > allowedFor(peso))
                m_broken << QStringLiteral("%1 %2 is not %3 x TipoCambio = %4 x %5 = %6 (within %7)")
                                .arg(QString::fromLatin1(peso), Show(pesos), QString::fromLatin1(other),
                                     Show(amount(m_doc.otherCurrency, other)), Show(*exchange), Show(converted),
                                     Show(allowedFor(peso)));
        }
    }

    // A reference, so the document must outlive the checker.
    const ReadDocument& m_doc;
    QStringList m_broken;
};

}  // namespace

QStringList BrokenEcfIdentities(const QByteArray& xml)
{
    // Held in a local so that it lives until run() has returned its list.
    const ReadDocument doc = Read(xml);
    return Checker(doc).run();
}

}  // namespace quorbit::test
