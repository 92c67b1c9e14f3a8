/*
 * Builds the pre-invoice entry window in code and moves one document, m_pre, between its boxes,
 * its item grid and the rest of the program. readScreen gathers what is typed into m_pre;
 * showDocument and showGrid put it back on screen. The first activation queues btnLimpiarClick,
 * which empties the window and then either loads a handed-over document or goes through
 * GetContrasena, GetParametros and ParametrosDefecto. Code that fills or focuses a box inside
 * m_exits.run holds back the field exits, and the exits it needs are then called directly in a
 * fixed order. A policy object selects the plain window or the one with interest in the prices,
 * and both are registered at the end.
 */
#include "preinvoices/ui/TfproPrefacturas.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "posting/WarehouseStock.h"
#include "preinvoices/PreInvoiceLoad.h"
#include "preinvoices/PreInvoicePaymentPlan.h"
#include "preinvoices/PreInvoiceSave.h"
#include "preinvoices/QuotationRules.h"
#include "preinvoices/ui/PreInvoicePrinting.h"
#include "preinvoices/ui/TFGetPassword.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/OrderNumbersPanel.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/DocumentNumbering.h"
#include "session/TaxpayerRegistry.h"
#include "session/TextHelpers.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Login.h"
#include "session/ui/MainWindow.h"
#include "session/ui/SearchByFieldCode.h"
#include "session/ui/UpdateNotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Used both to write dates and to read them back, so the two directions must stay the same; day
// comes first, as in 31/12/2024.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kDeliveryText = QString::fromUtf8(
    "Cuando usted selecciona delivery, será necesario generar un conduce para todos los artículos de esta "
    "prefactura.");

// The amount typed in a box; a text that is no number is refused, the cursor back in
// `box`.
Money TypedMoney(const QString& text, const QString& box)
{
    // The text is checked before it is rounded, so a bad entry throws here and no amount reaches
    // the caller. The box's name travels along so the refusal can point back to it.
    return TypedAmount(text, box).roundTo2Decimals();
}

// "#,0.00"
QString AmountText(const Money& amount) { return amount.toText(2); }

// An unset date becomes an empty box, and an empty box parses back to an invalid date in
// typedPlan, so "no date" survives the round trip.
QString DateText(const QDate& date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }

// Blanks and case do not matter, so " s " counts as yes; an empty text, "N" or "SI" counts as no.
bool IsYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

}  // namespace

// The order of the body matters: the policy gives the state object, the state goes into the grid
// panel, the build methods create the boxes, and only then can exits and signals be attached to
// them by name. Without a shared price currency the window makes one of its own.
TfproPrefacturas::TfproPrefacturas(Tfdatamodulo& dm, QWidget* parent,
                                   std::shared_ptr<PreInvoicePriceCurrency> priceCurrency,
                                   PreInvoiceScreenPolicy policy)
    : QWidget(parent)
    , m_dm(dm)
    , m_policy(std::move(policy))
    , m_exits(dm.prompt())
    , m_priceCurrency(priceCurrency ? std::move(priceCurrency) : std::make_shared<PreInvoicePriceCurrency>())
{
    setObjectName(m_policy.objectName);
    setWindowTitle(m_policy.caption);
    setFocusPolicy(Qt::StrongFocus);
    // With interest, m_interest and m_state point to the same object, so what readScreen writes
    // through one is seen through the other. Without interest m_interest stays null, and the rest
    // of the class tests it to tell the two variants apart.
    if (m_policy.interestInPrices) {
        m_interest = std::make_shared<InterestTransparentPreInvoiceGridState>();
        m_state = m_interest;
    } else {
        m_state = std::make_shared<PreInvoiceGridState>();
    }

    // The two callbacks below keep this raw pointer for as long as the grid lives, so the layout
    // the policy points to must outlive the window. The layout must also contain the typed price
    // field, as columnOf is dereferenced without a test.
    const ItemGridLayout* gridLayout = m_policy.layout;
    const LineField typedPrice = m_policy.typedPrice;
    PriceEntryCheck check;
    // Asked before a character goes into the price cell. If beforeCharacter refuses, RunAction
    // shows the refusal and allowed is still false, so the answer to the grid is no. m_authorise
    // is assigned further down in the constructor, but it is read here only when a key is typed.
    check.keyTyped = [this, gridLayout, typedPrice](SessionContext, SaleDocument& doc, int row) {
        const int column = *gridLayout->columnOf(typedPrice);
        bool allowed = false;
        RunAction(m_dm.prompt(), [&] {
            m_priceCheck.beforeCharacter(row, column, grid()->cell(row, column), doc.settings.userMayChangePrices,
                                         m_authorise);
            allowed = true;
        });
        return allowed;
    };
    // leaveCell returns the text to restore when the new price may not stand, and nothing when it
    // may. If 100.00 was overtyped with 90.00 and not authorised, 100 goes back into the line.
    check.cellLeft = [this, gridLayout, typedPrice](SessionContext, SaleDocument& doc, int row) {
        const int column = *gridLayout->columnOf(typedPrice);
        if (const auto restore = m_priceCheck.leaveCell(row, column, grid()->cell(row, column),
                                                        doc.settings.userMayChangePrices, m_authorise)) {
            // The price goes back to the one the entry began with.
            const double price = AmountTextToNumber(*restore);
            // The layout's typed price decides which field of the line is restored, so the value
            // goes back to the field the user was editing; enteredPrice is put back in both cases.
            if (typedPrice == LineField::PriceWithoutInterest)
                doc.lines[row].priceWithoutInterest = price;
            else
                doc.lines[row].price = price;
            doc.lines[row].enteredPrice = price;
            // Thrown after the line has been restored, so the document already holds the old price
            // when the refusal is shown.
            throw Refusal(PriceChangeRefusedText());
        }
    };
    // The panel works on m_pre.sale itself: later calls such as showLines and readLines pass no
    // document. That is why btnLimpiarClick assigns a new value to m_pre instead of replacing the
    // object.
    m_panel = new ItemGridPanel(dm, m_pre.sale, *gridLayout,
                                m_interest ? InterestTransparentPreInvoiceItemGridPolicy(m_interest, check)
                                           : PreInvoiceItemGridPolicy(m_state, check),
                                this);

    m_orders = new OrderNumbersPanel(dm.prompt(), this);
    m_orders->hide();
    fraprefacturas = new Tfframeprefacturas(dm, this);
    fraprefacturas->setObjectName(QStringLiteral("fraprefacturas"));
    fraprefacturas->hide();

    btnGrabar = new QPushButton(QStringLiteral("Grabar"), this);
    btngrabarlimpiar = new QPushButton(m_policy.saveAndSecondCaption, this);
    btnImprimir = new QPushButton(m_policy.printCaption, this);
    btnTicket = new QPushButton(QStringLiteral("Ticket"), this);
    btnLimpiar = new QPushButton(QStringLiteral("Limpiar (F9)"), this);
    btnver = new QPushButton(QStringLiteral("..."), this);
    btnOrden = new QPushButton(QStringLiteral("Ordenes"), this);
    btndesglose = new QPushButton(QStringLiteral("Desglose"), this);
    const QList<std::pair<QPushButton*, const char*>> buttons{
        {btnGrabar, "btnGrabar"},     {btngrabarlimpiar, "btngrabarlimpiar"}, {btnImprimir, "btnImprimir"},
        {btnTicket, "btnTicket"},     {btnLimpiar, "btnLimpiar"},             {btnver, "btnver"},
        {btnOrden, "btnOrden"},       {btndesglose, "btndesglose"}};
    for (const auto& [button, name] : buttons) {
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
    }

    // The buttons must exist by now, because buildHeader places btnver in its grid. In turn
    // buildDelivery creates Panel1 and chkdelivery, which the button row and the connections below
    // use.
    QWidget* header = buildHeader();
    QWidget* plan = buildPaymentPlan();
    QWidget* delivery = buildDelivery();

    auto* side = new QHBoxLayout;
    side->addWidget(fraprefacturas);
    side->addWidget(plan);
    side->addWidget(delivery);
    side->addWidget(m_orders);
    side->addStretch(1);

    // The boxes of this block exist only under this policy, so other code has to test m_interest
    // or the box pointer before using them.
    if (m_policy.interestInPrices)
        side->insertWidget(0, buildInterestBlock());
    btnTicket->setVisible(m_policy.ticket);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Panel1);
    buttonRow->addWidget(btnOrden);
    buttonRow->addWidget(btndesglose);
    buttonRow->addStretch(1);
    for (QPushButton* button : {btnGrabar, btngrabarlimpiar, btnImprimir, btnTicket, btnLimpiar})
        buttonRow->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(side);
    layout->addWidget(m_panel, 1);
    layout->addLayout(buttonRow);
    resize(980, 640);

    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(btngrabarlimpiar, &QPushButton::clicked, this, [this] { btngrabarlimpiarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    // The accept button belongs to the embedded picker frame. The policy is asked at the moment of
    // the click, and without pickerLoadsChosen the click does nothing in this window.
    connect(fraprefacturas->acceptButton(), &QPushButton::clicked, this, [this] {
        if (m_policy.pickerLoadsChosen)
            fraprefacturasbtn1Click();
    });
    connect(btnTicket, &QPushButton::clicked, this, [this] { btnTicketClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnver, &QPushButton::clicked, this, [this] { btnverClick(); });
    connect(btnOrden, &QPushButton::clicked, this, [this] { btnOrdenClick(); });
    connect(btndesglose, &QPushButton::clicked, this, [this] { btndesgloseClick(); });
    connect(chkdelivery, &QCheckBox::clicked, this, [this] { chkdeliveryClick(); });
    // The order numbers go into the document as soon as they change, without waiting for
    // readScreen, which copies them again.
    m_orders->changed = [this] { m_pre.sale.orderNumbers = m_orders->orderNumbers(); };

    // Ties each box to the method that runs when it is left. The names must be ones the build
    // methods have created, since the loop looks each box up; the four boxes of the payment plan
    // share one exit because each of them feeds the same breakdown.
    const QList<std::pair<const char*, void (TfproPrefacturas::*)()>> exits{
        {"editTdo_codigo", &TfproPrefacturas::editTdo_codigoExit},
        {"editPrf_Fecha", &TfproPrefacturas::editPrf_FechaExit},
        {"editAlm_Codigo", &TfproPrefacturas::editAlm_CodigoExit},
        {"editcaj_codigo", &TfproPrefacturas::editcaj_codigoExit},
        {"editclt_rnc", &TfproPrefacturas::editclt_rncExit},
        {"editVen_Codigo", &TfproPrefacturas::editVen_CodigoExit},
        {"editCpa_Codigo", &TfproPrefacturas::editCpa_CodigoExit},
        {"editTdo_Codigo_Referencia", &TfproPrefacturas::editTdo_Codigo_ReferenciaExit},
        {"editPrf_Codigo_Referencia", &TfproPrefacturas::editPrf_Codigo_ReferenciaExit},
        {"editPrf_Codigo", &TfproPrefacturas::editPrf_CodigoExit},
        {"editmon_codigo", &TfproPrefacturas::editmon_codigoExit},
        {"editmon_tasa", &TfproPrefacturas::editmon_tasaExit},
        {"editinicial", &TfproPrefacturas::GetTotalDesglose},
        {"editcompletivoinicial", &TfproPrefacturas::GetTotalDesglose},
        {"editinicialnopagado", &TfproPrefacturas::GetTotalDesglose},
        {"editcuotas", &TfproPrefacturas::GetTotalDesglose},
    };
    for (const auto& [name, exit] : exits)
        m_exits.add(edit(QString::fromLatin1(name)), [this, exit] { (this->*exit)(); });
    // Leaving the customer goes on to the payment term.
    m_exits.add(edit(QStringLiteral("editClt_Codigo")), [this] {
        // The move to the payment term belongs to this wrapper, not to editClt_CodigoExit.
        // ParametrosDefecto calls the method directly, so filling in the default customer does not
        // go through this step.
        editClt_CodigoExit();
        if (!edit(QStringLiteral("editClt_Codigo"))->text().trimmed().isEmpty())
            focusOn(QStringLiteral("editCpa_Codigo"));
    });

    // Wired after the boxes, buttons and panel are there, because the callbacks and the wrapped
    // grid handlers refer to them.
    wireGrid();
    m_authorise = [this] { return AuthoriseApprover(m_dm, this); };
    // Kept as a replaceable function; GetContrasena takes an empty one as a refused identification
    // and closes the window.
    identifyOperator = [this] { return IdentifyPreInvoiceOperator(m_dm, this); };
    CallOnActivation(this, [this] { FormActivate(); });

    // Opening: the operator's own cash box and price right, when a user is logged in.
    m_pre.sale.customerPaysItbis = true;
    Session& s = m_dm.session();
    if (!s.CurrentUser.trimmed().isEmpty()) {
        RunAction(m_dm.prompt(), [&] {
            // A first value only: once the operator is identified, ParametrosDefecto sets the
            // price right again from the user's assignment to the current location. An unknown
            // user leaves box and right as they are.
            if (const LookupResult user = FindUser(m_dm.context(), s.CurrentUser.trimmed()); user.found()) {
                setText(QStringLiteral("editcaj_codigo"), user.row->text(QStringLiteral("caj_codigo")).trimmed());
                m_pre.sale.settings.userMayChangePrices = user.row->flag(QStringLiteral("usr_modifica_precio"));
            }
        });
    }
}

TfproPrefacturas::~TfproPrefacturas() = default;

// The name is used twice, as the object name by which focusOn finds the box and as the key in
// m_edits. It must therefore be unique: a second box with the same name would replace the first in
// the map while the first stayed on the window.
QLineEdit* TfproPrefacturas::addEdit(const QString& name)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    m_edits.insert(name, box);
    return box;
}

// Creates the boxes first and lays them out afterwards, since the steps between them set
// properties by name. The boxes start as children of the window and move to the header when the
// layout takes them.
QWidget* TfproPrefacturas::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlEncabezado"));
    for (const char* name :
         {"editTdo_codigo", "editDocumento", "editPrf_Fecha", "editPrf_Codigo", "editTdo_Codigo_Referencia",
          "editDocumentoReferencia", "editPrf_Codigo_Referencia", "editClt_Codigo", "editCliente", "editclt_telefono",
          "editclt_direccion", "editclt_rnc", "editPrf_Concepto", "editCpa_Codigo", "editcondicionpago",
          "editAlm_Codigo", "editAlmacen", "editVen_Codigo", "editVendedor", "editmon_codigo", "editmon_tasa",
          "editcaj_codigo", "editncf_codigo", "edittrs"})
        addEdit(QString::fromLatin1(name));
    for (const char* name : {"editTdo_codigo", "editTdo_Codigo_Referencia", "editAlm_Codigo", "editVen_Codigo",
                             "editCpa_Codigo", "editmon_codigo", "editcaj_codigo", "editCliente"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    // These boxes are filled by code, so they refuse typing and Tab passes over them.
    for (const char* name : {"editDocumento", "editDocumentoReferencia", "editcondicionpago", "editAlmacen",
                             "editVendedor", "editncf_codigo", "edittrs"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::NoFocus);
    }
    for (const char* name :
         {"editDocumento", "editDocumentoReferencia", "editCliente", "editcondicionpago", "editAlmacen",
          "editVendedor"})
        edit(QString::fromLatin1(name))->setMinimumWidth(220);
    // The loop above took the focus away from this read-only box. It gets it back because it is
    // one of the boxes tagged below for the F5 lookup, and a key reaches only a box that can hold
    // the focus.
    edit(QStringLiteral("editncf_codigo"))->setFocusPolicy(Qt::StrongFocus);
    for (const char* name : {"editTdo_codigo", "editTdo_Codigo_Referencia", "editClt_Codigo", "editCpa_Codigo",
                             "editAlm_Codigo", "editVen_Codigo", "editmon_codigo", "editcaj_codigo", "editncf_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    cbprecio = new QCheckBox(QStringLiteral("Imprimir Precio"), header);
    cbprecio->setObjectName(QStringLiteral("cbprecio"));
    cbprecio->setChecked(true);
    lblConversion = new QLabel(header);
    lblConversion->setObjectName(QStringLiteral("lblConversion"));
    lblConversion->hide();

    auto* form = new QGridLayout(header);
    form->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Places a caption, its box and an optional description in three neighbouring columns: column
    // 0 fills 0, 1 and 2, column 3 fills 3 and 4. row is captured by reference, so each ++row
    // between the calls moves what follows one line down.
    const auto put = [&](const QString& caption, int column, QWidget* first, QWidget* second = nullptr) {
        form->addWidget(new QLabel(caption, header), row, column);
        form->addWidget(first, row, column + 1);
        if (second)
            form->addWidget(second, row, column + 2);
    };
    put(QStringLiteral("Tipo Documento"), 0, edit("editTdo_codigo"), edit("editDocumento"));
    put(QStringLiteral("Fecha"), 3, edit("editPrf_Fecha"));
    put(QString::fromUtf8("Número"), 5, edit("editPrf_Codigo"));
    ++row;
    put(QStringLiteral("Referencia"), 0, edit("editTdo_Codigo_Referencia"), edit("editDocumentoReferencia"));
    // put returns nothing, so the caption is fetched back from the layout. This has to happen
    // before ++row, while row still names the line the caption was placed on.
    m_referenceCaption = qobject_cast<QLabel*>(form->itemAtPosition(row, 0)->widget());
    put(QString::fromUtf8("Número"), 3, edit("editPrf_Codigo_Referencia"));
    put(QStringLiteral("No. Ste"), 5, edit("edittrs"));
    ++row;
    put(QStringLiteral("Cliente"), 0, edit("editClt_Codigo"), edit("editCliente"));
    put(QStringLiteral("Telefono"), 3, edit("editclt_telefono"));
    put(QStringLiteral("RNC"), 5, edit("editclt_rnc"));
    ++row;
    form->addWidget(new QLabel(QStringLiteral("Direccion"), header), row, 0);
    form->addWidget(edit("editclt_direccion"), row, 1, 1, 2);
    put(QStringLiteral("Concepto"), 3, edit("editPrf_Concepto"));
    put(QStringLiteral("NCF"), 5, edit("editncf_codigo"));
    m_ncfCaption = qobject_cast<QLabel*>(form->itemAtPosition(row, 5)->widget());
    ++row;
    put(QStringLiteral("Condicion"), 0, edit("editCpa_Codigo"), edit("editcondicionpago"));
    put(QStringLiteral("Moneda"), 3, edit("editmon_codigo"));
    put(QStringLiteral("Tasa"), 5, edit("editmon_tasa"));
    ++row;
    put(QString::fromUtf8("Almacén"), 0, edit("editAlm_Codigo"), edit("editAlmacen"));
    put(QStringLiteral("Caja"), 3, edit("editcaj_codigo"));
    form->addWidget(cbprecio, row, 5, 1, 2);
    ++row;
    put(QStringLiteral("Vendedor"), 0, edit("editVen_Codigo"), edit("editVendedor"));
    form->addWidget(btnver, row, 3);
    form->addWidget(lblConversion, row, 4, 1, 3);
    form->setColumnStretch(2, 1);
    if (!m_policy.fiscalReceiptType) {
        // No fiscal receipt type; the reference is a quotation, typed by type and number.
        for (const char* name : {"editncf_codigo", "editDocumentoReferencia"}) {
            // Hidden but not removed: readScreen and showDocument still address the NCF box by
            // name, whichever policy is in use.
            edit(QString::fromLatin1(name))->hide();
            edit(QString::fromLatin1(name))->setFocusPolicy(Qt::NoFocus);
        }
        if (m_ncfCaption)
            m_ncfCaption->hide();
        m_referenceCaption->setText(QString::fromUtf8("Cotización  Tipo"));
    }
    return header;
}

// Called only under the interestInPrices policy. The percent sign at the end sits in row 0, beside
// the interest box, so that field has to stay first in the list.
QWidget* TfproPrefacturas::buildInterestBlock()
{
    auto* block = new QFrame(this);
    block->setObjectName(QStringLiteral("pnlInteres"));
    block->setFrameShape(QFrame::StyledPanel);
    auto* form = new QGridLayout(block);
    const QList<std::pair<const char*, const char*>> fields{
        {"editInteres", "Interés"}, {"editMontoInicial", "Monto Inicial"}, {"editcuotas1", "Cuotas"}};
    int row = 0;
    for (const auto& [name, caption] : fields) {
        QLineEdit* box = addEdit(QString::fromLatin1(name));
        // addEdit makes the box a child of the window, and this moves it into the block. It
        // remains in m_edits, so clearInputs empties it with the others.
        box->setParent(block);
        box->setText(QStringLiteral("0"));
        form->addWidget(new QLabel(QString::fromUtf8(caption), block), row, 0);
        form->addWidget(box, row, 1);
        ++row;
    }
    form->addWidget(new QLabel(QStringLiteral("%"), block), 0, 2);
    return block;
}

// The panel starts hidden and clearInputs hides it again. Its boxes are ordinary members of
// m_edits, so typedPlan can read them whether or not the panel is on screen.
QWidget* TfproPrefacturas::buildPaymentPlan()
{
    pnldesglose = new QFrame(this);
    pnldesglose->setObjectName(QStringLiteral("pnldesglose"));
    pnldesglose->setFrameShape(QFrame::StyledPanel);
    auto* form = new QGridLayout(pnldesglose);
    form->addWidget(new QLabel(QStringLiteral("Desglose de pago"), pnldesglose), 0, 0, 1, 2);
    int row = 1;
    const QList<std::pair<const char*, const char*>> fields{
        {"editinicial", "Monto Inicial"},
        {"editcompletivoinicial", "Completivo Inicial"},
        {"editvencecompletivo", "Vence Completivo"},
        {"editinicialnopagado", "Incial no Pagado"},
        {"editvenceinicialnopagado", "Vence Inicial no Pagado"},
        {"editrestante", "Monto Restante"},
        {"editcuotas", "Cantidad Cuotas"},
        {"editmontocuota", "Monto por cuota"},
    };
    for (const auto& [name, caption] : fields) {
        QLineEdit* box = addEdit(QString::fromLatin1(name));
        box->setParent(pnldesglose);
        form->addWidget(new QLabel(QString::fromUtf8(caption), pnldesglose), row, 0);
        form->addWidget(box, row, 1);
        ++row;
    }
    // The remainder and the amount per instalment are results, not entries, so they are locked and
    // Tab skips them; showPlan fills them.
    for (const char* name : {"editrestante", "editmontocuota"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::NoFocus);
    }
    // btnLimpiarClick puts the same 1 back after clearInputs has emptied the box.
    edit(QStringLiteral("editcuotas"))->setText(QStringLiteral("1"));
    auto* accept = new QPushButton(QStringLiteral("Aceptar"), pnldesglose);
    accept->setObjectName(QStringLiteral("BitBtn3"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), pnldesglose);
    cancel->setObjectName(QStringLiteral("BitBtn4"));
    for (QPushButton* b : {accept, cancel})
        b->setAutoDefault(false);
    form->addWidget(accept, row, 0);
    form->addWidget(cancel, row, 1);
    connect(accept, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    pnldesglose->hide();
    return pnldesglose;
}

// Builds two separate panels. Panel1 with the check box goes into the button row, while the
// returned pnldelivery holds the question with its yes and no buttons. The text of the question is
// put in by btnLimpiarClick.
QWidget* TfproPrefacturas::buildDelivery()
{
    // The DELIVERY box sits on a panel the window never shows: it changes by loading
    // and clearing.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    chkdelivery = new QCheckBox(QStringLiteral("DELIVERY"), Panel1);
    chkdelivery->setObjectName(QStringLiteral("chkdelivery"));
    auto* boxLayout = new QHBoxLayout(Panel1);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(chkdelivery);
    Panel1->hide();

    pnldelivery = new QFrame(this);
    pnldelivery->setObjectName(QStringLiteral("pnldelivery"));
    pnldelivery->setFrameShape(QFrame::StyledPanel);
    Memo1 = new QPlainTextEdit(pnldelivery);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(60);
    auto* yes = new QPushButton(QStringLiteral("Si"), pnldelivery);
    yes->setObjectName(QStringLiteral("BitBtn1"));
    auto* no = new QPushButton(QStringLiteral("No"), pnldelivery);
    no->setObjectName(QStringLiteral("BitBtn2"));
    auto* layout = new QGridLayout(pnldelivery);
    layout->addWidget(Memo1, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Desea continuar de todos modos?"), pnldelivery), 1, 0, 1, 2);
    layout->addWidget(yes, 2, 0);
    layout->addWidget(no, 2, 1);
    connect(yes, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(no, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    pnldelivery->hide();
    return pnldelivery;
}

// Gives the panel its way back to the window through callbacks, then wraps the cell handlers the
// grid already has. Calling it twice would wrap the wrappers.
void TfproPrefacturas::wireGrid()
{
    ItemGridPanel& panel = *m_panel;
    panel.readScreen = [this] { readScreen(); };
    // Reports whether the box exists, so the panel learns that a field name is not one of this
    // window's. The focus is set inside m_exits.run to keep the box being left from running its
    // exit.
    panel.focusField = [this](const QString& field) {
        QLineEdit* box = m_edits.value(field);
        if (box)
            m_exits.run([box] { box->setFocus(); });
        return box != nullptr;
    };
    panel.saveEnabled = [this] { return btnGrabar->isEnabled(); };
    panel.withoutBoxExits = [this](const std::function<void()>& action) { m_exits.run(action); };
    panel.keyReleased = [this](int key) {
        if (key == Qt::Key_F4)
            btnImprimirClick();
        else if (key == Qt::Key_F9)
            btnLimpiarClick();
    };
    // The lookup runs under RunAction, so a refusal or failure inside it is shown instead of
    // leaving through the grid's key handling.
    panel.setLookup([this](const QString& fieldCode) {
        RunAction(m_dm.prompt(), [&] { SearchByFieldCode(m_dm.context(), grid(), fieldCode, this); });
    });
    // The price check's entry begins when the cursor comes into a price cell; the
    // save buttons follow the grid's stock refusals.
    RuleGrid* g = grid();
    const int priceColumn = *m_policy.layout->columnOf(m_policy.typedPrice);
    // The handler already on the grid is kept and called first; assigning a new one without it
    // would drop the panel's own work on entering a cell. It may be empty, hence the test.
    auto entered = g->enterCell;
    g->enterCell = [this, g, entered, priceColumn](int row, int column) {
        if (entered)
            entered(row, column);
        // The price check is handed the text as it stands on entry, which is what a refused change
        // goes back to. Entering another column ends the entry, so a remembered price cannot be
        // applied to a different cell.
        if (row >= 0 && column == priceColumn)
            m_priceCheck.enterCell(row, column, g->cell(row, column));
        else
            m_priceCheck.endEntry();
    };
    auto left = g->leaveCell;
    g->leaveCell = [this, left](int row, int column) {
        // The earlier handler's answer is passed on unchanged, and a missing handler counts as
        // passed. The buttons are refreshed after it because that handler may have changed
        // m_state->saveEnabled.
        const bool passed = left ? left(row, column) : true;
        refreshSaveButtons();
        return passed;
    };
}

RuleGrid* TfproPrefacturas::grid() const { return m_panel->grid(); }

// ---------------------------------------------------------------------------
// Small helpers

void TfproPrefacturas::setText(const QString& name, const QString& text)
{
    // A name without a box is skipped quietly, which lets callers name boxes that exist only in
    // one variant of the window.
    if (QLineEdit* box = edit(name)) {
        box->setText(text);
        // A long description shows its beginning.
        box->setCursorPosition(0);
    }
}

QDate TfproPrefacturas::typedDate() const
{
    // Text that does not match the format gives an invalid date and no refusal, so callers have to
    // test isValid themselves.
    return QDate::fromString(edit(QStringLiteral("editPrf_Fecha"))->text().trimmed(), kDateFormat);
}

double TfproPrefacturas::typedRate() const
{
    return AmountTextToNumber(edit(QStringLiteral("editmon_tasa"))->text(), QStringLiteral("editmon_tasa"));
}

void TfproPrefacturas::focusOn(const QString& name)
{
    // Without this test findChild could return a widget nobody asked for: a null name matches the
    // first child found, and an empty one a widget without a name.
    if (name.isEmpty())
        return;
    // Searches every descendant by object name, so it also reaches controls that are not in
    // m_edits, such as chkdelivery. An unknown name leaves the cursor where it is.
    if (QWidget* control = findChild<QWidget*>(name))
        m_exits.run([control] { control->setFocus(); });
}

// Runs a step as a field's exit: its refusal is shown and puts the cursor where it
// names. True when the step ran to its end.
bool TfproPrefacturas::runExit(const std::function<void()>& exit)
{
    const ActionResult result = RunAction(m_dm.prompt(), exit);
    // A failure that names no box gives an empty focus, and focusOn then leaves the cursor alone.
    if (!result)
        focusOn(result.focus);
    return result;
}

// Sets just one of the conditions for saving. Passing true does not by itself enable the buttons;
// refreshSaveButtons decides with the other two.
void TfproPrefacturas::setSaveButtons(bool enabled)
{
    m_saveAllowed = enabled;
    refreshSaveButtons();
}

void TfproPrefacturas::refreshSaveButtons()
{
    // Three things must hold together: the document's state permits saving, the operator is
    // assigned to this location, and the grid has no objection. An operator without an assignment
    // keeps both buttons disabled even after setSaveButtons(true). Code that changes one of the
    // flags has to call this method for the buttons to follow.
    const bool enabled = m_saveAllowed && m_operatorAssigned && m_state->saveEnabled;
    btnGrabar->setEnabled(enabled);
    btngrabarlimpiar->setEnabled(enabled);
}

void TfproPrefacturas::setReferenceEditable(bool editable)
{
    // The focus policy changes along with the read-only flag, so Tab skips the reference while it
    // is locked and reaches it again when it is not.
    for (const char* name : {"editTdo_Codigo_Referencia", "editPrf_Codigo_Referencia"}) {
        QLineEdit* box = edit(QString::fromLatin1(name));
        box->setReadOnly(!editable);
        box->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    }
}

// ---------------------------------------------------------------------------
// The document in and out

FinancingBreakdown TfproPrefacturas::typedPlan() const
{
    // An amount that is no number throws with its box's name, so the first bad box ends the
    // reading and no partial plan is returned. The two due dates are different: an unreadable date
    // just becomes invalid.
    const auto amountIn = [this](const QString& box) { return TypedMoney(edit(box)->text(), box); };
    FinancingBreakdown plan;
    plan.initialPayment = amountIn(QStringLiteral("editinicial"));
    plan.initialTopUp = amountIn(QStringLiteral("editcompletivoinicial"));
    plan.topUpDue = QDate::fromString(edit(QStringLiteral("editvencecompletivo"))->text().trimmed(), kDateFormat);
    plan.unpaidInitial = amountIn(QStringLiteral("editinicialnopagado"));
    plan.unpaidInitialDue =
        QDate::fromString(edit(QStringLiteral("editvenceinicialnopagado"))->text().trimmed(), kDateFormat);
    plan.remainder = amountIn(QStringLiteral("editrestante"));
    // The conversion to int cuts off decimals, so 3.7 instalments become 3.
    plan.instalments =
        int(AmountTextToNumber(edit(QStringLiteral("editcuotas"))->text(), QStringLiteral("editcuotas")));
    plan.instalmentAmount = amountIn(QStringLiteral("editmontocuota"));
    return plan;
}

void TfproPrefacturas::showPlan(const FinancingBreakdown& plan)
{
    // Zero amounts are shown as empty boxes. The number of instalments below does not go through
    // this and is shown even when it is 0.
    const auto amount = [](const Money& m) { return m.isZero() ? QString() : AmountText(m); };
    setText(QStringLiteral("editinicial"), amount(plan.initialPayment));
    setText(QStringLiteral("editcompletivoinicial"), amount(plan.initialTopUp));
    setText(QStringLiteral("editvencecompletivo"), DateText(plan.topUpDue));
    setText(QStringLiteral("editinicialnopagado"), amount(plan.unpaidInitial));
    setText(QStringLiteral("editvenceinicialnopagado"), DateText(plan.unpaidInitialDue));
    setText(QStringLiteral("editrestante"), amount(plan.remainder));
    setText(QStringLiteral("editcuotas"), QString::number(plan.instalments));
    setText(QStringLiteral("editmontocuota"), amount(plan.instalmentAmount));
}

// Copies the window into m_pre and returns it. An amount refused in typedPlan throws midway,
// leaving the fields before it new and those after it old, so callers need to run this inside
// RunAction or runExit and drop the action on failure.
const PreInvoice& TfproPrefacturas::readScreen()
{
    SaleDocument& d = m_pre.sale;
    // Two readers with a purpose: text keeps what was typed, for names, address and concept, while
    // code trims it, so that a stray blank does not turn a code into another one.
    const auto text = [this](const char* name) { return edit(QString::fromLatin1(name))->text(); };
    const auto code = [&](const char* name) { return text(name).trimmed(); };
    d.tdo_codigo = code("editTdo_codigo");
    d.fac_fecha = typedDate();
    d.clt_codigo = code("editClt_Codigo");
    d.customerName = text("editCliente");
    d.clt_rnc = code("editclt_rnc");
    d.ven_codigo = code("editVen_Codigo");
    d.cpa_codigo = code("editCpa_Codigo");
    d.caj_codigo = code("editcaj_codigo");
    d.mon_codigo = code("editmon_codigo");
    d.exchangeRate = typedRate();
    d.ncf_codigo = code("editncf_codigo");
    d.tdo_codigo_referencia = code("editTdo_Codigo_Referencia");
    // An empty box or one that holds no whole number gives 0, which showDocument turns back into
    // an empty box.
    d.fac_codigo_referencia = code("editPrf_Codigo_Referencia").toLongLong();
    d.fac_concepto = text("editPrf_Concepto");
    d.orderNumbers = m_orders->orderNumbers();
    d.financing = typedPlan();
    // The number comes from the document that was loaded, not from the editPrf_Codigo box. Typing
    // another number without loading it therefore does not turn this document into that one.
    d.fac_codigo = d.loadedKey.fac_codigo;
    m_pre.header.address = text("editclt_direccion");
    m_pre.header.phone = text("editclt_telefono");
    m_pre.header.alm_codigo = code("editAlm_Codigo");
    m_pre.header.delivery = chkdelivery->isChecked();
    // The interest terms go to two places: the percentage is stored in the header and in the
    // grid's state, while the initial amount and the instalments are kept in the grid's state.
    if (m_interest) {
        m_pre.header.interestInPrices = true;
        m_pre.header.interestPercent = AmountTextToNumber(text("editInteres"), QStringLiteral("editInteres"));
        m_interest->interestPercent = m_pre.header.interestPercent;
        m_interest->initialAmount =
            TypedMoney(text("editMontoInicial"), QStringLiteral("editMontoInicial"));
        m_interest->instalments = AmountTextToNumber(text("editcuotas1"), QStringLiteral("editcuotas1"));
        m_interest->externalCodes = m_dm.session().ExternalCodesFlag;
    }
    // The grid's rules look at m_state and not at the header, so warehouse, delivery and state
    // word are copied over before the lines are read.
    m_state->warehouse = m_pre.header.alm_codigo;
    m_state->delivery = m_pre.header.delivery;
    m_state->stateWord = m_pre.header.stateWord;
    m_panel->readLines();
    return m_pre;
}

// The document's header into the boxes (without their exits).
void TfproPrefacturas::showDocument()
{
    const SaleDocument& d = m_pre.sale;
    // Filling the boxes inside m_exits.run keeps the loaded values as they are; an exit running
    // halfway could look up a code and overwrite boxes already filled. The document's own type and
    // number boxes are not touched here.
    m_exits.run([&] {
        setText(QStringLiteral("editTdo_Codigo_Referencia"), d.tdo_codigo_referencia);
        setText(QStringLiteral("editPrf_Codigo_Referencia"),
                d.fac_codigo_referencia > 0 ? QString::number(d.fac_codigo_referencia) : QString());
        setText(QStringLiteral("editPrf_Fecha"), DateText(d.fac_fecha));
        setText(QStringLiteral("editClt_Codigo"), d.clt_codigo);
        setText(QStringLiteral("editCliente"), d.customerName);
        setText(QStringLiteral("editclt_telefono"), m_pre.header.phone);
        setText(QStringLiteral("editclt_rnc"), d.clt_rnc);
        setText(QStringLiteral("editclt_direccion"), m_pre.header.address);
        setText(QStringLiteral("editVen_Codigo"), d.ven_codigo);
        setText(QStringLiteral("editcaj_codigo"), d.caj_codigo);
        setText(QStringLiteral("editCpa_Codigo"), d.cpa_codigo);
        setText(QStringLiteral("editAlm_Codigo"), m_pre.header.alm_codigo);
        setText(QStringLiteral("editPrf_Concepto"), d.fac_concepto);
        setText(QStringLiteral("editmon_codigo"), d.mon_codigo);
        // Shown with two decimals, so a rate of 58.5 appears as 58.50. readScreen takes the rate
        // from this text, not from the value it was made of.
        setText(QStringLiteral("editmon_tasa"),
                AmountText(Money::fromDouble(d.exchangeRate, Rounding::RoundTo2Decimals())));
        setText(QStringLiteral("editncf_codigo"), d.ncf_codigo);
        m_orders->showOrderNumbers(d.orderNumbers);
        showPlan(d.financing);
    });
}

void TfproPrefacturas::showGrid(const InvoiceTotals& totals)
{
    // The grid needs at least one row to type in, so an empty document gets a blank line. The
    // totals are shown as given; nothing is calculated here.
    if (m_pre.sale.lines.isEmpty())
        m_pre.sale.lines.append(SaleLine());
    m_panel->showLines();
    m_panel->showTotals(totals);
}

// Every box, memo and grid emptied.
void TfproPrefacturas::clearInputs()
{
    // Empties each box in m_edits, including the date and the number of instalments. A caller that
    // needs starting values has to set them after this call, as btnLimpiarClick does.
    m_exits.run([this] {
        for (QLineEdit* box : m_edits)
            box->clear();
        m_orders->showOrderNumbers(QString());
        m_orders->hide();
        pnldesglose->hide();
        pnldelivery->hide();
        lblConversion->clear();
        lblConversion->hide();
    });
}

// ---------------------------------------------------------------------------
// Activation, clearing, identification, defaults

void TfproPrefacturas::FormActivate()
{
    // Activation can come again while this method is still running, or while the window is on its
    // way out after a refused identification; both flags turn such calls away.
    if (m_activating || m_closing)
        return;
    m_activating = true;
    // The main window's update notice stops blinking while a pre-invoice is entered.
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->pause();
    // The window is cleared (and the operator asked for) once it is on screen.
    if (!m_parametersLoaded && !m_clearPending) {
        // The flag keeps a second activation from queuing another clearing before the first has
        // run. Once GetParametros has set m_parametersLoaded, coming back to the window leaves the
        // document being entered alone.
        m_clearPending = true;
        // A zero delay runs the step when control returns to the event loop. The condition is
        // tested again because the parameters may have been loaded in the meantime. With this as
        // context object, Qt drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_clearPending = false;
            if (!m_parametersLoaded)
                btnLimpiarClick();
        });
    }
    m_activating = false;
}

void TfproPrefacturas::btnLimpiarClick()
{
    // The steps below follow a fixed order: the old entry is ended, the document replaced, the
    // boxes emptied, the starting values set, and last the next document or operator is brought
    // in.
    if (m_closing)
        return;
    // 1. The plan, the price check, the state word, the delivery box.
    m_acceptedPlan = FinancingBreakdown();
    m_acceptedPlan.instalments = 1;
    // Ended before the lines are replaced, so a price remembered from the old document cannot be
    // put back into the new one.
    m_priceCheck.endEntry();
    m_pre.header.stateWord.clear();
    // setChecked does not emit clicked, so chkdeliveryClick does not run and the delivery question
    // stays closed.
    chkdelivery->setChecked(false);

    // 2. The boxes, memos and grid emptied; the document starts anew.
    const InvoiceSettings settings = m_pre.sale.settings;
    m_pre = PreInvoice();
    m_pre.sale.settings = settings;
    // Here the customer's exit, run by the defaults, decides whether he pays ITBIS.
    if (!m_policy.interestInPrices)
        m_pre.sale.customerPaysItbis = true;
    m_pre.sale.lines.append(SaleLine());
    if (m_interest)
        m_interest->pricedTerms.reset();
    clearInputs();
    Memo1->setPlainText(kDeliveryText);
    // Set again because the new PreInvoice above replaced the header. ParametrosDefecto compares
    // this word with "P" before it allows saving.
    m_pre.header.stateWord = QStringLiteral("P");
    m_state->stateWord = m_pre.header.stateWord;
    // Has to come before setSaveButtons(true) below, which reads this flag when it enables the
    // buttons.
    m_state->saveEnabled = true;
    // The date and the instalments come after clearInputs, which has just emptied both boxes.
    setText(QStringLiteral("editPrf_Fecha"), QDate::currentDate().toString(kDateFormat));
    setText(QStringLiteral("editcuotas"), QStringLiteral("1"));
    setReferenceEditable(true);
    m_panel->showLines();
    m_panel->reset();
    setSaveButtons(true);

    // 3. Zero totals; the cursor to the document type.
    m_panel->showTotals(InvoiceTotals());
    m_exits.run([this] { edit(QStringLiteral("editTdo_codigo"))->setFocus(); });

    // 4. The walk-in values (the document's, emptied with it above).

    // 5. A pre-invoice handed over is loaded; otherwise the operator identifies.
    // 6. The hand-over is taken once; another window's document (the invoice the
    // invoice screen shows) is left to it.
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] {
        handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("PF")}));
    });
    // A failed or absent hand-over leaves the optional empty and the normal identification
    // follows; so does a hand-over with number 0.
    if (handedOver && handedOver->number > 0) {
        // Both boxes are filled before either exit runs, then the type's exit goes first, so the
        // number is looked up with its type already in place.
        m_exits.run([&] {
            setText(QStringLiteral("editTdo_codigo"), handedOver->type);
            setText(QStringLiteral("editPrf_Codigo"), QString::number(handedOver->number));
        });
        editTdo_codigoExit();
        editPrf_CodigoExit();
        return;
    }
    // The identification loads the parameters, the defaults among them.
    GetContrasena();
}

bool TfproPrefacturas::GetContrasena()
{
    const bool identified = identifyOperator ? identifyOperator() : false;
    if (!identified) {
        // Set before the window is closed, because closing can bring further activations, and
        // FormActivate and btnLimpiarClick must then do nothing.
        m_closing = true;
        CloseChildWindow(this);
        return false;
    }
    // The main window's status bar shows the new operator.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TFMenuPrincipal*>(top))
            main->RefreshStatusBar();
    // Comes after the identification because the defaults depend on who the operator is:
    // ParametrosDefecto reads CurrentUser for the seller, the price right and the right to save.
    GetParametros();
    return true;
}

void TfproPrefacturas::GetParametros()
{
    Session& s = m_dm.session();
    // Set before anything else, so an activation arriving while the defaults are loading does not
    // queue another clearing.
    m_parametersLoaded = true;
    s.CurrentFormName = QStringLiteral("fproprefacturas");
    ParametrosDefecto();
    setText(QStringLiteral("editPrf_Fecha"), QDate::currentDate().toString(kDateFormat));
    // Emptied after the defaults, so the exit of the default customer cannot leave walk-in details
    // behind.
    m_pre.sale.walkIn = WalkInCustomer();
    // ParametrosDefecto has already filled warehouse and currency, but its exits may have changed
    // the boxes. A value still there is kept, and only an empty box is filled again.
    if (edit(QStringLiteral("editAlm_Codigo"))->text().trimmed().isEmpty())
        setText(QStringLiteral("editAlm_Codigo"), s.DefaultWarehouse);
    if (edit(QStringLiteral("editmon_codigo"))->text().trimmed().isEmpty()) {
        setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency);
        editmon_codigoExit();
    }
}

void TfproPrefacturas::ParametrosDefecto()
{
    Session& s = m_dm.session();
    const SessionContext ctx = m_dm.context();
    std::optional<Row> parameters;
    // Both steps share one RunAction: if the query fails, the grid settings are not loaded either
    // and the ones in place remain.
    RunAction(m_dm.prompt(), [&] {
        parameters = ctx.db.row(QStringLiteral("SELECT * FROM parametros_fac WHERE cia_codigo = ?"),
                                {s.CurrentCompany});
        // The grid's settings: the invoice settings, the operator's price right at the
        // location, the values shown beside the line, the stock control, the interest.
        LoadPreInvoiceGridSettings(ctx, m_pre.sale, *m_state);
    });
    // A missing parameter row or an empty column gives an empty text, so the defaults below become
    // empty boxes whose exits still run.
    const auto parameter = [&](const char* column) {
        return parameters ? parameters->text(QString::fromLatin1(column)).trimmed() : QString();
    };
    m_ticketPreview = parameter("vista_previa_ticket_prefactura").toLower();
    m_automaticTicket = parameter("ticket_automatico_prefactura").toLower();
    m_informativeDeliveryNotes = IsYes(parameter("par_conduce_informativo"));
    // A company interest percent above 0 is the only rate: the box is locked.
    if (QLineEdit* rate = edit(QStringLiteral("editInteres")))
        rate->setEnabled(!(m_state->interestRate > 0));

    // The defaults, each with its exit.
    const QString cashCustomer = parameter("par_clt_codigo");
    m_pre.sale.defaultCashCustomer = cashCustomer;
    // Each default is written with the exits held back and its exit is then called by hand, so it
    // runs once and finishes before the next default is written. The payment term follows the
    // customer, so the company's term replaces whatever stood in the box after the customer's
    // exit.
    m_exits.run([&] { setText(QStringLiteral("editTdo_codigo"), parameter("tdo_prefactura")); });
    editTdo_codigoExit();
    m_exits.run([&] { setText(QStringLiteral("editClt_Codigo"), cashCustomer); });
    editClt_CodigoExit();
    m_exits.run([&] { setText(QStringLiteral("editCpa_Codigo"), parameter("par_cpa_codigo")); });
    editCpa_CodigoExit();
    m_exits.run([&] { setText(QStringLiteral("editAlm_Codigo"), s.DefaultWarehouse); });
    editAlm_CodigoExit();
    m_exits.run([&] { setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency); });
    editmon_codigoExit();
    m_exits.run([&] { setText(QStringLiteral("editcaj_codigo"), parameter("caj_codigo")); });
    editcaj_codigoExit();

    // The operator at this location: his seller and price right; none, no saving.
    const QString user = s.CurrentUser.trimmed();
    // Without a user there is nobody to look up, so the seller, the price right and the assignment
    // flag stay as they were.
    if (user.isEmpty())
        return;
    std::optional<Row> assigned;
    RunAction(m_dm.prompt(), [&] {
        // Finds a row only if the user is assigned to this very company and location; a user who
        // exists but is assigned elsewhere gets none.
        assigned = ctx.db.row(QStringLiteral("SELECT usr.ven_codigo, usr.usr_modifica_precio "
                                             "FROM usuarios_localidades usl, usuarios usr "
                                             "WHERE usl.cia_codigo = ? AND usl.loc_codigo = ? AND usl.usr_codigo = ? "
                                             "AND usr.usr_codigo = usl.usr_codigo"),
                              {s.CurrentCompany, s.CurrentLocation, user});
    });
    // A failed query also leaves this empty and is treated like a missing assignment: no price
    // changes and no saving.
    m_operatorAssigned = assigned.has_value();
    if (!assigned) {
        m_pre.sale.settings.userMayChangePrices = false;
        refreshSaveButtons();
        return;
    }
    m_pre.sale.settings.userMayChangePrices = assigned->flag(QStringLiteral("usr_modifica_precio"));
    // Saving is opened only for a document in state "P", the word btnLimpiarClick gives a new one.
    if (m_pre.header.stateWord == QLatin1String("P"))
        setSaveButtons(true);
    const QString seller = assigned->text(QStringLiteral("ven_codigo")).trimmed();
    QLineEdit* sellerBox = edit(QStringLiteral("editVen_Codigo"));
    // An operator with a seller of his own is held to it, and the box is locked after its exit has
    // filled in the rest. The other branch unlocks the box because a previous operator may have
    // left it locked.
    if (!seller.isEmpty()) {
        m_exits.run([&] { sellerBox->setText(seller); });
        editVen_CodigoExit();
        sellerBox->setEnabled(false);
    } else {
        sellerBox->setEnabled(true);
    }
}

void TfproPrefacturas::keyPressEvent(QKeyEvent* event)
{
    // A key pressed while the window itself has the focus moves it on.
    if (focusWidget() == nullptr || focusWidget() == this) {
        // The key is used up by the move and does not reach the control that gets the focus.
        focusNextChild();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfproPrefacturas::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    // The counterpart of the pause in FormActivate; without it the notice would stay still after
    // the window is gone.
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->resume();
    // These values live in the session and outlast the window, so they are emptied here to keep
    // the next window from picking up this one's search text or preset document.
    s.CurrentFormName.clear();
    s.SearchText.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------

void RegisterPreInvoiceWindow(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factories below are kept by the registry and called later, so they hold a pointer to the
    // data module, which must outlive them.
    Tfdatamodulo* module = &dm;
    // One price currency object is shared by the windows of both kinds. The factories hold it too,
    // so it lives on when a window closes and the next one opened gets the same object.
    auto priceCurrency = std::make_shared<PreInvoicePriceCurrency>();
    registry.add(QStringLiteral("TfproPrefacturas"), [module, priceCurrency](QWidget* parent) -> QWidget* {
        return new TfproPrefacturas(*module, parent, priceCurrency);
    });
    // The same class under a second name; the policy passed here is what turns it into the window
    // with interest in the prices.
    registry.add(QStringLiteral("TfproPrefacturasti"), [module, priceCurrency](QWidget* parent) -> QWidget* {
        return new TfproPrefacturas(*module, parent, priceCurrency, InterestTransparentPreInvoiceScreenPolicy());
    });
}

}  // namespace quorbit
