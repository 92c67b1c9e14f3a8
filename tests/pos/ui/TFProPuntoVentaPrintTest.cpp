#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "ecf/EcfStateRecord.h"
#include "output/ReportDocument.h"
#include "output/ReportPainter.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

bool HaveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

QString RunProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The point of sale over the sample database at location 01, which prints on paper
// ("NOFISCAL") and issues e-CF with a throwaway certificate, sent at once to the tax
// authority's double. The cash type FC saves without the payment panel (one cash
// payment of the total); a cashier who may clear the screen is logged in. The
// window's layouts write what they print and preview into `printed` and `previewed`.
class PosLayoutPrint : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        prompt.watch(db());
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"CAJERO", "01", "CAJERO DE TURNO", "A", "N", "S", "S"});
        s.CurrentUser = "CAJERO";
        s.LocationPrintType = "NOFISCAL";
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ?, tdo_presentar_desglose = ? WHERE "
                     "cia_codigo = ?",
                     {"S", "N", "01"});
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE parametros_fac SET par_label_cantidad = ?, par_label_cant_desglosada = ?, "
                     "par_desglozar_unm = ? WHERE cia_codigo = ?",
                     {"Cant.", "Piezas", "S", "01"});
        ecf.start(db());
    }
    void TearDown() override
    {
        ecf.stop();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    void printsAs(const char* model, const char* format)
    {
        db().execute("UPDATE tipos_documentos SET tdo_modelo_impresion = ?, tdo_formato_impresion = ? WHERE "
                     "cia_codigo = ? AND tdo_codigo = ?",
                     {model, format, "01", "FC"});
    }

    std::unique_ptr<TFProPuntoVenta> open()
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        w->setReportOutput([this](const ReportDocument& doc, int copies) { printed.append({doc, copies}); });
        w->setReportPreview([this](const ReportDocument& doc) { previewed.append(doc); });
        ShowActive(w.get());
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return EditOf(w, name); }
    static void ringUp(QWidget* w, const QString& code) { RingUp(w, code); }
    QString text(const QString& sql, const QVariantList& params) { return db().scalar(sql, params).toString(); }
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QStringLiteral("<absent>");
    }

    struct Printed {
        ReportDocument doc;
        int copies = 0;
    };
    QList<Printed> printed;
    QList<ReportDocument> previewed;
    EcfSentAtOnce ecf;
};

// Set QUORBIT_POS_PRINT_SAMPLE to a file path to keep the PDF (docs/ shows its first page).
TEST_P(PosLayoutPrint, F4PrintsTheCounterSaleOnTheRollWithItsECfStamp)
{
    printsAs("1", "P");
    auto w = open();
    ringUp(w.get(), "0001");
    ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    prompt.clear();
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);

    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(previewed.size(), 0);
    EXPECT_TRUE(printed[0].doc.continuous) << "the 80 mm roll";
    EXPECT_EQ(text("SELECT fac_ind_impresa FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), "S");
    EXPECT_TRUE(w->sale().lines.isEmpty()) << "cleared for the next sale";
    const auto state = OpenEcfEstado(dm, "FC", 1);
    ASSERT_TRUE(state);
    const QString stampUrl = state->text("url_imagen_qr").trimmed();
    const QString securityCode = state->text("codigo_seguridad").trimmed();
    ASSERT_EQ(securityCode.size(), 6);
    EXPECT_EQ(textOf(printed[0].doc, "lblCodigoSeguridadpvta"), securityCode);
    EXPECT_EQ(textOf(printed[0].doc, "lblcajeroPvta"), "CAJERO DE TURNO");

    QTemporaryDir out;
    const QString pdf = out.filePath("recibo.pdf");
    WriteReportPdf(printed[0].doc, pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    if (const QByteArray keep = qgetenv("QUORBIT_POS_PRINT_SAMPLE"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(pdf, QString::fromLocal8Bit(keep));
    }
    if (!HaveProgram("pdftotext") || !HaveProgram("pdftoppm") || !HaveProgram("zbarimg"))
        GTEST_SKIP() << "poppler-utils and zbar-tools read the PDF back";
    // Compatibility form: a security code holding "fi" may come back as its ligature.
    const QString pdfText = RunProgram("pdftotext", {"-layout", pdf, "-"}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected :
         {QString("CLIENTE CONTADO"), QString("ARROZ 5 LB"), securityCode, QString("Cajero:"),
          QString("EFECTIVO                              250.00")})
        EXPECT_TRUE(pdfText.contains(expected)) << expected.toStdString() << "\n" << pdfText.toStdString();
    RunProgram("pdftoppm", {"-r", "90", "-f", "1", "-l", "1", "-png", pdf, out.filePath("pagina")});
    const QStringList pages = QDir(out.path()).entryList({"pagina*.png"});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(RunProgram("zbarimg", {"--quiet", "--raw", out.filePath(pages[0])}).trimmed(), stampUrl);
}

// An issue that signs nothing (the location's working environment is missing: the
// issue says so) stops F4: no roll receipt with an e-NCF and no security code, the
// sale not marked printed and left on screen, so that its next print issues it.
TEST_P(PosLayoutPrint, F4PrintsNothingWhenTheIssueSignedNothing)
{
    printsAs("1", "P");
    db().execute("UPDATE localidades SET ambientetrabajo = ? WHERE cia_codigo = ?", {"", "01"});
    auto w = open();
    ringUp(w.get(), "0001");
    ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
    prompt.clear();
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);

    EXPECT_EQ(prompt.shown,
              QStringList{"!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."});
    EXPECT_EQ(printed.size(), 0);
    EXPECT_EQ(previewed.size(), 0);
    EXPECT_EQ(text("SELECT fac_ind_impresa FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1}), "N");
    EXPECT_EQ(w->sale().lines.size(), 1) << "the sale stays on screen";
    const auto state = OpenEcfEstado(dm, "FC", 1);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text("codigo_seguridad").trimmed(), "");
}

// The letter layouts and customer formats of the point of sale, chosen by the cash
// type's model: each prints the window's customer name and walk-in data, the display
// parameters' captions and the fiscal number in its own band labels. The letter
// layouts go to the printer and mark the sale printed; the customer formats are
// previewed and leave the sale on screen, unmarked.
TEST_P(PosLayoutPrint, EachLetterModelPrintsItsBandTexts)
{
    struct Case {
        const char* model;
        bool toPrinter;
        QList<std::pair<const char*, QString>> texts;  // {component, text}; "%ncf" stands for the sale's NCF
    };
    const Case cases[] = {
        {"1", true,
         {{"lblclt_nombres", "CLIENTE CONTADO"},
          {"lblCantidad", "Cant."},
          {"lblCantidadPiezas", "Piezas"},
          {"lblUsuario", "CAJERO"},
          {"lblNCF", "NCF: %ncf"}}},
        {"10", true,
         {{"lblclt_nombre10", "CLIENTE CONTADO"},
          {"lblclt_rnc10", "RNC: 40200000001"},
          {"lblclt_direccion10", "AV. INDEPENDENCIA 5"},
          {"lblclt_telefono10", "809-222-3333"},
          {"lblfac_ncf10", "NCF: %ncf"}}},
        {"11", true,
         {{"lblclt_nombres11", "CLIENTE CONTADO"}, {"lblCantidadPiezas11", "Piezas"}, {"lblNCF11", "NCF: %ncf"}}},
        {"3", false, {{"lblclt_nombres0001", "CLIENTE CONTADO"}, {"lblfac_ncf0001", "NCF: %ncf"}}},
        {"4", false,
         {{"lblclt_nombre0004", "CLIENTE CONTADO"},
          {"lblvendedor0004", "VENDEDOR DE EJEMPLO"},
          {"lblncf0004", "NCF: %ncf"}}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        printsAs(c.model, "G");
        printed.clear();
        previewed.clear();
        auto w = open();
        ringUp(w.get(), "0001");
        ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
        w->formState().walkInCustomer =
            WalkInCustomer{"CLIENTE CONTADO", "", "809-222-3333", "AV. INDEPENDENCIA 5", "", "40200000001"};
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
        ++number;

        EXPECT_EQ(prompt.shown, QStringList());
        ASSERT_EQ(printed.size() + previewed.size(), 1);
        EXPECT_EQ(printed.size(), c.toPrinter ? 1 : 0);
        const ReportDocument& doc = c.toPrinter ? printed[0].doc : previewed[0];
        const QString ncf = text("SELECT fac_ncf FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", number});
        ASSERT_FALSE(ncf.isEmpty());
        for (const auto& [component, expected] : c.texts)
            EXPECT_EQ(textOf(doc, component), QString(expected).replace("%ncf", ncf)) << component;
        EXPECT_EQ(text("SELECT COALESCE(fac_ind_impresa, ?) FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?",
                       {"N", "FC", number}),
                  c.toPrinter ? "S" : "N");
        EXPECT_EQ(w->sale().lines.isEmpty(), c.toPrinter) << "only a printed sale clears the screen";
    }
}

// The billing parameter that groups an invoice by product line also groups the point
// of sale's letter layout: its line header prints only when the parameter is 'S'.
TEST_P(PosLayoutPrint, TheProductLineGroupFollowsTheBillingParameter)
{
    printsAs("10", "G");
    for (const char* grouping : {"S", "N"}) {
        SCOPED_TRACE(grouping);
        db().execute("UPDATE parametros_fac SET par_agrupar_ft_linea = ? WHERE cia_codigo = ?", {grouping, "01"});
        printed.clear();
        auto w = open();
        ringUp(w.get(), "0001");
        ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
        ASSERT_EQ(printed.size(), 1) << prompt.shown.join(" | ").toStdString();
        const QString line = text("SELECT l.lin_descripcion FROM articulos a JOIN lineas l ON l.cia_codigo = "
                                  "a.cia_codigo AND l.lin_codigo = a.lin_codigo WHERE a.cia_codigo = ? AND "
                                  "a.art_codigo = ?",
                                  {"01", "0001"});
        EXPECT_EQ(textOf(printed[0].doc, "lin_descripcion10"),
                  QString(grouping) == "S" ? line : QStringLiteral("<absent>"));
    }
}

QUORBIT_ON_ALL_ENGINES(PosLayoutPrint);

}  // namespace
