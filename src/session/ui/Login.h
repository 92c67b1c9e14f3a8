#pragma once

#include "platform/Database.h"
#include "session/LoginRoutines.h"

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// ---------------------------------------------------------------------------
// "Acceso al Sistema": the start-up login, or the approval of one step by a user
// who holds the right. Each use is a new window, so the attempts start from 0.
class TFPassWord : public QDialog {
    Q_OBJECT
public:
    enum class Use { Login, Authorisation };
    static constexpr int MaximumAttempts = 5;

    TFPassWord(Tfdatamodulo& dm, Use use, QWidget* parent = nullptr);

    int LoginAttempts() const { return m_attempts; }
    // Five failed presses: the window closed with Cancel after "Acceso Negado ... ".
    bool accessDenied() const { return m_denied; }
    // The accepted user's row (also for an authorisation).
    const Row& acceptedUser() const { return m_user; }

    void UserNameExit();
    void chkShowExit();
    void btnOKClick();
    void btnCancelBtnClick();
    void btnRefreshClick();
    void reject() override;

private:
    void failedAttempt();

    Tfdatamodulo& m_dm;
    Use m_use;
    int m_attempts = 0;
    bool m_denied = false;
    Row m_user;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_chkShow;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QPushButton* m_btnRefresh;
};

// The first start of a database without users: the person at the keyboard names
// the administrator and gives his password twice.
class FirstAdministratorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstAdministratorDialog(Tfdatamodulo& dm, QWidget* parent = nullptr);
    void btnOKClick();

private:
    Tfdatamodulo& m_dm;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
};

// The start-up login. When the usuarios table has no user yet, first asks the
// person at the keyboard to create the administrator. True (and LoginDone set)
// when a user was accepted; false when the program must end (cancelled, or
// refused five times).
bool RunStartupLogin(Tfdatamodulo& dm, QWidget* parent);

// Supervisor approval of one step: asks for a user code and password and returns
// whether that user is active, gives the right password and holds the right (a
// usr_ column of usuarios equal to 'S'). Never changes any session value nor the
// data module's queries. Five failed presses close the prompt with a refusal.
bool AuthoriseRight(Tfdatamodulo& dm, const QString& rightColumn, QWidget* parent);

// Supervisor approval that hands back the approving user's usuarios row (for a
// step that reads more than one right, such as his discount limit); no value when
// the prompt was cancelled or refused five times. Never changes any session value.
std::optional<Row> AuthoriseApprover(Tfdatamodulo& dm, QWidget* parent);

// ---------------------------------------------------------------------------
// Company, location and inventory-type selection

// For an edit holding a location code: refuses with "Usted no tiene acceso a esta
// localidad." (focus back in the edit, then SilentAbort) when the logged-in user
// may not work there.
void CheckUserLocationAccess(Tfdatamodulo& dm, QLineEdit* edit);

// "Seleccion Compania/Localidad": moving in the grids moves the data module's
// company and location queries (and so the session); Cancel puts back the company,
// location and inventory type that were current when the window opened.
class TFSeleccionarCompania : public QDialog {
    Q_OBJECT
public:
    explicit TFSeleccionarCompania(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void btnOKClick();
    void reject() override;

private:
    void fillLocations();

    Tfdatamodulo& m_dm;
    QString m_keptCompany;
    QString m_keptLocation;
    QString m_keptInventoryType;
    QTableWidget* m_companies;
    QTableWidget* m_locations;
    bool m_filling = false;
};

// "Seleccion Tipo Inventario": the company's inventory types; moving in the list
// moves the inventory-type query; Cancel puts back the type current before.
class TFSeleccionarTipoInv : public QDialog {
    Q_OBJECT
public:
    explicit TFSeleccionarTipoInv(Tfdatamodulo& dm, QWidget* parent = nullptr);
    void reject() override;

private:
    Tfdatamodulo& m_dm;
    QString m_keptInventoryType;
    QTableWidget* m_types;
};

// The windows above, shown modally. True on OK.
bool SelectCompanyAndLocation(Tfdatamodulo& dm, QWidget* parent);
bool SelectInventoryType(Tfdatamodulo& dm, QWidget* parent);

}  // namespace quorbit
