#pragma once

#include "session/SearchWindowsQueries.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace quorbit {

class SearchPageModel;

// The article search: articles of the company and inventory type by part of their
// code, description or reference, or by whole bar code, with price including tax and
// stock; a double-click shows the article's stock per warehouse. OK accepts the
// current row, whose code articleCode() gives. The grid shows the first page of
// the articles found at once and reads more as it is scrolled.
class TFConsultarArticulos : public QDialog {
    Q_OBJECT
public:
    TFConsultarArticulos(SessionContext ctx, QWidget* parent = nullptr);
    ~TFConsultarArticulos() override;

    QString articleCode() const;
    ArticleSearchBy searchBy() const;
    void runQuery();
    void showStock();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choiceChanged();

    SessionContext m_ctx;
    bool m_activated = false;
    QRadioButton* rbCodigo = nullptr;
    QRadioButton* rbDescripcion = nullptr;
    QRadioButton* rbReferencia = nullptr;
    QRadioButton* rbCodigoBarra = nullptr;
    QLabel* lblDigite = nullptr;
    QLineEdit* edtBuscar = nullptr;
    SearchPageModel* m_articles = nullptr;
    QTableView* grdArticulos = nullptr;
    QGroupBox* pnlExistencia = nullptr;
    QTableWidget* grdExistencia = nullptr;
    QPushButton* btnCerrar = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;
};

// "STOP!!! No se puede borrar ningún registro en esta pantalla."
QString SearchWindowCannotDelete();

}  // namespace quorbit
