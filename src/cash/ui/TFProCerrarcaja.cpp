/*
 * Drives the partial close of a cash drawer. Leaving the drawer field asks ShowLatestShift for the
 * shift and showShift copies it into read-only fields and a one-row summary grid; the close button
 * then rebuilds a request from those same fields, so what is on screen is what gets closed.
 * Database work runs inside RunAction, whose result decides whether focus moves or the handler
 * stops. The division found at start-up is kept in m_setup, because clearing the form has to put
 * it back.
 */
#include "cash/ui/TFProCerrarcaja.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/DataModule.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Used in both directions: showShift writes the start date with it and btnCerrarClick parses that
// text back, so the two must keep sharing one format.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Shown both at construction and after a clear, each time through QString::fromUtf8 because of the
// accented letters.
const char* const kHelpText =
    "Esta opción realiza un cierre parcial de la caja, para que la caja pueda seguir trabajando con otro turno "
    "mientras se cuadra el turno anterior. El cierre definitivo de un turno se realiza en la opción \"Cuadre de "
    "caja desglosado\", donde se desglosa el dinero recibido durante el turno.";

}  // namespace

TFProCerrarcaja::TFProCerrarcaja(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , sgMonedas(new QTableWidget(1, 5, this))
    , btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FProCerrarcaja"));
    setWindowTitle(QStringLiteral("Cierre parcial de caja"));

    addEdit(QStringLiteral("editcaj_codigo"), false);
    addEdit(QStringLiteral("editcaja"), true);
    addEdit(QStringLiteral("editusr_codigo"), true);
    // The shift's start and end are read-only: they are filled from the shift that was found or
    // from the close itself, not typed.
    for (const char* name : {"editcca_fecha_inicio", "editcca_hora_inicio", "editcca_fecha_fin", "editcca_hora_fin"})
        addEdit(QString::fromLatin1(name), true);
    addEdit(QStringLiteral("editdiv_codigo"), false);
    addEdit(QStringLiteral("editloc_codigo"), false);
    for (const char* name : {"editcaj_codigo", "editdiv_codigo", "editloc_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));

    sgMonedas->setObjectName(QStringLiteral("sgMonedas"));
    sgMonedas->setHorizontalHeaderLabels({QStringLiteral("Moneda"), QStringLiteral("Balance Inicial"),
                                          QStringLiteral("Ingresos"), QStringLiteral("Egresos"),
                                          QStringLiteral("Total")});
    sgMonedas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMonedas->verticalHeader()->hide();

    auto* help = new QPlainTextEdit(QString::fromUtf8(kHelpText), this);
    help->setObjectName(QStringLiteral("Memo1"));
    help->setReadOnly(true);
    help->setMaximumHeight(70);

    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnCerrar, &QPushButton::clicked, this, [this] { btnCerrarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    auto* form = new QGridLayout;
    // Lays out one line as caption, field, optional second caption, second field in columns 0 to
    // 3. The drawer line passes no second caption, so column 2 stays empty there and the
    // description still lines up in column 3.
    auto row = [&](int r, const QString& caption, const char* first, const QString& caption2 = {},
                   const char* second = nullptr) {
        form->addWidget(new QLabel(caption, this), r, 0);
        form->addWidget(edit(QString::fromLatin1(first)), r, 1);
        if (second) {
            if (!caption2.isEmpty())
                form->addWidget(new QLabel(caption2, this), r, 2);
            form->addWidget(edit(QString::fromLatin1(second)), r, 3);
        }
    };
    row(0, QStringLiteral("Caja"), "editcaj_codigo", {}, "editcaja");
    row(1, QStringLiteral("Usuario"), "editusr_codigo");
    row(2, QStringLiteral("Fecha Inicio"), "editcca_fecha_inicio", QStringLiteral("Hora Inicio"), "editcca_hora_inicio");
    row(3, QStringLiteral("Fecha Fin"), "editcca_fecha_fin", QStringLiteral("Hora Fin"), "editcca_hora_fin");
    row(4, QStringLiteral("División"), "editdiv_codigo");
    row(5, QStringLiteral("Localidad"), "editloc_codigo");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCerrar);
    buttons->addWidget(btnLimpiar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sgMonedas, 1);
    layout->addWidget(help);
    layout->addLayout(buttons);
    resize(620, 420);

    // Leaving the drawer, or the start date or time, shows the latest shift.
    for (const char* name : {"editcaj_codigo", "editcca_fecha_inicio", "editcca_hora_inicio"})
        m_exits.add(edit(QString::fromLatin1(name)), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editusr_codigo")), [this] { editusr_codigoExit(); });

    // Runs last because it writes into editdiv_codigo, which must already exist. If the
    // preparation throws, the division field is simply left blank.
    RunAction(m_dm.prompt(), [this] {
        m_setup = PreparePartialClose(m_dm.context());
        edit(QStringLiteral("editdiv_codigo"))->setText(m_setup.division);
    });
}

// Registers the field in m_edits under its object name. edit() returns null for a name that was
// not added here, so a new field must be created before the constructor lays it out or attaches an
// exit to it.
QLineEdit* TFProCerrarcaja::addEdit(const QString& name, bool readOnly)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setReadOnly(readOnly);
    m_edits.insert(name, field);
    return field;
}

void TFProCerrarcaja::showShift(const PartialCloseShift& shift)
{
    edit(QStringLiteral("editcaja"))->setText(shift.description);
    edit(QStringLiteral("editusr_codigo"))->setText(shift.usr_codigo);
    edit(QStringLiteral("editcca_fecha_inicio"))->setText(shift.startDate.toString(kDateFormat));
    edit(QStringLiteral("editcca_hora_inicio"))->setText(shift.startTime);
    edit(QStringLiteral("editcca_fecha_fin"))->setText(shift.endDate.toString(kDateFormat));
    edit(QStringLiteral("editcca_hora_fin"))->setText(shift.endTime);
    // The cells follow the order of the grid headers. A summary without a total gives a blank last
    // cell, which keeps "no total" distinct from 0.00.
    const PartialCloseCurrency& s = shift.summary;
    const QStringList cells{s.mon_codigo, s.balanceInicial.toText(2), s.ingresos.toText(2), s.egresos.toText(2),
                            s.total ? s.total->toText(2) : QString()};
    sgMonedas->setRowCount(1);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        if (c > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgMonedas->setItem(0, c, item);
    }
}

// Empties the grid before the lookup, so a refused drawer does not leave the previous drawer's
// amounts on view. On failure focus returns to the drawer code; on success showShift overwrites
// the user, the dates and the summary.
void TFProCerrarcaja::editcaj_codigoExit()
{
    ClearGrid(*sgMonedas, 0);
    const QString drawer = edit(QStringLiteral("editcaj_codigo"))->text();
    const QString division = edit(QStringLiteral("editdiv_codigo"))->text().trimmed();
    PartialCloseShift shift;
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { shift = ShowLatestShift(m_dm.context(), drawer, division); });
    if (!done) {
        edit(QStringLiteral("editcaj_codigo"))->setFocus();
        return;
    }
    showShift(shift);
}

void TFProCerrarcaja::editusr_codigoExit()
{
    const QString user = edit(QStringLiteral("editusr_codigo"))->text();
    if (!RunAction(m_dm.prompt(), [&] { AcceptPartialCloseUser(m_dm.context(), user); }))
        edit(QStringLiteral("editusr_codigo"))->setFocus();
}

// Reads the request from the fields, closes, then reports. There are three outcomes: a failure
// moves focus to the field it names, a close that returns false ends without a message, and a
// completed close disables the button.
void TFProCerrarcaja::btnCerrarClick()
{
    PartialCloseRequest r;
    r.caj_codigo = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    r.usr_codigo = edit(QStringLiteral("editusr_codigo"))->text().trimmed();
    r.div_codigo = edit(QStringLiteral("editdiv_codigo"))->text().trimmed();
    r.loc_codigo = edit(QStringLiteral("editloc_codigo"))->text().trimmed();
    r.startDate = QDate::fromString(edit(QStringLiteral("editcca_fecha_inicio"))->text().trimmed(), kDateFormat);
    bool closed = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { closed = ClosePartially(m_dm.context(), r, clock()); });
    // The request outlives the action, so a closing time placed in it is shown before the outcome
    // is examined, even when the close did not go through. A time of 14:05 appears as "1405".
    if (r.closedAt.isValid()) {
        edit(QStringLiteral("editcca_fecha_fin"))->setText(r.closedAt.date().toString(kDateFormat));
        edit(QStringLiteral("editcca_hora_fin"))->setText(r.closedAt.time().toString(QStringLiteral("hhmm")));
    }
    if (!done) {
        // The failure may name no field of this window; edit() then gives null and focus stays
        // where it is.
        if (QLineEdit* field = edit(done.focus))
            field->setFocus();
        return;
    }
    if (!closed)
        return;
    // Stays disabled until btnLimpiarClick, so the shift just closed cannot be submitted again
    // from the same screen.
    btnCerrar->setEnabled(false);
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

// Clears the inputs and then restores what must survive: the help text, the close button and the
// default division. The restoring has to follow ClearFormInputs, which works on the whole window.
void TFProCerrarcaja::btnLimpiarClick()
{
    ClearFormInputs(*this);
    ClearGrid(*sgMonedas, 0);
    findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QString::fromUtf8(kHelpText));
    btnCerrar->setEnabled(true);
    edit(QStringLiteral("editdiv_codigo"))->setText(m_setup.division);
}

}  // namespace quorbit
