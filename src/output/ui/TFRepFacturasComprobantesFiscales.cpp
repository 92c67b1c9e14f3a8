/*
 * Collects the filters for a fiscal-receipt invoice list or for one of three tax filings, and runs
 * the one chosen. The "Formato Renta" tick decides between them: without it run() reads the
 * invoices row by row into a layout and delivers the pages; with it filingRequest() gathers the
 * values for the 607, the 608 or the IT-1 annex. The click handlers keep the filing's controls
 * enabled to match the choice, and filingRequest() relies on that state. Refusals thrown on the
 * way end in btnImprimirClick(), which moves the focus to the field they name.
 */
#include "output/ui/TFRepFacturasComprobantesFiscales.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/TypedFilterValues.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/UpperCaseEdit.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The tax authority's cancellation types of the 608, code and text.
const struct {
    // The code alone becomes the combo item's data, and so the request's cancellation type; the
    // user sees code and text together.
    const char* code;
    // Has accented letters, so the constructor reads it as UTF-8, while the plain digits of the
    // code are read as Latin-1.
    const char* text;
} kCancellationTypes[] = {
    {"01", "Deterioro de factura pre-impresa"},
    {"02", "Errores de impresión (factura pre-impresa)"},
    {"03", "Impresión defectuosa"},
    {"04", "Corrección de la información"},
    {"05", "Cambio de productos"},
    {"06", "Devolución de productos"},
    {"07", "Omisión de productos"},
    {"08", "Errores en secuencia de NCF"},
    {"09", "Por cese de operaciones"},
    {"10", "Pérdida o hurto de talonario(s)"},
};

// These captions serve both as the labels and in the date checks, so that a refusal names the
// field as the window shows it.
const QString kDesde = QStringLiteral("Desde Fecha");
const QString kHasta = QStringLiteral("Hasta Fecha");

// Leaves the group without a chosen button.
void ClearChoice(QButtonGroup* group)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then restored.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// A date a filing cannot do without: its period is named by it.
QDate RequiredDate(const std::optional<QDate>& date, const QString& caption, const QString& field)
{
    // Only filings come through here; the invoice list accepts a missing date. The field's object
    // name travels with the refusal so that the focus can go to it.
    if (!date)
        throw Refusal(QStringLiteral("Debe digitar la fecha en %1.").arg(caption)).withFocus(field);
    return *date;
}

}  // namespace

TFRepFacturasComprobantesFiscales::TFRepFacturasComprobantesFiscales(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , mmoLocalidad(new QPlainTextEdit(this))
    , editfac_fechad(NewFormEdit(this, QStringLiteral("editfac_fechad"), false))
    , editfac_fechah(NewFormEdit(this, QStringLiteral("editfac_fechah"), false))
    , editncf_codigo(NewFormEdit(this, QStringLiteral("editncf_codigo"), false))
    , cbRenta(new QCheckBox(QStringLiteral("Formato Renta"), this))
    , cbtodaempresas(new QCheckBox(QStringLiteral("Todas las Empresas"), this))
    , cbTipoAnulacion(new QComboBox(this))
    , btnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
{
    setObjectName(QStringLiteral("FRepFacturasComprobantesFiscales"));
    setWindowTitle(QStringLiteral("Relación de Facturas (Comprobantes Fiscales)"));
    // The default output for the list's pages. It is used only while `reportOutput` is empty,
    // since ReportWindowPrint otherwise gathers a whole document for that function.
    reportPages = [this](std::shared_ptr<const ReportPageStore> pages) {
        PreviewReportPages(std::move(pages), this, true);
    };

    // The edits are typed into: not read-only, no F5 lookup.
    for (QLineEdit* e : {editfac_fechad, editfac_fechah, editncf_codigo}) {
        e->setReadOnly(false);
        e->setFocusPolicy(Qt::StrongFocus);
    }
    MakeUpperCase(editncf_codigo);
    mmoLocalidad->setObjectName(QStringLiteral("mmoLocalidad"));
    // A plain text edit normally takes Tab as a character, which would stop the tab order set
    // below at its first field.
    mmoLocalidad->setTabChangesFocus(true);
    mmoLocalidad->setMaximumHeight(70);
    // run() reads id 1 as the second button in this group and in the next, so the order of the
    // captions matters.
    rgEstado = NewRadioGroup(this, QStringLiteral("rgEstado"), QStringLiteral("Estado"),
                             {QStringLiteral("Activas"), QStringLiteral("Rechazadas")}, 0, m_estado);
    rgOrden = NewRadioGroup(this, QStringLiteral("rgOrden"), QStringLiteral("Orden"),
                            {QStringLiteral("NCF"), QStringLiteral("Factura")}, 0, m_orden);
    // Starts with no button chosen (-1), so that a filing is always the user's own choice; run()
    // refuses to go on without one.
    rgRenta = NewRadioGroup(this, QStringLiteral("rgRenta"), QString(),
                            {QStringLiteral("607"), QStringLiteral("608"), QStringLiteral("Anexo IT-1")}, -1, m_renta);
    rgRenta->setEnabled(false);
    cbRenta->setObjectName(QStringLiteral("cbRenta"));
    cbtodaempresas->setObjectName(QStringLiteral("cbtodaempresas"));
    // Ticked from the start but disabled: it has an effect only for the IT-1 annex, and
    // rgRentaClick() enables it then.
    cbtodaempresas->setChecked(true);
    cbtodaempresas->setEnabled(false);
    cbTipoAnulacion->setObjectName(QStringLiteral("cbTipoAnulacion"));
    for (const auto& type : kCancellationTypes)
        cbTipoAnulacion->addItem(QString::fromLatin1(type.code) + QLatin1Char(' ') + QString::fromUtf8(type.text),
                                 QString::fromLatin1(type.code));
    // Adding items to an empty combo selects the first one; this undoes it, so that no
    // cancellation type is sent unless the user picks one.
    cbTipoAnulacion->setCurrentIndex(-1);
    cbTipoAnulacion->setEnabled(false);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Localidad"), this), 0, 0, Qt::AlignTop);
    form->addWidget(mmoLocalidad, 0, 1, 1, 3);
    form->addWidget(new QLabel(kDesde, this), 1, 0);
    form->addWidget(editfac_fechad, 1, 1);
    form->addWidget(new QLabel(kHasta, this), 1, 2);
    form->addWidget(editfac_fechah, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Tipo NCF"), this), 2, 0);
    form->addWidget(editncf_codigo, 2, 1);
    form->setColumnStretch(3, 1);

    auto* choices = new QGridLayout;
    choices->addWidget(rgEstado, 0, 0);
    choices->addWidget(rgOrden, 0, 1);
    auto* renta = new QVBoxLayout;
    renta->addWidget(cbRenta);
    renta->addWidget(rgRenta);
    renta->addWidget(cbtodaempresas);
    choices->addLayout(renta, 0, 2, 2, 1);
    auto* cancellation = new QVBoxLayout;
    cancellation->addWidget(new QLabel(QStringLiteral("Tipo de Anulación"), this));
    cancellation->addWidget(cbTipoAnulacion);
    choices->addLayout(cancellation, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImprimir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 400);

    // Tab walks the window top to bottom, the choices before the filing's.
    QList<QWidget*> order{mmoLocalidad, editfac_fechad, editfac_fechah, editncf_codigo};
    for (QButtonGroup* group : {m_estado, m_orden})
        for (QAbstractButton* button : group->buttons())
            order << button;
    order << cbRenta;
    for (QAbstractButton* button : m_renta->buttons())
        order << button;
    order << cbtodaempresas << cbTipoAnulacion << btnImprimir;
    // Each call links one widget to the one before it, so the pairs must be set in list order to
    // form a single chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // These signals come from the user's clicks only, not from setChecked(). Clearing the group in
    // code therefore does not call rgRentaClick(), and cbRentaClick() has to do so itself.
    connect(cbRenta, &QCheckBox::clicked, this, [this] { cbRentaClick(); });
    connect(m_renta, &QButtonGroup::idClicked, this, [this] { rgRentaClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    CallOnActivation(this, [this] { FormActivate(); });
}

void TFRepFacturasComprobantesFiscales::FormActivate()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (QLineEdit* date : {editfac_fechad, editfac_fechah}) {
        // Only blank dates get today's date, so a period already typed is kept when the window is
        // activated again.
        if (date->text().trimmed().isEmpty())
            date->setText(today);
    }
}

void TFRepFacturasComprobantesFiscales::cbRentaClick()
{
    const bool filing = cbRenta->isChecked();
    // Unticking forgets the chosen filing, so ticking the box again starts without one.
    if (!filing)
        ClearChoice(m_renta);
    rgRenta->setEnabled(filing);
    rgRentaClick();
}

void TFRepFacturasComprobantesFiscales::rgRentaClick()
{
    // With the box unticked the choice counts as -1, the same id that a group without a checked
    // button gives. Choosing the 608, for example, enables the cancellation types and disables the
    // company tick.
    const int chosen = cbRenta->isChecked() ? m_renta->checkedId() : -1;
    cbtodaempresas->setEnabled(chosen == FilingAnexoIT1);
    cbTipoAnulacion->setEnabled(chosen == Filing608);
}

FiscalFilingRequest TFRepFacturasComprobantesFiscales::filingRequest(const QDate& from, const QDate& to) const
{
    const Session& s = m_dm.session();
    FiscalFilingRequest r;
    r.from = from;
    r.to = to;
    // The company tick stays checked even while it is disabled, so its state counts only together
    // with the annex; the 607 and the 608 cover the current company alone.
    const bool annex = cbRenta->isChecked() && m_renta->checkedId() == FilingAnexoIT1;
    if (annex && cbtodaempresas->isChecked()) {
        // Every company the user may use, never the others of the database.
        r.companies = s.UserCompanyCodes;
        // The current company is included even when the user's list lacks it: with "02" and "03"
        // listed and "01" current, the request holds "01", "02", "03".
        if (!r.companies.contains(s.CurrentCompany))
            r.companies.prepend(s.CurrentCompany);
    } else {
        r.companies = QStringList{s.CurrentCompany};
    }
    r.locations = CodeLines(mmoLocalidad->toPlainText());
    r.documentClass = editncf_codigo->text().trimmed();
    // The combo keeps its selection when it is disabled. Testing that it is enabled keeps a type
    // picked for the 608 out of a later 607 or annex.
    if (cbTipoAnulacion->isEnabled() && cbTipoAnulacion->currentIndex() >= 0)
        r.cancellationType = cbTipoAnulacion->currentData().toString();
    return r;
}

void TFRepFacturasComprobantesFiscales::btnImprimirClick()
{
    const ActionResult done = RunAction(m_dm.prompt(), [this] { run(); });
    // The focus is an object name, such as "editfac_fechad", looked up among this window's
    // children; renaming a widget means changing the refusals that name it.
    if (!done && !done.focus.isEmpty()) {
        if (auto* w = findChild<QWidget*>(done.focus))
            w->setFocus();
    }
}

void TFRepFacturasComprobantesFiscales::run()
{
    // Both dates are read before the paths part, and either may come back empty; what that means
    // is decided later, by RequiredDate() for a filing and by the filter for the list.
    const std::optional<QDate> from =
        TypedFieldDate(editfac_fechad->text(), kDesde, QStringLiteral("editfac_fechad"));
    const std::optional<QDate> to = TypedFieldDate(editfac_fechah->text(), kHasta, QStringLiteral("editfac_fechah"));
    SessionContext ctx = m_dm.context();

    if (cbRenta->isChecked()) {
        const int filing = m_renta->checkedId();
        // checkedId() is -1 while no filing is chosen. This must come before the request is built,
        // as the id decides which filing runs.
        if (filing < 0)
            throw Refusal(QStringLiteral("Debe elegir el archivo a generar: 607, 608 o Anexo IT-1."))
                .withFocus(QStringLiteral("rgRenta0"));
        const FiscalFilingRequest request =
            filingRequest(RequiredDate(from, kDesde, QStringLiteral("editfac_fechad")),
                          RequiredDate(to, kHasta, QStringLiteral("editfac_fechah")));
        // The annex is the one filing that yields a document to show; the other two give a result
        // whose message is reported.
        if (filing == FilingAnexoIT1) {
            const ReportDocument annex = runAnexoIT1(ctx, request);
            if (reportOutput)
                reportOutput(annex);
            else
                PreviewReport(annex, this, true);
            return;
        }
        // The annex has returned and a missing choice was refused, so whatever is not the 607 here
        // is run as the 608.
        const FiscalFilingResult result = filing == Filing607 ? run607(ctx, request) : run608(ctx, request);
        m_dm.prompt().info(result.message);
        return;
    }

    FiscalInvoiceFilter filter;
    filter.company = m_dm.session().CurrentCompany;
    filter.locations = CodeLines(mmoLocalidad->toPlainText());
    filter.receiptClass = editncf_codigo->text().trimmed();
    // A missing date goes into the filter as a null QDate and is not refused, unlike in a filing.
    filter.from = from.value_or(QDate());
    filter.to = to.value_or(QDate());
    // Any id other than 1 falls to the first choice: active invoices here, and the order by NCF
    // below.
    filter.state = m_estado->checkedId() == 1 ? FiscalInvoiceState::Voided : FiscalInvoiceState::Active;
    filter.order = m_orden->checkedId() == 1 ? FiscalInvoiceOrder::Invoice : FiscalInvoiceOrder::Ncf;
    // Declared outside the block because the pages it gathers must outlive the reading that feeds
    // them.
    ReportWindowPrint print(reportOutput, reportPages);
    {
        // The reading (and its hold on the connection) ends before anything is shown.
        FiscalInvoiceListReading reading(ctx, filter);
        // Tested before the layout runs, so that an empty result gives a message and no preview.
        if (reading.empty()) {
            m_dm.prompt().info(QStringLiteral("No se encontraron registros."));
            return;
        }
        // The layout asks for rows through the lambda and hands its pages to the sink, so the rows
        // are not first collected in a list here. The reference to the reading is valid because
        // both live within this block.
        m_layout.renderTo([&reading](QVariantMap& row) { return reading.next(row); }, QDateTime::currentDateTime(),
                          print.sink());
    }
    // Called once, after the last page: it gives the page store away.
    print.deliver();
}

}  // namespace quorbit
