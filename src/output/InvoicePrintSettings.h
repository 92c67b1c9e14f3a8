#pragma once

#include "output/ReportLayout.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quorbit {

// What the print flow sets on the layouts before it runs one: captions, visibility and
// font styles by component name, the payment memo, the device, copies and page height.
struct InvoicePrintSettings {
    QMap<QString, QString> captions;
    QMap<QString, bool> visible;
    QMap<QString, QString> fontStyle;  // "bold", "bold underline", "underline", "" (none)
    QStringList paymentMemo;           // memfpaft
    bool toScreen = false;             // a preview instead of the printer
    int copies = 1;
    double pageHeightInches = 11;
    QString logoFile;                  // the location's logo when the type shows it
    QDate invoiceDate;
};

// What running a layout did: whether output reached a printer or a file (a preview
// that was only looked at did not print the invoice).
struct LayoutRun {
    bool printed = false;
};

// Sets the flow's captions, visibility (of components and bands) and font styles on
// a layout, for the names the layout has; other names belong to other layouts.
void ApplyPrintSettings(ReportLayout& layout, const InvoicePrintSettings& settings);

}  // namespace quorbit
