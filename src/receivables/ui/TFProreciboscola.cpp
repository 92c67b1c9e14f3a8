#include "receivables/ui/TFProreciboscola.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "receivables/ui/ReceiptWindowFields.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The application grid's columns; 9 to 12 are hidden, 12 holds the document's
// balance after the line.
enum QueueColumn {
    QcType = 0, QcNumber = 1, QcInstalment = 2, QcDueDate = 3, QcPending = 4, QcFee = 5, QcDiscount = 6,
    QcApplied = 7, QcBalanceAfter = 8, QcDocumentBalance = 12, QcColumns = 13
};

QString TypeText(const QString& code)
{
    return QStringLiteral("El tipo de documento '") + code + QStringLiteral("'");
}

Money AmountOf(const QString& text)
{
    return Money::fromDouble(AmountTextOrZero(text), Rounding::RoundTo2Decimals());
}

QString AmountText(Money amount)
{
    return amount.toText();
}

}  // namespace

TFProreciboscola::TFProreciboscola(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , editcxc_concepto(new QPlainTextEdit(this))
    , btnBalance(new QPushButton(QStringLiteral("&Balance"), this))
    , btnGrabar(new QPushButton(QStringLiteral("&Grabar y Enviar a Cola"), this))
    , BtnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , sgDetalle(new RuleGrid(1, QcColumns, this))
    , sgBalance(new QTableWidget(0, 11, this))
    , panelFormas_pago(new ReceiptPaymentsPanel(dm, this, false))
{
    setObjectName(QStringLiteral("FProreciboscola"));
    setWindowTitle(QStringLiteral("Registro de Recibos de Ingresos en Cola"));
    resize(1020, 640);
    for (const char* name : {"edittdo_codigo", "editcxc_fecha", "editcxc_codigo", "editNetoAplicar",
                             "editcxc_referencia", "editcxc_fecha_vence", "editcaj_codigo", "editmon_codigo",
                             "editmon_tasa", "editclt_codigo", "editcob_codigo", "editven_codigo"})
        addEdit(QString::fromLatin1(name));
    for (const char* name : {"editDocumento", "editaplicado", "editpendienteaplicar", "editcaja", "editclt_nombre",
                             "editclt_direccion", "editclt_rnc", "editclt_telefono", "editCobrador", "editvendedor"})
        addEdit(QString::fromLatin1(name), false);
    editcxc_concepto->setObjectName(QStringLiteral("editcxc_concepto"));
    editcxc_concepto->setTabChangesFocus(true);
    editcxc_concepto->setMaximumHeight(50);
    btnBalance->setObjectName(QStringLiteral("btnBalance"));
    btnBalance->setEnabled(false);
    btnGrabar->setObjectName(QStringLiteral("btnGrabar"));
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnBalance, &QPushButton::clicked, this, [this] { btnBalanceClick(); });
    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    outputReport = [this](const ReportDocument& doc, bool toPrinter) {
        if (toPrinter) {
            PrintReport(doc, ReportPrinterChoice{});
            return true;
        }
        const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
        preview->exec();
        return false;
    };
    connect(panelFormas_pago, &ReceiptPaymentsPanel::aceptarClicked, this, [this] { save(); });

    buildGrids();
    buildLayout();

    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_fecha")), [this] { editcxc_fechaExit(); });
    m_exits.add(edit(QStringLiteral("editclt_codigo")), [this] { editclt_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcob_codigo")), [this] { editcob_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editven_codigo")), [this] { editven_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editmon_codigo")), [this] { editmon_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editNetoAplicar")), [this] { editNetoAplicarExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_codigo")), [this] { editcxc_codigoExit(); });

    setText(QStringLiteral("editcxc_fecha"), QDate::currentDate().toString(kDateFormat));
    RunAction(m_dm.prompt(), [this] { m_settings = LoadReceiptQueueSettings(m_dm.context()); });
}

QLineEdit* TFProreciboscola::addEdit(const QString& name, bool typed)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (!typed) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    m_edits.insert(name, e);
    return e;
}

QString TFProreciboscola::text(const QString& name) const
{
    return edit(name)->text().trimmed();
}

void TFProreciboscola::setText(const QString& name, const QString& value)
{
    edit(name)->setText(value);
}

void TFProreciboscola::focusField(const QString& name)
{
    if (QWidget* w = findChild<QWidget*>(name))
        w->setFocus();
}

QDate TFProreciboscola::receiptDate() const
{
    return QDate::fromString(text(QStringLiteral("editcxc_fecha")), kDateFormat);
}

void TFProreciboscola::openSystemMessage(const QString& message)
{
    OpenSystemMessage(m_dm.session(), this, message);
}

void TFProreciboscola::buildGrids()
{
    sgDetalle->setObjectName(QStringLiteral("sgDetalle"));
    sgDetalle->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pagaré"),
                                          QStringLiteral("Fecha Vence"), QStringLiteral("Pendiente"),
                                          QStringLiteral("Cargo"), QStringLiteral("Descto"),
                                          QStringLiteral("Aplicado"), QStringLiteral("Balance Actual"), QString(),
                                          QString(), QString(), QString()});
    sgDetalle->verticalHeader()->hide();
    sgDetalle->setColumnRules([](int column) { return column != QcPending && column <= QcBalanceAfter; },
                              [](int column) { return column == QcNumber || column == QcInstalment || (column >= 4 && column <= 8); },
                              Qt::AlignVCenter);
    for (int column = 9; column < QcColumns; ++column)
        sgDetalle->setColumnHidden(column, true);
    sgDetalle->leaveCell = [this](int row, int column) { return sgDetalleSelectCell(row, column); };
    RuleGrid::RowEntry entry;
    entry.firstColumn = QcType;
    entry.lastColumn = QcApplied;
    // Enter on "Aplicado": its rule runs as the cursor moves to the next line, which is
    // added for the move and taken back when the rule refuses.
    entry.complete = [this](int row, int) -> std::optional<int> {
        const bool added = row == sgDetalle->rowCount() - 1;
        if (added)
            sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 2); });
        if (!sgDetalle->gotoCell(row + 1, QcType) && added)
            sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 1); });
        return std::nullopt;
    };
    entry.deleteRow = [this](int) {
        sgDetalle->deleteCurrentRow();
        Receipt r = receipt();
        QueueTotals(r);
        r.net = AmountOf(text(QStringLiteral("editNetoAplicar")));
        r.pendingToApply = r.net - r.applied.times(r.mon_tasa, Rounding::RoundTo2Decimals());
        writeTotals(r);
    };
    sgDetalle->setRowEntry(entry);

    sgBalance->setObjectName(QStringLiteral("sgBalance"));
    sgBalance->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pagaré"),
                                          QStringLiteral("Fecha Vence"), QStringLiteral("Balance"),
                                          QStringLiteral("Cargo"), QString(), QString(), QStringLiteral("Total"),
                                          QString(), QString()});
    sgBalance->verticalHeader()->hide();
    sgBalance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBalance->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column : {6, 7, 9, 10})
        sgBalance->setColumnHidden(column, true);
    sgBalance->setToolTip(QStringLiteral("Haga Doble Click para seleccionar o Retornar"));
    sgBalance->hide();
    connect(sgBalance, &QTableWidget::cellDoubleClicked, this, [this](int, int) { sgBalanceDblClick(); });
    sgBalance->installEventFilter(this);
}

bool TFProreciboscola::eventFilter(QObject* watched, QEvent* e)
{
    // The pending list: Enter takes the current line as a double-click does, Esc hides it.
    if (watched == sgBalance && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sgBalanceDblClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            sgBalance->hide();
            sgDetalle->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TFProreciboscola::buildLayout()
{
    auto* header = new QGridLayout;
    const auto row = [&](int r, int c, const QString& caption, std::initializer_list<QWidget*> widgets) {
        header->addWidget(new QLabel(caption, this), r, c);
        auto* box = new QHBoxLayout;
        for (QWidget* w : widgets)
            box->addWidget(w);
        header->addLayout(box, r, c + 1);
    };
    row(0, 0, QStringLiteral("Tipo"), {edit(QStringLiteral("edittdo_codigo")), edit(QStringLiteral("editDocumento"))});
    row(1, 0, QStringLiteral("Fecha"), {edit(QStringLiteral("editcxc_fecha"))});
    row(2, 0, QStringLiteral("Número"), {edit(QStringLiteral("editcxc_codigo"))});
    row(3, 0, QStringLiteral("Cliente"), {edit(QStringLiteral("editclt_codigo")), edit(QStringLiteral("editclt_nombre")), btnBalance});
    row(4, 0, QStringLiteral("Dirección"), {edit(QStringLiteral("editclt_direccion"))});
    row(5, 0, QStringLiteral("RNC"), {edit(QStringLiteral("editclt_rnc")), edit(QStringLiteral("editclt_telefono"))});
    row(6, 0, QStringLiteral("Cobrador"), {edit(QStringLiteral("editcob_codigo")), edit(QStringLiteral("editCobrador"))});
    row(7, 0, QStringLiteral("Vendedor"), {edit(QStringLiteral("editven_codigo")), edit(QStringLiteral("editvendedor"))});
    row(0, 2, QStringLiteral("Neto Aplicar"), {edit(QStringLiteral("editNetoAplicar"))});
    row(1, 2, QStringLiteral("Referencia"), {edit(QStringLiteral("editcxc_referencia"))});
    row(2, 2, QStringLiteral("Fecha Vence"), {edit(QStringLiteral("editcxc_fecha_vence"))});
    row(3, 2, QStringLiteral("Aplicado"), {edit(QStringLiteral("editaplicado"))});
    row(4, 2, QStringLiteral("Pendiente Aplicar"), {edit(QStringLiteral("editpendienteaplicar"))});
    row(5, 2, QStringLiteral("Caja"), {edit(QStringLiteral("editcaj_codigo")), edit(QStringLiteral("editcaja"))});
    row(6, 2, QStringLiteral("Moneda"), {edit(QStringLiteral("editmon_codigo")), edit(QStringLiteral("editmon_tasa"))});
    row(7, 2, QStringLiteral("Concepto"), {editcxc_concepto});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnGrabar, BtnImprimir, btnLimpiar})
        buttons->addWidget(b);
    auto* grids = new QGridLayout;
    grids->addWidget(sgDetalle, 0, 0);
    grids->addWidget(sgBalance, 0, 0);
    grids->addWidget(panelFormas_pago, 0, 0);
    // The keyboard walks the header in the order a receipt is typed.
    QWidget* order[] = {edit(QStringLiteral("edittdo_codigo")), edit(QStringLiteral("editcxc_fecha")),
                        edit(QStringLiteral("editcxc_codigo")), edit(QStringLiteral("editclt_codigo")),
                        edit(QStringLiteral("editcob_codigo")), edit(QStringLiteral("editven_codigo")),
                        edit(QStringLiteral("editNetoAplicar")), edit(QStringLiteral("editcxc_referencia")),
                        edit(QStringLiteral("editcxc_fecha_vence")), edit(QStringLiteral("editcaj_codigo")),
                        edit(QStringLiteral("editmon_codigo")), edit(QStringLiteral("editmon_tasa")),
                        editcxc_concepto, sgDetalle, btnGrabar, BtnImprimir, btnLimpiar};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
}

bool TFProreciboscola::event(QEvent* e)
{
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TFProreciboscola::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    edit(QStringLiteral("edittdo_codigo"))->setFocus();
    Session& s = m_dm.session();
    RunAction(m_dm.prompt(), [this] { m_mayChangePrinted = UserMayChangePrinted(m_dm.context()); });
    // The hand-overs are taken once and cleared, so another window's values are not
    // taken for this window's at a later activation.
    const QString customer = s.PresetCustomerCode.trimmed();
    const QString type = s.PresetDocumentType.trimmed();
    const int number = s.PresetDocumentNumber;
    s.PresetCustomerCode.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    if (!customer.isEmpty()) {
        setText(QStringLiteral("editclt_codigo"), customer);
        m_exits.run([this] { editclt_codigoExit(); });
    }
    if (text(QStringLiteral("editmon_codigo")).isEmpty()) {
        setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency);
        m_exits.run([this] { editmon_codigoExit(); });
    }
    if (!type.isEmpty() && number > 0) {
        setText(QStringLiteral("edittdo_codigo"), type);
        m_exits.run([this] { edittdo_codigoExit(); });
        setText(QStringLiteral("editcxc_codigo"), QString::number(number));
        m_exits.run([this] { editcxc_codigoExit(); });
    }
}

void TFProreciboscola::edittdo_codigoExit()
{
    tdo_tipo.clear();
    tdo_debcre.clear();
    btnBalance->setEnabled(false);
    setText(QStringLiteral("editDocumento"), QString());
    const QString code = text(QStringLiteral("edittdo_codigo"));
    if (code.isEmpty())
        return;
    LookupResult type;
    if (!RunAction(m_dm.prompt(), [&] { type = FindDocumentType(m_dm.context(), code); }))
        return;
    QString refusal;
    if (!type.found()) {
        refusal = TypeText(code) + QStringLiteral(" no existe.");
    } else if (type.row->text(QStringLiteral("tdo_afecta_cxc")).trimmed() != u"S") {
        refusal = TypeText(code) + QStringLiteral(" no es válido en esta pantalla ")
                  + QStringLiteral("debido a que no tiene especificado que afecta cuentas por cobrar en su configuración.");
    } else {
        setText(QStringLiteral("editDocumento"), type.row->text(QStringLiteral("tdo_descripcion")).trimmed());
        tdo_tipo = type.row->text(QStringLiteral("tdo_tipo")).trimmed();
        tdo_debcre = type.row->text(QStringLiteral("tdo_debito_credito")).trimmed();
        if (tdo_tipo == u"RI" || tdo_tipo == u"OI" || (tdo_tipo == u"FT" && tdo_debcre == u"C"))
            btnBalance->setEnabled(true);
        else
            refusal = TypeText(code) + QStringLiteral(" no es válido en esta pantalla. ")
                      + QStringLiteral("Revise como está configurado e intente nuevamente.");
    }
    if (!refusal.isEmpty()) {
        openSystemMessage(refusal);
        focusField(QStringLiteral("edittdo_codigo"));
    }
}

void TFProreciboscola::editcxc_fechaExit()
{
    if (text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == u"FT")
        setText(QStringLiteral("editcxc_fecha_vence"), text(QStringLiteral("editcxc_fecha")));
}

void TFProreciboscola::editclt_codigoExit()
{
    for (const char* name : {"editclt_nombre", "editclt_direccion", "editclt_rnc", "editclt_telefono"})
        setText(QString::fromLatin1(name), QString());
    m_relatedCustomer = false;
    const QString code = text(QStringLiteral("editclt_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult customer = FindCustomer(m_dm.context(), code, true);
        if (!customer.found())
            return;
        const Row& c = *customer.row;
        setText(QStringLiteral("editclt_nombre"), customer.text);
        setText(QStringLiteral("editclt_direccion"), c.text(QStringLiteral("clt_direccion")).trimmed());
        setText(QStringLiteral("editclt_rnc"), c.text(QStringLiteral("clt_rnc")).trimmed());
        setText(QStringLiteral("editclt_telefono"), c.text(QStringLiteral("clt_telefono")).trimmed());
        // The flag is this receipt's own: it travels in the receipt value.
        m_relatedCustomer = LoadReceivableCustomer(m_dm.context(), code).RelatedCustomerFlag;
        if (text(QStringLiteral("editcob_codigo")).isEmpty()) {
            setText(QStringLiteral("editcob_codigo"), c.text(QStringLiteral("cob_codigo")).trimmed());
            editcob_codigoExit();
        }
        if (text(QStringLiteral("editven_codigo")).isEmpty()) {
            setText(QStringLiteral("editven_codigo"), c.text(QStringLiteral("ven_codigo")).trimmed());
            editven_codigoExit();
        }
    });
}

void TFProreciboscola::editcob_codigoExit()
{
    const QString code = text(QStringLiteral("editcob_codigo"));
    if (!code.isEmpty())
        RunAction(m_dm.prompt(), [&] { setText(QStringLiteral("editCobrador"), FindCollector(m_dm.context(), code)); });
}

void TFProreciboscola::editven_codigoExit()
{
    const QString code = text(QStringLiteral("editven_codigo"));
    if (!code.isEmpty())
        RunAction(m_dm.prompt(),
                  [&] { setText(QStringLiteral("editvendedor"), FindSeller(m_dm.context(), code, true)); });
}

void TFProreciboscola::editcaj_codigoExit()
{
    const QString code = text(QStringLiteral("editcaj_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult drawer = FindCashRegister(m_dm.context(), code);
        setText(QStringLiteral("editcaja"), drawer.text);
        if (!drawer.found())
            throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(QStringLiteral("editcaj_codigo"));
        if (drawer.row->text(QStringLiteral("caj_estado")).trimmed() != u"A"
            && text(QStringLiteral("editcxc_codigo")).isEmpty())
            throw Refusal(QStringLiteral("Esta caja no esta abierta.")).withFocus(QStringLiteral("editcaj_codigo"));
    });
}

void TFProreciboscola::editmon_codigoExit()
{
    const QString code = text(QStringLiteral("editmon_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const ExchangeRate rate = GetExchangeRate(m_dm.context(), code, m_dm.session().CompanyCurrency, receiptDate());
        setText(QStringLiteral("editmon_tasa"), QString::number(rate.rate, 'f', 2));
    });
}

void TFProreciboscola::editNetoAplicarExit()
{
    const Money net = AmountOf(text(QStringLiteral("editNetoAplicar")));
    setText(QStringLiteral("editNetoAplicar"), AmountText(net));
    const bool whole = tdo_tipo == u"FT" || tdo_tipo == u"RE" || tdo_tipo == u"OI";
    setText(QStringLiteral("editaplicado"), AmountText(whole ? net : Money()));
    setText(QStringLiteral("editpendienteaplicar"), AmountText(whole ? Money() : net));
}

void TFProreciboscola::emptyGrids()
{
    sgDetalle->withoutRules([this] {
        ClearGrid(*sgDetalle, 0);
        sgDetalle->setRowCount(1);
        sgDetalle->setCurrentCell(0, QcType);
    });
    sgBalance->setRowCount(0);
    sgBalance->hide();
    panelFormas_pago->hide();
    m_pending.clear();
    for (const char* name : {"editNetoAplicar", "editaplicado", "editpendienteaplicar"})
        setText(QString::fromLatin1(name), QString());
}

void TFProreciboscola::btnLimpiarClick()
{
    ClearFormInputs(*this);
    editcxc_concepto->clear();
    emptyGrids();
    tdo_tipo.clear();
    tdo_debcre.clear();
    m_relatedCustomer = false;
    btnBalance->setEnabled(false);
    setText(QStringLiteral("editcxc_fecha"), QDate::currentDate().toString(kDateFormat));
    btnGrabar->setEnabled(true);
}

void TFProreciboscola::editcxc_codigoExit()
{
    if (text(QStringLiteral("editcxc_codigo")).isEmpty())
        return;
    if (text(QStringLiteral("edittdo_codigo")).isEmpty()) {
        openSystemMessage(QStringLiteral("Debe especificar un tipo de documento antes de hacer cualquier busqueda en "
                                         "esta pantalla."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    loadQueued();
}

void TFProreciboscola::loadQueued()
{
    std::optional<QueuedReceipt> queued;
    if (!RunAction(m_dm.prompt(), [&] {
            queued = LoadQueuedReceipt(m_dm.context(), text(QStringLiteral("edittdo_codigo")),
                                       text(QStringLiteral("editcxc_codigo")));
        }))
        return;
    if (!queued) {
        openSystemMessage(QStringLiteral("Recibo no encontrado. Verifique si ha especificado correctamente el tipo de "
                                         "documento y el número ")
                          + QStringLiteral("e inténtelo nuevamente."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    const QueuedReceiptEditing editing = QueuedReceiptEditable(*queued, m_mayChangePrinted);
    btnGrabar->setEnabled(editing.saveEnabled);
    for (const QString& message : editing.messages)
        m_dm.prompt().info(message);
    // The grids are emptied first: rows of an earlier receipt never join this one.
    emptyGrids();
    const Receipt& r = queued->receipt;
    setText(QStringLiteral("editcxc_fecha"), r.cxc_fecha.toString(kDateFormat));
    setText(QStringLiteral("editcxc_referencia"), r.cxc_referencia);
    setText(QStringLiteral("editcxc_fecha_vence"), r.cxc_fecha_vence.isValid() ? r.cxc_fecha_vence.toString(kDateFormat) : QString());
    setText(QStringLiteral("editcob_codigo"), r.cob_codigo);
    editcob_codigoExit();
    setText(QStringLiteral("editclt_codigo"), r.clt_codigo);
    editclt_codigoExit();
    setText(QStringLiteral("editven_codigo"), r.ven_codigo);
    editven_codigoExit();
    editcxc_concepto->setPlainText(r.cxc_concepto);
    setText(QStringLiteral("editcaj_codigo"), r.caj_codigo);
    editcaj_codigoExit();
    setText(QStringLiteral("editmon_codigo"), r.mon_codigo);
    setText(QStringLiteral("editmon_tasa"), QString::number(r.mon_tasa, 'f', 2));
    setText(QStringLiteral("editNetoAplicar"), AmountText(r.net));
    setText(QStringLiteral("editaplicado"), AmountText(r.net));
    setText(QStringLiteral("editpendienteaplicar"), AmountText(Money()));
    sgDetalle->withoutRules([&] {
        sgDetalle->setRowCount(int(qMax<qsizetype>(1, r.lines.size())));
        for (int i = 0; i < r.lines.size(); ++i)
            writeLine(i, r.lines.at(i));
    });
}

ReceiptLine TFProreciboscola::lineOfRow(int row) const
{
    ReceiptLine line;
    line.tdo_codigo = sgDetalle->cell(row, QcType).trimmed();
    line.cxc_codigo = sgDetalle->cell(row, QcNumber).trimmed();
    line.pag_codigo = sgDetalle->cell(row, QcInstalment).trimmed();
    line.fecha_vence = QDate::fromString(sgDetalle->cell(row, QcDueDate).trimmed(), kDateFormat);
    line.balance = AmountOf(sgDetalle->cell(row, QcPending));
    line.lateFee = AmountOf(sgDetalle->cell(row, QcFee));
    line.lateFeeCollected = line.lateFee;
    line.capitalDiscount = AmountOf(sgDetalle->cell(row, QcDiscount));
    line.capital = AmountOf(sgDetalle->cell(row, QcApplied));
    line.balanceAfter = AmountOf(sgDetalle->cell(row, QcBalanceAfter));
    line.documentBalance = AmountOf(sgDetalle->cell(row, QcDocumentBalance));
    return line;
}

void TFProreciboscola::writeLine(int row, const ReceiptLine& line)
{
    // A blank line shows no amounts.
    const auto amount = [&line](Money m) { return line.isBlank() && m == Money() ? QString() : AmountText(m); };
    sgDetalle->setCell(row, QcType, line.tdo_codigo);
    sgDetalle->setCell(row, QcNumber, line.cxc_codigo);
    sgDetalle->setCell(row, QcInstalment, line.pag_codigo);
    sgDetalle->setCell(row, QcDueDate, line.fecha_vence.isValid() ? line.fecha_vence.toString(kDateFormat) : QString());
    sgDetalle->setCell(row, QcPending, amount(line.balance));
    sgDetalle->setCell(row, QcFee, amount(line.lateFee));
    sgDetalle->setCell(row, QcDiscount, amount(line.capitalDiscount));
    sgDetalle->setCell(row, QcApplied, amount(line.capital));
    sgDetalle->setCell(row, QcBalanceAfter, amount(line.balanceAfter));
}

void TFProreciboscola::writeTotals(const Receipt& r)
{
    setText(QStringLiteral("editaplicado"), AmountText(r.applied));
    setText(QStringLiteral("editNetoAplicar"), AmountText(r.net));
    setText(QStringLiteral("editpendienteaplicar"), AmountText(r.pendingToApply));
}

Receipt TFProreciboscola::receipt() const
{
    Receipt r;
    ReadReceiptHeaderFields(r, [this](const QString& name) { return text(name); });
    r.mon_tasa = AmountTextOrZero(text(QStringLiteral("editmon_tasa")));
    r.cxc_referencia = text(QStringLiteral("editcxc_referencia"));
    r.cxc_concepto = editcxc_concepto->toPlainText();
    r.net = AmountOf(text(QStringLiteral("editNetoAplicar")));
    r.applied = AmountOf(text(QStringLiteral("editaplicado")));
    r.pendingToApply = AmountOf(text(QStringLiteral("editpendienteaplicar")));
    r.RelatedCustomerFlag = m_relatedCustomer;
    for (int row = 0; row < sgDetalle->rowCount(); ++row)
        r.lines << lineOfRow(row);
    if (panelFormas_pago->isVisible())
        r.payments = panelFormas_pago->lines();
    return r;
}

ReceiptGridContext TFProreciboscola::gridContext() const
{
    return QueueGridContext(m_dm.context(), m_settings, receipt(), tdo_tipo, tdo_debcre == u"C");
}

bool TFProreciboscola::sgDetalleSelectCell(int row, int column)
{
    if (row < 0 || row >= sgDetalle->rowCount())
        return true;
    sgDetalle->commitEditor();
    RuleGrid::RuleScope scope(*sgDetalle);
    const QString value = sgDetalle->cell(row, column).trimmed();
    Receipt r = receipt();
    const ReceiptGridContext grid = gridContext();
    std::optional<int> refused;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        try {
            switch (column) {
            case QcType:
                if (!value.isEmpty())
                    CheckReceiptLineType(grid, r.lines[row]);
                break;
            case QcNumber:
                if (!value.isEmpty())
                    CheckReceiptLineNumber(grid, r.lines[row]);
                break;
            case QcInstalment:
                if (!value.isEmpty())
                    QueueLineInstalmentLeft(grid, r, row);
                break;
            case QcDiscount:
                QueueDiscountLeft(r, row);
                break;
            case QcApplied:
                if (!value.isEmpty()) {
                    QueueAppliedLeft(grid, r, row, m_dm.prompt());
                    writeTotals(r);
                }
                break;
            default:
                break;
            }
        } catch (const Refusal& refusal) {
            bool numbered = false;
            const int named = refusal.focus().toInt(&numbered);
            refused = numbered ? named : column;
            throw;
        }
    });
    if (done)
        sgDetalle->withoutRules([&] { writeLine(row, r.lines[row]); });
    return sgDetalle->endLeaveRule(row, column, refused, bool(done));
}

void TFProreciboscola::btnBalanceClick()
{
    if (text(QStringLiteral("editclt_codigo")).isEmpty())
        return;
    Receipt r = receipt();
    QList<PendingLine> pending;
    if (!RunAction(m_dm.prompt(), [&] {
            ReceivableCustomer customer{r.clt_codigo, m_relatedCustomer};
            pending = QueuePendingList(m_dm.context(), m_settings, customer, r);
        }))
        return;
    m_pending = pending;
    const PendingListTotals totals = TotalPendingList(pending);
    sgBalance->setRowCount(int(pending.size()) + 1);
    const auto put = [this](int row, int column, const QString& value) {
        sgBalance->setItem(row, column, new QTableWidgetItem(value));
    };
    for (int i = 0; i < pending.size(); ++i) {
        const PendingLine& p = pending.at(i);
        put(i, 0, p.tdo_codigo);
        put(i, 1, QString::number(p.cxc_codigo));
        put(i, 2, p.pag_codigo);
        put(i, 3, p.fecha_vence.toString(kDateFormat));
        put(i, 4, AmountText(p.balance));
        put(i, 5, AmountText(p.lateFee));
        put(i, 7, QStringLiteral("0.00"));
        put(i, 8, AmountText(p.balance + p.lateFee));
        put(i, 9, p.cxc_referencia);
        put(i, 10, p.mon_codigo);
    }
    const int last = int(pending.size());
    put(last, 4, AmountText(totals.balance));
    put(last, 5, AmountText(totals.lateFee));
    put(last, 8, AmountText(totals.total));
    sgBalance->show();
    sgBalance->raise();
    sgBalance->setCurrentCell(0, 0);
    sgBalance->setFocus();
}

void TFProreciboscola::sgBalanceDblClick()
{
    const int listRow = sgBalance->currentRow();
    if (listRow < 0 || listRow >= m_pending.size())
        return;
    const PendingLine& p = m_pending.at(listRow);
    const int row = qMax(0, sgDetalle->currentRow());
    sgDetalle->withoutRules([&] {
        sgDetalle->setCell(row, QcType, p.tdo_codigo);
        sgDetalle->setCell(row, QcNumber, QString::number(p.cxc_codigo));
        sgDetalle->setCell(row, QcInstalment, p.pag_codigo);
        sgDetalle->setCell(row, QcDueDate, p.fecha_vence.toString(kDateFormat));
        sgDetalle->setCell(row, QcPending, AmountText(p.balance));
        sgDetalle->setCell(row, QcFee, AmountText(p.lateFee));
        sgDetalle->setCell(row, QcApplied, AmountText(p.balance));
    });
    sgBalance->hide();
    sgDetalle->moveCursor(row, QcInstalment);
    sgDetalle->setFocus();
}

void TFProreciboscola::btnGrabarClick()
{
    const Receipt r = receipt();
    bool breakdown = false;
    RunAction(m_dm.prompt(), [&] { breakdown = QueueTypePresentsBreakdown(m_dm.context(), r.tdo_codigo); });
    if (breakdown && !panelFormas_pago->isVisible()) {
        // The first press of a type with a breakdown shows the payment panel with the
        // stored lines of this queued receipt, and saves nothing.
        QList<ReceiptPaymentLine> stored;
        RunAction(m_dm.prompt(), [&] {
            if (!r.tdo_codigo.isEmpty() && !r.cxc_codigo.isEmpty())
                if (const auto queued = LoadQueuedReceipt(m_dm.context(), r.tdo_codigo, r.cxc_codigo))
                    stored = queued->receipt.payments;
        });
        panelFormas_pago->openWith(r, stored);
        panelFormas_pago->raise();
        panelFormas_pago->grid()->setFocus();
        return;
    }
    save();
}

void TFProreciboscola::save()
{
    const Receipt r = receipt();
    const QDateTime now = clock();
    QueueSaveResult result;
    try {
        result = SaveQueuedReceipt(m_dm.context(), r, now.date(), now.time());
    } catch (const Refusal& refusal) {
        ShowRefusal(m_dm.prompt(), refusal);
        if (!refusal.focus().isEmpty())
            focusField(refusal.focus());
        return;
    } catch (const UserError& e) {
        m_dm.prompt().error(QStringLiteral("El recibo no pudo ser grabado debido al siguiente mensaje: ") + e.text());
        return;
    } catch (const std::exception& e) {
        m_dm.prompt().error(QStringLiteral("El recibo no pudo ser grabado debido al siguiente mensaje: ")
                            + QString::fromUtf8(e.what()));
        return;
    }
    setText(QStringLiteral("editcxc_codigo"), QString::number(result.number));
    sgDetalle->withoutRules([&] {
        for (int row = 0; row < sgDetalle->rowCount() && row < result.documentBalances.size(); ++row)
            sgDetalle->setCell(row, QcDocumentBalance, QString::number(result.documentBalances.at(row).toDouble(), 'f', 2));
    });
    panelFormas_pago->hide();
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

void TFProreciboscola::BtnImprimirClick()
{
    RunAction(m_dm.prompt(), [this] {
        const QueuedReceiptPrintPlan plan = PlanQueuedReceiptPrint(
            m_dm.context(), text(QStringLiteral("edittdo_codigo")), text(QStringLiteral("editcxc_codigo")));
        const ReportDocument doc = RenderQueuedReceipt(m_dm.context(), plan, clock());
        // Only a receipt sent to the printer counts as printed; a preview does not.
        if (outputReport && outputReport(doc, plan.marksPrinted()) && plan.marksPrinted())
            MarkQueuedReceiptPrinted(m_dm.context(), plan.queued.receipt.tdo_codigo,
                                     plan.queued.receipt.cxc_codigo.toLongLong());
    });
}

}  // namespace quorbit
