// The receipt window's header: the exits of its fields and the drawer of the location.

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/SalesAgreements.h"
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

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString TypeText(const QString& code)
{
    return QStringLiteral("El tipo de documento '") + code + QStringLiteral("'");
}

}  // namespace

QDate TFProTransacciones::receiptDate() const
{
    return QDate::fromString(text(QStringLiteral("editcxc_fecha")), kDateFormat);
}

bool TFProTransacciones::isCreditSideFt() const
{
    return tdo_tipo == QLatin1String("FT") && tdo_debcre == QLatin1String("C");
}

void TFProTransacciones::edittdo_codigoExit()
{
    tdo_tipo.clear();
    tdo_debcre.clear();
    setText(QStringLiteral("editDocumento"), QString());
    btnbalance->setEnabled(false);
    const QString code = text(QStringLiteral("edittdo_codigo"));
    if (code.isEmpty())
        return;
    LookupResult type;
    if (!RunAction(m_dm.prompt(), [&] { type = FindDocumentType(m_dm.context(), code); }))
        return;
    if (!type.found()) {
        openSystemMessage(TypeText(code) + QStringLiteral(" no existe."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    setText(QStringLiteral("editDocumento"), type.text);
    tdo_tipo = type.row->text(QStringLiteral("tdo_tipo")).trimmed();
    tdo_debcre = type.row->text(QStringLiteral("tdo_debito_credito")).trimmed();
    edit(QStringLiteral("editcxc_fecha"))
        ->setReadOnly(type.row->text(QStringLiteral("tdo_modificar_fecha")).trimmed() != QLatin1String("S"));
    if (type.row->text(QStringLiteral("tdo_afecta_cxc")).trimmed() != QLatin1String("S")) {
        openSystemMessage(TypeText(code) + QStringLiteral(" no es válido en esta pantalla ") +
                          QStringLiteral("debido a que no tiene especificado que afecta cuentas por cobrar en su "
                                         "configuración."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    if (tdo_tipo == QLatin1String("RI") || tdo_tipo == QLatin1String("OI")) {
        setDocumentsPageShown(true);
        btnbalance->setEnabled(!m_viewOnly);
    } else {
        setDocumentsPageShown(false);
        if (!isCreditSideFt()) {
            openSystemMessage(TypeText(code) + QStringLiteral(" no es válido en esta pantalla. ") +
                              QStringLiteral("Revise como está configurado e intente nuevamente."));
            focusField(QStringLiteral("edittdo_codigo"));
            return;
        }
    }
    RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("edittrs"), QString::number(NextFreeInvoiceNumber(m_dm.context(), code)));
    });
}

void TFProTransacciones::editclt_codigoExit()
{
    Session& s = m_dm.session();
    const QString code = text(QStringLiteral("editclt_codigo"));
    s.PresetCustomerCode = code;
    for (const char* name : {"editclt_nombre", "editclt_direccion", "editclt_rnc", "editclt_telefono"})
        setText(QString::fromLatin1(name), QString());
    aFechaUltPago.clear();
    m_customer = ReceivableCustomer{};
    if (code.isEmpty())
        return;
    if (!m_customerHint.isEmpty() && m_customerHint != code && !sgDetalle->cell(0, ColType).trimmed().isEmpty()) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Antes de cambiar el cliente, debe limpiar esta pantalla."));
        focusField(QStringLiteral("editclt_codigo"));
        return;
    }
    if (!customerChecks(code)) {
        focusField(QStringLiteral("editclt_codigo"));
        return;
    }
    m_customerHint = code;
}

// Steps 3 to 10 of the customer exit; false when the customer is refused (the exit
// stops there) or the pending invoices wait in their frame.
bool TFProTransacciones::customerChecks(const QString& code)
{
    const SessionContext ctx = m_dm.context();
    const bool newReceipt = text(QStringLiteral("editcxc_codigo")).isEmpty();
    std::optional<Row> customer;
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindCustomer(ctx, code, true);
        customer = found.row;
        setText(QStringLiteral("editclt_nombre"), found.text);
        if (customer) {
            setText(QStringLiteral("editclt_direccion"), customer->text(QStringLiteral("clt_direccion")));
            setText(QStringLiteral("editclt_rnc"), customer->text(QStringLiteral("clt_rnc")));
            setText(QStringLiteral("editclt_telefono"), customer->text(QStringLiteral("clt_telefono")));
        }
        m_customer = LoadReceivableCustomer(ctx, code);
    });
    if (!checked)
        return false;
    if (customer && text(QStringLiteral("editcob_codigo")).isEmpty()) {
        setText(QStringLiteral("editcob_codigo"), customer->text(QStringLiteral("cob_codigo")).trimmed());
        editcob_codigoExit();
        if (!text(QStringLiteral("editcob_codigo")).isEmpty() && text(QStringLiteral("editcobrador")).isEmpty())
            return false;
    }
    if (customer && text(QStringLiteral("editven_codigo")).isEmpty()) {
        setText(QStringLiteral("editven_codigo"), customer->text(QStringLiteral("ven_codigo")).trimmed());
        editven_codigoExit();
        if (!text(QStringLiteral("editven_codigo")).isEmpty() && text(QStringLiteral("editvendedor")).isEmpty())
            return false;
    }
    const ActionResult allowed = RunAction(m_dm.prompt(), [&] {
        const QString state = customer ? customer->text(QStringLiteral("clt_estado")).trimmed() : QString();
        if (state != QLatin1String("A") && state != QLatin1String("C")) {
            const QString status = customer ? customer->text(QStringLiteral("stc_codigo")).trimmed() : QString();
            const QString description = status.isEmpty() ? QString() : FindCustomerStatus(ctx, status).text;
            throw Refusal(QStringLiteral("STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: ")
                          + description)
                .withFocus(QStringLiteral("editclt_codigo"));
        }
        if (isCreditSideFt() || !newReceipt)
            return;
        const Session& s = m_dm.session();
        if (HasPendingDocuments(ctx, s.CurrentCompany, s.CurrentLocation, code))
            throw Refusal(QStringLiteral("STOP!!! Este cliente tiene transacciones pendientes en esta localidad."))
                .withFocus(QStringLiteral("editclt_codigo"));
        if (HasPendingCollectorReceipts(ctx, s.CurrentCompany, s.CurrentLocation, code))
            throw Refusal(QStringLiteral("STOP!!! Este cliente tiene recibos de cobradores pendientes en esta "
                                         "localidad."))
                .withFocus(QStringLiteral("editclt_codigo"));
    });
    if (!allowed)
        return false;
    aShowBalance = true;
    m_pending.clear();
    if (!isCreditSideFt() && newReceipt) {
        if (cbfactura->isChecked()) {
            if (!RunAction(m_dm.prompt(), [&] { framefacturas->openQuery(code); }))
                return false;
            if (framefacturas->invoices().size() > 1) {
                framefacturas->setGeometry(rect().adjusted(40, 60, -40, -60));
                framefacturas->raise();
                framefacturas->show();
                return false;
            }
            aTipoFactura = framefacturas->chosenTdoCodigo();
            aNumeroFactura = framefacturas->chosenCxcCodigo();
        } else {
            aTipoFactura.clear();
            aNumeroFactura.clear();
        }
        if (!m_queued.isSet())
            RunAction(m_dm.prompt(), [this] { fillPendingList(); });
    }
    RunAction(m_dm.prompt(), [this] {
        showOverdueAmount(m_pending.isEmpty() ? Money() : OverdueAmount(m_pending, receiptDate()));
    });
    return true;
}

void TFProTransacciones::editcob_codigoExit()
{
    setText(QStringLiteral("editcobrador"), QString());
    const QString code = text(QStringLiteral("editcob_codigo"));
    if (code.isEmpty())
        return;
    LookupResult collector;
    RunAction(m_dm.prompt(), [&] { collector = FindCollector(m_dm.context(), code); });
    setText(QStringLiteral("editcobrador"), collector.text);
    if (!collector.found())
        focusField(QStringLiteral("editcob_codigo"));
}

void TFProTransacciones::editven_codigoExit()
{
    setText(QStringLiteral("editvendedor"), QString());
    const QString code = text(QStringLiteral("editven_codigo"));
    if (code.isEmpty())
        return;
    LookupResult seller;
    RunAction(m_dm.prompt(), [&] { seller = FindSeller(m_dm.context(), code, true); });
    setText(QStringLiteral("editvendedor"), seller.text);
    if (!seller.found())
        focusField(QStringLiteral("editven_codigo"));
}

void TFProTransacciones::editcxc_fechaExit()
{
    if (text(QStringLiteral("editcxc_fecha_vence")).isEmpty() && tdo_tipo == QLatin1String("FT"))
        setText(QStringLiteral("editcxc_fecha_vence"), text(QStringLiteral("editcxc_fecha")));
}

void TFProTransacciones::editcaj_codigoExit()
{
    ls_turno.clear();
    const QString code = text(QStringLiteral("editcaj_codigo"));
    if (code.isEmpty())
        return;
    const QString field = QStringLiteral("editcaj_codigo");
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const LookupResult drawer = FindCashRegister(m_dm.context(), code);
        setText(QStringLiteral("editcaja"), drawer.text);
        if (!drawer.found())
            throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(field);
        // A closed drawer is still shown with a saved receipt.
        if (drawer.row->text(QStringLiteral("caj_estado")).trimmed() != QLatin1String("A") &&
            text(QStringLiteral("editcxc_codigo")).isEmpty())
            throw Refusal(QStringLiteral("Esta caja no esta abierta.")).withFocus(field);
        if (drawer.row->text(QStringLiteral("caj_ind_cajachica")).trimmed() == QLatin1String("S"))
            throw Refusal(QStringLiteral("STOP!!! Esta es una caja chica por lo que no se puede usar en "
                                         "este tipo de transacción."))
                .withFocus(field);
        ls_turno = drawer.row->text(QStringLiteral("caj_turno")).trimmed();
    });
    if (!done)
        focusField(field);
}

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
    setText(QStringLiteral("editcaj_codigo"), open.first().text(QStringLiteral("caj_codigo")).trimmed());
    m_exits.run([this] { editcaj_codigoExit(); });
}

void TFProTransacciones::editmontoExit()
{
    // A distribution that stops (nothing to distribute, lines already typed) ends the
    // exit there.
    const ActionResult distributed = RunAction(m_dm.prompt(), [this] {
        const Money amount =
            Money::fromDouble(AmountTextToNumber(text(QStringLiteral("editmonto"))), Rounding::RoundTo2Decimals());
        setText(QStringLiteral("editmonto"), amount.toText());
        setText(QStringLiteral("editNetoAplicar"), amount.toText());
        if (isCreditSideFt())
            return;
        if (amount <= Money())
            throw SilentAbort();
        aDistribuir = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{aDistribuir};
        Receipt r = receipt();
        const Receipt before = r;
        if (!r.lines.isEmpty() && !r.lines.first().isBlank()) {
            // The engine refuses a distribution over lines already typed.
            distribuirpago(r, m_settings, {}, amount, m_dm.db().serverDate());
            return;
        }
        aShowBalance = true;
        fillPendingList();
        const SessionContext ctx = m_dm.context();
        const QString customer = m_customer.clt_codigo;
        distribuirpago(r, m_settings, m_pending, amount, m_dm.db().serverDate(),
                       [ctx, customer](const PendingLine& p) {
                           return GetDesctoAutorizado(ctx, customer, p.tdo_codigo, QString::number(p.cxc_codigo),
                                                      p.pag_codigo);
                       });
        r.lines << ReceiptLine{};
        writeLines(r.lines);
        writeTotals(r, before);
        sgBalance->hide();
    });
    if (!distributed)
        return;
    editNetoAplicarExit();
    focusField(QStringLiteral("mmoconcepto"));
}

void TFProTransacciones::editmon_codigoExit()
{
    const QString code = text(QStringLiteral("editmon_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        const ExchangeRate rate = GetExchangeRate(m_dm.context(), code, m_dm.session().CompanyCurrency, receiptDate());
        setText(QStringLiteral("editmon_tasa"), QString::number(rate.rate, 'f', 2));
    });
}

void TFProTransacciones::editNetoAplicarExit()
{
    RunAction(m_dm.prompt(), [this] {
        Receipt r = receipt();
        const Receipt before = r;
        NetToApplyLeft(r, tdo_tipo);
        setText(QStringLiteral("editNetoAplicar"), r.net.toText());
        setText(QStringLiteral("editaplicado"), r.applied.toText());
        setText(QStringLiteral("editpendienteaplicar"), r.pendingToApply.toText());
    });
}

}  // namespace quorbit
