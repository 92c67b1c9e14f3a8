/*
 * Gathers the filters of a cash balancing report in a Qt form and turns them into drawn pages. The
 * line edits live in a hash keyed by object name, so building the form, reading it and moving the
 * focus after a failure all reach a field by the same string. Leaving the drawer or the division
 * field checks its code and fills the fields that depend on it. Printing reads the whole form into
 * one criteria object, loads the figures, renders them and delivers only once all of that has
 * succeeded. Work on the data module's context runs inside RunAction, whose result decides whether
 * a handler goes on.
 */
#include "cash/ui/TFRepCuadreCajaTurno.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/Row.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QCloseEvent>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Day first with a four-digit year, so the fifth of March begins 05/03. setToday writes both
// period fields in this form.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kNoRecords =
    QStringLiteral("No se encontraron registros. Por favor verífique los criterios indicados!.");

const char* const kHelp =
    "Si tiene diferencia con el turno que está revisando, filtre el reporte de la siguiente forma:\n\n"
    "1. CAJA: digite el código de la caja del turno.\n"
    "2. USUARIO: digite el usuario del cajero.\n"
    "3. TURNO: digite el turno que está revisando.\n"
    "4. D. FECHA: digite la fecha en que se abrió el turno.\n"
    "5. H.FECHA: digite la fecha en que se cerró el turno.\n"
    "6. Deje la LOCALIDAD en blanco (y también la DIVISION cuando la empresa recibe pagos entre tiendas).\n\n"
    "En el cuadre de caja grabe el conteo con \"Grabar\" e imprima con \"Imprimir Detalle\"; luego compare los "
    "documentos del listado con los documentos impresos.";

}  // namespace

// The data module and the registry are held by reference, so both must outlive the window. The
// widgets created here are Qt children and are destroyed with it.
TFRepCuadreCajaTurno::TFRepCuadreCajaTurno(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(dm.prompt())
    , Memcaja(new QPlainTextEdit(this))
    , mmoLocalidad(new QPlainTextEdit(this))
    , rbResumen(new QRadioButton(QStringLiteral("Resumen"), this))
    , rbDetalle(new QRadioButton(QStringLiteral("Detalle"), this))
    , rbPequeno(new QRadioButton(QStringLiteral("Pequeño"), this))
    , rbGrande(new QRadioButton(QStringLiteral("Grande"), this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , btnTipoDocumento(new QPushButton(QStringLiteral("Tipo Docmto"), this))
    , btnSi(new QPushButton(QStringLiteral("Si"), this))
    , RichEdit1(new QScrollArea(this))
{
    setObjectName(QStringLiteral("FRepCuadreCajaTurno"));
    setWindowTitle(QStringLiteral("Cuadre de Caja"));
    // The page store arrives as a shared pointer, so the preview can go on holding it after the
    // print handler has returned and dropped its own copy.
    reportPages = [this](std::shared_ptr<const ReportPageStore> pages) {
        PreviewReportPages(std::move(pages), this, true);
    };

    // These strings become the keys of m_edits and are spelled again in the edit() calls below.
    // QHash gives a null pointer for a key it does not have, and most callers use the result
    // without testing it, so a field renamed here must be renamed everywhere.
    for (const char* name : {"editfac_fechad", "editfac_fechah", "editmon_codigo", "editcaj_turno", "editcaj_codigo",
                             "editcaja", "editusr_codigo", "editdiv_codigo", "editdivision"})
        addEdit(QString::fromLatin1(name));
    for (const char* name : {"editmon_codigo", "editcaj_codigo", "editdiv_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    // F5 looks these codes up.
    for (const char* name : {"editmon_codigo", "editcaj_turno", "editcaj_codigo", "editdiv_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);
    // The two description fields are filled by the exit handlers. Click focus keeps them out of
    // the Tab order, while their text can still be selected with the mouse.
    for (const char* name : {"editcaja", "editdivision"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    Memcaja->setObjectName(QStringLiteral("Memcaja"));
    mmoLocalidad->setObjectName(QStringLiteral("mmoLocalidad"));
    for (QPlainTextEdit* memo : {Memcaja, mmoLocalidad})
        memo->setMaximumHeight(60);

    auto* rgTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    auto* tipoLayout = new QHBoxLayout(rgTipo);
    // Adding the buttons to this layout makes the group box their parent. Qt keeps radio buttons
    // exclusive among siblings, so the two boxes become independent pairs. If all four stayed
    // children of the window, checking rbGrande would uncheck rbDetalle.
    tipoLayout->addWidget(rbResumen);
    tipoLayout->addWidget(rbDetalle);
    rbResumen->setObjectName(QStringLiteral("rbResumen"));
    rbDetalle->setObjectName(QStringLiteral("rbDetalle"));
    rbDetalle->setChecked(true);
    auto* rgFormato = new QGroupBox(QStringLiteral("Formato"), this);
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    auto* formatoLayout = new QHBoxLayout(rgFormato);
    formatoLayout->addWidget(rbPequeno);
    formatoLayout->addWidget(rbGrande);
    rbPequeno->setObjectName(QStringLiteral("rbPequeno"));
    rbGrande->setObjectName(QStringLiteral("rbGrande"));
    rbGrande->setChecked(true);

    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    btnTipoDocumento->setObjectName(QStringLiteral("btnTipoDocumento"));
    btnSi->setObjectName(QStringLiteral("btnSi"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnTipoDocumento, &QPushButton::clicked, this, [this] { btnTipoDocumentoClick(); });
    connect(btnSi, &QPushButton::clicked, this, [this] { btnSiClick(); });

    // The help text is fixed: a label, so that "Limpiar" leaves it alone.
    auto* help = new QLabel(QString::fromUtf8(kHelp));
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // The scroll area takes ownership of the label, which is why the label is created without a
    // parent. Making it resizable lets the wrapped text follow the width of the area.
    RichEdit1->setWidget(help);
    RichEdit1->setWidgetResizable(true);
    RichEdit1->hide();

    auto* form = new QGridLayout;
    int row = 0;
    // Adds one captioned row and moves the shared counter on, so the order of the calls below is
    // the order on screen. The captions get their parent when the form is nested in the window's
    // own layout.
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
    line(QStringLiteral("Otras cajas"), Memcaja);
    line(QStringLiteral("Usuario"), edit("editusr_codigo"));
    line(QStringLiteral("Localidad"), mmoLocalidad);
    line(QStringLiteral("División"), edit("editdiv_codigo"), edit("editdivision"));
    form->setColumnStretch(2, 1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(rgTipo);
    choices->addWidget(rgFormato);
    auto* question = new QHBoxLayout;
    question->addWidget(new QLabel(QStringLiteral("Problema con el cuadre de caja?")));
    question->addWidget(btnSi);
    question->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTipoDocumento);
    buttons->addStretch(1);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnLimpiar);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(choices);
    left->addLayout(question);
    left->addStretch(1);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(RichEdit1, 1);
    resize(377, 383);

    m_exits.add(edit("editcaj_codigo"), [this] { editcaj_codigoExit(); });
    m_exits.add(edit("editdiv_codigo"), [this] { editdiv_codigoExit(); });

    setToday();
    // When the preparation fails, the assignment does not happen: m_setup stays as it was
    // constructed and the window still opens.
    RunAction(m_dm.prompt(), [this] { m_setup = PrepareShiftBalancing(m_dm.context()); });
    // The division is preset only for a company without payments between stores; otherwise it
    // stays blank, as step 6 of the help text asks. Setting text from code moves no focus, so the
    // exit handler is called directly to fill the description.
    if (!m_setup.interStorePayments) {
        edit("editdiv_codigo")->setText(m_setup.division);
        editdiv_codigoExit();
    }
}

QLineEdit* TFRepCuadreCajaTurno::addEdit(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    m_edits.insert(name, e);
    return e;
}

// Each print reads the state afresh from the session, so it has to last as long as the window is
// open and not just for the first report.
void TFRepCuadreCajaTurno::closeEvent(QCloseEvent* event)
{
    // The next opening from the menu lists every movement that is not voided.
    m_dm.session().CashReportShiftState.clear();
    QWidget::closeEvent(event);
}

// The name usually comes from the focus of a failed action. A name that is not in m_edits, an
// empty one included, leaves the focus where it is.
void TFRepCuadreCajaTurno::focusField(const QString& name)
{
    if (QLineEdit* e = edit(name))
        e->setFocus();
}

// The clock is read once for both fields, so a call around midnight cannot produce a period of two
// days.
void TFRepCuadreCajaTurno::setToday()
{
    const QString today = QDate::currentDate().toString(kDateFormat);
    edit("editfac_fechad")->setText(today);
    edit("editfac_fechah")->setText(today);
}

// Takes a new snapshot of the form at each call. It runs inside the print action, so an error
// raised while the dates are converted is reported there, and the field name passed along with
// each date tells which field it belongs to.
ShiftBalancingCriteria TFRepCuadreCajaTurno::readCriteria() const
{
    ShiftBalancingCriteria c;
    c.from = BalancingPeriodDate(edit("editfac_fechad")->text(), QStringLiteral("editfac_fechad"));
    c.to = BalancingPeriodDate(edit("editfac_fechah")->text(), QStringLiteral("editfac_fechah"));
    c.currency = edit("editmon_codigo")->text().trimmed();
    c.shift = edit("editcaj_turno")->text().trimmed();
    c.drawer = edit("editcaj_codigo")->text().trimmed();
    c.otherDrawers = CodeLines(Memcaja->toPlainText());
    c.user = edit("editusr_codigo")->text().trimmed();
    c.locations = CodeLines(mmoLocalidad->toPlainText());
    c.division = edit("editdiv_codigo")->text().trimmed();
    // The one criterion that no widget shows. The cash count window sets it to "C" before opening
    // this one; on an ordinary opening it is empty.
    c.stateFilter = m_dm.session().CashReportShiftState;
    return c;
}

// Ends in one of three ways, sorted out after the action: a failure moves the focus, an empty
// report shows a message, and anything else is delivered. Delivery is the last step, so a report
// that fails halfway through drawing is not delivered.
void TFRepCuadreCajaTurno::btnImprimirClick()
{
    ReportWindowPrint print(reportOutput, reportPages);
    // Returning early from the lambda is not a failure for RunAction, so the empty case needs a
    // flag of its own to be told apart from success.
    bool empty = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const ShiftBalancingCriteria criteria = readCriteria();
        const ShiftBalancingReport report =
            LoadShiftBalancingFigures(m_dm.context(), criteria, m_setup.creditInvoices);
        if (report.isEmpty()) {
            empty = true;
            return;
        }
        const BalancingFormat format = rbGrande->isChecked() ? BalancingFormat::Large : BalancingFormat::Narrow;
        // The summary needs only the loaded figures, so it leaves before the listing cursor is
        // opened.
        if (rbResumen->isChecked()) {
            SendReportPages(m_layouts.render(report, format, BalancingDetail::Summary, m_setup.creditInvoices),
                            print.sink());
            return;
        }
        // The movements are drawn as they are read, never held all at once.
        RowCursor listing = OpenShiftBalancingListing(m_dm.context(), criteria);
        // One row buffer serves the whole listing: next fills it, its content is moved into the
        // record, and the following call fills it again. Returning false tells the renderer that
        // the movements have ended. The cursor is opened with the same criteria as the figures, so
        // both parts follow the same filters.
        Row row;
        m_layouts.renderTo(report, format, BalancingDetail::Detail, m_setup.creditInvoices,
                           [&](QVariantMap& record) {
                               if (!listing.next(row))
                                   return false;
                               record = std::move(row);
                               return true;
                           },
                           print.sink());
    });
    if (!done) {
        focusField(done.focus);
        return;
    }
    if (empty) {
        m_dm.prompt().info(kNoRecords);
        return;
    }
    print.deliver();
}

// The dates are set after the clearing, since they are inputs of the same form. The session's
// movement state is not reset here.
void TFRepCuadreCajaTurno::btnLimpiarClick()
{
    ClearFormInputs(*this);
    setToday();
}

void TFRepCuadreCajaTurno::btnTipoDocumentoClick()
{
    OpenRelatedWindow(m_dm, m_registry, this, QStringLiteral("TFRepCuadreCajaTipoDocumento"));
}

// Widens the window from 377 by 383 to 909 by 532 to make room for the help. Inside an MDI area
// the visible frame is a separate parent widget and has to be resized too; the cast gives null
// when the window has another parent or none.
void TFRepCuadreCajaTurno::btnSiClick()
{
    resize(909, 532);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(909, 532);
    RichEdit1->show();
}

// Checks the drawer together with the other drawers, locations, division and user as they stand at
// this moment. Success replaces the shift, but a user already typed is kept and only a blank one
// is filled in.
void TFRepCuadreCajaTurno::editcaj_codigoExit()
{
    const QString code = edit("editcaj_codigo")->text().trimmed();
    if (code.isEmpty())
        return;
    // Cleared before the check, so that a refused code does not stand beside the description of
    // the previous drawer.
    edit("editcaja")->clear();
    ShiftReportDrawer drawer;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        drawer = CheckShiftReportDrawer(m_dm.context(), code, CodeLines(Memcaja->toPlainText()),
                                        CodeLines(mmoLocalidad->toPlainText()), edit("editdiv_codigo")->text().trimmed(),
                                        edit("editusr_codigo")->text().trimmed());
    });
    if (!done) {
        focusField(done.focus);
        return;
    }
    edit("editcaja")->setText(drawer.description);
    // A drawer that is not open only raises a warning; its shift and user are still filled in
    // below.
    if (!drawer.open)
        m_dm.prompt().warning(QStringLiteral("Esta caja no está abierta!!!"));
    edit("editcaj_turno")->setText(drawer.shift);
    if (edit("editusr_codigo")->text().trimmed().isEmpty())
        edit("editusr_codigo")->setText(drawer.user);
}

// The description is cleared first, so an empty, unknown or failed code leaves none behind.
void TFRepCuadreCajaTurno::editdiv_codigoExit()
{
    QLineEdit* description = edit("editdivision");
    description->clear();
    const QString code = edit("editdiv_codigo")->text().trimmed();
    if (code.isEmpty())
        return;
    // Tells two cases apart: a lookup that fails ends the handler through RunAction, while one
    // that succeeds without a value means an unknown code, which warns and sends the user back to
    // the field.
    std::optional<QString> division;
    if (!RunAction(m_dm.prompt(), [&] { division = BalancingDivision(m_dm.context(), code); }))
        return;
    if (!division) {
        m_dm.prompt().warning(QStringLiteral("STOP!!! Esta división no es válidad."));
        focusField(QStringLiteral("editdiv_codigo"));
        return;
    }
    description->setText(*division);
}

}  // namespace quorbit
