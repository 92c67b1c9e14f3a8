/*
 * Enters, reloads, saves and prints cash disbursement documents with their accounting lines. Field
 * exits look up typed codes and keep the results (document type, shift, drawer account, concept
 * account) in members; document() later joins those members with the screen text for saving. Once
 * the amount is known, an empty grid receives proposed lines built from the same members, and
 * later edits to the grid go through its leave and Enter rules. Loading a saved number refills the
 * fields in an order that keeps the saved text from being replaced by fresh lookups. Failures come
 * back through RunAction, usually with the name of the field to focus.
 */
#include "cash/ui/TFProDesembolsosCaja.h"

#include "cash/DisbursementReceipt.h"
#include "cash/DisbursementSave.h"
#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/TaxpayerRegistry.h"
#include "session/TextHelpers.h"
#include "session/ui/Tframedocumentos.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The values are the grid's physical columns and must match the order of the header labels and the
// five columns given to RuleGrid in the constructor.
enum Column { ColAccount = 0, ColDescription = 1, ColCostCentre = 2, ColDebit = 3, ColCredit = 4 };

// Shared by loading, which writes the date as text, and document(), which parses it back.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

// Builds the window in an order that matters: fields first, since layout, tab order and exit
// handlers find them by name, then the attachments frame, and last the start-up lookups, which
// already call an exit handler.
TFProDesembolsosCaja::TFProDesembolsosCaja(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , sgDetalleContable(new RuleGrid(1, 5, this))
    , lblDebito(new QLabel(QStringLiteral("0.00"), this))
    , lblCredito(new QLabel(QStringLiteral("0.00"), this))
    , btnGrabar(new QPushButton(QStringLiteral("Grabar"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , btnRecibo(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnAnexo(new QPushButton(QStringLiteral("Anexo"), this))
    , m_framedocumento(nullptr)
{
    setObjectName(QStringLiteral("fProDesembolsosCaja"));
    setWindowTitle(QStringLiteral("Entradas y Salidas de Caja"));
    // btnReciboClick sends the rendered receipt through this function instead of calling
    // PreviewReport itself, so replacing the function changes where receipts go without touching
    // the button.
    showReport = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };

    for (const char* name : {"edittdo_codigo", "editdec_codigo", "editdec_fecha", "editcaj_codigo",
                             "editdec_beneficiario", "editcde_codigo", "editfpa_codigo", "editccg_codigo",
                             "editsubtotal", "editItbis", "editotrosImpuestos", "editdec_monto", "editdec_ncf"})
        addEdit(QString::fromLatin1(name));
    // Created without the lookup tag: these hold descriptions filled by the exit handlers, or text
    // such as the concept and the RNC.
    for (const char* name : {"editDocumento", "editcaja", "editrnc", "editdec_concepto", "editformapago",
                             "editClaseCostoGasto"})
        addEdit(QString::fromLatin1(name), false);
    for (const char* name : {"edittdo_codigo", "editcaj_codigo"}) {
        MakeUpperCase(edit(QString::fromLatin1(name)));
        edit(QString::fromLatin1(name))->setMaxLength(4);
    }
    // Click-only focus makes Tab pass over these computed or looked-up fields while their text can
    // still be selected and copied. The amount is among them because CalTotal derives it from the
    // three fields before it.
    for (const char* name : {"editDocumento", "editcaja", "editformapago", "editClaseCostoGasto", "editdec_monto"}) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    for (const char* name : {"editsubtotal", "editItbis", "editotrosImpuestos", "editdec_monto"})
        edit(QString::fromLatin1(name))->setAlignment(Qt::AlignRight);

    sgDetalleContable->setObjectName(QStringLiteral("sgDetalleContable"));
    sgDetalleContable->setProperty("tag", 99);
    sgDetalleContable->setHorizontalHeaderLabels({QStringLiteral("Cuenta"), QStringLiteral("Descripción"),
                                                  QStringLiteral("C. Costo"), QStringLiteral("Débito"),
                                                  QStringLiteral("Crédito")});
    sgDetalleContable->verticalHeader()->hide();
    sgDetalleContable->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetalleContable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                       QAbstractItemView::DoubleClicked);
    // The description is the one column left out of the first rule: its text comes from the
    // account lookup, not from the keyboard. The second rule picks the two amount columns.
    sgDetalleContable->setColumnRules([](int column) { return column != ColDescription; },
                                      [](int column) { return column == ColDebit || column == ColCredit; },
                                      Qt::AlignVCenter);
    sgDetalleContable->horizontalHeader()->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    sgDetalleContable->leaveCell = [this](int row, int column) { return sgDetalleContableSelectCell(row, column); };
    sgDetalleContable->keyUp = [this](int) { refreshTotals(); };
    // Enter formats the line's amounts and walks it to the credit, where the line must
    // be complete before the next one.
    RuleGrid::RowEntry entry;
    // Enter walks from the account (column 0) to the credit (column 4). Amounts are formatted
    // before each step, and an amount that cannot be formatted makes beforeEnter return false.
    entry.lastColumn = ColCredit;
    entry.firstColumn = ColAccount;
    entry.beforeEnter = [this](int row, int) { return bool(RunAction(m_dm.prompt(), [&] { formatAmounts(row); })); };
    // Two gates before the next row: the cell's own rule, then the check of the whole line. Either
    // one returns nullopt when it refuses; otherwise row 0 leads to row 1. Taking the line with
    // at(row) works because gridLines keeps blank rows, so list and grid positions agree.
    entry.complete = [this](int row, int column) -> std::optional<int> {
        if (!sgDetalleContableSelectCell(row, column))
            return std::nullopt;
        if (!RunAction(m_dm.prompt(), [&] { CheckDisbursementLine(gridLines().at(row)); }))
            return std::nullopt;
        return row + 1;
    };
    entry.after = [this] { refreshTotals(); };
    sgDetalleContable->setRowEntry(entry);
    sgDetalleContable->setCurrentCell(0, ColAccount);
    // Tells the session which code a grid lookup should search for. Clicking the description or an
    // amount leaves the previous choice in place.
    connect(sgDetalleContable, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column == ColAccount)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CAT_CODIGO");
        else if (column == ColCostCentre)
            m_dm.session().SearchFieldOfGrid = QStringLiteral("CCO_CODIGO");
    });
    lblDebito->setObjectName(QStringLiteral("lblDebito"));
    lblCredito->setObjectName(QStringLiteral("lblCredito"));
    for (QLabel* label : {lblDebito, lblCredito}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(110);
    }

    btnGrabar->setObjectName(QStringLiteral("btnGrabar"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    btnRecibo->setObjectName(QStringLiteral("btnRecibo"));
    btnRecibo->setToolTip(QStringLiteral("Imprime el documento."));
    btnAnexo->setObjectName(QStringLiteral("btnAnexo"));
    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnRecibo, &QPushButton::clicked, this, [this] { btnReciboClick(); });
    connect(btnAnexo, &QPushButton::clicked, this, [this] { btnAnexoClick(); });

    auto* form = new QGridLayout;
    // Puts the caption in column c, the first field in c + 1 and the second from c + 2 over span
    // columns. For "Documento", with c = 0 and span 3, the code sits in column 1 and its
    // description covers columns 2 to 4.
    auto place = [&](int r, int c, const QString& caption, const char* first, const char* second = nullptr,
                     int span = 1) {
        form->addWidget(new QLabel(caption), r, c);
        form->addWidget(edit(QString::fromLatin1(first)), r, c + 1);
        if (second)
            form->addWidget(edit(QString::fromLatin1(second)), r, c + 2, 1, span);
    };
    place(0, 0, QStringLiteral("Documento"), "edittdo_codigo", "editDocumento", 3);
    place(1, 0, QStringLiteral("Numero"), "editdec_codigo");
    place(1, 3, QStringLiteral("Fecha"), "editdec_fecha");
    place(2, 0, QStringLiteral("Caja"), "editcaj_codigo", "editcaja", 3);
    form->addWidget(new QLabel(QStringLiteral("Beneficiario")), 3, 0);
    form->addWidget(edit(QStringLiteral("editdec_beneficiario")), 3, 1, 1, 4);
    place(4, 0, QStringLiteral("R.N.C."), "editrnc");
    place(4, 3, QStringLiteral("NCF"), "editdec_ncf");
    place(5, 0, QStringLiteral("Concepto"), "editcde_codigo", "editdec_concepto", 3);
    place(6, 0, QStringLiteral("Forma Pago"), "editfpa_codigo", "editformapago", 3);
    place(7, 0, QStringLiteral("Clase C.G."), "editccg_codigo", "editClaseCostoGasto", 3);
    auto* amounts = new QHBoxLayout;
    for (const auto& [caption, name] : {std::pair{"SubTotal", "editsubtotal"}, std::pair{"Itbis", "editItbis"},
                                        std::pair{"Otros Imp.", "editotrosImpuestos"},
                                        std::pair{"Monto", "editdec_monto"}}) {
        amounts->addWidget(new QLabel(QString::fromLatin1(caption)));
        amounts->addWidget(edit(QString::fromLatin1(name)));
    }
    form->addLayout(amounts, 8, 0, 1, 5);
    form->setColumnStretch(2, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(lblDebito);
    totals->addWidget(lblCredito);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnGrabar, btnLimpiar, btnRecibo, btnAnexo})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sgDetalleContable, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(760, 600);

    // The cursor goes through the fields in the order the form shows them.
    QWidget* previous = nullptr;
    // setTabOrder links one pair at a time, so each field must be chained to the one before it;
    // the first has no predecessor and is skipped. The last link leads from the other taxes into
    // the grid.
    for (const char* name : {"edittdo_codigo", "editdec_codigo", "editdec_fecha", "editcaj_codigo",
                             "editdec_beneficiario", "editrnc", "editdec_ncf", "editcde_codigo", "editdec_concepto",
                             "editfpa_codigo", "editccg_codigo", "editsubtotal", "editItbis", "editotrosImpuestos"}) {
        QWidget* next = edit(QString::fromLatin1(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, sgDetalleContable);
    edit(QStringLiteral("edittdo_codigo"))->setFocus();

    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcde_codigo")), [this] { editcde_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editfpa_codigo")), [this] { editfpa_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editccg_codigo")), [this] { editccg_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editrnc")), [this] { editrncExit(); });
    // Subtotal and ITBIS only recompute the total. The last of the three amounts also proposes the
    // accounting lines, because by then the total is expected to be complete.
    m_exits.add(edit(QStringLiteral("editsubtotal")), [this] { CalTotal(); });
    m_exits.add(edit(QStringLiteral("editItbis")), [this] { CalTotal(); });
    m_exits.add(edit(QStringLiteral("editotrosImpuestos")), [this] { editotrosImpuestosExit(); });
    m_exits.add(edit(QStringLiteral("editdec_monto")), [this] { editdec_montoExit(); });
    m_exits.add(edit(QStringLiteral("editdec_codigo")), [this] { editdec_codigoExit(); });

    // The attached documents lie hidden over the whole window until "Anexo".
    m_framedocumento = new Tframedocumentos(m_dm, this);
    m_framedocumento->setObjectName(QStringLiteral("framedocumento"));
    m_framedocumento->hide();

    RunAction(m_dm.prompt(), [this] {
        const Session& s = m_dm.session();
        // Only an active user's row (state "A") supplies a default drawer. Without a user, a row
        // or a drawer code, m_userDrawer stays empty and the drawer field starts blank.
        if (!s.CurrentUser.isEmpty()) {
            const std::optional<Row> user = m_dm.db().row(
                QStringLiteral("SELECT caj_codigo FROM usuarios WHERE usr_codigo = ? AND usr_estado = ?"),
                {s.CurrentUser, QStringLiteral("A")});
            if (user)
                m_userDrawer = user->text(QStringLiteral("caj_codigo")).trimmed();
        }
        // Seeds the remembered drawer, so a clear before any drawer has been typed still restores
        // the user's own.
        m_lastDrawer = m_userDrawer;
        if (!m_userDrawer.isEmpty()) {
            edit(QStringLiteral("editcaj_codigo"))->setText(m_userDrawer);
            editcaj_codigoExit();
        }
        edit(QStringLiteral("editdec_fecha"))->setText(ServerDate(m_dm.context()));
    });
}

// Creates the field as a child of the window, which therefore owns it, and registers it under its
// object name. That name is the key used by layout, handlers and the focus names returned with
// failures.
QLineEdit* TFProDesembolsosCaja::addEdit(const QString& name, bool searchable)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    if (searchable)
        field->setProperty("tag", 99);  // F5 looks the field up
    m_edits.insert(name, field);
    return field;
}

// Publishes this form's name in the session whenever the window becomes the active one, not when
// it loses activation; closeEvent clears it again.
void TFProDesembolsosCaja::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_dm.session().CurrentFormName = QStringLiteral("fProDesembolsosCaja");
    QWidget::changeEvent(event);
}

void TFProDesembolsosCaja::closeEvent(QCloseEvent* event)
{
    m_dm.session().CurrentFormName.clear();
    QWidget::closeEvent(event);
}

// The attachments frame belongs to no layout, so its size is matched to the window by hand. The
// pointer is null until late in the constructor, hence the test.
void TFProDesembolsosCaja::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_framedocumento)
        m_framedocumento->setGeometry(rect());
}

// Accepts names that match no field, such as that of a failure without one, and then leaves focus
// alone.
void TFProDesembolsosCaja::focusField(const QString& name)
{
    if (QLineEdit* field = edit(name))
        field->setFocus();
}

// ---------------------------------------------------------------------------
// The fields

void TFProDesembolsosCaja::edittdo_codigoExit()
{
    // Reads the type and checks it inside one action. The check runs for a blank code too, but
    // focus is pulled back only if something was typed, so a blank field can be left. m_ncfType
    // changes only after the check passes, whereas tipo is already set once the type has been
    // read.
    const QString code = edit(QStringLiteral("edittdo_codigo"))->text().trimmed();
    m_lastType = code;
    DisbursementType type;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        if (!code.isEmpty()) {
            type = ReadDisbursementType(m_dm.context(), code);
            edit(QStringLiteral("editDocumento"))->setText(type.description);
            tipo = type.tipo;
        }
        CheckDisbursementType(code, type);
    });
    if (!done) {
        if (!code.isEmpty())
            focusField(done.focus);
        return;
    }
    m_ncfType = type.ncfType;
}

// Shift and drawer account are cleared before the lookup, so a blank or refused code cannot leave
// the previous drawer's values to be used by document() or the proposed lines.
void TFProDesembolsosCaja::editcaj_codigoExit()
{
    ls_turno.clear();
    catcaja.clear();
    const QString code = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    m_lastDrawer = code;
    edit(QStringLiteral("editcaja"))->clear();
    if (code.isEmpty())
        return;
    DisbursementDrawer drawer;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { drawer = ReadDisbursementDrawer(m_dm.context(), code); });
    if (!done) {
        focusField(done.focus);
        return;
    }
    edit(QStringLiteral("editcaja"))->setText(drawer.description);
    ls_turno = drawer.turno;
    catcaja = drawer.account;
}

// Drops the old concept account first, then looks up the new one. The amount handler runs at the
// end whatever the outcome, so choosing a concept after typing the amount still fills an empty
// grid.
void TFProDesembolsosCaja::editcde_codigoExit()
{
    catdebito.clear();
    const QString code = edit(QStringLiteral("editcde_codigo"))->text().trimmed();
    m_lastConcept = code;
    if (!code.isEmpty()) {
        RunAction(m_dm.prompt(), [&] {
            const DisbursementConcept found = ReadDisbursementConcept(m_dm.context(), code);
            edit(QStringLiteral("editdec_concepto"))->setText(found.description);
            catdebito = found.account;
        });
    }
    editdec_montoExit();
}

// The description is cleared before the lookup, so a code that is not found shows none. The code
// is remembered even then, for btnLimpiarClick to restore. Cost classes follow the same pattern.
void TFProDesembolsosCaja::editfpa_codigoExit()
{
    edit(QStringLiteral("editformapago"))->clear();
    const QString code = edit(QStringLiteral("editfpa_codigo"))->text().trimmed();
    m_lastPayment = code;
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        edit(QStringLiteral("editformapago"))->setText(FindPaymentMethod(m_dm.context(), code, true).text);
    });
}

void TFProDesembolsosCaja::editccg_codigoExit()
{
    edit(QStringLiteral("editClaseCostoGasto"))->clear();
    const QString code = edit(QStringLiteral("editccg_codigo"))->text().trimmed();
    m_lastClass = code;
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        edit(QStringLiteral("editClaseCostoGasto"))->setText(FindCostClass(m_dm.context(), code).text);
    });
}

// Writes the number back without dashes before checking it, so the field, the check and the saved
// document use the same form. An empty result from a successful check means there is no name to
// offer, and the typed beneficiary stays.
void TFProDesembolsosCaja::editrncExit()
{
    QLineEdit* field = edit(QStringLiteral("editrnc"));
    if (field->text().isEmpty())
        return;
    const QString rnc = TaxpayerIdWithoutDashes(field->text());
    field->setText(rnc);
    std::optional<QString> beneficiary;
    const ActionResult done = RunAction(
        m_dm.prompt(), [&] { beneficiary = CheckDisbursementRnc(m_dm.context(), m_dm.registry(), rnc); });
    if (!done) {
        focusField(done.focus);
        return;
    }
    if (beneficiary)
        edit(QStringLiteral("editdec_beneficiario"))->setText(*beneficiary);
}

// Computes the total from the text as typed, then rewrites the three inputs in the standard
// format. The total comes first: if it throws on an unreadable amount, none of the four fields has
// been changed.
void TFProDesembolsosCaja::CalTotal()
{
    RunAction(m_dm.prompt(), [this] {
        QLineEdit* subtotal = edit(QStringLiteral("editsubtotal"));
        QLineEdit* itbis = edit(QStringLiteral("editItbis"));
        QLineEdit* other = edit(QStringLiteral("editotrosImpuestos"));
        const Money total = DisbursementTotal(subtotal->text(), itbis->text(), other->text());
        edit(QStringLiteral("editdec_monto"))->setText(DisbursementAmountText(total));
        for (QLineEdit* field : {subtotal, itbis, other})
            field->setText(DisbursementAmountText(DisbursementAmount(field->text())));
    });
}

// The order matters: editdec_montoExit reads the amount field that CalTotal has just written.
void TFProDesembolsosCaja::editotrosImpuestosExit()
{
    CalTotal();
    editdec_montoExit();
}

void TFProDesembolsosCaja::editdec_montoExit()
{
    RunAction(m_dm.prompt(), [this] {
        QLineEdit* field = edit(QStringLiteral("editdec_monto"));
        const Money amount = DisbursementAmount(field->text());
        // The amount is normalised even when no lines follow. A zero or negative amount ends here,
        // as does a grid whose first row already has an account.
        field->setText(DisbursementAmountText(amount));
        // Lines are proposed only into an empty grid: a changed amount leaves them alone.
        if (amount <= Money() || !sgDetalleContable->cell(0, ColAccount).trimmed().isEmpty())
            return;
        // The proposal depends on members left by earlier exits: tipo from the document type,
        // catcaja from the drawer and catdebito from the concept. The code below indexes lines[1],
        // so ProposedDisbursementLines must return at least two entries.
        QList<DisbursementLine> lines = ProposedDisbursementLines(tipo, catcaja, catdebito, amount);
        for (DisbursementLine& line : lines)
            if (!line.cat_codigo.isEmpty())
                line.cat_descripcion = FindAccount(m_dm.context(), line.cat_codigo).text;
        // The grid's rules are suspended while code fills it, since the values are not typed
        // entries to be checked cell by cell.
        sgDetalleContable->withoutRules([&] {
            // Adds the second row only when there is an account to put in it.
            if (sgDetalleContable->rowCount() < 2 && !lines[1].cat_codigo.isEmpty())
                sgDetalleContable->setRowCount(2);
            for (int r = 0; r < lines.size(); ++r) {
                // A line without an account is skipped but keeps its position: if only the second
                // has one, it goes into row 1 and row 0 stays blank.
                if (lines[r].cat_codigo.isEmpty())
                    continue;
                sgDetalleContable->setCell(r, ColAccount, lines[r].cat_codigo);
                sgDetalleContable->setCell(r, ColDescription, lines[r].cat_descripcion);
                sgDetalleContable->setCell(r, ColCostCentre, lines[r].cco_codigo);
                sgDetalleContable->setCell(r, ColDebit, lines[r].debit);
                sgDetalleContable->setCell(r, ColCredit, lines[r].credit);
            }
        });
        refreshTotals();
    });
}

void TFProDesembolsosCaja::editdec_codigoExit()
{
    // Starts from state "P", the state of a new document. A blank number therefore means a new
    // entry and enables saving again, for instance after a null document had disabled it.
    m_state = QStringLiteral("P");
    QLineEdit* number = edit(QStringLiteral("editdec_codigo"));
    if (number->text().trimmed().isEmpty()) {
        btnGrabar->setEnabled(true);
        return;
    }
    if (edit(QStringLiteral("edittdo_codigo"))->text().trimmed().isEmpty()) {
        number->clear();
        m_dm.prompt().info(QStringLiteral("Debe especificar un tipo de documento. Por favor verifíque."));
        focusField(QStringLiteral("editdec_codigo"));
        return;
    }
    if (edit(QStringLiteral("editcaj_codigo"))->text().trimmed().isEmpty()) {
        number->clear();
        m_dm.prompt().info(QStringLiteral("Debe especificar un codigo de caja. Por favor verifíque."));
        focusField(QStringLiteral("editcaj_codigo"));
        return;
    }
    // Text that is not a whole number, such as "12a", skips the query and ends in the same "not
    // found" message as an unknown number.
    bool whole = false;
    const qint64 value = number->text().trimmed().toLongLong(&whole);
    std::optional<SavedDisbursement> saved;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        if (whole)
            saved = LoadSavedDisbursement(m_dm.context(),
                                          {edit(QStringLiteral("edittdo_codigo"))->text().trimmed(),
                                           edit(QStringLiteral("editcaj_codigo"))->text().trimmed(), value});
    });
    if (!done)
        return;
    if (!saved) {
        m_dm.prompt().info(QStringLiteral("Documento no encontrado. Por favor verifíque."));
        focusField(QStringLiteral("editdec_codigo"));
        return;
    }
    const DisbursementDocument doc = DisbursementFromSaved(*saved);
    m_state = doc.state;
    // A document in state "R" cannot be saved from here, yet its contents are still loaded below
    // for viewing.
    if (m_state == QLatin1String("R")) {
        m_dm.prompt().info(QStringLiteral("Este desembolso esta Nulo."));
        btnGrabar->setEnabled(false);
    } else {
        if (m_state == QLatin1String("A"))
            m_dm.prompt().info(QStringLiteral("Este desembolso esta Actualizado."));
        btnGrabar->setEnabled(true);
    }
    edit(QStringLiteral("edittdo_codigo"))->setText(doc.tdo_codigo);
    // Runs the type's handler because document() and the proposed lines need tipo and m_ncfType,
    // which the saved fields alone do not set.
    edittdo_codigoExit();
    edit(QStringLiteral("editdec_fecha"))->setText(doc.dec_fecha.toString(kDateFormat));
    edit(QStringLiteral("editdec_beneficiario"))->setText(doc.beneficiary);
    // The concept's exit handler is deliberately not run here: it would replace the saved concept
    // text and could propose lines. Its other effects, the remembered code and the account, are
    // reproduced by hand.
    edit(QStringLiteral("editcde_codigo"))->setText(doc.cdc_codigo);
    m_lastConcept = doc.cdc_codigo;
    edit(QStringLiteral("editdec_monto"))->setText(doc.amount);
    edit(QStringLiteral("editsubtotal"))->setText(doc.subtotal);
    edit(QStringLiteral("editItbis"))->setText(doc.itbis);
    edit(QStringLiteral("editotrosImpuestos"))->setText(doc.otherTaxes);
    // The saved concept text stays; the concept's account is still wanted for the lines.
    RunAction(m_dm.prompt(), [&] { catdebito = ReadDisbursementConcept(m_dm.context(), doc.cdc_codigo).account; });
    edit(QStringLiteral("editdec_concepto"))->setText(doc.conceptText);
    edit(QStringLiteral("editdec_ncf"))->setText(doc.ncf);
    edit(QStringLiteral("editfpa_codigo"))->setText(doc.fpa_codigo);
    editfpa_codigoExit();
    edit(QStringLiteral("editccg_codigo"))->setText(doc.ccg_codigo);
    editccg_codigoExit();
    // Set without running editrncExit, which could replace the saved beneficiary with the name
    // found for this number.
    edit(QStringLiteral("editrnc"))->setText(doc.rnc);
    QList<DisbursementLine> lines = doc.lines;
    // The blank line at the end gives the user a row in which to continue entry.
    lines << DisbursementLine{};
    showLines(lines);
}

// ---------------------------------------------------------------------------
// The buttons

DisbursementDocument TFProDesembolsosCaja::document() const
{
    // Joins what is on screen with values that only the exit handlers know: state, NCF type, tipo,
    // shift and the two accounts. Amounts are passed as text, unparsed. A date not written as
    // dd/MM/yyyy becomes an invalid QDate.
    DisbursementDocument d;
    d.tdo_codigo = edit(QStringLiteral("edittdo_codigo"))->text().trimmed();
    d.number = edit(QStringLiteral("editdec_codigo"))->text().trimmed();
    d.dec_fecha = QDate::fromString(edit(QStringLiteral("editdec_fecha"))->text().trimmed(), kDateFormat);
    d.caj_codigo = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    d.beneficiary = edit(QStringLiteral("editdec_beneficiario"))->text();
    d.rnc = edit(QStringLiteral("editrnc"))->text().trimmed();
    d.cdc_codigo = edit(QStringLiteral("editcde_codigo"))->text().trimmed();
    d.conceptText = edit(QStringLiteral("editdec_concepto"))->text();
    d.fpa_codigo = edit(QStringLiteral("editfpa_codigo"))->text().trimmed();
    d.ccg_codigo = edit(QStringLiteral("editccg_codigo"))->text().trimmed();
    d.subtotal = edit(QStringLiteral("editsubtotal"))->text();
    d.itbis = edit(QStringLiteral("editItbis"))->text();
    d.otherTaxes = edit(QStringLiteral("editotrosImpuestos"))->text();
    d.amount = edit(QStringLiteral("editdec_monto"))->text();
    d.ncf = edit(QStringLiteral("editdec_ncf"))->text().trimmed();
    d.lines = gridLines();
    d.state = m_state;
    d.ncfType = m_ncfType;
    d.tipo = tipo;
    d.ls_turno = ls_turno;
    d.catcaja = catcaja;
    d.catdebito = catdebito;
    return d;
}

void TFProDesembolsosCaja::btnGrabarClick()
{
    // Text still in an open cell editor is not in the grid yet, so it must be committed before
    // document() reads the lines.
    sgDetalleContable->commitEditor();
    const DisbursementDocument doc = document();
    // The clock is read once, so the date and the time passed to the save belong to the same
    // instant, even around midnight.
    const QDateTime now = clock();
    Notices notices;
    DisbursementSaveResult result;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        result = SaveDisbursement(m_dm.context(), doc, notices, now.date(), now.time());
    });
    if (!done) {
        focusField(done.focus);
        return;
    }
    // Only a committed save shows its number and NCF: a cancelled one leaves the
    // fields as they were.
    edit(QStringLiteral("editdec_codigo"))->setText(QString::number(result.number));
    // With the number now in its field, saving again sends it as part of the document instead of a
    // blank.
    edit(QStringLiteral("editdec_ncf"))->setText(result.ncf);
    ls_turno = result.turno;
    notices.showTo(m_dm.prompt());
    m_dm.prompt().info(QStringLiteral("Proceso Terminado Satisfactoriamente.!"));
}

// Empties the form, then brings back the last codes for the next document. The grid is cleared
// with its rules suspended, so moving the cursor does not check cells that are being wiped.
void TFProDesembolsosCaja::btnLimpiarClick()
{
    sgDetalleContable->withoutRules([this] {
        ClearFormInputs(*this);
        ClearGrid(*sgDetalleContable, 0);
        sgDetalleContable->moveCursor(0, ColAccount);
    });
    lblDebito->setText(QStringLiteral("0.00"));
    lblCredito->setText(QStringLiteral("0.00"));
    m_state = QStringLiteral("P");
    catcaja.clear();
    catdebito.clear();
    RunAction(m_dm.prompt(),
              [this] { edit(QStringLiteral("editdec_fecha"))->setText(ServerDate(m_dm.context())); });
    // The last codes typed come back with their descriptions, each checked in turn.
    const QString type = m_lastType, drawer = m_lastDrawer.isEmpty() ? m_userDrawer : m_lastDrawer,
                  costClass = m_lastClass, conceptCode = m_lastConcept, payment = m_lastPayment;
    // The codes were copied first because the handlers below write the m_last members themselves.
    // Each field is set before its handler runs, since the handlers read the code from the field;
    // the descriptions and the shift, tipo and account members are rebuilt that way.
    edit(QStringLiteral("edittdo_codigo"))->setText(type);
    if (!type.isEmpty())
        m_exits.run([this] { edittdo_codigoExit(); });
    edit(QStringLiteral("editcaj_codigo"))->setText(drawer);
    m_exits.run([this] { editcaj_codigoExit(); });
    edit(QStringLiteral("editccg_codigo"))->setText(costClass);
    m_exits.run([this] { editccg_codigoExit(); });
    edit(QStringLiteral("editcde_codigo"))->setText(conceptCode);
    m_exits.run([this] { editcde_codigoExit(); });
    edit(QStringLiteral("editfpa_codigo"))->setText(payment);
    m_exits.run([this] { editfpa_codigoExit(); });
    btnGrabar->setEnabled(true);
}

// Prints the document as stored, not as shown: it is loaded again by type, drawer and number. A
// blank or non-numeric number stops before the database is touched.
void TFProDesembolsosCaja::btnReciboClick()
{
    const QString numberText = edit(QStringLiteral("editdec_codigo"))->text().trimmed();
    bool whole = false;
    const qint64 number = numberText.toLongLong(&whole);
    if (!whole) {
        m_dm.prompt().error(QStringLiteral("'%1' no es un número válido.").arg(numberText));
        return;
    }
    const QString conceptText = edit(QStringLiteral("editdec_concepto"))->text();
    const QString amountText = edit(QStringLiteral("editdec_monto"))->text();
    bool applied = false;
    RunAction(m_dm.prompt(), [&] {
        const SavedDisbursement saved =
            LoadDisbursementReceipt(m_dm.context(), {edit(QStringLiteral("edittdo_codigo"))->text().trimmed(),
                                                     edit(QStringLiteral("editcaj_codigo"))->text().trimmed(), number});
        const Row& h = saved.header;
        const DisbursementLayoutChoice choice =
            ChooseDisbursementLayout(h.text(QStringLiteral("tdo_formato_impresion")),
                                     h.text(QStringLiteral("tdo_tipo")), h.text(QStringLiteral("tdo_debito_credito")));
        DisbursementReceiptLayouts layouts;
        // The preview comes before the print is recorded, so an exception while rendering or
        // showing the receipt leaves nothing recorded and applied stays false.
        showReport(layouts.render(choice, saved, m_dm.session().CurrentUser, clock()));
        applied = RecordDisbursementPrint(m_dm.context(), saved, conceptText, amountText);
    });
    // When the recording reports that it applied the document, the state becomes "A" and saving is
    // switched off.
    if (applied) {
        m_state = QStringLiteral("A");
        btnGrabar->setEnabled(false);
    }
}

// Attachments are filed under company, location, type and number, so a number is required. The
// keys are set before OpenDocumento runs, and the frame is raised over the form only if opening
// succeeds.
void TFProDesembolsosCaja::btnAnexoClick()
{
    const QString number = edit(QStringLiteral("editdec_codigo"))->text().trimmed();
    if (number.isEmpty()) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Antes de continuar, debe digitar un número de transacción."));
        focusField(QStringLiteral("edittdo_codigo"));
        return;
    }
    const Session& s = m_dm.session();
    m_framedocumento->aCompania = s.CurrentCompany;
    m_framedocumento->aLocalidad = s.CurrentLocation;
    m_framedocumento->aTipo = edit(QStringLiteral("edittdo_codigo"))->text().trimmed();
    m_framedocumento->aNumero = number;
    if (!RunAction(m_dm.prompt(), [this] { m_framedocumento->OpenDocumento(); }))
        return;
    m_framedocumento->setGeometry(rect());
    m_framedocumento->raise();
    m_framedocumento->show();
}

// ---------------------------------------------------------------------------
// The accounting grid

void TFProDesembolsosCaja::showLines(const QList<DisbursementLine>& lines)
{
    // Replaces the grid's contents as one step with the rules suspended. An empty list still
    // leaves one blank row, so there is somewhere to type and row 0 exists for the cursor.
    sgDetalleContable->withoutRules([&] {
        ClearGrid(*sgDetalleContable, 0);
        sgDetalleContable->setRowCount(std::max<int>(1, lines.size()));
        for (int r = 0; r < lines.size(); ++r) {
            sgDetalleContable->setCell(r, ColAccount, lines[r].cat_codigo);
            sgDetalleContable->setCell(r, ColDescription, lines[r].cat_descripcion);
            sgDetalleContable->setCell(r, ColCostCentre, lines[r].cco_codigo);
            sgDetalleContable->setCell(r, ColDebit, lines[r].debit);
            sgDetalleContable->setCell(r, ColCredit, lines[r].credit);
        }
        sgDetalleContable->moveCursor(0, ColAccount);
    });
    refreshTotals();
}

// Returns one entry per grid row, blank rows included. The Enter rule indexes the result by row
// number, so filtering blanks here would make it check the wrong line.
QList<DisbursementLine> TFProDesembolsosCaja::gridLines() const
{
    QList<DisbursementLine> lines;
    for (int r = 0; r < sgDetalleContable->rowCount(); ++r)
        lines << DisbursementLine{sgDetalleContable->cell(r, ColAccount).trimmed(),
                                  sgDetalleContable->cell(r, ColDescription),
                                  sgDetalleContable->cell(r, ColCostCentre).trimmed(),
                                  sgDetalleContable->cell(r, ColDebit), sgDetalleContable->cell(r, ColCredit)};
    return lines;
}

// Recomputes both labels from the whole grid instead of adjusting them, so changed or removed
// lines need no separate bookkeeping. If an amount throws, the labels keep their previous values.
void TFProDesembolsosCaja::refreshTotals()
{
    RunAction(m_dm.prompt(), [this] {
        const DisbursementTotals totals = DisbursementLineTotals(gridLines());
        lblDebito->setText(DisbursementAmountText(totals.debit));
        lblCredito->setText(DisbursementAmountText(totals.credit));
    });
}

// Has no RunAction of its own; the caller must provide it, as beforeEnter does. The debit is
// rewritten before the credit is read, so a bad credit leaves the debit already formatted.
void TFProDesembolsosCaja::formatAmounts(int row)
{
    for (int column : {ColDebit, ColCredit})
        sgDetalleContable->setCell(row, column,
                                   DisbursementAmountText(DisbursementAmount(sgDetalleContable->cell(row, column))));
}

// Returns true when the cell may be left. Only a filled account or cost centre is looked up;
// blanks and other columns pass. An accepted account also writes its description into the row.
bool TFProDesembolsosCaja::sgDetalleContableSelectCell(int row, int column)
{
    // A position outside the grid has nothing to check, so leaving it is allowed.
    if (row < 0 || row >= sgDetalleContable->rowCount())
        return true;
    // Committed first, so the value checked is what the user has just typed and not the cell's
    // earlier content.
    sgDetalleContable->commitEditor();
    RuleGrid::RuleScope rule(*sgDetalleContable);
    const QString value = sgDetalleContable->cell(row, column).trimmed();
    if (value.isEmpty() || (column != ColAccount && column != ColCostCentre))
        return true;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        if (column == ColAccount)
            sgDetalleContable->setCell(row, ColDescription, CheckDisbursementAccount(m_dm.context(), value));
        else
            CheckDisbursementCostCentre(m_dm.context(), value);
    });
    // On failure the offending column is passed along with the result; on success no column is
    // given.
    return sgDetalleContable->endLeaveRule(row, column, done ? std::nullopt : std::optional<int>(column), done);
}

}  // namespace quorbit
