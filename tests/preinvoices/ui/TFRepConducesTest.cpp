/*
 * Fills in the filters of the delivery-note list, presses print and compares the texts of the
 * captured report or the messages shown. The fixture supplies the note lines, the window and the
 * two records the tests read: printed for reports and prompt for messages. Each test creates the
 * lines before it opens the window, sets the filters, and clicks btnImprimir last. Focus matters
 * throughout, since leaving a field can raise a message and a refused filter gets the cursor back.
 */
#include "preinvoices/ui/DeliveryNoteReportWindowsFixture.h"
#include "preinvoices/ui/TFRepConduces.h"

using namespace quorbit;

namespace {

class TFRepConducesWindow : public quorbit::test::DeliveryNoteReportWindowsTest {
protected:
    TFRepConduces* openList() { return open<TFRepConduces>("TFRepConduces"); }

    // Replaces the dates of today, with which the window opens, by the whole of May 2026 in
    // day/month/year form. It writes both date fields, so a test that wants another date must set
    // it afterwards.
    void typeMay()
    {
        edit("editfac_fechad")->setText("01/05/2026");
        edit("editfac_fechah")->setText("31/05/2026");
    }
};

TEST_P(TFRepConducesWindow, OpensOnTodayAtTheCurrentLocationAndPreviewsWhatTheFiltersSelect)
{
    sixNoteLines();
    openList();
    EXPECT_EQ(window->windowTitle(), "Relación de Conduces");
    EXPECT_EQ(edit("editfac_fechad")->text(), today());
    EXPECT_EQ(edit("editfac_fechah")->text(), today());
    EXPECT_EQ(edit("editloc_codigo")->text(), "001");
    EXPECT_EQ(edit("editloc_descripcion")->text(), "PRINCIPAL");
    auto* serial = window->findChild<QCheckBox*>("chkSerie");
    ASSERT_NE(serial, nullptr);
    EXPECT_FALSE(serial->isEnabled());
    EXPECT_FALSE(serial->isChecked());

    typeMay();
    edit("edittdo_codigo")->setText("CD");
    edit("editcliente")->setFocus();
    // Real key presses are used here because setText would bypass the handling of typed keys that
    // turns "juan" into "JUAN".
    QTest::keyClicks(edit("editcliente"), "juan");
    EXPECT_EQ(edit("editcliente")->text(), "JUAN") << "the name is typed in upper case";
    click("btnImprimir");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" / ").toStdString();
    ASSERT_EQ(printed.size(), 1);
    // The report has one entry per note line, not per note: note 1 appears twice, once for A1 and
    // once for A2.
    EXPECT_EQ(textsOf(printed[0], "dbCon_Numero"), (QStringList{"1", "1"}));
    EXPECT_EQ(textsOf(printed[0], "dbArt_Codigo"), (QStringList{"A1", "A2"}));
    EXPECT_EQ(textsOf(printed[0], "lblRangoFecha"), QStringList{"Desde el 01/05/2026  Hasta el 31/05/2026"});
    // The printed title has no accent, unlike the window's caption.
    EXPECT_EQ(textsOf(printed[0], "lblTitulo"), QStringList{"Relacion de Conduces"});
}

TEST_P(TFRepConducesWindow, ThePrintIsRefusedOrEmptyWithItsMessage)
{
    sixNoteLines();
    const struct {
        const char* field;
        const char* typed;
        const char* message;
        const char* focus;
    } cases[] = {
        {"edittdo_codigo", "ZZ", "No se encontraron registros.", nullptr},
        {"editfac_codigod", "1.5", "'1.5' no es un número entero válido.", "editfac_codigod"},
        {"editfac_fechah", "31/13/2026", "'31/13/2026' no es una fecha válida.", "editfac_fechah"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        openList();
        prompt.clear();
        printed.clear();
        // May goes in before the row's own value; the other way round it would overwrite the bad
        // date 31/13/2026 in editfac_fechah.
        typeMay();
        edit(c.field)->setText(c.typed);
        // Focus is moved away first, so finding it on the faulty field afterwards shows that the
        // refusal put it there.
        edit("editart_codigo")->setFocus();
        click("btnImprimir");
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(printed.isEmpty());
        // An empty result is no input error, so that row names no field to go back to.
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), edit(c.focus));
        }
    }
}

// Leaving the location tells the user he may not use it; printing it anyway is
// refused; a blank location covers his own locations only.
TEST_P(TFRepConducesWindow, ALocationTheUserMayNotUseIsRefusedAndABlankOneCoversHisOwn)
{
    sixNoteLines();
    logInWithLocationRows();
    openList();
    // With both dates blank the period no longer limits the notes, and the location decides what
    // is printed.
    edit("editfac_fechad")->clear();
    edit("editfac_fechah")->clear();
    QLineEdit* location = edit("editloc_codigo");
    // The field must have the focus before it can lose it; moving on to editart_codigo is what
    // sets off the check on leaving.
    location->setFocus();
    location->setText("003");
    edit("editart_codigo")->setFocus();
    EXPECT_EQ(prompt.shown, QStringList{"Usted no tiene acceso a esta localidad."});
    EXPECT_EQ(QApplication::focusWidget(), location);

    // Clearing the messages proves that printing makes its own check: click() does not move the
    // focus, so the second refusal cannot come from leaving the field.
    prompt.clear();
    click("btnImprimir");
    EXPECT_EQ(prompt.shown, QStringList{"Usted no tiene acceso a esta localidad."});
    EXPECT_TRUE(printed.isEmpty());

    prompt.clear();
    location->clear();
    edit("editart_codigo")->setFocus();
    click("btnImprimir");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" / ").toStdString();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(textsOf(printed[0], "dbCon_Numero"), (QStringList{"1", "1", "2", "3", "1"}))
        << "notes of locations 001 and 002, not of 003";
}

QUORBIT_ON_ALL_ENGINES(TFRepConducesWindow);

}  // namespace
