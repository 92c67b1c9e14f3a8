/*
 * Holds the text of five sample documents as constants and puts them on disk as starting templates
 * for a business. Four are RTF notes with @ place-holders; the fifth is a plain-text credit-bureau
 * clause. One public function makes sure the folder is there, then hands each text with its file
 * name to a helper that writes it only if that name is still free. The clause can also be had
 * straight from memory, without touching the disk. Nothing here fills in a place-holder, and
 * failures leave as UserError with a message in Spanish.
 */
#include "schema/SampleTemplates.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>

namespace quorbit {

namespace {

// Short, plainly labelled notes for the sample company: every place-holder a note
// knows, each followed by its blank, in Windows-1252 with escapes for accents.
const char kPromissoryNote[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\paperw12240\\paperh18720\\margl1134\\margr1134\\margt1134\\margb1134\\f0\\fs22\n"
    "{\\pard\\qc\\b\\fs26 PAGAR\\'c9 NOTARIAL\\par}\n"
    "{\\pard\\qc\\i\\fs18 Plantilla de ejemplo: sustit\\'fayala por la de su empresa en la carpeta files.\\par}\n"
    "\\pard\\sa120\\qj\n"
    "Factura No. @numerofactura  de fecha @fechafactura \\par\n"
    "Yo, @prefijo @cliente , de nacionalidad @nacionalidad , mayor de edad, @estadocivil , portador(a) de la @cedulacliente , domiciliado(a) en @direccioncliente , tel\\'e9fono @telefonocliente , cliente No. @codigoclt , reconozco deber la suma de @montoenletras  (RD$@monto ), precio de los art\\'edculos siguientes:\\par\n"
    "@articulos \\par\n"
    "Me obligo a pagarla mediante @descripcioninicial  @descripcioncompletivoinicial y @cuotas  cuotas de @montocuotasenletras  (RD$@montocuotas ) cada una; la primera vence el @diaprimeracuota  de @mesletraprimeracuota  de @a\\'f1oprimeracuota  y la \\'faltima el @diaultimacuota  de @mesletraultimacuota  de @a\\'f1oultimacuota  (@venceultimacuota ).\\par\n"
    "Restante financiado: @restanteenletras  (RD$@restante ). Balance pendiente: RD$@balance . Pagado: RD$@montopagado .\\par\n"
    "Hecho y firmado el d\\'eda @diafacturaenletras (@diafactura ) del mes de @mesfactura  del a\\'f1o @a\\'f1ofactura .\\par\n"
    "\\par\n"
    "______________________________          ______________________________\\par\n"
    "Deudor(a)                                                     Acreedor\\par\n"
    "}\n";

// The blank after a name sets "@monto " apart from "@montoenletras ", "@montocuotas " and
// "@montopagado ", which begin with the same letters, so it must survive any rewording. A
// place-holder's own name can hold an escape: "@a\'f1ofactura" is "@añofactura" once the RTF is
// read. Page sizes are in twips, 1440 to the inch: 12240 by 18720 is 8.5 by 13 inches. Font sizes
// are in half points, so fs22 is 11 points.
const char kConditionalSale[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\paperw12240\\paperh18720\\margl1134\\margr1134\\margt1134\\margb1134\\f0\\fs22\n"
    "{\\pard\\qc\\b\\fs26 CONTRATO DE VENTA CONDICIONAL\\par}\n"
    "{\\pard\\qc\\i\\fs18 Plantilla de ejemplo: sustit\\'fayala por la de su empresa en la carpeta files.\\par}\n"
    "\\pard\\sa120\\qj\n"
    "Factura No. @numerofactura  de fecha @fechafactura \\par\n"
    "Yo, @prefijo @cliente , de nacionalidad @nacionalidad , mayor de edad, @estadocivil , portador(a) de la @cedulacliente , domiciliado(a) en @direccioncliente , tel\\'e9fono @telefonocliente , cliente No. @codigoclt , declaro haber comprado en venta condicional los art\\'edculos siguientes:\\par\n"
    "@articulos \\par\n"
    "por un precio total de @montoenletras  (RD$@monto ), que pagar\\'e9 mediante @descripcioninicial  @descripcioncompletivoinicial y @cuotas  cuotas de RD$@montocuotas , la primera con vencimiento el @venceprimeracuota .\\par\n"
    "La propiedad de los art\\'edculos queda reservada al vendedor hasta el pago total del precio. Balance pendiente: RD$@balance . Pagado: RD$@montopagado .\\par\n"
    "Hecho el d\\'eda @diafactura  del mes de @mesfacturaenletras  del a\\'f1o @a\\'f1ofactura .\\par\n"
    "\\par\n"
    "______________________________          ______________________________\\par\n"
    "Comprador(a)                                                   Vendedor\\par\n"
    "}\n";

// The financing contract of an invoice on instalments: the company and location, the
// customer and his guarantor, and the plan.
const char kFinancingContract[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\paperw12240\\paperh18720\\margl1134\\margr1134\\margt1134\\margb1134\\f0\\fs22\n"
    "{\\pard\\qc\\b\\fs26 CONTRATO DE FINANCIAMIENTO\\par}\n"
    "{\\pard\\qc\\i\\fs18 Plantilla de ejemplo: sustit\\'fayala por la de su empresa en la carpeta files.\\par}\n"
    "\\pard\\sa120\\qj\n"
    "Entre @nombrecompania , @nombrelocalidad , RNC @rnclocalidad , con domicilio en @direccionlocalidad , tel\\'e9fono @telefonolocalidad , en lo adelante EL ACREEDOR, y @nombrecliente , cliente No. @codigocliente , c\\'e9dula No. @cedulacliente , domiciliado(a) en @direccioncliente , tel\\'e9fono @telefonocliente , en lo adelante EL DEUDOR, se conviene el financiamiento de la factura No. @numerofactura  de fecha @fechafactura .\\par\n"
    "EL DEUDOR paga un inicial de RD$@montoinicial  y financia RD$@montorestante  en @cuotas  cuotas de RD$@montocuota , con vencimiento final el @fechavence .\\par\n"
    "Codeudor(a): @nombrecodeudor , c\\'e9dula No. @cedulacodeudor , tel\\'e9fono @telefonocodeudor , domiciliado(a) en @direccioncodeudor .\\par\n"
    "\\par\n"
    "______________________________          ______________________________\\par\n"
    "EL DEUDOR                                                     EL ACREEDOR\\par\n"
    "}\n";

// The credit applications' note knows fewer place-holders: the application's date,
// the customer and his guarantor.
const char kCreditApplicationNote[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\paperw12240\\paperh20160\\margl1134\\margr1134\\margt1134\\margb1134\\f0\\fs22\n"
    "{\\pard\\qc\\b\\fs26 PAGAR\\'c9 NOTARIAL - SOLICITUD DE CR\\'c9DITO\\par}\n"
    "{\\pard\\qc\\i\\fs18 Plantilla de ejemplo: sustit\\'fayala por la de su empresa en la carpeta files.\\par}\n"
    "\\pard\\sa120\\qj\n"
    "Solicitud de cr\\'e9dito de fecha @fechafactura \\par\n"
    "Yo, @cliente , mayor de edad, portador(a) de la @cedulacliente , domiciliado(a) en @direccioncliente , tel\\'e9fono @telefonocliente , me obligo a pagar a la orden de la empresa el valor de los art\\'edculos que me sean facturados a cr\\'e9dito en virtud de esta solicitud.\\par\n"
    "Codeudor(a): @codeudor , c\\'e9dula No. @cedulacodeudor , tel\\'e9fono @telefonocodeudor , domiciliado(a) en @direccioncodeudor .\\par\n"
    "Hecho y firmado el d\\'eda @diafacturaenletras (@diafactura ) del mes de @mesfactura  del a\\'f1o @a\\'f1ofactura .\\par\n"
    "\\par\n"
    "______________________________          ______________________________\\par\n"
    "Deudor(a): @cliente  (@identificacion )                 Codeudor(a)\\par\n"
    "{\\pard\\qr\\fs16 Mes: @mesfacturaenletras \\par}\n"
    "}\n";

// Unlike the RTF notes, this text carries its accents as they are, in UTF-8, with no escapes. The
// pieces join into one paragraph whose only line break is at the end, so each piece but the last
// must end in a blank or two words run together. The name "nombre_compania" occurs twice, and both
// places need the company's name.
const char* const kCreditBureauClause =
    "CLAUSULA DE APROBACION DE ACCESO A INFORMACIONES CREDITICEAS: Quien suscribe y firma la presente solicitud "
    "autoriza de manera expresa a nombre_compania a consultar, solicitar y verificar en los burós de información "
    "crediticia y en cualquier otra fuente legalmente autorizada los datos sobre su historial de crédito, sus "
    "obligaciones pendientes y su comportamiento de pago, tanto al momento de esta solicitud como mientras mantenga "
    "cualquier relación comercial o de crédito con la empresa. Autoriza igualmente a nombre_compania a suministrar a "
    "dichos burós las informaciones relativas al crédito que le sea concedido, a su cumplimiento y a cualquier atraso "
    "en sus pagos, conforme a la ley que regula las sociedades de información crediticia y protege a los titulares de "
    "la información. Declara que los datos ofrecidos en esta solicitud son verdaderos y completos, y que conoce su "
    "derecho a acceder a sus informaciones y a pedir su rectificación cuando no sean correctas.\n";

// Takes the text up to its terminating zero and hands over its bytes unconverted, so each constant
// must already be in the encoding its file needs: ASCII with escapes for RTF, UTF-8 for the
// clause.
void WriteTemplate(const QDir& folder, const QString& name, const char* text)
{
    const QString path = folder.filePath(name);
    // Only the name is checked, not the content: a template the business has edited stays as it
    // is, and so does an older sample after the text here changes. To get the sample again, the
    // file must first be removed or renamed.
    if (QFileInfo::exists(path))
        return;
    // A value in the result means failure and holds the reason; an empty one means the file was
    // written. Both arguments go into a single arg call, which fills the markers in one pass, so a
    // folder named "a%2" shows as it is and does not swallow the reason.
    if (const std::optional<QString> failure = WriteFileAtomically(path, QByteArray(text)))
        throw UserError(QStringLiteral("No se pudo escribir la plantilla \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), *failure));
}

}  // namespace

// Stops at the first failure and undoes nothing. If the third file cannot be written, the first
// two stay, and a later call passes over them and goes on from the third.
void WriteSampleTemplates(const QString& folder)
{
    const QDir dir(folder);
    // mkpath also creates missing parent folders. A plain file bearing the folder's name does not
    // count as an existing folder, so it ends in this error too. The QDir made before the folder
    // existed still serves, as it is only used to join names to the path.
    if (!dir.exists() && !QDir().mkpath(folder))
        throw UserError(QStringLiteral("No se pudo crear la carpeta \"%1\".").arg(QDir::toNativeSeparators(folder)));
    // The five names must differ: a repeated one would find the file just written, and its text
    // would be skipped without an error.
    WriteTemplate(dir, QStringLiteral("pagare notarial.rtf"), kPromissoryNote);
    WriteTemplate(dir, QStringLiteral("venta condicional.rtf"), kConditionalSale);
    WriteTemplate(dir, QStringLiteral("pagare notarial scr.rtf"), kCreditApplicationNote);
    WriteTemplate(dir, QStringLiteral("contrato de financiamiento.rtf"), kFinancingContract);
    WriteTemplate(dir, QStringLiteral("clausula buro credito.txt"), kCreditBureauClause);
}

// Returns the built-in text, not the file in the folder, so a clause edited on disk does not show
// here. The pointer is to static storage: it stays valid while the program runs and must not be
// freed.
const char* CreditBureauClauseTemplate() { return kCreditBureauClause; }

}  // namespace quorbit
