#include "output/ui/ReportPrinting.h"

#include "output/ReportPainter.h"
#include "output/ui/ReportPagesPreview.h"
#include "platform/Errors.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace quorbit {

void ConfigureReportPrinter(QPrinter& printer, const ReportDocument& doc, int copies)
{
    printer.setDocName(doc.name);
    printer.setCopyCount(qMax(1, copies));
    const QPageSize size(doc.pageSizeMm, QPageSize::Millimeter, doc.name, QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setFullPage(true);
}

bool ReportPrinterAvailable(const QString& printerName)
{
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    return !info.isNull();
}

void PrintReport(const ReportDocument& doc, const ReportPrinterChoice& choice)
{
    // Without a printer QPrinter falls back to a PDF file of no name, which no
    // painter can open: the missing printer is the failure to report.
    const QString name = choice.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : choice.printerName;
    QPrinter printer(QPrinter::HighResolution);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    if (!ReportPrinterAvailable(name) || !printer.isValid())
        throw UserError(choice.printerName.isEmpty()
                            ? QStringLiteral("No hay una impresora predeterminada.")
                            : QStringLiteral("No se encuentra la impresora %1.").arg(choice.printerName));
    ConfigureReportPrinter(printer, doc, choice.copies);
    PaintReport(doc, printer);
}

std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const ReportDocument& doc, QWidget* parent, bool maximised)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    ConfigureReportPrinter(*printer, doc);
    // Without a printer the preview's print button writes a PDF: it offers the
    // document's name in the user's documents folder.
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        printer->setOutputFileName(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                       .filePath(doc.name + QStringLiteral(".pdf")));
    auto dialog = std::make_unique<QPrintPreviewDialog>(printer.get(), parent);
    dialog->setWindowTitle(doc.name);
    if (maximised)
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    // The printer lives as long as the dialog that draws on it.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [doc, printer](QPrinter* target) {
                         // No exception may cross Qt's signal: a page that cannot be
                         // drawn stays blank and says why in the log.
                         try {
                             PaintReport(doc, *target);
                         } catch (const std::exception& e) {
                             qWarning("report preview %s: %s", qPrintable(doc.name), e.what());
                         }
                     });
    return dialog;
}

void PreviewReport(const ReportDocument& doc, QWidget* parent, bool maximised)
{
    const std::unique_ptr<QPrintPreviewDialog> dialog = CreateReportPreview(doc, parent, maximised);
    dialog->exec();
}

void PreviewReportPages(std::shared_ptr<const ReportPageStore> pages, QWidget* parent, bool maximised)
{
    ReportPagesPreview dialog(std::move(pages), parent);
    if (maximised)
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

ReportWindowPrint::ReportWindowPrint(DocumentOutput document, PagesOutput pages)
    : m_document(std::move(document)), m_pages(std::move(pages))
{
    if (!m_document)
        m_store = std::make_shared<ReportPageStore>();
}

ReportPageSink& ReportWindowPrint::sink()
{
    if (m_store)
        return *m_store;
    return m_collector;
}

void ReportWindowPrint::deliver()
{
    if (m_store)
        m_pages(std::move(m_store));
    else
        m_document(m_collector.document);
}

}  // namespace quorbit
