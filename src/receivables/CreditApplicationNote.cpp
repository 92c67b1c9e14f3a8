/*
 * Produces the promissory note of one credit application by filling an RTF template and saving the
 * result. The file names are settled first, then the application, the template and the guarantor
 * are read, and writing comes last, so a refusal on the way leaves an earlier note untouched. The
 * list of values is built from two rows alone, without database or files.
 */
#include "receivables/CreditApplicationNote.h"

#include "output/NoteFiles.h"
#include "output/PromissoryNotes.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

#include <QDate>

namespace quorbit {

QList<RtfPlaceholder> CreditApplicationNoteValues(const Row& application, const Row& guarantor)
{
    const auto text = [&application](const char* column) { return application.text(QLatin1String(column)); };
    const auto guarantorText = [&guarantor](const char* column) { return guarantor.text(QLatin1String(column)); };
    const QDate date = application.date(QStringLiteral("clt_fecha_ingreso"));
    // An invalid date has month 0 and day 0, which have no name or words, hence the checks here
    // and for the day in words. The toString calls need none, as they give an empty text for such
    // a date.
    const QString month = date.isValid() ? MonthName(date.month()) : QString();
    // The trailing blank keeps "@diafactura " from matching the beginning of "@diafacturaenletras
    // ", although the shorter one is replaced first.
    return {
        {QStringLiteral("@codeudor "), guarantorText("fcl_nombre")},
        {QStringLiteral("@cedulacodeudor "), guarantorText("fcl_cedula")},
        {QStringLiteral("@telefonocodeudor "), guarantorText("fcl_telefono")},
        {QStringLiteral("@direccioncodeudor "), guarantorText("fcl_direccion")},
        {QStringLiteral("@telefonocliente "), text("clt_telefono")},
        {QStringLiteral("@identificacion "), text("clt_cedula")},
        {QStringLiteral("@fechafactura "), date.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("@diafactura "), date.toString(QStringLiteral("dd"))},
        {QStringLiteral("@diafacturaenletras "), date.isValid() ? DaysInWords(date.day()) : QString()},
        {QStringLiteral("@mesfactura "), month},
        {QStringLiteral("@mesfacturaenletras "), month},
        {QStringLiteral("@añofactura "), date.toString(QStringLiteral("yyyy"))},
        {QStringLiteral("@cliente "), text("clt_nombres") + QLatin1Char(' ') + text("clt_apellidos")},
        {QStringLiteral("@cedulacliente "), PromissoryNoteIdentity(text("clt_cedula"))},
        {QStringLiteral("@direccioncliente "), text("clt_direccion")},
    };
}

QString ImprimirPagareSCR(SessionContext ctx, const QString& documentType, const QString& numberText,
                          std::optional<QSizeF> pageTwips)
{
    const NoteFiles files = CreditApplicationNoteFiles(documentType, numberText);
    // Brings the number to its plain form, so " 0012 " looks for "12"; text that is not a whole
    // number becomes "0".
    const QString number = QString::number(numberText.trimmed().toLongLong());
    const std::optional<Row> application =
        ctx.db.row(QStringLiteral("SELECT codigo_cliente, clt_cedula, clt_telefono, clt_fecha_ingreso, clt_nombres, "
                                  "clt_apellidos, clt_direccion FROM viewsolicitud_credito "
                                  "WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {ctx.session.CurrentCompany, number});
    // Without its application the note would print its place-holders as a success.
    if (!application)
        throw UserError(QStringLiteral("No se encontró la solicitud de crédito %1.").arg(number));
    const QByteArray rtf = ReadNoteTemplate(files.templatePath);
    const Row guarantor = PromissoryNoteGuarantor(ctx, ctx.session.CurrentCompany,
                                                  application->text(QStringLiteral("codigo_cliente")));
    // The note is filled completely in memory before the file is written.
    WriteNoteFile(files.outputPath, FillRtfTemplate(rtf, CreditApplicationNoteValues(*application, guarantor), pageTwips));
    return files.outputPath;
}

}  // namespace quorbit
