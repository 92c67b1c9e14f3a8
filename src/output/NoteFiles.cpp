/*
 * Works out from which RTF template a credit-sale note is filled and under which path the filled
 * note is saved, then reads the one and writes the other. The type and number arrive as text and
 * end up in a file name, so they are checked before a path is built or a folder created. A refused
 * type or number throws Refusal; a folder or file that fails throws UserError.
 */
#include "output/NoteFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorbit {

namespace {

// "<T>-<N>" of an invoice whose type exists and whose number is whole.
QString InvoiceSuffix(SessionContext ctx, const QString& documentType, const QString& numberText)
{
    const QString type = documentType.trimmed();
    bool whole = false;
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    // toLongLong clears the flag for an empty text, "12a", "1.5" or a number beyond 64 bits. Zero
    // and negatives do parse, hence the second test.
    if (!whole || number <= 0)
        throw Refusal(QStringLiteral("STOP!!! El número de factura \"%1\" no es válido.").arg(numberText.trimmed()));
    // The current company's types alone count: a code that exists just in another company is
    // refused.
    const bool known = ctx.db
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM tipos_documentos WHERE cia_codigo = ? AND "
                                                  "tdo_codigo = ?"),
                                   {ctx.session.CurrentCompany, type})
                           .toInt() > 0;
    if (!known)
        throw Refusal(QStringLiteral("STOP!!! El tipo de documento \"%1\" no existe.").arg(type));
    // Built from the parsed number, not the typed text: type "FC" with " 0012" gives "FC-12".
    return type + QLatin1Char('-') + QString::number(number);
}

NoteFiles Files(const QString& templateName, const QString& outputName)
{
    const QDir templates(FixedFolderPath(QStringLiteral("files")));
    const QDir documents(FixedFolderPath(QStringLiteral("documentos")));
    // mkpath also creates missing parent folders. The template is not looked for here; its absence
    // shows in ReadNoteTemplate.
    if (!documents.exists() && !QDir().mkpath(documents.path()))
        throw UserError(QStringLiteral("No se pudo crear la carpeta de documentos \"%1\".")
                            .arg(QDir::toNativeSeparators(documents.path())));
    return {templates.filePath(templateName), documents.filePath(outputName)};
}

}  // namespace

NoteFiles PromissoryNoteFiles(SessionContext ctx, const QString& documentName, bool guarantor,
                              const QString& documentType, const QString& numberText)
{
    const QString suffix = InvoiceSuffix(ctx, documentType, numberText);
    const QString name = documentName.isEmpty() ? QStringLiteral("pagare notarial") : documentName;
    // The guarantor changes the template only. The output name stays the same, so a note filled
    // again for the same invoice goes to the same path.
    const QString templateName = name + (guarantor ? QStringLiteral(" con garante.rtf") : QStringLiteral(".rtf"));
    // The promissory note's document carries no blank before the invoice.
    const QString outputName =
        (documentName.isEmpty() ? name : name + QLatin1Char(' ')) + suffix + QStringLiteral(".rtf");
    return Files(templateName, outputName);
}

NoteFiles FinancingContractFiles(SessionContext ctx, const QString& documentType, const QString& numberText)
{
    const QString suffix = InvoiceSuffix(ctx, documentType, numberText);
    return Files(QStringLiteral("contrato de financiamiento.rtf"),
                 QStringLiteral("contrato de financiamiento ") + suffix + QStringLiteral(".rtf"));
}

NoteFiles CreditApplicationNoteFiles(const QString& documentType, const QString& numberText)
{
    const QString type = documentType.trimmed();
    // There is no session here to look the type up, so its characters are checked. all_of is true
    // for an empty text, hence the isEmpty test, and the ranges are ASCII, so "Ñ" is refused.
    const bool plainType = !type.isEmpty() && std::all_of(type.begin(), type.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
    if (!plainType)
        throw Refusal(QStringLiteral("STOP!!! El tipo de documento \"%1\" no es válido.").arg(type));
    bool whole = false;
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    if (!whole || number <= 0)
        throw Refusal(
            QStringLiteral("STOP!!! El número de solicitud \"%1\" no es válido.").arg(numberText.trimmed()));
    return Files(QStringLiteral("pagare notarial scr.rtf"),
                 QStringLiteral("pagare notarial ") + type + QLatin1Char('-') + QString::number(number)
                     + QStringLiteral(".rtf"));
}

QByteArray ReadNoteTemplate(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se encontró la plantilla \"%1\".").arg(QDir::toNativeSeparators(path)));
    return file.readAll();
}

void WriteNoteFile(const QString& path, const QByteArray& bytes)
{
    // A returned value is the failure's text; an empty optional means the file was written.
    if (const std::optional<QString> failure = WriteFileAtomically(path, bytes))
        throw UserError(QStringLiteral("No se pudo guardar el documento \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), *failure));
}

}  // namespace quorbit
