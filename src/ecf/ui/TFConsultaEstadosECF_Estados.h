#pragma once

#include "ecf/EcfIssueValues.h"
#include "ecf/EcfMonitor.h"
#include "ecf/ui/EcfMonitorListModel.h"
#include "ecf/ui/EcfMonitorPorts.h"
#include "platform/Row.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace quorbit {

class Prompt;
class Tfdatamodulo;
class WindowRegistry;

// The e-CF monitor "Consulta Estado de Facturas": lists the e-CF state records of the
// company's e-CF locations under the current location's RNC, re-checks a document at
// the tax authority, hands documents to the windows that re-send or re-number them,
// and does both by itself in automatic mode.
class TFConsultaEstadosECF_Estados : public QWidget {
    Q_OBJECT
public:
    TFConsultaEstadosECF_Estados(Tfdatamodulo& dm, const WindowRegistry& registry, EcfMonitorPorts ports = {},
                                 QWidget* parent = nullptr);
    ~TFConsultaEstadosECF_Estados() override;

    void FormActivate();
    void SpeedButton1Click();  // "Buscar"
    void QConsultaEStadoECFAfterScroll();
    void SpeedButton3Click();  // "Ver la  Consulta en la Web"
    void SpeedButton4Click();  // "Revisar Estado eNCF"
    void SpeedButton8Click();  // "Reenviar eNCF"
    void SpeedButton2Click();  // "Reasignar eNCF"
    void AutomaticoClick();
    void enviarpendientes();
    void revisarEstadoAutomatico();
    void Timer1Timer();
    void DBGrid1DblClick();

    // The rows "Buscar" listed that the grid has read so far, in grid order.
    QList<Row> listedRows() const;
    // Makes that row current, reading the pages up to it when the grid has not yet.
    void selectRow(int index);
    MonitorTimer& timer() { return *m_timer; }
    bool automaticMode() const { return m_automatic; }
    // The QR image of the selected row's stamp URL (one pixel per module).
    QImage qrImage() const { return m_qrImage; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void buildControls();
    void readSettings(Prompt& prompt);
    EcfMonitorFilter readFilter() const;
    std::optional<Row> selectedRow() const;
    void handOver(EcfHandOverAction action, const std::optional<Row>& row);
    // Lists the filter's records again and makes the row at `index` current, as far
    // as the list still reaches.
    void searchAgainAt(int index);
    QWidget* openWindow(const QString& windowClass);
    void setActionButtonsEnabled(bool enabled);
    // The prompt of the moment: the user's in manual mode; in automatic mode one that
    // writes to the panel and Memo1 and answers No.
    Prompt& currentPrompt();
    void report(const QString& text);
    EcfStatusPanel panel();
    void pause(int ms);
    void activate();
    // Runs one pass of the automatic mode; whatever happens the timer runs again
    // after it while the window is automatic.
    void automaticPass(const std::function<void()>& pass);

    Tfdatamodulo& m_dm;
    const WindowRegistry& m_registry;
    std::unique_ptr<MonitorTimer> m_timer;
    std::shared_ptr<UrlOpener> m_urlOpener;
    std::function<void(int)> m_pause;
    std::unique_ptr<Prompt> m_panelPrompt;

    QString m_locationRnc;
    EcfLocationSettings m_settings;
    EcfServiceUrls m_urls;
    bool m_settingsComplete = false;
    bool m_automatic = false;
    bool m_activating = false;
    EcfMonitorListModel* m_list = nullptr;
    QImage m_qrImage;

    QCheckBox* m_cbLocalidad = nullptr;
    QComboBox* m_dbllocalidad = nullptr;
    QCheckBox* m_cbSustituto = nullptr;
    QLineEdit* m_EditTdo_codigo = nullptr;
    QLabel* m_editdocumento = nullptr;
    QLineEdit* m_EditFac_codigo = nullptr;
    QLineEdit* m_EditNcf_codigo = nullptr;
    QLineEdit* m_editeCF = nullptr;
    QLineEdit* m_editdfecha = nullptr;
    QLineEdit* m_edithfecha = nullptr;
    QLineEdit* m_editcliente = nullptr;
    QLineEdit* m_editfac_fecha = nullptr;
    QComboBox* m_cbOpciones = nullptr;
    QTableView* m_DBGrid1 = nullptr;
    QPlainTextEdit* m_DBMemo2 = nullptr;
    QPlainTextEdit* m_memoUrl = nullptr;
    QLabel* m_QrCodeImagen = nullptr;
    QPlainTextEdit* m_Memo1 = nullptr;
    QLabel* m_Panel_Mensaes = nullptr;
    QLabel* m_AUTOMAT = nullptr;
    QPushButton* m_Automatico = nullptr;
    QPushButton* m_SpeedButton1 = nullptr;
    QPushButton* m_SpeedButton4 = nullptr;
    QPushButton* m_SpeedButton8 = nullptr;
    QPushButton* m_SpeedButton2 = nullptr;
    QPushButton* m_SpeedButton3 = nullptr;
};

// Registers the windows of this library that ShowChildForm opens by class name (the
// monitor "TFConsultaEstadosECF_Estados").
void RegisterEcfWindows(WindowRegistry& registry, Tfdatamodulo& dm);

}  // namespace quorbit
