/*
 * Checks the printed forms of credit applications through the report documents they are rendered
 * into, without a printer. The list and its acknowledgement are rendered from rows read by the
 * application query plus a set of captions; the single form is rendered from data read for one
 * application number. Reading and rendering are separate calls, so a change in the database shows
 * only after reading again. The tests look up items by name or search all printed texts.
 */
#include "platform/Errors.h"
#include "receivables/CreditApplicationFixture.h"
#include "receivables/CreditApplicationForm.h"
#include "receivables/CreditApplicationListReport.h"
#include "receivables/CreditApplicationQuery.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

class CreditApplicationPrintouts : public CreditApplicationTest {
protected:
    // Consult together with the All state leaves only the customer as a filter; an empty code
    // takes in every customer. Applications without goods stay out, so C1 gives 1 to 5 and not 7.
    QList<Row> allOf(const QString& customer)
    {
        CreditApplicationFilter f;
        f.customerCode = customer;
        f.state = CreditApplicationStateChoice::All;
        return ReadCreditApplications(ctx(), f, CreditApplicationListing::Consult, false);
    }

    // The texts of all items with this name in document order, one for each time a band was
    // printed, so a day total gives one entry per day.
    static QStringList textsOf(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }
};

// Both printouts count applications, not goods lines: application 1 has two.
TEST_P(CreditApplicationPrintouts, ListAndAcknowledgementCountApplications)
{
    // Must be set before the captions are read: they carry the user's name, and the renderer is
    // not given the session.
    session.CurrentUser = "ANA";
    const CreditApplicationListCaptions captions =
        ReadCreditApplicationListCaptions(ctx(), "Todas", "Desde el 01/03/2024");
    const struct {
        CreditApplicationListKind kind;
        const char* name;
        const char* title;
    } kinds[] = {
        {CreditApplicationListKind::List, "ppReport1", "Reporte de Solicitudes de Creditos"},
        {CreditApplicationListKind::Acknowledgement, "repacuserecibo",
         "Relacion de Solicitudes de Creditos enviadas a Cobros"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const ReportDocument doc = RenderCreditApplicationList(allOf("C1"), captions, k.kind);
        EXPECT_EQ(doc.name, k.name);
        // Letter paper lying on its side: 11 x 8.5 inches at 25.4 mm each.
        EXPECT_EQ(doc.pageSizeMm, QSizeF(279.4, 215.9));
        // A list of whole item texts, so contains() below needs an item equal to the expected
        // text, not one that merely includes it.
        const QStringList texts = doc.texts();
        for (const char* expected : {k.title, "EMPRESA DE PRUEBA", "SIEMPRE CONTIGO", "Desde el 01/03/2024",
                                     "Filtradas por Todas", "ANA", "JUAN PEREZ", "5,000.00"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
        // One application a day: 01 to 05 March.
        EXPECT_EQ(textsOf(doc, "dbSolicitudesDia"), QStringList({"1", "1", "1", "1", "1"}));
        // Application 1's two goods lines, 1,500.00 and 3,500.00, make one day total of 5,000.00.
        // The five days add up to the 6,600.00 checked below.
        EXPECT_EQ(textsOf(doc, "dbTotalDia"),
                  QStringList({"5,000.00", "1,000.00", "100.00", "200.00", "300.00"}));
        EXPECT_EQ(textsOf(doc, "lblSolicitudesGeneral"), QStringList({"5"}));
        EXPECT_EQ(textsOf(doc, "lblMontoGeneral"), QStringList({"6,600.00"}));
        const bool acknowledgement = k.kind == CreditApplicationListKind::Acknowledgement;
        EXPECT_EQ(texts.contains("Recibido Por"), acknowledgement);
        EXPECT_EQ(texts.contains("Realizado por"), acknowledgement);
        // Applications 2 and 4 are approved, so the word must appear wherever the state is
        // printed.
        EXPECT_EQ(texts.contains("Aprobada"), !acknowledgement);  // the state column
    }
}

// Two applications of one day: the day's count is two.
TEST_P(CreditApplicationPrintouts, DayTotalsGroupTheDaysApplications)
{
    // Captions are given by hand here, as only the totals matter.
    const ReportDocument doc =
        RenderCreditApplicationList(allOf(""), {"EMPRESA", "", "", "Filtradas por Todas", "ANA", QDateTime()},
                                    CreditApplicationListKind::List);
    // 1 March has application 1 (5,000.00) and application 6 (400.00), of different customers: two
    // applications, 5,400.00.
    EXPECT_EQ(textsOf(doc, "dbSolicitudesDia").first(), "2");
    EXPECT_EQ(textsOf(doc, "dbTotalDia").first(), "5,400.00");
    // The fixture has nine applications; number 7 has no goods and is not counted.
    EXPECT_EQ(textsOf(doc, "lblSolicitudesGeneral"), QStringList({"8"}));
}

TEST_P(CreditApplicationPrintouts, FormPrintsTheApplicationItsJobAndGoods)
{
    // The lower-case "p" must still print as "Propia". Sector 05 has no record yet, which the
    // first reading below depends on.
    db().execute("UPDATE solicitud_credito SET cob_codigo = ?, clt_casa_propia_alquilada = ?, pro_codigo = ?, "
                 "sec_codigo = ? WHERE clt_codigo = ?",
                 {"02", "p", "01", "05", "1"});
    // Job 2 is stored before job 1, while job 1's values are expected on the form, so a reading
    // that simply took the first stored row would fail.
    insert("clientes_trabajos",
           {"cia_codigo", "clt_codigo", "tra_codigo", "tra_descripcion", "tra_puesto", "tra_sueldo"},
           {"01", "C1", 2, "FABRICA DOS", "OPERARIO", "9000.00"});
    insert("clientes_trabajos",
           {"cia_codigo", "clt_codigo", "tra_codigo", "tra_descripcion", "tra_puesto", "tra_sueldo"},
           {"01", "C1", 1, "COLMADO UNO", "CAJERO", "25000.00"});
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_referencia"},
           {"01", "01", "A1", "NEVERA 10 PIES", "NV-10"});

    // The leading blank is accepted as part of the number.
    const CreditApplicationFormData data = ReadCreditApplicationForm(ctx(), " 1");
    ASSERT_EQ(data.lines.size(), 2);
    EXPECT_EQ(data.sectorDescription, "NO ENCONTRADO");
    EXPECT_FALSE(data.underlinedTitle);
    // The collector's and seller's names come from the caller, while their codes come from the
    // application: "(02) PEDRO COBRA" joins the cob_codigo set above with the name passed here.
    const ReportDocument doc =
        RenderCreditApplicationForm(data, {"PEDRO COBRA", "LUIS VENDE", "Pendiente"}, "ANA", QDateTime());
    EXPECT_EQ(doc.name, "ppReport1");
    const QStringList texts = doc.texts();
    for (const char* expected : {"SOLICITUD DE CREDITO", "Pendiente", "(02) PEDRO COBRA", "(01) LUIS VENDE",
                                 "Usuario: <ANA>", "Propia", "COLMADO UNO", "CAJERO", "25,000.00", "NEVERA 10 PIES",
                                 "NV-10", "1,500.00", "3,500.00", "5,000.00", "Comprador (a)", "Revisado por"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(doc.find("ReImpresion"), nullptr);

    // Two changes for the second reading: the indicator "S" of location 001 underlines the title,
    // and the sector now has a description to find.
    db().execute("UPDATE localidades SET loc_indicador = ? WHERE loc_codigo = ?", {"S", "001"});
    insert("sectores", {"cia_codigo", "pro_codigo", "sec_codigo", "sec_descripcion"}, {"01", "01", "05", "LOS MINA"});
    const CreditApplicationFormData underlined = ReadCreditApplicationForm(ctx(), "1");
    EXPECT_EQ(underlined.sectorDescription, "LOS MINA");
    const ReportDocument again = RenderCreditApplicationForm(underlined, {}, "ANA", QDateTime());
    // Stops the test if the title is missing, as the next line dereferences it.
    ASSERT_NE(again.find("lblTitulo"), nullptr);
    EXPECT_TRUE(again.find("lblTitulo")->font.underline);
}

TEST_P(CreditApplicationPrintouts, FormOfAnApplicationWithoutGoodsIsRefused)
{
    // An application without goods (7), one that does not exist (8) and two texts that are not
    // numbers all end in the same message.
    for (const char* number : {"7", "8", "abc", ""}) {
        try {
            ReadCreditApplicationForm(ctx(), number);
            ADD_FAILURE() << number;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "Cliente no encontrado.!") << number;
        }
    }
}

// Either case of a letter is accepted; an unknown or empty one prints nothing.
TEST(CreditApplicationHouse, HouseLetters)
{
    const std::pair<const char*, const char*> cases[] = {{"P", "Propia"}, {"a", "Alquilada"}, {"X", ""}, {"", ""}};
    for (const auto& [letter, text] : cases)
        EXPECT_EQ(CreditApplicationHouseText(letter), QString::fromLatin1(text)) << letter;
}

QUORBIT_ON_ALL_ENGINES(CreditApplicationPrintouts);

}  // namespace
}  // namespace quorbit::test
