/*
 * Checks that the sample data is complete enough for the program's own walks: start-up, receipts,
 * e-NCF numbering, invoices of three kinds of company, and a return. The SampleDatabase tests
 * mostly follow the codes stored in one row to the rows they name, so a dangling code fails here.
 * Two of them first add data the shared sample leaves out, through CreateSampleOtherCompanies and
 * CreateSampleInvoiceToReturn. The plain tests at the end open the embedded database as a first
 * start does and write the note templates to a temporary folder.
 */
#include "platform/Notices.h"
#include "schema/SampleData.h"
#include "session/EmbeddedDatabase.h"
#include "session/FiscalNumbering.h"
#include "schema/SampleTemplates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace quorbit::test {
namespace {

// Keeps the contents() of DatabaseTest instead of overriding it. The tests read sample rows
// without making them first, so those contents must already hold the sample.
class SampleDatabase : public DatabaseTest {};

// Follows the location to its company, division and warehouse, as any of these codes without its
// row would leave the start without a usable location.
TEST_P(SampleDatabase, StartUpFindsCompanyLocationAndInventoryType)
{
    // Inner joins make this one check of three tables: a location without its link in
    // usuarios_localidades or without its company gives no row at all, and the ASSERT stops before
    // the row is read.
    const auto location = db().row(
        "SELECT l.div_codigo, l.alm_default, l.loc_tipo_impresion, l.loc_ind_ncf, l.ambientetrabajo, c.gs_interfa "
        "FROM localidades l "
        "INNER JOIN usuarios_localidades ul ON ul.cia_codigo = l.cia_codigo AND ul.loc_codigo = l.loc_codigo "
        "INNER JOIN companias c ON c.cia_codigo = l.cia_codigo "
        "WHERE ul.usr_codigo = ?",
        {""});
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->value("loc_tipo_impresion").toString(), "NOFISCAL");
    EXPECT_EQ(location->value("loc_ind_ncf").toString(), "S");
    EXPECT_EQ(location->value("ambientetrabajo").toString(), "TesteCF");
    EXPECT_EQ(location->value("gs_interfa").toString(), "N");
    EXPECT_TRUE(db().row("SELECT 1 FROM divisiones WHERE div_codigo = ?", {location->value("div_codigo")}).has_value());
    EXPECT_TRUE(db().row("SELECT 1 FROM almacenes WHERE alm_codigo = ?", {location->value("alm_default")}).has_value());
    // Exactly one is expected, so adding a second inventory type to company 01 fails here too.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tipos_inventario WHERE cia_codigo = '01'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM companias WHERE cia_codigo = '01' AND LENGTH(cia_rnc) = 9").toInt(), 1);
    // The sample holds no users. The location query above passes all the same, because it reads
    // usuarios_localidades without joining usuarios.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuarios").toInt(), 0);
}

TEST_P(SampleDatabase, CompanyCountersNumberCustomersRequestsAndCreditApplications)
{
    // The number is the last one used. Customer 5 is part of the sample, so a clt counter below 5
    // could give out a code that is already taken; the other two counters have given out nothing
    // yet.
    const std::pair<const char*, int> counters[] = {{"clt", 5}, {"cdc", 0}, {"scr", 0}};
    for (const auto& [code, last] : counters) {
        const auto row = db().row("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = '01' AND sec_codigo = ?", {code});
        ASSERT_TRUE(row.has_value()) << code;
        EXPECT_EQ(row->integer("sec_ultimo"), last) << code;
    }
}

// Works in two steps: each class listed must have at least one document type, and then no type at
// all, listed or not, may lack a sequence.
TEST_P(SampleDatabase, EveryDocumentTypeHasItsLocationSequence)
{
    const QStringList classes{"FT", "DV", "NC", "ND", "RI", "OI", "PF", "CV"};
    for (const QString& cls : classes)
        EXPECT_TRUE(db().row("SELECT 1 FROM tipos_documentos WHERE tdo_tipo = ?", {cls}).has_value()) << cls.toStdString();
    // Counts the types for which no sequence is found, so 0 means that none is missing. The join
    // to localidades inside the subquery keeps a sequence of a location that does not exist from
    // counting.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tipos_documentos t WHERE NOT EXISTS (SELECT 1 FROM "
                          "secuencia_documentos_loc s INNER JOIN localidades l ON l.cia_codigo = s.cia_codigo "
                          "AND l.loc_codigo = s.loc_codigo WHERE s.cia_codigo = t.cia_codigo AND s.tdo_codigo = t.tdo_codigo)")
                  .toInt(),
              0);
}

// A receipt on account can be taken on the sample: the receipt window's default type
// RI counts in the drawer; RP takes a breakdown and writes its accounting lines, every
// account its lines name being a detail account of the chart; customer 5's collector
// and seller exist.
TEST_P(SampleDatabase, ReceiptTypesFindTheirParametersAndAccounts)
{
    // Starts from the type code stored in parametros_cxc.tdo_ri rather than from a fixed code, so
    // the checks follow the parameter and an unset or unknown code gives no row.
    const std::optional<Row> ri = db().row("SELECT t.tdo_tipo, t.tdo_ind_cuadre_caja, t.tdo_debito_credito FROM "
                                           "parametros_cxc p INNER JOIN tipos_documentos t ON t.cia_codigo = "
                                           "p.cia_codigo AND t.tdo_codigo = p.tdo_ri WHERE p.cia_codigo = ?",
                                           {"01"});
    ASSERT_TRUE(ri);
    EXPECT_EQ(ri->text("tdo_tipo"), "RI");
    EXPECT_EQ(ri->text("tdo_ind_cuadre_caja"), "S");
    EXPECT_EQ(ri->text("tdo_debito_credito"), "C");
    const std::optional<Row> rp = db().row("SELECT * FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?",
                                           {"01", "RP"});
    ASSERT_TRUE(rp);
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{"tdo_tipo", "RI"},
                                                                      {"tdo_debito_credito", "C"},
                                                                      {"tdo_presentar_desglose", "S"},
                                                                      {"tdo_ediario_banco", "E"},
                                                                      {"tdo_ind_cuadre_caja", "S"},
                                                                      {"tdo_afecta_cxc", "S"}})
        EXPECT_EQ(rp->text(column), value) << column.toStdString();

    const QString account = QStringLiteral("SELECT cat_tipo FROM catalogo_cuentas WHERE cia_codigo = ? AND cat_codigo = ?");
    // Gives false both for a code missing from the chart and for an account whose cat_tipo is not
    // D, so an unset parameter fails in the same way as a wrong one.
    const auto detailAccount = [&](const QString& code) {
        const std::optional<Row> a = db().row(account, {"01", code});
        return a && a->text("cat_tipo") == "D";
    };
    EXPECT_TRUE(detailAccount(rp->text("cat_codigo")));
    const std::optional<Row> con = db().row("SELECT * FROM parametros_con WHERE cia_codigo = ?", {"01"});
    ASSERT_TRUE(con);
    for (const char* column : {"cat_efectivo", "cat_otros_ingresos", "cat_descuento_recibos", "cat_cargo_tarjeta",
                               "cat_itbis_tarjeta", "cat_diferencia_redondeo", "cat_intereses_nopercibidos",
                               "cat_intereses_percibidos"})
        EXPECT_TRUE(detailAccount(con->text(column))) << column;
    // The account comes from the customer's type and not from the customer, so the join also
    // proves that customer 5 has a type that exists.
    const std::optional<Row> customer =
        db().row("SELECT c.cob_codigo, c.ven_codigo, t.cat_codigo FROM clientes c INNER JOIN tipos_clientes t ON "
                 "t.cia_codigo = c.cia_codigo AND t.tcl_codigo = c.tcl_codigo WHERE c.cia_codigo = ? AND "
                 "c.clt_codigo = ?",
                 {"01", "5"});
    ASSERT_TRUE(customer);
    EXPECT_TRUE(detailAccount(customer->text("cat_codigo")));
    EXPECT_TRUE(db().row("SELECT 1 FROM cobradores WHERE cia_codigo = ? AND cob_codigo = ?",
                         {"01", customer->text("cob_codigo")}));
    EXPECT_TRUE(db().row("SELECT 1 FROM vendedores WHERE cia_codigo = ? AND ven_codigo = ?",
                         {"01", customer->text("ven_codigo")}));
}

// Covers the e-NCF types E31, E32 and E34, then the two other things a sale looks up: the cash
// customer and articles in stock.
TEST_P(SampleDatabase, ElectronicReceiptSequencesHaveNumbersLeft)
{
    for (const QString type : {"E31", "E32", "E34"}) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_TRUE(db().row("SELECT 1 FROM comprobantes_fiscales WHERE ncf_codigo = ? AND ncf_estado = 'A'", {type}).has_value());
        const auto seq = db().row("SELECT ncf_secuencia, ncf_secuencia_final, ncf_fecha_vence FROM clases_documentos "
                                  "WHERE ncf_codigo = ?", {type});
        ASSERT_TRUE(seq.has_value());
        // The sequences are read as text and compared as numbers, since as text "9" would come
        // after "10". Strictly less leaves at least one number to give out.
        EXPECT_LT(seq->value("ncf_secuencia").toString().toInt(), seq->value("ncf_secuencia_final").toString().toInt());
        EXPECT_GT(seq->value("ncf_fecha_vence").toDate(), QDate::currentDate());
    }
    // The cash customer named by the billing parameters exists.
    EXPECT_TRUE(db().row("SELECT 1 FROM parametros_fac p INNER JOIN clientes c ON c.cia_codigo = p.cia_codigo "
                         "AND c.clt_codigo = p.par_clt_codigo").has_value());
    // Counts pairs of article and stock row, so an article held in two warehouses would count
    // twice. A new article with stock and 18 percent ITBIS changes the 16.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM articulos a INNER JOIN articulos_almacen s ON s.cia_codigo = a.cia_codigo "
                          "AND s.tpi_codigo = a.tpi_codigo AND s.art_codigo = a.art_codigo "
                          "WHERE a.cia_codigo = '01' AND s.ara_existencia > 0 AND a.art_porciento_itbis = 18").toInt(),
              16);
}

// The checks of the stored row run on each engine; those that open the file run only where the
// certificate's folder still exists.
TEST_P(SampleDatabase, CertificateOpensWithTheStoredPassword)
{
    const auto loc = db().row("SELECT rutaynombrecertificado, clavecertificado, certificado_fecha_vence FROM localidades");
    ASSERT_TRUE(loc.has_value());
    const QString path = loc->value("rutaynombrecertificado").toString();
    const QByteArray password = loc->value("clavecertificado").toString().toUtf8();
    // Measured on the UTF-8 bytes, the form in which the password is passed to PKCS12_parse below.
    EXPECT_GE(password.size(), 16);
    EXPECT_GT(loc->value("certificado_fecha_vence").toDateTime(), QDateTime::currentDateTime());
    if (GetParam() == Engine::PostgreSQL)
        return;  // the template's certificate folder is gone; SQLite keeps its own
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray der = file.readAll();
    // d2i_PKCS12 moves the pointer it is given past the bytes it has read, so it gets this
    // separate one. It points into der, which must stay unchanged until the parse is done.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, der.size());
    ASSERT_NE(p12, nullptr);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // The wrong password is tried first, to show that the file depends on its password at all. A
    // failed parse leaves key and cert null, so the same variables serve for the real one.
    EXPECT_EQ(PKCS12_parse(p12, "not the password", &key, &cert, nullptr), 0);
    ASSERT_EQ(PKCS12_parse(p12, password.constData(), &key, &cert, nullptr), 1);
    EXPECT_NE(key, nullptr);
    EXPECT_NE(cert, nullptr);
    // A successful parse hands ownership of the key and the certificate to the caller. The EXPECTs
    // above do not stop the test, so these calls may get null, which OpenSSL's free functions
    // accept.
    EVP_PKEY_free(key);
    X509_free(cert);
    PKCS12_free(p12);
}
// A company's RNC: nine digits, the last the check digit of the first eight by the
// tax authority's modulus-11 rule (weights 7 9 8 6 5 4 3 2; a remainder of 0 gives 2,
// of 1 gives 1, any other r gives 11 - r).
bool HasRncCheckDigit(const QString& rnc)
{
    // Settles the length and the characters before any digit is indexed, so the loop and rnc[8]
    // stay within the string and digitValue() is not asked about a letter or a hyphen.
    static const QRegularExpression nineDigits(QStringLiteral("^[0-9]{9}$"));
    if (!nineDigits.match(rnc).hasMatch())
        return false;
    const int weights[] = {7, 9, 8, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += rnc[i].digitValue() * weights[i];
    // For 401506254 the products are 28, 0, 8, 30, 0, 24, 6 and 10, which add up to 106; 106 % 11
    // is 7, and 11 - 7 gives 4, the last digit. Remainders 0 and 1 need values of their own
    // because 11 - r would give 11 and 10, which are not single digits.
    const int remainder = sum % 11;
    const int digit = remainder == 0 ? 2 : remainder == 1 ? 1 : 11 - remainder;
    return rnc[8].digitValue() == digit;
}

// Tests the helper itself on fixed numbers, so that a failure of the sample's RNCs below points to
// the data and not to the rule.
TEST(RncCheckDigit, KnownNumbers)
{
    // Both 9990000 numbers have the sum 63 + 81 + 72 = 216, remainder 7 and so the check digit 4,
    // which neither 1 nor 2 matches. The last two are the valid number with its final digit cut
    // off and with one added, to test the length.
    const std::pair<const char*, bool> cases[] = {
        {"401506254", true},   // the tax authority's own
        {"999000001", false},  // the sample's earlier numbers
        {"999000002", false},
        {"40150625", false},
        {"4015062540", false},
    };
    for (const auto& [rnc, valid] : cases)
        EXPECT_EQ(HasRncCheckDigit(QString::fromLatin1(rnc)), valid) << rnc;
}

// Every RNC the sample company holds (the company's, its location's, the company
// customer's) passes the check, so that documents issued from the sample carry
// numbers the tax authority accepts as well formed.
TEST_P(SampleDatabase, TheSampleRncsHaveTheirCheckDigit)
{
    // Blank RNCs are passed over, as a customer need not have one. The minimum of three then keeps
    // the test from passing on an empty list.
    QStringList rncs;
    for (const char* sql : {"SELECT cia_rnc AS rnc FROM companias", "SELECT loc_rnc AS rnc FROM localidades",
                            "SELECT clt_rnc AS rnc FROM clientes"})
        for (const Row& r : db().rows(QString::fromLatin1(sql)))
            if (!r.text("rnc").trimmed().isEmpty())
                rncs << r.text("rnc").trimmed();
    EXPECT_GE(rncs.size(), 3) << rncs.join(' ').toStdString();
    for (const QString& rnc : rncs)
        EXPECT_TRUE(HasRncCheckDigit(rnc)) << rnc.toStdString();
}

// Besides company 01, of neither special kind, the program's sample holds one company
// whose invoices show the financing interest inside their prices and one that sells by
// the truck load: the settings that pick their invoice screens (which no window
// changes) are set, and each holds what its invoice walk reads: its location usable at
// start-up, the invoice types with their numbering and e-NCF left, the billing
// parameters' defaults, articles with prices and stock, customers, a seller, an open
// drawer and the term CF; the truck-load company its vehicle with an owner among its
// customers.
TEST_P(SampleDatabase, TheOtherCompaniesHoldWhatTheirInvoicesNeed)
{
    // Must come before the queries: the shared sample holds only company 01, and this call adds 02
    // and 03.
    CreateSampleOtherCompanies(db());
    struct Case {
        const char* company;
        const char* businessType;
        const char* transparentInterest;  // empty: not set
        bool interestRate;                // a monthly interest above 0
    } cases[] = {
        {"01", "", "", false},
        {"02", "", "S", true},
        {"03", "GRANCERA", "", false},
    };
    // Each statement takes the company as its one parameter and counts as met when it returns a
    // row. The inner joins turn a code that names nothing into no row. The loop runs the whole
    // list for each company, so 01 and 02 must have the vehicle as well.
    const char* needs[] = {
        "SELECT 1 FROM localidades l INNER JOIN usuarios_localidades u ON u.cia_codigo = l.cia_codigo AND "
        "u.loc_codigo = l.loc_codigo AND u.usr_codigo = '' WHERE l.cia_codigo = ?",
        "SELECT 1 FROM tipos_inventario WHERE cia_codigo = ?",
        "SELECT 1 FROM parametros_fac p INNER JOIN clientes c ON c.cia_codigo = p.cia_codigo AND "
        "c.clt_codigo = p.par_clt_codigo INNER JOIN almacenes a ON a.cia_codigo = p.cia_codigo AND "
        "a.alm_codigo = p.par_alm_codigo INNER JOIN tipos_documentos t ON t.cia_codigo = p.cia_codigo AND "
        "t.tdo_codigo = p.par_tdo_codigo INNER JOIN vendedores v ON v.cia_codigo = p.cia_codigo AND "
        "v.ven_codigo = p.par_ven_codigo WHERE p.cia_codigo = ?",
        "SELECT 1 FROM caja WHERE cia_codigo = ? AND caj_codigo = '01' AND caj_estado = 'A'",
        "SELECT 1 FROM condiciones_pago c INNER JOIN tipos_documentos t ON t.cia_codigo = c.cia_codigo AND "
        "t.tdo_codigo = c.tdo_codigo WHERE c.cia_codigo = ? AND c.cpa_codigo = 'CF' AND t.tdo_codigo = 'FF'",
        "SELECT 1 FROM articulos a INNER JOIN articulos_almacen s ON s.cia_codigo = a.cia_codigo AND "
        "s.tpi_codigo = a.tpi_codigo AND s.art_codigo = a.art_codigo WHERE a.cia_codigo = ? AND "
        "a.art_codigo = '0001' AND a.art_precio > 0 AND s.ara_existencia >= 5",
        "SELECT 1 FROM clientes WHERE cia_codigo = ? AND clt_codigo = '2' AND cpa_codigo = '30'",
        "SELECT 1 FROM medios_transporte m INNER JOIN clientes c ON c.cia_codigo = m.cia_codigo AND "
        "c.clt_codigo = m.clt_codigo WHERE m.cia_codigo = ? AND m.mtr_codigo = '01' AND m.mtr_capacidad > 0",
        "SELECT 1 FROM parametros_con WHERE cia_codigo = ? AND cat_cxc_clientes IS NOT NULL",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        // Joining parametros_fac means that a company without billing parameters fails at the
        // ASSERT, before its settings are compared.
        const auto company = db().row("SELECT c.cia_tipo_empresa, c.cia_rnc, p.transparentar_interes_factura, "
                                      "p.par_porciento_interes FROM companias c INNER JOIN parametros_fac p ON "
                                      "p.cia_codigo = c.cia_codigo WHERE c.cia_codigo = ?",
                                      {c.company});
        ASSERT_TRUE(company);
        EXPECT_EQ(company->text("cia_tipo_empresa").trimmed(), c.businessType);
        EXPECT_EQ(company->text("transparentar_interes_factura").trimmed(), c.transparentInterest);
        // Only whether there is a rate is compared, so the sample's percentage can change without
        // touching this test.
        EXPECT_EQ(company->number("par_porciento_interes") > 0, c.interestRate);
        for (const char* sql : needs)
            EXPECT_TRUE(db().row(QString::fromLatin1(sql), {c.company})) << sql;
        for (const char* type : {"FC", "FT", "FF"}) {
            // Goes from the location's sequence to the document type and on to the NCF class that
            // the type names, the three rows that numbering an invoice needs. If one is missing
            // there is no row, and the ASSERT stops the test.
            const auto numbering = db().row(
                "SELECT s.tdo_secuencia, d.ncf_secuencia, d.ncf_secuencia_final FROM secuencia_documentos_loc s "
                "INNER JOIN tipos_documentos t ON t.cia_codigo = s.cia_codigo AND t.tdo_codigo = s.tdo_codigo "
                "INNER JOIN clases_documentos d ON d.cia_codigo = t.cia_codigo AND d.ncf_codigo = t.ncf_codigo "
                "WHERE s.cia_codigo = ? AND s.loc_codigo = '01' AND s.tdo_codigo = ?",
                {c.company, type});
            ASSERT_TRUE(numbering) << type;
            // Compared as 64-bit numbers because the columns are read as text; equal values would
            // mean that the range is used up.
            EXPECT_LT(numbering->text("ncf_secuencia").toLongLong(), numbering->text("ncf_secuencia_final").toLongLong())
                << type;
        }
    }
    // Each company is a taxpayer of its own.
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT cia_rnc) FROM companias").toInt(), 3);
}

// The embedded sample's credit invoice can be returned at once: it is posted, its
// line, receivable and accounting lines add up to its totals, the numbers it took are
// behind the counters, and a return of type DV against it takes the first E34 e-NCF
// (the DV type numbers from the company's NC class) and finds everything its save
// reads: the type's account, the open drawer, the drawer's payment method and the
// refund receipt's type with its numbering.
TEST_P(SampleDatabase, TheInvoiceToReturnIsPostedAndADvReturnTakesAnE34Number)
{
    // Posts the invoice that everything below reads. The checks fix the state right after this
    // call, so nothing else may be issued in between.
    CreateSampleInvoiceToReturn(db());
    // Amounts are parsed from text, so the comparisons with money() do not pass through a binary
    // fraction.
    const auto m = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    const std::optional<Row> invoice =
        db().row("SELECT f.*, t.tdo_afecta_cxc FROM facturas f INNER JOIN tipos_documentos t ON t.cia_codigo = "
                 "f.cia_codigo AND t.tdo_codigo = f.tdo_codigo WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND "
                 "f.tdo_codigo = ? AND f.fac_codigo = ?",
                 {"01", "01", "FT", 1});
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->text("fac_estado"), "A");
    EXPECT_EQ(invoice->text("fac_ncf"), "E310000000001");
    EXPECT_EQ(invoice->text("tdo_afecta_cxc"), "S");
    // Compared with the database's own date, so a server whose clock or time zone differs from the
    // test machine's does not matter.
    EXPECT_EQ(invoice->date("fac_fecha"), db().serverDate());
    EXPECT_EQ(invoice->money("fac_neto"), m("1398.30"));
    // The line sums are set against the invoice's own header instead of fixed figures, so net and
    // cost must agree between the two tables; only the quantity of 3 is written out.
    const std::optional<Row> lines =
        db().row("SELECT SUM(dfa_cantidad) AS quantity, SUM(dfa_neto) AS net, SUM(dfa_costo_total) AS cost, "
                 "SUM(dfa_cantidad_devuelta) AS returned FROM facturas_detalle WHERE tdo_codigo = ? AND "
                 "fac_codigo = ? AND dfa_estado = ?",
                 {"FT", 1, "A"});
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->number("quantity"), 3);
    EXPECT_EQ(lines->number("returned"), 0);
    EXPECT_EQ(lines->money("net"), invoice->money("fac_neto"));
    EXPECT_EQ(lines->money("cost"), invoice->money("fac_costo"));
    // The whole net is still open, so nothing has been paid on it. Rows with pag_codigo INI are
    // kept out of the sum, and the customer's balance below must give the same figure.
    EXPECT_EQ(db().scalar("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ? "
                          "AND clt_codigo = ? AND pag_codigo <> ?",
                          {"FT", 1, "4", "INI"})
                  .toDouble(),
              1398.30);
    EXPECT_EQ(db().scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {"4"}).toDouble(), 1398.30);
    // This is the stock after the posting, so a change to the sample's opening stock of article
    // 0004 or to the quantity on the invoice changes the 97.
    EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = '01' AND art_codigo = ?",
                          {"0004"})
                  .toDouble(),
              97);
    // The inner join drops a line whose account is not in the chart, so the count of 5 shows such
    // a line even where the sums might still agree.
    const std::optional<Row> entry =
        db().row("SELECT SUM(tdc_debito) AS debit, SUM(tdc_credito) AS credit, COUNT(*) AS lines FROM "
                 "facturas_detalle_contable d INNER JOIN catalogo_cuentas c ON c.cia_codigo = d.cia_codigo AND "
                 "c.cat_codigo = d.cat_codigo WHERE d.tdo_codigo = ? AND d.fac_codigo = ? AND d.tdc_estado = ?",
                 {"FT", 1, "A"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->integer("lines"), 5) << "every account of the entry is in the chart";
    // Larger than the net of 1398.30 by 870.00, so the entry holds more than the customer's debt;
    // the credits must match it exactly.
    EXPECT_EQ(entry->money("debit"), m("2268.30"));
    EXPECT_EQ(entry->money("credit"), entry->money("debit"));
    // The counter holds the last number given out, here the invoice's own 1. A counter left at 0
    // would offer FT 1 a second time.
    EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = '01' AND tdo_codigo = ?",
                          {"FT"})
                  .toInt(),
              1);
    // The sequence behind E310000000001 stands at 1 as well. It is converted to a number first, so
    // leading zeros in the stored text make no difference.
    EXPECT_EQ(db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = '01' AND cld_codigo = ? AND "
                          "ncf_codigo = ?",
                          {"FT", "E31"})
                  .toString()
                  .toInt(),
              1);

    const std::optional<Row> dv = db().row("SELECT * FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?",
                                           {"01", "DV"});
    ASSERT_TRUE(dv);
    // These settings steer the return: its e-NCF type, its effect on receivables and the drawer,
    // and its accounting. A failure names the column concerned.
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{"tdo_tipo", "DV"},
                                                                      {"tdo_ind_ncf", "S"},
                                                                      {"ncf_codigo", "E34"},
                                                                      {"tdo_afecta_cxc", "S"},
                                                                      {"tdo_ediario_banco", "E"},
                                                                      {"tdo_ind_cuadre_caja", "S"},
                                                                      {"tdo_autorizar", "S"}})
        EXPECT_EQ(dv->text(column), value) << column.toStdString();
    // The cash sales count in the drawer and are returned with DM, which leaves
    // receivables alone as they do and otherwise takes DV's e-NCF type and accounts.
    const std::optional<Row> dm = db().row("SELECT * FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?",
                                           {"01", "DM"});
    ASSERT_TRUE(dm);
    // DM is compared with DV column by column, without literals, so the two must change together.
    // The column tdo_afecta_cxc is left out because there they differ: S for DV and N for DM.
    for (const char* column : {"tdo_tipo", "tdo_ind_ncf", "ncf_codigo", "tdo_ediario_banco", "cat_codigo",
                               "tdo_ind_cuadre_caja", "tdo_autorizar", "tdo_afecta_existencia", "tdo_entrada_salida"})
        EXPECT_EQ(dm->text(column), dv->text(column)) << column;
    for (const char* type : {"DM", "FC", "PV"})
        EXPECT_EQ(db().scalar("SELECT tdo_afecta_cxc FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?",
                              {"01", type})
                      .toString(),
                  "N")
            << type;
    for (const char* type : {"FC", "PV"})
        EXPECT_EQ(db().scalar("SELECT tdo_ind_cuadre_caja FROM tipos_documentos WHERE cia_codigo = ? AND "
                              "tdo_codigo = ?",
                              {"01", type})
                      .toString(),
                  "S")
            << type;
    // The NCF type is stored with the location's sequence as well as with the document type, and
    // the two have to agree for DM.
    EXPECT_EQ(db().scalar("SELECT ncf_codigo FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? AND "
                          "tdo_codigo = ?",
                          {"01", "01", "DM"})
                  .toString(),
              "E34");
    // A return and a credit note post at their first print; the counter sale prints on
    // the roll (and on the cash letter layout when shown on screen).
    for (const auto& [type, column, value] : QList<std::tuple<QString, QString, QString>>{
             {"NC", "tdo_autorizar", "S"}, {"PV", "tdo_formato_impresion", "P"}, {"PV", "tdo_modelo_impresion", "1"}})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?")
                                  .arg(column),
                              {"01", type})
                      .toString()
                      .trimmed(),
                  value)
            << type.toStdString() << " " << column.toStdString();
    EXPECT_TRUE(db().row("SELECT 1 FROM catalogo_cuentas WHERE cat_codigo = ? AND cat_tipo = 'D'",
                         {dv->text("cat_codigo")}));
    EXPECT_TRUE(db().row("SELECT 1 FROM caja WHERE caj_codigo = ? AND caj_estado = 'A' AND caj_ind_cajachica = 'N'",
                         {"01"}));
    // One row proves that the default payment method exists and that the refund receipt's type has
    // a sequence at location 01. The sequence's value is selected but not compared, since only its
    // presence matters here.
    const std::optional<Row> billing =
        db().row("SELECT p.par_fpa_codigo, p.tdo_recibo_devolucion, s.tdo_secuencia FROM parametros_fac p "
                 "INNER JOIN formas_pago f ON f.cia_codigo = p.cia_codigo AND f.fpa_codigo = p.par_fpa_codigo "
                 "INNER JOIN secuencia_documentos_loc s ON s.cia_codigo = p.cia_codigo AND s.loc_codigo = ? AND "
                 "s.tdo_codigo = p.tdo_recibo_devolucion WHERE p.cia_codigo = ?",
                 {"01", "01"});
    ASSERT_TRUE(billing);
    EXPECT_EQ(billing->text("tdo_recibo_devolucion"), "RD");
    const std::optional<Row> parameters = db().row("SELECT * FROM parametros_con WHERE cia_codigo = ?", {"01"});
    ASSERT_TRUE(parameters);
    // Each account that a return may post to must name a row of the chart; a parameter left blank
    // finds none and fails under its column name.
    for (const char* column : {"cat_efectivo", "cat_cxc_clientes", "cat_inventario", "cat_costo_ventas_contado",
                               "cat_costo_ventas_credito", "cat_descto_ventas", "cat_itbis_retenido"})
        EXPECT_TRUE(db().row("SELECT 1 FROM catalogo_cuentas WHERE cat_codigo = ?", {parameters->text(column)}))
            << column;

    // The session is filled in by hand with company and location only, as no start-up has run to
    // do it. It and notices must outlive the context that is used with them.
    Session session;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    Notices notices;
    const SessionContext ctx{db(), session, prompt};
    // Has to come after the counter checks, because it takes a number. The last argument is the
    // first three characters of the returned invoice's e-NCF, "E31" from "E310000000001". The
    // result is the type E34 followed by the sequence in ten digits, and 1 shows that no E34 was
    // given out before.
    EXPECT_EQ(AssignNextNcf(ctx, notices, "01", "DV", dv->text("ncf_codigo"), "FAC", invoice->text("fac_ncf").left(3)),
              "E340000000001");
    // A number can come back together with a message for the user, so the absence of notices is
    // checked separately.
    EXPECT_TRUE(notices.texts().isEmpty());
}

QUORBIT_ON_ALL_ENGINES(SampleDatabase);

}  // namespace
}  // namespace quorbit::test

namespace quorbit::test {
namespace {

// The database the program makes on its first start holds the invoice to return and
// one whose lines wait for delivery, so that the README's return and delivery-note
// walks start at once; the sample the tests make leaves both out, so that their first
// FT invoice is still FT 1.
TEST(EmbeddedSample, TheProgramsDatabaseHoldsTheInvoiceToReturnAndOneAwaitingDelivery)
{
    // Declared before the database so that it is destroyed after it; the folder is removed only
    // when the Database object is gone.
    QTemporaryDir home;
    Database db;
    OpenEmbeddedDatabase(db, home.filePath("quorbit"));
    const std::optional<Row> invoice =
        db.row("SELECT fac_estado, fac_ncf, clt_codigo FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FT", 1});
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->text("fac_estado"), "A");
    EXPECT_EQ(invoice->text("fac_ncf"), "E310000000001");
    EXPECT_EQ(invoice->text("clt_codigo"), "4");
    // Only lines with something left to deliver are read, in the order of the invoice, so that the
    // positions checked below are fixed.
    const QList<Row> waiting = db.rows("SELECT art_codigo, dfa_pendientes FROM facturas_detalle WHERE tdo_codigo = ? "
                                       "AND fac_codigo = ? AND dfa_pendientes > 0 ORDER BY dfa_item",
                                       {"FT", 2});
    // Stops the test on any other count, as the lines after it index the list directly.
    ASSERT_EQ(waiting.size(), 2);
    EXPECT_EQ(waiting[0].text("art_codigo"), "0001");
    EXPECT_EQ(waiting[0].value("dfa_pendientes").toDouble(), 4);
    EXPECT_EQ(waiting[1].text("art_codigo"), "0002");
    EXPECT_EQ(db.scalar("SELECT clt_codigo FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FT", 2}).toString(),
              "4");
    // Each posted invoice is owed as its posting left it: one receivable of its net,
    // and the customer's balance their sum.
    for (const auto& [number, net] : QList<std::pair<int, double>>{{1, 1398.30}, {2, 1935.20}}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(db.scalar("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE tdo_codigo = ? AND cxc_codigo = ? "
                            "AND clt_codigo = ?",
                            {"FT", number, "4"})
                      .toDouble(),
                  net);
    }
    // With 1398.30 and 1935.20 the balance is 3333.50. A posting that missed the customer, or
    // reached it twice, would show here while both receivables still looked right.
    EXPECT_EQ(db.scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {"4"}).toDouble(),
              1398.30 + 1935.20);
    // Shared by the program's database and the tests' sample below, so the same question is put to
    // both: FT stands at 2 in the first and at 0 in the second.
    const QString counter =
        "SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = '01' AND tdo_codigo = ?";
    EXPECT_EQ(db.scalar(counter, {"FT"}).toInt(), 2)
        << "the next FT invoice is FT 3";
    EXPECT_EQ(db.scalar(counter, {"FF"}).toInt(), 1)
        << "customer 5's FF 1 is there: the credit sale on instalments of the walk is FF 2";

    // Its companies 02 and 03, which the tests' sample leaves out.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM companias WHERE cia_codigo IN ('01', '02', '03')").toInt(), 3);

    // The other half of the rule: the sample the tests share must stay free of invoices, as tests
    // that count on FT 1 would otherwise get a later number.
    TestDatabase sample(Engine::SQLite, Contents::Sample);
    EXPECT_EQ(sample.db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 0);
    EXPECT_EQ(sample.db().scalar(counter, {"FT"}).toInt(), 0);
}

// The sample's note templates are written once and never over the business's own.
TEST(SampleTemplates, WrittenWhenMissingAndNeverReplaced)
{
    // The subfolder does not exist yet, so WriteSampleTemplates has to make it as well as the
    // files.
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("files");
    WriteSampleTemplates(folder);
    for (const char* name : {"pagare notarial.rtf", "venta condicional.rtf"}) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray text = file.readAll();
        // An RTF reader recognises a document by this opening, so a template without it would be
        // shown as plain text.
        EXPECT_TRUE(text.startsWith("{\\rtf1")) << name;
        // The space at the end is part of the search: without it "@monto " would also be found
        // inside "@montopagado ", and a missing amount would go unnoticed.
        for (const char* placeholder : {"@cliente ", "@monto ", "@articulos ", "@balance ", "@montopagado "})
            EXPECT_TRUE(text.contains(placeholder)) << name << " " << placeholder;
    }
    {
        // The credit applications' note holds each of its fifteen place-holders.
        QFile file(QDir(folder).filePath("pagare notarial scr.rtf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The file is searched as raw bytes, so the place-holder with the letter ñ is looked for
        // in its RTF escape, \'f1. The closing space again tells "@diafactura " from
        // "@diafacturaenletras ".
        for (const char* placeholder :
             {"@codeudor ", "@cedulacodeudor ", "@telefonocodeudor ", "@direccioncodeudor ", "@telefonocliente ",
              "@identificacion ", "@fechafactura ", "@diafactura ", "@diafacturaenletras ", "@mesfactura ",
              "@mesfacturaenletras ", "@a\\'f1ofactura ", "@cliente ", "@cedulacliente ", "@direccioncliente "})
            EXPECT_TRUE(text.contains(placeholder)) << placeholder;
    }
    {
        // Stands in for a template the business has edited. The block ends the file's life, which
        // flushes and closes it before the templates are written again.
        QFile own(QDir(folder).filePath("pagare notarial.rtf"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("{\\rtf1 propia}");
    }
    // The second call finds the folder and the files in place and must leave the edited one byte
    // for byte as it was, although it differs from the sample's text.
    WriteSampleTemplates(folder);
    QFile kept(QDir(folder).filePath("pagare notarial.rtf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\\rtf1 propia}"));
}

}  // namespace
}  // namespace quorbit::test
