#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTableWidget;

namespace quorbit {

class DataNavigator;
class DataSet;
class Tfdatamodulo;

// "Comprantes Fiscales": the company's electronic fiscal receipt types, entered and
// changed through the main window's shared data navigator.
class TFdefComprobantesFiscales : public QWidget {
    Q_OBJECT
public:
    TFdefComprobantesFiscales(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFdefComprobantesFiscales() override;

    void FormActivate();
    DataSet& types() { return *m_types; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;  // the main window's shared navigator
    DataSet* m_types;
    QTableWidget* grdComprobantes;
};

}  // namespace quorbit
