/*
 * Builds the window that asks for a period, currency, shift, drawer and locations, and turns them
 * into a balancing report by document type. The constructor creates the line edits by name in
 * m_edits, which the later steps search by that same name, so a field has to be added before it is
 * used. Leaving the drawer code looks the drawer up and fills two read-only fields. Printing
 * gathers the criteria, loads the rows, renders them through m_layout and hands the document to
 * reportOutput. Both database steps go through RunAction, whose result decides whether the method
 * goes on.
 */
#include "cash/ui/TFRepCuadreCajaTipoDocumento.h"

#include "cash/BalancingWindowChecks.h"
#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/DataModule.h"

#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Capital MM is the month in Qt formats, where mm would be minutes; the fifth of March starts as
// 05/03.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A selector shown disabled at its one choice.
QGroupBox* fixedChoice(QWidget* parent, const QString& name, const QString& title, const QString& other,
                       const QString& chosen)
{
    // Radio buttons with the same parent exclude each other, so checking the second leaves the
    // first unchecked. Disabling the box disables both buttons with it.
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    auto* first = new QRadioButton(other, box);
    auto* second = new QRadioButton(chosen, box);
    second->setChecked(true);
    layout->addWidget(first);
    layout->addWidget(second);
    box->setEnabled(false);
    return box;
}

}  // namespace

TFRepCuadreCajaTipoDocumento::TFRepCuadreCajaTipoDocumento(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , mmoLocalidad(new QPlainTextEdit(this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FRepCuadreCajaTipoDocumento"));
    setWindowTitle(QStringLiteral("Cuadre de Caja por Tipo de Documento"));
    reportOutput = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };

    // These names are the keys edit() looks up. A name not in this list gives a null pointer,
    // which the setup calls below would dereference.
    for (const char* name : {"editfac_fechad", "editfac_fechah", "editmon_codigo", "editcaj_turno", "editcaj_codigo",
                             "editcaja", "editusr_codigo"})
        addEdit(QString::fromLatin1(name));
    for (const char* name : {"editmon_codigo", "editcaj_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    for (const char* name : {"editmon_codigo", "editcaj_turno", "editcaj_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    // Filled from the drawer lookup and not typed. Click focus keeps them out of the Tab sequence
    // while their text can still be selected with the mouse.
    for (const char* name : {"editcaja", "editusr_codigo"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    mmoLocalidad->setObjectName(QStringLiteral("mmoLocalidad"));
    mmoLocalidad->setMaximumHeight(60);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    auto* form = new QGridLayout;
    int row = 0;
    // Captures row by reference, so each call fills the next grid row. "Caja" is the fifth call
    // and lands in row 4: caption in column 0, code in column 1, description in column 2.
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr) {
        form->addWidget(new QLabel(caption), row, 0);
        form->addWidget(first, row, 1);
        if (second)
            form->addWidget(second, row, 2);
        ++row;
    };
    line(QStringLiteral("Desde Fecha"), edit("editfac_fechad"));
    line(QStringLiteral("Hasta Fecha"), edit("editfac_fechah"));
    line(QStringLiteral("Moneda"), edit("editmon_codigo"));
    line(QStringLiteral("Turno:"), edit("editcaj_turno"));
    line(QStringLiteral("Caja"), edit("editcaj_codigo"), edit("editcaja"));
    line(QStringLiteral("Usuario"), edit("editusr_codigo"));
    line(QStringLiteral("Localidad"), mmoLocalidad);
    form->setColumnStretch(2, 1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(fixedChoice(this, QStringLiteral("rgTipo"), QStringLiteral("Tipo"), QStringLiteral("Detalle"),
                                   QStringLiteral("Resumen")));
    choices->addWidget(fixedChoice(this, QStringLiteral("rgFormato"), QStringLiteral("Formato"),
                                   QStringLiteral("Pequeño"), QStringLiteral("Grande")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnLimpiar);
    // Passing the window installs this as its layout; adding the nested layouts then makes the
    // captions, created without a parent, children of the window.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(377, 383);

    m_exits.add(edit("editcaj_codigo"), [this] { editcaj_codigoExit(); });
    setToday();
}

QLineEdit* TFRepCuadreCajaTipoDocumento::addEdit(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    m_edits.insert(name, e);
    return e;
}

void TFRepCuadreCajaTipoDocumento::setToday()
{
    // The date is read once, so both ends of the period match even if midnight passes between the
    // two calls.
    const QString today = QDate::currentDate().toString(kDateFormat);
    edit("editfac_fechad")->setText(today);
    edit("editfac_fechah")->setText(today);
}

// Collects and renders inside RunAction, then acts on one of three outcomes: failure, no rows, or
// a finished document.
void TFRepCuadreCajaTipoDocumento::btnImprimirClick()
{
    ReportDocument doc;
    bool empty = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        DocumentTypeBalancingCriteria c;
        c.from = BalancingPeriodDate(edit("editfac_fechad")->text(), QStringLiteral("editfac_fechad"));
        c.to = BalancingPeriodDate(edit("editfac_fechah")->text(), QStringLiteral("editfac_fechah"));
        c.currency = edit("editmon_codigo")->text().trimmed();
        c.shift = edit("editcaj_turno")->text().trimmed();
        c.drawer = edit("editcaj_codigo")->text().trimmed();
        c.locations = CodeLines(mmoLocalidad->toPlainText());
        const DocumentTypeBalancingReport report = LoadDocumentTypeBalancing(m_dm.context(), c);
        // The return leaves only the lambda, and the action still counts as done. The flag is what
        // tells an empty result from a rendered one.
        if (report.rows.isEmpty()) {
            empty = true;
            return;
        }
        doc = m_layout.render(report);
    });
    if (!done) {
        // The result carries the name of the field to return to; a name that is not in m_edits
        // yields null, hence the test.
        if (QLineEdit* e = edit(done.focus))
            e->setFocus();
        return;
    }
    if (empty) {
        m_dm.prompt().info(
            QStringLiteral("No se encontraron registros. Por favor verífique los criterios indicados!."));
        return;
    }
    reportOutput(doc);
}

void TFRepCuadreCajaTipoDocumento::btnLimpiarClick()
{
    ClearFormInputs(*this);
    // Must follow the clearing, so that the two dates end up holding today and not blank.
    setToday();
}

// Runs through m_exits when the drawer code loses focus. A blank code returns before any lookup.
void TFRepCuadreCajaTipoDocumento::editcaj_codigoExit()
{
    const QString code = edit("editcaj_codigo")->text().trimmed();
    if (code.isEmpty())
        return;
    // Cleared before the lookup, so a rejected code is not left beside the description of the
    // previous drawer.
    edit("editcaja")->clear();
    DocumentTypeReportDrawer drawer;
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { drawer = CheckDocumentTypeReportDrawer(m_dm.context(), code); });
    if (!done) {
        edit("editcaj_codigo")->setFocus();
        return;
    }
    // Reached only after a successful check, when the lambda has filled drawer.
    edit("editcaja")->setText(drawer.description);
    edit("editusr_codigo")->setText(drawer.user);
}

}  // namespace quorbit
