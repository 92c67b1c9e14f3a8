#include "output/ui/ReportPrinting.h"

#include "output/ReportPainter.h"
#include "platform/Errors.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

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

void PrintReport(const ReportDocument& doc, const ReportPrinterChoice& choice)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choice.printerName.isEmpty())
        printer.setPrinterName(choice.printerName);
    else if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull())
        printer.setPrinterName(info.printerName());
    if (!printer.isValid())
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

}  // namespace quorbit
