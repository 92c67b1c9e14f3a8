/*
 * Brings the program up step by step and takes it down again. The run creates the data module
 * first, because the window registrations, the certificate query and the main window all use it;
 * either refusal returns false and leaves the later steps undone. The certificate work passes from
 * a query on the calling thread, through the first-window callback, to a worker thread that the
 * destructor joins. The names recorded along the way show how far a run got.
 */
#include "app/Startup.h"

#include "app/FirstWindowWatch.h"
#include "app/ScreenCatalogue.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/ui/WindowRegistry.h"
#include "posting/CustomerBalance.h"
#include "schema/SampleData.h"
#include "schema/SchemaUpgrade.h"
#include "session/ui/MainWindow.h"

#include <QApplication>
#include <QWidget>

namespace quorbit {

namespace {

struct PendingCertificate {
    QString path;
    QString password;
};

// The locations whose sample certificate is still to be made (a new embedded database).
QList<PendingCertificate> PendingSampleCertificates(Database& db)
{
    QList<PendingCertificate> pending;
    // COALESCE makes a NULL path count as an empty one, so locations without a certificate are
    // left out.
    const QList<Row> rows = db.rows(QStringLiteral("SELECT rutaynombrecertificado, clavecertificado FROM localidades "
                                                   "WHERE COALESCE(rutaynombrecertificado, '') <> ''"));
    for (const Row& r : rows) {
        const QString path = r.text(QStringLiteral("rutaynombrecertificado"));
        if (SampleCertificatePending(path))
            pending << PendingCertificate{path, r.text(QStringLiteral("clavecertificado"))};
    }
    return pending;
}

}  // namespace

ProgramStartup::ProgramStartup(Session& session, Prompt& prompt, StartupFolders folders, WindowRegistry& registry)
    : m_session(session)
    , m_prompt(prompt)
    , m_folders(std::move(folders))
    , m_registry(registry)
{
    // Kept as a replaceable function; a caller that wants another main window must assign it
    // before run().
    createMainWindow = [this](Tfdatamodulo& dm) -> QWidget* { return new TFMenuPrincipal(dm, m_registry); };
}

ProgramStartup::~ProgramStartup()
{
    // The watch goes first: its queued callback is bound to it and is dropped with it, so no
    // certificate thread can start after the join below. The dialogs and the main window are
    // deleted next, while the data module, a member, is still alive.
    m_firstWindow.reset();
    waitForSampleCertificate();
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

void ProgramStartup::waitForSampleCertificate()
{
    // Destroying a std::thread that is still joinable terminates the program, hence the join; when
    // none was started, or it was joined already, this returns at once.
    if (m_sampleCertificate.joinable())
        m_sampleCertificate.join();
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

    // Read here, before the thread exists, so that the worker gets copies of the paths and
    // passwords and does not touch the database connection.
    const QList<PendingCertificate> pending = PendingSampleCertificates(m_dm->db());
    m_firstWindow = std::make_unique<FirstWindowWatch>([this, pending] {
        // With nothing pending no thread is started; the joinable test keeps a running one from
        // being assigned over, which would terminate the program.
        if (!pending.isEmpty() && !m_sampleCertificate.joinable()) {
            m_sampleCertificate = std::thread([pending] {
                for (const PendingCertificate& c : pending) {
                    try {
                        // Caught for each certificate, so that a UserError on one does not stop
                        // those after it; an exception leaving the thread's function would end the
                        // program.
                        MakePendingSampleCertificate(c.path, c.password);
                    } catch (const UserError& e) {
                        // The first signing tries again and shows the message.
                        qWarning("%s", qPrintable(e.text()));
                    }
                }
            });
        }
        if (afterFirstWindow)
            afterFirstWindow();
    });
    // The corrections of stored data that the administrator's database upgrade makes once.
    RegisterUpgradeDataStep(CustomerBalancesUpgradeStep());
    RegisterUpgradeDataStep(SaleIdsUpgradeStep());

    // Created but not shown here; the caller shows it after run() has returned true, so the shared
    // dialogs exist by then.
    m_mainWindow = createMainWindow(*m_dm);
    m_steps << QStringLiteral("TFMenuPrincipal");
    // A refused login or a second copy ends the program during the main window's creation.
    if (auto* home = qobject_cast<TFMenuPrincipal*>(m_mainWindow); home && home->startupRefused())
        return false;

    for (const QString& cls : SharedDialogClasses()) {
        // Created without a parent, so the destructor deletes them; the QPointer in the list turns
        // null if a dialog is destroyed earlier.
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
