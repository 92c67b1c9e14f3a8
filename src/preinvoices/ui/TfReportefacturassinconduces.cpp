/*
 * Builds a window of report criteria and turns what was typed into a filter for the
 * pending-delivery report. The constructor stores the edits by name in m_edits, and the layout and
 * handlers fetch them back through edit(name), so the names must agree everywhere. Leaving a code
 * field fills the description beside it. Printing copies the field texts into the filter and hands
 * PrintDeliveryNoteReport callbacks that read the data, draw it and find a field by name.
 */
#include "preinvoices/ui/TfReportefacturassinconduces.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/UpperCaseEdit.h"
#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/ui/DeliveryNoteReportForm.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/CodeLookupEdits.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorbit {

TfReportefacturassinconduces::TfReportefacturassinconduces(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , mmoLocalidad(new QPlainTextEdit(this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
{
    setObjectName(QStringLiteral("fReportefacturassinconduces"));
    setWindowTitle(QStringLiteral("Relación de facturas sin conduces"));
    // Only the page route gets a default here; reportOutput stays empty until a caller sets it.
    reportPages = [this](std::shared_ptr<const ReportPageStore> pages) {
        PreviewReportPages(std::move(pages), this, true);
    };

    // The edits must exist before the code below, because edit() returns null for a name not in
    // m_edits and its result is used unchecked.
    for (const char* name : {"edittdo_codigo", "editfac_fechad", "editfac_fechah", "editalm_codigo"})
        AddReportEdit(this, m_edits, QString::fromLatin1(name));
    for (const char* name : {"edittdo_descripcion", "editalm_descripcion"})
        AddReportEdit(this, m_edits, QString::fromLatin1(name), true);
    for (const char* name : {"edittdo_codigo", "editalm_codigo"}) {
        MakeUpperCase(edit(QString::fromLatin1(name)));
        edit(QString::fromLatin1(name))->setProperty("tag", 99);  // F5 looks the code up
    }
    mmoLocalidad->setObjectName(QStringLiteral("mmoLocalidad"));
    mmoLocalidad->setMaximumHeight(70);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    auto* form = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call fills the next grid row: the first call uses row
    // 0, the fifth row 4.
    auto line = [&](const QString& caption, QWidget* first, QWidget* second = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(first, row, 1);
        if (second)
            form->addWidget(second, row, 2);
        ++row;
    };
    line(QStringLiteral("Tipo Documento"), edit("edittdo_codigo"), edit("edittdo_descripcion"));
    line(QStringLiteral("Desde Fecha"), edit("editfac_fechad"));
    line(QStringLiteral("Hasta Fech"), edit("editfac_fechah"));
    line(QStringLiteral("Localidad"), mmoLocalidad);
    line(QStringLiteral("Almacén"), edit("editalm_codigo"), edit("editalm_descripcion"));
    form->setColumnStretch(2, 1);
    LayOutReportWindow(this, form, btnImprimir, btnLimpiar);
    resize(480, 300);

    m_exits.add(edit("edittdo_codigo"), [this] { edittdo_codigoExit(); });
    m_exits.add(edit("editalm_codigo"), [this] { editalm_codigoExit(); });
    // Set here and not in FormActivate, so locations typed by the user survive a switch to another
    // window and back, while typed dates are replaced.
    mmoLocalidad->setPlainText(m_dm.session().CurrentLocation);
    CallOnActivation(this, [this] { FormActivate(); });
}

void TfReportefacturassinconduces::FormActivate()
{
    SetReportDatesToToday(*edit("editfac_fechad"), *edit("editfac_fechah"));
}

void TfReportefacturassinconduces::edittdo_codigoExit()
{
    ShowDocumentTypeDescription(m_dm, *edit("edittdo_codigo"), *edit("edittdo_descripcion"));
}

void TfReportefacturassinconduces::editalm_codigoExit()
{
    QLineEdit* description = edit("editalm_descripcion");
    // Cleared before the lookup, so an empty code or a lookup that throws does not leave the
    // previous warehouse's description showing.
    description->clear();
    QLineEdit* warehouse = edit("editalm_codigo");
    if (warehouse->text().trimmed().isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] { description->setText(FindWarehouseOfEdit(m_dm, *warehouse, true).text); });
}

void TfReportefacturassinconduces::btnImprimirClick()
{
    PendingDeliveryFilter filter;
    filter.documentType = edit("edittdo_codigo")->text();
    filter.dateFrom = edit("editfac_fechad")->text();
    filter.dateTo = edit("editfac_fechah")->text();
    filter.locations = mmoLocalidad->toPlainText();
    filter.warehouse = edit("editalm_codigo")->text();
    // The read callback holds the local filter by reference, so it has to run before this method
    // returns.
    PrintDeliveryNoteReport(
        m_dm, [&] { return ReadPendingDeliveries(m_dm.context(), filter); },
        [this](const DeliveryNoteReport& header, const ReportLayout::RowSource& rows, ReportPageSink& sink) {
            m_layout.renderTo(header, rows, sink);
        },
        [this](const QString& name) -> QWidget* {
            // The memo is not in m_edits, so it needs its own case; edit() would give null for its
            // name.
            if (name == QLatin1String("mmoLocalidad"))
                return mmoLocalidad;
            return edit(name);
        },
        reportOutput, reportPages);
}

// Reads the location from the session again, so a change since the window opened is picked up. The
// codes, descriptions and dates are not touched here.
void TfReportefacturassinconduces::btnLimpiarClick()
{
    mmoLocalidad->setPlainText(m_dm.session().CurrentLocation);
}

}  // namespace quorbit
