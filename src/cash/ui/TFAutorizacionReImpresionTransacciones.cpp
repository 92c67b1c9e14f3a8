/*
 * Runs the window where reprint requests are searched, listed and decided. Both searches read the
 * same filter fields and end in showList, which keeps the raw rows in m_rows and puts a formatted
 * copy in the grid. A grid row number is therefore an index into m_rows, and the two must stay in
 * the same order. The buttons and the double-click meet in decide(), which passes the selected
 * row's key to DecideReprintRequest and, on success, searches the pending requests again. A failed
 * search or decision leaves the list as it was.
 */
#include "cash/ui/TFAutorizacionReImpresionTransacciones.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/SearchResultGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Shared by the date fields and the list, so that a date reads the same in both.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The list's column titles, in the order of ReprintRequestListColumns.
const QStringList kTitles{QStringLiteral("Tipo trs"),       QStringLiteral("Número"),
                          QStringLiteral("Fecha"),          QStringLiteral("Cliente"),
                          QStringLiteral("Monto"),          QStringLiteral("Solicitado por"),
                          QStringLiteral("Fecha Sol."),     QStringLiteral("Autorizado por"),
                          QStringLiteral("Fecha autorizacion"), QStringLiteral("Hora autorizacion"),
                          QStringLiteral("Causa o motivo")};

QString DateText(const Row& row, const QString& column)
{
    // A null or unreadable date gives an empty cell.
    const QDate date = row.date(column);
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

// A time column comes back as a time or, from SQLite, as its text with milliseconds.
QString TimeText(const Row& row, const QString& column)
{
    // The type of the value decides the path, because the same column can arrive in two forms.
    const QVariant value = row.valueOf(column);
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Eight characters are exactly "hh:mm:ss": "14:05:09.000" becomes "14:05:09". A shorter or
    // empty text comes back unchanged.
    return row.text(column).left(8);
}

// The list as the grid shows it: dates "dd/mm/yyyy", times "hh:mm:ss".
SearchResult Displayed(const SearchResult& list)
{
    // Starts with the same columns and no rows. The formatting is done on copies, because the
    // original rows are kept in m_rows and a decision's key is taken from those, not from the
    // display text.
    SearchResult shown{list.columns, {}};
    for (const Row& row : list.rows) {
        Row display = row;
        for (const char* column : {"fecha_transaccion", "fecha_solicitud", "fecha_autorizacion"})
            display.insert(QString::fromLatin1(column), DateText(row, QString::fromLatin1(column)));
        display.insert(QStringLiteral("hora_autorizacion"), TimeText(row, QStringLiteral("hora_autorizacion")));
        shown.rows << display;
    }
    return shown;
}

QDateEdit* NewDate(QWidget* parent, const char* name)
{
    auto* date = new QDateEdit(parent);
    date->setObjectName(QString::fromLatin1(name));
    date->setDisplayFormat(kDateFormat);
    date->setCalendarPopup(true);
    return date;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// Creates the fields first, then the signals and the layout, since the layout fetches the edits by
// name from m_edits. The starting location and dates are filled in at the end, when the widgets
// they go into exist.
TFAutorizacionReImpresionTransacciones::TFAutorizacionReImpresionTransacciones(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , btn1(NewButton(this, "btn1", QStringLiteral("Buscar")))
    , btnAutorizar(NewButton(this, "btnAutorizar", QStringLiteral("Autorizar")))
    , btnCancelar(NewButton(this, "btnCancelar", QStringLiteral("Cancelar")))
    , dtpinicio(NewDate(this, "dtpinicio"))
    , dtpfin(NewDate(this, "dtpfin"))
    , BitBtn1(NewButton(this, "BitBtn1", QStringLiteral("Histórico")))
    , cbExcel(new QCheckBox(QStringLiteral("Excel"), this))
    , DBGrids1(new QTableWidget(this))
{
    setObjectName(QStringLiteral("FAutorizacionReImpresionTransacciones"));
    setWindowTitle(QStringLiteral("Autorización de ReImpresión de Transacciones"));

    addEdit(QStringLiteral("editloc_codigo"), true);
    addEdit(QStringLiteral("editlocalidad"), false);
    addEdit(QStringLiteral("edittdo_codigo"), true);
    addEdit(QStringLiteral("editdocumento"), false);
    QLineEdit* number = addEdit(QStringLiteral("editnumero"), true);
    // At most 18 digits: the largest 64-bit integer has 19, so whatever passes here converts in
    // readFilter without overflow.
    number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), number));
    addEdit(QStringLiteral("edit1"), false);
    cbExcel->setObjectName(QStringLiteral("cbExcel"));
    // Both decisions stay disabled until a search for pending requests returns at least one row.
    btnAutorizar->setEnabled(false);
    btnCancelar->setEnabled(false);

    DBGrids1->setObjectName(QStringLiteral("DBGrids1"));
    MakeResultGrid(*DBGrids1);
    DBGrids1->setColumnCount(int(kTitles.size()));
    DBGrids1->setHorizontalHeaderLabels(kTitles);
    DBGrids1->horizontalHeader()->setStretchLastSection(true);
    DBGrids1->resizeColumnsToContents();

    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnAutorizar, &QPushButton::clicked, this, [this] { btnAutorizarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(DBGrids1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { DBGrids1DblClick(); });
    // Follows the current cell rather than mouse clicks, so the cause also changes when the user
    // moves with the keyboard.
    connect(DBGrids1, &QTableWidget::currentCellChanged, this, [this] { showSelectedCause(); });

    auto* form = new QGridLayout;
    // Both names must already have been given to addEdit: an unknown one gives a null widget here.
    auto row = [&](int r, const QString& caption, const char* first, const char* second = nullptr) {
        form->addWidget(new QLabel(caption, this), r, 0);
        form->addWidget(m_edits.value(QString::fromLatin1(first)), r, 1);
        if (second)
            form->addWidget(m_edits.value(QString::fromLatin1(second)), r, 2);
    };
    row(0, QStringLiteral("Localidad"), "editloc_codigo", "editlocalidad");
    row(1, QStringLiteral("Tipo Documento"), "edittdo_codigo", "editdocumento");
    row(2, QStringLiteral("Número Transacción"), "editnumero");
    form->setColumnStretch(2, 1);

    auto* decisions = new QHBoxLayout;
    decisions->addWidget(btn1);
    decisions->addWidget(btnAutorizar);
    decisions->addWidget(btnCancelar);
    decisions->addStretch(1);

    auto* history = new QHBoxLayout;
    history->addWidget(new QLabel(QStringLiteral("Fecha inicio"), this));
    history->addWidget(dtpinicio);
    history->addWidget(new QLabel(QStringLiteral("Fecha fin"), this));
    history->addWidget(dtpfin);
    history->addWidget(BitBtn1);
    history->addWidget(cbExcel);
    history->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(decisions);
    layout->addLayout(history);
    // The stretch factor gives the list the extra height when the window grows.
    layout->addWidget(DBGrids1, 1);
    layout->addWidget(m_edits.value(QStringLiteral("edit1")));
    resize(900, 480);

    m_exits.add(m_edits.value(QStringLiteral("editloc_codigo")), [this] { editloc_codigoExit(); });
    m_exits.add(m_edits.value(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });

    m_edits.value(QStringLiteral("editloc_codigo"))->setText(m_dm.session().CurrentLocation);
    // The dates come from the database server, not the workstation. Reading them inside RunAction
    // turns a failure into a message, and the window still opens, with the dates the QDateEdit
    // fields had from the start.
    RunAction(m_dm.prompt(), [this] {
        const QDate today = m_dm.db().serverDate();
        dtpinicio->setDate(today);
        dtpfin->setDate(today);
    });
}

QLineEdit* TFAutorizacionReImpresionTransacciones::addEdit(const QString& name, bool enabled)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setEnabled(enabled);
    // From here on the field is reached by this name. The names are also what a refusal's focus is
    // matched against, so renaming a field means checking those too.
    m_edits.insert(name, edit);
    return edit;
}

void TFAutorizacionReImpresionTransacciones::editloc_codigoExit()
{
    QLineEdit* name = m_edits.value(QStringLiteral("editlocalidad"));
    const QString code = m_edits.value(QStringLiteral("editloc_codigo"))->text().trimmed();
    // Cleared before the lookup, so that an empty or refused code does not keep the name of the
    // previous location beside it.
    name->clear();
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] { name->setText(FindLocation(m_dm, code, true).text); });
}

void TFAutorizacionReImpresionTransacciones::edittdo_codigoExit()
{
    QLineEdit* description = m_edits.value(QStringLiteral("editdocumento"));
    const QString code = m_edits.value(QStringLiteral("edittdo_codigo"))->text().trimmed();
    // Same order as for the location: the old description goes first, and a failed lookup leaves
    // the field empty.
    description->clear();
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] { description->setText(FindDocumentType(m_dm, code).text); });
}

ReprintRequestFilter TFAutorizacionReImpresionTransacciones::readFilter() const
{
    ReprintRequestFilter filter;
    filter.location = m_edits.value(QStringLiteral("editloc_codigo"))->text().trimmed();
    filter.documentType = m_edits.value(QStringLiteral("edittdo_codigo"))->text().trimmed();
    const QString number = m_edits.value(QStringLiteral("editnumero"))->text().trimmed();
    // With no number typed, filter.number keeps its default instead of becoming 0, which would be
    // a number to search for.
    if (!number.isEmpty())
        filter.number = number.toLongLong();
    return filter;
}

void TFAutorizacionReImpresionTransacciones::showList(const SearchResult& list)
{
    // Stored before the grid is filled, because filling it can change the current cell and so call
    // showSelectedCause, which must already find the new rows.
    m_rows = list.rows;
    ShowSearchResult(*DBGrids1, Displayed(list), {QStringLiteral("monto_transaccion")});
    // Set after the rows, so that the Spanish titles stand whatever header ShowSearchResult
    // leaves. Their order must match the list's columns.
    DBGrids1->setHorizontalHeaderLabels(kTitles);
    // Every title and value whole, on one line.
    DBGrids1->resizeColumnsToContents();
    // Called directly as well, since a new list may leave the current cell where it was and then
    // no signal comes. For an empty list this clears the cause of the previous one.
    showSelectedCause();
}

void TFAutorizacionReImpresionTransacciones::showSelectedCause()
{
    const Row* request = selectedRequest();
    m_edits.value(QStringLiteral("edit1"))->setText(request ? request->text(QStringLiteral("causa_reimpresion"))
                                                            : QString());
}

const Row* TFAutorizacionReImpresionTransacciones::selectedRequest() const
{
    // Qt gives -1 when no cell is current. The upper bound covers the moments when the grid and
    // m_rows differ in length, as while a new list is being shown.
    const int r = DBGrids1->currentRow();
    if (r < 0 || r >= m_rows.size())
        return nullptr;
    // Points into m_rows, so the result must not be kept across a call to showList, which replaces
    // those rows.
    return &m_rows.at(r);
}

void TFAutorizacionReImpresionTransacciones::btn1Click()
{
    const ReprintRequestFilter filter = readFilter();
    SearchResult list;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { list = PendingReprintRequests(m_dm, filter); });
    // A refused or failed search returns before showList: the previous rows and the state of the
    // buttons remain. The focus name may be empty or unknown, in which case the cursor stays where
    // it is.
    if (!done) {
        if (QLineEdit* edit = m_edits.value(done.focus))
            edit->setFocus();
        return;
    }
    showList(list);
    // An empty result turns both decisions off again, also when an earlier search had enabled
    // them.
    btnAutorizar->setEnabled(!list.rows.isEmpty());
    btnCancelar->setEnabled(!list.rows.isEmpty());
}

void TFAutorizacionReImpresionTransacciones::BitBtn1Click()
{
    // The "Excel" box beside it does not change the listing: the history is shown on
    // screen only. The decision buttons keep their state.
    const ReprintRequestFilter filter = readFilter();
    const QDate from = dtpinicio->date();
    const QDate to = dtpfin->date();
    SearchResult list;
    // The range is handed over as typed, with no check of its order here.
    if (RunAction(m_dm.prompt(), [&] { list = ReprintRequestHistory(m_dm, filter, from, to); }))
        showList(list);
}

void TFAutorizacionReImpresionTransacciones::btnAutorizarClick() { decide(ReprintRequestDecision::Authorise); }

void TFAutorizacionReImpresionTransacciones::btnCancelarClick() { decide(ReprintRequestDecision::Refuse); }

void TFAutorizacionReImpresionTransacciones::DBGrids1DblClick()
{
    // Only a selected request that is still pending is authorised from the list.
    const Row* request = selectedRequest();
    // The null test has to come first, as there may be no current row. The pending test matters
    // after a history search, whose rows can include requests already decided.
    if (request && IsPendingReprintRequest(*request))
        decide(ReprintRequestDecision::Authorise);
}

void TFAutorizacionReImpresionTransacciones::decide(ReprintRequestDecision decision)
{
    const Row* request = selectedRequest();
    if (!request)
        return;
    // The key is taken out before the decision starts, so that nothing below depends on the row
    // pointer, which the new search at the end makes invalid.
    const ReprintRequestKey key = ReprintRequestKeyOf(*request);
    bool decided = false;
    // The decision's transaction has been rolled back before any of these is shown;
    // after a failure the list stays as it is.
    try {
        // The clock is read before the call begins, so the time recorded does not include time
        // spent inside it.
        decided = DecideReprintRequest(m_dm, key, decision, clock());
    } catch (const SilentAbort&) {
        // Ends quietly: this exception asks for no message.
        return;
    } catch (const Refusal& e) {
        // A refusal is shown by its own helper, without the "Proceso cancelado" prefix that the
        // two handlers below add.
        ShowRefusal(m_dm.prompt(), e);
        return;
    } catch (const UserError& e) {
        m_dm.prompt().error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + e.text());
        return;
    } catch (const std::exception& e) {
        // Last, because the first handler that matches is the one that runs. The text is read as
        // UTF-8 to keep accented letters whole.
        m_dm.prompt().error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") +
                            QString::fromUtf8(e.what()));
        return;
    }
    // No decision was made although nothing failed, so there is no success message and no new
    // search.
    if (!decided)
        return;
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
    // Shows the pending requests under the current filter and sets the buttons again. If the
    // history was on screen, this replaces it.
    btn1Click();
}

}  // namespace quorbit
