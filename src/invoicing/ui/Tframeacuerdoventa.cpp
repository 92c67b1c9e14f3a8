/*
 * Shows and edits the terms of a sale agreement, with the boxes themselves as the store: terms()
 * parses them afresh at each call and setTerms writes them back. The ceiling is the one term kept
 * in a member, as no box shows it. Leaving the days box recalculates the due date and leaving the
 * amount box checks the amount, both through eventFilter. The m_inExit flag keeps focus changes
 * made during that check from starting it again. Saving recalculates the due date first, then
 * passes the terms on.
 */
#include "invoicing/ui/Tframeacuerdoventa.h"

#include "invoicing/InvoiceHeader.h"
#include "invoicing/SaleAgreement.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "session/DataModule.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Used both to write and to read the date boxes, so a date survives the trip through its box: 5
// March is shown as 05/03 plus the year and read back in the same order.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// An invalid date becomes a blank box, and a blank box parses back to an invalid date, so "no
// date" is preserved both ways.
QString DateText(const QDate& date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }

// Qt's setText moves the cursor to the end and drops the undo history, so an equal text is left
// alone.
void SetText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    // The Tab key passes over a read-only box, while a click still allows its text to be selected
    // and copied.
    if (readOnly)
        edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

}  // namespace

Tframeacuerdoventa::Tframeacuerdoventa(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
    , m_factura(NewEdit(this, "editfactura", true))
    , m_fecha(NewEdit(this, "editfecha", true))
    , m_dias(NewEdit(this, "editdias", false))
    , m_vence(NewEdit(this, "editvence", true))
    , m_detalle(new QPlainTextEdit(this))
    , m_monto(NewEdit(this, "editmonto", false))
    , m_cerrar(new QPushButton(QStringLiteral("Cerrar"), this))
    , m_aceptar(new QPushButton(QStringLiteral("Aceptar"), this))
{
    setObjectName(QStringLiteral("frameacuerdoventa"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    m_detalle->setObjectName(QStringLiteral("memdetalle"));
    m_detalle->setTabChangesFocus(true);
    m_cerrar->setObjectName(QStringLiteral("BitBtn1"));
    m_aceptar->setObjectName(QStringLiteral("BitBtn2"));
    // Inside a dialog, Qt makes push buttons auto-default, and Enter in a box could then press one
    // of these two.
    m_cerrar->setAutoDefault(false);
    m_aceptar->setAutoDefault(false);
    // Limits what is typed; setText is not held back by a validator, so setTerms can still show a
    // number outside this range. The box owns the validator and deletes it.
    m_dias->setValidator(new QIntValidator(0, 9999, m_dias));
    m_monto->setAlignment(Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Acuerdo de venta"), this);
    caption->setObjectName(QStringLiteral("pnlacuerdo"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Factura"), this), 0, 0);
    grid->addWidget(m_factura, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fecha"), this), 0, 2);
    grid->addWidget(m_fecha, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Días"), this), 1, 0);
    grid->addWidget(m_dias, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fecha vence acuerdo"), this), 1, 2);
    grid->addWidget(m_vence, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Detalle del acuerdo"), this), 2, 0, 1, 4);
    grid->addWidget(m_detalle, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Monto"), this), 4, 0);
    grid->addWidget(m_monto, 4, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cerrar);
    buttons->addWidget(m_aceptar);
    layout->addLayout(buttons);

    // The frame watches these two boxes itself, because leaving them has to trigger a calculation
    // or a check.
    m_dias->installEventFilter(this);
    m_monto->installEventFilter(this);
    connect(m_cerrar, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { BitBtn1Click(); }); });
    connect(m_aceptar, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { BitBtn2Click(); }); });
    hide();
}

SaleAgreementTerms Tframeacuerdoventa::terms() const
{
    SaleAgreementTerms t;
    // toInt gives 0 for a blank or unreadable text, so the caller cannot tell either from a typed
    // 0.
    t.days = m_dias->text().trimmed().toInt();
    t.due = QDate::fromString(m_vence->text().trimmed(), kDateFormat);
    t.detail = m_detalle->toPlainText();
    // A text that is no number is refused where the box is left and at "Aceptar".
    t.amount = TypedAmountIfNumber(m_monto->text()).value_or(Money());
    t.ceiling = m_ceiling;
    t.date = QDate::fromString(m_fecha->text().trimmed(), kDateFormat);
    t.reference = m_factura->text();
    return t;
}

void Tframeacuerdoventa::setTerms(const SaleAgreementTerms& t)
{
    // The days and the amount are rewritten only when what the box holds reads as
    // another value, so that a box being typed into keeps its text.
    bool daysOk = false;
    const QString days = m_dias->text().trimmed();
    const int shownDays = days.toInt(&daysOk);
    // With t.days at 30, a box holding "030" already reads as 30 and is kept. A blank box is kept
    // when t.days is 0, but a box holding "30" is then emptied, since 0 is written as blank.
    if (days.isEmpty() ? t.days != 0 : (!daysOk || shownDays != t.days))
        SetText(m_dias, t.days > 0 ? QString::number(t.days) : QString());
    SetText(m_vence, DateText(t.due));
    // Compared first because setPlainText resets the cursor and the undo history even when the
    // text is the same.
    if (m_detalle->toPlainText() != t.detail)
        m_detalle->setPlainText(t.detail);
    const QString amount = m_monto->text().trimmed();
    const std::optional<Money> shownAmount = TypedAmountIfNumber(amount);
    // The same rule for money, compared by value: "1500" is kept when the amount is 1500.00. A
    // text that does not read as a number is replaced.
    if (amount.isEmpty() ? !t.amount.isZero() : (!shownAmount || *shownAmount != t.amount))
        SetText(m_monto, t.amount.isZero() ? QString() : t.amount.toText(2));
    m_ceiling = t.ceiling;
    SetText(m_fecha, DateText(t.date));
    SetText(m_factura, t.reference);
}

// The date box and the agreement-required setting are left as they are.
void Tframeacuerdoventa::limpiarAcuerdo()
{
    m_dias->clear();
    m_vence->clear();
    m_factura->clear();
    m_detalle->clear();
    m_monto->clear();
    m_ceiling = Money();
}

void Tframeacuerdoventa::editdiasExit()
{
    const SaleAgreementTerms t = terms();
    // The due date is derived from the date box and the days, so setTerms must have supplied the
    // date first.
    SetText(m_vence, DateText(AgreementDueDate(t.date, t.days)));
}

bool Tframeacuerdoventa::editmontoExit()
{
    // A blank amount stays blank (the save then takes the invoice total) rather than
    // becoming 0.00 with a detail line for it.
    if (m_inExit || m_monto->text().trimmed().isEmpty())
        return !m_inExit;
    // Message boxes and setFocus below can send another FocusOut. While the flag is up eventFilter
    // ignores it, so each way out from here must lower the flag again.
    m_inExit = true;
    // The parsed value is dropped; the call is there to refuse bad text. Without it terms() would
    // read such a text as zero and the box would be overwritten with that.
    if (!RunAction(m_dm.prompt(), [&] { TypedAmount(m_monto->text(), m_monto->objectName()); })) {
        m_monto->setFocus();
        m_inExit = false;
        return false;
    }
    SaleAgreementTerms t = terms();
    SetText(m_monto, t.amount.toText(2));
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { AgreementAmountExit(t, m_dm.session().CompanyCurrency); });
    // An empty focus name is not searched for, because findChild with a null name matches any
    // child widget and the cursor would jump to an unrelated one.
    if (QWidget* box = done.focus.isEmpty() ? nullptr : findChild<QWidget*>(done.focus))
        box->setFocus();
    // The detail changed by the check is taken over only on success; after a refusal the clerk's
    // own text stays.
    if (done && m_detalle->toPlainText() != t.detail)
        m_detalle->setPlainText(t.detail);
    // Lowered after the focus has been moved, so that move does not count as leaving the box.
    m_inExit = false;
    return done;
}

void Tframeacuerdoventa::BitBtn1Click()
{
    m_dias->clear();
    m_vence->clear();
    // The amount and detail stay in their boxes; hiding the frame is left to the receiver of the
    // signal.
    emit closed();
}

bool Tframeacuerdoventa::BitBtn2Click()
{
    SaleAgreementTerms t = terms();
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // terms() has already read a bad amount as zero, so the raw text is checked first, and a
        // refusal here keeps AgreementAccept from running on that zero.
        TypedAmount(m_monto->text(), m_monto->objectName());
        AgreementAccept(t);
    });
    // Written back before the result is looked at, so the due date held in t is shown after a
    // refusal too.
    SetText(m_vence, DateText(t.due));
    if (!done) {
        if (QWidget* box = done.focus.isEmpty() ? nullptr : findChild<QWidget*>(done.focus))
            box->setFocus();
        return false;
    }
    emit accepted();
    return true;
}

void Tframeacuerdoventa::SaveAcuerdo(const QString& aCliente, const QString& aFactura, int aTipoNota, int aAccion)
{
    // The days may have changed without their box being left, so the due date is brought up to
    // date before terms() reads it. The save is not wrapped in RunAction: an error travels on to
    // the caller, whose transaction this runs in.
    editdiasExit();
    quorbit::SaveAcuerdo(m_dm.context(), terms(), aCliente, aFactura, aTipoNota, aAccion);
}

bool Tframeacuerdoventa::eventFilter(QObject* watched, QEvent* event)
{
    // A box is left when the cursor moves to another control, not when a message box
    // takes the focus for a while.
    if (event->type() == QEvent::FocusOut && !m_inExit) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the context menu is not leaving
        // the box. Tab, a mouse click on another control or a setFocus call is.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_dias)
                editdiasExit();
            else if (watched == m_monto)
                editmontoExit();
        }
    }
    // The event is passed on after the calculation or check, so the box still gets its own
    // FocusOut handling.
    return QFrame::eventFilter(watched, event);
}

}  // namespace quorbit
