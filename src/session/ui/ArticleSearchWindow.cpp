/*
 * Modal article search: a text box and four radio buttons choose what to look for, and a paged
 * model fills the result grid. The first query runs when the dialog is first shown; later ones
 * follow Enter, the end of editing or a change of radio button, all through runQuery.
 * Double-clicking a row loads its stock per warehouse into a panel laid over the grid. The
 * session's SearchText seeds the search box on construction and is cleared when the dialog
 * finishes, whichever way it ends. The caller reads the chosen row through articleCode.
 */
#include "session/ui/ArticleSearchWindow.h"

#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/SearchPageModel.h"
#include "session/ui/SearchResultGrid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

QString SearchWindowCannotDelete()
{
    return QStringLiteral("STOP!!! No se puede borrar ningún registro en esta pantalla.");
}

// Builds the widgets and sets their starting state before connecting any signal, so neither the
// preselected radio button nor the seeded text starts a query here.
TFConsultarArticulos::TFConsultarArticulos(SessionContext ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FConsultarArticulos"));
    setWindowTitle(QStringLiteral("Consulta de Productos"));
    setModal(true);
    resize(900, 520);

    auto* choice = new QGroupBox(QStringLiteral("Búsqueda por"));
    choice->setObjectName(QStringLiteral("rgBusqueda"));
    auto* choiceRow = new QHBoxLayout(choice);
    auto* group = new QButtonGroup(this);
    // Takes the member pointer by reference so that one call creates the button, stores it, lays
    // it out and adds it to the group that keeps the four exclusive.
    auto radio = [&](QRadioButton*& button, const char* name, const QString& caption) {
        button = new QRadioButton(caption);
        button->setObjectName(QLatin1String(name));
        choiceRow->addWidget(button);
        group->addButton(button);
    };
    radio(rbCodigo, "rbCodigo", QStringLiteral("Codigo"));
    radio(rbDescripcion, "rbDescripcion", QStringLiteral("Descripción"));
    radio(rbReferencia, "rbReferencia", QStringLiteral("Referencia"));
    radio(rbCodigoBarra, "rbCodigoBarra", QStringLiteral("Código Barra"));
    rbDescripcion->setChecked(true);

    lblDigite = new QLabel(QStringLiteral("Digite la Descripción"));
    lblDigite->setObjectName(QStringLiteral("lblDigite"));
    edtBuscar = new QLineEdit;
    edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
    edtBuscar->setPlaceholderText(QStringLiteral("Escriba la descripción o parte de lo que desea consultar."));
    // The tooltip keeps the hint available once typing has hidden the placeholder.
    edtBuscar->setToolTip(edtBuscar->placeholderText());

    // Every column of the query, those a search is about first.
    m_articles = new SearchPageModel(this);
    m_articles->setLeadingColumns({QStringLiteral("art_codigo"), QStringLiteral("art_descripcion"),
                                   QStringLiteral("art_referencia"), QStringLiteral("art_codigo_barra"),
                                   QStringLiteral("art_precio"), QStringLiteral("art_precio_itbis"),
                                   QStringLiteral("ara_existencia")});
    m_articles->setAmountColumns(
        {QStringLiteral("art_precio_itbis"), QStringLiteral("art_precio"), QStringLiteral("ara_existencia")});
    m_articles->setPrompt(&m_ctx.prompt);
    grdArticulos = new QTableView;
    grdArticulos->setObjectName(QStringLiteral("grdArticulos"));
    grdArticulos->setModel(m_articles);
    MakeResultGrid(*grdArticulos);
    // The grids and the search box send their key presses through eventFilter, which must see them
    // before the widgets and the dialog do.
    grdArticulos->installEventFilter(this);
    edtBuscar->installEventFilter(this);

    // The stock per warehouse, shown over the result grid's top-left corner.
    pnlExistencia = new QGroupBox(QStringLiteral("Existencia por Almacenes"), grdArticulos);
    pnlExistencia->setObjectName(QStringLiteral("pnlExistencia"));
    pnlExistencia->setAutoFillBackground(true);
    grdExistencia = new QTableWidget;
    grdExistencia->setObjectName(QStringLiteral("grdExistencia"));
    MakeResultGrid(*grdExistencia);
    grdExistencia->installEventFilter(this);
    btnCerrar = new QPushButton(QStringLiteral("Cerrar"));
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    // A push button in a dialog is an auto-default one unless told otherwise, and Enter could then
    // press Cerrar.
    btnCerrar->setAutoDefault(false);
    auto* stockLayout = new QVBoxLayout(pnlExistencia);
    stockLayout->addWidget(grdExistencia, 1);
    stockLayout->addWidget(btnCerrar, 0, Qt::AlignRight);
    // The panel is a child of the grid and in no layout, so its place and size are set by hand.
    pnlExistencia->move(3, 3);
    pnlExistencia->resize(640, 260);
    pnlExistencia->hide();

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(lblDigite);
    layout->addWidget(edtBuscar);
    layout->addWidget(grdArticulos, 1);
    layout->addLayout(buttons);

    // A seed of blanks is ignored; any other is put in upper case here, because textEdited is not
    // emitted for text set by code.
    if (!m_ctx.session.SearchText.trimmed().isEmpty())
        edtBuscar->setText(m_ctx.session.SearchText.toUpper());

    // What is typed becomes upper case.
    connect(edtBuscar, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its position is saved and restored to let the
        // user type in the middle of the text. The call does not re-enter this handler, since
        // textEdited reports only user edits.
        const int cursor = edtBuscar->cursorPosition();
        edtBuscar->setText(text.toUpper());
        edtBuscar->setCursorPosition(cursor);
    });
    // Also covers leaving the box with Tab or the mouse.
    connect(edtBuscar, &QLineEdit::editingFinished, this, [this] { runQuery(); });
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        // Each change toggles two buttons, one off and one on; reacting only to the one switched
        // on gives a single query.
        if (on)
            choiceChanged();
    });
    connect(grdArticulos, &QTableView::doubleClicked, this, [this] { showStock(); });
    connect(btnCerrar, &QPushButton::clicked, pnlExistencia, &QWidget::hide);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Description is the fallback, matching the button checked at the start.
ArticleSearchBy TFConsultarArticulos::searchBy() const
{
    if (rbCodigo->isChecked())
        return ArticleSearchBy::Code;
    if (rbReferencia->isChecked())
        return ArticleSearchBy::Reference;
    if (rbCodigoBarra->isChecked())
        return ArticleSearchBy::BarCode;
    return ArticleSearchBy::Description;
}

// Rewrites the prompt label for the checked button, for example "Digite el Codigo" or "Digite la
// Referencia", then searches again with the text already typed.
void TFConsultarArticulos::choiceChanged()
{
    const QString item = rbCodigo->isChecked()        ? rbCodigo->text()
                         : rbReferencia->isChecked()  ? rbReferencia->text()
                         : rbCodigoBarra->isChecked() ? rbCodigoBarra->text()
                                                      : rbDescripcion->text();
    lblDigite->setText((rbCodigo->isChecked() ? QStringLiteral("Digite el ") : QStringLiteral("Digite la ")) + item);
    edtBuscar->setFocus();
    runQuery();
}

void TFConsultarArticulos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after the window is hidden and shown, so the flag
    // limits the automatic query to the first one.
    if (!m_activated) {
        m_activated = true;
        runQuery();
        edtBuscar->setFocus();
    }
}

void TFConsultarArticulos::runQuery()
{
    RunAction(m_ctx.prompt, [this] {
        // The criterion and text are copied now because the model keeps the page reader and calls
        // it as the user scrolls. Later pages must belong to the same search even if the box or
        // the radio buttons have changed since.
        const ArticleSearchBy by = searchBy();
        const QString text = edtBuscar->text();
        SessionContext ctx = m_ctx;
        // Chosen once for the text; every page of it reads the same candidates.
        const DescriptionCandidates candidates = ArticleDescriptionCandidates(m_ctx.db, by, text);
        m_articles->start(m_ctx.db, [ctx, by, text, candidates](int offset, int rows) {
            return ArticleSearchQuery(ctx.db.dialect(), ctx.session, by, text, {offset, rows}, candidates);
        });
        // Gives articleCode a current row without the user having to click one.
        SelectFirstRow(*grdArticulos);
    });
}

void TFConsultarArticulos::showStock()
{
    const QString article = articleCode();
    // No current row means there is no article to look up.
    if (article.isEmpty())
        return;
    RunAction(m_ctx.prompt, [this, &article] {
        ShowSearchResult(*grdExistencia, ArticleStockByWarehouse(m_ctx, article), {QStringLiteral("ara_existencia")});
        // Shown only once the stock has been loaded; an exception in the query skips this and
        // leaves the panel as it was.
        pnlExistencia->show();
        pnlExistencia->raise();
    });
}

// Hiding the dialog while it is destroyed takes the focus from the search box, whose
// end of editing would otherwise run a query on a half-destroyed window.
TFConsultarArticulos::~TFConsultarArticulos() { edtBuscar->disconnect(this); }

QString TFConsultarArticulos::articleCode() const
{
    return CurrentResultText(*grdArticulos, QStringLiteral("art_codigo"));
}

bool TFConsultarArticulos::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the search box searches (it does not accept the dialog).
    if (watched == edtBuscar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so the dialog's default button never sees it and
            // the box does not emit editingFinished for it, which would search twice.
            runQuery();
            return true;
        }
    }
    // Delete is refused in both grids with a warning and goes no further.
    if ((watched == grdArticulos || watched == grdExistencia) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            m_ctx.prompt.warning(SearchWindowCannotDelete());
            return true;
        }
        // Enter in the result grid moves to OK.
        if (watched == grdArticulos && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // A second Enter then presses OK, so the row is confirmed in two steps.
            btnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// OK, Cancelar, Escape and the close button all end here, because QDialog routes accept and reject
// through done. Clearing the text keeps it from seeding a later search.
void TFConsultarArticulos::done(int result)
{
    m_ctx.session.SearchText.clear();
    QDialog::done(result);
}

}  // namespace quorbit
