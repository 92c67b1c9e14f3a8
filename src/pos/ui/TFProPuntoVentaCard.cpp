/*
 * Runs card charges, returns, voids and closings from the sale window, and shows and prints their
 * vouchers. A charge takes its data from a payment row, and its voucher is kept in
 * m_sale.cardVouchers until the list is cleared. Returns and voids start from the approval, host
 * and reference boxes of the reprint panel, which identify a stored voucher. While the terminal's
 * process runs, a nested event loop keeps the window painted but closed to input. Handlers report
 * problems by throwing, and the RunAction around them turns that into a message. buildCardTerminal
 * must run first, as the other methods use its widgets.
 */
#include "pos/ui/TFProPuntoVenta.h"

#include "output/FiscalPrinter.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "pos/CardCloseReport.h"
#include "pos/CardOperations.h"
#include "pos/CardVoucherPrint.h"
#include "pos/CardVoucherStore.h"
#include "pos/PosCashDrawer.h"
#include "pos/PosPayment.h"
#include "pos/ui/SystemPrinters.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace quorbit {

namespace {

// The voucher labels of the payment panel, in the order the voucher prints them.
constexpr const char* kVoucherLabels[] = {"dbtcompaniav",    "dbtlocalidadv", "lblTitlev",      "vlblfecha",
                                          "vlblhora",        "vlblnumerotajeta", "vlbltipotarjeta", "vlblreferencia",
                                          "vlblhost",        "lblmodoentrada", "lblclientev",    "lblterminal",
                                          "vlblaprobacion",  "vlblsubtotal",   "vlblitbis",      "vlbltotal",
                                          "vlblfirma"};

// The order must match kVoucherLabels, since showCardVoucher pairs the two by index: the card
// number is text 5 and goes to label 5, "vlblnumerotajeta". A field added to one list needs its
// partner at the same place in the other.
QStringList LabelTexts(const CardVoucherLabels& l)
{
    return {l.company,   l.division, l.title,   l.date,      l.time,     l.cardNumber, l.cardType, l.reference, l.host,
            l.entryMode, l.holder,   l.terminal, l.approval, l.subtotal, l.itbis,      l.total,    l.signature};
}

// Runs a step of the terminal: what it refuses or fails with (a program missing, a
// time-out, a recording rolled back) is shown as the window shows its refusals.
template <class Step>
auto AsRefusal(Step&& step)
{
    // Refusal is caught first and rethrown untouched, so it keeps everything it carries, such as
    // the box to focus. The second handler builds a new refusal from the text alone.
    try {
        return step();
    } catch (const Refusal&) {
        throw;
    } catch (const UserError& e) {
        throw Refusal(e.text());
    }
}

}  // namespace

// Extends two panels that must already exist with grid layouts, because the static casts do not
// check the layout's type. The card buttons and cbTarjeta must exist too.
void TFProPuntoVenta::buildCardTerminal()
{
    // The terminal buttons, the voucher grid and the voucher's labels sit in the
    // payment panel, below its buttons.
    auto* payment = static_cast<QGridLayout*>(panelfpa->layout());
    bgverifon->setParent(panelfpa);
    payment->addWidget(bgverifon, 5, 0, 1, 3);
    cbReimprimir = new QCheckBox(QStringLiteral("Reimprimir"), panelfpa);
    cbReimprimir->setObjectName(QStringLiteral("cbReimprimir"));
    cbReimprimir->setToolTip(QStringLiteral("Reimprimir Voucher"));
    payment->addWidget(cbReimprimir, 5, 3);
    // Each button in the group starts the same charge. RunAction catches what the handler throws,
    // which must not travel up through Qt's signal delivery.
    connect(m_verifonButtons, &QButtonGroup::buttonClicked, this,
            [this] { RunAction(m_dm.prompt(), [this] { bgverifonClick(); }); });

    sgverifon = new QTableWidget(0, 3, panelfpa);
    sgverifon->setObjectName(QStringLiteral("sgverifon"));
    sgverifon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgverifon->verticalHeader()->hide();
    sgverifon->horizontalHeader()->hide();
    // The grid is in no layout and starts hidden; drawCardVouchers fills it all the same.
    sgverifon->hide();

    auto* voucher = new QFrame(panelfpa);
    voucher->setObjectName(QStringLiteral("pnlvoucher"));
    auto* labels = new QGridLayout(voucher);
    labels->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    for (const char* name : kVoucherLabels) {
        auto* label = new QLabel(voucher);
        label->setObjectName(QString::fromLatin1(name));
        // Four labels go in each row: label 5 lands in row 1, column 1, and the 17 labels take
        // five rows.
        labels->addWidget(label, n / 4, n % 4);
        m_voucherLabels.insert(label->objectName(), label);
        ++n;
    }
    payment->addWidget(voucher, 6, 0, 1, 4);
    panelfpa->resize(620, 420);

    // The reprint panel's fields and buttons of the terminal.
    auto* reprint = static_cast<QGridLayout*>(PanelReImpresion->layout());
    const std::pair<const char*, const char*> fields[] = {{"No. Aprobación", "editaprobacionv"},
                                                          {"No. Host", "edithostv"},
                                                          {"No. Referencia", "editreferenciav"},
                                                          {"Monto", "editmontov"},
                                                          {"ITBIS", "edititbisv"},
                                                          {"No. Cierre", "editnumerocierre"}};
    // The six fields take rows 7 to 12, which leaves row at 13 for the reprint tick box.
    int row = 7;
    for (const auto& [caption, name] : fields) {
        reprint->addWidget(new QLabel(QString::fromUtf8(caption), PanelReImpresion), row, 0);
        // The boxes are looked up by name in m_edits further down, so they have to be added before
        // those loops.
        QLineEdit* box = addEdit(name, PanelReImpresion);
        reprint->addWidget(box, row++, 1);
    }
    for (const char* name : {"editmontov", "edititbisv"}) {
        m_edits.value(QString::fromLatin1(name))->setReadOnly(true);
        m_edits.value(QString::fromLatin1(name))->setAlignment(Qt::AlignRight);
    }
    cbReimprimir2 = new QCheckBox(QStringLiteral("ReImprimir"), PanelReImpresion);
    cbReimprimir2->setObjectName(QStringLiteral("cbReimprimir2"));
    reprint->addWidget(cbReimprimir2, row, 1);
    for (const char* name : {"editaprobacionv", "edithostv", "editreferenciav"})
        connect(m_edits.value(QString::fromLatin1(name)), &QLineEdit::editingFinished, this, [this] {
            // editingFinished also fires when a box loses the focus, which happens when the panel
            // is hidden; without this test that would start a lookup.
            if (PanelReImpresion->isVisible())
                cardVoucherFieldExit();
        });
    const std::pair<const char*, void (TFProPuntoVenta::*)()> buttons[] = {
        {"btndevolverv", &TFProPuntoVenta::btndevolvervClick},
        {"btnanularv", &TFProPuntoVenta::btnanularvClick},
        {"BitBtn9", &TFProPuntoVenta::BitBtn9Click}};
    for (const auto& [name, handler] : buttons)
        connect(m_buttons.value(QString::fromLatin1(name)), &QPushButton::clicked, this, [this, handler] {
            // A refusal may name the box at fault. An unknown or empty name gives a null pointer
            // from the map, and the focus then stays where it is.
            const ActionResult done = RunAction(m_dm.prompt(), [this, handler] { (this->*handler)(); });
            if (!done)
                if (QLineEdit* box = m_edits.value(done.focus))
                    box->setFocus();
        });

    // clicked comes from the user and not from setChecked, so ticking the box in code does not run
    // the handler.
    connect(cbTarjeta, &QCheckBox::clicked, this,
            [this](bool checked) { RunAction(m_dm.prompt(), [this, checked] { cbTarjetaClick(checked); }); });
}

// Built anew for each operation, so it follows the session's current settings. The wait callback
// uses this window and must not be called after the window is gone.
CardTerminalSetup TFProPuntoVenta::cardTerminalSetup()
{
    const Session& s = m_dm.session();
    CardTerminalSetup setup = CardTerminalSetupFor(s.SettingsFolder, s.CardTerminalTimeoutSeconds);
    setup.wait = [this](QProcess& process, int timeoutMs) { return waitForCardTerminal(process, timeoutMs); };
    return setup;
}

// Waits until the process ends or the time is up. True means it has ended; false means it is still
// running, and stopping it is left to the caller.
bool TFProPuntoVenta::waitForCardTerminal(QProcess& process, int timeoutMs)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A process that has already ended will not signal again, and the loop would sit until the
    // time limit.
    if (process.state() == QProcess::NotRunning)
        return true;
    // The cashier sees the window is waiting, and can do nothing else meanwhile.
    QProgressDialog progress(QStringLiteral("Esperando respuesta del verifón..."), QString(), 0, 0, this);
    progress.setObjectName(QStringLiteral("verifonWait"));
    progress.setWindowTitle(QStringLiteral("Verifón"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Only the end of the process or the time limit quits the loop, so there is no cancel button
    // to offer.
    progress.setCancelButton(nullptr);
    // Shows the dialog at once instead of after Qt's usual delay.
    progress.setMinimumDuration(0);
    progress.show();
    // A negative time-out counts as 0, which ends the wait on the loop's first pass.
    limit.start(std::max(timeoutMs, 0));
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

// Rebuilds the grid from the sale's vouchers. The table owns the items it is given and deletes
// those they replace.
void TFProPuntoVenta::drawCardVouchers()
{
    const QList<CardVoucherField>& rows = m_sale.cardVouchers.rows();
    sgverifon->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const CardVoucherField& f = rows.at(r);
        const QString cells[] = {f.approval, f.key, f.value};
        for (int c = 0; c < 3; ++c)
            sgverifon->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TFProPuntoVenta::clearCardVouchers()
{
    m_sale.cardVouchers.clear();
    drawCardVouchers();
}

void TFProPuntoVenta::showCardVoucher(const CardVoucherLabels& labels)
{
    const QStringList texts = LabelTexts(labels);
    for (int i = 0; i < texts.size(); ++i)
        m_voucherLabels.value(QString::fromLatin1(kVoucherLabels[i]))->setText(texts.at(i));
}

// The heading is looked up for the session's company and location. A void does not come through
// here, because it yields a database row instead of a CardVoucher.
CardVoucherLabels TFProPuntoVenta::cardVoucherLabels(const CardVoucher& voucher, CardOperation operation)
{
    const Session& s = m_dm.session();
    const CardVoucherHeading heading = FindCardVoucherHeading(m_dm.db(), s.CurrentCompany, s.CurrentLocation);
    return CardVoucherLabelsOf(voucher, operation, heading.company, heading.division);
}

// Besides the location's setting, which is compared without regard to case or outer spaces, this
// tests the epson pointer. Callers dereference that pointer only after a true result.
bool TFProPuntoVenta::cardPrintsOnFiscalPrinter() const
{
    return m_fiscalPrinter.FiscalPrinterReady && m_fiscalPrinter.epson &&
           m_dm.session().LocationPrintType.trimmed().toUpper() == QLatin1String("FISCAL");
}

// An output function, when set, receives the bytes in place of the ticket printer.
void TFProPuntoVenta::writeTicket(const QByteArray& bytes)
{
    if (m_ticketOutput)
        m_ticketOutput(bytes);
    else
        WritePosTicket(m_state, *m_printers, bytes);
}

// The labels on the panel are filled even when the session prints no tickets.
void TFProPuntoVenta::printCardVoucher(const CardVoucherLabels& labels)
{
    const Session& s = m_dm.session();
    showCardVoucher(labels);
    if (!s.CardTerminalPrintTicket)
        return;
    // The count depends on the voucher's title as well as the setting. With 2 copies the ticket
    // loop passes false and then true; with 0 it prints nothing.
    const int copies = CardVoucherCopies(labels.title, s.CardTerminalPrintCopy);
    if (cardPrintsOnFiscalPrinter()) {
        PrintCardVoucherOnFiscalPrinter(*m_fiscalPrinter.epson, labels, copies);
        return;
    }
    // Each copy rewrites the ticket port; the last is the customer's.
    for (int copy = 1; copy <= copies; ++copy)
        writeTicket(CardVoucherTicketBytes(labels, copy == copies));
}

// Charges the card for one payment row. The grid is read into the sale first, and a refusal there
// ends the method before the terminal is contacted.
void TFProPuntoVenta::bgverifonClick()
{
    if (!RunAction(m_dm.prompt(), [this] { readPaymentGrid(); }))
        return;
    // The current payment row, or the one above when the cursor waits on a new row.
    auto cell = [this](int r, int c) { return sgDesglose->cell(r, c); };
    // With no current cell the row is -1, which becomes 0. With the cursor on a blank row 2, row 1
    // is charged; the search goes up one row at most.
    int row = std::max(sgDesglose->currentRow(), 0);
    if (cell(row, PosPayMethod).trimmed().isEmpty() && row > 0)
        --row;
    const QString method = cell(row, PosPayMethod).trimmed().toUpper();
    CardSaleRequest request;
    request.paymentMethod = method;
    // An empty method is not looked up and leaves the type empty.
    request.methodType = method.isEmpty() ? QString()
                                          : FindPaymentMethod(m_dm.context(), method, false)
                                                .value(QStringLiteral("fpa_tipo"))
                                                .toString();
    request.amountText = cell(row, PosPayAmount);
    request.saleTotal = m_sale.totals.total;
    request.saleItbis = m_sale.totals.itbis;
    const CardVoucher voucher = AsRefusal(
        [&] { return RunCardSale(cardTerminalSetup(), m_dm.context(), request, cbReimprimir->isChecked()); });

    // The terminal has answered by now, so the voucher joins the sale before anything is drawn or
    // printed. If printing fails, keepApprovedCardCharges can still find the charge.
    m_sale.cardVouchers.add(voucher);
    drawCardVouchers();
    // Unticked so that the next click asks for a new charge and not another reprint.
    cbReimprimir->setChecked(false);
    // The grid may show a blank row that the sale does not have, so the index is checked before
    // writing.
    if (row < m_sale.payment.rows.size())
        m_sale.payment.rows[row].approvalNumber = voucher.approval;
    drawPaymentGrid();
    printCardVoucher(cardVoucherLabels(voucher, CardOperation::Sale));
}

// Runs when one of the three key boxes is left. Amount and tax are emptied first, so a failed
// lookup does not leave figures of an earlier voucher beside the new key.
void TFProPuntoVenta::cardVoucherFieldExit()
{
    QLineEdit* amount = m_edits.value(QStringLiteral("editmontov"));
    QLineEdit* tax = m_edits.value(QStringLiteral("edititbisv"));
    amount->clear();
    tax->clear();
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const CardVoucherFound found = findCardVoucher(true);
        amount->setText(found.amount);
    });
    if (!done)
        if (QLineEdit* box = m_edits.value(done.focus))
            box->setFocus();
}

// Looks up the voucher named by the three boxes, sets the return and void buttons by what it
// allows, and fills in the tax. The amount is left to the caller, which takes it from the result.
CardVoucherFound TFProPuntoVenta::findCardVoucher(bool stop)
{
    const auto text = [this](const char* name) { return m_edits.value(QString::fromLatin1(name))->text(); };
    const bool reprint = cbReimprimir2->isChecked();
    m_edits.value(QStringLiteral("editmontov"))->clear();
    m_edits.value(QStringLiteral("edititbisv"))->clear();
    const auto enable = [this](const CardVoucherFound& found) {
        m_buttons.value(QStringLiteral("btndevolverv"))->setEnabled(found.returnEnabled);
        m_buttons.value(QStringLiteral("btnanularv"))->setEnabled(found.voidEnabled);
    };
    CardVoucherFound found;
    try {
        found = GetCardVoucher(m_dm.db(), m_dm.session().CurrentCompany, text("editaprobacionv"), text("edithostv"),
                               text("editreferenciav"), stop, reprint);
    } catch (const Refusal&) {
        // A voucher no longer active leaves on only the button that may reprint it.
        try {
            // Same lookup with the reprint flag forced on, made just for the button flags. If it
            // fails as well, the buttons stay as they were.
            enable(GetCardVoucher(m_dm.db(), m_dm.session().CurrentCompany, text("editaprobacionv"),
                                  text("edithostv"), text("editreferenciav"), stop, true));
        } catch (const UserError&) {
        }
        // The inner handler has finished, so this passes on the first refusal and not one from the
        // second lookup.
        throw;
    } catch (const UserError& e) {
        // A host or reference that is no whole number.
        throw Refusal(e.text());
    }
    enable(found);
    m_edits.value(QStringLiteral("edititbisv"))->setText(found.tax);
    return found;
}

// The shared start of a return and a void: it checks the key boxes, asks twice with the given
// word, and returns the key. It throws if the cashier declines, so callers go on to the terminal
// only with a confirmed key.
CardVoucherKey TFProPuntoVenta::cardVoucherKey(const QString& word)
{
    m_edits.value(QStringLiteral("editfac_codigo2"))->clear();
    m_edits.value(QStringLiteral("Editmonto"))->clear();
    const auto text = [this](const char* name) { return m_edits.value(QString::fromLatin1(name))->text().trimmed(); };
    const CardVoucherKey key{text("editaprobacionv"), text("edithostv"), text("editreferenciav")};
    RequireCardVoucherFields(key);
    Prompt& prompt = m_dm.prompt();
    // A no to the first question skips the second.
    if (!prompt.confirm(QStringLiteral("Desea [%1] este voucher?").arg(word)) ||
        !prompt.confirm(QStringLiteral("Está seguro(a) de [%1] este voucher?").arg(word)))
        throw SilentAbort();
    // For a new operation the voucher is looked up again, and a refusal from that stops the caller
    // before the terminal is used. A reprint skips this step.
    if (!cbReimprimir2->isChecked())
        m_edits.value(QStringLiteral("editmontov"))->setText(findCardVoucher(true).amount);
    return key;
}

void TFProPuntoVenta::btndevolvervClick()
{
    // Checked before the questions, so the cashier is not asked to confirm a return that will not
    // be accepted.
    RequireCardReturnsAccepted(m_dm.session());
    const CardVoucherKey key = cardVoucherKey(QStringLiteral("DEVOLVER"));
    const CardVoucher voucher = AsRefusal(
        [&] { return RunCardReturn(cardTerminalSetup(), m_dm.context(), key, cbReimprimir2->isChecked()); });
    printCardVoucher(cardVoucherLabels(voucher, CardOperation::Return));
}

void TFProPuntoVenta::btnanularvClick()
{
    const CardVoucherKey key = cardVoucherKey(QStringLiteral("ANULAR"));
    const Row row =
        AsRefusal([&] { return RunCardVoid(cardTerminalSetup(), m_dm.context(), key, cbReimprimir2->isChecked()); });
    const Session& s = m_dm.session();
    const CardVoucherHeading heading = FindCardVoucherHeading(m_dm.db(), s.CurrentCompany, s.CurrentLocation);
    printCardVoucher(CardVoidLabelsOf(row, heading.company, heading.division));
    // Reached only when the void and its printing did not throw; after a failure the tick stays as
    // the cashier left it.
    cbReimprimir2->setChecked(false);
}

// Either closes the terminal's batch or reprints an earlier closing. A whole number in the box
// with the tick off leads to an offer to reprint: "125" offers closing 125, while an empty box or
// "abc" goes on to a new closing. Declining the offer ends the method without starting a closing.
void TFProPuntoVenta::BitBtn9Click()
{
    Prompt& prompt = m_dm.prompt();
    const Session& s = m_dm.session();
    QLineEdit* numberBox = m_edits.value(QStringLiteral("editnumerocierre"));
    bool whole = false;
    // Only the success flag is used; the closing number itself stays text, so "0042" keeps its
    // zeros.
    numberBox->text().trimmed().toLongLong(&whole);
    if (whole && !cbReimprimir2->isChecked()) {
        if (!prompt.confirm(QStringLiteral("Desea [REIMPRIMIR ESTE CIERRE] de verifón?")))
            return;
        cbReimprimir2->setChecked(true);
    }
    // Read after the step above, which may just have set the tick. A reprint skips the two
    // questions.
    const bool reprint = cbReimprimir2->isChecked();
    if (!reprint && (!prompt.confirm(QStringLiteral("Desea hacer el [CIERRE] en este verifón?")) ||
                     !prompt.confirm(QStringLiteral("Está seguro(a) de hacer el [CIERRE] en este verifon?"))))
        return;

    CardCloseHeading heading;
    heading.location = s.LocationDescription;
    heading.terminalId = s.CardTerminalId;
    heading.reprint = reprint;
    heading.user = s.CurrentUser;
    QList<Row> rows;
    if (reprint) {
        heading.closingNumber = numberBox->text().trimmed();
        rows = CardCloseRows(m_dm.db(), s.CardTerminalId, heading.closingNumber);
        // Nothing has been done yet in a reprint, so finding no rows is a refusal and nothing is
        // printed or logged.
        if (rows.isEmpty())
            throw Refusal(QStringLiteral("No hay vouchers por re-imprimir: ") + s.CardTerminalId);
        printCardClose(heading, rows);
        // Logged after printing, so a reprint whose printing throws leaves no entry.
        LogProcess(m_dm.context(), QStringLiteral("reimpresioncierre"), QStringLiteral("VERI"), QStringLiteral("0"),
                   heading.closingNumber, false);
    } else {
        heading.closingNumber = AsRefusal([&] { return RunCardClose(cardTerminalSetup(), m_dm.context()); });
        // With the number left in the box, pressing the button again offers a reprint when that
        // number is whole.
        numberBox->setText(heading.closingNumber);
        numberBox->setToolTip(heading.closingNumber);
        rows = CardCloseRows(m_dm.db(), s.CardTerminalId, heading.closingNumber);
        // The closing has already gone through, so a lack of rows is just a warning and the
        // completion message still follows.
        if (rows.isEmpty())
            prompt.warning(QStringLiteral("No hay vouchers por imprimir: ") + s.CardTerminalId);
        else
            printCardClose(heading, rows);
        prompt.info(QStringLiteral("Cierre de verifón completado."));
    }
    numberBox->setToolTip(heading.closingNumber);
}

void TFProPuntoVenta::printCardClose(const CardCloseHeading& heading, const QList<Row>& rows)
{
    if (cardPrintsOnFiscalPrinter())
        PrintCardCloseOnFiscalPrinter(*m_fiscalPrinter.epson, heading, rows);
    else
        writeTicket(CardCloseReportBytes(heading, rows));
}

// Records the vouchers of a sale that was not completed, so that charges already made on the card
// are not lost with it.
void TFProPuntoVenta::keepApprovedCardCharges()
{
    if (m_sale.cardVouchers.isEmpty())
        return;
    const int recorded = RecordUnsoldCardVouchers(m_dm.context(), m_sale.cardVouchers);
    // Cleared after recording: if that throws, the vouchers are still in the sale.
    clearCardVouchers();
    if (recorded > 0)
        m_dm.prompt().warning(QStringLiteral("El cobro aprobado en el verifón quedó registrado. Anúlelo desde "
                                             "Reimpresión si no se usará."));
}

// Handles a click on the card tick box, whose state has already changed by now, so each rejected
// change has to be undone.
void TFProPuntoVenta::cbTarjetaClick(bool checked)
{
    // Acts only when the Tag property is 1; a box without the property reads as 0 and is ignored.
    if (cbTarjeta->property("Tag").toInt() != 1)
        return;
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    const auto backToArticle = [article] {
        article->setEnabled(true);
        article->setFocus();
    };
    const auto tickAgain = [this](bool ticked) {
        // Keeps the correction from sending out signals as if the state had really changed; the
        // block ends with the lambda.
        const QSignalBlocker quiet(cbTarjeta);
        cbTarjeta->setChecked(ticked);
    };
    if (checked && m_sale.totals.total > Money()) {
        // A sale already rung up is not turned into a card sale: its prices were not.
        cbTarjeta->setToolTip(QStringLiteral("S"));
        tickAgain(false);
        backToArticle();
        throw Refusal(QStringLiteral("STOP!!! Antes debe inicializar esta factura."));
    }
    cbTarjeta->setToolTip(QString());
    // Removing the tick needs the right to delete items, held by the user or granted through
    // approve. Setting it needs neither.
    if (!checked && !m_state.userMayDeleteItems) {
        switch (approve(QStringLiteral("usr_borra_item"))) {
        case Approval::Granted:
            break;
        case Approval::Denied:
            tickAgain(true);
            backToArticle();
            throw Refusal(QStringLiteral("STOP!!! Usuario no autorizado."));
        // Cancelling restores the tick like a denial, but without a message.
        case Approval::Cancelled:
            tickAgain(true);
            break;
        }
    }
    backToArticle();
}

}  // namespace quorbit
