/*
 * Runs a table of cases through TakeDocumentHandOver: each case fills the session's preset fields,
 * makes one call and compares both what came back and what stayed in the session. The fixture's
 * document types supply the codes that TypeOfClass checks against the classes a window opens. The
 * cases share one session, so the loop writes all six fields before each call.
 */
#include "session/DocumentHandOver.h"

#include "SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Invoice types FC and FT (class FT), a pre-invoice type PF and a quotation type CT.
class DocumentHandOverTake : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // Code and class differ for FC (class FT) and CT (class CV), so the cases show that a
        // window is matched by the class of a type and not by its code.
        for (const auto& [code, cls] : QList<std::pair<QString, QString>>{
                 {"FC", "FT"}, {"FT", "FT"}, {"PF", "PF"}, {"CT", "CV"}})
            insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_descripcion"},
                   {"01", code, cls, "TIPO " + code});
    }
};

// What is handed over beside a document (the delivery note with an invoice, its
// view-only mode, the reference a new invoice is made from) is taken and cleared by
// the one routine, by the window it is meant for only; whatever a window does not
// take stays for its own.
TEST_P(DocumentHandOverTake, TheDocumentItsNoteAndTheReferenceAreTakenByTheirWindowOnly)
{
    struct Handed {
        QString type;
        int number = 0;
        int note = 0;
        QString referenceType;
        int referenceNumber = 0;
        bool viewOnly = false;
        // The defaulted comparison covers all six fields, so a single EXPECT_EQ notices a number,
        // note, reference or flag that ended up on the wrong side.
        bool operator==(const Handed&) const = default;
    };
    struct Case {
        const char* name;
        Handed handed;
        QStringList opens;  // the classes the window opens
        HandedReference reference;
        // Without a value, the window must get nothing at all, as with the unknown type XX.
        std::optional<Handed> taken;
        Handed left;  // what the session holds afterwards
    };
    // An omitted last member keeps its default, so most rows mean viewOnly = false and {} means an
    // emptied session. In the numbered invoice case FT 5 is taken and PF 12 stays; with number 0
    // the same type and the reference are taken together.
    const QList<Case> cases{
        {"an invoice with its note", {"FC", 7, 3, "", 0}, {"FT"}, HandedReference::Left, Handed{"FC", 7, 3, "", 0}, {}},
        {"another window's invoice and note", {"FC", 7, 3, "", 0}, {"CV"}, HandedReference::Left, std::nullopt,
         {"FC", 7, 3, "", 0}},
        {"an unknown type", {"XX", 7, 0, "", 0}, {"FT"}, HandedReference::Left, std::nullopt, {"XX", 7, 0, "", 0}},
        {"a reference to a window that takes one", {"", 0, 0, "PF", 12}, {"FT"}, HandedReference::Taken,
         Handed{"", 0, 0, "PF", 12}, {}},
        {"a reference to a window that takes none", {"", 0, 0, "PF", 12}, {"FT"}, HandedReference::Left,
         std::nullopt, {"", 0, 0, "PF", 12}},
        {"a reference beside another window's document", {"CT", 4, 0, "PF", 12}, {"FT"}, HandedReference::Taken,
         Handed{"", 0, 0, "PF", 12}, {"CT", 4, 0, "", 0}},
        {"a numbered invoice leaves the reference", {"FT", 5, 0, "PF", 12}, {"FT"}, HandedReference::Taken,
         Handed{"FT", 5, 0, "", 0}, {"", 0, 0, "PF", 12}},
        {"a type alone and the reference", {"FT", 0, 0, "PF", 12}, {"FT"}, HandedReference::Taken,
         Handed{"FT", 0, 0, "PF", 12}, {}},
        {"nothing handed", {}, {"FT"}, HandedReference::Taken, std::nullopt, {}},
        {"an invoice to be looked at", {"FT", 5, 0, "", 0, true}, {"FT"}, HandedReference::Left,
         Handed{"FT", 5, 0, "", 0, true}, {}},
        {"another window's document to be looked at", {"FT", 5, 0, "", 0, true}, {"RI"}, HandedReference::Left,
         std::nullopt, {"FT", 5, 0, "", 0, true}},
        {"view-only with no document", {"", 0, 0, "", 0, true}, {"FT"}, HandedReference::Left, std::nullopt, {}},
        {"view-only beside a reference alone", {"", 0, 0, "PF", 12, true}, {"FT"}, HandedReference::Taken,
         Handed{"", 0, 0, "PF", 12}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.PresetDocumentType = c.handed.type;
        session.PresetDocumentNumber = c.handed.number;
        session.PresetDeliveryNoteNumber = c.handed.note;
        session.PresetReferenceType = c.handed.referenceType;
        session.PresetReferenceNumber = c.handed.referenceNumber;
        session.DocumentViewOnly = c.handed.viewOnly;
        const std::optional<DocumentHandOver> taken = TakeDocumentHandOver(ctx(), TypeOfClass(c.opens), c.reference);
        // This has to stop the test on a mismatch, because *c.taken below may be read only when
        // the case expects a value.
        ASSERT_EQ(taken.has_value(), c.taken.has_value());
        if (taken) {
            // The extra parentheses keep the commas inside the braces from being read as separate
            // macro arguments.
            EXPECT_EQ((Handed{taken->type, taken->number, taken->deliveryNoteNumber, taken->referenceType,
                              taken->referenceNumber, taken->viewOnly}),
                      *c.taken);
        }
        EXPECT_EQ((Handed{session.PresetDocumentType, session.PresetDocumentNumber, session.PresetDeliveryNoteNumber,
                          session.PresetReferenceType, session.PresetReferenceNumber, session.DocumentViewOnly}),
                  c.left);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DocumentHandOverTake);
