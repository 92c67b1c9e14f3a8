/*
 * Lists the queued receipts in a table and acts on the row under the cursor. A refresh fills
 * m_rows and the table together, so a table row number is also an index into m_rows, and
 * selected() depends on that. Collecting leaves the receipt's type and number in the session
 * before the receipt window is opened, and clearHandOver() takes them back when no window was
 * opened for them. Rejecting goes straight to the queue and then reads the list again.
 */
#include "receivables/ui/TFProimpresionreciboscola.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/ui/TFProTransacciones.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const QString kReceiptWindow = QStringLiteral("TFProTransacciones");

// Looks through child widgets as well as top-level ones, so a receipt window embedded in another
// window is found too. A minimised window still counts as visible in Qt; a hidden one does not.
bool AnyReceiptWindowOpen()
{
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TFProTransacciones*>(w) && w->isVisible())
            return true;
    return false;
}

}  // namespace

TFProimpresionreciboscola::TFProimpresionreciboscola(Tfdatamodulo& dm, const WindowRegistry* registry,
                                                     QWidget* parent)
    : QWidget(parent), m_dm(dm), m_registry(registry)
{
    setObjectName(QStringLiteral("FProimpresionreciboscola"));
    setWindowTitle(QStringLiteral("Impresion de Recibos en Cola"));
    // The window deletes itself when closed, so it must be created with new, and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    receiptWindowOpen = AnyReceiptWindowOpen;

    Button1 = new QPushButton(QStringLiteral("Cobrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnrefrescar = new QPushButton(QStringLiteral("Refrescar"), this);
    btnrefrescar->setObjectName(QStringLiteral("btnrefrescar"));
    btnRechazar = new QPushButton(QStringLiteral("Rechazar"), this);
    btnRechazar->setObjectName(QStringLiteral("btnRechazar"));
    DBGrid1 = new QTableWidget(0, 7, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Número"),
                                        QStringLiteral("Código"), QStringLiteral("Nombre(s)"),
                                        QStringLiteral("Apellido(s)"), QStringLiteral("Monto")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(btnrefrescar);
    buttons->addWidget(btnRechazar);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1);
    // The widths add up to 760, inside the 800 of sizeHint(); the last column starts at 110 and
    // stretches over what is left.
    const int widths[] = {90, 50, 70, 70, 220, 150, 110};
    for (int c = 0; c < 7; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btnrefrescar, &QPushButton::clicked, this, [this] { btnrefrescarClick(); });
    connect(btnRechazar, &QPushButton::clicked, this, [this] { btnRechazarClick(); });
    CallOnActivation(this, [this] { btnrefrescarClick(); });
}

void TFProimpresionreciboscola::clearHandOver()
{
    m_dm.session().QueuedReceiptNumber = 0;
    m_dm.session().QueuedReceiptType.clear();
}

// The hand-over is dropped before the read, so it is gone even when the read fails. A failed read
// leaves m_rows and the table as they were, still matching each other.
void TFProimpresionreciboscola::btnrefrescarClick()
{
    clearHandOver();
    QList<QueuedReceiptListRow> rows;
    if (!RunAction(m_dm.prompt(), [&] { rows = ReadReceiptQueue(m_dm.context()); }))
        return;
    m_rows = rows;
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const QueuedReceiptListRow& q = m_rows.at(r);
        const QStringList cells{q.cxc_fecha.toString(QStringLiteral("dd/MM/yyyy")),
                                q.tdo_codigo,
                                QString::number(q.cxc_codigo),
                                q.clt_codigo,
                                q.clt_nombres,
                                q.clt_apellidos,
                                q.cxc_monto_original.toText()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(r, c, item);
        }
    }
    // A refresh puts the cursor back on the first row, so a row chosen before the window was
    // reactivated has to be chosen again.
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
}

// The pointer leads into m_rows and is good until the next refresh replaces the list. currentRow()
// is -1 when there is no current cell, which gives null here.
const QueuedReceiptListRow* TFProimpresionreciboscola::selected() const
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

void TFProimpresionreciboscola::Button1Click()
{
    const QueuedReceiptListRow* row = selected();
    if (!row) {
        clearHandOver();
        m_dm.prompt().info(QStringLiteral("No hay recibos en cola para cobrar."));
        return;
    }
    // A receipt window already open keeps the receipt it has: it would not take the
    // hand-over, and a hand-over left set would reach a later window.
    if (receiptWindowOpen && receiptWindowOpen()) {
        clearHandOver();
        m_dm.prompt().info(QStringLiteral("La ventana de recibos ya está abierta. Ciérrela antes de cobrar un recibo "
                                          "en cola."));
        return;
    }
    // The session is filled before the window is opened, so the receipt is already there when that
    // window starts.
    Session& s = m_dm.session();
    s.QueuedReceiptType = row->tdo_codigo;
    s.QueuedReceiptNumber = int(row->cxc_codigo);
    if (!m_registry || !OpenRelatedWindow(m_dm, *m_registry, this, kReceiptWindow))
        clearHandOver();
}

void TFProimpresionreciboscola::btnRechazarClick()
{
    const QueuedReceiptListRow* row = selected();
    if (!row) {
        m_dm.prompt().info(QStringLiteral("No hay recibos en cola para rechazar."));
        return;
    }
    // The key is copied before the questions are asked: closing a dialog can activate this window
    // again, which replaces m_rows and leaves row pointing at a list that is gone.
    const QueuedReceiptKey key = row->key();
    Prompt& prompt = m_dm.prompt();
    if (!prompt.confirm(QStringLiteral("Desea rechazar el documento seleccionado?")))
        return;
    if (!prompt.confirm(QStringLiteral("Esta seguro(a) de rechazar el documento seleccionado? (CONFIRME SI EL CLIENTE "
                                       "REALIZARA EL PAGO)")))
        return;
    // SilentAbort ends without a message, while the other errors are shown behind one common text.
    // After a failure the list is not read again.
    try {
        RejectQueuedReceipt(m_dm.context(), key);
    } catch (const SilentAbort&) {
        return;
    } catch (const UserError& e) {
        prompt.warning(QStringLiteral("Proceso cancelado debido al siguiente error: ") + e.text());
        return;
    } catch (const std::exception& e) {
        prompt.warning(QStringLiteral("Proceso cancelado debido al siguiente error: ") + QString::fromUtf8(e.what()));
        return;
    }
    prompt.info(QStringLiteral("Documento rechazado satisfactoriamente."));
    btnrefrescarClick();
}

}  // namespace quorbit
