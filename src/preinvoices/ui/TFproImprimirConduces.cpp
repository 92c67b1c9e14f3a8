#include "preinvoices/ui/TFproImprimirConduces.h"

#include "preinvoices/DeliveryNoteMarks.h"
#include "preinvoices/DeliveryNoteSearch.h"
#include "preinvoices/DeliveryNoteTicket.h"
#include "output/TextTicket.h"
#include "output/ui/ReportPrinting.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/SettingsFiles.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/CodeLookupEdits.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Keeps the reprint frame laid over the whole window while it is shown.
class CoverParent : public QObject {
public:
    CoverParent(QWidget* cover, QWidget* parent) : QObject(cover), m_cover(cover) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_cover->setGeometry(QRect(QPoint(0, 0), static_cast<QWidget*>(watched)->size()));
        return false;
    }

private:
    QWidget* m_cover;
};

}  // namespace

TFproImprimirConduces::TFproImprimirConduces(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , lblcon_numero(new QLabel(this))
    , cbVistaPrevia(new QCheckBox(QStringLiteral("Vista Previa"), this))
    , btnBuscar(new QPushButton(QStringLiteral("Buscar"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FproImprimirConduces"));
    Session& s = m_dm.session();
    // A hardware store hands out "retiros"; everyone else "conduces".
    const bool hardwareStore = s.CompanyBusinessType.trimmed().toUpper() == QLatin1String("FERRETERIA");
    setWindowTitle(hardwareStore ? QString::fromUtf8("Impresión de Retiros") : QString::fromUtf8("Impresión de Conduces"));
    lblcon_numero->setObjectName(QStringLiteral("lblcon_numero"));
    lblcon_numero->setText(hardwareStore ? QString::fromUtf8("Número Retiro") : QString::fromUtf8("Número Conduce"));

    for (const char* name : {"edittdo_codigo", "editDocumento", "editfad_codigod", "editfad_codigoh", "editcon_numero",
                             "editFAD_Fechad", "editFAD_fechah", "editalm_codigo", "editAlmacen", "editclt_codigo",
                             "editCliente"})
        addEdit(QString::fromLatin1(name));
    MakeUpperCase(edit("edittdo_codigo"));
    for (const char* name : {"edittdo_codigo", "editalm_codigo", "editclt_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    for (const char* name : {"editDocumento", "editAlmacen", "editCliente"}) {
        edit(QString::fromLatin1(name))->setMinimumWidth(240);
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    // Receives the handed-over invoice number too; nothing else reads it.
    edit("editfad_codigoh")->setEnabled(false);
    edit("editfad_codigoh")->hide();
    cbVistaPrevia->setObjectName(QStringLiteral("cbVistaPrevia"));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));

    auto* form = new QGridLayout;
    int row = 0;
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr, QLabel* label = nullptr) {
        form->addWidget(label ? label : new QLabel(caption, this), row, 0);
        form->addWidget(first, row, 1);
        if (second)
            form->addWidget(second, row, 2);
        ++row;
    };
    line(QStringLiteral("Tipo Factura"), edit("edittdo_codigo"), edit("editDocumento"));
    line(QString::fromUtf8("Número Factura"), edit("editfad_codigod"));
    line({}, edit("editcon_numero"), nullptr, lblcon_numero);
    line(QStringLiteral("Desde Fecha"), edit("editFAD_Fechad"));
    line(QStringLiteral("Hasta Fecha"), edit("editFAD_fechah"));
    line(QString::fromUtf8("Almacén"), edit("editalm_codigo"), edit("editAlmacen"));
    line(QStringLiteral("Cliente"), edit("editclt_codigo"), edit("editCliente"));
    form->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbVistaPrevia);
    buttons->addStretch(1);
    buttons->addWidget(btnBuscar);
    buttons->addWidget(btnLimpiar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(600, 300);

    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    m_exits.add(edit("edittdo_codigo"), [this] { edittdo_codigoExit(); });
    m_exits.add(edit("editalm_codigo"), [this] { editalm_codigoExit(); });

    // The reprint request frame covers the whole window while it is shown.
    FrameSolicitudReImpresion1 = new TFrameSolicitudReImpresion(m_dm, this);
    new CoverParent(FrameSolicitudReImpresion1, this);
    FrameSolicitudReImpresion1->setGeometry(rect());
    FrameSolicitudReImpresion1->hide();
    // Connected after the frame's own handler: a hidden frame means the request was recorded.
    if (auto* send = FrameSolicitudReImpresion1->findChild<QPushButton*>(QStringLiteral("btnEnviar")))
        connect(send, &QPushButton::clicked, this, [this] {
            if (FrameSolicitudReImpresion1->isHidden())
                FrameSolicitudReImpresion1btnEnviarClick();
        });

    // The ticket device (line 1 of puertopvta.txt) and the price-change switch, read
    // again with every new window.
    try {
        m_ticketDevice = ReadPointOfSalePorts(s.SettingsFolder).ticketPort;
    } catch (const UserError&) {
        m_ticketDevice = QStringLiteral("LPT1");
    }
    m_priceChangeAllowed = PriceChangeAllowed(s.SettingsFolder);

    printReport = [](const ReportDocument& doc, const QString& printer) { PrintReport(doc, {printer, 1}); };
    previewReport = [this](const ReportDocument& doc) {
        const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
        // The preview's print button accepts the dialog once the pages went to a printer.
        return preview->exec() == QDialog::Accepted;
    };
    CallOnActivation(this, [this] { FormActivate(); });
    edit("edittdo_codigo")->setFocus();
}

TFproImprimirConduces::~TFproImprimirConduces() = default;

QLineEdit* TFproImprimirConduces::addEdit(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    m_edits.insert(name, e);
    return e;
}

void TFproImprimirConduces::FormActivate()
{
    // An invoice handed over is taken at whichever activation finds it: the window
    // may be open already when another window hands it an invoice and brings it
    // forward. Nothing handed over: the window keeps what it shows.
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(),
              [&] { handedOver = TakeDocumentHandOver(m_dm.context(), TypeOfClass({QStringLiteral("FT")})); });
    if (!handedOver)
        return;
    edit("edittdo_codigo")->setText(handedOver->type);
    if (handedOver->number > 0) {
        edit("editfad_codigod")->setText(QString::number(handedOver->number));
        edit("editfad_codigoh")->setText(QString::number(handedOver->number));
    }
    // The note handed with the invoice, or none: a note of an invoice shown before
    // does not stay in the box.
    edit("editcon_numero")->setText(handedOver->deliveryNoteNumber > 0 ? QString::number(handedOver->deliveryNoteNumber)
                                                                       : QString());
    edittdo_codigoExit();
    // The search runs once the window has finished opening: a print that closes the
    // window must not pull it away from under whoever is still opening it.
    if (!edit("editfad_codigod")->text().trimmed().isEmpty())
        QMetaObject::invokeMethod(this, [this] { btnBuscarClick(); }, Qt::QueuedConnection);
}

void TFproImprimirConduces::edittdo_codigoExit()
{
    QLineEdit* type = edit("edittdo_codigo");
    if (type->text().trimmed().isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] { edit("editDocumento")->setText(FindDocumentTypeOfEdit(m_dm, *type).text); });
}

void TFproImprimirConduces::editalm_codigoExit()
{
    QLineEdit* warehouse = edit("editalm_codigo");
    if (warehouse->text().trimmed().isEmpty())
        return;
    RunAction(m_dm.prompt(),
              [&] { edit("editAlmacen")->setText(FindWarehouseOfEdit(m_dm, *warehouse, true).text); });
}

void TFproImprimirConduces::btnLimpiarClick()
{
    ClearFormInputs(*this);
}

void TFproImprimirConduces::FrameSolicitudReImpresion1btnEnviarClick()
{
    CloseChildWindow(this);
}

void TFproImprimirConduces::showReprintFrame()
{
    FrameSolicitudReImpresion1->setGeometry(rect());
    FrameSolicitudReImpresion1->raise();
    FrameSolicitudReImpresion1->show();
    if (auto* cause = FrameSolicitudReImpresion1->findChild<QLineEdit*>(QStringLiteral("editCausa")))
        cause->setFocus();
}

void TFproImprimirConduces::btnBuscarClick()
{
    DeliveryNoteCriteria criteria;
    criteria.tdo_codigo = edit("edittdo_codigo")->text().trimmed();
    criteria.fac_numero = edit("editfad_codigod")->text().trimmed();
    criteria.con_numero = edit("editcon_numero")->text().trimmed();
    criteria.fac_fechad = edit("editFAD_Fechad")->text().trimmed();
    criteria.fac_fechah = edit("editFAD_fechah")->text().trimmed();
    criteria.alm_codigo = edit("editalm_codigo")->text().trimmed();
    criteria.clt_codigo = edit("editclt_codigo")->text().trimmed();

    bool printed = false;
    bool nothingOutput = false;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        const SessionContext ctx = m_dm.context();
        const QList<DeliveryNoteLine> lines = SearchDeliveryNotes(ctx, criteria);
        const DeliveryNoteLine& first = lines.first();
        // The report goes straight to the printer of the note's type unless "Vista
        // Previa" is ticked, and to the preview when the type asks for one; with
        // neither nothing is output, and nothing is checked or marked.
        QString printer;
        if (!first.printsOnTicket()) {
            printer = DefaultPrinterOfDocumentType(ctx, m_dm.session().CurrentLocation, first.tdo_codigo).trimmed();
            if (cbVistaPrevia->isChecked())
                printer.clear();
            if (printer.isEmpty() && !first.tdo_vista_previa) {
                nothingOutput = true;
                return;
            }
        }
        const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx, lines);
        if (!check.allowed) {
            if (check.missingRequest)
                FrameSolicitudReImpresion1->setRequest(*check.missingRequest);
            showReprintFrame();
            return;
        }
        if (first.printsOnTicket()) {
            puntoventa(ctx, TicketDevicePath(m_ticketDevice), lines, check.requestsToUse);
            printed = true;
            return;
        }
        printed = printDeliveryNoteReport(lines, printer, check.requestsToUse);
    });
    if (!done) {
        if (QLineEdit* e = edit(done.focus))
            e->setFocus();
        return;
    }
    if (nothingOutput) {
        m_dm.prompt().info(QString::fromUtf8("No se imprimió ningún conduce: el tipo de documento del conduce no "
                                             "tiene impresora ni vista previa."));
        return;
    }
    if (printed && m_dm.session().DeliveryNoteWithInvoice)
        CloseChildWindow(this);
}

bool TFproImprimirConduces::printDeliveryNoteReport(const QList<DeliveryNoteLine>& lines, const QString& printer,
                                                    const QList<DeliveryNoteKey>& requestsToUse)
{
    const SessionContext ctx = m_dm.context();
    const DeliveryNoteLine& first = lines.first();
    const ReportDocument doc =
        m_report.render(lines, LoadDeliveryNoteReportValues(ctx, lines, QDateTime::currentDateTime()));
    const QList<DeliveryNoteKey> notes = DeliveryNotesOf(lines);

    bool printed = false;
    if (!printer.isEmpty()) {
        printReport(doc, printer);
        MarkDeliveryNotesPrinted(ctx, notes, requestsToUse, false);
        printed = true;
    }
    // The preview marks the notes only when the user printed from it.
    if (first.tdo_vista_previa && previewReport(doc) && !printed) {
        MarkDeliveryNotesPrinted(ctx, notes, requestsToUse, false);
        printed = true;
    }
    return printed;
}

}  // namespace quorbit
