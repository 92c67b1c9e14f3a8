/*
 * Searches pending pre-invoices by type, number range, date range and customer, lists them on a
 * second page, and hands the chosen one over to another window. The criteria travel as text to the
 * search, and its result is kept in m_listed in the same order as the grid's rows, so a row number
 * finds its record. Choosing a row removes it from both, writes its type and number into the
 * session's Preset fields, and only then opens the next window by class name. Work that can fail
 * runs through RunAction, whose result tells the window which field to focus.
 */
#include "preinvoices/ui/TFproGeneracionFacturas.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/MainMenu.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/UpdateNotice.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Fills the date boxes and the grid's date column. It has to stay in step with the boxes' input
// mask 99/99/9999: 5 March is written 05/03, with both zeros.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// The flags leave out Qt::ItemIsEditable, so a cell made here can be selected but not typed into,
// whatever the grid's edit triggers are.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

}  // namespace

// The order matters: the edits must be in m_edits before buildLayout looks them up, and FormCreate
// needs both the edits and the pages. Members are initialized in the order the class declares
// them, so tsFacturas has to be declared before sgTransacciones, which takes it as parent.
TFproGeneracionFacturas::TFproGeneracionFacturas(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(dm.prompt())
    , PageControl1(new QTabWidget(this))
    , tsCriterio(new QWidget)
    , tsFacturas(new QWidget)
    , sgTransacciones(new QTableWidget(1, kColumns, tsFacturas))
{
    setObjectName(QStringLiteral("FproGeneracionFacturas"));
    setWindowTitle(QString::fromUtf8("Generación de Facturas"));
    for (const char* name : {"edittdo_codigo", "editfac_codigod", "editfac_codigoh", "editfac_fechad", "editfac_fechah",
                             "editclt_codigo"})
        addEdit(QString::fromLatin1(name), true);
    for (const char* name : {"editDocumento", "editCliente"})
        addEdit(QString::fromLatin1(name), false);
    MakeUpperCase(edit(QStringLiteral("edittdo_codigo")));
    // With a mask set, an emptied box reads as "//" and not as an empty string, and criteria()
    // passes that text on as it is.
    for (const char* name : {"editfac_fechad", "editfac_fechah"})
        edit(QString::fromLatin1(name))->setInputMask(QStringLiteral("99/99/9999"));

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsCriterio->setObjectName(QStringLiteral("tsCriterio"));
    tsFacturas->setObjectName(QStringLiteral("tsFacturas"));

    sgTransacciones->setObjectName(QStringLiteral("sgTransacciones"));
    sgTransacciones->setProperty("fixedColumns", 0);
    sgTransacciones->setHorizontalHeaderLabels({QStringLiteral("S"), QStringLiteral("Tipo"),
                                                QString::fromUtf8("Número"), QStringLiteral("Fecha"),
                                                QStringLiteral("Concepto"), QStringLiteral("Cliente"),
                                                QStringLiteral("Nombre Cliente"), QStringLiteral("Monto")});
    sgTransacciones->verticalHeader()->hide();
    sgTransacciones->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the buttons under the list act on the grid's single current row.
    sgTransacciones->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTransacciones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTransacciones->setWordWrap(false);
    // The list page's width shows every column.
    const int widths[kColumns] = {20, 40, 70, 80, 160, 60, 180, 90};
    for (int column = 0; column < kColumns; ++column)
        sgTransacciones->setColumnWidth(column, widths[column]);
    // The cell's row and column are ignored: the first press of the double click has already made
    // that row current, and chosenRow() reads it from there.
    connect(sgTransacciones, &QTableWidget::cellDoubleClicked, this, [this] { sgTransaccionesDblClick(); });

    buildLayout();
    // Connected after buildLayout, because adding the first tab already emits currentChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    CallOnActivation(this, [this] { FormActivate(); });

    FormCreate();
}

// Registering the field in m_edits is what lets edit(), text() and focusControl() find it by name
// later.
QLineEdit* TFproGeneracionFacturas::addEdit(const QString& name, bool input)
{
    QLineEdit* field = NewFormEdit(this, name, input);
    m_edits.insert(name, field);
    return field;
}

// A name that was never registered gives an empty string, the same as a blank field.
QString TFproGeneracionFacturas::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    return field ? field->text().trimmed() : QString();
}

// An empty name means there is no field to go to, and the page stays as it is. Any other name
// first brings the criteria page forward, since the input boxes sit there; the page change also
// resizes the window.
void TFproGeneracionFacturas::focusControl(const QString& name)
{
    if (name.isEmpty())
        return;
    PageControl1->setCurrentWidget(tsCriterio);
    if (QLineEdit* field = edit(name))
        field->setFocus();
}

// The edits were made as children of the window; adding them to the layout of tsCriterio moves
// them under that page, so they show and hide with it.
void TFproGeneracionFacturas::buildLayout()
{
    auto* criteria = new QGridLayout(tsCriterio);
    auto label = [this](const QString& caption) { return new QLabel(caption, tsCriterio); };
    criteria->addWidget(label(QStringLiteral("Tipo Documento")), 0, 0);
    criteria->addWidget(edit(QStringLiteral("edittdo_codigo")), 0, 1);
    criteria->addWidget(edit(QStringLiteral("editDocumento")), 0, 2, 1, 2);
    criteria->addWidget(label(QString::fromUtf8("Desde Número")), 1, 0);
    criteria->addWidget(edit(QStringLiteral("editfac_codigod")), 1, 1);
    criteria->addWidget(label(QString::fromUtf8("Hasta Número")), 1, 2);
    criteria->addWidget(edit(QStringLiteral("editfac_codigoh")), 1, 3);
    criteria->addWidget(label(QStringLiteral("Desde Fecha")), 2, 0);
    criteria->addWidget(edit(QStringLiteral("editfac_fechad")), 2, 1);
    criteria->addWidget(label(QStringLiteral("Hasta Fecha")), 2, 2);
    criteria->addWidget(edit(QStringLiteral("editfac_fechah")), 2, 3);
    criteria->addWidget(label(QStringLiteral("Cliente")), 3, 0);
    criteria->addWidget(edit(QStringLiteral("editclt_codigo")), 3, 1);
    criteria->addWidget(edit(QStringLiteral("editCliente")), 3, 2, 1, 2);
    auto* criteriaButtons = new QHBoxLayout;
    auto* btnBuscar = Button(QStringLiteral("btnBuscar"), QStringLiteral("Buscar"), tsCriterio);
    auto* btnLimpiar = Button(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar"), tsCriterio);
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    criteriaButtons->addStretch();
    criteriaButtons->addWidget(btnBuscar);
    criteriaButtons->addWidget(btnLimpiar);
    criteria->addLayout(criteriaButtons, 4, 0, 1, 4);

    auto* list = new QVBoxLayout(tsFacturas);
    list->addWidget(sgTransacciones);
    auto* listButtons = new QHBoxLayout;
    auto* btnActualizar = Button(QStringLiteral("btnActualizar"), QStringLiteral("Generar Factura"), tsFacturas);
    auto* btnImprimir = Button(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), tsFacturas);
    // Runs the same method as a double click on the row, so both ways of choosing behave alike.
    connect(btnActualizar, &QPushButton::clicked, this, [this] { sgTransaccionesDblClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    listButtons->addWidget(btnActualizar);
    listButtons->addWidget(btnImprimir);
    listButtons->addStretch();
    // The list page searches again with the same criteria, or goes back to them to
    // search for others; each button says which.
    auto* again = Button(QStringLiteral("btnBuscar2"), QStringLiteral("Buscar de Nuevo"), tsFacturas);
    // Reads the criteria boxes as they stand now and replaces the list, so a row taken off earlier
    // returns if the search still finds it.
    connect(again, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    listButtons->addWidget(again);
    auto* criteriaAgain = Button(QStringLiteral("btnBuscar3"), QStringLiteral("Cambiar Criterio"), tsFacturas);
    // Only changes page and focus; the list and m_listed stay filled until the next search or
    // "Limpiar".
    connect(criteriaAgain, &QPushButton::clicked, this, [this] { focusControl(QStringLiteral("edittdo_codigo")); });
    listButtons->addWidget(criteriaAgain);
    list->addLayout(listButtons);

    // Both pages were created without a parent; addTab hands them to the tab widget, which then
    // deletes them.
    PageControl1->addTab(tsCriterio, QStringLiteral("Criterio de Busqueda"));
    PageControl1->addTab(tsFacturas, QStringLiteral("PreFacturas"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1);
}

// The flag becomes true only when the FAC parameters are there and the trimmed value is exactly
// "S"; a missing set or a lowercase "s" gives false.
void TFproGeneracionFacturas::FormCreate()
{
    RunAction(m_dm.prompt(), [this] {
        const auto parameters = OpenModuleParameters(m_dm.context(), QStringLiteral("FAC"));
        m_singlePromissoryNote =
            parameters && parameters->text(QStringLiteral("par_formato_pagare_unico")).trimmed() == QLatin1String("S");
    });
    // Both dates start at the workstation's today.
    const QString day = QDate::currentDate().toString(kDateFormat);
    edit(QStringLiteral("editfac_fechad"))->setText(day);
    edit(QStringLiteral("editfac_fechah"))->setText(day);
    // The page signal was not yet connected while the tabs were added, so the starting size has to
    // be set here.
    resizeToPage();
}

// The main window's update notice stops blinking while the window is the active one.
void TFproGeneracionFacturas::FormActivate()
{
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->pause();
}

// Ends the pause begun by FormActivate and clears the document preset that "Imprimir" fills. The
// reference preset is left alone, so a pre-invoice waiting for an invoice screen outlasts this
// window.
void TFproGeneracionFacturas::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->resume();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    QWidget::closeEvent(event);
}

// Numbers and dates are handed on as trimmed text, with no parsing or range check here; whatever
// is refused comes back to btnBuscarClick as a failed action.
InvoiceGenerationCriteria TFproGeneracionFacturas::criteria() const
{
    InvoiceGenerationCriteria c;
    c.tdo_codigo = text(QStringLiteral("edittdo_codigo"));
    c.fac_codigod = text(QStringLiteral("editfac_codigod"));
    c.fac_codigoh = text(QStringLiteral("editfac_codigoh"));
    c.fac_fechad = text(QStringLiteral("editfac_fechad"));
    c.fac_fechah = text(QStringLiteral("editfac_fechah"));
    c.clt_codigo = text(QStringLiteral("editclt_codigo"));
    return c;
}

// The name box is cleared before the check, so a refused or emptied code never stands beside the
// previous type's name. A blank code is accepted without a check.
void TFproGeneracionFacturas::edittdo_codigoExit()
{
    const QString code = text(QStringLiteral("edittdo_codigo"));
    edit(QStringLiteral("editDocumento"))->clear();
    if (code.isEmpty())
        return;
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        edit(QStringLiteral("editDocumento"))->setText(CheckPreInvoiceType(m_dm.context(), code));
    });
    if (!checked)
        focusControl(checked.focus);
}

// When the search fails, the previous list stays untouched and the cursor goes to the field the
// failure names, if it names one.
void TFproGeneracionFacturas::btnBuscarClick()
{
    QList<PendingPreInvoice> found;
    const ActionResult searched =
        RunAction(m_dm.prompt(), [&] { found = SearchPendingPreInvoices(m_dm.context(), criteria()); });
    if (!searched) {
        focusControl(searched.focus);
        return;
    }
    showList(found);
}

// Row r of the grid must be m_listed[r], as takeChosenRow uses one index for both. Turning on
// sorting in the grid would break that match and hand over the wrong pre-invoice.
void TFproGeneracionFacturas::showList(const QList<PendingPreInvoice>& rows)
{
    m_listed = rows;
    sgTransacciones->clearContents();
    sgTransacciones->setRowCount(1);
    // m_listed is already empty at this point, so the grid loses its last row too, and the user is
    // back on the criteria page before the message shows.
    if (rows.isEmpty()) {
        sgTransacciones->setRowCount(0);
        PageControl1->setCurrentWidget(tsCriterio);
        m_dm.prompt().info(QStringLiteral("No se encontraron registros."));
        return;
    }
    sgTransacciones->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const PendingPreInvoice& p = rows.at(r);
        sgTransacciones->setItem(r, kColMark, Cell(QString()));
        sgTransacciones->setItem(r, kColType, Cell(p.tdo_codigo));
        sgTransacciones->setItem(r, kColNumber, Cell(QString::number(p.prf_codigo)));
        sgTransacciones->setItem(r, kColDate, Cell(p.prf_fecha.toString(kDateFormat)));
        sgTransacciones->setItem(r, kColConcept, Cell(p.prf_concepto));
        sgTransacciones->setItem(r, kColCustomer, Cell(p.clt_codigo));
        sgTransacciones->setItem(r, kColName, Cell(p.nombre_cliente));
        sgTransacciones->setItem(r, kColAmount, Cell(p.prf_neto.toText(2), Qt::AlignRight | Qt::AlignTop));
    }
    // Makes the first row current, so the buttons under the list work at once without a click.
    sgTransacciones->setCurrentCell(0, kColType);
    PageControl1->setCurrentWidget(tsFacturas);
}

void TFproGeneracionFacturas::btnLimpiarClick()
{
    // The date boxes keep their dates.
    const QString from = edit(QStringLiteral("editfac_fechad"))->text();
    const QString to = edit(QStringLiteral("editfac_fechah"))->text();
    // Works on the whole form, so the dates are read before it and put back after it.
    ClearFormInputs(*this);
    edit(QStringLiteral("editfac_fechad"))->setText(from);
    edit(QStringLiteral("editfac_fechah"))->setText(to);
    // The grid and m_listed are emptied together to keep their rows matched.
    sgTransacciones->setRowCount(0);
    m_listed.clear();
}

// Gives -1 when the grid has no current row or the row has no record behind it. With three records
// listed, rows 0 to 2 are valid.
int TFproGeneracionFacturas::chosenRow() const
{
    const int row = sgTransacciones->currentRow();
    return row >= 0 && row < m_listed.size() ? row : -1;
}

// Removes the row from the list and the grid in one step, so the indexes still match: taking row 1
// of three leaves the former row 2 at index 1 in both. Once taken, a pre-invoice is listed again
// only by a new search. On false, chosen is left unchanged.
bool TFproGeneracionFacturas::takeChosenRow(PendingPreInvoice& chosen)
{
    const int row = chosenRow();
    if (row < 0)
        return false;
    chosen = m_listed.takeAt(row);
    sgTransacciones->removeRow(row);
    return true;
}

void TFproGeneracionFacturas::sgTransaccionesDblClick()
{
    PendingPreInvoice chosen;
    if (!takeChosenRow(chosen))
        return;
    // The preset is written before any window opens, so it is already in place while the invoice
    // window is being built.
    Session& s = m_dm.session();
    s.PresetReferenceType = chosen.tdo_codigo;
    s.PresetReferenceNumber = static_cast<int>(chosen.prf_codigo);
    // With one promissory-note format the hand-over waits for an invoice screen that
    // the user opens.
    if (m_singlePromissoryNote)
        return;
    RunAction(m_dm.prompt(), [&] {
        const QString windowClass = InvoiceWindowClass(m_dm.context(), false);
        // An empty class name opens nothing; the preset stays in the session and the row stays off
        // the list.
        if (!windowClass.isEmpty())
            OpenRelatedWindow(m_dm, m_registry, this, windowClass);
    });
}

// Takes the row off the list just as generating does, but fills the document preset instead of the
// reference one and opens the pre-invoice window. closeEvent clears that preset.
void TFproGeneracionFacturas::btnImprimirClick()
{
    PendingPreInvoice chosen;
    if (!takeChosenRow(chosen))
        return;
    Session& s = m_dm.session();
    s.PresetDocumentType = chosen.tdo_codigo;
    s.PresetDocumentNumber = static_cast<int>(chosen.prf_codigo);
    RunAction(m_dm.prompt(), [&] {
        const QString windowClass = PreInvoiceWindowClass(m_dm.context(), false);
        if (!windowClass.isEmpty())
            OpenRelatedWindow(m_dm, m_registry, this, windowClass);
    });
}

void TFproGeneracionFacturas::PageControl1Change() { resizeToPage(); }

// Inside an MDI area the frame is the widget to resize, since it holds this one; with another
// parent or none, the window resizes itself. The criteria page gets 503 by 203 and the list page
// 777 by 556.
void TFproGeneracionFacturas::resizeToPage()
{
    const bool criteriaPage = PageControl1->currentWidget() == tsCriterio;
    const QSize size = criteriaPage ? QSize(503, 203) : QSize(777, 556);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(size);
    else
        resize(size);
}

// The factory keeps plain pointers to the data module and the registry, so both must outlive every
// window made through it. Each call makes a new window, owned by the parent passed in.
void RegisterInvoiceGenerationWindow(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    const WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFproGeneracionFacturas"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFproGeneracionFacturas(*module, *windows, parent);
    });
}

}  // namespace quorbit
