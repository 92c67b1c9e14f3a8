#pragma once

#include "output/ReportDocument.h"
#include "output/ReportPageStore.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace quorbit {

// The widget side of the report layer: printers and the preview window.

// Which printer a report goes to.
struct ReportPrinterChoice {
    QString printerName;  // empty: the system's default printer
    int copies = 1;
};

// Sets the printer up for the document: its page size (an 80 mm roll gets a page as
// long as its content), no margins of its own (the layout has them), full page, the
// copies.
void ConfigureReportPrinter(QPrinter& printer, const ReportDocument& doc, int copies = 1);

// Whether the named printer (empty: the system's default one) is there to print on.
bool ReportPrinterAvailable(const QString& printerName = QString());

// Prints the document on the named printer (or the default one). UserError when the
// printer is not there or cannot be opened.
void PrintReport(const ReportDocument& doc, const ReportPrinterChoice& choice);

// A preview window of the document, set up but not shown: its pages are drawn when
// it asks for them. `maximised`: it opens maximised when shown.
std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const ReportDocument& doc, QWidget* parent,
                                                         bool maximised = true);

// Shows the preview window and waits until the user closes it.
void PreviewReport(const ReportDocument& doc, QWidget* parent, bool maximised = true);

// The same for pages kept in a page store (ReportPagesPreview): it draws the page
// it shows; printing and exporting draw the pages one at a time.
void PreviewReportPages(std::shared_ptr<const ReportPageStore> pages, QWidget* parent, bool maximised = true);

// One print of a report window whose report may run to thousands of pages. The
// layout hands its pages to sink(). With the window's whole-document output set
// (what tests read) they are gathered into a document for it; otherwise they are
// kept in a page store as they come, and deliver() gives the store to the pages
// output (the window's preview), so that no more than a page is held.
class ReportWindowPrint {
public:
    using DocumentOutput = std::function<void(const ReportDocument&)>;
    using PagesOutput = std::function<void(std::shared_ptr<const ReportPageStore>)>;

    ReportWindowPrint(DocumentOutput document, PagesOutput pages);
    ReportPageSink& sink();
    void deliver();

private:
    DocumentOutput m_document;
    PagesOutput m_pages;
    ReportDocumentCollector m_collector;
    std::shared_ptr<ReportPageStore> m_store;
};

}  // namespace quorbit
