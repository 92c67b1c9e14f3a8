#include "returns/ReturnFiscalDascom.h"

#include "output/AnsiText.h"
#include "output/DascomCommands.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/PrintedInvoice.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "session/FiscalNumbering.h"
#include "session/TextHelpers.h"

#include <utility>

namespace quorbit {

namespace {

constexpr int kNameWidth = 34;

// The item command of a return line at its price and quantity.
QString itemCommand(const Row& line)
{
    return DascomItemCommand(line.money("dde_precio"), line.number("dde_cantidad"), line.text("art_codigo"),
                             line.text("unm_codigo"), line.text("art_descripcion"));
}

class ReturnDascomOutput : public ReturnFiscalOutput {
public:
    ReturnDascomOutput(FiscalPrinterSetup& printer, std::function<QString()> shownRnc)
        : m_printer(printer), m_shownRnc(std::move(shownRnc))
    {
    }

    ReturnFiscalEnd print(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request) override
    {
        if (ctx.db.inTransaction())
            throw Refusal(PrintInOpenTransactionMessage());
        DascomFiscalPrinter* dascom = m_printer.dascom.get();
        if (!dascom || !dascom->loaded() || !dascom->hasEntryPoint("SendCmd"))
            throw Refusal(QStringLiteral("STOP!!! Libreria tfhkaif.dll para DASCOM NO CARGADA."));
        const Session& s = ctx.session;
        const Row& h = data.header();
        // This printer keeps no number of its notes: a document marked printed, or one
        // with a number recorded, had its note, and a second one would count it twice.
        if (data.printed() || FTNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, data.type(), data.number()))
            return ReturnFiscalEnd::ReportInstead;
        // The receipt class is the stored three-character type: the NCF itself may be
        // an e-NCF of 13 characters, which names no class by its first 11.
        // A type not there is refused by the lookup; a blank one names no class either.
        if (!FindFiscalReceiptType(ctx, h.text("ncf_codigo").trimmed(), false).found())
            throw Refusal(QStringLiteral("Comprobante Fiscal no encontrado."));

        const QStringList commands = ReturnDascomCommands(ctx, data, request.customerName, m_shownRnc ? m_shownRnc() : QString());
        for (const QString& command : commands) {
            int status = 0;
            int error = 0;
            dascom->SendCmd(status, error, ToWindows1252(command));
            if (status != 0 || error != 0)
                throw Refusal(QStringLiteral("La impresora fiscal DASCOM no aceptó el comando \"%1\" (estado %2, "
                                             "error %3). El documento no quedó marcado como impreso.")
                                  .arg(command)
                                  .arg(status)
                                  .arg(error));
        }

        Transaction tx(ctx.db);
        ctx.db.execute(QStringLiteral("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE cia_codigo = ? AND "
                                      "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                       {QStringLiteral("S"), s.CurrentCompany, s.CurrentLocation, data.type(), data.number()});
        tx.commit();
        return ReturnFiscalEnd::Printed;
    }

private:
    FiscalPrinterSetup& m_printer;
    std::function<QString()> m_shownRnc;
};

}  // namespace

QString ReturnDascomReceiptKind(const QString& invoiceNcf)
{
    // The invoice's own receipt's rule: its credit note goes out as the same kind.
    return DascomTaxCreditSeries(invoiceNcf.trimmed()) ? QStringLiteral("/2") : QStringLiteral("/3");
}

QStringList ReturnDascomCommands(SessionContext ctx, const ReturnPrintData& data, const QString& customerName,
                                 const QString& shownRnc)
{
    const Session& s = ctx.session;
    const Row& h = data.header();
    const QString referenceType = h.text("tdo_codigo_referencia").trimmed();
    const qint64 referenceNumber = h.integer("fac_codigo_referencia");

    // The buyer: the shown name; the invoice's walk-in data when it has them.
    QString name = customerName;
    QString taxId;
    QString address;
    QString phone;
    const std::optional<PrintedInvoice> invoice =
        LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, referenceType, referenceNumber);
    if (invoice && invoice->walkInCustomer) {
        const Row& walkIn = *invoice->walkInCustomer;
        name = walkIn.text("clt_nombres");
        address = walkIn.text("clt_direccion");
        phone = walkIn.text("clt_telefono");
        if (taxId.isEmpty())
            taxId = walkIn.text("clt_cedula").trimmed();
    }
    name = name.trimmed().left(kNameWidth);
    if (!shownRnc.trimmed().isEmpty())
        taxId = shownRnc.trimmed();

    QStringList lines;
    for (const Row& line : data.rows)
        lines << itemCommand(line);

    QStringList commands;
    commands << QStringLiteral("iS0") + DascomField(name) << QStringLiteral("iR0") + DascomField(taxId)
             << QStringLiteral("F") + DascomField(h.text("dev_ncf").trimmed())
             << QStringLiteral("iF0") + DascomField(invoice ? invoice->header.text("fac_ncf").trimmed() : QString())
             << QStringLiteral("i01Telefono: ") + DascomField(phone)
             << QStringLiteral("i02Direccion: ") + DascomField(address)
             << ReturnDascomReceiptKind(h.text("fac_ncf"));
    commands << lines;
    commands << QStringLiteral("101")
             << QStringLiteral("@No. NC: %1-%2   Aplicado a: %3-%4")
                    .arg(data.type().trimmed())
                    .arg(data.number())
                    .arg(referenceType)
                    .arg(referenceNumber)
             << QStringLiteral("199");
    return commands;
}

std::unique_ptr<ReturnFiscalOutput> MakeReturnDascomOutput(FiscalPrinterSetup& printer,
                                                           std::function<QString()> shownRnc)
{
    return std::make_unique<ReturnDascomOutput>(printer, std::move(shownRnc));
}

}  // namespace quorbit
