#pragma once

#include "platform/Errors.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// Delivery notes ("conduces") issued against a saved invoice: the invoice lines that
// still have goods to deliver are listed, the user marks lines, sets quantities and
// serial numbers, and the note is written in one transaction with the invoice lines'
// delivered and pending quantities and, unless delivery notes are informative, the
// inventory transaction that takes the goods out of the warehouses.

// One invoice line with goods still to deliver, as the window's line grid shows it.
struct PendingDeliveryLine {
    bool marked = false;          // "#": the line goes into the note
    QString alm_codigo;
    QString art_codigo;
    QString art_descripcion;
    QString art_referencia;
    QString serial;               // typed on the line
    double quantity = 0;          // to deliver now: dfa_entregar when above 0, else the pending quantity
    double dfa_pendientes = 0;
    double dfa_entregadas = 0;
    qint64 dfa_item = 0;          // the invoice line this row delivers
    bool requiresSerial = false;  // art_control_serie_despacho 'S'
};

// What the search of an invoice's pending lines found.
struct PendingDeliverySearch {
    QList<PendingDeliveryLine> lines;
    // From the first line's invoice.
    QString ven_codigo;
    QString clt_codigo;
    QString alm_codigo;
    QDate fac_fecha;
    // A cash sale (its type does not affect receivables): the walk-in customer's name
    // and address stored with the invoice ("clt_direccion clt_descripcion"); unset for
    // a sale on credit or a cash sale without a walk-in row.
    std::optional<QString> walkInName;
    std::optional<QString> walkInAddress;
};

// The invoice lines of the current company and location with a pending quantity
// above 0: of the type (blank: any), of invoice numbers from `from` to `to` (unset:
// no bound), of the warehouse (blank: any), in invoice order and then line order.
// A voided invoice (fac_estado 'R') lists nothing. No line: Refusal "No se encontraron
// registros.!".
PendingDeliverySearch SearchPendingDeliveryLines(SessionContext ctx, const QString& invoiceType,
                                                 std::optional<qint64> from, std::optional<qint64> to,
                                                 const QString& warehouse);

// The invoice type typed in the header: its description. A type that does not exist
// or is not of type "FT": Refusal "Este documento debe ser de tipo Factura.!".
QString CheckInvoiceType(SessionContext ctx, const QString& invoiceType);

// A saved delivery note of the current company and location (the session's delivery
// note type): the invoice it belongs to, its seller and its customer. No row: Refusal
// "Conduce no encontrado.".
struct SavedDeliveryNote {
    QString tdo_codigo_factura;
    qint64 fac_numero = 0;
    QString ven_codigo;
    QString clt_codigo;
};
SavedDeliveryNote FindDeliveryNote(SessionContext ctx, qint64 number);

// A choice of the vehicle and driver lists: code and what the list shows.
struct ListChoice {
    QString code;
    QString text;
};
// The current company's transport vehicles by description.
QList<ListChoice> TransportVehicles(SessionContext ctx);
// The current company's drivers by name.
QList<ListChoice> Drivers(SessionContext ctx);

// The grid's rules. Typing is taken only in the reference, serial, quantity and
// invoice-line columns.
enum DeliveryGridColumn {
    kColMark = 0,
    kColWarehouse = 1,
    kColArticle = 2,
    kColDescription = 3,
    kColReference = 4,
    kColSerial = 5,
    kColQuantity = 6,
    kColPending = 7,
    kColDelivered = 8,
    kColItem = 9,
    kColSerialRequired = 10,
    kDeliveryGridColumns = 11,
};
bool DeliveryGridColumnTakesTyping(int column);
// The mark after a double click: an empty mark becomes "#", any other becomes empty.
QString ToggledDeliveryMark(const QString& mark);
// The quantity a row may not exceed on Enter or at generation: above the pending
// quantity, or not above 0 for a marked row, is not valid.
bool DeliveryQuantityValid(double quantity, double pending);
// The first marked row whose quantity is not above 0 or exceeds what is pending; -1
// when every marked row is valid.
int FirstInvalidDeliveryRow(const QList<PendingDeliveryLine>& lines);

// A quantity as the grid shows it ("#,0.00": 1,234.50) and read back from a cell
// with the one reader of typed numbers: a blank reads 0, a text that is no number
// ("1,0", "1e2", "1.000,50") is refused with the reader's message.
QString FormatDeliveryQuantity(double quantity);
double ParseDeliveryQuantity(const QString& text);

// Everything the generation writes, as the window holds it.
struct DeliveryNoteRequest {
    QString invoiceType;
    qint64 invoiceNumber = 0;   // 0: none typed
    QDate invoiceDate;          // remembered by the search
    QString ven_codigo;         // remembered by the search
    QString clt_codigo;
    QString mtr_codigo;         // vehicle
    QString cho_codigo;         // driver
    QString address;            // "Enviado a"
    QString comment;
    bool started = true;        // "Iniciar"
    bool sent = true;           // "Enviar"
    QList<PendingDeliveryLine> lines;
};

// The checks before the confirmations, each a Refusal whose focus names the field:
// invoice type or number blank (silent, focus only: "edittdo_codigo",
// "editfad_codigod"); "Debe especificar un transporte." ("dblmedio"); "Debe
// especificar un chofer" ("dblChofer"); the listed rows whose article requires a serial
// and have none, marked or not ("Estos productos: A1, B2, requieren serie para el
// conduce."); a marked row whose quantity is not above 0 or exceeds what is pending
// ("Error!!! Cantidad no valida.", focus "sgTransacciones", the row is
// FirstInvalidDeliveryRow); no marked row ("Debe marcar al menos un producto para el
// conduce.", focus "sgTransacciones"); the billing parameters without a delivery-note
// type ("Debe definir el tipo de documento para los conduces.!").
void CheckDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request);

// How the note is written.
struct DeliveryNoteOptions {
    bool informative = false;   // par_conduce_informativo 'S': no inventory, no stock
    QDateTime workstationNow;   // the workstation's date and time
};

// The checked note written inside the caller's transaction: its number taken from
// the counter of the session's DeliveryNoteDocumentType, one `conduces` row per marked
// row (its item the row's index in the grid), each invoice line's pending and
// delivered quantities moved by one statement that requires the pending quantity to
// cover the delivery, and unless informative the inventory transaction of the note's
// stock lines with their stock movements. Returns the note's number. Throws what
// stops it (a Refusal for the counter, the invoice line and the stock; any database
// error); DeliveryNoteRowsError when the note's rows or the invoice lines failed.
qint64 WriteDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request, const DeliveryNoteOptions& options);

// A failure while writing the note's rows or moving the invoice lines.
class DeliveryNoteRowsError : public UserError {
public:
    using UserError::UserError;
};

// The generation in a transaction of its own: WriteDeliveryNote, committed. On a
// failure the transaction is rolled back and then the failure is shown: a failure of
// the rows first as "Proceso cancelado debido al siguiente mensaje: " + the text, then,
// for every failure, "Proceso Cancelado debido al siguiente mensaje: " + the text. The
// note's number, or nothing when it failed. Called inside a transaction of the
// caller's, it writes there, neither commits nor rolls back, shows nothing and lets
// its failure go to the caller.
std::optional<qint64> GenerateDeliveryNote(SessionContext ctx, const DeliveryNoteRequest& request,
                                           const DeliveryNoteOptions& options);

// The billing parameters the window reads when it is made.
struct DeliveryNoteSettings {
    bool informative = false;    // par_conduce_informativo 'S'
    bool stockControl = false;   // par_controlar_existencia_pos 'S'
};
DeliveryNoteSettings ReadDeliveryNoteSettings(SessionContext ctx);

// What "Imprimir" hands to the printing window. An invoice or note number that is
// blank or not a whole number above 0: Refusal "Debe especificar el número de factura
// y el número de conduce." (focus on the field at fault).
struct DeliveryNotePrintHandover {
    QString invoiceType;
    int invoiceNumber = 0;
    int noteNumber = 0;
};
DeliveryNotePrintHandover DeliveryNotePrintValues(const QString& invoiceType, const QString& invoiceNumber,
                                                  const QString& noteNumber);

}  // namespace quorbit
