/*
 * Prints the down-payment receipt and the promissory notes of a sale, and runs the panel that
 * reprints a saved sale or turns it into a new one. The direct buttons take type and number from
 * the window's boxes, while the combined invoice-and-receipt button waits for the print flow to
 * report which sale it printed. The reprint panel opens after an approval, checks the number
 * typed, then loads it into the window's own boxes and uses the normal print flow. Refusals are
 * thrown and shown by RunAction, either around the button's handler or inside it.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "output/PaymentReceipt.h"
#include "output/PosPromissoryNote.h"
#include "output/PosReceiptLayouts.h"
#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "pos/PosPromissoryNotePlan.h"
#include "pos/PosReprint.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

// The buttons must already be in m_buttons. Their handlers report refusals by throwing, so each
// click runs inside RunAction, and the handler pointer is copied into the connection because the
// table is gone when this method returns.
void TFProPuntoVenta::connectDownPaymentButtons()
{
    const std::tuple<const char*, const char*, void (TFProPuntoVenta::*)()> buttons[] = {
        {"btnRecibo", "Imprime el recibo de pago.", &TFProPuntoVenta::btnReciboClick},
        {"btnPagare", "Imprime los pagareses.", &TFProPuntoVenta::btnPagareClick},
        {"BitBtn1", "Imprime Factura y Recibo de Inicial.", &TFProPuntoVenta::BitBtn1Click},
    };
    for (const auto& [name, hint, handler] : buttons) {
        QPushButton* b = m_buttons.value(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QPushButton::clicked, this, [this, handler] { RunAction(m_dm.prompt(), [&] { (this->*handler)(); }); });
    }
    // "..." opens the reprint panel; it sits after the promissory-note button.
    // The buttons stand in rows (box layouts) inside the bar's layout: the row that
    // holds the promissory-note button takes it.
    QPushButton* note = m_buttons.value(QStringLiteral("btnPagare"));
    QWidget* bar = note->parentWidget();
    QBoxLayout* row = nullptr;
    for (QBoxLayout* candidate : bar->findChildren<QBoxLayout*>())
        if (candidate->indexOf(note) >= 0)
            row = candidate;
    QPushButton* open = addButton("BitBtn6", QStringLiteral("..."), bar);
    // If no row layout holds the promissory-note button, the new button remains a child of the bar
    // without a place in a layout.
    if (row)
        row->insertWidget(row->indexOf(note) + 1, open);
    connect(open, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { BitBtn6Click(); }); });
}

// Fills rows 2 to 6 of the layout the panel already has. The cast is unchecked, so the panel must
// exist and its layout must be a QGridLayout.
void TFProPuntoVenta::buildReprintPanel()
{
    auto* grid = static_cast<QGridLayout*>(PanelReImpresion->layout());
    grid->addWidget(new QLabel(QStringLiteral("No. Factura"), PanelReImpresion), 2, 0);
    QLineEdit* number = addEdit("editfac_codigo2", PanelReImpresion);
    grid->addWidget(number, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Monto"), PanelReImpresion), 3, 0);
    QLineEdit* amount = addEdit("Editmonto", PanelReImpresion);
    // Filled by editfac_codigo2Exit with the amount of the sale found, so that the cashier can
    // compare it before reprinting.
    amount->setReadOnly(true);
    amount->setAlignment(Qt::AlignRight);
    grid->addWidget(amount, 3, 1);
    auto* actions = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{"BitBtn7", "ReImprimir"}, std::pair{"btncancelreimpresion", "Cancelar"},
                                        std::pair{"BitBtn11", "Copiar FT"}})
        actions->addWidget(addButton(name, QString::fromUtf8(caption), PanelReImpresion));
    grid->addLayout(actions, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("--------------------------------------Verifón-------------------------------"
                                              "---------"),
                               PanelReImpresion),
                    5, 0, 1, 2);
    // The card-terminal operations (their fields and handlers: TFProPuntoVentaCard.cpp).
    auto* card = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{"btndevolverv", "Devolver Voucher"},
                                        std::pair{"btnanularv", "Anular Voucher"}, std::pair{"BitBtn9", "Cerrar Verifón"}})
        card->addWidget(addButton(name, QString::fromUtf8(caption), PanelReImpresion));
    grid->addLayout(card, 6, 0, 1, 2);

    // The panel's buttons take the cursor, so that leaving the number runs its check.
    for (const char* name : {"BitBtn7", "btncancelreimpresion", "BitBtn11"})
        m_buttons.value(QString::fromLatin1(name))->setFocusPolicy(Qt::StrongFocus);
    // Qt sends editingFinished both on Enter and when the box loses the cursor. On Enter the
    // cursor is still in the box, so none of the exceptions below applies and the check runs.
    connect(number, &QLineEdit::editingFinished, this, [this] {
        // The cursor taken to the panel's own buttons: their action checks the number
        // itself, or needs no check. Another window taking the cursor for a while (the
        // wait for the card terminal) leaves the number alone.
        if (!isActiveWindow())
            return;
        QWidget* to = focusWidget();
        for (const char* name : {"BitBtn7", "btncancelreimpresion", "BitBtn11"})
            if (to == m_buttons.value(QString::fromLatin1(name)))
                return;
        // Hiding the panel while the box holds the cursor also ends the editing; the number is not
        // checked then.
        if (PanelReImpresion->isVisible())
            editfac_codigo2Exit();
    });
    // BitBtn7Click and btncancelreimpresionClick call RunAction themselves; BitBtn11Click does
    // not, so its connection does.
    connect(m_buttons.value(QStringLiteral("BitBtn7")), &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(m_buttons.value(QStringLiteral("btncancelreimpresion")), &QPushButton::clicked, this,
            [this] { btncancelreimpresionClick(); });
    connect(m_buttons.value(QStringLiteral("BitBtn11")), &QPushButton::clicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { BitBtn11Click(); }); });
}

// An output set through setReportOutput takes the document, one copy at a time; otherwise it goes
// to PrintReport.
void TFProPuntoVenta::printReport(const ReportDocument& doc)
{
    if (m_reportPrint)
        m_reportPrint(doc, 1);
    else
        PrintReport(doc, {});
}

// Takes the sale as arguments instead of reading the boxes, because the print flow may have
// cleared the screen before the receipt is due.
void TFProPuntoVenta::printDownPaymentReceipt(const QString& documentType, const QString& numberText)
{
    const SessionContext ctx = m_dm.context();
    bool whole = false;
    // The whole text must be a number: "125" is looked up, while "12a" or an empty text gives no
    // receipt and ends in the same message as a sale that does not exist.
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    const std::optional<QVariantMap> receipt =
        whole ? LoadPosReceipt(ctx, documentType.trimmed(), number) : std::nullopt;
    if (!receipt) {
        m_dm.prompt().info(QStringLiteral("Documento no encontrado. Por favor verifíque.!"));
        return;
    }
    PosReceiptValues values;
    values.saleDateText = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    values.saleTypeHeaders =
        FindDocumentType(ctx, documentType.trimmed()).value(QStringLiteral("tdo_ind_encabezados")).toString();
    // Created at the first receipt and kept for later ones; the promissory note below is handled
    // the same way.
    if (!m_receiptLayouts)
        m_receiptLayouts = std::make_unique<PosReceiptLayouts>();
    printReport(m_receiptLayouts->render(CompanyReceiptLayout(ctx), *receipt, values));
}

void TFProPuntoVenta::btnReciboClick()
{
    printDownPaymentReceipt(m_edits.value(QStringLiteral("editTdo_codigo"))->text(),
                            m_edits.value(QStringLiteral("editfac_codigo"))->text());
}

// Prints one note per due date of the plan. The values are shared by the notes, and only the
// number and the date change from one to the next.
void TFProPuntoVenta::btnPagareClick()
{
    const PosPromissoryNotePlan plan =
        PlanPosPromissoryNotes(m_dm.context(), m_edits.value(QStringLiteral("editTdo_codigo"))->text(),
                               m_edits.value(QStringLiteral("editfac_codigo"))->text());
    PosPromissoryNoteValues values;
    values.sectorDescription = plan.sectorDescription;
    for (int row = 0; row < sgDetalle->rowCount(); ++row) {
        const QTableWidgetItem* item = sgDetalle->item(row, 1);
        // A missing cell adds an empty text, so the list keeps one entry per grid row and its
        // positions match the rows.
        values.itemGridDescriptions << (item ? item->text() : QString());
    }
    if (!m_promissoryNote)
        m_promissoryNote = std::make_unique<PosPromissoryNote>();
    // Notes count from 1: three due dates print notes 1, 2 and 3, and a plan without dates prints
    // nothing.
    for (qsizetype n = 0; n < plan.dueDates.size(); ++n) {
        values.noteNumber = int(n + 1);
        values.dueDate = plan.dueDates.at(n);
        printReport(m_promissoryNote->render(plan.note, values));
    }
}

// btnImprimirClick returns nothing; it reports a finished print by filling m_printedType and
// m_printedNumber. They are emptied first, so that a number found afterwards belongs to this print
// and not to an earlier one. If the flow neither printed nor opened the payment panel, no receipt
// follows.
void TFProPuntoVenta::BitBtn1Click()
{
    m_printedType.clear();
    m_printedNumber.clear();
    m_receiptAfterPaymentPanel = false;
    btnImprimirClick();
    // The flow may clear the screen once it printed: the receipt is the printed sale's.
    if (!m_printedNumber.isEmpty())
        printDownPaymentReceipt(m_printedType, m_printedNumber);
    else if (!panelfpa->isHidden())
        // The flow waits on the payment panel: its "Aceptar" prints the sale, then this.
        m_receiptAfterPaymentPanel = true;
}

// A cancelled approval ends quietly, while a denied one throws a Refusal for the RunAction around
// the click to show.
void TFProPuntoVenta::BitBtn6Click()
{
    switch (approve(QStringLiteral("usr_modificar_imprimir"))) {
    case Approval::Cancelled:
        return;
    case Approval::Denied:
        throw Refusal(QStringLiteral("STOP!!! Usted no tiene acceso a reimprimir."));
    case Approval::Granted:
        break;
    }
    PanelReImpresion->adjustSize();
    PanelReImpresion->show();
    PanelReImpresion->raise();
    m_edits.value(QStringLiteral("Editmonto"))->setText(QStringLiteral("0.00"));
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo2"));
    const std::optional<qint64> last = LastSaleNumber(m_edits.value(QStringLiteral("edittrs"))->text());
    // The cursor goes to the number before the check, because a refused check may send it to
    // another box and must have the last word.
    number->setFocus();
    // Setting the text from code does not send editingFinished, so the check that fills in the
    // amount is called directly. Without a last sale the box waits for the cashier to type a
    // number.
    if (last) {
        number->setText(QString::number(*last));
        editfac_codigo2Exit();
    }
}

// Checks the number and shows the sale's amount. An empty number is not an error: the cursor goes
// to the cancel button.
void TFProPuntoVenta::editfac_codigo2Exit()
{
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo2"));
    QLineEdit* amount = m_edits.value(QStringLiteral("Editmonto"));
    if (number->text().trimmed().isEmpty()) {
        m_buttons.value(QStringLiteral("btncancelreimpresion"))->setFocus();
        return;
    }
    // Reset before the check, so that a refused number does not stand beside the amount of the
    // previous sale.
    amount->setText(QStringLiteral("0.00"));
    QString net;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        net = CheckReprintSale(m_dm.context(), m_edits.value(QStringLiteral("editTdo_codigo"))->text(), number->text());
    });
    if (!done) {
        // The refusal may name no box of this window; the lookup then gives null and the cursor
        // stays where it is.
        if (QLineEdit* box = m_edits.value(done.focus))
            box->setFocus();
        return;
    }
    amount->setText(net);
}

// Checks the number again by itself, because the editing check is skipped when the cursor goes to
// this button. Nothing in the window changes until the check has passed.
void TFProPuntoVenta::BitBtn7Click()
{
    QLineEdit* number = m_edits.value(QStringLiteral("editfac_codigo2"));
    qint64 sale = 0;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        sale = CheckReprintRequest(m_dm.context(), m_edits.value(QStringLiteral("editTdo_codigo"))->text(),
                                   number->text());
    });
    if (!done) {
        if (QLineEdit* box = m_edits.value(done.focus))
            box->setFocus();
        return;
    }
    // The number was checked: the print moving the cursor asks for no check again.
    m_buttons.value(QStringLiteral("BitBtn7"))->setFocus();
    m_edits.value(QStringLiteral("editfac_codigo"))->setText(QString::number(sale));
    // The print flow works from m_sale.header and not from the box, so the header is read after
    // the new number is in place.
    readHeader();
    // The sale is printed as saved.
    m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
    // The panel must still be showing at this call: btnImprimirClick passes its visibility on as
    // reprintPanelShowing, and the disabled save button as saveEnabled. Hiding the panel earlier
    // would make this look like an ordinary print.
    btnImprimirClick();
    // One approval is one reprint: the panel does not stay open for the next.
    PanelReImpresion->hide();
}

void TFProPuntoVenta::btncancelreimpresionClick()
{
    // The voucher grid is emptied; a charge in it that no sale carries stays voidable.
    RunAction(m_dm.prompt(), [this] { keepApprovedCardCharges(); });
    // Comes after the approved charges are kept, since it empties the vouchers they are taken
    // from.
    clearCardVouchers();
    for (const char* name : {"editaprobacionv", "editreferenciav", "edithostv", "editmontov"})
        m_edits.value(QString::fromLatin1(name))->clear();
    PanelReImpresion->hide();
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    // A disabled box cannot take the cursor, so it is enabled first.
    article->setEnabled(true);
    article->setFocus();
}

// Turns the loaded sale into an unsaved one by removing what identifies it, in the boxes and in
// m_sale alike: number, fiscal sequence, stored type and loaded state. The other contents of the
// sale are not touched here.
void TFProPuntoVenta::BitBtn11Click()
{
    m_edits.value(QStringLiteral("editfac_codigo"))->clear();
    m_edits.value(QStringLiteral("editncf_secuencia"))->clear();
    // The copy is dated by the database server's day, not by the clock of this workstation.
    m_edits.value(QStringLiteral("editfac_fecha"))->setText(m_dm.db().serverDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_sale.header.saleNumber.clear();
    m_sale.header.ncfSequence.clear();
    // The copy is a new sale: the state of the sale it was loaded from does not hold it.
    m_sale.loadedState.clear();
    m_sale.storedType.clear();
    // A print or reprint of the source sale may have disabled the save; the copy needs it again.
    m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(true);
    PanelReImpresion->hide();
}

}  // namespace quorbit
