/*
 * Forwards the measuring and drawing of PDF pages to a function table supplied by a module loaded
 * on demand. Both public functions go through Module() on each call, so a missing or mismatched
 * module raises a UserError there, which measuring passes on and drawing logs.
 */
#include "output/PdfPages.h"

#include "output/PdfPagesModule.h"
#include "platform/Errors.h"
#include "platform/LazyLibrary.h"

namespace quorbit {

namespace {

const PdfPagesModuleFunctions& Module()
{
    // Built once, at the first call, and kept until the program ends.
    static LazyLibrary library(QStringLiteral("el módulo de documentos PDF (quorbit_pdfpages)"),
                               ModuleCandidates(QStringLiteral("quorbit_pdfpages")));
    const auto entry = reinterpret_cast<decltype(&quorbit_pdf_pages_module)>(library.resolve("quorbit_pdf_pages_module"));
    const PdfPagesModuleFunctions* functions = entry();
    // Checked before a function pointer is used, since another version may lay out the table
    // differently.
    if (!functions || functions->version != kPdfPagesModuleVersion)
        throw UserError(QStringLiteral("No se pudo cargar el módulo de documentos PDF (quorbit_pdfpages): "
                                       "es de otra versión del programa."));
    return *functions;
}

}  // namespace

QList<QSizeF> PdfPageSizes(const QByteArray& pdf)
{
    QList<QSizeF> sizes;
    // Drops sizes the module may have appended before it failed.
    if (!Module().pageSizes(pdf, &sizes))
        sizes.clear();
    return sizes;
}

void DrawPdfPage(QPainter& painter, const QRectF& r, const QByteArray& pdf, int page, const QFont& wordsFont)
{
    try {
        Module().drawPage(&painter, r, pdf, page, wordsFont);
    } catch (const UserError& e) {
        qWarning("%s", qPrintable(e.text()));
    }
}

}  // namespace quorbit
