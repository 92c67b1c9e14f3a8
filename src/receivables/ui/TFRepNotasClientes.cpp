/*
 * Collects the filters of a customer notes report, reads the matching rows and passes the finished
 * document to reportOutput. The constructor registers the line edits and radio groups in two
 * hashes under their object names, and the other methods reach them through those names. Leaving a
 * code box runs its lookup and writes the description next to it. Printing first copies the
 * controls into a NotesReportSelection, then reads and lays out the rows inside RunAction, and
 * only afterwards deals with a failure, an empty result or the output.
 */
#include "receivables/ui/TFRepNotasClientes.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorbit {

// The order of the steps matters: the edits must be registered before anything calls edit() on
// them, and the exits and clearing come once every control exists.
TFRepNotasClientes::TFRepNotasClientes(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(new FieldExits(dm.prompt()))
    , cbGestion(new QCheckBox(QStringLiteral("Notas por gestión"), this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FRepNotasClientes"));
    setWindowTitle(QStringLiteral("Reporte Notas por Clientes"));
    // FieldExits is created without a parent in the initialiser list; from here the window owns it
    // and deletes it with its other children.
    m_exits->setParent(this);
    reportOutput = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };

    // These spellings are the keys of m_edits and the lookup is case-sensitive, so "editFechad"
    // and "Editcodigo_accion" must be written exactly so elsewhere. edit() gives null for an
    // unknown name, and the calls in this constructor use the result without a check.
    for (const char* name : {"editFechad", "editfechah", "editclt_codigo", "editcob_codigo", "editstatus_nota",
                             "editusr_codigo", "Editcodigo_accion"})
        addEdit(QString::fromLatin1(name));
    // Filled only by the lookups registered with describe() further down; the user code has no
    // such companion box.
    for (const char* name : {"editcliente", "editcobrador", "editStatus", "editaccion"})
        addEdit(QString::fromLatin1(name), true);
    for (const char* name : {"editclt_codigo", "editcob_codigo", "editusr_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    for (const char* name : {"editclt_codigo", "editcob_codigo", "editstatus_nota", "editusr_codigo", "Editcodigo_accion"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    cbGestion->setObjectName(QStringLiteral("cbGestion"));
    cbGestion->setChecked(true);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));

    auto* form = new QGridLayout;
    int row = 0;
    // Each call fills the next grid row, because row is captured by reference and advanced at the
    // end. The optional second widget goes into column 2, the one that stretches, so descriptions
    // get the spare width.
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr) {
        form->addWidget(new QLabel(caption), row, 0);
        form->addWidget(first, row, 1);
        if (second)
            form->addWidget(second, row, 2);
        ++row;
    };
    line(QStringLiteral("Fecha de Inicio"), edit("editFechad"));
    line(QStringLiteral("Fecha Fin"), edit("editfechah"));
    line(QStringLiteral("Cliente"), edit("editclt_codigo"), edit("editcliente"));
    line(QStringLiteral("Cobrador"), edit("editcob_codigo"), edit("editcobrador"));
    line(QStringLiteral("Tipo"), edit("editstatus_nota"), edit("editStatus"));
    line(QStringLiteral("Usuario"), edit("editusr_codigo"));
    line(QStringLiteral("Acción"), edit("Editcodigo_accion"), edit("editaccion"));
    form->setColumnStretch(2, 1);

    // The position of a caption in its list becomes the button's id, and selection() reads those
    // ids. "Fecha Relacion" is 1 and turns byCommitmentDate on; "Resumido" is 0 and turns
    // summarised on. Reordering captions therefore changes what the report selects.
    auto* choices = new QGridLayout;
    choices->addWidget(addChoice(QStringLiteral("rgfecha"), QString(),
                                 {QStringLiteral("Fecha Registro"), QStringLiteral("Fecha Relacion")}, 0),
                       0, 0);
    choices->addWidget(addChoice(QStringLiteral("rgEstado"), QStringLiteral("Estado"),
                                 {QStringLiteral("Activas"), QStringLiteral("Cerradas"), QStringLiteral("Todas")}, 2),
                       0, 1);
    choices->addWidget(addChoice(QStringLiteral("rggrupo"), QStringLiteral("Ordendado por"),
                                 {QStringLiteral("Status"), QStringLiteral("Usuario"), QStringLiteral("Acción")}, 1),
                       1, 0);
    choices->addWidget(addChoice(QStringLiteral("rgFormato"), QStringLiteral("Formato"),
                                 {QStringLiteral("Resumido"), QStringLiteral("Detallado")}, 1),
                       1, 1);
    choices->addWidget(cbGestion, 2, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnLimpiar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(520, 460);

    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    describe(QStringLiteral("editclt_codigo"), QStringLiteral("editcliente"),
             [this](const QString& c) { return FindCustomer(m_dm.context(), c, true).text; });
    describe(QStringLiteral("editcob_codigo"), QStringLiteral("editcobrador"),
             [this](const QString& c) { return FindCollector(m_dm.context(), c).text; });
    // Both codes are whole numbers: a typed text that is not one finds nothing, and is
    // never bound to the number column (a server refuses it).
    describe(QStringLiteral("editstatus_nota"), QStringLiteral("editStatus"), [this](const QString& c) {
        // toInt clears numeric for text such as "12a" and also for a number beyond the int range,
        // such as 3000000000. Both yield an empty description instead of a query.
        bool numeric = false;
        const int id = c.toInt(&numeric);
        return numeric ? FindNoteStatus(m_dm.context(), id, true).text : QString();
    });
    describe(QStringLiteral("Editcodigo_accion"), QStringLiteral("editaccion"), [this](const QString& c) {
        bool numeric = false;
        // The call only tests the text; the parsed number is dropped and FindAction gets the code
        // as typed, trimmed by describe().
        c.toInt(&numeric);
        return numeric ? FindAction(m_dm.context(), c).text : QString();
    });

    // Gives the boxes their starting state at once, so selection() already has both dates before
    // the first activation.
    btnLimpiarClick();
    CallOnActivation(this, [this] { FormActivate(); });
}

// Stores the edit under the same text as its object name, so both ways of finding it agree. A
// read-only edit takes focus by click only, which keeps it out of the Tab order while its text can
// still be selected.
QLineEdit* TFRepNotasClientes::addEdit(const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    m_edits.insert(name, e);
    return e;
}

// Builds an exclusive group whose ids run from 0 in the order of items. checked must be one of
// those positions, since button() returns null for any other id. The group is a child of the box
// and is deleted with it.
QGroupBox* TFRepNotasClientes::addChoice(const QString& name, const QString& title, const QStringList& items,
                                            int checked)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    group->button(checked)->setChecked(true);
    m_choices.insert(name, group);
    return box;
}

// Registers an exit handler that outlives this call, which is why the names and the lookup are
// captured by value.
void TFRepNotasClientes::describe(const QString& codeField, const QString& descriptionField,
                                  const std::function<QString(const QString&)>& lookup)
{
    m_exits->add(edit(codeField), [this, codeField, descriptionField, lookup] {
        const QString code = edit(codeField)->text().trimmed();
        if (code.isEmpty())
            return;
        // The lookup is evaluated before setText runs, so one that throws leaves the description
        // as it was.
        RunAction(m_dm.prompt(), [&] { edit(descriptionField)->setText(lookup(code)); });
    });
}

void TFRepNotasClientes::FormActivate()
{
    btnLimpiarClick();
}

void TFRepNotasClientes::btnLimpiarClick()
{
    ClearFormInputs(*this);
    // Must follow ClearFormInputs, which would otherwise empty the two dates again. Day and month
    // are padded to two digits, as in 05/03 for the fifth of March.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    edit("editFechad")->setText(today);
    edit("editfechah")->setText(today);
}

// Copies the texts as typed, without trimming or checking them; the codes for type and action stay
// text here too.
NotesReportSelection TFRepNotasClientes::selection() const
{
    NotesReportSelection s;
    s.from = edit("editFechad")->text();
    s.to = edit("editfechah")->text();
    s.byCommitmentDate = m_choices.value(QStringLiteral("rgfecha"))->checkedId() == 1;
    s.customer = edit("editclt_codigo")->text();
    // The cast relies on the button order matching the enumerators: 0 for "Activas", 1 for
    // "Cerradas", 2 for "Todas". One button is checked from the start and the group is exclusive,
    // so checkedId() does not fall to -1. The same holds for the order further down.
    s.state = static_cast<NoteStateFilter>(m_choices.value(QStringLiteral("rgEstado"))->checkedId());
    s.user = edit("editusr_codigo")->text();
    s.collector = edit("editcob_codigo")->text();
    s.noteType = edit("editstatus_nota")->text();
    s.action = edit("Editcodigo_accion")->text();
    s.order = static_cast<NotesReportOrder>(m_choices.value(QStringLiteral("rggrupo"))->checkedId());
    s.summarised = m_choices.value(QStringLiteral("rgFormato"))->checkedId() == 0;
    s.followUpOnly = cbGestion->isChecked();
    return s;
}

void TFRepNotasClientes::btnImprimirClick()
{
    // Cleared before the read, so it stays cleared whether the report fails, is empty or is shown.
    m_dm.session().NotesDueToday = false;
    const NotesReportSelection s = selection();
    // doc and empty are declared outside the action because they carry its outcome to the code
    // after it.
    ReportDocument doc;
    bool empty = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const QList<QVariantMap> rows = ReadNotesReport(m_dm.context(), s);
        if (rows.isEmpty()) {
            // The return leaves only the lambda, which is not a failure; this flag is what tells
            // "no rows" apart from a finished document.
            empty = true;
            return;
        }
        // One reading of the clock, handed to whichever of the two layouts is chosen.
        const QDateTime now = QDateTime::currentDateTime();
        doc = s.summarised ? NotesSummaryReport(rows, now) : NotesDetailedReport(rows, s, now);
    });
    if (!done) {
        // The result may name the field to correct. A name that is not in m_edits gives null and
        // the focus stays where it is.
        if (QLineEdit* e = edit(done.focus))
            e->setFocus();
        return;
    }
    if (empty) {
        m_dm.prompt().info(QStringLiteral("No se encontraron registros."));
        return;
    }
    reportOutput(doc);
}

// Clears the same session flag as printing does, for a window closed without having printed.
void TFRepNotasClientes::closeEvent(QCloseEvent* e)
{
    m_dm.session().NotesDueToday = false;
    QWidget::closeEvent(e);
}

}  // namespace quorbit
