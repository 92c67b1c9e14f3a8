/*
 * Applies the print flow's caption, visibility and font maps to one layout, passing over names the
 * layout lacks.
 */
#include "output/InvoicePrintSettings.h"

#include <stdexcept>

namespace quorbit {

void ApplyPrintSettings(ReportLayout& layout, const InvoicePrintSettings& settings)
{
    for (auto it = settings.captions.begin(); it != settings.captions.end(); ++it)
        if (ReportComponent* c = layout.find(it.key()))
            c->caption = it.value();
    // A component wins over a band of the same name; the band is tried only when find returns
    // null.
    for (auto it = settings.visible.begin(); it != settings.visible.end(); ++it) {
        if (ReportComponent* c = layout.find(it.key())) {
            c->visible = it.value();
            continue;
        }
        try {
            layout.band(it.key()).visible = it.value();
        } catch (const std::out_of_range&) {
            // A band of another layout.
        }
    }
    // Both flags are written for each name, so an empty style clears them.
    for (auto it = settings.fontStyle.begin(); it != settings.fontStyle.end(); ++it) {
        if (ReportComponent* c = layout.find(it.key())) {
            c->font.bold = it.value().contains(QLatin1String("bold"));
            c->font.underline = it.value().contains(QLatin1String("underline"));
        }
    }
}

}  // namespace quorbit
