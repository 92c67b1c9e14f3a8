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

Money AmountOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Money();
    return Money::fromDouble(AmountTextToNumber(text), Rounding::RoundTo2Decimals());
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

bool EmptyLine(const ReceiptLine& l)
{
    return l.isBlank() && l.balance.isZero() && l.capital.isZero() && l.capitalDiscount.isZero() &&
           l.lateFeeCollected.isZero();
}

}  // namespace

void Tfproregistronotasdebitocredito::buildGrids()
{
    const QStringList headers{QStringLiteral("Tipo"),       QStringLiteral("Número"),  QStringLiteral("Pagaré"),
                              QStringLiteral("Fecha Vence"), QStringLiteral("Pendiente"), QStringLiteral("Cargo"),
                              QStringLiteral("Descto"),     QStringLiteral("Aplicado"), QStringLiteral("Balance Actual"),
                              QString(),                    QString()};
    sgDetalle->setObjectName(QStringLiteral("sgDetalle"));
    sgDetalle->setHorizontalHeaderLabels(headers);
    sgDetalle->verticalHeader()->hide();
    sgDetalle->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetalle->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::DoubleClicked);
    // The due date, "Pendiente" and "Balance Actual" are filled by the checks.
    sgDetalle->setColumnRules(
        [](int column) {
            return column != NoteColDueDate && column != NoteColPending && column != NoteColBalanceAfter;
        },
        [](int column) { return column == 1 || column == 2 || (column >= 4 && column <= 8); }, Qt::AlignVCenter);
    sgDetalle->setColumnHidden(9, true);
    sgDetalle->setColumnHidden(10, true);
    sgDetalle->leaveCell = [this](int row, int column) { return sgDetalleSelectCell(row, column); };
    RuleGrid::RowEntry entry;
    entry.lastColumn = NoteColApplied;
    entry.firstColumn = NoteColType;
    // Enter on "Aplicado" checks it before the next row opens.
    entry.complete = [this](int row, int) -> std::optional<int> {
        if (!sgDetalleSelectCell(row, NoteColApplied))
            return std::nullopt;
        return row + 1;
    };
    entry.deleteRow = [this](int row) { deleteLine(row); };
    sgDetalle->setRowEntry(entry);
    sgDetalle->setCurrentCell(0, NoteColType);

    sgBalance->setObjectName(QStringLiteral("sgBalance"));
    sgBalance->setHorizontalHeaderLabels(headers);
    sgBalance->verticalHeader()->hide();
    sgBalance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBalance->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgBalance->setSelectionMode(QAbstractItemView::SingleSelection);
    sgBalance->setColumnHidden(9, true);
    sgBalance->setColumnHidden(10, true);
    sgBalance->setToolTip(QStringLiteral("Haga Doble Click para seleccionar o Retornar"));
    sgBalance->hide();
    connect(sgBalance, &QTableWidget::cellDoubleClicked, this, [this](int, int) { sgBalanceDblClick(); });
    InstallPickListKeys(*sgBalance, [this] { sgBalanceDblClick(); });

    m_journal = new ReceivableJournalGrid(m_dm, sgDetalleContable, lblDebito, lblCredito, [] { return false; }, this);
}

NoteOnAccount Tfproregistronotasdebitocredito::note() const
{
    NoteOnAccount n;
    Receipt& d = n.doc;
    d.tdo_codigo = text(QStringLiteral("edittdo_codigo"));
    d.cxc_codigo = text(QStringLiteral("editcxc_codigo"));
    d.cxc_fecha = QDate::fromString(text(QStringLiteral("editcxc_fecha")), kDateFormat);
    d.cxc_fecha_vence = QDate::fromString(text(QStringLiteral("editcxc_fecha_vence")), kDateFormat);
    d.clt_codigo = text(QStringLiteral("editclt_codigo"));
    d.clt_nombre = text(QStringLiteral("editclt_nombre"));
    d.cob_codigo = text(QStringLiteral("editcob_codigo"));
    d.ven_codigo = text(QStringLiteral("editven_codigo"));
    d.caj_codigo = text(QStringLiteral("editcaj_codigo"));
    d.mon_codigo = text(QStringLiteral("editmon_codigo"));
    d.mon_tasa = AmountTextToNumber(text(QStringLiteral("editmon_tasa")));
    d.cxc_referencia = edit(QStringLiteral("editcxc_referencia"))->text();
    d.cxc_concepto = edit(QStringLiteral("editcxc_concepto"))->text();
    d.net = AmountOf(text(QStringLiteral("editNetoAplicar")));
    d.applied = AmountOf(text(QStringLiteral("editaplicado")));
    d.pendingToApply = AmountOf(text(QStringLiteral("editpendienteaplicar")));
    for (int row = 0; row < sgDetalle->rowCount(); ++row)
        d.lines << lineOfRow(row);
    d.journal = m_journal->lines();
    n.cdc_codigo = text(QStringLiteral("editcdc_codigo"));
    n.conceptAccount = m_conceptAccount;
    n.ncfType = text(QStringLiteral("editncf_codigo"));
    n.ncfEnabled = edit(QStringLiteral("editncf_codigo"))->isEnabled();
    n.state = ls_estado;
    n.refundMode = m_refundMode;
    n.invoiceType = aTipoFactura;
    n.invoiceNumber = aNumeroFactura;
    return n;
}

ReceiptLine Tfproregistronotasdebitocredito::lineOfRow(int row) const
{
    const auto cell = [&](int column) { return sgDetalle->cell(row, column).trimmed(); };
    ReceiptLine l;
    l.tdo_codigo = cell(NoteColType);
    l.cxc_codigo = cell(NoteColNumber);
    l.pag_codigo = cell(NoteColInstalment);
    l.fecha_vence = QDate::fromString(cell(NoteColDueDate), kDateFormat);
    l.balance = AmountOf(cell(NoteColPending));
    l.lateFeeCollected = AmountOf(cell(NoteColCharge));
    l.capitalDiscount = AmountOf(cell(NoteColDiscount));
    l.capital = AmountOf(cell(NoteColApplied));
    l.balanceAfter = AmountOf(cell(NoteColBalanceAfter));
    l.fac_ncf = cell(NoteColInvoiceNcf);
    return l;
}

void Tfproregistronotasdebitocredito::writeLines(const QList<ReceiptLine>& lines)
{
    sgDetalle->withoutRules([&] {
        sgDetalle->setRowCount(std::max<int>(1, int(lines.size())));
        for (int row = 0; row < sgDetalle->rowCount(); ++row) {
            for (int column = 0; column < sgDetalle->columnCount(); ++column)
                sgDetalle->setCell(row, column, QString());
            if (row >= lines.size() || EmptyLine(lines[row]))
                continue;
            const ReceiptLine& l = lines[row];
            sgDetalle->setCell(row, NoteColType, l.tdo_codigo);
            sgDetalle->setCell(row, NoteColNumber, l.cxc_codigo);
            sgDetalle->setCell(row, NoteColInstalment, l.pag_codigo);
            sgDetalle->setCell(row, NoteColDueDate, DateText(l.fecha_vence));
            sgDetalle->setCell(row, NoteColPending, l.balance.toText());
            sgDetalle->setCell(row, NoteColCharge, l.lateFeeCollected.toText());
            sgDetalle->setCell(row, NoteColDiscount, l.capitalDiscount.toText());
            sgDetalle->setCell(row, NoteColApplied, l.capital.toText());
            sgDetalle->setCell(row, NoteColBalanceAfter, l.balanceAfter.toText());
            sgDetalle->setCell(row, NoteColInvoiceNcf, l.fac_ncf);
        }
    });
}

void Tfproregistronotasdebitocredito::writeTotals(const NoteOnAccount& n)
{
    setText(QStringLiteral("editNetoAplicar"), n.doc.net.toText());
    setText(QStringLiteral("editaplicado"), n.doc.applied.toText());
    setText(QStringLiteral("editpendienteaplicar"), n.doc.pendingToApply.toText());
}

// Leaving a cell of the lines grid: a refusal keeps the cursor in the column it
// names (or in "Neto Aplicar").
bool Tfproregistronotasdebitocredito::sgDetalleSelectCell(int row, int column)
{
    if (row < 0 || row >= sgDetalle->rowCount())
        return true;
    sgDetalle->commitEditor();
    RuleGrid::RuleScope scope(*sgDetalle);
    const QString value = sgDetalle->cell(row, column).trimmed();
    NoteOnAccount n = note();
    const std::optional<NoteType> type = noteType();
    if (!type)
        return true;
    std::optional<int> refusedColumn;
    QString focusAmount;
    const auto keep = [&] {
        sgDetalle->withoutRules([&] {
            QList<ReceiptLine> lines = n.doc.lines;
            writeLines(lines);
        });
        writeTotals(n);
    };
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        try {
            switch (column) {
            case NoteColType:
                if (!value.isEmpty())
                    CheckNoteLineType(m_dm.context(), n, *type, n.doc.lines[row]);
                break;
            case NoteColNumber:
                if (!value.isEmpty())
                    CheckNoteLineNumber(m_dm.context(), n, n.doc.lines[row]);
                break;
            case NoteColInstalment:
                if (!n.doc.lines[row].cxc_codigo.isEmpty())
                    CheckNoteLineInstalment(m_dm.context(), n, *type, row);
                break;
            case NoteColDiscount:
                NoteDiscountLeft(n, row);
                break;
            case NoteColApplied:
                if (!value.isEmpty())
                    NoteAppliedLeft(m_dm.context(), n, *type, row);
                break;
            default:
                break;
            }
        } catch (const Refusal& refusal) {
            bool numbered = false;
            const int named = refusal.focus().toInt(&numbered);
            if (numbered)
                refusedColumn = named;
            else
                focusAmount = refusal.focus();
            throw;
        }
    });
    keep();
    if (!done && !focusAmount.isEmpty()) {
        focusField(focusAmount);
        return sgDetalle->endLeaveRule(row, column, std::optional<int>(column), false);
    }
    if (done)
        return sgDetalle->endLeaveRule(row, column, std::nullopt, true);
    return sgDetalle->endLeaveRule(row, column, refusedColumn.value_or(column), false);
}

void Tfproregistronotasdebitocredito::deleteLine(int row)
{
    NoteOnAccount n = note();
    DeleteNoteLine(n, row);
    writeLines(n.doc.lines);
    writeTotals(n);
    sgDetalle->moveCursor(std::min(row, sgDetalle->rowCount() - 1), NoteColType);
}

void Tfproregistronotasdebitocredito::btnBalanceClick()
{
    if (text(QStringLiteral("editclt_codigo")).isEmpty())
        return;
    const std::optional<NoteType> type = noteType();
    if (!type)
        return;
    QList<ReceiptLine> pending;
    if (!RunAction(m_dm.prompt(), [&] { pending = NotePendingList(m_dm.context(), note(), *type); }))
        return;
    m_pending = pending;
    sgBalance->setRowCount(0);
    if (pending.isEmpty()) {
        sgBalance->hide();
        m_dm.prompt().info(QStringLiteral("No existen documentos pendientes."));
        return;
    }
    sgBalance->setRowCount(int(pending.size()));
    for (int r = 0; r < pending.size(); ++r) {
        const ReceiptLine& l = pending[r];
        const QStringList cells{l.tdo_codigo,          l.cxc_codigo,          l.pag_codigo, DateText(l.fecha_vence),
                                l.balance.toText(),    Money().toText(),      QString(),    Money().toText(),
                                l.balanceAfter.toText(), l.cxc_referencia,    l.fac_ncf};
        for (int c = 0; c < cells.size(); ++c)
            sgBalance->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    sgBalance->setCurrentCell(0, 0);
    sgBalance->show();
    sgBalance->setFocus();
}

void Tfproregistronotasdebitocredito::sgBalanceDblClick()
{
    const int listRow = sgBalance->currentRow();
    if (listRow < 0 || listRow >= m_pending.size())
        return;
    NoteOnAccount n = note();
    const int row = std::max(0, sgDetalle->currentRow());
    TakeNotePendingLine(n, row, m_pending, listRow);
    writeLines(n.doc.lines);
    sgBalance->hide();
    sgDetalle->setFocus();
    sgDetalle->moveCursor(row, n.doc.lines[row].pag_codigo.isEmpty() ? NoteColNumber : NoteColInstalment);
}

void Tfproregistronotasdebitocredito::editNetoAplicarExit()
{
    const std::optional<NoteType> type = noteType();
    NoteOnAccount n = note();
    setText(QStringLiteral("editNetoAplicar"), n.doc.net.toText());
    if (!type)
        return;
    if (m_dm.prompt().confirm(QStringLiteral("Desea distribuir este monto de forma automática?"))) {
        if (RunAction(m_dm.prompt(), [&] { distribuirpago(m_dm.context(), n, *type, n.doc.net); })) {
            writeLines(n.doc.lines);
            writeTotals(n);
        }
        return;
    }
    RunAction(m_dm.prompt(), [&] { NoteAmountLeft(n, *type); });
    writeTotals(n);
}

void Tfproregistronotasdebitocredito::btnGrabarClick()
{
    if (!btnGrabar->isEnabled())
        return;
    btnGrabar->setEnabled(false);
    const NoteOnAccount n = note();
    NoteSaveResult result;
    const QDateTime now = clock();
    const ActionResult saved = RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const QDateTime server = m_dm.db().serverDateTime();
        result = SaveNoteOnAccount(ctx, n, server.date(), server.time(), now.time());
    });
    if (!saved) {
        btnGrabar->setEnabled(true);
        return;
    }
    setText(QStringLiteral("editcxc_codigo"), QString::number(result.number));
    if (!result.ncf.isEmpty())
        setText(QStringLiteral("editncf_codigo"), result.ncf);
    edit(QStringLiteral("editncf_codigo"))->setEnabled(false);
    ls_estado = result.state;
    if (!result.journal.isEmpty())
        m_journal->show(result.journal);
    result.notices.showTo(m_dm.prompt());
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

// Loading a note by its number.
void Tfproregistronotasdebitocredito::editcxc_codigoExit()
{
    const QString numberText = text(QStringLiteral("editcxc_codigo"));
    if (numberText.isEmpty())
        return;
    const QString type = text(QStringLiteral("edittdo_codigo"));
    std::optional<LoadedNote> loaded;
    const ActionResult read = RunAction(m_dm.prompt(), [&] {
        if (type.isEmpty())
            throw UserError(QStringLiteral("Debe especificar un tipo de documento."));
        bool whole = false;
        const qint64 number = numberText.toLongLong(&whole);
        if (!whole || number <= 0)
            throw Refusal(QStringLiteral("El número de transacción debe ser un número entero."))
                .withFocus(QStringLiteral("editcxc_codigo"));
        loaded = LoadNoteOnAccount(m_dm.context(), type, number);
    });
    if (!read) {
        focusField(QStringLiteral("editcxc_codigo"));
        return;
    }
    if (!loaded) {
        m_dm.prompt().info(QStringLiteral("Transacción no encontrada. Por favor verifique."));
        return;
    }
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
    edit(QStringLiteral("editncf_codigo"))->setEnabled(noteTypeRow && noteTypeRow->issuesNcf &&
                                                       m_dm.session().LocationIssuesNcf && loaded->ncf.isEmpty());
    setText(QStringLiteral("editncf_codigo"), loaded->ncf.isEmpty() ? loaded->note.ncfType : loaded->ncf);
}

void Tfproregistronotasdebitocredito::showNote(const NoteOnAccount& n)
{
    const Receipt& d = n.doc;
    setText(QStringLiteral("editcxc_fecha"), DateText(d.cxc_fecha));
    setText(QStringLiteral("editcxc_referencia"), d.cxc_referencia);
    setText(QStringLiteral("editcxc_fecha_vence"), DateText(d.cxc_fecha_vence));
    setText(QStringLiteral("editcob_codigo"), d.cob_codigo);
    m_exits.run([this] { editcob_codigoExit(); });
    setText(QStringLiteral("editven_codigo"), d.ven_codigo);
    m_exits.run([this] { editven_codigoExit(); });
    setText(QStringLiteral("editclt_codigo"), d.clt_codigo);
    const bool refund = m_refundMode;
    // The loaded note is narrowed to its own invoice: the frame is not offered again.
    m_refundMode = true;
    m_exits.run([this] { editclt_codigoExit(); });
    m_refundMode = refund;
    setText(QStringLiteral("editcdc_codigo"), n.cdc_codigo);
    m_exits.run([this] { editcdc_codigoExit(); });
    setText(QStringLiteral("editcxc_concepto"), d.cxc_concepto);
    setText(QStringLiteral("editcaj_codigo"), d.caj_codigo);
    setText(QStringLiteral("editmon_codigo"), d.mon_codigo);
    setText(QStringLiteral("editmon_tasa"), QString::number(d.mon_tasa, 'f', 2));
    writeLines(d.lines);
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
    hooks.showReprintFrame = [this](const ReprintRequest& request) {
        FrameSolicitudReImpresion1->setRequest(request);
        FrameSolicitudReImpresion1->setGeometry(rect());
        FrameSolicitudReImpresion1->raise();
        FrameSolicitudReImpresion1->show();
    };
    hooks.outputReport = [this](const ReportDocument& doc) {
        if (outputReport)
            return outputReport(doc);
        const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
        return preview->exec() == QDialog::Accepted;
    };
    hooks.askSupervisor = [this]() -> std::optional<Row> { return askSupervisor ? askSupervisor() : std::nullopt; };
    NotePrintResult result;
    RunAction(m_dm.prompt(), [&] {
        result = PrintNoteOnAccount(m_dm.context(), text(QStringLiteral("edittdo_codigo")),
                                    text(QStringLiteral("editcxc_codigo")), options, hooks);
    });
    if (result.markedPrinted)
        btnGrabar->setEnabled(false);
    if (result.end == NotePrintEnd::RequestOffered)
        BtnImprimir->setFocus();
}

}  // namespace quorbit
