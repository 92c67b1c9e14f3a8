/*
 * Saves one pre-invoice, then prints it once per layout by changing the format settings in the
 * database between prints. Each captured document is written as a PDF, turned back into text and a
 * picture by outside programs, and searched for the wording of its layout. Where a bar code is
 * expected, it is decoded and compared with the document's type and number. Without those programs
 * only the writing of the PDFs is checked.
 */
#include "preinvoices/PreInvoicePrintFixture.h"

#include "output/ReportPainter.h"
#include "support/ExternalPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A saved pre-invoice PF of the sample's customer 2 (two lines, an initial of 1,500.00
// and three instalments of 1,000.00), printed on each of its four layouts to PDF and
// read back. Set QUORBIT_PRE_INVOICE_PRINT_SAMPLES to a folder to keep the first page
// of each (docs/ shows them).
class PreInvoicePrintPdf : public PreInvoicePrintFixture {
protected:
    void SetUp() override
    {
        PreInvoicePrintFixture::SetUp();
        db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ?, tdo_ind_encabezados = ?, "
                     "tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?",
                     {"S", "S", "Gracias por preferirnos.", "PF"});
        db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ?, loc_rnc = ? WHERE loc_codigo = ?",
                     {"AV. 27 DE FEBRERO 100, SANTO DOMINGO", "809-555-0100", "101000001", "01"});
        // 2 x 1,000.00 and 3 x 500.00 make 3,500.00; with 18 % on top, 630.00, that is the
        // 4,130.00 looked for on all four layouts.
        PreInvoice pi = preInvoice({line("0001", 2, 1000), line("0002", 3, 500)});
        SaleDocument& d = pi.sale;
        d.clt_rnc = "00100000001";
        d.cpa_codigo = "30";
        d.paymentTermDays = 30;
        d.fac_concepto = "ENTREGA EN TIENDA";
        d.financing.initialPayment = Money::fromWhole(1500);
        d.financing.instalments = 3;
        d.financing.instalmentAmount = Money::fromWhole(1000);
        pi.header.address = "CALLE 2, LOS PRADOS";
        pi.header.phone = "809-555-0002";
        number = save(pi);
    }

    qint64 number = 0;
};

TEST_P(PreInvoicePrintPdf, EveryLayoutPrintsToPdf)
{
    const QString code = "PF" + QString::number(number);
    // With an empty first format the type's own format decides, G or P; "Tulex" gives another
    // layout for the same G. The ticket is chosen by the function called.
    const struct {
        const char* format;      // par_formato_impresion
        const char* typeFormat;  // tdo_formato_impresion
        bool ticket;
        QStringList texts;
        bool barCode;
        const char* picture;
    } cases[] = {
        {"", "G", false,
         {"PREFACTURA (EJEMPLO)", "CLIENTE DOS", "ENTREGA EN TIENDA", "INICIAL DE RD$ 1,500.00",
          "3 CUOTAS DE RD$ 1,000.00", "Gracias por preferirnos.", "Firma del Cliente", "4,130.00"},
         false, "pre-invoice-print.png"},
        {"", "P", false, {"CLIENTE DOS", "***Fin del documento***", "TOTAL:", "4,130.00"}, true,
         "pre-invoice-roll.png"},
        {"Tulex", "G", false, {"CLIENTE DOS", "CALLE 2, LOS PRADOS", "DESCUENTO:", "SUBTOTAL:", "4,130.00"}, false,
         "pre-invoice-tulex.png"},
        {"", "G", true, {"CLIENTE DOS", "MONTO: RD$", "4,130.00"}, true, "pre-invoice-ticket.png"},
    };
    QTemporaryDir dir;
    const bool poppler = HaveProgram("pdftotext") && HaveProgram("pdftoppm");
    const QByteArray keep = qgetenv("QUORBIT_PRE_INVOICE_PRINT_SAMPLES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // Both settings are written before the request is made, so the request and the printing
        // see this case's values.
        db().execute("UPDATE parametros_fac SET par_formato_impresion = ? WHERE cia_codigo = ?", {c.format, "01"});
        db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ? WHERE tdo_codigo = ?",
                     {c.typeFormat, "PF"});
        const PreInvoicePrintRequest request = PreInvoicePrintFixture::request(number);
        // Emptied so that the count below is of this case's print alone.
        documents.clear();
        if (c.ticket)
            PreInvoiceTicket(dm.context(), request, true, layouts, output);
        else
            PrintPreInvoice(dm.context(), request, layouts, output);
        ASSERT_EQ(documents.size(), 1);
        const QString pdf = dir.filePath(QString::fromLatin1(c.picture) + ".pdf");
        WriteReportPdf(documents.first(), pdf);
        ASSERT_TRUE(QFile::exists(pdf));
        if (!poppler)
            continue;
        // KC normalization turns joined glyphs, such as a single "fi" character, back into plain
        // letters, which the search needs.
        const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // Drops ".png", since pdftoppm adds the extension itself; -singlefile keeps a page number
        // out of the name.
        const QString stem = dir.filePath(QString::fromLatin1(c.picture).chopped(4));
        RunProgram("pdftoppm", {"-r", "90", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem});
        ASSERT_TRUE(QFile::exists(stem + ".png"));
        if (!keep.isEmpty()) {
            const QString kept = QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromLatin1(c.picture));
            // QFile::copy does not overwrite, so an earlier sample has to go first.
            QFile::remove(kept);
            QFile::copy(stem + ".png", kept);
        }
        if (c.barCode && HaveProgram("zbarimg")) {
            // Read at a finer resolution, as a scanner would.
            RunProgram("pdftoppm", {"-r", "200", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem + "-fino"});
            // --raw leaves out the symbology prefix, and trimming removes the line end, so number
            // 1 would read exactly "PF1".
            EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", stem + "-fino.png"}).trimmed(), code);
        }
    }
    // Reported only after the loop, so every layout has been printed and written by then.
    if (!poppler)
        GTEST_SKIP() << "poppler-utils read the PDFs back";
}

QUORBIT_ON_ALL_ENGINES(PreInvoicePrintPdf);

}  // namespace
