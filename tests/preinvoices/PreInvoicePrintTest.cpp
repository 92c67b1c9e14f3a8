#include "preinvoices/PreInvoicePrintFixture.h"

#include "cash/DrawerMovements.h"
#include "cash/ShiftBalancingReport.h"
#include "platform/Errors.h"
#include "support/Workstations.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The printing sample (open cash box 01 on shift "1", closed box 02) with pre-invoice
// type PF authorising at print, counting in the drawer and moving stock, printing to the
// printer; a saved pre-invoice PF-1: 2 x 0001 at 100 and 3 x 0002 at 50, net 413.00.
class PreInvoicePrint : public PreInvoicePrintFixture {
protected:
    void SetUp() override
    {
        PreInvoicePrintFixture::SetUp();
        db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ?, tdo_ind_cuadre_caja = ?, "
                     "tdo_afecta_existencia = ?, tdo_entrada_salida = ?, tdo_vista_previa = ?, "
                     "tdo_formato_impresion = ?, tdo_ind_encabezados = ?, tdo_ind_logo = ? WHERE tdo_codigo = ?",
                     {"S", "S", "S", "S", "N", "G", "S", "N", "PF"});
        number = save(preInvoice());
        prompt.watch(db());
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        PreInvoicePrintFixture::TearDown();
    }

    using PreInvoicePrintFixture::preInvoice;
    static PreInvoice preInvoice() { return preInvoice({line("0001", 2, 100), line("0002", 3, 50)}); }

    PreInvoicePrintRequest request(const QString& cashBox = "01")
    {
        return PreInvoicePrintFixture::request(number, cashBox);
    }

    PreInvoicePrintResult print(const PreInvoicePrintRequest& r) { return PrintPreInvoice(ctx(), r, layouts, output); }
    PreInvoicePrintResult print() { return print(request()); }

    QString refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Refusal& e) {
            return e.text();
        }
        return {};
    }

    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
    double stock(const QString& article)
    {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE art_codigo = ? AND alm_codigo = ?",
                           {article, "01"})
            .toDouble();
    }
    QString authorised()
    {
        return db().scalar("SELECT prf_indicador_autorizada FROM prefacturas WHERE prf_codigo = ?", {number})
            .toString()
            .trimmed();
    }

    qint64 number = 0;
};

// The refusals before anything is read or written, in the order the print checks them.
TEST_P(PreInvoicePrint, RefusesWithoutTypeNumberCashBoxOrDocument)
{
    db().execute("UPDATE vendedores SET ven_codigo = ? WHERE ven_codigo = ?", {"99", "01"});
    const struct {
        QString type, number, box, text;
    } cases[] = {
        {"", "1", "01", "Debe especificar un tipo de documento."},
        {"PF", " ", "01", "Debe especificar un número de Pre-Factura."},
        {"PF", "999", "", "Debe especificar una caja."},
        {"PF", "999", "01", "Transacción no encontrada.!"},
        {"PF", "1x", "01", "Transacción no encontrada.!"},
        // The seller's row removed: the document is not found.
        {"PF", "1", "01", "Transacción no encontrada.!"},
    };
    for (const auto& c : cases) {
        PreInvoicePrintRequest r;
        r.documentType = c.type;
        r.numberText = c.number;
        r.cashBox = c.box;
        EXPECT_EQ(refusal([&] { print(r); }), c.text) << c.type.toStdString() << "-" << c.number.toStdString();
        EXPECT_EQ(refusal([&] { PreInvoiceTicket(ctx(), r, true, layouts, output); }), c.text);
    }
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(authorised(), "N");
}

// The first print authorises: the stock leaves once and one drawer movement is written
// in the open shift of the box written; a second print only prints.
TEST_P(PreInvoicePrint, FirstPrintPostsAndRecordsTheDrawerOnce)
{
    db().execute("UPDATE caja SET caj_turno = ? WHERE caj_codigo = ?", {"207", "01"});
    const PreInvoicePrintResult first = print();
    EXPECT_EQ(first.end, PreInvoicePrintEnd::Printed);
    EXPECT_TRUE(first.posted);
    EXPECT_EQ(authorised(), "S");
    EXPECT_EQ(stock("0001"), 98);
    EXPECT_EQ(stock("0002"), 97);
    const QList<Row> drawer = db().rows("SELECT * FROM cuadre_caja_detalle");
    ASSERT_EQ(drawer.size(), 1);
    const Row& m = drawer.first();
    EXPECT_EQ(m.text("tdo_codigo"), "PF");
    EXPECT_EQ(m.integer("trs_numero"), number);
    EXPECT_EQ(m.text("fpa_codigo"), "EF");
    EXPECT_EQ(m.text("ccd_estado"), "A");
    EXPECT_EQ(m.integer("ccd_item"), 1);
    EXPECT_EQ(m.text("trs_hora"), "1405");
    EXPECT_EQ(m.money("trs_monto"), *Money::fromText(u"413.00"));
    EXPECT_EQ(m.text("caj_codigo"), "01");
    EXPECT_EQ(m.text("ccd_turno"), "207");
    EXPECT_EQ(m.text("usr_codigo"), "OPERADOR");
    EXPECT_EQ(m.text("mon_codigo"), "DOP");
    EXPECT_EQ(m.date("trs_fecha"), QDate(2026, 12, 16));

    const PreInvoicePrintResult second = print();
    EXPECT_EQ(second.end, PreInvoicePrintEnd::Printed);
    EXPECT_FALSE(second.posted);
    EXPECT_EQ(stock("0001"), 98);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 1);
    EXPECT_EQ(documents.size(), 2);
    EXPECT_EQ(documents.first().name, "Prefactura PF-" + QString::number(number));
}

// The cash of a printed pre-invoice enters the drawer under the company's cash form,
// trimmed and upper-cased as every other document writes it: the drawer's balancing
// keeps one cash group, that of the company's cash form, with the pre-invoice listed
// in it.
TEST_P(PreInvoicePrint, TheDrawerTakesThePrintedCashUnderTheCompanysCashForm)
{
    db().execute("UPDATE parametros_fac SET par_fpa_codigo = ? WHERE cia_codigo = ?", {" ef ", "01"});
    EXPECT_EQ(CompanyCashForm(ctx()), "EF");
    ASSERT_TRUE(print().posted);
    EXPECT_EQ(db().scalar("SELECT fpa_codigo FROM cuadre_caja_detalle WHERE tdo_codigo = ?", {"PF"}).toString(), "EF");

    ShiftBalancingCriteria c;
    c.from = c.to = QDate(2026, 12, 16);
    c.drawer = "01";
    c.division = "01";
    const ShiftBalancingReport report = LoadShiftBalancing(ctx(), c, false);
    QStringList forms;
    for (const QVariantMap& group : report.summaryRows)
        if (!forms.contains(Row(group).text("fpa_codigo")))
            forms << Row(group).text("fpa_codigo");
    EXPECT_EQ(forms, QStringList{"EF"});
    QStringList listed;
    for (const QVariantMap& m : report.rows)
        listed << Row(m).text("tdo_codigo") + " " + Row(m).text("fpa_codigo") + " "
                      + Row(m).money("trs_monto").toPlainText();
    EXPECT_EQ(listed, QStringList{"PF EF 413.00"});
}

// A type that does not count in the drawer posts without a movement (an empty box
// taking the operator's own once the document is found); one that does not authorise
// at print only prints.
TEST_P(PreInvoicePrint, TheTypeDecidesWhatTheFirstPrintDoes)
{
    const struct {
        const char* authorises;
        const char* drawer;
        QString box, operatorBox;
        bool posted;
        QString boxWritten;
    } cases[] = {
        {"S", "N", "", "01", true, "01"},
        {"S", "N", "", "", true, ""},
        {"N", "S", "01", "", false, ""},
    };
    qint64 authorisedOne = 0;
    for (const auto& c : cases) {
        db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ?, tdo_ind_cuadre_caja = ? WHERE "
                     "tdo_codigo = ?",
                     {c.authorises, c.drawer, "PF"});
        number = save(preInvoice());
        if (!authorisedOne)
            authorisedOne = number;
        db().execute("UPDATE prefacturas SET caj_codigo = NULL WHERE prf_codigo = ?", {number});
        PreInvoicePrintRequest r = request(c.box);
        r.operatorCashBox = c.operatorBox;
        const PreInvoicePrintResult result = print(r);
        EXPECT_EQ(result.posted, c.posted) << c.authorises;
        EXPECT_EQ(result.cashBox, c.box.isEmpty() ? c.operatorBox : c.box);
        EXPECT_EQ(authorised(), c.posted ? "S" : "N");
        EXPECT_EQ(db().scalar("SELECT caj_codigo FROM prefacturas WHERE prf_codigo = ?", {number}).toString().trimmed(),
                  c.boxWritten);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);
    }
    // An operator's box is not taken by an authorised document.
    PreInvoicePrintRequest r = request("");
    r.operatorCashBox = "01";
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE tdo_codigo = ?", {"N", "PF"});
    r.numberText = QString::number(authorisedOne);
    EXPECT_EQ(print(r).cashBox, "");
}

// An applied or rejected pre-invoice is never posted by a print (its invoice moves the
// stock, or it was turned down): it prints only.
TEST_P(PreInvoicePrint, AppliedOrRejectedPreInvoicesOnlyPrint)
{
    for (const char* state : {"A", "R"}) {
        db().execute("UPDATE prefacturas SET prf_estado = ? WHERE prf_codigo = ?", {state, number});
        const PreInvoicePrintResult result = print();
        EXPECT_FALSE(result.posted) << state;
        EXPECT_EQ(result.end, PreInvoicePrintEnd::Printed);
        EXPECT_EQ(authorised(), "N");
        EXPECT_EQ(stock("0001"), 100);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);
    }
    EXPECT_EQ(documents.size(), 2);
}

// A posting that is refused rolls back the stock, the mark and the movement, says why
// after the rollback, and prints nothing.
TEST_P(PreInvoicePrint, RefusedPostingLeavesEverythingAsItWas)
{
    const qint64 shortOne = save(preInvoice({line("0002", 500, 10)}));
    const struct {
        qint64 document;
        QString box;
        QString text;
    } cases[] = {
        {number, "02", "Esta caja no está abierta!!!"},
        {number, "99", "Caja no encontrada."},
        {shortOne, "01", "Existencia insuficiente para los siguientes articulos: 0002"},
    };
    for (const auto& c : cases) {
        prompt.clear();
        PreInvoicePrintRequest r = request(c.box);
        r.numberText = QString::number(c.document);
        const PreInvoicePrintResult result = print(r);
        EXPECT_EQ(result.end, PreInvoicePrintEnd::PostingFailed);
        EXPECT_EQ(prompt.shown, QStringList{"No se puede actualizar debido al siguiente mensaje: " + c.text});
        EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas WHERE prf_indicador_autorizada = 'S'"), 0);
        EXPECT_EQ(stock("0001"), 100);
        EXPECT_EQ(stock("0002"), 100);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_TRUE(documents.isEmpty());
}

// The posting runs in its own transaction: with another routine's open it refuses and
// leaves that one open.
TEST_P(PreInvoicePrint, PostingNeverEndsATransactionItDidNotBegin)
{
    prompt.unwatch(db());
    db().begin();
    EXPECT_EQ(refusal([&] { AuthorisePreInvoiceAtPrint(ctx(), "PF", number, "01", QTime(9, 0)); }),
              kPreInvoicePrintOpenTransaction);
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    prompt.watch(db());
    EXPECT_EQ(authorised(), "N");
}

// Paper without a printer: said, the preview offered, nothing posted.
TEST_P(PreInvoicePrint, NoPrinterPostsNothingAndOffersThePreview)
{
    printerThere = false;
    for (const bool wantsPreview : {false, true}) {
        prompt.queueAnswer(wantsPreview);
        const PreInvoicePrintResult result = print();
        EXPECT_EQ(result.end, PreInvoicePrintEnd::NoPrinter);
        EXPECT_FALSE(result.posted);
        EXPECT_EQ(prompt.questions.size(), 1);
        prompt.clear();
        EXPECT_EQ(documents.size(), wantsPreview ? 1 : 0);
    }
    EXPECT_EQ(authorised(), "N");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);

    // On screen no printer is needed.
    db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ? WHERE tdo_codigo = ?", {"S", "PF"});
    EXPECT_TRUE(print().posted);
    EXPECT_TRUE(prompt.questions.isEmpty());
}

// A printer that fails once the print has posted: the posting stays and the user learns
// both; a printer failing on a print that posted nothing is the print's failure.
TEST_P(PreInvoicePrint, PrinterFailingAfterThePostingSaysSo)
{
    output.print = [](const ReportDocument&) { throw UserError("La impresora no responde."); };
    const PreInvoicePrintResult result = print();
    EXPECT_EQ(result.end, PreInvoicePrintEnd::OutputFailed);
    EXPECT_TRUE(result.posted);
    EXPECT_EQ(prompt.shown, QStringList{"La prefactura PF-" + QString::number(number) +
                                        " fue registrada, pero no se pudo imprimir: La impresora no responde."});
    EXPECT_EQ(authorised(), "S");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 1);

    prompt.clear();
    EXPECT_THROW(print(), UserError);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// Two workstations printing the same pre-invoice at once: one posts, one drawer row.
TEST_P(PreInvoicePrint, TwoWorkstationsPrintingPostOnce)
{
    QAtomicInt posted = 0;
    const QStringList failures = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        Session session = s;
        ScriptedPrompt quiet;
        SessionContext context{connection, session, quiet};
        PreInvoicePrintLayouts own;
        PreInvoiceOutput none;
        if (PrintPreInvoice(context, request(), own, none).posted)
            posted.fetchAndAddOrdered(1);
    });
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(posted.loadAcquire(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 1);
    EXPECT_EQ(stock("0001"), 98);
}

// The layout and its device: "TULEX" in any case prints the form on screen, without
// the type's device; "P" the roll; the letter otherwise, to the device of
// tdo_vista_previa.
TEST_P(PreInvoicePrint, ChoosesTheLayoutAndTheDevice)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE tdo_codigo = ?", {"N", "PF"});
    printerThere = false;  // only a print to paper would need one
    const struct {
        const char* format;  // par_formato_impresion
        const char* typeFormat;
        const char* preview;
        PreInvoiceLayout layout;
        std::optional<bool> maximisedPreview;
    } cases[] = {
        {"tulex", "P", "N", PreInvoiceLayout::Tulex, true},
        {"Tulex", "G", "N", PreInvoiceLayout::Tulex, true},
        {"TULEX ", "G", "S", PreInvoiceLayout::Tulex, true},
        {"", "P", "S", PreInvoiceLayout::Roll, false},
        {"", "G", "S", PreInvoiceLayout::Letter, true},
    };
    for (const auto& c : cases) {
        db().execute("UPDATE parametros_fac SET par_formato_impresion = ? WHERE cia_codigo = ?", {c.format, "01"});
        db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ?, tdo_vista_previa = ? WHERE "
                     "tdo_codigo = ?",
                     {c.typeFormat, c.preview, "PF"});
        documents.clear();
        previewed.clear();
        const PreInvoicePrintResult result = print();
        EXPECT_EQ(result.layout, c.layout) << c.format;
        ASSERT_EQ(documents.size(), 1) << c.format;
        EXPECT_EQ(previewed.first(), c.maximisedPreview) << c.format;
    }
    // To the printer when the type does not preview.
    printerThere = true;
    db().execute("UPDATE tipos_documentos SET tdo_vista_previa = ? WHERE tdo_codigo = ?", {"N", "PF"});
    previewed.clear();
    print();
    EXPECT_EQ(previewed, (QList<std::optional<bool>>{std::nullopt}));
}

// The heading, the logo and the prices on the letter; the company on the roll.
TEST_P(PreInvoicePrint, HeadingLogoAndPrices)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE tdo_codigo = ?", {"N", "PF"});
    QTemporaryDir dir;
    const QString logo = dir.filePath("logo.png");
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not read here");
    file.close();
    const struct {
        const char* heading;
        const char* logoFlag;
        QString logoFile;
        bool prices;
        bool addressShown;
        bool logoShown;
    } cases[] = {
        {"S", "S", logo, true, true, true},
        {"N", "S", dir.filePath("none.png"), true, false, false},
        {"S", "N", logo, false, true, false},
    };
    for (const auto& c : cases) {
        db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = ?, tdo_ind_logo = ? WHERE tdo_codigo = ?",
                     {c.heading, c.logoFlag, "PF"});
        db().execute("UPDATE localidades SET loc_logo = ?, loc_direccion = ? WHERE loc_codigo = ?",
                     {" " + c.logoFile + " ", "AV. PRINCIPAL 1", "01"});
        documents.clear();
        PreInvoicePrintRequest r = request();
        r.showPrices = c.prices;
        print(r);
        ASSERT_EQ(documents.size(), 1);
        const ReportDocument& d = documents.first();
        EXPECT_EQ(d.find("dbLoc_Direccion") != nullptr, c.addressShown) << c.heading;
        EXPECT_EQ(d.find("imgLogo") != nullptr, c.logoShown) << c.logoFlag;
        for (const char* name : {"lblPrecio", "lblItbis", "lblSubtotalMoneda", "dbDpf_Precio", "dbDpf_Neto",
                                 "dbPrf_Subtotal"})
            EXPECT_EQ(d.find(name) != nullptr, c.prices) << name;
        ASSERT_NE(d.find("dbDpf_Cantidad"), nullptr);
        EXPECT_EQ(d.find("dbDpf_Cantidad")->text, "2.00");
        EXPECT_NE(d.find("dbPrf_Neto"), nullptr);
    }

    db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ?, tdo_ind_encabezados = ? WHERE "
                 "tdo_codigo = ?",
                 {"P", "N", "PF"});
    documents.clear();
    print();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first().find("dbCia_Descripcion"), nullptr);
    ASSERT_NE(documents.first().find("lblHora"), nullptr);
    EXPECT_EQ(documents.first().find("lblHora")->text, "14:05:33");
}

// The interest-transparent pre-invoice prints the letter whatever the type's print
// format, its unit price with interest, and "Imprimir Precio" hides the prices,
// amounts and total (the ITBIS and subtotal stay); a standard print after it is the
// standard letter again.
TEST_P(PreInvoicePrint, PricesWithInterestOnTheLetter)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ?, tdo_formato_impresion = ? WHERE "
                 "tdo_codigo = ?",
                 {"N", "P", "PF"});
    db().execute("UPDATE prefacturas_detalle SET dpf_precio_itbis = ? WHERE tdo_codigo = ?", {612.8, "PF"});
    const QStringList interestHidden{"lblPrecio", "lblImporte", "dbDpf_Precio", "dbDpf_Neto", "lblTotal",
                                     "dbPrf_Neto"};
    for (const bool prices : {true, false}) {
        SCOPED_TRACE(prices);
        documents.clear();
        PreInvoicePrintRequest r = request();
        r.pricesWithInterest = true;
        r.showPrices = prices;
        EXPECT_EQ(print(r).layout, PreInvoiceLayout::Letter);
        ASSERT_EQ(documents.size(), 1);
        const ReportDocument& d = documents.first();
        for (const QString& name : interestHidden)
            EXPECT_EQ(d.find(name) != nullptr, prices) << name.toStdString();
        for (const char* name : {"lblItbis", "dbPrf_Subtotal", "dbPrf_Impuesto"})
            EXPECT_NE(d.find(name), nullptr) << name;
        if (prices) {
            EXPECT_EQ(d.find("dbDpf_Precio")->text, "612.80");
        }
    }
    db().execute("UPDATE tipos_documentos SET tdo_formato_impresion = ? WHERE tdo_codigo = ?", {"G", "PF"});
    documents.clear();
    print();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_NE(documents.first().find("dbPrf_Neto"), nullptr);
    ASSERT_NE(documents.first().find("dbDpf_Precio"), nullptr);
    EXPECT_NE(documents.first().find("dbDpf_Precio")->text, "612.80");
}

// The payment plan under the letter's totals, hidden without an instalment amount.
TEST_P(PreInvoicePrint, PaymentPlanCaptions)
{
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE tdo_codigo = ?", {"N", "PF"});
    const struct {
        const char* initial;
        int instalments;
        const char* amount;
        QString initialText, instalmentsText;
    } cases[] = {
        {"1500", 3, "1000", "INICIAL DE RD$ 1,500.00", "3 CUOTAS DE RD$ 1,000.00"},
        {"0", 12, "85.5", "INICIAL DE RD$ 0.00", "12 CUOTAS DE RD$ 85.50"},
        {"1500", 3, "0", {}, {}},
    };
    for (const auto& c : cases) {
        db().execute("UPDATE prefacturas SET prf_inicial = ?, prf_cantidad_cuotas = ?, prf_monto_cuota = ? WHERE "
                     "prf_codigo = ?",
                     {c.initial, c.instalments, c.amount, number});
        documents.clear();
        print();
        ASSERT_EQ(documents.size(), 1);
        const ReportItem* initial = documents.first().find("lblInicial");
        const ReportItem* instalments = documents.first().find("lblCuotas");
        EXPECT_EQ(initial ? initial->text : QString(), c.initialText);
        EXPECT_EQ(instalments ? instalments->text : QString(), c.instalmentsText);
    }
}

// The ticket: the company, the customer, the amount and the bar code of type and
// number, on the device of vista_previa_ticket_prefactura; it posts nothing.
TEST_P(PreInvoicePrint, TicketSummarisesAndPostsNothing)
{
    for (const bool preview : {true, false}) {
        documents.clear();
        previewed.clear();
        const PreInvoicePrintResult result = PreInvoiceTicket(ctx(), request(), preview, layouts, output);
        EXPECT_EQ(result.layout, PreInvoiceLayout::Ticket);
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(previewed.first(), preview ? std::optional<bool>(false) : std::nullopt);
        const ReportDocument& d = documents.first();
        ASSERT_NE(d.find("bcPrf_Codigo_Barra"), nullptr);
        EXPECT_EQ(d.find("bcPrf_Codigo_Barra")->kind, ReportItemKind::BarCode128);
        EXPECT_EQ(d.find("bcPrf_Codigo_Barra")->text, "PF" + QString::number(number));
        EXPECT_EQ(d.find("dbNombre_Cliente")->text, "CLIENTE DOS");
        EXPECT_EQ(d.find("lblMonto")->text, "MONTO: RD$");
        EXPECT_EQ(d.find("dbPrf_Neto")->text, "413.00");
        EXPECT_EQ(d.findAll("bcPrf_Codigo_Barra").size(), 1);
    }
    EXPECT_EQ(authorised(), "N");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cuadre_caja_detalle"), 0);
}

QUORBIT_ON_ALL_ENGINES(PreInvoicePrint);

}  // namespace
