/*
 * Sets up the common ground of the fiscal receipt tests: a stored invoice, a setup marked ready,
 * and one recorder for each kind of printer. The setup and the maker share the same recorders, so
 * a test passes printer to the code and reads what was sent through maker.
 */
#pragma once

#include "output/FiscalReceipts.h"
#include "output/PrintFixture.h"
#include "output/RecordingFiscalPrinter.h"

#include <QDir>
#include <QFile>

namespace quorbit::test {

// The invoice FT 1001 and a ready printer "IMP-1" of each kind.
class FiscalReceiptsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        prompt.watch(db());
        // For an E32 number and 0 copies the fiscal copy characters are 65 and 66, which is "AB".
        // Other copy counts have no row.
        insert("equivalencia_impresion_fiscal", {"cia_codigo", "ncf_codigo", "cantidad_copia", "chr1", "chr2"},
               {"01", "E32", 0, 65, 66});
        printer.FiscalPrinterReady = true;
        printer.FiscalPrinterId = "IMP-1";
        printer.epson = maker.epson;
        printer.vmax = maker.vmax;
        printer.dascom = maker.dascom;
    }

    // Loads the invoice at the time of the call, so changes to its rows have to be made before it.
    FiscalReceiptRequest request()
    {
        FiscalReceiptRequest r;
        r.invoice = invoice();
        r.customerName = "Peña Núñez";
        r.documentTypeText = "FT";
        r.numberText = "1001";
        r.drawerCode = "CJ1";
        r.copies = "0";
        r.dateText = "15/03/2026";
        r.sellerName = "Juan Pérez";
        return r;
    }

    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }

    // The printer's own last number before the receipt opens and after it closes.
    void printerNumbers(const QString& before, const QString& after)
    {
        maker.epson->lastNifAnswers.push_back(before);
        maker.epson->lastNifAnswers.push_back(after);
    }

    RecordingPrinterMaker maker;
    FiscalPrinterSetup printer;
};

inline QStringList readFixture(const char* name)
{
    QFile file(QDir(QStringLiteral(QUORBIT_TESTS_DIR "/output/fixtures")).filePath(QString::fromUtf8(name)));
    // An EXPECT, because ASSERT cannot be used in a function that returns a value; the comparison
    // with an empty list then fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A file ending in a line break splits into one empty piece too many.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace quorbit::test
