#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QTabWidget;
class QComboBox;

namespace quorbit {

class DataControls;
class DataNavigator;
class DataSet;
class Tfdatamodulo;

// "Definición de Compañías": the companies, their parameters, divisions, location
// groups and locations with their e-CF settings, changed through the main window's
// shared navigator, which follows the page in view. The company browsed here stays
// the window's own: the session's current company does not change under the other
// windows.
class TFDefCompanias : public QWidget {
    Q_OBJECT
public:
    explicit TFDefCompanias(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFDefCompanias() override;

    void FormActivate();
    // Points the navigator at the data set of the page.
    void PageControlChange();
    // Leaving an RNC field of a row being inserted or edited; false when the focus must
    // go back to it.
    bool editCia_rncExit();
    bool editLoc_rncExit();

    // The company in view (the window's own), and the data sets for tests.
    QString browsedCompany() const;
    DataSet& companies() const { return *m_companies; }
    DataSet& divisions() const { return *m_divisions; }
    DataSet& locations() const { return *m_locations; }
    DataSet& locationGroups() const { return *m_groups; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool rncExit(DataSet& dataSet, QLineEdit* edit, const QString& descriptionColumn);
    void companyChanged();
    void detachNavigator();

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;  // the main window's shared navigator
    DataSet* m_companies;
    DataSet* m_divisions;
    DataSet* m_locations;
    DataSet* m_groups;
    DataControls* m_locationControls = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* editCia_rnc = nullptr;
    QLineEdit* editLoc_rnc = nullptr;
    QComboBox* cbAlmDefault = nullptr;
    QComboBox* cbGrupo = nullptr;
};

}  // namespace quorbit
