#pragma once

// The fixture of the tests that save invoices as the invoice screen saves them and
// issue their e-CF: the sample company at an e-CF location, and readers of the
// written files.

#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "platform/Notices.h"
#include "sales/InvoiceAmounts.h"
#include "session/DataModule.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>

namespace quorbit::test {

inline Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A written e-CF: each item's element texts by tag, and the texts of the header's
// identification and totals by tag.
struct WrittenEcf {
    QList<QMap<QString, QString>> items;
    QMap<QString, QString> header;
};

inline WrittenEcf ReadWrittenEcf(const QByteArray& xml)
{
    WrittenEcf ecf;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("Item") && !path.isEmpty() && path.last() == "DetallesItems")
                ecf.items.append(QMap<QString, QString>());
            path << reader.name().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && path.size() >= 2) {
            const QString& parent = path.at(path.size() - 2);
            if (parent == "Item" && !ecf.items.isEmpty())
                ecf.items.last()[path.last()] = reader.text().toString();
            else if (parent == "IdDoc" || parent == "Totales")
                ecf.header[path.last()] = reader.text().toString();
        }
    }
    return ecf;
}

// A written e-CF or summary: the header's texts by their path below Encabezado
// ("Totales/MontoTotal", "OtraMoneda/TipoMoneda"), each item's by its path below
// Item ("MontoItem", "OtraMonedaDetalle/PrecioOtraMoneda"), and the forms of payment
// in their order.
struct EcfTexts {
    QMap<QString, QString> header;
    QList<QMap<QString, QString>> items;
    QStringList paymentForms;
    QStringList paymentAmounts;

    Money amount(const QString& path) const { return M(qPrintable(header.value(path, "0"))); }
};

inline EcfTexts ReadEcfTexts(const QByteArray& xml)
{
    EcfTexts ecf;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            if (path.size() == 3 && path[1] == "DetallesItems" && path[2] == "Item")
                ecf.items.append(QMap<QString, QString>());
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && path.size() >= 3) {
            const QString text = reader.text().toString();
            if (path[1] == "Encabezado") {
                const QString key = path.mid(2).join('/');
                if (key == "IdDoc/TablaFormasPago/FormaDePago/FormaPago")
                    ecf.paymentForms << text;
                else if (key == "IdDoc/TablaFormasPago/FormaDePago/MontoPago")
                    ecf.paymentAmounts << text;
                else
                    ecf.header[key] = text;
            } else if (path[1] == "DetallesItems" && path.size() >= 4 && !ecf.items.isEmpty()) {
                ecf.items.last()[path.mid(3).join('/')] = text;
            }
        }
    }
    return ecf;
}

// The sample company at an e-CF location with a throwaway certificate, its folders in
// a temporary directory, and the tax authority played by a loopback double. Invoices
// are saved as the invoice screen saves them, then issued.
class InvoiceEcfIssueFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SignInAsSampleCashier(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        folder = dir.filePath("ecf");
        folder250 = dir.filePath("ecf250");
        QDir().mkpath(folder);
        QDir().mkpath(folder250);
        certificate = MakeTestPkcs12(dir.path());
        db().execute("UPDATE localidades SET par_loc_ecf = ?, ambientetrabajo = ?, rutaynombrecertificado = ?, "
                     "clavecertificado = ?, rutafacturacionecf = ?, rutafacturacionecf_250 = ? WHERE cia_codigo = ? "
                     "AND loc_codigo = ?",
                     {"S", "TesteCF", certificate.path, certificate.password, folder, folder250, "01", "01"});
        restartDouble();
    }

    // A tax authority with its default answers, which the client trusts.
    void restartDouble()
    {
        authority.reset();
        double_.reset();
        double_ = std::make_unique<TaxAuthorityDouble>();
        ASSERT_TRUE(double_->listening());
        authority = std::make_unique<TaxAuthorityScope>(*double_);
    }
    TaxAuthorityDouble& dgii() { return *double_; }

    void TearDown() override
    {
        authority.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // A cash consumer invoice (E32) of a walk-in buyer: 2 x 0001 at 250, 1 x 0002 at 320.
    qint64 saveConsumerInvoice()
    {
        SaleDocument doc = SampleInvoiceHeader("FC", "1", "CLIENTE CONTADO", "E32");
        doc.lines = {SampleLine("0001", 2, 250), SampleLine("0002", 1, 320)};
        const InvoiceTotals totals{M("820"), M("0"), M("820"), M("147.60"), M("967.60"), M("420")};
        return save(doc, totals);
    }

    // A credit fiscal invoice (E31) of the registered company customer 4 (RNC 999000012).
    qint64 saveFiscalInvoice()
    {
        db().execute("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"ENCARGADO DE COMPRAS", "01", "4"});
        SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
        doc.creditDocument = true;
        doc.clt_rnc = "999000012";
        doc.cpa_codigo = "30";
        doc.lines = {SampleLine("0004", 3, 395)};
        const InvoiceTotals totals{M("1185"), M("0"), M("1185"), M("213.30"), M("1398.30"), M("870")};
        return save(doc, totals);
    }

    qint64 save(SaleDocument& doc, const InvoiceTotals& totals)
    {
        Notices notices;
        return SaveInvoice(dm, doc, totals, std::nullopt, notices).number;
    }

    bool issue(const QString& type, qint64 number)
    {
        prompt.clear();
        v = EcfIssueValues{};
        return GenerareNCF(dm, "S", sendOnline, type, QString::number(number), v);
    }

    std::optional<Row> record(const QString& type, qint64 number) { return OpenEcfEstado(dm, type, number); }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTemporaryDir dir;
    QString folder, folder250;
    TestPkcs12 certificate;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    QString sendOnline = "S";
    EcfIssueValues v;
};

// A line of a saved test invoice, as the grid enters it.
struct TestSaleLine {
    const char* article;
    double quantity;
    double price;
    double discountPercent;
    bool taxable;
};

// Adds the lines to the invoice with the grid's own amounts.
inline void AddSaleLines(SaleDocument& doc, const QList<TestSaleLine>& lines)
{
    for (const TestSaleLine& l : lines) {
        SaleLine line = SampleLine(l.article, l.quantity, l.price);
        line.discountPercent = l.discountPercent;
        line.taxable = l.taxable;
        ComputeLineAmounts(doc, line);
        doc.lines << line;
    }
}

// The totals of a summary as "tag=amount", in document order.
inline QStringList SummaryTotals(const QByteArray& xml)
{
    const QString text = QString::fromUtf8(xml);
    const qsizetype begin = text.indexOf("<Totales>");
    const qsizetype end = text.indexOf("</Totales>");
    QStringList totals;
    if (begin < 0 || end < begin)
        return totals;
    static const QRegularExpression element("<(\\w+)>([^<]*)</\\1>");
    auto it = element.globalMatch(text.mid(begin, end - begin));
    while (it.hasNext()) {
        const auto m = it.next();
        totals << m.captured(1) + "=" + m.captured(2);
    }
    return totals;
}

// The amount of a total, zero when it is not written.
inline Money SummaryAmount(const QStringList& totals, const QString& tag)
{
    for (const QString& t : totals)
        if (t.startsWith(tag + "="))
            return M(t.mid(tag.size() + 1).toLatin1().constData());
    return Money();
}

}  // namespace quorbit::test
