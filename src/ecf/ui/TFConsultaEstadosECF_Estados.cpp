/*
 * Runs the monitor window: it searches e-CF state records, shows the details of the current row
 * and acts on it. Manual actions start from the buttons or a double click and use the current row,
 * or the typed document when one is handed to another window. Automatic mode first hands over the
 * listed documents, then checks those in process, and each timer tick repeats the check. Both
 * modes share the list, the settings and the session, through which a document reaches the window
 * that treats it. The automatic flag also picks where messages go, and it is tested again at each
 * row because a pause lets the user switch the mode off.
 */
#include "ecf/ui/TFConsultaEstadosECF_Estados.h"

#include "ecf/EcfIssue.h"
#include "ecf/TaxAuthorityClient.h"
#include "output/QrCode.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/WindowRegistry.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The automatic mode's prompt: no box while nobody watches; each text goes to the
// panel and Memo1, and every question is answered No.
class PanelPrompt : public Prompt {
public:
    explicit PanelPrompt(std::function<void(const QString&)> write) : m_write(std::move(write)) {}
    void message(const QString& text, Kind) override { m_write(text); }
    bool confirm(const QString& text) override
    {
        m_write(text);
        return false;
    }
    // Answers as if cancelled and leaves the caller's text as it was.
    bool askText(const QString&, QString&, bool) override { return false; }

private:
    std::function<void(const QString&)> m_write;
};

// A blank field gives a null date, meaning no limit was typed. Text that is not a real day in the
// format, such as 31/02/2024, throws a UserError that quotes it.
QDate dateOf(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid())
        throw UserError(QStringLiteral("'%1' no es una fecha válida.").arg(text));
    return date;
}

QLineEdit* upperEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position: typing "b" in the
    // middle of "AC" leaves the cursor right after the "B".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text != text.toUpper()) {
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
        }
    });
    return edit;
}

QPushButton* actionButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

}  // namespace

TFConsultaEstadosECF_Estados::TFConsultaEstadosECF_Estados(Tfdatamodulo& dm, const WindowRegistry& registry,
                                                           EcfMonitorPorts ports, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_timer(std::move(ports.timer))
    , m_urlOpener(std::move(ports.urlOpener))
    , m_pause(std::move(ports.pause))
{
    // Ports that were left empty get their Qt versions here; an empty pause is dealt with in
    // pause() instead.
    if (!m_timer)
        m_timer = std::make_unique<QtMonitorTimer>();
    if (!m_urlOpener)
        m_urlOpener = std::make_shared<DesktopUrlOpener>();
    m_timer->onTick = [this] { Timer1Timer(); };
    m_panelPrompt = std::make_unique<PanelPrompt>([this](const QString& text) { report(text); });
    setObjectName(QStringLiteral("FConsultaEstadosECF_Estados"));
    setWindowTitle(QStringLiteral("Consulta Estado de Facturas"));
    buildControls();
    setMinimumSize(1120, 640);
    // Comes last because FormCreate fills the controls made by buildControls and sets the interval
    // of the timer chosen above.
    RunAction(m_dm.prompt(), [this] { FormCreate(); });
}

// The callback holds a pointer to this window, so the clock is stopped and the callback dropped
// before the members go away.
TFConsultaEstadosECF_Estados::~TFConsultaEstadosECF_Estados()
{
    m_timer->stop();
    m_timer->onTick = nullptr;
}

void TFConsultaEstadosECF_Estados::buildControls()
{
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("CONSULTA ESTATUS ECF"), this);
    heading->setObjectName(QStringLiteral("pnlTitulo"));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    heading->setFont(bold);
    root->addWidget(heading);

    auto* filters = new QGridLayout;
    m_cbLocalidad = new QCheckBox(QStringLiteral("Filtrar por localidad"), this);
    m_cbLocalidad->setObjectName(QStringLiteral("cbLocalidad"));
    m_dbllocalidad = new QComboBox(this);
    m_dbllocalidad->setObjectName(QStringLiteral("dbllocalidad"));
    m_cbSustituto = new QCheckBox(QStringLiteral("Por sustituto"), this);
    m_cbSustituto->setObjectName(QStringLiteral("cbSustituto"));
    m_EditTdo_codigo = upperEdit(this, "EditTdo_codigo");
    m_editdocumento = new QLabel(this);
    m_editdocumento->setObjectName(QStringLiteral("editdocumento"));
    m_EditFac_codigo = new QLineEdit(this);
    m_EditFac_codigo->setObjectName(QStringLiteral("EditFac_codigo"));
    m_EditNcf_codigo = upperEdit(this, "EditNcf_codigo");
    m_editeCF = upperEdit(this, "editeCF");
    m_editdfecha = new QLineEdit(this);
    m_editdfecha->setObjectName(QStringLiteral("editdfecha"));
    m_edithfecha = new QLineEdit(this);
    m_edithfecha->setObjectName(QStringLiteral("edithfecha"));
    m_editcliente = upperEdit(this, "editcliente");
    m_editfac_fecha = new QLineEdit(this);
    m_editfac_fecha->setObjectName(QStringLiteral("editfac_fecha"));
    m_editfac_fecha->setReadOnly(true);
    m_cbOpciones = new QComboBox(this);
    m_cbOpciones->setObjectName(QStringLiteral("cbOpciones"));
    // readFilter turns the selected index straight into an EcfStateFilter, so the captions must
    // stand in the order of the enum's values.
    m_cbOpciones->addItems(EcfStateFilterCaptions());
    m_cbOpciones->setCurrentIndex(int(EcfStateFilter::All));

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    filters->addWidget(m_cbLocalidad, 0, 0);
    filters->addWidget(m_dbllocalidad, 0, 1, 1, 3);
    filters->addWidget(label("Fecha"), 0, 4);
    filters->addWidget(m_editfac_fecha, 0, 5);
    filters->addWidget(label("Tipo Doc."), 1, 0);
    filters->addWidget(m_EditTdo_codigo, 1, 1);
    filters->addWidget(m_editdocumento, 1, 2, 1, 2);
    filters->addWidget(label("No. Trs."), 1, 4);
    filters->addWidget(m_EditFac_codigo, 1, 5);
    filters->addWidget(label("Tipo eCF"), 2, 0);
    filters->addWidget(m_EditNcf_codigo, 2, 1);
    filters->addWidget(label("eCF"), 2, 2);
    filters->addWidget(m_editeCF, 2, 3);
    filters->addWidget(m_cbSustituto, 2, 4);
    filters->addWidget(label("Desde Fecha"), 3, 0);
    filters->addWidget(m_editdfecha, 3, 1);
    filters->addWidget(label("Hasta Fecha"), 3, 2);
    filters->addWidget(m_edithfecha, 3, 3);
    filters->addWidget(label("Nombre cliente"), 4, 0);
    filters->addWidget(m_editcliente, 4, 1, 1, 3);
    filters->addWidget(m_cbOpciones, 4, 4, 1, 2);
    root->addLayout(filters);

    auto* buttons = new QHBoxLayout;
    m_SpeedButton1 = actionButton(this, "SpeedButton1", QStringLiteral("Buscar"));
    m_SpeedButton4 = actionButton(this, "SpeedButton4", QStringLiteral("Revisar Estado eNCF"));
    m_SpeedButton4->setToolTip(QStringLiteral("Revisa el estado del eNCF en la DGII"));
    m_SpeedButton8 = actionButton(this, "SpeedButton8", QStringLiteral("Reenviar eNCF"));
    m_SpeedButton2 = actionButton(this, "SpeedButton2", QStringLiteral("Reasignar eNCF"));
    m_SpeedButton3 = actionButton(this, "SpeedButton3", QStringLiteral("Ver la  Consulta en la Web"));
    m_Automatico = actionButton(this, "Automatico", QStringLiteral("Automático"));
    m_AUTOMAT = new QLabel(QStringLiteral("Envío manual"), this);
    m_AUTOMAT->setObjectName(QStringLiteral("AUTOMAT"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_SpeedButton1, m_SpeedButton4, m_SpeedButton8, m_SpeedButton2,
                                                      m_SpeedButton3, m_Automatico, m_AUTOMAT})
        buttons->addWidget(w);
    buttons->addStretch();
    root->addLayout(buttons);

    m_Panel_Mensaes = new QLabel(this);
    m_Panel_Mensaes->setObjectName(QStringLiteral("Panel_Mensaes"));
    m_Panel_Mensaes->setStyleSheet(QStringLiteral("background: black; color: lime; padding: 4px;"));
    m_Panel_Mensaes->hide();
    root->addWidget(m_Panel_Mensaes);

    m_list = new EcfMonitorListModel(this);
    m_list->setPrompt(&m_dm.prompt());
    m_DBGrid1 = new QTableView(this);
    m_DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_DBGrid1->setModel(m_list);
    m_DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DBGrid1->verticalHeader()->hide();
    root->addWidget(m_DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    m_DBMemo2 = memo(this, "DBMemo2");
    m_memoUrl = memo(this, "memoUrl");
    m_Memo1 = memo(this, "Memo1");
    for (QPlainTextEdit* text : {m_DBMemo2, m_memoUrl, m_Memo1}) {
        text->setMaximumHeight(56);
        texts->addWidget(text);
    }
    bottom->addLayout(texts, 1);
    m_QrCodeImagen = new QLabel(this);
    m_QrCodeImagen->setObjectName(QStringLiteral("QrCodeImagen"));
    m_QrCodeImagen->setFixedSize(180, 180);
    m_QrCodeImagen->setStyleSheet(QStringLiteral("background: white;"));
    m_QrCodeImagen->setScaledContents(true);
    bottom->addWidget(m_QrCodeImagen);
    root->addLayout(bottom);

    // Turns a handler into a slot that runs it through RunAction with the session's prompt. The
    // slot takes no arguments, so the values sent by clicked, doubleClicked and currentRowChanged
    // are dropped, and the handlers read the grid's current row themselves.
    auto run = [this](void (TFConsultaEstadosECF_Estados::*handler)()) {
        return [this, handler] { RunAction(m_dm.prompt(), [this, handler] { (this->*handler)(); }); };
    };
    connect(m_SpeedButton1, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::SpeedButton1Click));
    connect(m_SpeedButton3, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::SpeedButton3Click));
    connect(m_SpeedButton4, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::SpeedButton4Click));
    connect(m_SpeedButton8, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::SpeedButton8Click));
    connect(m_SpeedButton2, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::SpeedButton2Click));
    connect(m_Automatico, &QPushButton::clicked, this, run(&TFConsultaEstadosECF_Estados::AutomaticoClick));
    connect(m_DBGrid1, &QTableView::doubleClicked, this, run(&TFConsultaEstadosECF_Estados::DBGrid1DblClick));
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(m_DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            run(&TFConsultaEstadosECF_Estados::QConsultaEStadoECFAfterScroll));
    // editingFinished comes with Enter or the loss of focus, so the database is asked once per
    // entry and not at each keystroke.
    connect(m_EditTdo_codigo, &QLineEdit::editingFinished, this, [this] {
        const QString code = m_EditTdo_codigo->text().trimmed();
        if (!code.isEmpty())
            RunAction(m_dm.prompt(), [this, &code] { m_editdocumento->setText(FindDocumentType(m_dm, code).text); });
    });
}

void TFConsultaEstadosECF_Estados::FormCreate()
{
    Session& s = m_dm.session();
    // The search range starts and ends on the database server's date, so a workstation with a
    // wrong clock still opens on the server's day.
    const QString today = m_dm.db().serverDate().toString(kDateFormat);
    m_editdfecha->setText(today);
    m_edithfecha->setText(today);
    s.EcfAutomaticMode = false;
    m_timer->setInterval(EcfMonitorPeriodMs(ReadEcfSendFrequencyHours(m_dm)));
    m_timer->stop();

    // The tax number of the current location selects the locations offered in the box and later
    // goes into each search filter. It is empty when the location is not found.
    const std::optional<Row> here = FindCompanyLocation(m_dm, s.CurrentLocation);
    m_locationRnc = here ? here->text(QStringLiteral("loc_rnc")).trimmed() : QString();
    m_dbllocalidad->clear();
    for (const Row& location : EcfMonitorLocations(m_dm, m_locationRnc))
        m_dbllocalidad->addItem(location.text("codigo_descripcion"), location.text("loc_codigo").trimmed());
    // findData gives -1 when the current location is not among those offered; the box then has no
    // selection and its data reads as an empty string.
    m_dbllocalidad->setCurrentIndex(m_dbllocalidad->findData(s.CurrentLocation));
    readSettings(m_dm.prompt());
}

// Loads the location's settings and derives the service addresses from them. The caller picks the
// prompt, so a problem can go to a box or to the panel. With incomplete settings the addresses are
// left as they were and m_settingsComplete stays false, which makes the state checks read the
// settings again before they run.
void TFConsultaEstadosECF_Estados::readSettings(Prompt& prompt)
{
    m_settings = ReadEcfLocationSettings(m_dm);
    const QString problem = EcfMonitorSettingsProblem(m_settings);
    m_settingsComplete = problem.isEmpty();
    if (!m_settingsComplete) {
        prompt.error(problem);
        return;
    }
    m_urls = ComposeServiceUrls(m_settings.environment);
}

// Runs at each activation, so settings changed in another window are picked up when the user comes
// back. The date shown here is the workstation's, unlike the search range. In automatic mode a
// settings problem is written to the panel and not asked about in a box.
void TFConsultaEstadosECF_Estados::FormActivate()
{
    m_editfac_fecha->setText(QDate::currentDate().toString(kDateFormat));
    readSettings(currentPrompt());
}

bool TFConsultaEstadosECF_Estados::event(QEvent* e)
{
    // Inside the main window's MDI area the monitor is activated with its frame.
    if (e->type() == QEvent::ParentChange) {
        // The monitor can be given a frame after it was constructed, so the connection is made
        // when the parent changes. The unique connection keeps a second change to the same frame
        // from running activate() twice.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFConsultaEstadosECF_Estados::activate,
                    Qt::UniqueConnection);
    }
    // Qt also sends WindowActivate to the child widgets of an activated window. The isWindow()
    // test limits this path to a monitor that stands alone; one in an MDI frame is served by the
    // connection above.
    if (e->type() == QEvent::WindowActivate && isWindow())
        activate();
    return QWidget::event(e);
}

void TFConsultaEstadosECF_Estados::closeEvent(QCloseEvent* e)
{
    Session& s = m_dm.session();
    s.CurrentFormName.clear();
    // The automatic mode ends with the window that runs it: a re-issue screen opened
    // later by hand must not act on its own.
    if (m_automatic) {
        // Clearing the flag also makes a pass that is still going through its rows skip the rest,
        // as the window can be closed during a pause.
        m_automatic = false;
        s.EcfAutomaticMode = false;
    }
    m_timer->stop();
    QWidget::closeEvent(e);
}

void TFConsultaEstadosECF_Estados::activate()
{
    // Telling the user about incomplete settings can open a box, and closing it activates the
    // window again. The flag cuts that loop.
    if (m_activating)
        return;
    m_activating = true;
    RunAction(m_dm.prompt(), [this] { FormActivate(); });
    m_activating = false;
}

// Collects the search fields as they stand. The location counts only while its box is ticked. A
// wrong date throws here, before the search begins, so the list on screen is kept.
EcfMonitorFilter TFConsultaEstadosECF_Estados::readFilter() const
{
    const Session& s = m_dm.session();
    EcfMonitorFilter f;
    f.company = s.CurrentCompany;
    f.locationRnc = m_locationRnc;
    if (m_cbLocalidad->isChecked())
        f.location = m_dbllocalidad->currentData().toString();
    f.from = dateOf(m_editdfecha);
    f.to = dateOf(m_edithfecha);
    f.documentType = m_EditTdo_codigo->text();
    f.documentNumber = m_EditFac_codigo->text();
    f.receiptType = m_EditNcf_codigo->text();
    f.encf = m_editeCF->text();
    f.bySubstitute = m_cbSustituto->isChecked();
    f.customerName = m_editcliente->text();
    f.state = EcfStateFilter(m_cbOpciones->currentIndex());
    return f;
}

// Starts a fresh search, hides the columns behind the grid's own and makes the first row current.
// With no rows there is nothing to make current, so the details handler is called directly and
// empties the texts and the stamp. The automatic passes use this method too.
void TFConsultaEstadosECF_Estados::SpeedButton1Click()
{
    // The list starts again without a current row: no row's texts stay below it.
    m_list->search(m_dm.db(), readFilter());
    // Columns that only the actions read.
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_DBGrid1->setColumnHidden(c, c >= EcfMonitorListModel::shownColumns());
    // The e-NCF is read whole (its 13 characters): its column fits what the first
    // page lists.
    const int encf = int(m_list->columns().indexOf(QStringLiteral("comprobante")));
    if (encf >= 0 && m_list->rowCount() > 0)
        m_DBGrid1->resizeColumnToContents(encf);
    // The first row becomes current, which shows its texts and stamp.
    if (m_list->rowCount() > 0)
        m_DBGrid1->setCurrentIndex(m_list->index(0, 0));
    else
        QConsultaEStadoECFAfterScroll();
}

QList<Row> TFConsultaEstadosECF_Estados::listedRows() const
{
    return m_list->records();
}

// Reads further pages until the row is listed or none remain. With pages of 50 rows, index 120
// needs two more fetches after the first page: 50, 100, then 150 rows.
void TFConsultaEstadosECF_Estados::selectRow(int index)
{
    while (index >= m_list->rowCount() && m_list->canFetchMore())
        m_list->fetchMore();
    m_DBGrid1->setCurrentIndex(m_list->index(index, 0));
}

// Gives the current row as a record of its own, with the hidden columns included. Callers can go
// on using it after a new search has replaced the list.
std::optional<Row> TFConsultaEstadosECF_Estados::selectedRow() const
{
    const int r = m_DBGrid1->currentIndex().row();
    if (r < 0 || r >= m_list->rowCount())
        return std::nullopt;
    return m_list->record(r);
}

// Returns to the position and not to the document: a record whose new state no longer fits the
// filter drops out of the list, and the one that moved up into its place becomes current.
void TFConsultaEstadosECF_Estados::searchAgainAt(int index)
{
    SpeedButton1Click();
    selectRow(index);
}

// Shows the details of the current row, and clears them when there is none. It runs on each change
// of row and is called directly after an empty search. In manual mode it also empties Memo1, so a
// result that must survive a new search has to be put back afterwards.
void TFConsultaEstadosECF_Estados::QConsultaEStadoECFAfterScroll()
{
    // In automatic mode Memo1 keeps what the passes reported.
    if (!m_automatic)
        m_Memo1->clear();
    const std::optional<Row> row = selectedRow();
    const QString url = row ? EcfMonitorStampUrl(*row) : QString();
    m_DBMemo2->setPlainText(row ? row->text("mensaje") : QString());
    m_memoUrl->setPlainText(url);
    m_qrImage = QImage();
    const QrMatrix matrix = EncodeQrCode(url);
    if (!matrix.isEmpty()) {
        // One pixel per module with a quiet zone of four modules, black on white.
        constexpr int quiet = 4;
        // A code of 25 modules gives an image of 33 by 33 pixels, and its module (0, 0) is drawn
        // at pixel (4, 4). The label then scales the image up to its fixed size.
        const int side = matrix.size + 2 * quiet;
        m_qrImage = QImage(side, side, QImage::Format_RGB32);
        m_qrImage.fill(Qt::white);
        for (int y = 0; y < matrix.size; ++y)
            for (int x = 0; x < matrix.size; ++x)
                if (matrix.at(x, y))
                    m_qrImage.setPixel(x + quiet, y + quiet, qRgb(0, 0, 0));
    }
    // An empty pixmap wipes the stamp of the row shown before.
    m_QrCodeImagen->setPixmap(m_qrImage.isNull() ? QPixmap() : QPixmap::fromImage(m_qrImage));
    m_QrCodeImagen->update();
}

// Uses the address stored in the record's url_imagen_qr, not the one that EcfMonitorStampUrl
// builds for the stamp. Without a current row nothing happens.
void TFConsultaEstadosECF_Estados::SpeedButton3Click()
{
    const std::optional<Row> row = selectedRow();
    if (!row)
        return;
    const QString url = row->text("url_imagen_qr").trimmed();
    if (!IsWebAddress(url))
        m_dm.prompt().refuse(QStringLiteral("STOP!!! La dirección de consulta del eCF no es una dirección web."));
    m_urlOpener->open(url);
}

// Lends the message label to the state check as two callbacks. They point back to this window, so
// they must not be kept beyond its life.
EcfStatusPanel TFConsultaEstadosECF_Estados::panel()
{
    EcfStatusPanel p;
    p.show = [this](const QString& text) {
        m_Panel_Mensaes->setText(text);
        m_Panel_Mensaes->show();
    };
    p.hide = [this] { m_Panel_Mensaes->hide(); };
    return p;
}

// Chosen anew at each call, so a text sent after the mode has changed goes to the right place.
Prompt& TFConsultaEstadosECF_Estados::currentPrompt()
{
    return m_automatic ? *m_panelPrompt : m_dm.prompt();
}

// The label holds only the latest text, while Memo1 gathers them all. The label is not made
// visible here; a pass that wants it seen shows it first.
void TFConsultaEstadosECF_Estados::report(const QString& text)
{
    m_Panel_Mensaes->setText(text);
    m_Memo1->appendPlainText(text);
}

void TFConsultaEstadosECF_Estados::SpeedButton4Click()
{
    const std::optional<Row> row = selectedRow();
    if (!row)
        return;
    // The position is noted before the check because the new search below moves the current row
    // back to the top.
    const int index = m_DBGrid1->currentIndex().row();
    if (!m_settingsComplete)
        readSettings(m_dm.prompt());
    const EcfStateCheck check = CheckEcfState(m_dm, *row, m_settings, m_urls, m_dm.prompt(), panel());
    if (!check.resultLine.isEmpty())
        m_Memo1->setPlainText(check.resultLine);
    if (check.outcome == EcfStateCheck::Outcome::Updated) {
        // Searching again changes the current row, which empties Memo1 in manual mode. The line is
        // saved first and written back so the user still sees the result.
        const QString line = m_Memo1->toPlainText();
        searchAgainAt(index);
        m_Memo1->setPlainText(line);
    }
}

void TFConsultaEstadosECF_Estados::SpeedButton8Click()
{
    handOver(EcfHandOverAction::Resend, selectedRow());
}

void TFConsultaEstadosECF_Estados::SpeedButton2Click()
{
    handOver(EcfHandOverAction::Renumber, selectedRow());
}

// Passes one document to the window that can send it again or give it a new number. In manual mode
// a typed type and number win over the selected row, but both must be filled; in automatic mode
// only the given row counts. With neither, nothing happens. The window gets its document through
// the session, since openWindow passes on nothing but the class name.
void TFConsultaEstadosECF_Estados::handOver(EcfHandOverAction action, const std::optional<Row>& row)
{
    Session& s = m_dm.session();
    const QString type = m_EditTdo_codigo->text().trimmed();
    const QString number = m_EditFac_codigo->text().trimmed();
    EcfHandOver h;
    if (!m_automatic && !type.isEmpty() && !number.isEmpty()) {
        const QString location = m_cbLocalidad->isChecked() ? m_dbllocalidad->currentData().toString() : QString();
        h = PrepareEcfHandOver(m_dm, EcfTypedDocument{type, number, location}, action, m_automatic);
    } else if (row) {
        h = PrepareEcfHandOver(m_dm, *row, action, m_automatic);
    } else {
        return;
    }
    // The session keeps the number as an int, so it must fit before the conversion below: 0 and
    // 3000000000 are both refused, while 2147483647 is the largest accepted. This stands ahead of
    // the first session change, so a refused number leaves the session untouched.
    if (h.number <= 0 || h.number > INT_MAX)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(h.number));
    if (h.windowClass.isEmpty())
        return;

    // Exactly one of the two modes is on for the two actions. These values must be in place before
    // openWindow, as the new window may read them while it is being built.
    s.EcfResendMode = action == EcfHandOverAction::Resend;
    s.EcfReplaceMode = action == EcfHandOverAction::Renumber;
    s.PresetDocumentType = h.documentType;
    s.PresetDocumentNumber = int(h.number);
    // Used when no window came up, so that a window opened later by hand does not find this
    // document still waiting in the session.
    auto clearHandOver = [&s] {
        s.EcfResendMode = false;
        s.EcfReplaceMode = false;
        s.PresetDocumentType.clear();
        s.PresetDocumentNumber = 0;
        s.PresetDocumentLocation.clear();
    };

    if (h.windowClass == QLatin1String("TFProFacturasBatch")) {
        // The re-issue screen takes the location as a value and leaves the session's.
        s.PresetDocumentLocation = h.location;
        // In automatic mode the pause lets the new window handle its events before the next row is
        // handed over. A window opened by hand needs no such wait.
        if (!openWindow(h.windowClass))
            clearHandOver();
        else if (m_automatic)
            pause(500);
        return;
    }

    // The returns and credit-note windows work at the session's location: it is
    // switched for them and comes back once the window opened for the document is gone.
    const QString location = s.CurrentLocation;
    // The old values are copied into the restore function, which can therefore run long after this
    // method has returned.
    const QString printType = s.LocationPrintType;
    const bool salesPoint = s.LocationIsSalesPoint;
    auto restore = [&s, location, printType, salesPoint] {
        s.CurrentLocation = location;
        s.LocationPrintType = printType;
        s.LocationIsSalesPoint = salesPoint;
    };
    s.CurrentLocation = h.location;
    // Only a new number needs the print type of the document's location. Any type but "adm", in
    // upper or lower case, counts as a point of sale: "ADM" gives false, while an unknown location
    // has an empty type and gives true.
    if (action == EcfHandOverAction::Renumber) {
        const std::optional<Row> target = FindCompanyLocation(m_dm, h.location);
        s.LocationPrintType = target ? target->text(QStringLiteral("loc_tipo_impresion")).trimmed() : QString();
        s.LocationIsSalesPoint = s.LocationPrintType.toLower() != QLatin1String("adm");
    }
    QWidget* window = nullptr;
    // If opening fails with an exception, the user's own location is put back before the error
    // travels on; otherwise later work would run at the document's location.
    try {
        window = openWindow(h.windowClass);
    } catch (...) {
        restore();
        throw;
    }
    if (!window) {
        restore();
        clearHandOver();
        return;
    }
    // The location stays switched while the window lives, so it is restored when the window is
    // destroyed and not when this method ends.
    connect(window, &QObject::destroyed, this, restore);
}

// Opens a registered window and returns it, or tells the user and returns null when the class is
// not registered. Inside an MDI frame the window joins the same area; otherwise it stands on its
// own.
QWidget* TFConsultaEstadosECF_Estados::openWindow(const QString& windowClass)
{
    if (!m_registry.contains(windowClass)) {
        currentPrompt().info(QStringLiteral("Opción no disponible."));
        return nullptr;
    }
    QMdiArea* area = nullptr;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        area = frame->mdiArea();
    if (area)
        return ShowChildForm(m_dm, m_registry, area, windowClass);
    QWidget* window = m_registry.create(windowClass, nullptr);
    if (window) {
        // Nobody owns this window, so it deletes itself when closed. That deletion is also what
        // lets handOver restore the session's location.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return window;
}

// Waits without freezing the program. Events are still delivered meanwhile, so the user can stop
// the automatic mode or close the window during the wait; code that goes on afterwards must test
// m_automatic again.
void TFConsultaEstadosECF_Estados::pause(int ms)
{
    if (m_pause) {
        m_pause(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The button that switches the automatic mode is left out on purpose, as it must stay usable to
// stop it; the one that opens the web page stays usable too.
void TFConsultaEstadosECF_Estados::setActionButtonsEnabled(bool enabled)
{
    for (QPushButton* b : {m_SpeedButton2, m_SpeedButton8, m_SpeedButton4, m_SpeedButton1})
        b->setEnabled(enabled);
}

// Switches the automatic mode on or off. Switching on runs a full round at once: hand over the
// listed documents, then search those in process and check them. The flag and the session are set
// before the round because handOver and the prompts depend on them.
void TFConsultaEstadosECF_Estados::AutomaticoClick()
{
    Session& s = m_dm.session();
    if (m_automatic) {
        m_automatic = false;
        m_Automatico->setText(QStringLiteral("Automático"));
        m_AUTOMAT->setText(QStringLiteral("Envío manual"));
        m_timer->stop();
        setActionButtonsEnabled(true);
        s.EcfAutomaticMode = false;
        return;
    }
    m_automatic = true;
    s.EcfAutomaticMode = true;
    m_Automatico->setText(QStringLiteral("Detener"));
    m_AUTOMAT->setText(QStringLiteral("Envío automático"));
    m_timer->start();
    // A filter at SequenceUsed or beyond is kept, and its documents will get new numbers. Any
    // earlier choice becomes Pending, and those documents are sent again.
    if (m_cbOpciones->currentIndex() < int(EcfStateFilter::SequenceUsed))
        m_cbOpciones->setCurrentIndex(int(EcfStateFilter::Pending));
    setActionButtonsEnabled(false);
    m_Memo1->clear();

    enviarpendientes();
    // The round may have been stopped by the user during one of its pauses; the filter and buttons
    // are then left as manual mode set them.
    if (!m_automatic)
        return;
    m_cbOpciones->setCurrentIndex(int(EcfStateFilter::InProcess));
    automaticPass([this] { SpeedButton1Click(); });
    setActionButtonsEnabled(false);
    revisarEstadoAutomatico();
}

// Runs one step of the automatic mode with the clock stopped, so a tick cannot start a second step
// while a pause is delivering events. Errors are written to the panel and Memo1 and go no further,
// which lets the clock start again; SilentAbort ends the step without a text. The next tick comes
// a full interval after the step has ended, and none comes if the mode was switched off meanwhile.
void TFConsultaEstadosECF_Estados::automaticPass(const std::function<void()>& pass)
{
    m_timer->stop();
    try {
        pass();
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        report(e.text());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    m_Panel_Mensaes->hide();
    if (m_automatic)
        m_timer->start();
}

// Searches with the chosen filter and hands over each document found. The action follows from the
// filter: SequenceUsed and later ones ask for a new number, the others for a new sending.
void TFConsultaEstadosECF_Estados::enviarpendientes()
{
    automaticPass([this] {
        SpeedButton1Click();
        const bool renumber = m_cbOpciones->currentIndex() >= int(EcfStateFilter::SequenceUsed);
        const EcfHandOverAction action = renumber ? EcfHandOverAction::Renumber : EcfHandOverAction::Resend;
        m_Panel_Mensaes->show();
        // All pages are read before the loop starts, and records() returns the rows as a separate
        // list, so the work does not depend on how far the grid was scrolled.
        m_list->fetchAll();
        ForEachEcfRow(
            m_list->records(),
            [this, action](const Row& row) {
                // Switched back to manual during a pause: the rest waits for the user.
                if (!m_automatic)
                    return;
                m_Panel_Mensaes->setText(QStringLiteral("Enviando la transacción: ") + row.text("tdo_codigo").trimmed() +
                                         QStringLiteral(" - ") + row.text("fac_codigo") + QStringLiteral(", eCF: ") +
                                         row.text("comprobante").trimmed());
                handOver(action, row);
            },
            [this](const Row& row, const QString& text) {
                // Puts the document in front of the text, for example "FT - 1205: " and then the
                // message, so that lines in Memo1 can be told apart.
                report(row.text("tdo_codigo").trimmed() + QStringLiteral(" - ") + row.text("fac_codigo") +
                       QStringLiteral(": ") + text);
            });
    });
    // Searches once more to show the states after the sending, unless the user has taken over and
    // may be working with the list.
    if (m_automatic)
        automaticPass([this] { SpeedButton1Click(); });
}

// Checks each document in the list as it stands, so the caller must have searched for those in
// process first. Pages not yet read are fetched before the loop.
void TFConsultaEstadosECF_Estados::revisarEstadoAutomatico()
{
    automaticPass([this] {
        if (!m_settingsComplete)
            readSettings(*m_panelPrompt);
        m_list->fetchAll();
        ForEachEcfRow(
            m_list->records(),
            [this](const Row& row) {
                if (!m_automatic)
                    return;
                // The panel's prompt is passed directly and not through currentPrompt(), so a
                // check still running when the mode is switched off does not open a box.
                const EcfStateCheck check = CheckEcfState(m_dm, row, m_settings, m_urls, *m_panelPrompt, panel());
                // Lines are appended here so that the results of the whole pass remain, where the
                // manual check replaces the memo's text.
                if (!check.resultLine.isEmpty())
                    m_Memo1->appendPlainText(check.resultLine);
            },
            [this](const Row& row, const QString& text) {
                report(row.text("tdo_codigo").trimmed() + QStringLiteral(" - ") + row.text("fac_codigo") +
                       QStringLiteral(": ") + text);
            });
    });
    if (m_automatic)
        automaticPass([this] { SpeedButton1Click(); });
}

// A tick only checks documents in process; pending ones are handed over when the mode is switched
// on. The filter is set each time because the user may have changed it between ticks.
void TFConsultaEstadosECF_Estados::Timer1Timer()
{
    if (!m_automatic)
        return;
    m_cbOpciones->setCurrentIndex(int(EcfStateFilter::InProcess));
    automaticPass([this] { SpeedButton1Click(); });
    revisarEstadoAutomatico();
}

void TFConsultaEstadosECF_Estados::DBGrid1DblClick()
{
    const std::optional<Row> row = selectedRow();
    if (!row)
        return;
    // Noted before the new search, which makes the first row current. The list is read again only
    // when FlipEcfState returns true.
    const int index = m_DBGrid1->currentIndex().row();
    if (FlipEcfState(m_dm, *row))
        searchAgainAt(index);
}

// Adds the monitor to the windows that can be opened by class name. The factory keeps pointers to
// the data module and the registry, so both must outlive it. The empty ports give the window a Qt
// timer, the desktop's browser and a local event loop for pauses.
void RegisterEcfWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Tfdatamodulo* module = &dm;
    const WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFConsultaEstadosECF_Estados"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFConsultaEstadosECF_Estados(*module, *windows, {}, parent);
    });
}

}  // namespace quorbit
