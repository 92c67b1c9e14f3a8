// Time and peak memory of the reports of thousands of pages, drawn page by page as
// their rows are read: the balancing detail ("Detalle", large layout) over a month of
// drawer movements, the invoice list "Relacion de Facturas" over a month of invoices,
// and the delivery-note list and the invoice lines still to deliver over a year.
// For each report, in turns (interleaved, --runs times after a warm-up):
//   read     its rows read through the report's own reading, nothing drawn (the anchor);
//   preview  the rows read and drawn, each page kept in the preview's page store as
//            it is finished (what "Imprimir" does before the preview opens);
//   pdf      the rows read and drawn, each page written into a PDF file as it is
//            finished (what printing or exporting does).
// It prints the medians, the ratios preview/read and pdf/read (goal: at most 2) and
// the peak resident memory (VmHWM, reset before each) of a preview and of a PDF
// (goal: under 150 MB), and with --whole, for comparison, of the whole document held
// as before. It also shows where the PDF's time goes: the laid-out pages drawn into
// it alone, and the floor of drawing the same texts into a PDF with no layout. SQLite in a file of a temporary folder; PostgreSQL on a scratch
// database when QUORBIT_TEST_PG names the test command's server.
//
//   build/bench/report_pages [--runs N] [--large] [--scale N] [--whole] [--engine sqlite|postgresql]
//                            [--write DIR]
//
// --write DIR keeps each report's output in DIR, so that two builds can be compared
// page for page: the PDF (<engine>-<n>.pdf) and its first, middle and last pages as
// the preview draws them (<engine>-<n>-p<page>.png). Qt orders a PDF's embedded
// fonts by a hash: run with QT_HASH_SEED=0 for files that compare byte for byte.
//
// The default sizes are a tenth of a store's (20,000 movements, 20,000 invoices,
// 100,000 invoice lines and 20,000 delivery notes) for a quick run; --large takes a
// store's month and year (200,000 movements, 200,000 invoices, 1,000,000 invoice
// lines, 200,000 delivery notes); --scale N multiplies the default sizes by N.
// Figures depend on the machine's load: note it with them.

#include "Engines.h"
#include "Median.h"
#include "RawStatements.h"
#include "SampleWithSecondLocation.h"
#include "cash/ShiftBalancingLayouts.h"
#include "cash/ShiftBalancingReport.h"
#include "output/FiscalInvoiceList.h"
#include "output/ReportPageStore.h"
#include "output/ReportFonts.h"
#include "output/ReportPainter.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/DeliveryNoteReportsLayout.h"
#include "session/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace quorbit;
using quorbit::bench::median;
using quorbit::bench::PeakMb;
using quorbit::bench::ResetPeak;

namespace {

struct Sizes {
    int movements = 20000;
    int invoices = 20000;
    int lines = 100000;
    int notes = 20000;
};

void insertInBatches(Database& db, const char* table, int count, const std::function<Row(int)>& make)
{
    Transaction tx(db);
    QList<Row> batch;
    for (int n = 1; n <= count; ++n) {
        batch << make(n);
        if (batch.size() == 5000) {
            db.insertBatch(BaseTable(table), batch);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        db.insertBatch(BaseTable(table), batch);
    tx.commit();
}

// A month (May 2026) of drawer movements in five drawers, of every class and payment.
void fillMovements(Database& db, int count)
{
    static const char* const classes[] = {"FT", "RI", "OI", "RE", "DV", "NC", "DE", "PF"};
    static const char* const payments[] = {"EF", "EF", "EF", "TC", "CK", "TR"};
    static const char* const customers[] = {"CLIENTE DE EJEMPLO", "FERRETERIA EL MARTILLO", "COLMADO LA ESQUINA",
                                            "JUAN PEREZ", "SUPLIDORA DEL CARIBE"};
    for (const char* cls : classes)
        db.insert(BaseTable("tipos_documentos"),
                  Row{{"cia_codigo", "01"}, {"tdo_codigo", QStringLiteral("B") + cls},
                      {"tdo_descripcion", QStringLiteral("DOCUMENTOS ") + cls}, {"tdo_tipo", cls},
                      {"tdo_estado", "A"}, {"tdo_afecta_cxc", "N"}});
    for (int d = 3; d <= 5; ++d)
        db.insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                         {"caj_codigo", QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'))},
                                         {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "1"}});
    const QDate first(2026, 5, 1);
    insertInBatches(db, "cuadre_caja_detalle", count, [&](int n) {
        return Row{{"cia_codigo", "01"},
                   {"loc_codigo", "01"},
                   {"tdo_codigo", QStringLiteral("B") + classes[n % 8]},
                   {"trs_numero", n},
                   {"ccd_item", 1},
                   {"usr_codigo", "CAJERO"},
                   {"caj_codigo", QStringLiteral("%1").arg(1 + n % 5, 2, 10, QLatin1Char('0'))},
                   {"trs_fecha", first.addDays(n % 31)},
                   {"trs_hora", QStringLiteral("%1%2").arg(8 + n % 10, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'))},
                   {"trs_monto", Money::fromUnits(qint64(100 + (n * 7919L) % 250000) * 100).toVariant()},
                   {"mon_codigo", "DOP"},
                   {"fpa_codigo", payments[n % 6]},
                   {"ccd_estado", n % 97 == 0 ? "R" : "A"},
                   {"ccd_turno", "1"},
                   {"cliente_suplidor_beneficiario", customers[n % 5]}};
    });
    for (int d = 1; d <= 5; ++d)
        db.insert(BaseTable("cuadre_caja_moneda"),
                  Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                      {"caj_codigo", QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'))}, {"mon_codigo", "DOP"},
                      {"cca_turno", "1"}, {"cca_fecha_inicio", first}, {"cca_hora_inicio", "0800"},
                      {"cca_balance_inicial", 5000}, {"cca_total_ingreso", 0}, {"cca_estado", "A"}, {"total", 5000}});
}

// A month (May 2024) of fiscal invoices in the classes E31 and E32 at two locations,
// one in fifty in dollars, one in a hundred voided.
void fillInvoices(Database& db, int count)
{
    db.insert(BaseTable("tipos_documentos"),
              Row{{"cia_codigo", "01"}, {"tdo_codigo", "FN"}, {"tdo_descripcion", "FACTURA CON NCF"},
                  {"tdo_tipo", "FT"}, {"tdo_afecta_cxc", "N"}, {"tdo_ind_ncf", "S"}});
    db.insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)}, {"mon_codigo", "DOP"},
                                                   {"mon_codigo_base", "USD"}, {"mon_tasa", 0.0171}});
    static const char* const customers[] = {"2", "3", "4"};
    insertInBatches(db, "facturas", count, [](int i) {
        const bool dollars = i % 50 == 0;
        const bool e31 = i % 4 == 0;
        const Money gross = Money::fromWhole(100 + i % 900);
        const Money tax = gross.times(0.18, Rounding::RoundTo2Decimals());
        return Row{{"cia_codigo", "01"},
                   {"loc_codigo", i % 3 ? "01" : "02"},
                   {"tdo_codigo", "FN"},
                   {"fac_codigo", 1000000 + i},
                   {"fac_fecha", QDateTime(QDate(2024, 5, 1 + i % 31), QTime(8 + i % 10, i % 60))},
                   {"ncf_codigo", e31 ? "E31" : "E32"},
                   {"fac_ncf", QString(e31 ? "E31" : "E32") + QString::number(i).rightJustified(10, '0')},
                   {"clt_codigo", customers[i % 3]},
                   {"fac_bruto", gross.toVariant()},
                   {"fac_descuento", Money().toVariant()},
                   {"fac_subtotal", gross.toVariant()},
                   {"fac_impuesto", tax.toVariant()},
                   {"fac_neto", (gross + tax).toVariant()},
                   {"fac_estado", i % 100 == 0 ? "R" : "A"},
                   {"mon_codigo", dollars ? "USD" : "DOP"},
                   {"mon_tasa", dollars ? 0.0171 : 1.0}};
    });
}

// A year (2025) of invoices of five lines, one line in five still to deliver, and of
// one-line delivery notes, at locations 01 and 02.
void fillDeliveries(Database& db, int lines, int notes)
{
    static const char* const customers[] = {"2", "3", "4"};
    static const char* const articles[] = {"0001", "0002", "0003", "0004", "0005", "0006",
                                           "0007", "0008", "0009", "0010", "0011", "0012"};
    if (!db.row("SELECT tdo_codigo FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?", {"01", "CD"}))
        db.insert(BaseTable("tipos_documentos"),
                  Row{{"cia_codigo", "01"}, {"tdo_codigo", "CD"}, {"tdo_descripcion", "CONDUCE (EJEMPLO)"},
                      {"tdo_tipo", "CD"}, {"tdo_estado", "A"}, {"tdo_afecta_cxc", "N"},
                      {"tdo_afecta_existencia", "S"}});
    const QDate first(2025, 1, 1);
    const int invoices = qMax(1, lines / 5);
    insertInBatches(db, "facturas", invoices, [&](int n) {
        return Row{{"cia_codigo", "01"}, {"loc_codigo", n % 2 ? "01" : "02"}, {"tdo_codigo", "FT"},
                   {"fac_codigo", n}, {"fac_fecha", first.addDays(n % 365)}, {"clt_codigo", customers[n % 3]},
                   {"fac_estado", n % 50 == 0 ? "R" : "A"}};
    });
    insertInBatches(db, "facturas_detalle", invoices * 5, [&](int k) {
        const int n = 1 + (k - 1) / 5;
        const int item = 1 + (k - 1) % 5;
        const int quantity = 1 + (n + item) % 10;
        const int delivered = (n + item) % 5 == 0 ? quantity / 2 : quantity;
        return Row{{"cia_codigo", "01"}, {"loc_codigo", n % 2 ? "01" : "02"}, {"tdo_codigo", "FT"},
                   {"fac_codigo", n}, {"dfa_item", item}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                   {"art_codigo", articles[(n + item) % 12]}, {"unm_codigo", "UND"},
                   {"dfa_cantidad", Money::fromWhole(quantity).toVariant()}, {"dfa_entregadas", double(delivered)},
                   {"dfa_pendientes", Money::fromWhole(quantity - delivered).toVariant()}};
    });
    insertInBatches(db, "conduces", notes, [&](int n) {
        const int invoice = 1 + n % invoices;
        const int quantity = 1 + n % 7;
        return Row{{"cia_codigo", "01"}, {"loc_codigo", invoice % 2 ? "01" : "02"}, {"tdo_codigo", "CD"},
                   {"con_numero", n}, {"con_item", 0}, {"tdo_codigo_factura", "FT"}, {"fac_numero", invoice},
                   {"fac_fecha", first.addDays(n % 365 - 1)}, {"clt_codigo", customers[invoice % 3]},
                   {"con_fecha", first.addDays(n % 365)}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                   {"art_codigo", articles[n % 12]}, {"unm_codigo", "UND"},
                   {"con_cantidad", Money::fromWhole(quantity).toVariant()}, {"con_entregadas", double(quantity)},
                   {"con_pendientes", Money::fromWhole(0).toVariant()}, {"art_serie", ""}, {"con_estado", "A"},
                   {"usr_codigo_add", "ADMIN"}};
    });
}

// The floor of writing a report's pages as PDF: the same texts, rules and boxes as
// the laid-out pages, drawn into a PDF file with the cheapest QPainter calls and no
// layout at all (each line of text at its place's left on the font's baseline, one
// call per line, each font made once). Whatever the layout does, drawing these
// glyphs into a PDF costs this much.
void DrawPdfFloor(const ReportPageStore& store, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(store.frame().pageSizeMm, QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const double dots = writer.logicalDpiX() / 25.4;
    std::vector<std::pair<ReportFont, std::pair<QFont, double>>> fonts;  // the font and its ascent in dots
    for (int p = 0; p < store.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        const ReportPage page = store.page(p);
        const ReportFont* current = nullptr;
        double ascent = 0;
        for (const ReportItem& item : page.items) {
            const QRectF r(item.rectMm.left() * dots, item.rectMm.top() * dots, item.rectMm.width() * dots,
                           item.rectMm.height() * dots);
            if (item.kind == ReportItemKind::Text) {
                if (!current || !(*current == item.font)) {
                    auto known = std::find_if(fonts.begin(), fonts.end(),
                                              [&](const auto& f) { return f.first == item.font; });
                    if (known == fonts.end()) {
                        const QFont font = ReportQFont(item.font);
                        fonts.emplace_back(item.font, std::make_pair(font, QFontMetricsF(font, &writer).ascent()));
                        known = std::prev(fonts.end());
                    }
                    painter.setFont(known->second.first);
                    ascent = known->second.second;
                    current = &item.font;
                }
                const QStringList lines = item.text.split(QLatin1Char('\n'));
                const double lineHeight = r.height() / qMax<qsizetype>(1, lines.size());
                for (qsizetype i = 0; i < lines.size(); ++i)
                    painter.drawText(QPointF(r.left(), r.top() + i * lineHeight + ascent), lines[i]);
            } else if (item.kind == ReportItemKind::Line) {
                painter.drawLine(r.topLeft(), r.width() >= r.height() ? r.topRight() : r.bottomLeft());
            } else if (item.kind == ReportItemKind::Rectangle) {
                painter.drawRect(r);
            }
        }
    }
}

// One report: its rows read without drawing, and its rows read and drawn into a sink.
struct Report {
    const char* name;
    std::function<qint64()> read;
    std::function<void(ReportPageSink&)> draw;
};

// Times a report's read against its read and drawn, in turns, and their peak memory.
void measureReport(const char* engine, const Report& r, int runs, bool whole, const QString& pdf,
                   const QString& keepAs)
{
    qint64 rows = 0;
    int pages = 0;
    auto time = [](const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        work();
        return clock.nsecsElapsed() / 1e6;
    };
    const auto read = [&] { return time([&] { rows = r.read(); }); };
    const auto preview = [&] {
        return time([&] {
            ReportPageStore store;
            r.draw(store);
            pages = store.pageCount();
        });
    };
    const auto written = [&] {
        return time([&] {
            ReportPdfSink sink(pdf);
            r.draw(sink);
        });
    };
    const bench::InterleavedTimes previewTimes = bench::interleaved(runs, read, preview, 1);
    const bench::InterleavedTimes pdfTimes = bench::interleaved(runs, read, written, 0);
    ResetPeak();
    preview();
    const double previewPeak = PeakMb();
    ResetPeak();
    written();
    const double pdfPeak = PeakMb();
    const double previewRatio = median(previewTimes.ratios);
    const double pdfRatio = median(pdfTimes.ratios);
    std::printf("%s: %s: %lld rows, %d pages, PDF %lld KB\n"
                "  read %.0f ms; read and kept for the preview %.0f ms, ratio %.2f (goal <= 2: %s); "
                "read and written as PDF %.0f ms, ratio %.2f (%s)\n"
                "  peak memory: preview %.0f MB, PDF %.0f MB (goal < 150 MB: %s)\n",
                engine, r.name, qlonglong(rows), pages, qlonglong(QFileInfo(pdf).size() / 1024),
                median(previewTimes.first), median(previewTimes.second), previewRatio,
                previewRatio <= 2 ? "met" : "missed", median(pdfTimes.second), pdfRatio,
                pdfRatio <= 2 ? "met" : "missed", previewPeak, pdfPeak,
                previewPeak < 150 && pdfPeak < 150 ? "met" : "missed");
    // Where the PDF's time goes: the laid-out pages (kept in a store beforehand) drawn
    // by the report painter, and the floor (DrawPdfFloor), each against the read.
    {
        ReportPageStore store;
        r.draw(store);
        const auto painted = [&] {
            return time([&] {
                ReportPdfSink sink(pdf);
                store.sendTo(sink);
            });
        };
        const auto floor = [&] { return time([&] { DrawPdfFloor(store, pdf); }); };
        const bench::InterleavedTimes paintedTimes = bench::interleaved(runs, read, painted, 0);
        const bench::InterleavedTimes floorTimes = bench::interleaved(runs, read, floor, 0);
        std::printf("  of the PDF: the laid-out pages drawn into it %.0f ms, ratio to the read %.2f; "
                    "the floor (the same texts drawn with no layout) %.0f ms, ratio %.2f\n",
                    median(paintedTimes.second), median(paintedTimes.ratios), median(floorTimes.second),
                    median(floorTimes.ratios));
    }
    if (whole) {
        ResetPeak();
        {
            ReportDocumentCollector collector;
            r.draw(collector);
        }
        std::printf("  the whole document held, as before: peak memory %.0f MB\n", PeakMb());
    }
    if (!keepAs.isEmpty()) {
        ReportPdfSink sink(keepAs + QStringLiteral(".pdf"));
        r.draw(sink);
        ReportPageStore store;
        r.draw(store);
        for (int p : {0, store.pageCount() / 2, store.pageCount() - 1})
            RenderReportPage(store.page(p), store.frame().pageSizeMm, 4)
                .save(keepAs + QStringLiteral("-p%1.png").arg(p + 1));
    }
    std::fflush(stdout);
}

void measure(const char* engine, const ConnectionSettings& settings, const Sizes& sizes, int runs, bool whole,
             const QString& pdf, const QString& keep)
{
    Database db;
    bench::OpenSampleWithSecondLocation(db, settings);
    QElapsedTimer fillClock;
    fillClock.start();
    fillMovements(db, sizes.movements);
    fillInvoices(db, sizes.invoices);
    fillDeliveries(db, sizes.lines, sizes.notes);
    if (db.engine() == Engine::PostgreSQL)
        db.exec("ANALYZE");
    std::printf("%s: filled %d movements, %d invoices, %d invoice lines and %d delivery notes in %.1f s\n", engine,
                sizes.movements, sizes.invoices, sizes.lines, sizes.notes, fillClock.elapsed() / 1000.0);
    Session session;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    session.CompanyCurrency = "DOP";
    session.CurrentInventoryType = "01";  // no user logged in: every location is covered
    ScriptedPrompt prompt;
    SessionContext ctx{db, session, prompt};

    // The balancing detail: the figures are the summary's (measured by cash_balancing),
    // computed once; the listing is what is read and drawn.
    ShiftBalancingCriteria criteria;
    criteria.from = QDate(2026, 5, 1);
    criteria.to = QDate(2026, 5, 31);
    // The reports print at one fixed time, so that what --write keeps compares between runs.
    const QDateTime printedAt(QDate(2026, 6, 1), QTime(10, 30));
    ShiftBalancingReport figures = LoadShiftBalancingFigures(ctx, criteria, false);
    figures.printedAt = printedAt;
    auto printedHeader = [&](const DeliveryNoteReportReading& reading) {
        DeliveryNoteReport header = reading.header();
        header.printedAt = printedAt;
        return header;
    };
    ShiftBalancingLayouts balancing;
    auto listing = [&](RowCursor& cursor) {
        return [&cursor, row = Row()](QVariantMap& record) mutable {
            if (!cursor.next(row))
                return false;
            record = std::move(row);
            return true;
        };
    };
    FiscalInvoiceFilter invoices;
    invoices.company = "01";
    invoices.from = QDate(2024, 5, 1);
    invoices.to = QDate(2024, 5, 31);
    FiscalInvoiceListLayout invoiceList;
    const DeliveryNoteListFilter notesYear;
    const PendingDeliveryFilter pendingYear;
    DeliveryNoteListLayout noteList;
    PendingDeliveriesLayout pendingList;
    auto readThrough = [](auto&& reading) {
        qint64 rows = 0;
        QVariantMap row;
        while (reading.next(row))
            ++rows;
        return rows;
    };

    const Report reports[] = {
        {"balancing detail (large), a month",
         [&] {
             RowCursor cursor = OpenShiftBalancingListing(ctx, criteria);
             Row row;
             qint64 rows = 0;
             while (cursor.next(row))
                 ++rows;
             return rows;
         },
         [&](ReportPageSink& sink) {
             RowCursor cursor = OpenShiftBalancingListing(ctx, criteria);
             balancing.renderTo(figures, BalancingFormat::Large, BalancingDetail::Detail, false, listing(cursor), sink);
         }},
        {"Relacion de Facturas, a month", [&] { return readThrough(FiscalInvoiceListReading(ctx, invoices)); },
         [&](ReportPageSink& sink) {
             FiscalInvoiceListReading reading(ctx, invoices);
             invoiceList.renderTo([&reading](QVariantMap& row) { return reading.next(row); },
                                  printedAt, sink);
         }},
        {"delivery-note list, a year", [&] { return readThrough(ReadDeliveryNoteList(ctx, notesYear)); },
         [&](ReportPageSink& sink) {
             DeliveryNoteReportReading reading = ReadDeliveryNoteList(ctx, notesYear);
             noteList.renderTo(printedHeader(reading), [&reading](QVariantMap& row) { return reading.next(row); }, sink);
         }},
        {"lines to deliver, a year", [&] { return readThrough(ReadPendingDeliveries(ctx, pendingYear)); },
         [&](ReportPageSink& sink) {
             DeliveryNoteReportReading reading = ReadPendingDeliveries(ctx, pendingYear);
             pendingList.renderTo(printedHeader(reading), [&reading](QVariantMap& row) { return reading.next(row); },
                                  sink);
         }},
    };
    int n = 0;
    for (const Report& r : reports) {
        ++n;
        const QString keepAs = keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("%1-%2").arg(engine).arg(n));
        measureReport(engine, r, runs, whole, pdf, keepAs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 3;
    bool whole = false;
    Sizes sizes;
    QString engine;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--large")
            sizes = Sizes{200000, 200000, 1000000, 200000};
        else if (args[i] == "--scale" && i + 1 < args.size()) {
            const double scale = qMax(0.01, args[++i].toDouble());
            sizes = Sizes{int(20000 * scale), int(20000 * scale), int(100000 * scale), int(20000 * scale)};
        } else if (args[i] == "--whole")
            whole = true;
        else if (args[i] == "--engine" && i + 1 < args.size())
            engine = args[++i].toLower();
        else if (args[i] == "--write" && i + 1 < args.size())
            keep = args[++i];
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    return bench::MeasureOnEngines("report_pages", engine, [&](const char* name, const ConnectionSettings& settings) {
        measure(name, settings, sizes, runs, whole, pdf, keep);
    });
}
