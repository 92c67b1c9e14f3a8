/*
 * Collects a cash buyer's details in a modal dialog and hands them back only when it is accepted.
 * Edit fills the boxes, runs the dialog and reads the boxes again; nothing is stored here. The
 * RNC/cédula check is reached by two paths, the focus leaving its box and the accept button. They
 * share the last passed and last refused texts, which spare the user the same question twice.
 */
#include "sales/ui/TFDatosCliente.h"

#include "session/TaxpayerRegistry.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The length limit comes from the table column the box is meant for, so typed text cannot outgrow
// it. It also cuts text set by code, such as a registered name. A width of zero or less leaves the
// edit's own default limit.
QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& column)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (const int width = ColumnWidth(QStringLiteral("facturas_clientes_contado"), column); width > 0)
        edit->setMaxLength(width);
    return edit;
}

}  // namespace

TFDatosCliente::TFDatosCliente(Tfdatamodulo& dm, QWidget* parent, Variant variant)
    : QDialog(parent)
    , m_dm(dm)
    , m_nombres(NewEdit(this, QStringLiteral("editclt_nombres"), QStringLiteral("clt_nombres")))
    , m_apodo(NewEdit(this, QStringLiteral("editclt_apodo"), QStringLiteral("clt_apodo")))
    , m_telefono(NewEdit(this, QStringLiteral("editclt_telefono"), QStringLiteral("clt_telefono")))
    , m_direccion(NewEdit(this, QStringLiteral("editclt_direccion"), QStringLiteral("clt_direccion")))
    , m_descripcion(NewEdit(this, QStringLiteral("editclt_descripcion"), QStringLiteral("clt_descripcion")))
    , m_cedula(NewEdit(this, QStringLiteral("editclt_cedula"), QStringLiteral("clt_cedula")))
    , m_btnOK(new QPushButton(QStringLiteral("&Aceptar"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("&Cancelar"), this))
{
    // The variant changes names, captions and the order of the boxes; both variants have the same
    // six boxes and the same checks.
    const bool interest = variant == Variant::InterestTransparent;
    setObjectName(interest ? QStringLiteral("FDatosClienteTI") : QStringLiteral("FDatosCliente"));
    setWindowTitle(interest ? QStringLiteral("Datos del Cliente - TI") : QStringLiteral("Datos del Cliente"));
    setModal(true);
    m_btnOK->setObjectName(interest ? QStringLiteral("btnAceptar") : QStringLiteral("btnOK"));
    // Enter inside a box presses this button without moving the focus, so the accept click can
    // come before the RNC/cédula box was ever left.
    m_btnOK->setDefault(true);
    m_btnCancel->setObjectName(interest ? QStringLiteral("btnCancelar") : QStringLiteral("btnCancel"));
    if (interest) {
        m_btnOK->setText(QStringLiteral("Aceptar"));
        m_btnCancel->setText(QStringLiteral("Cancelar"));
    }

    // Both captioned "Descripción": the first holds the address.
    const QList<std::pair<QString, QLineEdit*>> rows =
        interest ? QList<std::pair<QString, QLineEdit*>>{{QStringLiteral("Nombre"), m_nombres},
                                                         {QStringLiteral("Apodo"), m_apodo},
                                                         {QStringLiteral("Teléfono"), m_telefono},
                                                         {QStringLiteral("RNC/Cédula"), m_cedula},
                                                         {QStringLiteral("Descripción"), m_direccion},
                                                         {QStringLiteral("Descripción"), m_descripcion}}
                 : QList<std::pair<QString, QLineEdit*>>{{QStringLiteral("Nombre"), m_nombres},
                                                         {QStringLiteral("Apodo"), m_apodo},
                                                         {QStringLiteral("Teléfono"), m_telefono},
                                                         {QStringLiteral("Descripción"), m_direccion},
                                                         {QStringLiteral("Descripción"), m_descripcion},
                                                         {QStringLiteral("RNC/Cédula"), m_cedula}};
    auto* form = new QFormLayout;
    for (const auto& [caption, edit] : rows)
        form->addRow(caption, edit);
    // The Tab key walks the boxes as they stand.
    for (int i = 1; i < rows.size(); ++i)
        setTabOrder(rows.at(i - 1).second, rows.at(i).second);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The focus is watched with a filter because the box is a plain QLineEdit with no handler of
    // its own for losing it.
    m_cedula->installEventFilter(this);
    connect(m_btnOK, &QPushButton::clicked, this, &TFDatosCliente::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<WalkInCustomer> TFDatosCliente::Edit(Tfdatamodulo& dm, const WalkInCustomer& current, QWidget* parent,
                                                   Variant variant)
{
    // The dialog lives on the stack, so its values are read out before it is destroyed on return.
    TFDatosCliente dialog(dm, parent, variant);
    dialog.FormActivate(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}

void TFDatosCliente::FormActivate(const WalkInCustomer& current)
{
    m_nombres->setText(current.name);
    m_apodo->setText(current.alias);
    m_telefono->setText(current.phone);
    m_direccion->setText(current.address);
    m_descripcion->setText(current.description);
    m_cedula->setText(current.idNumber);
    // The opening text counts as already checked: if it is left untouched, accepting does not
    // query the registry or ask again. The refusal of an earlier activation is forgotten.
    m_checkedId = current.idNumber;
    m_refusedId.reset();
    m_nombres->setFocus();
}

WalkInCustomer TFDatosCliente::values() const
{
    // The values are given by position, so this order must follow the fields of WalkInCustomer:
    // name, alias, phone, address, description, id number. As all are text, a swap would still
    // compile.
    return {m_nombres->text(), m_apodo->text(),       m_telefono->text(),
            m_direccion->text(), m_descripcion->text(), m_cedula->text()};
}

bool TFDatosCliente::editclt_cedulaExit()
{
    const QString id = m_cedula->text();
    // The number is optional: a blank box passes without a length check or a lookup, and is
    // remembered as checked exactly as typed, spaces included.
    if (id.trimmed().isEmpty()) {
        m_checkedId = id;
        return true;
    }
    // Stays false unless the action reaches its last line, so a wrong length, a declined question
    // or a failure during the lookup all count as refusals.
    bool accepted = false;
    RunAction(m_dm.prompt(), [&] {
        // Dashes do not count: "001-0000000-1" has 11 characters and goes on, "12-345" has 5 and
        // is refused. Only the length is tested here.
        const int length = TaxpayerIdWithoutDashes(id).size();
        if (length != 9 && length != 11) {
            m_dm.prompt().warning(QStringLiteral("STOP!!! Este RNC no es válido"));
            return;
        }
        // Without the registry the length alone decides. With it, a number that is found
        // overwrites the typed name, and one that is not found passes only if the user confirms.
        if (m_dm.session().TaxpayerRegistryAvailable) {
            if (const std::optional<QString> name = RegisteredTaxpayerName(m_dm.registry(), id))
                m_nombres->setText(*name);
            else if (!m_dm.prompt().confirm(QStringLiteral("RNC no encontrado en DGII. Desea continuar de todos modos?")))
                return;
        }
        accepted = true;
    });
    if (accepted) {
        m_checkedId = id;
        m_refusedId.reset();
    } else {
        // The refused text is kept before the focus goes back, so that a click already on its way
        // to the accept button can recognise it.
        m_refusedId = id;
        m_cedula->setFocus();
    }
    return accepted;
}

void TFDatosCliente::btnOKClick()
{
    // The box may not have been left since it changed (Enter pressed inside it).
    const QString id = m_cedula->text();
    // Text equal to the last passed one is accepted at once. Text equal to the last refused one
    // keeps the dialog open without a second message: clicking the button on a bad number first
    // runs the check through FocusOut, and the click then finds the same text. Any other text is
    // checked now.
    if (id != m_checkedId && (id == m_refusedId || !editclt_cedulaExit()))
        return;
    accept();
}

bool TFDatosCliente::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cedula && event->type() == QEvent::FocusOut && !m_checking) {
        // Only a move to another control of the dialog leaves the box; a message box
        // or another window taking the focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The check can open a message box and put the focus back in this box; the flag keeps
            // focus events raised meanwhile from starting the check again. Its result is not used,
            // since a refusal has already returned the focus.
            m_checking = true;
            editclt_cedulaExit();
            m_checking = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorbit
