#include "invoicing/ui/TFProFacturasBatch.h"

#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/HttpRequests.h"
#include "ecf/TaxAuthorityClient.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "invoicing/ui/InvoicingWindows.h"
#include "platform/Notices.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/FiscalNumbering.h"
#include "session/ui/ChildWindows.h"
#include "ecf/ui/EcfRejectionPanel.h"
#include "support/SmtpDouble.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The texts a status label shows, in turn, as it is shown and painted.
class ShownTexts : public QObject {
public:
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
            const QString text = static_cast<QLabel*>(watched)->text();
            if (texts.isEmpty() || texts.last() != text)
                texts << text;
        }
        return false;
    }
};

const QString kInformation = QStringLiteral(
    "Información! Si desea reimprimir esta factura, por favor, cierre esta pantalla y abra la pantalla de registro de "
    "facturas.");

// The sample company at its e-CF location 01 (NOFISCAL, e-NCF numbered by company in
// class FT), a throwaway certificate and the tax authority played by a loopback
// double. Two credit fiscal invoices (E31) are saved as the invoice screen saves
// them: FT 1 with E310000000001 and FT 2 with E310000000002.
class ReissueScreen : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        s.LocationPrintType = "NOFISCAL";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        UseTestEcfSettings(db(), dir.path());
        dgii = std::make_unique<TaxAuthorityDouble>();
        ASSERT_TRUE(dgii->listening());
        authority = std::make_unique<TaxAuthorityScope>(*dgii);

        first = saveFiscalInvoice();
        second = saveFiscalInvoice();
    }

    void TearDown() override
    {
        screen.reset();
        authority.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    qint64 saveFiscalInvoice()
    {
        SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
        doc.creditDocument = true;
        doc.clt_rnc = "999000012";
        doc.cpa_codigo = "30";
        doc.lines = {SampleLine("0004", 3, 395)};
        const InvoiceTotals totals{M("1185"), M("0"), M("1185"), M("213.30"), M("1398.30"), M("870")};
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }

    // The invoice's e-CF issued as the invoice screen's print does: left in the send
    // queue, or sent and answered with `status`.
    void issueBefore(qint64 number, const QString& sendOnline, const DgiiAnswer& status = {})
    {
        if (sendOnline == "S")
            dgii->setAnswer(DgiiService::Status, status);
        EcfIssueValues v;
        ASSERT_TRUE(GenerareNCF(dm, "S", sendOnline, "FT", QString::number(number), v));
        dgii->clear();
        dgii->setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());
        prompt.clear();
    }

    // The monitor's hand-over, then the screen opened and activated.
    TFProFacturasBatch& open(qint64 number, bool resend, bool replace, bool automatic, const QString& location = {})
    {
        s.PresetDocumentType = "FT";
        s.PresetDocumentNumber = int(number);
        s.EcfResendMode = resend;
        s.EcfReplaceMode = replace;
        s.EcfAutomaticMode = automatic;
        screen = std::make_unique<TFProFacturasBatch>(dm, nullptr, location);
        screen->show();
        screen->FormActivate();
        QTest::qWait(10);  // a screen that closed itself is gone now
        return *screen;
    }

    QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) { return screen->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    Row invoice(qint64 number)
    {
        return db().row("SELECT fac_ncf, fac_concepto FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                        "tdo_codigo = ? AND fac_codigo = ?",
                        {"01", "01", "FT", number})
            .value_or(Row());
    }
    QString companySequence(const QString& receiptType = "E31")
    {
        return db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                           "ncf_codigo = ?",
                           {"01", "FT", receiptType})
            .toString()
            .trimmed();
    }
    void setCompanySequence(int last, int final)
    {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cia_codigo = ? "
                     "AND cld_codigo = ? AND ncf_codigo = ?",
                     {QString::number(last).rightJustified(10, '0'), QString::number(final), "01", "FT", "E31"});
    }
    // The invoice's state record at location 01, wherever the session stands.
    std::optional<Row> record(qint64 number)
    {
        const QString location = s.CurrentLocation;
        s.CurrentLocation = "01";
        std::optional<Row> r = OpenEcfEstado(dm, "FT", number);
        s.CurrentLocation = location;
        return r;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    std::unique_ptr<TaxAuthorityDouble> dgii;
    std::unique_ptr<TaxAuthorityScope> authority;
    std::unique_ptr<TFProFacturasBatch> screen;
    qint64 first = 0;
    qint64 second = 0;
};

// "R eNCF" on an invoice left in the send queue: the same e-NCF goes to the authority
// at once (the company itself only queues), by the user's click with its question and
// information, or by the automatic pass without a word, after which the screen closes.
TEST_P(ReissueScreen, ResendSendsAQueuedInvoiceAtOnce)
{
    struct Case {
        const char* name;
        bool automatic;
        QStringList questions;
        QStringList shown;
        bool openAfter;
    };
    const QList<Case> cases = {
        {"by hand", false, {"Desea REENVIAR el eNCF a esta factura?"},
         {"Desea REENVIAR el eNCF a esta factura?", kInformation}, true},
        {"automatic", true, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        issueBefore(first, "N");
        ASSERT_EQ(record(first)->text("enviar_sn"), "N");
        if (!c.automatic)
            prompt.queueAnswer(true);
        TFProFacturasBatch& w = open(first, true, false, c.automatic);
        if (!c.automatic)
            w.btn_ecfClick();
        EXPECT_EQ(prompt.questions, c.questions);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_GE(dgii->count(DgiiService::Reception), 1);
        const auto r = record(first);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("enviar_sn"), "S");
        EXPECT_EQ(r->text("fac_estado"), "1");
        EXPECT_EQ(invoice(first).text("fac_ncf"), "E310000000001");
        EXPECT_EQ(w.isVisible(), c.openAfter);
        if (c.openAfter) {
            EXPECT_FALSE(button("btnReasignareNCF")->isEnabled());
            EXPECT_FALSE(button("btn_ecf")->isEnabled());
        } else {
            EXPECT_FALSE(s.EcfResendMode);
            EXPECT_TRUE(s.PresetDocumentType.isEmpty());
        }
        prompt.clear();
        screen.reset();
    }
}

// "R eNCF" whose reception fails: the exchange runs in no transaction of the step (the
// scripted prompt fails any box shown inside one), the document stays in the queue,
// and the user is told.
TEST_P(ReissueScreen, AFailedResendLeavesTheInvoiceQueuedAndSaysSo)
{
    issueBefore(first, "N");
    dgii->setAnswer(DgiiService::Reception, DgiiAnswer::dropped());
    prompt.queueAnswer(true);
    TFProFacturasBatch& w = open(first, true, false, false);
    w.btn_ecfClick();
    EXPECT_FALSE(db().inTransaction());
    ASSERT_GE(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown.first(), "Desea REENVIAR el eNCF a esta factura?");
    EXPECT_NE(prompt.shown.last(), "Desea REENVIAR el eNCF a esta factura?");
    const auto r = record(first);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("enviar_sn"), "N");
    EXPECT_NE(r->text("fac_estado"), "1");
}

// "C eNCF" on a rejected invoice: the next number of the company's FT sequence,
// skipping (and using up) one that another invoice holds, replaces the e-NCF, the old
// one is named in the concept, and the new e-CF is sent. Only the hand-operated step
// asks, warns of the sequence's near end and informs.
TEST_P(ReissueScreen, RenumberGivesARejectedInvoiceTheNextFreeENcf)
{
    struct Case {
        const char* name;
        bool automatic;
        QStringList shown;
        bool openAfter;
    };
    const QList<Case> cases = {
        {"by hand", false,
         {"Desea cambiar el eNCF a esta factura?", NearEndOfSequenceText(), kInformation}, true},
        {"automatic", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE facturas SET fac_ncf = ?, fac_concepto = ? WHERE cia_codigo = ? AND tdo_codigo = ? "
                     "AND fac_codigo = ?",
                     {"E310000000001", "", "01", "FT", first});
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        issueBefore(first, "S", TaxAuthorityDouble::statusRejected());
        ASSERT_EQ(record(first)->text("estatus_proceso"), "Rechazado");
        // The next number, 2, stands on the second invoice; 3 leaves 9 before the end.
        setCompanySequence(1, 12);
        if (!c.automatic)
            prompt.queueAnswer(true);
        TFProFacturasBatch& w = open(first, false, true, c.automatic);
        if (!c.automatic)
            w.btnReasignareNCFClick();
        EXPECT_EQ(prompt.shown, c.shown);
        const Row f = invoice(first);
        EXPECT_EQ(f.text("fac_ncf"), "E310000000003");
        EXPECT_EQ(f.text("fac_concepto"), "Este eNCF sustituye el E310000000001");
        EXPECT_EQ(invoice(second).text("fac_ncf"), "E310000000002");
        EXPECT_EQ(companySequence(), "0000000003");
        EXPECT_EQ(w.ecfIssue().encf, "E310000000003");
        EXPECT_GE(dgii->count(DgiiService::Reception), 1);
        EXPECT_EQ(record(first)->text("fac_estado"), "1");
        EXPECT_EQ(w.isVisible(), c.openAfter);
        if (c.openAfter) {
            EXPECT_EQ(edit("editncf_secuencia")->text(), "0000000003");
            EXPECT_FALSE(button("btnReasignareNCF")->isEnabled());
        }
        prompt.clear();
        screen.reset();
    }
}

// What each mode shows: the step button of the mode, "Grabar(F3)" hidden, "V.P."
// ticked, and none of the standard screen's paperwork buttons.
TEST_P(ReissueScreen, EachModeShowsItsStepAndHidesTheSave)
{
    struct Case {
        const char* name;
        bool resend;
        bool replace;
        bool resendShown;
        bool replaceShown;
    };
    const QList<Case> cases = {
        {"resend", true, false, true, false},
        {"replace", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(first, c.resend, c.replace, false);
        ASSERT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->windowTitle(), "Registro de Facturas [Batch]");
        EXPECT_EQ(button("btn_ecf")->isVisible(), c.resendShown);
        EXPECT_EQ(button("btnReasignareNCF")->isVisible(), c.replaceShown);
        EXPECT_FALSE(button("btnGrabar")->isVisible());
        EXPECT_TRUE(screen->findChild<QCheckBox*>("chkVistaPrevia")->isChecked());
        for (const char* removed : {"btnRecibo", "btnPagare", "btnAnticipo", "BitBtn1", "BitBtn6"})
            EXPECT_FALSE(button(removed)->isVisible()) << removed;
        EXPECT_EQ(edit("editfac_codigo")->text(), QString::number(first));
        EXPECT_EQ(edit("editncf_codigo")->text(), "E31");
        EXPECT_EQ(prompt.shown, QStringList());
        screen.reset();
    }
}

// A handed-over invoice that does not exist at the location closes the screen without
// a word and clears the hand-over; the automatic pass then runs no step.
TEST_P(ReissueScreen, AMissingInvoiceClosesTheScreenSilently)
{
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        TFProFacturasBatch& w = open(999, true, false, automatic);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_FALSE(s.EcfResendMode);
        EXPECT_EQ(s.PresetDocumentNumber, 0);
        EXPECT_EQ(dgii->requests().size(), 0);
        screen.reset();
    }
}

// "C eNCF" refuses before anything is written: without a receipt type, at a location
// that issues no fiscal numbers (the invoice would be left with an empty e-NCF), and
// when the sequence is used up (rolled back: the number taken is given back).
TEST_P(ReissueScreen, RenumberRefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void()> beforeOpening;
        std::function<void()> arrange;
        QStringList shown;
        bool numberBoxEmptied;
    };
    const auto nothing = [] {};
    const QList<Case> cases = {
        {"no receipt type", nothing, [this] { edit("editncf_codigo")->clear(); },
         {"STOP!!! Debe digitar un tipo de NCF."}, false},
        {"location without fiscal numbers", [this] { s.LocationIssuesNcf = false; }, nothing,
         {NoFiscalNumbersText()}, false},
        {"sequence used up", nothing,
         [this] {
             setCompanySequence(12, 12);
             prompt.queueAnswer(true);
         },
         {"Desea cambiar el eNCF a esta factura?", ExhaustedSequenceText(),
          "Proceso cancelado debido al siguiente mensaje: "},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCompanySequence(2, 1000);
        s.LocationIssuesNcf = true;
        c.beforeOpening();
        TFProFacturasBatch& w = open(first, false, true, false);
        c.arrange();
        const QString sequenceBefore = companySequence();
        w.btnReasignareNCFClick();
        EXPECT_EQ(prompt.shown, c.shown);
        const Row f = invoice(first);
        EXPECT_EQ(f.text("fac_ncf"), "E310000000001");
        EXPECT_EQ(f.text("fac_concepto"), "");
        EXPECT_EQ(companySequence(), sequenceBefore);
        EXPECT_EQ(dgii->requests().size(), 0);
        EXPECT_EQ(edit("editfac_codigo")->text().isEmpty(), c.numberBoxEmptied);
        prompt.clear();
        screen.reset();
    }
}

// The screen works at the location handed to it, as a value, without moving the
// session's current location for the other windows: while it is open, and after the
// automatic pass has closed it.
TEST_P(ReissueScreen, TheHandedOverLocationDoesNotLeakIntoTheSession)
{
    struct Case {
        const char* name;
        bool viaHandOver;  // PresetDocumentLocation rather than the constructor
        bool automatic;
    };
    const QList<Case> cases = {
        {"constructor, by hand", false, false},
        {"hand-over, automatic", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        issueBefore(first, "N");
        // Another window has the session at an administrative location.
        s.CurrentLocation = "02";
        s.LocationPrintType = "ADM";
        s.LocationIssuesNcf = false;
        s.PresetDocumentLocation = c.viaHandOver ? "01" : "";
        TFProFacturasBatch& w = open(first, true, false, c.automatic, c.viaHandOver ? QString() : "01");
        EXPECT_EQ(w.workLocation(), "01");
        EXPECT_TRUE(s.PresetDocumentLocation.isEmpty());
        EXPECT_EQ(s.CurrentLocation, "02");
        EXPECT_EQ(s.LocationPrintType, "ADM");
        EXPECT_FALSE(s.LocationIssuesNcf);
        if (!c.automatic) {
            EXPECT_EQ(edit("editfac_codigo")->text(), QString::number(first));
            prompt.queueAnswer(true);
            w.btn_ecfClick();
            EXPECT_EQ(s.CurrentLocation, "02");
            screen->close();
        }
        EXPECT_EQ(record(first)->text("enviar_sn"), "S");
        EXPECT_EQ(s.CurrentLocation, "02");
        EXPECT_FALSE(s.LocationIssuesNcf);
        prompt.clear();
        screen.reset();
        s.CurrentLocation = "01";
        s.LocationPrintType = "NOFISCAL";
        s.LocationIssuesNcf = true;
    }
}

// The print of the re-issue screen: a rejected e-CF shows the authority's message in
// the rejection panel and prints nothing; otherwise the invoice prints, and the e-CF
// is never issued by the print (the queued one stays queued).
TEST_P(ReissueScreen, PrintStopsOnARejectedECfAndNeverIssues)
{
    struct Case {
        const char* name;
        bool rejected;
    };
    for (const Case& c : QList<Case>{{"rejected", true}, {"queued", false}}) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        if (c.rejected)
            issueBefore(first, "S", TaxAuthorityDouble::statusRejected());
        else
            issueBefore(first, "N");
        TFProFacturasBatch& w = open(first, true, false, false);
        QStringList layouts;
        w.setLayoutRunner([&](const QString& layout, const InvoicePrintSettings&) {
            layouts << layout;
            return LayoutRun{false};
        });
        w.btnImprimirClick();
        EcfRejectionPanel* panel = w.rejectionPanel();
        EXPECT_EQ(panel->isVisible(), c.rejected);
        if (c.rejected) {
            EXPECT_EQ(layouts, QStringList());
            EXPECT_FALSE(screen->findChild<QPlainTextEdit*>("memodgii")->toPlainText().isEmpty());
        } else {
            EXPECT_FALSE(layouts.isEmpty());
            EXPECT_EQ(record(first)->text("enviar_sn"), "N");
        }
        EXPECT_EQ(dgii->requests().size(), 0);
        EXPECT_TRUE(w.isVisible());
        prompt.clear();
        screen.reset();
    }
}

// A re-send that signs nothing (the location's working environment is missing) leaves
// no security code to print: the print, which issues nothing itself, says so and
// outputs nothing, and the invoice is not marked printed.
TEST_P(ReissueScreen, PrintRefusesAnInvoiceWhoseIssueSignedNothing)
{
    db().execute("UPDATE localidades SET ambientetrabajo = ? WHERE cia_codigo = ?", {"", "01"});
    TFProFacturasBatch& w = open(first, true, false, false);
    prompt.queueAnswer(true);
    w.btn_ecfClick();
    ASSERT_TRUE(prompt.shown.contains(
        "!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."))
        << prompt.shown.join(" | ").toStdString();
    prompt.clear();
    QStringList layouts;
    w.setLayoutRunner([&](const QString& layout, const InvoicePrintSettings&) {
        layouts << layout;
        return LayoutRun{true};
    });
    w.btnImprimirClick();
    EXPECT_EQ(layouts, QStringList());
    EXPECT_EQ(prompt.shown, QStringList{QString("STOP!!! El comprobante electrónico de la factura FT-%1 no ha sido "
                                                "firmado: reenvíe el eNCF antes de imprimirla.")
                                            .arg(first)});
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FT", first})
                  .toString()
                  .trimmed(),
              "N");
    EXPECT_EQ(dgii->requests().size(), 0);
}

// The re-issue screen's print e-mails the invoice as the standard screen's does: the
// PDF of its letter layout, named after the invoice at the screen's location.
TEST_P(ReissueScreen, ThePrintEmailsTheInvoice)
{
    issueBefore(first, "N");
    SmtpDouble server;
    ProgramSettings settings;
    settings.mailAccount.host = "127.0.0.1";
    settings.mailAccount.port = server.port();
    settings.mailAccount.user = "envios@empresa.example";
    settings.mailAccount.password = "Clave de correo 1";
    settings.mailAccount.sender = "envios@empresa.example";
    settings.mailAccount.caFile = server.caFile();
    dm.setSettings(settings);
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("documentos"));
    s.SettingsFolder = folder.path() + "/";
    db().execute("UPDATE clientes SET clt_recibe_notificacion = ?, clt_email = ? WHERE cia_codigo = ? AND "
                 "clt_codigo = ?",
                 {"S", "compras@cliente.example", "01", "4"});

    TFProFacturasBatch& w = open(first, true, false, false);
    w.setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{false}; });
    w.btnImprimirClick();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(mails.first().recipients, QList<QByteArray>{"compras@cliente.example"});
    const QString name = QString("FT-01-%1.pdf").arg(first);
    EXPECT_TRUE(mails.first().attachment(name.toUtf8()).startsWith("%PDF"));
    EXPECT_EQ(QString::fromUtf8(mails.first().header("Subject")),
              edit("editdocumento")->text() + QString(" No. %1").arg(first));
}

// On a rejected invoice pending its posting, the rejection panel's "Si" looks for the
// next e-NCF at once and sends it, also once the main window has cleared the modes:
// a rejected e-CF, though sent, is not an accepted one.
TEST_P(ReissueScreen, TheRejectionPanelsYesRenumbers)
{
    for (bool modesCleared : {false, true}) {
        SCOPED_TRACE(modesCleared ? "modes cleared" : "replace mode");
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        db().execute("UPDATE facturas SET fac_ncf = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                     {"E310000000001", "01", "FT", first});
        setCompanySequence(2, 1000);
        issueBefore(first, "S", TaxAuthorityDouble::statusRejected());
        TFProFacturasBatch& w = open(first, false, true, false);
        w.setLayoutRunner([](const QString&, const InvoicePrintSettings&) { return LayoutRun{false}; });
        w.btnImprimirClick();
        ASSERT_TRUE(w.rejectionPanel()->isVisible());
        QPushButton* yes = button("BitBtn9");
        ASSERT_TRUE(yes->isVisible());
        if (modesCleared)
            s.EcfReplaceMode = false;
        prompt.queueAnswer(true);
        yes->click();
        EXPECT_FALSE(w.rejectionPanel()->isVisible());
        EXPECT_EQ(invoice(first).text("fac_ncf"), "E310000000003");
        EXPECT_EQ(prompt.questions, QStringList{"Desea cambiar el eNCF a esta factura?"});
        EXPECT_EQ(w.ecfIssue().encf, "E310000000003");
        EXPECT_EQ(record(first)->text("fac_estado"), "1");
        prompt.clear();
        screen.reset();
    }
}

// A cash invoice of a walk-in buyer loads with the buyer's name as saved, even when
// its customer is now one the standard screen's customer box would refuse.
TEST_P(ReissueScreen, AWalkInBuyersInvoiceLoadsWithTheSavedName)
{
    SaleDocument doc = SampleInvoiceHeader("FC", "1", "COMPRADOR DE PASO", "E32");
    doc.lines = {SampleLine("0001", 2, 250)};
    const InvoiceTotals totals{M("500"), M("0"), M("500"), M("90"), M("590"), M("360")};
    Notices notices;
    const qint64 number = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    db().execute("UPDATE clientes SET clt_estado = ? WHERE cia_codigo = ? AND clt_codigo = ?", {"I", "01", "1"});
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = int(number);
    s.EcfResendMode = true;
    screen = std::make_unique<TFProFacturasBatch>(dm);
    screen->show();
    screen->FormActivate();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(edit("editfac_codigo")->text(), QString::number(number));
    EXPECT_EQ(edit("editcliente")->text(), "COMPRADOR DE PASO");
    EXPECT_EQ(prompt.shown, QStringList());
}

// The handed-over invoice is the screen's own, never left in the session: the session
// holds nothing once the screen took it, nor after "Limpiar(F9)", which empties the
// screen and keeps the save hidden and the standard screen's paperwork buttons away.
TEST_P(ReissueScreen, ClearingKeepsTheModeAndTheSessionHoldsNoInvoice)
{
    TFProFacturasBatch& w = open(first, true, false, false);
    EXPECT_EQ(edit("editfac_codigo")->text(), QString::number(first));
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    w.FormActivate();
    EXPECT_EQ(edit("editfac_codigo")->text(), QString::number(first)) << "a later activation keeps it";
    w.btnLimpiarClick();
    EXPECT_TRUE(edit("editfac_codigo")->text().isEmpty());
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
    EXPECT_FALSE(button("btnGrabar")->isVisible());
    for (const char* removed : {"btnRecibo", "btnPagare", "btnAnticipo", "BitBtn1"})
        EXPECT_FALSE(button(removed)->isVisible()) << removed;
    EXPECT_TRUE(button("btn_ecf")->isVisible());
}

// The e-CF monitor opens the screen by its class name.
TEST_P(ReissueScreen, IsRegisteredByClassName)
{
    WindowRegistry registry;
    RegisterInvoicingWindows(registry, dm);
    std::unique_ptr<QWidget> w(registry.create("TFProFacturasBatch"));
    EXPECT_NE(qobject_cast<TFProFacturasBatch*>(w.get()), nullptr);
}

// The screen only shows a saved invoice: unknown codes typed into its header boxes
// are let through without a word (an unknown currency becomes the company's), where
// the standard screen refuses them.
TEST_P(ReissueScreen, HeaderBoxesTakeUnknownCodesWithoutAWord)
{
    struct Case {
        const char* box;
        const char* typed;
        std::function<bool(TFProFacturasBatch&)> exit;
        const char* after;
    };
    const QList<Case> cases = {
        {"editmon_codigo", "XXX", [](TFProFacturasBatch& w) { return w.editmon_codigoExit(); }, "DOP"},
        {"editven_codigo", "999", [](TFProFacturasBatch& w) { return w.editven_codigoExit(); }, "999"},
        {"editcpa_codigo", "ZZ", [](TFProFacturasBatch& w) { return w.editcpa_codigoExit(); }, "ZZ"},
        {"editTdo_codigo", "PF", [](TFProFacturasBatch& w) { return w.editTdo_codigoExit(); }, "PF"},
    };
    TFProFacturasBatch& w = open(first, true, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        edit(c.box)->setText(c.typed);
        EXPECT_TRUE(c.exit(w));
        EXPECT_EQ(edit(c.box)->text(), c.after);
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// The monitor's automatic pass opens the screen once per document, one right after
// the other, before the window of the previous one has been released: each opening
// sends its own invoice.
TEST_P(ReissueScreen, TheAutomaticPassSendsEachDocumentItOpens)
{
    issueBefore(first, "N");
    issueBefore(second, "N");
    WindowRegistry registry;
    RegisterInvoicingWindows(registry, dm);
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.show();
    s.EcfAutomaticMode = true;
    for (qint64 number : {first, second}) {
        s.EcfResendMode = true;
        s.PresetDocumentType = "FT";
        s.PresetDocumentNumber = int(number);
        ASSERT_NE(ShowChildForm(dm, registry, area, "TFProFacturasBatch"), nullptr);
    }
    EXPECT_EQ(record(first)->text("enviar_sn"), "S");
    EXPECT_EQ(record(second)->text("enviar_sn"), "S");
    EXPECT_EQ(prompt.shown, QStringList());
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int open = 0;
    for (QMdiSubWindow* sub : area->subWindowList())
        open += sub->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 0);
}

// F4 in the grid while "Factura(F4)" is hidden prints the text-mode invoice, read
// again, on the ticket port: its seller looked up without a message, a number that is
// not there refused with its message; the screen stays open.
TEST_P(ReissueScreen, F4WithThePrintButtonHiddenPrintsTheTextInvoice)
{
    const QString port = dir.filePath("lpt1");
    QFile ports(dir.filePath("puertopvta.txt"));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
    ports.write(port.toUtf8() + "\n");
    ports.close();
    s.SettingsFolder = dir.path();
    db().execute("UPDATE facturas SET ven_codigo = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                 {"V9", "01", "FT", first});
    s.DocumentViewOnly = true;
    TFProFacturasBatch& w = open(first, true, false, false);
    ASSERT_TRUE(w.isVisible());
    ASSERT_FALSE(button("btnImprimir")->isVisible());
    prompt.clear();
    auto* grid = w.findChild<QTableWidget*>("sgDetalle");
    QTest::keyClick(grid, Qt::Key_F4);
    QFile ticket(port);
    ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
    const QByteArray text = ticket.readAll();
    ticket.close();
    EXPECT_TRUE(text.contains("Numero: " + QByteArray::number(first))) << text.constData();
    EXPECT_TRUE(text.contains("\r\nVendedor: \r\n")) << text.constData();
    EXPECT_EQ(prompt.shown, QStringList());

    QFile::remove(port);
    edit("editfac_codigo")->setText("999");
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(prompt.shown, QStringList{"Transacción no encontrada.!"});
    EXPECT_FALSE(QFile::exists(port));
    EXPECT_TRUE(w.isVisible());
}

// "Total Items" counts the lines of the invoice the screen loads.
TEST_P(ReissueScreen, TotalItemsCountsTheLoadedInvoicesLines)
{
    SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
    doc.creditDocument = true;
    doc.clt_rnc = "999000012";
    doc.cpa_codigo = "30";
    doc.lines = {SampleLine("0004", 3, 395), SampleLine("0001", 1, 250)};
    const InvoiceTotals totals{M("1435"), M("0"), M("1435"), M("258.30"), M("1693.30"), M("1050")};
    Notices notices;
    const qint64 twoLines = SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    struct Case {
        qint64 number;
        const char* items;
    };
    for (const Case& c : {Case{first, "1"}, Case{twoLines, "2"}}) {
        SCOPED_TRACE(c.number);
        open(c.number, true, false, false);
        auto* bar = screen->findChild<QHeaderView*>("HeaderControl3");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->model()->headerData(0, Qt::Horizontal).toString(), c.items);
        screen.reset();
    }
}

// "R eNCF" and "C eNCF" show the issue's progress on the status panel while they run,
// and leave it hidden.
TEST_P(ReissueScreen, TheStepsShowTheirProgressOnTheStatusPanel)
{
    struct Case {
        const char* name;
        bool resend;
    };
    for (const Case& c : {Case{"R eNCF", true}, Case{"C eNCF", false}}) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM ecf_estados WHERE cia_codigo = ?", {"01"});
        issueBefore(first, "N");
        prompt.queueAnswer(true);
        TFProFacturasBatch& w = open(first, c.resend, !c.resend, false);
        auto* panel = w.findChild<QLabel*>("Panel_Mensaes");
        ASSERT_NE(panel, nullptr);
        ShownTexts shown;
        panel->installEventFilter(&shown);
        if (c.resend)
            w.btn_ecfClick();
        else
            w.btnReasignareNCFClick();
        panel->removeEventFilter(&shown);
        // A re-send of a document signed before sends that document: it is not filled
        // again, and the panel shows the steps that run.
        EXPECT_TRUE(shown.texts.contains(c.resend ? "MSG" : "...Generando Factura XML"))
            << shown.texts.join(" | ").toStdString();
        EXPECT_FALSE(panel->isVisible());
        prompt.clear();
        screen.reset();
    }
}

QUORBIT_ON_ALL_ENGINES(ReissueScreen);

}  // namespace
