#include "preinvoices/ui/TFproGeneracionConduces.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/ui/ChildWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QString Cell(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// A cell of the line grid; only the reference, serial, quantity and invoice-line
// columns take typing.
void SetCell(QTableWidget& grid, int row, int column, const QString& text)
{
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    item->setText(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (DeliveryGridColumnTakesTyping(column))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

}  // namespace

TFproGeneracionConduces::TFproGeneracionConduces(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(dm.prompt())
    , lblConduce(new QLabel(this))
    , dblmedio(new QComboBox(this))
    , dblChofer(new QComboBox(this))
    , mmocomentario(new QPlainTextEdit(this))
    , chkIniciar(new QCheckBox(QStringLiteral("Iniciar"), this))
    , chkEnviar(new QCheckBox(QStringLiteral("Enviar"), this))
    , sgTransacciones(new QTableWidget(1, kDeliveryGridColumns, this))
    , btnGenerar(Button(QStringLiteral("btnGenerar"), QStringLiteral("Grabar"), this))
    , btnLimpiar(Button(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar"), this))
    , btn1(Button(QStringLiteral("btn1"), QStringLiteral("Imprimir"), this))
    , btn2(Button(QStringLiteral("btn2"), QStringLiteral("Ver Productos por Retirar"), this))
    , btn3(Button(QStringLiteral("btn3"), QStringLiteral("Ver Retiros"), this))
{
    setObjectName(QStringLiteral("FproGeneracionConduces"));
    for (const char* name : {"edittdo_codigo", "editfad_codigod", "editConduce", "Editdireccion"})
        addEdit(QString::fromLatin1(name), true);
    for (const char* name : {"edittdo_descripcion", "editfad_codigoh", "editalm_codigo", "editalm_descripcion",
                             "editclt_codigo", "editclt_nombre", "editfecha"})
        addEdit(QString::fromLatin1(name), false);
    MakeUpperCase(edit(QStringLiteral("edittdo_codigo")));
    // Numbers are whole numbers: nothing else reaches the search or the print.
    for (const char* name : {"editfad_codigod", "editConduce"})
        edit(QString::fromLatin1(name))->setValidator(new QIntValidator(1, 2147483647, this));
    edit(QStringLiteral("editfad_codigoh"))->hide();

    lblConduce->setObjectName(QStringLiteral("lblConduce"));
    dblmedio->setObjectName(QStringLiteral("dblmedio"));
    dblChofer->setObjectName(QStringLiteral("dblChofer"));
    mmocomentario->setObjectName(QStringLiteral("mmocomentario"));
    chkIniciar->setObjectName(QStringLiteral("chkIniciar"));
    chkEnviar->setObjectName(QStringLiteral("chkEnviar"));
    chkIniciar->setChecked(true);
    chkEnviar->setChecked(true);

    sgTransacciones->setObjectName(QStringLiteral("sgTransacciones"));
    sgTransacciones->setProperty("fixedColumns", 1);
    sgTransacciones->setHorizontalHeaderLabels({QStringLiteral("S"), QString::fromUtf8("Almacén"),
                                                QStringLiteral("Codigo"), QString::fromUtf8("Descripción"),
                                                QStringLiteral("Referencia"), QStringLiteral("Serie"),
                                                QStringLiteral("Cantidad"), QString(), QString(), QString(), QString()});
    sgTransacciones->verticalHeader()->hide();
    sgTransacciones->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTransacciones->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    for (int column = kColPending; column <= kColSerialRequired; ++column)
        sgTransacciones->setColumnHidden(column, true);
    sgTransacciones->setColumnWidth(kColMark, 24);
    sgTransacciones->setColumnWidth(kColDescription, 260);
    sgTransacciones->horizontalHeader()->setStretchLastSection(false);
    sgTransacciones->installEventFilter(this);
    // Space and Enter mark or unmark the current row, once its quantity is valid;
    // only the reference, serial, quantity and item columns take typing.
    InstallMarkKeys(
        *sgTransacciones,
        [this] {
            if (checkRowOnEnter())
                sgTransaccionesDblClick();
        },
        [](int column) {
            return column == kColReference || column == kColSerial || column == kColQuantity || column == kColItem;
        });
    connect(sgTransacciones, &QTableWidget::cellDoubleClicked, this, [this] { sgTransaccionesDblClick(); });

    connect(btnGenerar, &QPushButton::clicked, this, [this] { btnGenerarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });

    buildLayout();

    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editfad_codigod")), [this] { editfad_codigodExit(); });
    m_exits.add(edit(QStringLiteral("editConduce")), [this] { editConduceExit(); });

    FormCreate();
}

QLineEdit* TFproGeneracionConduces::addEdit(const QString& name, bool input)
{
    QLineEdit* field = NewFormEdit(this, name, input);
    m_edits.insert(name, field);
    return field;
}

QString TFproGeneracionConduces::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    return field ? field->text().trimmed() : QString();
}

void TFproGeneracionConduces::setText(const QString& name, const QString& value)
{
    if (QLineEdit* field = edit(name)) {
        field->setText(value);
        field->setCursorPosition(0);
    }
}

void TFproGeneracionConduces::focusControl(const QString& name)
{
    if (name.isEmpty())
        return;
    if (QLineEdit* field = edit(name))
        field->setFocus();
    else if (QWidget* control = findChild<QWidget*>(name))
        control->setFocus();
}

void TFproGeneracionConduces::buildLayout()
{
    auto label = [this](const QString& caption) { return new QLabel(caption, this); };
    auto* header = new QGridLayout;
    header->addWidget(label(QStringLiteral("Tipo de Factura")), 0, 0);
    header->addWidget(edit(QStringLiteral("edittdo_codigo")), 0, 1);
    header->addWidget(edit(QStringLiteral("edittdo_descripcion")), 0, 2, 1, 2);
    header->addWidget(label(QString::fromUtf8("Número Factura")), 0, 4);
    header->addWidget(edit(QStringLiteral("editfad_codigod")), 0, 5);
    header->addWidget(edit(QStringLiteral("editfad_codigoh")), 0, 6);
    header->addWidget(label(QString::fromUtf8("Almacén")), 1, 0);
    header->addWidget(edit(QStringLiteral("editalm_codigo")), 1, 1);
    header->addWidget(edit(QStringLiteral("editalm_descripcion")), 1, 2, 1, 2);
    header->addWidget(lblConduce, 1, 4);
    header->addWidget(edit(QStringLiteral("editConduce")), 1, 5);
    header->addWidget(label(QStringLiteral("Cliente")), 2, 0);
    header->addWidget(edit(QStringLiteral("editclt_codigo")), 2, 1);
    header->addWidget(edit(QStringLiteral("editclt_nombre")), 2, 2, 1, 2);
    header->addWidget(label(QStringLiteral("Fecha")), 2, 4);
    header->addWidget(edit(QStringLiteral("editfecha")), 2, 5);
    header->addWidget(label(QStringLiteral("Ficha")), 3, 0);
    header->addWidget(dblmedio, 3, 1, 1, 2);
    header->addWidget(label(QStringLiteral("Chofer")), 3, 3);
    header->addWidget(dblChofer, 3, 4, 1, 2);
    header->addWidget(label(QStringLiteral("Enviado a")), 4, 0);
    header->addWidget(edit(QStringLiteral("Editdireccion")), 4, 1, 1, 5);
    header->addWidget(label(QStringLiteral("Comentario")), 5, 0, Qt::AlignTop);
    header->addWidget(mmocomentario, 5, 1, 1, 5);
    mmocomentario->setMaximumHeight(60);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkIniciar);
    checks->addWidget(chkEnviar);
    checks->addStretch(1);
    header->addLayout(checks, 6, 1, 1, 5);
    header->setColumnStretch(2, 1);
    for (const char* name : {"edittdo_codigo", "editalm_codigo", "editclt_codigo"})
        edit(QString::fromLatin1(name))->setMaximumWidth(90);
    for (const char* name : {"editfad_codigod", "editConduce", "editfecha"})
        edit(QString::fromLatin1(name))->setMaximumWidth(120);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn3);
    buttons->addWidget(btn2);
    buttons->addStretch(1);
    for (QPushButton* button : {btnGenerar, btn1, btnLimpiar})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(sgTransacciones, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    setTabOrder(edit(QStringLiteral("edittdo_codigo")), edit(QStringLiteral("editfad_codigod")));
    setTabOrder(edit(QStringLiteral("editfad_codigod")), edit(QStringLiteral("editConduce")));
    setTabOrder(edit(QStringLiteral("editConduce")), dblmedio);
    setTabOrder(dblmedio, dblChofer);
    setTabOrder(dblChofer, edit(QStringLiteral("Editdireccion")));
    setTabOrder(edit(QStringLiteral("Editdireccion")), mmocomentario);
}

// The captions by the company's business type, the billing parameters, today's date
// and the vehicle and driver lists.
void TFproGeneracionConduces::FormCreate()
{
    const bool hardware = m_dm.session().CompanyBusinessType.trimmed().toUpper() == QLatin1String("FERRETERIA");
    setWindowTitle(hardware ? QString::fromUtf8("Retiro de Mercancía") : QStringLiteral("Conduces"));
    lblConduce->setText(hardware ? QString::fromUtf8("Número Retiro") : QString::fromUtf8("Número Conduce"));
    RunAction(m_dm.prompt(), [this] {
        m_settings = ReadDeliveryNoteSettings(m_dm.context());
        m_dm.session().StockControlEnabled = m_settings.stockControl;
    });
    setText(QStringLiteral("editfecha"), QDate::currentDate().toString(kDateFormat));
    fillLists();
    ClearGrid(*sgTransacciones, 1);
}

void TFproGeneracionConduces::fillLists()
{
    dblmedio->clear();
    dblChofer->clear();
    RunAction(m_dm.prompt(), [this] {
        for (const ListChoice& choice : TransportVehicles(m_dm.context()))
            dblmedio->addItem(choice.text, choice.code);
        for (const ListChoice& choice : Drivers(m_dm.context()))
            dblChofer->addItem(choice.text, choice.code);
    });
    // Nothing is chosen until the user chooses.
    dblmedio->setCurrentIndex(-1);
    dblChofer->setCurrentIndex(-1);
}

bool TFproGeneracionConduces::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFproGeneracionConduces::FormActivate,
                    Qt::UniqueConnection);
    }
    if (event->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
    return QWidget::event(event);
}

// An invoice handed over by another window is taken (at whichever activation finds
// it) and listed; a hand-over meant for another window is left to it.
void TFproGeneracionConduces::FormActivate()
{
    if (m_activating)
        return;
    m_activating = true;
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(),
              [&] { handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("FT")})); });
    if (handedOver) {
        setText(QStringLiteral("edittdo_codigo"), handedOver->type);
        if (handedOver->number > 0) {
            setText(QStringLiteral("editfad_codigod"), QString::number(handedOver->number));
            m_exits.run([this] {
                edittdo_codigoExit();
                editfad_codigodExit();
            });
        }
    }
    m_activating = false;
}

void TFproGeneracionConduces::edittdo_codigoExit()
{
    const QString type = text(QStringLiteral("edittdo_codigo"));
    if (type.isEmpty())
        return;
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("edittdo_descripcion"), QString());
        setText(QStringLiteral("edittdo_descripcion"), CheckInvoiceType(m_dm.context(), type));
    });
    if (!checked) {
        setText(QStringLiteral("editfad_codigod"), QString());
        focusControl(checked.focus);
    }
}

void TFproGeneracionConduces::editfad_codigodExit()
{
    setText(QStringLiteral("editfad_codigoh"), text(QStringLiteral("editfad_codigod")));
    if (text(QStringLiteral("edittdo_codigo")).isEmpty()) {
        focusControl(QStringLiteral("edittdo_codigo"));
        return;
    }
    if (!text(QStringLiteral("editfad_codigod")).isEmpty())
        btnBuscarClick();
}

// The lines of the invoice (numbers from the number field to the hidden to-number)
// with goods still to deliver, restricted to the warehouse shown.
void TFproGeneracionConduces::btnBuscarClick()
{
    ClearGrid(*sgTransacciones, 1);
    auto number = [this](const QString& name) -> std::optional<qint64> {
        bool ok = false;
        const qint64 value = text(name).toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    PendingDeliverySearch found;
    const ActionResult searched = RunAction(m_dm.prompt(), [&] {
        found = SearchPendingDeliveryLines(m_dm.context(), text(QStringLiteral("edittdo_codigo")),
                                           number(QStringLiteral("editfad_codigod")),
                                           number(QStringLiteral("editfad_codigoh")),
                                           text(QStringLiteral("editalm_codigo")));
    });
    if (!searched)
        return;
    m_seller = found.ven_codigo;
    m_invoiceDate = found.fac_fecha;
    setText(QStringLiteral("editclt_codigo"), found.clt_codigo);
    editclt_codigoExit();
    setText(QStringLiteral("editalm_codigo"), found.alm_codigo);
    editalm_codigoExit();
    if (found.walkInName) {
        setText(QStringLiteral("editclt_nombre"), *found.walkInName);
        setText(QStringLiteral("Editdireccion"), found.walkInAddress.value_or(QString()));
    }
    showLines(found.lines);
}

void TFproGeneracionConduces::showLines(const QList<PendingDeliveryLine>& lines)
{
    sgTransacciones->setRowCount(std::max<int>(1, int(lines.size())));
    for (int r = 0; r < lines.size(); ++r) {
        const PendingDeliveryLine& line = lines.at(r);
        SetCell(*sgTransacciones, r, kColMark, line.marked ? QStringLiteral("#") : QString());
        SetCell(*sgTransacciones, r, kColWarehouse, line.alm_codigo);
        SetCell(*sgTransacciones, r, kColArticle, line.art_codigo);
        SetCell(*sgTransacciones, r, kColDescription, line.art_descripcion);
        SetCell(*sgTransacciones, r, kColReference, line.art_referencia);
        SetCell(*sgTransacciones, r, kColSerial, line.serial);
        SetCell(*sgTransacciones, r, kColQuantity, FormatDeliveryQuantity(line.quantity));
        SetCell(*sgTransacciones, r, kColPending, FormatDeliveryQuantity(line.dfa_pendientes));
        SetCell(*sgTransacciones, r, kColDelivered, FormatDeliveryQuantity(line.dfa_entregadas));
        SetCell(*sgTransacciones, r, kColItem, QString::number(line.dfa_item));
        SetCell(*sgTransacciones, r, kColSerialRequired, line.requiresSerial ? QStringLiteral("S") : QStringLiteral("N"));
    }
    sgTransacciones->setCurrentCell(0, kColQuantity);
}

void TFproGeneracionConduces::editConduceExit()
{
    const QString typed = text(QStringLiteral("editConduce"));
    if (typed.isEmpty())
        return;
    SavedDeliveryNote note;
    const ActionResult found =
        RunAction(m_dm.prompt(), [&] { note = FindDeliveryNote(m_dm.context(), typed.toLongLong()); });
    if (!found)
        return;
    setText(QStringLiteral("edittdo_codigo"), note.tdo_codigo_factura);
    setText(QStringLiteral("editfad_codigod"), QString::number(note.fac_numero));
    setText(QStringLiteral("editfad_codigoh"), QString::number(note.fac_numero));
    m_seller = note.ven_codigo;
    setText(QStringLiteral("editclt_codigo"), note.clt_codigo);
    m_exits.run([this] {
        edittdo_codigoExit();
        editclt_codigoExit();
    });
}

void TFproGeneracionConduces::editalm_codigoExit()
{
    const QString code = text(QStringLiteral("editalm_codigo"));
    setText(QStringLiteral("editalm_descripcion"), QString());
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("editalm_descripcion"), FindWarehouse(m_dm, code, false).text);
    });
}

void TFproGeneracionConduces::editclt_codigoExit()
{
    const QString code = text(QStringLiteral("editclt_codigo"));
    setText(QStringLiteral("editclt_nombre"), QString());
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("editclt_nombre"), FindCustomer(m_dm.context(), code, true).text);
    });
}

void TFproGeneracionConduces::sgTransaccionesDblClick()
{
    const int row = sgTransacciones->currentRow();
    if (row < 0 || Cell(*sgTransacciones, row, kColArticle).isEmpty())
        return;
    SetCell(*sgTransacciones, row, kColMark, ToggledDeliveryMark(Cell(*sgTransacciones, row, kColMark)));
}

void TFproGeneracionConduces::selectCell(int row, int column)
{
    sgTransacciones->setFocus();
    sgTransacciones->setCurrentCell(row, column);
}

double TFproGeneracionConduces::typedQuantity(int row) const
{
    try {
        return ParseDeliveryQuantity(Cell(*sgTransacciones, row, kColQuantity));
    } catch (const Refusal&) {
        // The cursor goes back to the cell the text was typed into, then the reason.
        sgTransacciones->setFocus();
        sgTransacciones->setCurrentCell(row, kColQuantity);
        throw;
    }
}

bool TFproGeneracionConduces::checkRowOnEnter()
{
    const int row = sgTransacciones->currentRow();
    if (row < 0 || Cell(*sgTransacciones, row, kColArticle).isEmpty())
        return true;
    double quantity = 0;
    double pending = 0;
    const ActionResult read = RunAction(m_dm.prompt(), [&] {
        quantity = typedQuantity(row);
        pending = ParseDeliveryQuantity(Cell(*sgTransacciones, row, kColPending));
    });
    if (!read)
        return false;
    if (quantity <= pending)
        return true;
    selectCell(row, kColQuantity);
    m_dm.prompt().warning(QStringLiteral("Error!!! Cantidad no valida."));
    return false;
}

bool TFproGeneracionConduces::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgTransacciones) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (!checkRowOnEnter())
                    return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Entering the grid from another control marks (or unmarks) the current row,
            // as a double click does.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
                sgTransaccionesDblClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

DeliveryNoteRequest TFproGeneracionConduces::request() const
{
    DeliveryNoteRequest r;
    r.invoiceType = text(QStringLiteral("edittdo_codigo"));
    bool ok = false;
    r.invoiceNumber = text(QStringLiteral("editfad_codigod")).toLongLong(&ok);
    if (!ok)
        r.invoiceNumber = 0;
    r.invoiceDate = m_invoiceDate;
    r.ven_codigo = m_seller;
    r.clt_codigo = text(QStringLiteral("editclt_codigo"));
    r.mtr_codigo = dblmedio->currentData().toString();
    r.cho_codigo = dblChofer->currentData().toString();
    r.address = text(QStringLiteral("Editdireccion"));
    r.comment = mmocomentario->toPlainText();
    r.started = chkIniciar->isChecked();
    r.sent = chkEnviar->isChecked();
    for (int row = 0; row < sgTransacciones->rowCount(); ++row) {
        PendingDeliveryLine line;
        line.art_codigo = Cell(*sgTransacciones, row, kColArticle).trimmed();
        if (line.art_codigo.isEmpty())
            continue;
        line.marked = Cell(*sgTransacciones, row, kColMark) == QLatin1String("#");
        line.alm_codigo = Cell(*sgTransacciones, row, kColWarehouse).trimmed();
        line.art_descripcion = Cell(*sgTransacciones, row, kColDescription);
        line.art_referencia = Cell(*sgTransacciones, row, kColReference);
        line.serial = Cell(*sgTransacciones, row, kColSerial).trimmed();
        line.quantity = typedQuantity(row);
        line.dfa_pendientes = ParseDeliveryQuantity(Cell(*sgTransacciones, row, kColPending));
        line.dfa_entregadas = ParseDeliveryQuantity(Cell(*sgTransacciones, row, kColDelivered));
        line.dfa_item = Cell(*sgTransacciones, row, kColItem).trimmed().toLongLong();
        line.requiresSerial = Cell(*sgTransacciones, row, kColSerialRequired) == QLatin1String("S");
        r.lines << line;
    }
    return r;
}

// "Grabar": the checks, the two confirmations (asked before anything is written), then
// the note in one transaction.
void TFproGeneracionConduces::btnGenerarClick()
{
    if (!btnGenerar->isEnabled())
        return;
    DeliveryNoteRequest r;
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        r = request();
        CheckDeliveryNote(m_dm.context(), r);
    });
    if (!checked) {
        if (checked.focus == sgTransacciones->objectName()) {
            const int invalid = FirstInvalidDeliveryRow(r.lines);
            selectCell(std::max(0, invalid), kColQuantity);
        } else {
            focusControl(checked.focus);
        }
        return;
    }
    Prompt& prompt = m_dm.prompt();
    if (!prompt.confirm(QStringLiteral("Desea Generar este documento?")) ||
        !prompt.confirm(QString::fromUtf8("Está seguro(a) de Generar Este Documento?"))) {
        prompt.info(QStringLiteral("Proceso Cancelado."));
        return;
    }
    const std::optional<qint64> number =
        GenerateDeliveryNote(m_dm.context(), r, DeliveryNoteOptions{m_settings.informative, clock()});
    if (!number)
        return;
    setText(QStringLiteral("editConduce"), QString::number(*number));
    btnGenerar->setEnabled(false);
    prompt.info(QStringLiteral("Proceso Terminado Satisfactoriamente.!"));
}

// "Limpiar": a new note on a clean window.
void TFproGeneracionConduces::btnLimpiarClick()
{
    ClearFormInputs(*this);
    setText(QStringLiteral("editfecha"), QDate::currentDate().toString(kDateFormat));
    m_invoiceDate = QDate();
    m_seller.clear();
    mmocomentario->clear();
    btnGenerar->setEnabled(true);
    ClearGrid(*sgTransacciones, 1);
    focusControl(QStringLiteral("edittdo_codigo"));
}

// "Imprimir": the invoice and the note to the delivery-note printing window.
void TFproGeneracionConduces::btn1Click()
{
    DeliveryNotePrintHandover handover;
    const ActionResult taken = RunAction(m_dm.prompt(), [&] {
        handover = DeliveryNotePrintValues(text(QStringLiteral("edittdo_codigo")), text(QStringLiteral("editfad_codigod")),
                                           text(QStringLiteral("editConduce")));
    });
    if (!taken) {
        focusControl(taken.focus);
        return;
    }
    Session& s = m_dm.session();
    s.PresetDocumentType = handover.invoiceType;
    s.PresetDocumentNumber = handover.invoiceNumber;
    s.PresetDeliveryNoteNumber = handover.noteNumber;
    OpenRelatedWindow(m_dm, m_registry, this, QStringLiteral("TFproImprimirConduces"));
}

void TFproGeneracionConduces::btn2Click()
{
    OpenRelatedWindow(m_dm, m_registry, this, QStringLiteral("TfReportefacturassinconduces"));
}

void TFproGeneracionConduces::btn3Click()
{
    OpenRelatedWindow(m_dm, m_registry, this, QStringLiteral("TFRepConduces"));
}

}  // namespace quorbit
