#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "output/ReportDocument.h"
#include "platform/Errors.h"
#include "pos/PosPrintFlow.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The point of sale as a cashier works the till: the sample database at location 01,
// which prints on paper and issues e-CF (sent to the tax authority's double). The cash
// type FC saves without the payment panel, posts when it is saved and prints on the
// letter layout. The cashier may not delete items; the supervisor who approves is the
// administrator, who holds the administrator right but not usr_borra_item. What the
// window prints and previews goes to `printed` and `previewed`; `printer` says whether
// a printer is there.
class PosTill : public PosWindowTest {
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        prompt.watch(db());
        const char* columns = "INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                              "usr_modifica_precio, usr_borra_item, usr_ind_administrador) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        db().execute(columns, {"CAJERO", "01", "CAJERO DE TURNO", "A", "S", "N", "N", "N"});
        db().execute(columns, {"JEFE", "01", "ADMINISTRADOR", "A", "N", "S", "N", "S"});
        s.CurrentUser = "CAJERO";
        s.UserIsCashier = true;
        s.LocationPrintType = "NOFISCAL";
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ?, tdo_presentar_desglose = ? WHERE "
                     "cia_codigo = ?",
                     {"S", "N", "01"});
        db().execute("UPDATE tipos_documentos SET tdo_modelo_impresion = ?, tdo_formato_impresion = ? WHERE "
                     "cia_codigo = ? AND tdo_codigo = ?",
                     {"1", "G", "01", "FC"});
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
        ecf.start(db());
    }
    void TearDown() override
    {
        ecf.stop();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PosWindowTest::TearDown();
    }

    std::unique_ptr<TFProPuntoVenta> open(QWidget* parent = nullptr)
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, parent, std::make_shared<NoPrinters>());
        w->setReportOutput([this](const ReportDocument& doc, int) {
            if (!printFailure.isEmpty())
                throw UserError(printFailure);
            printed.append(doc);
        });
        w->setReportPreview([this](const ReportDocument& doc) { previewed.append(doc); });
        w->setPrinterCheck([this] { return printer; });
        w->setSupervisorAuthorisation([this] { return db().row("SELECT * FROM usuarios WHERE usr_codigo = ?", {"JEFE"}); });
        ShowActive(w.get());
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return EditOf(w, name); }
    static QPushButton* button(QWidget* w, const char* name) { return ButtonOf(w, name); }
    static void ringUp(QWidget* w, const QString& code) { RingUp(w, code); }
    int sales() { return db().scalar("SELECT COUNT(*) FROM facturas").toInt(); }
    QString saleValue(const char* column, int number)
    {
        return db()
            .scalar(QStringLiteral("SELECT COALESCE(%1, ?) FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?")
                        .arg(QString::fromLatin1(column)),
                    {"", "FC", number})
            .toString();
    }
    // "Limpiar" clears the sale on screen: the administrator's approval is enough.
    void clearsWithTheAdministrator(TFProPuntoVenta* w)
    {
        prompt.clear();
        button(w, "btnLimpiar")->click();
        EXPECT_EQ(prompt.shown, QStringList());
        EXPECT_TRUE(w->sale().lines.isEmpty());
        EXPECT_EQ(edit(w, "editfac_codigo")->text(), "");
    }

    bool printer = true;
    QString printFailure;
    QList<ReportDocument> printed;
    QList<ReportDocument> previewed;
    EcfSentAtOnce ecf;
};

// ---------------------------------------------------------------------------------
// No printer, a print that fails after posting: the till is never locked

TEST_P(PosTill, WithoutAPrinterNothingIsSavedAndTheReceiptIsOfferedOnScreen)
{
    printer = false;
    auto w = open();
    ringUp(w.get(), "0001");
    ASSERT_EQ(w->sale().lines.size(), 1) << prompt.shown.join(" | ").toStdString();

    // Declined: nothing saved, nothing posted, and the point of sale's own words.
    prompt.clear();
    prompt.queueAnswer(false);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
    EXPECT_EQ(prompt.questions, QStringList({PosNoPrinterQuestion(true, "FC", "")}));
    EXPECT_FALSE(prompt.contains("Marque V.P.")) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(sales(), 0);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());
    EXPECT_EQ(w->sale().lines.size(), 1) << "the sale stays on screen";

    // F4 again asks again; "Limpiar" with the administrator's approval clears it.
    prompt.clear();
    prompt.queueAnswer(false);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(sales(), 0);
    clearsWithTheAdministrator(w.get());

    // Taken on screen: the sale is saved, posted and its receipt previewed; the screen
    // is then free for the next sale, and the window closes.
    ringUp(w.get(), "0001");
    prompt.clear();
    prompt.queueAnswer(true);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(sales(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(saleValue("fac_estado", 1), "A");
    EXPECT_EQ(previewed.size(), 1);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(w->sale().lines.isEmpty()) << prompt.shown.join(" | ").toStdString();
    button(w.get(), "BitBtn5")->click();
    EXPECT_FALSE(w->isVisible()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(PosTill, ASaleSavedButNotPrintedCanAlwaysBeLeft)
{
    struct Case {
        const char* name;
        bool leaveByClearing;  // "Limpiar" (approved by the administrator), else "Cerrar"
    };
    for (const Case c : {Case{"cleared", true}, Case{"closed", false}}) {
        SCOPED_TRACE(c.name);
        auto w = open();
        ringUp(w.get(), "0001");
        printFailure = "La impresora no responde.";
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
        const QString number = edit(w.get(), "editfac_codigo")->text();
        ASSERT_FALSE(number.isEmpty()) << prompt.shown.join(" | ").toStdString();
        // The failure says what was done.
        EXPECT_TRUE(prompt.contains(QStringLiteral("La factura FC-%1 fue registrada, pero no se pudo imprimir: La "
                                                   "impresora no responde.")
                                        .arg(number)))
            << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(saleValue("fac_estado", number.toInt()), "A");
        EXPECT_NE(saleValue("fac_ind_impresa", number.toInt()), "S");

        // F4 again fails again and locks nothing.
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F4);
        EXPECT_TRUE(prompt.contains("no se pudo imprimir")) << prompt.shown.join(" | ").toStdString();
        printFailure.clear();

        if (c.leaveByClearing) {
            clearsWithTheAdministrator(w.get());
            button(w.get(), "BitBtn5")->click();
        } else {
            prompt.clear();
            button(w.get(), "BitBtn5")->click();
            EXPECT_EQ(prompt.shown, QStringList());
        }
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_P(PosTill, AnAdministratorAtTheTillClearsWithoutAskingAnyone)
{
    s.CurrentUser = "JEFE";
    s.UserIsAdministrator = true;
    auto w = open();
    w->setSupervisorAuthorisation([]() -> std::optional<Row> {
        ADD_FAILURE() << "nobody is asked";
        return std::nullopt;
    });
    ringUp(w.get(), "0001");
    clearsWithTheAdministrator(w.get());
}

TEST_P(PosTill, TheWindowIsNotHeldAboveTheWindowThatOpenedIt)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    auto w = open(&main);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Closed before the window that opened it, which owns it.
    w->close();
    w.release();
}

// ---------------------------------------------------------------------------------
// The sale handed over by another window

TEST_P(PosTill, ASaleHandedOverIsLoadedOnceWhateverTheActivations)
{
    {
        auto w = open();
        ringUp(w.get(), "0001");
        button(w.get(), "btnGrabar")->click();
        ASSERT_EQ(saleValue("fac_estado", 1), "A") << prompt.shown.join(" | ").toStdString();
        w->close();
    }
    // "Facturas" showing the posted sale leaves it handed over.
    s.CurrentUser = "JEFE";
    s.UserIsCashier = false;
    s.PresetDocumentType = "FC";
    s.PresetDocumentNumber = 1;
    prompt.clear();
    auto w = open();
    EXPECT_EQ(prompt.shown, QStringList({"Esta factura está actualizada.!"}));
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "1");

    // Another window taking the focus and giving it back (as a message box does).
    QWidget other;
    other.show();
    for (int i = 0; i < 3; ++i) {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    EXPECT_EQ(prompt.shown, QStringList({"Esta factura está actualizada.!"}));
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "1");
    w->close();

    // A document the point of sale does not open (a receipt, a down-payment receipt)
    // is left to its own window: the point of sale opens on a new sale.
    for (const char* type : {"RI", "AN"}) {
        SCOPED_TRACE(type);
        s.PresetDocumentType = type;
        s.PresetDocumentNumber = 1;
        prompt.clear();
        auto next = open();
        EXPECT_EQ(edit(next.get(), "editfac_codigo")->text(), "");
        EXPECT_TRUE(next->sale().lines.isEmpty());
        EXPECT_EQ(s.PresetDocumentType, type);
        EXPECT_EQ(s.PresetDocumentNumber, 1);
        next->close();
    }
}

// ---------------------------------------------------------------------------------
// The keys and captions

TEST_P(PosTill, TheKeysTheCaptionsNameWorkFromAnywhereInTheWindow)
{
    auto w = open();
    ringUp(w.get(), "0001");
    // F3 from the comment box saves the sale, as "Grabar(F3)" says.
    prompt.clear();
    QLineEdit* comment = edit(w.get(), "editdfa_comentario");
    comment->setFocus();
    QTest::keyClick(comment, Qt::Key_F3);
    EXPECT_EQ(sales(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(printed.isEmpty());

    // F4 from the customer box prints it.
    QLineEdit* customer = edit(w.get(), "editclt_codigo");
    customer->setFocus();
    prompt.clear();
    QTest::keyClick(customer, Qt::Key_F4);
    EXPECT_EQ(printed.size(), 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(sales(), 1);

    // The customer box the cursor is in is checked first: a customer that does not
    // exist stops the key, the cursor stays and nothing is saved.
    ringUp(w.get(), "0001");
    customer->setFocus();
    customer->setText("999");
    prompt.clear();
    QTest::keyClick(customer, Qt::Key_F3);
    EXPECT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(sales(), 1);
}

TEST_P(PosTill, EveryCaptionAndNameReadsWholeAtTheWindowsSize)
{
    for (const QSize size : {QSize(1012, 686), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        auto w = open();
        w->setFixedSize(size);
        QApplication::processEvents();
        for (const QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            const int needed = QFontMetrics(b->font()).horizontalAdvance(b->text());
            EXPECT_LE(needed, b->contentsRect().width() - 6)
                << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
        }
        for (const char* name : {"editcliente", "editvendedor", "editdocumento"}) {
            const QLineEdit* e = edit(w.get(), name);
            ASSERT_FALSE(e->text().isEmpty()) << name;
            const int needed = QFontMetrics(e->font()).horizontalAdvance(e->text());
            EXPECT_LE(needed, e->contentsRect().width() - 8) << name << " \"" << e->text().toStdString() << "\"";
        }
    }
}

QUORBIT_ON_ALL_ENGINES(PosTill);

}  // namespace
