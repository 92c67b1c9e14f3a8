#include "session/MainWindow.h"

#include "platform/Prompt.h"
#include "session/DataModule.h"

#include <QCloseEvent>
#include <QHostInfo>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace quorbit {

TFMenuPrincipal::TFMenuPrincipal(Tfdatamodulo& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_mdi(new QMdiArea(this))
    , m_company(new QLabel(this))
    , m_location(new QLabel(this))
    , m_user(new QLabel(this))
{
    setObjectName(QStringLiteral("FMenuPrincipal"));
    setWindowTitle(QStringLiteral("Quorbit %1").arg(dm.session().ProgramVersionCaption));
    setCentralWidget(m_mdi);
    m_company->setObjectName(QStringLiteral("lblCompania"));
    m_location->setObjectName(QStringLiteral("lblLocalidad"));
    m_user->setObjectName(QStringLiteral("lblUsuario"));
    statusBar()->addWidget(m_company, 2);
    statusBar()->addWidget(m_location, 2);
    statusBar()->addWidget(m_user, 1);
    dm.session().StationName = QHostInfo::localHostName();
    resize(1024, 700);
    RefreshStatusBar();
}

void TFMenuPrincipal::RefreshStatusBar()
{
    const Session& s = m_dm.session();
    m_company->setText(QStringLiteral("Compañía: %1 - %2").arg(s.CurrentCompany, s.CompanyName));
    m_location->setText(QStringLiteral("Localidad: %1 - %2").arg(s.CurrentLocation, s.LocationDescription));
    m_user->setText(QStringLiteral("Usuario: %1").arg(s.CurrentUser));
}

void TFMenuPrincipal::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_dm.LeaveSystem();
}

}  // namespace quorbit
