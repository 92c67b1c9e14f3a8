#include "receivables/ui/Tfproregistronotasdebitocredito.h"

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
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Login.h"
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

QToolButton* CompanyLocationButton(QWidget* screen)
{
    QWidget* top = screen->window();
    return top == screen ? nullptr : top->findChild<QToolButton*>(QStringLiteral("spCiaLoc"));
}

const char* const kTypedFields[] = {"edittdo_codigo", "editcxc_codigo", "editcxc_fecha", "editclt_codigo",
                                    "editcob_codigo", "editven_codigo", "editcdc_codigo", "editcxc_concepto",
                                    "editcxc_referencia", "editcxc_fecha_vence", "editNetoAplicar", "editcaj_codigo",
                                    "editmon_codigo", "editmon_tasa", "editncf_codigo"};
const char* const kShownFields[] = {"editDocumento", "edittrs", "editclt_nombre", "editclt_direccion", "editclt_rnc",
                                    "editclt_telefono", "editclt_balance", "editCobrador", "editvendedor",
                                    "editconcepto", "editaplicado", "editpendienteaplicar"};
const char* const kLookups[] = {"edittdo_codigo", "editclt_codigo", "editcob_codigo", "editven_codigo",
                                "editcdc_codigo", "editcaj_codigo", "editmon_codigo", "editncf_codigo"};

}  // namespace

Tfproregistronotasdebitocredito::Tfproregistronotasdebitocredito(Tfdatamodulo& dm, const WindowRegistry* registry,
                                                                 QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , btnBalance(new QPushButton(QStringLiteral("Bal. Docmto"), this))
    , btnGrabar(new QPushButton(QStringLiteral("Grabar"), this))
    , BtnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , btnNotas(new QPushButton(QStringLiteral("Notas Activas"), this))
    , SpeedButton1(new QPushButton(QStringLiteral("Anexo"), this))
    , cbBalance(new QCheckBox(QStringLiteral("Imprimir Balance"), this))
    , PageControl1(new QTabWidget(this))
    , tsDocumentos(new QWidget)
    , tsDetalleContable(new QWidget)
    , sgDetalle(new RuleGrid(1, 11, tsDocumentos))
    , sgBalance(new QTableWidget(0, 11, tsDocumentos))
    , sgDetalleContable(new RuleGrid(1, 5, tsDetalleContable))
    , lblDebito(new QLabel(QStringLiteral("0.00"), tsDetalleContable))
    , lblCredito(new QLabel(QStringLiteral("0.00"), tsDetalleContable))
{
    setObjectName(QStringLiteral("fproregistronotasdebitocredito"));
    setWindowTitle(kCaption);
    for (const char* name : kTypedFields)
        addEdit(QString::fromLatin1(name), false);
    for (const char* name : kLookups)
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the field up
    for (const char* name : kShownFields) {
        addEdit(QString::fromLatin1(name), false);
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    for (const char* name : {"edittdo_codigo", "editmon_codigo", "editncf_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    edit(QStringLiteral("editncf_codigo"))->setMaxLength(11);
    for (const char* name : {"editNetoAplicar", "editaplicado", "editpendienteaplicar", "editmon_tasa", "editclt_balance"})
        edit(QString::fromLatin1(name))->setAlignment(Qt::AlignRight);

    btnBalance->setObjectName(QStringLiteral("btnBalance"));
    btnGrabar->setObjectName(QStringLiteral("btnGrabar"));
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    btnNotas->setObjectName(QStringLiteral("btnNotas"));
    btnNotas->setEnabled(false);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    cbBalance->setObjectName(QStringLiteral("cbBalance"));
    cbBalance->setChecked(true);
    connect(btnBalance, &QPushButton::clicked, this, [this] { btnBalanceClick(); });
    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnNotas, &QPushButton::clicked, this, [this] { btnNotasClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    buildGrids();
    buildLayout();

    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_codigo")), [this] { editcxc_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_fecha")), [this] { editcxc_fechaExit(); });
    m_exits.add(edit(QStringLiteral("editclt_codigo")), [this] { editclt_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcob_codigo")), [this] { editcob_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editven_codigo")), [this] { editven_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcdc_codigo")), [this] { editcdc_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editmon_codigo")), [this] { editmon_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editNetoAplicar")), [this] { editNetoAplicarExit(); });

    framefacturas = new TFrameFacturasporCliente(m_dm, this);
    framefacturas->hide();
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

    askSupervisor = [this] { return AuthoriseApprover(m_dm, this); };
    FormCreate();
    OnWindowActivated(this, [this] {
        m_dm.session().CurrentFormName = QStringLiteral("fproregistronotasdebitocredito");
        FormActivate();
    });
}

Tfproregistronotasdebitocredito::~Tfproregistronotasdebitocredito() = default;

QLineEdit* Tfproregistronotasdebitocredito::addEdit(const QString& name, bool searchable)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    if (searchable)
        field->setProperty("tag", 99);
    m_edits.insert(name, field);
    return field;
}

QString Tfproregistronotasdebitocredito::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    return field ? field->text().trimmed() : QString();
}

void Tfproregistronotasdebitocredito::setText(const QString& name, const QString& value)
{
    if (QLineEdit* field = edit(name))
        field->setText(value);
}

void Tfproregistronotasdebitocredito::focusField(const QString& name)
{
    if (QLineEdit* field = edit(name))
        field->setFocus();
}

void Tfproregistronotasdebitocredito::buildLayout()
{
    auto* form = new QGridLayout;
    auto place = [&](int r, int c, const QString& caption, const char* first, const char* second = nullptr,
                     int span = 1) {
        form->addWidget(new QLabel(caption), r, c);
        form->addWidget(edit(QString::fromLatin1(first)), r, c + 1);
        if (second)
            form->addWidget(edit(QString::fromLatin1(second)), r, c + 2, 1, span);
    };
    place(0, 0, QStringLiteral("Tipo Docmto"), "edittdo_codigo", "editDocumento");
    form->addWidget(edit(QStringLiteral("edittrs")), 0, 3);
    place(0, 4, QStringLiteral("Número"), "editcxc_codigo");
    place(1, 0, QStringLiteral("Cliente"), "editclt_codigo", "editclt_nombre", 2);
    place(1, 4, QStringLiteral("Fecha"), "editcxc_fecha");
    place(2, 0, QStringLiteral("Dirección"), "editclt_direccion", nullptr);
    place(2, 4, QStringLiteral("RNC"), "editclt_rnc");
    place(3, 0, QStringLiteral("Teléfono"), "editclt_telefono");
    place(3, 4, QStringLiteral("Balance Actual"), "editclt_balance");
    place(4, 0, QStringLiteral("Cobrador"), "editcob_codigo", "editCobrador", 2);
    place(4, 4, QStringLiteral("Vence"), "editcxc_fecha_vence");
    place(5, 0, QStringLiteral("Vendedor"), "editven_codigo", "editvendedor", 2);
    place(5, 4, QStringLiteral("Caja"), "editcaj_codigo");
    place(6, 0, QStringLiteral("Concepto D/C"), "editcdc_codigo", "editconcepto", 2);
    place(6, 4, QStringLiteral("Moneda"), "editmon_codigo", "editmon_tasa");
    place(7, 0, QStringLiteral("Concepto"), "editcxc_concepto", nullptr);
    form->addWidget(edit(QStringLiteral("editcxc_concepto")), 7, 1, 1, 3);
    place(7, 4, QStringLiteral("NCF"), "editncf_codigo");
    place(8, 0, QStringLiteral("Referencia"), "editcxc_referencia");
    form->addWidget(edit(QStringLiteral("editcxc_referencia")), 8, 1, 1, 3);
    form->addWidget(btnBalance, 8, 4);
    form->addWidget(btnNotas, 8, 5);
    form->setColumnStretch(2, 1);

    auto* documents = new QVBoxLayout(tsDocumentos);
    documents->setContentsMargins(0, 0, 0, 0);
    documents->addWidget(sgDetalle, 1);
    documents->addWidget(sgBalance, 1);
    auto* accounting = new QVBoxLayout(tsDetalleContable);
    accounting->setContentsMargins(0, 0, 0, 0);
    accounting->addWidget(sgDetalleContable, 1);
    auto* accountingTotals = new QHBoxLayout;
    accountingTotals->addStretch(1);
    accountingTotals->addWidget(lblDebito);
    accountingTotals->addWidget(lblCredito);
    accounting->addLayout(accountingTotals);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabWidget > QWidget > QWidget { background: #87CEEB; }"));
    tsDocumentos->setObjectName(QStringLiteral("tsDocumentos"));
    tsDetalleContable->setObjectName(QStringLiteral("tsDetalleContable"));
    PageControl1->addTab(tsDocumentos, QStringLiteral("Documentos"));
    PageControl1->addTab(tsDetalleContable, QStringLiteral("Detalle Contable"));

    auto* totals = new QHBoxLayout;
    for (const auto& [caption, name] : {std::pair{"Neto Aplicar", "editNetoAplicar"}, std::pair{"Aplicado", "editaplicado"},
                                        std::pair{"Pendiente Aplicar", "editpendienteaplicar"}}) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption)));
        totals->addWidget(edit(QString::fromLatin1(name)));
    }
    totals->addStretch(1);
    totals->addWidget(cbBalance);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnGrabar, BtnImprimir, SpeedButton1, btnLimpiar})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(960, 660);

    QWidget* previous = nullptr;
    for (const char* name : {"edittdo_codigo", "editcxc_codigo", "editcxc_fecha", "editclt_codigo", "editcob_codigo",
                             "editven_codigo", "editcdc_codigo", "editcxc_concepto", "editcxc_referencia",
                             "editcxc_fecha_vence", "editcaj_codigo", "editmon_codigo", "editmon_tasa",
                             "editncf_codigo", "editNetoAplicar"}) {
        QWidget* next = edit(QString::fromLatin1(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, sgDetalle);
}

// Set-up when the window is made: the date and currency, the receivables' default
// type and the hand-over values of the opener, taken once.
void Tfproregistronotasdebitocredito::FormCreate()
{
    Session& s = m_dm.session();
    if (QToolButton* button = CompanyLocationButton(this)) {
        button->setEnabled(false);
        m_companyButtonDisabled = true;
    }
    m_refundMode = s.DownPaymentReturnMode;
    RunAction(m_dm.prompt(), [this] {
        const SessionContext ctx = m_dm.context();
        setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        setText(QStringLiteral("editmon_codigo"), m_dm.session().CompanyCurrency);
        if (const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC")))
            lsFpa = billing->text(QStringLiteral("par_fpa_codigo")).trimmed();
        if (const std::optional<Row> receivable = OpenModuleParameters(ctx, QStringLiteral("CXC")))
            m_typeHint = receivable->text(QStringLiteral("tdo_nc_nd")).trimmed();
    });
    m_exits.run([this] { editmon_codigoExit(); });
    const QString preset = s.PresetDocumentType.trimmed();
    if (!preset.isEmpty()) {
        m_presetLocked = true;
        m_typeHint = preset;
        QLineEdit* type = edit(QStringLiteral("edittdo_codigo"));
        type->setReadOnly(true);
        type->setProperty("tag", 0);
        RunAction(m_dm.prompt(), [&] {
            if (const std::optional<NoteType> t = ReadNoteType(m_dm.context(), preset))
                setWindowTitle(t->description);
        });
        // The note handed over is loaded once, at the first activation.
        m_presetNumber = s.PresetDocumentNumber;
        s.PresetDocumentNumber = 0;
    }
}

// The first activation: the user's right to change printed notes, the default or
// preset type, and a note handed over. Later activations change nothing: the work
// on screen stays as it is.
void Tfproregistronotasdebitocredito::FormActivate()
{
    if (aCreada)
        return;
    aCreada = true;
    RunAction(m_dm.prompt(), [this] {
        // No user row, no right.
        const std::optional<Row> user = m_dm.db().row(
            QStringLiteral("SELECT usr_modificar_imprimir FROM usuarios WHERE usr_codigo = ?"),
            {m_dm.session().CurrentUser});
        ls_usr_modimp = user ? user->text(QStringLiteral("usr_modificar_imprimir")).trimmed() : QStringLiteral("N");
    });
    if (!m_typeHint.isEmpty())
        setText(QStringLiteral("edittdo_codigo"), m_typeHint);
    if (!text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_exits.run([this] { edittdo_codigoExit(); });
    if (m_presetLocked && m_presetNumber > 0) {
        setText(QStringLiteral("editcxc_codigo"), QString::number(m_presetNumber));
        m_presetNumber = 0;
        m_exits.run([this] { editcxc_codigoExit(); });
    }
}

std::optional<NoteType> Tfproregistronotasdebitocredito::noteType() const
{
    std::optional<NoteType> type;
    RunAction(m_dm.prompt(), [&] { type = ReadNoteType(m_dm.context(), text(QStringLiteral("edittdo_codigo"))); });
    return type;
}

void Tfproregistronotasdebitocredito::edittdo_codigoExit()
{
    tdo_tipo.clear();
    tdo_debcre.clear();
    setText(QStringLiteral("editDocumento"), QString());
    const QString code = text(QStringLiteral("edittdo_codigo"));
    if (code.isEmpty())
        return;
    std::optional<NoteType> type;
    const ActionResult known = RunAction(m_dm.prompt(), [&] {
        type = ReadNoteType(m_dm.context(), code);
        if (type)
            setText(QStringLiteral("editDocumento"), type->description);
        if (!type || !type->affectsReceivables)
            throw Refusal(QStringLiteral("Documento no válido. Por favor verifique."))
                .withFocus(QStringLiteral("edittdo_codigo"));
    });
    if (!known) {
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    tdo_tipo = type->kind;
    tdo_debcre = type->side;
    m_dm.session().SearchDocumentClass = tdo_tipo;
    if (tdo_tipo != u"ND" && tdo_tipo != u"NC") {
        m_dm.prompt().info(QStringLiteral("Tipo de Documento no valido."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    setText(QStringLiteral("editncf_codigo"), QString());
    edit(QStringLiteral("editncf_codigo"))->setEnabled(type->issuesNcf && m_dm.session().LocationIssuesNcf);
    edit(QStringLiteral("editcxc_fecha"))->setReadOnly(!type->dateEditable);
    RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("edittrs"), QString::number(NextFreeInvoiceNumber(m_dm.context(), code)));
    });
}

void Tfproregistronotasdebitocredito::editclt_codigoExit()
{
    aTipoFactura.clear();
    aNumeroFactura.clear();
    for (const char* name : {"editclt_nombre", "editclt_direccion", "editclt_rnc", "editclt_telefono", "editclt_balance"})
        setText(QString::fromLatin1(name), QString());
    const QString code = text(QStringLiteral("editclt_codigo"));
    if (code.isEmpty())
        return;
    const SessionContext ctx = m_dm.context();
    const Session& s = m_dm.session();
    bool pending = false;
    if (!RunAction(m_dm.prompt(), [&] {
            bool whole = false;
            const qint64 own = text(QStringLiteral("editcxc_codigo")).toLongLong(&whole);
            pending = HasPendingDocuments(ctx, s.CurrentCompany, s.CurrentLocation, code,
                                          text(QStringLiteral("edittdo_codigo")), whole ? own : 0);
        }))
        return;
    if (pending) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Este cliente tiene transacciones pendientes en esta localidad."));
        focusField(QStringLiteral("editclt_codigo"));
        return;
    }
    std::optional<Row> customer;
    bool activeNotes = false;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindCustomer(ctx, code, true);
        customer = found.row;
        setText(QStringLiteral("editclt_nombre"), found.text);
        if (customer) {
            setText(QStringLiteral("editclt_direccion"), customer->text(QStringLiteral("clt_direccion")));
            setText(QStringLiteral("editclt_rnc"), customer->text(QStringLiteral("clt_rnc")));
            setText(QStringLiteral("editclt_telefono"), customer->text(QStringLiteral("clt_telefono")));
            setText(QStringLiteral("editclt_balance"), customer->money(QStringLiteral("clt_balance")).toText());
        }
        activeNotes = ctx.db
                          .row(QStringLiteral("SELECT 1 FROM nota_cliente WHERE cia_codigo = ? AND clt_codigo = ? "
                                              "AND ncl_estado = 'A'"),
                               {s.CurrentCompany, code})
                          .has_value();
    });
    btnNotas->setEnabled(activeNotes);
    if (!customer)
        return;
    if (text(QStringLiteral("editcob_codigo")).isEmpty()) {
        setText(QStringLiteral("editcob_codigo"), customer->text(QStringLiteral("cob_codigo")).trimmed());
        editcob_codigoExit();
    }
    if (text(QStringLiteral("editven_codigo")).isEmpty()) {
        setText(QStringLiteral("editven_codigo"), customer->text(QStringLiteral("ven_codigo")).trimmed());
        editven_codigoExit();
    }
    // Notes on account may be narrowed to one pending invoice; a down payment's refund
    // lists the credit-side rows without it.
    if (!m_refundMode && RunAction(m_dm.prompt(), [&] { framefacturas->openQuery(code); }) &&
        !framefacturas->invoices().isEmpty()) {
        framefacturas->setGeometry(rect().adjusted(40, 60, -40, -60));
        framefacturas->raise();
        framefacturas->show();
    }
}

void Tfproregistronotasdebitocredito::editcob_codigoExit()
{
    setText(QStringLiteral("editCobrador"), QString());
    const QString code = text(QStringLiteral("editcob_codigo"));
    if (code.isEmpty())
        return;
    LookupResult found;
    RunAction(m_dm.prompt(), [&] { found = FindCollector(m_dm.context(), code); });
    setText(QStringLiteral("editCobrador"), found.text);
}

void Tfproregistronotasdebitocredito::editven_codigoExit()
{
    setText(QStringLiteral("editvendedor"), QString());
    const QString code = text(QStringLiteral("editven_codigo"));
    if (code.isEmpty())
        return;
    LookupResult found;
    RunAction(m_dm.prompt(), [&] { found = FindSeller(m_dm.context(), code, true); });
    setText(QStringLiteral("editvendedor"), found.text);
}

void Tfproregistronotasdebitocredito::editcdc_codigoExit()
{
    setText(QStringLiteral("editconcepto"), QString());
    m_conceptAccount.clear();
    const QString code = text(QStringLiteral("editcdc_codigo"));
    setText(QStringLiteral("editcdc_codigo"), code);
    if (code.isEmpty())
        return;
    QString message;
    RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const LookupResult found = FindDebitCreditConcept(ctx, code);
        if (!found.found())
            throw UserError(QStringLiteral("Concepto no encontrado."));
        setText(QStringLiteral("editconcepto"), found.text);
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
        setText(QStringLiteral("editcdc_codigo"), QString());
        setText(QStringLiteral("editconcepto"), QString());
    }
}

void Tfproregistronotasdebitocredito::editmon_codigoExit()
{
    const QString code = text(QStringLiteral("editmon_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const QDate date = QDate::fromString(text(QStringLiteral("editcxc_fecha")), kDateFormat);
        const ExchangeRate rate = GetExchangeRate(m_dm.context(), code, m_dm.session().CompanyCurrency, date);
        setText(QStringLiteral("editmon_tasa"), QString::number(rate.rate, 'f', 2));
    });
}

void Tfproregistronotasdebitocredito::editcaj_codigoExit()
{
    ls_turno.clear();
    const QString code = text(QStringLiteral("editcaj_codigo"));
    if (code.isEmpty())
        return;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const LookupResult drawer = FindCashRegister(m_dm.context(), code);
        if (!drawer.found())
            throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(QStringLiteral("editcaj_codigo"));
        if (drawer.row->text(QStringLiteral("caj_estado")).trimmed() != u"A" && text(QStringLiteral("editcxc_codigo")).isEmpty())
            throw Refusal(QStringLiteral("Esta caja no esta abierta.")).withFocus(QStringLiteral("editcaj_codigo"));
        ls_turno = drawer.row->text(QStringLiteral("caj_turno")).trimmed();
    });
    if (!done)
        focusField(QStringLiteral("editcaj_codigo"));
}

void Tfproregistronotasdebitocredito::editcxc_fechaExit()
{
    if (text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == u"FT")
        setText(QStringLiteral("editcxc_fecha_vence"), text(QStringLiteral("editcxc_fecha")));
}

void Tfproregistronotasdebitocredito::btnLimpiarClick()
{
    sgDetalle->withoutRules([this] {
        sgDetalleContable->withoutRules([this] { ClearFormInputs(*this); });
        ClearGrid(*sgDetalle, 0);
        sgDetalle->setRowCount(1);
        sgBalance->setRowCount(0);
        sgDetalle->moveCursor(0, NoteColType);
    });
    m_journal->show({});
    sgBalance->hide();
    m_pending.clear();
    if (!m_typeHint.isEmpty()) {
        setText(QStringLiteral("edittdo_codigo"), m_typeHint);
        m_exits.run([this] { edittdo_codigoExit(); });
    }
    RunAction(m_dm.prompt(), [this] { setText(QStringLiteral("editcxc_fecha"), ServerDate(m_dm.context())); });
    setText(QStringLiteral("editmon_codigo"), m_dm.session().CompanyCurrency);
    m_exits.run([this] { editmon_codigoExit(); });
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
    m_dm.session().PresetCustomerCode = text(QStringLiteral("editclt_codigo"));
    if (m_registry)
        OpenRelatedWindow(m_dm, *m_registry, this, QStringLiteral("TFDefNotasClientes"));
    else
        m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

void Tfproregistronotasdebitocredito::SpeedButton1Click()
{
    if (!framedocumento->showForDocument(this, text(QStringLiteral("edittdo_codigo")),
                                         text(QStringLiteral("editcxc_codigo"))) &&
        text(QStringLiteral("editcxc_codigo")).isEmpty())
        focusField(QStringLiteral("edittdo_codigo"));
}

void Tfproregistronotasdebitocredito::closeEvent(QCloseEvent* event)
{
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
    if (framedocumento)
        framedocumento->setGeometry(rect());
}

}  // namespace quorbit
