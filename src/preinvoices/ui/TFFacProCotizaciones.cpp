/*
 * Runs the sales quotation window: header codes are looked up as their fields are left, articles
 * are typed in a grid, and the quotation is saved, closed or printed. The widgets hold the working
 * data: readScreen turns them into a Quotation, the rule functions recalculate it, and writeLines
 * and showTotals put it back. m_loadedNumber tells a new quotation (0) from a stored one, and
 * clt_ind_impuesto carries the customer's tax flag, which no field shows. Steps that may refuse
 * run through RunAction, whose result says whether they passed and which field to focus.
 */
#include "preinvoices/ui/TFFacProCotizaciones.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/QuotationRules.h"
#include "preinvoices/QuotationStore.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/DocumentNumbering.h"
#include "session/TextHelpers.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Login.h"
#include "session/ui/SearchByFieldCode.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Used both to show a date and to read it back, so the two directions cannot drift apart: 5 March
// 2024 is 05/03/2024 in the box.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The grid's columns.
enum Column {
    // The order matters. buildGrid labels the first seven columns in this order and hides
    // everything from kItbis on, so a new visible column belongs before kItbis and needs its label
    // there. kColumnCount stays last, as the grid is created with that many columns.
    kArticle = 0,
    kDescription = 1,
    kReference = 2,
    kUnit = 3,
    kQuantity = 4,
    kPrice = 5,
    kGross = 6,
    kItbis = 7,
    kTaxed = 8,
    kPriceWithoutItbis = 9,
    kDiscount = 10,
    kLine = 11,
    kSubLine = 12,
    kUnitCost = 13,
    kTotalCost = 14,
    kColumnCount = 15,
};

// "###,##0.00".
QString Shown(double value)
{
    // The visible amounts are read back from this text by readLines, so decimals past the second
    // do not survive a write: a price of 12.3456 comes back as 12.35.
    return Money::fromDouble(value, Rounding::RoundTo2Decimals()).toText(2);
}

// A hidden column's value, unrounded.
QString General(double value)
{
    // Fifteen significant digits keep the hidden amounts finer than the two decimals shown. The
    // 'g' format turns to an exponent for small values, 0.00001 becoming 1e-05, which is why these
    // cells are read back with WrittenNumber.
    return QString::number(value, 'g', 15);
}

// A typed amount: a blank cell is 0, a text that is no number is refused.
double CellAmount(const QString& text)
{
    return AmountTextToNumber(text);
}

// A hidden cell the window wrote itself (General): read as written, exponent included.
double WrittenNumber(const QString& text)
{
    return QLocale::c().toDouble(text.trimmed());
}

}  // namespace

// The order inside is binding: the edits exist before the form places them, the grid before the
// layout takes it, and the callbacks and settings are in place before clearScreen gives the window
// its first empty state.
TFFacProCotizaciones::TFFacProCotizaciones(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(dm.prompt())
    , editcot_concepto(new QPlainTextEdit(this))
    , rbPorMayor(new QRadioButton(QStringLiteral("Por Mayor"), this))
    , rbDetalle(new QRadioButton(QStringLiteral("Detalle"), this))
    , cbImprimirPrecio(new QCheckBox(QStringLiteral("Imprimir Precio"), this))
    , pnlImprimirPrecio(new QWidget(this))
    , btnGrabar(new QPushButton(QStringLiteral("Grabar"), this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("TFFacProCotizaciones"));
    setWindowTitle(QStringLiteral("Cotizaciones"));
    // A field is known by its object name throughout: edit() finds it by that name, and a refusal
    // names the field that focusOn then looks up. Renaming one here means renaming it everywhere
    // it is used as text.
    for (const char* name :
         {"editTdo_codigo", "editTdo_descripcion", "editcot_codigo", "editcot_fecha", "editclt_codigo",
          "editclt_nombres", "editclt_direccion", "editclt_telefono", "editclt_contacto", "editven_codigo",
          "editven_nombre", "asesven_codigo", "asesven_nombre", "editcpa_codigo", "editcpa_descripcion",
          "editalm_codigo", "editalm_descripcion", "editmon_codigo", "editmon_tasa", "editcot_porciento_descuento"})
        addEdit(QString::fromLatin1(name));
    MakeUpperCase(edit("editTdo_codigo"));
    // These boxes show what a lookup found, so they take neither typing nor focus. The customer's
    // name is not among them: it stays editable, and readScreen takes whatever it holds.
    for (const char* name :
         {"editTdo_descripcion", "editven_nombre", "asesven_nombre", "editcpa_descripcion", "editalm_descripcion"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::NoFocus);
    }
    for (const char* name : {"editTdo_codigo", "editclt_codigo", "editven_codigo", "asesven_codigo", "editcpa_codigo",
                             "editalm_codigo", "editmon_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    editcot_concepto->setObjectName(QStringLiteral("editcot_concepto"));
    editcot_concepto->setMaximumHeight(48);
    // Without this the Tab key would put a tab character into the comment instead of moving on to
    // the next field.
    editcot_concepto->setTabChangesFocus(true);
    rbPorMayor->setObjectName(QStringLiteral("rbPorMayor"));
    rbDetalle->setObjectName(QStringLiteral("rbDetalle"));
    cbImprimirPrecio->setObjectName(QStringLiteral("cbImprimirPrecio"));
    pnlImprimirPrecio->setObjectName(QStringLiteral("pnlImprimirPrecio"));
    btnGrabar->setObjectName(QStringLiteral("btnGrabar"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));

    auto* form = new QGridLayout;
    int row = 0;
    // Places a caption, its field and an optional second box side by side. The row is captured by
    // reference, so each ++row below moves the later calls down. Column 3 starts the right half:
    // the caption goes to column 3 and the field to column 4, beside a left group in columns 0 to
    // 2.
    const auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr, int column = 0) {
        form->addWidget(new QLabel(caption, this), row, column);
        form->addWidget(first, row, column + 1);
        if (second)
            form->addWidget(second, row, column + 2);
    };
    line(QStringLiteral("Tipo Documento"), edit("editTdo_codigo"), edit("editTdo_descripcion"));
    line(QString::fromUtf8("Número"), edit("editcot_codigo"), nullptr, 3);
    ++row;
    line(QStringLiteral("Cliente"), edit("editclt_codigo"), edit("editclt_nombres"));
    line(QStringLiteral("Fecha"), edit("editcot_fecha"), nullptr, 3);
    ++row;
    form->addWidget(new QLabel(QString::fromUtf8("Dirección"), this), row, 0);
    form->addWidget(edit("editclt_direccion"), row, 1, 1, 2);
    line(QString::fromUtf8("Teléfono"), edit("editclt_telefono"), nullptr, 3);
    ++row;
    line(QStringLiteral("Vendedor"), edit("editven_codigo"), edit("editven_nombre"));
    line(QStringLiteral("Contacto"), edit("editclt_contacto"), nullptr, 3);
    ++row;
    line(QStringLiteral("Referido por"), edit("asesven_codigo"), edit("asesven_nombre"));
    line(QStringLiteral("Moneda"), edit("editmon_codigo"), nullptr, 3);
    ++row;
    line(QStringLiteral("Condición"), edit("editcpa_codigo"), edit("editcpa_descripcion"));
    line(QStringLiteral("Tasa"), edit("editmon_tasa"), nullptr, 3);
    ++row;
    line(QString::fromUtf8("Almacén"), edit("editalm_codigo"), edit("editalm_descripcion"));
    line(QStringLiteral("% Descuento"), edit("editcot_porciento_descuento"), nullptr, 3);
    ++row;
    form->addWidget(new QLabel(QStringLiteral("Comentario"), this), row, 0);
    form->addWidget(editcot_concepto, row, 1, 1, 2);
    auto* priceType = new QGroupBox(QStringLiteral("Tipo Precio"), this);
    priceType->setObjectName(QStringLiteral("rgTipoPrecio"));
    auto* priceTypeLayout = new QHBoxLayout(priceType);
    priceTypeLayout->addWidget(rbPorMayor);
    priceTypeLayout->addWidget(rbDetalle);
    form->addWidget(priceType, row, 3, 1, 2);
    form->setColumnStretch(2, 1);

    // Creates sgDetalle, which the layout and clearScreen below use; it must come before both.
    buildGrid();
    // Enter (Tab) goes from the document type on to the customer: a new quotation
    // takes its number at the save and is dated today. The number and the date come
    // before the type, where Shift+Tab reaches them to reopen a quotation.
    QWidget::setTabOrder(edit("editcot_fecha"), edit("editTdo_codigo"));

    // The totals under the grid: five sections under their titles.
    auto* titles = new QHBoxLayout;
    for (const char* title : {"Monto Bruto", "Monto Descuento", "Sub Total", "Monto Impuesto", "Monto Neto"}) {
        auto* label = new QLabel(QString::fromLatin1(title), this);
        label->setAlignment(Qt::AlignCenter);
        titles->addWidget(label);
    }
    // The model has no rows because the amounts are the header texts themselves: showTotals writes
    // them with setHeaderData and totalText reads them from there. A bare header view is enough to
    // show them.
    m_totalsModel = new QStandardItemModel(0, 5, this);
    hcTotales = new QHeaderView(Qt::Horizontal, this);
    hcTotales->setObjectName(QStringLiteral("hcTotales"));
    hcTotales->setModel(m_totalsModel);
    hcTotales->setSectionResizeMode(QHeaderView::Stretch);
    hcTotales->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hcTotales->setFixedHeight(hcTotales->fontMetrics().height() + 10);

    auto* printPrices = new QHBoxLayout(pnlImprimirPrecio);
    printPrices->setContentsMargins(0, 0, 0, 0);
    printPrices->addWidget(cbImprimirPrecio);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pnlImprimirPrecio);
    buttons->addStretch(1);
    for (QPushButton* button : {btnGrabar, btnImprimir, btnCerrar, btnLimpiar})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sgDetalle, 1);
    layout->addLayout(titles);
    layout->addWidget(hcTotales);
    layout->addLayout(buttons);
    resize(860, 600);

    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnCerrar, &QPushButton::clicked, this, [this] { btnCerrarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    m_exits.add(edit("editTdo_codigo"), [this] { editTdo_codigoExit(); });
    m_exits.add(edit("editcot_codigo"), [this] { editcot_codigoExit(); });
    m_exits.add(edit("editclt_codigo"), [this] { editclt_codigoExit(); });
    m_exits.add(edit("editven_codigo"), [this] { editven_codigoExit(); });
    m_exits.add(edit("asesven_codigo"), [this] { asesven_codigoExit(); });
    m_exits.add(edit("editcpa_codigo"), [this] { editcpa_codigoExit(); });
    m_exits.add(edit("editalm_codigo"), [this] { editalm_codigoExit(); });
    m_exits.add(edit("editmon_codigo"), [this] { editmon_codigoExit(); });
    m_exits.add(edit("editcot_fecha"), [this] { editcot_fechaExit(); });
    m_exits.add(edit("editcot_porciento_descuento"), [this] { editcot_porciento_descuentoExit(); });

    // Asked by the price check in keyPress and leaveCell when a user without the right to change
    // prices wants to change one.
    m_authorise = [this] { return AuthoriseApprover(m_dm, this); };
    // The typed text travels to the search window through the session's SearchText, which is
    // cleared afterwards so that it does not carry over into a later search. The answer is the
    // article code the current row holds once the search has returned.
    articleLookup = [this](const QString& typed) {
        Session& s = m_dm.session();
        s.SearchText = typed;
        SearchByFieldCode(m_dm.context(), sgDetalle, QStringLiteral("art_codigo"), this);
        s.SearchText.clear();
        return sgDetalle->cell(sgDetalle->currentRow(), kArticle);
    };
    // Kept as a replaceable function, so that btnImprimirClick hands over the finished report
    // without depending on the preview window itself.
    previewReport = [this](const ReportDocument& doc) { PreviewReport(doc, this); };
    CallOnActivation(this, [this] { FormActivate(); });

    m_settings = LoadQuotationSettings(m_dm.context());
    clearScreen();
}

TFFacProCotizaciones::~TFFacProCotizaciones() = default;

// The box is a child of the window, which deletes it; m_edits merely refers to it, for lookup by
// name and for clearing all the boxes in one loop.
QLineEdit* TFFacProCotizaciones::addEdit(const QString& name)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    m_edits.insert(name, box);
    return box;
}

void TFFacProCotizaciones::buildGrid()
{
    // The grid starts with one row, the blank one in which the first article is typed; clearScreen
    // returns to the same state.
    sgDetalle = new RuleGrid(1, kColumnCount, this);
    sgDetalle->setObjectName(QStringLiteral("sgDetalle"));
    sgDetalle->setHorizontalHeaderLabels({QString::fromUtf8("Artículo"), QString::fromUtf8("Descripción del Artículo"),
                                          QStringLiteral("Referencia"), QStringLiteral("Unidad"),
                                          QStringLiteral("Cantidad"), QStringLiteral("Precio"),
                                          QStringLiteral("Total")});
    sgDetalle->verticalHeader()->hide();
    sgDetalle->setColumnWidth(kDescription, 280);
    // The hidden columns carry what the calculation needs again, such as tax, discount and costs.
    // With no separate line list in the window, the grid row is the sole place these values live
    // between two steps.
    for (int c = kItbis; c < kColumnCount; ++c)
        sgDetalle->setColumnHidden(c, true);
    sgDetalle->setTabKeyNavigation(true);
    sgDetalle->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::DoubleClicked);
    sgDetalle->setColumnRules(
        [](int column) {
            return column == kArticle || column == kDescription || column == kQuantity || column == kPrice;
        },
        [](int column) { return column == kQuantity || column == kPrice || column == kGross; });
    sgDetalle->leaveCell = [this](int row, int column) { return leaveCell(row, column); };
    sgDetalle->enterCell = [this](int row, int column) { enterCell(row, column); };
    sgDetalle->keyPress = [this](const QString& text) { return keyPress(text); };
    // Names the keys the cell editor passes on to the grid. The modifier comparison is exact, so
    // Ctrl+Delete is passed on while a plain Delete stays with the editor and removes a character.
    sgDetalle->editorHandsOver = [](int key, Qt::KeyboardModifiers modifiers) {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
               (key == Qt::Key_Delete && modifiers == Qt::ControlModifier);
    };
    RuleGrid::RowEntry entry;
    entry.lastColumn = kPrice;
    entry.firstColumn = kArticle;
    entry.complete = [this](int row, int) { return completeRow(row); };
    entry.deleteRow = [this](int) {
        // The row goes first, so that readScreen below sees the rows that remain and the
        // recalculation works on their new positions.
        sgDetalle->deleteCurrentRow();
        // The rows now in place are recalculated as a leave of their cells would.
        runExit([this] {
            Quotation q = readScreen();
            RecalculateQuotation(m_dm.context(), m_settings, q);
            writeLines(q.lines);
        });
        showTotals();
    };
    entry.after = [this] { showTotals(); };
    sgDetalle->setRowEntry(entry);
}

// ---------------------------------------------------------------------------
// Reading and showing

QDate TFFacProCotizaciones::typedDate() const
{
    // Blank or malformed text gives an invalid QDate, not an error. Callers that must tell the two
    // apart look at the text as well, as editcot_fechaExit and btnGrabarClick do.
    return QDate::fromString(edit("editcot_fecha")->text().trimmed(), kDateFormat);
}

// Gives one line for each grid row, blank rows included, so that index n in the list is grid row
// n. leaveCell and focusOnIncompleteRow rely on this; skipping blank rows here would shift their
// row numbers. A visible amount that is no number throws out of this function.
QList<QuotationLine> TFFacProCotizaciones::readLines() const
{
    QList<QuotationLine> lines;
    for (int r = 0; r < sgDetalle->rowCount(); ++r) {
        QuotationLine line;
        line.art_codigo = sgDetalle->cell(r, kArticle).trimmed();
        line.art_descripcion = sgDetalle->cell(r, kDescription);
        line.unm_codigo = sgDetalle->cell(r, kUnit).trimmed();
        line.quantity = CellAmount(sgDetalle->cell(r, kQuantity));
        line.price = CellAmount(sgDetalle->cell(r, kPrice));
        line.gross = CellAmount(sgDetalle->cell(r, kGross));
        line.itbis = WrittenNumber(sgDetalle->cell(r, kItbis));
        // Anything but N counts as taxed, so a fresh row whose hidden cell is still blank starts
        // as taxed.
        line.taxed = sgDetalle->cell(r, kTaxed).trimmed().toUpper() != QLatin1String("N");
        line.priceWithoutItbis = WrittenNumber(sgDetalle->cell(r, kPriceWithoutItbis));
        line.discount = WrittenNumber(sgDetalle->cell(r, kDiscount));
        line.lin_codigo = sgDetalle->cell(r, kLine).trimmed();
        line.sbl_codigo = sgDetalle->cell(r, kSubLine).trimmed();
        line.unitCost = WrittenNumber(sgDetalle->cell(r, kUnitCost));
        line.totalCost = WrittenNumber(sgDetalle->cell(r, kTotalCost));
        lines << line;
    }
    return lines;
}

// Grows the grid when needed but does not shrink it: 3 lines written into 5 rows leave the last
// two rows as they were. Whoever needs fewer rows must reset the count first, as showQuotation
// does.
void TFFacProCotizaciones::writeLines(const QList<QuotationLine>& lines)
{
    RuleGrid::RuleScope scope(*sgDetalle);
    sgDetalle->withoutRules([&] {
        if (sgDetalle->rowCount() < lines.size())
            sgDetalle->setRowCount(int(lines.size()));
        for (int r = 0; r < lines.size(); ++r) {
            const QuotationLine& l = lines.at(r);
            const bool article = l.hasArticle();
            sgDetalle->setCell(r, kArticle, l.art_codigo);
            sgDetalle->setCell(r, kDescription, l.art_descripcion);
            sgDetalle->setCell(r, kUnit, l.unm_codigo);
            // A blank row shows empty cells instead of 0.00. What was typed ahead of the article
            // is kept: with no article and quantity 3 the row shows 3.00, while its total below
            // stays blank until there is an article.
            sgDetalle->setCell(r, kQuantity, article || l.quantity != 0 ? Shown(l.quantity) : QString());
            sgDetalle->setCell(r, kPrice, article || l.price != 0 ? Shown(l.price) : QString());
            sgDetalle->setCell(r, kGross, article ? Shown(l.gross) : QString());
            sgDetalle->setCell(r, kItbis, General(l.itbis));
            sgDetalle->setCell(r, kTaxed, l.taxed ? QStringLiteral("S") : QStringLiteral("N"));
            sgDetalle->setCell(r, kPriceWithoutItbis, General(l.priceWithoutItbis));
            sgDetalle->setCell(r, kDiscount, General(l.discount));
            sgDetalle->setCell(r, kLine, l.lin_codigo);
            sgDetalle->setCell(r, kSubLine, l.sbl_codigo);
            sgDetalle->setCell(r, kUnitCost, article ? General(l.unitCost) : QString());
            sgDetalle->setCell(r, kTotalCost, article ? General(l.totalCost) : QString());
        }
    });
}

// Collects the whole screen in one Quotation for the rule functions. Reading it can throw on an
// amount that is no number, in the header as in the grid.
Quotation TFFacProCotizaciones::readScreen()
{
    Quotation q;
    q.tdo_codigo = edit("editTdo_codigo")->text().trimmed();
    // This is the number set by a load or a save, not the text in the number box, so typing over
    // that box does not by itself change which quotation a save refers to.
    q.loadedNumber = m_loadedNumber;
    q.cot_fecha = typedDate();
    q.clt_codigo = edit("editclt_codigo")->text().trimmed();
    q.clt_nombres = edit("editclt_nombres")->text();
    q.clt_direccion = edit("editclt_direccion")->text();
    q.clt_telefono = edit("editclt_telefono")->text();
    q.clt_contacto = edit("editclt_contacto")->text();
    q.ven_codigo = edit("editven_codigo")->text().trimmed();
    q.ven_codigo_asesor = edit("asesven_codigo")->text().trimmed();
    q.cpa_codigo = edit("editcpa_codigo")->text().trimmed();
    q.alm_codigo = edit("editalm_codigo")->text().trimmed();
    q.cot_concepto = editcot_concepto->toPlainText();
    q.discountPercent = CellAmount(edit("editcot_porciento_descuento")->text());
    q.mon_codigo = edit("editmon_codigo")->text().trimmed();
    q.exchangeRate = CellAmount(edit("editmon_tasa")->text());
    q.wholesale = rbPorMayor->isChecked();
    // Comes from the member, as the screen has no box for it; the customer's exit, a load and
    // clearScreen set it.
    q.customerPaysItbis = clt_ind_impuesto;
    q.lines = readLines();
    return q;
}

QString TFFacProCotizaciones::totalText(int section) const
{
    return m_totalsModel->headerData(section, Qt::Horizontal).toString();
}

// Works from the lines now in the grid and not from the header, so it belongs after writeLines;
// called earlier it would add up the figures from before the recalculation.
void TFFacProCotizaciones::showTotals()
{
    Quotation q;
    q.lines = readLines();
    const QuotationTotals t = QuotationTotalsOf(q);
    // Same order as the five titles set in the constructor, since section i of the header stands
    // under title i.
    const Money values[] = {t.gross, t.discount, t.subtotal, t.itbis, t.net};
    for (int i = 0; i < 5; ++i)
        m_totalsModel->setHeaderData(i, Qt::Horizontal, values[i].toText(2));
}

// Leaves out the type, the number and the descriptions next to the codes: editcot_codigoExit puts
// the first two in place before the call and fills the descriptions after it.
void TFFacProCotizaciones::showQuotation(const Quotation& q)
{
    edit("editcot_fecha")->setText(q.cot_fecha.toString(kDateFormat));
    edit("editclt_codigo")->setText(q.clt_codigo);
    edit("editclt_nombres")->setText(q.clt_nombres);
    edit("editclt_telefono")->setText(q.clt_telefono);
    edit("editclt_direccion")->setText(q.clt_direccion);
    edit("editven_codigo")->setText(q.ven_codigo);
    edit("asesven_codigo")->setText(q.ven_codigo_asesor);
    edit("editcpa_codigo")->setText(q.cpa_codigo);
    edit("editalm_codigo")->setText(q.alm_codigo);
    edit("editclt_contacto")->setText(q.clt_contacto);
    editcot_concepto->setPlainText(q.cot_concepto);
    edit("editcot_porciento_descuento")->setText(QString::number(q.discountPercent, 'f', 2));
    edit("editmon_codigo")->setText(q.mon_codigo);
    edit("editmon_tasa")->setText(QString::number(q.exchangeRate, 'f', 2));
    (q.wholesale ? rbPorMayor : rbDetalle)->setChecked(true);
    clt_ind_impuesto = q.customerPaysItbis;
    // Going through zero rows drops the cells of the quotation shown before. The count is then one
    // more than the lines, so 3 lines give 4 rows and the last one is free for the next article.
    sgDetalle->withoutRules([&] {
        sgDetalle->setRowCount(0);
        sgDetalle->setRowCount(int(q.lines.size()) + 1);
    });
    writeLines(q.lines);
    showTotals();
}

// Saving and closing are allowed or barred together. Both click handlers also test their button's
// state, so a direct call while it is disabled does nothing.
void TFFacProCotizaciones::setSaveAndClose(bool enabled)
{
    btnGrabar->setEnabled(enabled);
    btnCerrar->setEnabled(enabled);
}

void TFFacProCotizaciones::focusOn(const QString& name)
{
    // A refusal need not name a field; an empty or unknown name leaves the cursor where it is.
    if (name.isEmpty())
        return;
    if (QWidget* control = findChild<QWidget*>(name))
        m_exits.run([control] { control->setFocus(); });
}

// Runs a step as a field's exit: its refusal is shown and puts the cursor where it
// names.
void TFFacProCotizaciones::runExit(const std::function<void()>& exit)
{
    const ActionResult result = RunAction(m_dm.prompt(), exit);
    if (!result)
        focusOn(result.focus);
}

void TFFacProCotizaciones::openSystemMessage(const QString& text)
{
    ShowSystemMessage(m_dm, m_registry, this, text);
}

// ---------------------------------------------------------------------------
// Activation, clearing, closing

void TFFacProCotizaciones::FormActivate()
{
    // Runs at each activation, not just the first, so settings changed meanwhile take effect when
    // the user comes back to this window.
    Session& s = m_dm.session();
    s.CurrentFormName = QStringLiteral("ffacprocotizaciones");
    m_settings = LoadQuotationSettings(m_dm.context());
    // clearScreen puts in the default codes alone. Running these exits looks the codes up and
    // fills in the names that go with them.
    editclt_codigoExit();
    editven_codigoExit();
    editcpa_codigoExit();
    editalm_codigoExit();
    // A quotation handed over is taken at whichever activation finds it, with its
    // view-only mode, which the screen keeps until another quotation is handed over;
    // a hand-over meant for another window is left.
    std::optional<DocumentHandOver> handedOver;
    // A failure while taking the hand-over is reported and leaves handedOver empty, and the
    // activation goes on as if there had been none.
    RunAction(m_dm.prompt(),
              [&] { handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("CV")})); });
    if (handedOver && handedOver->number > 0)
        m_viewOnly = handedOver->viewOnly;
    // The casts bring the four pointers to one type, which the braced list needs for the loop
    // variable.
    for (QWidget* control : {static_cast<QWidget*>(cbImprimirPrecio), pnlImprimirPrecio,
                             static_cast<QWidget*>(btnGrabar), static_cast<QWidget*>(btnImprimir)})
        control->setVisible(!m_viewOnly);
    if (handedOver) {
        // The type must be in its box before the number's exit runs, because that exit reads it to
        // find the record. A hand-over with number 0 stops after the type, leaving the screen
        // ready for a new quotation of that type.
        edit("editTdo_codigo")->setText(handedOver->type);
        editTdo_codigoExit();
        if (handedOver->number > 0) {
            edit("editcot_codigo")->setText(QString::number(handedOver->number));
            editcot_codigoExit();
        }
    }
}

void TFFacProCotizaciones::closeEvent(QCloseEvent* event)
{
    // These session fields are shared with other windows. They are emptied on closing so that the
    // next window does not act on this one's view-only mode, search text or preset document.
    Session& s = m_dm.session();
    s.DocumentViewOnly = false;
    s.CurrentFormName.clear();
    s.SearchText.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    QWidget::closeEvent(event);
}

void TFFacProCotizaciones::clearScreen()
{
    // The clearing runs through m_exits, which also holds the fields' exit rules, because it
    // empties boxes and moves the focus itself. The view-only mode is left alone: FormActivate
    // sets it before the number's exit calls this function.
    m_exits.run([this] {
        for (QLineEdit* box : m_edits)
            box->clear();
        editcot_concepto->clear();
        sgDetalle->withoutRules([this] {
            sgDetalle->setRowCount(0);
            sgDetalle->setRowCount(1);
        });
        // From here on a save counts as that of a new quotation.
        m_loadedNumber = 0;
        // The remembered article and the running price check belong to a cell that no longer
        // exists; kept, they would be compared with the first row of the next quotation.
        m_articleWhenEntered.clear();
        m_priceCheck.endEntry();
        edit("editcot_fecha")->setText(QDate::currentDate().toString(kDateFormat));
        rbDetalle->setChecked(true);
        cbImprimirPrecio->setChecked(true);
        // Brings the two buttons back after a quotation that could not be edited was on the
        // screen.
        setSaveAndClose(true);
        Quotation defaults;
        // Run as an action so that a failure is shown and the clearing still goes on, with
        // whatever defaults had been filled in by then.
        RunAction(m_dm.prompt(), [&] { ApplyQuotationDefaults(m_dm.context(), defaults); });
        edit("editclt_codigo")->setText(defaults.clt_codigo);
        edit("editven_codigo")->setText(defaults.ven_codigo);
        edit("editcpa_codigo")->setText(defaults.cpa_codigo);
        edit("editalm_codigo")->setText(defaults.alm_codigo);
        // Until a customer's record says otherwise, the quotation is taxed.
        clt_ind_impuesto = true;
        showTotals();
        edit("editTdo_codigo")->setFocus();
    });
}

void TFFacProCotizaciones::btnLimpiarClick() { clearScreen(); }

// ---------------------------------------------------------------------------
// Header exits

void TFFacProCotizaciones::editTdo_codigoExit()
{
    // The old description is cleared first, so that a blank or refused code is not left beside the
    // text of another type.
    QLineEdit* type = edit("editTdo_codigo");
    const QString code = type->text().trimmed();
    edit("editTdo_descripcion")->clear();
    if (code.isEmpty())
        return;
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        edit("editTdo_descripcion")->setText(FindDocumentType(ctx, code).text);
        if (!IsQuotationDocumentType(ctx, code))
            throw Refusal(QStringLiteral("Este documento debe ser tipo Cotizacion de Ventas."))
                .withFocus(type->objectName());
        try {
            // A refusal from the numbering is passed on with this box as its focus, so that
            // runExit brings the cursor back to the type and not to some other field.
            AdvanceDocumentSequence(ctx, code, QString(), false);
        } catch (Refusal& refusal) {
            throw refusal.withFocus(type->objectName());
        }
    });
}

void TFFacProCotizaciones::editcot_codigoExit()
{
    QLineEdit* number = edit("editcot_codigo");
    const QString typed = number->text().trimmed();
    // Emptying the number turns the screen into a new quotation while the customer and the rows
    // stay. After loading 25 and blanking the box, the rows of 25 are saved as those of a new
    // quotation.
    if (typed.isEmpty()) {
        m_loadedNumber = 0;
        edit("editcot_fecha")->setText(QDate::currentDate().toString(kDateFormat));
        setSaveAndClose(true);
        return;
    }
    bool valid = false;
    // The whole text must be a positive whole number: "12a", "0" and "-5" are refused here, before
    // the screen is cleared, so the rows in it are not lost to a typing slip.
    const qint64 wanted = typed.toLongLong(&valid);
    if (!valid || wanted <= 0) {
        runExit([&] {
            throw Refusal(QString::fromUtf8("Número de cotización no válido.")).withFocus(number->objectName());
        });
        return;
    }
    // clearScreen empties the type box and the number box too, so both texts are copied beforehand
    // and put back after it.
    const QString type = edit("editTdo_codigo")->text().trimmed();
    clearScreen();
    m_exits.run([&] {
        edit("editTdo_codigo")->setText(type);
        number->setText(typed);
        edit("editclt_codigo")->setFocus();
    });
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        const auto record = ReadQuotationRecord(ctx, type, wanted);
        // The screen stays cleared with the type and number in place, and m_loadedNumber is still
        // 0 from clearScreen. The focus is back on the number before the message opens.
        if (!record) {
            m_exits.run([number] { number->setFocus(); });
            openSystemMessage(QuotationNotFoundText(type, wanted));
            return;
        }
        const LoadedQuotation loaded = QuotationOfRecord(ctx, *record);
        for (const QString& message : loaded.stateMessages)
            m_dm.prompt().warning(message);
        // Set once the record has been read and converted, so a failed read cannot leave the
        // window pointing at a quotation it does not show.
        m_loadedNumber = wanted;
        showQuotation(loaded.quotation);
        edit("editTdo_descripcion")->setText(record->header.text("tdo_descripcion"));
        edit("editven_nombre")->setText(record->header.text("ven_nombre"));
        edit("asesven_nombre")->setText(record->header.text("asesor_nombre"));
        edit("editcpa_descripcion")->setText(record->header.text("cpa_descripcion"));
        // The other names come with the record; the warehouse's is fetched by its own exit, which
        // needs the code showQuotation has just written.
        editalm_codigoExit();
        // Comes last, because clearScreen enabled both buttons earlier; a quotation that may not
        // be edited has them switched off again here.
        setSaveAndClose(loaded.editable());
    });
}

void TFFacProCotizaciones::editclt_codigoExit()
{
    const QString code = edit("editclt_codigo")->text().trimmed();
    // Without a customer the quotation counts as taxed, the same starting value clearScreen uses.
    if (code.isEmpty()) {
        clt_ind_impuesto = true;
        return;
    }
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        const LookupResult customer = FindCustomer(ctx, code, true);
        // A lookup that ends without a customer and without a refusal leaves the name, address and
        // telephone as they are.
        if (!customer.found())
            return;
        edit("editclt_nombres")->setText(customer.text);
        edit("editclt_direccion")->setText(customer.row->text("clt_direccion"));
        edit("editclt_telefono")->setText(customer.row->text("clt_telefono"));
        // No amounts change here; readScreen hands the flag to the rules the next time the rows
        // are calculated.
        clt_ind_impuesto = customer.row->flag("clt_paga_itbis");
    });
}

void TFFacProCotizaciones::editven_codigoExit()
{
    const QString code = edit("editven_codigo")->text().trimmed();
    edit("editven_nombre")->clear();
    if (code.isEmpty())
        return;
    runExit([&] { edit("editven_nombre")->setText(FindSeller(m_dm.context(), code, true).text); });
}

void TFFacProCotizaciones::asesven_codigoExit()
{
    // Unlike the seller's exit, which leaves an unknown code to the lookup, this one tests the
    // result itself and refuses with the focus on the adviser's box.
    QLineEdit* adviser = edit("asesven_codigo");
    const QString code = adviser->text().trimmed();
    edit("asesven_nombre")->clear();
    if (code.isEmpty())
        return;
    runExit([&] {
        const LookupResult seller = FindSeller(m_dm.context(), code, false);
        if (!seller.found())
            throw Refusal(QStringLiteral("Vendedor no encontrado.")).withFocus(adviser->objectName());
        edit("asesven_nombre")->setText(seller.text);
    });
}

void TFFacProCotizaciones::editcpa_codigoExit()
{
    QLineEdit* term = edit("editcpa_codigo");
    const QString code = term->text().trimmed();
    edit("editcpa_descripcion")->clear();
    if (code.isEmpty())
        return;
    // Uses RunAction directly instead of runExit, so the cursor returns to the payment term
    // whatever field the refusal names, or if it names none.
    const ActionResult result = RunAction(
        m_dm.prompt(), [&] { edit("editcpa_descripcion")->setText(FindPaymentTerm(m_dm.context(), code, true).text); });
    if (!result)
        focusOn(term->objectName());
}

void TFFacProCotizaciones::editalm_codigoExit()
{
    QLineEdit* warehouse = edit("editalm_codigo");
    const QString code = warehouse->text().trimmed();
    edit("editalm_descripcion")->clear();
    if (code.isEmpty())
        return;
    // The refusal below carries no field, so the focus is set here after the action has failed.
    // This exit also serves loads and activations, which use it to fill in the name.
    const ActionResult result = RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindWarehouse(m_dm, code, false);
        if (!found.found())
            throw Refusal(QString::fromUtf8("Almacén no encontrado."));
        edit("editalm_descripcion")->setText(found.text);
    });
    if (!result)
        focusOn(warehouse->objectName());
}

void TFFacProCotizaciones::editmon_codigoExit()
{
    QLineEdit* currency = edit("editmon_codigo");
    const QString code = currency->text().trimmed();
    if (code.isEmpty())
        return;
    runExit([&] {
        // The rate is the one for the date in the date box, so the date should be right before the
        // currency is left. A blank currency returned above and keeps the rate already shown.
        const auto rate = QuotationCurrencyRate(m_dm.context(), code, typedDate());
        if (!rate)
            throw Refusal(QStringLiteral("Esta moneda no existe.")).withFocus(currency->objectName());
        edit("editmon_tasa")->setText(Shown(*rate));
    });
}

void TFFacProCotizaciones::editcot_fechaExit()
{
    QLineEdit* date = edit("editcot_fecha");
    // A blank date passes, here and at the save; a text that is no date is refused in both places.
    if (date->text().trimmed().isEmpty() || typedDate().isValid())
        return;
    runExit([&] { throw Refusal(QString::fromUtf8("Fecha no válida.")).withFocus(date->objectName()); });
}

void TFFacProCotizaciones::editcot_porciento_descuentoExit()
{
    QLineEdit* percent = edit("editcot_porciento_descuento");
    runExit([&] {
        // This first reading tests the text, replacing the general number error with a message and
        // focus of this field. The value is then read again for the check of its range.
        try {
            AmountTextToNumber(percent->text());
        } catch (const UserError&) {
            throw Refusal(QString::fromUtf8("Porcentaje de descuento no válido.")).withFocus(percent->objectName());
        }
        CheckQuotationDiscountPercent(AmountTextToNumber(percent->text()));
        // Every row takes the new percent at once.
        Quotation q = readScreen();
        RecalculateQuotation(m_dm.context(), m_settings, q);
        writeLines(q.lines);
        showTotals();
    });
}

// ---------------------------------------------------------------------------
// The grid

void TFFacProCotizaciones::enterCell(int row, int column)
{
    // No cell is current, for example while the grid has no rows, so a price check in progress
    // ends.
    if (row < 0 || column < 0) {
        m_priceCheck.endEntry();
        return;
    }
    // leaveCell hands this code to the article rule, which can then tell a changed article from
    // one merely passed through. It is also taken on the description, from where the cursor can
    // step back to the article.
    if (column == kArticle || column == kDescription)
        m_articleWhenEntered = sgDetalle->cell(row, kArticle).trimmed();
    // The price as it stood on entry is remembered, since leaveCell may have to put it back.
    // Entering another column ends the check, so an old price is not held against a different
    // cell.
    if (column == kPrice)
        m_priceCheck.enterCell(row, column, sgDetalle->cell(row, column));
    else
        m_priceCheck.endEntry();
    Session& s = m_dm.session();
    // Tells the session which code a search from this cell is about; the columns not named here
    // leave the previous value standing.
    if (column == kArticle || column == kDescription)
        s.SearchFieldOfGrid = QStringLiteral("art_codigo");
    else if (column == kUnit)
        s.SearchFieldOfGrid = QStringLiteral("unm_codigo");
}

bool TFFacProCotizaciones::keyPress(const QString&)
{
    const int row = sgDetalle->currentRow();
    const int column = sgDetalle->currentColumn();
    // Just the price needs permission before it is changed; typing in other columns goes straight
    // through.
    if (column != kPrice)
        return true;
    const ActionResult allowed = RunAction(m_dm.prompt(), [&] {
        // The check comes before the character enters the cell, so a refused user has changed
        // nothing yet. The returned false tells the grid that the key was not accepted.
        m_priceCheck.beforeCharacter(row, column, sgDetalle->cell(row, column), m_settings.userMayChangePrices,
                                     m_authorise);
    });
    return allowed.completed;
}

// Applies the rules of the cell being left and returns whether the cursor may go. It works on a
// Quotation read from the screen and writes the lines back if all the rules passed; after a
// refusal the typed text stays in the cell to be corrected.
bool TFFacProCotizaciones::leaveCell(int row, int column)
{
    // A row outside the grid, such as one just deleted, has nothing to check and must not hold the
    // cursor.
    if (row < 0 || row >= sgDetalle->rowCount())
        return true;
    if (column != kArticle && column != kQuantity && column != kPrice && column != kDiscount)
        return true;
    // Text still in the cell editor is not in the cell yet; without this readScreen would
    // calculate with the value from before the typing.
    sgDetalle->commitEditor();
    RuleGrid::RuleScope scope(*sgDetalle);
    Quotation q;
    const ActionResult passed = RunAction(m_dm.prompt(), [&] {
        // Read inside the action because an amount that is no number throws, and that must hold
        // the cursor like the other refusals.
        q = readScreen();
        const SessionContext ctx = m_dm.context();
        if (column == kArticle) {
            // The article rule receives the whole quotation with the row, the code held on entry
            // and the search to open. The amount rules further down are skipped for this column.
            QuotationArticleLeave(ctx, m_settings, q, row, m_articleWhenEntered, articleLookup);
            return;
        }
        if (column == kPrice) {
            // A price changed without the right goes back to the price it had.
            if (const auto restore = m_priceCheck.leaveCell(row, column, sgDetalle->cell(row, column),
                                                            m_settings.userMayChangePrices, m_authorise)) {
                // The restored price is calculated, written and totalled before the throw, because
                // the throw makes the action fail and the writeLines after it is then skipped. A
                // price of 100 typed over as 80 without approval is back at 100 when the message
                // appears.
                q.lines[row].price = CellAmount(*restore);
                QuotationAmountLeave(ctx, m_settings, q, row);
                writeLines(q.lines);
                showTotals();
                throw Refusal(PriceChangeRefusedText());
            }
        }
        if (column == kQuantity)
            CheckQuotationQuantity(q.lines.at(row));
        // A row without an article has nothing to calculate, so a quantity typed ahead is merely
        // kept.
        if (q.lines.at(row).hasArticle())
            QuotationAmountLeave(ctx, m_settings, q, row);
        // Looks at the whole quotation, not just this row, since one large row can push the sum
        // out of range.
        CheckQuotationFiguresInRange(q);
    });
    // Shown inside an action as well: a quantity or price past any amount is refused
    // there, the cursor kept in the cell.
    const ActionResult shown = RunAction(m_dm.prompt(), [&] {
        // After a refusal the lines are not written, as q may be half calculated; the totals are
        // still refreshed from what the grid holds.
        if (passed)
            writeLines(q.lines);
        showTotals();
    });
    return passed && shown;
}

std::optional<int> TFFacProCotizaciones::completeRow(int row)
{
    // The price cell is left for the next row: its rules run first.
    if (!leaveCell(row, kPrice))
        return std::nullopt;
    // Read after leaveCell, which may have rewritten the row. A missing quantity or price brings a
    // warning but does not stop the entry: with quantity 0 and price 50 in row 3 the user is
    // warned and row 4 is returned.
    const double quantity = CellAmount(sgDetalle->cell(row, kQuantity));
    const double price = CellAmount(sgDetalle->cell(row, kPrice));
    if (!(quantity > 0))
        m_dm.prompt().warning(QStringLiteral("No ha especificado ninguna Cantidad."));
    if (!(price > 0))
        m_dm.prompt().warning(QString::fromUtf8("No ha especificado ningún precio."));
    return row + 1;
}

// ---------------------------------------------------------------------------
// Save, close, print

void TFFacProCotizaciones::btnGrabarClick()
{
    if (!btnGrabar->isEnabled())
        return;
    // The button can be pressed while a cell is being edited; its text has to reach the grid
    // before the screen is read.
    sgDetalle->commitEditor();
    // Taken before the action, because a successful save changes m_loadedNumber.
    const bool isNew = m_loadedNumber == 0;
    const ActionResult saved = RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        // The date's exit lets the user go on after its message, so the date is tested again
        // before anything is stored.
        if (!edit("editcot_fecha")->text().trimmed().isEmpty() && !typedDate().isValid())
            throw Refusal(QString::fromUtf8("Fecha no válida.")).withFocus(QStringLiteral("editcot_fecha"));
        Quotation q = readScreen();
        // Every row at the discount now in the header before anything is stored.
        RecalculateQuotation(ctx, m_settings, q);
        // The recalculated rows are shown before the check, so that a refused save leaves on
        // screen the same figures that were refused.
        writeLines(q.lines);
        showTotals();
        CheckQuotationBeforeSave(ctx, q);
        const QuotationSaveResult result = SaveQuotation(ctx, q);
        // Keeping the number makes the next press of the button a save of this same quotation
        // instead of a second new one.
        m_loadedNumber = result.number;
        edit("editcot_codigo")->setText(QString::number(result.number));
    });
    if (!saved) {
        // A new quotation that failed holds no number: a later save takes its own.
        if (isNew) {
            m_loadedNumber = 0;
            edit("editcot_codigo")->clear();
        }
        // The focus of a refusal can name a column of the rows instead of a box. A column alone
        // does not tell the row, so that has to be searched for.
        if (const std::optional<LineField> field = LineFieldOfFocus(saved.focus))
            focusOnIncompleteRow(*field);
        else
            focusOn(saved.focus);
        return;
    }
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

void TFFacProCotizaciones::focusOnIncompleteRow(LineField field)
{
    // The first row the row-completion rule refuses, in the cell it names.
    const Quotation q = readScreen();
    const SessionContext ctx = m_dm.context();
    for (int row = 0; row < q.lines.size(); ++row) {
        // The grid usually ends in a blank row; it is not an incomplete one and must not catch the
        // cursor.
        if (!QuotationRowHoldsAnything(q.lines.at(row)))
            continue;
        try {
            // The check is run again purely to find the row: its refusal is the signal and its
            // text is dropped, as btnGrabarClick has already shown the message.
            CheckQuotationRowComplete(ctx, q, row);
        } catch (const Refusal&) {
            const int column = field == LineField::Quantity ? kQuantity : field == LineField::Price ? kPrice : kArticle;
            m_exits.run([&] {
                sgDetalle->setFocus();
                sgDetalle->moveCursor(row, column);
            });
            return;
        }
    }
}

qint64 TFFacProCotizaciones::numberToUse()
{
    // Takes the number in the box, which may be one that was typed and not loaded. It returns 0
    // for a blank, unreadable or non-positive text, after warning the user, so callers just stop
    // at 0.
    const QString typed = edit("editcot_codigo")->text().trimmed();
    bool valid = false;
    const qint64 number = typed.toLongLong(&valid);
    if (valid && number > 0)
        return number;
    focusOn(QStringLiteral("editcot_codigo"));
    m_dm.prompt().warning(QString::fromUtf8("Debe especificar un número de cotización"));
    return 0;
}

void TFFacProCotizaciones::btnCerrarClick()
{
    if (!btnCerrar->isEnabled())
        return;
    // This button closes the quotation, not the window. It acts on the type and number in the
    // boxes, so unsaved changes to the rows play no part.
    const QString type = edit("editTdo_codigo")->text().trimmed();
    if (type.isEmpty()) {
        focusOn(QStringLiteral("editTdo_codigo"));
        m_dm.prompt().warning(QStringLiteral("Debe especificar un tipo de documento"));
        return;
    }
    const qint64 number = numberToUse();
    if (number == 0)
        return;
    Prompt& prompt = m_dm.prompt();
    // The second question is asked only after a yes to the first; a no to either ends here with
    // nothing changed.
    if (!prompt.confirm(QStringLiteral("Desea cerrar la esta cotización?")) ||
        !prompt.confirm(QString::fromUtf8("Está seguro(a) de cerrar la esta cotización?")))
        return;
    bool closed = false;
    const ActionResult result = RunAction(prompt, [&] { closed = CloseQuotation(m_dm.context(), type, number); });
    // Two outcomes are kept apart: a failed action has already been reported by RunAction, while a
    // completed one with closed still false means there was no such quotation.
    if (!result)
        return;
    if (!closed) {
        prompt.warning(QuotationNotFoundText(type, number));
        return;
    }
    // The buttons describe the quotation on the screen, so they are switched off just when that is
    // the one closed. With 25 loaded and 30 typed and closed, 25 would stay editable.
    if (number == m_loadedNumber)
        setSaveAndClose(false);
    prompt.info(QString::fromUtf8("Cotización cerrada satisfactoriamente."));
}

void TFFacProCotizaciones::btnImprimirClick()
{
    const QString type = edit("editTdo_codigo")->text().trimmed();
    const qint64 number = numberToUse();
    if (number == 0)
        return;
    RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        // The print comes from the stored record, so changes not yet saved do not appear on it.
        // The currency, the adviser's name and the choice to print prices are taken from the
        // screen.
        const auto record = ReadQuotationRecord(ctx, type, number);
        if (!record)
            throw Refusal(QString::fromUtf8("Transacción no encontrada."));
        QuotationPrintOptions options;
        options.currency = edit("editmon_codigo")->text().trimmed();
        options.adviserName = edit("asesven_nombre")->text();
        options.printPrices = cbImprimirPrecio->isChecked();
        // The setting is a text, and a small s counts as well as a capital one.
        options.groupByLine = m_settings.groupByLine.toUpper() == QLatin1String("S");
        options.itbisOnQuotation = m_settings.itbisOnQuotation;
        options.underlinedTitle = ctx.session.LocationIndicator;
        const QString logo = record->header.text("loc_logo").trimmed();
        // The logo needs the document type's flag, a path and a file that exists at that path; if
        // one is missing, the report is made without setting a logo file.
        if (record->header.flag("tdo_ind_logo") && !logo.isEmpty() && QFile::exists(logo))
            options.logoFile = logo;
        previewReport(m_layout.render(*record, options));
    });
}

// ---------------------------------------------------------------------------

void RegisterQuotationWindow(WindowRegistry& registry, Tfdatamodulo& dm)
{
    // The factory outlives this call, so it captures pointers by value; the data module and the
    // registry must still exist when the window is built and while it is open.
    Tfdatamodulo* module = &dm;
    const WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFFacProCotizaciones"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFFacProCotizaciones(*module, windows, parent);
    });
}

}  // namespace quorbit
