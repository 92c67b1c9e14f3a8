#pragma once

#include "returns/ReturnPrint.h"
#include "output/FiscalPrinterSetup.h"
#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"
#include "returns/ReturnDocument.h"
#include "returns/ReturnInvoice.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class EcfRejectionPanel;

class EcfSleeper;
class FiscalPrinterMaker;
class ReturnDetailGrid;
class ReturnInvoicePicker;
class ReturnTotalsStrip;
class Tfdatamodulo;

// "Devoluciones de Ventas": a sales return against one posted invoice of the current
// company and location. The window keeps the return in its fields, the detail grid
// and the totals strip; its rules are the returns engine's (ReturnHeaderRules,
// ReturnInvoice, ReturnLines) and its save is SaveReturn, each called with the
// document-kind policy, so that the credit-note window can share them. Besides its
// fields it keeps the return's state (ReturnState) and the fiscal printer opened
// with it.
class TFProDevoluciones : public QWidget {
    Q_OBJECT
public:
    // The fiscal printer is made by `printerMaker` (the configured port's line
    // printers when none is given).
    explicit TFProDevoluciones(Tfdatamodulo& dm, QWidget* parent = nullptr,
                               std::unique_ptr<FiscalPrinterMaker> printerMaker = {});
    // Stops watching the application's focus before the controls go.
    ~TFProDevoluciones() override;

    void FormActivate();

    bool editTdo_codigoExit();
    void edittdo_codigo_referenciaExit();
    void editfac_codigo_referenciaExit();
    void editdev_codigoExit();
    void editdev_fechaExit();
    void editclt_codigoExit();
    void editven_codigoExit();
    void editcpa_codigoExit();
    void editalm_codigoExit();
    void Editfpa_codigoExit();
    void editcaj_codigoExit();

    void BitBtn7Click();
    void btnLimpiarClick();
    void btnGrabarClick();
    void btnImprimirClick();
    // The e-CF monitor's two buttons (TFProDevolucionesEcf.cpp): " R eNCF" sends the
    // return's e-CF again, "C eNCF" gives it a new e-NCF and sends that.
    void btnReenviarencfClick();
    void btncambiarencfClick();

    // The return as the window holds it: its fields, the grid's lines and the totals.
    ReturnDocument document() const;
    const ReturnState& state() const { return m_state; }
    // Whether the fiscal printer answered when the window was made.
    bool fiscalPrinterReady() const { return gbImpresionFiscal; }
    const QString& fiscalPrinterId() const { return m_fiscalPrinterId; }

    // Where "Grabar" takes the workstation's time from; a test puts a fixed clock here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Where the e-CF issue waits its fixed pauses (the blocking one when none is set);
    // a test puts a recorder here.
    EcfSleeper* ecfSleeper = nullptr;
    // Where "Imprimir" shows the return's report: a preview that is not modal, from
    // which it prints. A test records it here.
    std::function<void(const ReportDocument&)> outputReport;
    // The fiscal output of each printer kind (a test records it here); unset: the
    // output of the printer the window opened; null: the report prints, as for a
    // printer that did not answer.
    std::function<ReturnFiscalOutput*(FiscalPrinterKind)> fiscalOutput;

protected:
    // What a window built on this one under another document kind shows differently.
    struct WindowSetup {
        QString objectName;              // the window's object name
        QString caption;                 // its title
        QString formName;                // CurrentFormName while it is active
        QString invoiceNumberCaption;    // the label of editfac_codigo_referencia
        bool upperCaseDrawerAndPayment = false;  // editcaj_codigo and Editfpa_codigo force upper case
        bool ecfButtonsShareOnePlace = false;    // " R eNCF" and "C eNCF" stand in one place
    };
    // The window under `kind` (the credit-note window passes its own).
    TFProDevoluciones(Tfdatamodulo& dm, const ReturnDocumentKind& kind, const WindowSetup& setup, QWidget* parent,
                      std::unique_ptr<FiscalPrinterMaker> printerMaker);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Building and life (TFProDevoluciones.cpp)
    QLineEdit* addEdit(const QString& name, bool input);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    void focusField(const QString& name);
    void buildLayout(const WindowSetup& setup);
    void FormCreate();
    void readPrinterSettings();
    void activate();

    // ---- Header exits (TFProDevolucionesHeader.cpp)
    QDate returnDate() const;
    bool savedReturnShown() const;
    void setReferenceLocked(bool locked);
    // The invoice's currency and rate, kept for the save and shown beside the totals
    // (the totals and lines are in that currency); blank clears them.
    void setCurrency(const QString& currency, double rate);
    ReturnTaxSettings taxSettings() const;
    // The payment method's description; a kind that asks for a credit method refuses
    // another when `checkCredit` (typed or saved), not when a saved document is shown.
    void paymentMethodExit(bool checkCredit);

    // ---- Reference invoice (TFProDevolucionesInvoice.cpp)
    bool callUpInvoice();
    void fillFromInvoice(const ReferenceInvoice& invoice, const QString& warehouse);
    void recomputeInvoiceBalance();

    // ---- Saved return and save (TFProDevolucionesSave.cpp)
    void loadReturn(const SavedReturn& saved);

    // ---- The return's e-CF (TFProDevolucionesEcf.cpp)
    bool issueEcf();

    // ---- The print (TFProDevolucionesPrint.cpp)
    // The print of the shown return; `issueEcf` false after the re-issue buttons,
    // which have just sent it.
    void printReturn(bool issueEcf);
    void showReportPreview(const ReportDocument& doc);
    // The fiscal output of the printer the window opened, fed with what it shows.
    ReturnFiscalOutput* ownFiscalOutput(FiscalPrinterKind kind);

    Tfdatamodulo& m_dm;
    const ReturnDocumentKind& m_kind;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QPushButton* btnGrabar;
    QPushButton* btnImprimir;
    QPushButton* btnLimpiar;
    QPushButton* btnReenviarencf;
    QPushButton* btncambiarencf;
    EcfRejectionPanel* paneldgii;  // the rejection panel, without its re-number strip
    QLabel* Panel_Mensaes;
    ReturnTotalsStrip* m_totals;
    QLabel* lblMoneda;  // the currency of the totals ("Moneda: USD  Tasa: 60.50")
    ReturnDetailGrid* sgDetalle;
    ReturnInvoicePicker* pnldetalle;  // none when the lines are not picked from the invoice
    QString m_formName;

    // ---- The window's state beside its fields
    ReturnState m_state;
    bool gbImpresionFiscal = false;
    QString m_fiscalPrinterId;         // line 5 of puertopvta.txt
    // The two working texts the type-34 e-CF filler takes as province and municipality.
    QString m_ecfProvinceText;
    QString m_ecfMunicipalityText;
    std::unique_ptr<FiscalPrinterMaker> m_printerMaker;
    FiscalPrinterSetup m_printer;
    std::unique_ptr<ReturnFiscalOutput> m_fiscalOutput;  // the output of the last fiscal print
    bool m_activated = false;
    bool m_activating = false;
    bool m_shownOnce = false;  // the first showing puts the cursor in the document type
};

}  // namespace quorbit
