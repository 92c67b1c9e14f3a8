#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace quorbit {

class DataControls;
class DataNavigator;
class DataSet;
class Tfdatamodulo;

// "Clases de comprobantes fiscales": the fiscal receipt classes of the company and,
// on the second page, the sequences per location of the class in view. Rows are
// entered through the main window's shared data navigator, which the window points at
// the data set of the page in view.
class TFdefClasesDocumentos : public QWidget {
    Q_OBJECT
public:
    TFdefClasesDocumentos(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFdefClasesDocumentos() override;

    void FormActivate();
    // The page in view changed: the navigator goes to its data set; the location page
    // reads the rows of the class in view again.
    void PageControlChange();

    DataSet& classes() { return *m_classes; }
    DataSet& locations() { return *m_locations; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void pointNavigator();

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;  // the main window's shared navigator
    QString m_company;
    DataSet* m_classes;
    DataSet* m_locations;
    QTabWidget* PageControl1;
    QTableWidget* grdClases;
    QTableWidget* grdLocalidades;
    QLineEdit* edtcld_codigo;
    QLineEdit* edtcld_descripcion;
};

}  // namespace quorbit
