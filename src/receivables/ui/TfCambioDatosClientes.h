#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QWidget>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quorbit {

class CustomerPanel;
class DataControls;
class DataNavigator;
class DataSet;
class FieldExits;
class PendingDocumentBox;
class TFrameCambioDatosCliente;
class Tfdatamodulo;
class WindowRegistry;

// What the change-request window is: the entry of requests, or the approval or the
// annulment of pending ones (read-only but the remarks, one action button, the list
// fixed on the pending requests).
struct ChangeRequestWindowPolicy {
    enum class Action { None, Approve, Annul };
    QString objectName;
    QString caption;
    QString formName;  // the session's current window name while active
    QString searchHint;
    QSize size;
    Action action = Action::None;
    bool verifier = true;  // the verifier field is shown (and editable when read-only)

    static ChangeRequestWindowPolicy Entry();
    static ChangeRequestWindowPolicy Approval();
    static ChangeRequestWindowPolicy Annulment();
};

// A customer data change request in bound fields, edited through the main window's
// shared navigator; the list frame finds requests.
class TfCambioDatosClientes : public QWidget {
    Q_OBJECT
public:
    TfCambioDatosClientes(Tfdatamodulo& dm, DataNavigator* navigator, const WindowRegistry* registry = nullptr,
                          QWidget* parent = nullptr, ChangeRequestWindowPolicy policy = ChangeRequestWindowPolicy::Entry());
    ~TfCambioDatosClientes() override;

    void FormActivate();
    // Reopens the request of the current company with that number; true when found.
    bool openSC(const QString& number);

    // Field exits; false when the cursor goes back to the field.
    // The customer: his record copied; in the approval and annulment, his pending
    // request shown.
    bool DBEdit19Exit();
    bool DBEdit39Exit();
    bool editclt_cedulaExit();

    // "Buscar Solicitudes de Cambios": the list of requests, on the pending ones.
    void btnBuscarClick();
    // A request chosen in the list.
    void requestChosen(const QString& number);
    // "Aprobar" / "Anular": asks twice, writes, and returns the success text shown in
    // the message window (empty when nothing was done).
    QString btnAccionClick();

    DataSet& requests() const { return *m_requests; }
    TFrameCambioDatosCliente* frame() const { return m_frame; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildRequestDataSet();
    QWidget* buildRequestRow();
    QHBoxLayout* buildRequestedByRow();
    void buildPages();
    QPushButton* buildActionButton();
    void lockFields();
    void buildRequestList();
    // The bound values of the request query for one number.
    QVariantList requestParams(const QString& number) const;
    void showRequest();
    void refreshDescriptions();
    // The request's fields beside the customer panel: remarks, terms and personal data.
    void placeRequestFields(QFormLayout* general, QFormLayout* other);
    void setWindowSize(const QSize& size);
    void bindNavigator();
    void detachNavigator();
    void focusOn(const QString& field);
    bool readOnly() const { return m_policy.action != ChangeRequestWindowPolicy::Action::None; }

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;
    const WindowRegistry* m_registry;
    ChangeRequestWindowPolicy m_policy;
    DataSet* m_requests = nullptr;
    DataControls* m_controls = nullptr;
    FieldExits* m_exits = nullptr;
    CustomerPanel* m_panel = nullptr;
    PendingDocumentBox* m_customerBox = nullptr;  // the approval's and annulment's customer box
    TFrameCambioDatosCliente* m_frame = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* DBEdit19 = nullptr;
    QLabel* lblestado = nullptr;
    QLabel* lblSolicitadoPor = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnAccion = nullptr;
};

// The approval of pending change requests: the request window under the approval policy.
class Tfaprobacionsolicitudcambiodatoscliente : public TfCambioDatosClientes {
    Q_OBJECT
public:
    Tfaprobacionsolicitudcambiodatoscliente(Tfdatamodulo& dm, DataNavigator* navigator,
                                            const WindowRegistry* registry = nullptr, QWidget* parent = nullptr);
};

// The annulment of pending change requests: the request window under the annulment policy.
class Tfanulacionsolicitudcambiodatoscliente : public TfCambioDatosClientes {
    Q_OBJECT
public:
    Tfanulacionsolicitudcambiodatoscliente(Tfdatamodulo& dm, DataNavigator* navigator,
                                           const WindowRegistry* registry = nullptr, QWidget* parent = nullptr);
};

}  // namespace quorbit
