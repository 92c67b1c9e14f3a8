#pragma once

#include "receivables/Receipt.h"

#include "platform/Row.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quorbit {

struct Session;
class ReceivableApplicationPanel;
class Tfdatamodulo;

// What the receipt window and the queued-receipt window share of their headers.

// The receipt's header fields as the window's edits hold them (read through `text`,
// trimmed): type, number, date and due date ("dd/mm/yyyy"), customer and name,
// collector, seller, cash register, currency and reference.
void ReadReceiptHeaderFields(Receipt& receipt, const std::function<QString(const QString&)>& text);

// Shows a refusal in the system message window (SystemMessageText and "Tfmensage"):
// the main window's child when the screen stands in it, else a window of its own.
void OpenSystemMessage(Session& session, QWidget* screen, const QString& message);

// Whether a receipt window (the receipt, the queued receipt) takes documents of a type
// (its row of tipos_documentos): receipts and other income (RI, OI) and the credit side
// of the invoice class (a down-payment receipt).
bool ReceiptWindowTakesType(const Row& type);

// "El tipo de documento 'XX'" followed by the refusal's rest.
QString TypeRefusalText(const QString& code, const QString& rest);

// The document type typed in a receipt window (edittdo_codigo), its description shown
// in editDocumento. An unknown type, or one that does not affect receivables, is
// refused in the system message window and the cursor goes back to the box. The type's
// row; nothing for an empty box or a refused type.
std::optional<Row> ReceivableTypeExit(ReceivableApplicationPanel& panel, Tfdatamodulo& dm, QWidget* screen);

}  // namespace quorbit
