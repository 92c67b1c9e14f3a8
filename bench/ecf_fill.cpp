// Time of filling and saving (unsigned) the e-CF of a saved invoice: the invoice
// filler (GeneraFacturaXML_Local_E31: payments, customer and lines read with bound
// parameters, the document built through the model and written to the e-CF folder)
// for a 20-line and a 500-line type-31 invoice, on a throwaway SQLite sample
// database in a temporary folder.
//
//   ecf_fill [--fills N]
//
// Prints the median of N fills per document and the time per line.

#include "ecf/InvoiceEcfFiller.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/BaseSchema.h"
#include "session/SampleData.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorbit;

namespace {

// Takes its own copy of the values, so sorting leaves the caller's order alone. With an even count
// it returns the upper of the two middle values: for 30 it is index 15, the 16th smallest. The
// list must not be empty; medianFill meets that because its fill count is at least 1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Invoice `number` of the sample company with `lineCount` lines over the sample's
// twelve articles, at 18 % and 0 % in turn, and two payments.
void addInvoice(Database& db, qint64 number, int lineCount)
{
    QList<Row> lines;
    Money net, tax;
    for (int i = 0; i < lineCount; ++i) {
        const bool taxed = i % 2 == 0;
        // Gross amounts run from 100 to 149 and then repeat. For i = 2 the gross is 102, the tax
        // 18.36 and dfa_neto 120.36; for i = 3 it is 103 with no tax.
        const Money gross = Money::fromWhole(100 + i % 50);
        const Money lineTax = taxed ? gross.times(0.18, Rounding::RoundTo2Decimals()) : Money();
        Row r;
        r.insert("cia_codigo", "01");
        r.insert("loc_codigo", "01");
        r.insert("tdo_codigo", "FT");
        r.insert("fac_codigo", number);
        r.insert("dfa_item", i + 1);
        r.insert("alm_codigo", "01");
        r.insert("tpi_codigo", "01");
        // Four digits padded with zeros: i = 0 gives 0001, i = 11 gives 0012, and i = 12 starts
        // again at 0001.
        r.insert("art_codigo", QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0')));
        r.insert("dfa_cantidad", 1);
        r.insert("dfa_precio", gross.toDouble());
        r.insert("dfa_bruto", gross.toVariant());
        r.insert("dfa_subtotal", gross.toVariant());
        r.insert("dfa_impuesto", lineTax.toVariant());
        r.insert("dfa_neto", (gross + lineTax).toVariant());
        r.insert("dfa_porciento_itbis", taxed ? 18 : 0);
        lines << r;
        net += gross + lineTax;
        tax += lineTax;
    }
    db.insertBatch(BaseTable("facturas_detalle"), lines);
    QList<Row> payments;
    for (int i = 0; i < 2; ++i) {
        Row p;
        p.insert("cia_codigo", "01");
        p.insert("loc_codigo", "01");
        p.insert("tdo_codigo", "FT");
        p.insert("fac_codigo", number);
        p.insert("fpa_item", i + 1);
        p.insert("fpa_codigo", i == 0 ? "EF" : "TC");
        p.insert("fpa_monto", Money::fromWhole(10).toVariant());
        payments << p;
    }
    db.insertBatch(BaseTable("facturas_formas_pago"), payments);
}

// Supplies in memory the heading values of the invoice, since addInvoice stores only its lines and
// payments.
EcfIssueValues issueValues(qint64 number, const QString& folder)
{
    EcfIssueValues v;
    // These four values must equal the key columns addInvoice wrote, or they would name a
    // different invoice from the one stored.
    v.company = "01";
    v.location = "01";
    v.documentType = "FT";
    v.number = number;
    v.ecfType = 31;
    v.ecfTypeMark = "31";
    // The number is padded to ten digits after the prefix, so invoice 2 gives E310000000002.
    v.encf = QStringLiteral("E31%1").arg(number, 10, 10, QLatin1Char('0'));
    v.customerCode = "4";
    v.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
    v.sellerCode = "01";
    v.issuerName = "EMPRESA DE EJEMPLO, S.R.L.";
    v.issuerRnc = "999000001";
    v.issuerAddress = "CALLE DE EJEMPLO NO. 1";
    v.buyerTaxId = "999000002";
    v.invoiceNet = Money::fromWhole(1000);
    v.invoiceTotal = v.invoiceNet;
    v.sequenceExpiryDate = "31-12-2027";
    v.issueDate = "14-12-2026";
    v.signatureTime = "09:05:07";
    v.settings.folder = folder;
    v.settings.folder250 = folder;
    return v;
}

// Times the same saved invoice `fills` times and returns the median in milliseconds.
double medianFill(SessionContext ctx, qint64 number, const QString& folder, int fills)
{
    std::vector<double> ms;
    for (int i = 0; i < fills; ++i) {
        // Built afresh before the timer starts, so its cost is not counted and no fill begins with
        // values left by the one before.
        EcfIssueValues v = issueValues(number, folder);
        QElapsedTimer timer;
        timer.start();
        GeneraFacturaXML_Local_E31(ctx, v);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int fills = 30;
    const QStringList args = app.arguments();
    // Stopping one short of the end keeps args[i + 1] valid; a final --fills with no number is
    // ignored and 30 stands. Text that is not a number converts to 0 and is raised to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--fills")
            fills = qMax(1, args[i + 1].toInt());
    }
    try {
        // Declared before the database, so it is destroyed after it and the folder is removed only
        // once `db` is gone.
        QTemporaryDir dir;
        ConnectionSettings sqlite;
        sqlite.engine = Engine::SQLite;
        sqlite.database = dir.filePath("bench.db");
        const QString folder = dir.filePath("ecf") + QLatin1Char('/');
        QDir().mkpath(folder);

        Database db;
        db.open(sqlite);
        CreateBaseSchema(db);
        CreateSampleData(db, {});
        Session session;
        session.CurrentCompany = "01";
        session.CurrentLocation = "01";
        ScriptedPrompt prompt;
        const SessionContext ctx{db, session, prompt};

        struct Size {
            qint64 number;
            int lines;
        };
        // Each size has its own invoice number, so the 20 lines of invoice 1 never mix with the
        // 500 of invoice 2.
        for (const Size& size : {Size{1, 20}, Size{2, 500}}) {
            addInvoice(db, size.number, size.lines);
            medianFill(ctx, size.number, folder, 3);  // warm-up
            const double ms = medianFill(ctx, size.number, folder, fills);
            // The time per line is the whole fill divided by the line count, so work done once per
            // document weighs more on the 20-line figure.
            std::printf("SQLite: median fill and save of a %d-line e-CF %.2f ms (%.3f ms per line)\n", size.lines, ms,
                        ms / size.lines);
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "ecf_fill: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
