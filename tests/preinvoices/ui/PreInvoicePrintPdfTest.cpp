#include "preinvoices/PreInvoicePrint.h"

#include "output/ReportPainter.h"
#include "preinvoices/PreInvoiceSave.h"
#include "session/DataModule.h"
#include "support/ExternalPrograms.h"
#include "support/TestDatabase.h"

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
class PreInvoicePrintPdf : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentDivision = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "OPERADOR";
        s.CompanyCurrency = "DOP";
        s.DefaultWarehouse = "01";
        dm.AttachMainDatabase(db());
        db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ?, tdo_ind_encabezados = ?, "
                     "tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?",
                     {"S", "S", "Gracias por preferirnos.", "PF"});
        db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ?, loc_rnc = ? WHERE loc_codigo = ?",
                     {"AV. 27 DE FEBRERO 100, SANTO DOMINGO", "809-555-0100", "101000001", "01"});

        PreInvoice pi;
        SaleDocument& d = pi.sale;
        d.tdo_codigo = "PF";
        d.fac_fecha = QDate(2026, 12, 16);
        d.clt_codigo = "2";
        d.customerName = "CLIENTE DOS";
        d.clt_rnc = "00100000001";
        d.ven_codigo = "01";
        d.cpa_codigo = "30";
        d.paymentTermDays = 30;
        d.mon_codigo = "DOP";
        d.exchangeRate = 1;
        d.fac_concepto = "ENTREGA EN TIENDA";
        d.financing.initialPayment = Money::fromWhole(1500);
        d.financing.instalments = 3;
        d.financing.instalmentAmount = Money::fromWhole(1000);
        for (const auto& [article, quantity, price] :
             QList<std::tuple<QString, double, int>>{{"0001", 2, 1000}, {"0002", 3, 500}}) {
            SaleLine l;
            l.alm_codigo = "01";
            l.art_codigo = article;
            l.art_descripcion = "ARTICULO " + article;
            l.unm_codigo = "UND";
            l.quantity = quantity;
            l.netPrice = price;
            l.price = price * 1.18;
            const Money gross = Money::fromWhole(qint64(quantity) * price);
            l.itbis = gross.times(0.18, Rounding::TiesToEven()).roundTo2Decimals();
            l.total = gross + l.itbis;
            l.taxable = true;
            l.unitCost = 400;
            d.lines << l;
            pi.totals.gross += gross;
            pi.totals.itbis += l.itbis;
        }
        pi.header.alm_codigo = "01";
        pi.header.address = "CALLE 2, LOS PRADOS";
        pi.header.phone = "809-555-0002";
        pi.header.stateWord = "P";
        pi.totals.subtotal = pi.totals.gross;
        pi.totals.net = pi.totals.gross + pi.totals.itbis;
        number = SavePreInvoice(dm.context(), pi, AcceptingInterest()).number;

        output.preview = [this](const ReportDocument& document, bool) { documents << document; };
        output.print = [this](const ReportDocument& document) { documents << document; };
        output.clock = [] { return QTime(10, 30); };
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    qint64 number = 0;
    PreInvoicePrintLayouts layouts;
    PreInvoiceOutput output;
    QList<ReportDocument> documents;
};

TEST_P(PreInvoicePrintPdf, EveryLayoutPrintsToPdf)
{
    const QString code = "PF" + QString::number(number);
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
        db().execute("UPDATE parametros_fac SET par_formato_impresion = ? WHERE cia_codigo = ?", {c.format, "01"});
        db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ? WHERE tdo_codigo = ?",
                     {c.typeFormat, "PF"});
        PreInvoicePrintRequest request;
        request.documentType = "PF";
        request.numberText = QString::number(number);
        request.cashBox = "01";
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
        const QString text = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        const QString stem = dir.filePath(QString::fromLatin1(c.picture).chopped(4));
        RunProgram("pdftoppm", {"-r", "90", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem});
        ASSERT_TRUE(QFile::exists(stem + ".png"));
        if (!keep.isEmpty()) {
            const QString kept = QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromLatin1(c.picture));
            QFile::remove(kept);
            QFile::copy(stem + ".png", kept);
        }
        if (c.barCode && HaveProgram("zbarimg")) {
            // Read at a finer resolution, as a scanner would.
            RunProgram("pdftoppm", {"-r", "200", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem + "-fino"});
            EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", stem + "-fino.png"}).trimmed(), code);
        }
    }
    if (!poppler)
        GTEST_SKIP() << "poppler-utils read the PDFs back";
}

QUORBIT_ON_ALL_ENGINES(PreInvoicePrintPdf);

}  // namespace
