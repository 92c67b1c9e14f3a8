// The returns window's reference invoice: calling it up, filling the header and the
// picker from it, and its open balance.

#include "returns/ui/TFProDevoluciones.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "returns/CreditNote.h"
#include "returns/ReturnHeaderRules.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QTableWidget>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

void TFProDevoluciones::editfac_codigo_referenciaExit()
{
    if (text(QStringLiteral("edittdo_codigo_referencia")).isEmpty() ||
        text(QStringLiteral("editfac_codigo_referencia")).isEmpty())
        return;
    // A shown return keeps its invoice: only the balance is read again.
    if (!savedReturnShown() && !callUpInvoice())
        return;
    recomputeInvoiceBalance();
}

// A new return's invoice: on a clean window, with its delivery note where they are
// used, posted, and (past 30 days) confirmed by the user; then the header, the totals
// and the picker are filled from it. False when it is not taken.
bool TFProDevoluciones::callUpInvoice()
{
    const std::optional<QString> unclean =
        UncleanScreenText(!text(QStringLiteral("editclt_codigo")).isEmpty(), m_totals->totals().net,
                          sgDetalle->table()->rowCount());
    if (unclean) {
        m_dm.prompt().info(*unclean);
        return false;
    }
    const QString type = text(QStringLiteral("edittdo_codigo_referencia"));
    const qint64 number = text(QStringLiteral("editfac_codigo_referencia")).toLongLong();
    ReferenceInvoice invoice;
    CreditNoteInvoice credit;
    const ActionResult loaded = RunAction(m_dm.prompt(), [&] {
        if (m_kind.needsDeliveryNote)
            CheckDeliveryNote(m_dm.context(), m_state.UsesDeliveryNotes, type, number);
        if (m_kind.linesFromInvoice) {
            invoice = LoadReferenceInvoice(m_dm.context(), type, number);
            const Session& s = m_dm.session();
            m_state.InvoiceSales = ReadSoldArticles(m_dm.db(), {s.CurrentCompany, s.CurrentLocation, type,
                                                                      number, text(QStringLiteral("editTdo_codigo")), 0});
        } else {
            credit = LoadCreditNoteInvoice(m_dm.context(), type, number);
            invoice = credit.invoice;
        }
    });
    if (!loaded) {
        focusField(loaded.focus);
        return false;
    }
    if (AsksAboutInvoiceAge(returnDate(), invoice.date, m_dm.session().LocationPrintType) &&
        !m_dm.prompt().confirm(QStringLiteral("Esta factura tiene más de 30 días. Desea continuar de todos modos?"))) {
        setText(QStringLiteral("editfac_codigo_referencia"), QString());
        focusField(QStringLiteral("editfac_codigo_referencia"));
        return false;
    }
    if (m_kind.linesFromInvoice) {
        fillFromInvoice(invoice, invoice.warehouse);
        PickerPriceSettings prices;
        prices.companyTaxRate = m_dm.session().CompanyTaxRate;
        pnldetalle->fill(invoice.lines, prices);
        pnldetalle->show();
    } else {
        // The credit note's one line, whose totals the strip shows.
        fillFromInvoice(invoice, credit.warehouse);
        sgDetalle->showInvoiceAmountLine(credit.line);
    }
    return true;
}

// The header and the totals strip from the invoice, and what the save checks against.
void TFProDevoluciones::fillFromInvoice(const ReferenceInvoice& invoice, const QString& warehouse)
{
    m_exits.run([&] {
        setText(QStringLiteral("editfac_ncf"), invoice.ncf);
        setText(QStringLiteral("editfac_fecha"), invoice.date.toString(kDateFormat));
        setText(QStringLiteral("editclt_codigo"), invoice.customer);
        editclt_codigoExit();
        setText(QStringLiteral("editven_codigo"), invoice.seller);
        editven_codigoExit();
        setText(QStringLiteral("editcpa_codigo"), invoice.paymentTerm);
        editcpa_codigoExit();
        setText(QStringLiteral("editalm_codigo"), warehouse);
        editalm_codigoExit();
        setText(QStringLiteral("editdev_concepto"), invoice.conceptText);
    });
    m_totals->show(invoice.totals);
    setCurrency(invoice.currency, invoice.rate);
    m_state.InvoiceBalance = invoice.totals.net;
    m_state.InvoiceNetTotal = invoice.totals.net;
    sgDetalle->clear();
}

// The invoice's open balance, read again whenever its number is left (a shown return
// too) and when a saved return is loaded.
void TFProDevoluciones::recomputeInvoiceBalance()
{
    const QString type = text(QStringLiteral("edittdo_codigo_referencia"));
    const qint64 number = text(QStringLiteral("editfac_codigo_referencia")).toLongLong();
    RunAction(m_dm.prompt(), [&] {
        m_state.InvoiceBalance =
            ReadInvoiceBalance(m_dm.context(), type, number, text(QStringLiteral("editclt_codigo")));
    });
}

}  // namespace quorbit
