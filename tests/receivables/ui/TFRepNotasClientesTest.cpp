/*
 * Opens the customer notes report through the window registry and checks what its print button
 * produces from notes seeded in a test database. SetUp writes the notes, opens the window and
 * swaps its report output for one that collects documents in `printed`; the tests then set boxes
 * and choices, call the button handler and read texts back by component name. The session `s` is
 * shared by the seeding, the data module and the window, so company, location and user must be in
 * it before a note is written. Messages to the user are read from `prompt`, and expected dates
 * come from the database server.
 */
#include "output/ReportPainter.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ui/ReceivablesWindows.h"
#include "receivables/ui/TFRepNotasClientes.h"
#include "sales/CustomerNoteWriter.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "session/ui/ChildWindows.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>

using namespace quorbit;

namespace {

// The notes report on the sample with customer 5's note (ADMIN's, of the sample's
// follow-up type) and two more written today: ANA's, of the same type, and LUIS's, of
// a type that is not collection follow-up.
class NotesReportWindow : public quorbit::test::DatabaseTest {
protected:
    // The order matters: the session needs company and location, and `today` needs its value,
    // before write() builds a note from them. The window opens last, with CurrentUser still "LUIS"
    // from the second write().
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        CreateSampleCustomerNote(db());
        for (const char* user : {"ADMIN", "ANA", "LUIS"}) {
            db().insert(BaseTable("usuarios"), Row{{"usr_codigo", user}, {"usr_estado", "A"},
                                                   {"usr_nombre", QStringLiteral("USUARIO %1").arg(user)}});
        }
        // The 'N' in aplica_seguimiento_cliente is what keeps LUIS's note out of the report while
        // the follow-up box is checked. Without this type both of today's notes would pass the
        // filter.
        db().insert(BaseTable("status_nota"), Row{{"status_notaid", 2}, {"cia_codigo", "01"}, {"descripcion", "VISITA"},
                                                  {"estado", "A"}, {"maximo_dias", 5},
                                                  {"aplica_seguimiento_cliente", "N"}});
        today = db().serverDate();
        write("ANA", 1, "Llamada de cobro.");
        write("LUIS", 2, "Visita de cortesía.");
        main.setCentralWidget(area);
        RegisterReceivablesWindows(registry, dm);
        // The cast gives null if the registry produced another class. A fatal assertion in SetUp
        // makes googletest skip the test body, so no test runs on a null window.
        window = qobject_cast<TFRepNotasClientes*>(ShowChildForm(dm, registry, area, "TFRepNotasClientes"));
        ASSERT_NE(window, nullptr);
        // The document is copied into the list, so it can still be examined after the button
        // handler has returned.
        window->reportOutput = [this](const ReportDocument& doc) { printed.append(doc); };
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, and before the session and data module
        // it works on are destroyed with the fixture.
        delete window;
        DatabaseTest::TearDown();
    }
    // Writes one note dated today. The row names no author: the user reaches the writer through
    // the session, so CurrentUser is changed here and stays changed after the call.
    void write(const char* user, int type, const char* comment)
    {
        s.CurrentUser = QString::fromLatin1(user);
        Row note{{"loc_codigo", "01"}, {"clt_codigo", "5"}, {"ncl_fecha", today}, {"ncl_fecha_relacion", today},
                 {"status_notaid", type}, {"codigo_accion", 1}, {"ncl_comentario", QString::fromUtf8(comment)},
                 {"cob_codigo", "01"}};
        InsertCustomerNote(SessionContext{db(), s, prompt}, note);
    }
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Presses the radio button at `index`, counted from 0 among the group's buttons. A real click
    // runs the handlers that a user's choice would run; an index past the last button is a
    // programming error.
    void choose(const char* group, int index)
    {
        window->findChild<QGroupBox*>(QString::fromLatin1(group))->findChildren<QRadioButton*>().at(index)->click();
    }
    // Gathers one text for each occurrence of the component, so a component of the detail line
    // gives one entry per printed note, in report order. It needs at least one captured document,
    // which is why the tests assert the size of `printed` first.
    QStringList texts(const char* component)
    {
        QStringList found;
        for (const ReportItem* item : printed.last().findAll(QString::fromLatin1(component)))
            found << item->text;
        return found;
    }
    // Writes a PDF only when the environment variable names a folder; an ordinary run leaves no
    // file behind.
    void keep(const char* file)
    {
        if (const QString folder = qEnvironmentVariable("QUORBIT_NOTES_REPORT_SAMPLES"); !folder.isEmpty())
            WriteReportPdf(printed.last(), QDir(folder).filePath(QString::fromLatin1(file)));
    }

    // Declared before the data module, which is built on it and must be destroyed first.
    Session s;
    Tfdatamodulo dm{s, prompt};
    QDate today;
    QMainWindow main;
    // setCentralWidget() passes ownership to `main`, so the fixture never deletes it.
    QMdiArea* area = new QMdiArea;
    WindowRegistry registry;
    TFRepNotasClientes* window = nullptr;
    QList<ReportDocument> printed;
};

// Both layouts previewed: the day's follow-up notes in detail, then every note of the
// month summarised per author and next step.
TEST_P(NotesReportWindow, BothLayoutsArePreviewed)
{
    // Caption and window class must match in the same entry; a caption that opens another window
    // would not count.
    bool named = false;
    for (const QuickAccessEntry& entry : QuickAccessEntries())
        named = named || (entry.caption == "Reporte de notas" && entry.windowClass == "TFRepNotasClientes");
    EXPECT_TRUE(named);
    EXPECT_EQ(window->windowTitle(), "Reporte Notas por Clientes");
    const QString todayText = today.toString("dd/MM/yyyy");
    EXPECT_EQ(edit("editFechad")->text(), todayText);
    EXPECT_EQ(edit("editfechah")->text(), todayText);
    EXPECT_TRUE(window->findChild<QCheckBox*>("cbGestion")->isChecked());

    // Raised beforehand so that the next check proves that printing lowers the flag.
    s.NotesDueToday = true;
    window->btnImprimirClick();
    EXPECT_FALSE(s.NotesDueToday);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(texts("ncl_comentario"), QStringList{"Llamada de cobro."}) << "only follow-up notes, of today";
    EXPECT_EQ(printed.last().find("rango")->text, "Desde el " + todayText + " Hasta el " + todayText);
    keep("notes-report-detailed.pdf");

    // Moving the start back two months brings in ADMIN's sample note, and clearing the box brings
    // in LUIS's. That makes three notes, one per author with the same next step, hence three
    // groups and a count of 3.
    edit("editFechad")->setText(today.addMonths(-2).toString("dd/MM/yyyy"));
    window->findChild<QCheckBox*>("cbGestion")->setChecked(false);
    choose("rgFormato", 0);  // "Resumido"
    window->btnImprimirClick();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(texts("g_usr_nombre"), (QStringList{"USUARIO ADMIN", "USUARIO ANA", "USUARIO LUIS"}));
    EXPECT_EQ(texts("paso"), (QStringList{"LLAMAR AL CLIENTE", "LLAMAR AL CLIENTE", "LLAMAR AL CLIENTE"}));
    EXPECT_EQ(printed.last().find("cantidad")->text, "3");
    keep("notes-report-summary.pdf");
}

TEST_P(NotesReportWindow, BadOrEmptySelectionsPrintNothing)
{
    // Well formed but not a calendar date, so the message must quote the text and name the box.
    edit("editFechad")->setText("31/02/2025");
    window->btnImprimirClick();
    EXPECT_EQ(prompt.shown, QStringList{"\"31/02/2025\" no es una fecha válida en Fecha de Inicio."});
    EXPECT_TRUE(printed.isEmpty());

    prompt.clear();
    // The end date is still today, so a range that starts tomorrow can hold no note.
    edit("editFechad")->setText(today.addDays(1).toString("dd/MM/yyyy"));
    window->btnImprimirClick();
    EXPECT_EQ(prompt.shown, QStringList{"No se encontraron registros."});
    EXPECT_TRUE(printed.isEmpty());

    // "Limpiar" (and every activation) empties the boxes and sets both dates to today;
    // the choices keep theirs.
    edit("editclt_codigo")->setText("5");
    // Chosen before clearing, so that the last check can tell a kept choice from a reset one.
    choose("rgFormato", 0);
    window->btnLimpiarClick();
    EXPECT_EQ(edit("editclt_codigo")->text(), "");
    EXPECT_EQ(edit("editFechad")->text(), today.toString("dd/MM/yyyy"));
    EXPECT_TRUE(window->selection().summarised);
}

// Leaving "Tipo" or "Acción" names the code typed there; a text that is not a whole
// number names nothing and says nothing (the server is never asked to compare it with
// the number column); a number that is no action is said.
TEST_P(NotesReportWindow, LeavingTheTypeOrActionChecksTheNumberFirst)
{
    // The twenty nines exceed even a 64-bit integer, whose signed maximum has 19 digits, so they
    // count as no whole number and are passed over in silence like "abc". 77 is a valid number
    // without an action and does bring a message.
    const struct {
        const char* box;
        const char* typed;
        const char* description;
        QStringList shown;
    } cases[] = {
        {"Editcodigo_accion", "1", "LLAMAR AL CLIENTE", {}},
        {"Editcodigo_accion", "abc", "", {}},
        {"Editcodigo_accion", "1.5", "", {}},
        {"Editcodigo_accion", "99999999999999999999", "", {}},
        {"Editcodigo_accion", "77", "", {"Acción no encontrada. favor verifique."}},
        {"editstatus_nota", "2", "VISITA", {}},
        {"editstatus_nota", "abc", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        prompt.clear();
        const char* description = QByteArray(c.box) == "editstatus_nota" ? "editStatus" : "editaccion";
        // A leftover text makes an expected empty description meaningful: leaving the box has to
        // erase "antes".
        edit(description)->setText("antes");
        edit(c.box)->setText(QString::fromLatin1(c.typed));
        // The event is sent straight to the box, so the check does not depend on the window having
        // the real keyboard focus.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit(c.box), &leave);
        EXPECT_EQ(edit(description)->text(), QString::fromUtf8(c.description));
        EXPECT_EQ(prompt.shown, c.shown);
    }
}

// TEST_P only defines the bodies; they run once the suite is instantiated with its parameters
// here.
QUORBIT_ON_ALL_ENGINES(NotesReportWindow);

}  // namespace
