/*
 * Collects and checks the financing plan of a sale, in three variants of one dialog. The line
 * edits, found by name, are the working state: the exits read them, calcularestante rewrites the
 * remainder and decides which boxes are open, and buildSchedule fills the instalment grid. A focus
 * change runs the left field's exit through runStep, which turns a reading error into a message
 * and a cursor move. FormActivate must come first, since it supplies the sale date, term and
 * advance. Accepting makes its own checks, keeps the breakdown in m_result and gives it to
 * handBack, which TFProFacturasDesglose forwards to its callback.
 */
#include "sales/ui/TFProFacturasDesglose.h"

#include "sales/InvoiceFinancing.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "platform/ui/GridHelpers.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"
#include "session/ui/SearchByFieldCode.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorbit {

namespace {

const QString kAmountNotValid = QStringLiteral("Monto no Valido.");
const QString kDateNotValid = QStringLiteral("STOP!!! Fecha no válida.");
const QString kPaymentDayNotValid = QStringLiteral("STOP!!! El día de pago debe estar entre 0 y 31.");
const QString kGraceNotValid = QStringLiteral("STOP!!! La cantidad de meses de gracia no es válida.");
const QString kPaymentMethodNotFound = QStringLiteral("Forma de Pago no encontrada. Por favor verifique.");

// Groups thousands with a comma whatever the system's locale: 1200 reads 1,200.
QString CountText(int count) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(count); }

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

// A typed count, read the one strict way: a text that is no number is refused with
// the reader's message, the cursor going back to `field`; nothing for a blank or a
// number that is not whole, which the caller refuses with its own message.
std::optional<int> WholeNumber(const QString& text, const QString& field)
{
    if (Blank(text))
        return std::nullopt;
    const double value = AmountTextToNumber(text, field);
    // 3.0 passes as 3 and 2.5 does not. The range is tested before the cast, because converting a
    // double that does not fit an int is undefined.
    if (value != std::trunc(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// The name is both the widget's object name and its key in m_edits. The editable flag is only the
// starting state; the field exits and calcularestante open and close boxes later.
struct FormField {
    const char* caption;
    const char* name;
    bool editable;
};

// The form's fields, a row each in this order. The invoice screen's and the point of
// sale's forms end with the payment method; the interest-transparent form asks for
// the method after the initial and for the grace months after the instalments.
QList<FormField> FormFields(FinancingDialog::Variant variant)
{
    const bool pos = variant == FinancingDialog::Variant::PointOfSale;
    // The order matters beyond looks: newFieldsPanel takes the point of sale's label at row 8,
    // "Vence primera Cuota", by its position.
    QList<FormField> fields{
        {pos ? "Monto Financiado" : "Monto Factura", "editfac_neto", false},
        {pos ? "Monto Avance" : "Monto Inicial", "editfac_inicial", true},
        {"Completivo Inicial", "editfac_completivo_inicial", false},
        {"Vence Completivo", "editfac_vence_completivo", false},
        {"Incial no Pagado", "editfac_inicial_no_pagado", false},
        {"Vence Inicial no Pagado", "editfac_vence_inicial_npag", false},
        {"Monto Restante", "editfac_restante", false},
        {"Cantidad Cuotas", "editfac_cuotas", !pos},
        {"Vence primera Cuota", "editfac_vence_pcuota", true},
        {"Día Pago", "editfac_dia_pago", true},
        {"Avance a Compra", "editavance", false},
    };
    if (variant != FinancingDialog::Variant::InterestTransparent) {
        fields.append({pos ? "Forma Pago" : "Forma P.", "editfpa_codigo", true});
        return fields;
    }
    const auto insertAfter = [&fields](const char* name, const FormField& field) {
        // Names are compared as text, since equal literals need not share an address. The name
        // must be in the list: when it is not, at + 1 would step past the end.
        const auto at = std::find_if(fields.begin(), fields.end(),
                                     [name](const FormField& f) { return qstrcmp(f.name, name) == 0; });
        fields.insert(at + 1, field);
    };
    insertAfter("editfac_inicial", {"Forma Pago", "editfpa_codigo", true});
    insertAfter("editfac_cuotas", {"Gracia (Meses)", "editgracia", true});
    return fields;
}

}  // namespace

FinancingDialog::FinancingDialog(Variant variant, Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent)
    , m_variant(variant)
    , m_dm(dm)
{
    setWindowTitle(variant == Variant::InterestTransparent ? QStringLiteral("Desglose de Facturas TI")
                                                           : QStringLiteral("Desglose de Facturas"));
    // The fields are built before watchFieldExits, which looks them up by name to attach their
    // exits.
    m_form = newFieldsPanel();
    m_schedule = newSchedulePanel();
    watchFieldExits();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addLayout(m_form);
    top->addWidget(m_schedule, 1);
    layout->addLayout(top);
    // The buttons stay the last item of the layout: the TFProFacturasDesglose constructor looks
    // there for the row that takes its own button.
    layout->addLayout(newButtonsRow());
}

QGridLayout* FinancingDialog::newFieldsPanel()
{
    const bool pos = m_variant == Variant::PointOfSale;
    const bool interest = m_variant == Variant::InterestTransparent;
    auto* form = new QGridLayout;
    int row = 0;
    for (const FormField& f : FormFields(m_variant)) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.name));
        label->setBuddy(edit);
        // Registered before setEditable is called below, because that finds the box by its name.
        m_edits.insert(edit->objectName(), edit);
        form->addWidget(label, row, 0);
        form->addWidget(edit, row, 1);
        setEditable(edit->objectName(), f.editable);
        ++row;
    }
    if (pos || interest) {
        // The method shows its description beside the code.
        auto* description = new QLineEdit(this);
        description->setObjectName(QStringLiteral("editfpa_descripcion"));
        m_edits.insert(description->objectName(), description);
        setEditable(description->objectName(), false);
        // The method sits on row 2 in the interest-transparent form and on row 11 at the point of
        // sale, so its row is asked of the layout. methodRow is the item's index in the layout;
        // methodLine is the grid row.
        const int methodRow = form->indexOf(field(QStringLiteral("editfpa_codigo")));
        int methodLine = 0, column = 0, rowSpan = 0, columnSpan = 0;
        form->getItemPosition(methodRow, &methodLine, &column, &rowSpan, &columnSpan);
        form->addWidget(description, methodLine, 2);
    }
    if (pos) {
        // The first due date has a label of its own.
        form->itemAtPosition(8, 0)->widget()->setObjectName(QStringLiteral("lblvence_pcuota"));
        // The count is read-only in this variant, so its value is given here: one instalment.
        field(QStringLiteral("editfac_cuotas"))->setText(QStringLiteral("1"));
    }
    if (interest) {
        // Grace instalments are a dealer's.
        field(QStringLiteral("editgracia"))->setEnabled(GraceInstalmentsAllowed(m_dm.session().CompanyBusinessType));
    }
    // Payment method codes are upper case.
    QLineEdit* method = field(QStringLiteral("editfpa_codigo"));
    // textEdited fires for the user's typing and not for setText, so the correction does not call
    // itself. setText moves the cursor to the end, which is why its position is put back. A code
    // set by the program is upper-cased when the field is left.
    connect(method, &QLineEdit::textEdited, this, [method](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = method->cursorPosition();
            method->setText(text.toUpper());
            method->setCursorPosition(cursor);
        }
    });
    return form;
}

QTableWidget* FinancingDialog::newSchedulePanel()
{
    auto* schedule = new QTableWidget(1, 3, this);
    schedule->setObjectName(QStringLiteral("sgDesglose"));
    schedule->setHorizontalHeaderLabels(
        {QStringLiteral("Cuota No."), QStringLiteral("Monto Cuota"), QStringLiteral("Fecha Vence")});
    schedule->verticalHeader()->hide();
    schedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {57, 79, 79};
    for (int c = 0; c < 3; ++c)  // at least as wide as its heading
        schedule->setColumnWidth(c, std::max(widths[c], schedule->horizontalHeader()->sectionSizeHint(c)));
    return schedule;
}

void FinancingDialog::watchFieldExits()
{
    // The grace months share the exit of the instalment count, as both shape the same schedule.
    // The due dates of the top-up and of the unpaid initial have no exit; acceptPlan checks them.
    const std::pair<const char*, bool (FinancingDialog::*)()> exits[] = {
        {"editfac_inicial", &FinancingDialog::editfac_inicialExit},
        {"editfac_completivo_inicial", &FinancingDialog::editfac_completivo_inicialExit},
        {"editfac_inicial_no_pagado", &FinancingDialog::editfac_inicial_no_pagadoExit},
        {"editfac_cuotas", &FinancingDialog::editfac_cuotasExit},
        {"editfac_vence_pcuota", &FinancingDialog::editfac_vence_pcuotaExit},
        {"editfac_dia_pago", &FinancingDialog::editfac_dia_pagoExit},
        {"editfpa_codigo", &FinancingDialog::editfpa_codigoExit},
        {"editgracia", &FinancingDialog::editfac_cuotasExit},
    };
    for (const auto& [name, exit] : exits) {
        QLineEdit* edit = field(QString::fromLatin1(name));
        // editgracia exists only in the interest-transparent form, so a missing field is normal
        // here.
        if (!edit)
            continue;
        edit->installEventFilter(this);
        // The closure keeps its own copy of the member pointer, so it does not depend on the local
        // table once this method returns.
        m_exits.insert(edit, [this, exit = exit] { return (this->*exit)(); });
    }
}

QHBoxLayout* FinancingDialog::newButtonsRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        // In a QDialog an auto-default button can be pressed by Enter typed in a line edit;
        // switching it off keeps Enter from accepting or cancelling a half-typed plan.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    connect(addButton("btnAceptar", "Aceptar"), &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    connect(addButton("btnCancelar", "Cancelar"), &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    return buttons;
}

FinancingDialog::~FinancingDialog() = default;

Money FinancingDialog::amountOf(const QString& name) const
{
    // The field's name goes along so that a refused text can send the cursor back to its box.
    return TypedAmount(field(name)->text(), name);
}

bool FinancingDialog::runStep(const std::function<bool()>& step)
{
    // Stays false when the step ends in an error. A step that returns false without one has
    // already shown its own message through refuse, so nothing is added here.
    bool passed = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] { passed = step(); });
    if (!done) {
        // The cursor goes back without running the exit of the box it leaves.
        if (QLineEdit* edit = field(done.focus)) {
            const QScopedValueRollback<bool> moving(m_inExit, true);
            edit->setFocus();
        }
        return false;
    }
    return passed;
}

void FinancingDialog::setEditable(const QString& name, bool editable)
{
    // The box is used without a test, so the name must belong to the current variant's form.
    QLineEdit* edit = field(name);
    edit->setReadOnly(!editable);
    // A closed box is skipped by Tab and by the mouse. Code can still put the cursor in it with
    // setFocus, which ignores the policy.
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, editable ? QColor(Qt::white) : palette.color(QPalette::Button));
    edit->setPalette(palette);
}

// Returns false in every case, so a check can warn, move the cursor and fail in a single return
// statement.
bool FinancingDialog::refuse(const QString& name, const QString& message)
{
    m_dm.prompt().warning(message);
    if (QLineEdit* edit = field(name))
        edit->setFocus();
    return false;
}

void FinancingDialog::FormActivate(const FinancingSale& sale)
{
    const bool pos = m_variant == Variant::PointOfSale;
    const bool interest = m_variant == Variant::InterestTransparent;
    // These four outlive the call: the date limits the first due date, the term goes into the
    // schedule, the advance lowers the remainder, and the percent is handed back unchanged because
    // no box shows it.
    m_saleDate = sale.date;
    m_termDays = sale.termDays;
    m_advance = sale.advance;
    m_financingPercent = sale.held.financingPercent;
    Money amount = sale.total;
    if (interest) {
        amount = InterestTransparentAmountToFinance(sale.total, m_interestTerms, m_dm.session().ExternalCodesFlag);
        field(QStringLiteral("editfac_cuotas"))->setText(CountText(m_interestTerms.instalments));
        // A grace field the user may not fill holds none.
        field(QStringLiteral("editgracia"))->setText(QStringLiteral("0"));
    }
    // Later remainders start from the text of this box, so it has to hold the amount to finance
    // and not the plain total of an interest-transparent sale.
    field(QStringLiteral("editfac_neto"))->setText(amount.toText(2));
    field(QStringLiteral("editfac_restante"))->setText(amount.toText(2));
    // The point of sale proposes 30 days whatever the sale's term: a sale on 1 June falls due on 1
    // July. The other variants add the term's days.
    const QDate firstDue = sale.date.addDays(pos ? 30 : sale.termDays);
    field(QStringLiteral("editfac_vence_pcuota"))->setText(firstDue.toString(QStringLiteral("dd/MM/yyyy")));
    // The advance taken from the applied advances shows beside the initial, so that
    // the remainder it lowers can be read.
    field(QStringLiteral("editavance"))->setText(m_advance.toText(2));
    // A new sale keeps the proposals made above; a saved one has them overwritten below with what
    // it holds.
    if (!sale.saved)
        return;
    const FinancingBreakdown& held = sale.held;
    if (interest) {
        field(QStringLiteral("editgracia"))->setText(CountText(held.graceInstalments));
        // The held method's description, which "Aceptar" takes as the sign that it exists.
        if (!held.paymentMethod.trimmed().isEmpty())
            field(QStringLiteral("editfpa_descripcion"))
                ->setText(FindPaymentMethod(m_dm.context(), held.paymentMethod.trimmed(), false).text);
    }
    field(QStringLiteral("editfac_inicial"))->setText(held.initialPayment.toText(2));
    field(QStringLiteral("editfac_inicial_no_pagado"))->setText(held.unpaidInitial.toText(2));
    field(QStringLiteral("editfac_completivo_inicial"))->setText(held.initialTopUp.toText(2));
    // The saved remainder is shown as it was held. It is worked out again only when
    // calcularestante next runs, from a field exit or on accepting.
    field(QStringLiteral("editfac_restante"))->setText(held.remainder.toText(2));
    field(QStringLiteral("editfac_cuotas"))->setText(CountText(held.instalments));
    field(QStringLiteral("editfac_vence_completivo"))->setText(FinancingDateText(held.topUpDue));
    field(QStringLiteral("editfac_vence_inicial_npag"))->setText(FinancingDateText(held.unpaidInitialDue));
    field(QStringLiteral("editfac_vence_pcuota"))->setText(FinancingDateText(held.firstInstalmentDue));
    field(QStringLiteral("editfac_dia_pago"))->setText(QString::number(held.paymentDay));
    field(QStringLiteral("editfpa_codigo"))->setText(held.paymentMethod);
    // Comes after the boxes are filled, because buildSchedule reads the count, the remainder, the
    // first due date, the day and the grace months from them.
    if (held.instalments > 0)
        buildSchedule();
}

bool FinancingDialog::editfac_inicialExit()
{
    const Money initial = amountOf(QStringLiteral("editfac_inicial"));
    const Money advance = amountOf(QStringLiteral("editavance"));
    const Money total = amountOf(QStringLiteral("editfac_neto"));
    if (m_variant == Variant::PointOfSale) {
        // The initial must stay strictly below the total: against 1,000.00, an initial of 999.99
        // passes and 1,000.00 is refused. An advance alone brings the test on as well, so a total
        // of zero is then refused.
        if ((initial > Money() || advance > Money()) && !(initial < total))
            return refuse(QStringLiteral("editfac_inicial"), kAmountNotValid);
        // Must run before the test further down, which reads the remainder from the box this call
        // writes.
        calcularestante();
        // A positive initial needs a payment method, so the cursor goes there next. Without one
        // the method and its description are cleared.
        if (initial > Money()) {
            field(QStringLiteral("editfpa_codigo"))->setFocus();
            return true;
        }
        field(QStringLiteral("editfpa_codigo"))->clear();
        field(QStringLiteral("editfpa_descripcion"))->clear();
        if (amountOf(QStringLiteral("editfac_restante")) < Money())
            return refuseInitialAboveRemainder();
        return true;
    }

    // Nothing of the initial is paid, so an unpaid initial may be owed but there is nothing to top
    // up. The boxes are emptied before calcularestante reads them, and no longer count in the
    // remainder.
    if (initial <= Money() && advance <= Money()) {
        for (const char* name : {"editfac_completivo_inicial", "editfac_vence_completivo", "editfac_inicial_no_pagado",
                                 "editfac_vence_inicial_npag"})
            field(QString::fromLatin1(name))->clear();
        setEditable(QStringLiteral("editfac_completivo_inicial"), false);
        setEditable(QStringLiteral("editfac_inicial_no_pagado"), true);
    } else {
        // Strictly below the total, as at the point of sale: an initial equal to the whole amount
        // leaves nothing to finance.
        if (!(initial < total))
            return refuse(QStringLiteral("editfac_inicial"), kAmountNotValid);
        setEditable(QStringLiteral("editfac_inicial_no_pagado"), false);
        setEditable(QStringLiteral("editfac_completivo_inicial"), true);
        field(QStringLiteral("editfac_completivo_inicial"))->setFocus();
    }
    // Runs after the boxes are cleared or opened, since it reads their amounts and has the last
    // word on the unpaid initial and on both due dates.
    calcularestante();
    // An initial below the total can still be too much together with the advance: 700 passes
    // against 1,000, yet with an advance of 400 the two exceed it.
    if (m_variant == Variant::InterestTransparent && amountOf(QStringLiteral("editfac_restante")) < Money())
        return refuseInitialAboveRemainder();
    return true;
}

bool FinancingDialog::refuseInitialAboveRemainder()
{
    // The initial goes back to zero and the remainder is worked out again before the message
    // appears, so the figures behind it no longer count the refused amount.
    field(QStringLiteral("editfac_inicial"))->setText(QStringLiteral("0.00"));
    calcularestante();
    return refuse(QStringLiteral("editfac_inicial"),
                  QStringLiteral("STOP!!! El monto del inicial y el anticipo no pueden ser mayor que el "
                                 "monto restante de la factura."));
}

// The one place where the remainder is computed from the boxes. It also settles which of the
// dependent boxes are open, so exits call it after they have changed amounts or states.
void FinancingDialog::calcularestante()
{
    const Money initial = amountOf(QStringLiteral("editfac_inicial"));
    const Money topUp = amountOf(QStringLiteral("editfac_completivo_inicial"));
    const Money unpaid = amountOf(QStringLiteral("editfac_inicial_no_pagado"));
    const Money remainder = FinancingRemainder(amountOf(QStringLiteral("editfac_neto")), initial, m_advance, topUp, unpaid);
    field(QStringLiteral("editfac_restante"))->setText(remainder.toText(2));

    // An initial owed for later only when nothing of the initial is paid.
    const bool unpaidAllowed = amountOf(QStringLiteral("editavance")) <= Money() && initial <= Money() &&
                               topUp <= Money();
    if (!unpaidAllowed) {
        field(QStringLiteral("editfac_inicial_no_pagado"))->clear();
        field(QStringLiteral("editfac_vence_inicial_npag"))->clear();
    }
    setEditable(QStringLiteral("editfac_inicial_no_pagado"), unpaidAllowed);
    // Provisional for the due date: the test of the unpaid amount at the end closes it again while
    // that amount is zero.
    setEditable(QStringLiteral("editfac_vence_inicial_npag"), unpaidAllowed);
    // A due date goes with its amount: with no top-up the date is emptied and closed, so no date
    // is left behind for an amount that is gone.
    if (topUp <= Money()) {
        field(QStringLiteral("editfac_vence_completivo"))->clear();
        setEditable(QStringLiteral("editfac_vence_completivo"), false);
    } else {
        setEditable(QStringLiteral("editfac_vence_completivo"), true);
    }
    // Read from the box again and not from the earlier local value, because the box may have been
    // cleared a few lines above.
    if (amountOf(QStringLiteral("editfac_inicial_no_pagado")) <= Money()) {
        field(QStringLiteral("editfac_vence_inicial_npag"))->clear();
        setEditable(QStringLiteral("editfac_vence_inicial_npag"), false);
    } else {
        setEditable(QStringLiteral("editfac_vence_inicial_npag"), true);
    }
}

bool FinancingDialog::editfac_completivo_inicialExit()
{
    const Money topUp = amountOf(QStringLiteral("editfac_completivo_inicial"));
    if (topUp <= Money()) {
        setEditable(QStringLiteral("editfac_vence_completivo"), false);
        // Not final: calcularestante below closes this box again when an initial or an advance is
        // present.
        setEditable(QStringLiteral("editfac_inicial_no_pagado"), true);
    } else {
        // Compared with what is left before this top-up, so that typing it again
        // over an earlier one is not held against itself.
        const Money left = FinancingRemainder(amountOf(QStringLiteral("editfac_neto")),
                                              amountOf(QStringLiteral("editfac_inicial")), m_advance, Money(),
                                              amountOf(QStringLiteral("editfac_inicial_no_pagado")));
        // A top-up equal to what is left is refused too. With 500.00 left, 499.99 passes and
        // 500.00 does not, so something remains for the instalments.
        if (!(topUp < left))
            return refuse(QStringLiteral("editfac_completivo_inicial"), kAmountNotValid);
        setEditable(QStringLiteral("editfac_vence_completivo"), true);
        setEditable(QStringLiteral("editfac_inicial_no_pagado"), false);
        // The top-up now needs its due date, so the cursor goes straight to it; acceptPlan refuses
        // the amount without one.
        field(QStringLiteral("editfac_vence_completivo"))->setFocus();
    }
    calcularestante();
    return true;
}

bool FinancingDialog::editfac_inicial_no_pagadoExit()
{
    const Money unpaid = amountOf(QStringLiteral("editfac_inicial_no_pagado"));
    if (unpaid <= Money()) {
        setEditable(QStringLiteral("editfac_vence_inicial_npag"), false);
    } else {
        // The unpaid amount itself is passed as zero, so that leaving the box a second time does
        // not count the same amount twice. The top-up does count here.
        const Money left = FinancingRemainder(amountOf(QStringLiteral("editfac_neto")),
                                              amountOf(QStringLiteral("editfac_inicial")), m_advance,
                                              amountOf(QStringLiteral("editfac_completivo_inicial")), Money());
        if (!(unpaid < left))
            return refuse(QStringLiteral("editfac_inicial_no_pagado"), kAmountNotValid);
        setEditable(QStringLiteral("editfac_vence_inicial_npag"), true);
        field(QStringLiteral("editfac_vence_inicial_npag"))->setFocus();
    }
    calcularestante();
    return true;
}

bool FinancingDialog::editfac_cuotasExit()
{
    QLineEdit* count = field(QStringLiteral("editfac_cuotas"));
    // A blank count becomes one instalment before the check, so only a typed value can be refused.
    if (Blank(count->text()))
        count->setText(QStringLiteral("1"));
    if (m_variant == Variant::InterestTransparent) {
        QLineEdit* grace = field(QStringLiteral("editgracia"));
        if (Blank(grace->text()))
            grace->setText(QStringLiteral("0"));
        // Each reader shows its own message, and the || stops at the first refusal, so the user
        // gets one message at a time. The tests ask whether a number came back, not its value: a
        // grace of 0 passes.
        if (!typedInstalments() || !typedGraceInstalments())
            return false;
        // Only this variant builds the schedule on leaving the count. The other two wait until the
        // payment day is left.
        buildSchedule();
        return true;
    }
    if (!typedInstalments())
        return false;
    if (m_variant == Variant::PointOfSale)
        field(QStringLiteral("editfac_vence_pcuota"))->setFocus();
    return true;
}

// Shows the refusal itself and returns nothing, so callers just stop and must not warn again. A
// blank, a fraction such as 2.5 and a number below the minimum get the caller's message; a text
// that is no number fails earlier, with the reader's.
std::optional<int> FinancingDialog::typedCount(const QString& name, int minimum, const QString& refusal)
{
    const std::optional<int> count = WholeNumber(field(name)->text(), name);
    if (!count || *count < minimum) {
        refuse(name, refusal);
        return std::nullopt;
    }
    return count;
}

std::optional<int> FinancingDialog::typedInstalments()
{
    // No instalment would leave the remainder divided by zero.
    return typedCount(QStringLiteral("editfac_cuotas"), 1, kFewerThanOneInstalment);
}

std::optional<int> FinancingDialog::typedGraceInstalments()
{
    // The other variants have no grace field to read, so they answer zero months without looking
    // for it.
    if (m_variant != Variant::InterestTransparent)
        return 0;
    // A grace field closed to the user holds none, whatever emptied it.
    QLineEdit* grace = field(QStringLiteral("editgracia"));
    if (!grace->isEnabled()) {
        grace->setText(QStringLiteral("0"));
        return 0;
    }
    return typedCount(grace->objectName(), 0, kGraceNotValid);
}

std::optional<int> FinancingDialog::typedPaymentDay()
{
    const QString dayText = field(QStringLiteral("editfac_dia_pago"))->text();
    // A blank day counts as 0, which is accepted. It is held apart from WholeNumber's empty
    // answer, which here means a typed text that is not whole and is refused.
    const std::optional<int> day =
        Blank(dayText) ? std::optional<int>(0) : WholeNumber(dayText, QStringLiteral("editfac_dia_pago"));
    if (!day || *day < 0 || *day > kLastPaymentDay) {
        refuse(QStringLiteral("editfac_dia_pago"), kPaymentDayNotValid);
        return std::nullopt;
    }
    return day;
}

bool FinancingDialog::editfac_vence_pcuotaExit()
{
    const QString text = field(QStringLiteral("editfac_vence_pcuota"))->text();
    // A blank date may be left as it is; the checks below concern a typed one.
    if (Blank(text))
        return true;
    const QDate due = FinancingDateFromText(text);
    // The invoice screen's date may fall either side of the invoice date; the others' not before it.
    const bool invoice = m_variant == Variant::Invoice;
    if (const std::optional<QString> refusal =
            FirstDueDateRefusal(due, m_saleDate, invoice ? kInvoiceFirstDueWindowDays : kSaleFirstDueWindowDays,
                                !invoice))
        return refuse(QStringLiteral("editfac_vence_pcuota"), *refusal);
    // A day the user has not typed is taken from the due date: a first instalment due on the 5th
    // puts "05" here. A day already typed is kept.
    QLineEdit* day = field(QStringLiteral("editfac_dia_pago"));
    if (Blank(day->text()))
        day->setText(due.toString(QStringLiteral("dd")));
    if (m_variant == Variant::PointOfSale)
        day->setFocus();
    return true;
}

bool FinancingDialog::editfac_dia_pagoExit()
{
    // Tests that a day was given and not that it differs from zero, so day 0 goes on to the
    // schedule.
    if (!typedPaymentDay())
        return false;
    // The schedule needs its count of rows; an interest-transparent plan may reach here
    // with them never checked.
    if (m_variant == Variant::InterestTransparent && (!typedInstalments() || !typedGraceInstalments()))
        return false;
    buildSchedule();
    return true;
}

// Fills the grid from the boxes as they stand. It shows no refusals of its own: exits check the
// values first, while FormActivate calls it with the amounts of a saved sale.
void FinancingDialog::buildSchedule()
{
    const int instalments =
        WholeNumber(field(QStringLiteral("editfac_cuotas"))->text(), QStringLiteral("editfac_cuotas")).value_or(0);
    // Without a positive count there is nothing to divide the remainder by, and the grid keeps
    // what it showed.
    if (instalments <= 0)
        return;
    const QString dayText = field(QStringLiteral("editfac_dia_pago"))->text();
    // Brought into range instead of refused, since a saved day reaches this point without passing
    // typedPaymentDay: -1 becomes 0, and a day above kLastPaymentDay becomes kLastPaymentDay.
    const int day =
        std::clamp(WholeNumber(dayText, QStringLiteral("editfac_dia_pago")).value_or(0), 0, kLastPaymentDay);
    const Money remainder = amountOf(QStringLiteral("editfac_restante"));
    const QString firstDue = field(QStringLiteral("editfac_vence_pcuota"))->text();
    const bool interest = m_variant == Variant::InterestTransparent;
    const QList<ScheduledInstalment> schedule =
        interest ? InterestTransparentSchedule(remainder, instalments,
                                               std::max(0, WholeNumber(field(QStringLiteral("editgracia"))->text(),
                                                                       QStringLiteral("editgracia"))
                                                               .value_or(0)),
                                               firstDue, day, m_termDays)
                 : InstalmentSchedule(remainder, instalments, firstDue, day, m_termDays);
    // Rows left over from a longer earlier plan are dropped here. The table owns its items, so
    // each setItem below replaces and deletes the previous one.
    m_schedule->setRowCount(schedule.size());
    for (int r = 0; r < schedule.size(); ++r) {
        const ScheduledInstalment& row = schedule.at(r);
        // Every due date in one form, whichever rule gave it; the interest-transparent
        // plan shows them as its schedule writes them.
        const QString due =
            row.due.isValid() && !interest ? row.due.toString(QStringLiteral("dd/MM/yyyy")) : row.dueText;
        const QString cells[] = {QString::number(row.number), row.amount.toText(2), due};
        for (int c = 0; c < 3; ++c)
            m_schedule->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

bool FinancingDialog::editfpa_codigoExit()
{
    QLineEdit* code = field(QStringLiteral("editfpa_codigo"));
    // Also covers a code that was set by the program, which the upper-casing in newFieldsPanel
    // does not see.
    code->setText(code->text().toUpper());
    if (m_variant == Variant::InterestTransparent) {
        QLineEdit* description = field(QStringLiteral("editfpa_descripcion"));
        // Emptied before the lookup, so an unknown code leaves it blank; acceptPlan reads a blank
        // description as a method not found.
        description->clear();
        if (Blank(code->text()))
            return true;
        const LookupResult method = FindPaymentMethod(m_dm.context(), code->text().trimmed(), false);
        if (!method.found())
            return refuse(QStringLiteral("editfpa_codigo"), kPaymentMethodNotFound);
        description->setText(method.text);
        return true;
    }
    // The point of sale does not refuse an unknown code at this point. The description stays
    // without a text, and acceptPlan refuses it when there is an initial.
    if (m_variant == Variant::PointOfSale) {
        QLineEdit* description = field(QStringLiteral("editfpa_descripcion"));
        description->clear();
        if (!Blank(code->text()))
            description->setText(FindPaymentMethod(m_dm.context(), code->text().trimmed(), false).text);
        // The count is closed to typing here, but setFocus still reaches it. Its exit then passes
        // the cursor to the first due date, and that one to the payment day.
        field(QStringLiteral("editfac_cuotas"))->setFocus();
        return true;
    }
    // On the invoice screen the method may stay blank only while there is no initial to pay with
    // it.
    if (Blank(code->text())) {
        if (amountOf(QStringLiteral("editfac_inicial")) > Money())
            return refuse(QStringLiteral("editfpa_codigo"),
                          QStringLiteral("STOP!!! Debe digitar una forma de pago para el inicial"));
        return true;
    }
    if (!FindPaymentMethod(m_dm.context(), code->text().trimmed(), false).found())
        return refuse(QStringLiteral("editfpa_codigo"), QStringLiteral("STOP!!! Esta forma de pago no existe."));
    return true;
}

bool FinancingDialog::btnAceptarClick()
{
    // Through runStep, so a text that cannot be read as a number ends in a message and a cursor
    // move like any other refusal. True means the plan was accepted and handed back.
    return runStep([this] { return acceptPlan(); });
}

bool FinancingDialog::acceptPlan()
{
    const bool pos = m_variant == Variant::PointOfSale;
    const bool interest = m_variant == Variant::InterestTransparent;
    // The remainder as the amounts on the dialog give it now (an activation shows the
    // total there again while the point of sale's dialog keeps its initial).
    calcularestante();
    // The amounts are read after calcularestante, which may just have emptied the unpaid initial.
    const Money initial = amountOf(QStringLiteral("editfac_inicial"));
    const Money topUp = amountOf(QStringLiteral("editfac_completivo_inicial"));
    const Money unpaid = amountOf(QStringLiteral("editfac_inicial_no_pagado"));
    if (initial > Money()) {
        // Where the method shows its description, a blank one is a method not found.
        if ((pos || interest) && Blank(field(QStringLiteral("editfpa_descripcion"))->text()))
            return refuse(QStringLiteral("editfpa_codigo"),
                          QStringLiteral("STOP!!! Debe especificar una forma de pago para el inicial"));
        if (!pos && Blank(field(QStringLiteral("editfpa_codigo"))->text()))
            return refuse(QStringLiteral("editfpa_codigo"),
                          QStringLiteral("STOP!!! Debe digitar una forma de pago para el inicial"));
    }
    const QString method = field(QStringLiteral("editfpa_codigo"))->text().trimmed().toUpper();
    // Looked up even when there is no initial, so that in these two variants an unknown code is
    // not handed back. The point of sale relies on the description tested above.
    if (!pos && !method.isEmpty() && !FindPaymentMethod(m_dm.context(), method, false).found())
        return refuse(QStringLiteral("editfpa_codigo"),
                      interest ? kPaymentMethodNotFound : QStringLiteral("STOP!!! Esta forma de pago no existe."));
    const QString topUpDue = field(QStringLiteral("editfac_vence_completivo"))->text().trimmed();
    // An amount owed for later needs the day it is owed. The same rule follows for the unpaid
    // initial, and a date without an amount is not refused.
    if (topUp > Money() && topUpDue.isEmpty())
        return refuse(QStringLiteral("editfac_vence_completivo"),
                      QStringLiteral("Debe especificar una fecha para el COMPLETIVO DE INICIAL."));
    const QString unpaidDue = field(QStringLiteral("editfac_vence_inicial_npag"))->text().trimmed();
    if (unpaid > Money() && unpaidDue.isEmpty())
        return refuse(QStringLiteral("editfac_vence_inicial_npag"),
                      QStringLiteral("Debe especificar una fecha para el INICIAL NO PAGADO."));
    // Due dates are saved as dates: a text that is none is refused here.
    const std::pair<const char*, QString> dates[] = {{"editfac_vence_completivo", topUpDue},
                                                     {"editfac_vence_inicial_npag", unpaidDue},
                                                     {"editfac_vence_pcuota",
                                                      field(QStringLiteral("editfac_vence_pcuota"))->text().trimmed()}};
    // For the top-up and the unpaid initial this is the first check of the typed date, as these
    // boxes have no exit. Blank texts pass: the two tests above have already refused those that
    // are required.
    for (const auto& [name, text] : dates)
        if (!text.isEmpty() && !FinancingDateFromText(text).isValid())
            return refuse(QString::fromLatin1(name), kDateNotValid);
    // A first due date refused when it was left is refused here too.
    if (const QString firstDue = field(QStringLiteral("editfac_vence_pcuota"))->text(); interest && !Blank(firstDue))
        if (const std::optional<QString> refusal = FirstDueDateRefusal(
                FinancingDateFromText(firstDue), m_saleDate, kInterestTransparentFirstDueWindowDays, true))
            return refuse(QStringLiteral("editfac_vence_pcuota"), *refusal);
    // Count, grace months and day are read again through the readers the exits use, because a
    // field the user never left has not been checked. Each one shows its own refusal, so a plain
    // return is enough.
    const std::optional<int> instalments = typedInstalments();
    if (!instalments)
        return false;
    const std::optional<int> grace = typedGraceInstalments();
    if (!grace)
        return false;
    const QString dayText = field(QStringLiteral("editfac_dia_pago"))->text();
    const std::optional<int> day = typedPaymentDay();
    if (!day)
        return false;

    // Filled only after the last refusal, so a plan that fails a check leaves m_result as it was.
    FinancingBreakdown b;
    b.paymentMethod = method;
    b.initialPayment = initial;
    b.unpaidInitial = unpaid;
    b.initialTopUp = topUp;
    b.remainder = amountOf(QStringLiteral("editfac_restante"));
    b.instalments = *instalments;
    b.graceInstalments = *grace;
    // The grace months enter the amount only in the interest-transparent plan. The count is at
    // least 1 by now, so neither calculation gets a zero to divide by.
    b.instalmentAmount = interest ? InterestTransparentInstalmentAmount(b.remainder, b.instalments, *grace)
                                  : InstalmentAmount(b.remainder, b.instalments);
    // The dates go on as dates, read by the one parser the fields were checked with.
    b.topUpDue = FinancingDateFromText(topUpDue);
    b.unpaidInitialDue = FinancingDateFromText(unpaidDue);
    b.firstInstalmentDue = FinancingDateFromText(field(QStringLiteral("editfac_vence_pcuota"))->text());
    b.paymentDay = *day;
    // A blank day was taken as 0, and the box now shows the value that is handed back.
    if (Blank(dayText))
        field(QStringLiteral("editfac_dia_pago"))->setText(QStringLiteral("0"));
    b.financingPercent = m_financingPercent;
    b.advance = m_advance;
    // Kept before handBack is called, since an override may close the window, as the one in
    // TFProFacturasDesglose does.
    m_result = b;
    handBack(b);
    return true;
}

void FinancingDialog::btnCancelarClick()
{
    // The point of sale's dialog ends with a rejected result for its caller; the other two are
    // closed as windows.
    if (m_variant == Variant::PointOfSale)
        reject();
    else
        closeWindow();
}

void FinancingDialog::closeWindow()
{
    // Inside the main window's MDI area the dialog closes with its frame.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool FinancingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A field is left when the cursor moves to another control of the dialog, not
    // when a message box takes the focus for a while.
    if (event->type() == QEvent::FocusOut && !m_inExit) {
        // The cast holds because the event type was tested just above: a FocusOut event is a
        // QFocusEvent.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Exits and refusals move the cursor themselves. While the flag is set, those moves do
            // not start the exit of another field, which could otherwise bring up a second message
            // on top of the first.
            m_inExit = true;
            runStep(*exit);
            m_inExit = false;
        }
    }
    // The event is passed on and not swallowed, so the line edit still does its own work on losing
    // the focus.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

void FinancingDialog::addPaymentMethodLookup(const QString& name)
{
    QLineEdit* code = field(QStringLiteral("editfpa_codigo"));
    auto* lookup = new QPushButton(QStringLiteral("..."), this);
    lookup->setObjectName(name);
    lookup->setAutoDefault(false);
    // Pressing the button takes no focus, so a half-typed code is not checked and refused before
    // the lookup can open.
    lookup->setFocusPolicy(Qt::NoFocus);
    int line = 0, column = 0, rowSpan = 0, columnSpan = 0;
    m_form->getItemPosition(m_form->indexOf(code), &line, &column, &rowSpan, &columnSpan);
    // Column 3 leaves column 2 to the method's description, which two of the variants show there.
    m_form->addWidget(lookup, line, 3);
    // Held as a member and read when the button is clicked, so the button runs whatever m_lookup
    // holds at that moment.
    m_lookup = [this, code] { SearchByFieldCode(m_dm.context(), code, QStringLiteral("FPA_CODIGO"), this); };
    connect(lookup, &QPushButton::clicked, this, [this, code] {
        // The cursor moves to the code first. Coming from another field, this runs that field's
        // exit before the lookup opens.
        code->setFocus();
        if (m_lookup)
            m_lookup();
    });
}

// ---------------------------------------------------------------------------

TFProFacturasDesglose::TFProFacturasDesglose(Tfdatamodulo& dm, Accepted accepted, QWidget* parent)
    : TFProFacturasDesglose(Variant::Invoice, dm, std::move(accepted), parent)
{
}

TFProFacturasDesglose::TFProFacturasDesglose(Variant variant, Tfdatamodulo& dm, Accepted accepted, QWidget* parent)
    : FinancingDialog(variant, dm, parent)
    , m_accepted(std::move(accepted))
{
    setObjectName(QStringLiteral("FProFacturasDesglose"));
    // The dialog deletes itself when it closes, so it has to be created with new, and a pointer to
    // it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* clear = new QPushButton(QStringLiteral("Limpiar"), this);
    clear->setObjectName(QStringLiteral("btnLimpiar"));
    clear->setAutoDefault(false);
    // The base constructor has already built the buttons row as the layout's last item. The new
    // button goes in right after "Cancelar", at its index plus one.
    if (auto* buttons = findChild<QPushButton*>(QStringLiteral("btnCancelar")))
        if (auto* row = qobject_cast<QHBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout()))
            row->insertWidget(row->indexOf(buttons) + 1, clear);
    connect(clear, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
}

void TFProFacturasDesglose::btnLimpiarClick()
{
    ClearFormInputs(*this);
    // Back to the single row the grid is built with, so no instalments of a longer plan stay
    // listed.
    m_schedule->setRowCount(1);
}

void TFProFacturasDesglose::handBack(const FinancingBreakdown& breakdown)
{
    // The callback may be empty, and then the plan is only kept in m_result. It runs before the
    // window closes, while the dialog is still there for it.
    if (m_accepted)
        m_accepted(breakdown);
    closeWindow();
}

}  // namespace quorbit
