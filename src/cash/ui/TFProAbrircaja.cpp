/*
 * Drives the window that opens a shift on a cash drawer. The constructor builds the fields,
 * reachable by name through m_edits, and loads m_setup, which later goes to OpenShift. Leaving a
 * field or a cell of the currency grid checks it at once and may send the cursor back. "Abrir"
 * gathers the fields into a ShiftOpening, lets OpenShift do the work and shows what it filled in;
 * after a success the button stays disabled until "Limpiar" empties the form. Refusals raised on
 * the way become messages in RunAction, whose result names the field to focus.
 */
#include "cash/ui/TFProAbrircaja.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// These are the real column positions of sgMonedas, which is created with two columns.
enum MonedasColumn { ColCurrency = 0, ColAmount = 1 };

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The float as the grid shows it: "###,###,##0.00".
QString FloatText(const QString& typed)
{
    // Rounds before writing, so the cell shows the same amount that readOpening will take from it:
    // 12.5 becomes 12.50. Typed text that is not an amount is refused by TypedAmount, so call this
    // inside RunAction.
    return TypedAmount(typed).roundTo2Decimals().toText(2);
}

}  // namespace

// Builds the fields, then the grid and its rules, then the layout and the exit checks. The
// proposals are loaded last because they are written into fields that must already exist.
TFProAbrircaja::TFProAbrircaja(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , sgMonedas(new RuleGrid(1, 2, this))
    , btnAbrir(new QPushButton(QStringLiteral("Abrir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FProAbrircaja"));
    setWindowTitle(QStringLiteral("Proceso para abrir caja"));

    for (const char* name : {"editcaj_codigo", "editcaja", "editusr_codigo", "editcca_fecha_inicio",
                             "editcca_hora_inicio", "editcaj_turno", "editdiv_codigo", "editloc_codigo"})
        addEdit(QString::fromLatin1(name));
    for (const char* name : {"editcaj_codigo", "editusr_codigo", "editdiv_codigo", "editloc_codigo"}) {
        QLineEdit* edit = m_edits.value(QString::fromLatin1(name));
        MakeUpperCase(edit);
        edit->setProperty("tag", 99);  // F5 looks the code up
    }
    for (const char* name : {"editcaja", "editcca_hora_inicio"}) {
        QLineEdit* edit = m_edits.value(QString::fromLatin1(name));
        edit->setReadOnly(true);
        // Keeps the two fields out of the Tab order while a click can still enter them, which is
        // how the time field comes to have an exit of its own.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    // The opening date is the server's; only an administrator may type another one.
    QLineEdit* date = m_edits.value(QStringLiteral("editcca_fecha_inicio"));
    QPalette palette = date->palette();
    if (m_dm.session().UserIsAdministrator) {
        palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xEC));
    } else {
        // The date then has the button colour as its background, so that it looks as closed to
        // typing as it is.
        date->setReadOnly(true);
        date->setFocusPolicy(Qt::ClickFocus);
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    }
    date->setPalette(palette);

    sgMonedas->setObjectName(QStringLiteral("sgMonedas"));
    sgMonedas->setHorizontalHeaderLabels({QStringLiteral("Moneda"), QStringLiteral("Monto")});
    sgMonedas->verticalHeader()->hide();
    sgMonedas->setSelectionMode(QAbstractItemView::SingleSelection);
    sgMonedas->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::DoubleClicked);
    sgMonedas->setColumnRules([](int) { return true; }, [](int column) { return column == ColAmount; },
                              Qt::AlignVCenter);
    // RuleGrid asks this before the cursor leaves a cell and uses the answer to decide whether it
    // may go.
    sgMonedas->leaveCell = [this](int row, int column) { return sgMonedasSelectCell(row, column); };
    RuleGrid::RowEntry entry;
    entry.lastColumn = ColAmount;
    entry.firstColumn = ColCurrency;
    // Called when a row has been filled up to the amount column; it answers with the row to go on
    // with, or with nothing to stay.
    entry.complete = [this](int row, int column) { return completeCurrencyRow(row, column); };
    sgMonedas->setRowEntry(entry);
    sgMonedas->setCurrentCell(0, ColCurrency);
    connect(sgMonedas, &QTableWidget::cellClicked, this, [this](int row, int column) { sgMonedasClick(row, column); });

    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnAbrir, &QPushButton::clicked, this, [this] { btnAbrirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    auto* form = new QGridLayout;
    auto row = [&](int r, const QString& caption, const char* first, const char* second = nullptr) {
        form->addWidget(new QLabel(caption), r, 0);
        form->addWidget(m_edits.value(QString::fromLatin1(first)), r, 1);
        if (second)
            form->addWidget(m_edits.value(QString::fromLatin1(second)), r, 2);
    };
    row(0, QStringLiteral("Caja"), "editcaj_codigo", "editcaja");
    row(1, QStringLiteral("Usuario"), "editusr_codigo");
    row(2, QStringLiteral("Fecha"), "editcca_fecha_inicio");
    row(3, QStringLiteral("Hora"), "editcca_hora_inicio");
    row(4, QStringLiteral("Turno"), "editcaj_turno");
    row(5, QStringLiteral("División"), "editdiv_codigo");
    row(6, QStringLiteral("Localidad"), "editloc_codigo");
    form->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAbrir);
    buttons->addWidget(btnLimpiar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sgMonedas, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    // Leaving the drawer (or the time) checks the drawer; leaving the cashier or the
    // location checks the cashier at that location.
    m_exits.add(m_edits.value(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(m_edits.value(QStringLiteral("editcca_hora_inicio")), [this] { editcaj_codigoExit(); });
    m_exits.add(m_edits.value(QStringLiteral("editcaj_turno")), [this] { editcaj_turnoExit(); });
    m_exits.add(m_edits.value(QStringLiteral("editusr_codigo")), [this] { editusr_codigoExit(); });
    m_exits.add(m_edits.value(QStringLiteral("editloc_codigo")), [this] { editusr_codigoExit(); });

    // If the setup cannot be read, the message is shown, m_setup keeps its defaults and both
    // proposals stay empty, but the window still opens.
    RunAction(m_dm.prompt(), [this] {
        m_setup = PrepareShiftOpening(m_dm.context());
        m_edits.value(QStringLiteral("editdiv_codigo"))->setText(m_setup.division);
        m_edits.value(QStringLiteral("editloc_codigo"))->setText(m_setup.location);
    });
}

QLineEdit* TFProAbrircaja::addEdit(const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    m_edits.insert(name, edit);
    return edit;
}

void TFProAbrircaja::focusField(const QString& name)
{
    // An empty or unknown name finds no field, and the cursor stays where it is.
    if (QLineEdit* edit = m_edits.value(name))
        edit->setFocus();
}

void TFProAbrircaja::editcaj_codigoExit()
{
    QLineEdit* name = m_edits.value(QStringLiteral("editcaja"));
    QLineEdit* date = m_edits.value(QStringLiteral("editcca_fecha_inicio"));
    // Name and date are emptied before the check, so a drawer that is not accepted leaves no date
    // behind and readOpening then gives a null one. It also means that an administrator has to
    // type a different date after the drawer: leaving the drawer field again puts the server's
    // date back.
    name->clear();
    date->clear();
    const QString code = m_edits.value(QStringLiteral("editcaj_codigo"))->text();
    std::optional<OpeningDrawer> drawer;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { drawer = AcceptOpeningDrawer(m_dm.context(), code); });
    // Two different outcomes send the cursor back: a refusal, where RunAction fails, and an
    // administrator's No, where it succeeds but there is no drawer.
    if (!done || !drawer) {
        focusField(QStringLiteral("editcaj_codigo"));
        return;
    }
    name->setText(drawer->description);
    date->setText(drawer->openingDate.toString(kDateFormat));
}

void TFProAbrircaja::editcaj_turnoExit()
{
    QLineEdit* shift = m_edits.value(QStringLiteral("editcaj_turno"));
    // An empty shift is let through here, so the user can move about the form before filling it
    // in.
    if (shift->text().isEmpty())
        return;
    int digit = 0;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { digit = ShiftDigit(shift->text()); });
    if (!done) {
        focusField(done.focus);
        return;
    }
    // Writes back the digit as it was understood, so the field holds the plain number and not the
    // text typed around it.
    shift->setText(QString::number(digit));
}

void TFProAbrircaja::editusr_codigoExit()
{
    // Cashier and location are read together because this runs on leaving either one: changing the
    // location can make an accepted cashier unacceptable.
    const QString user = m_edits.value(QStringLiteral("editusr_codigo"))->text();
    const QString location = m_edits.value(QStringLiteral("editloc_codigo"))->text();
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { AcceptOpeningCashier(m_dm.context(), user, location); });
    if (!done)
        focusField(done.focus);
}

ShiftOpening TFProAbrircaja::readOpening() const
{
    ShiftOpening o;
    o.caj_codigo = m_edits.value(QStringLiteral("editcaj_codigo"))->text().trimmed();
    o.usr_codigo = m_edits.value(QStringLiteral("editusr_codigo"))->text().trimmed();
    o.shiftDigit = m_edits.value(QStringLiteral("editcaj_turno"))->text().trimmed();
    o.div_codigo = m_edits.value(QStringLiteral("editdiv_codigo"))->text().trimmed();
    o.loc_codigo = m_edits.value(QStringLiteral("editloc_codigo"))->text().trimmed();
    // Text that is not a real date in this format gives an invalid QDate: an empty field does, and
    // so does "31/02/2025".
    o.openingDate = QDate::fromString(m_edits.value(QStringLiteral("editcca_fecha_inicio"))->text().trimmed(),
                                      kDateFormat);
    for (int r = 0; r < sgMonedas->rowCount(); ++r) {
        const QString currency = sgMonedas->cell(r, ColCurrency).trimmed();
        // Rows without a currency stay in the list with a zero amount, so position r in floats is
        // still grid row r, as showFloats expects of the first one. Their amount text is not
        // parsed, so leftovers in such a row cannot cause a refusal.
        o.floats << ShiftFloat{currency, currency.isEmpty() ? Money()
                                                            : TypedAmount(sgMonedas->cell(r, ColAmount)).roundTo2Decimals()};
    }
    return o;
}

void TFProAbrircaja::showFloats(const QList<ShiftFloat>& floats)
{
    // Only the first row can change (the company currency put into an empty grid).
    if (floats.isEmpty() || sgMonedas->rowCount() == 0 || !sgMonedas->cell(0, ColCurrency).trimmed().isEmpty())
        return;
    // Written with the rules off: the values come from the opening itself, and no user is leaving
    // a cell.
    sgMonedas->withoutRules([&] {
        sgMonedas->setCell(0, ColCurrency, floats.first().mon_codigo);
        sgMonedas->setCell(0, ColAmount, floats.first().amount.toText(2));
    });
}

void TFProAbrircaja::btnAbrirClick()
{
    // Text still being typed in a cell is not part of the grid until the editor is committed;
    // without this step readOpening would take the old value.
    sgMonedas->commitEditor();
    ShiftOpening opening;
    bool opened = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // Inside RunAction because a typed amount can be refused while reading. The opening then
        // stays blank and OpenShift is not reached.
        opening = readOpening();
        try {
            opened = OpenShift(m_dm.context(), opening, m_setup, clock());
        } catch (...) {
            // OpenShift may have put the company currency into the first float before it refused
            // or failed, so the grid is updated on this path too. The exception goes on to
            // RunAction, which needs it for the message and the focus.
            showFloats(opening.floats);
            throw;
        }
        showFloats(opening.floats);
    });
    // Runs for each outcome. When the opening stopped before a time was set, the text is empty and
    // the field is cleared.
    m_edits.value(QStringLiteral("editcca_hora_inicio"))->setText(opening.openingTime);
    if (!done) {
        focusField(done.focus);
        return;
    }
    // The user answered No to a question: no message, and "Abrir" stays enabled for another try.
    if (!opened)
        return;
    // Prevents a second click from sending the same opening again; btnLimpiarClick enables the
    // button.
    btnAbrir->setEnabled(false);
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

void TFProAbrircaja::btnLimpiarClick()
{
    // Emptying cells and moving the cursor would otherwise run the leave checks on a grid that is
    // half cleared.
    sgMonedas->withoutRules([this] {
        ClearFormInputs(*this);
        ClearGrid(*sgMonedas, 0);
        sgMonedas->moveCursor(0, ColCurrency);
    });
    // Comes after the clearing, which would wipe it. The value is the location's own division, not
    // the proposal the constructor used.
    m_edits.value(QStringLiteral("editdiv_codigo"))->setText(m_setup.locationDivision);
    btnAbrir->setEnabled(true);
}

// ---------------------------------------------------------------------------
// The currency grid

bool TFProAbrircaja::sgMonedasSelectCell(int row, int column)
{
    // Qt uses -1 for "no cell", and a row may be gone by the time it is left. There is nothing to
    // check then, so the move is allowed.
    if (row < 0 || row >= sgMonedas->rowCount())
        return true;
    // Must precede the reads below, or the rule would judge the cell's old content.
    sgMonedas->commitEditor();
    // Stays in force until the function returns, so it covers the cells written and the messages
    // shown below.
    RuleGrid::RuleScope rule(*sgMonedas);
    const QString currency = sgMonedas->cell(row, ColCurrency).trimmed();
    // An empty currency does not count as an error on leaving the cell; it goes on to the amount
    // formatting. completeCurrencyRow is the one that insists on a currency.
    if (column == ColCurrency && !currency.isEmpty()) {
        sgMonedas->setCell(row, ColCurrency, currency.toUpper());
        bool exists = false;
        // Here the lookup itself failed and RunAction has already reported it. An unknown currency
        // is a lookup that worked and found nothing, so it needs its own message below.
        if (!RunAction(m_dm.prompt(), [&] { exists = OpeningCurrencyExists(m_dm.context(), currency.toUpper()); }))
            return sgMonedas->endLeaveRule(row, column, ColCurrency, false);
        if (!exists) {
            m_dm.prompt().error(QStringLiteral("Esta moneda no existe."));
            return sgMonedas->endLeaveRule(row, column, ColCurrency, false);
        }
        return true;
    }
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { sgMonedas->setCell(row, ColAmount, FloatText(sgMonedas->cell(row, ColAmount))); });
    // An accepted amount names no column to return to; a refused one names the amount column, so
    // the user can correct it.
    return sgMonedas->endLeaveRule(row, column, done ? std::nullopt : std::optional<int>(ColAmount), done);
}

std::optional<int> TFProAbrircaja::completeCurrencyRow(int row, int column)
{
    // Checked before the cell rule, which would let an empty currency pass. The cursor is moved
    // first, so it is already on the currency cell when the message appears.
    if (sgMonedas->cell(row, ColCurrency).trimmed().isEmpty()) {
        sgMonedas->moveCursor(row, ColCurrency);
        m_dm.prompt().error(QStringLiteral("Debe especificar una moneda."));
        return std::nullopt;
    }
    if (!sgMonedasSelectCell(row, column))
        return std::nullopt;
    // Row 0 gives 1. From the last row this is one past the end of the grid, an index RuleGrid has
    // to be ready to receive.
    return row + 1;
}

void TFProAbrircaja::sgMonedasClick(int, int column)
{
    // F5 in the first column looks currencies up.
    if (column == ColCurrency)
        m_dm.session().SearchFieldOfGrid = QStringLiteral("MON_CODIGO");
}

}  // namespace quorbit
