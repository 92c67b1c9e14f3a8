#include "sales/ReferenceDocumentMarks.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Sale FC-9 at location 01; quotation CT-4 and pre-invoices PF-4 and PF-5, each with a
// line, at location 01 and again at location 02, all pending.
class ReferenceDocumentMarks : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        sale.date = QDate(2026, 12, 14);
        for (const char* location : {"01", "02"}) {
            const Row place{{"cia_codigo", "01"}, {"loc_codigo", location}};
            db().insert(BaseTable("cotizaciones"),
                        with(place, {{"tdo_codigo", "CT"}, {"cot_codigo", 4}, {"cot_estado", "P"}}));
            db().insert(BaseTable("cotizaciones_detalle"),
                        with(place, {{"tdo_codigo", "CT"}, {"cot_codigo", 4}, {"dco_item", 1}, {"dco_estado", "P"}}));
            for (int number : {4, 5}) {
                db().insert(BaseTable("prefacturas"),
                            with(place, {{"tdo_codigo", "PF"}, {"prf_codigo", number}, {"prf_estado", "P"}}));
                db().insert(BaseTable("prefacturas_detalle"), with(place, {{"tdo_codigo", "PF"}, {"prf_codigo", number},
                                                                           {"dpf_item", 1}, {"dpf_estado", "P"}}));
            }
        }
    }

    static Row with(Row row, const Row& more)
    {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }

    // The states, "location type-number header/line", of every reference document.
    QStringList states()
    {
        QStringList out;
        for (const Row& r : db().rows("SELECT h.loc_codigo, h.tdo_codigo, h.cot_codigo, h.cot_estado, d.dco_estado "
                                      "FROM cotizaciones h JOIN cotizaciones_detalle d ON "
                                      "d.cia_codigo = h.cia_codigo AND d.loc_codigo = h.loc_codigo AND "
                                      "d.tdo_codigo = h.tdo_codigo AND "
                                      "d.cot_codigo = h.cot_codigo ORDER BY h.loc_codigo"))
            out << QString("%1 %2-%3 %4/%5").arg(r.text("loc_codigo"), r.text("tdo_codigo"), r.text("cot_codigo"),
                                                 r.text("cot_estado"), r.text("dco_estado"));
        for (const Row& r : db().rows("SELECT h.loc_codigo, h.tdo_codigo, h.prf_codigo, h.prf_estado, "
                                      "h.numero_factura, d.dpf_estado FROM prefacturas h JOIN prefacturas_detalle d ON "
                                      "d.cia_codigo = h.cia_codigo AND d.loc_codigo = h.loc_codigo AND "
                                      "d.tdo_codigo = h.tdo_codigo AND d.prf_codigo = h.prf_codigo "
                                      "ORDER BY h.loc_codigo, h.prf_codigo"))
            out << QString("%1 %2-%3 %4/%5 FC-%6")
                       .arg(r.text("loc_codigo"), r.text("tdo_codigo"), r.text("prf_codigo"), r.text("prf_estado"),
                            r.text("dpf_estado"), QString::number(r.integer("numero_factura")));
        return out;
    }

    SaleKey key{"01", "01", "FC", 9};
    SaleContext sale;
};

// The reference document closed is the one of the location it was imported at, not
// the sale's, and the merged pre-invoices those of their pick's company and location;
// a pre-invoice imported as the reference closes with its lines as a quotation does,
// without being marked invoiced.
TEST_P(ReferenceDocumentMarks, TheReferenceLocationsDocumentsAreMarked)
{
    CloseReferenceDocument(db(), key, sale, "02", "PF", 4);
    MarkPreInvoicesInvoiced(db(), key, PreInvoicePick{{{"PF", 5}}, "01", "01"});
    CloseReferenceDocument(db(), key, sale, "02", "CT", 4);
    CloseReferenceDocument(db(), key, sale, "02", "CT", 0);
    EXPECT_EQ(states(), (QStringList{"01 CT-4 P/P", "02 CT-4 A/A", "01 PF-4 P/P FC-0", "01 PF-5 A/A FC-9",
                                     "02 PF-4 A/A FC-0", "02 PF-5 P/P FC-0"}));
    const auto quotation = db().row("SELECT cot_fecha_actualizada FROM cotizaciones WHERE loc_codigo = ?", {"02"});
    ASSERT_TRUE(quotation);
    EXPECT_EQ(quotation->date("cot_fecha_actualizada"), sale.date);
}

// Pre-invoices picked at another company or location than the sale's are refused,
// and none is marked: the same numbers there are other pre-invoices.
TEST_P(ReferenceDocumentMarks, APickOfAnotherPlaceIsRefused)
{
    const struct {
        const char* name;
        const char* company;
        const char* location;
    } cases[] = {{"another location", "01", "02"}, {"another company", "02", "01"}, {"no place", "", ""}};
    const QStringList before = states();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MarkPreInvoicesInvoiced(db(), key, PreInvoicePick{{{"PF", 5}}, c.company, c.location});
            ADD_FAILURE() << "marked";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), "STOP!!! Las prefacturas seleccionadas son de otra compañía o localidad.");
        }
        EXPECT_EQ(states(), before);
    }
}

QUORBIT_ON_ALL_ENGINES(ReferenceDocumentMarks);

}  // namespace
