/*
 * Prepares a database and a temporary home folder for tests that run the tax filings and compare
 * what they write. SetUp seeds the master rows, then a test adds documents through the insert
 * helpers, which store what they are given without checking that documents agree with each other.
 * The test passes ctx() and a request from may() to a filing, reads the file back with bytesOf()
 * and compares it with text built by lines(). Codes must match across helpers, because a payment
 * or return finds its invoice only through type, number and location.
 */
#pragma once

#include "output/FiscalFilings.h"
#include "platform/Money.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorbit::test {

// A month of sales of the sample company (RNC 131234567) in May 2024, under a
// temporary fixed folder. Customers: R1 with RNC 101010101, C1 with cédula
// 00112345678 only, R2 whose RNC was typed with dashes ("001-1234567-8").
class FiscalFilingsFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Environment variables belong to the whole process, so the old value is kept before the
        // overwrite for TearDown to put back; otherwise later tests would inherit this folder.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        // Company and location "01" are also the codes the helpers write by default.
        session.CurrentCompany = QStringLiteral("01");
        session.CurrentLocation = QStringLiteral("01");
        session.CurrentUser = QStringLiteral("ADMIN");
        db().execute("UPDATE companias SET cia_rnc = ? WHERE cia_codigo = ?", {"131234567", "01"});
        for (const auto& [code, description] :
             QList<std::pair<QString, QString>>{{"B01", "CREDITO FISCAL"}, {"B02", "CONSUMIDOR FINAL"},
                                                {"B04", "NOTA DE CREDITO"}})
            db().insert(BaseTable("comprobantes_fiscales"),
                        Row{{"cia_codigo", "01"}, {"ncf_codigo", code}, {"ncf_descripcion", description},
                            {"ncf_estado", "A"}});
        customer("R1", "101010101", "");
        customer("C1", "", "00112345678");
        // Without its dashes this RNC is 00112345678, the same digits as C1's cédula, so in a 607
        // only the fiscal number tells lines of R2 and C1 apart.
        customer("R2", "001-1234567-8", "");
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
        // One dollar is 58.50 pesos, dated before every document used here, so a sale of 100.00
        // dollars files as 5,850.00.
        db().insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)},
                                                           {"mon_codigo", "USD"},
                                                           {"mon_codigo_base", "DOP"},
                                                           {"mon_tasa", 58.5}});
    }

    void TearDown() override
    {
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return {db(), session, prompt}; }

    void customer(const QString& code, const QString& rnc, const QString& cedula)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", code}, {"clt_nombres", code},
                                               {"clt_rnc", rnc}, {"clt_cedula", cedula}, {"clt_estado", "A"}});
    }

    // Tests fill this by position, as in {"FC", 125, date, ...}, so a new field belongs at the end
    // with a default; inserted earlier it would shift the values of existing calls.
    struct Invoice {
        QString type;  // FC cash, FT credit, FF financed credit
        qint64 number;
        QDate date;
        QString cls;
        QString ncf;
        QString customer;
        // Amounts are decimal text in the invoice's own currency, before conversion, and are
        // parsed straight into Money without passing through a double.
        QString subtotal;
        QString tax;
        // "R" marks a voided invoice: the 607 leaves it out and the 608 lists it.
        QString state = QStringLiteral("A");
        QString currency = QStringLiteral("DOP");
        // Stored as quoted for the currency: 58.5 pesos per dollar, but 0.016 for a euro quoted
        // against the peso, where 100.00 becomes 100 / 0.016 = 6,250.00.
        double rate = 1;
        QString location = QStringLiteral("01");
    };

    void invoice(const Invoice& i)
    {
        // The net is derived, 100.00 + 18.00 = 118.00, and gross equals subtotal because the
        // discount is zero. Payments and detail lines are separate rows that the caller adds.
        const Money subtotal = Money::parse(i.subtotal), tax = Money::parse(i.tax);
        db().insert(BaseTable("facturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", i.location}, {"tdo_codigo", i.type},
                        {"fac_codigo", i.number}, {"fac_fecha", i.date}, {"clt_codigo", i.customer},
                        {"fac_bruto", subtotal.toVariant()}, {"fac_descuento", 0},
                        {"fac_subtotal", subtotal.toVariant()}, {"fac_impuesto", tax.toVariant()},
                        {"fac_neto", (subtotal + tax).toVariant()}, {"fac_estado", i.state}, {"ncf_codigo", i.cls},
                        {"fac_ncf", i.ncf}, {"mon_codigo", i.currency}, {"mon_tasa", i.rate}});
    }

    // `item` numbers the payments of one invoice from 1. Currency and rate are the payment's own,
    // so a dollar sale can be settled partly in pesos. The location is fixed at "01", so this
    // cannot pay an invoice of another location.
    void payment(const QString& type, qint64 number, int item, const QString& method, const QString& amount,
                 const QString& currency = QStringLiteral("DOP"), double rate = 1)
    {
        db().insert(BaseTable("facturas_formas_pago"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                        {"fpa_item", item}, {"fpa_codigo", method}, {"fpa_monto", Money::parse(amount).toVariant()},
                        {"mon_codigo", currency}, {"mon_tasa", rate}});
    }

    // A financed sale keeps its down payment here, not among the payment rows. The 607 files it
    // under its method and the remainder as credit: 11,800.00 - 1,800.00 = 10,000.00 for FF 46.
    void downPayment(const QString& type, qint64 number, const QString& amount, const QString& method)
    {
        db().insert(BaseTable("facturas_desglose"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                        {"fac_inicial", Money::parse(amount).toVariant()}, {"fpa_codigo", method}});
    }

    // Serves credit notes (NC) and returns (DV), in pesos only. The invoice is referenced twice,
    // by type and number and by fiscal number, and neither is checked, so a test can point at an
    // invoice that does not exist.
    void creditDocument(const QString& type, qint64 number, QDate date, const QString& cls, const QString& ncf,
                        const QString& invoiceType, qint64 invoiceNumber, const QString& invoiceNcf,
                        const QString& subtotal, const QString& tax, const QString& customer = QStringLiteral("R1"))
    {
        const Money s = Money::parse(subtotal), t = Money::parse(tax);
        db().insert(BaseTable("devoluciones_ventas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"dev_codigo", number},
                        {"dev_fecha", date}, {"clt_codigo", customer}, {"ncf_codigo", cls}, {"dev_ncf", ncf},
                        {"fac_ncf", invoiceNcf}, {"tdo_codigo_referencia", invoiceType},
                        {"fac_codigo_referencia", invoiceNumber}, {"dev_bruto", s.toVariant()},
                        {"dev_subtotal", s.toVariant()}, {"dev_impuesto", t.toVariant()},
                        {"dev_neto", (s + t).toVariant()}, {"dev_estado", "A"}, {"mon_codigo", "DOP"},
                        {"mon_tasa", 1}});
    }

    // The buyer of a cash sale to the walk-in customer, as the sale stores it.
    void walkIn(const QString& type, qint64 number, const QString& cedula)
    {
        // The customer code here is "1" even when the invoice names another customer. The cédula
        // is stored as typed, dashes included.
        db().insert(BaseTable("facturas_clientes_contado"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                        {"clt_codigo", "1"}, {"clt_nombres", "JUAN PEREZ"}, {"clt_cedula", cedula}});
    }

    // A note on account of customer `customer` applied to the invoice `invoiceType`
    // `invoiceNumber` (fiscal number `invoiceNcf`).
    void noteOnAccount(qint64 number, QDate date, const QString& ncf, const QString& customer, const QString& amount,
                       const QString& invoiceType, qint64 invoiceNumber, const QString& invoiceNcf)
    {
        // The class comes from the first three characters of the number, "B04" from "B0400000009".
        // No tax is stored, and the 607 files 0.00 for it.
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NCC"}, {"cxc_codigo", number},
                        {"cxc_item", 1}, {"clt_codigo", customer}, {"cxc_fecha", date}, {"cxc_estado", "A"},
                        {"cxc_monto_original", Money::parse(amount).toVariant()}, {"ncf_codigo", ncf.left(3)},
                        {"cxc_ncf", ncf}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}});
        // This detail row, not the header, ties the note to its invoice, and it applies the full
        // amount.
        db().insert(BaseTable("transacciones_cxc_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "NCC"}, {"cxc_codigo", number},
                        {"dcc_item", 1}, {"tdo_codigo_referencia", invoiceType},
                        {"cxc_codigo_referencia", invoiceNumber}, {"fac_ncf", invoiceNcf},
                        {"dcc_monto", Money::parse(amount).toVariant()}});
    }

    // The three documents every 607 case starts from: a B01 sale by card to R1, its
    // credit note and an E31 credit sale to C1.
    void threeDocuments()
    {
        invoice({"FC", 123, QDate(2024, 5, 15), "B01", "B0100000123", "R1", "10000.00", "1800.00"});
        payment("FC", 123, 1, "TC", "11800.00");
        creditDocument("NC", 7, QDate(2024, 5, 20), "B04", "B0400000007", "FC", 123, "B0100000123", "1000.00",
                       "180.00");
        // No payment row follows, so the 607 files the whole 5,900.00 as credit.
        invoice({"FT", 45, QDate(2024, 5, 18), "E31", "E310000000045", "C1", "5000.00", "900.00"});
    }

    // The rest of the month: a cash-and-card sale, a financed sale with a down payment,
    // a dollar sale, a voided one, two consumer receipts on either side of 250,000.00,
    // a return, a return of April's invoice and a note on account. The consumer
    // receipt of 250,000.00 was sold to a walk-in buyer who gave a cédula.
    void restOfMonth()
    {
        // Documents are inserted out of date order, while the expected 607 runs by date.
        invoice({"FC", 124, QDate(2024, 5, 3), "B01", "B0100000124", "R2", "5000.00", "900.00"});
        payment("FC", 124, 1, "EF", "3000.00");
        payment("FC", 124, 2, "TC", "2900.00");
        invoice({"FF", 46, QDate(2024, 5, 10), "E31", "E310000000046", "R1", "10000.00", "1800.00"});
        downPayment("FF", 46, "1800.00", "EF");
        invoice({"FC", 125, QDate(2024, 5, 12), "B01", "B0100000125", "R1", "100.00", "18.00", "A", "USD", 58.5});
        payment("FC", 125, 1, "TC", "118.00", "USD", 58.5);
        invoice({"FC", 126, QDate(2024, 5, 13), "B01", "B0100000126", "R1", "700.00", "126.00", "R"});
        // 211,864.40 + 38,135.59 = 249,999.99, one cent under the limit, so the 607 only
        // summarises it; one cent more on FC 128 gives 250,000.00 and a line of its own.
        invoice({"FC", 127, QDate(2024, 5, 21), "E32", "E320000000127", "1", "211864.40", "38135.59"});
        payment("FC", 127, 1, "EF", "249999.99");
        invoice({"FC", 128, QDate(2024, 5, 22), "E32", "E320000000128", "1", "211864.41", "38135.59"});
        payment("FC", 128, 1, "EF", "250000.00");
        walkIn("FC", 128, "402-2345678-1");
        creditDocument("DV", 3, QDate(2024, 5, 25), "E34", "E340000000003", "FF", 46, "E310000000046", "2000.00",
                       "360.00");
        // Dated in April, this sale gets no line in May's 607; it is there for DV 4 to modify,
        // which the annex counts among returns of earlier months.
        invoice({"FC", 99, QDate(2024, 4, 20), "B01", "B0100000099", "R1", "800.00", "144.00"});
        payment("FC", 99, 1, "EF", "944.00");
        creditDocument("DV", 4, QDate(2024, 5, 26), "E34", "E340000000004", "FC", 99, "B0100000099", "500.00",
                       "90.00");
        noteOnAccount(9, QDate(2024, 5, 28), "B0400000009", "R1", "300.00", "FC", 123, "B0100000123");
    }

    // An empty location list means every location. The cancellation type stays unset, and the 608
    // refuses to run until a test sets it.
    static FiscalFilingRequest may(QStringList locations = {})
    {
        FiscalFilingRequest r;
        r.from = QDate(2024, 5, 1);
        r.to = QDate(2024, 5, 31);
        r.companies = {QStringLiteral("01")};
        r.locations = locations;
        return r;
    }

    QByteArray bytesOf(const QString& name) const
    {
        QFile file(home.filePath("documentos/" + name));
        // A file that cannot be opened gives empty bytes, so the comparison fails instead of the
        // read. Without text mode, the carriage returns survive for the byte comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray lines(const QList<QByteArray>& l)
    {
        QByteArray out;
        // The last line ends in CRLF too, so splitting a file at '\n' leaves one empty item at the
        // end.
        for (const QByteArray& line : l)
            out += line + "\r\n";
        return out;
    }

    Session session;
    // Each test gets its own fixture object and so a fresh folder, deleted when that object is
    // destroyed, after TearDown. Checks that nothing was written rely on it starting empty.
    QTemporaryDir home;
    QByteArray previousHome;
};

}  // namespace quorbit::test
