#pragma once

#include "output/InvoicePrintSettings.h"
#include "output/LetterInvoiceLayouts.h"
#include "output/ReportDocument.h"
#include "session/SessionContext.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace quorbit {

class CustomerFormat0001;
class CustomerFormat0004;
class RollReceipt;

// Whose copy of the sale layouts runs: the invoice screen's, the re-issue screen's, the
// point of sale's or the interest-transparent screen's (each screen's layouts differ
// in their band events; the interest-transparent screen shares the invoice screen's
// roll receipt and formato0001).
// The transport-vehicle screen has its own ppReport1 and roll receipt, and prints
// the interest-transparent screen's formato0004.
enum class LayoutScreen { InvoiceScreen, ReissueScreen, PointOfSale, InterestTransparent, TransportVehicle };

// Runs the print flow's layouts ("rPuntoVenta", "ppReport1", "ppReport10",
// "ppReport11", "formato0001", "formato0004") for a saved invoice, as a sales screen
// prints them: it reads the invoice, sets the flow's captions and visibility on the
// layout, runs the layout's band events with the screen's values, and shows the result
// in a preview or sends it to the printer. The layouts are made at their first use and
// kept between runs, as the flow expects its captions to persist.
//
//   InvoiceLayoutRunner runner(LayoutScreen::PointOfSale, window);
//   hooks.runLayout = [&](const QString& layout, const InvoicePrintSettings& settings) {
//       return runner.run(ctx, layout, settings, type, number, screenValues);
//   };
class InvoiceLayoutRunner {
public:
    // Where a document goes: the printer (with its copies) or a preview window.
    using PrintOutput = std::function<void(const ReportDocument& doc, int copies)>;
    using PreviewOutput = std::function<void(const ReportDocument& doc)>;

    // `parent`: the window the preview opens over.
    InvoiceLayoutRunner(LayoutScreen screen, QWidget* parent);
    ~InvoiceLayoutRunner();
    InvoiceLayoutRunner(const InvoiceLayoutRunner&) = delete;
    InvoiceLayoutRunner& operator=(const InvoiceLayoutRunner&) = delete;

    // Replaces the printer (a PDF file, for instance) or the preview window; an empty
    // function restores the default (the system's default printer, the preview window).
    void setPrintOutput(PrintOutput output) { m_print = std::move(output); }
    void setPreviewOutput(PreviewOutput output) { m_preview = std::move(output); }

    // Runs the layout for the invoice (document type, number) of the session's company
    // and location. `screen` carries what the screen shows: the customer's name (it
    // replaces the stored one), the quantity and pieces captions, the unit breakdown,
    // the location indicator; the location's e-CF flag is read here. A preview is not
    // a print (`printed` false); a layout it does not know shows "El formato de
    // impresión … no está disponible." and prints nothing. Errors (no such invoice, a
    // logo that cannot be read, a printer that fails) propagate as UserError.
    LayoutRun run(SessionContext ctx, const QString& layout, const InvoicePrintSettings& settings,
                  const QString& documentType, qint64 number, const LetterScreenValues& screen);

    // The document the layout makes for the invoice, named after the invoice, without
    // sending it anywhere (a PDF of it, for instance). The same reading and errors as
    // run(); a layout it does not know throws UserError with the message run() shows.
    ReportDocument document(SessionContext ctx, const QString& layout, const InvoicePrintSettings& settings,
                            const QString& documentType, qint64 number, const LetterScreenValues& screen);

private:
    ReportDocument render(SessionContext ctx, const QString& layout, const InvoicePrintSettings& settings,
                          const QString& documentType, qint64 number, LetterScreenValues screen);

    LayoutScreen m_screen;
    QPointer<QWidget> m_parent;
    PrintOutput m_print;
    PreviewOutput m_preview;
    std::unique_ptr<RollReceipt> m_rollReceipt;
    std::unique_ptr<LetterInvoiceLayouts> m_letterLayouts;
    std::unique_ptr<CustomerFormat0001> m_formato0001;
    std::unique_ptr<CustomerFormat0004> m_formato0004;
};

}  // namespace quorbit
