// The note window's lines grid and pending list, its save, loading and print.

#include "receivables/ui/Tfproregistronotasdebitocredito.h"

#include "output/ui/ReportPrinting.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "receivables/NoteGridRules.h"
#include "receivables/NoteLoad.h"
#include "receivables/NoteSave.h"
#include "receivables/ui/ReceivableJournalGrid.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

}  // namespace

// Builds a fresh snapshot from the fields on every call, so a caller that changes the result must
// write it back to the panel itself.
NoteOnAccount Tfproregistronotasdebitocredito::note() const
{
    return noteOf(m_panel->document());
}

// The document comes from the caller while the rest is read from the window's fields and members.
// This lets cellLeft pass the receipt the grid is editing instead of having it read again from the
// panel.
NoteOnAccount Tfproregistronotasdebitocredito::noteOf(const Receipt& document) const
{
    NoteOnAccount n;
    n.doc = document;
    n.cdc_codigo = m_panel->text(QStringLiteral("editcdc_codigo"));
    n.conceptAccount = m_conceptAccount;
    n.ncfType = m_panel->text(QStringLiteral("editncf_codigo"));
    // The enabled state of the edit is data here, not just appearance: saving and loading switch
    // it, and the next snapshot carries it along.
    n.ncfEnabled = m_panel->edit(QStringLiteral("editncf_codigo"))->isEnabled();
    n.state = ls_estado;
    n.refundMode = m_refundMode;
    n.invoiceType = aTipoFactura;
    n.invoiceNumber = aNumeroFactura;
    return n;
}

void Tfproregistronotasdebitocredito::writeTotals(const NoteOnAccount& n)
{
    m_panel->showTotals(n.doc);
}

// A cell of the lines grid left: the note's rule for its column, on the note's type.
void Tfproregistronotasdebitocredito::cellLeft(Receipt& r, int row, int column, const QString& value)
{
    // The type is read again from the typed code each time; when none is found the receipt is left
    // as it was.
    const std::optional<NoteType> type = ReadNoteType(m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo")));
    if (!type)
        return;
    NoteOnAccount n = noteOf(r);
    NoteCellLeft(m_dm.context(), n, *type, row, column, value);
    // The rule worked on a copy, so its result has to be handed back; if the rule throws, this
    // line is not reached and the caller's receipt keeps its old values.
    r = n.doc;
}

void Tfproregistronotasdebitocredito::btnBalanceClick()
{
    if (m_panel->text(QStringLiteral("editclt_codigo")).isEmpty())
        return;
    const std::optional<NoteType> type = noteType();
    if (!type)
        return;
    QList<ReceiptLine> pending;
    // A failed listing leaves here before m_pending is touched, so the rows on screen still match
    // the lines behind them.
    if (!RunAction(m_dm.prompt(), [&] { pending = NotePendingList(m_dm.context(), note(), *type); }))
        return;
    // Replaced even when the new list is empty, together with clearing the grid. A double click
    // finds its line by row index, so grid row i must stay the same document as m_pending[i].
    m_pending = pending;
    sgBalance->setRowCount(0);
    if (pending.isEmpty()) {
        sgBalance->hide();
        m_dm.prompt().info(QStringLiteral("No existen documentos pendientes."));
        return;
    }
    QList<QStringList> rows;
    // Cells are placed by position, in the order of the list's columns, and rows are added in the
    // order of m_pending. Sorting or filtering them here would break the index used by
    // sgBalanceDblClick.
    for (const ReceiptLine& l : std::as_const(pending))
        rows << QStringList{l.tdo_codigo,          l.cxc_codigo,          l.pag_codigo, DateText(l.fecha_vence),
                            l.balance.toText(),    Money().toText(),      QString(),    Money().toText(),
                            l.balanceAfter.toText(), l.cxc_referencia,    l.fac_ncf};
    m_panel->showPendingRows(rows);
}

void Tfproregistronotasdebitocredito::sgBalanceDblClick()
{
    const int listRow = sgBalance->currentRow();
    // Covers both no selected row (-1) and an index beyond the lines last listed.
    if (listRow < 0 || listRow >= m_pending.size())
        return;
    // With no current row in the lines grid, currentRow gives -1 and the document is taken into
    // row 0.
    const int row = std::max(0, sgDetalle->currentRow());
    NoteOnAccount n;
    // The chosen document is taken into a snapshot, and the panel is written only once that
    // succeeded, so a refusal leaves the grid and the pending list as they were.
    if (!RunAction(m_dm.prompt(), [&] {
            n = note();
            TakeNotePendingLine(n, row, m_pending, listRow);
        }))
        return;
    m_panel->writeLines(n.doc.lines);
    sgBalance->hide();
    sgDetalle->setFocus();
    // The cursor lands on the document number when the line taken has no instalment, otherwise on
    // the instalment. Reading lines[row] needs the line to exist at that index after the take.
    sgDetalle->moveCursor(row, n.doc.lines[row].pag_codigo.isEmpty() ? NoteColNumber : NoteColInstalment);
}

// "Neto Aplicar" left (inside the box's action): the amount distributed over the
// pending list when the user wants it so, else applied as the type says.
void Tfproregistronotasdebitocredito::editNetoAplicarExit()
{
    const std::optional<NoteType> type = ReadNoteType(m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo")));
    NoteOnAccount n = note();
    // The box is rewritten with the amount as it was parsed, before the type is checked, so the
    // user sees the figure that will be used even when nothing is applied.
    m_panel->setText(QStringLiteral("editNetoAplicar"), n.doc.net.toText());
    if (!type)
        return;
    if (m_dm.prompt().confirm(QStringLiteral("Desea distribuir este monto de forma automática?"))) {
        // The distribution changes the lines, so both lines and totals are written back. The
        // return below keeps the same amount from also going through NoteAmountLeft.
        distribuirpago(m_dm.context(), n, *type, n.doc.net);
        m_panel->writeLines(n.doc.lines);
        writeTotals(n);
        return;
    }
    NoteAmountLeft(n, *type);
    writeTotals(n);
}

void Tfproregistronotasdebitocredito::btnGrabarClick()
{
    if (!btnGrabar->isEnabled())
        return;
    // Disabled before the save starts, so a second click that arrives meanwhile stops at the check
    // above and cannot save the note twice.
    btnGrabar->setEnabled(false);
    NoteSaveResult result;
    const QDateTime now = clock();
    const ActionResult saved = RunAction(m_dm.prompt(), [&] {
        const NoteOnAccount n = note();
        const SessionContext ctx = m_dm.context();
        // Read once, so that the date and the time passed on belong to the same server instant;
        // the window's own clock supplies only the last argument.
        const QDateTime server = m_dm.db().serverDateTime();
        result = SaveNoteOnAccount(ctx, n, server.date(), server.time(), now.time());
    });
    // Only a failed save gives the button back, so the user can correct and retry. After a success
    // it stays disabled here, and loading a note by number can enable it again.
    if (!saved) {
        btnGrabar->setEnabled(true);
        return;
    }
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(result.number));
    // Without an assigned NCF the field keeps the type code already in it. The field is locked
    // either way, so later snapshots carry ncfEnabled as false.
    if (!result.ncf.isEmpty())
        m_panel->setText(QStringLiteral("editncf_codigo"), result.ncf);
    m_panel->edit(QStringLiteral("editncf_codigo"))->setEnabled(false);
    ls_estado = result.state;
    // An empty journal leaves what the journal grid already shows.
    if (!result.journal.isEmpty())
        m_journal->show(result.journal);
    result.notices.showTo(m_dm.prompt());
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

// Loading a note by its number.
void Tfproregistronotasdebitocredito::editcxc_codigoExit()
{
    const QString numberText = m_panel->text(QStringLiteral("editcxc_codigo"));
    if (numberText.isEmpty())
        return;
    const QString type = m_panel->text(QStringLiteral("edittdo_codigo"));
    // Two outcomes are kept apart: a failed action returns focus to the number, while a successful
    // read that leaves this empty means the note was not found.
    std::optional<LoadedNote> loaded;
    const ActionResult read = RunAction(m_dm.prompt(), [&] {
        if (type.isEmpty())
            throw UserError(QStringLiteral("Debe especificar un tipo de documento."));
        bool whole = false;
        const qint64 number = numberText.toLongLong(&whole);
        // "abc" and "12.5" fail the conversion, while "0" and "-3" convert but are stopped by the
        // range test.
        if (!whole || number <= 0)
            throw Refusal(QStringLiteral("El número de transacción debe ser un número entero."))
                .withFocus(QStringLiteral("editcxc_codigo"));
        loaded = LoadNoteOnAccount(m_dm.context(), type, number);
    });
    if (!read) {
        m_panel->focusField(QStringLiteral("editcxc_codigo"));
        return;
    }
    if (!loaded) {
        m_dm.prompt().info(QStringLiteral("Transacción no encontrada. Por favor verifique."));
        return;
    }
    // The button starts enabled whatever the previous note left, and the tests below can only
    // disable it. A note in state "A" whose entry is not generated therefore stays open to saving,
    // unless it is printed and the user lacks the "S" permission.
    btnGrabar->setEnabled(true);
    ls_estado = loaded->note.state;
    if (ls_estado == u"A") {
        m_dm.prompt().info(QStringLiteral("Transacción actualizada."));
        if (loaded->entryGenerated)
            btnGrabar->setEnabled(false);
    } else if (ls_estado == u"R") {
        m_dm.prompt().info(QStringLiteral("Transacción Rechazada."));
        btnGrabar->setEnabled(false);
    }
    if (loaded->printed && ls_usr_modimp != u"S") {
        m_dm.prompt().info(QStringLiteral("Usted no tiene acceso a modificar esta transaccion"));
        btnGrabar->setEnabled(false);
    }
    showNote(loaded->note);
    const std::optional<NoteType> noteTypeRow = noteType();
    // The field opens only if the type issues an NCF, the location does too, and the note has none
    // yet; a number already assigned stays locked.
    m_panel->edit(QStringLiteral("editncf_codigo"))->setEnabled(noteTypeRow && noteTypeRow->issuesNcf &&
                                                       m_dm.session().LocationIssuesNcf && loaded->ncf.isEmpty());
    m_panel->setText(QStringLiteral("editncf_codigo"), loaded->ncf.isEmpty() ? loaded->note.ncfType : loaded->ncf);
}

// Sets the codes one by one and runs their exits, as if the user had typed them and left each
// field. The loaded lines, totals, invoice and journal are written after the last exit, so they
// prevail over anything an exit put there.
void Tfproregistronotasdebitocredito::showNote(const NoteOnAccount& n)
{
    const Receipt& d = n.doc;
    m_panel->setText(QStringLiteral("editcxc_fecha"), DateText(d.cxc_fecha));
    m_panel->setText(QStringLiteral("editcxc_referencia"), d.cxc_referencia);
    m_panel->setText(QStringLiteral("editcxc_fecha_vence"), DateText(d.cxc_fecha_vence));
    m_panel->setText(QStringLiteral("editcob_codigo"), d.cob_codigo);
    m_panel->exits().run([this] { editcob_codigoExit(); });
    m_panel->setText(QStringLiteral("editven_codigo"), d.ven_codigo);
    m_panel->exits().run([this] { editven_codigoExit(); });
    m_panel->setText(QStringLiteral("editclt_codigo"), d.clt_codigo);
    const bool refund = m_refundMode;
    // The loaded note is narrowed to its own invoice: the frame is not offered again.
    m_refundMode = true;
    m_panel->exits().run([this] { editclt_codigoExit(); });
    // Restores the earlier value rather than false, because the window may already have been in
    // refund mode.
    m_refundMode = refund;
    m_panel->setText(QStringLiteral("editcdc_codigo"), n.cdc_codigo);
    m_panel->exits().run([this] { editcdc_codigoExit(); });
    m_panel->setText(QStringLiteral("editcxc_concepto"), d.cxc_concepto);
    m_panel->setText(QStringLiteral("editcaj_codigo"), d.caj_codigo);
    m_panel->setText(QStringLiteral("editmon_codigo"), d.mon_codigo);
    m_panel->setText(QStringLiteral("editmon_tasa"), QString::number(d.mon_tasa, 'f', 2));
    m_panel->writeLines(d.lines);
    writeTotals(n);
    aTipoFactura = n.invoiceType;
    aNumeroFactura = n.invoiceNumber;
    m_journal->show(d.journal);
}

void Tfproregistronotasdebitocredito::BtnImprimirClick()
{
    NotePrintOptions options;
    options.printBalance = cbBalance->isChecked();
    options.printedAt = clock();
    NotePrintHooks hooks;
    // The frame is stretched over the whole window and raised, so it covers the fields while the
    // reprint request is open.
    hooks.showReprintFrame = [this](const ReprintRequest& request) {
        FrameSolicitudReImpresion1->setRequest(request);
        FrameSolicitudReImpresion1->setGeometry(rect());
        FrameSolicitudReImpresion1->raise();
        FrameSolicitudReImpresion1->show();
    };
    // An outputReport set on the window replaces the preview dialog. Otherwise the report counts
    // as output only when the preview ends as accepted, and closing it any other way answers
    // false.
    hooks.outputReport = [this](const ReportDocument& doc) {
        if (outputReport)
            return outputReport(doc);
        const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
        return preview->exec() == QDialog::Accepted;
    };
    // With no supervisor callback set, the answer is an empty one, the same as no supervisor
    // given.
    hooks.askSupervisor = [this]() -> std::optional<Row> { return askSupervisor ? askSupervisor() : std::nullopt; };
    NotePrintResult result;
    // The action's outcome is not tested: if it fails before the assignment, result keeps its
    // initial values and the checks below work on those.
    RunAction(m_dm.prompt(), [&] {
        result = PrintNoteOnAccount(m_dm.context(), m_panel->text(QStringLiteral("edittdo_codigo")),
                                    m_panel->text(QStringLiteral("editcxc_codigo")), options, hooks);
    });
    if (result.markedPrinted)
        btnGrabar->setEnabled(false);
    if (result.end == NotePrintEnd::RequestOffered)
        BtnImprimir->setFocus();
}

}  // namespace quorbit
