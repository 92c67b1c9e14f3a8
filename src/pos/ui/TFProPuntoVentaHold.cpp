/*
 * Puts a sale on hold, lists the held sales, and loads a held or saved sale back into the form.
 * Double-clicking a held sale and typing a number both end in loadSavedSale, which passes a sale
 * found to showLoadedSale. The number and date boxes run their checks on Enter or through
 * saleBoxFocusEvent. m_inHeaderExit is shared with the header boxes: it is raised while a check
 * runs, so that the cursor moves a check makes do not start another one.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosHold.h"
#include "session/DataModule.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString Amount(Money value) { return value.toText(2); }

}  // namespace

void TFProPuntoVenta::buildHoldPanel()
{
    // The panel is a child of the form but in none of its layouts: it has a fixed place over the
    // other controls and stays hidden until showHeldSales raises it.
    panelHold = new QFrame(this);
    panelHold->setObjectName(QStringLiteral("panelHold"));
    panelHold->setFrameShape(QFrame::Box);
    panelHold->setAutoFillBackground(true);
    auto* layout = new QGridLayout(panelHold);
    auto* caption = new QLabel(QStringLiteral("Facturas en Hold (Espera)"), panelHold);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption, 0, 0, 1, 2);

    // The six columns must keep the order of the cells array in showHeldSales.
    dbg1 = new QTableWidget(0, 6, panelHold);
    dbg1->setObjectName(QStringLiteral("dbg1"));
    dbg1->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Fecha"),
                                     QStringLiteral("Cliente"), QStringLiteral("Nombre"), QStringLiteral("Neto")});
    dbg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg1->verticalHeader()->hide();
    dbg1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    connect(dbg1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { dbg1DblClick(row); });
    layout->addWidget(dbg1, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);

    layout->addWidget(addButton("btn2", QStringLiteral("Cerrar"), panelHold), 2, 1);
    connect(m_buttons.value(QStringLiteral("btn2")), &QPushButton::clicked, this, [this] { btn2Click(); });
    panelHold->setGeometry(0, 0, 1012, 686);
    panelHold->hide();

    // The number and date boxes run their checks when the cursor leaves them or Enter
    // is pressed in them; the number box also when the cursor enters it.
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo"));
    QLineEdit* date = m_edits.value(QStringLiteral("editfac_fecha"));
    number->installEventFilter(this);
    date->installEventFilter(this);
    connect(number, &QLineEdit::returnPressed, this, [this] {
        // If the check moves the cursor, the box gets a FocusOut as well; the raised flag keeps
        // saleBoxFocusEvent from running the same check twice. The rollback restores the earlier
        // value on every way out.
        const QScopedValueRollback<bool> running(m_inHeaderExit, true);
        editfac_codigoExit();
    });
    connect(date, &QLineEdit::returnPressed, this, [this] {
        const QScopedValueRollback<bool> running(m_inHeaderExit, true);
        editfac_fechaExit();
    });
}

void TFProPuntoVenta::saleBoxFocusEvent(QObject* box, QEvent* event)
{
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo"));
    QLineEdit* date = m_edits.value(QStringLiteral("editfac_fecha"));
    if (box != number && box != date)
        return;
    // The cast is not checked, so only focus events may be handed in here.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A message box or another window taking the cursor for a while leaves no box,
    // nor does the cursor that a check moves.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_inHeaderExit)
        return;
    const QScopedValueRollback<bool> running(m_inHeaderExit, true);
    // Entering matters only for the number box; entering the date box does nothing.
    if (event->type() == QEvent::FocusIn) {
        if (box == number)
            editfac_codigoEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (box == number)
            editfac_codigoExit();
        else
            editfac_fechaExit();
    }
}

// ---------------------------------------------------------------------------------
// "Hold" and the held-sales list

void TFProPuntoVenta::btnHoldClick()
{
    HoldResult result;
    // A cancelled supervisor prompt ends the hold quietly.
    bool cancelled = false;
    // HoldSale expects a yes or no, but a supervisor prompt has a third answer. Cancelling is
    // therefore thrown as SilentAbort, and the flag lets the code after RunAction tell it from
    // other failures.
    const RightApproval approval = [this, &cancelled](const QString& right) {
        const Approval approval = approve(right);
        if (approval == Approval::Cancelled) {
            cancelled = true;
            throw SilentAbort();
        }
        return approval == Approval::Granted;
    };
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        result = HoldSale(m_dm.context(), m_sale, m_state, approval, [this] { saveOnScreen(); });
    });
    if (!done) {
        // A refused or failed hold leaves the sale on screen.
        if (cancelled || done.focus == QLatin1String("btnHold"))
            m_buttons.value(QStringLiteral("btnHold"))->setFocus();
        else
            focusHeaderField(done.focus);
        return;
    }
    // Here nothing was put on hold: the outcome carries the held sales to choose from, so the sale
    // on screen must not be cleared.
    if (result.outcome == HoldOutcome::Listed) {
        showHeldSales(result.held);
        return;
    }
    // The hold was approved already: the clearing that ends it asks nobody again.
    const QScopedValueRollback<bool> approved(m_state.userMayDeleteItems, true);
    btnLimpiarClick();
}

void TFProPuntoVenta::showHeldSales(const QList<PosHeldSale>& held)
{
    // Kept in the same order as the grid rows, because dbg1DblClick uses the row number as an
    // index into this list. Sorting the grid alone would open the wrong sale.
    m_heldSales = held;
    dbg1->setRowCount(int(held.size()));
    for (int r = 0; r < held.size(); ++r) {
        const PosHeldSale& sale = held.at(r);
        const QString cells[] = {sale.documentType,  QString::number(sale.number), sale.date.toString(kDateFormat),
                                 sale.customerCode,  sale.customerName,           Amount(sale.net)};
        for (int c = 0; c < 6; ++c) {
            // The table takes ownership of the item and deletes the one it replaces.
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 1 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dbg1->setItem(r, c, item);
        }
    }
    if (!held.isEmpty())
        dbg1->setCurrentCell(0, 0);
    panelHold->show();
    // Raised because the form's other child widgets may lie above it.
    panelHold->raise();
    dbg1->setFocus();
}

void TFProPuntoVenta::dbg1DblClick(int row)
{
    if (row < 0 || row >= m_heldSales.size())
        return;
    panelHold->hide();
    // A copy, so the sale being taken up stays the same even if the list is filled again during
    // the steps below.
    const PosHeldSale held = m_heldSales.at(row);
    // The type's exit moves the cursor to the customer box, and loading moves it again; without
    // the flag those moves would run the exits of the boxes left behind.
    const QScopedValueRollback<bool> running(m_inHeaderExit, true);
    // The document type's exit shows what its type allows; the take-up loads the sale.
    m_edits.value(QStringLiteral("editTdo_codigo"))->setText(held.documentType);
    editTdo_codigoExit();
    m_edits.value(QStringLiteral("editfac_codigo"))->setText(QString::number(held.number));
    // The type's exit read the header before the number was set, so it is read again to bring the
    // number into m_sale ahead of the take-up.
    readHeader();
    loadSavedSale([&] { return TakeUpHeldSale(m_dm.context(), m_sale, m_state, held); });
}

// ---------------------------------------------------------------------------------
// The number and date boxes

void TFProPuntoVenta::editfac_codigoEnter()
{
    // When the number may not be typed, the cursor goes straight on to the article box.
    // saleBoxFocusEvent has raised m_inHeaderExit by then, so being pushed out of the number box
    // does not start editfac_codigoExit.
    if (SaleNumberMayBeTyped(m_sale))
        return;
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    article->setEnabled(true);
    article->setFocus();
}

bool TFProPuntoVenta::editfac_codigoExit()
{
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo"));
    // Brings what the boxes show into m_sale.header before the load works on it.
    readHeader();
    const QString typed = number->text();
    return loadSavedSale([this, typed] { return LoadSavedPosSale(m_dm.context(), m_sale, m_state, typed); });
}

// Returns false only when the load failed, with the cursor back in the number box; a new sale and
// a loaded one both return true.
bool TFProPuntoVenta::loadSavedSale(const std::function<PosLoadResult()>& load)
{
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo"));
    PosLoadResult result;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { result = load(); });
    if (!done) {
        // The number stays as the check left it (emptied when it may not be shown).
        number->setText(m_sale.header.saleNumber);
        number->setFocus();
        return false;
    }
    // No stored sale was loaded, so the boxes and lines stay and only saving is opened.
    if (result.outcome == PosLoadOutcome::NewSale) {
        QPushButton* save = m_buttons.value(QStringLiteral("btnGrabar"));
        save->setEnabled(true);
        // The Hint property goes along with the enabled state: "s" when the sale may be saved, "n"
        // when it may not.
        save->setProperty("Hint", QStringLiteral("s"));
        return true;
    }
    showLoadedSale(result);
    return true;
}

void TFProPuntoVenta::showLoadedSale(const PosLoadResult& result)
{
    m_saleOnRecord = true;
    // Set before showHeader and before the copy below, so that the box shows it and the copy can
    // give it back after the exits.
    m_sale.header.ncfSequence = result.ncfSequence;
    m_edits.value(QStringLiteral("editfac_codigo"))->setText(m_sale.header.saleNumber);
    m_edits.value(QStringLiteral("editfac_fecha"))->setText(m_sale.header.saleDate.toString(kDateFormat));
    // Must come before the exits below: each of them starts with readHeader, which would otherwise
    // write the previous sale's boxes over the header just loaded.
    showHeader();
    const QList<PosLine> lines = m_sale.lines;
    setLines(lines);
    setTotals(m_sale.totals);
    m_edits.value(QStringLiteral("editcantidadproductos"))->setText(QString::number(m_sale.totals.itemCount));

    // The customer, seller and drawer exits run on the sale as read; what the sale
    // itself stored (its receipt type, fiscal number, buyer's identity and advances)
    // stays over what the customer would bring.
    const PosSale loaded = m_sale;
    editclt_codigoExit();
    editven_codigoExit();
    editcaj_codigoExit();
    PosHeader& header = m_sale.header;
    header.receiptType = loaded.header.receiptType;
    header.receiptTypeLabel = loaded.header.receiptTypeLabel;
    header.ncfSequence = loaded.header.ncfSequence;
    header.rnc = loaded.header.rnc;
    m_sale.advances = loaded.advances;
    // The boxes still show what the exits left, so they are written again from the restored
    // header.
    showHeader();
    showAdvances();

    // A posted or rejected sale is only shown.
    const bool readOnly = m_sale.readOnly();
    QPushButton* save = m_buttons.value(QStringLiteral("btnGrabar"));
    save->setEnabled(!readOnly);
    save->setProperty("Hint", readOnly ? QStringLiteral("n") : QStringLiteral("s"));
    if (readOnly)
        m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(false);
    // Set in both directions, so an editable sale opened after a posted one can be typed in again.
    // The name box below is only ever locked here, since applyDocumentTypeFacts decides when it is
    // open.
    for (const char* name : {"editclt_codigo", "editrnc", "editncf_codigo"})
        m_edits.value(QString::fromLatin1(name))->setReadOnly(readOnly);
    if (readOnly)
        m_edits.value(QStringLiteral("editcliente"))->setReadOnly(true);
    // Shown once the whole sale is on screen, so the notice appears over the sale it speaks of.
    if (!result.notice.isEmpty())
        m_dm.prompt().info(result.notice);
    m_edits.value(QStringLiteral("editclt_codigo"))->setFocus();
}

bool TFProPuntoVenta::editfac_fechaExit()
{
    QLineEdit* date = m_edits.value(QStringLiteral("editfac_fecha"));
    const QString text = date->text();
    QDate typed;
    // The parsed date reaches the header only after it is accepted; on a refusal the earlier
    // saleDate stays and the cursor returns to the box.
    if (!RunAction(m_dm.prompt(), [&] { typed = SaleDateFromText(text); })) {
        date->setFocus();
        return false;
    }
    // readHeader does not read the date box, so the typed date enters the header here.
    m_sale.header.saleDate = typed;
    return true;
}

}  // namespace quorbit
