#include "preinvoices/ui/TFGetPassword.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/UpperCaseEdit.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/LoginRoutines.h"
#include "session/ui/MainWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

QLineEdit* newEdit(QWidget* parent, const char* name, const char* column)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(ColumnWidth(QStringLiteral("usuarios"), QString::fromLatin1(column)));
    MakeUpperCase(edit);
    return edit;
}

}  // namespace

TFGetPassword::TFGetPassword(Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_user(newEdit(this, "editusuario", "usr_codigo"))
    , m_password(newEdit(this, "editbuscar", "usr_password"))
    , m_btnOK(new QPushButton(QStringLiteral("OK"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("FGetPassword"));
    setWindowTitle(QStringLiteral("Control de Digitación"));
    setModal(true);
    m_password->setEchoMode(QLineEdit::Password);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOK->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuario"), m_user);
    form->addRow(QStringLiteral("Digite su Contraseña"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget::setTabOrder(m_user, m_password);
    connect(m_user, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_btnOK, &QPushButton::clicked, this, &TFGetPassword::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_user->setFocus();
}

void TFGetPassword::btnOKClick()
{
    Prompt& prompt = m_dm.prompt();
    if (m_user->text().trimmed().isEmpty()) {
        prompt.warning(QStringLiteral("Debe especificar el usuario"));
        m_user->setFocus();
        return;
    }
    if (m_password->text().trimmed().isEmpty()) {
        prompt.warning(QStringLiteral("STOP!!! Debe especificar una contraseña"));
        m_password->setFocus();
        return;
    }
    RunAction(prompt, [this, &prompt] {
        // The password is compared in upper case with its spaces kept, as the login does.
        const auto user =
            FindLocationOperator(m_dm, m_user->text().trimmed().toUpper(), m_password->text().toUpper());
        if (!user) {
            ++m_failures;
            m_password->clear();
            m_password->setFocus();
            if (m_failures < MaximumAttempts) {
                prompt.warning(
                    QStringLiteral("Identificación no Válida o no Existe. Por favor inténtelo nuevamente."));
                return;
            }
            prompt.error(QStringLiteral("Acceso Negado ... "));
            reject();
            return;
        }
        SwitchSessionUser(m_dm, *user);
        accept();
    });
}

bool IdentifyPreInvoiceOperator(Tfdatamodulo& dm, QWidget* parent)
{
    TFGetPassword dialog(dm, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The rights of the menus and the status bar follow the new user.
    if (auto* home = parent ? qobject_cast<TFMenuPrincipal*>(parent->window()) : nullptr) {
        home->ApplyMenuPermissions();
        home->RefreshStatusBar();
    }
    return true;
}

}  // namespace quorbit
