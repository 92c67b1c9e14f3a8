#pragma once

#include "receivables/Receipt.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorbit {

struct Session;

// What the receipt window and the queued-receipt window share of their headers.

// The receipt's header fields as the window's edits hold them (read through `text`,
// trimmed): type, number, date and due date ("dd/mm/yyyy"), customer and name,
// collector, seller, cash register, currency and reference.
void ReadReceiptHeaderFields(Receipt& receipt, const std::function<QString(const QString&)>& text);

// Shows a refusal in the system message window (SystemMessageText and "Tfmensage"):
// the main window's child when the screen stands in it, else a window of its own.
void OpenSystemMessage(Session& session, QWidget* screen, const QString& message);

}  // namespace quorbit
