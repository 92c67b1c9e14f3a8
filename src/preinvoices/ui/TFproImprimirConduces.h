#pragma once

#include "preinvoices/DeliveryNoteReport.h"
#include "output/ReportDocument.h"
#include "platform/ui/FieldExits.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;
class TFrameSolicitudReImpresion;

// The delivery-note printing window: "Buscar" finds the delivery notes its fields
// select (usually one invoice's, or one note by its number) and prints them, as the
// half-letter report ReporteConduces or, when the note's type prints on a roll, as
// tickets on the ticket device. A note printed before passes the reprint control;
// every note is marked printed once its output reached a printer or the device.
//
// Opened from the invoice's print (with the invoice handed over), from the
// generation of delivery notes (with the note too) and from the main window's
// quick-access button (empty). The handed-over values are taken at any activation
// that finds them.
class TFproImprimirConduces : public QWidget {
    Q_OBJECT
public:
    explicit TFproImprimirConduces(Tfdatamodulo& dm, QWidget* parent = nullptr);
    ~TFproImprimirConduces() override;

    // Takes the handed-over invoice type, invoice number and note number
    // (TakeDocumentHandOver), at every activation that finds them, and, when an
    // invoice number came over, searches once as soon as the window has opened (a
    // queued "Buscar"). An activation that finds nothing handed over does nothing.
    void FormActivate();
    void edittdo_codigoExit();
    void editalm_codigoExit();
    void btnBuscarClick();
    void btnLimpiarClick();
    // The reprint frame's "Enviar": the request recorded, the window closes.
    void FrameSolicitudReImpresion1btnEnviarClick();

    // Where the report goes. print: straight to the named printer, no dialog; it
    // throws when the printer cannot take it. preview: the maximised preview with its
    // print and cancel dialogs; true when the user printed from it. Tests put their
    // own in place.
    std::function<void(const ReportDocument& doc, const QString& printer)> printReport;
    std::function<bool(const ReportDocument& doc)> previewReport;

    // What the window read at its creation.
    QString ticketDevice() const { return m_ticketDevice; }
    bool priceChangeAllowed() const { return m_priceChangeAllowed; }

private:
    QLineEdit* addEdit(const QString& name);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void showReprintFrame();
    // Prints the report of the result on the printer (none: no direct print), then
    // previews it when the note's type asks for it; true when it reached a printer.
    bool printDeliveryNoteReport(const QList<DeliveryNoteLine>& lines, const QString& printer,
                                 const QList<DeliveryNoteKey>& requestsToUse);

    Tfdatamodulo& m_dm;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QLabel* lblcon_numero;
    QCheckBox* cbVistaPrevia;
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;
    TFrameSolicitudReImpresion* FrameSolicitudReImpresion1;
    ReporteConduces m_report;
    QString m_ticketDevice = QStringLiteral("LPT1");
    bool m_priceChangeAllowed = false;
};

}  // namespace quorbit
