#include "variants/InterestTransparentSave.h"

#include "support/EcfTestSupport.h"
#include "invoicing/InvoiceEcfIssueFixture.h"
#include "posting/InvoicePosting.h"

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

class InterestTransparentEcf : public InvoiceEcfIssueFixture {};

// A financed invoice saved by the interest-transparent screen's save (FF, E32 of
// customer 2: two lines with the interest inside their prices, an initial of 200 and
// 10 instalments after 2 of grace) is posted and issued: its e-CF, kept whole in the
// folder of consumer invoices under 250,000, and its summary validate against the
// tax authority's schemas.
TEST_P(InterestTransparentEcf, ASavedFinancedInvoiceIssuesAValidECf)
{
    SaleDocument doc = SampleInvoiceHeader("FF", "2", "CLIENTE DE EJEMPLO UNO", "E32");
    doc.creditDocument = true;
    doc.documentIsPromissory = true;
    doc.clt_rnc = "00000000001";
    doc.cpa_codigo = "CF";
    doc.lines = {SampleLine("0001", 2, 520), SampleLine("0002", 1, 520)};
    for (SaleLine& l : doc.lines) {
        l.priceWithoutInterest = 400;
        l.initialShare = 66.666667;
    }
    FinancingBreakdown& f = doc.financing;
    f.initialPayment = M("200");
    f.paymentMethod = "EF";
    f.remainder = M("1640.80");
    f.instalments = 10;
    f.graceInstalments = 2;
    f.instalmentAmount = M("136.73");
    f.firstInstalmentDue = QDate(2027, 1, 14);
    const InvoiceTotals totals{M("1560"), M("0"), M("1560"), M("280.80"), M("1840.80"), M("540")};
    Notices notices;
    const SavedInvoice saved = SaveInvoice(dm, doc, totals, std::nullopt, notices, {}, InterestTransparentSavePolicy());
    {
        Transaction posting(db());
        PostInvoice(dm, "FF", saved.number);
        posting.commit();
    }
    ASSERT_TRUE(issue("FF", saved.number)) << prompt.shown.join(" | ").toStdString();
    const QString name = "999000004" + v.encf.trimmed() + ".xml";
    EXPECT_EQ(v.encf.trimmed(), saved.fiscalNumber);
    const QByteArray full = readFile(QDir(folder250).filePath(name));
    ASSERT_FALSE(full.isEmpty());
    EXPECT_EQ(model::schemaErrors(full, model::DgiiSchema::ECF32, false), QStringList());
    EXPECT_EQ(ReadEcfTexts(full).header.value("Totales/MontoTotal"), "1840.80");
    const QByteArray summary = readFile(QDir(folder).filePath(name));
    EXPECT_EQ(model::schemaErrors(summary, model::DgiiSchema::RFCE, false), QStringList());
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentEcf);

}  // namespace
