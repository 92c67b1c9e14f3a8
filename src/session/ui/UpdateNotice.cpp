/*
 * Tells whether a later release is published and runs the companion download. CheckRelease hands
 * the release text to hayUpdate, which sets the colour flag and the download button, and whose
 * return value starts or stops the timer. From then on Timer1Timer alternates the button between
 * quick blinking and a long rest, counted in m_repeat. sbDownloadClick works apart from that
 * state: it asks twice, downloads on the calling thread, installs and then leaves the system.
 */
#include "session/ui/UpdateNotice.h"

#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "net/ReleaseCheck.h"
#include "session/SystemExit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

namespace quorbit {

namespace {

constexpr int kBlinkInterval = 1000;        // ms
constexpr int kSteadyInterval = 3600000;    // one hour
// Ticks, not whole blinks: each tick flips the button once, so ten of them make five hide-and-show
// pairs.
constexpr int kBlinkTicks = 10;

const QString kFailed = QStringLiteral(
    "Oups!!! En estos momentos no podemos hacer la descaga de KORVEL. Por favor, revise su conexión a internet o "
    "que Chrome este instalado en su equipo.");

}  // namespace

UpdateNotice::UpdateNotice(Tfdatamodulo& dm, QToolButton* sbrelease, QToolButton* sbDownload,
                           QAction* downloadAction, QObject* parent)
    : QObject(parent)
    , m_dm(dm)
    , m_release(sbrelease)
    , m_download(sbDownload)
    , m_downloadAction(downloadAction)
{
    // FindUpdateNotice searches by this object name, so the two texts must change together.
    setObjectName(QStringLiteral("UpdateNotice"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kBlinkInterval);
    connect(m_timer, &QTimer::timeout, this, &UpdateNotice::Timer1Timer);
    // The start state is green and hidden with the timer set up but idle; only CheckRelease or
    // resume starts it.
    setReleaseColour(false);
    setDownloadVisible(false);
}

bool UpdateNotice::downloadVisible() const
{
    // isHidden reads the button's own flag. isVisible would also be false while its window is not
    // yet shown, and the toggle in Timer1Timer would start from the wrong state.
    return m_downloadAction ? m_downloadAction->isVisible() : (m_download && !m_download->isHidden());
}

void UpdateNotice::setDownloadVisible(bool visible)
{
    // Qt shows and hides a widget placed in a tool bar through its action, so the button itself is
    // touched only when there is no action.
    if (m_downloadAction)
        m_downloadAction->setVisible(visible);
    else if (m_download)
        m_download->setVisible(visible);
}

void UpdateNotice::setReleaseColour(bool red)
{
    // Stored before the button test, because hayUpdate decides the download button from this flag
    // even without a release button.
    m_red = red;
    if (!m_release)
        return;
    QPalette palette = m_release->palette();
    const QColor colour = red ? QColor(Qt::red) : QColor(Qt::darkGreen);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    m_release->setPalette(palette);
}

bool UpdateNotice::hayUpdate(const QString& aVersion)
{
    // Emptied first, so a check that cannot be made leaves no published text from an earlier one.
    if (m_release)
        m_release->setToolTip(QString());
    const Session& s = m_dm.session();
    const ReleaseCheckResult found = CheckPublishedRelease(s.VendorDbAvailable ? m_dm.vendor() : nullptr, aVersion);
    if (found.checked) {
        if (m_release)
            m_release->setToolTip(found.published);
        // Red only for a later release: an older or unreadable published text is no
        // reason to download anything.
        setReleaseColour(found.newer);
    }
    // When nothing was checked, m_red still holds the earlier colour and the download button
    // follows that.
    setDownloadVisible(m_red);
    return found.blink;
}

void UpdateNotice::CheckRelease()
{
    const QString caption = m_release ? m_release->text() : m_dm.settings().releaseText;
    m_repeat = 0;
    if (hayUpdate(caption.toLower()))
        m_timer->start();
    else
        m_timer->stop();
}

void UpdateNotice::Timer1Timer()
{
    // The toggle precedes the interval test, so the tick that ends the hour already hides the
    // button and blinking resumes at once.
    setDownloadVisible(!downloadVisible());
    if (m_timer->interval() == kBlinkInterval) {
        if (++m_repeat >= kBlinkTicks) {
            setDownloadVisible(true);
            m_timer->setInterval(kSteadyInterval);
        }
    } else {
        m_timer->setInterval(kBlinkInterval);
        m_repeat = 0;
    }
}

void UpdateNotice::pause()
{
    // Interval and counter keep their values, so resume goes on in the same phase.
    m_timer->stop();
}

void UpdateNotice::resume()
{
    if (downloadVisible())
        m_timer->start();
}

void UpdateNotice::sbDownloadClick()
{
    Prompt& prompt = m_dm.prompt();
    if (!prompt.confirm(QStringLiteral("Desea descargar korveleCF?")))
        return;
    if (!prompt.confirm(QStringLiteral(
            "Antes de continuar, asegúrese de guardar todo lo que esté haciendo en el sistema y de esa forma evitar "
            "perder información valiosa. Desea continuar con la descarga de KORVEL?")))
        return;

    const ProgramSettings& settings = m_dm.settings();
    DownloadLimits limits;
    limits.totalTimeoutMs = settings.downloadTimeoutSeconds * 1000;
    limits.caFile = trustedCertificates;

    QWidget* owner = m_download ? m_download->window() : nullptr;
    // A range of 0 to 0 gives a busy bar until the total size is known.
    QProgressDialog progress(QStringLiteral("Descargando korveleCF..."), QStringLiteral("Cancelar"), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Descarga"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // The download runs on this thread: the dialog is kept alive (and its Cancel
    // button heard) from curl's progress calls.
    const DownloadProgress report = [&progress](qint64 received, qint64 total) {
        if (total > 0) {
            // Counted in KiB to fit an int: 3 GiB is 3221225472 bytes, too many for 32 bits, but
            // only 3145728 KiB.
            progress.setMaximum(int(total / 1024));
            progress.setValue(int(received / 1024));
        }
        QApplication::processEvents();
        return !progress.wasCanceled();
    };

    try {
        // Thrown inside the try, so a missing address is reported by the UserError branch below
        // like other download errors.
        if (settings.companionUrl.trimmed().isEmpty())
            throw UserError(QStringLiteral("No se ha configurado la dirección de descarga de korveleCF."));
        // The package object stays in scope until InstallCompanionProgram has returned, since that
        // call works from its path.
        const VerifiedPackage package = DownloadVerifiedPackage(settings.companionUrl.trimmed(), limits, report);
        progress.reset();
        if (!CompanionInstallAvailable()) {
            prompt.info(QStringLiteral("La instalación de korveleCF no está disponible en este sistema: korveleCF es "
                                       "un programa de Windows. El paquete descargado se verificó y se eliminó."));
            return;
        }
        InstallCompanionProgram(package.path(), CompanionProgramPath());
    } catch (const DownloadCancelled&) {
        // The user pressed Cancel, so no message follows.
        return;
    } catch (const PackageRefused& e) {
        progress.reset();
        prompt.warning(e.text());
        return;
    } catch (const UserError& e) {
        progress.reset();
        prompt.error(kFailed + QStringLiteral("\n") + e.text());
        return;
    }
    prompt.info(QStringLiteral("korveleCF se instaló correctamente. El sistema se cerrará."));
    LeaveSystem(m_dm);
}

UpdateNotice* FindUpdateNotice()
{
    // Only direct children of a top-level window are searched, so the notice must have the window
    // itself as its parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = w->findChild<UpdateNotice*>(QStringLiteral("UpdateNotice"), Qt::FindDirectChildrenOnly))
            return notice;
    return nullptr;
}

}  // namespace quorbit
