/*
 * Searches customers by one chosen criterion and lets the caller read the code or cédula of the
 * current row. The session's SearchText seeds the box and, when not blank, starts a search as the
 * window is built. Enter, leaving the box or another criterion all lead to runQuery, which hands
 * SearchPageModel a function that builds the query for any page, so that scrolling can fetch more
 * rows. Closing the window clears SearchText. The results are read from the grid, so the dialog
 * object must still exist when customerCode() or customerCedula() is called.
 */
#include "session/ui/CustomerSearchWindow.h"

#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/SearchPageModel.h"
#include "session/ui/ArticleSearchWindow.h"
#include "session/ui/SearchResultGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorbit {

// Default choices are set before the signals are connected, so building the window starts no
// search until the seeded text is handled at the end.
TFConsultarClientes::TFConsultarClientes(SessionContext ctx, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FConsultarClientes"));
    setWindowTitle(QStringLiteral("Consulta de Clientes"));
    setModal(true);
    resize(900, 520);

    lblDigite = new QLabel(QStringLiteral("Digite el nombre"));
    lblDigite->setObjectName(QStringLiteral("lblDigite"));
    edtBuscar = new QLineEdit;
    edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
    edtBuscar->installEventFilter(this);

    auto* choice = new QGroupBox(QStringLiteral("Búsqueda por"));
    choice->setObjectName(QStringLiteral("rgBusqueda"));
    auto* choiceGrid = new QGridLayout(choice);
    auto* group = new QButtonGroup(this);
    // The order is binding: a button's position is cast to CustomerSearchBy in searchBy(), and the
    // enum value indexes m_choices in choiceChanged(). An entry added or moved here has to be
    // matched in the enum.
    const char* const items[][2] = {{"rbCodigo", "Codigo"},       {"rbNombre", "Nombre"},
                                    {"rbApellido", "Apellido"},   {"rbTelefono", "Telefono"},
                                    {"rbCedula", "Cédula"},       {"rbDireccion", "Dirección"},
                                    {"rbCodeudor", "Codeudor"}};
    for (const auto& item : items) {
        auto* button = new QRadioButton(QString::fromUtf8(item[1]));
        button->setObjectName(QLatin1String(item[0]));
        // Taken before the button is appended, so it is the button's own position. Index 5,
        // "Dirección", goes to row 1, column 1.
        const int index = int(m_choices.size());
        choiceGrid->addWidget(button, index / 4, index % 4);  // four per row
        group->addButton(button);
        m_choices << button;
    }
    m_choices.at(int(CustomerSearchBy::Name))->setChecked(true);

    chkSucursal = new QCheckBox(QStringLiteral("Filtar por sucursal"));
    chkSucursal->setObjectName(QStringLiteral("chkSucursal"));
    chkSucursal->setChecked(true);
    cbSucursal = new QComboBox;
    cbSucursal->setObjectName(QStringLiteral("cbSucursal"));
    auto* branchRow = new QHBoxLayout;
    branchRow->addWidget(chkSucursal);
    branchRow->addWidget(cbSucursal, 1);

    m_customers = new SearchPageModel(this);
    m_customers->setPrompt(&m_ctx.prompt);
    grdClientes = new QTableView;
    grdClientes->setObjectName(QStringLiteral("grdClientes"));
    grdClientes->setModel(m_customers);
    MakeResultGrid(*grdClientes);
    grdClientes->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDigite);
    layout->addWidget(edtBuscar);
    layout->addWidget(choice);
    layout->addLayout(branchRow);
    layout->addWidget(grdClientes, 1);
    layout->addLayout(buttons);

    RunAction(m_ctx.prompt, [this] {
        // The description is shown and the code travels as item data, which is what runQuery
        // passes as the division.
        for (const Row& division : CompanyDivisions(m_ctx))
            cbSucursal->addItem(division.text("descripcion"), division.text("div_codigo"));
    });
    // findData gives -1 when the session's division is not in the list; the box then shows no
    // branch and currentData() yields an empty text.
    cbSucursal->setCurrentIndex(cbSucursal->findData(m_ctx.session.CurrentDivision));

    // Leaving the box searches too. The blank test is repeated here because runQuery would answer
    // an empty box with a warning, even when the user is only moving on to Cancel.
    connect(edtBuscar, &QLineEdit::editingFinished, this, [this] {
        if (!edtBuscar->text().trimmed().isEmpty())
            runQuery();
    });
    // Changing the criterion toggles two buttons, one off and one on; reacting to the "on" alone
    // gives one search per change.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            choiceChanged();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // setText does not raise editingFinished, so the search for the seeded text is started by
    // hand.
    edtBuscar->setText(m_ctx.session.SearchText);
    if (!edtBuscar->text().trimmed().isEmpty())
        runQuery();
}

// Turns the position of the checked button into the criterion, with Name as the fallback when none
// is checked.
CustomerSearchBy TFConsultarClientes::searchBy() const
{
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices.at(i)->isChecked())
            return CustomerSearchBy(i);
    return CustomerSearchBy::Name;
}

// Rewrites the prompt with the article that fits, as in "Digite el Nombre" or "Digite la Cédula",
// then searches the same text by the new criterion. With an empty box this ends in runQuery's
// warning.
void TFConsultarClientes::choiceChanged()
{
    const CustomerSearchBy by = searchBy();
    const bool feminine = by == CustomerSearchBy::Cedula || by == CustomerSearchBy::Address
                          || by == CustomerSearchBy::Guarantor;
    lblDigite->setText((feminine ? QStringLiteral("Digite la ") : QStringLiteral("Digite el "))
                       + m_choices.at(int(by))->text());
    edtBuscar->setFocus();
    runQuery();
}

void TFConsultarClientes::runQuery()
{
    if (edtBuscar->text().trimmed().isEmpty()) {
        m_ctx.prompt.warning(CustomerSearchNeedsCriterion());
        edtBuscar->setFocus();
        return;
    }
    // Only the blank test trims; the text goes into the search as typed. The division keeps its
    // default value when the branch filter is off.
    CustomerSearch search;
    search.by = searchBy();
    search.text = edtBuscar->text();
    if (chkSucursal->isChecked())
        search.division = cbSucursal->currentData().toString();
    RunAction(m_ctx.prompt, [this, &search] {
        SessionContext ctx = m_ctx;
        // The model calls this again for later pages, after runQuery has returned, so context and
        // criteria are captured by value. Later pages thus keep the criteria the search began
        // with, even if the box or the branch has changed since.
        m_customers->start(ctx.db, [ctx, search](int offset, int rows) {
            return CustomerSearchQuery(ctx.db.dialect(), ctx.session, search, {offset, rows});
        });
        // Gives OK and customerCode() a current row without a click, when something was found.
        SelectFirstRow(*grdClientes);
    });
}

// Hiding the dialog while it is destroyed takes the focus from the search box, whose
// end of editing would otherwise run a query on a half-destroyed window.
TFConsultarClientes::~TFConsultarClientes() { edtBuscar->disconnect(this); }

// Reads the row that is current at the time of the call, so it means the accepted customer only
// after exec() returned Accepted.
QString TFConsultarClientes::customerCode() const
{
    return CurrentResultText(*grdClientes, QStringLiteral("clt_codigo"));
}

QString TFConsultarClientes::customerCedula() const
{
    return CurrentResultText(*grdClientes, QStringLiteral("clt_cedula"));
}

// Handles keys of the search box and the grid before they do. Returning true consumes the key:
// Enter in the box then raises no editingFinished, which would search a second time, and does not
// reach the dialog's default button.
bool TFConsultarClientes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the search box searches; in the grid it moves to OK.
        if (watched == edtBuscar && enter) {
            runQuery();
            return true;
        }
        if (watched == grdClientes && enter) {
            btnOK->setFocus();
            return true;
        }
        // Delete in the grid only produces a message; the key goes no further.
        if (watched == grdClientes && key->key() == Qt::Key_Delete) {
            m_ctx.prompt.warning(SearchWindowCannotDelete());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both pass through here, so SearchText is cleared either way and does not
// seed the next search.
void TFConsultarClientes::done(int result)
{
    m_ctx.session.SearchText.clear();
    QDialog::done(result);
}

}  // namespace quorbit
