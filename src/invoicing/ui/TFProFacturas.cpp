/*
 * Runs the invoice entry screen around one document, m_doc, with its display texts in m_view. The
 * constructor builds the controls the policy asks for, and activation applies the defaults and
 * takes up an invoice or reference handed over by another window. After that, box rules go through
 * runExit: the boxes are read into the document, the rule changes it, and the document is shown
 * again. m_inExit keeps such passes from nesting. Because readControls overwrites the document
 * from the boxes, code that changes m_doc directly has to call showControls before the next read.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/BillingParameters.h"
#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "sales/InvoiceFinancing.h"
#include "sales/InvoicePricing.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "platform/ui/CaptionKeys.h"
#include "platform/ui/RuleGrid.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/OrderNumbersPanel.h"
#include "invoicing/ui/Tframeacuerdoventa.h"
#include "session/ViewOnlyScope.h"
#include "session/ui/Tframedocumentos.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/SettingsFiles.h"
#include "session/TextHelpers.h"
#include "session/ui/UpdateNotice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The province and sector a new invoice header starts with.
const QString kProvince = QStringLiteral("010000");
const QString kSector = QStringLiteral("010101");

// The main window's company/location button, when the screen stands in it.
QToolButton* CompanyLocationButton(QWidget* screen)
{
    // A screen that is its own window gets itself from window() and yields null, as does a main
    // window without this button, so callers test the result.
    QWidget* top = screen->window();
    return top == screen ? nullptr : top->findChild<QToolButton*>(QStringLiteral("spCiaLoc"));
}

// The buttons hidden while a document is only shown.
const char* const kActionButtons[] = {"btnAnticipo", "btnDesglose", "btnGrabar", "BitBtn1",
                                      "btnImprimir", "btnRecibo",   "btnPagare"};

}  // namespace

TFProFacturas::TFProFacturas(Tfdatamodulo& dm, QWidget* parent)
    : TFProFacturas(dm, StandardInvoiceScreenPolicy(), parent)
{
}

// The order of the build steps matters. The header panel exists before buildHeader registers its
// boxes and exits, and the policy's own fields are added before layOut arranges the header.
TFProFacturas::TFProFacturas(Tfdatamodulo& dm, InvoiceScreenPolicy policy, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_policy(std::move(policy))
{
    // A policy that names no dialog opens the standard screen's.
    if (!m_policy.paymentDialog || !m_policy.financingDialog) {
        const InvoiceScreenPolicy standard = StandardInvoiceScreenPolicy();
        if (!m_policy.paymentDialog)
            m_policy.paymentDialog = standard.paymentDialog;
        if (!m_policy.financingDialog)
            m_policy.financingDialog = standard.financingDialog;
    }
    setObjectName(m_policy.objectName);
    setWindowTitle(m_policy.caption);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    m_header = new InvoiceHeaderPanel(m_dm.prompt(), this);
    layout->addWidget(m_header);
    buildHeader();
    buildButtons();
    buildGrid();
    buildInterestPanel();
    buildKeys();
    buildCustomer();
    buildGridRules();
    buildFinancing();
    buildAdvances();
    buildFrames();
    buildLoading();
    buildImport();
    buildSave();
    buildEcf();
    buildPrint();
    buildMail();
    buildNotes();
    for (const InvoiceScreenPolicy::ScreenButton& own : std::as_const(m_policy.buttons)) {
        const auto click = own.click;
        connect(addButton(own.name, own.caption), &QPushButton::clicked, this,
                [this, click] { RunAction(m_dm.prompt(), [this, &click] { click(*this); }); });
    }

    if (m_policy.headerFields)
        m_policy.headerFields(*this, *m_header);
    // buildHeader has already entered the header's own boxes. This second pass adds those made by
    // headerFields, so that runExit can find them by name when a rule asks for the cursor to go
    // there.
    for (QLineEdit* box : m_header->boxes())
        m_edits.insert(box->objectName(), box);
    m_header->layOut();

    // The buttons keep their captions whole: the layout never squeezes one below
    // its text. The price list and the copies take a line of their own under them,
    // so that the window fits the main window's area.
    auto* buttons = new QHBoxLayout;
    // Buttons stand in the order addButton was called, so the policy's own come after the standard
    // ones.
    for (auto* button : std::as_const(m_buttonOrder)) {
        button->setMinimumWidth(button->sizeHint().width());
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* options = new QHBoxLayout;
    options->addStretch();
    buildPriceList();
    if (m_priceList) {
        m_priceList->setMinimumWidth(m_priceList->sizeHint().width());
        options->addWidget(m_priceList);
    }
    auto* copiesLabel = new QLabel(QStringLiteral("Copias"), this);
    copiesLabel->setObjectName(QStringLiteral("lblcopias"));
    options->addWidget(copiesLabel);
    QLineEdit* copies = m_edits.value(QStringLiteral("editcopias"));
    copies->setMaximumWidth(40);
    options->addWidget(copies);
    layout->addLayout(options);
    layout->addWidget(m_itemsPanel, 1);
    auto* comment = new QHBoxLayout;
    auto* commentLabel = new QLabel(QStringLiteral("Comentario"), this);
    commentLabel->setObjectName(QStringLiteral("lblComentario"));
    comment->addWidget(commentLabel);
    comment->addWidget(m_edits.value(QStringLiteral("editdfa_comentario")), 1);
    layout->addLayout(comment);
    layout->addWidget(m_interestPanel);

    FormCreate();
    // These two undo exits and click connections made by the build steps, so they run after them.
    // removeParts goes first: it may remove the exit of a box for which withholdUnavailable then
    // sets the message, and the other way round that message would be lost.
    removeParts();
    withholdUnavailable();
}

// Names in the policy's list are looked up first among the buttons, then among the header boxes. A
// name found in neither is passed over.
void TFProFacturas::withholdUnavailable()
{
    for (const QString& name : std::as_const(m_policy.unavailable)) {
        if (QPushButton* button = m_buttons.value(name)) {
            // Cuts the clicked connections made with this screen as receiver, so the standard
            // action does not run beside the message.
            disconnect(button, &QPushButton::clicked, this, nullptr);
            connect(button, &QPushButton::clicked, this, [this] { showUnavailable(); });
        } else if (m_header->box(name)) {
            // Answers true in both cases, so the cursor may go on. A typed text is removed before
            // the message, which means leaving the box a second time finds it empty and stays
            // silent.
            m_header->setExit(name, [this, name] {
                QLineEdit* box = m_header->box(name);
                if (box->text().trimmed().isEmpty())
                    return true;
                box->clear();
                showUnavailable();
                return true;
            });
        }
    }
}

bool TFProFacturas::offers(const QString& action) const { return !m_policy.unavailable.contains(action); }

void TFProFacturas::showUnavailable() { m_dm.prompt().info(QStringLiteral("Opción no disponible.")); }

// Moves the left-out parts under a hidden parent instead of deleting them. The pointers in
// m_buttons and the frame members stay valid, so code that enables or fills these controls needs
// no test of the policy. applyButtonsForMode recognises a removed button by its changed parent.
void TFProFacturas::removeParts()
{
    auto* removed = new QWidget(this);
    removed->setObjectName(QStringLiteral("removedControls"));
    removed->hide();
    auto remove = [&](QWidget* part) {
        if (part)
            part->setParent(removed);
    };
    if (!m_policy.showsCreditPaperwork)
        for (const char* name : {"btnRecibo", "btnPagare", "BitBtn1"})
            remove(m_buttons.value(QString::fromLatin1(name)));
    if (!m_policy.showsAdvances)
        remove(m_buttons.value(QStringLiteral("btnAnticipo")));
    if (!m_policy.showsOrderNumbers) {
        remove(m_buttons.value(QStringLiteral("btnOrden")));
        remove(m_orderPanel);
    }
    if (!m_policy.showsSaleAgreement) {
        remove(m_buttons.value(QStringLiteral("BitBtn6")));
        remove(m_frameacuerdo);
    }
    if (!m_policy.showsAttachedDocuments)
        remove(m_framedocumento);
    if (!m_policy.entersDocuments) {
        for (const char* name : {"editfac_fecha", "editfac_codigo_referencia", "editnumero_solicitud_credito"})
            m_header->removeExit(QString::fromLatin1(name));
        if (QPushButton* picker = m_buttons.value(QStringLiteral("btnPrefacturas")))
            disconnect(picker, &QPushButton::clicked, this, nullptr);
    }
    // With nothing moved into it, the holder is not kept.
    if (removed->children().isEmpty())
        delete removed;
}

TFProFacturas::~TFProFacturas()
{
    // The focus moves while the controls are destroyed: the screen stops following it.
    disconnect(qApp, nullptr, this, nullptr);
}

// A maxLength of 0 or less keeps Qt's own limit. A second box under the same name would take the
// first one's place in m_edits.
QLineEdit* TFProFacturas::addEdit(const QString& name, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    m_edits.insert(name, edit);
    return edit;
}

QPushButton* TFProFacturas::addButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Keeps Enter from clicking a button by itself when the screen stands in a dialog.
    button->setAutoDefault(false);
    m_buttons.insert(name, button);
    m_buttonOrder << button;
    return button;
}

void TFProFacturas::buildHeader()
{
    // The boxes of the screen outside the header: the line comment, the interest
    // panel's and the copies.
    for (const char* name : {"editdfa_comentario", "editcopias"})
        addEdit(QString::fromLatin1(name));
    if (m_policy.showsInterestPanel)
        for (const char* name : {"editcuotas", "edittotalfactura", "editmontoinicial"})
            addEdit(QString::fromLatin1(name));
    for (QLineEdit* box : m_header->boxes())
        m_edits.insert(box->objectName(), box);

    // Pairs each box name with the member function that checks it. A header box gets its exit
    // through the panel, which watches the cursor for it; the boxes further down are watched by
    // this screen's own eventFilter.
    const std::pair<const char*, bool (TFProFacturas::*)()> headerExits[] = {
        {"editTdo_codigo", &TFProFacturas::editTdo_codigoExit},
        {"editfac_fecha", &TFProFacturas::editfac_fechaExit},
        {"editven_codigo", &TFProFacturas::editven_codigoExit},
        {"editcpa_codigo", &TFProFacturas::editcpa_codigoExit},
        {"edittdo_codigo_referencia", &TFProFacturas::edittdo_codigo_referenciaExit},
        {"editcaj_codigo", &TFProFacturas::editcaj_codigoExit},
        {"editmon_codigo", &TFProFacturas::editmon_codigoExit},
        {"editmon_tasa", &TFProFacturas::editmon_tasaExit},
    };
    // The capture copies the member pointer, because the exit runs long after this table is gone.
    for (const auto& [name, exit] : headerExits)
        m_header->setExit(QString::fromLatin1(name), [this, exit = exit] { return (this->*exit)(); });
    // The panel shares the screen's own flag. Without it, a message box or a cursor move inside a
    // running rule could start the exit of another header box.
    m_header->setExitsHeld([this] { return m_inExit; });
    m_header->setLeaveToGrid([this] { m_itemsPanel->enterFromHeader(); });
    const std::pair<const char*, bool (TFProFacturas::*)()> exits[] = {
        {"editdfa_comentario", &TFProFacturas::editdfa_comentarioExit},
        {"edittotalfactura", &TFProFacturas::edittotalfacturaExit},
        {"editmontoinicial", &TFProFacturas::editmontoinicialExit},
        {"editcopias", &TFProFacturas::editcopiasExit},
    };
    for (const auto& [name, exit] : exits) {
        QLineEdit* edit = m_edits.value(QString::fromLatin1(name));
        // Without the interest panel edittotalfactura and editmontoinicial are not in m_edits at
        // this point. Boxes that a policy adds under these names come later and bring their own
        // exits.
        if (!edit)
            continue;
        edit->installEventFilter(this);
        m_exits.insert(edit, [this, exit = exit] { return (this->*exit)(); });
    }
    // The term's description follows its code at once, as typed or written back by the
    // lookup; the exit checks the term when the cursor leaves the box.
    connect(m_edits.value(QStringLiteral("editcpa_codigo")), &QLineEdit::textChanged, this, [this](const QString& code) {
        QString description;
        if (!code.trimmed().isEmpty())
            RunAction(m_dm.prompt(),
                      [&] { description = FindPaymentTerm(m_dm.context(), code.trimmed(), false).text; });
        // The text goes into the view as well as into the box, so that a later showControls finds
        // the same description. A blank code or a failed lookup gives an empty one.
        m_view.termDescription = description;
        m_edits.value(QStringLiteral("editcondicionpago"))->setText(description);
    });
}

// Asks the header first, then the screen's own boxes. For a control without an exit the result is
// an empty function, which has to be tested before it is called.
std::function<bool()> TFProFacturas::exitOf(QObject* box) const
{
    if (std::function<bool()> exit = m_header->exitOf(box))
        return exit;
    return m_exits.value(box);
}

void TFProFacturas::buildButtons()
{
    addButton(QStringLiteral("btnGrabar"), QStringLiteral("Grabar(F3)"))->setToolTip(QStringLiteral("Grabar la factura."));
    addButton(QStringLiteral("btnImprimir"), QStringLiteral("Factura(F4)"));
    addButton(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar(F9)"));
    addButton(QStringLiteral("btnAnticipo"), QStringLiteral("Anticipo"));
    addButton(QStringLiteral("btnDesglose"), QStringLiteral("Desglose"));
    addButton(QStringLiteral("btnRecibo"), QStringLiteral("Recibo"));
    addButton(QStringLiteral("BitBtn1"), QStringLiteral("Venta C."));
    addButton(QStringLiteral("btnPagare"), QStringLiteral("Pagare"));
    // Stays hidden until ParametrosDefecto finds interestAutoCalculated set and the policy keeps
    // the interest panel.
    QPushButton* interest = addButton(QStringLiteral("btnmas"), QStringLiteral("..."));
    interest->setToolTip(QStringLiteral("Interes autocalculado"));
    interest->hide();
    connect(m_buttons.value(QStringLiteral("btnLimpiar")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); }); });
    // The click has an effect only while the document is a credit document.
    connect(m_buttons.value(QStringLiteral("btnmas")), &QPushButton::clicked, this, [this] {
        if (m_doc.creditDocument)
            m_interestPanel->show();
    });
}

void TFProFacturas::buildKeys()
{
    // The keys the action buttons name work from every control of the screen, not only
    // from the grid; a dialog over the screen keeps its own. The box the cursor is in
    // is checked first, as a click that takes the cursor away from it would; a refusal
    // keeps the cursor there and the button does not run.
    const auto boxAccepted = [this] {
        const std::function<bool()> exit = exitOf(QApplication::focusWidget());
        // While an exit is running the answer is true at once, because runExit would refuse a
        // nested call and the key would be taken as refused by the box. A control without an exit
        // has nothing to check.
        return m_inExit || !exit || exit();
    };
    BindCaptionKey(this, {Qt::Key_F3, m_buttons.value(QStringLiteral("btnGrabar")), boxAccepted, {}});
    // F4 prints the view-only text invoice while "Factura(F4)" is hidden.
    BindCaptionKey(this, {Qt::Key_F4, m_buttons.value(QStringLiteral("btnImprimir")), boxAccepted,
                          [this] { dlgImprimirClick(); }});
    // No check is passed here, so a box holding a refused value cannot block the clearing.
    BindCaptionKey(this, {Qt::Key_F9, m_buttons.value(QStringLiteral("btnLimpiar")), {}, {}});
}

void TFProFacturas::buildGrid()
{
    // The screen's hooks into the panel are set by buildGridRules.
    m_itemsPanel = new ItemGridPanel(m_dm, m_doc, m_policy.gridLayout, m_policy.gridPolicy, this);
}

void TFProFacturas::buildPriceList()
{
    if (!m_policy.choosesPriceList)
        return;
    m_priceList = new QGroupBox(this);
    m_priceList->setObjectName(QStringLiteral("rgTipoPrecio"));
    auto* layout = new QHBoxLayout(m_priceList);
    layout->setContentsMargins(4, 0, 4, 0);
    m_wholesalePrice = new QRadioButton(QStringLiteral("Por mayor"), m_priceList);
    m_wholesalePrice->setObjectName(QStringLiteral("rbPorMayor"));
    m_retailPrice = new QRadioButton(QStringLiteral("Detalle"), m_priceList);
    m_retailPrice->setObjectName(QStringLiteral("rbDetalle"));
    layout->addWidget(m_wholesalePrice);
    layout->addWidget(m_retailPrice);
    m_retailPrice->setChecked(true);
    // The choice goes into the document at once: the next article entered takes it.
    connect(m_wholesalePrice, &QRadioButton::toggled, this, [this](bool wholesale) {
        // Watching one button is enough. The two exclude each other, so choosing "Detalle"
        // switches "Por mayor" off, which arrives here as false and sets Retail.
        m_doc.priceType = wholesale ? PriceType::Wholesale : PriceType::Retail;
    });
}

// The frame and its two buttons are built even when the policy has no interest panel. Only the
// boxes are left out, so m_interestPanel is valid for the layout and for btnLimpiarClick, which
// hides it without a test.
void TFProFacturas::buildInterestPanel()
{
    m_interestPanel = new QFrame(this);
    m_interestPanel->setObjectName(QStringLiteral("pnlinteresac"));
    m_interestPanel->setFrameShape(QFrame::Panel);
    auto* layout = new QGridLayout(m_interestPanel);
    const std::pair<const char*, const char*> fields[] = {{"Cantidad de cuotas", "editcuotas"},
                                                          {"Total factura", "edittotalfactura"},
                                                          {"Monto Inicial", "editmontoinicial"}};
    int row = 0;
    for (const auto& [caption, name] : fields) {
        if (!m_policy.showsInterestPanel)
            break;
        layout->addWidget(new QLabel(QString::fromUtf8(caption), m_interestPanel), row, 0);
        // The layout makes the box a child of the panel, so it shows and hides with it.
        layout->addWidget(m_edits.value(QString::fromLatin1(name)), row, 1);
        ++row;
    }
    auto* accept = new QPushButton(QStringLiteral("Aceptar"), m_interestPanel);
    accept->setObjectName(QStringLiteral("BitBtn4"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), m_interestPanel);
    cancel->setObjectName(QStringLiteral("BitBtn5"));
    layout->addWidget(accept, row, 0);
    layout->addWidget(cancel, row, 1);
    // Both only hide the panel; what was typed stays.
    connect(accept, &QPushButton::clicked, m_interestPanel, &QWidget::hide);
    connect(cancel, &QPushButton::clicked, m_interestPanel, &QWidget::hide);
    m_interestPanel->hide();
}

void TFProFacturas::loadSettings()
{
    Session& s = m_dm.session();
    const SessionContext ctx = m_dm.context();
    // Copied before the load below replaces the settings, as the source of the values carried
    // over.
    const InvoiceSettings previous = m_doc.settings;
    m_doc.settings = LoadInvoiceSettings(ctx);
    LoadHeaderSettings(ctx, m_doc.settings);
    LoadScreenFiles(ctx, m_doc.settings);
    // The billing parameters are read with the defaults; a reload keeps them.
    InvoiceSettings& settings = m_doc.settings;
    // A field that LoadBillingParameters fills has to be carried over in this list too. Otherwise
    // LocationChanged, which loads the settings again without reading the defaults, would drop its
    // value.
    settings.showOtherPrice = previous.showOtherPrice;
    settings.showCost = previous.showCost;
    settings.showStock = previous.showStock;
    settings.printPaymentMethods = previous.printPaymentMethods;
    settings.deliveryNotesInformative = previous.deliveryNotesInformative;
    settings.unitBreakdown = previous.unitBreakdown;
    settings.amountsIncludeItbis = previous.amountsIncludeItbis;
    settings.quantityCaption = previous.quantityCaption;
    settings.groupByLine = previous.groupByLine;
    settings.agreementNoteType = previous.agreementNoteType;
    settings.agreementAction = previous.agreementAction;
    s.LocationMaximumSale = settings.locationMaximumSale;
    s.LocationMinimumSale = settings.locationMinimumSale;
    m_buttons.value(QStringLiteral("btnPagare"))->setEnabled(settings.promissoryTemplates);
    m_edits.value(QStringLiteral("editcopias"))->setText(settings.copies);
}

void TFProFacturas::FormCreate()
{
    Session& s = m_dm.session();
    loadSettings();
    openFiscalPrinter();
    m_promissoryNotePageHeight = ReadPromissoryNoteNumber(s.SettingsFolder);
    m_doc.lastAcceptedDocumentType.clear();
    s.SearchDocumentClass = QStringLiteral("FT");
    m_doc.documentLocation = s.CurrentLocation;
    m_doc.fac_fecha = m_dm.db().serverDate();
    s.PresetCustomerCode.clear();
    m_doc.provinceCode = kProvince;
    m_doc.sectorCode = kSector;
    // Raised here and lowered by ParametrosDefecto: the defaults are applied at the first standard
    // activation, and coming back to the window later does not write them over what was typed.
    m_defaultsPending = true;
    showControls();
}

void TFProFacturas::FormActivate()
{
    if (m_policy.activation)
        m_policy.activation();
    else
        activateStandard();
}

void TFProFacturas::activateStandard()
{
    Session& s = m_dm.session();
    // The invoice handed over by another window is taken at whichever activation finds
    // it, with its view-only mode; an activation with nothing handed (the user coming
    // back to the window) keeps what the screen shows. A document of a class the
    // screen does not open is left to its own window, its view-only mode with it.
    std::optional<DocumentHandOver> handedOver;
    // If taking the hand-over is refused, handedOver stays empty and the activation goes on as if
    // nothing had been handed over.
    RunAction(m_dm.prompt(), [&] {
        handedOver =
            TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("FT")}), HandedReference::Taken);
    });
    const bool invoiceHanded = handedOver && handedOver->number > 0;
    // An invoice only looked at gives way to the one handed now (nothing typed on it
    // is lost); one being worked on stays, and the call-up refuses the handed one.
    if (invoiceHanded && m_viewOnly) {
        // Lowered before the clearing, because btnLimpiarClick ends in applyButtonsForMode, which
        // hides the action buttons as long as this is set.
        m_viewOnly = false;
        btnLimpiarClick();
    }
    // The mode is the one handed with the invoice, once that invoice is on screen.
    const bool modeShown = m_viewOnly;
    if (invoiceHanded)
        m_viewOnly = handedOver->viewOnly;
    // The header's rules read the screen's own view-only mode while it activates; the
    // session's flag is given back as it was, for the window it was handed to.
    const ViewOnlyScope viewOnlyScope(s, m_viewOnly);
    // While the screen is open only a hardware store may change its company or
    // location from the main window.
    if (!m_companyButtonSet) {
        // The button is found only when the screen stands inside the main window. The flag stays
        // down until then, so a later activation tries again, and once it is set the button is
        // left alone.
        if (QToolButton* button = CompanyLocationButton(this)) {
            button->setEnabled(s.CompanyBusinessType == QLatin1String("FERRETERIA"));
            m_companyButtonSet = true;
        }
    }
    s.CurrentFormName = m_policy.objectName;
    const LookupResult location = FindLocation(m_dm, s.CurrentLocation, true);
    m_doc.settings.locationIssuesEcf = location.value(QStringLiteral("par_loc_ecf")).toString().trimmed() ==
                                       QLatin1String("S");
    // Either session flag switches the screen to Reissue, in which applyButtonsForMode hides
    // btnGrabar. closeEvent lowers both flags.
    m_doc.mode = (s.EcfResendMode || s.EcfReplaceMode) ? InvoiceMode::Reissue : InvoiceMode::Standard;
    // A type already on the screen has its rule run again here, after the location's e-CF setting
    // and the mode were refreshed above, so that it works with the current values.
    if (!m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed().isEmpty())
        editTdo_codigoExit();
    // Applied before a handed-over invoice or reference is brought in, since the defaults could
    // otherwise write over what was loaded.
    if (m_defaultsPending)
        ParametrosDefecto();
    if (invoiceHanded) {
        loadHandedOverInvoice(handedOver->type, handedOver->number);
        // Checks whether the handed invoice really reached the screen. If invoice 120 was handed
        // over but 118 is still shown, 118 gets back the mode it had, and the session flag follows
        // for the rest of this activation.
        if (m_doc.fac_codigo != handedOver->number || m_doc.tdo_codigo.trimmed() != handedOver->type) {
            m_viewOnly = modeShown;
            s.DocumentViewOnly = m_viewOnly;
        }
    } else if (handedOver && !handedOver->referenceType.isEmpty() && handedOver->referenceNumber > 0)
        importHandedOverReference(handedOver->referenceType, handedOver->referenceNumber);
    if (m_edits.value(QStringLiteral("editmon_codigo"))->text().trimmed().isEmpty()) {
        m_edits.value(QStringLiteral("editmon_codigo"))->setText(s.CompanyCurrency);
        // Text set from code moves no cursor, so the exit that leaving the box would run is called
        // here.
        editmon_codigoExit();
    }
    applyButtonsForMode();
    // A credit application chosen in its lookup window is imported once.
    if (!s.SelectedCustomerCode.trimmed().isEmpty()) {
        const QString application = s.SelectedCustomerCode.trimmed();
        // Emptied before the import, so that an activation after a refused import does not start
        // it again.
        s.SelectedCustomerCode.clear();
        if (!offers(QStringLiteral("editnumero_solicitud_credito"))) {
            showUnavailable();
            return;
        }
        m_edits.value(QStringLiteral("editnumero_solicitud_credito"))->setText(application);
        editnumero_solicitud_creditoExit();
    }
}

void TFProFacturas::importHandedOverReference(const QString& type, int number)
{
    if (!offers(QStringLiteral("editfac_codigo_referencia"))) {
        showUnavailable();
        return;
    }
    // Both boxes are filled and left as a user would do it, the type first, so that it is already
    // in the document when the exit of the number runs.
    m_edits.value(QStringLiteral("edittdo_codigo_referencia"))->setText(type);
    edittdo_codigo_referenciaExit();
    m_edits.value(QStringLiteral("editfac_codigo_referencia"))->setText(QString::number(number));
    editfac_codigo_referenciaExit();
}

void TFProFacturas::LocationChanged()
{
    RunAction(m_dm.prompt(), [this] {
        // Takes what was typed into the document first, because showControls below writes the
        // boxes from it.
        readControls();
        loadSettings();
        // A document number other than 0 means the invoice keeps its own location; only a new one
        // moves to the location just chosen.
        if (m_doc.fac_codigo == 0)
            m_doc.documentLocation = m_dm.session().CurrentLocation;
        // The user's own cash box is the one of the new location.
        const bool ownCashBox = !m_doc.settings.userCashBox.isEmpty();
        if (ownCashBox)
            m_doc.caj_codigo = m_doc.settings.userCashBox;
        showControls();
        showCashBoxFixed(ownCashBox);
        // The activation steps refresh what depends on the location, such as the e-CF setting. The
        // cash box rule comes after them and is skipped when the document has no cash box.
        FormActivate();
        if (!m_doc.caj_codigo.isEmpty())
            editcaj_codigoExit();
    });
}

void TFProFacturas::applyButtonsForMode()
{
    // A button of a part the policy leaves out never shows.
    for (const char* name : kActionButtons) {
        QPushButton* button = m_buttons.value(QString::fromLatin1(name));
        button->setVisible(!m_viewOnly && button->parent() == this);
    }
    // Stands after the loop, which would show the button again.
    if (m_doc.mode == InvoiceMode::Reissue)
        m_buttons.value(QStringLiteral("btnGrabar"))->hide();
}

// Runs at the first standard activation and after each clearing. It reads the defaults and billing
// parameters, applies them to the document through the policy's hook, and then sets up the
// controls that depend on them.
void TFProFacturas::ParametrosDefecto()
{
    m_defaultsPending = false;
    readControls();
    const SessionContext ctx = m_dm.context();
    const HeaderDefaults defaults = LoadHeaderDefaults(ctx);
    LoadBillingParameters(ctx, m_doc.settings);
    m_itemsPanel->grid()->setMinimumHeight(ItemGridHeight(m_doc.settings));
    // Stays false when the step is refused or a policy's hook does not run the standard rule; the
    // cash box is then open for typing.
    bool ownCashBox = false;
    CustomerExitOutcome customer;
    RunAction(m_dm.prompt(), [&] {
        runHeaderStep(InvoiceScreenPolicy::HeaderStep::Defaults,
                      [&] { ownCashBox = ApplyHeaderDefaults(ctx, m_doc, m_view, defaults, &customer); });
    });
    showControls();
    showCashBoxFixed(ownCashBox);
    m_buttons.value(QStringLiteral("btnmas"))
        ->setVisible(defaults.interestAutoCalculated && m_policy.showsInterestPanel);
    // The customer's outcome is applied after showControls, when the boxes already hold the
    // defaults.
    applyCustomerOutcome(customer);
    // The defaults already gave the reference type, so the cursor goes to the number that belongs
    // to it.
    if (!m_doc.tdo_codigo_referencia.isEmpty())
        m_edits.value(QStringLiteral("editfac_codigo_referencia"))->setFocus();
}

void TFProFacturas::showCashBoxFixed(bool fixed)
{
    QLineEdit* box = m_edits.value(QStringLiteral("editcaj_codigo"));
    box->setReadOnly(fixed);
    // Without a focus policy neither Tab nor a click puts the cursor into the box. Read-only alone
    // would still let it in.
    box->setFocusPolicy(fixed ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, fixed ? palette.color(QPalette::Button) : QColor(0xFF, 0xFF, 0xEC));
    box->setPalette(palette);
}

void TFProFacturas::btnLimpiarClick()
{
    Session& s = m_dm.session();
    // Starts from an empty document and copies over only what outlives a clearing: the mode, the
    // settings and whatever FinancingAfterClear keeps. Any other value that should survive has to
    // be added here.
    SaleDocument fresh;
    fresh.mode = m_doc.mode;
    fresh.settings = m_doc.settings;
    fresh.documentLocation = s.CurrentLocation;
    fresh.fac_fecha = m_dm.db().serverDate();
    fresh.financing = FinancingAfterClear(m_doc.financing);
    m_doc = fresh;
    m_view = InvoiceHeaderView();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    // Going through zero rows discards the old cells. Setting one row directly would keep the
    // contents of the first line.
    m_itemsPanel->grid()->setRowCount(0);
    m_itemsPanel->grid()->setRowCount(1);
    resetGridState();
    m_interestPanel->hide();
    m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(true);
    m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(true);
    m_buttons.value(QStringLiteral("btnRecibo"))->setEnabled(true);
    m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(false);
    if (m_policy.cleared)
        m_policy.cleared();
    // Has to come before the cursor moves. With F9 the cursor may still be in a box, and leaving
    // it can run its exit, which reads all the boxes; old texts would then get into the new
    // document.
    showControls();
    // Placed before the defaults, because ParametrosDefecto may move the cursor on to the
    // reference number.
    m_edits.value(QStringLiteral("editTdo_codigo"))->setFocus();
    ParametrosDefecto();
    applyButtonsForMode();
}

// Reads the boxes first, so the caller also sees what was typed since the last exit, except the
// date and the rate. The reference is to m_doc itself and changes with the next rule; a caller
// that needs a fixed state takes a copy.
const SaleDocument& TFProFacturas::document()
{
    readControls();
    return m_doc;
}

// Replaces the document and fills the controls from it. The display texts in m_view stay as they
// are.
void TFProFacturas::setDocument(const SaleDocument& doc)
{
    m_doc = doc;
    showControls();
}

// Collects the whole screen into m_doc: header, interest boxes, price list, grid, financing,
// advances and frames. It runs before each rule, so a rule sees the current state of every part
// and not just of the box being left.
void TFProFacturas::readControls()
{
    auto text = [this](const char* name) { return m_edits.value(QString::fromLatin1(name))->text(); };
    m_header->readDocument(m_doc);
    // Without the panel these names may be missing from m_edits, where the lookup would give a
    // null box, or may belong to boxes of the policy's own header.
    if (m_policy.showsInterestPanel) {
        m_doc.interestInstalments = text("editcuotas");
        m_doc.interestTotal = text("edittotalfactura");
        m_doc.interestInitial = text("editmontoinicial");
    }
    // The date and the rate are taken by their exits, which check them.
    if (m_priceList)
        m_doc.priceType = m_wholesalePrice->isChecked() ? PriceType::Wholesale : PriceType::Retail;
    readGrid();
    readFinancing();
    readAdvances();
    readFrames();
}

void TFProFacturas::showControls()
{
    auto set = [this](const char* name, const QString& value) {
        QLineEdit* edit = m_edits.value(QString::fromLatin1(name));
        // An equal text is not set again, since setText would move the text cursor to the end and
        // drop the selection and the undo history.
        if (edit->text() != value)
            edit->setText(value);
    };
    m_header->showDocument(m_doc, m_view);
    if (m_policy.showsInterestPanel) {
        set("editcuotas", m_doc.interestInstalments);
        set("edittotalfactura", m_doc.interestTotal);
        set("editmontoinicial", m_doc.interestInitial);
    }

    m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(m_doc.documentIsPromissory);
    m_buttons.value(QStringLiteral("btnRecibo"))->setEnabled(m_doc.documentIsPromissory);
    if (m_priceList)
        (m_doc.priceType == PriceType::Wholesale ? m_wholesalePrice : m_retailPrice)->setChecked(true);
    // This can only bring the button back; a false value does not hide it. Hiding is done by
    // applyButtonsForMode.
    if (m_view.printVisible)
        m_buttons.value(QStringLiteral("btnImprimir"))->show();
    showGrid();
    showFinancing();
    showAdvances();
    showFrames();
    showLoading();
}

void TFProFacturas::readGrid() { m_itemsPanel->readLines(); }

void TFProFacturas::showGrid() { m_itemsPanel->showLines(); }

// The hook receives the standard rule as a function and decides when it runs; if it does not call
// it, the standard rule is skipped. The callers run this inside RunAction, so the hook may refuse
// as the rule itself does.
void TFProFacturas::runHeaderStep(InvoiceScreenPolicy::HeaderStep step, const std::function<void()>& standard)
{
    if (m_policy.headerRules)
        m_policy.headerRules(step, m_doc, m_view, standard);
    else
        standard();
}

// The way in for rules from outside the class, such as those of policy buttons and added header
// boxes. The rule works on m_doc and m_view themselves. False means that it was refused or that
// another exit was running.
bool TFProFacturas::runExitRule(const std::function<void(SaleDocument& doc, InvoiceHeaderView& view)>& rule)
{
    return runExit([&] { rule(m_doc, m_view); });
}

bool TFProFacturas::runExit(const std::function<void()>& rule)
{
    // A nested call answers false without running its rule, so a caller cannot tell it from a
    // refusal.
    if (m_inExit)
        return false;
    // Raised before anything is read or shown: a message box or cursor move during the pass could
    // otherwise start a second rule on a half-changed document.
    m_inExit = true;
    readControls();
    const ActionResult done = RunAction(m_dm.prompt(), rule);
    // Also runs after a refusal, so the boxes match the document as the rule left it.
    showControls();
    // The cursor moves while the flag is still up, so leaving the present box does not run its
    // exit again. A name without a box in m_edits leaves the cursor where it is.
    if (QLineEdit* edit = m_edits.value(done.focus))
        edit->setFocus();
    m_inExit = false;
    return done;
}

bool TFProFacturas::editTdo_codigoExit()
{
    return runExit([this] {
        runHeaderStep(InvoiceScreenPolicy::HeaderStep::DocumentType,
                      [this] { DocumentTypeExit(m_dm.context(), m_doc, m_view); });
    });
}

bool TFProFacturas::editfac_fechaExit()
{
    // The typed date is handed to the rule as text, because readControls does not take it into the
    // document.
    const QString text = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    return runExit([this, text] { InvoiceDateExit(m_doc, text); });
}

bool TFProFacturas::editven_codigoExit()
{
    bool found = true;
    runExit([&] { found = SellerExit(m_dm.context(), m_doc, m_view); });
    // SellerExit reports a seller it does not accept through its result and not as a refusal, so
    // runExit does not know of it and the cursor is put back here.
    if (!found)
        m_edits.value(QStringLiteral("editven_codigo"))->setFocus();
    return found;
}

bool TFProFacturas::editcpa_codigoExit()
{
    bool fits = true;
    const bool done = runExit([&] {
        runHeaderStep(InvoiceScreenPolicy::HeaderStep::PaymentTerm,
                      [&] { fits = PaymentTermExit(m_dm.context(), m_doc, m_view); });
    });
    // Two answers are combined. If the rule was refused, runExit has already dealt with the
    // cursor; if it ran but the term does not fit, the cursor goes back to the term here. Only
    // when both are true is the box accepted.
    if (done && !fits)
        m_edits.value(QStringLiteral("editcpa_codigo"))->setFocus();
    return done && fits;
}

bool TFProFacturas::editdfa_comentarioExit()
{
    // Without a current row the grid answers -1, and the comment goes to row 0.
    const int row = std::max(0, m_itemsPanel->grid()->currentRow());
    const QString text = m_edits.value(QStringLiteral("editdfa_comentario"))->text();
    return runExit([&] {
        // The document may hold fewer lines than the grid has rows. With one line and row 2, two
        // empty lines are added, so that index 2 exists.
        while (m_doc.lines.size() <= row)
            m_doc.lines << SaleLine();
        m_doc.lines[row].comment = text;
    });
}

bool TFProFacturas::edittdo_codigo_referenciaExit()
{
    return runExit([this] { ReferenceTypeExit(m_dm.context(), m_doc, m_view); });
}

bool TFProFacturas::edittotalfacturaExit()
{
    return runExit([this] { m_doc.interestTotal = FormatInterestAmount(m_doc.interestTotal); });
}

bool TFProFacturas::editmontoinicialExit()
{
    return runExit([this] { m_doc.interestInitial = FormatInterestAmount(m_doc.interestInitial); });
}

bool TFProFacturas::editcopiasExit()
{
    QLineEdit* box = m_edits.value(QStringLiteral("editcopias"));
    // The count is not stored; the number of copies stays as text in the box.
    return runExit([box] { TypedCount(box->text(), box->objectName()); });
}

bool TFProFacturas::editcaj_codigoExit()
{
    return runExit([this] {
        runHeaderStep(InvoiceScreenPolicy::HeaderStep::CashBox, [this] { CashBoxExit(m_dm.context(), m_doc, m_view); });
    });
}

bool TFProFacturas::editmon_codigoExit()
{
    bool known = true;
    runExit([&] { known = CurrencyExit(m_dm.context(), m_doc, m_view, Money()); });
    // As with the seller, the rule gives its answer as a result, so the cursor is sent back here.
    if (!known)
        m_edits.value(QStringLiteral("editmon_codigo"))->setFocus();
    return known;
}

bool TFProFacturas::editmon_tasaExit()
{
    const QString text = m_edits.value(QStringLiteral("editmon_tasa"))->text();
    return runExit([this, text] {
        // The conversion stands inside the rule, so RunAction covers it too, and the new rate is
        // in the document before RateExit works with it.
        m_doc.exchangeRate = AmountTextToNumber(text);
        RateExit(m_dm.session(), m_doc, m_view, Money());
    });
}

bool TFProFacturas::editncf_codigoExit()
{
    return runExit([this] { NcfTypeExit(m_dm.context(), m_doc); });
}

bool TFProFacturas::eventFilter(QObject* watched, QEvent* event)
{
    // The screen's boxes outside the header are left as the header's are.
    if (InvoiceHeaderPanel::LeavesBox(event) && !m_inExit) {
        // The exit's answer is not used and the event goes on to the base class. A refusal takes
        // effect through the cursor that the exit itself moves back.
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd())
            (*exit)();
    }
    return QWidget::eventFilter(watched, event);
}

void TFProFacturas::keyPressEvent(QKeyEvent* event)
{
    // A key pressed while no control of the window has the cursor moves it to the next
    // control; keys that controls pass on (F5 ...) go on to the main window.
    if (focusWidget() == nullptr || focusWidget() == this) {
        focusNextChild();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFProFacturas::event(QEvent* event)
{
    // Inside the main window's MDI frame the screen is activated when the frame
    // becomes the active child, not when a message box over it closes; a screen on
    // its own is activated with its window.
    if (event->type() == QEvent::ParentChange) {
        // The unique connection keeps a repeated move into the same frame from adding a second
        // one, which would activate the screen twice.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFProFacturas::activate, Qt::UniqueConnection);
    }
    if (event->type() == QEvent::WindowActivate && isWindow())
        activate();
    return QWidget::event(event);
}

void TFProFacturas::activate()
{
    // Messages shown during an activation can bring another activation when they close; it is
    // dropped here.
    if (m_activating)
        return;
    m_activating = true;
    // The main window's update notice stops blinking while an invoice is being entered.
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->pause();
    // RunAction deals with a refusal inside the activation, so the flag below is lowered in that
    // case as well.
    RunAction(m_dm.prompt(), [this] { FormActivate(); });
    m_activating = false;
}

// Clears the modes, presets and search values in the session, so that the next window does not
// take them up, and gives the main window back its location button and update notice.
void TFProFacturas::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    s.EcfResendMode = false;
    s.EcfReplaceMode = false;
    s.SearchDocumentClass.clear();
    s.PresetCustomerCode.clear();
    s.CurrentFormName.clear();
    s.SearchText.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    s.DocumentViewOnly = false;
    // Enabled whatever the business type, which undoes the restriction set by activateStandard.
    if (QToolButton* button = CompanyLocationButton(this))
        button->setEnabled(true);
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->resume();
    QWidget::closeEvent(event);
    // Runs last, so what the hook puts into the session is not cleared by the lines above.
    if (m_policy.closed)
        m_policy.closed();
}

}  // namespace quorbit
