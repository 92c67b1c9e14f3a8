#include "ecf/ReturnEcfIssue.h"

#include "ecf/EcfSignedFiles.h"
#include "ecf/EcfStateRecord.h"
#include "platform/Errors.h"
#include "returns/ReturnsFixture.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "support/EcfTestSupport.h"
#include "support/SignatureVerifiers.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

class RecordingSleeper : public EcfSleeper {
public:
    void pause(int milliseconds) override { pauses << milliseconds; }
    QList<int> pauses;
};

// The sample company at its e-CF location (test environment, a throwaway certificate)
// talking to the tax authority's double, with the sample's invoice FT 1 and a return
// DV 1 of one unit of it (e-NCF E340000000001) and a credit note NC 1 against the same
// invoice (E340000000002), both saved as their windows leave them.
class ReturnEcfIssue : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        UseSampleReturnSession(s);
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        SendEcfAtOnce(db());
        CreateSampleInvoiceToReturn(db());
        saveDocument("DV", "E340000000001");
        saveDocument("NC", "E340000000002");
        freshDouble();
    }

    // A double with its default answers, the status service accepting.
    void freshDouble()
    {
        ASSERT_TRUE(StartAcceptingTaxAuthority(double_, authority));
    }

    void TearDown() override
    {
        authority.reset();
        double_.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void saveDocument(const QString& type, const QString& ncf)
    {
        const QDate today = db().serverDate();
        {
            Row header = SampleReturnRow(type, 1, today, ncf);
            header.remove("usr_codigo_add");
            db().insert(BaseTable("devoluciones_ventas"), header);
        }
        db().insert(BaseTable("devoluciones_ventas_detalle"), SampleReturnLineRow(type, 1, today));
    }

    ReturnEcfRequest request(const QString& type = "DV", const QString& ncf = "E340000000001") const
    {
        ReturnEcfRequest r;
        r.locationIssuesEcf = "S";
        r.documentType = type;
        r.numberText = "1";
        r.shown.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
        r.shown.invoiceDocumentType = "FT";
        r.shown.invoiceNumber = "1";
        r.shown.invoiceEncf = "E310000000001";
        r.shown.encf = ncf;
        r.kind = type == "NC" ? CreditDocumentKind::CreditNote : CreditDocumentKind::SalesReturn;
        return r;
    }

    bool issue(const ReturnEcfRequest& r)
    {
        prompt.clear();
        sleeper.pauses.clear();
        attempt = ReturnEcfAttempt{};
        return generareNCFDV(dm, r, attempt, {}, sleeper);
    }

    std::optional<Row> record(const QString& type = "DV") { return OpenEcfEstado(dm, type, 1); }

    QString folder() const { return QDir(dir.path()).filePath("ecf") + "/"; }

    QStringList urlFileLines() const
    {
        QFile file(folder() + "datosurl.txt");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    RecordingSleeper sleeper;
    ReturnEcfAttempt attempt;
};

// A return and a credit note issued against the double: the signed file validates
// against the type-34 schema and its signature verifies; the state record holds what
// the document modifies, the modification code and the dates; datosurl.txt its three
// lines; the pauses come before and after the state.
TEST_P(ReturnEcfIssue, AnIssuedDocumentIsValidSignedRecordedAndLeavesItsUrlFile)
{
    const struct Case {
        const char* type;
        const char* ncf;
        const char* modificationCode;
    } cases[] = {
        {"DV", "E340000000001", "3"},
        {"NC", "E340000000002", "3"},
    };
    const QDate invoiceDate =
        db().scalar("SELECT fac_fecha FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                    {"01", "FT", 1})
            .toDate();
    const QString certificate = QDir(dir.path()).filePath("certificado.pem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(issue(request(c.type, c.ncf)));
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(sleeper.pauses, (QList<int>{1000, 1000}));
        const QString path = attempt.v.ecfFilePath;
        EXPECT_TRUE(path.endsWith(attempt.v.issuerRnc + c.ncf + ".xml"));
        const QByteArray xml = readFile(path);
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF34, false), QStringList());
        const QString verdict = xmlsecProgramVerdict(path, certificate);
        if (verdict.isEmpty())
            EXPECT_TRUE(verifiesWithLibrary(xml, certificate));
        else
            EXPECT_EQ(verdict, "OK");

        const std::optional<Row> r = record(c.type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("fac_estado"), "1");
        EXPECT_EQ(r->text("estatus_proceso"), "Aceptado");
        EXPECT_EQ(r->text("ncf_codigo"), "E34");
        EXPECT_EQ(r->text("ncf_secuencia").toLongLong(), QString(c.ncf).mid(3).toLongLong());
        EXPECT_EQ(r->text("comprobante"), c.ncf);
        EXPECT_EQ(r->text("tdo_codigo_referencia"), "FT");
        EXPECT_EQ(r->integer("fac_codigo_referencia"), 1);
        EXPECT_EQ(r->text("fac_ncf_codigo"), "E310000000001");
        EXPECT_EQ(r->integer("fac_ncf_secuencia"), 1);
        EXPECT_EQ(r->date("fac_fecha"), invoiceDate);
        EXPECT_EQ(r->date("fecha_enviada"), db().serverDate());
        EXPECT_EQ(r->text("usu_envia"), c.modificationCode);
        EXPECT_EQ(r->money("monto_total"), Money::parse("466.10"));
        EXPECT_EQ(r->text("clt_nombres"), "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
        EXPECT_EQ(r->text("trackid"), TaxAuthorityDouble::defaultTrackId());
        EXPECT_EQ(r->text("codigo_seguridad"), attempt.v.securityCode);
        EXPECT_EQ(r->text("codigo_seguridad").size(), 6);
        EXPECT_EQ(r->text("archivo_xml"), attempt.v.issuerRnc + c.ncf + ".xml");
        EXPECT_EQ(r->text("enviar_sn"), "S");
        EXPECT_EQ(r->integer("veces_enviada"), 1);
        EXPECT_EQ(r->text("usr_codigo"), "ADMIN");
        const QString url = r->text("url_imagen_qr");
        EXPECT_TRUE(url.contains("ENCF=" + QString(c.ncf))) << url.toStdString();
        EXPECT_TRUE(url.contains("CodigoSeguridad=")) << url.toStdString();
        EXPECT_EQ(urlFileLines(), (QStringList{url, TaxAuthorityDouble::defaultTrackId(), r->text("mensaje")}));
    }
}

// Each way an attempt ends, with the record written or not, the requests made and
// the pauses taken.
TEST_P(ReturnEcfIssue, EachEndingWritesTheRecordOnlyWhenTheDocumentWasReceived)
{
    const QString receptionFailed = "Error en la Peticion HTTP al enviar la factura..Se Cancelo el proceso";
    const QString queued = NotSentQueuedText(CreditDocumentKind::SalesReturn, "E340000000001");
    const struct Case {
        const char* name;
        std::function<void(TaxAuthorityDouble&)> answer;
        QStringList messageStarts;  // how each message shown begins
        bool issued;
        const char* state;  // the record's fac_estado; empty: no record
        bool received;      // the record counts the document as sent
        QList<int> pauses;
    } cases[] = {
        // The tax authority out of reach: the document stays signed and queued for
        // the monitor, and the user is told why and what happens next.
        {"seed failed", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Seed, DgiiAnswer::text("caido", 500)); },
         {"", queued}, true, "P", false, {}},
        {"seed not answered", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Seed, DgiiAnswer::dropped()); },
         {"ERROR EN CONEXION A DGII: ", queued}, true, "P", false, {}},
        {"token refused",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::ValidateSeed, DgiiAnswer::text("no", 401)); },
         {"Error AL OBTENER EL TOKEN DIGITAL...", queued}, true, "P", false, {}},
        {"reception not 200",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Reception, DgiiAnswer::text("error", 500)); },
         {receptionFailed}, false, "", false, {}},
        {"status failed", [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, DgiiAnswer::text("x", 500)); },
         {}, true, "P", true, {1000}},
        {"status not answered",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, DgiiAnswer::dropped()); }, {}, true, "P", true,
         {1000}},
        // A proxy's page in place of the status: the document was received all the same,
        // and stays pending with its track id for the monitor to ask again.
        {"status answered 200 with a page that is not JSON",
         [](TaxAuthorityDouble& d) {
             d.setAnswer(DgiiService::Status,
                         DgiiAnswer::text("<html><body>Gateway</body></html>", 200, "text/html"));
         },
         {}, true, "P", true, {1000}},
        {"state read: rejected",
         [](TaxAuthorityDouble& d) { d.setAnswer(DgiiService::Status, TaxAuthorityDouble::statusRejected()); }, {},
         true, "2", true, {1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados");
        QFile::remove(folder() + "datosurl.txt");
        freshDouble();
        c.answer(*double_);
        EXPECT_EQ(issue(request()), c.issued);
        ASSERT_EQ(prompt.shown.size(), c.messageStarts.size()) << prompt.shown.join(" | ").toStdString();
        for (int i = 0; i < c.messageStarts.size(); ++i)
            EXPECT_TRUE(prompt.shown[i].startsWith(c.messageStarts[i])) << prompt.shown[i].toStdString();
        // An empty list is compared by isEmpty: comparing two empty lists trips UBSan.
        if (c.pauses.isEmpty()) {
            EXPECT_TRUE(sleeper.pauses.isEmpty());
        } else {
            EXPECT_EQ(sleeper.pauses, c.pauses);
        }
        const std::optional<Row> r = record();
        if (QString(c.state).isEmpty()) {
            EXPECT_FALSE(r);
            EXPECT_FALSE(QFile::exists(folder() + "datosurl.txt"));
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("fac_estado"), c.state);
        EXPECT_EQ(r->text("enviar_sn"), c.received ? "S" : "N");
        // Signed before any send: its code and stamp URL are there whatever the send did.
        EXPECT_EQ(r->text("codigo_seguridad").size(), 6);
        const QString url = r->text("url_imagen_qr");
        EXPECT_EQ(QUrlQuery(QUrl(url)).queryItemValue("CodigoSeguridad", QUrl::FullyDecoded),
                  r->text("codigo_seguridad"))
            << url.toStdString();
        const QString trackId = c.received ? TaxAuthorityDouble::defaultTrackId() : QString();
        EXPECT_EQ(r->text("trackid"), trackId);
        if (QString(c.state) == "P") {
            EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
            EXPECT_EQ(urlFileLines(), (QStringList{url, trackId, r->text("mensaje")}));
        } else {
            EXPECT_EQ(r->text("estatus_proceso"), "Rechazado");
        }
    }
}

// A company that does not send at once: the return and the credit note are signed,
// stored and queued without a word to the tax authority, and the e-CF monitor lists
// them as not sent.
TEST_P(ReturnEcfIssue, AQueuingCompanyLeavesTheDocumentSignedForTheMonitor)
{
    SendEcfAtOnce(db(), "N");
    for (const char* type : {"DV", "NC"}) {
        SCOPED_TRACE(type);
        double_->clear();
        const QString ncf = QString(type) == "NC" ? "E340000000002" : "E340000000001";
        ASSERT_TRUE(issue(request(type, ncf)));
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_EQ(double_->requests().size(), 0);
        EXPECT_TRUE(SignedFor(readFile(attempt.v.ecfFilePath), ncf));
        const std::optional<Row> r = record(type);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("fac_estado"), "P");
        EXPECT_EQ(r->text("enviar_sn"), "N");
        EXPECT_EQ(r->text("comprobante"), ncf);
        EXPECT_EQ(r->text("tdo_codigo_referencia"), "FT");
        EXPECT_EQ(r->text("codigo_seguridad"), attempt.v.securityCode);
        EXPECT_FALSE(r->text("url_imagen_qr").isEmpty());
    }
}

// A document the authority accepted is refused outside the monitor's modes; with any
// other state, or without a record, it is issued again.
TEST_P(ReturnEcfIssue, AnAcceptedDocumentIsSentAgainOnlyInTheMonitorsModes)
{
    const struct Case {
        const char* type;
        const char* state;
        bool resend;
        bool replace;
        bool issued;
    } cases[] = {
        {"DV", "1", false, false, false}, {"NC", "1", false, false, false}, {"DV", "1", true, false, true},
        {"DV", "1", false, true, true},   {"DV", "2", false, false, true},  {"DV", "P", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.state + (c.resend ? " resend" : "") + (c.replace ? " replace" : ""));
        db().execute("DELETE FROM ecf_estados");
        db().insert(BaseTable("ecf_estados"), Row{{"cia_codigo", "01"},
                                                  {"loc_codigo", "01"},
                                                  {"tdo_codigo", c.type},
                                                  {"fac_codigo", 1},
                                                  {"fac_estado", c.state}});
        s.EcfResendMode = c.resend;
        s.EcfReplaceMode = c.replace;
        double_->clear();
        const QString ncf = QString(c.type) == "NC" ? "E340000000002" : "E340000000001";
        EXPECT_EQ(issue(request(c.type, ncf)), c.issued);
        if (c.issued) {
            EXPECT_EQ(double_->count(DgiiService::Reception), 1);
        } else {
            EXPECT_EQ(prompt.shown, QStringList{CreditDocumentEcfTextsOf(request(c.type).kind).alreadySent});
            EXPECT_EQ(double_->requests().size(), 0);
            EXPECT_EQ(record(c.type)->text("fac_estado"), c.state);
        }
    }
    EXPECT_EQ(CreditDocumentEcfTextsOf(CreditDocumentKind::SalesReturn).alreadySent,
              "Esta Devolucion ya fue enviada a DGII");
    EXPECT_EQ(CreditDocumentEcfTextsOf(CreditDocumentKind::CreditNote).alreadySent,
              QString::fromUtf8("Esta Nota de Crédito ya fue enviada a DGII"));
    EXPECT_EQ(CreditDocumentEcfTextsOf(CreditDocumentKind::CreditNote).resendQuestion,
              QString::fromUtf8("Desea REENVIAR el eNCF a esta Nota de crédito?"));
    EXPECT_EQ(ReplaceEcfNumberQuestion(), "Desea cambiar el eNCF a esta factura?");
}

// The refusals before anything is sent: a blank or broken number, a missing invoice,
// a location without its settings, an open transaction; a location that issues no
// e-CF does nothing.
TEST_P(ReturnEcfIssue, TheEntrysRefusalsSendNothing)
{
    ReturnEcfRequest r = request();
    r.numberText = "  ";
    try {
        issue(r);
        FAIL() << "no refusal";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("Debe especificar un numero de Factura. Por favor Verifíque.!"));
        EXPECT_EQ(e.focus(), "editdev_concepto");
    }
    r.numberText = "1 OR 1=1";
    EXPECT_THROW(issue(r), Refusal);

    r = request();
    r.shown.invoiceNumber = "9";
    try {
        issue(r);
        FAIL() << "no refusal";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("Transacción no encontrada. Por favor verifíque.!"));
        EXPECT_EQ(e.focus(), "editfac_codigo_referencia");
    }

    r = request();
    r.numberText = "7";
    EXPECT_FALSE(issue(r));
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Transacción no encontrada.!")});

    r = request();
    r.locationIssuesEcf = "N";
    EXPECT_FALSE(issue(r));
    EXPECT_EQ(prompt.shown, QStringList());

    const struct {
        const char* column;
        const char* message;
    } settings[] = {
        {"ambientetrabajo", "!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."},
        {"rutafacturacionecf",
         "!!Error!! La Ruta Para el Alojamiento de la Facturacion Electronica  no Esta Configurada.."},
        {"clavecertificado", "!!Error!! Debe Proveer una Clave de Certificado Valida.."},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.column);
        UseTestEcfSettings(db(), dir.path());
        db().execute(QString("UPDATE localidades SET %1 = ? WHERE cia_codigo = ? AND loc_codigo = ?")
                         .arg(setting.column),
                     {"", "01", "01"});
        EXPECT_FALSE(issue(request()));
        EXPECT_EQ(prompt.shown, QStringList{setting.message});
    }
    UseTestEcfSettings(db(), dir.path());

    {
        Transaction tx(db());
        EXPECT_THROW(issue(request()), UserError);
    }
    EXPECT_EQ(double_->requests().size(), 0);
    EXPECT_FALSE(record());

    // A certificate that does not open stops the attempt before the document is sent;
    // the error never shows the password.
    db().execute("UPDATE localidades SET clavecertificado = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                 {"clave-equivocada", "01", "01"});
    try {
        issue(request());
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_FALSE(e.text().contains("clave-equivocada")) << e.text().toStdString();
    }
    EXPECT_EQ(double_->count(DgiiService::Reception), 0);
    EXPECT_FALSE(record());
}

// In production the signed file goes to the hosting service when the location asks
// for it, and the issue then waits 2500 ms; the test environment never uploads.
TEST_P(ReturnEcfIssue, OnlyProductionUploadsToTheHostingService)
{
    const struct Case {
        const char* environment;
        const char* upload;
        int uploads;
        QList<int> pauses;
    } cases[] = {
        {"eCF", "S", 1, {1000, 1000, 2500}},
        {"eCF", "N", 0, {1000, 1000}},
        {"TesteCF", "S", 0, {1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.upload);
        db().execute("DELETE FROM ecf_estados");
        db().execute("UPDATE localidades SET ambientetrabajo = ?, subirxml = ?, url_envioxml = ?, "
                     "credencialeshosting = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {c.environment, c.upload, double_->hostingUrl(), "usuario:secreto", "01", "01"});
        double_->clear();
        ASSERT_TRUE(issue(request()));
        EXPECT_EQ(double_->count(DgiiService::Hosting), c.uploads);
        EXPECT_EQ(sleeper.pauses, c.pauses);
        EXPECT_FALSE(prompt.contains("secreto"));
    }
}

// Sent again unchanged, the document keeps its one signature: the same file and
// security code as its printout.
TEST_P(ReturnEcfIssue, ADocumentSentAgainKeepsItsSignature)
{
    ASSERT_TRUE(issue(request()));
    const QString code = record()->text("codigo_seguridad");
    const QByteArray signedXml = readFile(attempt.v.ecfFilePath);
    s.EcfResendMode = true;
    double_->clear();
    ASSERT_TRUE(issue(request()));
    EXPECT_TRUE(attempt.reusedSignature);
    EXPECT_EQ(double_->count(DgiiService::Reception), 1);
    EXPECT_EQ(record()->text("codigo_seguridad"), code);
    EXPECT_EQ(readFile(attempt.v.ecfFilePath), signedXml);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnEcfIssue);
