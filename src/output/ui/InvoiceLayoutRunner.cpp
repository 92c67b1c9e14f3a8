/*
 * Produces an invoice in the layout named by a text key and sends it to the preview or the
 * printer. run handles the user's side and calls document, which checks the name, has render build
 * the report and then titles it. render loads the invoice data the layout family needs and fills a
 * layout object. Those objects are created at first use in the style of m_screen and kept for
 * later calls, so the print settings are applied again at each render.
 */
#include "output/ui/InvoiceLayoutRunner.h"

#include "ecf/EcfIssue.h"
#include "output/CustomerFormatLayouts.h"
#include "output/PrintedDocumentNames.h"
#include "output/RollReceipt.h"
#include "output/ui/ReportPrinting.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QStringList>
#include <QWidget>

namespace quorbit {

namespace {

// Interest-transparent invoices share the invoice screen's roll style, though LetterStyleOf gives
// them one of their own. Point of sale leaves the switch and takes the final return, which is also
// the fallback.
RollReceiptStyle RollStyleOf(LayoutScreen screen)
{
    switch (screen) {
    case LayoutScreen::InvoiceScreen:
    case LayoutScreen::InterestTransparent:
        return RollReceiptStyle::InvoiceScreen;
    case LayoutScreen::ReissueScreen:
        return RollReceiptStyle::ReissueScreen;
    case LayoutScreen::TransportVehicle:
        return RollReceiptStyle::TransportVehicle;
    case LayoutScreen::PointOfSale:
        break;
    }
    return RollReceiptStyle::PointOfSale;
}

LetterStyle LetterStyleOf(LayoutScreen screen)
{
    switch (screen) {
    case LayoutScreen::InvoiceScreen:
        return LetterStyle::InvoiceScreen;
    case LayoutScreen::ReissueScreen:
        return LetterStyle::ReissueScreen;
    case LayoutScreen::InterestTransparent:
        return LetterStyle::InterestTransparent;
    case LayoutScreen::TransportVehicle:
        return LetterStyle::TransportVehicle;
    case LayoutScreen::PointOfSale:
        break;
    }
    return LetterStyle::PointOfSale;
}

}  // namespace

InvoiceLayoutRunner::InvoiceLayoutRunner(LayoutScreen screen, QWidget* parent) : m_screen(screen), m_parent(parent) {}

InvoiceLayoutRunner::~InvoiceLayoutRunner() = default;

namespace {

// The match is exact, including letter case. This check has to come before render, which does not
// reject names: one that matches none of its tests would be drawn as formato0004. A new layout
// needs an entry here and a branch there.
bool KnownLayout(const QString& layout)
{
    static const QStringList known{QStringLiteral("rPuntoVenta"), QStringLiteral("ppReport1"),
                                   QStringLiteral("ppReport10"),  QStringLiteral("ppReport11"),
                                   QStringLiteral("formato0001"), QStringLiteral("formato0004")};
    return known.contains(layout);
}

QString UnknownLayoutMessage(const QString& layout)
{
    return QStringLiteral("El formato de impresión \"%1\" no está disponible.").arg(layout);
}

}  // namespace

ReportDocument InvoiceLayoutRunner::document(SessionContext ctx, const QString& layout,
                                             const InvoicePrintSettings& settings, const QString& documentType,
                                             qint64 number, const LetterScreenValues& screen)
{
    // Callers that want only the document get an exception for an unknown name, while run shows
    // the same text as a message.
    if (!KnownLayout(layout))
        throw UserError(UnknownLayoutMessage(layout));
    ReportDocument doc = render(ctx, layout, settings, documentType, number, screen);
    // The preview window, the print job and a PDF saved from the preview are named
    // after the invoice, not after its layout.
    doc.name = PrintedDocumentTitle(InvoiceKind(), documentType, number);
    return doc;
}

LayoutRun InvoiceLayoutRunner::run(SessionContext ctx, const QString& layout, const InvoicePrintSettings& settings,
                                   const QString& documentType, qint64 number, const LetterScreenValues& screen)
{
    // Tested here as well as in document, so that an unknown name ends in a message and an empty
    // result instead of an exception.
    if (!KnownLayout(layout)) {
        ctx.prompt.info(UnknownLayoutMessage(layout));
        return {};
    }
    const ReportDocument doc = document(ctx, layout, settings, documentType, number, screen);
    // A preview returns the same empty result as an unknown layout, and the number of copies is
    // not used; {true} is returned only after the print call has come back without throwing.
    if (settings.toScreen) {
        if (m_preview)
            m_preview(doc);
        else
            PreviewReport(doc, m_parent);
        return {};
    }
    // A print function that has been set replaces PrintReport entirely, just as m_preview replaces
    // the preview window.
    if (m_print)
        m_print(doc, settings.copies);
    else
        PrintReport(doc, {QString(), settings.copies});
    return {true};
}

// The screen values are taken by copy because the letter branch fills in two of them itself.
ReportDocument InvoiceLayoutRunner::render(SessionContext ctx, const QString& layout,
                                           const InvoicePrintSettings& settings, const QString& documentType,
                                           qint64 number, LetterScreenValues screen)
{
    const bool pointOfSale = m_screen == LayoutScreen::PointOfSale;
    const bool issuesEcf = ReadEcfLocationSettings(ctx).issuesEcf == QLatin1String("S");
    if (layout == QLatin1String("rPuntoVenta")) {
        if (!m_rollReceipt)
            m_rollReceipt = std::make_unique<RollReceipt>(RollStyleOf(m_screen));
        RollReceiptInvoice invoice = LoadRollReceiptInvoice(ctx, documentType, number, issuesEcf);
        // The point of sale prints the name its customer box shows.
        if (pointOfSale && !screen.customerName.trimmed().isEmpty())
            invoice.screenCustomerName = screen.customerName;
        // Set on every call, also to an empty name, so that a logo from an earlier render does not
        // stay on the kept object. A missing visibility entry counts as hidden.
        m_rollReceipt->setLogo(settings.visible.value(QStringLiteral("headerpvta")) ? settings.logoFile : QString());
        ApplyPrintSettings(m_rollReceipt->layout(), settings);
        return m_rollReceipt->render(ctx, invoice);
    }
    if (layout.startsWith(QLatin1String("ppReport"))) {
        // Names other than ppReport10 and ppReport11 fall to Report1, which is right only because
        // KnownLayout admits just ppReport1 besides them.
        const LetterLayout which = layout == QLatin1String("ppReport10")   ? LetterLayout::Report10
                                   : layout == QLatin1String("ppReport11") ? LetterLayout::Report11
                                                                           : LetterLayout::Report1;
        if (!m_letterLayouts)
            m_letterLayouts = std::make_unique<LetterInvoiceLayouts>(LetterStyleOf(m_screen));
        // These two values come from the settings and from m_screen, overriding whatever the
        // caller put there, and must be set before the invoice is loaded with them.
        screen.locationIssuesEcf = issuesEcf;
        screen.reissueScreen = m_screen == LayoutScreen::ReissueScreen;
        const LetterInvoice invoice = LoadLetterInvoice(ctx, which, documentType, number, screen);
        m_letterLayouts->apply({settings.captions, settings.visible, settings.fontStyle, settings.paymentMemo,
                                settings.pageHeightInches});
        return m_letterLayouts->render(which, invoice);
    }
    {
        CustomerFormatInvoice invoice = LoadCustomerFormatInvoice(ctx, documentType, number, issuesEcf);
        // Unlike the roll receipt, both customer formats take the screen's name on every screen,
        // even when it is blank.
        invoice.customerName = screen.customerName;
        if (layout == QLatin1String("formato0001")) {
            // The re-issue screen prints the invoice screen's formato0001.
            if (!m_formato0001)
                m_formato0001 = std::make_unique<CustomerFormat0001>(
                    pointOfSale ? CustomerFormatStyle::PointOfSale : CustomerFormatStyle::InvoiceScreen);
            ApplyPrintSettings(m_formato0001->layout(), settings);
            m_formato0001->setLogo(settings.visible.value(QStringLiteral("ppimage0001")) ? settings.logoFile : QString());
            return m_formato0001->render(ctx, invoice);
        }
        // Transport-vehicle invoices borrow the interest-transparent style here, and the re-issue
        // screen has its own, unlike in formato0001.
        if (!m_formato0004)
            m_formato0004 = std::make_unique<CustomerFormat0004>(
                m_screen == LayoutScreen::InvoiceScreen ? CustomerFormatStyle::InvoiceScreen
                : m_screen == LayoutScreen::InterestTransparent || m_screen == LayoutScreen::TransportVehicle
                    ? CustomerFormatStyle::InterestTransparent
                : pointOfSale                                   ? CustomerFormatStyle::PointOfSale
                                                                : CustomerFormatStyle::ReissueScreen);
        ApplyPrintSettings(m_formato0004->layout(), settings);
        // The footer defaults to visible when the settings have no entry for it, the opposite of
        // the logo on the next line.
        m_formato0004->setFooterOnFirstPage(settings.visible.value(QStringLiteral("formato0004.PageFooter"), true));
        m_formato0004->setLogo(settings.visible.value(QStringLiteral("ppImage0004")) ? settings.logoFile : QString());
        return m_formato0004->render(ctx, invoice);
    }
}

}  // namespace quorbit
