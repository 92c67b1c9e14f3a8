// When an invoice's e-CF is signed: only once it validates against its schema, and
// only once per e-NCF, whatever number of prints and re-sends follow.

#include "invoicing/InvoiceEcfIssueFixture.h"

#include "ecf/SigningKeyCache.h"
#include "ecf/SigningService.h"
#include "invoicing/InvoiceReissue.h"
#include "sales/InvoicePrintFlow.h"
#include "session/FiscalNumbering.h"
#include "support/EcfTestSupport.h"
#include "support/SignatureVerifiers.h"

#include <QDateTime>
#include <QThread>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The files put in place under watched folders, counted by "folder/name": a file
// created, or renamed over an old one, is one write of it (a temporary file beside it
// is not counted).
class FileWrites {
public:
    explicit FileWrites(const QStringList& folders)
    {
#ifdef __linux__
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QString& folder : folders) {
            const int watch = m_fd < 0 ? -1 : inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                                                 IN_CREATE | IN_MOVED_TO);
            m_folders[watch] = QDir(folder).dirName();
        }
#else
        Q_UNUSED(folders);
#endif
    }
    ~FileWrites()
    {
#ifdef __linux__
        if (m_fd >= 0)
            close(m_fd);
#endif
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return m_fd >= 0 && !m_folders.contains(-1); }

    // The writes since the last call, of the files named `suffix`.
    QMap<QString, int> take(const QString& suffix)
    {
        QMap<QString, int> writes;
#ifdef __linux__
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (name.endsWith(suffix))
                    ++writes[m_folders.value(event->wd) + "/" + name];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
#else
        Q_UNUSED(suffix);
#endif
        return writes;
    }

private:
    int m_fd = -1;
    QMap<int, QString> m_folders;
};

class InvoiceEcfSigning : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        // Printing posts nothing, and the administrator reprints without a request.
        db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE cia_codigo = ?", {"N", "01"});
        s.UserIsAdministrator = true;
    }

    // A fiscal invoice (E31) of customer 4, or a consumer invoice (E32) of a walk-in
    // buyer under 250,000, saved with the grid's own amounts; `doc` keeps what the save
    // left in it, for a re-save.
    qint64 saveInvoice(bool consumer, const QList<TestSaleLine>& lines)
    {
        if (consumer) {
            doc = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
        } else {
            db().execute("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                         {"ENCARGADO DE COMPRAS", "01", "4"});
            doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
            doc.creditDocument = true;
            doc.clt_rnc = "999000012";
            doc.cpa_codigo = "30";
        }
        doc.settings.locationIssuesNcf = true;
        doc.lines.clear();
        AddSaleLines(doc, lines);
        return save(doc, EntryTotals(doc));
    }

    // Prints the invoice as the invoice screen does; the layouts print nothing.
    InvoicePrintResult print(const QString& type, qint64 number)
    {
        prompt.clear();
        InvoicePrintRequest request;
        request.documentType = type;
        request.numberText = QString::number(number);
        request.creditType = type == "FT";
        request.customerCode = type == "FT" ? "4" : "1";
        request.copies = 1;
        request.locationIssuesEcf = "S";
        request.sendEcfOnline = sendOnline;
        InvoicePrintHooks hooks;
        hooks.runLayout = [](const QString&, const InvoicePrintSettings&) { return LayoutRun{true}; };
        return PrintInvoice(dm, PlanInvoicePrint(dm, request, InvoicePrintPolicy::StandardInvoice()), hooks);
    }

    // A signature made within the same second as another carries the same signing
    // time; waiting for the next second makes a second signature tell itself apart.
    static void waitForTheNextSecond()
    {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == second)
            QThread::msleep(20);
    }

    QString fileName() const { return "999000004" + v.encf.trimmed() + ".xml"; }
    QByteArray mainFile() const { return readFile(QDir(folder).filePath(fileName())); }
    QByteArray summaryFolderFile() const { return readFile(QDir(folder250).filePath(fileName())); }

    SaleDocument doc;
};

// A document its schema refuses is neither signed nor stamped, queued nor sent: its
// unsigned files are removed, the state record stays pending as the save wrote it,
// and the user reads which element is wrong. The customer's RNC and the walk-in
// buyer's cédula reach the document as they were typed.
TEST_P(InvoiceEcfSigning, ADocumentItsSchemaRefusesIsNotSigned)
{
    struct Case {
        const char* name;
        bool consumer;
        const char* update;  // the buyer's identification, typed wrong
        const char* problem;
    };
    const QList<Case> cases = {
        {"fiscal invoice, RNC of ten digits", false,
         "UPDATE clientes SET clt_rnc = '9990000123' WHERE cia_codigo = '01' AND clt_codigo = '4'",
         "el elemento RNCComprador tiene el valor '9990000123', que no es un RNC o cédula válido."},
        {"consumer invoice, cédula with a letter", true,
         "UPDATE facturas_clientes_contado SET clt_cedula = '0010000000A' WHERE cia_codigo = '01'",
         "el elemento RNCComprador tiene el valor '0010000000A', que no es un RNC o cédula válido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDouble();
        const qint64 number = saveInvoice(c.consumer, {{"0001", 2, 250, 0, true}});
        const QString type = c.consumer ? "FC" : "FT";
        db().execute(c.update);
        EXPECT_FALSE(issue(type, number));
        const QString encf = db().scalar("SELECT fac_ncf FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND "
                                         "fac_codigo = ?",
                                         {"01", type, number})
                                 .toString()
                                 .trimmed();
        EXPECT_EQ(prompt.shown, QStringList{"El comprobante electrónico " + encf +
                                            " no cumple el formato de la DGII y no fue firmado: " + c.problem});
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
        EXPECT_EQ(QDir(folder250).entryList(QDir::Files), QStringList());
        EXPECT_EQ(v.securityCode, "");
        EXPECT_EQ(dgii().requests().size(), 0);
        const auto r = record(type, number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("fac_estado"), "P");
        EXPECT_EQ(r->text("estatus_proceso"), "Pendiente");
        EXPECT_EQ(r->text("codigo_seguridad"), "");
        EXPECT_EQ(r->text("url_imagen_qr"), "");
        EXPECT_EQ(r->text("enviar_sn"), "N");
    }
}

// In queue mode every print issues the e-CF again: a reprint uses the document
// signed at the first print, whose security code and stamp URL the customer's
// printout carries.
TEST_P(InvoiceEcfSigning, AReprintInQueueModeKeepsTheFirstSignature)
{
    sendOnline = "N";
    for (const bool consumer : {false, true}) {
        SCOPED_TRACE(consumer ? "consumer invoice under 250,000" : "fiscal invoice");
        const QString type = consumer ? "FC" : "FT";
        const qint64 number = saveInvoice(consumer, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 0, true}});
        const InvoicePrintResult first = print(type, number);
        ASSERT_EQ(first.end, InvoicePrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
        v = first.ecf;
        ASSERT_EQ(first.ecf.securityCode.size(), 6);
        const QByteArray main = mainFile();
        const QByteArray copy = summaryFolderFile();
        ASSERT_TRUE(main.contains("<SignatureValue>"));
        EXPECT_EQ(copy.isEmpty(), !consumer);

        waitForTheNextSecond();
        const InvoicePrintResult again = print(type, number);
        ASSERT_EQ(again.end, InvoicePrintEnd::Printed) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(again.ecf.securityCode, first.ecf.securityCode);
        EXPECT_EQ(again.ecf.stampUrl, first.ecf.stampUrl);
        EXPECT_EQ(mainFile(), main);
        EXPECT_EQ(summaryFolderFile(), copy);
        const auto r = record(type, number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("codigo_seguridad"), first.ecf.securityCode);
        EXPECT_EQ(r->text("url_imagen_qr"), first.ecf.stampUrl);
        EXPECT_EQ(r->text("enviar_sn"), "N");
        EXPECT_EQ(dgii().requests().size(), 0);
    }
}

// The re-issue screen's re-send (which sends at once) sends the file signed when
// the invoice was first issued into the queue, not a new signature.
TEST_P(InvoiceEcfSigning, AResendSendsTheFirstSignedFile)
{
    struct Case {
        const char* name;
        bool consumer;
        DgiiService service;
    };
    const QList<Case> cases = {
        {"fiscal invoice", false, DgiiService::Reception},
        {"consumer invoice under 250,000", true, DgiiService::SummaryReception},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDouble();
        s.EcfResendMode = false;
        sendOnline = "N";
        const QString type = c.consumer ? "FC" : "FT";
        const qint64 number = saveInvoice(c.consumer, {{"0001", 2, 250, 0, true}});
        ASSERT_TRUE(issue(type, number));
        const QString code = v.securityCode;
        const QString url = v.stampUrl;
        const QByteArray queued = mainFile();
        ASSERT_TRUE(queued.contains("<SignatureValue>"));

        waitForTheNextSecond();
        s.EcfResendMode = true;
        sendOnline = "S";
        ASSERT_TRUE(issue(type, number));
        const QList<RecordedRequest> sent = dgii().requests(c.service);
        ASSERT_EQ(sent.size(), 1);
        const RecordedPart* file = sent[0].part("xml");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->data, queued);
        EXPECT_EQ(mainFile(), queued);
        const auto r = record(type, number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("enviar_sn"), "S");
        EXPECT_EQ(r->text("codigo_seguridad"), code);
        EXPECT_EQ(r->text("url_imagen_qr"), url);
    }
    s.EcfResendMode = false;
}

// A new e-NCF is a new document: the renumbered invoice is signed anew under its new
// number, with a stamp of its own.
TEST_P(InvoiceEcfSigning, ARenumberSignsANewDocument)
{
    sendOnline = "N";
    const qint64 number = saveInvoice(false, {{"0001", 2, 250, 0, true}});
    ASSERT_TRUE(issue("FT", number));
    const QString firstEncf = v.encf.trimmed();
    const QString firstUrl = v.stampUrl;
    const QString firstFile = fileName();

    ReplacedEcfNumber replaced;
    {
        const LookupResult receipt = FindFiscalReceiptType(dm, "E31", false);
        Transaction tx(db());
        replaced = ReplaceInvoiceEcfNumber(dm, "FT", number, "E31", receipt.row.value_or(Row()));
        tx.commit();
    }
    ASSERT_NE(replaced.encf.trimmed(), firstEncf);
    s.EcfReplaceMode = true;
    const bool issued = issue("FT", number);
    s.EcfReplaceMode = false;
    ASSERT_TRUE(issued);
    EXPECT_EQ(v.encf.trimmed(), replaced.encf.trimmed());
    EXPECT_NE(fileName(), firstFile);
    const QByteArray renumbered = mainFile();
    EXPECT_TRUE(renumbered.contains("<eNCF>" + replaced.encf.trimmed().toUtf8() + "</eNCF>"));
    EXPECT_TRUE(renumbered.contains("<SignatureValue>"));
    EXPECT_NE(v.stampUrl, firstUrl);
    EXPECT_TRUE(v.stampUrl.contains("ENCF=" + replaced.encf.trimmed())) << v.stampUrl.toStdString();
    const auto r = record("FT", number);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("comprobante"), replaced.encf.trimmed());
    EXPECT_EQ(r->text("url_imagen_qr"), v.stampUrl);
}

// An invoice re-saved with other lines after its e-CF was signed (it is still
// pending, so the screen lets it be changed) gets a new signature over its new
// amounts: the old file is never sent for it.
TEST_P(InvoiceEcfSigning, AnInvoiceChangedAfterSigningIsSignedAnew)
{
    sendOnline = "N";
    const qint64 number = saveInvoice(false, {{"0001", 2, 250, 0, true}});
    ASSERT_TRUE(issue("FT", number));
    const QByteArray before = mainFile();
    ASSERT_TRUE(before.contains("<MontoTotal>590.00</MontoTotal>")) << before.toStdString();

    doc.lines.clear();
    AddSaleLines(doc, {{"0001", 3, 250, 0, true}});
    ASSERT_EQ(save(doc, EntryTotals(doc)), number);
    waitForTheNextSecond();
    sendOnline = "S";
    ASSERT_TRUE(issue("FT", number));
    const QByteArray after = mainFile();
    EXPECT_TRUE(after.contains("<MontoTotal>885.00</MontoTotal>")) << after.toStdString();
    EXPECT_TRUE(after.contains("<SignatureValue>"));
    const QList<RecordedRequest> sent = dgii().requests(DgiiService::Reception);
    ASSERT_EQ(sent.size(), 1);
    ASSERT_TRUE(sent[0].part("xml"));
    EXPECT_EQ(sent[0].part("xml")->data, after);
    EXPECT_EQ(record("FT", number)->text("codigo_seguridad"), v.securityCode);
}

// Each signed file is written once, signed: no unsigned copy is saved first and read
// back, and the summary folder's full e-CF is not written over the main file first.
TEST_P(InvoiceEcfSigning, EachSignedFileIsWrittenOnce)
{
    sendOnline = "N";
    struct Case {
        const char* name;
        bool consumer;
        QStringList written;  // folder/name, "#" standing for the document's file name
    };
    const QList<Case> cases = {
        {"fiscal invoice", false, {"ecf/#"}},
        {"consumer invoice under 250,000", true, {"ecf/#", "ecf250/#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 number = saveInvoice(c.consumer, {{"0001", 2, 250, 0, true}, {"0002", 1, 320, 0, true}});
        FileWrites writes({folder, folder250});
        if (!writes.watching())
            GTEST_SKIP() << "the folders cannot be watched here";
        ASSERT_TRUE(issue(c.consumer ? "FC" : "FT", number)) << prompt.shown.join(" | ").toStdString();
        QMap<QString, int> expected;
        for (const QString& file : c.written)
            expected[QString(file).replace("#", fileName())] = 1;
        EXPECT_EQ(writes.take(".xml"), expected);
        EXPECT_TRUE(verifiesWithLibrary(mainFile(), certificate.certificatePath));
        if (c.consumer) {
            EXPECT_TRUE(verifiesWithLibrary(summaryFolderFile(), certificate.certificatePath));
        }
    }
}

// The location's certificate file is decrypted once for the invoices issued with it,
// and read again when it is replaced or its password changes: a wrong password is
// refused, and no file is left for the document that could not be signed.
TEST_P(InvoiceEcfSigning, TheLocationsCertificateIsReadOnceWhileItAndItsPasswordStay)
{
    sendOnline = "N";
    const auto reads = [] { return SigningKeyCache::ForProcess().fileReads(); };
    const auto setPassword = [&](const QString& password) {
        db().execute("UPDATE localidades SET clavecertificado = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {password, "01", "01"});
    };
    ASSERT_TRUE(issue("FT", saveInvoice(false, {{"0001", 2, 250, 0, true}})));
    const int first = reads();
    for (const bool consumer : {false, true})
        ASSERT_TRUE(issue(consumer ? "FC" : "FT", saveInvoice(consumer, {{"0002", 1, 320, 0, true}})));
    EXPECT_EQ(reads(), first) << "the same file and password: no second read";

    setPassword("Clave equivocada");
    const qint64 refused = saveInvoice(false, {{"0003", 1, 100, 0, true}});
    QString message;
    try {
        issue("FT", refused);
    } catch (const EcfSigningError& e) {
        message = e.text();
    }
    EXPECT_EQ(message, QStringLiteral("La clave del certificado \"%1\" no es correcta.")
                           .arg(QDir::toNativeSeparators(certificate.path)));
    EXPECT_EQ(reads(), first + 1);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(fileName()))) << "nothing is written unsigned";

    const TestPkcs12 renewed = MakeTestPkcs12(dir.path(), "Clave renovada 2", "EMPRESA RENOVADA");
    ASSERT_EQ(renewed.path, certificate.path);
    setPassword(renewed.password);
    ASSERT_TRUE(issue("FT", refused));
    EXPECT_EQ(reads(), first + 2);
    EXPECT_TRUE(verifiesWithLibrary(mainFile(), renewed.certificatePath));
}

QUORBIT_ON_ALL_ENGINES(InvoiceEcfSigning);

}  // namespace
