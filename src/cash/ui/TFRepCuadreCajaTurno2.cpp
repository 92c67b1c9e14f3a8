/*
 * Runs the cash count of a shift: the user chooses a drawer and shift, types banknote quantities
 * and other amounts, then saves, prints or closes. Activation and leaving the drawer field both
 * start a chain that accepts the drawer, remembers its current shift, looks the shift up and sets
 * the user, the start date and the state of the save button. In the grid, a quantity gives its row
 * total, and the row totals give the sums below. The handlers pass on plain copies made by
 * readCriteria and readCount, while m_setup, loaded at construction, is shared by saving and
 * closing. Failures come back through RunAction with the name of a field to focus.
 */
#include "cash/ui/TFRepCuadreCajaTurno2.h"

#include "cash/CashBreakdownReport.h"
#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// These values are used directly as column indexes, so they must agree with the header labels and
// the column count of 3 given in the constructor.
enum EfectivoColumn { ColQuantity = 0, ColDenomination = 1, ColTotal = 2 };

// Used both to write dates into the fields and, in BitBtn1Click, to parse one back, so the two
// directions have to share it.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// The window starts at the narrow width with the help hidden; SpeedButton1Click goes to the wide
// one.
const int kNarrowWidth = 390;
const int kWideWidth = 920;

const char* const kHelpText =
    "¿Cómo encontrar una diferencia en el cuadre de caja?\n"
    "\n"
    "1. Digite la caja.\n"
    "2. Digite el usuario que trabajó la caja.\n"
    "3. Digite el turno.\n"
    "4. Digite la fecha desde (D.FECHA) y la fecha hasta (H.FECHA).\n"
    "5. Deje la localidad en blanco.\n"
    "6. Si la caja recibe pagos de otras tiendas, deje la\n"
    "   división en blanco.\n"
    "7. Digite el desglose del efectivo y los montos de\n"
    "   tarjetas, cheques, transferencias y otros.\n"
    "8. Grabe con el botón \"Grabar\".\n"
    "9. Imprima con el botón \"Imprimir Detalle\".\n"
    "\n"
    "Si la diferencia se mantiene:\n"
    "10. Deje el usuario y el turno en blanco e imprima\n"
    "    de nuevo.\n"
    "11. Verifique que D.FECHA sea el día en que se abrió\n"
    "    el turno y que H.FECHA sea el día en que se está\n"
    "    cerrando.\n"
    "12. Use los tres puntos al lado de TURNO para ver los\n"
    "    turnos que no se han cerrado.\n"
    "\n"
    "Por último:\n"
    "13. Compare cada documento del reporte detallado con\n"
    "    su copia impresa: el número y el monto.\n"
    "14. Un documento que no aparece en el reporte, o que\n"
    "    aparece con otro monto, explica la diferencia.\n"
    "\n"
    "Si aún no encuentra la diferencia, consulte a su\n"
    "supervisor antes de cerrar la caja.";

// An amount as the count shows it.
QString WholeText(const Money& amount) { return amount.toText(0); }

}  // namespace

// sgTurnos is created as a child of pnlturnos, so the panel has to be declared before the table:
// members are initialised in the order of their declaration. The data module and the registry are
// held by reference and must outlive the window.
TFRepCuadreCajaTurno2::TFRepCuadreCajaTurno2(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(dm.prompt())
    , memoLocalidad(new QPlainTextEdit(this))
    , sgEfectivo(new QTableWidget(int(CashDenominations().size()), 3, this))
    , btngrabar(new QPushButton(QStringLiteral("Grabar"), this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir Desglose"), this))
    , btn2(new QPushButton(QStringLiteral("Imprimir Detalle"), this))
    , btnCerrar(new QPushButton(QStringLiteral("Cerrar"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , BitBtn1(new QPushButton(QStringLiteral("..."), this))
    , pnlturnos(new QWidget(this))
    , sgTurnos(new QTableWidget(0, 5, pnlturnos))
    , memoAyuda(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FRepCuadreCajaTurno2"));
    setWindowTitle(QStringLiteral("Cuadre de Caja - Modelo 2"));
    showReport = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };

    // Each name is both the object name and the key in m_edits, and the rest of the code finds the
    // field by spelling it again. Note that the end date is "editfechah", without the "fac_" that
    // the start date has.
    for (const char* name : {"editcaj_codigo", "editcaj_turno", "editusr_codigo", "editmon_codigo", "editfac_fechad",
                             "editfechah", "editdiv_codigo", "edittarjeta", "editcheque", "edittransferencia",
                             "editotros", "editus", "editeu"})
        addEdit(QString::fromLatin1(name));
    // Results rather than inputs: the drawer description comes from the lookup, the other two from
    // showTotals.
    for (const char* name : {"editcaja", "editefectivo", "edittotaldigitado"})
        addEdit(QString::fromLatin1(name), true);
    for (const char* name : {"editcaj_codigo", "editusr_codigo", "editmon_codigo", "editdiv_codigo"}) {
        MakeUpperCase(edit(QString::fromLatin1(name)));
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    }
    memoLocalidad->setObjectName(QStringLiteral("memoLocalidad"));
    memoLocalidad->setMaximumHeight(60);

    sgEfectivo->setObjectName(QStringLiteral("sgEfectivo"));
    sgEfectivo->setHorizontalHeaderLabels({QStringLiteral("Cantidad"), QStringLiteral("Billete"), QStringLiteral("Total")});
    sgEfectivo->verticalHeader()->hide();
    sgEfectivo->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter see the grid's key presses before the grid does.
    sgEfectivo->installEventFilter(this);
    // The row left gets its total.
    connect(sgEfectivo, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int) {
        // The previous row is -1 when no cell was current, as on the first entry into the grid.
        // Moving sideways within a row also arrives here and simply computes the same row again.
        if (previousRow >= 0)
            sgEfectivoRowTotal(previousRow);
    });

    const QList<std::pair<QPushButton*, const char*>> buttons{
        {btngrabar, "btngrabar"}, {btnImprimir, "btnImprimir"}, {btn2, "btn2"},
        {btnCerrar, "btnCerrar"}, {btnLimpiar, "btnLimpiar"},   {BitBtn1, "BitBtn1"}};
    for (const auto& [button, name] : buttons)
        button->setObjectName(QString::fromLatin1(name));
    BitBtn1->setToolTip(QStringLiteral("Turnos abiertos"));
    connect(btngrabar, &QPushButton::clicked, this, [this] { btngrabarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    connect(btnCerrar, &QPushButton::clicked, this, [this] { btnCerrarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // The open shifts, shown over the window.
    pnlturnos->setObjectName(QStringLiteral("pnlturnos"));
    sgTurnos->setObjectName(QStringLiteral("sgTurnos"));
    // BitBtn1Click fills the cells by position, so its list has to keep the order of these labels.
    sgTurnos->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Caja"),
                                         QStringLiteral("Turno"), QStringLiteral("Usuario")});
    sgTurnos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTurnos->verticalHeader()->hide();
    auto* ocultar = new QPushButton(QStringLiteral("Ocultar"), pnlturnos);
    ocultar->setObjectName(QStringLiteral("BitBtn2"));
    connect(ocultar, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto* shiftsLayout = new QVBoxLayout(pnlturnos);
    shiftsLayout->addWidget(new QLabel(QStringLiteral("Turnos abiertos"), pnlturnos));
    shiftsLayout->addWidget(sgTurnos, 1);
    shiftsLayout->addWidget(ocultar);
    // A plain child widget paints no background of its own, so without this the form would show
    // through. The panel is in no layout of the window; BitBtn1Click gives it its geometry when it
    // is shown.
    pnlturnos->setAutoFillBackground(true);
    pnlturnos->hide();

    memoAyuda->setObjectName(QStringLiteral("memoAyuda"));
    memoAyuda->setReadOnly(true);
    memoAyuda->setPlainText(QString::fromUtf8(kHelpText));
    memoAyuda->hide();
    auto* si = new QPushButton(QStringLiteral("Si"), this);
    si->setObjectName(QStringLiteral("SpeedButton1"));
    connect(si, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    auto* form = new QGridLayout;
    int r = 0;
    // Places one captioned row and advances r, so rows appear in the order of the calls.
    auto row = [&](const QString& caption, QWidget* first, QWidget* second = nullptr) {
        form->addWidget(new QLabel(caption, this), r, 0);
        form->addWidget(first, r, 1);
        if (second)
            form->addWidget(second, r, 2);
        ++r;
    };
    row(QStringLiteral("Caja"), edit(QStringLiteral("editcaj_codigo")), edit(QStringLiteral("editcaja")));
    row(QStringLiteral("Turno:"), edit(QStringLiteral("editcaj_turno")), BitBtn1);
    row(QStringLiteral("Usuario"), edit(QStringLiteral("editusr_codigo")));
    row(QStringLiteral("Moneda"), edit(QStringLiteral("editmon_codigo")));
    row(QStringLiteral("D. Fecha"), edit(QStringLiteral("editfac_fechad")));
    row(QStringLiteral("H. Fecha"), edit(QStringLiteral("editfechah")));
    row(QStringLiteral("División"), edit(QStringLiteral("editdiv_codigo")));
    row(QStringLiteral("Localidad"), memoLocalidad);
    auto* amounts = new QGridLayout;
    int a = 0;
    // The order of this list is the order on screen. "editus" and "editeu" stand below the typed
    // total because showTotals does not add them to it.
    for (const auto& [caption, name] : QList<std::pair<QString, QString>>{
             {QStringLiteral("Efectivo"), QStringLiteral("editefectivo")},
             {QStringLiteral("Tarjetas"), QStringLiteral("edittarjeta")},
             {QStringLiteral("Cheques"), QStringLiteral("editcheque")},
             {QStringLiteral("Transferencias"), QStringLiteral("edittransferencia")},
             {QStringLiteral("Otros"), QStringLiteral("editotros")},
             {QStringLiteral("Total Digitado"), QStringLiteral("edittotaldigitado")},
             {QStringLiteral("Total US$"), QStringLiteral("editus")},
             {QStringLiteral("Total EU$"), QStringLiteral("editeu")}}) {
        amounts->addWidget(new QLabel(caption, this), a, 0);
        amounts->addWidget(edit(name), a, 1);
        edit(name)->setAlignment(Qt::AlignRight);
        ++a;
    }
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : {btngrabar, btnImprimir, btn2, btnCerrar, btnLimpiar})
        buttonRow->addWidget(b);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(new QLabel(QStringLiteral("Problema con el cuadre de caja?"), this));
    helpRow->addWidget(si);
    helpRow->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(sgEfectivo, 1);
    left->addLayout(amounts);
    left->addLayout(buttonRow);
    left->addLayout(helpRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(memoAyuda, 1);
    resize(kNarrowWidth, 760);

    // Leaving the drawer looks up everything about its shift, while leaving the shift only repeats
    // the second half of that work. The card, cheque, transfer and other amounts share one
    // handler, since a change in any of them calls for the same new totals.
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_turno")), [this] { editcaj_turnoExit(); });
    m_exits.add(edit(QStringLiteral("editfac_fechad")), [this] { editfac_fechadExit(); });
    for (const char* name : {"edittarjeta", "editcheque", "edittransferencia", "editotros"})
        m_exits.add(edit(QString::fromLatin1(name)), [this] { amountExit(); });

    // If the preparation fails, the assignments after it are skipped and the fields stay blank,
    // but the window still opens and the grid is still built.
    RunAction(m_dm.prompt(), [this] {
        m_setup = PrepareCashCount(m_dm.context());
        const Session& s = m_dm.session();
        edit(QStringLiteral("editcaj_codigo"))->setText(m_setup.userDrawer);
        edit(QStringLiteral("editfac_fechad"))->setText(QDate::currentDate().toString(kDateFormat));
        edit(QStringLiteral("editmon_codigo"))->setText(s.CompanyCurrency);
        edit(QStringLiteral("editdiv_codigo"))->setText(m_setup.division);
    });
    // Runs after the setup has been loaded, because it also copies the setup's locations into the
    // memo.
    InicializaGrid();
    // Puts off the drawer check, which may show messages, until the window is activated instead of
    // running it during construction.
    CallOnActivation(this, [this] { FormActivate(); });
}

// Registers the field under its name, where edit() finds it. A read-only field takes the focus by
// click only, so Tab passes it by while its text can still be selected.
QLineEdit* TFRepCuadreCajaTurno2::addEdit(const QString& name, bool readOnly)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    if (readOnly) {
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::ClickFocus);
    }
    m_edits.insert(name, field);
    return field;
}

// Moving to another row makes the grid report a cell change, which totals the row just left. On
// the last row nothing changes, so the total is asked for directly: with ten rows, Enter on row 8
// goes to row 9, and Enter on row 9 stays there and refreshes its total.
bool TFRepCuadreCajaTurno2::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the denomination grid moves down a row, never past the last.
    if (watched == sgEfectivo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = sgEfectivo->currentRow();
            if (row >= 0 && row < sgEfectivo->rowCount() - 1)
                sgEfectivo->setCurrentCell(row + 1, ColQuantity);
            else if (row >= 0)
                sgEfectivoRowTotal(row);
            // Marks the key as handled, also when no row is current, so the grid does not act on
            // the same Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The location memo is not a line edit and so is not in m_edits; it needs its own branch for the
// refusal in btnImprimirClick that names it. Any other unknown name leaves the focus alone.
void TFRepCuadreCajaTurno2::focusField(const QString& name)
{
    if (name == QLatin1String("memoLocalidad"))
        memoLocalidad->setFocus();
    else if (QLineEdit* field = edit(name))
        field->setFocus();
}

// Puts the grid back to its starting state, both at construction and after clearing. A row for the
// denomination 100 reads 0, 100, 0.
void TFRepCuadreCajaTurno2::InicializaGrid()
{
    // Without locations in the setup the memo is left as it is rather than emptied.
    if (!m_setup.locations.isEmpty())
        memoLocalidad->setPlainText(m_setup.locations.join(QLatin1Char('\n')));
    const QList<int>& denominations = CashDenominations();
    sgEfectivo->setRowCount(int(denominations.size()));
    for (int r = 0; r < denominations.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(c == ColDenomination ? QString::number(denominations.at(r))
                                                                   : QStringLiteral("0"));
            // Only the quantity can be typed; the denomination is fixed and the total is written
            // by sgEfectivoRowTotal.
            if (c != ColQuantity)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so calling
            // this method again leaks nothing.
            sgEfectivo->setItem(r, c, item);
        }
    }
}

// Uses the row number both for the grid and for the denomination list, which works because
// InicializaGrid lays the rows out in the order of that list.
void TFRepCuadreCajaTurno2::sgEfectivoRowTotal(int row)
{
    QTableWidgetItem* quantity = sgEfectivo->item(row, ColQuantity);
    QTableWidgetItem* total = sgEfectivo->item(row, ColTotal);
    // The table has its rows from construction, but its cells only once InicializaGrid has filled
    // them, so a missing item has to be accepted.
    if (!quantity || !total)
        return;
    // The total is written only after the quantity has been converted. If that raises an error,
    // the row keeps its former total and the sums below are not touched.
    RunAction(m_dm.prompt(), [&] {
        total->setText(WholeText(DenominationTotal(quantity->text(), CashDenominations().at(row))));
        showTotals();
    });
}

// Cash is summed from the Total column as shown, and the other amounts come from the parsed count.
// With row totals of 1500 and 200 and a card amount of 50.25, cash comes to 1700 and the typed
// total to 1750.25. All reading is done before the first field is written, so an error leaves both
// old sums in place.
void TFRepCuadreCajaTurno2::showTotals()
{
    const CashCountAmounts a = CashCountTotals(readCount());
    Money shown;
    for (int r = 0; r < sgEfectivo->rowCount(); ++r) {
        // A row without a total cell adds nothing.
        if (QTableWidgetItem* total = sgEfectivo->item(r, ColTotal))
            shown += CountAmount(total->text());
    }
    edit(QStringLiteral("editefectivo"))->setText(WholeText(shown));
    edit(QStringLiteral("edittotaldigitado"))
        ->setText((shown + a.tarjeta + a.transferencia + a.cheque + a.otros).toText(2));
}

// Copies the fields as text without judging them, which is why some handlers call it before their
// action starts. The location memo is passed on untrimmed.
CashCountCriteria TFRepCuadreCajaTurno2::readCriteria() const
{
    CashCountCriteria c;
    c.caj_codigo = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    c.turno = edit(QStringLiteral("editcaj_turno"))->text().trimmed();
    // Kept apart from the typed shift: this is the one the last accepted drawer reported. The two
    // differ as soon as the user types another shift number.
    c.currentShift = m_currentShift;
    c.usr_codigo = edit(QStringLiteral("editusr_codigo"))->text().trimmed();
    c.mon_codigo = edit(QStringLiteral("editmon_codigo"))->text().trimmed();
    c.fechaDesde = edit(QStringLiteral("editfac_fechad"))->text().trimmed();
    c.fechaHasta = edit(QStringLiteral("editfechah"))->text().trimmed();
    c.div_codigo = edit(QStringLiteral("editdiv_codigo"))->text().trimmed();
    c.locationText = memoLocalidad->toPlainText();
    return c;
}

// Returns the typed texts unconverted; their meaning as amounts is worked out by the functions
// that receive the count.
CashCount TFRepCuadreCajaTurno2::readCount() const
{
    CashCount k;
    for (int r = 0; r < sgEfectivo->rowCount(); ++r) {
        QTableWidgetItem* quantity = sgEfectivo->item(r, ColQuantity);
        // A missing cell still adds an empty text, so that position n in the list always belongs
        // to grid row n and thus to the same denomination.
        k.quantities << (quantity ? quantity->text() : QString());
    }
    k.tarjeta = edit(QStringLiteral("edittarjeta"))->text();
    k.cheque = edit(QStringLiteral("editcheque"))->text();
    k.transferencia = edit(QStringLiteral("edittransferencia"))->text();
    k.otros = edit(QStringLiteral("editotros"))->text();
    k.totalUs = edit(QStringLiteral("editus"))->text();
    k.totalEu = edit(QStringLiteral("editeu"))->text();
    return k;
}

// Sets the defaults first and looks the drawer up last. The lookup may replace the user and the
// date with those of the shift it finds; in the reverse order today's date would overwrite the
// shift's start date.
void TFRepCuadreCajaTurno2::FormActivate()
{
    if (edit(QStringLiteral("editusr_codigo"))->text().isEmpty())
        edit(QStringLiteral("editusr_codigo"))->setText(m_dm.session().CurrentUser);
    edit(QStringLiteral("editfac_fechad"))->setText(QDate::currentDate().toString(kDateFormat));
    editcaj_codigoExit();
}

// Accepting the drawer starts the refresh of everything that depends on it. When it is refused,
// the focus returns to the code and the remembered shift stays as it was.
void TFRepCuadreCajaTurno2::editcaj_codigoExit()
{
    const QString code = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    if (code.isEmpty())
        return;
    CountDrawer drawer;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { drawer = AcceptCountDrawer(m_dm.context(), code); });
    if (!done) {
        focusField(QStringLiteral("editcaj_codigo"));
        return;
    }
    edit(QStringLiteral("editcaja"))->setText(drawer.description);
    // Only a notice: the shift reported for the drawer is still taken over and looked up.
    if (!drawer.open)
        m_dm.prompt().info(QStringLiteral("Esta caja no está abierta!!!"));
    // The remembered shift and the shift field must both be set before ShowInfoCaja, which reads
    // them back through readCriteria.
    m_currentShift = drawer.currentShift;
    edit(QStringLiteral("editcaj_turno"))->setText(drawer.currentShift);
    edit(QStringLiteral("editcaj_turno"))->setToolTip(drawer.currentShift);
    ShowInfoCaja();
}

// Looks up the shift as typed. m_currentShift is not changed and goes on naming the drawer's own
// shift.
void TFRepCuadreCajaTurno2::editcaj_turnoExit()
{
    ShowInfoCaja();
}

// Has three outcomes. A shift that is found supplies its user and start date, replacing what the
// fields held; a typed shift that is not found gives a message and turns saving off; a blank shift
// that finds nothing changes no field and says nothing.
void TFRepCuadreCajaTurno2::ShowInfoCaja()
{
    // Turned on before the lookup, so that a refusal for an earlier shift does not last once
    // another one is entered.
    btngrabar->setEnabled(true);
    const CashCountCriteria c = readCriteria();
    std::optional<Row> found;
    // The qualified name is needed: inside the class, a plain ShowInfoCaja would mean this member
    // and not the function of the namespace.
    if (!RunAction(m_dm.prompt(), [&] { found = quorbit::ShowInfoCaja(m_dm.context(), c); }))
        return;
    if (found) {
        edit(QStringLiteral("editusr_codigo"))->setText(found->text(QStringLiteral("usr_codigo")));
        edit(QStringLiteral("editfac_fechad"))
            ->setText(found->date(QStringLiteral("cca_fecha_inicio")).toString(kDateFormat));
    } else if (!c.turno.isEmpty()) {
        m_dm.prompt().info(QStringLiteral("STOP!!! Este turno no está abierto."));
        btngrabar->setEnabled(false);
    }
}

// The criteria are not const here because their currency is written back to the field after the
// check, so a currency set by the check becomes visible. That happens whether or not the shift is
// closed.
void TFRepCuadreCajaTurno2::editfac_fechadExit()
{
    CashCountCriteria c = readCriteria();
    bool closed = false;
    if (!RunAction(m_dm.prompt(), [&] { closed = turnocerrado(m_dm.context(), c); }))
        return;
    edit(QStringLiteral("editmon_codigo"))->setText(c.mon_codigo);
    if (closed) {
        m_dm.prompt().warning(QStringLiteral("STOP!!! Este turno está cerrado."));
        focusField(QStringLiteral("editfac_fechad"));
    }
}

// The row totals are already in the grid, so leaving an amount only needs the sums made again. An
// error while reading is reported by the action.
void TFRepCuadreCajaTurno2::amountExit()
{
    RunAction(m_dm.prompt(), [this] { showTotals(); });
}

void TFRepCuadreCajaTurno2::btngrabarClick()
{
    // Every row total is made again from its quantity: a quantity typed last is saved
    // with its own total.
    for (int r = 0; r < sgEfectivo->rowCount(); ++r)
        sgEfectivoRowTotal(r);
    // Read after the row totals have been refreshed, and not const, because saving may settle the
    // end date.
    CashCountCriteria c = readCriteria();
    bool saved = false;
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { saved = SaveCashCount(m_dm.context(), c, readCount(), m_setup); });
    // Written back before the result is tested, so the field shows the end date held in the
    // criteria even when saving failed.
    edit(QStringLiteral("editfechah"))->setText(c.fechaHasta);
    if (!done) {
        focusField(done.focus);
        return;
    }
    // An action can end without an error and still not have saved; no success message is shown
    // then.
    if (saved)
        m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
}

// Prints what the two queries return for the criteria, not what the grid holds: readCount is not
// called, so quantities typed but not yet saved do not reach the paper.
void TFRepCuadreCajaTurno2::btnImprimirClick()
{
    const CashCountCriteria c = readCriteria();
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // A location is required only when the session's balancing type works per location. The
        // refusal carries the memo's name, which comes back as done.focus and lets focusField put
        // the cursor there.
        if (BalancesPerLocation(m_dm.session().DrawerBalancingType) && c.locations().isEmpty())
            throw Refusal(QStringLiteral("STOP!!! Debe digitar una localidad.")).withFocus(QStringLiteral("memoLocalidad"));
        const auto shift = openQryDatos(m_dm.context(), c);
        // Has to come before the rendering, which dereferences the shift. This refusal names no
        // field.
        if (!shift)
            throw Refusal(QStringLiteral("No hay registros por imprimir con este criterio"));
        const ReportDocument doc =
            RenderCashBreakdown(*shift, openqrycuadrecajadetalleefectivo(m_dm.context(), c));
        showReport(doc);
    });
    if (!done)
        focusField(done.focus);
}

// The state is set before the window is opened and again at every click, because the report window
// empties it when it closes. The report reads it at print time, so one that is already open
// follows it too.
void TFRepCuadreCajaTurno2::btn2Click()
{
    // The detailed report lists only the closed movements when opened from here.
    m_dm.session().CashReportShiftState = QStringLiteral("C");
    OpenRelatedWindow(m_dm, m_registry, this, QStringLiteral("TFRepCuadreCajaTurno"));
}

// Hands over the criteria and the setup but not the typed count. Closing may end without an error
// and without having closed anything; the handler then stops without a message.
void TFRepCuadreCajaTurno2::btnCerrarClick()
{
    const CashCountCriteria c = readCriteria();
    bool closed = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { closed = CloseCashShift(m_dm.context(), c, m_setup); });
    if (!done) {
        focusField(done.focus);
        return;
    }
    if (!closed)
        return;
    // Turned off after success, so that a second click cannot ask for the same shift to be closed
    // again.
    btnCerrar->setEnabled(false);
    m_dm.prompt().info(QStringLiteral("Caja cerrada satisfactoriamente!!!"));
}

// Clears everything and then rebuilds the opening state step by step: help text, date and
// currency, drawer, shift, division, grid and sums.
void TFRepCuadreCajaTurno2::btnLimpiarClick()
{
    ClearFormInputs(*this);
    // The help is a text widget of this form like the location memo, so its fixed text is put back
    // after the clearing.
    memoAyuda->setPlainText(QString::fromUtf8(kHelpText));
    const Session& s = m_dm.session();
    edit(QStringLiteral("editfac_fechad"))->setText(QDate::currentDate().toString(kDateFormat));
    edit(QStringLiteral("editmon_codigo"))->setText(s.CompanyCurrency);
    RunAction(m_dm.prompt(), [this] {
        const CashCountSetup again = PrepareCashCount(m_dm.context());
        // Only the user's drawer is taken from the new setup; the other values stay those loaded
        // when the window was built.
        m_setup.userDrawer = again.userDrawer;
        edit(QStringLiteral("editcaj_codigo"))->setText(again.userDrawer);
    });
    // Needs the drawer code set just above, as it starts from that field. It also comes after the
    // default date, which the shift it finds may replace.
    editcaj_codigoExit();
    // The division comes back also for companies that take inter-store payments.
    edit(QStringLiteral("editdiv_codigo"))->setText(m_setup.locationDivision);
    // The grid goes back to zeros first, since showTotals sums the Total column and would
    // otherwise bring back the old cash amount.
    InicializaGrid();
    showTotals();
}

// Lists the open shifts for the drawer, user and start date now in the form. The text has to match
// the date format exactly; otherwise Qt gives an invalid date, which is passed on as it is.
void TFRepCuadreCajaTurno2::BitBtn1Click()
{
    const QString drawer = edit(QStringLiteral("editcaj_codigo"))->text();
    const QString user = edit(QStringLiteral("editusr_codigo"))->text();
    const QDate from = QDate::fromString(edit(QStringLiteral("editfac_fechad"))->text().trimmed(), kDateFormat);
    QList<Row> rows;
    if (!RunAction(m_dm.prompt(), [&] { rows = OpenShiftList(m_dm.context(), drawer, user, from); }))
        return;
    // The rows must exist before the cells are set, because the table does not accept an item
    // outside its size. An empty result still opens the panel, with no rows.
    sgTurnos->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        const QStringList cells{row.date(QStringLiteral("cca_fecha_inicio")).toString(kDateFormat),
                                row.text(QStringLiteral("cca_hora_inicio")), row.text(QStringLiteral("caj_codigo")),
                                row.text(QStringLiteral("cca_turno")), row.text(QStringLiteral("usr_codigo"))};
        for (int c = 0; c < cells.size(); ++c)
            sgTurnos->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Covers the whole window as it is at this moment. Being outside the layout, the panel does
    // not follow a later resize, but each opening measures again. Raising it puts it above the
    // sibling widgets.
    pnlturnos->setGeometry(rect());
    pnlturnos->show();
    pnlturnos->raise();
}

// The rows are dropped on hiding; the next opening reads the list again.
void TFRepCuadreCajaTurno2::BitBtn2Click()
{
    pnlturnos->hide();
    sgTurnos->setRowCount(0);
}

// Changes the width from 390 to 920 and keeps the height the window has now, so a height chosen by
// the user is not lost.
void TFRepCuadreCajaTurno2::SpeedButton1Click()
{
    memoAyuda->show();
    resize(kWideWidth, height());
}

}  // namespace quorbit
