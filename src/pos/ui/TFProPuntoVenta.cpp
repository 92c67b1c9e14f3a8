/*
 * Runs the point of sale window: controls built in code, an entry line posted into a grid, totals,
 * keys, defaults and clearing. The sale is held in m_sale and the settings and flags in m_state; a
 * post copies the entry boxes into m_sale, calls PostEntryLine and redraws the grid and totals
 * from the result. The builders have to run before FormCreate, which fills the controls they make.
 * The defaults wait for the first activation, and a document handed over by another window is
 * loaded after them. Clearing empties the boxes and the sale, then runs the defaults again.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "ecf/ui/EcfRejectionPanel.h"
#include "output/FiscalPrinterLine.h"
#include "output/FiscalPrinterSetup.h"
#include "output/PosPromissoryNote.h"
#include "output/PosReceiptLayouts.h"
#include "output/TextTicket.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/ui/CaptionKeys.h"
#include "platform/ui/OwnEnterKey.h"
#include "pos/PosCashDrawer.h"
#include "pos/PosHeaderRules.h"
#include "pos/PosItemEntry.h"
#include "pos/PosSettings.h"
#include "pos/WeighedCode.h"
#include "pos/ui/SystemPrinters.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/LoginRoutines.h"
#include "session/ModuleParameters.h"
#include "session/Settings.h"
#include "session/SettingsFiles.h"
#include "session/TextHelpers.h"
#include "session/ui/Login.h"
#include "session/ui/UpdateNotice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace quorbit {

namespace {

// The sale date is written to editfac_fecha in this format and parsed back from it at each post,
// so both directions must share it. The fifth of March starts "05/03/".
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kAmountFormatHint = QStringLiteral("[F12] Abre cajón  [F6] Guarda sin imprimir");
// Columns 0 to 22. setLines fills an array of this size by position, so a new column needs its
// cell there and a decision in buildGrid on whether it is shown.
constexpr int kGridColumns = 23;
// The buttons hidden while a saved sale is only shown.
const char* const kActionButtons[] = {"btnAnticipo", "btnDesglose", "btnGrabar", "BitBtn1",
                                      "btnImprimir", "btnRecibo",   "btnPagare"};

QString Amount(double value) { return QLocale(QLocale::English).toString(value, 'f', 2); }
QString Amount(Money value) { return value.toText(2); }

// Accepts "s" and " S " as well as "S"; a null value turns into empty text and gives false. Other
// flags in this code are compared with "S" exactly.
bool IsS(const QVariant& value) { return value.toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

}  // namespace

// Without a printers argument the window makes the computer's own. The order of the body matters:
// the keys are bound to buttons that buildControls makes, and FormCreate writes to its boxes, grid
// and buttons.
TFProPuntoVenta::TFProPuntoVenta(Tfdatamodulo& dm, QWidget* parent, std::shared_ptr<SystemPrinters> printers)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_dm(dm)
    , m_printers(printers ? std::move(printers) : std::shared_ptr<SystemPrinters>(MakeSystemPrinters()))
{
    setObjectName(QStringLiteral("FProPuntoVenta"));
    setWindowTitle(QStringLiteral("Punto de Venta"));
    // By itself the window survives its closing, so whoever made it may still use it; the factory
    // in RegisterPointOfSaleWindows turns deletion on for the windows it makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The default way to ask for an approver, with this window as the parent.
    // setSupervisorAuthorisation replaces it, and an empty function counts as a cancelled request.
    m_authorise = [this]() { return AuthoriseApprover(m_dm, this); };
    // Enter posts the entry line here; it does not walk the fields.
    KeepOwnEnterKey(this);
    buildControls();
    buildGridOperations();
    buildKeys();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    RunAction(m_dm.prompt(), [this] { FormCreate(); });
    lockEntryFields(false);
}

// The boxes are child widgets, deleted by the QWidget base after this class's members are gone. A
// handler still connected at that point would reach into a destroyed m_edits or m_state.
TFProPuntoVenta::~TFProPuntoVenta()
{
    // Destroying the window takes the cursor out of its box: no exit may run then.
    for (QLineEdit* e : std::as_const(m_edits))
        disconnect(e, nullptr, this, nullptr);
    detachPaymentPanel();
}

void TFProPuntoVenta::setSupervisorAuthorisation(SupervisorAuthorisation authorise)
{
    m_authorise = std::move(authorise);
}

// The name is the key under which the rest of the code finds the box. Callers use
// m_edits.value(name) without a null check, so a misspelt name is a null pointer and a repeated
// one hides the earlier box. A box added here is also emptied by btnLimpiarClick.
QLineEdit* TFProPuntoVenta::addEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    m_edits.insert(e->objectName(), e);
    return e;
}

// Without a focus policy a click leaves the cursor in the box it is in, so pressing a button does
// not by itself cause a focus-out there.
QPushButton* TFProPuntoVenta::addButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    m_buttons.insert(b->objectName(), b);
    return b;
}

void TFProPuntoVenta::buildControls()
{
    setFixedSize(1012, 686);
    setAutoFillBackground(true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(sky);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlEncabezado"));
    auto* grid = new QGridLayout(header);
    struct Field {
        const char* caption;
        const char* code;
        const char* description;
    };
    const Field fields[] = {
        {"Tipo Doc.", "editTdo_codigo", "editdocumento"}, {"Número", "editfac_codigo", "edittrs"},
        {"Fecha", "editfac_fecha", nullptr},               {"Cliente", "editclt_codigo", "editcliente"},
        {"Vendedor", "editven_codigo", "editvendedor"},    {"Caja", "editcaj_codigo", nullptr},
    };
    // Fields fill three rows downwards, then move three grid columns to the right. Vendedor is
    // number 4: row 4 % 3 = 1, first column (4 / 3) * 3 = 3, so its caption, code and name stand
    // in columns 3, 4 and 5.
    int r = 0;
    for (const Field& f : fields) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), header), r % 3, (r / 3) * 3);
        QLineEdit* code = addEdit(f.code, header);
        // The codes are short; the names beside them take the width.
        code->setMaximumWidth(90);
        grid->addWidget(code, r % 3, (r / 3) * 3 + 1);
        if (f.description)
            grid->addWidget(addEdit(f.description, header), r % 3, (r / 3) * 3 + 2);
        ++r;
    }
    // Columns 2 and 5 hold the names that go with the codes, so they take the spare width.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    m_edits.value(QStringLiteral("editdocumento"))->setReadOnly(true);
    m_edits.value(QStringLiteral("edittrs"))->setReadOnly(true);
    m_edits.value(QStringLiteral("editvendedor"))->setReadOnly(true);
    m_edits.value(QStringLiteral("editTdo_codigo"))->setMaxLength(5);
    lbrnc = new QLabel(QStringLiteral("RNC"), header);
    lbrnc->setObjectName(QStringLiteral("lbrnc"));
    grid->addWidget(lbrnc, 3, 0);
    // The receipt type box stands exactly over the RNC box; one of the two is shown.
    auto* rncCell = new QWidget(header);
    auto* rncStack = new QGridLayout(rncCell);
    rncStack->setContentsMargins(0, 0, 0, 0);
    rncStack->addWidget(addEdit("editrnc", rncCell), 0, 0);
    rncStack->addWidget(addEdit("editncf_codigo", rncCell), 0, 0);
    m_edits.value(QStringLiteral("editncf_codigo"))->hide();
    grid->addWidget(rncCell, 3, 1);
    lblencf = new QLabel(QStringLiteral("eNCF"), header);
    lblencf->setObjectName(QStringLiteral("lblencf"));
    grid->addWidget(lblencf, 3, 2);
    // The sequence part of the fiscal number the save took.
    QLineEdit* sequence = addEdit("editncf_secuencia", header);
    sequence->setReadOnly(true);
    sequence->setMaximumWidth(110);
    grid->addWidget(sequence, 3, 3);
    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(160, 80);
    Image1->setScaledContents(true);
    grid->addWidget(Image1, 0, 6, 3, 1);
    layout->addWidget(header);

    // The entry line.
    auto* entry = new QWidget(this);
    entry->setObjectName(QStringLiteral("pnlEntrada"));
    auto* entryGrid = new QGridLayout(entry);
    const std::pair<const char*, const char*> entryFields[] = {
        {"Producto", "editart_codigo"}, {"Cantidad", "editcantidad"},  {"Precio", "editprecio"},
        {"Descto", "editdescuento"},    {"P. Neto", "editprecioneto"}, {"Subtotal", "editsubtotal"}};
    int c = 0;
    for (const auto& [caption, name] : entryFields) {
        entryGrid->addWidget(new QLabel(QString::fromUtf8(caption), entry), 0, c);
        entryGrid->addWidget(addEdit(name, entry), 1, c);
        ++c;
    }
    entryGrid->setColumnStretch(0, 2);
    m_edits.value(QStringLiteral("editprecioneto"))->setReadOnly(true);
    m_edits.value(QStringLiteral("editsubtotal"))->setReadOnly(true);
    layout->addWidget(entry);

    buildGrid();
    layout->addWidget(sgDetalle, 1);

    auto* comment = new QWidget(this);
    auto* commentRow = new QHBoxLayout(comment);
    commentRow->setContentsMargins(0, 0, 0, 0);
    commentRow->addWidget(new QLabel(QStringLiteral("Comentario"), comment));
    commentRow->addWidget(addEdit("editdfa_comentario", comment), 2);
    commentRow->addWidget(new QLabel(QStringLiteral("Localizar Item"), comment));
    commentRow->addWidget(addEdit("edititem", comment));
    commentRow->addWidget(new QLabel(QStringLiteral("Items"), comment));
    commentRow->addWidget(addEdit("editcantidadproductos", comment));
    m_edits.value(QStringLiteral("editcantidadproductos"))->setReadOnly(true);
    layout->addWidget(comment);

    // The totals header: sections 0 to 6 (rows, gross, discount, gross less
    // discount, ITBIS, total, cost).
    HeaderControl3 = new QTableWidget(0, 7, this);
    HeaderControl3->setObjectName(QStringLiteral("HeaderControl3"));
    // The table has no rows: the figures are the texts of its header sections, so the height is
    // held to the header's plus 4 pixels.
    HeaderControl3->setFixedHeight(HeaderControl3->horizontalHeader()->sizeHint().height() + 4);
    HeaderControl3->verticalHeader()->hide();
    HeaderControl3->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    HeaderControl3->setFocusPolicy(Qt::NoFocus);
    // The items must exist before the first showTotals, which writes through horizontalHeaderItem;
    // that returns null for a section without an item.
    for (int s = 0; s < 7; ++s)
        HeaderControl3->setHorizontalHeaderItem(s, new QTableWidgetItem());
    // The cost is hidden from the screen but still filled in, so totalsSection(6) can read it.
    HeaderControl3->setColumnHidden(6, true);
    layout->addWidget(HeaderControl3);

    auto* totalRow = new QWidget(this);
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    cbTarjeta = new QCheckBox(QStringLiteral("Tarjeta"), totalRow);
    cbTarjeta->setObjectName(QStringLiteral("cbTarjeta"));
    totalLayout->addWidget(cbTarjeta);
    totalLayout->addWidget(addButton("btndescto", QStringLiteral("Descto Global"), totalRow));
    panelDescto = new QFrame(totalRow);
    panelDescto->setObjectName(QStringLiteral("panelDescto"));
    auto* discountLayout = new QHBoxLayout(panelDescto);
    discountLayout->setContentsMargins(0, 0, 0, 0);
    discountLayout->addWidget(new QLabel(QStringLiteral("Descuento %"), panelDescto));
    discountLayout->addWidget(addEdit("editdescuentogbl", panelDescto));
    panelDescto->hide();
    totalLayout->addWidget(panelDescto);
    totalLayout->addStretch(1);
    totalLayout->addWidget(new QLabel(QStringLiteral("TOTAL"), totalRow));
    QLineEdit* total = addEdit("edittotal", totalRow);
    total->setReadOnly(true);
    total->setAlignment(Qt::AlignRight);
    QFont big = total->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    total->setFont(big);
    totalLayout->addWidget(total, 1);
    layout->addWidget(totalRow);

    buildButtons();
    buildPanels();

    // Function keys are read on key-up in the article field, the price panel's three
    // boxes and the grid.
    for (const char* name : {"editart_codigo", "editarticulop", "editpreciop", "editpreciopm"})
        m_edits.value(QString::fromLatin1(name))->installEventFilter(this);
    sgDetalle->installEventFilter(this);
    // This box and the three below have branches of their own in eventFilter; without them their
    // key releases would end in articleKeyUp.
    m_edits.value(QStringLiteral("edipart_codigo"))->installEventFilter(this);
    for (const char* name : {"editcantidad", "editprecio", "editdescuento"})
        m_edits.value(QString::fromLatin1(name))->installEventFilter(this);
    setFocusProxy(m_edits.value(QStringLiteral("editart_codigo")));

    // Enter in the article or quantity field posts the entry line into the grid; a
    // line waiting for its quantity is completed in place.
    auto post = [this](bool fromQuantity) {
        RunAction(m_dm.prompt(), [this, fromQuantity] {
            QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
            QLineEdit* quantity = m_edits.value(QStringLiteral("editcantidad"));
            m_sale.entry.articleCode = article->text().trimmed();
            m_sale.entry.quantity = AmountTextToNumber(quantity->text());
            // A price or discount typed before posting takes part in the price chain.
            for (const auto& [name, value] : {std::pair{"editprecio", &m_sale.entry.price},
                                              std::pair{"editdescuento", &m_sale.entry.discountPercent}}) {
                // A blank box leaves the value already in the entry alone; overwriting it here
                // would lose a price or discount that was not typed.
                const QString typed = m_edits.value(QString::fromLatin1(name))->text();
                if (!typed.trimmed().isEmpty())
                    *value = AmountTextToNumber(typed);
            }
            // Offers run on the sale date.
            m_sale.header.saleDate =
                QDate::fromString(m_edits.value(QStringLiteral("editfac_fecha"))->text(), kDateFormat);
            // A row chosen in the grid takes the line; otherwise the row waiting for
            // its quantity or price, or a new last row.
            const int editRow = m_selectedRow >= 0 ? m_selectedRow : (fromQuantity ? m_pendingRow : -1);
            // With row 2 chosen and row 4 waiting, the post goes to row 2. With no row chosen,
            // Enter in the quantity, price or discount goes to row 4, and Enter in the article
            // field passes -1 for a new row.
            const PostResult result = PostEntryLine(m_dm.context(), m_sale, m_state, editRow, cbTarjeta->isChecked());
            lockEntryFields(result.outcome == PostOutcome::NeedsPrice);
            // setLines also resets m_selectedRow to -1, so the row to edit has to be worked out
            // before this redraw. The separate list keeps the argument apart from m_sale.lines,
            // which setLines assigns.
            const QList<PosLine> lines = m_sale.lines;
            setLines(lines);
            setTotals(m_sale.totals);
            m_edits.value(QStringLiteral("editcantidadproductos"))->setText(QString::number(m_sale.totals.itemCount));
            // The row is already in the grid but incomplete. Its number is kept and the entry
            // boxes stay filled, so the next Enter in the box that gets the cursor completes that
            // row instead of adding another.
            if (result.outcome == PostOutcome::NeedsQuantity || result.outcome == PostOutcome::NeedsPrice) {
                m_pendingRow = result.row;
                if (result.outcome == PostOutcome::NeedsPrice)
                    m_edits.value(QStringLiteral("editprecio"))->setFocus();
                else
                    quantity->setFocus();
                return;
            }
            // Any other outcome ends the wait. The boxes are emptied for a posted line alone;
            // otherwise what was typed stays there to be corrected.
            m_pendingRow = -1;
            if (result.outcome == PostOutcome::Posted) {
                for (const char* name : {"editart_codigo", "editcantidad", "editprecio", "editdescuento",
                                         "editprecioneto", "editsubtotal"})
                    m_edits.value(QString::fromLatin1(name))->clear();
                // A disabled box does not take the cursor, so enabling comes before setFocus.
                article->setEnabled(true);
                article->setFocus();
            }
        });
    };
    // Kept as a member so that eventFilter can post the line too, when the cursor leaves one of
    // the price panel's boxes.
    m_postEntry = post;
    connect(m_edits.value(QStringLiteral("editart_codigo")), &QLineEdit::returnPressed, this, [post] { post(false); });
    connect(m_edits.value(QStringLiteral("editcantidad")), &QLineEdit::returnPressed, this, [post] { post(true); });
    // The price and discount fields post the line when Enter leaves them.
    connect(m_edits.value(QStringLiteral("editprecio")), &QLineEdit::returnPressed, this, [post] { post(true); });
    // Like the quantity and the price, the discount passes true, which lets the post complete a
    // waiting row.
    connect(m_edits.value(QStringLiteral("editdescuento")), &QLineEdit::returnPressed, this, [post] { post(true); });

    connectHeaderExits();
}

void TFProPuntoVenta::buildGrid()
{
    // The grid starts with one row because an empty last row is part of its layout; setLines keeps
    // it there.
    sgDetalle = new QTableWidget(1, kGridColumns, this);
    sgDetalle->setObjectName(QStringLiteral("sgDetalle"));
    sgDetalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDetalle->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDetalle->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetalle->verticalHeader()->hide();
    const QStringList titles{QStringLiteral("Producto"), QStringLiteral("Descripción del Producto"),
                             QStringLiteral("Cant."), QStringLiteral("Precio"), QStringLiteral("Descto")};
    for (int col = 0; col < kGridColumns; ++col) {
        sgDetalle->setHorizontalHeaderItem(col, new QTableWidgetItem(col < titles.size() ? titles.at(col) : QString()));
        // Columns 0 to 4 and 20 are shown. The others carry data of the line without a title, and
        // column 20 is a strip 10 pixels wide.
        sgDetalle->setColumnHidden(col, col > 4 && col != 20);
    }
    sgDetalle->setColumnWidth(0, 150);
    sgDetalle->setColumnWidth(1, 420);
    sgDetalle->setColumnWidth(20, 10);
}

void TFProPuntoVenta::buildButtons()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlBotones"));
    // Two rows, so that every caption reads whole at the window's size.
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* secondRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(secondRow);
    const std::pair<const char*, const char*> buttons[] = {
        {"btnGrabar", "Grabar(F3)"},   {"btnImprimir", "Imprimir(F4)"}, {"BitBtn1", "FT/RC"},
        {"btnRecibo", "Recibo"},       {"btnPagare", "Pagare"},         {"btnDesglose", "Desglose"},
        {"btnAnticipo", "Anticipo"},   {"btnBorrar", "Borra Item"},     {"btnLimpiar", "Limpiar"},
        {"Button1", "NCF"},            {"btn_ecf", "eNCF"},             {"btnHold", "Hold"},
        {"btnCancelarIF", "Cancelar IF"}, {"btnRefresh", "Reconectar"}, {"BitBtn5", "Cerrar"}};
    // The first eight entries, up to btnBorrar, go in the upper row and the other seven in the
    // lower one, so the order of the table above decides where a button stands.
    int placed = 0;
    for (const auto& [name, caption] : buttons)
        (placed++ < 8 ? row : secondRow)->addWidget(addButton(name, QString::fromUtf8(caption), bar));
    // The map already holds btndescto from buildControls, so it gets the hint as well; the panels'
    // buttons are made later and do not.
    for (QPushButton* b : m_buttons)
        b->setToolTip(kAmountFormatHint);
    // The copies the print makes, beside the print button; the print shows back the
    // number it used.
    const int afterPrint = row->indexOf(m_buttons.value(QStringLiteral("btnImprimir"))) + 1;
    auto* copiesCaption = new QLabel(QStringLiteral("Copias"), bar);
    QLineEdit* copies = addEdit("Editcopias", bar);
    copies->setText(QStringLiteral("1"));
    copies->setMaximumWidth(40);
    copies->setAlignment(Qt::AlignRight);
    copiesCaption->setBuddy(copies);
    // btnImprimir is at index 1, so afterPrint is 2: the caption goes in at 2, the box at 3, and
    // BitBtn1 moves from 2 to 4.
    row->insertWidget(afterPrint, copiesCaption);
    row->insertWidget(afterPrint + 1, copies);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    connectDownPaymentButtons();
    connect(m_buttons.value(QStringLiteral("btnImprimir")), &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(m_buttons.value(QStringLiteral("btnGrabar")), &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(m_buttons.value(QStringLiteral("btnDesglose")), &QPushButton::clicked, this, [this] { btnDesgloseClick(); });
    connect(m_buttons.value(QStringLiteral("btnAnticipo")), &QPushButton::clicked, this, [this] { btnAnticipoClick(); });
    connect(m_buttons.value(QStringLiteral("btnHold")), &QPushButton::clicked, this, [this] { btnHoldClick(); });
    connect(m_buttons.value(QStringLiteral("btnLimpiar")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); }); });
    connect(m_buttons.value(QStringLiteral("BitBtn5")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { BitBtn5Click(); }); });
    connect(m_buttons.value(QStringLiteral("btnRefresh")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { btnRefreshClick(); }); });
    connect(m_buttons.value(QStringLiteral("Button1")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { Button1Click(); }); });
}

void TFProPuntoVenta::buildPanels()
{
    // The frames made here belong to the window but to no layout, so they float over the other
    // controls where move puts them. The title takes row 0 across two columns, which is why
    // contents start at row 1, and a panel stays hidden until it is called for.
    auto panel = [this](const char* name, const QString& title) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        auto* l = new QGridLayout(f);
        auto* caption = new QLabel(title, f);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        l->addWidget(caption, 0, 0, 1, 2);
        f->hide();
        return f;
    };
    panelprecio = panel("panelprecio", QStringLiteral("Consulta de Precio por Producto"));
    panelprecio->move(209, 106);
    auto* priceLayout = static_cast<QGridLayout*>(panelprecio->layout());
    const std::pair<const char*, const char*> priceFields[] = {{"Código", "edipart_codigo"},
                                                               {"Descripción", "editarticulop"},
                                                               {"Precio: Det.", "editpreciop"},
                                                               {"PM/OF", "editpreciopm"}};
    int r = 1;
    for (const auto& [caption, name] : priceFields) {
        priceLayout->addWidget(new QLabel(QString::fromUtf8(caption), panelprecio), r, 0);
        QLineEdit* e = addEdit(name, panelprecio);
        // r is still 1 for the code box, so that one can be typed in and the three result boxes
        // cannot. After the loop r is 5, the row of the closing button.
        e->setReadOnly(r > 1);
        priceLayout->addWidget(e, r++, 1);
    }
    priceLayout->addWidget(addButton("btnCerrarPrecio", QStringLiteral("Cerrar (F8)"), panelprecio), r, 1);
    connect(m_buttons.value(QStringLiteral("btnCerrarPrecio")), &QPushButton::clicked, this,
            [this] { togglePricePanel(false); });
    panelprecio->resize(420, 200);

    buildHoldPanel();

    PanelReImpresion = panel("PanelReImpresion", QStringLiteral("Reimpresión"));
    static_cast<QGridLayout*>(PanelReImpresion->layout())
        ->addWidget(addButton("BitBtn8", QStringLiteral("Quitar Descto"), PanelReImpresion), 1, 1);
    connect(m_buttons.value(QStringLiteral("BitBtn8")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { BitBtn8Click(); }); });
    PanelReImpresion->move(305, 434);
    buildReprintPanel();

    // Why the tax authority rejected the sale's e-CF; the point of sale offers no other
    // number, so the panel has no strip.
    paneldgii = new EcfRejectionPanel(this, false);

    buildAdvancesPanel();
    buildPaymentPanel();

    bgverifon = new QFrame(this);
    bgverifon->setObjectName(QStringLiteral("bgverifon"));
    // The frame owns this layout from its construction; FormCreate reaches it through
    // bgverifon->layout() to add the terminal's button.
    new QHBoxLayout(bgverifon);
    bgverifon->hide();
    m_verifonButtons = new QButtonGroup(bgverifon);
    buildCardTerminal();
}

// ---------------------------------------------------------------------------------
// Creation, activation, closing

void TFProPuntoVenta::FormCreate()
{
    Session& s = m_dm.session();
    SessionContext ctx = m_dm.context();
    Database& db = m_dm.db();

    // The e-CF button is for administrators.
    m_buttons.value(QStringLiteral("btn_ecf"))->setVisible(EcfButtonVisible(s));
    // The company's, the drawers' and the billing settings, and the user's rights.
    LoadPosCreationSettings(ctx, m_state);
    m_serverDate = db.serverDate().toString(kDateFormat);

    LoadCardTerminalSettings(s);
    // Deleting a button takes it out of the group, so the loop walks a list taken beforehand.
    // Clearing the old ones keeps a repeated run from showing a terminal twice.
    const QList<QAbstractButton*> oldButtons = m_verifonButtons->buttons();
    for (QAbstractButton* b : oldButtons)
        delete b;
    if (!s.CardTerminalName.trimmed().isEmpty()) {
        const QList<Row> terminals = db.rows(
            QStringLiteral("SELECT * FROM verifon WHERE verifon = ? ORDER BY verifon"), {s.CardTerminalName});
        for (const Row& t : terminals) {
            auto* b = new QPushButton(t.text(QStringLiteral("verifon")), bgverifon);
            m_verifonButtons->addButton(b);
            bgverifon->layout()->addWidget(b);
        }
        bgverifon->show();
    } else {
        bgverifon->hide();
    }

    // Stock control follows the division of the current location.
    const std::optional<Row> location = FindCompanyLocation(ctx, s.CurrentLocation);
    const QString division = location ? location->text(QStringLiteral("div_codigo")) : QString();
    const std::optional<Row> divisionRow = db.row(
        QStringLiteral("SELECT controlar_existencia_pos FROM divisiones WHERE cia_codigo = ? AND div_codigo = ?"),
        {s.CurrentCompany, division});
    // Without a location, a division row or an exact "S" in it, stock control is off while this
    // window is open. closeEvent turns the session's flag back on.
    s.StockControlEnabled = divisionRow && divisionRow->text(QStringLiteral("controlar_existencia_pos")) == QLatin1String("S");

    // A cashier cannot edit the sale number. The rule is stored in the sale's header, so
    // btnLimpiarClick has to set it again whenever it starts a new sale.
    m_sale.header.saleNumberEditable = !s.UserIsCashier;
    m_edits.value(QStringLiteral("editfac_codigo"))->setEnabled(m_sale.header.saleNumberEditable);
    s.PointOfSaleOpen = true;

    cbTarjeta->setProperty("Tag", m_state.cardControl ? 1 : 0);

    readPorts();

    // If the read throws, the assignment does not happen: m_state keeps the layout it had, the
    // user is warned and the creation goes on.
    try {
        m_state.weighedCodeLayout = ReadWeighedCodeLayout(FixedFolderPath(QStringLiteral("articulopesado.txt")));
    } catch (const UserError& e) {
        m_dm.prompt().warning(e.text());
    }

    m_state.entryDiscountPercent = 0;
    m_state.numberTakenAutomatically = true;
    m_state.paymentPanelPending = true;
    m_state.paymentPanelFromPrint = false;
    m_state.docTypeAffectsStock = true;
    s.PresetCustomerCode.clear();
    m_state.saleLocation = s.CurrentLocation;
    m_state.priceKeyArmed = false;
    m_state.priceKeyChecked = false;

    m_edits.value(QStringLiteral("editfac_fecha"))->setText(m_serverDate);
    m_state.walkInCustomer = WalkInCustomer{};
    m_state.walkInProvince = QStringLiteral("010000");
    m_state.walkInSector = QStringLiteral("010101");
    // Leaves the default document type, customer, seller and drawer to the first activation:
    // FormActivate sees this flag and calls ParametrosDefecto, which takes it down again.
    m_state.defaultsPending = true;
    m_edits.value(QStringLiteral("editcaj_codigo"))->setEnabled(!s.UserIsCashier);
    m_edits.value(QStringLiteral("editven_codigo"))->setEnabled(!s.UserIsCashier);
    // The grid comes first because showTotals reads its row count.
    setLines({});
    showTotals();
}

// Uses the same reader on two folders: the settings folder gives the fiscal printer and the
// border, the fixed folder gives the ticket port. An error in one read is shown as a warning and
// does not stop the other.
void TFProPuntoVenta::readPorts()
{
    Session& s = m_dm.session();
    // Lines 5 to 8 of the settings folder's file: the fiscal printer and the border.
    PointOfSalePorts settings;
    try {
        settings = ReadPointOfSalePorts(s.SettingsFolder);
    } catch (const UserError& e) {
        m_dm.prompt().warning(e.text());
    }
    // Without the file, the fiscal printer values already in the session and the form state stay
    // as they are.
    if (settings.fileFound) {
        m_state.fiscalPrinterId = settings.fiscalPrinterId;
        s.FiscalPrinterModel = settings.fiscalPrinterModel;
        s.FiscalPrinterPort = settings.fiscalPrinterPort;
        // Only "s" or "S" gives the window a frame, and the fixed height then grows from 686 to
        // 717. Changing the flags hides a visible window, which does no harm here because the
        // constructor runs this before the first show.
        if (settings.borderSwitch.toLower() == QLatin1String("s")) {
            setWindowFlags((windowFlags() & ~Qt::FramelessWindowHint) | Qt::CustomizeWindowHint);
            setFixedHeight(717);
        }
    }

    // The fiscal printer at a "FISCAL" location.
    m_state.fiscalPrinterReady = false;
    m_buttons.value(QStringLiteral("btnCancelarIF"))->hide();
    // Spaces and case do not matter, so " fiscal " counts. At other locations m_fiscalMaker stays
    // null, and closeEvent uses that to know there is no fiscal printer to close.
    if (s.LocationPrintType.trimmed().toUpper() == QLatin1String("FISCAL")) {
        // The printer's calls travel as text lines to the configured port.
        m_fiscalMaker = std::make_unique<LineFiscalPrinterMaker>(TicketDevicePath(s.FiscalPrinterPort), FiscalPrinterReplyPath(TicketDevicePath(s.FiscalPrinterPort)));
        m_fiscalPrinter = OpenFiscalPrinter(s, m_dm.prompt(), m_state.fiscalPrinterId, *m_fiscalMaker);
        m_state.fiscalPrinterReady = m_fiscalPrinter.FiscalPrinterReady;
    }

    // Line 1 of the fixed folder's file: the ticket and drawer port.
    PointOfSalePorts fixed;
    try {
        fixed = ReadPointOfSalePorts(FixedFolder());
    } catch (const UserError& e) {
        m_dm.prompt().warning(e.text());
    }
    m_state.ticketPort = fixed.ticketPort;
    m_state.ticketPortIsPrinter = false;
    // Worked out before the default printer is tried, so it keeps saying that the file named no
    // port even when GetDefaultPrinter then supplies one.
    m_state.ticketPortMissing = m_state.ticketPort.trimmed().isEmpty();
    if (m_state.ticketPortMissing)
        GetDefaultPrinter(*m_printers, m_dm.prompt(), m_state);
}

void TFProPuntoVenta::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window of its own beside the main window, not one held above it: the main
    // window or another one brought forward comes in front of it.
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
}

void TFProPuntoVenta::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the isActiveWindow test. A
    // message box shown by FormActivate hands activation back when it closes; m_activating keeps
    // that from starting a second run inside the first.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || m_activating)
        return;
    m_activating = true;
    RunAction(m_dm.prompt(), [this] { FormActivate(); });
    m_activating = false;
}

void TFProPuntoVenta::FormActivate()
{
    Session& s = m_dm.session();
    // The notice is held back while the sale window is in use; closeEvent resumes it.
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->pause();
    const QString logo = FixedFolderPath(QStringLiteral("logo.jpg"));
    if (QFile::exists(logo))
        Image1->setPixmap(QPixmap(logo));
    m_state.paymentPanelPending = true;
    s.CurrentFormName = QStringLiteral("fpropuntoventa");
    const std::optional<Row> location = FindCompanyLocation(m_dm.context(), s.CurrentLocation);
    m_state.locationIssuesEcf = location && IsS(location->value(QStringLiteral("par_loc_ecf")));
    // The defaults come before the handed-over document, which then replaces the type they filled
    // in. In the other order the defaults would overwrite the document.
    if (m_state.defaultsPending)
        ParametrosDefecto();
    // The sale handed over by another window is taken once, with its view-only mode:
    // the activations that follow (a message box closing gives the window back) do not
    // load it again. A document of a type the point of sale does not open is left to
    // its own window.
    const std::optional<DocumentHandOver> handedOver = TakeDocumentHandOver(m_dm.context(), PosOpensDocumentType);
    if (handedOver && handedOver->number > 0) {
        m_state.viewOnly = handedOver->viewOnly;
        m_edits.value(QStringLiteral("editTdo_codigo"))->setText(handedOver->type);
        // The number is filled in and loaded only once the type's exit has accepted the type,
        // because a document is found by both together.
        if (editTdo_codigoExit()) {
            m_edits.value(QStringLiteral("editfac_codigo"))->setText(QString::number(handedOver->number));
            editfac_codigoExit();
        }
    }
    // Set at each activation in both directions, so the buttons come back when the view-only mode
    // is off.
    for (const char* name : kActionButtons)
        m_buttons.value(QString::fromLatin1(name))->setVisible(!m_state.viewOnly);
}

void TFProPuntoVenta::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->resume();
    s.PointOfSaleClosed = true;
    s.PointOfSaleOpen = false;
    // FormCreate may have switched this off for the location's division, and the flag belongs to
    // the whole session, not to this window.
    s.StockControlEnabled = true;
    s.SearchText.clear();
    // The preset values are emptied so that a window opened later does not pick up what was meant
    // for this one.
    s.PresetDocumentType.clear();
    s.PresetCustomerCode.clear();
    s.PresetDocumentNumber = 0;
    s.DocumentViewOnly = false;
    // Set only at a location that prints on a fiscal printer; elsewhere nothing was opened.
    if (m_fiscalMaker)
        CloseFiscalPrinter(m_fiscalPrinter, s, m_dm.prompt());
    QWidget::closeEvent(event);
    // The backdrop closes itself once the point of sale is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ffondopuntoventa") && w->isVisible())
            w->close();
}

// ---------------------------------------------------------------------------------
// Defaults and clearing

void TFProPuntoVenta::ParametrosDefecto()
{
    Session& s = m_dm.session();
    m_state.saleState = QStringLiteral("P");
    m_edits.value(QStringLiteral("editdescuentogbl"))->clear();
    // Taken down before the fields are filled, so a step that fails below does not make each later
    // activation start over and overwrite what the user has entered.
    m_state.defaultsPending = false;
    const std::optional<Row> fac = OpenModuleParameters(m_dm.context(), QStringLiteral("FAC"));
    m_state.transparentItbis = fac && fac->text(QStringLiteral("par_transparentar_itbis")) == QLatin1String("S");
    // An error in these steps leaves the fields set so far; the article field still
    // gets the cursor.
    try {
        if (fac) {
            s.PresetCustomerCode = fac->text(QStringLiteral("par_clt_codigo")).trimmed();
            m_edits.value(QStringLiteral("editTdo_codigo"))->setText(fac->text(QStringLiteral("par_tdo_codigo")).trimmed());
            // Setting a box's text from code does not count as leaving it, so the exit is called
            // by hand. The same goes for the customer, the seller and the drawer below.
            editTdo_codigoExit();
            m_edits.value(QStringLiteral("editclt_codigo"))->setText(s.PresetCustomerCode);
            editclt_codigoExit();
            m_state.defaultPaymentTerm = fac->text(QStringLiteral("par_cpa_codigo")).trimmed();
            // A warehouse already chosen is kept; the session's default fills in a blank one.
            if (m_state.warehouse.trimmed().isEmpty())
                m_state.warehouse = s.DefaultWarehouse;
            m_state.saleExchangeRate = 1;
            QLineEdit* seller = m_edits.value(QStringLiteral("editven_codigo"));
            // A seller tied to the user wins over the module's default and cannot be typed over.
            // ClickFocus also makes Tab pass the box by, while a default seller stays editable and
            // in the Tab order.
            const bool ownSeller = !m_state.userSeller.isEmpty();
            seller->setText(ownSeller ? m_state.userSeller : fac->text(QStringLiteral("par_ven_codigo")).trimmed());
            seller->setReadOnly(ownSeller);
            seller->setFocusPolicy(ownSeller ? Qt::ClickFocus : Qt::StrongFocus);
            editven_codigoExit();
            QLineEdit* drawer = m_edits.value(QStringLiteral("editcaj_codigo"));
            // The same rule as for the seller, except that the default is read from caj_codigo, a
            // column without the par_ prefix the others have.
            const bool ownDrawer = !m_state.userDrawer.isEmpty();
            drawer->setText(ownDrawer ? m_state.userDrawer : fac->text(QStringLiteral("caj_codigo")).trimmed());
            drawer->setReadOnly(ownDrawer);
            drawer->setFocusPolicy(ownDrawer ? Qt::ClickFocus : Qt::StrongFocus);
            editcaj_codigoExit();
        }
    } catch (const std::exception& e) {
        qWarning("Los valores por defecto del punto de venta quedaron incompletos: %s", e.what());
    }
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    article->setEnabled(true);
    article->setFocus();
}

// Asks for an approver and reads the named right from that person's row, where only an exact "S"
// grants it. Cancelled is kept apart from Denied so that callers can stay silent when the request
// was simply dismissed.
TFProPuntoVenta::Approval TFProPuntoVenta::approve(const QString& rightColumn)
{
    const std::optional<Row> approver = m_authorise ? m_authorise() : std::nullopt;
    if (!approver)
        return Approval::Cancelled;
    return approver->text(rightColumn) == QLatin1String("S") ? Approval::Granted : Approval::Denied;
}

TFProPuntoVenta::Approval TFProPuntoVenta::approveClearing()
{
    const std::optional<Row> approver = m_authorise ? m_authorise() : std::nullopt;
    if (!approver)
        return Approval::Cancelled;
    // The administrator right covers the clearing as usr_borra_item does.
    const bool granted = approver->text(QStringLiteral("usr_borra_item")) == QLatin1String("S") ||
                         approver->text(QStringLiteral("usr_ind_administrador")) == QLatin1String("S");
    return granted ? Approval::Granted : Approval::Denied;
}

// Looks at the signed-in user alone: the right to delete items or the administrator flag is
// enough, and no approver is asked for.
bool TFProPuntoVenta::userMayClear() const
{
    return m_state.userMayDeleteItems || m_dm.session().UserIsAdministrator;
}

// Decides for Ctrl+F9, in the article field and in the grid, whether clearing may start. An
// approver is asked for only when the user lacks the right. Denied and cancelled both give false,
// but only a denial shows the warning.
bool TFProPuntoVenta::limpiar()
{
    if (userMayClear())
        return true;
    switch (approveClearing()) {
    case Approval::Granted:
        return true;
    case Approval::Denied:
        m_dm.prompt().warning(QStringLiteral("Usted no tiene acceso a limpiar la pantalla."));
        return false;
    case Approval::Cancelled:
        break;
    }
    return false;
}

void TFProPuntoVenta::btnLimpiarClick()
{
    Session& s = m_dm.session();
    // An approver is needed only when all three tests hold: saving without printing is not
    // allowed, the sale was not just printed, and the user has no clearing right. After a print,
    // for example, a cashier clears without being asked.
    if (!m_state.saveWithoutPrintingAllowed && !m_state.justPrinted && !userMayClear()) {
        const Approval approval = approveClearing();
        if (approval != Approval::Granted) {
            if (approval == Approval::Denied)
                m_dm.prompt().warning(QStringLiteral("STOP!!! Usted no Puede Limpiar esta pantalla"));
            m_buttons.value(QStringLiteral("btnLimpiar"))->setFocus();
            return;
        }
    }
    for (const char* name : {"editclt_codigo", "editcliente", "editrnc", "editncf_codigo"})
        m_edits.value(QString::fromLatin1(name))->setReadOnly(false);
    m_buttons.value(QStringLiteral("btnGrabar"))->setProperty("Hint", QStringLiteral("s"));
    lblencf->setText(QStringLiteral("eNCF"));
    // Read again at each clearing, so a window left open past midnight starts the next sale on the
    // new date.
    m_serverDate = m_dm.db().serverDate().toString(kDateFormat);

    PanelReImpresion->hide();
    // A charge the terminal approved for a sale that was not saved stays voidable.
    RunAction(m_dm.prompt(), [this] { keepApprovedCardCharges(); });
    clearCardVouchers();
    m_state.justPrinted = false;
    m_saleOnRecord = false;
    m_previewAfterPaymentPanel = false;
    {
        // Unticking the box must not run what is connected to its signals, since this is a reset
        // and not a choice by the user. The inner block ends the silence right after.
        const QSignalBlocker quiet(cbTarjeta);
        cbTarjeta->setChecked(false);
    }
    cbTarjeta->setToolTip(QString());

    m_state.entryDiscountPercent = 0;
    m_state.numberTakenAutomatically = true;
    clearAdvances();
    pnlanticipo->hide();
    m_state.paymentPanelPending = true;
    m_state.paymentPanelFromPrint = false;
    m_state.customerCommission = 0;
    m_state.saleLocation = s.CurrentLocation;
    m_state.priceKeyArmed = false;
    m_state.priceKeyChecked = false;

    // Every box of the window is emptied, and the sale with it.
    for (QLineEdit* e : std::as_const(m_edits))
        e->clear();
    // Has to follow the loop, which has just emptied the date box with the others; posting a line
    // reads the sale date from here.
    m_edits.value(QStringLiteral("editfac_fecha"))->setText(m_serverDate);
    m_sale = PosSale{};
    // The line above replaced the whole sale, header included, so the cashier rule has to be put
    // back before the number box is enabled from it further down.
    m_sale.header.saleNumberEditable = !s.UserIsCashier;
    setLines({});
    clearPaymentPanel();

    for (const char* name : {"btnGrabar", "btnDesglose", "btnRecibo"})
        m_buttons.value(QString::fromLatin1(name))->setEnabled(true);
    m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(false);
    showTotals();

    QLineEdit* type = m_edits.value(QStringLiteral("editTdo_codigo"));
    if (type->isEnabled())
        type->setFocus();
    m_state.walkInCustomer = WalkInCustomer{};
    m_state.walkInProvince.clear();
    m_state.walkInSector.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    m_edits.value(QStringLiteral("editfac_codigo"))->setEnabled(m_sale.header.saleNumberEditable);
    // A discount a supervisor unlocked is not left open for the next sale.
    lockEntryFields(false);
    // Runs last because it fills boxes and state that the steps above empty. It also moves the
    // cursor on from the type box to the article field.
    ParametrosDefecto();
}

// ---------------------------------------------------------------------------------
// Grid and totals

void TFProPuntoVenta::setLines(const QList<PosLine>& lines)
{
    // The flag tells other code that the changes of cell and selection come from the redraw and
    // not from the user. The rollback restores its earlier value on every way out of the function.
    const QScopedValueRollback drawing(m_drawingGrid, true);
    m_sale.lines = lines;
    // One row more than there are lines: three lines give rows 0 to 2 and the empty row 3.
    sgDetalle->setRowCount(int(lines.size()) + 1);
    auto put = [this](int row, int col, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Quantity, price, discount, ITBIS and net amount are aligned as figures.
        if (col == 2 || col == 3 || col == 4 || col == 8 || col == 9)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgDetalle->setItem(row, col, item);
    };
    for (int r = 0; r < lines.size(); ++r) {
        const PosLine& l = lines.at(r);
        // The position in this list is the grid column, so a cell moved here moves on the screen
        // and for any code that reads the grid. Columns 14 and 20 are left blank.
        const QString cells[kGridColumns] = {
            l.articleCode,          l.description,      Amount(l.quantity),     Amount(l.price),
            Amount(l.discountPercent), l.serial,        l.unit,                 l.reference,
            Amount(l.itbis),        Amount(l.net),      l.controlsStock ? QStringLiteral("S") : QStringLiteral("N"),
            QString::number(l.stock), QString::number(l.unitCost), l.taxed ? QStringLiteral("S") : QStringLiteral("N"),
            QString(),              QString::number(l.commission), QString::number(l.priceWithoutItbis),
            l.lineCode,             l.sublineCode,      l.comment,              QString(),
            QString::number(l.itbisPercent), l.allowsDiscount ? QStringLiteral("S") : QStringLiteral("N")};
        for (int c = 0; c < kGridColumns; ++c)
            put(r, c, cells[c]);
    }
    for (int c = 0; c < kGridColumns; ++c)
        put(int(lines.size()), c, QString());
    // A redrawn grid stands on its empty last row, with no row chosen for editing.
    sgDetalle->setCurrentCell(int(lines.size()), 0);
    m_selectedRow = -1;
    m_buttons.value(QStringLiteral("btnBorrar"))->setEnabled(false);
}

void TFProPuntoVenta::showTotals()
{
    // Section 0 takes the grid's row count, which includes the empty last row, so three lines read
    // 4. The number of items has its own box, filled from itemCount after a post.
    const PosTotals& t = m_sale.totals;
    const QString sections[7] = {QString::number(sgDetalle->rowCount()), Amount(t.gross), Amount(t.discount),
                                 Amount(t.grossLessDiscount), Amount(t.itbis), Amount(t.total),
                                 t.cost.toDecimalText()};
    for (int s = 0; s < 7; ++s)
        HeaderControl3->horizontalHeaderItem(s)->setText(sections[s]);
    // A total of zero leaves the box blank instead of showing a zero amount.
    m_edits.value(QStringLiteral("edittotal"))->setText(t.total.isZero() ? QString() : Amount(t.total));
}

void TFProPuntoVenta::setTotals(const PosTotals& totals)
{
    m_sale.totals = totals;
    showTotals();
}

// Returns the text as displayed, formatting included. The section must be from 0 to 6, as there is
// no item to read beyond that.
QString TFProPuntoVenta::totalsSection(int section) const
{
    return HeaderControl3->horizontalHeaderItem(section)->text();
}

// ---------------------------------------------------------------------------------
// Keys

bool TFProPuntoVenta::eventFilter(QObject* watched, QEvent* event)
{
    // A key that sgDetalleKeyDown handles stops here; returning true keeps the table from acting
    // on it as well.
    if (event->type() == QEvent::KeyPress && watched == sgDetalle && sgDetalleKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == sgDetalle) {
            gridKeyUp(key);
            return false;
        }
        // From these three boxes F7 goes back through entryKeyBack. Returning at once keeps the
        // article field's keys, such as F12 for the drawer, from working here.
        if (watched == m_edits.value(QStringLiteral("editcantidad")) || watched == m_edits.value(QStringLiteral("editprecio"))
            || watched == m_edits.value(QStringLiteral("editdescuento"))) {
            if (key->key() == Qt::Key_F7)
                entryKeyBack(watched);
            return false;
        }
        if (watched == m_edits.value(QStringLiteral("edipart_codigo"))) {
            if (key->key() == Qt::Key_F8) {
                // Emptied before the panel closes, so the code just looked up is not there at the
                // next opening.
                m_edits.value(QStringLiteral("edipart_codigo"))->clear();
                togglePricePanel(false);
            }
            return false;
        }
        // The price panel's three result boxes reach this line as the article field does, so the
        // function keys do the same in them.
        articleKeyUp(key);
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        saleBoxFocusEvent(watched, event);
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The price panel's three boxes share the article field's exit: leaving one
        // posts whatever stands in the article field.
        const bool priceBox = watched == m_edits.value(QStringLiteral("editarticulop"))
                              || watched == m_edits.value(QStringLiteral("editpreciop"))
                              || watched == m_edits.value(QStringLiteral("editpreciopm"));
        // Losing the cursor to another window or a popup is not leaving the box: a message box
        // would otherwise post the line. m_inHeaderExit holds the post back while a header box's
        // exit is running.
        if (priceBox && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_inHeaderExit)
            m_postEntry(false);
        headerBoxLeft(watched, reason);
    }
    return QWidget::eventFilter(watched, event);
}

void TFProPuntoVenta::kickDrawer()
{
    // Only between sales: the first cell of the grid is empty.
    const QTableWidgetItem* first = sgDetalle->item(0, 0);
    // After a redraw the empty last row has an item with no text, so both a missing item and an
    // empty one mean that no sale is under way.
    if (first && !first->text().isEmpty())
        return;
    RunAction(m_dm.prompt(), [this] { OpenPosCashDrawer(m_sale, m_state, *m_printers); });
}

void TFProPuntoVenta::buildKeys()
{
    // The keys the captions name work from every control of the window (the price
    // and payment panels too); the header box the cursor is in is checked first.
    const auto boxAccepted = [this] { return focusedBoxAccepted(); };
    // F3 proposes the customer's advances first where they are taken at the sale, as
    // the print and F6 do before their save.
    BindCaptionKey(this, {Qt::Key_F3, m_buttons.value(QStringLiteral("btnGrabar")), [this, boxAccepted] {
                              // A refused header box ends the key here, before advances are
                              // proposed for a customer that may still have to be corrected.
                              if (!boxAccepted())
                                  return false;
                              if (m_state.advancesAtSale)
                                  getAnticipoCliente();
                              return true;
                          },
                          {}});
    // A sale shown for viewing only prints as a text-mode invoice on the ticket port.
    BindCaptionKey(this, {Qt::Key_F4, m_buttons.value(QStringLiteral("btnImprimir")), boxAccepted, [this] {
                              m_state.saveWithoutPrinting = false;
                              RunAction(m_dm.prompt(), [this] {
                                  // The sale number is passed as an integer; text that is not a
                                  // whole number becomes 0.
                                  PrintPosViewOnlyInvoice(
                                      m_dm.context(), m_state, *m_printers,
                                      m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed(),
                                      m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed().toLongLong());
                              });
                          }});
}

// With openOnly false a visible panel closes and the cursor returns to the article field; with
// true, as F8 in the grid calls it, a visible panel stays open and gets the cursor again.
void TFProPuntoVenta::togglePricePanel(bool openOnly)
{
    if (panelprecio->isVisible() && !openOnly) {
        panelprecio->hide();
        QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
        article->setEnabled(true);
        article->setFocus();
        return;
    }
    panelprecio->show();
    // The panel is in no layout and overlaps other controls, so it has to be brought above them.
    panelprecio->raise();
    m_edits.value(QStringLiteral("edipart_codigo"))->setFocus();
}

void TFProPuntoVenta::articleKeyUp(QKeyEvent* event)
{
    // The comparison is exact: Ctrl+F9 counts, Ctrl+Shift+F9 does not.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F6:
        if (m_state.saveWithoutPrintingAllowed)
            saveWithoutPrintingKey();
        break;
    case Qt::Key_F7:
        // Set before setFocus, which sends the focus-out at once; code that handles leaving the
        // article field can then tell a step back from a normal exit.
        m_state.movingBackward = true;
        sgDetalle->setFocus();
        break;
    case Qt::Key_F8:
        togglePricePanel(false);
        break;
    case Qt::Key_F9:
        // limpiar has to agree before the clearing starts, and it shows its own warning on a
        // denial, so nothing more is said here.
        if (ctrl && limpiar())
            RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); });
        break;
    case Qt::Key_F12:
        kickDrawer();
        break;
    default:
        break;
    }
}

void TFProPuntoVenta::gridKeyUp(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_F7:
        // F7 walks backwards one stop for each release: from the article field to the grid, and
        // from the grid to the discount box.
        m_edits.value(QStringLiteral("editdescuento"))->setFocus();
        break;
    case Qt::Key_F8:
        togglePricePanel(true);
        break;
    case Qt::Key_F9:
        if (ctrl && limpiar())
            RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); });
        break;
    case Qt::Key_F12:
        // In the grid the drawer needs Ctrl+F12, while in the article field F12 is enough.
        if (ctrl)
            kickDrawer();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------
// Small buttons

void TFProPuntoVenta::BitBtn5Click()
{
    // A sale that is recorded is not lost with the window.
    if (m_sale.totals.total > Money() && !m_saleOnRecord)
        m_dm.prompt().refuse(QStringLiteral("STOP!!! Antes de cerrar, debe completar esta transacción."));
    // Closing passes through closeEvent, which resets the session's point of sale values, closes
    // the fiscal printer and takes the backdrop down.
    close();
}

void TFProPuntoVenta::btnRefreshClick()
{
    Session& s = m_dm.session();
    // The company, location and user are copied before the reconnection and put back after it, so
    // the sale goes on under the same sign-in whatever the new connection sets.
    const QString company = s.CurrentCompany;
    const QString location = s.CurrentLocation;
    const QString user = s.CurrentUser;
    m_dm.ConnectDatabases(false);
    s.CurrentCompany = company;
    s.CurrentUser = user;
    if (!user.isEmpty())
        LoadUserLocations(m_dm, company, user, false);
    // Restored last, so that a location set while the user's locations are loaded does not replace
    // the one in use. The locations are loaded only when a user is signed in.
    s.CurrentLocation = location;
}

void TFProPuntoVenta::Button1Click()
{
    lbrnc->setText(QStringLiteral("NCF"));
    // The two boxes share one grid cell, so one is hidden before the other is shown. The type box
    // must be visible before it can take the cursor.
    m_edits.value(QStringLiteral("editrnc"))->hide();
    QLineEdit* type = m_edits.value(QStringLiteral("editncf_codigo"));
    type->show();
    type->setFocus();
}

void TFProPuntoVenta::btn2Click()
{
    // Leaves the hold panel without holding the sale: the state returns to "P", the value
    // ParametrosDefecto gives a new sale.
    panelHold->hide();
    m_state.saleState = QStringLiteral("P");
}

}  // namespace quorbit
