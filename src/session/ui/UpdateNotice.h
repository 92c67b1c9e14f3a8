#pragma once

#include "net/CompanionUpdate.h"

#include <QObject>
#include <QPointer>

class QAction;
class QTimer;
class QToolButton;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The main window's release check and update notice: the release button `sbrelease`
// (green, red when a newer release is published), the download button `sbDownload`
// (shown exactly when the release button is red) and the blink timer `Timer1` with
// its counter `giRepeat`. Other windows pause the notice while they are active and
// resume it when they close (FindUpdateNotice).
class UpdateNotice : public QObject {
    Q_OBJECT
public:
    // `downloadAction` is the tool-bar action that shows and hides `sbDownload`.
    UpdateNotice(Tfdatamodulo& dm, QToolButton* sbrelease, QToolButton* sbDownload, QAction* downloadAction,
                 QObject* parent);

    // The release check with the release text in lower case: the buttons as found,
    // and true when the notice must blink (a newer release differing within the
    // compared part). Nothing is checked without the vendor's database.
    bool hayUpdate(const QString& aVersion);
    // The check at the window's creation: hayUpdate with the release button's
    // caption, and Timer1 enabled exactly when it returns true.
    void CheckRelease();

    // One tick of Timer1: the download button toggles; ten one-second ticks, then an
    // hour with the button shown, then blinking again.
    void Timer1Timer();
    // The download button: download, verify and install the e-CF companion program.
    void sbDownloadClick();

    // For the windows that pause the notice: Timer1 stops; resume starts it again
    // only while the download button is shown.
    void pause();
    void resume();

    QTimer* Timer1() const { return m_timer; }
    int giRepeat() const { return m_repeat; }
    bool downloadVisible() const;
    bool releaseIsRed() const { return m_red; }

    // How the download is bounded; filled from the settings when the download starts,
    // except the trusted certificates, which a test sets.
    QString trustedCertificates;

private:
    void setDownloadVisible(bool visible);
    void setReleaseColour(bool red);

    Tfdatamodulo& m_dm;
    QPointer<QToolButton> m_release;
    QPointer<QToolButton> m_download;
    QPointer<QAction> m_downloadAction;
    QTimer* m_timer = nullptr;
    int m_repeat = 0;
    bool m_red = false;
};

// The main window's update notice, for the windows that pause and resume it; nullptr
// when there is no main window.
UpdateNotice* FindUpdateNotice();

}  // namespace quorbit
