/*
 * Prints a credit application's promissory note and its form. Each is rendered to a
 * ReportDocument, given its title and passed to ShowCreditApplicationPrintout, which hands it to
 * the target kept in CreditApplicationPrintOutput or, when that is empty, to the preview. The
 * target is shared by the whole process, so setting it redirects later printouts from any window.
 */
#include "receivables/ui/CreditApplicationPrint.h"

#include "output/PrintedDocumentNames.h"
#include "output/PromissoryNoteReport.h"
#include "output/ui/ReportPrinting.h"
#include "platform/Paths.h"
#include "receivables/CreditApplicationNote.h"
#include "session/DataModule.h"
#include "session/SettingsFiles.h"

#include <QFileInfo>

namespace quorbit {

namespace {

const QString kApplicationType = QStringLiteral("SCR");
// The credit applications' notes are 14 inches long unless the settings say otherwise.
constexpr int kApplicationNoteHeight = 14;

PrintedDocumentKind ApplicationKind() { return {QStringLiteral("solicitud de crédito"), true}; }

}  // namespace

// Returned by reference so that a caller can assign a target or clear it again.
CreditApplicationPrintTarget& CreditApplicationPrintOutput()
{
    static CreditApplicationPrintTarget output;  // empty: the preview
    return output;
}

void ShowCreditApplicationPrintout(const ReportDocument& doc, QWidget* owner)
{
    if (const CreditApplicationPrintTarget& output = CreditApplicationPrintOutput())
        output(doc, owner);
    else
        PreviewReport(doc, owner, true);
}

bool PromissoryNoteTemplateExists()
{
    return QFileInfo(FixedFolderPath(QStringLiteral("files/pagare notarial scr.rtf"))).isFile();
}

void PrintCreditApplicationNote(Tfdatamodulo& dm, const QString& number, QWidget* owner)
{
    // The same height sizes the paper when the note is filled and when it is rendered; the two
    // must agree.
    const int height = ReadPromissoryNoteNumber(dm.session().SettingsFolder, kApplicationNoteHeight);
    const QString file =
        ImprimirPagareSCR(dm.context(), kApplicationType, number, PromissoryNotePaperTwips(height, 0));
    ReportDocument note = RenderPromissoryNote(file, height, {}, 0);
    // Text that is not a number gives 0 in the title, since toLongLong doesn't throw.
    note.name = PrintedDocumentTitle(PromissoryNoteKind(), kApplicationType, number.trimmed().toLongLong());
    ShowCreditApplicationPrintout(note, owner);
}

void PrintCreditApplicationForm(Tfdatamodulo& dm, const QString& number, const CreditApplicationFormLabels& shown,
                                QWidget* owner)
{
    const CreditApplicationFormData data = ReadCreditApplicationForm(dm.context(), number);
    ReportDocument form =
        RenderCreditApplicationForm(data, shown, dm.session().CurrentUser, dm.db().serverDateTime());
    form.name = PrintedDocumentTitle(ApplicationKind(), kApplicationType, number.trimmed().toLongLong());
    ShowCreditApplicationPrintout(form, owner);
}

}  // namespace quorbit
