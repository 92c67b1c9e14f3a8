// Cost of the e-CF document model against plain libxml2: an invoice e-CF with N item
// lines (each with the seven elements the invoice filler writes for a plain line),
// built and written to text once through the model's accessors and once through
// libxml2 calls that produce the same bytes.
//
//   ecf_model_append [--runs N] [--items N ...]
//
// The two ways run interleaved: each of N rounds (51 unless told) builds the document
// once each way, the first of the two alternating, so that a change in the machine's
// load falls on both alike. Prints, per item count (20 and 1,000 unless told), the
// median time of each way and the ratio model / plain, the median of the rounds'
// own ratios, next to the 1.5 that the model may cost at 1,000 lines.

#include "Median.h"
#include "ecf_model/EcfModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorbit::ecf_model;
using quorbit::bench::median;

namespace {

constexpr double kTargetRatio = 1.5;

struct Line {
    QString name;
    QString quantity;
    QString price;
    QString amount;
};

std::vector<Line> lines(int count)
{
    std::vector<Line> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int cents = 10000 + i * 37 % 90000;
        result.push_back({QStringLiteral("ARTICULO DE PRUEBA NO. %1").arg(i + 1), QStringLiteral("%1.00").arg(1 + i % 9),
                          QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                          QStringLiteral("%1.00").arg((1 + i % 9) * (cents / 100))});
    }
    return result;
}

QByteArray throughModel(const std::vector<Line>& items)
{
    auto root = NewECF31();
    root->OwnerDocument()->SetEncoding(QStringLiteral("utf-8"));
    root->Get_Encabezado()->Set_Version(QStringLiteral("1.0"));
    auto list = root->Get_DetallesItems();
    int number = 0;
    for (const Line& line : items) {
        auto item = list->Add();
        item->Set_NumeroLinea(++number);
        item->Set_IndicadorFacturacion(1);
        item->Set_NombreItem(line.name);
        item->Set_IndicadorBienoServicio(1);
        item->Set_CantidadItem(line.quantity);
        item->Set_PrecioUnitarioItem(line.price);
        item->Set_MontoItem(line.amount);
    }
    return root->OwnerDocument()->SaveToXML();
}

void textChild(xmlNode* parent, const char* tag, const QByteArray& text)
{
    xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(tag),
                    reinterpret_cast<const xmlChar*>(text.constData()));
}

QByteArray throughLibxml2(const std::vector<Line>& items)
{
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("utf-8"));
    xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("ECF"), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNode* header = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("Encabezado"), nullptr);
    textChild(header, "Version", "1.0");
    xmlNode* list = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("DetallesItems"), nullptr);
    int number = 0;
    for (const Line& line : items) {
        xmlNode* item = xmlNewChild(list, nullptr, reinterpret_cast<const xmlChar*>("Item"), nullptr);
        textChild(item, "NumeroLinea", QByteArray::number(++number));
        textChild(item, "IndicadorFacturacion", "1");
        textChild(item, "NombreItem", line.name.toUtf8());
        textChild(item, "IndicadorBienoServicio", "1");
        textChild(item, "CantidadItem", line.quantity.toUtf8());
        textChild(item, "PrecioUnitarioItem", line.price.toUtf8());
        textChild(item, "MontoItem", line.amount.toUtf8());
    }
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* ctxt = xmlSaveToBuffer(buffer, nullptr, XML_SAVE_NO_EMPTY);
    xmlSaveDoc(ctxt, doc);
    xmlSaveClose(ctxt);
    QByteArray result(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    xmlFreeDoc(doc);
    return result;
}

// The times of one build of each way, in milliseconds.
struct Round {
    double model = 0;
    double plain = 0;
};

double timeMs(const std::function<QByteArray()>& build)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray xml = build();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (xml.isEmpty())
        std::printf("empty document\n");
    return ms;
}

// `runs` rounds, each building the document once through the model and once through
// plain libxml2, the first of the two alternating from round to round: a change in
// the machine's load falls on both ways alike.
std::vector<Round> interleaved(int runs, const std::vector<Line>& items)
{
    std::vector<Round> rounds;
    rounds.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        Round round;
        if (i % 2 == 0) {
            round.model = timeMs([&] { return throughModel(items); });
            round.plain = timeMs([&] { return throughLibxml2(items); });
        } else {
            round.plain = timeMs([&] { return throughLibxml2(items); });
            round.model = timeMs([&] { return throughModel(items); });
        }
        rounds.push_back(round);
    }
    return rounds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 51;
    std::vector<int> counts;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--items") && i + 1 < args.size())
            counts.push_back(std::max(1, args[++i].toInt()));
    }
    if (counts.empty())
        counts = {20, 1000};
    xmlInitParser();

    std::printf("%8s %12s %12s %8s\n", "items", "model ms", "libxml2 ms", "ratio");
    int status = 0;
    for (const int count : counts) {
        const std::vector<Line> items = lines(count);
        if (throughModel(items) != throughLibxml2(items)) {
            std::printf("%8d: the two ways give different documents\n", count);
            status = 1;
            continue;
        }
        // Warm both ways up once before timing them.
        throughModel(items);
        throughLibxml2(items);
        std::vector<double> model, plain, ratios;
        for (const Round& round : interleaved(runs, items)) {
            model.push_back(round.model);
            plain.push_back(round.plain);
            ratios.push_back(round.plain > 0 ? round.model / round.plain : 0);
        }
        const double ratio = median(ratios);
        std::printf("%8d %12.3f %12.3f %8.2f%s\n", count, median(model), median(plain), ratio,
                    count >= 1000 && ratio > kTargetRatio ? "  above the target" : "");
    }
    std::printf("target: ratio at most %.1f at 1,000 items\n", kTargetRatio);
    return status;
}
