/*
 * Fills InvoiceSettings from two sources, on each database engine: the company's parameters row
 * through LoadBillingParameters and small text files through LoadScreenFiles. Both write into an
 * object the caller owns, so the tests load repeatedly into one object and see what a later load
 * keeps, replaces or puts back to a default. The temporary folder serves as the session's settings
 * folder.
 */
#include "invoicing/BillingParameters.h"
#include "session/SessionRoutinesFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;

namespace {

class BillingParameters : public quorbit::test::SessionRoutinesTest {
protected:
    // The local QFile closes when the method returns, so the content is written before the next
    // load. A failed open ends only this method, not the calling test.
    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
};

TEST_P(BillingParameters, ReadIntoTheSettingsAndTheGridHeightFollowsThem)
{
    InvoiceSettings settings;
    // 7 marks the object: finding it after a load without a row shows that the load wrote nothing
    // over it.
    settings.billingMargin = 7;
    LoadBillingParameters(*dm, settings);
    EXPECT_EQ(settings.billingMargin, 7) << "no parameters row: the settings stay";

    // The caption has blanks on both sides to show the trimming; note type and action go in as
    // numbers and come back as texts.
    insert("parametros_fac",
           {"cia_codigo", "par_margen_facturacion", "par_imprimir_fpaft", "par_descuento_sobre_precio",
            "par_porciento_interes", "par_conduce_informativo", "par_desglozar_unm", "par_transparentar_itbis",
            "par_label_cantidad", "par_presentar_precios", "par_presentar_costos", "par_presentar_existencia",
            "par_agrupar_ft_linea", "status_notaid", "codigo_accion"},
           {"01", 2.5, "S", "S", 3, "N", "S", "S", "  Cant.  ", "N", "N", "S", "N", 4, 7});
    LoadBillingParameters(*dm, settings);
    EXPECT_EQ(settings.billingMargin, 2.5);
    EXPECT_TRUE(settings.printPaymentMethods);
    EXPECT_TRUE(settings.discountOverPrice);
    EXPECT_EQ(settings.interestPercent, 3);
    EXPECT_FALSE(settings.deliveryNotesInformative);
    EXPECT_EQ(settings.unitBreakdown, "S");
    EXPECT_EQ(settings.amountsIncludeItbis, "S");
    EXPECT_TRUE(settings.itbisShownApart);
    EXPECT_EQ(settings.quantityCaption, "Cant.");
    EXPECT_EQ(settings.agreementNoteType, "4");
    EXPECT_EQ(settings.agreementAction, "7");
    EXPECT_TRUE(settings.showStock);
    EXPECT_EQ(ItemGridHeight(settings), 164);
    settings.showStock = false;
    EXPECT_EQ(ItemGridHeight(settings), 189);
}

TEST_P(BillingParameters, SettingsFilesFallBackToTheirDefaults)
{
    ASSERT_TRUE(folder.isValid());
    session.SettingsFolder = folder.path();
    dm->db().execute(QStringLiteral("UPDATE companias SET gs_interfa = ? WHERE cia_codigo = ?"), {"S", "01"});

    InvoiceSettings settings;
    LoadScreenFiles(*dm, settings);
    EXPECT_EQ(settings.sendAtOnce, "S");
    EXPECT_EQ(settings.ticketPort, "LPT1") << "no file";
    EXPECT_EQ(settings.copies, "0");
    EXPECT_EQ(settings.promissoryNoteNumber, 13);

    // Fewer than seven lines leave the missing values empty.
    writeFile("puertopvta.txt", "COM3\nx\ny\n2\n");
    writeFile("pagarenotarialconfig.txt", "11\n");
    // The first line becomes the port and the fourth the copies.
    LoadScreenFiles(*dm, settings);
    EXPECT_EQ(settings.ticketPort, "COM3");
    EXPECT_EQ(settings.copies, "2");
    EXPECT_EQ(settings.fiscalPrinterId, "");
    EXPECT_EQ(session.FiscalPrinterModel, "");
    EXPECT_EQ(settings.promissoryNoteNumber, 11);

    // A file that cannot be read ends the reading; the ticket port is "LPT1" again.
    QFile::remove(folder.filePath("puertopvta.txt"));
    // A folder under the file's name exists but cannot be opened for reading as a file, whatever
    // rights the process has.
    ASSERT_TRUE(QDir(folder.path()).mkdir("puertopvta.txt"));
    LoadScreenFiles(*dm, settings);
    EXPECT_EQ(settings.ticketPort, "LPT1");
    EXPECT_EQ(settings.copies, "0");
    EXPECT_EQ(settings.promissoryNoteNumber, 11);
}

QUORBIT_ON_ALL_ENGINES(BillingParameters);

}  // namespace
