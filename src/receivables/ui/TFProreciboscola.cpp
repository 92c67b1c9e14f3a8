/*
 * Takes a receipt from the keyboard, or a stored one by type and number, and saves it in the queue
 * or prints it. The application panel holds the boxes and grids; receipt() reads them into one
 * Receipt value, the queue functions work on that value, and the results go back to the boxes as
 * text. The type's exit has to run before the grid rules, since tdo_tipo and tdo_debcre steer
 * them. Saving is reached from the save button or, for a type with a payment breakdown, from the
 * payment panel, which must still be visible while the receipt is read.
 */
#include "receivables/ui/TFProreciboscola.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "receivables/ui/ReceiptWindowFields.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/TextHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString AmountText(Money amount)
{
    return amount.toText();
}

}  // namespace

// Runs while the constructor is still creating the panel, so m_panel is not set yet. The lambdas
// may use it because they capture this and read the member when they are called; the body itself
// must not touch it.
ApplicationPanelPolicy TFProreciboscola::policy()
{
    ApplicationPanelPolicy p;
    for (const char* name : {"edittdo_codigo", "editcxc_fecha", "editcxc_codigo", "editNetoAplicar",
                             "editcxc_referencia", "editcxc_fecha_vence", "editcaj_codigo", "editmon_codigo",
                             "editmon_tasa", "editclt_codigo", "editcob_codigo", "editven_codigo"})
        p.boxes << ApplicationBox{name};
    for (const char* name : {"editDocumento", "editaplicado", "editpendienteaplicar", "editcaja", "editclt_nombre",
                             "editclt_direccion", "editclt_rnc", "editclt_telefono", "editCobrador", "editvendedor"})
        p.boxes << ApplicationBox{name, false};
    p.grid = QueueApplicationLayout();
    p.listCaptions = {QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pagaré"),
                      QStringLiteral("Fecha Vence"), QStringLiteral("Balance"), QStringLiteral("Cargo"),
                      QString(), QString(), QStringLiteral("Total"), QString(), QString()};
    // Column numbers count from 0 and follow the rows that btnBalanceClick builds: 6 is blank, 7
    // holds "0.00", 9 the reference and 10 the currency. A change in those rows needs the same
    // change here and in the captions.
    p.listHiddenColumns = {6, 7, 9, 10};
    p.listPlacement = PendingListPlacement::Over;
    p.balanceCaption = QStringLiteral("&Balance");
    p.saveCaption = QStringLiteral("&Grabar y Enviar a Cola");
    p.drawerName = QStringLiteral("editcaja");
    // The fee typed is the fee collected: the queue has no discount on it.
    p.lineRead = [](ReceiptLine& line) { line.lateFeeCollected = line.lateFee; };
    // Completes the receipt with what this window keeps itself. The payment lines are taken only
    // while the payment panel is visible, so hiding that panel before the receipt is read would
    // lose them.
    p.documentRead = [this](Receipt& r) {
        r.cxc_referencia = r.cxc_referencia.trimmed();
        r.mon_tasa = AmountTextToNumber(m_panel->text(QStringLiteral("editmon_tasa")), QStringLiteral("editmon_tasa"));
        r.cxc_concepto = editcxc_concepto->toPlainText();
        r.RelatedCustomerFlag = m_relatedCustomer;
        if (panelFormas_pago->isVisible())
            r.payments = panelFormas_pago->lines();
    };
    p.cellRule = [this](Receipt& r, int row, int column, const QString& value) { cellLeft(r, row, column, value); };
    // A row outside the lines removes nothing, but the totals are still worked out again. The
    // pending amount is the net less the applied amount times the rate, rounded to 2 decimals:
    // with a net of 1000.00, 10.00 applied and a rate of 58.50, it is 1000.00 - 585.00 = 415.00.
    p.deleteLine = [](Receipt& r, int row) {
        if (row >= 0 && row < r.lines.size())
            r.lines.removeAt(row);
        QueueTotals(r);
        r.pendingToApply = r.net - r.applied.times(r.mon_tasa, Rounding::RoundTo2Decimals());
    };
    ConnectApplicationButtons(p, this);
    return p;
}

TFProreciboscola::TFProreciboscola(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_panel(new ReceivableApplicationPanel(dm, *this, policy()))
    , editcxc_concepto(new QPlainTextEdit(this))
    , panelFormas_pago(new ReceiptPaymentsPanel(dm, this, false))
    , sgDetalle(m_panel->grid())
    , sgBalance(m_panel->pendingList())
    , btnBalance(m_panel->balanceButton())
    , btnGrabar(m_panel->saveButton())
{
    setObjectName(QStringLiteral("FProreciboscola"));
    setWindowTitle(QStringLiteral("Registro de Recibos de Ingresos en Cola"));
    resize(1020, 640);
    editcxc_concepto->setObjectName(QStringLiteral("editcxc_concepto"));
    editcxc_concepto->setTabChangesFocus(true);
    editcxc_concepto->setMaximumHeight(50);
    // Stays off until edittdo_codigoExit accepts a type.
    btnBalance->setEnabled(false);
    // The result says whether the receipt went to the printer. BtnImprimirClick marks it as
    // printed on true, so the preview gives false whatever is done in it.
    outputReport = [this](const ReportDocument& doc, bool toPrinter) {
        if (toPrinter) {
            PrintReport(doc, ReportPrinterChoice{});
            return true;
        }
        const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
        preview->exec();
        return false;
    };
    // Goes to save() rather than btnGrabarClick(), because the question of the breakdown is
    // already settled once this panel is open.
    connect(panelFormas_pago, &ReceiptPaymentsPanel::aceptarClicked, this, [this] { save(); });

    RuleGrid::RowEntry entry;
    entry.firstColumn = QueueColType;
    entry.lastColumn = QueueColApplied;
    // Enter on "Aplicado": its rule runs as the cursor moves to the next line, which is
    // added for the move and taken back when the rule refuses.
    entry.complete = [this](int row, int) -> std::optional<int> {
        // With 3 rows and the cursor on row 2, the count goes to 4 and the cursor to row 3; if the
        // rule refuses, the count returns to 3. On a row that is not the last, nothing is added or
        // taken back.
        const bool added = row == sgDetalle->rowCount() - 1;
        if (added)
            sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 2); });
        if (!sgDetalle->gotoCell(row + 1, QueueColType) && added)
            sgDetalle->withoutRules([&] { sgDetalle->setRowCount(row + 1); });
        return std::nullopt;
    };
    entry.deleteRow = [this](int row) { m_panel->deleteRow(row); };
    sgDetalle->setRowEntry(entry);
    buildLayout();

    ConnectHeaderExits(*m_panel, this);

    m_panel->setText(QStringLiteral("editcxc_fecha"), QDate::currentDate().toString(kDateFormat));
    RunAction(m_dm.prompt(), [this] { m_settings = LoadReceiptQueueSettings(m_dm.context()); });
}

void TFProreciboscola::buildLayout()
{
    const auto box = [this](const char* name) -> QWidget* { return m_panel->edit(QString::fromLatin1(name)); };
    ReceivableApplicationPanel& p = *m_panel;
    p.placeRow(0, 0, QStringLiteral("Tipo"), {box("edittdo_codigo"), box("editDocumento")});
    p.placeRow(1, 0, QStringLiteral("Fecha"), {box("editcxc_fecha")});
    p.placeRow(2, 0, QStringLiteral("Número"), {box("editcxc_codigo")});
    p.placeRow(3, 0, QStringLiteral("Cliente"), {box("editclt_codigo"), box("editclt_nombre"), btnBalance});
    p.placeRow(4, 0, QStringLiteral("Dirección"), {box("editclt_direccion")});
    p.placeRow(5, 0, QStringLiteral("RNC"), {box("editclt_rnc"), box("editclt_telefono")});
    p.placeRow(6, 0, QStringLiteral("Cobrador"), {box("editcob_codigo"), box("editCobrador")});
    p.placeRow(7, 0, QStringLiteral("Vendedor"), {box("editven_codigo"), box("editvendedor")});
    p.placeRow(0, 2, QStringLiteral("Neto Aplicar"), {box("editNetoAplicar")});
    p.placeRow(1, 2, QStringLiteral("Referencia"), {box("editcxc_referencia")});
    p.placeRow(2, 2, QStringLiteral("Fecha Vence"), {box("editcxc_fecha_vence")});
    p.placeRow(3, 2, QStringLiteral("Aplicado"), {box("editaplicado")});
    p.placeRow(4, 2, QStringLiteral("Pendiente Aplicar"), {box("editpendienteaplicar")});
    p.placeRow(5, 2, QStringLiteral("Caja"), {box("editcaj_codigo"), box("editcaja")});
    p.placeRow(6, 2, QStringLiteral("Moneda"), {box("editmon_codigo"), box("editmon_tasa")});
    p.placeRow(7, 2, QStringLiteral("Concepto"), {editcxc_concepto});
    p.header()->setColumnStretch(2, 0);
    // The payment panel stands over the grid while it is open.
    p.documentsLayout()->addWidget(panelFormas_pago, 0, 0);
    // The keyboard walks the header in the order a receipt is typed.
    p.setTabOrder({box("edittdo_codigo"), box("editcxc_fecha"), box("editcxc_codigo"), box("editclt_codigo"),
                   box("editcob_codigo"), box("editven_codigo"), box("editNetoAplicar"), box("editcxc_referencia"),
                   box("editcxc_fecha_vence"), box("editcaj_codigo"), box("editmon_codigo"), box("editmon_tasa"),
                   editcxc_concepto, sgDetalle, btnGrabar, p.printButton(), p.clearButton()});
}




void TFProreciboscola::openSystemMessage(const QString& message)
{
    OpenSystemMessage(m_dm.session(), this, message);
}

// Both events lead to FormActivate, and opening a window normally raises both, so FormActivate has
// to stand being called twice in a row.
bool TFProreciboscola::event(QEvent* e)
{
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TFProreciboscola::FormActivate()
{
    // The receipt handed over is taken at whichever activation finds it: a window
    // already open starts again on it. A document of a type the window does not take
    // (the invoice another screen shows) is left to its window.
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] { handedOver = TakeDocumentHandOver(m_dm.context(), ReceiptWindowTakesType); });
    const bool receiptHanded = handedOver && handedOver->number > 0;
    Session& s = m_dm.session();
    // On a later activation the window is left alone unless a receipt was handed over, so coming
    // back from another window does not disturb what is being typed. When there is one, the old
    // contents are cleared first.
    if (m_activated) {
        if (!receiptHanded)
            return;
        btnLimpiarClick();
    } else {
        // Set before the lookups below: a message shown by one of them can activate the window
        // again when it closes, and this first-time branch would then run twice.
        m_activated = true;
        m_panel->edit(QStringLiteral("edittdo_codigo"))->setFocus();
        RunAction(m_dm.prompt(), [this] { m_mayChangePrinted = UserMayChangePrinted(m_dm.context()); });
        // The customer handed over is taken once and cleared, so another window's is
        // not taken for this window's at a later activation.
        const QString customer = s.PresetCustomerCode.trimmed();
        s.PresetCustomerCode.clear();
        if (!customer.isEmpty()) {
            m_panel->setText(QStringLiteral("editclt_codigo"), customer);
            m_panel->exits().run([this] { editclt_codigoExit(); });
        }
    }
    // The company currency is proposed only into a blank box. This comes before the handed receipt
    // is shown, so that receipt's own currency has the last word.
    if (m_panel->text(QStringLiteral("editmon_codigo")).isEmpty()) {
        m_panel->setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency);
        m_panel->exits().run([this] { editmon_codigoExit(); });
    }
    if (receiptHanded)
        showHandedReceipt(handedOver->type, handedOver->number);
}

// Fills the boxes and runs their exits as if they had been typed. The type goes first because
// editcxc_codigoExit turns back without one.
void TFProreciboscola::showHandedReceipt(const QString& type, int number)
{
    m_panel->setText(QStringLiteral("edittdo_codigo"), type);
    m_panel->exits().run([this] { edittdo_codigoExit(); });
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(number));
    m_panel->exits().run([this] { editcxc_codigoExit(); });
}

// The former type's values are dropped before the lookup, so an unknown type leaves none of them
// in force and the balance button stays off.
void TFProreciboscola::edittdo_codigoExit()
{
    tdo_tipo.clear();
    tdo_debcre.clear();
    btnBalance->setEnabled(false);
    const std::optional<Row> type = ReceivableTypeExit(*m_panel, m_dm, this);
    if (!type)
        return;
    tdo_tipo = type->text(QStringLiteral("tdo_tipo")).trimmed();
    tdo_debcre = type->text(QStringLiteral("tdo_debito_credito")).trimmed();
    if (ReceiptWindowTakesType(*type)) {
        btnBalance->setEnabled(true);
        return;
    }
    openSystemMessage(TypeRefusalText(m_panel->text(QStringLiteral("edittdo_codigo")),
                                      QStringLiteral(" no es válido en esta pantalla. ") +
                                          QStringLiteral("Revise como está configurado e intente nuevamente.")));
    m_panel->focusField(QStringLiteral("edittdo_codigo"));
}

// Only a blank due date is filled, and only for tdo_tipo FT; one already typed is kept.
void TFProreciboscola::editcxc_fechaExit()
{
    if (m_panel->text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == u"FT")
        m_panel->setText(QStringLiteral("editcxc_fecha_vence"), m_panel->text(QStringLiteral("editcxc_fecha")));
}

// Customer details and the related flag are emptied before the lookup, so a blank or unknown code
// leaves nothing of the previous customer. Collector and seller are proposed from the customer
// only where their boxes are blank, and then go through their own exits as a typed code would.
void TFProreciboscola::editclt_codigoExit()
{
    m_panel->clearCustomer();
    m_relatedCustomer = false;
    const QString code = m_panel->text(QStringLiteral("editclt_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult customer = FindCustomer(m_dm.context(), code, true);
        if (!customer.found())
            return;
        m_panel->showCustomer(customer);
        const Row& c = *customer.row;
        // The flag is this receipt's own: it travels in the receipt value.
        m_relatedCustomer = LoadReceivableCustomer(m_dm.context(), code).RelatedCustomerFlag;
        if (m_panel->text(QStringLiteral("editcob_codigo")).isEmpty()) {
            m_panel->setText(QStringLiteral("editcob_codigo"), c.text(QStringLiteral("cob_codigo")).trimmed());
            editcob_codigoExit();
        }
        if (m_panel->text(QStringLiteral("editven_codigo")).isEmpty()) {
            m_panel->setText(QStringLiteral("editven_codigo"), c.text(QStringLiteral("ven_codigo")).trimmed());
            editven_codigoExit();
        }
    });
}

void TFProreciboscola::editcob_codigoExit()
{
    m_panel->collectorExit();
}

void TFProreciboscola::editven_codigoExit()
{
    m_panel->sellerExit();
}

void TFProreciboscola::editcaj_codigoExit()
{
    m_panel->drawerExit(false);
}

void TFProreciboscola::editmon_codigoExit()
{
    m_panel->currencyExit();
}

void TFProreciboscola::editNetoAplicarExit()
{
    Receipt r = m_panel->document();
    QueueNetLeft(r, tdo_tipo);
    m_panel->setText(QStringLiteral("editNetoAplicar"), AmountText(r.net));
    m_panel->setText(QStringLiteral("editaplicado"), AmountText(r.applied));
    m_panel->setText(QStringLiteral("editpendienteaplicar"), AmountText(r.pendingToApply));
}

// Leaves one blank row to type in, with the rules off so that the emptying is not taken for cell
// edits. m_pending goes together with the list because sgBalanceDblClick uses the list's row
// number as its index. Hiding the payment panel also keeps its lines out of the next receipt, as
// they are read only while it is visible.
void TFProreciboscola::emptyGrids()
{
    sgDetalle->withoutRules([this] {
        ClearGrid(*sgDetalle, 0);
        sgDetalle->setRowCount(1);
        sgDetalle->setCurrentCell(0, QueueColType);
    });
    sgBalance->setRowCount(0);
    sgBalance->hide();
    panelFormas_pago->hide();
    m_pending.clear();
    for (const char* name : {"editNetoAplicar", "editaplicado", "editpendienteaplicar"})
        m_panel->setText(QString::fromLatin1(name), QString());
}

// The type values go with the type box, or the next receipt would start under the old type. The
// save button is switched on again because loadQueued may have switched it off for the receipt
// shown before.
void TFProreciboscola::btnLimpiarClick()
{
    ClearFormInputs(*this);
    editcxc_concepto->clear();
    emptyGrids();
    tdo_tipo.clear();
    tdo_debcre.clear();
    m_relatedCustomer = false;
    btnBalance->setEnabled(false);
    m_panel->setText(QStringLiteral("editcxc_fecha"), QDate::currentDate().toString(kDateFormat));
    btnGrabar->setEnabled(true);
}

// A blank number means there is no stored receipt to look up. A number needs a type beside it, as
// stored receipts are found by both.
void TFProreciboscola::editcxc_codigoExit()
{
    if (m_panel->text(QStringLiteral("editcxc_codigo")).isEmpty())
        return;
    if (m_panel->text(QStringLiteral("edittdo_codigo")).isEmpty()) {
        openSystemMessage(QStringLiteral("Debe especificar un tipo de documento antes de hacer cualquier busqueda en "
                                         "esta pantalla."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    loadQueued();
}

// A failed read or a receipt not found leaves the window's contents as they were. The payment
// lines are not shown here: btnGrabarClick reads them again when it opens the payment panel.
void TFProreciboscola::loadQueued()
{
    std::optional<QueuedReceipt> queued;
    if (!RunAction(m_dm.prompt(), [&] {
            queued = LoadQueuedReceipt(m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo")),
                                       m_panel->text(QStringLiteral("editcxc_codigo")));
        }))
        return;
    if (!queued) {
        openSystemMessage(QStringLiteral("Recibo no encontrado. Verifique si ha especificado correctamente el tipo de "
                                         "documento y el número ")
                          + QStringLiteral("e inténtelo nuevamente."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    const QueuedReceiptEditing editing = QueuedReceiptEditable(*queued, m_mayChangePrinted);
    btnGrabar->setEnabled(editing.saveEnabled);
    for (const QString& message : editing.messages)
        m_dm.prompt().info(message);
    // The grids are emptied first: rows of an earlier receipt never join this one.
    emptyGrids();
    const Receipt& r = queued->receipt;
    m_panel->setText(QStringLiteral("editcxc_fecha"), r.cxc_fecha.toString(kDateFormat));
    m_panel->setText(QStringLiteral("editcxc_referencia"), r.cxc_referencia);
    m_panel->setText(QStringLiteral("editcxc_fecha_vence"), r.cxc_fecha_vence.isValid() ? r.cxc_fecha_vence.toString(kDateFormat) : QString());
    // The order matters: editclt_codigoExit proposes a collector only into a blank box, so the
    // stored collector goes in before it, and the stored seller is written after it, over any
    // proposed one.
    m_panel->setText(QStringLiteral("editcob_codigo"), r.cob_codigo);
    editcob_codigoExit();
    m_panel->setText(QStringLiteral("editclt_codigo"), r.clt_codigo);
    editclt_codigoExit();
    m_panel->setText(QStringLiteral("editven_codigo"), r.ven_codigo);
    editven_codigoExit();
    editcxc_concepto->setPlainText(r.cxc_concepto);
    m_panel->setText(QStringLiteral("editcaj_codigo"), r.caj_codigo);
    editcaj_codigoExit();
    m_panel->setText(QStringLiteral("editmon_codigo"), r.mon_codigo);
    m_panel->setText(QStringLiteral("editmon_tasa"), QString::number(r.mon_tasa, 'f', 2));
    m_panel->setText(QStringLiteral("editNetoAplicar"), AmountText(r.net));
    // A stored receipt is shown as fully applied: a net of 1500.00 gives 1500.00 applied and
    // nothing pending, without adding up the lines.
    m_panel->setText(QStringLiteral("editaplicado"), AmountText(r.net));
    m_panel->setText(QStringLiteral("editpendienteaplicar"), AmountText(Money()));
    m_panel->writeLines(r.lines);
}

Receipt TFProreciboscola::receipt() const
{
    return m_panel->document();
}

// The policy's cellRule ends here. The context is built anew for each cell, so it follows the
// receipt and the type as they are now. A type counts as credit when tdo_debcre is "C"; a blank
// one does not.
void TFProreciboscola::cellLeft(Receipt& r, int row, int column, const QString& value)
{
    const ReceiptGridContext grid = QueueGridContext(m_dm.context(), m_settings, r, tdo_tipo, tdo_debcre == u"C");
    QueueCellLeft(grid, r, row, column, value, m_dm.prompt());
}

void TFProreciboscola::btnBalanceClick()
{
    if (m_panel->text(QStringLiteral("editclt_codigo")).isEmpty())
        return;
    QList<PendingLine> pending;
    if (!RunAction(m_dm.prompt(), [&] {
            const Receipt r = receipt();
            ReceivableCustomer customer{r.clt_codigo, m_relatedCustomer};
            pending = QueuePendingList(m_dm.context(), m_settings, customer, r);
        }))
        return;
    m_pending = pending;
    const PendingListTotals totals = TotalPendingList(pending);
    QList<QStringList> rows;
    for (const PendingLine& p : std::as_const(pending))
        rows << QStringList{p.tdo_codigo, QString::number(p.cxc_codigo), p.pag_codigo,
                            p.fecha_vence.toString(kDateFormat), AmountText(p.balance), AmountText(p.lateFee),
                            QString(), QStringLiteral("0.00"), AmountText(p.balance + p.lateFee), p.cxc_referencia,
                            p.mon_codigo};
    // The totals line comes after the instalments and has no entry in m_pending. With 3
    // instalments it is row 3, which sgBalanceDblClick turns away because it is not below
    // m_pending.size().
    rows << QStringList{QString(), QString(), QString(), QString(), AmountText(totals.balance),
                        AmountText(totals.lateFee), QString(), QString(), AmountText(totals.total)};
    m_panel->showPendingRows(rows);
}

void TFProreciboscola::sgBalanceDblClick()
{
    const int listRow = sgBalance->currentRow();
    if (listRow < 0 || listRow >= m_pending.size())
        return;
    const PendingLine& p = m_pending.at(listRow);
    // The instalment goes into the current row while it is blank, else into the first
    // blank row (one is added at the end): each pick adds its own line.
    int row = qMax(0, sgDetalle->currentRow());
    const auto blankRow = [this](int r) {
        return sgDetalle->cell(r, QueueColType).trimmed().isEmpty() &&
               sgDetalle->cell(r, QueueColNumber).trimmed().isEmpty();
    };
    // With rows 0 and 2 filled, row 1 blank and the cursor on row 2, the search ends at row 1.
    // With all three filled it ends at 3, the row count, and the block below adds that row.
    if (row >= sgDetalle->rowCount() || !blankRow(row)) {
        row = 0;
        while (row < sgDetalle->rowCount() && !blankRow(row))
            ++row;
    }
    // The cells are written with the rules off, so no cell rule runs on a half-filled line; the
    // totals are worked out afterwards instead. The applied amount starts as the whole balance,
    // and the late fee stays in its own column.
    sgDetalle->withoutRules([&] {
        if (row >= sgDetalle->rowCount())
            sgDetalle->setRowCount(row + 1);
        sgDetalle->setCell(row, QueueColType, p.tdo_codigo);
        sgDetalle->setCell(row, QueueColNumber, QString::number(p.cxc_codigo));
        sgDetalle->setCell(row, QueueColInstalment, p.pag_codigo);
        sgDetalle->setCell(row, QueueColDueDate, p.fecha_vence.toString(kDateFormat));
        sgDetalle->setCell(row, QueueColPending, AmountText(p.balance));
        sgDetalle->setCell(row, QueueColFee, AmountText(p.lateFee));
        sgDetalle->setCell(row, QueueColApplied, AmountText(p.balance));
    });
    sgBalance->hide();
    // The line taken counts at once in the totals.
    RunAction(m_dm.prompt(), [&] {
        Receipt r = receipt();
        const Receipt before = r;
        QueueTotals(r);
        m_panel->writeTotals(r, before);
    });
    sgDetalle->moveCursor(row, QueueColInstalment);
    sgDetalle->setFocus();
}

void TFProreciboscola::btnGrabarClick()
{
    Receipt r;
    bool breakdown = false;
    if (!RunAction(m_dm.prompt(), [&] {
            r = receipt();
            breakdown = QueueTypePresentsBreakdown(m_dm.context(), r.tdo_codigo);
        }))
        return;
    if (breakdown && !panelFormas_pago->isVisible()) {
        // The first press of a type with a breakdown shows the payment panel with the
        // stored lines of this queued receipt, and saves nothing.
        QList<ReceiptPaymentLine> stored;
        // A receipt without a type or number has no stored lines to look for. If this read fails,
        // the panel still opens, with no stored lines.
        RunAction(m_dm.prompt(), [&] {
            if (!r.tdo_codigo.isEmpty() && !r.cxc_codigo.isEmpty())
                if (const auto queued = LoadQueuedReceipt(m_dm.context(), r.tdo_codigo, r.cxc_codigo))
                    stored = queued->receipt.payments;
        });
        panelFormas_pago->openWith(r, stored);
        panelFormas_pago->raise();
        panelFormas_pago->grid()->setFocus();
        return;
    }
    save();
}

// Reads the receipt afresh rather than taking one from the caller, so the payment lines typed in
// the panel are included; for that the panel is hidden only at the end. After a failure the panel
// stays open and the boxes keep what was typed.
void TFProreciboscola::save()
{
    // One reading of the clock gives both date and time, so they cannot fall on either side of
    // midnight.
    const QDateTime now = clock();
    QueueSaveResult result;
    try {
        const Receipt r = receipt();
        result = SaveQueuedReceipt(m_dm.context(), r, now.date(), now.time());
    } catch (const Refusal& refusal) {
        ShowRefusal(m_dm.prompt(), refusal);
        if (!refusal.focus().isEmpty())
            m_panel->focusField(refusal.focus());
        return;
    } catch (const UserError& e) {
        m_dm.prompt().error(QStringLiteral("El recibo no pudo ser grabado debido al siguiente mensaje: ") + e.text());
        return;
    } catch (const std::exception& e) {
        m_dm.prompt().error(QStringLiteral("El recibo no pudo ser grabado debido al siguiente mensaje: ")
                            + QString::fromUtf8(e.what()));
        return;
    }
    // The number goes back into the box so that printing or saving again refers to this stored
    // receipt.
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(result.number));
    // Balance number i goes to grid row i. Both limits are needed because the grid can have more
    // rows than there are balances, such as a blank one at its end.
    sgDetalle->withoutRules([&] {
        for (int row = 0; row < sgDetalle->rowCount() && row < result.documentBalances.size(); ++row)
            sgDetalle->setCell(row, QueueColDocumentBalance, QString::number(result.documentBalances.at(row).toDouble(), 'f', 2));
    });
    panelFormas_pago->hide();
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

// What is printed is the queued receipt found by type and number; changes on screen that have not
// been saved are not passed on. An error raised while planning, rendering or printing ends the
// action before the receipt is marked.
void TFProreciboscola::BtnImprimirClick()
{
    RunAction(m_dm.prompt(), [this] {
        const QueuedReceiptPrintPlan plan = PlanQueuedReceiptPrint(
            m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo")), m_panel->text(QStringLiteral("editcxc_codigo")));
        const ReportDocument doc = RenderQueuedReceipt(m_dm.context(), plan, clock());
        // Only a receipt sent to the printer counts as printed; a preview does not.
        if (outputReport && outputReport(doc, plan.marksPrinted()) && plan.marksPrinted())
            MarkQueuedReceiptPrinted(m_dm.context(), plan.queued.receipt.tdo_codigo,
                                     plan.queued.receipt.cxc_codigo.toLongLong());
    });
}

}  // namespace quorbit
