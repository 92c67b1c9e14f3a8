/*
 * Looks up a code or description in the table that the session's field code points to, filtering
 * as the user types. A single-shot timer gathers keystrokes into one query, while the radio
 * buttons and the first showing query at once; all of them go through runQuery, which refills the
 * grid. The text the session supplies is copied in the constructor, because the first showing
 * clears it. On accepting, done() first brings the list up to date if a keystroke is still
 * waiting, and the caller then reads code() from the current row.
 */
#include "session/ui/FieldLookupWindow.h"

#include "platform/ActionHandler.h"
#include "session/ui/SearchResultGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

// Builds the window without querying: the default radio button is checked before its signal is
// connected, and the first list waits for showEvent.
TFConsultaEstandar::TFConsultaEstandar(SessionContext ctx, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FConsultaEstandar"));
    setWindowTitle(QStringLiteral("Consulta"));
    setModal(true);
    resize(520, 420);

    auto* choice = new QGroupBox(QStringLiteral("Busqueda por"));
    choice->setObjectName(QStringLiteral("rgBusqueda"));
    rbCodigo = new QRadioButton(QStringLiteral("Codigo"));
    rbCodigo->setObjectName(QStringLiteral("rbCodigo"));
    rbDescripcion = new QRadioButton(QStringLiteral("Descripcion"));
    rbDescripcion->setObjectName(QStringLiteral("rbDescripcion"));
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->addWidget(rbCodigo);
    choiceRow->addWidget(rbDescripcion);
    rbDescripcion->setChecked(true);

    edtBuscar = new QLineEdit;
    edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Buscar")));
    filterRow->addWidget(edtBuscar, 1);

    grdConsulta = new QTableWidget;
    grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
    MakeResultGrid(*grdConsulta);
    grdConsulta->setColumnCount(2);
    grdConsulta->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    grdConsulta->horizontalHeader()->setStretchLastSection(true);
    // Only the grid is watched. Enter in the edit box goes on to the default button, OK, and so
    // may arrive while the typing pause is still running.
    grdConsulta->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addLayout(filterRow);
    layout->addWidget(grdConsulta, 1);
    layout->addLayout(buttons);

    // Must happen here, as FormActivate empties SearchText before it runs the first query. From
    // then on the edit box alone holds the text.
    if (!m_ctx.session.SearchText.trimmed().isEmpty())
        edtBuscar->setText(m_ctx.session.SearchText);

    // The filter follows the text once the typing pauses: each key starts the wait
    // again, so the keys typed in a row run one query, for the text they make.
    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, [this] { runQuery(); });
    // textEdited comes from the user's typing and not from setText, so seeding the box does not
    // start the timer.
    connect(edtBuscar, &QLineEdit::textEdited, m_typingPause, qOverload<>(&QTimer::start));
    // A change of choice toggles both buttons; each handler reacts only to its own "on", so one
    // query runs.
    connect(rbCodigo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runQuery();
    });
    connect(rbDescripcion, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runQuery();
    });
    connect(grdConsulta, &QTableWidget::cellDoubleClicked, this, [this] {
        // The row clicked is chosen, not one of a list still to come.
        m_typingPause->stop();
        // With the timer stopped, done() finds no pending text and does not reload the list, which
        // could put another row in place of the clicked one.
        if (grdConsulta->currentRow() >= 0)
            accept();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The first showing loads the list; m_activated keeps later ones from resetting the choice and the
// rows.
void TFConsultaEstandar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFConsultaEstandar::FormActivate()
{
    m_ctx.session.SearchText.clear();
    // Checking the button could raise toggled and run the query once before the call below runs it
    // again. The other button needs no blocking, since its handler ignores being switched off.
    const QSignalBlocker block(rbDescripcion);
    rbDescripcion->setChecked(true);
    runQuery();
    edtBuscar->setFocus();
}

// Changes how long the window waits after the last key; a longer pause means fewer queries but a
// list that follows the text later.
void TFConsultaEstandar::setTypingPause(int milliseconds)
{
    m_typingPause->setInterval(milliseconds);
}

void TFConsultaEstandar::runQuery()
{
    // This run uses the text as it stands, so a pending one would only repeat it. For example,
    // choosing "Codigo" right after a key gives one query, not two.
    m_typingPause->stop();
    RunAction(m_ctx.prompt, [this] {
        // A field code without a table lists nothing.
        const FieldLookupSource source = SessionLookupSource(m_ctx.session);
        if (source.isEmpty())
            return;
        const LookupSearchBy by = rbCodigo->isChecked() ? LookupSearchBy::Code : LookupSearchBy::Description;
        const QList<Row> rows = RunFieldLookup(m_ctx, source, by, edtBuscar->text());
        // The columns go in under their field names, and "codigo" is the name code() asks for. The
        // headings are set after this call so that the titles meant for the user are the ones that
        // remain.
        ShowSearchResult(*grdConsulta, {{QStringLiteral("codigo"), QStringLiteral("descripcion")}, rows});
        grdConsulta->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    });
}

// Depends on the current row of the grid, so a caller reads it after the dialog was accepted and
// before it is destroyed.
QString TFConsultaEstandar::code() const
{
    return CurrentResultText(*grdConsulta, QStringLiteral("codigo"));
}

bool TFConsultaEstandar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the grid moves to OK, where a second Enter accepts.
    if (watched == grdConsulta && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Consuming the key matters: passed on, the same Enter would press the default button
            // and accept at once.
            btnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both ways of closing come through here. A cancelled window skips the late query, since its row
// will not be used.
void TFConsultaEstandar::done(int result)
{
    // OK or Enter while the typing had not paused yet: the row accepted is one of
    // the text as it stands.
    if (result == QDialog::Accepted && m_typingPause->isActive())
        runQuery();
    // Cleared on every close, so text stored in the session while the window was open does not
    // carry over to the next search.
    m_ctx.session.SearchText.clear();
    QDialog::done(result);
}

}  // namespace quorbit
