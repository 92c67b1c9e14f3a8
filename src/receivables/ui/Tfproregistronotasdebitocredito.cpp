/*
 * Builds the window for debit and credit notes on a customer's account and handles its header,
 * while the shared panel supplies the fields, grid, pending list and buttons through the policy
 * given to it. Construction fills in the date, currency and default type, then takes any document
 * type and number handed over. The first activation runs the type's exit and loads the handed
 * note. Each header exit looks up its code, fills the descriptions beside it and keeps what later
 * steps use, such as the note's kind and side or the concept's account. Session values steer the
 * window and are reset when it closes.
 */
#include "receivables/ui/Tfproregistronotasdebitocredito.h"
#include "cash/DrawerMovements.h"

#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowActivation.h"
#include "receivables/NoteGridRules.h"
#include "receivables/SalesAgreements.h"
#include "receivables/ui/ReceivableJournalGrid.h"
#include "receivables/ui/TFrameFacturasporCliente.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Login.h"
#include "session/TextHelpers.h"
#include "session/ui/Tframedocumentos.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const QString kCaption = QStringLiteral("Registro de Notas de Debitos y Creditos");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Null when the screen is its own top-level window, as when it has no parent, or when that window
// holds no such button, so callers test the result before using it.
QToolButton* CompanyLocationButton(QWidget* screen)
{
    QWidget* top = screen->window();
    return top == screen ? nullptr : top->findChild<QToolButton*>(QStringLiteral("spCiaLoc"));
}

}  // namespace

// Runs inside the initialiser of m_panel, before that member has a value. The callbacks capture
// this and read m_panel when they are called, so nothing here, nor the panel's own constructor,
// may invoke them.
ApplicationPanelPolicy Tfproregistronotasdebitocredito::policy()
{
    ApplicationPanelPolicy p;
    p.boxes = {
        {"edittdo_codigo", true, true, true}, {"editcxc_codigo"}, {"editcxc_fecha"},
        {"editclt_codigo", true, true}, {"editcob_codigo", true, true}, {"editven_codigo", true, true},
        {"editcdc_codigo", true, true}, {"editcxc_concepto"}, {"editcxc_referencia"}, {"editcxc_fecha_vence"},
        {"editNetoAplicar", true, false, false, true}, {"editcaj_codigo", true, true},
        {"editmon_codigo", true, true, true}, {"editmon_tasa", true, false, false, true},
        {"editncf_codigo", true, true, true},
        {"editDocumento", false}, {"edittrs", false}, {"editclt_nombre", false}, {"editclt_direccion", false},
        {"editclt_rnc", false}, {"editclt_telefono", false}, {"editclt_balance", false, false, false, true},
        {"editCobrador", false}, {"editvendedor", false}, {"editconcepto", false},
        {"editaplicado", false, false, false, true}, {"editpendienteaplicar", false, false, false, true},
    };
    p.grid = NoteApplicationLayout();
    // The pending list takes its headings from the grid's columns, so both show the same columns
    // in the same order. A column added to the layout appears in the list too, and the hidden
    // numbers below have to be checked against it.
    for (const ApplicationColumn& column : std::as_const(p.grid.columns))
        p.listCaptions << column.caption;
    p.listHiddenColumns = {9, 10};
    p.listPlacement = PendingListPlacement::Below;
    p.journalPage = true;
    p.documentsCaption = QStringLiteral("Documentos");
    p.balanceCaption = QStringLiteral("Bal. Docmto");
    p.saveCaption = QStringLiteral("Grabar");
    // Completes the document the panel reads with two fields of this window, the rate converted
    // from its text to a number and the concept taken directly from its edit.
    p.documentRead = [this](Receipt& r) {
        r.mon_tasa = AmountTextToNumber(m_panel->text(QStringLiteral("editmon_tasa")), QStringLiteral("editmon_tasa"));
        r.cxc_concepto = m_panel->edit(QStringLiteral("editcxc_concepto"))->text();
    };
    p.cellRule = [this](Receipt& r, int row, int column, const QString& value) { cellLeft(r, row, column, value); };
    // The note is a working copy built over the panel's document. DeleteNoteLine changes that
    // copy, so its document has to be assigned back to r or the deletion would be lost.
    p.deleteLine = [this](Receipt& r, int row) {
        NoteOnAccount n = noteOf(r);
        DeleteNoteLine(n, row);
        r = n.doc;
    };
    ConnectApplicationButtons(p, this);
    return p;
}

// The panel is made first because the button, grid, list and journal members are taken from it.
// Members are initialised in the order of their declaration, so m_panel must stay declared ahead
// of them in the class.
Tfproregistronotasdebitocredito::Tfproregistronotasdebitocredito(Tfdatamodulo& dm, const WindowRegistry* registry,
                                                                 QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_panel(new ReceivableApplicationPanel(dm, *this, policy()))
    , btnBalance(m_panel->balanceButton())
    , btnGrabar(m_panel->saveButton())
    , BtnImprimir(m_panel->printButton())
    , btnNotas(new QPushButton(QStringLiteral("Notas Activas"), this))
    , SpeedButton1(new QPushButton(QStringLiteral("Anexo"), this))
    , cbBalance(new QCheckBox(QStringLiteral("Imprimir Balance"), this))
    , sgDetalle(m_panel->grid())
    , sgBalance(m_panel->pendingList())
    , m_journal(m_panel->journal())
{
    setObjectName(QStringLiteral("fproregistronotasdebitocredito"));
    setWindowTitle(kCaption);
    m_panel->edit(QStringLiteral("editncf_codigo"))->setMaxLength(11);
    btnNotas->setObjectName(QStringLiteral("btnNotas"));
    btnNotas->setEnabled(false);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    cbBalance->setObjectName(QStringLiteral("cbBalance"));
    cbBalance->setChecked(true);
    connect(btnNotas, &QPushButton::clicked, this, [this] { btnNotasClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    // Row entry runs from the type column to the applied column. When the applied cell is refused,
    // complete returns no row and the cursor has nowhere to advance; when it is accepted in row 2,
    // for example, it returns 3.
    RuleGrid::RowEntry entry;
    entry.lastColumn = NoteColApplied;
    entry.firstColumn = NoteColType;
    // Enter on "Aplicado" checks it before the next row opens.
    entry.complete = [this](int row, int) -> std::optional<int> {
        if (!m_panel->leaveCell(row, NoteColApplied))
            return std::nullopt;
        return row + 1;
    };
    entry.deleteRow = [this](int row) { m_panel->deleteRow(row); };
    sgDetalle->setRowEntry(entry);
    sgDetalle->setCurrentCell(0, NoteColType);
    buildLayout();

    // The shared header exits are connected together; the debit/credit concept is added on its own
    // with its handler.
    ConnectHeaderExits(*m_panel, this);
    m_panel->addExit(QStringLiteral("editcdc_codigo"), [this] { editcdc_codigoExit(); });

    framefacturas = new TFrameFacturasporCliente(m_dm, this);
    framefacturas->hide();
    // Accepting the frame stores the chosen invoice's type and number. Leaving the customer field
    // empties both beforehand, so showing the frame without accepting leaves no invoice chosen.
    connect(framefacturas, &TFrameFacturasporCliente::aceptarClicked, this, [this] {
        aTipoFactura = framefacturas->chosenTdoCodigo();
        aNumeroFactura = framefacturas->chosenCxcCodigo();
    });
    framedocumento = new Tframedocumentos(m_dm, this);
    framedocumento->setObjectName(QStringLiteral("framedocumento"));
    framedocumento->hide();
    FrameSolicitudReImpresion1 = new TFrameSolicitudReImpresion(m_dm, this);
    FrameSolicitudReImpresion1->setObjectName(QStringLiteral("FrameSolicitudReImpresion1"));
    FrameSolicitudReImpresion1->hide();

    // The default asks for an approver's login. Being a public function member, it can be replaced
    // after construction.
    askSupervisor = [this] { return AuthoriseApprover(m_dm, this); };
    // The set-up comes before the activation hook is connected, so the first FormActivate already
    // finds the default or handed-over type. The hook writes the form name at each activation
    // because closing a window clears it.
    FormCreate();
    OnWindowActivated(this, [this] {
        m_dm.session().CurrentFormName = QStringLiteral("fproregistronotasdebitocredito");
        FormActivate();
    });
}

// The buttons and frames created here have the window as their Qt parent, which deletes them with
// it.
Tfproregistronotasdebitocredito::~Tfproregistronotasdebitocredito() = default;





// Places the panel's fields on a grid of rows 0 to 8, with the customer and codes starting at
// column 0 and dates, currency and NCF at column 4. The balance and notes buttons share the last
// row.
void Tfproregistronotasdebitocredito::buildLayout()
{
    ReceivableApplicationPanel& p = *m_panel;
    p.placeDocumentRow();
    p.place(1, 0, QStringLiteral("Cliente"), {"editclt_codigo", "editclt_nombre"}, 2);
    p.place(1, 4, QStringLiteral("Fecha"), {"editcxc_fecha"});
    p.place(2, 0, QStringLiteral("Dirección"), {"editclt_direccion"});
    p.place(2, 4, QStringLiteral("RNC"), {"editclt_rnc"});
    p.place(3, 0, QStringLiteral("Teléfono"), {"editclt_telefono"});
    p.place(3, 4, QStringLiteral("Balance Actual"), {"editclt_balance"});
    p.place(4, 0, QStringLiteral("Cobrador"), {"editcob_codigo", "editCobrador"}, 2);
    p.place(4, 4, QStringLiteral("Vence"), {"editcxc_fecha_vence"});
    p.place(5, 0, QStringLiteral("Vendedor"), {"editven_codigo", "editvendedor"}, 2);
    p.place(5, 4, QStringLiteral("Caja"), {"editcaj_codigo"});
    p.place(6, 0, QStringLiteral("Concepto D/C"), {"editcdc_codigo", "editconcepto"}, 2);
    p.place(6, 4, QStringLiteral("Moneda"), {"editmon_codigo", "editmon_tasa"});
    p.place(7, 0, QStringLiteral("Concepto"), {"editcxc_concepto"});
    p.place(7, 4, QStringLiteral("NCF"), {"editncf_codigo"});
    p.place(8, 0, QStringLiteral("Referencia"), {"editcxc_referencia"});
    p.header()->addWidget(btnBalance, 8, 4);
    p.header()->addWidget(btnNotas, 8, 5);
    // The selector steps through the tab widget's inner stack to reach the pages themselves.
    p.pages()->setStyleSheet(QStringLiteral("QTabWidget > QWidget > QWidget { background: #87CEEB; }"));

    p.addTotal(QStringLiteral("Neto Aplicar"), "editNetoAplicar");
    p.addTotal(QStringLiteral("Aplicado"), "editaplicado");
    p.addTotal(QStringLiteral("Pendiente Aplicar"), "editpendienteaplicar");
    p.totalsRow()->addStretch(1);
    p.totalsRow()->addWidget(cbBalance);
    p.addButton(SpeedButton1);
    resize(960, 660);

    const auto box = [this](const char* name) -> QWidget* { return m_panel->edit(QString::fromLatin1(name)); };
    // The tab order follows the order of entry, not the position on screen: type, number and date
    // come before the customer although the date sits to the right of him, and the grid comes
    // last, after the net amount.
    p.setTabOrder({box("edittdo_codigo"), box("editcxc_codigo"), box("editcxc_fecha"), box("editclt_codigo"),
                   box("editcob_codigo"), box("editven_codigo"), box("editcdc_codigo"), box("editcxc_concepto"),
                   box("editcxc_referencia"), box("editcxc_fecha_vence"), box("editcaj_codigo"),
                   box("editmon_codigo"), box("editmon_tasa"), box("editncf_codigo"), box("editNetoAplicar"),
                   sgDetalle});
}

// Set-up when the window is made: the date and currency, the receivables' default
// type and the hand-over values of the opener.
void Tfproregistronotasdebitocredito::FormCreate()
{
    Session& s = m_dm.session();
    // The company and location button is disabled while this window is open, and the flag records
    // that this window did it, so that closeEvent enables it again only in that case.
    if (QToolButton* button = CompanyLocationButton(this)) {
        button->setEnabled(false);
        m_companyButtonDisabled = true;
    }
    m_refundMode = s.DownPaymentReturnMode;
    // A step that throws ends the action, so the steps after it are skipped and their fields keep
    // their earlier values. The set-up itself still goes on to the currency exit and the
    // hand-over.
    RunAction(m_dm.prompt(), [this] {
        const SessionContext ctx = m_dm.context();
        m_panel->setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        m_panel->setText(QStringLiteral("editmon_codigo"), m_dm.session().CompanyCurrency);
        lsFpa = CompanyCashForm(ctx);
        if (const std::optional<Row> receivable = OpenModuleParameters(ctx, QStringLiteral("CXC")))
            m_typeHint = receivable->text(QStringLiteral("tdo_nc_nd")).trimmed();
    });
    // Setting a field's text from code does not move the focus, so the currency's exit has to be
    // run explicitly.
    m_panel->exits().run([this] { editmon_codigoExit(); });
    // Comes last so that a handed-over type replaces the default type just read from the
    // parameters.
    takeHandOver();
}

// A note type handed over (the menu's refund of a down payment, a note to show) fixes
// the window's type, here and at every later activation that finds one; a document of
// another class is left to its window. False: nothing was handed to this window.
bool Tfproregistronotasdebitocredito::takeHandOver()
{
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] {
        handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("NC"), QStringLiteral("ND")}));
    });
    if (!handedOver)
        return false;
    // Read again here because the window may already be open, with a refund mode left from its
    // earlier use, when a new hand-over arrives.
    m_refundMode = m_dm.session().DownPaymentReturnMode;
    const QString preset = handedOver->type;
    m_presetLocked = true;
    m_typeHint = preset;
    QLineEdit* type = m_panel->edit(QStringLiteral("edittdo_codigo"));
    type->setReadOnly(true);
    type->setProperty("tag", 0);
    // A type that cannot be read leaves the window's present title in place.
    RunAction(m_dm.prompt(), [&] {
        if (const std::optional<NoteType> t = ReadNoteType(m_dm.context(), preset))
            setWindowTitle(t->description);
    });
    // The note handed over is loaded once, at the activation that follows.
    m_presetNumber = handedOver->number;
    return true;
}

// The note handed over, loaded once.
void Tfproregistronotasdebitocredito::showHandedNote()
{
    if (m_presetLocked && m_presetNumber > 0) {
        m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(m_presetNumber));
        // Reset before the exit runs, so the same number is not loaded again by a later
        // activation, whatever the load's result.
        m_presetNumber = 0;
        m_panel->exits().run([this] { editcxc_codigoExit(); });
    }
}

// The first activation: the user's right to change printed notes, the default or
// preset type, and a note handed over. A later activation that finds a note type or a
// note handed over starts again on it; any other leaves the work on screen as it is.
void Tfproregistronotasdebitocredito::FormActivate()
{
    if (aCreada) {
        // The order matters: takeHandOver sets the new type hint, btnLimpiarClick empties the
        // window and puts that hint in the type field, and only then is the note's number written.
        // Clearing after the number was set would wipe it.
        if (takeHandOver()) {
            btnLimpiarClick();
            showHandedNote();
        }
        return;
    }
    aCreada = true;
    RunAction(m_dm.prompt(), [this] {
        // No user row, no right.
        const std::optional<Row> user = m_dm.db().row(
            QStringLiteral("SELECT usr_modificar_imprimir FROM usuarios WHERE usr_codigo = ?"),
            {m_dm.session().CurrentUser});
        ls_usr_modimp = user ? user->text(QStringLiteral("usr_modificar_imprimir")).trimmed() : QStringLiteral("N");
    });
    // The hint is written first, so one exit call serves a type from the parameters as well as one
    // handed over. That exit must run before the note is shown, since it sets the kind and side.
    if (!m_typeHint.isEmpty())
        m_panel->setText(QStringLiteral("edittdo_codigo"), m_typeHint);
    if (!m_panel->text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_panel->exits().run([this] { edittdo_codigoExit(); });
    showHandedNote();
}

// Reads the type from the database at each call instead of using tdo_tipo and tdo_debcre. Empty
// when the code is not a note type or when the read fails.
std::optional<NoteType> Tfproregistronotasdebitocredito::noteType() const
{
    std::optional<NoteType> type;
    RunAction(m_dm.prompt(), [&] { type = ReadNoteType(m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo"))); });
    return type;
}

void Tfproregistronotasdebitocredito::edittdo_codigoExit()
{
    // Cleared before the lookup, so an empty, unknown or refused code does not leave the kind and
    // side of the previous type behind.
    tdo_tipo.clear();
    tdo_debcre.clear();
    m_panel->setText(QStringLiteral("editDocumento"), QString());
    const QString code = m_panel->text(QStringLiteral("edittdo_codigo"));
    if (code.isEmpty())
        return;
    std::optional<NoteType> type;
    const ActionResult known = RunAction(m_dm.prompt(), [&] {
        type = ReadNoteType(m_dm.context(), code);
        if (type)
            m_panel->setText(QStringLiteral("editDocumento"), type->description);
        // Thrown after the description is written, so a type that exists but does not affect
        // receivables still shows its name next to the refusal.
        if (!type || !type->affectsReceivables)
            throw Refusal(QStringLiteral("Documento no válido. Por favor verifique."))
                .withFocus(QStringLiteral("edittdo_codigo"));
    });
    if (!known) {
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    tdo_tipo = type->kind;
    tdo_debcre = type->side;
    m_dm.session().SearchDocumentClass = tdo_tipo;
    if (tdo_tipo != u"ND" && tdo_tipo != u"NC") {
        m_dm.prompt().info(QStringLiteral("Tipo de Documento no valido."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    m_panel->setText(QStringLiteral("editncf_codigo"), QString());
    // The NCF field opens only when both the type and the location issue one; if either does not,
    // it stays disabled. Its text was emptied just before, so a number entered under another type
    // is not carried over.
    m_panel->edit(QStringLiteral("editncf_codigo"))->setEnabled(type->issuesNcf && m_dm.session().LocationIssuesNcf);
    m_panel->edit(QStringLiteral("editcxc_fecha"))->setReadOnly(!type->dateEditable);
    // A separate action: if the next number cannot be read, the type remains accepted and its
    // other settings stand.
    RunAction(m_dm.prompt(), [&] {
        m_panel->setText(QStringLiteral("edittrs"), QString::number(NextFreeInvoiceNumber(m_dm.context(), code)));
    });
}

void Tfproregistronotasdebitocredito::editclt_codigoExit()
{
    // The invoice chosen belonged to the previous customer, so it is dropped before the new code
    // is even checked.
    aTipoFactura.clear();
    aNumeroFactura.clear();
    m_panel->clearCustomer({"editclt_balance"});
    const QString code = m_panel->text(QStringLiteral("editclt_codigo"));
    if (code.isEmpty())
        return;
    const SessionContext ctx = m_dm.context();
    const Session& s = m_dm.session();
    bool pending = false;
    // A failed check ends the exit here, before any data of the customer is shown. It differs from
    // a check that succeeds and finds pending documents, which shows the message and returns the
    // cursor to the code.
    if (!RunAction(m_dm.prompt(), [&] {
            bool whole = false;
            // Text that is not a whole number, an empty field included, passes 0 as the document's
            // own number; "125" passes 125.
            const qint64 own = m_panel->text(QStringLiteral("editcxc_codigo")).toLongLong(&whole);
            pending = HasPendingDocuments(ctx, s.CurrentCompany, s.CurrentLocation, code,
                                          m_panel->text(QStringLiteral("edittdo_codigo")), whole ? own : 0);
        }))
        return;
    if (pending) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Este cliente tiene transacciones pendientes en esta localidad."));
        m_panel->focusField(QStringLiteral("editclt_codigo"));
        return;
    }
    std::optional<Row> customer;
    bool activeNotes = false;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindCustomer(ctx, code, true);
        customer = found.row;
        m_panel->showCustomer(found);
        if (customer)
            m_panel->setText(QStringLiteral("editclt_balance"), customer->money(QStringLiteral("clt_balance")).toText());
        activeNotes = ctx.db
                          .row(QStringLiteral("SELECT 1 FROM nota_cliente WHERE cia_codigo = ? AND clt_codigo = ? "
                                              "AND ncl_estado = 'A'"),
                               {s.CurrentCompany, code})
                          .has_value();
    });
    // Set outside the action, so when the lookup fails the flag is still false and the button is
    // disabled instead of keeping the previous customer's state.
    btnNotas->setEnabled(activeNotes);
    if (!customer)
        return;
    // The customer's collector and seller are only proposals for empty fields. With collector 07
    // already entered and 03 on the customer's record, 07 stays. The exits are called directly
    // because writing the text does not trigger them.
    if (m_panel->text(QStringLiteral("editcob_codigo")).isEmpty()) {
        m_panel->setText(QStringLiteral("editcob_codigo"), customer->text(QStringLiteral("cob_codigo")).trimmed());
        editcob_codigoExit();
    }
    if (m_panel->text(QStringLiteral("editven_codigo")).isEmpty()) {
        m_panel->setText(QStringLiteral("editven_codigo"), customer->text(QStringLiteral("ven_codigo")).trimmed());
        editven_codigoExit();
    }
    // Notes on account may be narrowed to one pending invoice; a down payment's refund
    // lists the credit-side rows without it.
    if (!m_refundMode && RunAction(m_dm.prompt(), [&] { framefacturas->openQuery(code); }) &&
        !framefacturas->invoices().isEmpty()) {
        // The margins are 40 pixels at each side and 60 above and below, so at the initial 960 by
        // 660 the frame measures 880 by 540.
        framefacturas->setGeometry(rect().adjusted(40, 60, -40, -60));
        framefacturas->raise();
        framefacturas->show();
    }
}

void Tfproregistronotasdebitocredito::editcob_codigoExit()
{
    m_panel->collectorExit();
}

void Tfproregistronotasdebitocredito::editven_codigoExit()
{
    m_panel->sellerExit();
}

void Tfproregistronotasdebitocredito::editcdc_codigoExit()
{
    m_panel->setText(QStringLiteral("editconcepto"), QString());
    // Emptied first and set again only at the end of the checks, so a value here means the concept
    // exists, has an account, and that account is in the company's chart with cat_tipo "D".
    m_conceptAccount.clear();
    const QString code = m_panel->text(QStringLiteral("editcdc_codigo"));
    m_panel->setText(QStringLiteral("editcdc_codigo"), code);
    if (code.isEmpty())
        return;
    // The two account problems return a message instead of throwing, because they also empty the
    // code and description below. A concept that is not found throws, leaves the message empty,
    // and its code stays in the field.
    QString message;
    RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const LookupResult found = FindDebitCreditConcept(ctx, code);
        if (!found.found())
            throw UserError(QStringLiteral("Concepto no encontrado."));
        m_panel->setText(QStringLiteral("editconcepto"), found.text);
        const QString account = found.row->text(QStringLiteral("cat_codigo")).trimmed();
        if (account.isEmpty()) {
            message = QStringLiteral("STOP!!! Este concepto no tiene cuenta contable.");
            return;
        }
        const std::optional<Row> row = ctx.db.row(
            QStringLiteral("SELECT cat_tipo FROM catalogo_cuentas WHERE cia_codigo = ? AND cat_codigo = ?"),
            {ctx.session.CurrentCompany, account});
        if (!row || row->text(QStringLiteral("cat_tipo")).trimmed() != u"D") {
            message = QStringLiteral("STOP!!! Esta cuenta contable [") + account + QStringLiteral("] no es válida o no existe.");
            return;
        }
        m_conceptAccount = account;
    });
    if (!message.isEmpty()) {
        m_dm.prompt().info(message);
        m_panel->setText(QStringLiteral("editcdc_codigo"), QString());
        m_panel->setText(QStringLiteral("editconcepto"), QString());
    }
}

void Tfproregistronotasdebitocredito::editmon_codigoExit()
{
    m_panel->currencyExit();
}

void Tfproregistronotasdebitocredito::editcaj_codigoExit()
{
    // When the drawer's exit yields no value, the shift becomes empty, so that of an earlier
    // drawer is not kept.
    ls_turno = m_panel->drawerExit(false).value_or(QString());
}

void Tfproregistronotasdebitocredito::editcxc_fechaExit()
{
    if (m_panel->text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == u"FT")
        m_panel->setText(QStringLiteral("editcxc_fecha_vence"), m_panel->text(QStringLiteral("editcxc_fecha")));
}

// Returns the window to a new note. The fields are emptied first and the defaults written
// afterwards, each followed by its exit where descriptions or settings depend on it.
void Tfproregistronotasdebitocredito::btnLimpiarClick()
{
    m_panel->clearInputs();
    // The grid's rules are suspended while its cells are emptied and the cursor moves, so these
    // changes are not treated as a user's entries. One blank row remains for typing.
    sgDetalle->withoutRules([this] {
        ClearGrid(*sgDetalle, 0);
        sgDetalle->setRowCount(1);
        sgBalance->setRowCount(0);
        sgDetalle->moveCursor(0, NoteColType);
    });
    m_journal->show({});
    sgBalance->hide();
    // m_pending holds the lines of sgBalance in the same order, so the two must be emptied
    // together; a leftover line would no longer match a row of the list.
    m_pending.clear();
    if (!m_typeHint.isEmpty()) {
        m_panel->setText(QStringLiteral("edittdo_codigo"), m_typeHint);
        // Clearing removed the type's description along with the fields, so the exit is run again
        // to restore it, the NCF and date settings and the next number.
        m_panel->exits().run([this] { edittdo_codigoExit(); });
    }
    RunAction(m_dm.prompt(), [this] { m_panel->setText(QStringLiteral("editcxc_fecha"), ServerDate(m_dm.context())); });
    m_panel->setText(QStringLiteral("editmon_codigo"), m_dm.session().CompanyCurrency);
    m_panel->exits().run([this] { editmon_codigoExit(); });
    btnGrabar->setEnabled(true);
    aTipoFactura.clear();
    aNumeroFactura.clear();
    ls_estado.clear();
    btnNotas->setEnabled(false);
    m_conceptAccount.clear();
    cbBalance->setChecked(true);
}

void Tfproregistronotasdebitocredito::btnNotasClick()
{
    // Leaves the customer in the session before the notes window is opened, so it must be set
    // ahead of the call.
    m_dm.session().PresetCustomerCode = m_panel->text(QStringLiteral("editclt_codigo"));
    // The registry is optional in the constructor; without one, the related window cannot be
    // opened and the user is told so.
    if (m_registry)
        OpenRelatedWindow(m_dm, *m_registry, this, QStringLiteral("TFDefNotasClientes"));
    else
        m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

void Tfproregistronotasdebitocredito::SpeedButton1Click()
{
    // The cursor goes to the type only when the frame was not shown and there is no document
    // number. With a number present, a refusal leaves the focus alone.
    if (!framedocumento->showForDocument(this, m_panel->text(QStringLiteral("edittdo_codigo")),
                                         m_panel->text(QStringLiteral("editcxc_codigo"))) &&
        m_panel->text(QStringLiteral("editcxc_codigo")).isEmpty())
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
}

void Tfproregistronotasdebitocredito::closeEvent(QCloseEvent* event)
{
    // These values belong to the whole session and would otherwise reach the next window opened:
    // the refund mode and preset type would make it start as a refund or with a fixed type.
    Session& s = m_dm.session();
    s.DownPaymentReturnMode = false;
    s.PresetDocumentType.clear();
    m_typeHint.clear();
    s.CurrentFormName.clear();
    if (m_companyButtonDisabled)
        if (QToolButton* button = CompanyLocationButton(this))
            button->setEnabled(true);
    QWidget::closeEvent(event);
}

void Tfproregistronotasdebitocredito::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The document frame covers the whole window and has to follow its size. It is null until the
    // constructor has made it, after the layout has already set the window's size.
    if (framedocumento)
        framedocumento->setGeometry(rect());
}

}  // namespace quorbit
