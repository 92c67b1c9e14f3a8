#pragma once

#include "output/FiscalFilings.h"
#include "output/FiscalInvoiceList.h"
#include "output/ReportDocument.h"
#include "output/ReportPageStore.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Relación de Facturas (Comprobantes Fiscales)": the monthly tax filings of the
// current company. Without "Formato Renta" it previews the invoice list of the period;
// with it, the chosen filing: the 607 or 608 file, or the IT-1 annex (previewed). The
// 608 takes the cancellation type chosen in "Tipo de Anulación"; the annex covers the
// user's companies while "Todas las Empresas" is ticked, else the current one.
class TFRepFacturasComprobantesFiscales : public QWidget {
    Q_OBJECT
public:
    explicit TFRepFacturasComprobantesFiscales(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // The ids of rgRenta's choices.
    enum Filing { Filing607 = 0, Filing608 = 1, FilingAnexoIT1 = 2 };

    void FormActivate();
    void cbRentaClick();
    void rgRentaClick();
    void btnImprimirClick();

    // The filing of the window's choices; the dates already read.
    FiscalFilingRequest filingRequest(const QDate& from, const QDate& to) const;

    // Where a report goes: the maximised preview (the invoice list's pages kept in a
    // page store as they are drawn, the preview drawing the page it shows); a test
    // sets reportOutput to take every report as a whole document.
    std::function<void(const ReportDocument&)> reportOutput;
    std::function<void(std::shared_ptr<const ReportPageStore>)> reportPages;
    // The filings the window runs; a test puts its own in their place.
    std::function<FiscalFilingResult(SessionContext, const FiscalFilingRequest&)> run607 = Get607;
    std::function<FiscalFilingResult(SessionContext, const FiscalFilingRequest&)> run608 = Get608;
    std::function<ReportDocument(SessionContext, const FiscalFilingRequest&)> runAnexoIT1 = GetAnexoIT1;

private:
    void run();

    Tfdatamodulo& m_dm;
    FiscalInvoiceListLayout m_layout;
    QPlainTextEdit* mmoLocalidad;
    QLineEdit* editfac_fechad;
    QLineEdit* editfac_fechah;
    QLineEdit* editncf_codigo;
    QGroupBox* rgEstado;
    QButtonGroup* m_estado = nullptr;
    QGroupBox* rgOrden;
    QButtonGroup* m_orden = nullptr;
    QCheckBox* cbRenta;
    QGroupBox* rgRenta;
    QButtonGroup* m_renta = nullptr;
    QCheckBox* cbtodaempresas;
    QComboBox* cbTipoAnulacion;
    QPushButton* btnImprimir;
};

}  // namespace quorbit
