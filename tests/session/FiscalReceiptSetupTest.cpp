/*
 * Checks how the data sets behind the fiscal receipt tables are prepared: which rows they show, in
 * what order, and what a new row starts with. Rows are put straight into the tables first; then a
 * DataSet is built, handed to its set-up routine and opened, and its contents are compared.
 * Locations hang on the document classes, so their set-up takes the classes data set too, and
 * ShowClassLocations then picks the class whose rows are loaded.
 */
#include "session/FiscalReceiptSetup.h"

#include "SessionRoutinesFixture.h"
#include "platform/DataSet.h"

using namespace quorbit;
using quorbit::test::SessionRoutinesTest;

namespace {

class FiscalReceiptSetupTest : public SessionRoutinesTest {
protected:
    // Keeps the order of the data set, so comparing the list checks sorting as well as filtering.
    // Moves the cursor and leaves it on the last row.
    QStringList column(DataSet& d, const QString& name)
    {
        QStringList values;
        for (int i = 0; i < d.count(); ++i) {
            d.moveTo(i);
            values << d.field(name).toString().trimmed();
        }
        return values;
    }
};

TEST_P(FiscalReceiptSetupTest, TheTypesListShowsOnlyTheCompanysElectronicTypes)
{
    // ABE stays although its E comes last, and e32 although it is lower case. B01 and 02 hold no
    // E, and E33 belongs to company 02. ABE goes in last but is expected first, which shows the
    // sorting by code.
    for (const QVariantList& t : QList<QVariantList>{
             {"01", "E31"}, {"01", "B01"}, {"01", "e32"}, {"01", "ABE"}, {"01", "02"}, {"02", "E33"}})
        insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo"}, t);
    DataSet types(db(), BaseTable("comprobantes_fiscales"));
    SetUpFiscalReceiptTypes(types, "01");
    types.open();
    EXPECT_EQ(column(types, "ncf_codigo"), (QStringList{"ABE", "E31", "e32"}));
}

TEST_P(FiscalReceiptSetupTest, NewRowsStartWithTheirDefaults)
{
    DataSet types(db(), BaseTable("comprobantes_fiscales"));
    SetUpFiscalReceiptTypes(types, "01");
    types.open();
    types.insert();
    const Row type = types.current();
    EXPECT_EQ(type.text("cia_codigo"), "01");
    EXPECT_EQ(type.text("ncf_ind_credito_fiscal"), "N");
    EXPECT_EQ(type.text("ncf_estado"), "A");
    EXPECT_EQ(type.text("ncf_secuencia"), "00000000");

    insert("clases_documentos", {"cia_codigo", "cld_codigo", "ncf_codigo"}, {"01", "FT", "E31"});
    DataSet classes(db(), BaseTable("clases_documentos"));
    SetUpDocumentClasses(classes, "01");
    classes.open();
    DataSet locations(db(), BaseTable("clases_documentos_localidad"));
    SetUpClassLocations(locations, classes, "01");
    // No open() is needed before this: the call loads the rows itself.
    ShowClassLocations(locations, "01", "FT");
    locations.insert();
    const Row location = locations.current();
    EXPECT_EQ(location.text("cia_codigo"), "01");
    EXPECT_EQ(location.text("cld_codigo"), "FT");
    EXPECT_EQ(location.integer("ncf_secuencia_final"), 0);

    // Done last, so that classes holds no unsaved row while the location row is being made.
    classes.insert();
    const Row cls = classes.current();
    EXPECT_EQ(cls.text("cia_codigo"), "01");
    EXPECT_EQ(cls.text("cld_estado"), "A");
    EXPECT_EQ(cls.text("ncf_secuencia"), "00000000");
}

TEST_P(FiscalReceiptSetupTest, TheLocationRowsAreThoseOfTheClassShown)
{
    for (const char* cls : {"FT", "NC"})
        insert("clases_documentos", {"cia_codigo", "cld_codigo", "ncf_codigo"}, {"01", cls, "E31"});
    const QString loc = "clases_documentos_localidad";
    const QStringList cols{"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo"};
    // Stored out of order to show the sorting. 003 carries E34 while its class NC carries E31 and
    // is still expected below, so the receipt code plays no part in the match. 009 has class FT
    // too, but under company 02.
    insert(loc, cols, {"01", "002", "FT", "E31"});
    insert(loc, cols, {"01", "001", "FT", "E31"});
    insert(loc, cols, {"01", "003", "NC", "E34"});
    insert(loc, cols, {"02", "009", "FT", "E31"});
    DataSet classes(db(), BaseTable("clases_documentos"));
    SetUpDocumentClasses(classes, "01");
    classes.open();
    EXPECT_EQ(column(classes, "cld_codigo"), (QStringList{"FT", "NC"}));
    DataSet locations(db(), BaseTable(loc));
    SetUpClassLocations(locations, classes, "01");
    // column() has left classes on its last row, NC, yet FT's locations are expected: the argument
    // decides, not the cursor.
    ShowClassLocations(locations, "01", "FT");
    EXPECT_EQ(column(locations, "loc_codigo"), (QStringList{"001", "002"}));
    // The same data set is used again; the rows of NC replace those of FT.
    ShowClassLocations(locations, "01", "NC");
    EXPECT_EQ(column(locations, "loc_codigo"), QStringList{"003"});
}

QUORBIT_ON_ALL_ENGINES(FiscalReceiptSetupTest);

}  // namespace
