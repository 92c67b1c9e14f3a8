#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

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
class RuleGrid;
class Tfdatamodulo;
class Tframedocumentos;
struct Row;
struct SessionContext;
class WindowRegistry;

// What the credit-application window is: the entry of applications with their goods,
// or the approval of pending ones (read-only but the remarks, "Aprobar", no new rows).
struct CreditApplicationWindowPolicy {
    QString objectName;
    QString caption;
    bool approval = false;

    static CreditApplicationWindowPolicy Entry();
    static CreditApplicationWindowPolicy Approval();
};

// "Solicitud de Crédito": a credit application in bound fields (a copy of the
// customer, the down payment and instalments) and its goods on the page
// "Mercancía(s)", edited through the main window's shared navigator, which follows the
// page in view. The rules live in CreditApplications; the window runs them in its data
// sets' steps and field exits.
class TFdefsolicitudcredito : public QWidget {
    Q_OBJECT
public:
    TFdefsolicitudcredito(Tfdatamodulo& dm, DataNavigator* navigator, const WindowRegistry* registry = nullptr,
                          QWidget* parent = nullptr,
                          CreditApplicationWindowPolicy policy = CreditApplicationWindowPolicy::Entry());
    ~TFdefsolicitudcredito() override;

    void FormActivate();
    // Shows the application of the current company with that number and its goods;
    // true when it exists.
    bool openSC(const QString& number);
    // The customer's pending application, when he has one: the message, and that
    // application shown (an insert under way is dropped). True when so.
    bool GetSCCliente(const QString& customer);

    // Field exits; false when the cursor goes back to the field.
    // The customer: his record copied; in the approval, his pending application shown.
    bool DBEdit19Exit();
    bool DBEdit20Exit();  // the pre-invoice: taken over with the application stored
    bool DBEdit38Exit();  // cédula
    bool DBEdit39Exit();  // RNC
    bool editclt_codigoExit();

    void btnBuscarClick();
    void btndocumentosClick();
    void btnImprimirClick();
    void btnPagareClick();
    void BitBtn1Click();
    // The page shown changed: hand-over values, and the navigator on its data set;
    // the goods page is refused while the application is being changed.
    void PageControl1Change();
    // "Aprobar": asks twice, approves, and returns the success text shown in the
    // message window (empty when nothing was done).
    QString btnAprobarClick();

    DataSet& applications() const { return *m_applications; }
    DataSet& goods() const { return *m_goods; }
    RuleGrid* goodsGrid() const { return DBGrid1; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildApplicationDataSet();
    void buildGoodsDataSet();
    // A box of the application's column; a caption names the box in the message of a
    // value that is not of the column's type.
    QLineEdit* boundEdit(const QString& name, const QString& column, bool readOnly = false,
                         const QString& caption = QString());
    QWidget* buildNumberRow();
    QWidget* buildAmountsPanel();
    QWidget* buildGeneralPage();
    QHBoxLayout* buildButtonRow();
    QWidget* buildOtherPage();
    QWidget* buildGoodsPage();
    void setDisplayFormats();
    void wireFields();
    void openPresetCustomer();
    QVariantList goodsParams(const QString& number) const;
    // A cédula or RNC left: another customer than the applicant holding it is refused
    // (the field emptied while editing).
    bool identityExit(const QString& column, void (*check)(SessionContext, const Row&));
    void showApplication();
    void publishHandOver();
    void updateGoodsGrid();
    bool goodsLeaveCell(int row, int column);
    void bindNavigator();
    void detachNavigator();
    void focusOn(const QString& field);
    QString shownNumber() const;
    bool approval() const { return m_policy.approval; }

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;
    const WindowRegistry* m_registry;
    CreditApplicationWindowPolicy m_policy;
    DataSet* m_applications = nullptr;
    DataSet* m_goods = nullptr;
    DataControls* m_controls = nullptr;
    DataControls* m_goodsControls = nullptr;
    FieldExits* m_exits = nullptr;
    CustomerPanel* m_panel = nullptr;
    PendingDocumentBox* m_customerBox = nullptr;  // the approval's customer box
    QVariant m_goodsNumber;    // the number the goods are read for
    QString m_copiedCustomer;  // the customer whose record the row in edit holds
    bool m_creating = true;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit19 = nullptr;
    QLineEdit* DBEdit20 = nullptr;
    QLineEdit* editclt_codigo = nullptr;
    QLabel* lblestado = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnPagare = nullptr;
    QPushButton* btnAprobar = nullptr;
    RuleGrid* DBGrid1 = nullptr;
    Tframedocumentos* framedocumento = nullptr;
};

// The approval of pending credit applications: the application window under the
// approval policy.
class TFAprobacionsolicitudcredito : public TFdefsolicitudcredito {
    Q_OBJECT
public:
    TFAprobacionsolicitudcredito(Tfdatamodulo& dm, DataNavigator* navigator, const WindowRegistry* registry = nullptr,
                                 QWidget* parent = nullptr);
};

}  // namespace quorbit
