/*
 * Prepares everything needed to print one receipt and records what the printing does to the
 * outside. SetUp fills the database with a receipt ready to print, points the mail account at a
 * local server double, and installs hooks that note each call instead of opening windows or using
 * a printer. Tests adjust the rows, options or hooks first, then call print(), then compare the
 * recorded lists and the stored rows. The row helpers take small structs whose defaults describe
 * receipt RI01-77, so a test names only the fields that differ.
 */
#pragma once

#include "platform/Errors.h"
#include "receivables/ReceiptPrint.h"
#include "receivables/ReceivablesFixture.h"
#include "support/SmtpDouble.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorbit::test {

// Company "01" ("COMERCIAL DEMO SRL", its e-mail and web site), location "01", the
// user CAJERO ("MARIA CAJERA"), collector COB1, customer C1 (ANA PEREZ), the payment
// method EF, invoice FC-100 with two instalments of 100.00, and the income receipt
// RI01-77 ("Recibo de Ingreso", class RI) saved pending: 60.00 on instalment 01, paid
// in cash. Reports reach the printer unless a test says otherwise; the mail goes to
// the SMTP double.
class ReceiptPrintTest : public ReceivablesTest {
protected:
    // The order matters: the base opens the way to the database, the rows follow, and the mail
    // account and hooks come last, before any test can print.
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // A fatal assertion, since the settings folder set next would be meaningless without a
        // usable temporary directory.
        ASSERT_TRUE(folder.isValid());
        // QTemporaryDir::path() has no trailing separator, so one is added to make this a folder
        // prefix.
        s.SettingsFolder = folder.path() + "/";
        s.LocationDescription = "SUCURSAL CENTRO";
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"},
                                                {"cia_descripcion", "COMERCIAL DEMO SRL"},
                                                {"cia_email", "info@demo.example"},
                                                {"cia_web", "www.demo.example"}});
        db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"},
                                                  {"loc_codigo", "01"},
                                                  {"loc_descripcion", "SUCURSAL CENTRO"},
                                                  {"loc_direccion", "AV. DUARTE 10"},
                                                  {"loc_telefono", "809-555-0101"},
                                                  {"loc_fax", "809-555-0102"},
                                                  {"loc_indicador", "N"}});
        // The customer starts without notifications and without an address, so printing mails
        // nothing to the customer until a test calls notifies().
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_nombres", "ANA"},
                                               {"clt_apellidos", "PEREZ"},
                                               {"clt_cedula", "00100000011"},
                                               {"clt_direccion", "CALLE 5 NO. 3"},
                                               {"clt_descripcion", "ENSANCHE LUPERON"},
                                               {"clt_telefono", "809-555-0200"},
                                               {"clt_recibe_notificacion", "N"},
                                               {"clt_email", ""}});
        db().insert(BaseTable("cobradores"), Row{{"cia_codigo", "01"}, {"cob_codigo", "COB1"}, {"cob_nombre", "JUAN COBRADOR"}});
        db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"}, {"usr_nombre", "MARIA CAJERA"}, {"usr_estado", "A"}});
        db().insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"}, {"fpa_codigo", "EF"}, {"fpa_descripcion", "EFECTIVO"}});
        // type() comes before describe(), which only updates: for a code that has no row yet it
        // would silently change nothing.
        type("RI01", "RI", "C");
        describe("RI01", "Recibo de Ingreso", "C");
        describe("FT2", "Pago a Factura", "C");
        // Both instalments belong to invoice FC-100 and differ in item, number and due date. The
        // receipt line below refers to the first of them.
        receivable({.pag = "01", .due = QDate(2025, 1, 10)});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        // Header, detail and payment are written with their defaults, which agree with each other:
        // the same document number and 60 in each. A test that changes one amount has to keep the
        // others in step.
        receipt({});
        line({});
        payment({});

        account.host = "127.0.0.1";
        // The port is read from the running double and not fixed, so the account must be filled in
        // after the server exists.
        account.port = server.port();
        account.user = "envios@demo.example";
        account.password = "Clave 1";
        account.sender = "envios@demo.example";
        account.caFile = server.caFile();
        // The double is given the same user and password as the account above. If one side
        // changes, the other has to follow or the login no longer matches.
        server.setAccount("envios@demo.example", "Clave 1");
        // A fixed print time keeps the rendered reports the same on every run.
        options.printedAt = QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9));
        hooks.showReprintFrame = [this](const ReprintRequest& r) { frames << r; };
        // Keeps the document and whether the printer was asked for, then answers with
        // reachesPrinter. A test sets that flag to false to act out a report that did not reach
        // the printer.
        hooks.outputReport = [this](const ReportDocument& doc, bool toPrinter) {
            docs << doc;
            printerAsked << toPrinter;
            return reachesPrinter;
        };
        // Writes a real file, because the mail attaches it and a test compares the attachment with
        // these bytes. The path is noted before the file is opened, so it is recorded even when
        // writing fails.
        hooks.writePdf = [this](const ReportDocument& doc, const QString& path) {
            pdfs << path;
            pdfDocs << doc;
            QFile file(path);
            // QFile::open does not create missing directories, so the target folder must have been
            // made before this hook is called.
            if (!file.open(QIODevice::WriteOnly))
                throw UserError("No se puede escribir " + path);
            file.write("%PDF-1.4 recibo");
        };
        hooks.clearWindow = [this] { ++cleared; };
        // Watching the database lets the prompt tell whether a message was shown while a
        // transaction was open, which TearDown then checks.
        prompt.watch(db());
    }

    // Every test built on this fixture also checks that no message appeared inside a transaction,
    // where waiting for the user would hold it open. The prompt stops watching before the base
    // tears down.
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        ReceivablesTest::TearDown();
    }

    // Sets the description and print format of an existing document type, with preview and print
    // authorisation both off, so that printing goes ahead without those steps.
    void describe(const QString& code, const QString& description, const QString& format)
    {
        db().execute("UPDATE tipos_documentos SET tdo_descripcion = ?, tdo_imprimir_cia = ?, tdo_formato_impresion = ?, "
                     "tdo_vista_previa = ?, tdo_autorizar_imprimir = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {description, "S", format, "N", "N", "01", code});
    }

    // Defaults describe the pending, authorised and not yet printed RI01-77. Designated
    // initialisers must name fields in the order declared here, so moving a field can break the
    // callers.
    struct Header {
        QString tdo = "RI01";
        qint64 number = 77;
        QString estado = "P";
        QString autorizada = "S";
        QString impresa = "N";
        const char* amount = "60";
    };
    // Inserts a receipt header whose original and paid amounts are both h.amount and whose balance
    // is zero. It adds no detail or payment rows; line() and payment() do that.
    void receipt(const Header& h)
    {
        db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"},
                                                        {"loc_codigo", "01"},
                                                        {"tdo_codigo", h.tdo},
                                                        {"cxc_codigo", h.number},
                                                        {"cxc_item", 1},
                                                        {"clt_codigo", "C1"},
                                                        {"cob_codigo", "COB1"},
                                                        {"mon_codigo", "DOP"},
                                                        {"mon_tasa", 1.0},
                                                        {"cxc_fecha", QDate(2025, 3, 1)},
                                                        {"cxc_concepto", "ABONO A FACTURA"},
                                                        {"cxc_monto_original", M(h.amount).toVariant()},
                                                        {"cxc_monto_pagado", M(h.amount).toVariant()},
                                                        {"cxc_balance", Money().toVariant()},
                                                        {"cxc_estado", h.estado},
                                                        {"cxc_autorizada", h.autorizada},
                                                        {"cxc_ind_impresa", h.impresa},
                                                        {"usr_codigo_add", "CAJERO"}});
    }

    // One detail line, by default 60 applied to instalment 01 of FC-100 with no discount or
    // charge.
    struct Line {
        QString tdo = "RI01";
        qint64 number = 77;
        int item = 1;
        QString refPag = "01";
        qint64 refNumber = 100;
        const char* monto = "60";
        const char* descuento = "0";
        const char* cargo = "0";
        QString estado = "P";
    };
    // The pending amount is 100 and the due date is that of instalment 01 whatever the struct
    // says, so a line on another instalment still carries these two values.
    void line(const Line& l)
    {
        db().insert(BaseTable("transacciones_cxc_detalle"), Row{{"cia_codigo", "01"},
                                                                {"loc_codigo", "01"},
                                                                {"tdo_codigo", l.tdo},
                                                                {"cxc_codigo", l.number},
                                                                {"dcc_item", l.item},
                                                                {"tdo_codigo_referencia", "FC"},
                                                                {"cxc_codigo_referencia", l.refNumber},
                                                                {"pag_codigo_referencia", l.refPag},
                                                                {"dcc_fecha", QDate(2025, 3, 1)},
                                                                {"dcc_fecha_vence", QDate(2025, 1, 10)},
                                                                {"dcc_monto_pendiente", M("100").toVariant()},
                                                                {"dcc_monto", M(l.monto).toVariant()},
                                                                {"dcc_descuento", M(l.descuento).toVariant()},
                                                                {"dcc_cargo", M(l.cargo).toVariant()},
                                                                {"dcc_estado", l.estado}});
    }

    // A cash payment of 60 by default. The cheque is a null QVariant, which is stored as NULL and
    // not as an empty text.
    struct Payment {
        QString tdo = "RI01";
        qint64 number = 77;
        const char* amount = "60";
        QVariant cheque = QVariant();
        QString approval = QString();
    };
    // The item is fixed at 1, so a second payment for the same receipt would carry the same item
    // number.
    void payment(const Payment& p)
    {
        db().insert(BaseTable("transacciones_cxc_formas_pago"), Row{{"cia_codigo", "01"},
                                                                    {"loc_codigo", "01"},
                                                                    {"tdo_codigo", p.tdo},
                                                                    {"cxc_codigo", p.number},
                                                                    {"fpa_codigo", "EF"},
                                                                    {"fpa_item", 1},
                                                                    {"fpa_monto", M(p.amount).toVariant()},
                                                                    {"mon_codigo", "DOP"},
                                                                    {"mon_tasa", 1.0},
                                                                    {"chk_numero", p.cheque},
                                                                    {"fpa_numero_aprobacion", p.approval}});
    }

    // The customer takes notifications at that address.
    void notifies(const QString& email)
    {
        db().execute("UPDATE clientes SET clt_recibe_notificacion = ?, clt_email = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"S", email, "01", "C1"});
    }

    // Options, account and hooks are passed as they stand at the call, so changes to them must
    // come before it.
    ReceiptPrintResult print(const QString& type = "RI01", const QString& number = "77")
    {
        return PrintReceipt(ctx(), type, number, options, account, hooks);
    }

    // Reads the header again after printing, to see its new state. The result is dereferenced
    // directly, so the receipt must exist.
    Row stored(const QString& type = "RI01", qint64 number = 77)
    {
        return *db().row("SELECT * FROM transacciones_cxc WHERE cia_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?",
                         {"01", type, number});
    }
    // The present balance of one instalment of FC-100, chosen by its number "01" or "02".
    Money instalment(const QString& pag)
    {
        return db().row("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo = ?",
                        {"FC", 100, pag})
            ->money("cxc_balance");
    }
    // The logged processes, oldest first, each as "process type-number", so that a test can
    // compare the whole trail with one list.
    QStringList audit()
    {
        QStringList out;
        for (const Row& r : db().rows("SELECT proceso, tdo_codigo, numero FROM proceso_ejecutado ORDER BY id"))
            out << r.text("proceso") + " " + r.text("tdo_codigo") + "-" + r.text("numero");
        return out;
    }
    // Every text of a rendered document, page after page.
    static QStringList texts(const ReportDocument& doc)
    {
        QStringList out;
        for (int page = 0; page < doc.pages.size(); ++page)
            out << doc.texts(page);
        return out;
    }

    // The directory is deleted with its contents when the fixture is destroyed, so PDFs do not
    // pass from one test to the next.
    QTemporaryDir folder;
    SmtpDouble server;
    SmtpAccount account;
    ReceiptPrintOptions options;
    ReceiptPrintHooks hooks;
    // The answer given by the outputReport hook, read at each call.
    bool reachesPrinter = true;
    // Filled together with printerAsked: the same index in both lists belongs to the same output
    // call.
    QList<ReportDocument> docs;
    QList<bool> printerAsked;
    QList<ReprintRequest> frames;
    // Filled together with pdfDocs, one path and one document for each PDF asked for. A test that
    // clears only one of them loses that pairing.
    QStringList pdfs;
    QList<ReportDocument> pdfDocs;
    int cleared = 0;
};

}  // namespace quorbit::test
