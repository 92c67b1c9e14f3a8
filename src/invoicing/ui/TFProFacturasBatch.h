#pragma once

#include "invoicing/InvoiceReissue.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/HeldPrompt.h"
#include "session/LocationValues.h"

namespace quorbit {

// The re-issue screen's policy: its names, the re-issue print with its own copy of
// the layouts, and no entry of its own (no save checks of imports, no receipt,
// notes, advances, sale agreement or attached documents).
InvoiceScreenPolicy ReissueInvoiceScreenPolicy();

// "Registro de Facturas [Batch]": the invoice screen run to send one saved invoice's
// e-CF again. The e-CF monitor hands the invoice over (PresetDocumentType and
// PresetDocumentNumber, its location in PresetDocumentLocation) with EcfResendMode
// ("R eNCF", the same e-NCF sent again) or EcfReplaceMode ("C eNCF", the invoice
// given the next free e-NCF, then sent); with EcfAutomaticMode the activation runs
// the step without a word and closes the screen. Nothing typed here is ever saved:
// the screen has no save, receipt, notes, advances, sale agreement or attached
// documents. It keeps its own state, so it can be open beside a standard screen; the
// invoice it shows is its own, taken out of the session when handed over.
class TFProFacturasBatch : public TFProFacturas {
    Q_OBJECT
public:
    // `location`: the location of the invoice to work on; when empty, the hand-over
    // PresetDocumentLocation (taken and cleared), else the session's current
    // location. The session is at that location only while one of the screen's own
    // actions runs (activation, the steps, the print), and is left at its own
    // location when the screen closes.
    // Its policy: the re-issue screen's, with its activation (the handed-over invoice
    // loaded at the screen's location, the step run and the screen closed in the
    // automatic mode), the prints
    // ("Factura(F4)" without an e-CF issue, the text invoice with quiet lookups) at
    // the screen's location, and the session's own location back at the close.
    explicit TFProFacturasBatch(Tfdatamodulo& dm, QWidget* parent = nullptr, const QString& location = QString());

    // "R eNCF": the invoice's e-CF issued and sent again under its own e-NCF.
    void btn_ecfClick();
    // "C eNCF": the invoice gets the next free e-NCF of its receipt type, then its
    // e-CF is issued and sent.
    void btnReasignareNCFClick();
    // The e-CF issue of the invoice on screen, sent at once; every message goes
    // through `prompt`. True when its state record was written.
    bool GenerareNCF(Prompt& prompt);

    const QString& workLocation() const { return m_location.CurrentLocation; }

private:
    static InvoiceScreenPolicy policyWithSteps(TFProFacturasBatch* screen);
    void activateAtLocation();
    void afterClose();
    // Loads the handed-over invoice; false when the screen closed instead (no such
    // invoice at this location, or a rejected one).
    bool loadInvoice(const QString& type, int number);
    // Clears the hand-over at once and closes the window once the current event is done.
    void closeScreen();
    void showSteps();
    // The last part of both steps: issues the e-CF outside any transaction (the
    // automatic pass hears none of it), shows what `held` kept, and ends with the
    // information text or `cancelled` followed by the error, unless automatic.
    void issueAndReport(HeldPrompt& held, bool automatic, const QString& cancelled);

    Tfdatamodulo& m_dm;
    LocationValues m_location;        // where the screen works
    LocationValues m_sessionLocation; // the session's own, put back at the close
    QString m_locationIssuesEcf;      // par_loc_ecf of the location, read at activation
    QString m_sendAtOnce;
    bool m_closing = false;
    bool m_viewOnly = false;  // the invoice on screen was handed over to be looked at only
    QPushButton* m_btnReasignar = nullptr;  // btnReasignareNCF
    QPushButton* m_btnEcf = nullptr;        // btn_ecf
};

}  // namespace quorbit
