/*
 * Lists the notes of one customer and lets the user add, change, delete and print them. Leaving
 * the code field looks the customer up and opens the notes data set for the chosen state. The data
 * set then signals a new current row or state, and the window refills its controls and opens or
 * locks them to match. The navigator is bound to the same data set, whose hooks fill in new notes,
 * check the author, validate and write. Plain columns are bound through DataControls, while the
 * two memos and the commitment date are carried to and from the row by hand.
 */
#include "receivables/ui/TFDefNotasClientes.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/UpperCaseEdit.h"
#include "receivables/CustomerNotes.h"
#include "sales/CustomerNoteWriter.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The position in this list is the button id, which editclt_codigoExit casts to NoteStateFilter.
// The order must therefore follow that enum's values: "Cerradas" is button 1 and asks for filter
// value 1.
const QStringList kStates{QStringLiteral("Activas"), QStringLiteral("Cerradas"), QStringLiteral("Todas")};

// Sets the object name and hands the widget back with its own type, so creation and naming fit in
// one assignment. focusLater finds controls by these names, so renaming one can break where the
// cursor goes after a refusal.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TFDefNotasClientes::TFDefNotasClientes(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("FDefNotasClientes"));
    setWindowTitle(QStringLiteral("Notas de Clientes"));
    // Printing goes through this replaceable function, so a caller can put another output in place
    // of the preview after construction.
    showReport = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };

    // The controls are made in the order Tab visits them.
    QHBoxLayout* customerRow = buildCustomerRow();
    dbGridNotas_Clientes = named(new QTableWidget(this), "dbGridNotas_Clientes");
    QGridLayout* noteFields = buildNoteFields();
    QHBoxLayout* buttons = buildButtonRow();
    buildContactPanel();

    // The data set has to exist before the next two calls: the controls are bound to it and the
    // handlers connect to its signals.
    buildNotesDataSet();
    bindNoteControls();
    connectHandlers();

    // Comes after buildContactPanel, because the panel is placed in the same area as the fields.
    QWidget* noteArea = buildNoteArea(noteFields);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(customerRow);
    layout->addWidget(dbGridNotas_Clientes, 1);
    layout->addWidget(noteArea, 1);
    layout->addLayout(buttons);
    resize(960, 640);

    // No state signal has been sent to the handlers yet, so the first locking of the fields is
    // done by hand.
    stateChanged();
    bindNavigator();
    CallOnActivation(this, [this] { FormActivate(); });
}

// The customer's code and name, and which notes of his the list shows.
QHBoxLayout* TFDefNotasClientes::buildCustomerRow()
{
    editclt_codigo = named(new QLineEdit(this), "editclt_codigo");
    editclt_codigo->setProperty("tag", 99);  // F5 looks the customer up
    editclt_codigo->setMaximumWidth(90);
    MakeUpperCase(editclt_codigo);
    editCliente = named(new QLineEdit(this), "editCliente");
    editCliente->setReadOnly(true);
    // Tab passes over the name, yet a click can still enter it to select and copy the text.
    editCliente->setFocusPolicy(Qt::ClickFocus);
    editCliente->setMinimumWidth(280);
    rgEstado = named(new QGroupBox(QStringLiteral("Estado"), this), "rgEstado");
    // The group makes the buttons exclusive, and with the first one checked below, checkedId() has
    // a valid id from the start.
    m_states = new QButtonGroup(this);
    auto* stateLayout = new QHBoxLayout(rgEstado);
    for (int i = 0; i < kStates.size(); ++i) {
        auto* b = new QRadioButton(kStates.at(i), rgEstado);
        m_states->addButton(b, i);
        stateLayout->addWidget(b);
    }
    m_states->button(0)->setChecked(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Cliente")));
    row->addWidget(editclt_codigo);
    row->addWidget(editCliente, 1);
    row->addWidget(rgEstado);
    return row;
}

// The note's fields, two to a line, then its comment and contacts across.
QGridLayout* TFDefNotasClientes::buildNoteFields()
{
    edit1 = named(new QLineEdit(this), "edit1");
    edit1->setReadOnly(true);
    editNCL_FECHA = named(new QLineEdit(this), "editNCL_FECHA");
    editNCL_FECHA->setReadOnly(true);
    editNCL_CODIGO = named(new QLineEdit(this), "editNCL_CODIGO");
    dblTipo = named(new QComboBox(this), "dblTipo");
    dbcbb1 = named(new QComboBox(this), "dbcbb1");
    AdvDateTimePicker1 = named(new QDateEdit(this), "AdvDateTimePicker1");
    AdvDateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    AdvDateTimePicker1->setCalendarPopup(true);
    dbl2 = named(new QComboBox(this), "dbl2");
    // The user is shown, not chosen: stateChanged leaves this box out when it enables the others.
    dbl2->setEnabled(false);
    dblcodigo_accion = named(new QComboBox(this), "dblcodigo_accion");
    DBLookupComboBox1 = named(new QComboBox(this), "DBLookupComboBox1");
    DBLookupComboBox2 = named(new QComboBox(this), "DBLookupComboBox2");
    mmo1 = named(new QPlainTextEdit(this), "mmo1");
    mmocontacto = named(new QPlainTextEdit(this), "mmocontacto");
    editart_codigo = named(new QLineEdit(this), "editart_codigo");
    editart_codigo->setToolTip(QStringLiteral("Seleccione un producto"));
    editart_codigo->setProperty("tag", 99);
    MakeUpperCase(editart_codigo);

    auto* fields = new QGridLayout;
    int r = 0;
    // Adds one grid line of a caption and control, with an optional second pair in columns 2 and
    // 3, then moves r on. The first call fills row 0 and the second row 1; "Producto" has no
    // second pair, so the right half of its line stays empty.
    auto line = [&](const QString& caption, QWidget* a, const QString& caption2 = {}, QWidget* b = nullptr) {
        fields->addWidget(new QLabel(caption), r, 0);
        fields->addWidget(a, r, 1);
        if (b) {
            fields->addWidget(new QLabel(caption2), r, 2);
            fields->addWidget(b, r, 3);
        }
        ++r;
    };
    line(QStringLiteral("Fecha"), edit1, QStringLiteral("Número"), editNCL_FECHA);
    line(QStringLiteral("Referencia"), editNCL_CODIGO, QStringLiteral("Tipo"), dblTipo);
    line(QStringLiteral("Estado"), dbcbb1, QStringLiteral("Fecha de Compromiso"), AdvDateTimePicker1);
    line(QStringLiteral("Usuario"), dbl2, QStringLiteral("Acción"), dblcodigo_accion);
    line(QStringLiteral("Vendedor"), DBLookupComboBox1, QStringLiteral("Cobrador"), DBLookupComboBox2);
    line(QStringLiteral("Producto"), editart_codigo);
    fields->addWidget(new QLabel(QStringLiteral("Comentario")), r, 0);
    // Spans the three columns beside the caption, since the lines above use four in all.
    fields->addWidget(mmo1, r, 1, 1, 3);
    ++r;
    fields->addWidget(new QLabel(QStringLiteral("Contactos")), r, 0);
    fields->addWidget(mmocontacto, r, 1, 1, 3);
    return fields;
}

// "Contacto" on the left, "Imprimir" on the right.
QHBoxLayout* TFDefNotasClientes::buildButtonRow()
{
    btnContacto = named(new QPushButton(QStringLiteral("Contacto"), this), "btnContacto");
    btnimprimir = named(new QPushButton(QStringLiteral("Imprimir"), this), "btnimprimir");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnContacto);
    buttons->addStretch(1);
    buttons->addWidget(btnimprimir);
    return buttons;
}

// The customer's related contacts, which a double-click adds to the note.
void TFDefNotasClientes::buildContactPanel()
{
    pnlContacto = named(new QGroupBox(QStringLiteral("CONTACTOS RELACIONADOS"), this), "pnlContacto");
    // The five columns stand in the order of the field names in btnContactoClick; change both
    // together.
    dbgrd1 = named(new QTableWidget(0, 5, pnlContacto), "dbgrd1");
    dbgrd1->setHorizontalHeaderLabels({QStringLiteral("TIPO"), QStringLiteral("NOMBRE"), QStringLiteral("APODO"),
                                       QStringLiteral("TELEFONO"), QStringLiteral("TEL. TRABAJO")});
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd1->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(pnlContacto))->addWidget(dbgrd1);
}

// The contact panel lies over the note's fields while it is shown.
QWidget* TFDefNotasClientes::buildNoteArea(QGridLayout* noteFields)
{
    auto* noteArea = new QWidget(this);
    // Both widgets go into cell 0,0, so the panel covers the fields without changing the layout.
    // The fields stay alive underneath and keep their contents.
    auto* stack = new QGridLayout(noteArea);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* fieldsHolder = new QWidget(noteArea);
    fieldsHolder->setLayout(noteFields);
    stack->addWidget(fieldsHolder, 0, 0);
    stack->addWidget(pnlContacto, 0, 0);
    // The explicit hide matters: the other methods read isHidden() to know whether the panel is
    // open, which does not depend on the window itself being on screen.
    pnlContacto->hide();
    return noteArea;
}

// The notes: one data set of the customer's notes, its rows keyed by company and number.
void TFDefNotasClientes::buildNotesDataSet()
{
    // These two columns make up the key that onWrite receives to find the row to update.
    m_notes = new DataSet(m_dm.db(), BaseTable(QStringLiteral("nota_cliente")),
                          {QStringLiteral("cia_codigo"), QStringLiteral("ncl_codigo")}, this);
    // A new note takes the customer from the code field, which stays locked while the note is
    // being written. The commitment date is not a bound column, so its control is set here, from
    // the server's date and not the workstation's.
    m_notes->onNewRecord = [this](Row& row) {
        NewCustomerNoteDefaults(ctx(), row, editclt_codigo->text().trimmed());
        AdvDateTimePicker1->setDate(m_dm.db().serverDate());
    };
    // Changing and deleting both pass through the author check against the current user; an
    // exception from it leaves the hook before the operation goes on.
    m_notes->beforeEdit = [this](const Row& row) { CheckNoteAuthor(row, m_dm.session().CurrentUser); };
    m_notes->beforeDelete = [this](const Row& row) { CheckNoteAuthor(row, m_dm.session().CurrentUser); };
    // The navigator shows a refusal; the window puts the cursor back where it says.
    m_notes->beforePost = [this](const Row& row, DataSetState) {
        Row checked = row;
        try {
            CheckNoteBeforeStore(ctx(), checked, AdvDateTimePicker1->date());
        } catch (const Refusal& refusal) {
            // The focus is queued, not set at once, so it takes effect after control has returned
            // to the event loop. Rethrowing then passes the refusal on to whoever asked for the
            // post.
            focusLater(refusal.focus());
            throw;
        }
    };
    // Copies the commitment date from its control into the row first, as no binding does so. An
    // insert ends there; an update looks the note up by the separate key, and zero rows changed is
    // reported as a note that no longer exists.
    m_notes->onWrite = [this](Row& row, DataSetState state, const Row& key) {
        row.insert(QStringLiteral("ncl_fecha_relacion"), AdvDateTimePicker1->date());
        if (state == DataSetState::Insert) {
            InsertCustomerNote(ctx(), row);
            return;
        }
        if (UpdateCustomerNotes(ctx(), key, row) == 0)
            throw UserError(QStringLiteral("La nota ya no existe."));
    };
}

// The list and the note's fields on the notes' columns; the lists of choices are read
// once, with the window.
void TFDefNotasClientes::bindNoteControls()
{
    m_controls = new DataControls(*m_notes, m_dm.prompt(), this);
    m_controls->bindGrid(dbGridNotas_Clientes,
                         {{QStringLiteral("ncl_fecha"), QStringLiteral("Fecha")},
                          {QStringLiteral("ncl_comentario"), QStringLiteral("Comentario")},
                          {QStringLiteral("descripcion_status_nota"), QStringLiteral("Status")},
                          {QStringLiteral("ncl_estado"), QStringLiteral("Estado")}},
                         false);
    // Column 1 is the comment, the longest text, so it takes the width left over.
    dbGridNotas_Clientes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Go by the column and not the control's name here: edit1 shows the date, while editNCL_FECHA
    // shows the note's number.
    m_controls->bind(edit1, QStringLiteral("ncl_fecha"));
    m_controls->bind(editNCL_FECHA, QStringLiteral("ncl_codigo"));
    m_controls->bind(editNCL_CODIGO, QStringLiteral("ncl_referencia"));
    // The column holds the one-letter code and the box shows the word, so a note stored with C
    // reads "Cerrada".
    m_controls->bind(dbcbb1, QStringLiteral("ncl_estado"),
                     {{QStringLiteral("A"), QStringLiteral("Activa")}, {QStringLiteral("C"), QStringLiteral("Cerrada")}});
    // Filled inside the action and used after it. If the read fails, the lists stay empty and the
    // boxes are still bound, so the window opens without choices.
    NoteChoices choices;
    RunAction(m_dm.prompt(), [&] { choices = ReadNoteChoices(ctx()); });
    m_controls->bind(dblTipo, QStringLiteral("status_notaid"), choices.types);
    m_controls->bind(dbl2, QStringLiteral("usr_codigo"), choices.users);
    m_controls->bind(dblcodigo_accion, QStringLiteral("codigo_accion"), choices.actions);
    m_controls->bind(DBLookupComboBox1, QStringLiteral("ven_codigo"), choices.sellers);
    m_controls->bind(DBLookupComboBox2, QStringLiteral("cob_codigo"), choices.collectors);
}

void TFDefNotasClientes::connectHandlers()
{
    // The memos are not bound through DataControls: typing is written to the row by memoTyped, and
    // noteShown fills them back.
    connect(mmo1, &QPlainTextEdit::textChanged, this, [this] { memoTyped(mmo1, QStringLiteral("ncl_comentario")); });
    connect(mmocontacto, &QPlainTextEdit::textChanged, this,
            [this] { memoTyped(mmocontacto, QStringLiteral("ncl_contacto")); });
    connect(m_notes, &DataSet::currentChanged, this, [this] { noteShown(); });
    connect(m_notes, &DataSet::stateChanged, this, [this] { stateChanged(); });

    m_exits = new FieldExits(m_dm.prompt());
    // Created without a parent, so it is handed to the window here, which then deletes it.
    m_exits->setParent(this);
    m_exits->add(editclt_codigo, [this] { editclt_codigoExit(); });
    m_exits->add(editart_codigo, [this] { editart_codigoExit(); });
    // Leaving the list moves the cursor to the state field.
    m_exits->add(dbGridNotas_Clientes, [this] { dbcbb1->setFocus(); });
    // Another state means another query, so the customer's exit is run again to read the list
    // anew. idClicked comes from the user's clicks, not from setChecked in the code.
    connect(m_states, &QButtonGroup::idClicked, this, [this] { editclt_codigoExit(); });
    connect(btnContacto, &QPushButton::clicked, this, [this] { btnContactoClick(); });
    connect(btnimprimir, &QPushButton::clicked, this, [this] { btnimprimirClick(); });
    connect(dbgrd1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { dbgrd1DblClick(row); });
}

// Covers a window destroyed without being closed. The data set is a child of the window and still
// exists in this body, so the navigator can be released before its data set goes.
TFDefNotasClientes::~TFDefNotasClientes()
{
    detachNavigator();
}

SessionContext TFDefNotasClientes::ctx() { return m_dm.context(); }

// Called at construction, on activation and after a customer is found, because the navigator may
// have been bound to another data set in between. Without a navigator it does nothing.
void TFDefNotasClientes::bindNavigator()
{
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(m_notes);
}

// Releases the navigator if it still points at these notes; a binding made elsewhere since then is
// left alone.
void TFDefNotasClientes::detachNavigator()
{
    if (DataNavigator* navigator = m_navigator.data(); navigator && navigator->dataSet() == m_notes)
        navigator->bind(nullptr);
}

// Takes the customer preset in the session, if there is one. It holds back while a note is being
// edited, because loading a customer closes the data set and would drop the unsaved note.
void TFDefNotasClientes::FormActivate()
{
    bindNavigator();
    const QString preset = m_dm.session().PresetCustomerCode.trimmed();
    if (preset.isEmpty() || m_notes->isEditing())
        return;
    editclt_codigo->setText(preset);
    // Setting the text does not move the focus, so the exit handler is run explicitly to look the
    // code up.
    m_exits->run([this] { editclt_codigoExit(); });
    dbcbb1->setFocus();
}

// Looks the customer up and reads his notes in the chosen state; an empty or unknown code closes
// the list.
void TFDefNotasClientes::editclt_codigoExit()
{
    // Cleared before the lookup, so a failed or empty one does not leave the previous customer's
    // name beside the new code.
    editCliente->clear();
    const QString code = editclt_codigo->text().trimmed();
    if (code.isEmpty()) {
        m_notes->close();
        return;
    }
    RunAction(m_dm.prompt(), [&] {
        const LookupResult customer = FindCustomer(ctx(), code, true);
        if (!customer.found()) {
            m_notes->close();
            return;
        }
        editCliente->setText(customer.text);
        bindNavigator();
        const BoundQuery q =
            CustomerNotesQuery(m_dm.session().CurrentCompany, code, static_cast<NoteStateFilter>(m_states->checkedId()));
        // The data set is closed before its query is replaced, then opened to read the new
        // customer's rows.
        m_notes->close();
        m_notes->setQuery(q.sql, q.params);
        m_notes->open();
    });
    // The contacts shown were another customer's.
    if (!pnlContacto->isHidden())
        btnContactoClick();
}

// Copies the current row into the controls that are not bound. Besides the data set's signals, it
// is called after code has appended a line to a note, to bring the memos up to date.
void TFDefNotasClientes::noteShown()
{
    // setPlainText sends textChanged at once; the flag tells memoTyped that this is display and
    // not typing.
    m_showing = true;
    const Row note = m_notes->current();
    mmo1->setPlainText(note.text(QStringLiteral("ncl_comentario")));
    mmocontacto->setPlainText(note.text(QStringLiteral("ncl_contacto")));
    // During an edit the chosen date exists in the control alone until onWrite stores it.
    // Refilling it then, for example after a contact is added, would undo the user's choice.
    if (m_notes->state() == DataSetState::Browse || m_notes->state() == DataSetState::Inactive) {
        const QDate commitment = note.date(QStringLiteral("ncl_fecha_relacion"));
        // A note without a commitment date shows today's.
        AdvDateTimePicker1->setDate(commitment.isValid() ? commitment : QDate::currentDate());
    }
    m_showing = false;
}

// Sets what can be used from the data set's state, both at start and on each state change, so the
// rules for locking stay in one place.
void TFDefNotasClientes::stateChanged()
{
    const DataSetState state = m_notes->state();
    const bool editing = m_notes->isEditing();
    // The note's fields take typing only while a note is written or changed: the list
    // does not go into edit by typing alone.
    for (QLineEdit* e : {editNCL_CODIGO, editart_codigo})
        e->setReadOnly(!editing);
    for (QPlainTextEdit* m : {mmo1, mmocontacto})
        m->setReadOnly(!editing);
    // Combo boxes have no read-only mode, so they are disabled instead, and the date is treated
    // the same way.
    for (QWidget* w : {static_cast<QWidget*>(dbcbb1), static_cast<QWidget*>(dblcodigo_accion),
                       static_cast<QWidget*>(DBLookupComboBox1), static_cast<QWidget*>(DBLookupComboBox2),
                       static_cast<QWidget*>(AdvDateTimePicker1)})
        w->setEnabled(editing);
    // The type can be chosen for a new note; on an existing one it stays locked even during an
    // edit.
    dblTipo->setEnabled(state == DataSetState::Insert);
    // While a note is written or changed the list stays on it: another customer or
    // state would read the list again and drop the note.
    for (QWidget* w : {static_cast<QWidget*>(dbGridNotas_Clientes), static_cast<QWidget*>(editclt_codigo),
                       static_cast<QWidget*>(rgEstado)})
        w->setEnabled(!editing);
    btnimprimir->setEnabled(!editing);
    // Refills the memos from the row, so text typed and then cancelled does not remain on screen.
    noteShown();
}

void TFDefNotasClientes::focusLater(const QString& objectName)
{
    // An empty name would match any control.
    if (objectName.isEmpty())
        return;
    // A name that matches no control is ignored. Passing the target as the timer's context drops
    // the call if the control is destroyed first.
    if (QWidget* target = findChild<QWidget*>(objectName))
        QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

// Writes typed text to the row as it changes, so code that appends a line to the column also keeps
// what the user has just typed.
void TFDefNotasClientes::memoTyped(QPlainTextEdit* memo, const QString& column)
{
    if (m_showing || !m_notes->isEditing())
        return;
    // Setting an identical value is skipped, so the row is not touched without a real change.
    if (memo->toPlainText() != m_notes->current().text(column))
        m_notes->setField(column, memo->toPlainText());
}

// Works as a switch: an open panel is closed and the button's caption restored; otherwise the
// contacts are read and the panel opened.
void TFDefNotasClientes::btnContactoClick()
{
    if (!pnlContacto->isHidden()) {
        pnlContacto->hide();
        btnContacto->setText(QStringLiteral("Contacto"));
        return;
    }
    RunAction(m_dm.prompt(), [this] { m_contacts = RelatedContacts(ctx(), editclt_codigo->text().trimmed()); });
    // Grid row n shows m_contacts[n], and the double-click uses that index, so the grid must not
    // be sorted or filtered on its own.
    dbgrd1->setRowCount(int(m_contacts.size()));
    const char* const columns[] = {"tipo", "nombre", "apodo", "telefono", "telefono_trabajo"};
    for (int row = 0; row < m_contacts.size(); ++row)
        for (int c = 0; c < 5; ++c)
            dbgrd1->setItem(row, c, new QTableWidgetItem(m_contacts.at(row).text(QLatin1String(columns[c]))));
    pnlContacto->show();
    // Brings the panel above the fields that share its grid cell.
    pnlContacto->raise();
    btnContacto->setText(QStringLiteral("Ocultar"));
}

// Adds the chosen contact as a further line to the note's contacts, keeping those already there.
// Outside an edit, or with a row beyond the list, nothing happens.
void TFDefNotasClientes::dbgrd1DblClick(int row)
{
    if (!m_notes->isEditing() || row < 0 || row >= m_contacts.size())
        return;
    m_notes->setField(QStringLiteral("ncl_contacto"),
                      AppendNoteLine(m_notes->current().text(QStringLiteral("ncl_contacto")),
                                     NoteContactLine(m_contacts.at(row))));
    noteShown();
}

// Uses the article code as a typing aid: a found article is appended as a line to the comment, and
// the cursor moves there to continue. An empty or unknown code leaves the comment as it is.
void TFDefNotasClientes::editart_codigoExit()
{
    const QString code = editart_codigo->text().trimmed();
    if (code.isEmpty() || !m_notes->isEditing())
        return;
    RunAction(m_dm.prompt(), [&] {
        const LookupResult article = FindArticle(ctx(), code);
        if (!article.found())
            return;
        m_notes->setField(QStringLiteral("ncl_comentario"),
                          AppendNoteLine(m_notes->current().text(QStringLiteral("ncl_comentario")),
                                         NoteArticleLine(article)));
        noteShown();
        mmo1->setFocus();
    });
}

// Prints the stored note, read again by customer and number, not the row in the list. It therefore
// needs a current row and no edit in progress.
void TFDefNotasClientes::btnimprimirClick()
{
    if (m_notes->isEditing() || m_notes->position() < 0)
        return;
    // Keeps two outcomes apart: a failed read returns at once, while a read that succeeds but
    // leaves this empty gets the "no encontrada" message.
    std::optional<Row> note;
    const qint64 number = m_notes->current().integer(QStringLiteral("ncl_codigo"));
    if (!RunAction(m_dm.prompt(),
                   [&] { note = ReadCustomerNoteForPrint(ctx(), editclt_codigo->text().trimmed(), number); }))
        return;
    if (!note) {
        m_dm.prompt().info(QStringLiteral("Nota de cliente no encontrada."));
        return;
    }
    ReportDocument doc;
    // The report is shown after it has been built without error, so a failure does not open an
    // empty preview.
    if (RunAction(m_dm.prompt(), [&] { doc = CustomerNoteReport(*note); }))
        showReport(doc);
}

// These session values outlive the window, so they are reset here and do not carry over to
// whatever reads them next. The navigator is released too, since a closed window may merely be
// hidden and not destroyed.
void TFDefNotasClientes::closeEvent(QCloseEvent* e)
{
    Session& s = m_dm.session();
    s.DocumentViewOnly = false;
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    detachNavigator();
    QWidget::closeEvent(e);
}

}  // namespace quorbit
