#include "preinvoices/ui/TFRepConduces.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/UpperCaseEdit.h"
#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/ui/DeliveryNoteReportForm.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/CodeLookupEdits.h"
#include "session/ui/Login.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

TFRepConduces::TFRepConduces(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , chkSerie(new QCheckBox(QStringLiteral("Incluir Serie"), this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("FRepConduces"));
    setWindowTitle(QStringLiteral("Relación de Conduces"));
    reportPages = [this](std::shared_ptr<const ReportPageStore> pages) {
        PreviewReportPages(std::move(pages), this, true);
    };

    for (const char* name : {"edittdo_codigo", "editfac_codigod", "editfac_codigoh", "editfac_fechad",
                             "editfac_fechah", "editclt_codigo", "editcliente", "editloc_codigo", "editart_codigo"})
        AddReportEdit(this, m_edits, QString::fromLatin1(name));
    for (const char* name : {"edittdo_descripcion", "editloc_descripcion"})
        AddReportEdit(this, m_edits, QString::fromLatin1(name), true);
    for (const char* name : {"edittdo_codigo", "editclt_codigo", "editcliente", "editloc_codigo", "editart_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    for (const char* name : {"edittdo_codigo", "editclt_codigo", "editloc_codigo", "editart_codigo"})
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    // The serial numbers are not offered: the article code is what prints.
    chkSerie->setObjectName(QStringLiteral("chkSerie"));
    chkSerie->setChecked(false);
    chkSerie->setEnabled(false);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });

    auto* form = new QGridLayout;
    int row = 0;
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr, const QString& between = {}) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(first, row, 1);
        if (!between.isEmpty())
            form->addWidget(new QLabel(between, this), row, 2);
        if (second)
            form->addWidget(second, row, 3);
        ++row;
    };
    line(QStringLiteral("Tipo Documento"), edit("edittdo_codigo"), edit("edittdo_descripcion"));
    line(QStringLiteral("Número Desde"), edit("editfac_codigod"), edit("editfac_codigoh"), QStringLiteral("Hasta"));
    line(QStringLiteral("Fecha Desde"), edit("editfac_fechad"), edit("editfac_fechah"), QStringLiteral("Hasta"));
    line(QStringLiteral("Cliente"), edit("editclt_codigo"), edit("editcliente"));
    line(QStringLiteral("Localidad"), edit("editloc_codigo"), edit("editloc_descripcion"));
    line(QStringLiteral("Artículo"), edit("editart_codigo"), chkSerie);
    form->setColumnStretch(3, 1);
    LayOutReportWindow(this, form, btnImprimir, btnLimpiar);
    resize(520, 290);

    m_exits.add(edit("edittdo_codigo"), [this] { edittdo_codigoExit(); });
    m_exits.add(edit("editloc_codigo"), [this] { editloc_codigoExit(); });
    CallOnActivation(this, [this] { FormActivate(); });
}

void TFRepConduces::FormActivate()
{
    SetReportDatesToToday(*edit("editfac_fechad"), *edit("editfac_fechah"));
    edit("editloc_codigo")->setText(m_dm.session().CurrentLocation);
    m_exits.run([this] { editloc_codigoExit(); });
}

void TFRepConduces::edittdo_codigoExit()
{
    ShowDocumentTypeDescription(m_dm, *edit("edittdo_codigo"), *edit("edittdo_descripcion"));
}

void TFRepConduces::editloc_codigoExit()
{
    QLineEdit* description = edit("editloc_descripcion");
    description->clear();
    QLineEdit* location = edit("editloc_codigo");
    const QString code = location->text().trimmed();
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        CheckUserLocationAccess(m_dm, location);
        description->setText(FindLocation(m_dm, code, true).text);
    });
}

void TFRepConduces::btnImprimirClick()
{
    DeliveryNoteListFilter filter;
    filter.documentType = edit("edittdo_codigo")->text();
    filter.numberFrom = edit("editfac_codigod")->text();
    filter.numberTo = edit("editfac_codigoh")->text();
    filter.dateFrom = edit("editfac_fechad")->text();
    filter.dateTo = edit("editfac_fechah")->text();
    filter.customerCode = edit("editclt_codigo")->text();
    filter.customerName = edit("editcliente")->text();
    filter.location = edit("editloc_codigo")->text();
    filter.article = edit("editart_codigo")->text();
    filter.includeSerial = chkSerie->isChecked();
    PrintDeliveryNoteReport(
        m_dm, [&] { return ReadDeliveryNoteList(m_dm.context(), filter); },
        [this](const DeliveryNoteReport& header, const ReportLayout::RowSource& rows, ReportPageSink& sink) {
            m_layout.renderTo(header, rows, sink);
        },
        [this](const QString& name) -> QWidget* { return edit(name); }, reportOutput, reportPages);
}

}  // namespace quorbit
