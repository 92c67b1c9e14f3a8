#include "preinvoices/ui/TFGetPassword.h"

#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/LoginRoutines.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

TFGetPassword::TFGetPassword(Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , editusuario(new QLineEdit(this))
    , editbuscar(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TFGetPassword"));
    setWindowTitle(QString::fromUtf8("Control de Digitación"));
    editusuario->setObjectName(QStringLiteral("editusuario"));
    editbuscar->setObjectName(QStringLiteral("editbuscar"));
    editbuscar->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Usuario"), editusuario);
    form->addRow(QString::fromUtf8("Digite su Contraseña"), editbuscar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFGetPassword::btnOKClick()
{
    Row user;
    // Codes and passwords are upper case, as the login window takes them.
    const CredentialCheck check =
        CheckCredentials(m_dm, editusuario->text().trimmed().toUpper(), editbuscar->text().toUpper(), &user);
    const QString code = user.text(QStringLiteral("usr_codigo"));
    if (check == CredentialCheck::Accepted &&
        UserHasLocation(m_dm.context(), m_dm.session().CurrentCompany, m_dm.session().CurrentLocation, code)) {
        // The operator becomes the session's user; the company and location stay.
        Session& s = m_dm.session();
        const QString company = s.CurrentCompany;
        const QString location = s.CurrentLocation;
        ApplyLogin(m_dm, user);
        s.CurrentCompany = company;
        s.CurrentLocation = location;
        accept();
        return;
    }
    m_dm.prompt().warning(
        QString::fromUtf8("Identificación no Válida o no Existe. Por favor inténtelo nuevamente."));
    if (++m_failures >= 5)
        reject();
}

bool IdentifyPreInvoiceOperator(Tfdatamodulo& dm, QWidget* parent)
{
    TFGetPassword dialog(dm, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace quorbit
