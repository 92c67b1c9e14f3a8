#pragma once

#include <QWidget>

namespace quorbit {

class Tfdatamodulo;

// The point of sale's backdrop: a white window over the whole screen, borderless
// unless line 8 of puertopvta.txt says "s". When it becomes active it brings the
// point of sale back to the front while that is open, and closes itself once the
// point of sale has closed.
class Tffondopuntoventa : public QWidget {
    Q_OBJECT
public:
    explicit Tffondopuntoventa(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();

protected:
    void changeEvent(QEvent* event) override;

private:
    Tfdatamodulo& m_dm;
};

}  // namespace quorbit
