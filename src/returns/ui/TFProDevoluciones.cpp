/*
 * Runs the return entry window: it builds the fields, detail grid, totals strip and optional
 * invoice picker, and ties them to the session. The fields are made from name lists and reached by
 * name, and leaving one runs its exit handler through m_exits. What is known of the invoice sits
 * in m_state, which the grid reads through its context callback whenever it needs it. Construction
 * ends with FormCreate, which loads settings and opens the fiscal printer; each later activation
 * runs FormActivate, which may load a document handed over. The document kind and the window setup
 * decide captions, layout and whether lines are picked from an invoice.
 */
#include "returns/ui/TFProDevoluciones.h"
#include "cash/DrawerMovements.h"

#include "ecf/ui/EcfRejectionPanel.h"
#include "output/FiscalPrinterLine.h"
#include "output/TextTicket.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "session/AuditLog.h"
#include "session/CurrencyConversion.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/ExternalCodes.h"
#include "session/ModuleParameters.h"
#include "session/SettingsFiles.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Fields the user types into, in the order the cursor goes through them.
const char* const kInputFields[] = {"editTdo_codigo", "editdev_codigo", "editdev_fecha", "edittdo_codigo_referencia",
                                    "editfac_codigo_referencia", "editdev_concepto", "Editfpa_codigo",
                                    "editcaj_codigo", "editcopias"};
// Fields the window fills: read-only and skipped by Tab.
const char* const kShownFields[] = {"editdocumento",   "editdocumentoreferencia", "editfac_fecha",  "editfac_ncf",
                                    "editncf_codigo",  "editclt_codigo",          "editcliente",    "editdireccion",
                                    "edittelefono",    "editrnc",                 "editven_codigo", "editvendedor",
                                    "editcpa_codigo",  "editcondicionpago",       "editalm_codigo", "editAlmacen",
                                    "Editformapago",   "editCaja"};

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// The sales return is one fixed kind and setup passed to the general constructor, which does all
// the work.
TFProDevoluciones::TFProDevoluciones(Tfdatamodulo& dm, QWidget* parent, std::unique_ptr<FiscalPrinterMaker> printerMaker)
    : TFProDevoluciones(dm, SalesReturnKind(),
                        WindowSetup{QStringLiteral("FProDevoluciones"), QStringLiteral("Devoluciones de Ventas"),
                                    QStringLiteral("FProDevoluciones"), QStringLiteral("Número"), false, false},
                        parent, std::move(printerMaker))
{
}

// The grid's initializer dereferences m_totals, so the strip must be initialized first, which
// means declared first in the class. pnldetalle stays null for a kind whose lines do not come from
// an invoice, so each use of it needs a check. In the body the edits come first, because the
// layout and the exit handlers look them up by name.
TFProDevoluciones::TFProDevoluciones(Tfdatamodulo& dm, const ReturnDocumentKind& kind, const WindowSetup& setup,
                                     QWidget* parent, std::unique_ptr<FiscalPrinterMaker> printerMaker)
    : QWidget(parent)
    , m_dm(dm)
    , m_kind(kind)
    , m_exits(dm.prompt())
    , btnGrabar(Button(QStringLiteral("btnGrabar"), QStringLiteral("Grabar"), this))
    , btnImprimir(Button(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), this))
    , btnLimpiar(Button(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar"), this))
    , btnReenviarencf(Button(QStringLiteral("btnReenviarencf"), QStringLiteral(" R eNCF"), this))
    , btncambiarencf(Button(QStringLiteral("btncambiarencf"), QStringLiteral("C eNCF"), this))
    , paneldgii(new EcfRejectionPanel(this, false))
    , Panel_Mensaes(new QLabel(this))
    , m_totals(new ReturnTotalsStrip(this))
    , lblMoneda(new QLabel(this))
    , sgDetalle(new ReturnDetailGrid(dm, *m_totals, this))
    , pnldetalle(kind.linesFromInvoice ? new ReturnInvoicePicker(this) : nullptr)
    , m_formName(setup.formName)
    , m_printerMaker(std::move(printerMaker))
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);

    for (const char* name : kInputFields)
        addEdit(QString::fromLatin1(name), true);
    for (const char* name : kShownFields)
        addEdit(QString::fromLatin1(name), false);
    for (const char* name : {"editTdo_codigo", "edittdo_codigo_referencia"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    if (setup.upperCaseDrawerAndPayment)
        for (const char* name : {"editcaj_codigo", "Editfpa_codigo"})
            MakeUpperCase(edit(QString::fromLatin1(name)));
    // The date is among the input fields and so keeps its place in the tab order, but it cannot be
    // typed: it is filled from ServerDate.
    edit(QStringLiteral("editdev_fecha"))->setReadOnly(true);
    edit(QStringLiteral("editcopias"))->setText(QStringLiteral("0"));
    edit(QStringLiteral("editcopias"))->setProperty("tag", 0);
    edit(QStringLiteral("editdev_concepto"))->setProperty("tag", 0);
    edit(QStringLiteral("editdev_fecha"))->setProperty("tag", 0);

    // The e-CF monitor's buttons, shown only in its modes.
    btncambiarencf->setToolTip(QStringLiteral("Cancelar Comprobante"));
    btnReenviarencf->hide();
    btncambiarencf->hide();

    Panel_Mensaes->setObjectName(QStringLiteral("Panel_Mensaes"));
    Panel_Mensaes->hide();
    lblMoneda->setObjectName(QStringLiteral("lblMoneda"));

    if (pnldetalle) {
        pnldetalle->hide();
        // The marked lines go straight to the grid, where they replace the lines already there.
        connect(pnldetalle, &ReturnInvoicePicker::accepted, this,
                [this](const QList<ReturnLine>& lines) { sgDetalle->setPickedLines(lines); });
    }
    // The context is built anew on each call, so the grid works with the invoice state of that
    // moment and not with a copy taken when the window was made.
    sgDetalle->context = [this] {
        ReturnGridContext context;
        context.administrator = m_dm.session().UserIsAdministrator;
        context.tax = taxSettings();
        context.invoiceBalance = m_state.InvoiceBalance;
        context.affectsReceivables = m_state.bAfectaCXC;
        context.defaultWarehouse = m_dm.session().DefaultWarehouse;
        // The credit note's single line: its price is the amount credited.
        context.ordinaryUserTypesPrice = !m_kind.linesFromInvoice;
        context.articleSetsTax = !m_kind.linesFromInvoice;
        context.companyTaxRate = m_dm.session().CompanyTaxRate;
        context.sold = m_state.InvoiceSales;
        return context;
    };

    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnReenviarencf, &QPushButton::clicked, this, [this] { btnReenviarencfClick(); });
    connect(btncambiarencf, &QPushButton::clicked, this, [this] { btncambiarencfClick(); });

    buildLayout(setup);

    // The handler's result is dropped here; FormActivate calls the same handler and does use it,
    // to decide whether to go on.
    m_exits.add(edit(QStringLiteral("editTdo_codigo")), [this] { editTdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editdev_codigo")), [this] { editdev_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editdev_fecha")), [this] { editdev_fechaExit(); });
    m_exits.add(edit(QStringLiteral("edittdo_codigo_referencia")), [this] { edittdo_codigo_referenciaExit(); });
    m_exits.add(edit(QStringLiteral("editfac_codigo_referencia")), [this] { editfac_codigo_referenciaExit(); });
    m_exits.add(edit(QStringLiteral("Editfpa_codigo")), [this] { Editfpa_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    // The copies are a count: a text that is none is refused when the box is left.
    m_exits.add(edit(QStringLiteral("editcopias")),
                [this] { TypedCount(text(QStringLiteral("editcopias")), QStringLiteral("editcopias")); });

    // This comes last because it writes to the date field, the totals and the grid, which must
    // exist by then.
    FormCreate();
}

TFProDevoluciones::~TFProDevoluciones() = default;

QLineEdit* TFProDevoluciones::addEdit(const QString& name, bool input)
{
    QLineEdit* field = NewFormEdit(this, name, input);
    // Keeping the edit under its name lets the rest of the window address fields by text, so a
    // name misspelt elsewhere shows up only at run time.
    m_edits.insert(name, field);
    return field;
}

QString TFProDevoluciones::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    // An unknown name reads as an empty text, the same as an empty field. Spaces at both ends are
    // dropped, so callers need not trim.
    return field ? field->text().trimmed() : QString();
}

void TFProDevoluciones::setText(const QString& name, const QString& value)
{
    if (QLineEdit* field = edit(name)) {
        field->setText(value);
        // A text longer than its box shows from its start, not its end.
        field->setCursorPosition(0);
    }
}

// Form edits are tried first, then any child widget with that object name, which makes buttons
// reachable too. The empty name is turned away before findChild, which could otherwise settle on
// an unrelated or unnamed child.
void TFProDevoluciones::focusField(const QString& name)
{
    if (QLineEdit* field = edit(name))
        field->setFocus();
    else if (name.isEmpty())
        return;
    else if (QWidget* control = findChild<QWidget*>(name))
        control->setFocus();
}

void TFProDevoluciones::buildLayout(const WindowSetup& setup)
{
    auto* header = new QGridLayout;
    // Captions contain accented letters and are read as UTF-8; the field names are plain ASCII.
    auto label = [](const char* caption) { return new QLabel(QString::fromUtf8(caption)); };
    // Puts a caption in column c, the code field in c + 1 and, if named, the description from c +
    // 2 over span columns. "Forma Pago" at column 3 with span 2 has its code in column 4 and its
    // description in columns 5 and 6.
    auto place = [&](QGridLayout* grid, int r, int c, const char* caption, const char* code,
                     const char* description = nullptr, int span = 1) {
        grid->addWidget(label(caption), r, c);
        grid->addWidget(edit(QString::fromLatin1(code)), r, c + 1);
        if (description)
            grid->addWidget(edit(QString::fromLatin1(description)), r, c + 2, 1, span);
    };
    place(header, 0, 0, "Tipo Documento", "editTdo_codigo", "editdocumento");
    place(header, 0, 3, "Número", "editdev_codigo");
    place(header, 0, 5, "Fecha", "editdev_fecha");
    place(header, 1, 0, "Cliente", "editclt_codigo", "editcliente");
    place(header, 1, 3, "NCF", "editncf_codigo");
    place(header, 1, 5, "RNC", "editrnc");
    header->addWidget(label("Direccion"), 2, 0);
    header->addWidget(edit(QStringLiteral("editdireccion")), 2, 1, 1, 2);
    header->addWidget(label("Telefono"), 2, 3);
    header->addWidget(edit(QStringLiteral("edittelefono")), 2, 4, 1, 2);
    place(header, 3, 0, "Vendedor", "editven_codigo", "editvendedor");
    place(header, 3, 3, "Condicion Pago", "editcpa_codigo", "editcondicionpago", 2);
    place(header, 4, 0, "Almacén", "editalm_codigo", "editAlmacen");
    place(header, 4, 3, "Forma Pago", "Editfpa_codigo", "Editformapago", 2);
    header->addWidget(label("Concepto"), 5, 0);
    header->addWidget(edit(QStringLiteral("editdev_concepto")), 5, 1, 1, 2);
    place(header, 5, 3, "Caja", "editcaj_codigo", "editCaja", 2);
    header->setColumnStretch(2, 1);
    header->setColumnStretch(5, 1);

    auto* invoice = new QGroupBox(QStringLiteral("Factura"), this);
    invoice->setObjectName(QStringLiteral("gbFactura"));
    auto* invoiceGrid = new QGridLayout(invoice);
    place(invoiceGrid, 0, 0, "Tipo Documento", "edittdo_codigo_referencia", "editdocumentoreferencia");
    int row = 1;
    // The pairs below hold only raw pointers, so the encoded caption needs a variable that lives
    // through the loop; a temporary would leave the pointer dangling.
    const QByteArray numberCaption = setup.invoiceNumberCaption.toUtf8();
    for (const auto& [caption, name] : {std::pair{numberCaption.constData(), "editfac_codigo_referencia"},
                                        std::pair{"Fecha", "editfac_fecha"}, std::pair{"NCF", "editfac_ncf"}}) {
        invoiceGrid->addWidget(label(caption), row, 0);
        // The row counter moves on here, after the caption has used it, so the three fields take
        // rows 1 to 3 below the document type in row 0.
        invoiceGrid->addWidget(edit(QString::fromLatin1(name)), row++, 1, 1, 2);
    }
    invoiceGrid->setColumnStretch(2, 1);

    // Codes and numbers are short; descriptions take the room left.
    for (const char* name : {"editTdo_codigo", "editclt_codigo", "editven_codigo", "editalm_codigo", "editcpa_codigo",
                             "Editfpa_codigo", "editcaj_codigo", "edittdo_codigo_referencia", "editcopias"})
        edit(QString::fromLatin1(name))->setMaximumWidth(80);
    for (const char* name : {"editdev_codigo", "editdev_fecha", "editncf_codigo", "editrnc",
                             "editfac_codigo_referencia", "editfac_fecha", "editfac_ncf"})
        edit(QString::fromLatin1(name))->setMaximumWidth(130);
    for (const char* name : {"editdocumento", "editcliente", "editvendedor", "editAlmacen", "editdocumentoreferencia"})
        edit(QString::fromLatin1(name))->setMinimumWidth(180);

    auto* top = new QHBoxLayout;
    top->addLayout(header, 3);
    top->addWidget(invoice, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Panel_Mensaes, 1);
    buttons->addWidget(new QLabel(QStringLiteral("Copias")));
    buttons->addWidget(edit(QStringLiteral("editcopias")));
    buttons->addStretch(1);
    if (setup.ecfButtonsShareOnePlace) {
        // Each is shown only in its own mode of the e-CF monitor: one place holds both.
        auto* ecfPlace = new QGridLayout;
        ecfPlace->setContentsMargins(0, 0, 0, 0);
        ecfPlace->addWidget(btnReenviarencf, 0, 0);
        ecfPlace->addWidget(btncambiarencf, 0, 0);
        buttons->addLayout(ecfPlace);
    } else {
        buttons->addWidget(btnReenviarencf);
        buttons->addWidget(btncambiarencf);
    }
    for (QPushButton* button : {btnGrabar, btnImprimir, btnLimpiar})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* totalsRow = new QHBoxLayout;
    totalsRow->addWidget(m_totals, 1);
    totalsRow->addWidget(lblMoneda);
    layout->addLayout(totalsRow);
    layout->addWidget(sgDetalle, 1);
    if (pnldetalle)
        layout->addWidget(pnldetalle, 1);
    layout->addWidget(paneldgii);
    layout->addLayout(buttons);
    resize(980, 640);

    // Each field is chained to the one before it, so Tab follows the order of kInputFields and not
    // the order in which the layout was filled. The first field has no predecessor, hence the null
    // start.
    QWidget* previous = nullptr;
    for (const char* name : kInputFields) {
        QWidget* next = edit(QString::fromLatin1(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}

// Set-up when the window is made: the location's e-CF flag, the external codes, the
// date, the billing parameters and the fiscal printer.
void TFProDevoluciones::FormCreate()
{
    Session& s = m_dm.session();
    m_ecfProvinceText = QStringLiteral("010000");
    m_ecfMunicipalityText = QStringLiteral("010101");
    RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const LookupResult location = FindLocation(m_dm, s.CurrentLocation, false);
        // A location that is not found leaves the flag empty. Otherwise it is trimmed and put in
        // capitals, so " s" and "S" compare alike later.
        m_state.LocationIssuesEcf =
            location.row ? location.row->text(QStringLiteral("par_loc_ecf")).trimmed().toUpper() : QString();
        LoadExternalCodes(ctx, s.CurrentLocation);
        // F5 on the document type lists the types of this kind's class.
        s.SearchDocumentClass = m_kind.documentClass;
        m_state.InvoiceBalance = Money();
        m_state.InvoiceNetTotal = Money();
        m_state.bAfectaCXC = false;
        m_state.LocationIssuesNcf = s.LocationIssuesNcf;
        setText(QStringLiteral("editdev_fecha"), ServerDate(ctx));
        // Without billing parameters the delivery-note setting keeps the value it had.
        if (const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC")))
            m_state.UsesDeliveryNotes = billing->text(QStringLiteral("par_utiliza_conduces")).trimmed();
        m_state.DrawerPaymentMethod = CompanyCashForm(ctx);
        m_state.TypeCountsInDrawer = QStringLiteral("N");
    });
    m_totals->clear();
    sgDetalle->clear();
    // Opening the printer is the last step, when the date, the totals and the grid are already in
    // their starting state.
    readPrinterSettings();
}

// Lines 5 to 7 of puertopvta.txt name the fiscal printer; each line the file lacks
// keeps its default (printer id empty, "EPSON", "COM1"). The printer is opened now,
// and whether it answered decides how the return is printed.
void TFProDevoluciones::readPrinterSettings()
{
    Session& s = m_dm.session();
    // The defaults are set before the file is read, so they hold when the file is absent,
    // unreadable or incomplete.
    s.FiscalPrinterModel = QStringLiteral("EPSON");
    m_fiscalPrinterId.clear();
    s.FiscalPrinterPort = QStringLiteral("COM1");
    PointOfSalePorts ports;
    try {
        ports = ReadPointOfSalePorts(s.SettingsFolder);
    } catch (const UserError& e) {
        // A file that cannot be read costs the user a warning, not the window: the set-up goes on
        // with the defaults above.
        m_dm.prompt().warning(e.text());
    }
    if (ports.fileFound) {
        // Each setting is replaced on its own. A file that gives the port "COM3" but no model
        // leads to "EPSON" on "COM3".
        if (!ports.fiscalPrinterId.isEmpty())
            m_fiscalPrinterId = ports.fiscalPrinterId;
        if (!ports.fiscalPrinterModel.isEmpty())
            s.FiscalPrinterModel = ports.fiscalPrinterModel;
        if (!ports.fiscalPrinterPort.isEmpty())
            s.FiscalPrinterPort = ports.fiscalPrinterPort;
    }

    // The flag stays false until the opening has ended, then takes over what the printer reported.
    gbImpresionFiscal = false;
    // A maker passed to the constructor is used as it is; this one is built only when none was
    // given, and it is kept as a member for the window's lifetime.
    if (!m_printerMaker) {
        // The printer's calls travel as text lines to the configured port.
        const QString port = TicketDevicePath(s.FiscalPrinterPort);
        m_printerMaker = std::make_unique<LineFiscalPrinterMaker>(port, FiscalPrinterReplyPath(port));
    }
    RunAction(m_dm.prompt(), [&] { m_printer = OpenFiscalPrinter(s, m_dm.prompt(), m_fiscalPrinterId, *m_printerMaker); });
    gbImpresionFiscal = m_printer.FiscalPrinterReady;
}

bool TFProDevoluciones::event(QEvent* event)
{
    // Inside the main window's MDI frame the window is activated when the frame becomes
    // the active child; a window on its own is activated with itself.
    if (event->type() == QEvent::ParentChange) {
        // The unique connection keeps activate from being connected twice if the window is put
        // into the same frame again. It needs a member function here, since Qt cannot compare
        // lambdas.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFProDevoluciones::activate, Qt::UniqueConnection);
    }
    // Qt also sends WindowActivate to the widgets inside an activated window. Without isWindow() a
    // return inside an MDI frame would run its activation whenever the main window came to the
    // front.
    if (event->type() == QEvent::WindowActivate && isWindow())
        activate();
    // Show events come again after hiding or minimizing; only the first one moves the cursor, so
    // the user's place is kept later.
    if (event->type() == QEvent::Show && !m_shownOnce) {
        m_shownOnce = true;
        focusField(QStringLiteral("editTdo_codigo"));
    }
    return QWidget::event(event);
}

void TFProDevoluciones::activate()
{
    // A message shown during FormActivate can activate the window again when it closes. The flag
    // makes such a nested call return at once, so the hand-over is not processed inside itself.
    if (m_activating)
        return;
    m_activating = true;
    FormActivate();
    m_activating = false;
}

// Every activation: the e-CF monitor's buttons of its mode and the window's name for
// the lookups. A return handed over (by the e-CF monitor) is taken once: the hand-over
// values are cleared, so that coming back to the window later does not load it again
// over what the user has done since.
void TFProDevoluciones::FormActivate()
{
    Session& s = m_dm.session();
    btnReenviarencf->setVisible(s.EcfResendMode);
    btncambiarencf->setVisible(s.EcfReplaceMode);
    s.CurrentFormName = m_formName;
    // A document of another class (a sale handed to the point of sale) is left to
    // the window it is meant for.
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] {
        handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({m_kind.documentClass}));
    });
    // A number of zero or below counts as no document, and the fields stay as they were.
    if (!handedOver || handedOver->number <= 0)
        return;
    setText(QStringLiteral("editTdo_codigo"), handedOver->type);
    // It starts as false, so a handler that ends without returning a result counts as a refusal.
    bool typeAccepted = false;
    // The same handler runs as when the user leaves the field. The type must be accepted before
    // the number is filled in, because the number's own handler comes second; after a refusal the
    // type stays in its field and nothing is loaded.
    m_exits.run([&] { typeAccepted = editTdo_codigoExit(); });
    if (!typeAccepted)
        return;
    setText(QStringLiteral("editdev_codigo"), QString::number(handedOver->number));
    m_exits.run([this] { editdev_codigoExit(); });
}

void TFProDevoluciones::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    // These values belong to the session and outlive the window. Left set, they would show the
    // e-CF buttons on the next window opened and carry an old search text into its lookups.
    s.EcfResendMode = false;
    s.EcfReplaceMode = false;
    s.CurrentFormName.clear();
    s.SearchText.clear();
    // Only a printer of the Dascom kind that answered on opening is closed here; for other kinds
    // nothing is done at this point.
    if (gbImpresionFiscal && m_printer.kind == FiscalPrinterKind::Dascom)
        CloseFiscalPrinter(m_printer, s, m_dm.prompt());
    QWidget::closeEvent(event);
}

void TFProDevoluciones::BitBtn7Click()
{
    paneldgii->hide();
}

// Stores the invoice's currency and rate and shows them beside the totals. An empty currency
// forces the rate to 1, whatever was passed. The rate is shown only for a foreign currency: "USD"
// at 58.5 gives "Moneda: USD  Tasa: 58.50", while the company's own currency shows its name alone.
void TFProDevoluciones::setCurrency(const QString& currency, double rate)
{
    m_state.InvoiceCurrency = currency.trimmed();
    m_state.InvoiceRate = m_state.InvoiceCurrency.isEmpty() ? 1.0 : rate;
    QString shown;
    if (!m_state.InvoiceCurrency.isEmpty()) {
        shown = QStringLiteral("Moneda: ") + m_state.InvoiceCurrency;
        if (IsForeignCurrency(m_state.InvoiceCurrency, m_dm.session().CompanyCurrency))
            shown += QStringLiteral("  Tasa: ")
                     + QLocale(QLocale::English, QLocale::UnitedStates).toString(m_state.InvoiceRate, 'f', 2);
    }
    lblMoneda->setText(shown);
}

// "Limpiar": a new return on a clean window.
void TFProDevoluciones::btnLimpiarClick()
{
    setReferenceLocked(false);
    // The grid reads these values through its context, so they must go with the fields; otherwise
    // lines typed next would be measured against the previous invoice.
    m_state.InvoiceNetTotal = Money();
    m_state.InvoiceBalance = Money();
    m_state.bAfectaCXC = false;
    m_state.InvoiceSales.clear();
    // The shift belongs to the drawer shown, which is emptied with the other fields.
    m_state.DrawerShift.clear();
    ClearFormInputs(*this);
    // The date is fetched again after the fields have been cleared; the other way round the
    // clearing could wipe it.
    RunAction(m_dm.prompt(), [this] { setText(QStringLiteral("editdev_fecha"), ServerDate(m_dm.context())); });
    sgDetalle->clear();
    if (pnldetalle)
        pnldetalle->hide();
    // Makes saving possible again for the new return, in case the button was disabled for the
    // previous document.
    btnGrabar->setEnabled(true);
    // Clearing the grid does not emit linesChanged, so the totals are reset explicitly.
    m_totals->clear();
    // The empty currency also blanks the label and sets the rate back to 1.
    setCurrency(QString(), 1);
    focusField(QStringLiteral("editTdo_codigo"));
}

}  // namespace quorbit
