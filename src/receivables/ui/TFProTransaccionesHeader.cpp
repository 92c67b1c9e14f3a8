// The receipt window's header: the exits of its fields and the drawer of the location.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/SalesAgreements.h"
#include "receivables/ui/ReceiptWindowFields.h"
#include "receivables/ui/TFrameFacturasporCliente.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentNumbering.h"
#include "session/TextHelpers.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>

namespace quorbit {

namespace {

// Runs the exits of the header fields: the field's text is read back from the panel, looked up,
// and the results are left in window members such as tdo_tipo, tdo_debcre, m_customer and ls_turno
// for later steps. The document type has to come first, because the customer and amount exits
// branch on it through isCreditSideFt. The customer's exit fills the pending list; the amount's
// exit fills it again and spreads the amount over it into the detail grid. Steps that can fail run
// inside RunAction, and its result decides whether an exit goes on.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

// Empty or unreadable text gives an invalid QDate, never today's date as a substitute.
QDate TFProTransacciones::receiptDate() const
{
    return QDate::fromString(m_panel->text(QStringLiteral("editcxc_fecha")), kDateFormat);
}

// False as well while no type is accepted, since the type's exit empties both members before its
// lookup.
bool TFProTransacciones::isCreditSideFt() const
{
    return tdo_tipo == QLatin1String("FT") && tdo_debcre == QLatin1String("C");
}

// Sorts the type three ways: RI and OI show the documents page, FT on the credit side hides it and
// goes on, and the rest are refused with the cursor sent back. An FT whose tdo_debcre is "D" is
// therefore refused, while one with "C" gets a number.
void TFProTransacciones::edittdo_codigoExit()
{
    // Emptied before the lookup, so a type that is not found leaves nothing of the previous one
    // behind.
    tdo_tipo.clear();
    tdo_debcre.clear();
    btnbalance->setEnabled(false);
    const std::optional<Row> type = ReceivableTypeExit(*m_panel, m_dm, this);
    if (!type)
        return;
    const QString code = m_panel->text(QStringLiteral("edittdo_codigo"));
    tdo_tipo = type->text(QStringLiteral("tdo_tipo")).trimmed();
    tdo_debcre = type->text(QStringLiteral("tdo_debito_credito")).trimmed();
    // Only an explicit "S" opens the date for typing; a blank setting keeps it read-only.
    m_panel->edit(QStringLiteral("editcxc_fecha"))
        ->setReadOnly(type->text(QStringLiteral("tdo_modificar_fecha")).trimmed() != QLatin1String("S"));
    if (tdo_tipo == QLatin1String("RI") || tdo_tipo == QLatin1String("OI")) {
        setDocumentsPageShown(true);
        btnbalance->setEnabled(!m_viewOnly);
    } else {
        setDocumentsPageShown(false);
        if (!isCreditSideFt()) {
            openSystemMessage(TypeRefusalText(code, QStringLiteral(" no es válido en esta pantalla. ") +
                                                        QStringLiteral("Revise como está configurado e intente "
                                                                       "nuevamente.")));
            m_panel->focusField(QStringLiteral("edittdo_codigo"));
            return;
        }
    }
    // Reached only by accepted types. If the number cannot be worked out, setText is not run and
    // the field keeps its text.
    RunAction(m_dm.prompt(), [&] {
        m_panel->setText(QStringLiteral("edittrs"), QString::number(NextFreeInvoiceNumber(m_dm.context(), code)));
    });
}

void TFProTransacciones::editclt_codigoExit()
{
    customerExit();
}

// True when the customer is accepted or the field is empty, false when the exit stops. m_customer
// is reset before the checks, so a refused code does not leave the previous customer's data in
// use.
bool TFProTransacciones::customerExit()
{
    Session& s = m_dm.session();
    const QString code = m_panel->text(QStringLiteral("editclt_codigo"));
    s.PresetCustomerCode = code;
    m_panel->clearCustomer();
    aFechaUltPago.clear();
    m_customer = ReceivableCustomer{};
    if (code.isEmpty())
        return true;
    // m_customerHint holds the last customer accepted. With hint "100" and a document type in the
    // first grid row, typing "200" is refused, because those lines belong to "100"; typing "100"
    // again passes, and so does "200" over an empty first row.
    if (!m_customerHint.isEmpty() && m_customerHint != code && !sgDetalle->cell(0, ColType).trimmed().isEmpty()) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Antes de cambiar el cliente, debe limpiar esta pantalla."));
        m_panel->focusField(QStringLiteral("editclt_codigo"));
        return false;
    }
    if (!customerChecks(code)) {
        m_panel->focusField(QStringLiteral("editclt_codigo"));
        return false;
    }
    // Set only once the checks pass. When the exit stops for the invoice frame, the frame's accept
    // button sets it instead.
    m_customerHint = code;
    return true;
}

// Steps 3 to 10 of the customer exit; false when the customer is refused (the exit
// stops there) or the pending invoices wait in their frame.
bool TFProTransacciones::customerChecks(const QString& code)
{
    const SessionContext ctx = m_dm.context();
    // A number in the field means a saved receipt, as when loadReceipt runs this exit; it skips
    // the pending work check, the invoice frame and the pending list.
    const bool newReceipt = m_panel->text(QStringLiteral("editcxc_codigo")).isEmpty();
    std::optional<Row> customer;
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindCustomer(ctx, code, true);
        customer = found.row;
        m_panel->showCustomer(found);
        m_customer = LoadReceivableCustomer(ctx, code);
    });
    if (!checked)
        return false;
    // The customer's own collector is proposed only for an empty field, so a code already there is
    // kept. After the exit, a code without a name beside it means the collector was not accepted,
    // and the customer's exit stops; a customer with no collector leaves both empty and goes on.
    if (customer && m_panel->text(QStringLiteral("editcob_codigo")).isEmpty()) {
        m_panel->setText(QStringLiteral("editcob_codigo"), customer->text(QStringLiteral("cob_codigo")).trimmed());
        editcob_codigoExit();
        if (!m_panel->text(QStringLiteral("editcob_codigo")).isEmpty() && m_panel->text(QStringLiteral("editcobrador")).isEmpty())
            return false;
    }
    // Same rule for the seller: a code left without its name stops the exit.
    if (customer && m_panel->text(QStringLiteral("editven_codigo")).isEmpty()) {
        m_panel->setText(QStringLiteral("editven_codigo"), customer->text(QStringLiteral("ven_codigo")).trimmed());
        editven_codigoExit();
        if (!m_panel->text(QStringLiteral("editven_codigo")).isEmpty() && m_panel->text(QStringLiteral("editvendedor")).isEmpty())
            return false;
    }
    const ActionResult allowed = RunAction(m_dm.prompt(), [&] {
        const QString state = customer ? customer->text(QStringLiteral("clt_estado")).trimmed() : QString();
        // Only states A and C pass. A customer that was not found has an empty state and is
        // refused here too, with no status description in the message.
        if (state != QLatin1String("A") && state != QLatin1String("C")) {
            const QString status = customer ? customer->text(QStringLiteral("stc_codigo")).trimmed() : QString();
            const QString description = status.isEmpty() ? QString() : FindCustomerStatus(ctx, status).text;
            throw Refusal(QStringLiteral("STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: ")
                          + description)
                .withFocus(QStringLiteral("editclt_codigo"));
        }
        // The state check above holds for all receipts; the pending work check is only for new
        // ones that are not a credit-side FT.
        if (isCreditSideFt() || !newReceipt)
            return;
        CheckNoPendingWork(ctx, code);
    });
    if (!allowed)
        return false;
    // Makes fillPendingList place the list on screen. The old lines are dropped here because the
    // fill below may be skipped, and the overdue amount at the end is computed from m_pending.
    aShowBalance = true;
    m_pending.clear();
    // A queued receipt being collected brings its own lines: neither the invoice frame
    // nor the pending list is offered.
    if (!isCreditSideFt() && newReceipt && !m_queued.isSet()) {
        if (cbfactura->isChecked()) {
            // The frame already showing this customer's invoices keeps its list and the
            // row being chosen: the cursor left the customer for the frame itself.
            if (framefacturas->isVisible() && framefacturas->customer() == code)
                return false;
            // An invoice of this customer chosen in the frame stays chosen; another
            // customer, or the same one after "Limpiar", is listed again.
            const bool chosen = code == m_customerHint && framefacturas->acceptedFor(code);
            if (!chosen) {
                if (!RunAction(m_dm.prompt(), [&] { framefacturas->openQuery(code); }))
                    return false;
                // Only a real choice opens the frame: with three invoices the exit stops and waits
                // for it, with one or none it goes on at once.
                if (framefacturas->invoices().size() > 1) {
                    framefacturas->setGeometry(rect().adjusted(40, 60, -40, -60));
                    framefacturas->raise();
                    framefacturas->show();
                    framefacturas->setFocus();
                    return false;
                }
            }
            aTipoFactura = framefacturas->chosenTdoCodigo();
            aNumeroFactura = framefacturas->chosenCxcCodigo();
        } else {
            // Without an invoice chosen, the pending list covers all the customer's open
            // instalments.
            aTipoFactura.clear();
            aNumeroFactura.clear();
        }
        RunAction(m_dm.prompt(), [this] { fillPendingList(); });
    }
    // With no pending lines the amount box is set to 0 in the colour for nothing overdue.
    RunAction(m_dm.prompt(), [this] {
        showOverdueAmount(m_pending.isEmpty() ? Money() : OverdueAmount(m_pending, receiptDate()));
    });
    return true;
}

void TFProTransacciones::editcob_codigoExit()
{
    m_panel->collectorExit();
}

void TFProTransacciones::editven_codigoExit()
{
    m_panel->sellerExit();
}

// Only an empty due date is filled, so one already typed survives a change of the receipt's date.
void TFProTransacciones::editcxc_fechaExit()
{
    if (m_panel->text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == QLatin1String("FT"))
        m_panel->setText(QStringLiteral("editcxc_fecha_vence"), m_panel->text(QStringLiteral("editcxc_fecha")));
}

void TFProTransacciones::editcaj_codigoExit()
{
    drawerExit();
}

// A refused drawer also empties ls_turno, so the shift of the previous drawer is not kept. An
// accepted drawer with an empty shift still returns true.
bool TFProTransacciones::drawerExit()
{
    const std::optional<QString> shift = m_panel->drawerExit(true);
    ls_turno = shift.value_or(QString());
    return shift.has_value();
}

// Proposes the drawer only when the location has exactly one in state A. With none, with several,
// or when the query fails and the list stays empty, the field is left alone.
void TFProTransacciones::GetCajaLocalidad()
{
    QList<Row> open;
    RunAction(m_dm.prompt(), [&] {
        const Session& s = m_dm.session();
        open = m_dm.db().rows(QStringLiteral("SELECT caj_codigo FROM caja WHERE cia_codigo = ? AND loc_codigo = ? "
                                             "AND caj_estado = ?"),
                              {s.CurrentCompany, s.CurrentLocation, QStringLiteral("A")});
    });
    if (open.size() != 1)
        return;
    m_panel->setText(QStringLiteral("editcaj_codigo"), open.first().text(QStringLiteral("caj_codigo")).trimmed());
    m_panel->exits().run([this] { editcaj_codigoExit(); });
}

void TFProTransacciones::editmontoExit()
{
    // A distribution that stops (nothing to distribute, lines already typed) ends the
    // exit there.
    // An amount that cannot be read is refused, the cursor back in the box.
    Money amount;
    if (!m_panel->runInBox(QStringLiteral("editmonto"), [&] {
            amount = TypedAmount(m_panel->text(QStringLiteral("editmonto"))).roundTo2Decimals();
        }))
        return;
    const ActionResult distributed = RunAction(m_dm.prompt(), [&] {
        // The rounded amount is written back first, so the box shows what is distributed: 100.239
        // becomes 100.24.
        m_panel->setText(QStringLiteral("editmonto"), amount.toText());
        m_panel->setText(QStringLiteral("editNetoAplicar"), amount.toText());
        // Leaves only the lambda, as a success: the net is still recomputed and the cursor moved
        // below, even for an amount of 0.
        if (isCreditSideFt())
            return;
        if (amount <= Money())
            throw SilentAbort();
        // While this is on, fillPendingList does not write the overdue total into the amount box,
        // which would replace the amount being distributed.
        aDistribuir = true;
        // The destructor turns the flag off on every way out, exceptions included.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{aDistribuir};
        Receipt r = receipt();
        // Kept because distribuirpago changes r in place and writeTotals needs both states.
        const Receipt before = r;
        if (!r.lines.isEmpty() && !r.lines.first().isBlank()) {
            // The engine refuses a distribution over lines already typed.
            distribuirpago(r, m_settings, {}, amount, m_dm.db().serverDate());
            return;
        }
        aShowBalance = true;
        fillPendingList();
        const SessionContext ctx = m_dm.context();
        // Read after fillPendingList, which reloads m_customer when it differs from the code in
        // the field.
        const QString customer = m_customer.clt_codigo;
        // Works on the list just filled and on the server's date, not the receipt's. The lambda
        // looks up the authorised discount of a single instalment when the engine asks for it.
        distribuirpago(r, m_settings, m_pending, amount, m_dm.db().serverDate(),
                       [ctx, customer](const PendingLine& p) {
                           return GetDesctoAutorizado(ctx, customer, p.tdo_codigo, QString::number(p.cxc_codigo),
                                                      p.pag_codigo);
                       });
        // A blank line at the end leaves a row to go on typing in.
        r.lines << ReceiptLine{};
        m_panel->writeLines(r.lines);
        m_panel->writeTotals(r, before);
        sgBalance->hide();
    });
    if (!distributed)
        return;
    editNetoAplicarExit();
    m_panel->focusField(QStringLiteral("mmoconcepto"));
}

void TFProTransacciones::editmon_codigoExit()
{
    m_panel->currencyExit();
}

// NetToApplyLeft works on a copy of the receipt and the three results are written back together;
// if an amount on screen cannot be read, none of them changes.
void TFProTransacciones::editNetoAplicarExit()
{
    RunAction(m_dm.prompt(), [this] {
        Receipt r = receipt();
        const Receipt before = r;
        NetToApplyLeft(r, tdo_tipo);
        m_panel->setText(QStringLiteral("editNetoAplicar"), r.net.toText());
        m_panel->setText(QStringLiteral("editaplicado"), r.applied.toText());
        m_panel->setText(QStringLiteral("editpendienteaplicar"), r.pendingToApply.toText());
    });
}

}  // namespace quorbit
