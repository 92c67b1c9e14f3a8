// The returns window's saved returns: loading one, and "Grabar".

#include "returns/ui/TFProDevoluciones.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnSave.h"
#include "returns/ReturnSaveChecks.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

ReturnDocument TFProDevoluciones::document() const
{
    ReturnDocument doc;
    doc.tdo_codigo = text(QStringLiteral("editTdo_codigo"));
    doc.dev_codigo = text(QStringLiteral("editdev_codigo")).toLongLong();
    doc.dev_fecha = returnDate();
    doc.tdo_codigo_referencia = text(QStringLiteral("edittdo_codigo_referencia"));
    doc.fac_codigo_referencia = text(QStringLiteral("editfac_codigo_referencia")).toLongLong();
    doc.fac_ncf = text(QStringLiteral("editfac_ncf"));
    doc.ncf_codigo = text(QStringLiteral("editncf_codigo"));
    doc.clt_codigo = text(QStringLiteral("editclt_codigo"));
    doc.ven_codigo = text(QStringLiteral("editven_codigo"));
    doc.cpa_codigo = text(QStringLiteral("editcpa_codigo"));
    doc.alm_codigo = text(QStringLiteral("editalm_codigo"));
    doc.dev_concepto = text(QStringLiteral("editdev_concepto"));
    doc.fpa_codigo = text(QStringLiteral("Editfpa_codigo"));
    doc.caj_codigo = text(QStringLiteral("editcaj_codigo"));
    doc.lines = sgDetalle->lines();
    doc.totals = m_totals->totals();
    doc.mon_codigo = m_state.InvoiceCurrency;
    doc.mon_tasa = m_state.InvoiceRate;
    return doc;
}

void TFProDevoluciones::editdev_codigoExit()
{
    if (text(QStringLiteral("editdev_codigo")).isEmpty()) {
        setReferenceLocked(false);
        return;
    }
    const QString type = text(QStringLiteral("editTdo_codigo"));
    const qint64 number = text(QStringLiteral("editdev_codigo")).toLongLong();
    SavedReturn saved;
    const ActionResult read =
        RunAction(m_dm.prompt(), [&] { saved = ReadSavedReturn(m_dm.context(), m_kind, type, number); });
    if (!read) {
        focusField(read.focus);
        return;
    }
    loadReturn(saved);
}

// Shows a saved return: its state's message (a posted or rejected return cannot be
// saved again), its header with the exits of its codes, its totals as stored, its
// lines, and what the save checks it against: the invoice's net and open balance, and
// the shift its drawer movement was made in.
void TFProDevoluciones::loadReturn(const SavedReturn& saved)
{
    if (const std::optional<QString> stateText = SavedReturnStateText(m_kind, saved.state)) {
        m_dm.prompt().info(*stateText);
        btnGrabar->setEnabled(false);
    }
    const ReturnDocument& doc = saved.document;
    setReferenceLocked(true);
    m_exits.run([&] {
        setText(QStringLiteral("edittdo_codigo_referencia"), doc.tdo_codigo_referencia);
        edittdo_codigo_referenciaExit();
        setText(QStringLiteral("editfac_codigo_referencia"),
                doc.fac_codigo_referencia > 0 ? QString::number(doc.fac_codigo_referencia) : QString());
        setText(QStringLiteral("editdev_fecha"), doc.dev_fecha.toString(kDateFormat));
        setText(QStringLiteral("editclt_codigo"), doc.clt_codigo);
        editclt_codigoExit();
        setText(QStringLiteral("editven_codigo"), doc.ven_codigo);
        editven_codigoExit();
        setText(QStringLiteral("editcpa_codigo"), doc.cpa_codigo);
        editcpa_codigoExit();
        setText(QStringLiteral("editalm_codigo"), doc.alm_codigo);
        editalm_codigoExit();
        setText(QStringLiteral("editdev_concepto"), doc.dev_concepto);
        setText(QStringLiteral("editncf_codigo"), doc.ncf_codigo);
        setText(QStringLiteral("Editfpa_codigo"), doc.fpa_codigo);
        // A method changed since the document was saved is refused at the next save,
        // not here: the document can still be shown, printed and posted.
        paymentMethodExit(false);
        setText(QStringLiteral("editcaj_codigo"), QString());
        setText(QStringLiteral("editCaja"), QString());
        if (m_state.TypeCountsInDrawer == QLatin1String("S")) {
            setText(QStringLiteral("editcaj_codigo"), doc.caj_codigo);
            if (!doc.caj_codigo.isEmpty())
                RunAction(m_dm.prompt(), [&] {
                    setText(QStringLiteral("editCaja"), FindCashRegister(m_dm.context(), doc.caj_codigo).text);
                });
        }
    });
    m_state.DrawerShift = saved.storedDrawerShift;

    ReturnTotals shown = doc.totals;
    shown.itemCount = int(saved.storedLines.size());
    m_totals->show(shown);
    setCurrency(doc.mon_codigo, doc.mon_tasa);
    QList<ReturnLine> lines;
    for (const StoredReturnLine& stored : saved.storedLines)
        lines << ReturnLineFromStored(stored);
    m_state.InvoiceSales.clear();
    if (m_kind.linesFromInvoice)
        RunAction(m_dm.prompt(), [&] {
            const Session& s = m_dm.session();
            m_state.InvoiceSales =
                ReadSoldArticles(m_dm.db(), {s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo_referencia,
                                             doc.fac_codigo_referencia, doc.tdo_codigo, doc.dev_codigo});
        });
    MarkTypedReturnLines(lines, m_state.InvoiceSales);
    if (pnldetalle)
        pnldetalle->hide();
    sgDetalle->showStoredLines(lines);

    setText(QStringLiteral("editfac_fecha"), QString());
    setText(QStringLiteral("editfac_ncf"), QString());
    m_state.InvoiceNetTotal = Money();
    RunAction(m_dm.prompt(), [&] {
        const std::optional<ReferenceInvoice> invoice =
            FindReferenceInvoice(m_dm.context(), doc.tdo_codigo_referencia, doc.fac_codigo_referencia);
        if (!invoice)
            return;
        setText(QStringLiteral("editfac_fecha"), invoice->date.toString(kDateFormat));
        setText(QStringLiteral("editfac_ncf"), invoice->ncf);
        m_state.InvoiceNetTotal = invoice->totals.net;
    });
    recomputeInvoiceBalance();
}

// "Grabar": the type's exit again, the return read from the window and recomputed,
// the checks, then the save in one transaction of its own. The checks' refusals send
// the cursor to their field; a failure of the save itself is reported as cancelled
// and a new return stays without a number.
void TFProDevoluciones::btnGrabarClick()
{
    if (!btnGrabar->isEnabled())
        return;
    if (auto* grid = qobject_cast<RuleGrid*>(sgDetalle->table()))
        grid->commitEditor();
    if (!editTdo_codigoExit())
        return;
    ReturnDocument doc = document();
    const bool isNew = doc.dev_codigo <= 0;
    // Checked on what the save will store: recomputed first, as the save does again.
    RecomputeForSave(m_kind, m_state, doc);
    const SessionContext ctx = m_dm.context();
    const ActionResult checked = RunAction(m_dm.prompt(), [&] { CheckReturnForSave(ctx, m_kind, doc, m_state); });
    if (!checked) {
        focusField(checked.focus);
        return;
    }
    Notices notices;
    ReturnSaveResult result;
    const QTime workstationTime = clock().time();
    const ActionResult saved = RunAction(m_dm.prompt(), [&] {
        try {
            result = SaveReturn(ctx, m_kind, doc, m_state, workstationTime, notices);
        } catch (const Refusal& refusal) {
            // Past the checks every stop cancels the whole save.
            throw UserError(refusal.text());
        }
    });
    if (!saved) {
        if (isNew)
            setText(QStringLiteral("editdev_codigo"), QString());
        return;
    }
    notices.showTo(m_dm.prompt());
    setText(QStringLiteral("editdev_codigo"), QString::number(result.number));
    if (!result.ncf.isEmpty())
        setText(QStringLiteral("editncf_codigo"), result.ncf);
    setReferenceLocked(true);
    // What was stored is what the save computed, with its count of lines.
    sgDetalle->showStoredLines(doc.lines);
    doc.totals.itemCount = int(doc.lines.size());
    m_totals->show(doc.totals);
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

}  // namespace quorbit
