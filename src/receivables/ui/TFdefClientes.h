#pragma once

#include "receivables/CustomerRecord.h"

#include "output/ReportDocument.h"

#include <QPointer>
#include <functional>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quorbit {

class CustomerPanel;
class DataControls;
class DataNavigator;
class DataSet;
class FieldExits;
class Tfdatamodulo;
class Tframedocumentos;
class WindowRegistry;

// "Clientes": customers with their personal and commercial references, co-signer,
// spouse and jobs, edited through the main window's shared navigator, which follows
// the page in view. The rules of the record are those of CustomerRecord; the window
// runs them in its data sets' steps and field exits.
class TFdefClientes : public QWidget {
    Q_OBJECT
public:
    TFdefClientes(Tfdatamodulo& dm, const WindowRegistry* registry, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFdefClientes() override;

    void FormActivate();
    // Shows the customer of that code (true when found); "-1" shows none.
    bool openCliente(const QString& aCodigo);
    // Points the navigator at the data set of the page; false when the page change was
    // refused (the first page is shown again).
    bool PageControl1Change();

    bool DBEdit39Exit();       // RNC
    bool editclt_cedulaExit(); // cédula
    void editclt_codigoExit(); // the code looked up
    // Runs the exit of a field of the window, by object name, as leaving it does.
    void fieldExit(const QString& objectName);
    void btnBuscarClick();
    void btnAnexoClick();
    void btnSolicitudCreditoClick();
    void btnImprimirClick();

    DataSet& customers() const { return *m_customer; }
    DataSet& references() const { return *m_references; }
    DataSet& commercialReferences() const { return *m_commercial; }
    DataSet& cosigner() const { return *m_cosigner; }
    DataSet& spouse() const { return *m_spouse; }
    DataSet& jobs() const { return *m_jobs; }
    // Where the customer file goes (the preview, maximised; tests keep the document).
    std::function<void(const ReportDocument&)> showReport;
    // Where default_cliente.ini is read (the program's folder unless a test says).
    void setDefaultsFile(const QString& path) { m_defaultsFile = path; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCustomerDataSet();
    void buildCompanionDataSets();
    QHBoxLayout* buildCodeRow();
    QWidget* buildGeneralTab();
    QPlainTextEdit* buildRemarksMemo();
    QComboBox* buildCountryChoice();
    QHBoxLayout* buildGeneralButtonRow();
    QWidget* buildOtherTab();
    QGridLayout* buildOtherFieldGrid();
    QWidget* buildReferencesTab();
    QWidget* buildCommercialTab();
    QWidget* buildCosignerTab();
    QWidget* buildSpouseTab();
    QWidget* buildJobsTab();
    bool identityExit(const QString& field, const std::function<bool()>& check);
    void customerShown();
    void applyIdentityLock();
    void detachNavigator();
    void bindNavigator(DataSet* dataSet);
    DataSet* companion(const QString& table, const QStringList& key);
    SessionContext ctx();

    Tfdatamodulo& m_dm;
    const WindowRegistry* m_registry;
    QPointer<DataNavigator> m_navigator;
    DataSet* m_customer;
    DataSet* m_references;
    DataSet* m_commercial;
    DataSet* m_cosigner;
    DataSet* m_spouse;
    DataSet* m_jobs;
    DataControls* m_customerControls;
    FieldExits* m_exits;
    CustomerPanel* m_panel;
    CustomerRights m_rights;
    QString m_defaultClass;
    QString m_defaultsFile;
    QString m_auditBefore;
    bool m_openingEmpty = false;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* editclt_codigo = nullptr;
    QWidget* dbgrdRefComerciales = nullptr;
    QCheckBox* cbBuroCredito = nullptr;
    Tframedocumentos* framedocumento = nullptr;
};

}  // namespace quorbit
