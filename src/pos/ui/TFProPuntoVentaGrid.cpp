/*
 * Handles the work on the sale form's detail grid: choosing, finding, deleting and commenting
 * rows, taking discounts off and asking a price. Most signals connected in buildGridOperations
 * reach their handler through runGridAction, which passes the work to RunAction and, when it
 * fails, puts the cursor in the field the result names. Changes are made in m_sale first, and the
 * grid, totals and boxes are then redrawn from it. Choosing a row goes the other way, from cell
 * texts to the entry boxes, with m_selectedRow remembering the choice.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosAmounts.h"
#include "pos/PosArticleLookup.h"
#include "pos/PosGridOperations.h"
#include "pos/PosItemEntry.h"
#include "pos/PosRecalculation.h"
#include "pos/PosSupervisorRules.h"
#include "pos/ui/PosGridCellDelegate.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

namespace {

const QString kGridDateFormat = QStringLiteral("dd/MM/yyyy");
// Cells are read and written by these positions, so they must agree with the order in which the
// grid's columns are filled.
constexpr int kArticleColumn = 0;
constexpr int kUnitColumn = 6;
constexpr int kQuantityColumn = 2;
constexpr int kDiscountColumn = 4;
constexpr int kPriceColumn = 3;
constexpr int kItbisColumn = 8;
constexpr int kNetColumn = 9;
constexpr int kCommentColumn = 19;

// A locked entry field is grey, read-only and left out of the tab order; an open one
// takes its colour back (money-green for a discount a supervisor unlocked).
void ShowLocked(QLineEdit* field, bool locked, const QColor& openColour = QColor())
{
    field->setReadOnly(locked);
    field->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    // The open colour comes from the application's palette and not from the field's own, because
    // the field's own Base may still be the grey of an earlier lock.
    QPalette colours = field->palette();
    if (locked)
        colours.setColor(QPalette::Base, field->palette().color(QPalette::Button));
    else
        colours.setColor(QPalette::Base, openColour.isValid() ? openColour : QApplication::palette(field).color(QPalette::Base));
    field->setPalette(colours);
}

}  // namespace

// Needs the edits, btnBorrar and sgDetalle to exist already, since they are looked up here to be
// connected; btn1 is added first so that the lookup after it finds the button.
void TFProPuntoVenta::buildGridOperations()
{
    // The line discount button stands at the right of the discount's caption.
    if (auto* entry = findChild<QWidget*>(QStringLiteral("pnlEntrada")))
        if (auto* entryGrid = qobject_cast<QGridLayout*>(entry->layout()))
            entryGrid->addWidget(addButton("btn1", QStringLiteral("..."), entry), 0, 3, Qt::AlignRight);
    connect(m_buttons.value(QStringLiteral("btn1")), &QPushButton::clicked, this,
            [this] { runGridAction([this] { btn1Click(); }); });
    connect(m_buttons.value(QStringLiteral("btnBorrar")), &QPushButton::clicked, this,
            [this] { runGridAction([this] { btnBorrarClick(); }); });

    // editingFinished comes both on Enter and when the cursor leaves the box, so each of these
    // handlers must cope with running again on an empty or unchanged box.
    const std::pair<const char*, void (TFProPuntoVenta::*)()> exits[] = {
        {"edititem", &TFProPuntoVenta::edititemExit},
        {"editdfa_comentario", &TFProPuntoVenta::editdfa_comentarioExit},
        {"edipart_codigo", &TFProPuntoVenta::edipart_codigoExit}};
    for (const auto& [name, handler] : exits) {
        connect(m_edits.value(QString::fromLatin1(name)), &QLineEdit::editingFinished, this,
                [this, handler] { runGridAction([this, handler] { (this->*handler)(); }); });
    }
    sgDetalle->setItemDelegate(new PosGridCellDelegate(sgDetalle));
    // A click on another cell raises both this signal and cellClicked, so sgDetalleClick can run
    // twice for one choice. That does no harm because it only writes the same values again.
    connect(sgDetalle, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { sgDetalleRowSelected(row); });
    // A click on the row already current chooses it again.
    connect(sgDetalle, &QTableWidget::cellClicked, this, [this](int row, int column) {
        sgDetalleLookupContext(row, column);
        sgDetalleClick(row);
    });
}

// What the F5 search looks up while the grid has the focus: the units of the row's
// article in the unit column, articles in the article column, nothing elsewhere.
void TFProPuntoVenta::sgDetalleLookupContext(int row, int column)
{
    // The search field is emptied first, so a click in any other column leaves none set.
    // SearchArticleForUnits then keeps its earlier value and means something only while
    // SearchFieldOfGrid is filled.
    Session& s = m_dm.session();
    s.SearchFieldOfGrid.clear();
    const QTableWidgetItem* item = sgDetalle->item(row, kArticleColumn);
    const QString rowArticle = item ? item->text().trimmed() : QString();
    if (column == kUnitColumn) {
        s.SearchFieldOfGrid = QStringLiteral("unm_codigo");
        s.SearchArticleForUnits = rowArticle;
    } else if (column == kArticleColumn) {
        s.SearchFieldOfGrid = QStringLiteral("art_codigo");
        s.SearchArticleForUnits = rowArticle;
    }
}

void TFProPuntoVenta::runGridAction(const std::function<void()>& action)
{
    // Handlers may throw a Refusal freely: RunAction stands around them, and the result tells
    // whether they finished and which field is to be corrected.
    const ActionResult result = RunAction(m_dm.prompt(), action);
    if (result || result.focus.isEmpty())
        return;
    if (QLineEdit* field = m_edits.value(result.focus)) {
        // Qt gives no focus to a disabled widget, and sgDetalleClick disables the article box
        // while an item row is chosen, so the field is enabled first.
        field->setEnabled(true);
        field->setFocus();
    }
}

void TFProPuntoVenta::lockEntryFields(bool genericArticle)
{
    // EntryPriceEditable takes an article row, so a small one is made that carries nothing but the
    // generic flag, "S" or "N".
    Row article;
    article.insert(QStringLiteral("art_ind_generico"), genericArticle ? QStringLiteral("S") : QStringLiteral("N"));
    m_edits.value(QStringLiteral("editprecio"))->setReadOnly(!EntryPriceEditable(m_state, article));
    ShowLocked(m_edits.value(QStringLiteral("editdescuento")), !EntryDiscountEditable(m_state));
}

// ---------------------------------------------------------------------------------
// Deleting, locating and commenting rows

void TFProPuntoVenta::btnBorrarClick()
{
    // A deletion that was not carried out returns false, and the screen then stays as it is.
    if (!DeletePosRowAuthorised(m_sale, m_state, sgDetalle->currentRow(), m_authorise))
        return;
    // Removing a line shifts the rows below it, so a row index remembered from before can no
    // longer be used.
    m_pendingRow = -1;
    const QList<PosLine> lines = m_sale.lines;
    setLines(lines);
    showTotals();
    // Lines count from 0, so with 3 lines left this picks row 3, just past the last item.
    // sgDetalleClick then sees no item there and leaves the article box open for the next entry.
    sgDetalle->setCurrentCell(int(lines.size()), 0);
    // The English locale groups thousands with commas, so 1234 shows as 1,234 whatever the
    // machine's own locale.
    m_edits.value(QStringLiteral("editcantidadproductos"))
        ->setText(QLocale(QLocale::English).toString(m_sale.totals.itemCount));
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    article->setEnabled(true);
    article->setFocus();
}

void TFProPuntoVenta::edititemExit()
{
    QLineEdit* item = m_edits.value(QStringLiteral("edititem"));
    const QString code = item->text().trimmed();
    if (code.isEmpty())
        return;
    int row = -1;
    try {
        row = LocateItem(m_dm.context(), m_sale.lines, code);
    } catch (const Refusal&) {
        // A code naming no article stays to be corrected; an article that is not on
        // this ticket leaves the box empty for the next search.
        if (FindPosArticle(m_dm.context(), code))
            item->clear();
        // Thrown on so that RunAction, in runGridAction, still handles the refusal.
        throw;
    }
    // Moving the current cell also fires currentCellChanged, which fills the entry boxes and the
    // comment box for the row found.
    sgDetalle->setCurrentCell(row, 0);
    sgDetalle->setFocus();
    item->clear();
}

void TFProPuntoVenta::editdfa_comentarioExit()
{
    // The current row can be -1 or the blank row after the items; a comment has no line to go to
    // there.
    const int row = sgDetalle->currentRow();
    if (row < 0 || row >= m_sale.lines.size())
        return;
    SetLineComment(m_sale, row, m_edits.value(QStringLiteral("editdfa_comentario"))->text());
    // The cell is filled from the line and not from the box, so it shows what SetLineComment
    // actually stored.
    if (QTableWidgetItem* cell = sgDetalle->item(row, kCommentColumn))
        cell->setText(m_sale.lines.at(row).comment);
}

void TFProPuntoVenta::sgDetalleRowSelected(int row)
{
    const bool itemRow = row >= 0 && row < m_sale.lines.size();
    QLineEdit* comment = m_edits.value(QStringLiteral("editdfa_comentario"));
    // Filling the box by program must not look like typing to whatever listens to its signals.
    const QSignalBlocker quiet(comment);
    comment->setText(itemRow ? m_sale.lines.at(row).comment : QString());
    // While the grid is being redrawn the current cell can move by itself; the entry boxes are
    // left alone then.
    if (!m_drawingGrid)
        sgDetalleClick(row);
}

void TFProPuntoVenta::sgDetalleClick(int row)
{
    // A cell without an item reads as empty text, so choosing a blank row empties the four entry
    // boxes below.
    auto cell = [this, row](int column) {
        const QTableWidgetItem* item = sgDetalle->item(row, column);
        return item ? item->text() : QString();
    };
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    QLineEdit* price = m_edits.value(QStringLiteral("editprecio"));
    QLineEdit* quantity = m_edits.value(QStringLiteral("editcantidad"));
    QLineEdit* discount = m_edits.value(QStringLiteral("editdescuento"));
    article->setText(cell(kArticleColumn));
    price->setText(cell(kPriceColumn));
    quantity->setText(cell(kQuantityColumn));
    discount->setText(cell(kDiscountColumn));
    QPushButton* remove = m_buttons.value(QStringLiteral("btnBorrar"));
    // A row inside the list still counts as no item when its line has no article yet.
    const bool itemRow = row >= 0 && row < m_sale.lines.size() && m_sale.lines.at(row).hasArticle();
    m_selectedRow = itemRow ? row : -1;
    remove->setEnabled(itemRow);
    // The article of an existing row is not changed in place: the box stays disabled until a blank
    // row is chosen or another handler opens it.
    article->setEnabled(!itemRow);
    if (!itemRow)
        return;
    // The net unit price and the subtotal of the row, as the entry shows them.
    const double unitPrice = AmountTextToNumber(price->text());
    // The discount is rounded before it is subtracted, and the subtotal uses the rounded net
    // price, so the boxes agree with each other. Price 99.99 at 15% gives 14.9985, rounded to
    // 15.00, then a net price of 84.99; a quantity of 3 makes a subtotal of 254.97.
    const Money unitDiscount =
        Money::fromDouble(AmountTextToNumber(discount->text()) / 100 * unitPrice, Rounding::RoundToDecimals(2));
    const Money netUnitPrice = Money::fromDouble(unitPrice - unitDiscount.toDouble(), Rounding::RoundToDecimals(2));
    QLineEdit* net = m_edits.value(QStringLiteral("editprecioneto"));
    net->setText(netUnitPrice.toText(2));
    net->setToolTip(unitDiscount.toPlainText(2));
    m_edits.value(QStringLiteral("editsubtotal"))
        ->setText(Money::fromProduct(AmountTextToNumber(quantity->text()), netUnitPrice.toDouble(), Rounding::TiesToEven())
                      .roundTo2Decimals()
                      .toText(2));
}

void TFProPuntoVenta::entryKeyBack(QObject* field)
{
    // Set before the cursor moves, because setFocus runs the focus events of the box being left at
    // once and they can already read it.
    m_state.movingBackward = true;
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    QLineEdit* quantity = m_edits.value(QStringLiteral("editcantidad"));
    QLineEdit* price = m_edits.value(QStringLiteral("editprecio"));
    if (field == quantity) {
        article->setEnabled(true);
        article->setFocus();
    } else if (field == price) {
        quantity->setFocus();
    } else if (field == m_edits.value(QStringLiteral("editdescuento"))) {
        price->setFocus();
    }
}

// ---------------------------------------------------------------------------------
// Removing the discounts

void TFProPuntoVenta::BitBtn8Click()
{
    Prompt& prompt = m_dm.prompt();
    if (!prompt.confirm(QStringLiteral("Desea quitar el descuento a esta factura?")))
        return;
    if (!prompt.confirm(QStringLiteral("Está seguro(a) de quitar el descuento a esta factura?")))
        return;
    // Both questions must be answered yes before anything in the sale changes.
    RemoveLineDiscounts(m_sale.lines);
    // The global discount goes too, or the recomputation would give it back to the rows.
    m_sale.header.globalDiscountPercent = 0;
    // The messages are kept until lines and totals are redrawn, so the warnings appear over the
    // new amounts.
    const QStringList messages = Recalcular(m_dm.context(), m_sale, m_state);
    setLines(m_sale.lines);
    m_edits.value(QStringLiteral("editdescuentogbl"))->setText(QStringLiteral("0.00"));
    showTotals();
    PanelReImpresion->hide();
    for (const QString& message : messages)
        prompt.warning(message);
}

// ---------------------------------------------------------------------------------
// Keys typed into the grid

bool TFProPuntoVenta::sgDetalleKeyDown(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl, so a plain Delete does not remove a row. The key counts
    // as handled even when the deletion is refused.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        runGridAction([this] { btnBorrarClick(); });
        return true;
    }
    const QString typed = event->text();
    // Arrows, Enter and similar keys carry no printable text; returning false leaves them to the
    // caller.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    // No key changes a cell; the price column's keys may call for a supervisor.
    const int column = sgDetalle->currentColumn();
    if (column == kPriceColumn) {
        const int row = sgDetalle->currentRow();
        // The outcome of the check does not alter the return value: a printable key in the price
        // column is reported as handled either way.
        runGridAction([this, row] { CheckPriceColumnKey(m_dm.context(), m_sale, m_state, row, m_authorise); });
    }
    return column == kPriceColumn || column == kItbisColumn || column == kNetColumn;
}

// ---------------------------------------------------------------------------------
// Price inquiry and the line discount

void TFProPuntoVenta::edipart_codigoExit()
{
    QLineEdit* code = m_edits.value(QStringLiteral("edipart_codigo"));
    const QString typed = code->text().trimmed();
    if (typed.isEmpty())
        return;
    QLineEdit* description = m_edits.value(QStringLiteral("editarticulop"));
    QLineEdit* price = m_edits.value(QStringLiteral("editpreciop"));
    QLineEdit* otherPrice = m_edits.value(QStringLiteral("editpreciopm"));
    PriceInquiry inquiry;
    try {
        // The answer depends on the date and quantity now in the entry boxes, not only on the
        // code; the sale itself is not touched.
        inquiry = InquirePrice(m_dm.context(), typed,
                               QDate::fromString(m_edits.value(QStringLiteral("editfac_fecha"))->text(), kGridDateFormat),
                               AmountTextToNumber(m_edits.value(QStringLiteral("editcantidad"))->text()));
    } catch (const Refusal&) {
        // Emptied so that the price of an earlier article does not stand beside a refused code,
        // which itself stays to be corrected.
        for (QLineEdit* box : {description, price, otherPrice})
            box->clear();
        otherPrice->setToolTip(QString());
        throw;
    }
    // The code found replaces the one typed, as the two may differ.
    code->setText(inquiry.articleCode);
    description->setText(inquiry.description);
    price->setText(inquiry.price.toText(2));
    otherPrice->setText(inquiry.otherPrice.toText(2));
    otherPrice->setToolTip(inquiry.offerDiscountAmount.isZero() ? QString() : inquiry.offerDiscountAmount.toPlainText(2));
    code->setFocus();
}

void TFProPuntoVenta::btn1Click()
{
    QLineEdit* discount = m_edits.value(QStringLiteral("editdescuento"));
    bool unlocked = false;
    try {
        // Three endings: true opens the field, false leaves it as it was, and a Refusal locks it
        // again before being passed on to runGridAction.
        unlocked = AuthoriseLineDiscount(m_state, m_authorise);
    } catch (const Refusal&) {
        ShowLocked(discount, true);
        throw;
    }
    if (!unlocked)
        return;
    ShowLocked(discount, false, QColor(192, 220, 192));
    discount->setFocus();
}

}  // namespace quorbit
