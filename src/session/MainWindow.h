#pragma once

#include <QMainWindow>

class QMdiArea;
class QLabel;

namespace quorbit {

class Tfdatamodulo;

// The main MDI window: business windows open as its children.
class TFMenuPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMenuPrincipal(Tfdatamodulo& dm, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdi; }
    // Shows the session's company, location and user in the status bar.
    void RefreshStatusBar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Tfdatamodulo& m_dm;
    QMdiArea* m_mdi;
    QLabel* m_company;
    QLabel* m_location;
    QLabel* m_user;
};

}  // namespace quorbit
