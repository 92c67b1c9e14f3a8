/*
 * Builds the invoice header's captions and boxes and moves values between them and a SaleDocument.
 * The constructor creates the boxes, addField may add more, and layOut then places them; layOut
 * also creates the conversion label that showDocument writes to, so it has to run first.
 * readDocument and showDocument carry text each way by box name. The event filter runs the exit
 * registered for a box when the cursor leaves it, sends the last box on to the grid and opens the
 * RNC lookup.
 */
#include "invoicing/ui/InvoiceHeaderPanel.h"

#include "session/ui/OpenUrlInBrowser.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// The tax authority's public RNC lookup, opened by the "R.N.C." caption.
const QString kRncLookupAddress =
    QStringLiteral("https://dgii.gov.do/app/WebApps/ConsultasWeb2/ConsultasWeb/consultas/rnc.aspx");
// The box whose Enter goes down into the item grid.
const QString kLastBox = QStringLiteral("editfac_concepto");
// Rows per column of the header's layout.
constexpr int kRowsPerColumn = 8;

// 0 shows as a blank box, and readDocument turns the blank back into 0.
QString NumberText(qint64 number) { return number > 0 ? QString::number(number) : QString(); }

// A box that Tab stops in: shown, enabled and typed into.
bool TakesTabFocus(const QLineEdit* box)
{
    // isVisibleTo(window) asks whether the box is hidden within its window, so it can hold even
    // while the window is not on screen. The focus test looks at the Tab bit: StrongFocus has it,
    // ClickFocus does not.
    return box->isVisibleTo(box->window()) && box->isEnabled() && !box->isReadOnly() &&
           (box->focusPolicy() & Qt::TabFocus);
}

}  // namespace

InvoiceHeaderPanel::InvoiceHeaderPanel(Prompt& prompt, QWidget* parent)
    : QWidget(parent)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("pnlEncabezado"));
    // Caption, code box, description box, by row, in the order of the Enter walk.
    const Line lines[] = {
        {QStringLiteral("Tipo Documento"), QStringLiteral("lblTipoDocumento"), QStringLiteral("editTdo_codigo"),
         QStringLiteral("editdocumento")},
        {QStringLiteral("Trs"), QStringLiteral("lblTrs"), QStringLiteral("edittrs"), {}},
        {QStringLiteral("Número"), QStringLiteral("lblNumero"), QStringLiteral("editfac_codigo"), {}},
        {QStringLiteral("Fecha"), QStringLiteral("lblFecha"), QStringLiteral("editfac_fecha"), {}},
        {QStringLiteral("Cliente"), QStringLiteral("lblcliente"), QStringLiteral("editclt_codigo"),
         QStringLiteral("editcliente")},
        {QStringLiteral("R.N.C."), QStringLiteral("Label16"), QStringLiteral("editclt_rnc"), {}},
        {QStringLiteral("Vendedor"), QStringLiteral("lblVendedor"), QStringLiteral("editven_codigo"),
         QStringLiteral("editvendedor")},
        {QStringLiteral("Condicion"), QStringLiteral("lblCondicion"), QStringLiteral("editcpa_codigo"),
         QStringLiteral("editcondicionpago")},
        {QStringLiteral("Caja"), QStringLiteral("lblCaja"), QStringLiteral("editcaj_codigo"), {}},
        {QStringLiteral("Moneda"), QStringLiteral("lblMoneda"), QStringLiteral("editmon_codigo"), {}},
        {QStringLiteral("Tasa"), QStringLiteral("lblTasa"), QStringLiteral("editmon_tasa"), {}},
        {QStringLiteral("NCF"), QStringLiteral("lblNcf"), QStringLiteral("editncf_codigo"),
         QStringLiteral("editncf_secuencia")},
        {QStringLiteral("Referencia"), QStringLiteral("lblReferencia"), QStringLiteral("edittdo_codigo_referencia"),
         QStringLiteral("editdocumentoreferencia")},
        {{}, {}, QStringLiteral("editfac_codigo_referencia"), {}},
        {QStringLiteral("No. Solicitud"), QStringLiteral("lblSolicitud"), QStringLiteral("editnumero_solicitud_credito"),
         {}},
        {QStringLiteral("Concepto"), QStringLiteral("lblConcepto"), kLastBox, {}},
    };
    for (const Line& line : lines) {
        m_lines << line;
        // Qt's Tab order starts out as creation order, so each box is made right before its
        // description, and the lines in the order of the walk.
        addBox(line.box);
        if (!line.description.isEmpty())
            addBox(line.description);
    }
    // Boxes the user does not type into.
    for (const char* name : {"editdocumento", "edittrs", "editvendedor", "editcondicionpago", "editncf_codigo",
                             "editncf_secuencia", "editdocumentoreferencia"}) {
        QLineEdit* edit = box(QString::fromLatin1(name));
        edit->setReadOnly(true);
        // ClickFocus takes the box out of the Tab walk while still letting the user click in and
        // copy its text.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    // Boxes that take a code offer the field lookup (F5).
    for (const char* name : {"editTdo_codigo", "editclt_codigo", "editven_codigo", "editcpa_codigo",
                             "editcaj_codigo", "editmon_codigo", "edittdo_codigo_referencia"})
        box(QString::fromLatin1(name))->setProperty("tag", 99);
    box(QStringLiteral("editfac_fecha"))->setInputMask(QStringLiteral("99/99/9999"));
    // Filtered even without an exit, because the step down to the grid depends on it.
    box(kLastBox)->installEventFilter(this);
}

QLineEdit* InvoiceHeaderPanel::addBox(const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    m_boxes.insert(name, edit);
    return edit;
}

void InvoiceHeaderPanel::setExit(const QString& name, std::function<bool()> exit)
{
    QLineEdit* edit = box(name);
    // Installing the same filter twice on a box does not make it run twice, and a second exit for
    // the box replaces the first.
    edit->installEventFilter(this);
    m_exits.insert(edit, std::move(exit));
}

// The event filter stays installed: without an entry in m_exits it finds no exit to run, and the
// last box still needs it to reach the grid.
void InvoiceHeaderPanel::removeExit(const QString& name) { m_exits.remove(box(name)); }

// Has to be called before layOut, which walks m_lines once: a field added later would get no place
// in the grid.
QLineEdit* InvoiceHeaderPanel::addField(const Field& field)
{
    int at = 0;
    while (at < m_lines.size() && m_lines[at].box != field.after)
        ++at;
    // A box it does not know: after the last line.
    if (at == m_lines.size())
        --at;
    // This refers into m_lines, so it is used only before the insert below, which may move the
    // elements.
    const Line& before = m_lines.at(at);
    QLineEdit* previous = box(before.description.isEmpty() ? before.box : before.description);
    QLineEdit* edit = addBox(field.box);
    // In the Enter walk right after the box it follows (and its description).
    QWidget::setTabOrder(previous, edit);
    if (!field.description.isEmpty()) {
        QLineEdit* description = addBox(field.description);
        description->setReadOnly(true);
        description->setFocusPolicy(Qt::ClickFocus);
        QWidget::setTabOrder(edit, description);
    }
    m_lines.insert(at + 1, Line{field.caption, field.captionName, field.box, field.description});
    m_fields << field;
    if (field.exit)
        setExit(field.box, field.exit);
    return edit;
}

void InvoiceHeaderPanel::layOut()
{
    auto* layout = new QGridLayout(this);
    int r = 0;
    for (const Line& line : std::as_const(m_lines)) {
        const int row = r % kRowsPerColumn;
        const int column = (r / kRowsPerColumn) * 3;
        if (!line.captionName.isEmpty()) {
            auto* label = new QLabel(line.caption, this);
            label->setObjectName(line.captionName);
            layout->addWidget(label, row, column);
        }
        layout->addWidget(box(line.box), row, column + 1);
        if (!line.description.isEmpty())
            layout->addWidget(box(line.description), row, column + 2);
        ++r;
    }
    // The description boxes take the width the window has to spare.
    layout->setColumnStretch(2, 2);
    layout->setColumnStretch(5, 1);
    if (auto* rnc = findChild<QLabel*>(QStringLiteral("Label16"))) {
        rnc->setToolTip(QStringLiteral("Clic para consultar en la DGII"));
        // A QLabel has no clicked signal, so eventFilter watches for the mouse release;
        // m_rncCaption tells it which object to look for.
        rnc->installEventFilter(this);
        m_rncCaption = rnc;
    }
    m_conversion = new QLabel(this);
    m_conversion->setObjectName(QStringLiteral("lblConversion"));
    m_conversion->hide();
    // Row 8 lies just below the rows the lines use, 0 to 7.
    layout->addWidget(m_conversion, kRowsPerColumn, 0, 1, 3);
}

void InvoiceHeaderPanel::readDocument(SaleDocument& doc) const
{
    // Text that is not a number becomes 0 in the number fields. The customer name and the concept
    // keep their outer blanks. The date and rate boxes are not among those read by name here.
    auto text = [this](const char* name) { return box(QString::fromLatin1(name))->text(); };
    doc.tdo_codigo = text("editTdo_codigo").trimmed();
    doc.fac_codigo = text("editfac_codigo").trimmed().toLongLong();
    doc.clt_codigo = text("editclt_codigo").trimmed();
    doc.customerName = text("editcliente");
    doc.clt_rnc = text("editclt_rnc").trimmed();
    doc.ven_codigo = text("editven_codigo").trimmed();
    doc.cpa_codigo = text("editcpa_codigo").trimmed();
    doc.caj_codigo = text("editcaj_codigo").trimmed();
    doc.mon_codigo = text("editmon_codigo").trimmed();
    doc.ncf_codigo = text("editncf_codigo").trimmed();
    doc.ncf_secuencia = text("editncf_secuencia").trimmed();
    doc.tdo_codigo_referencia = text("edittdo_codigo_referencia").trimmed();
    doc.fac_codigo_referencia = text("editfac_codigo_referencia").trimmed().toLongLong();
    doc.creditApplicationNumber = text("editnumero_solicitud_credito").trimmed();
    doc.fac_concepto = text("editfac_concepto");
    for (const Field& field : m_fields)
        if (field.read)
            field.read(doc, box(field.box)->text());
}

void InvoiceHeaderPanel::showDocument(const SaleDocument& doc, const InvoiceHeaderView& view)
{
    auto set = [this](const QString& name, const QString& value) {
        QLineEdit* edit = box(name);
        // setText moves the cursor to the end and drops the selection, so a box whose text is
        // already right is left alone.
        if (edit->text() != value)
            edit->setText(value);
    };
    auto setBox = [&](const char* name, const QString& value) { set(QString::fromLatin1(name), value); };
    setBox("editTdo_codigo", doc.tdo_codigo);
    setBox("editdocumento", view.documentDescription);
    setBox("edittrs", view.nextNumber);
    setBox("editfac_codigo", NumberText(doc.fac_codigo));
    setBox("editfac_fecha", doc.fac_fecha.isValid() ? doc.fac_fecha.toString(kDateFormat) : QString());
    setBox("editclt_codigo", doc.clt_codigo);
    setBox("editcliente", doc.customerName);
    setBox("editclt_rnc", doc.clt_rnc);
    setBox("editven_codigo", doc.ven_codigo);
    setBox("editvendedor", view.sellerName);
    setBox("editcpa_codigo", doc.cpa_codigo);
    setBox("editcondicionpago", view.termDescription);
    setBox("editcaj_codigo", doc.caj_codigo);
    setBox("editmon_codigo", doc.mon_codigo);
    setBox("editmon_tasa", doc.mon_codigo.isEmpty() ? QString() : FormatRate(doc.exchangeRate));
    setBox("editncf_codigo", doc.ncf_codigo);
    setBox("editncf_secuencia", doc.ncf_secuencia);
    setBox("edittdo_codigo_referencia", doc.tdo_codigo_referencia);
    setBox("editdocumentoreferencia", view.referenceDescription);
    setBox("editfac_codigo_referencia", NumberText(doc.fac_codigo_referencia));
    setBox("editnumero_solicitud_credito", doc.creditApplicationNumber);
    setBox("editfac_concepto", doc.fac_concepto);
    for (const Field& field : std::as_const(m_fields))
        if (field.show)
            set(field.box, field.show(doc));

    // A credit document takes its customer's registered name; a cash sale may name anyone.
    QLineEdit* name = box(QStringLiteral("editcliente"));
    // Both properties change together: read-only alone would still let Tab stop in the box. When
    // an exit leads here, the box may open while the cursor is already past it, which is the case
    // eventFilter looks for.
    name->setReadOnly(doc.creditDocument);
    name->setFocusPolicy(doc.creditDocument ? Qt::ClickFocus : Qt::StrongFocus);
    box(QStringLiteral("editfac_fecha"))->setReadOnly(!doc.dateEditable);
    m_conversion->setText(view.conversionText);
    m_conversion->setVisible(!view.conversionText.isEmpty());
}

bool InvoiceHeaderPanel::LeavesBox(const QEvent* event)
{
    // A box is left when the cursor moves to another control of the window, not when
    // a message box or another window takes the focus for a while.
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool InvoiceHeaderPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Enter (or Tab) in the last header box goes down into the grid, to the article
    // of the line the cursor is on, not on to the buttons.
    if (event->type() == QEvent::KeyPress && watched == box(kLastBox)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, which is left out of this test so that it counts as
        // plain.
        const bool plain =
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)) {
            if (m_leaveToGrid)
                m_leaveToGrid();
            // The key is consumed even when no grid callback is set, so it does not move the focus
            // to the next control.
            return true;
        }
    }
    if (watched == m_rncCaption && event->type() == QEvent::MouseButtonRelease) {
        OpenUrlInBrowser(m_prompt, kRncLookupAddress);
        return true;
    }
    if (LeavesBox(event) && !(m_exitsHeld && m_exitsHeld())) {
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd()) {
            // Tab (and Enter, which the main window turns into Tab) chose the next box
            // before the exit ran: a box the exit opens on the way is visited.
            const bool forward = static_cast<const QFocusEvent*>(event)->reason() == Qt::TabFocusReason;
            // Qt has already moved the focus when FocusOut arrives, so this is the box Tab chose.
            // The closed boxes are listed before the exit runs, because it may open them;
            // Shift+Tab and the mouse give an empty list.
            QWidget* next = QApplication::focusWidget();
            const QList<QLineEdit*> closed = forward ? closedBoxesBetween(watched, next) : QList<QLineEdit*>();
            // A copy, because the rule may set or remove exits and so destroy the stored function
            // while it runs.
            const std::function<bool()> rule = *exit;
            // The focus goes back only when the rule accepts and has not moved it itself. For
            // example, Tab from editclt_codigo passes over a read-only editcliente to editclt_rnc;
            // if the exit makes editcliente editable, the cursor returns to it. Only the first
            // such box is taken.
            if (rule() && QApplication::focusWidget() == next)
                for (QLineEdit* box : closed)
                    if (TakesTabFocus(box)) {
                        box->setFocus(Qt::TabFocusReason);
                        break;
                    }
        }
    }
    // The focus event is passed on even when an exit ran, so the box still handles losing the
    // focus.
    return QWidget::eventFilter(watched, event);
}

QList<QLineEdit*> InvoiceHeaderPanel::closedBoxesBetween(QObject* left, QWidget* next) const
{
    QList<QLineEdit*> closed;
    auto* from = qobject_cast<QWidget*>(left);
    if (!from || !next)
        return closed;
    // Follows the focus chain until it meets next or comes full circle. Comparing the pointer
    // found by name keeps out line edits that are not this panel's own.
    for (QWidget* w = from->nextInFocusChain(); w && w != next && w != from; w = w->nextInFocusChain())
        if (auto* box = qobject_cast<QLineEdit*>(w); box && m_boxes.value(box->objectName()) == box && !TakesTabFocus(box))
            closed << box;
    return closed;
}

}  // namespace quorbit
