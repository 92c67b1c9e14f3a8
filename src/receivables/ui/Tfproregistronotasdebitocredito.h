#pragma once

#include "receivables/NoteOnAccount.h"
#include "receivables/NotePrint.h"
#include "receivables/ui/ReceivableApplicationPanel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class ReceivableJournalGrid;
class RuleGrid;
class Tfdatamodulo;
class TFrameFacturasporCliente;
class TFrameSolicitudReImpresion;
class Tframedocumentos;
class WindowRegistry;

// "Registro de Notas de Debitos y Creditos": a debit or credit note on a customer's
// account, applied line by line to his pending invoice instalments, and, opened from
// "Devolución de Inicial", the refund of a down payment (credit-side invoice rows). The
// receipt window's twin: it reads its fields and grid into a NoteOnAccount and hands
// it to the note's routines (NoteGridRules for the grid, SaveNoteOnAccount, the load
// and the print), sharing the receipt window's journal grid and frames.
class Tfproregistronotasdebitocredito : public QWidget {
    Q_OBJECT
public:
    Tfproregistronotasdebitocredito(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* parent = nullptr);
    ~Tfproregistronotasdebitocredito() override;

    void FormActivate();
    void edittdo_codigoExit();
    void editclt_codigoExit();
    void editcob_codigoExit();
    void editven_codigoExit();
    void editcdc_codigoExit();
    void editmon_codigoExit();
    void editcaj_codigoExit();
    void editcxc_fechaExit();
    void editcxc_codigoExit();
    void editNetoAplicarExit();
    void btnLimpiarClick();
    void btnNotasClick();
    void SpeedButton1Click();
    void btnBalanceClick();
    void sgBalanceDblClick();
    void btnGrabarClick();
    void BtnImprimirClick();

    // The note as the window holds it.
    NoteOnAccount note() const;

    // Where "Grabar" takes the workstation's time from; a test puts a fixed clock here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Where "Imprimir" sends the note's report (the preview, maximised, whose print
    // button reaches the printer); true when it reached a printer.
    std::function<bool(const ReportDocument&)> outputReport;
    // Asks a supervisor to log in for a reprint of the summary report.
    std::function<std::optional<Row>()> askSupervisor;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- Building and header (Tfproregistronotasdebitocredito.cpp)
    ApplicationPanelPolicy policy();
    void buildLayout();
    void FormCreate();
    bool takeHandOver();
    void showHandedNote();
    std::optional<NoteType> noteType() const;

    // ---- Grid, save, load and print (TfproregistronotasdebitocreditoGrid.cpp)
    // The note over the document the panel reads (read inside an action).
    NoteOnAccount noteOf(const Receipt& document) const;
    void cellLeft(Receipt& r, int row, int column, const QString& value);
    void writeTotals(const NoteOnAccount& n);
    void showNote(const NoteOnAccount& n);

    Tfdatamodulo& m_dm;
    const WindowRegistry* m_registry;
    ReceivableApplicationPanel* m_panel;
    QPushButton* btnBalance;
    QPushButton* btnGrabar;
    QPushButton* BtnImprimir;
    QPushButton* btnNotas;
    QPushButton* SpeedButton1;
    QCheckBox* cbBalance;
    RuleGrid* sgDetalle;
    QTableWidget* sgBalance;
    ReceivableJournalGrid* m_journal = nullptr;
    TFrameFacturasporCliente* framefacturas = nullptr;
    Tframedocumentos* framedocumento = nullptr;
    TFrameSolicitudReImpresion* FrameSolicitudReImpresion1 = nullptr;

    // ---- The window's state beside its fields
    QString tdo_tipo;
    QString tdo_debcre;
    QString ls_estado;
    QString ls_turno;
    QString ls_usr_modimp;
    QString lsFpa;
    QString aTipoFactura;
    QString aNumeroFactura;
    QString m_typeHint;          // the default or preset type (the type edit's hint)
    QString m_conceptAccount;    // the concept's account once it passed (the concept edit's hint)
    QList<ReceiptLine> m_pending;  // the lines of sgBalance, in its order
    bool m_refundMode = false;   // "Devolución de Inicial"
    bool m_presetLocked = false; // the type is fixed by the opener
    qint64 m_presetNumber = 0;   // the note handed over to be loaded, once
    bool aCreada = false;
    bool m_companyButtonDisabled = false;
};

}  // namespace quorbit
