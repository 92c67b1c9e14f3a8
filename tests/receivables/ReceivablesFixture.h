/*
 * Gives the receivables suites a session, a few document types and helpers that write rows
 * straight into the receivable, application, authorised-discount and receipt-queue tables. A test
 * names the fields it cares about in a parameter struct; the defaults describe one coherent case
 * around invoice FC-100 of customer C1 at company and location 01. The helpers store what they are
 * told and post nothing, so an application leaves the balance of its instalment as it was and a
 * test sets both sides itself. SetUp must run first: it fills the session that ctx() hands to the
 * code under test.
 */
#pragma once

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"

#include <QDate>

namespace quorbit::test {

// A company "01" with locations "01" and "02", an invoice type "FC" (class FT, debit
// side), a receipt type "RI", a credit-note type "NC" and a customer "C1"; each test
// adds the receivable rows it needs.
class ReceivablesTest : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJERO";
        type("FC", "FT", "D");
        // FT2 shares the class FT with FC but sits on the credit side, so a balance that picks
        // invoices by class alone would add it by mistake.
        type("FT2", "FT", "C");
        type("RI", "RI", "C");
        type("NC", "NC", "C");
    }

    // Builds a context from the present session at each call, so a test may change s and the next
    // ctx() carries the change.
    SessionContext ctx() { return {db(), s, prompt}; }

    // Amounts travel as decimal text rather than as double literals, so boundary values such as
    // 0.01 and 0.02 are stated exactly.
    static Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

    // Adds the type to company 01 alone; a suite that works in another company inserts that
    // company's types itself.
    void type(const QString& code, const QString& kind, const QString& side)
    {
        db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"},
                                                       {"tdo_codigo", code},
                                                       {"tdo_tipo", kind},
                                                       {"tdo_debito_credito", side}});
    }

    // Tests fill this with designated initialisers, which C++ accepts only in declaration order,
    // so moving a field breaks callers. Instalments of one document share the number and differ in
    // item and pag.
    struct Receivable {
        QString tdo = "FC";
        qint64 number = 100;
        int item = 1;
        QString pag = "01";
        const char* balance = "100";
        QDate due = QDate(2025, 1, 10);
        QString estado = "A";
        QString customer = "C1";
        QString location = "01";
        QDate lastPaid = QDate();
        const char* storedFee = "0";
    };
    void receivable(const Receivable& r)
    {
        // The original amount is set equal to the balance, so a row starts with nothing paid:
        // balance 300 gives original 300. cxc_fecha is fixed at 10/12/2024, and a test that
        // filters by document date has to update it.
        Row row{{"cia_codigo", "01"},
                                                        {"loc_codigo", r.location},
                                                        {"tdo_codigo", r.tdo},
                                                        {"cxc_codigo", r.number},
                                                        {"cxc_item", r.item},
                                                        {"pag_codigo", r.pag},
                                                        {"clt_codigo", r.customer},
                                                        {"cob_codigo", "COB1"},
                                                        {"ven_codigo", "V1"},
                                                        {"mon_codigo", "DOP"},
                                                        {"mon_tasa", 1.0},
                                                        {"cxc_fecha", QDate(2024, 12, 10)},
                                                        {"cxc_fecha_vence", r.due},
                                                        {"cxc_monto_original", M(r.balance).toVariant()},
                                                        {"cxc_balance", M(r.balance).toVariant()},
                                                        {"cxc_mora_pendiente", M(r.storedFee).toVariant()},
                                                        {"cxc_estado", r.estado}};
        // The default QDate() is invalid and stands for no payment yet: the column is then left
        // out of the row.
        if (r.lastPaid.isValid())
            row.insert("cxc_fecha_ultimo_pago", r.lastPaid);
        db().insert(BaseTable("transacciones_cxc"), row);
    }

    // A receipt (or note) header and its line on one instalment.
    struct Application {
        QString tdo = "RI";
        qint64 number = 1;
        int item = 1;
        // Header and line have states of their own, so a test can put a pending header over a
        // posted line and see which one the code reads.
        QString headerEstado = "A";
        QString lineEstado = "A";
        QString refTdo = "FC";
        qint64 refNumber = 100;
        QString refPag = "01";
        const char* monto = "0";
        const char* descuento = "0";
        QString location = "01";
    };
    // A receipt gets several lines by calling again with the same number and another item. The
    // first call alone writes the header, so a headerEstado given later for that receipt has no
    // effect: RI 7 with items 1 and 2 makes one header and two lines.
    void application(const Application& a)
    {
        // The query selects the constant 1, so a valid result means that the header exists,
        // whatever its state or customer.
        if (!db().scalar("SELECT 1 FROM transacciones_cxc WHERE cia_codigo = '01' AND loc_codigo = ? "
                         "AND tdo_codigo = ? AND cxc_codigo = ?",
                         {a.location, a.tdo, a.number})
                 .isValid())
            db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"},
                                                            {"loc_codigo", a.location},
                                                            {"tdo_codigo", a.tdo},
                                                            {"cxc_codigo", a.number},
                                                            {"cxc_item", 1},
                                                            {"clt_codigo", "C1"},
                                                            {"cxc_balance", Money().toVariant()},
                                                            {"cxc_estado", a.headerEstado}});
        // The late fee and the line's date are not filled here; a test that reads them sets them
        // by UPDATE.
        db().insert(BaseTable("transacciones_cxc_detalle"), Row{{"cia_codigo", "01"},
                                                                {"loc_codigo", a.location},
                                                                {"tdo_codigo", a.tdo},
                                                                {"cxc_codigo", a.number},
                                                                {"dcc_item", a.item},
                                                                {"tdo_codigo_referencia", a.refTdo},
                                                                {"cxc_codigo_referencia", a.refNumber},
                                                                {"pag_codigo_referencia", a.refPag},
                                                                {"dcc_monto", M(a.monto).toVariant()},
                                                                {"dcc_descuento", M(a.descuento).toVariant()},
                                                                {"dcc_estado", a.lineEstado}});
    }

    // Marks a document type as affecting receivables and promissory notes ('S' or 'N').
    void typeAffects(const QString& code, const QString& receivables, const QString& notes)
    {
        // Changes an existing row, so type() must have created the code first; an unknown code
        // matches nothing.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ?, tdo_afecta_pagares = ? "
                     "WHERE cia_codigo = '01' AND tdo_codigo = ?",
                     {receivables, notes, code});
    }

    // An authorised discount of customer C1 at location 01 (a blank instalment code
    // stands for the whole document).
    struct Authorised {
        QString tdo = "FC";
        qint64 number = 100;
        QString pag = "01";
        const char* capital = "0";
        const char* lateFee = "0";
    };
    void authorised(const Authorised& a)
    {
        // The discounts on capital and on the late fee go into separate columns, so a case can
        // grant one and leave the other at 0.
        db().insert(BaseTable("transacciones_cxc_descuento"), Row{{"cia_codigo", "01"},
                                                                  {"loc_codigo", "01"},
                                                                  {"clt_codigo", "C1"},
                                                                  {"tdo_codigo", a.tdo},
                                                                  {"cxc_codigo", a.number},
                                                                  {"pag_codigo", a.pag},
                                                                  {"tcd_monto_descuento", M(a.capital).toVariant()},
                                                                  {"tcd_descuento_cargo", M(a.lateFee).toVariant()}});
    }

    // A queued receipt of customer C1 with its application lines, as the queued-receipt
    // window stores it (by default 100.00 on FC-100 "01" and 40.00 on "02").
    struct QueuedLine {
        // The default lines of Queued build this struct by position, so the order of its first six
        // fields matters.
        QString pag = "01";
        const char* capital = "100";
        const char* discount = "0";
        const char* fee = "0";
        const char* pending = "100";
        QDate due = QDate(2025, 1, 10);
        QString tdo = "FC";
        qint64 number = 100;
    };
    struct Queued {
        QString tdo = "RP";
        qint64 number = 1;
        QString estado = "P";
        QString location = "01";
        QString customer = "C1";
        QDate fecha = QDate(2025, 3, 1);
        // Not computed from the lines. The default 140 is 100 + 40; a test that changes the lines
        // sets a matching total itself.
        const char* monto = "140";
        // Differs from the session's CAJERO, so by default the receipt was prepared by someone
        // other than the current user.
        QString user = "PREPARA";
        QList<QueuedLine> lines = {QueuedLine{}, QueuedLine{"02", "40", "0", "0", "100", QDate(2025, 2, 10)}};
    };
    void queued(const Queued& q)
    {
        db().insert(BaseTable("transaccion_cxc_cola"), Row{{"cia_codigo", "01"},
                                                           {"loc_codigo", q.location},
                                                           {"tdo_codigo", q.tdo},
                                                           {"cxc_codigo", q.number},
                                                           {"cxc_item", 1},
                                                           {"clt_codigo", q.customer},
                                                           {"cob_codigo", "COB1"},
                                                           {"ven_codigo", "V1"},
                                                           {"caj_codigo", "01"},
                                                           {"cxc_concepto", "PAGO EN COLA"},
                                                           {"cxc_referencia", "REF"},
                                                           {"cxc_fecha", q.fecha},
                                                           {"cxc_monto_original", M(q.monto).toVariant()},
                                                           {"cxc_monto_pagado", M(q.monto).toVariant()},
                                                           {"cxc_balance", Money().toVariant()},
                                                           {"cxc_estado", q.estado},
                                                           {"cxc_ind_impresa", "N"},
                                                           {"cxc_entrada_generada", "N"},
                                                           {"mon_codigo", "DOP"},
                                                           {"mon_tasa", 1.0},
                                                           {"usr_codigo_add", q.user}});
        int item = 0;
        // Lines are numbered from 1 in list order, since item is raised before it is stored. The
        // balance after payment is pending less capital less discount, and the fee does not enter
        // it: the default lines give 100 - 100 - 0 = 0 and 100 - 40 - 0 = 60.
        for (const QueuedLine& l : q.lines)
            db().insert(BaseTable("transaccion_cxc_cola_detalle"),
                        Row{{"cia_codigo", "01"},
                            {"loc_codigo", q.location},
                            {"tdo_codigo", q.tdo},
                            {"cxc_codigo", q.number},
                            {"dcc_item", ++item},
                            {"tdo_codigo_referencia", l.tdo},
                            {"cxc_codigo_referencia", l.number},
                            {"pag_codigo_referencia", l.pag},
                            {"dcc_fecha", q.fecha},
                            {"dcc_fecha_vence", l.due},
                            {"dcc_monto_pendiente", M(l.pending).toVariant()},
                            {"dcc_cargo", M(l.fee).toVariant()},
                            {"dcc_descuento", M(l.discount).toVariant()},
                            {"dcc_monto", M(l.capital).toVariant()},
                            {"dcc_balance_actual", (M(l.pending) - M(l.capital) - M(l.discount)).toVariant()},
                            {"dcc_estado", "P"}});
    }

    // The state of a queued receipt at location 01; blank when there is none.
    QString queuedState(const QString& tdo, qint64 number)
    {
        // A missing row gives an invalid QVariant, whose text is empty; trimming lets a padded
        // state compare equal to a plain "P".
        return db().scalar("SELECT cxc_estado FROM transaccion_cxc_cola WHERE cia_codigo = ? AND loc_codigo = ? AND "
                           "tdo_codigo = ? AND cxc_codigo = ?",
                           {"01", "01", tdo, number})
            .toString()
            .trimmed();
    }

    // Tests may change it freely: gtest builds a new fixture object for each test, so nothing
    // carries over.
    Session s;
};

}  // namespace quorbit::test
