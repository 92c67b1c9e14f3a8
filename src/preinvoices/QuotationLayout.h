#pragma once

#include "output/ReportLayout.h"
#include "preinvoices/QuotationStore.h"

namespace quorbit {

// What a print of a quotation shows besides the stored quotation: the screen's
// currency and adviser, whether prices print, the billing parameters that choose the
// line amount, and the location's logo when the document type prints it.
struct QuotationPrintOptions {
    QString currency;           // the captions' "RD$", "US$": the code followed by "$"
    QString adviserName;        // "Referido por:"
    bool printPrices = true;    // "Imprimir Precio"
    bool groupByLine = false;   // par_agrupar_ct_linea 'S'
    bool itbisOnQuotation = false;  // par_itbis_cotizacion 'S' (with groupByLine)
    bool underlinedTitle = false;   // the location's indicator flag
    QString logoFile;           // shown when not empty
};

// "Cotización CT-15": the name of the printed quotation (preview, print job, PDF).
QString QuotationDocumentName(const QString& type, qint64 number);

// The built-in letter layout of a printed quotation: the location's and the
// quotation's header, one line per article (code, description with reference,
// quantity, price without ITBIS, ITBIS, amount), the footer message with who made
// it, and the totals. A quotation without lines prints nothing: Refusal
// "Transacción no encontrada.".
class QuotationLayout {
public:
    QuotationLayout();

    ReportLayout& layout() { return m_layout; }
    ReportDocument render(const QuotationRecord& record, const QuotationPrintOptions& options);

private:
    ReportLayout m_layout;
};

}  // namespace quorbit
