// Time of printing a saved credit invoice of the interest-transparent screen to PDF:
// "Factura(F4)" as the screen runs it (the print plan, the flow with the screen's print
// policy, its ppReport1 read and laid out, the PDF written), on a 20-line and a
// 200-line invoice of the sample company. The 200-line print must stay within 12 times
// the 20-line one (the work grows with the lines, never with their square). On SQLite
// (a file in a temporary folder) and, when QUORBIT_TEST_PG names a server, on a
// scratch PostgreSQL database.
//
//   invoice_ti_print [--runs N] [--engine sqlite|postgresql]
//
// The first print of each invoice posts it and is not timed; the later ones are
// reprints of an administrator. The two invoices take turns so that a burst of load
// falls on both alike.

#include "Median.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "output/ReportPainter.h"
#include "output/ui/InvoiceLayoutRunner.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "sales/InvoicePrintFlow.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"
#include "variants/InterestTransparentPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

// A credit invoice FT on instalments of `lines` lines of article 0001 at 250.00.
qint64 SaveInvoiceOf(Tfdatamodulo& dm, int lines)
{
    SaleDocument doc = test::SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "", "E32");
    doc.lines.clear();
    for (int i = 0; i < lines; ++i)
        doc.lines << test::SampleLine("0001", 1, 250);
    const Money gross = Money::fromWhole(250) * lines;
    const Money tax = Money::fromWhole(45) * lines;
    doc.financing.initialPayment = Money();
    doc.financing.remainder = gross + tax;
    doc.financing.instalments = 10;
    doc.financing.instalmentAmount = Money::fromDouble((gross + tax).toDouble() / 10, Rounding::RoundTo2Decimals());
    const InvoiceTotals totals{gross, Money(), gross, tax, gross + tax, Money::fromWhole(120) * lines};
    Notices notices;
    return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
}

void Measure(const char* engine, const ConnectionSettings& settings, int runs, const QString& pdf)
{
    Database db;
    db.open(settings);
    CreateBaseSchema(db);
    CreateSampleData(db, {});
    db.execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ?, tdo_formato_impresion = ?, "
               "tdo_modelo_impresion = ?, tdo_vista_previa = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
               {"S", "N", "1", "N", "01", "FT"});
    Session s;
    ScriptedPrompt prompt;
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db);
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentInventoryType = "01";
    s.CompanyCurrency = "DOP";
    s.CurrentUser = "ADMIN";
    s.LocationIssuesNcf = true;

    InvoiceLayoutRunner runner(LayoutScreen::InterestTransparent, nullptr);
    runner.setPrintOutput([&pdf](const ReportDocument& doc, int) { WriteReportPdf(doc, pdf); });
    const InvoicePrintPolicy policy = InterestTransparentPrintPolicy(false, {});

    const auto print = [&](qint64 number) {
        InvoicePrintRequest request;
        request.documentType = "FT";
        request.numberText = QString::number(number);
        request.creditType = true;
        request.customerCode = "2";
        request.customerName = "CLIENTE DE EJEMPLO UNO";
        request.currency = "DOP";
        request.copies = 1;
        request.locationIssuesEcf = "N";
        LetterScreenValues screen;
        screen.customerName = request.customerName;
        InvoicePrintHooks hooks;
        hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings& with) {
            return runner.run(dm.context(), layout, with, "FT", number, screen);
        };
        const InvoicePrintResult r = PrintInvoice(dm.context(), PlanInvoicePrint(dm.context(), request, policy), hooks);
        if (r.end != InvoicePrintEnd::Printed)
            throw UserError(QStringLiteral("la factura FT-%1 no se imprimió: %2").arg(number).arg(prompt.shown.join(" / ")));
    };

    const qint64 small = SaveInvoiceOf(dm, 20);
    const qint64 large = SaveInvoiceOf(dm, 200);
    print(small);
    print(large);
    s.UserIsAdministrator = true;

    std::vector<double> smallTimes, largeTimes, ratios;
    for (int i = 0; i < runs; ++i) {
        const auto timed = [&](qint64 number) {
            QElapsedTimer clock;
            clock.start();
            print(number);
            return clock.nsecsElapsed() / 1e6;
        };
        double a = 0, b = 0;
        if (i % 2) {
            b = timed(large);
            a = timed(small);
        } else {
            a = timed(small);
            b = timed(large);
        }
        smallTimes.push_back(a);
        largeTimes.push_back(b);
        ratios.push_back(b / a);
    }
    const double ratio = median(ratios);
    std::printf("%s: 20 lines %.1f ms, 200 lines %.1f ms (medians of %d), ratio %.2f: %s\n", engine,
                median(smallTimes), median(largeTimes), runs, ratio,
                ratio <= 12 ? "within 12x" : "OVER 12x");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 15;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("factura.pdf");
    try {
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings sqlite;
            sqlite.database = dir.filePath("bench.db");
            Measure("SQLite", sqlite, runs, pdf);
        }
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG"))
            test::WithScratchPostgres(
                [&](const ConnectionSettings& settings) { Measure("PostgreSQL", settings, runs, pdf); });
        else if (wantPostgres)
            std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
    } catch (const UserError& e) {
        std::fprintf(stderr, "invoice_ti_print: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invoice_ti_print: %s\n", e.what());
        return 1;
    }
    return 0;
}
