// The receipt window's saved receipts: loading one by its number, and "Grabar".

#include "receivables/ui/TFProTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/ApplicationLines.h"
#include "receivables/ReceiptJournalRows.h"
#include "receivables/ReceiptSave.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quorbit {

namespace {

// Brings a saved receipt back into the window and saves the one on screen. A load reads everything
// first, then clears the window, fills the fields and runs their exits, so names and checks come
// from the same code as when typing. A save rebuilds the receipt from the screen; a type with a
// payment breakdown goes through btnGrabarClick twice, first as a probe that opens the payments
// panel, then with the panel's lines. lbActualizada and the enabled state of btnGrabar carry what
// a load found over to later steps.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A saved receipt as the window shows it: its header row, its application lines and
// its accounting lines, each in item order.
struct SavedReceipt {
    // Empty when no receipt has that number; the two lists are then empty as well.
    std::optional<Row> header;
    QList<Row> lines;
    QList<ReceiptJournalLine> accounting;
};

// With withLines false the application lines are not read and stay empty, while the accounting
// lines are still loaded.
SavedReceipt ReadSavedReceipt(SessionContext ctx, const QString& type, qint64 number, bool withLines)
{
    const Session& s = ctx.session;
    // Bound by position to both queries below, so the order must stay company, location, type,
    // number.
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, type, number};
    SavedReceipt out;
    const QList<Row> headers =
        ctx.db.rows(QStringLiteral("SELECT * FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                   "tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
                    key);
    if (headers.isEmpty())
        return out;
    // If several rows share the number, the one with the lowest cxc_item is the header.
    out.header = headers.first();
    if (withLines)
        out.lines = ctx.db.rows(QStringLiteral("SELECT * FROM transacciones_cxc_detalle WHERE cia_codigo = ? AND "
                                               "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY "
                                               "dcc_item"),
                                key);
    out.accounting = LoadReceiptJournal(ctx, type, number);
    return out;
}

// An invalid date becomes empty text, which leaves its field blank.
QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

}  // namespace

void TFProTransacciones::editcxc_codigoExit()
{
    loadReceipt();
}

// Empties what a receipt shown before left: its lines, the pending list, the
// accounting lines and the totals.
void TFProTransacciones::clearReceiptShown()
{
    // The cell rules are off so that emptying the rows and moving the cursor do not set off checks
    // on a grid being cleared.
    sgDetalle->withoutRules([this] {
        ClearGrid(*sgDetalle, 0);
        sgBalance->setRowCount(0);
        sgDetalle->moveCursor(0, ColType);
    });
    showJournal({});
    pnlformas_pago->hide();
    m_pending.clear();
    sgBalance->hide();
    for (const char* name : {"editmonto", "editNetoAplicar", "editaplicado", "editpendienteaplicar"})
        m_panel->setText(QString::fromLatin1(name), QString());
    // Drops the invoice chosen for the previous receipt, which would otherwise narrow the next
    // pending list to it.
    aTipoFactura.clear();
    aNumeroFactura.clear();
    // Without this, customerExit could take the next receipt's customer for a forbidden change of
    // customer.
    m_customerHint.clear();
}

// Validates, then reads, and only then clears, so a bad number, a missing type or a failed read
// leaves the lines of the receipt on screen in place.
void TFProTransacciones::loadReceipt()
{
    lbActualizada = false;
    const QString numberText = m_panel->text(QStringLiteral("editcxc_codigo"));
    const QString type = m_panel->text(QStringLiteral("edittdo_codigo"));
    // No number means a new receipt: only the date is set, from the server's clock.
    if (numberText.isEmpty()) {
        RunAction(m_dm.prompt(), [this] { m_panel->setText(QStringLiteral("editcxc_fecha"), ServerDate(m_dm.context())); });
        return;
    }
    if (type.isEmpty()) {
        openSystemMessage(QStringLiteral("Debe especificar un tipo de documento antes de hacer cualquier busqueda en "
                                         "esta pantalla."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    bool whole = false;
    // The flag is false for text such as "12a" and for numbers too large for 64 bits; 0 and
    // negatives are caught by the second test.
    const qint64 number = numberText.toLongLong(&whole);
    if (!whole || number <= 0) {
        m_dm.prompt().warning(QStringLiteral("El número de transacción debe ser un número entero."));
        m_panel->focusField(QStringLiteral("editcxc_codigo"));
        return;
    }
    SavedReceipt saved;
    bool numberedBySequence = false;
    const ActionResult read = RunAction(m_dm.prompt(), [&] {
        const LookupResult found = FindDocumentType(m_dm.context(), type);
        numberedBySequence =
            found.found() && found.row->text(QStringLiteral("tdo_secuencia_auto")).trimmed() == QLatin1String("S");
        const QString kind = found.found() ? found.row->text(QStringLiteral("tdo_tipo")).trimmed() : QString();
        // FT and OI have no application lines read; the same two kinds are left out when the grid
        // is filled below.
        saved = ReadSavedReceipt(m_dm.context(), type, number,
                                 kind != QLatin1String("FT") && kind != QLatin1String("OI"));
    });
    if (!read)
        return;
    // A missing number is an error only when the type numbers its receipts by sequence.
    if (!saved.header && numberedBySequence) {
        openSystemMessage(QStringLiteral("Recibo no encontrado. Verifique si ha especificado correctamente el tipo de "
                                         "documento y el número ") +
                          QStringLiteral("e inténtelo nuevamente."));
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    clearReceiptShown();
    // A type numbered by hand starts a new receipt under the typed number: every field
    // below is emptied.
    const Row header = saved.header.value_or(Row{});

    // Switched on before the state checks, because those below can only switch it off; moved after
    // them, it would undo their refusal.
    btnGrabar->setEnabled(true);
    const QString state = header.text(QStringLiteral("cxc_estado")).trimmed();
    // State A is tested first, so a receipt that is also authorised gives one message, not two.
    // Either one sets lbActualizada, which sgDetalleExit reads to keep "Grabar" off.
    if (state == QLatin1String("A")) {
        m_dm.prompt().info(QStringLiteral("Transacción actualizada."));
        lbActualizada = true;
    } else if (header.text(QStringLiteral("cxc_autorizada")).trimmed() == QLatin1String("S")) {
        m_dm.prompt().info(QStringLiteral("Transacción autorizada."));
        lbActualizada = true;
    }
    // A generated entry sets the flag without a message, whatever the state.
    if (header.text(QStringLiteral("cxc_entrada_generada")).trimmed() == QLatin1String("S"))
        lbActualizada = true;
    if (state == QLatin1String("R")) {
        m_dm.prompt().info(QStringLiteral("Transacción Rechazada."));
        btnGrabar->setEnabled(false);
    }
    // A receipt already printed can be saved only by a user whose ls_usr_modimp is "S".
    if (header.text(QStringLiteral("cxc_ind_impresa")).trimmed() == QLatin1String("S") &&
        ls_usr_modimp != QLatin1String("S")) {
        m_dm.prompt().info(QStringLiteral("Usted no tiene acceso a modificar esta transaccion"));
        btnGrabar->setEnabled(false);
    }

    m_panel->setText(QStringLiteral("editcxc_fecha"), DateText(header.date(QStringLiteral("cxc_fecha"))));
    m_panel->setText(QStringLiteral("editcxc_referencia"), header.text(QStringLiteral("cxc_referencia")));
    m_panel->setText(QStringLiteral("editcxc_fecha_vence"), DateText(header.date(QStringLiteral("cxc_fecha_vence"))));
    // The collector goes in before the customer, because the customer's exit proposes its own
    // collector when this field is empty.
    m_panel->setText(QStringLiteral("editcob_codigo"), header.text(QStringLiteral("cob_codigo")).trimmed());
    editcob_codigoExit();
    m_panel->setText(QStringLiteral("editclt_codigo"), header.text(QStringLiteral("clt_codigo")).trimmed());
    // The receipt number is in its field by now, so this exit offers neither the invoice frame nor
    // the pending list.
    editclt_codigoExit();
    // Set after the customer's exit, so the seller saved with the receipt replaces any that exit
    // proposed.
    m_panel->setText(QStringLiteral("editven_codigo"), header.text(QStringLiteral("ven_codigo")).trimmed());
    editven_codigoExit();
    mmoconcepto->setPlainText(header.text(QStringLiteral("cxc_concepto")));
    // The original amount stands as both net and applied, with 0 pending; for types with
    // application lines the net is replaced below.
    const Money original = header.money(QStringLiteral("cxc_monto_original"));
    m_panel->setText(QStringLiteral("editNetoAplicar"), original.toText());
    m_panel->setText(QStringLiteral("editcaj_codigo"), header.text(QStringLiteral("caj_codigo")).trimmed());
    // Running the drawer's exit also sets ls_turno for the saved drawer.
    editcaj_codigoExit();
    m_panel->setText(QStringLiteral("editmon_codigo"), header.text(QStringLiteral("mon_codigo")).trimmed());
    m_panel->setText(QStringLiteral("editmon_tasa"), QString::number(header.number(QStringLiteral("mon_tasa")), 'f', 2));
    m_panel->setText(QStringLiteral("editaplicado"), original.toText());
    m_panel->setText(QStringLiteral("editpendienteaplicar"), Money().toText());

    if (tdo_tipo != QLatin1String("FT") && tdo_tipo != QLatin1String("OI")) {
        Money net;
        QList<ReceiptLine> lines;
        for (const Row& row : std::as_const(saved.lines)) {
            lines << ReadApplicationLine(row);
            // Discounts are not part of the net. Two lines, one with capital 1000 and late fee
            // collected 50, the other with capital 500 and no fee, give 1550.
            net += lines.last().capital + lines.last().lateFeeCollected;
        }
        // Added after the sum, as an empty row for typing.
        lines << ReceiptLine{};
        m_panel->writeLines(lines);
        sgDetalle->moveCursor(0, ColType);
        m_panel->setText(QStringLiteral("editNetoAplicar"), net.toText());
    }

    showJournal(saved.accounting);
    // Comes last so that nothing above, such as enabling "Grabar", undoes the read-only state.
    if (m_viewOnly)
        applyViewOnly();
}

// Every way out before the final SaveReceipt leaves the window open for correction; fields such as
// the number change only after a save that succeeded.
void TFProTransacciones::btnGrabarClick()
{
    // The button's state is tested here too, because the payments panel's "Aceptar" also leads to
    // this method without a click on the button.
    if (m_viewOnly || !btnGrabar->isEnabled())
        return;
    // A value still in the cell's editor has to reach the grid before receipt() reads it.
    sgDetalle->commitEditor();
    Receipt r;
    // An amount typed that cannot be read refuses the save with its message.
    if (!RunAction(m_dm.prompt(), [&] { r = receipt(); }))
        return;
    // Rows with no text in any cell are left out, such as the blank one a load adds at the end.
    // The receipt's lines match the grid's rows by index, so with rows 0 and 2 filled and row 1
    // empty, two lines are saved.
    QList<ReceiptLine> lines;
    for (int row = 0; row < r.lines.size(); ++row) {
        bool blank = true;
        for (int column = 0; column < sgDetalle->columnCount() && blank; ++column)
            blank = sgDetalle->cell(row, column).trimmed().isEmpty();
        if (!blank)
            lines << r.lines[row];
    }
    r.lines = lines;
    // A type that presents the payment breakdown is saved from its panel: the first
    // "Grabar" opens the panel once the header passes the save's checks, and
    // "Aceptar" of the panel comes back here with its lines.
    const bool fromPanel = paymentsPanelShown();
    if (fromPanel)
        r.payments = pnlformas_pago->lines();
    else if (typePresentsBreakdown(r.tdo_codigo)) {
        // The save checks the header before it asks for the breakdown; asked without
        // lines it stops there, having written nothing.
        Receipt probe = r;
        // Changed on the copy only; r goes on to the panel as it was read.
        probe.updated = false;
        bool passed = false;
        const ActionResult checked = RunAction(m_dm.prompt(), [&] {
            try {
                const QDateTime server = m_dm.db().serverDateTime();
                SaveReceipt(m_dm.context(), probe, m_settings, server.date(), server.time(), clock().time());
            } catch (const Refusal& refusal) {
                // This refusal is the sign of success: only the breakdown is lacking. Any other is
                // thrown on, so that RunAction reports it and the cursor goes to its field.
                if (refusal.focus() != QLatin1String("sgDesglose"))
                    throw;
                passed = true;
            }
        });
        if (!checked) {
            m_panel->focusField(checked.focus);
            return;
        }
        if (passed)
            openPaymentsPanel(r);
        // The first pass ends here whether or not the panel opened; the save itself is done when
        // the method is entered again from the panel.
        return;
    }
    const QTime workstationTime = clock().time();
    ReceiptSaveResult result;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // Asked inside the action because the query can fail; the workstation's time is passed
        // separately from the server's.
        const QDateTime server = m_dm.db().serverDateTime();
        result = SaveReceipt(m_dm.context(), r, m_settings, server.date(), server.time(), workstationTime);
    });
    if (!done) {
        // A fault of the breakdown keeps the panel open; any other sends the cursor to
        // its field.
        bool column = false;
        // Only whether the focus is a number matters, since a number names a grid column. From the
        // panel, "3" or "sgDesglose" keeps it open with the cursor in its grid, while
        // "editclt_codigo" hides it and goes to that field.
        done.focus.toInt(&column);
        if (fromPanel && (column || done.focus == QLatin1String("sgDesglose"))) {
            pnlformas_pago->grid()->setFocus();
            return;
        }
        if (fromPanel)
            pnlformas_pago->hide();
        m_panel->focusField(done.focus);
        return;
    }
    // The customer's open instalments are read again at the next type checked.
    m_openTypes.forget();
    if (fromPanel)
        pnlformas_pago->hide();
    // A save that returns no accounting lines leaves the grid showing those it had.
    if (!result.journal.isEmpty())
        showJournal(result.journal);
    // The queued receipt is collected with this commit; a later save is of the receipt.
    m_queued = QueuedReceiptKey{};
    // Only a committed save shows its number: a cancelled one leaves the fields as they were.
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(result.number));
    // An empty shift in the result keeps the one the drawer's exit found.
    if (!result.turno.isEmpty())
        ls_turno = result.turno;
    // From here on the customer of the saved receipt cannot be changed in this field.
    m_panel->edit(QStringLiteral("editclt_codigo"))->setEnabled(false);
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

}  // namespace quorbit
