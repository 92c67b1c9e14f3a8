#include "app/Startup.h"

#include "app/ScreenCatalogue.h"
#include "platform/ui/WindowRegistry.h"
#include "posting/CustomerBalance.h"
#include "schema/SchemaUpgrade.h"
#include "session/ui/MainWindow.h"

#include <QApplication>
#include <QWidget>

namespace quorbit {

ProgramStartup::ProgramStartup(Session& session, Prompt& prompt, StartupFolders folders, WindowRegistry& registry)
    : m_session(session)
    , m_prompt(prompt)
    , m_folders(std::move(folders))
    , m_registry(registry)
{
    createMainWindow = [this](Tfdatamodulo& dm) -> QWidget* { return new TFMenuPrincipal(dm, m_registry); };
}

ProgramStartup::~ProgramStartup()
{
    for (const QPointer<QWidget>& dialog : m_dialogs)
        delete dialog.data();
    delete m_mainWindow;
}

const QStringList& ProgramStartup::SharedDialogClasses()
{
    static const QStringList classes{
        QStringLiteral("TFConsultaEstandar"),     QStringLiteral("TFSeleccionarTipoInv"),
        QStringLiteral("TFDatosCliente"),         QStringLiteral("TFDesgloseFormasPagosTI"),
        QStringLiteral("TFDesgloseFormasPagos"),  QStringLiteral("TFDesgloseFormasPagosMTR"),
        QStringLiteral("TFProFacturasDesglosePvta")};
    return classes;
}

bool ProgramStartup::run()
{
    QApplication::setApplicationDisplayName(QString());
    m_steps << QStringLiteral("title");

    m_dm = std::make_unique<Tfdatamodulo>(m_session, m_prompt);
    m_dm->onTerminate = [] { QCoreApplication::exit(0); };
    m_steps << QStringLiteral("Tfdatamodulo");
    if (!m_dm->DataModuleCreate(m_folders))
        return false;
    RegisterScreens(m_registry, *m_dm);
    // The corrections of stored data that the administrator's database upgrade makes once.
    RegisterUpgradeDataStep(CustomerBalancesUpgradeStep());
    RegisterUpgradeDataStep(SaleIdsUpgradeStep());

    m_mainWindow = createMainWindow(*m_dm);
    m_steps << QStringLiteral("TFMenuPrincipal");
    // A refused login or a second copy ends the program during the main window's creation.
    if (auto* home = qobject_cast<TFMenuPrincipal*>(m_mainWindow); home && home->startupRefused())
        return false;

    for (const QString& cls : SharedDialogClasses()) {
        QWidget* dialog = m_registry.create(cls, nullptr);
        if (!dialog)
            continue;
        dialog->hide();
        m_dialogs << dialog;
        m_steps << cls;
    }
    return true;
}

}  // namespace quorbit
